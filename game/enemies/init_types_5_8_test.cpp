/*
 * Checks the set-up of types 5, 7 and 8 against the whole collision map, so a stray write anywhere
 * on it fails as surely as a missing one. The tests take a copy of the map with map_bytes, edit
 * the copy into the expected result, run the routine and compare. The overwritten codes must then
 * turn up in the slot's save areas, read through area and area2. enemy_of_type fills the map
 * afresh, so special blocks have to be set after it and before the copy is taken.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using InitTypes58Test = kit::Test;
namespace spr = sprite_record;
namespace rider = enemy_definition::type_5;
namespace stand = enemy_definition::type_7_8;

constexpr uint32_t kSlot = 6;
constexpr int32_t kX = 40, kY = 30;
constexpr int32_t kWidth = 60, kRows = 40;

Record sprite() { return {sprite_records.at(kSlot).get()}; }
// A slot owns 18 bytes of the area, so slot 6 starts at byte 108. Type 8 fills all 18; a rider
// uses 12 for codes and the next two words for their place.
uint32_t area(uint32_t i) { return read8(riding_path_area.get() + kSlot * 18 + i); }
uint32_t area2(uint32_t i) { return read8(riding_path_area2.get() + kSlot * 18 + i); }
// Read as signed because a column or row can be negative near the map's edge.
int32_t area_word(uint32_t i) { return int16_t(read16(riding_path_area.get() + kSlot * 18 + i)); }

// A code of its own for every block, none of them a door or a code the set-up writes.
uint8_t ground(int32_t x, int32_t y) { return uint8_t(100 + (x + 3 * y) % 100); }
// Row by row, so block (x, y) sits at y * kWidth + x, the index the tests use to edit their
// expected copy.
std::vector<uint8_t> map_bytes() {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < kRows; ++y)
    for (int32_t x = 0; x < kWidth; ++x) out.push_back(uint8_t(world::block(x, y)));
  return out;
}

// Slot 6 at (40, 30) over a 60 x 40 map of distinct codes, with three macros.
Record enemy_of_type(uint8_t type) {
  world::module_data();
  // The map has to be open before its blocks are set. The codes written below run from 100 to 199
  // and differ within any run the routines save, so a shifted save is noticed: columns 32, 33 and
  // 34 of row 29 hold 119, 120 and 121.
  world::open_map(kWidth, kRows);
  for (int32_t y = 0; y < kRows; ++y)
    for (int32_t x = 0; x < kWidth; ++x) world::set_block(x, y, ground(x, y));
  world::macros({{0x0001, 0xFFFF}, {0x0002, 0xFFFF}, {0x0005, 0x0001, 0xFFFF}});
  world::sprite_set(0, 7);
  // Starts facing left, so a later facing of 2 must have been written by the set-up, and a facing
  // still at 6 shows it was not reached.
  world::place_enemy(kSlot, {.move_type = type, .x = kX, .y = kY, .facing = 6});
  return world::define_enemy(kSlot, {.type = type, .set_key = 7, .x = kX, .y = kY});
}
void init(uint32_t entry, Record d) { kit::call(entry, {kSlot, d.address}); }

// The path is 12 blocks of code 3 in row 29, one above the feet. It starts 8 columns left of x
// when facing right (32 to 43) and 3 columns left otherwise (37 to 48). Only facing 2 counts as
// right.
TEST_F(InitTypes58Test, ARiderLaysItsPathAndKeepsTheBytesAndTheirPlace) {
  const struct {
    const char* what;
    int16_t facing;
    bool asleep;
    int32_t first, slot_x, turn_x;
    uint32_t offset;
  } cases[] = {
      {"facing right", 2, false, 32, 32, 66, 0},
      {"facing left", 6, false, 37, 31, 11, 3},
      {"facing 0 counts as left", 0, false, 37, 31, 11, 3},
      {"asleep", 2, true, 32, 32, 66, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const Record d = enemy_of_type(5);
    d.set(rider::facing, uint32_t(c.facing));
    d.set(rider::left_turn_x, 11);
    d.set(rider::right_turn_x, 66);
    d.set(rider::default_macro, 3);
    d.set(rider::chance_interval, 9);
    slot_sleeping.at(kSlot).set(c.asleep ? 1 : 0);
    std::vector<uint8_t> want = map_bytes();
    // A sleeper's path is laid and taken up again within the set-up, so the map must look
    // untouched although the save area is still filled.
    if (!c.asleep)
      for (int32_t x = c.first; x < c.first + 12; ++x) want[size_t(29 * kWidth + x)] = 3;
    init(init_type_5_start, d);
    EXPECT_EQ(map_bytes(), want);
    for (uint32_t i = 0; i < 12; ++i) EXPECT_EQ(area(i), ground(c.first + int32_t(i), 29)) << i;
    // The column and row follow the 12 saved codes, at bytes 12 and 14, and tell a later restore
    // where the codes belong.
    EXPECT_EQ(area_word(12), c.first);
    EXPECT_EQ(area_word(14), 29);
    const Record s = sprite();
    EXPECT_EQ(s.get(spr::facing), c.facing);
    EXPECT_EQ(s.get(spr::move_5::turn_x), c.turn_x);
    EXPECT_EQ(s.get(spr::move_5::image_offset), c.offset);
    EXPECT_EQ(s.get(spr::move_5::current_macro), 3u);
    EXPECT_EQ(s.get(spr::move_5::chance_countdown), 9u);
    EXPECT_EQ(s.get(spr::move_5::passes_left), 255u);
    EXPECT_EQ(slot_x.at(kSlot).get(), c.slot_x);
    EXPECT_EQ(slot_y.at(kSlot).get(), 16);
    EXPECT_EQ(slot_macro_pointer.at(kSlot).get(), world::macro(3));
    // Macro 3 begins with image 5; facing left adds 3 and gives image 8.
    EXPECT_EQ(slot_image_index.at(kSlot).get(), 5 + c.offset);
    EXPECT_EQ(slot_image_pointer.at(kSlot).get(), world::sprite_image(0, 5 + c.offset));
  }
}

// Both delays are held to 1 to 8 as unsigned bytes, so 200 becomes 8 here, whereas type 3 reads
// the same byte as negative and makes it 1. The result is written back to the definition itself.
TEST_F(InitTypes58Test, ARiderClampsItsDelaysInTheDefinition) {
  const struct {
    uint8_t chance_delay, delay, want_chance_delay, want_delay;
    uint16_t value = 0;
    uint32_t byte_36 = 0;
  } cases[] = {{0, 12, 1, 8}, {5, 0, 5, 1}, {8, 1, 8, 1}, {9, 255, 8, 8}, {200, 4, 8, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.chance_delay) << " " << int(c.delay));
    kit::reset();
    const Record d = enemy_of_type(5);
    d.set(rider::facing, 2);
    d.set(rider::default_macro, 1);
    d.set(rider::chance_macro_delay, c.chance_delay);
    d.set(rider::delay, c.delay);
    d.set(rider::set_up_value, 30);
    init(init_type_5_start, d);
    EXPECT_EQ(d.get(rider::chance_macro_delay), c.want_chance_delay);
    EXPECT_EQ(d.get(rider::delay), c.want_delay);
    EXPECT_EQ(sprite().get(spr::move_5::set_up_byte), 44u) << "300 mod 256";
  }
}

// The columns stand 2 blocks either side of x = 40, at 38 and 42, and run 14 blocks down from row
// 17 to the feet at row 30. The left one is saved in the first area and the right one in the
// second, top block first.
TEST_F(InitTypes58Test, Type7StandsBetweenTwoColumnsAndSavesThemInRowOrder) {
  const Record d = enemy_of_type(7);
  d.set(stand::macro_number, 2);
  // Any value but 2 would do: the set-up overwrites the mark in the definition and then copies it
  // to the slot.
  d.set(stand::set_up_mark, 9);
  std::vector<uint8_t> want = map_bytes();
  for (int32_t y = 17; y <= 30; ++y) {
    want[size_t(y * kWidth + 38)] = 37;
    want[size_t(y * kWidth + 42)] = 86;
  }
  init(init_type_7_start, d);
  EXPECT_EQ(map_bytes(), want);
  for (uint32_t i = 0; i < 14; ++i) {
    EXPECT_EQ(area(i), ground(38, 17 + int32_t(i))) << i;
    EXPECT_EQ(area2(i), ground(42, 17 + int32_t(i))) << i;
  }
  const Record s = sprite();
  EXPECT_EQ(d.get(stand::set_up_mark), 2u);
  EXPECT_EQ(s.get(spr::move_7_8::set_up_mark), 2u);
  EXPECT_EQ(s.get(spr::move_7_8::macro_number), 2u);
  EXPECT_EQ(s.get(spr::move_7_8::image_offset), 0u);
  EXPECT_EQ(s.get(spr::facing), 2) << "always right";
  EXPECT_EQ(slot_x.at(kSlot).get(), 32);
  EXPECT_EQ(slot_y.at(kSlot).get(), 16);
  EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
  EXPECT_EQ(slot_macro_pointer.at(kSlot).get(), world::macro(2));
  EXPECT_EQ(slot_image_index.at(kSlot).get(), 2u);
  EXPECT_EQ(slot_image_pointer.at(kSlot).get(), world::sprite_image(0, 2));
}

// The row is searched from 9 columns left of x, so 18 blocks cover 31 to 48. Doors at both ends
// must open, and those at 30 and 49 must stay.
TEST_F(InitTypes58Test, Type8OpensTheDoorsOfTheRowAboveItAndSavesAll18Blocks) {
  const Record d = enemy_of_type(8);
  d.set(stand::macro_number, 1);
  // Doors inside columns 31-48 of row 29 and just outside them; codes near the doors stay.
  const struct {
    int32_t x;
    uint8_t code;
    bool opened;
  } blocks[] = {{30, 94, false}, {31, 94, true}, {33, 79, true}, {35, 84, true}, {36, 57, false}, {40, 91, true},
                {42, 89, true},  {44, 77, true}, {45, 78, false}, {46, 3, false}, {48, 77, true}, {49, 91, false}};
  for (const auto& b : blocks) world::set_block(b.x, 29, b.code);
  world::set_block(40, 30, 94);  // the row of its feet is not touched
  std::vector<uint8_t> before = map_bytes(), want = before;
  for (const auto& b : blocks)
    if (b.opened) want[size_t(29 * kWidth + b.x)] = 0;
  init(init_type_8_start, d);
  EXPECT_EQ(map_bytes(), want);
  // Codes that are not doors are saved too, so the whole row can be put back without knowing which
  // blocks were opened.
  for (uint32_t i = 0; i < 18; ++i) EXPECT_EQ(area(i), before[size_t(29 * kWidth + 31 + int32_t(i))]) << i;
  EXPECT_EQ(d.get(stand::set_up_mark), 2u);
  EXPECT_EQ(sprite().get(spr::facing), 2);
  EXPECT_EQ(slot_x.at(kSlot).get(), 32);
  EXPECT_EQ(slot_image_index.at(kSlot).get(), 1u);
  EXPECT_EQ(slot_macro_pointer.at(kSlot).get(), world::macro(1));
}

// Row -1 gives block indexes -29 to -12, all before the map. Reads there return the wall code 57,
// which is not a door, so nothing is cleared but the save area still receives 18 walls.
TEST_F(InitTypes58Test, Type8OffTheMapSavesWallsAndWritesNothing) {
  // At row 0 the row above lies off the map: every block reads as a wall, no door opens.
  const Record d = enemy_of_type(8);
  d.set(stand::macro_number, 1);
  Record{position_records.at(kSlot).get()}.set(position_record::y, 0);
  std::vector<uint8_t> before = map_bytes();
  // The byte where column 31 of row -1 would lie. Reading it directly would find a door and clear
  // it, so it must still be 94 afterwards.
  write8(collision_map.get() - 60 + 31, 94);  // a door-like byte before the map's start
  init(init_type_8_start, d);
  EXPECT_EQ(map_bytes(), before);
  EXPECT_EQ(read8(collision_map.get() - 60 + 31), 94u);
  for (uint32_t i = 0; i < 18; ++i) EXPECT_EQ(area(i), 57u) << i;
}

// Macro numbers run from 1 to 50. The check comes before any block is written or saved, since a
// slot out of play must not leave changes on the map.
TEST_F(InitTypes58Test, AMacroOutsideTheTableTakesTheSlotOutAndWritesNoBlock) {
  const struct {
    const char* what;
    uint8_t type;
    uint32_t entry;
    uint8_t macro;
  } cases[] = {
      {"type 5, macro 0", 5, init_type_5_start, 0},   {"type 5, macro 51", 5, init_type_5_start, 51},
      {"type 7, macro 0", 7, init_type_7_start, 0},   {"type 7, macro 51", 7, init_type_7_start, 51},
      {"type 8, macro 0", 8, init_type_8_start, 0},   {"type 8, macro 200", 8, init_type_8_start, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const Record d = enemy_of_type(c.type);
    d.set(rider::facing, 2);
    if (c.type == 5) d.set(rider::default_macro, c.macro);
    else d.set(stand::macro_number, c.macro);
    d.set(rider::chance_macro_delay, 0);  // +24: clamped only when the rider is set up
    // Lays doors across the whole stretch type 8 would search, so opening even one would alter the
    // map.
    for (int32_t x = 30; x < 50; ++x) world::set_block(x, 29, 94);
    slot_active.at(kSlot).set(1);
    slot_drawn.at(kSlot).set(1);
    slot_sleeping.at(kSlot).set(1);
    const Record s = sprite();
    s.set(spr::move_7_8::macro_number, 0xEE);
    std::vector<uint8_t> before = map_bytes();
    init(c.entry, d);
    EXPECT_EQ(map_bytes(), before);
    EXPECT_EQ(slot_active.at(kSlot).get(), 0u);
    EXPECT_EQ(slot_drawn.at(kSlot).get(), 0u);
    EXPECT_EQ(slot_sleeping.at(kSlot).get(), 0u);
    EXPECT_EQ(s.get(spr::move_7_8::macro_number), 0xEEu);
    // Still the facing given by place_enemy; a completed set-up would have made it 2 for any of
    // the three types.
    EXPECT_EQ(s.get(spr::facing), 6);
    // An untouched save area still reads 0, whereas saving first would have left a block's code
    // here.
    EXPECT_EQ(area(0), 0u);
    EXPECT_EQ(d.get(rider::chance_macro_delay), 0u);
  }
}

}  // namespace
