// The scenario module's packed initialised data, in the records the unpacker reads.
#include "game/testkit/init_data_table.h"

#include <cstdio>
#include <cstdlib>

#include "game/game_routines.h"
#include "game/globals.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/memory.h"

namespace kit::game_disc {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kLengthGoesOn = 0x10, kLongLength = 0x08, kRelocate = 0x40;
// A stretch of zeros shorter than a record's head is cheaper copied than skipped.
constexpr uint32_t kZerosWorthARecord = 3;

void put_bytes(Bytes& t, uint32_t v, int n) {
  for (int k = n - 1; k >= 0; --k) t.push_back(uint8_t(v >> (8 * k)));
}

// Control byte and length: 4 bits, 11 bits, or 19 bits.
void put_head(Bytes& t, uint8_t flags, uint32_t length, uint32_t offset) {
  if (length < 0x10) {
    t.push_back(uint8_t(flags | length));
  } else if (length < 0x800) {
    t.push_back(uint8_t(flags | kLengthGoesOn | length >> 8));
    t.push_back(uint8_t(length));
  } else {
    t.push_back(uint8_t(flags | kLengthGoesOn | kLongLength | length >> 16));
    put_bytes(t, length & 0xFFFF, 2);
  }
  // The offset: 15 bits, or 23 with the top bit set.
  if (offset < 0x8000) put_bytes(t, offset, 2);
  else put_bytes(t, 0x800000 | offset, 3);
}

}  // namespace

uint32_t globals_below_a5() { return uint32_t(-kGameGlobalTable[0].offset); }

Bytes pack_init_data(const Bytes& globals, const std::set<uint32_t>& relocated) {
  Bytes records;
  uint32_t count = 0;
  const uint32_t size = uint32_t(globals.size());
  for (uint32_t at = 0; at < size;) {
    if (relocated.count(at)) {
      put_head(records, kRelocate, 4, at);
      records.insert(records.end(), globals.begin() + at, globals.begin() + at + 4);
      at += 4;
      ++count;
      continue;
    }
    if (globals[at] == 0) {
      ++at;
      continue;
    }
    // The stretch ends before a relocated long, or where the zeros after it are enough to be
    // worth a record of their own.
    uint32_t end = at + 1;
    for (uint32_t k = at + 1; k < size && !relocated.count(k); ++k) {
      if (globals[k] != 0) end = k + 1;
      else if (k + 1 - end >= kZerosWorthARecord) break;
    }
    put_head(records, 0, end - at, at);
    records.insert(records.end(), globals.begin() + at, globals.begin() + end);
    at = end;
    ++count;
  }
  if (count > 0xFFFF) {
    std::fprintf(stderr, "init data: %u records, more than a table holds\n", count);
    std::abort();
  }
  Bytes t;
  put_bytes(t, size, 4);
  put_bytes(t, 0, 4);  // the area ends just below A5
  put_bytes(t, count, 2);
  put_bytes(t, 0, 2);
  t.insert(t.end(), records.begin(), records.end());
  if (t.size() > kInitDataTableRoom) {
    std::fprintf(stderr, "init data: %zu bytes, more than the module's %u\n", t.size(), kInitDataTableRoom);
    std::abort();
  }
  return t;
}

void write_init_data_table() {
  const uint32_t size = globals_below_a5();
  Bytes globals(size);
  for (uint32_t k = 0; k < size; ++k) globals[k] = uint8_t(read8(cpu.a[5] - size + k));
  const Bytes t = pack_init_data(globals, {});
  for (uint32_t k = 0; k < t.size(); ++k) write8(kInitDataTable + k, t[k]);
}

}  // namespace kit::game_disc
