// The keyed table: the magic, the one-time relocation, and the searches' probes as the fixed
// halving makes them (unbounded, a fixed number of steps once the step is 1).
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"
#include "intro/intro_records.h"

namespace {
using namespace introtest;
using TableLookup = IntroTest;

constexpr uint32_t kTable = 0x0D0000;
constexpr uint32_t kNames = kTable + 0x800;  // names and data, inside the table

// A table of numbers or names, element i's data at offset 0x400 + 4 i, the relocation list
// after the elements.
void put_table(const std::vector<int32_t>& keys, uint32_t kind = 0, const std::vector<std::string>& names = {},
               const std::vector<uint32_t>& relocations = {}, int32_t relocation_count = 0) {
  const uint32_t n = uint32_t(kind ? names.size() : keys.size());
  for (uint32_t i = 0; i < 0x1000; i += 4) write32(kTable + i, 0);
  kit::put_longs(kTable, {keyed_table::magic_value, n, uint32_t(relocation_count), kind});
  uint32_t name_at = kNames;
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = kTable + keyed_table::elements + keyed_table::element_size * i;
    if (kind) {
      kit::put_string(name_at, names[i]);
      write32(e, name_at - kTable);
      name_at += uint32_t(names[i].size()) + 1;
    } else {
      write32(e, uint32_t(keys[i]));
    }
    write32(e + 4, 0x400 + 4 * i);
  }
  uint32_t at = kTable + keyed_table::elements + keyed_table::element_size * n;
  for (uint32_t r : relocations) write32(at, r), at += 4;
}

// The indices probed, from the calls of bumper_mul32 (each probe multiplies its index once,
// and once more when it goes on to the next).
std::vector<uint32_t> probes;
void watch_probes() {
  probes.clear();
  kit::stand_in(bumper_mul32_start).answers([](const kit::Call&) {
    if (probes.empty() || probes.back() != cpu.d[0]) probes.push_back(cpu.d[0]);
    return cpu.d[0] * keyed_table::element_size;  // D1 holds the stand-in's marker
  });
}

uint32_t lookup(uint32_t key) {
  cpu.d[0] = kTable;
  cpu.d[1] = key;
  return kit::call(bumper_table_lookup_start);
}

TEST_F(TableLookup, MagicAndRelocation) {
  use_data_area();
  SCOPED_TRACE("a wrong magic in any bit: nothing found, nothing relocated");
  for (int bit = 0; bit < 32; ++bit) {
    put_table({10, 20, 30}, 0, {}, {0x300}, 1);
    write32(kTable, keyed_table::magic_value ^ (1u << bit));
    EXPECT_EQ(lookup(20), 0u) << bit;
    EXPECT_EQ(read32(kTable + 0x300), 0u);
    EXPECT_EQ(read32(kTable + 8), 1u);
  }

  SCOPED_TRACE("three relocations, applied once");
  put_table({10, 20, 30}, 0, {}, {0x300, 0x304, 0x30C}, 3);
  kit::put_longs(kTable + 0x300, {0x10, 0x20, 0x30, 0x40});
  EXPECT_EQ(lookup(20), kTable + 0x404);
  EXPECT_EQ(read32(kTable + 8), 0u);
  const uint32_t after[4] = {kTable + 0x10, kTable + 0x20, 0x30, kTable + 0x40};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read32(kTable + 0x300 + 4 * uint32_t(i)), after[i]) << i;
  EXPECT_EQ(lookup(30), kTable + 0x408);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(read32(kTable + 0x300 + 4 * uint32_t(i)), after[i]) << i;

  SCOPED_TRACE("a negative count applies nothing and is cleared");
  put_table({10, 20, 30}, 0, {}, {0x300}, -2);
  EXPECT_EQ(lookup(10), kTable + 0x400);
  EXPECT_EQ(read32(kTable + 0x300), 0u);
  EXPECT_EQ(read32(kTable + 8), 0u);
}

TEST_F(TableLookup, ProbesOfTheNumberSearch) {
  use_data_area();
  std::vector<int32_t> fourteen;
  for (int32_t i = 0; i < 14; ++i) fourteen.push_back(100 + 10 * i);
  struct Case {
    const char* what;
    std::vector<int32_t> keys;
    int32_t key;
    uint32_t found;  // the element's index, or ~0 for none
    std::vector<uint32_t> probes;
  } cases[] = {
      {"one element, its key", {7}, 7, 0, {0}},
      {"10 of 10/20/30", {10, 20, 30}, 10, 0, {1, 0}},
      {"30 of 10/20/30", {10, 20, 30}, 30, 2, {1, 2}},
      {"25 is not there", {10, 20, 30}, 25, ~0u, {1, 2, 1, 2}},
      {"negative keys", {-30, -20, -10}, -30, 0, {1, 0}},
      {"14: element 0 is never reached", fourteen, 100, ~0u, {7, 4, 3, 2, 1}},
      {"14: element 13 is", fourteen, 230, 13, {7, 10, 11, 12, 13}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    put_table(c.keys);
    watch_probes();
    EXPECT_EQ(lookup(uint32_t(c.key)), c.found == ~0u ? 0u : kTable + 0x400 + 4 * c.found);
    EXPECT_EQ(probes, c.probes);
  }
}

TEST_F(TableLookup, NamesAreComparedAsBytes) {
  use_data_area();
  put_table({}, 1, {"Alpha", "alpha", "beta", "gamma"});
  const uint32_t data = kTable + 0x400;
  struct Case {
    const char* name;
    uint32_t result;
  } cases[] = {
      {"Alpha", data}, {"alpha", data + 4}, {"beta", data + 8}, {"gamma", data + 12}, {"ALPHA", 0}, {"Beta", 0},
      // The last probe is at index -1, in the header: its "name" lies at table + 0x00040000
      // (the count's low word and the relocation count's high word), empty memory, so the
      // empty name matches there and the "data" is table + 0 (the next four header bytes).
      {"", kTable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::put_string(0x0D2000, c.name);
    EXPECT_EQ(lookup(0x0D2000), c.result);
  }
}

TEST_F(TableLookup, SearchesEndTheSameInBothDeadlineModes) {
  kit::replay([] {
    prepare_intro();
    use_data_area();
    std::vector<int32_t> keys;
    for (int32_t i = 0; i < 100; ++i) keys.push_back(3 * i);
    put_table(keys, 0, {}, {0x300, 0x304}, 2);
    uint32_t out = 0x0D8000;
    for (int32_t key : {0, 150, 297, -1, 151}) write32(out, lookup(uint32_t(key))), out += 4;
    put_table({}, 1, {"logo_fct_block", "logo_fct_count", "logo_frame_count", "logo_frame_sizes"});
    for (const char* name : {"logo_frame_sizes", "logo_fct_count", "logo"}) {
      kit::put_string(0x0D2000, name);
      write32(out, lookup(0x0D2000)), out += 4;
    }
  });
}

}  // namespace
