/*
 * Plays whole frames with real routines on a small area that holds a rider, a walker, a move type
 * 4 enemy and a sleeper, with the hero on the rider's path. Each frame moves the hero first and
 * the enemies after, so the checks see the hero where the rider's step has left it. One test
 * follows hero and rider through two turns; the other replays twenty frames and checks that the
 * enemies have moved.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/rider_fixture.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using EnemyFramesTest = kit::Test;
using namespace rider_fixture;
namespace spr = sprite_record;

constexpr uint32_t kRider = 1, kWalker = 2, kCourse = 3, kSleeper = 4;

// A small area: a rider's track on row 6 with the hero standing on its path, and ground from
// row 12 with a walker, a move type 4 enemy and a macro enemy that sleeps for five frames.
void small_area() {
  std::vector<std::string> rows = blank(40, 16);
  run(rows, 6, 3, 36, 'a');
  for (int32_t y = 12; y < 16; ++y) run(rows, y, 0, 39, '=');
  draw(rows);
  world::module_data();
  world::macros({{0x0001, 0x0002, 0xFFFF}, {0x0103, 0x0104, 0x0143, 0xFFFF}});
  boxes();
  ride(kRider, {.x = 10, .y = 6, .facing = 2, .left_turn = 5, .right_turn = 16});
  // One row above the rider's track and 2 columns left of the rider at 10, the place the riding
  // test expects for travel to the right.
  world::start_hero(8, 5);

  world::place_enemy(kWalker, {.move_type = 1, .x = 20, .y = 12, .facing = 2, .delay = 2});
  world::define_enemy(kWalker, {.type = 1, .set_key = 7, .x = 20, .y = 12, .delay = 2});
  world::enemy_actions(kWalker, {2, world::sequence(0, {0, 1, 2, 999})}, {3, world::sequence(1, {3, 4, 5, 999})}, 1);
  sprite(kWalker).set(spr::move_1_3::walk_left_x, 15);
  sprite(kWalker).set(spr::move_1_3::walk_right_x, 24);
  sprite(kWalker).set(spr::move_1_3::walk_target_x, 24);

  world::place_enemy(kCourse, {.move_type = 4, .x = 30, .y = 12, .facing = 6});
  world::define_enemy(kCourse, {.type = 4, .set_key = 7, .x = 30, .y = 12});
  world::enemy_actions(kCourse, {2, world::sequence(2, {6, 7, 999})}, {3, world::sequence(3, {8, 9, 999})});
  sprite(kCourse).set(spr::move_4::pattern, 0x5);
  sprite(kCourse).set(spr::move_4::pattern_mask, 1);

  world::place_enemy(kSleeper, {.move_type = 2, .x = 34, .y = 12, .facing = 6, .active = false});
  const Record d = world::define_enemy(kSleeper, {.type = 2, .set_key = 7, .x = 34, .y = 12});
  d.set(enemy_definition::sleep_mode, 0);
  d.set(enemy_definition::wake_chance, 10);
  // Sleeping and inactive: the motion loop passes the slot over until check_sleepers, which runs
  // ahead of the loop, has woken it.
  slot_sleeping.at(kSleeper).set(1);
  sprite(kSleeper).set(spr::sleep_timer, 5);
  slot_macro_pointer.at(kSleeper).set(world::macro(2));
  sprite(kSleeper).set(spr::move_2::passes, 1);
  sprite(kSleeper).set(spr::move_2::passes_left, 1);
  sprite(kSleeper).set(spr::move_2::macro_direction, 6);
  sprite(kSleeper).set(spr::move_2::image_offset, 3);
}

// One frame of play in the playfield loop's order: the hero, its rest count, the enemies.
void play_frame() {
  kit::call(move_tovi_start);
  if (hero_sprite_record.at(0).get(spr::moved) != 0) rest_count.set(0);
  // Has to follow the hero's move: it clears the riding flag, and a rider that carries the hero
  // sets it again.
  kit::call(check_enemy_motion_start);
}

TEST_F(EnemyFramesTest, TheHeroRidesOnItsPathThroughTurns) {
  small_area();
  int turns = 0;
  int32_t facing = 2;
  for (int frame = 0; frame < 20; ++frame) {
    SCOPED_TRACE(frame);
    play_frame();
    const int32_t rider_facing = sprite(kRider).get(spr::facing);
    if (rider_facing != facing) ++turns;
    facing = rider_facing;
    // Two behind the rider's travel on the path row: it stood 2 left of it going right.
    EXPECT_EQ(hero_sprite_record.at(0).get(spr::riding), 1u);
    EXPECT_EQ(hero_position_record.at(0).get(position_record::y), y_of(kRider) - 1);
    // The hero trails the rider, so the offset changes sign in the very frame of a turn: +2 when
    // the rider faces left (6), -2 when it faces right.
    EXPECT_EQ(hero_position_record.at(0).get(position_record::x), x_of(kRider) + (facing == 6 ? 2 : -2));
    EXPECT_EQ(hero_sprite_record.at(0).get(spr::facing), facing);
  }
  // From column 10 it is 6 columns to 16 and 11 back to 5, 17 together, so both turns fit into the
  // twenty frames.
  EXPECT_EQ(turns, 2) << "at column 16 and back at column 5";
}

TEST_F(EnemyFramesTest, TwentyFramesReplayTheSame) {
  kit::replay([] {
    small_area();
    // Read after the area is built and before the first frame, inside the replayed body, so it is
    // the start of that same run.
    const int32_t sleeper_x = x_of(kSleeper);
    for (int frame = 0; frame < 20; ++frame) play_frame();
    EXPECT_EQ(slot_active.at(kSleeper).get(), 1u) << "woken";
    EXPECT_NE(x_of(kSleeper), sleeper_x);
    EXPECT_NE(x_of(kWalker), 20);
    EXPECT_NE(x_of(kCourse), 30);
    EXPECT_EQ(hero_sprite_record.at(0).get(spr::riding), 1u);
  });
}

}  // namespace
