// Interpreter speed on the reference 68000 workload: loads workload.bin at 0x1000, runs it
// to its end address and checks the checksum it leaves. Usage: interp_bench [workload.bin]
#include <chrono>
#include <cstdio>
#include <vector>

#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/interp.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/time_base.h"

namespace {
constexpr uint32_t kLoad = 0x1000;
constexpr uint32_t kEnd = 0x1004;
constexpr uint32_t kStack = 0x100000;
constexpr uint32_t kChecksumAt = 0xC00;
constexpr uint32_t kChecksum = 0x74F72DC0;
constexpr int64_t kInstructions = 297662583;
}  // namespace

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : VSK_SOURCE_DIR "/bench/m68k-workload/workload.bin";
  FILE* f = std::fopen(path, "rb");
  if (!f) {
    std::fprintf(stderr, "interp_bench: cannot open %s\n", path);
    return 2;
  }
  std::vector<uint8_t> image(1 << 20);
  image.resize(std::fread(image.data(), 1, image.size(), f));
  std::fclose(f);
  if (!memory_alloc()) return 2;
  mem_copy_in(kLoad, image.data(), image.size());
  // The end address holds a STOP; a jump into the translated range there hands control back
  // the way translated code would, and counts as one more instruction.
  write16(kEnd, 0x4EF9);
  write32(kEnd + 2, kTranslatedStart);

  cpu = CpuState{};
  cpu.a[7] = kStack;
  set_sr_word(0x2700);
  timebase = TimeBase{};
  timebase.deadline = kNoTime;
  run_options.interpreter_only = false;

  const auto t0 = std::chrono::steady_clock::now();
  uint32_t pc = kLoad;
  while (pc != kTranslatedStart) pc = interp_run(pc);
  const auto t1 = std::chrono::steady_clock::now();

  const int64_t executed = timebase.counter - 1;
  const double seconds = std::chrono::duration<double>(t1 - t0).count();
  const uint32_t sum = read32(kChecksumAt);
  std::printf("instructions executed: %lld\n", static_cast<long long>(executed));
  std::printf("seconds: %.3f\n", seconds);
  std::printf("MIPS: %.1f\n", executed / seconds / 1e6);
  std::printf("checksum: %08x (%s)\n", sum, sum == kChecksum ? "ok" : "WRONG");
  if (sum != kChecksum || executed != kInstructions) {
    std::fprintf(stderr, "interp_bench: wrong result (expected %08x after %lld instructions)\n", kChecksum,
                 static_cast<long long>(kInstructions));
    return 1;
  }
  return 0;
}
