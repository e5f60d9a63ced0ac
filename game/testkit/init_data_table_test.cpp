// The scenario module's packed initialised data: the game's own unpacker, run over it, gives
// back the globals the disc was built with, pointers relocated to wherever A5 lies.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "game/game_routines.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/init_data_table.h"
#include "game/testkit/kit.h"

namespace {

namespace disc = kit::game_disc;
using InitDataTable = kit::Test;

std::vector<uint8_t> below_a5(uint32_t size) {
  std::vector<uint8_t> b(size);
  for (uint32_t k = 0; k < size; ++k) b[k] = uint8_t(read8(cpu.a[5] - size + k));
  return b;
}

TEST_F(InitDataTable, TheDiscsGlobalsComeBackFromTheUnpacker) {
  disc::build();
  const uint32_t size = disc::globals_below_a5();
  const std::vector<uint8_t> built = below_a5(size);
  for (uint32_t k = 0; k < size; ++k) write8(cpu.a[5] - size + k, 0xA5);
  kit::call(unpack_init_data_start);
  EXPECT_TRUE(below_a5(size) == built);
}

// The record forms the disc's table needs: long stretches (19-bit lengths), far offsets
// (23 bits), short runs of zeros copied inside a stretch, longer ones skipped, and a relocated
// long between two stretches.
TEST_F(InitDataTable, EveryRecordFormUnpacksToItsBytes) {
  std::vector<uint8_t> g(0x9000, 0);
  const uint32_t stretch = 0x8100, stretch_length = 0x900;
  for (uint32_t k = 0; k < stretch_length; ++k) g[stretch + k] = uint8_t(k * 7 + 1);
  g[3] = 1, g[4] = 0, g[5] = 0, g[6] = 2;  // two zeros: one stretch
  g[20] = 3, g[24] = 4;                    // three zeros: two records
  g[30] = 9;
  const uint32_t pointer = 32, points_to = 0xFFFFFF00;  // A5 - 256
  g[pointer] = 0xFF, g[pointer + 1] = 0xFF, g[pointer + 2] = 0xFF, g[pointer + 3] = 0x00;
  g[36] = 5;
  const std::vector<uint8_t> t = disc::pack_init_data(g, {pointer});
  ASSERT_LE(t.size(), disc::kInitDataTableRoom);
  for (uint32_t k = 0; k < t.size(); ++k) write8(kInitDataTable + k, t[k]);
  EXPECT_EQ(uint32_t(t[8]) << 8 | t[9], 7u);  // records: 3-6, 20, 24, 30, the pointer, 36, the stretch

  cpu.a[5] = 0x300000;
  for (uint32_t k = 0; k < g.size(); ++k) write8(cpu.a[5] - uint32_t(g.size()) + k, 0x5A);
  kit::call(unpack_init_data_start);
  std::vector<uint8_t> want = g;
  const uint32_t relocated = points_to + cpu.a[5];
  for (int s = 0; s < 4; ++s) want[pointer + s] = uint8_t(relocated >> (24 - 8 * s));
  EXPECT_TRUE(below_a5(uint32_t(g.size())) == want);
}

}  // namespace
