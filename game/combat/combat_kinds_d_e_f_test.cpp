/*
 * Runs enemy combat frames for one slot and checks what the handlers of kinds D, E and F leave
 * behind: logged calls, attack power, counters and map cells. A lunger is steered by changing the
 * box's answer in memory between frames, so the order of outside and inside frames decides which
 * delay its counter holds. The silent target needs two frames, because its removal and its drop
 * fall in different ones. The breakable block goes in its first frame, and its saved bytes are
 * numbered so that a restored cell shows which byte it came from.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/combat_test_util.h"
#include "game/combat/enemy_combat_test_util.h"

namespace {
using CombatKindsDEFTest = kit::Test;
using namespace enemy_combat_test;
namespace ed = enemy_definition;
namespace kd = enemy_definition::kind_d;
namespace kf = enemy_definition::kind_f;

constexpr uint32_t kSlot = 3;
constexpr uint32_t kBoxAnswer = 0xD8F00;  // the box's answer, in memory for the replay

// A lunger in kSlot: lunge power 4, lunge delay 9, animation 21 with frame delay 2 and 3
// repeats, knockback 5; the hero in the box.
Record lunger(int16_t first_delay, int32_t facing = 2, int16_t knockback = 5) {
  kind_table();
  const Record def = enemy(kSlot, kKindD, {.x = 60, .y = 30, .facing = facing});
  def.set(kd::lunge_power, 4);
  // The cast keeps the bits of a negative delay: -2 is stored as 0xFFFE and must read back as -2.
  def.set(kd::first_delay, uint16_t(first_delay));
  def.set(kd::lunge_delay, 9);
  def.set(kd::hit_points, 100);
  def.set(kd::lunge_macro, 21);
  def.set(kd::lunge_frame_delay, 2);
  def.set(kd::lunge_repeats, 3);
  def.set(kd::knockback, uint16_t(knockback));
  write8(kBoxAnswer, 1);
  kit::stand_in(check_combat_box_start).args(4).answers([](const kit::Call&) { return read8(kBoxAnswer); });
  kit::stand_in(set_alternate_macro_start).args(5);
  kit::stand_in(do_alternate_macro_start).args(1);
  kit::stand_in(kill_sprite_start).args(1);
  return def;
}
int lunges() { return kit::call_count(set_alternate_macro_start); }

TEST_F(CombatKindsDEFTest, ALungerLungesOnceItsFirstDelayHasRunOutInTheBox) {
  struct Case {
    int16_t first_delay;
    int frames;        // in the box, the lunge's frame included
    uint8_t box_mode;  // handed to the box test as it stands
  };
  // The frame outside the box loads the counter with the first delay. With 3, three frames inside
  // count it down and the fourth lunges; with 0 or -2 the first frame inside lunges, so a negative
  // counter also counts as run out. The last case changes the mode byte alone, to show that it
  // reaches the box test unchanged.
  for (const Case c : {Case{0, 1, 0}, Case{3, 4, 0}, Case{-2, 1, 0}, Case{0, 1, 2}}) {
    SCOPED_TRACE(testing::Message() << "first delay " << c.first_delay << ", box mode " << int(c.box_mode));
    kit::reset();
    const Record def = lunger(c.first_delay);
    def.set(ed::combat_box_mode, c.box_mode);
    write8(kBoxAnswer, 0);
    frame();  // outside: the first delay is loaded
    EXPECT_EQ(def.get(kd::delay_count), c.first_delay);
    write8(kBoxAnswer, 1);
    for (int f = 1; f < c.frames; ++f) frame();
    EXPECT_EQ(lunges(), 0);
    EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
    frame();
    const uint32_t d = world::definition(kSlot).address;
    EXPECT_EQ(kit::calls_to(check_combat_box_start).back().args,
              (std::vector<uint32_t>{d + 84, c.box_mode, kSlot, 2}));
    EXPECT_EQ(lunges(), 1);
    // The arguments are slot, animation, repeats, and then two values that are both 2 here, the
    // facing and the frame delay. TheKnockbackFollowsTheFacing varies the facing and so pins it to
    // the fourth place.
    EXPECT_EQ(kit::calls_to(set_alternate_macro_start)[0].args, (std::vector<uint32_t>{kSlot, 21, 3, 2, 2}));
    EXPECT_EQ(kit::calls_to(do_alternate_macro_start)[0].args, std::vector<uint32_t>{kSlot});
    // After a lunge the counter takes the lunge delay, not the first delay again.
    EXPECT_EQ(def.get(kd::delay_count), 9);
    EXPECT_EQ(attack_power.at(kSlot).get(), 4u);
    EXPECT_EQ(int32_t(knockback_count.at(kSlot).get()), 5);
  }
}

TEST_F(CombatKindsDEFTest, TheKnockbackFollowsTheFacing) {
  struct Case {
    int32_t facing;
    int16_t knockback;
    int32_t count;
  };
  // Facing 6 negates the knockback and the other facings tried keep it. The sign is turned rather
  // than forced: with facing 6, 5 becomes -5 and -5 becomes 5.
  for (const Case c : {Case{6, 5, -5}, Case{2, 5, 5}, Case{0, 5, 5}, Case{6, -5, 5}}) {
    SCOPED_TRACE(testing::Message() << "facing " << c.facing << ", knockback " << c.knockback);
    kit::reset();
    lunger(0, c.facing, c.knockback);
    frame();
    EXPECT_EQ(int32_t(knockback_count.at(kSlot).get()), c.count);
    EXPECT_EQ(uint32_t(kit::calls_to(set_alternate_macro_start)[0].args[3]), uint32_t(c.facing));
  }
}

TEST_F(CombatKindsDEFTest, ALungerWaitsForItsAnimationAndLeavingTheBoxDisarmsIt) {
  const Record def = lunger(2);
  frame();  // the counter is 0 after the clear definition: a lunge
  ASSERT_EQ(lunges(), 1);
  EXPECT_EQ(def.get(kd::delay_count), 9);
  // The counter is forced to 0 so that the active animation is the one thing holding back the next
  // lunge. While it holds, the counter is not reloaded and the attack power stays armed.
  def.set(kd::delay_count, 0);
  sprite_of(kSlot).set(sprite_record::alternate_active, 1);
  frame();
  EXPECT_EQ(lunges(), 1);
  EXPECT_EQ(def.get(kd::delay_count), 0);
  EXPECT_EQ(attack_power.at(kSlot).get(), 4u);
  // Leaving the box clears the attack power and reloads the first delay, 2, even though the
  // animation is still marked active.
  write8(kBoxAnswer, 0);
  frame();
  EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
  EXPECT_EQ(def.get(kd::delay_count), 2);
  EXPECT_EQ(int32_t(knockback_count.at(kSlot).get()), 5);  // kept until the next lunge
}

TEST_F(CombatKindsDEFTest, ALungeReplaysTheSameWithYields) {
  kit::replay([] {
    // The setup is inside the replayed body so that it is made again with each run. First delay 1
    // is loaded outside, the first frame inside uses it up, the second lunges, and the last two
    // count down the lunge delay.
    lunger(1, 6, 7);
    write8(kBoxAnswer, 0);
    frame();
    write8(kBoxAnswer, 1);
    for (int f = 0; f < 4; ++f) frame();
  });
}

TEST_F(CombatKindsDEFTest, ASilentTargetsRemovalIsFollowedUpInTheNextFrame) {
  kind_table();
  kit::stand_in(leave_item_start).args(3);
  const Record def = enemy(kSlot, kKindE, {.x = 60, .y = 30});
  def.set(ed::kind_e::hit_points, 2);
  def.set(ed::drop_kind, 6);
  // Damage 3 exceeds the 2 hit points, so the first frame removes the target. The follow-up is
  // tested before the handler runs in a slot's turn, so the drop has to wait for the next frame.
  damage_counters.at(kSlot).set(3);
  frame();
  EXPECT_EQ(slot_active.at(kSlot).get(), 0u);
  EXPECT_EQ(removed_noflash.at(kSlot).get(), 1u);
  EXPECT_EQ(kit::call_count(leave_item_start), 0);
  frame();
  // The drop lands at the slot's own position, 52 and 16, which is 8 and 14 less than the x and y
  // given to enemy().
  EXPECT_EQ(combat_test::call_lines(), std::vector<std::string>{"leave_item 6 52 16"});
}

// A block's saved bytes: 1-18 in riding_path_area, 101-118 in riding_path_area2.
Record breakable_block(int16_t shape, uint8_t gate = 0) {
  kind_table();
  world::open_map(120, 60);
  const Record def = enemy(kSlot, kKindF, {.x = 100, .y = 50});
  def.set(kf::hit_points, 0);
  def.set(kf::shape, uint16_t(shape));
  def.set(ed::gate_kind, gate);
  def.set(ed::experience_flag, 61);
  // Each slot owns 18 bytes in both areas, so slot 3 starts at byte 54.
  for (uint32_t i = 0; i < 18; ++i) {
    write8(riding_path_area.get() + 18 * kSlot + i, 1 + i);
    write8(riding_path_area2.get() + 18 * kSlot + i, 101 + i);
  }
  // One point of damage against 0 hit points is enough to break the block in the first frame.
  damage_counters.at(kSlot).set(1);
  kit::stand_in(kill_sprite_start).args(1);
  kit::stand_in(mark_experience_start).args(1);
  return def;
}

TEST_F(CombatKindsDEFTest, ABrokenRunGivesTheMapBackItsRow) {
  breakable_block(0);
  frame();
  // Shape 0 puts 18 bytes back along row 49: x 91 gets byte 1 and x 108 gets byte 18. The cells
  // around the run must stay 0.
  for (int32_t x = 91; x <= 108; ++x) EXPECT_EQ(world::block(x, 49), uint32_t(x - 90)) << "x " << x;
  for (int32_t x : {90, 109}) EXPECT_EQ(world::block(x, 49), 0u) << "x " << x;
  for (int32_t y : {48, 50}) EXPECT_EQ(world::block(91, y), 0u) << "y " << y;
}

TEST_F(CombatKindsDEFTest, ABrokenPairOfColumnsGivesTheMapBackBoth) {
  breakable_block(1);
  frame();
  // Shape 1 puts back 14 cells in each column, from y 37 to 50. Column 98 takes bytes 1-14 of the
  // first area and column 102 takes 101-114 of the second.
  for (int32_t y = 37; y <= 50; ++y) {
    EXPECT_EQ(world::block(98, y), uint32_t(y - 36)) << "y " << y;
    EXPECT_EQ(world::block(102, y), uint32_t(y - 36 + 100)) << "y " << y;
  }
  for (int32_t y : {36, 51}) {
    EXPECT_EQ(world::block(98, y), 0u) << "y " << y;
    EXPECT_EQ(world::block(102, y), 0u) << "y " << y;
  }
  EXPECT_EQ(world::block(91, 49), 0u);
}

TEST_F(CombatKindsDEFTest, ABreakingBlockReplaysTheSameWithYields) {
  kit::replay([] {
    // Gate 2 takes the replay through the experience call as well as the two columns.
    breakable_block(1, 2);
    frame();
  });
}

TEST_F(CombatKindsDEFTest, ABrokenBlockMarksItsExperienceOnlyForGates1And2) {
  struct Case {
    uint8_t gate;
    bool marks;
  };
  for (const Case c : {Case{0, false}, Case{1, true}, Case{2, true}, Case{3, false}}) {
    SCOPED_TRACE(testing::Message() << "gate " << int(c.gate));
    kit::reset();
    breakable_block(0, c.gate);
    kit::stand_in(restore_sprite_blocks_start).args(4);
    frame();
    std::vector<std::string> expected{"kill_sprite 3"};
    if (c.marks) expected.push_back("mark_experience 61");
    // The last argument is the slot's saved row, 18 * 3 = 54 bytes into the area, written as a
    // signed number because call_lines() prints arguments that way.
    expected.push_back("restore_sprite_blocks 91 49 18 " + std::to_string(int32_t(riding_path_area.get() + 54)));
    EXPECT_EQ(combat_test::call_lines(), expected);
  }
}

}  // namespace
