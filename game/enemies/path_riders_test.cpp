#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/rider_fixture.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using PathRidersTest = kit::Test;
using namespace rider_fixture;
namespace spr = sprite_record;
namespace m5 = sprite_record::move_5;

constexpr uint32_t kSlot = 5;

TEST_F(PathRidersTest, OneBlockFollowsTheTrack) {
  // The rider at (8, 6) on a 16 x 12 map holding only the blocks named.
  const struct {
    const char* what;
    int32_t dx;
    std::vector<Block> blocks;
    int32_t x, y;
    uint32_t result;
  } cases[] = {
      {"53 ahead", 1, {{9, 6, 'a'}}, 9, 6, 0},
      {"93 ahead, to the left", -1, {{7, 6, 'b'}}, 7, 6, 0},
      {"12 ahead and one row up", 1, {{9, 5, 'E'}}, 9, 5, 0},
      {"12 ahead", 1, {{9, 6, 'E'}}, 9, 6, 0},
      {"12 ahead and one row down", -1, {{7, 7, 'E'}}, 7, 7, 0},
      {"12 below", 1, {{8, 7, 'E'}}, 8, 7, 0},
      {"12 ahead and up goes before a guide ahead", 1, {{9, 5, 'E'}, {9, 6, 'a'}}, 9, 5, 0},
      {"a column ahead from one row up, to its top", 1, {{9, 5, 'a'}, {9, 4, 'b'}, {9, 3, 'a'}}, 9, 3, 0},
      {"12 does not go on with a climb", 1, {{9, 5, 'a'}, {9, 4, 'E'}, {9, 3, 'a'}}, 9, 5, 0},
      {"a column ahead from one row down, to its bottom", 1, {{9, 7, 'b'}, {9, 8, 'a'}, {9, 9, 'b'}}, 9, 9, 0},
      {"a column below, to its bottom", -1, {{8, 7, 'a'}, {8, 8, 'a'}}, 8, 8, 0},
      {"a column up to the map's top", 1,
       {{9, 5, 'a'}, {9, 4, 'a'}, {9, 3, 'a'}, {9, 2, 'a'}, {9, 1, 'a'}, {9, 0, 'a'}}, 9, 0, 0},
      {"a column down to the map's last row", 1, {{9, 7, 'a'}, {9, 8, 'a'}, {9, 9, 'a'}, {9, 10, 'a'}, {9, 11, 'a'}},
       9, 11, 0},
      {"the track ends", 1, {{7, 6, 'a'}, {9, 4, 'a'}}, 8, 6, 1},
      {"a wall is no track", 1, {{9, 6, '#'}, {9, 5, '='}}, 8, 6, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    std::vector<std::string> rows = blank(16, 12);
    for (const Block& b : c.blocks) rows[size_t(b.y)][size_t(b.x)] = b.glyph;
    draw(rows);
    world::sprite_set(0, 7);
    world::place_enemy(kSlot, {.move_type = 5, .x = 8, .y = 6, .facing = c.dx < 0 ? 6 : 2});
    const int32_t sx = slot_x.at(kSlot).get(), sy = slot_y.at(kSlot).get();
    const std::vector<uint8_t> before = map_bytes();
    EXPECT_EQ(kit::call(move_type_5_or_6_1_block_start, {kSlot, uint32_t(c.dx)}), c.result);
    EXPECT_EQ(x_of(kSlot), c.x);
    EXPECT_EQ(y_of(kSlot), c.y);
    EXPECT_EQ(int32_t(slot_x.at(kSlot).get()), sx + c.x - 8) << "the image goes with the foot point";
    EXPECT_EQ(int32_t(slot_y.at(kSlot).get()), sy + c.y - 6);
    EXPECT_EQ(map_bytes(), before);
  }
}

// A straight track on row 8 of a 30 x 12 map, from column 3 to `end`, under a distinct ground.
void straight_track(int32_t end = 26) {
  std::vector<std::string> rows = blank(30, 12);
  run(rows, 8, 3, end, 'a');
  draw(rows, true);
}

TEST_F(PathRidersTest, TurnsAtItsColumnsAndAtTheTracksEnd) {
  const struct {
    const char* what;
    int32_t x;
    int16_t facing, left_turn, right_turn;
    int32_t end;                // the track's last column
    std::vector<int32_t> xs;    // x after each call
    int32_t facing_after, turn_x_after;
  } cases[] = {
      {"at its right column it turns and steps left", 20, 2, 6, 20, 26, {19}, 6, 6},
      {"at its left column it turns and steps right", 6, 6, 6, 20, 26, {7}, 2, 20},
      {"a track end holds it, and it turns at the next call", 22, 2, 6, 25, 23, {23, 23, 22}, 6, 6},
      {"a turn onto its other column stands a frame", 10, 2, 10, 10, 26, {10}, 6, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    straight_track(c.end);
    world::macros({{0x0001, 0x0002, 0xFFFF}});
    ride(kSlot, {.x = c.x, .y = 8, .facing = c.facing, .left_turn = c.left_turn, .right_turn = c.right_turn});
    const Record s = sprite(kSlot);
    for (size_t i = 0; i < c.xs.size(); ++i) {
      kit::call(move_type_5_start, {kSlot});
      EXPECT_EQ(x_of(kSlot), c.xs[i]) << "call " << i;
      if (i + 2 == c.xs.size() && c.end < c.right_turn) {
        EXPECT_EQ(s.get(m5::turn_x), c.xs[i]) << "the end marked";
      }
    }
    EXPECT_EQ(y_of(kSlot), 8);
    EXPECT_EQ(s.get(spr::facing), c.facing_after);
    EXPECT_EQ(s.get(m5::turn_x), c.turn_x_after);
    EXPECT_EQ(s.get(m5::image_offset), c.facing_after == 6 ? 3u : 0u);
    EXPECT_EQ(int32_t(slot_x.at(kSlot).get()), c.xs.back() - (c.facing_after == 6 ? 9 : 8));
  }
}

// Where each rider laid its path last, from the spy on write_sprite_blocks: the place and the
// rider's position and facing at that moment.
struct Write {
  int32_t first = 0, row = 0, x = 0, y = 0, facing = 0;
};
uint32_t slot_of_area(uint32_t area) { return (area - riding_path_area.get()) / 18; }
void spy_path_writes() {
  kit::spy(write_sprite_blocks_start).args(5).copies([](const kit::Call& c) {
    const uint32_t slot = slot_of_area(c.args[3]);
    return std::vector<kit::Area>{{position_records.at(slot).get(), 16}, {sprite_records.at(slot).get(), 4}};
  });
}
Write last_write(uint32_t slot) {
  Write w;
  for (const kit::Call& c : kit::calls_to(write_sprite_blocks_start)) {
    if (slot_of_area(c.args[3]) != slot) continue;
    w = {int32_t(c.args[0]), int32_t(c.args[1]), int32_t(c.copies[0].get(position_record::x)),
         int32_t(c.copies[0].get(position_record::y)), int32_t(c.copies[1].get(spr::facing))};
  }
  return w;
}
bool shows_no_path(uint32_t slot) {
  const uint32_t image = slot_image_index.at(slot).get();
  return image == 8 || image == 11;
}

TEST_F(PathRidersTest, KeepsExactlyItsPathInTheMapWhereItWasLaid) {
  // Rider 3 on a track that steps up a row and back, between columns 8 and 40; rider 7 on a
  // track of its own, playing a macro of x and y steps and of the two pathless images on
  // every frame. Rider 3 is pushed a block by the combat's step now and then.
  constexpr uint32_t kStill = 3, kWandering = 7;
  std::vector<std::string> rows = blank(48, 16);
  run(rows, 11, 4, 24, 'a');
  rows[10][25] = 'E';
  run(rows, 10, 26, 44, 'a');
  rows[10][30] = 'b';
  run(rows, 4, 2, 46, 'a');
  draw(rows, true);
  const std::vector<uint8_t> original = map_bytes();
  world::macros({{0x0001, 0x0002, 0xFFFF}, {0x0101, 0x1002, 0x0005, 0x0141, 0x0008, 0x1082, 0xFFFF}});
  ride(kStill, {.x = 10, .y = 11, .facing = 2, .left_turn = 8, .right_turn = 40});
  ride(kWandering, {.x = 20, .y = 4, .facing = 6, .left_turn = 6, .right_turn = 42, .chance_macro = 2,
                    .chance_passes = 200, .macro_chance = 10, .chance_interval = 1});
  spy_path_writes();
  int pathless = 0, pushed = 0, turns = 0;
  int32_t facing = 2;
  for (int frame = 0; frame < 90; ++frame) {
    SCOPED_TRACE(frame);
    if (frame % 7 == 3) {
      const int32_t x = x_of(kStill);
      kit::call(move_1_block_start, {kStill, uint32_t(facing == 6 ? -1 : 1), 1});
      if (x_of(kStill) != x) ++pushed;
    }
    kit::call(move_type_5_start, {kStill});
    kit::call(move_type_5_start, {kWandering});
    if (sprite(kStill).get(spr::facing) != facing) ++turns;
    facing = sprite(kStill).get(spr::facing);
    std::vector<uint8_t> want = original;
    for (uint32_t slot : {kStill, kWandering}) {
      const Write w = last_write(slot);
      EXPECT_EQ(w.first, w.x - (w.facing == 2 ? 8 : 3)) << slot;
      EXPECT_EQ(w.row, w.y - 1) << slot;
      if (shows_no_path(slot)) {
        ++pathless;
      } else {
        want = with_path(want, w.first, w.row);
      }
    }
    ASSERT_EQ(map_bytes(), want);
  }
  EXPECT_GT(pathless, 0);
  EXPECT_GT(pushed, 0);
  EXPECT_GE(turns, 2);
  EXPECT_NE(last_write(kWandering).x, x_of(kWandering)) << "the macro moved it after the write";
  kit::call(erase_riding_paths_start);
  EXPECT_EQ(map_bytes(), original);
}

TEST_F(PathRidersTest, ErasingPutsBackWhatActiveSlotsHold) {
  // Two riders (one pushed off its path's place, one inactive), a type 7 and a type 8 object
  // with doors above it, and a hero whose records a careless loop would take for a rider's.
  std::vector<std::string> rows = blank(60, 30);
  run(rows, 6, 2, 50, 'a');
  run(rows, 14, 2, 50, 'a');
  run(rows, 21, 30, 50, 'D');
  draw(rows, true);
  const std::vector<uint8_t> original = map_bytes();
  world::macros({{0x0001, 0xFFFF}});
  ride(2, {.x = 20, .y = 6, .facing = 2, .left_turn = 3, .right_turn = 40});
  ride(11, {.x = 20, .y = 14, .facing = 6, .left_turn = 3, .right_turn = 40});
  for (uint32_t type : {7u, 8u}) {
    const uint32_t slot = type == 7 ? 15 : 17;
    world::place_enemy(slot, {.move_type = uint8_t(type), .x = type == 7 ? 12 : 40, .y = 22});
    const Record d = world::define_enemy(slot, {.type = uint8_t(type), .set_key = 7, .x = 0, .y = 0});
    d.set(enemy_definition::type_7_8::macro_number, 1);
    kit::call(type == 7 ? init_type_7_start : init_type_8_start, {slot, d.address});
  }
  ASSERT_NE(map_bytes(), original);
  // The second rider's path stays: it is not active.
  slot_active.at(11).set(0);
  const std::vector<uint8_t> want = with_path(original, 17, 13);
  // The first rider moved after it laid its path.
  position(2).set(position_record::x, 23);
  // Slot 0 is never looked at, whatever its records hold.
  sprite(0).set(spr::move_type, 5);
  write16(riding_path_area.get() + 12, 1);
  write16(riding_path_area.get() + 14, 1);
  for (uint32_t i = 0; i < 12; ++i) write8(riding_path_area.get() + i, 0x99);
  kit::call(erase_riding_paths_start);
  EXPECT_EQ(map_bytes(), want);
}

TEST_F(PathRidersTest, ClimbingTheColumnsAndErasingThePathsReplay) {
  // Three riders at the foot or the top of a column: up the one ahead, down the one ahead,
  // down the one below; then two riders lay paths that come to cross, and the continue puts
  // back what each saved.
  std::vector<uint8_t> original;
  kit::replay([&original] {
    std::vector<std::string> rows = blank(40, 16);
    for (int32_t r = 1; r <= 5; ++r) rows[size_t(r)][9] = r % 2 ? 'a' : 'b';
    for (int32_t r = 7; r <= 12; ++r) rows[size_t(r)][21] = 'a';
    for (int32_t r = 7; r <= 11; ++r) rows[size_t(r)][30] = 'b';
    run(rows, 14, 2, 38, 'a');
    draw(rows, true);
    original = map_bytes();
    world::sprite_set(0, 7);
    world::place_enemy(5, {.move_type = 5, .x = 8, .y = 6, .facing = 2});
    world::place_enemy(6, {.move_type = 5, .x = 20, .y = 6, .facing = 2});
    world::place_enemy(7, {.move_type = 5, .x = 30, .y = 6, .facing = 6});
    kit::call(move_type_5_or_6_1_block_start, {5, 1});
    kit::call(move_type_5_or_6_1_block_start, {6, 1});
    kit::call(move_type_5_or_6_1_block_start, {7, uint32_t(-1)});
    for (uint32_t slot : {5u, 6u, 7u}) slot_active.at(slot).set(0);  // they laid no path
    world::macros({{0x0001, 0xFFFF}});
    ride(2, {.x = 10, .y = 14, .facing = 2, .left_turn = 4, .right_turn = 30});
    ride(11, {.x = 26, .y = 14, .facing = 6, .left_turn = 4, .right_turn = 30});
    for (int frame = 0; frame < 6; ++frame)
      for (uint32_t slot : {2u, 11u}) kit::call(move_type_5_start, {slot});
    kit::call(erase_riding_paths_start);
  });
  // What the straight run shows: each rider at the column's far end.
  EXPECT_EQ(y_of(5), 1);
  EXPECT_EQ(y_of(6), 12);
  EXPECT_EQ(y_of(7), 11);
  // Slot 2 walks right from 10 to 16 (its path x - 8 to x + 3), slot 11 left from 26 to 20
  // (x - 3 to x + 8), both in row 13. Their paths meet from the fifth frame: slot 11 saves
  // slot 2's block 18, and in the sixth slot 2 saves slot 11's block 19 and slot 11 its blocks
  // 17 and 18. The erase puts back, slot 2 first, what each saved last: the ground everywhere
  // but blocks 17 and 18, which stay 3.
  std::vector<uint8_t> want = original;
  for (int32_t x : {17, 18}) want[size_t(13 * 40 + x)] = 3;
  EXPECT_EQ(map_bytes(), want);
}

}  // namespace
