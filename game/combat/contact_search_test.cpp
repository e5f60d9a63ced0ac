/*
 * Calls the contact search on single row words and checks the outcome and column it writes back.
 * The search reads its bit masks from a table in memory, so each test fills that table before
 * searching.
 */
#include <gtest/gtest.h>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using ContactSearchTest = kit::Test;

// Both values are 0 after a miss, but column 0 is also a valid hit at position 15, so the outcome
// has to be compared too.
struct Found {
  uint32_t outcome, column;
  bool operator==(const Found&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << "outcome " << f.outcome << " column " << f.column;
}

// One search of `row` in a scratch list: row word, an untouched second row, outcome and
// column longs filled with rubbish first.
Found search(uint16_t row, uint32_t first, uint32_t last, uint32_t walk, uint32_t mirror) {
  const uint32_t at = world::sequence(0, {row, 0xFFFF, 0xDEAD, 0xBEEF, 0xDEAD, 0xBEEF});
  kit::call(get_collision_result_start, {first, last, at, at + 2, walk, mirror, at + 4, at + 8});
  EXPECT_EQ(read16(at + 2), 0xFFFFu) << "the second row is never written";
  return {read32(at + 4), read32(at + 8)};
}
}  // namespace

TEST_F(ContactSearchTest, FirstCellUnderTheRunFromTheAskedSide) {
  for (uint32_t n = 0; n < 16; ++n) bit_mask_table.at(n).set(1u << n);
  struct Case {
    const char* what;
    uint16_t row;
    uint32_t first, last, walk, mirror;
    Found expect;
  };
  // The column is 15 less the position at which the walk stops. For 0x0FF0 with the run 10 to 2,
  // the walk down hits at 10 and gives column 5; the walk up passes 2 and 3, hits at 4 and gives
  // 11. A missed walk down to last 0 ends with the position at -1, which is why the routine
  // compares it as signed.
  const Case cases[] = {
      {"an empty row, down", 0x0000, 15, 0, 1, 0, {0, 0}},
      {"an empty row, up", 0x0000, 15, 0, 0, 0, {0, 0}},
      {"an empty row, mirrored", 0x0000, 15, 0, 1, 1, {0, 0}},
      {"both ends, down: bit 15", 0x8001, 15, 0, 1, 0, {1, 0}},
      {"both ends, up: bit 0", 0x8001, 15, 0, 0, 0, {1, 15}},
      {"mirrored: position 15 tests bit 0", 0x0001, 15, 0, 1, 1, {1, 0}},
      {"mirrored, up: position 0 tests bit 15", 0x8000, 15, 0, 0, 1, {1, 15}},
      {"a range of one bit, set", 0x0100, 8, 8, 1, 0, {1, 7}},
      {"a range of one bit, clear beside it", 0x0180, 8, 8, 0, 0, {1, 7}},
      {"a range of one bit misses its neighbours", 0x0280, 8, 8, 1, 0, {0, 0}},
      {"first below last tests nothing, down", 0xFFFF, 3, 4, 1, 0, {0, 0}},
      {"first below last tests nothing, up", 0xFFFF, 3, 4, 0, 0, {0, 0}},
      {"a run inside the row, down", 0x0FF0, 10, 2, 1, 0, {1, 5}},
      {"a run inside the row, up", 0x0FF0, 10, 2, 0, 0, {1, 11}},
      {"cells outside the run are not seen", 0xF00F, 11, 4, 1, 0, {0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(search(c.row, c.first, c.last, c.walk, c.mirror), c.expect);
  }
}

TEST_F(ContactSearchTest, TheMasksComeFromModuleData) {
  // A table that names bit 3 for every position finds column 12 wherever the walk starts.
  for (uint32_t n = 0; n < 16; ++n) bit_mask_table.at(n).set(1u << 3);
  // With the same mask at every position, each walk hits where it begins: position 15 going down
  // gives column 0, and position 0 going up gives column 15.
  EXPECT_EQ(search(0x0008, 15, 0, 1, 0), (Found{1, 0}));
  EXPECT_EQ(search(0x0008, 15, 0, 0, 0), (Found{1, 15}));
}

TEST_F(ContactSearchTest, AWalkWithYieldsMatches) {
  kit::replay([] {
    // The table is filled inside the replayed body. The first two searches hit at the far end of
    // their walks after 15 back edges, and the empty row runs through all 16 positions.
    for (uint32_t n = 0; n < 16; ++n) bit_mask_table.at(n).set(1u << n);
    search(0x0001, 15, 0, 1, 0);
    search(0x8000, 15, 0, 0, 0);
    search(0x0000, 15, 0, 0, 1);
  });
}
