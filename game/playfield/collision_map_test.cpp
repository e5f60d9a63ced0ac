/*
 * Checks the collision map's block reader, its probe and the four run routines on the real map
 * buffer. Tests set the map's size, put codes into single blocks, call a routine and compare the
 * bytes of the probe record, the save buffer or the whole map. Probe records are filled with a
 * marker first, so that clearing is tested along with setting. The products made by mul32 serve as
 * a count of block reads, which shows where the hero's side test stopped. Runs are stamped and
 * then restored with the same position, count and save buffer, which must bring back the earlier
 * map.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using CollisionMapTest = kit::Test;

// 96 x 60 is 5,760 blocks, well below the 18,432 bytes of the buffer, so here the map's own size
// is the limit that applies.
constexpr uint32_t kWidth = 96, kRows = 60;

void set_map(uint32_t width = kWidth, uint32_t rows = kRows) {
  map_row_width.set(width);
  map_rows.set(rows);
}
// Uses kWidth and not map_row_width, so it fits only a map set with the default width; tests with
// another width work out their offsets themselves.
uint32_t block_address(int32_t x, int32_t y) { return collision_map.get() + uint32_t(y * int32_t(kWidth) + x); }
void put_block(int32_t x, int32_t y, uint8_t code) { write8(block_address(x, y), code); }
// Copies the whole buffer and not just the blocks in use, so that a write past the last row shows
// up in a comparison as well.
std::vector<uint8_t> map_bytes() {
  std::vector<uint8_t> out(18432);
  for (uint32_t i = 0; i < out.size(); ++i) out[i] = uint8_t(read8(collision_map.get() + i));
  return out;
}

// A probe record filled with 0xEE, so that what the probe clears and what it leaves show.
void fill_record(uint32_t record) {
  for (uint32_t i = 0; i < 32; ++i) write8(record + i, 0xEE);
}
// The bytes the probe should leave: all 0 but the listed ones 1 (a long's flag in its low
// byte), and +31 as it was.
std::vector<uint32_t> want_bytes(std::initializer_list<uint32_t> set) {
  // The fields below offset 16 are longs with the high byte first, so a flag of 1 lands in the
  // fourth byte: offset 12 gives byte 15. From 16 on each flag is a single byte.
  std::vector<uint32_t> want(32, 0);
  for (uint32_t offset : set) want[offset < 16 ? offset + 3 : offset] = 1;
  want[31] = 0xEE;
  return want;
}
std::vector<uint32_t> record_bytes(uint32_t record) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < 32; ++i) out.push_back(read8(record + i));
  return out;
}
uint32_t hero_record() { return hero_motion_record.address(); }
uint32_t other_record() { return motion_records.at(1).get(); }

struct ProbeCase {
  uint8_t code;
  bool hero;
  std::initializer_list<uint32_t> flags;  // offsets set to 1; longs by their first byte
};

TEST_F(CollisionMapTest, TheProbeSortsEachCodeIntoItsFlags) {
  // Codes without a case of their own, such as 0, 2 or 255, fall to offset 24. Code 3 is floor
  // under the hero but leaves another record cleared, and 37 and 86 set a flag of their own
  // besides the one they share with 57.
  const ProbeCase cases[] = {
      {0, false, {24}},       {95, false, {24}},      {200, true, {24}},     {255, false, {24}},
      {1, false, {16, 26}},   {28, true, {16, 26}},   {3, true, {16, 26}},   {3, false, {}},
      {5, false, {21, 26}},   {8, false, {20, 26}},   {14, false, {18, 26}}, {31, false, {19, 26}},
      {74, false, {16, 25, 26}}, {20, false, {29}},   {53, false, {27}},     {93, false, {28}},
      {82, false, {23}},      {57, false, {17}},      {25, false, {12}},     {48, false, {8}},
      {37, false, {0, 17}},   {86, true, {4, 17}},    {77, false, {22}},     {79, false, {22}},
      {84, false, {22}},      {89, true, {22}},       {91, false, {22}},     {94, false, {22}},
      {12, false, {30}},      {2, false, {24}},       {13, false, {24}},
  };
  for (const ProbeCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + (c.hero ? " under the hero" : " under another record"));
    kit::reset();
    set_map();
    put_block(30, 20, c.code);
    const uint32_t record = c.hero ? hero_record() : other_record();
    fill_record(record);
    kit::call(get_sprite_block_start, {30, 20, record});
    EXPECT_EQ(record_bytes(record), want_bytes(c.flags));
  }
}

TEST_F(CollisionMapTest, TheHeroIsKnownByItsRecordsAddress) {
  set_map();
  put_block(30, 20, 3);
  // A copy of the hero's record at another address is another record.
  const uint32_t copy = data_record_area.get();
  fill_record(hero_record());
  fill_record(copy);
  kit::call(get_sprite_block_start, {30, 20, hero_record()});
  // Both records now hold the same bytes, with the floor flags set. Probing the copy must clear
  // them again and set nothing, because code 3 counts only for the hero's address.
  for (uint32_t i = 0; i < 32; ++i) write8(copy + i, read8(hero_record() + i));
  kit::call(get_sprite_block_start, {30, 20, copy});
  EXPECT_EQ(record_bytes(copy), want_bytes({}));
}

// The hero on an exit block: +30 unless a block left or right of it holds 53, 93, 20 or 3.
TEST_F(CollisionMapTest, TheHerosExitTestLooksLeftAndRight) {
  // The side test takes six blocks, the left column from top to bottom and then the right, and
  // reads each block again for the codes 53, 93, 20 and 3 in turn. So 20 in the sixth block is
  // found at read 5 * 4 + 3 = 23, and 93 in the fifth at 4 * 4 + 2 = 18. One more product comes
  // from the probe's own read.
  struct {
    const char* what;
    int32_t dx, dy;
    uint8_t code;
    bool exit;
    int products;  // the block reads, each with its product, and the probe's own
  } cases[] = {
      {"nothing around", 0, 0, 0, true, 1 + 24},
      {"20 at (x+1, y+1), the 23rd read", 1, 1, 20, false, 1 + 23},
      {"3 at (x-1, y-1), the fourth read", -1, -1, 3, false, 1 + 4},
      {"53 at (x-1, y), the fifth read", -1, 0, 53, false, 1 + 5},
      {"93 at (x+1, y), the 18th read", 1, 0, 93, false, 1 + 18},
      {"12 beside it counts for nothing", 1, 0, 12, true, 1 + 24},
      {"a block above counts for nothing", 0, -1, 53, true, 1 + 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    set_map();
    put_block(30, 20, 12);
    if (c.code != 0) put_block(30 + c.dx, 20 + c.dy, c.code);
    kit::spy(mul32_start);
    fill_record(hero_record());
    kit::call(get_sprite_block_start, {30, 20, hero_record()});
    // A stopping block leaves the record fully cleared: the routine returns before it sets +30,
    // and code 12 sets no floor flag.
    EXPECT_EQ(record_bytes(hero_record()), want_bytes(c.exit ? std::initializer_list<uint32_t>{30}
                                                             : std::initializer_list<uint32_t>{}));
    EXPECT_EQ(kit::call_count(mul32_start), c.products);
  }
}

TEST_F(CollisionMapTest, AnExitBlockUnderAnyOtherRecordIsNotProbed) {
  set_map();
  put_block(30, 20, 12);
  // All six side blocks hold a code that would stop the hero. Another record gets +30 directly
  // from the code, so a single product is made.
  for (int32_t dx : {-1, 1})
    for (int32_t dy : {-1, 0, 1}) put_block(30 + dx, 20 + dy, 53);
  kit::spy(mul32_start);
  fill_record(other_record());
  kit::call(get_sprite_block_start, {30, 20, other_record()});
  EXPECT_EQ(record_bytes(other_record()), want_bytes({30}));
  EXPECT_EQ(kit::call_count(mul32_start), 1);
}

TEST_F(CollisionMapTest, BlocksOffTheMapReadAsWalls) {
  // The check is on the index and not on x and y: -1 on row 1 gives 96 - 1 = 95, a valid block.
  // For the larger map 288 x 180 exceeds the buffer, so the limit is 18,432; row 64 starts exactly
  // there and is off, while row 63 starts at 18,144 and is still read.
  struct {
    const char* what;
    uint32_t width, rows;
    int32_t x, y;
    uint32_t want;
  } cases[] = {
      {"index -1", kWidth, kRows, -1, 0, 57},
      {"x = -1 on row 1 is the last block of row 0", kWidth, kRows, -1, 1, 93},
      {"the first block past the last row", kWidth, kRows, 0, int32_t(kRows), 57},
      {"the last block of the map", kWidth, kRows, int32_t(kWidth) - 1, int32_t(kRows) - 1, 82},
      {"a map larger than its buffer ends with the buffer", 288, 180, 0, 64, 57},
      {"and reads up to it", 288, 180, 0, 63, 86},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    set_map(c.width, c.rows);
    write8(collision_map.get() + kWidth - 1, 93);
    write8(collision_map.get() + kWidth * kRows - 1, 82);
    write8(collision_map.get() + kWidth * kRows, 1);  // a byte beyond the map, not a wall
    write8(collision_map.get() + 63 * 288, 86);
    // Code 1 just before the map: a read at index -1 that reached memory would return 1 instead of
    // 57.
    write8(collision_map.get() - 1, 1);
    EXPECT_EQ(kit::call(old_get_sprite_block_start, {uint32_t(c.x), uint32_t(c.y)}), c.want);
    fill_record(other_record());
    kit::call(get_sprite_block_start, {uint32_t(c.x), uint32_t(c.y), other_record()});
    if (c.want == 57) {
      EXPECT_EQ(read8(other_record() + 17), 1u) << "the flags of a wall";
    }
  }
}

TEST_F(CollisionMapTest, RunsOffTheMapWriteNothingThere) {
  set_map();
  const std::vector<uint8_t> before = map_bytes();
  const uint32_t save = data_record_area.get();
  write8(collision_map.get() - 1, 0x33);
  write8(collision_map.get() - 2, 0x33);
  // The run covers indexes -2, -1 and 0. The first two are saved as 57 and their writes dropped;
  // only the third is stamped, after its 0 has gone into the third save byte.
  kit::call(write_sprite_blocks_start, {uint32_t(-2), 0, 3, save, 9});
  EXPECT_EQ(read8(collision_map.get() - 1), 0x33u);
  EXPECT_EQ(read8(collision_map.get() - 2), 0x33u);
  EXPECT_EQ(read8(collision_map.get()), 9u) << "the block on the map is written";
  EXPECT_EQ(read8(save), 57u) << "what the run found there";
  EXPECT_EQ(read8(save + 2), 0u);
  const uint32_t save2 = save + 16;  // each stamp keeps its own buffer
  // Starting on row 59, the column covers indexes 5,669, 5,765 and 5,861. Only the first is below
  // 5,760, so the two bytes checked next must stay 0.
  kit::call(write_vert_blocks_start, {5, kRows - 1, 3, save2, 9});
  EXPECT_EQ(read8(collision_map.get() + 5 + kWidth * kRows), 0u);
  EXPECT_EQ(read8(collision_map.get() + 5 + kWidth * (kRows + 1)), 0u);
  // The save buffer holds 57 for the blocks off the map. The restore must drop those too, or the
  // walls would be written into memory around the map.
  kit::call(restore_sprite_blocks_start, {uint32_t(-2), 0, 3, save});
  kit::call(restore_vert_blocks_start, {5, kRows - 1, 3, save2});
  EXPECT_EQ(read8(collision_map.get() - 1), 0x33u);
  EXPECT_EQ(map_bytes(), before);
}

void runs_scenario() {
  set_map();
  // Neighbours differ by 7 and blocks one row apart by 160 (96 * 7 modulo 256), so a run shifted
  // by a block or a row saves visibly different bytes.
  for (uint32_t i = 0; i < kWidth * kRows; ++i) write8(collision_map.get() + i, uint8_t(i * 7 + 1));
  const std::vector<uint8_t> before = map_bytes();
  const uint32_t save = data_record_area.get();

  kit::call(write_sprite_blocks_start, {10, 5, 3, save, 0x1FF});
  for (int32_t x = 10; x < 13; ++x) EXPECT_EQ(read8(block_address(x, 5)), 255u) << "only the code's low byte";
  EXPECT_EQ(read8(block_address(9, 5)), before[5 * kWidth + 9]);
  EXPECT_EQ(read8(block_address(13, 5)), before[5 * kWidth + 13]);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read8(save + i), before[5 * kWidth + 10 + i]) << "left to right";
  kit::call(restore_sprite_blocks_start, {10, 5, 3, save});
  EXPECT_EQ(map_bytes(), before);

  kit::call(write_vert_blocks_start, {10, 5, 4, save, 7});
  // The expected map differs from the earlier one only in column 10 of rows 5 to 8, which shows
  // that the run steps by the row width.
  std::vector<uint8_t> want = before;
  for (uint32_t y = 5; y < 9; ++y) want[y * kWidth + 10] = 7;
  EXPECT_EQ(map_bytes(), want) << "the neighbouring columns stay";
  for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read8(save + i), before[(5 + i) * kWidth + 10]);
  kit::call(restore_vert_blocks_start, {10, 5, 4, save});
  EXPECT_EQ(map_bytes(), before);

  // A marker in the save buffer: the loops test the count before their first access, so with a
  // count of 0 neither this byte nor the map may change.
  write8(save, 0xA5);
  for (uint32_t entry : {write_sprite_blocks_start, write_vert_blocks_start})
    kit::call(entry, {10, 5, 0, save, 7});
  for (uint32_t entry : {restore_sprite_blocks_start, restore_vert_blocks_start})
    kit::call(entry, {10, 5, 0, save});
  EXPECT_EQ(map_bytes(), before) << "a count of 0 changes nothing";
  EXPECT_EQ(read8(save), 0xA5u);
}

TEST_F(CollisionMapTest, RunsAreStampedAndPutBack) { runs_scenario(); }

TEST_F(CollisionMapTest, RunsAndProbesAgreeWithYields) {
  kit::replay(runs_scenario);
  kit::replay([] {
    set_map();
    put_block(30, 20, 12);
    // Code 20 at the lower right stops the first probe only at its 23rd side read, so the loop
    // passes its back edge many times. Once that block is 0, the second probe goes through all 24
    // reads and sets +30.
    put_block(31, 21, 20);
    kit::call(get_sprite_block_start, {30, 20, hero_record()});
    put_block(31, 21, 0);
    kit::call(get_sprite_block_start, {30, 20, hero_record()});
    EXPECT_EQ(read8(hero_record() + 30), 1u);
  });
}

}  // namespace
