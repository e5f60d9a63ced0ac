// Cost of one video field for typical two-plane pictures: microseconds per field.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "runtime/cdrtos/drivers.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/host_port.h"
#include "runtime/core/memory.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace {

int dc(uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t d5 = 0) {
  cpu.d[2] = fn;
  cpu.d[3] = d3;
  cpu.d[4] = d4;
  cpu.d[5] = d5;
  return ucm_setstat(0x56);
}

int32_t fct(int plane, const std::vector<uint32_t>& program) {
  dc(0, uint32_t(plane), uint32_t(program.size()));
  int32_t id = int32_t(cpu.d[0]);
  for (size_t i = 0; i < program.size(); ++i) dc(4, uint32_t(id), uint32_t(i), program[i]);
  return id;
}

struct Case {
  const char* name;
  uint32_t coding_a;
  uint32_t parameters_a;  // 2: run-length lines; 0x100: CLUT4 at full width
  uint32_t coding_b;      // 3: CLUT7 keyed on colour 0; 1: RGB555 with its transparency bit
  bool overlay;
};

// Plane A: a full picture (or run-length lines of short runs); plane B: a CLUT7 layer keyed on
// colour 0 with sprites on it, or an RGB555 picture whose transparency bit makes the same
// sprites; every line reloads a few CLUT entries and a region register from its LCT row.
void build(const Case& c) {
  reset_video_tables();
  video_init();
  uint32_t seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345; };
  for (uint32_t i = 0; i < 384 * 240; ++i) {
    next();
    write8(0x200000 + i, (seed >> 16) & 0xFF);
    // Mostly transparent, with runs of sprite pixels.
    const bool sprite = (i % 384) / 24 % 3 == 0;
    write8(0x300000 + i, c.coding_b == 1 ? (sprite ? (seed >> 20) & 0x7F : 0x80)
                                         : sprite ? uint8_t(0x80 | ((seed >> 20) & 0x3F)) : 0x80);
  }
  if ((c.parameters_a & 3) == 2)
    for (uint32_t at = 0x200000; at < 0x200000 + 384 * 240;) {
      next();
      write8(at++, 0x80 | ((seed >> 16) & 0x7F));
      write8(at++, 1 + ((seed >> 24) & 15));
    }
  const uint32_t tc = (c.overlay ? 0xC1800007u : 0xC1000007u) | (c.coding_b == 1 ? 0x200u : 0x100u);
  std::vector<uint32_t> a = {0xC0000000 | c.coding_b << 8 | c.coding_a, tc, 0xC2000001, 0x40200000,
                             0x78000000 | c.parameters_a, 0xCA108080, 0xC6101010, 0xD8000000};
  for (int i = 0; i < 256; ++i) {
    if (i == 128) a.push_back(0xC3000002);
    a.push_back(uint32_t(0x80 + (i & 63)) << 24 | (uint32_t(i * 0x010101 + 0x101010) & 0xFFFFFF));
  }
  int32_t fa = fct(0, a);
  int32_t fb = fct(1, {0x40300000, 0xC3000002, 0xC6101010});
  dc(6, 0, 240, 1);
  int32_t lct = int32_t(cpu.d[0]);
  for (int r = 0; r < 240; ++r) {
    write_lct_entry(lct, r, 0, 0x81000000 | uint32_t(r * 0x010000 + 0x1010));
    write_lct_entry(lct, r, 1, 0xD0A00000 | uint32_t(r & 0x3FF));  // region op: flag, no effect
    write_lct_entry(lct, r, 2, 0xDB00003F);
  }
  cpu.d[2] = 12;
  cpu.d[3] = uint32_t(fa);
  cpu.d[4] = uint32_t(lct);
  cpu.d[5] = 0;
  ucm_setstat(0x56);
  dc(14, uint32_t(fa), uint32_t(fb));
}

// Thread CPU time: on a shared machine the wall clock also counts waits.
double cpu_us() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

struct Cost {
  double best, median;  // thread CPU microseconds per field over batches
};

// Batches of fields; the best batch shows the cost without interference from other work on
// the machine, the median the usual cost.
Cost us_per_field(int fields) {
  for (int i = 0; i < 20; ++i) field_tick();
  constexpr int kBatches = 20;
  int per_batch = fields / kBatches > 0 ? fields / kBatches : 1;
  std::vector<double> batch;
  for (int k = 0; k < kBatches; ++k) {
    double c0 = cpu_us();
    for (int i = 0; i < per_batch; ++i) {
      // Decoding advances the display addresses; start each field from the picture again.
      video.plane[0].address = 0x200000;
      video.plane[1].address = 0x300000;
      field_tick();
    }
    batch.push_back((cpu_us() - c0) / per_batch);
  }
  std::sort(batch.begin(), batch.end());
  return Cost{batch.front(), batch[kBatches / 2]};
}

}  // namespace

int main(int argc, char** argv) {
  int fields = argc > 1 ? std::atoi(argv[1]) : 2000;
  if (fields <= 0) fields = 2000;
  if (!memory_alloc()) return 1;
  // The bare runtime's port: nothing is polled or presented, but every picture is made, as
  // for a field someone sees.
  media_queue_signal = [](int32_t, int32_t) {};
  host_port.picture_wanted = [] { return true; };
  const Case cases[] = {
      {"CLUT8 + CLUT7 keyed, mixing", 1, 0, 3, false},
      {"DYUV + CLUT7 keyed, overlay", 5, 0, 3, true},
      {"CLUT7 + CLUT7 keyed, overlay", 3, 0, 3, true},
      {"CLUT7 high + CLUT7 keyed, overlay", 4, 0, 3, true},
      {"RL7 + CLUT7 keyed, overlay", 3, 2, 3, true},
      {"RL3 + CLUT7 keyed, overlay", 11, 2, 3, true},
      {"CLUT4 + CLUT7 keyed, overlay", 11, 0, 3, true},
      {"CLUT4 full + CLUT7 keyed, overlay", 11, 0x100, 3, true},
      {"CLUT8 + RGB555 bit, overlay", 1, 0, 1, true},
      {"DYUV + RGB555 bit, mixing", 5, 0, 1, false},
  };
  // A second argument picks the cases whose names contain it (for profiling one of them).
  const char* only = argc > 2 ? argv[2] : nullptr;
  for (const Case& c : cases) {
    if (only && !std::strstr(c.name, only)) continue;
    build(c);
    Cost cost = us_per_field(fields);
    std::printf("%-36s best %7.1f us, median %7.1f us CPU per field\n", c.name, cost.best, cost.median);
  }
  return 0;
}
