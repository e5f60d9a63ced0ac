#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using AnimationTriggersTest = kit::Test;

// Slots count from 1, so slot 1 has its definition at the base and slot 4 at base + 3 * size, the
// same sum the routine makes.
Record definition(uint32_t slot) { return Record{enemy_definition_base.get() + (slot - 1) * enemy_definition::size}; }

// start_anim queues the scene given for a slot (none: -1 stays).
void stand_in_callees(std::vector<std::pair<uint32_t, uint32_t>> scenes = {}) {
  kit::stand_in(leave_item_start).args(3);
  kit::stand_in(mark_experience_start).args(1);
  // The slot is start_anim's second argument. The 0 returned here plays no part, since the routine
  // looks at current_anim after the call.
  kit::stand_in(start_anim_start).args(3).answers([scenes](const kit::Call& c) {
    for (auto [slot, scene] : scenes)
      if (c.args[1] == slot) current_anim.set(scene);
    return 0u;
  });
  kit::stand_in(stop_music_start);
  kit::stand_in(play_animation_start).args(1);
  kit::stand_in(start_music_start).args(1);
  // Must start negative: the routine takes 0 or more after start_anim as a queued scene and would
  // play a value left here.
  current_anim.set(0xFFFFFFFF);
  place_number.set(12);
  current_music.set(4);
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls()) out.push_back(c.name);
  return out;
}

TEST_F(AnimationTriggersTest, NoRemovedSlotCallsNothing) {
  stand_in_callees({{3, 7}});
  // Every slot gets a drop and a gate that would cause calls, so that the clear removal flags
  // alone account for the silence.
  for (uint32_t slot = 1; slot <= 20; ++slot) {
    definition(slot).set(enemy_definition::drop_kind, 5);
    definition(slot).set(enemy_definition::gate_kind, 1);
  }
  removed_flash.at(0).set(1);  // the hero's own slot is not looked at
  removed_noflash.at(0).set(1);
  kit::call(check_for_animations_start, {0});
  EXPECT_TRUE(kit::calls().empty());
}

TEST_F(AnimationTriggersTest, ARemovalWithoutTheFlashLeavesItsItemAndFlagOnly) {
  // Gates 1 and 2 mark the flag while 0 and 3 do not, and a drop of 0 leaves no item; the two
  // decisions are independent.
  struct Case {
    uint32_t drop, gate, flag;
    bool item, marked;
  } cases[] = {
      {5, 1, 33, true, true}, {200, 2, 240, true, true}, {0, 1, 9, false, true},
      {7, 0, 9, true, false}, {7, 3, 9, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "drop " << c.drop << " gate " << c.gate);
    kit::reset();
    stand_in_callees({{4, 7}});
    removed_noflash.at(4).set(1);
    definition(4).set(enemy_definition::drop_kind, c.drop);
    definition(4).set(enemy_definition::gate_kind, c.gate);
    definition(4).set(enemy_definition::experience_flag, c.flag);
    slot_x.at(4).set(30);
    // This is -2 as a signed number; it must reach leave_item with all 32 bits unchanged.
    slot_y.at(4).set(0xFFFFFFFE);
    kit::call(check_for_animations_start, {0});
    const std::vector<kit::Call> items = kit::calls_to(leave_item_start);
    ASSERT_EQ(items.size(), c.item ? 1u : 0u);
    if (c.item) {
      EXPECT_EQ(items[0].args, (std::vector<uint32_t>{c.drop, 30, 0xFFFFFFFE}));
    }
    const std::vector<kit::Call> marks = kit::calls_to(mark_experience_start);
    ASSERT_EQ(marks.size(), c.marked ? 1u : 0u);
    if (c.marked) {
      EXPECT_EQ(marks[0].args[0], c.flag);
    }
    EXPECT_EQ(kit::call_count(start_anim_start), 0);
    EXPECT_EQ(removed_noflash.at(4).get(), 1u) << "left as it is";
  }
}

TEST_F(AnimationTriggersTest, AQueuedSceneStopsTheMusicPlaysAndRestartsItBelowTwoDeaths) {
  // The comparison with 2 is signed: 0xFFFFFFFF counts as -1, which is below 2, so the music
  // restarts.
  struct Case {
    uint32_t deaths;
    bool restart;
  } cases[] = {{0, true}, {1, true}, {2, false}, {3, false}, {0xFFFFFFFF, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "deaths " << int32_t(c.deaths));
    kit::reset();
    stand_in_callees({{9, 7}});
    removed_flash.at(9).set(1);
    definition(9).set(enemy_definition::drop_kind, 3);
    kit::call(check_for_animations_start, {c.deaths});
    std::vector<std::string> want = {"leave_item", "start_anim", "stop_music", "play_animation"};
    if (c.restart) want.push_back("start_music");
    EXPECT_EQ(names(), want);
    EXPECT_EQ(kit::calls_to(start_anim_start)[0].args, (std::vector<uint32_t>{12, 9, 99}));
    EXPECT_EQ(kit::calls_to(play_animation_start)[0].args[0], 7u);
    if (c.restart) {
      EXPECT_EQ(kit::calls_to(start_music_start)[0].args[0], 4u);
    }
    EXPECT_EQ(current_anim.get(), -1);
    EXPECT_EQ(removed_flash.at(9).get(), 1u);
  }
}

TEST_F(AnimationTriggersTest, ASceneBringsItsHeartAndClearsTheRewardFlags) {
  stand_in_callees({{2, 30}});
  kit::stand_in(start_anim_start).args(3).answers([](const kit::Call&) {
    current_anim.set(30);
    add_heart_flag.set(1);
    restore_life_flag.set(1);
    wake_slots_flag.set(1);
    return 0u;
  });
  life_hearts.set(3);
  removed_flash.at(2).set(1);
  kit::call(check_for_animations_start, {0});
  EXPECT_EQ(life_hearts.get(), 4u);
  EXPECT_EQ(add_heart_flag.get(), 0u);
  EXPECT_EQ(restore_life_flag.get(), 0u);
  EXPECT_EQ(wake_slots_flag.get(), 0u);
}

TEST_F(AnimationTriggersTest, AHeartWithoutASceneIsNeitherAddedNorCleared) {
  // With no scene listed current_anim stays -1, and the routine jumps past the reward steps,
  // leaving both flags raised and the hearts at 3.
  stand_in_callees();
  kit::stand_in(start_anim_start).args(3).answers([](const kit::Call&) {
    add_heart_flag.set(1);
    restore_life_flag.set(1);
    return 0u;
  });
  life_hearts.set(3);
  removed_flash.at(6).set(1);
  kit::call(check_for_animations_start, {0});
  EXPECT_EQ(names(), (std::vector<std::string>{"start_anim"}));
  EXPECT_EQ(life_hearts.get(), 3u);
  EXPECT_EQ(add_heart_flag.get(), 1u);
  EXPECT_EQ(restore_life_flag.get(), 1u);
}

// Slots in order, a scene for each flash removal that queues one.
void several_slots() {
  stand_in_callees({{3, 4}, {20, 11}});
  removed_flash.at(3).set(1);
  removed_noflash.at(5).set(1);
  definition(5).set(enemy_definition::drop_kind, 2);
  removed_flash.at(8).set(1);  // start_anim queues nothing for it
  removed_flash.at(20).set(1);
  kit::call(check_for_animations_start, {1});
  // Slot 3 gives the first four calls, slot 5 only its item, slot 8 a start_anim without a scene,
  // and slot 20, the last one looked at, the final four. One death still lets the music restart.
  EXPECT_EQ(names(), (std::vector<std::string>{"start_anim", "stop_music", "play_animation", "start_music",
                                               "leave_item", "start_anim", "start_anim", "stop_music",
                                               "play_animation", "start_music"}));
  const std::vector<kit::Call> plays = kit::calls_to(play_animation_start);
  EXPECT_EQ(plays[0].args[0], 4u);
  EXPECT_EQ(plays[1].args[0], 11u);
  EXPECT_EQ(kit::calls_to(start_anim_start)[2].args[1], 20u);
}

TEST_F(AnimationTriggersTest, SeveralScenesInOneCallFollowTheSlots) { several_slots(); }
TEST_F(AnimationTriggersTest, SeveralScenesAgreeWithYields) { kit::replay(several_slots); }

}  // namespace
