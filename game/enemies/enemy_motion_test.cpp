/*
 * Checks the per-frame enemy loop by itself: which routine it calls for a slot, in which frame,
 * and what it leaves in the delay counter. Most tests replace the callees by logging ones, so a
 * frame comes down to the list of calls made for one slot, and the answer of the walkers and of
 * move type 4 can be chosen. The last test keeps the real rider routine, because the order of
 * clearing and setting the riding flag shows only with a rider that carries the hero.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/rider_fixture.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using EnemyMotionTest = kit::Test;
namespace spr = sprite_record;
using rider_fixture::sprite;

constexpr uint32_t kSlot = 6;

// Every callee but the riders' own stood in for, each logging its slot; the walkers and move
// type 4 answer `result`. get_new_image logs the image flag it finds.
struct Log {
  // Filled by the sleepers' replacement alone; the other calls are read back from kit::calls().
  std::vector<std::string> names;
  std::vector<uint32_t> image_flags;
};
// The answers hold `log` by reference, so it must outlive the frames that are run with them. A
// result other than 0 makes the loop skip the image step.
void stand_ins(Log& log, uint32_t result = 0) {
  kit::stand_in(check_sleepers_start).answers([&log](const kit::Call&) {
    log.names.push_back("sleepers");
    return 0u;
  });
  for (uint32_t entry : {do_alternate_macro_start, move_type_2_start}) kit::stand_in(entry).args(1);
  for (uint32_t entry : {move_types_1_and_3_start, move_type_4_start}) kit::stand_in(entry).args(2).returns(result);
  kit::stand_in(get_new_image_start).args(1).answers([&log](const kit::Call& c) {
    // Read at the moment of the call, because the loop may raise the flag just before it, after
    // the walker's step.
    log.image_flags.push_back(sprite(c.args[0]).get(spr::image_changed));
    return 0u;
  });
}
// One frame: the names of the calls it made for kSlot, in order.
std::vector<std::string> frame() {
  // The call list grows over the whole test, so this marks where the present frame begins.
  const size_t from = kit::calls().size();
  kit::call(check_enemy_motion_start);
  std::vector<std::string> out;
  for (size_t i = from; i < kit::calls().size(); ++i) {
    const kit::Call& c = kit::calls()[i];
    // check_sleepers is called without arguments, so the list must be tested for empty before its
    // first entry is read as a slot. Calls for other slots are left out.
    if (!c.args.empty() && c.args[0] == kSlot) out.push_back(c.name);
  }
  return out;
}
std::string joined(const std::vector<std::string>& names) {
  std::string out;
  for (const std::string& n : names) out += (out.empty() ? "" : " ") + n;
  return out;
}

TEST_F(EnemyMotionTest, EachSlotStepsByItsDelay) {
  const struct {
    const char* what;
    uint8_t move_type, delay, count;
    bool alternate, frozen_kind, active;
    std::vector<std::string> frames;  // the calls of frames 1, 2, ...
    uint32_t count_after;
  } cases[] = {
      {"delay 3 steps on frames 3, 6 and 9", 2, 3, 3, false, false, true,
       {"", "", "move_type_2", "", "", "move_type_2", "", "", "move_type_2"}, 3},
      {"delay 1 every frame", 2, 1, 1, false, false, true, {"move_type_2", "move_type_2"}, 1},
      {"a walker and its image step", 1, 2, 1, false, false, true,
       {"move_types_1_and_3 get_new_image", "", "move_types_1_and_3 get_new_image"}, 2},
      {"type 3 walks the same way", 3, 1, 1, false, false, true,
       {"move_types_1_and_3 get_new_image"}, 1},
      {"type 4", 4, 2, 2, false, false, true, {"", "move_type_4 get_new_image"}, 2},
      {"type 6 counts only", 6, 2, 2, false, false, true, {"", "", ""}, 1},
      {"type 7 counts only", 7, 2, 1, false, false, true, {"", ""}, 1},
      {"type 8 counts only", 8, 3, 3, false, false, true, {"", "", ""}, 3},
      {"type 0 counts only", 0, 2, 2, false, false, true, {"", ""}, 2},
      {"an alternate macro steps by its own delay", 1, 5, 1, true, false, true,
       {"do_alternate_macro", "", "do_alternate_macro"}, 2},
      {"a counter at 0 wraps and waits", 2, 1, 0, false, false, true, {"", ""}, 254},
      {"an inactive slot keeps its counter", 2, 1, 1, false, false, false, {"", ""}, 1},
      {"kind 4 under the freeze keeps its counter", 2, 1, 1, false, true, true, {"", ""}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Log log;
    stand_ins(log);
    world::place_enemy(kSlot, {.move_type = c.move_type, .x = 10, .y = 10, .delay = c.delay, .active = c.active});
    world::define_enemy(kSlot, {.type = c.move_type}).set(enemy_definition::combat_kind, c.frozen_kind ? 4 : 2);
    // The freeze runs in all the cases, so those with kind 2 also show that it does not hold other
    // kinds back.
    enemy_freeze_timer.set(80);
    // A count of 1 acts in the first frame, since the loop subtracts before it tests. A count of 0
    // wraps to 255 and then 254, so nothing happens in those two frames.
    sprite(kSlot).set(spr::delay_count, c.count);
    if (c.alternate) {
      sprite(kSlot).set(spr::alternate_active, 1);
      // Differs from the slot's own delay of 5, so the reload shows which one was used: 1 runs out
      // and becomes 2, then 1, then 2 again with the second step.
      sprite(kSlot).set(spr::alternate_delay, 2);
    }
    for (size_t f = 0; f < c.frames.size(); ++f) EXPECT_EQ(joined(frame()), c.frames[f]) << "frame " << f + 1;
    EXPECT_EQ(sprite(kSlot).get(spr::delay_count), c.count_after);
  }
}

TEST_F(EnemyMotionTest, AFrozenEnemyResumesWhereItStood) {
  Log log;
  stand_ins(log);
  world::place_enemy(kSlot, {.move_type = 2, .x = 10, .y = 10, .delay = 3});
  world::define_enemy(kSlot, {.type = 2}).set(enemy_definition::combat_kind, 4);
  // The neighbour acts in each frame, but frame() lists calls for kSlot alone, so it does not
  // appear in the expected names.
  world::place_enemy(kSlot + 1, {.move_type = 2, .x = 10, .y = 10, .delay = 1});
  world::define_enemy(kSlot + 1, {.type = 2}).set(enemy_definition::combat_kind, 5);
  std::vector<std::string> frames;
  for (int f = 1; f <= 7; ++f) {
    // The combat code counts the timer down after the motion; here it runs on frames 3 and 4.
    enemy_freeze_timer.set(f == 3 || f == 4 ? 1 : 0);
    frames.push_back(joined(frame()));
    if (f == 3) {
      EXPECT_EQ(sprite(kSlot).get(spr::delay_count), 1u) << "frozen with one frame to go";
      EXPECT_EQ(kit::calls_to(move_type_2_start).back().args[0], kSlot + 1) << "other kinds move on";
    }
  }
  // The counter goes 3, 2, 1 over two frames, stands at 1 through frames 3 and 4, and runs out in
  // frame 5. The reload to 3 then leaves 2 and 1 after frames 6 and 7.
  EXPECT_EQ(frames, (std::vector<std::string>{"", "", "", "", "move_type_2", "", ""}));
}

TEST_F(EnemyMotionTest, SlowWalkersStepTheirImage) {
  const struct {
    const char* what;
    uint8_t move_type, delay;
    uint32_t result;
    std::vector<uint32_t> flags;  // image_changed as get_new_image finds it
  } cases[] = {
      {"a walker of delay 2 always advances", 1, 2, 0, {1}},
      {"a walker of delay 1 keeps the walker's flag", 1, 1, 0, {0}},
      {"a walker that started its alternate macro shows no image step", 3, 2, 1, {}},
      {"move type 4 keeps its own flag", 4, 2, 0, {0}},
      {"a restarted move type 4 shows no image step", 4, 1, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Log log;
    stand_ins(log, c.result);
    world::place_enemy(kSlot, {.move_type = c.move_type, .x = 10, .y = 10, .delay = c.delay});
    world::define_enemy(kSlot, {.type = c.move_type});
    sprite(kSlot).set(spr::delay_count, 1);
    // Starts at 0, so a 1 in the log can come only from the loop, which raises the flag for move
    // types 1 and 3 with a delay above 1.
    sprite(kSlot).set(spr::image_changed, 0);
    frame();
    // With result 1 the loop goes straight to the next slot, so the list stays empty.
    EXPECT_EQ(log.image_flags, c.flags);
  }
}

TEST_F(EnemyMotionTest, SleepersWakeFirstAndTheParityFlipsLast) {
  const struct {
    const char* what;
    uint8_t delay;
    std::vector<std::string> frames;
  } cases[] = {
      {"woken with delay 1 it moves at once", 1, {"move_type_2", "move_type_2"}},
      {"woken with delay 2 its counter runs first", 2, {"", "move_type_2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Log log;
    stand_ins(log);
    world::place_enemy(kSlot, {.move_type = 2, .x = 10, .y = 10, .delay = c.delay, .active = false});
    world::define_enemy(kSlot, {.type = 2});
    slot_sleeping.at(kSlot).set(1);
    // Replaces the plain answer from stand_ins with one that wakes the slot. As it runs ahead of
    // the slot loop, the enemy counts down in that same frame: delay 1 moves at once, delay 2 goes
    // to 1 and moves in frame 2.
    kit::stand_in(check_sleepers_start).answers([](const kit::Call&) {
      slot_sleeping.at(kSlot).set(0);
      slot_active.at(kSlot).set(1);
      return 0u;
    });
    for (size_t f = 0; f < c.frames.size(); ++f) EXPECT_EQ(joined(frame()), c.frames[f]) << "frame " << f + 1;
  }

  // The parity: handed to the walkers as it stands, flipped once per call from any value.
  kit::reset();
  Log log;
  stand_ins(log);
  world::place_enemy(kSlot, {.move_type = 1, .x = 10, .y = 10});
  world::define_enemy(kSlot, {.type = 1});
  // Three frames hand over 1, 0, 1 and leave 0, as the flip to 1 - parity comes after the last
  // slot.
  frame_parity.set(1);
  frame();
  frame();
  frame();
  const std::vector<kit::Call> walks = kit::calls_to(move_types_1_and_3_start);
  // Stops the test here on a wrong count, since the lines below index three entries.
  ASSERT_EQ(walks.size(), 3u);
  EXPECT_EQ(walks[0].args[1], 1u);
  EXPECT_EQ(walks[1].args[1], 0u);
  EXPECT_EQ(walks[2].args[1], 1u);
  EXPECT_EQ(frame_parity.get(), 0u);
  EXPECT_EQ(log.names, (std::vector<std::string>{"sleepers", "sleepers", "sleepers"}));
}

TEST_F(EnemyMotionTest, RidingIsClearedBeforeTheRidersSetIt) {
  using namespace rider_fixture;
  std::vector<std::string> rows = blank(40, 12);
  run(rows, 8, 2, 37, 'a');
  draw(rows);
  world::macros({{0x0001, 0xFFFF}});
  boxes();
  ride(kSlot, {.x = 20, .y = 8, .facing = 2, .left_turn = 3, .right_turn = 35, .delay = 2});
  kit::stand_in(check_sleepers_start);
  // Two columns left of the rider and one row above its track, where its step will carry the hero
  // along.
  world::place_hero(18, 7, 2);
  // Left over as if from the frame before, so the first call has something to clear.
  hero_sprite_record.at(0).set(spr::riding, 1);
  // Frame 1: the rider's counter runs (2 -> 1), nothing sets riding again.
  kit::call(check_enemy_motion_start);
  EXPECT_EQ(hero_sprite_record.at(0).get(spr::riding), 0u);
  EXPECT_EQ(rider_fixture::x_of(kSlot), 20);
  // Frame 2: the rider steps and carries the hero.
  kit::call(check_enemy_motion_start);
  EXPECT_EQ(hero_sprite_record.at(0).get(spr::riding), 1u);
  EXPECT_EQ(rider_fixture::x_of(kSlot), 21);
  EXPECT_EQ(hero_position_record.at(0).get(position_record::x), 19);
  // The hero steps off the box: the next step frame leaves it clear.
  world::place_hero(5, 7, 2);
  // The first call takes the rider's counter from 2 to 1 and the second steps it from 21 to 22.
  // With the hero far off at column 5, that step has nobody to carry and the flag stays clear.
  kit::call(check_enemy_motion_start);
  kit::call(check_enemy_motion_start);
  EXPECT_EQ(hero_sprite_record.at(0).get(spr::riding), 0u);
  EXPECT_EQ(rider_fixture::x_of(kSlot), 22);
}

}  // namespace
