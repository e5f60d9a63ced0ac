#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/items/items_test_util.h"
#include "game/testkit/kit.h"

namespace {
using SceneAnimationsTest = kit::Test;
using Items = std::map<uint32_t, uint32_t>;  // item number -> count
using Flags = std::vector<uint32_t>;

// The low byte of the cause is what counts: 0x163 ends in 0x63, which is 99, and so acts as a
// touch.
constexpr uint32_t kTouch = 99, kBomb = 25;
// Must differ from 10, the delay a bomb writes, so that an untouched anim_delay can be told from a
// written one.
constexpr uint32_t kUntouchedDelay = 0x5A5A;
constexpr uint32_t kHurt = 7;  // the hero's damage before a call

// Slots count from 1 but the records from 0: slot 3 lies two record sizes past the base.
Record definition(uint32_t slot) { return Record{enemy_definition_base.get() + (slot - 1) * enemy_definition::size}; }

// Experiences over `experiences`, the callees stood in, no scene waiting, every slot of
// combat kind 2 and only `active` in play.
void prepare(const Flags& flags = {}, std::initializer_list<uint32_t> active = {}) {
  // The flags given here are the experiences that read as set at the start. Marks made during a
  // test must be seen by later calls too, as the second visit to place 39 relies on it.
  items_test::stand_in_flags(flags);
  kit::stand_in(kill_sprite_noflash_start).args(1);
  kit::stand_in_all({blow_out_lantern_start, dim_lantern_start, lantern_brightness_start});
  // All ones reads back as -1, the value for no scene waiting.
  current_anim.set(0xFFFFFFFF);
  anim_delay.set(kUntouchedDelay);
  damage_counters.at(0).set(kHurt);
  // Kind 2 lets a projectile count, so a test that is not about kinds can use any cause without
  // being refused.
  for (uint32_t s = 1; s <= 20; ++s) {
    definition(s).set(enemy_definition::combat_kind, 2);
    slot_active.at(s).set(0);
  }
  // Has to follow the loop, which clears every slot from 1 to 20.
  for (uint32_t s : active) slot_active.at(s).set(1);
}

void start(uint32_t place, uint32_t slot, uint32_t cause = kTouch) {
  kit::call(start_anim_start, {place, slot, cause});
}

// Takes just the item numbers from `of` and ignores its counts, so an expected map can serve as
// both the list to read and the value to compare. Items missing from the map go unchecked.
Items items_now(const Items& of) {
  Items out;
  for (auto [n, v] : of) out[n] = item_quantities.at(n).get();
  return out;
}
// Keeps the order of the calls, which lets a test check that a kill precedes a mark. Questions
// about experiences are left out, since asking changes nothing and would spoil the tests that
// expect no calls.
std::vector<std::string> callee_names() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls())
    if (c.entry != check_experience_start) out.push_back(c.name);
  return out;
}
// The three flags are compared as one value, so a request raised by mistake fails a test just as a
// missing one does.
struct Requests {
  uint32_t heart, refill, wake;
  bool operator==(const Requests&) const = default;
};
// Lets a failed EXPECT_EQ print the fields by name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Requests& r) {
  return os << "heart " << r.heart << " refill " << r.refill << " wake " << r.wake;
}
Requests requests() { return {add_heart_flag.get(), restore_life_flag.get(), wake_slots_flag.get()}; }

// Place 22 with slot 1 live serves as the probe: a cause that counts gives scene 7 and item 18.
// Projectile 5 is refused on kinds 0 and 1 and accepted from 2 up; kind 0x80 would fail if the
// byte were compared as signed. A touch acts even on kind 0, while a bomb is refused on kind 1
// like the other projectiles.
TEST_F(SceneAnimationsTest, AProjectileCountsOnlyOnAFightingKind) {
  struct Case {
    uint32_t cause, kind;
    bool acts;
  } cases[] = {
      {5, 0, false},     {5, 1, false},  {5, 2, true},  {5, 7, true},    {5, 0x80, true},
      {0x163, 0, true},  // only the low byte of the cause: 99, a touch
      {0x105, 1, false}, {99, 0, true},  {25, 1, false}, {0xFF, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "cause " << c.cause << " on kind " << c.kind);
    // Needed between cases: prepare() does not clear item counts, so item 18 from an accepted case
    // would still be there when a refused one expects 0.
    kit::reset();
    prepare({}, {1});
    // After prepare(), which sets the kind of every slot to 2.
    definition(1).set(enemy_definition::combat_kind, c.kind);
    start(22, 1, c.cause);
    if (c.acts) {
      EXPECT_EQ(current_anim.get(), 7);
      EXPECT_EQ(item_quantities.at(18).get(), 1u);
    } else {
      EXPECT_EQ(current_anim.get(), -1);
      EXPECT_EQ(item_quantities.at(18).get(), 0u);
      // Stricter than callee_names(): a refused cause must not even ask about an experience.
      EXPECT_TRUE(kit::calls().empty());
    }
    EXPECT_EQ(anim_delay.get(), kUntouchedDelay);
  }
}

// The slot passed in is already out of play. Scene 29 and the wake request come when it is one of
// 1 to 3 and nothing that counts is left. Slot 4 in play holds the scene back, though it is not
// one of the three, while slot 5 does not.
TEST_F(SceneAnimationsTest, Place45WakesSlots4And5WhenTheLastOfSlots1To3Goes) {
  struct Case {
    const char* what;
    uint32_t slot;
    std::initializer_list<uint32_t> active;
    bool wakes;
  } cases[] = {
      {"slot 3 while 2 and 4 are in play", 3, {2, 4}, false},
      {"slot 3 while only 4 is in play: slot 4 counts", 3, {4}, false},
      {"slot 2 while only 3 is in play", 2, {3}, false},
      {"slot 3, the last", 3, {}, true},
      {"slot 2, the last", 2, {}, true},
      {"slot 1, the last, slot 5 in play", 1, {5}, true},
      {"slot 4 is none of the three", 4, {}, false},
      {"slot 5 is none of the three", 5, {}, false},
  };
  for (uint32_t cause : {kTouch, kBomb})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.what << ", cause " << cause);
      kit::reset();
      prepare({}, c.active);
      start(45, c.slot, cause);
      EXPECT_EQ(current_anim.get(), c.wakes ? 29 : -1);
      EXPECT_EQ(requests(), (Requests{0, 0, c.wakes ? 1u : 0u}));
      // Holds for the bomb as well: a scene set off by a removed slot is not delayed, unlike one
      // set off by a live slot.
      EXPECT_EQ(anim_delay.get(), kUntouchedDelay);
      EXPECT_TRUE(callee_names().empty());
    }
}

// Places 39 and 59 ask for heart and refill only while their experience, 160 or 161, is clear, and
// mark it then. Place 59 marks 33 and 34 either way, so with 161 already set the marks shrink from
// {161, 33, 34} to {33, 34}. Place 73 marks 36 without choosing a scene.
TEST_F(SceneAnimationsTest, ARemovedSlot1ActsByPlace) {
  struct Case {
    uint32_t place;
    Flags flags;  // set before the call
    int32_t scene;
    Flags marks;
    Requests asked;
  } cases[] = {
      {28, {}, 13, {}, {0, 0, 0}},
      {39, {}, 22, {160}, {1, 1, 0}},
      {39, {160}, 22, {}, {0, 0, 0}},
      {8, {}, 32, {32}, {0, 0, 0}},
      {59, {}, 36, {161, 33, 34}, {1, 1, 0}},
      {59, {161}, 36, {33, 34}, {0, 0, 0}},
      {66, {}, 40, {35}, {0, 0, 0}},
      {74, {}, 44, {23, 33, 34}, {0, 0, 0}},
      {73, {}, -1, {36}, {0, 0, 0}},
      {24, {}, -1, {}, {0, 0, 0}},  // a place for a live slot only
      {45, {}, -1, {}, {0, 0, 0}},  // slot 4 still in play
  };
  for (uint32_t cause : {kTouch, kBomb})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "place " << c.place << ", cause " << cause);
      kit::reset();
      // Slot 1 stays out of play, which makes it the removed slot. Slot 4 in play keeps place 45
      // from choosing scene 29.
      prepare(c.flags, {4});
      start(c.place, 1, cause);
      EXPECT_EQ(current_anim.get(), c.scene);
      EXPECT_EQ(items_test::first_args(mark_experience_start), c.marks);
      EXPECT_EQ(requests(), c.asked);
      EXPECT_EQ(anim_delay.get(), kUntouchedDelay);
      EXPECT_EQ(kit::call_count(kill_sprite_noflash_start), 0);
    }
  // Another removed slot sets off nothing, whatever the place.
  for (uint32_t place : {28u, 39u, 59u, 73u}) {
    kit::reset();
    prepare();
    start(place, 2);
    EXPECT_EQ(current_anim.get(), -1);
    EXPECT_TRUE(kit::calls().empty());
  }
}

TEST_F(SceneAnimationsTest, TheHeartOfPlace39ComesOnce) {
  prepare();
  start(39, 1);
  EXPECT_EQ(requests(), (Requests{1, 1, 0}));
  // The playfield loop plays the scene and clears the requests.
  current_anim.set(0xFFFFFFFF);
  // Without clearing these by hand, the requests of the first call would still be up and the
  // second call could not be shown to raise none.
  add_heart_flag.set(0);
  restore_life_flag.set(0);
  start(39, 1);
  EXPECT_EQ(current_anim.get(), 22);
  EXPECT_EQ(requests(), (Requests{0, 0, 0}));
  // The log covers both calls, so a single 160 proves that the second visit did not mark it again.
  EXPECT_EQ(items_test::first_args(mark_experience_start), (Flags{160}));
  // A scene not yet played is simply chosen again.
  start(73, 1);
  // Place 73 picks no scene for a removed slot, so the 22 chosen by the call before must still be
  // there.
  EXPECT_EQ(current_anim.get(), 22);
}

// Places 28, 39 and 45 appear with scene -1 because they act on slot 1 once it is removed, not
// while it lives.
TEST_F(SceneAnimationsTest, ALiveSlot1ActsByPlace) {
  struct Case {
    uint32_t place;
    int32_t scene;
    bool kill;
    Flags marks;
    Items given;
  } cases[] = {
      {24, 45, false, {}, {}},      {37, 6, false, {}, {}},       {4, 31, false, {}, {}},
      {50, 34, false, {}, {}},      {55, 35, false, {}, {}},      {64, 39, false, {}, {}},
      {68, 42, false, {}, {}},      {18, 2, false, {}, {}},       {60, 37, true, {}, {}},
      {57, 38, true, {24}, {}},     {9, 33, true, {}, {{12, 1}}}, {21, 26, false, {}, {{13, 1}}},
      {13, 15, true, {}, {}},       {75, 55, false, {}, {}},      {38, 20, true, {31}, {}},
      {40, 23, false, {}, {}},      {63, 41, true, {}, {{2, 1}}}, {28, -1, false, {}, {}},
      {0, -1, false, {}, {}},       {39, -1, false, {}, {}},      {45, -1, false, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "place " << c.place);
    kit::reset();
    prepare({}, {1});
    // Starting above 1 shows that a gift sets the count instead of adding to it: place 9 takes
    // item 12 from 3 to 1, and place 21 takes item 13 from 2 to 1.
    item_quantities.at(12).set(3);
    item_quantities.at(13).set(2);
    start(c.place, 1);
    EXPECT_EQ(current_anim.get(), c.scene);
    EXPECT_EQ(items_test::first_args(mark_experience_start), c.marks);
    std::vector<std::string> names;
    if (c.kill) names.push_back("kill_sprite_noflash");
    for (size_t i = 0; i < c.marks.size(); ++i) names.push_back("mark_experience");
    EXPECT_EQ(callee_names(), names) << "the kill comes first";
    if (c.kill) {
      EXPECT_EQ(items_test::first_args(kill_sprite_noflash_start), (Flags{1}));
    }
    Items want = {{2, 0}, {12, 3}, {13, 2}};
    // Gifts overwrite the starting counts and the rest must stay: for place 9 the map becomes item
    // 2 at 0, item 12 at 1 and item 13 at 2.
    for (auto [n, v] : c.given) want[n] = v;
    EXPECT_EQ(items_now(want), want);
    EXPECT_EQ(requests(), (Requests{0, 0, 0}));
    EXPECT_EQ(damage_counters.at(0).get(), kHurt);
    EXPECT_EQ(anim_delay.get(), kUntouchedDelay);
  }
}

// Three visits in a row, each building on the items left by the last. The first gives item 18 with
// scene 7; the second, with 18 held but no 16, only plays scene 4; the third, with 16 added, takes
// both and gives item 5 with scene 8.
TEST_F(SceneAnimationsTest, Place22GivesItsItemThenTradesIt) {
  prepare({}, {1});
  start(22, 1);
  EXPECT_EQ(current_anim.get(), 7);
  EXPECT_EQ(items_now({{16, 0}, {18, 0}, {5, 0}}), (Items{{16, 0}, {18, 1}, {5, 0}}));
  // Back to no scene, so that the next check sees the choice of the next call and not the old one.
  current_anim.set(0xFFFFFFFF);
  start(22, 1);
  EXPECT_EQ(current_anim.get(), 4);
  EXPECT_EQ(items_now({{18, 0}}), (Items{{18, 1}}));
  current_anim.set(0xFFFFFFFF);
  item_quantities.at(16).set(1);
  start(22, 1);
  EXPECT_EQ(current_anim.get(), 8);
  EXPECT_EQ(items_now({{16, 0}, {18, 0}, {5, 0}}), (Items{{16, 0}, {18, 0}, {5, 1}}));
  // The log spans all three visits, so the one entry shows that slot 1 is sent away by the trade
  // alone.
  EXPECT_EQ(items_test::first_args(kill_sprite_noflash_start), (Flags{1}));
  EXPECT_TRUE(kit::calls_to(mark_experience_start).empty());
}

// A trade sets counts outright: in place 32, three of item 19 become 0 and three of item 4 become
// 1. The item to be traded is looked at before the reward, so place 29 with 17 and 24 both held
// still trades and plays scene 28, not 48.
TEST_F(SceneAnimationsTest, TradesFollowTheItemsHeld) {
  struct Case {
    const char* what;
    uint32_t place;
    Items before;
    int32_t scene;
    Items after;
    bool kill, refill;
  } cases[] = {
      {"16: item 6 held", 16, {{6, 2}, {3, 0}}, 5, {{6, 2}, {3, 0}}, false, false},
      {"16: item 3 held", 16, {{6, 0}, {3, 1}}, 5, {{6, 0}, {3, 1}}, false, false},
      {"16: neither", 16, {{6, 0}, {3, 0}}, 11, {{6, 1}, {3, 0}}, false, false},
      {"32: item 19 traded", 32, {{19, 3}, {4, 3}}, 10, {{19, 0}, {4, 1}}, true, false},
      {"32: without 19", 32, {{19, 0}, {4, 0}}, 9, {{19, 0}, {4, 0}}, false, false},
      {"29: item 17 traded", 29, {{17, 1}, {24, 3}}, 28, {{17, 0}, {24, 1}}, false, true},
      {"29: item 24 held", 29, {{17, 0}, {24, 1}}, 48, {{17, 0}, {24, 1}}, false, false},
      {"29: neither", 29, {{17, 0}, {24, 0}}, 27, {{17, 0}, {24, 0}}, false, false},
      {"36: item 15 traded", 36, {{15, 2}, {9, 0}}, 17, {{15, 0}, {9, 1}}, false, false},
      {"36: item 9 held", 36, {{15, 0}, {9, 1}}, 47, {{15, 0}, {9, 1}}, false, false},
      {"36: neither", 36, {{15, 0}, {9, 0}}, 16, {{15, 0}, {9, 0}}, false, false},
      {"42: item 14 traded", 42, {{14, 2}, {3, 3}, {6, 1}}, 19, {{14, 0}, {3, 1}, {6, 0}}, true, false},
      {"42: without 14", 42, {{14, 0}, {3, 0}, {6, 1}}, 18, {{14, 0}, {3, 0}, {6, 1}}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    prepare({}, {1});
    for (auto [n, v] : c.before) item_quantities.at(n).set(v);
    start(c.place, 1);
    EXPECT_EQ(current_anim.get(), c.scene);
    EXPECT_EQ(items_now(c.after), c.after);
    EXPECT_EQ(kit::call_count(kill_sprite_noflash_start), c.kill ? 1 : 0);
    if (c.kill) {
      EXPECT_EQ(items_test::first_args(kill_sprite_noflash_start), (Flags{1}));
    }
    EXPECT_EQ(requests(), (Requests{0, c.refill ? 1u : 0u, 0}));
    EXPECT_TRUE(kit::calls_to(mark_experience_start).empty());
  }
}

// Experience 6 only selects between scenes 14 and 46. The water works the same in both cases: item
// 11 becomes 1, the selection moves from 12 to 11, the damage drops to 0 and a refill is asked
// for.
TEST_F(SceneAnimationsTest, Place12FillsTheCanteenAndAsksForTheRefill) {
  for (bool seen : {false, true}) {
    SCOPED_TRACE(seen ? "experience 6 set" : "experience 6 clear");
    kit::reset();
    prepare(seen ? Flags{6} : Flags{}, {1});
    item_quantities.at(12).set(1);
    selected_item.set(12);
    start(12, 1);
    EXPECT_EQ(current_anim.get(), seen ? 46 : 14);
    // Asked exactly once; the empty callee_names() below adds that the routine does not mark it
    // itself.
    EXPECT_EQ(items_test::first_args(check_experience_start), (Flags{6}));
    EXPECT_EQ(item_quantities.at(11).get(), 1u);
    EXPECT_EQ(selected_item.get(), 11u);
    EXPECT_EQ(damage_counters.at(0).get(), 0u);
    EXPECT_EQ(requests(), (Requests{0, 1, 0}));
    EXPECT_TRUE(callee_names().empty());
  }
}

// In place 45, slots 4 and 5 behave alike. The first time brings scene 30, item 16, the heart and
// mark 159; once 159 is set, scene 49 still gives water and refill but neither item nor heart.
TEST_F(SceneAnimationsTest, OtherLiveSlots) {
  struct Case {
    const char* what;
    uint32_t place, slot;
    Flags flags;
    int32_t scene;
    Flags marks;
    Requests asked;
    bool water, kill;
    Items after;
  } cases[] = {
      {"45 slot 4, first time", 45, 4, {}, 30, {159}, {1, 1, 0}, true, false, {{16, 1}, {1, 0}}},
      {"45 slot 5, first time", 45, 5, {}, 30, {159}, {1, 1, 0}, true, false, {{16, 1}, {1, 0}}},
      {"45 slot 4, heart already had", 45, 4, {159}, 49, {}, {0, 1, 0}, true, false, {{16, 0}, {1, 0}}},
      {"40 slot 2 sends slot 1 away", 40, 2, {}, 24, {}, {0, 0, 0}, false, true, {{16, 0}, {1, 1}}},
      {"45 slot 3", 45, 3, {}, -1, {}, {0, 0, 0}, false, false, {{16, 0}, {1, 0}}},
      {"45 slot 6", 45, 6, {}, -1, {}, {0, 0, 0}, false, false, {{16, 0}, {1, 0}}},
      {"44 slot 4", 44, 4, {}, -1, {}, {0, 0, 0}, false, false, {{16, 0}, {1, 0}}},
      {"40 slot 3", 40, 3, {}, -1, {}, {0, 0, 0}, false, false, {{16, 0}, {1, 0}}},
      {"41 slot 2", 41, 2, {}, -1, {}, {0, 0, 0}, false, false, {{16, 0}, {1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    prepare(c.flags, {1, 2, 3, 4, 5, 6});
    // The water fills item 11 only when item 12 is held, so without this the `water` cases could
    // not show it.
    item_quantities.at(12).set(1);
    start(c.place, c.slot);
    EXPECT_EQ(current_anim.get(), c.scene);
    EXPECT_EQ(items_test::first_args(mark_experience_start), c.marks);
    EXPECT_EQ(requests(), c.asked);
    EXPECT_EQ(damage_counters.at(0).get(), c.water ? 0u : kHurt);
    EXPECT_EQ(item_quantities.at(11).get(), c.water ? 1u : 0u);
    EXPECT_EQ(items_now(c.after), c.after);
    if (c.kill) {
      // The call names slot 2, yet the slot sent away is 1.
      EXPECT_EQ(items_test::first_args(kill_sprite_noflash_start), (Flags{1}));
    } else {
      EXPECT_EQ(kit::call_count(kill_sprite_noflash_start), 0);
    }
  }
}

// The delay becomes 10 when the cause's low byte is the bomb and a scene is waiting after the
// call, whether this call chose it or it was there before. Waiting means anything but -1: scene -2
// is delayed too, so a test of the sign alone would be wrong.
TEST_F(SceneAnimationsTest, ABombLetsAWaitingSceneWait) {
  struct Case {
    const char* what;
    uint32_t place, slot, cause;
    int32_t waiting;  // current_anim before the call
    bool delayed;
  } cases[] = {
      {"a bomb that sets off a scene", 24, 1, kBomb, -1, true},
      {"a bomb, nothing chosen, a scene waiting", 0, 1, kBomb, 7, true},
      {"a bomb on slot 3, a scene waiting", 0, 3, kBomb, 7, true},
      {"a bomb, nothing chosen, a scene numbered -2 waiting", 0, 1, kBomb, -2, true},
      {"a bomb, nothing chosen or waiting", 0, 1, kBomb, -1, false},
      {"the bomb's type in the low byte", 24, 1, 0x100 + kBomb, -1, true},
      {"a touch that sets off a scene", 24, 1, kTouch, -1, false},
      {"another projectile", 24, 1, 24, -1, false},
      {"a bomb on slot 2 in place 40", 40, 2, kBomb, -1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    prepare({}, {1, 2, 3});
    current_anim.set(uint32_t(c.waiting));
    start(c.place, c.slot, c.cause);
    EXPECT_EQ(anim_delay.get(), c.delayed ? 10u : kUntouchedDelay);
  }
}

// Any count of item 12 above zero is enough, and it stays as it was: with 3 held, item 11 becomes
// 1 and item 12 remains 3. The selection moves to 11 only if it was on 12 and item 12 is held.
// Damage counter 0 is cleared even without a canteen, and counter 1 is left alone.
TEST_F(SceneAnimationsTest, TheWaterOfLifeFillsOnlyAHeldCanteen) {
  struct Case {
    uint32_t empty, selected;
    uint32_t full_after, selected_after;
  } cases[] = {
      {0, 12, 0, 12}, {0, 5, 0, 5},   {1, 12, 1, 11}, {3, 12, 1, 11},
      {1, 99, 1, 99}, {1, 11, 1, 11}, {2, 0, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "item 12 " << c.empty << ", selected " << c.selected);
    kit::reset();
    item_quantities.at(11).set(0);
    item_quantities.at(12).set(c.empty);
    selected_item.set(c.selected);
    damage_counters.at(0).set(kHurt);
    damage_counters.at(1).set(kHurt);
    // A nonzero start value shows that the zero returned is the routine's own result and not a
    // leftover.
    cpu.d[0] = 0x1234;
    EXPECT_EQ(kit::call(get_water_of_life_start), 0u);
    EXPECT_EQ(item_quantities.at(11).get(), c.full_after);
    EXPECT_EQ(item_quantities.at(12).get(), c.empty);
    EXPECT_EQ(selected_item.get(), c.selected_after);
    EXPECT_EQ(damage_counters.at(0).get(), 0u);
    EXPECT_EQ(damage_counters.at(1).get(), kHurt);
  }
}

// A scene opens only with slot 1 in play. Slot 2 is in play throughout, which shows that another
// live slot does not stand in for it.
TEST_F(SceneAnimationsTest, BossPlacesOpenWithTheirScene) {
  struct Case {
    uint32_t place;
    int32_t scene;
    bool lantern;
  } cases[] = {{28, 12, false}, {39, 21, false}, {74, 43, false}, {45, 25, true}, {46, -1, false}, {0, -1, false}};
  for (bool in_play : {false, true})
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "place " << c.place << (in_play ? ", slot 1 in play" : ""));
      kit::reset();
      prepare({}, {2});
      if (in_play) slot_active.at(1).set(1);
      kit::call(start_boss_first_anim_start, {c.place});
      EXPECT_EQ(current_anim.get(), in_play ? c.scene : -1);
      std::vector<std::string> want;
      // The order is part of the check, and place 45 is the one case that touches the lantern.
      if (in_play && c.lantern) want = {"blow_out_lantern", "dim_lantern", "lantern_brightness"};
      EXPECT_EQ(callee_names(), want);
      EXPECT_EQ(anim_delay.get(), kUntouchedDelay);
    }
}

// Holds no expectations of its own; the sequence is there to take kit::replay through many
// branches in one run, with state carried from call to call.
TEST_F(SceneAnimationsTest, ScenesAgreeWithYields) {
  kit::replay([] {
    prepare({}, {1, 4});
    item_quantities.at(12).set(1);
    item_quantities.at(16).set(1);
    start(59, 2);
    // Places 59 and 74 act on a removed slot 1, so it leaves play for these two calls and returns
    // for the live-slot calls after them.
    slot_active.at(1).set(0);
    start(59, 1);
    start(74, 1);
    slot_active.at(1).set(1);
    start(12, 1, kBomb);
    start(22, 1, kBomb);
    start(57, 1);
    start(45, 4);
    // Repeated on purpose: the first call marks 159, so this one takes the path for a heart
    // already had.
    start(45, 4);
    start(40, 2);
    kit::call(start_boss_first_anim_start, {45});
  });
}

}  // namespace
