#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/combat_section_fixture.h"
#include "game/combat/combat_test_util.h"
#include "game/combat/enemy_combat_test_util.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using CombatKindCHeadTest = kit::Test;
namespace kc = enemy_definition::kind_c;
using combat_test::call_lines;
using Lines = std::vector<std::string>;

constexpr uint32_t kSlot = 9;
// Small values that differ from what the tests preset, so a field that was copied can be told from
// one left alone.
constexpr int16_t kHitPoints = 10, kPatrolRepeats = 3;
// The state switch in the module's code, and its five targets.
constexpr uint32_t kStateTable = 0x105F9C, kStateBase = 0x105F9A;
constexpr uint32_t kIdle = 0x105FA6, kAlert = 0x105FB4;
constexpr uint32_t kPatrol = 0x1060BC, kAttackRun = 0x106844, kDeparture = 0x106BDA;

// The later states' sections, each logged under its own name.
void stand_in_for_the_later_states() {
  world::section(kPatrol).name("patrol");
  world::section(kAttackRun).name("attack run");
  world::section(kDeparture).name("departure");
}

// A kind-C enemy in kSlot at (60, 30) facing left, idle, with an alert delay of 3 and no use of
// the alert box; the hero at (40, 30) on an unscrolled playfield; the module's state table as
// the game has it. check_combat_box answers `in_box`.
Record enemy(const bool& in_box) {
  stand_in_for_the_later_states();
  // The head adds the table's signed word to kStateBase, so idle is reached by 0x105FA6 - 0x105F9A
  // = 0x0C and departure by 0x106BDA - 0x105F9A = 0xC40.
  kit::put_switch_table(kStateTable, kStateBase, {kIdle, kAlert, kPatrol, kAttackRun, kDeparture});
  const Record def = world::define_enemy(kSlot, {});
  def.set(kc::alert_box_mode, 1);
  world::combat_words(kSlot, kc::alert_box, {-30, -10, 30, 10});
  world::combat_words(kSlot, kc::engage_box, {-10, 20, 10, 30});
  def.set(kc::alert_delay, 3);
  def.set(kc::hit_points, uint32_t(kHitPoints));
  def.set(kc::walk_macro, 5);
  def.set(kc::walk_delay, 2);
  def.set(kc::walk_repeat, 9);
  def.set(kc::attack_mode, 1);
  def.set(kc::patrol_repeats, uint32_t(kPatrolRepeats));
  world::place_enemy(kSlot, {.x = 60, .y = 30, .facing = 6});
  world::place_hero(40, 30);
  // The lambda holds a reference and reads it at each call, so the caller's bool has to outlive
  // its frames. The replay test relies on this when it changes the answer between two frames.
  kit::stand_in(check_combat_box_start).args(4).answers([&in_box](const kit::Call&) { return uint32_t(in_box); });
  kit::stand_in(set_alternate_macro_start).args(5);
  kit::stand_in(do_alternate_macro_start).args(1);
  kit::spy(kill_sprite_start).args(1);
  return def;
}

Record def() { return world::definition(kSlot); }
Record sprite() { return Record{sprite_records.at(kSlot).get()}; }
uint32_t state() { return combat_state.at(kSlot).get(); }
// Runs the section for kSlot alone. With the end of slot stood in for, a bread position or cleared
// protection byte stays in memory for the next frame too.
void frame() { combat_section::run(combat_kind_c_start, kSlot); }

// The kill test is a strict comparison: against 10 hit points, damage 10 leaves the enemy in place
// and 11 removes it. Both the kill and the freeze go straight to the end of slot, so in those
// cases the state stays at 0.
TEST_F(CombatKindCHeadTest, TheKillTestComesFirstEvenWhileFrozen) {
  struct Case {
    const char* what;
    int32_t damage;
    uint8_t freeze;
    Lines calls;
  };
  const Case cases[] = {
      {"damage = hp: idle becomes alert", kHitPoints, 0, {"end of slot"}},
      {"hp + 1 removes it", kHitPoints + 1, 0, {"kill_sprite 9", "end of slot"}},
      {"removed while frozen", kHitPoints + 1, 5, {"kill_sprite 9", "end of slot"}},
      {"damage = hp while frozen: nothing", kHitPoints, 5, {"end of slot"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const bool in_box = false;
    enemy(in_box);
    damage_counters.at(kSlot).set(uint32_t(c.damage));
    enemy_freeze_timer.set(c.freeze);
    frame();
    EXPECT_EQ(call_lines(), c.calls);
    const bool removed = c.damage > kHitPoints;
    EXPECT_EQ(slot_active.at(kSlot).get(), removed ? 0u : 1u);
    EXPECT_EQ(state(), !removed && c.freeze == 0 ? 1u : 0u);
  }
}

TEST_F(CombatKindCHeadTest, TheFreezeOnlyMakesItHarmlessAndItCarriesOnAfterwards) {
  const bool in_box = true;
  enemy(in_box);
  combat_state.at(kSlot).set(2);
  def().set(kc::timer, 7);
  def().set(kc::remainder, 3);
  def().set(kc::facing, 6);
  // Armed beforehand, so that the 0 read later is the freeze's doing.
  attack_power.at(kSlot).set(1);
  sprite().set(sprite_record::alternate_active, 1);
  // Bread lies on the playfield and the protection lasts: neither is touched while frozen.
  bread_timer.set(10);
  bread_x.set(200);
  protection_flag.set(1);
  const int32_t hero_x = slot_x.at(0).get(), hero_y = slot_y.at(0).get();
  enemy_freeze_timer.set(2);
  // The head only tests enemy_freeze_timer and does not count it down, so both passes are frozen
  // until the test clears it.
  for (int i = 0; i < 2; ++i) {
    frame();
    // The log grows across frames: one line after the first pass, two after the second.
    EXPECT_EQ(call_lines(), (Lines(size_t(i + 1), "end of slot")));
    EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(def().get(kc::timer), 7);
    EXPECT_EQ(def().get(kc::remainder), 3);
    EXPECT_EQ(def().get(kc::facing), 6);
    EXPECT_EQ(sprite().get(sprite_record::alternate_active), 1u);
    EXPECT_EQ(slot_x.at(0).get(), hero_x);
    EXPECT_EQ(slot_y.at(0).get(), hero_y);
    EXPECT_EQ(protection_flag.get(), 1u);
    // Armed again, to show that the power is cleared in each frozen frame and not just in the
    // first.
    attack_power.at(kSlot).set(1);
  }
  enemy_freeze_timer.set(0);
  frame();
  // Two lines from the frozen frames, then the patrol section and its end of slot; index 2 is
  // therefore the first call after the freeze.
  ASSERT_EQ(kit::calls().size(), 4u);
  EXPECT_EQ(kit::calls()[2].name, "patrol") << "on in the state it was in";
}

// Traced for the first two cases: 120 - (30 + 5) = 85 and 45 - (10 - 3) = 38; with an engage mode,
// 38 + 20 - 14 = 44.
TEST_F(CombatKindCHeadTest, BreadTakesTheHerosPlaceForTheSlot) {
  struct Case {
    const char* what;
    int16_t bread_x, bread_y;
    // Only zero or not matters to the bread step: 1 and 3 both bring in the top, while the plain
    // case has a top of 20 that must be ignored.
    uint8_t engage_mode;
    int16_t engage_top;
    int32_t hero_x, hero_y;
  };
  // scroll (30, 10): x = bread_x - 35, y = bread_y - 7, and + top - 14 with an engage mode.
  const Case cases[] = {
      {"plain", 120, 45, 0, 20, 85, 38},
      {"lifted by the engagement box's top", 120, 45, 1, 20, 85, 44},
      {"a negative top", 120, 45, 3, -6, 85, 18},
      {"negative words are sign-extended", -3, -2, 0, 0, -38, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const bool in_box = false;
    enemy(in_box).set(kc::engage_box_mode, c.engage_mode);
    world::combat_words(kSlot, kc::engage_box, {-10, c.engage_top, 10, 30});
    scroll_x.set(30);
    scroll_y.set(10);
    // Any value but 0 counts as bread on the playfield; the head does not lower the timer.
    bread_timer.set(1);
    bread_x.set(uint32_t(c.bread_x));
    bread_y.set(uint32_t(c.bread_y));
    protection_flag.set(1);
    frame();
    // The end of slot is stood in for, so what the slot saw is still in place.
    EXPECT_EQ(slot_x.at(0).get(), c.hero_x);
    EXPECT_EQ(slot_y.at(0).get(), c.hero_y);
    EXPECT_EQ(protection_flag.get(), 0u);
    // The bread step falls through to the dispatch, so idle still becomes alert in the same frame.
    EXPECT_EQ(state(), 1u);
  }
}

TEST_F(CombatKindCHeadTest, AStateAbove4DoesNothingAfterTheBread) {
  // The first value past the table and the largest a byte can hold. The bound is tested before the
  // table is read, so neither picks up a word from beyond its five entries.
  for (uint32_t s : {5u, 255u}) {
    SCOPED_TRACE(s);
    kit::reset();
    const bool in_box = true;
    enemy(in_box);
    combat_state.at(kSlot).set(s);
    def().set(kc::timer, 4);
    bread_timer.set(1);
    bread_x.set(50);
    frame();
    EXPECT_EQ(call_lines(), (Lines{"end of slot"}));
    EXPECT_EQ(state(), s);
    EXPECT_EQ(def().get(kc::timer), 4);
    EXPECT_EQ(attack_power.at(kSlot).get(), 0u);
    EXPECT_EQ(slot_x.at(0).get(), 45) << "the bread step ran";
  }
}

TEST_F(CombatKindCHeadTest, TheStatesGoWhereTheModulesTableSends) {
  struct Case {
    uint32_t state;
    uint32_t section;
  };
  for (const Case& c : {Case{2, kPatrol}, Case{3, kAttackRun}, Case{4, kDeparture}}) {
    SCOPED_TRACE(c.state);
    kit::reset();
    const bool in_box = true;
    enemy(in_box);
    combat_state.at(kSlot).set(c.state);
    // The section finds the frame as the head found it, the bread in the hero's place.
    protection_flag.set(1);
    // Read before the frame, because the bread step overwrites it. The section entry is expected
    // to carry the hero's own 32, hero_y and protection 1, while memory by then holds the bread's
    // 45 and a protection of 0.
    const int32_t hero_y = slot_y.at(0).get();
    bread_timer.set(1);
    bread_x.set(50);
    frame();
    ASSERT_EQ(kit::calls().size(), 2u);
    EXPECT_EQ(kit::calls()[0].entry, c.section);
    EXPECT_EQ(kit::calls()[1].name, "end of slot");
    EXPECT_EQ(world::section_entries(c.section),
              std::vector<world::SectionEntry>{world::expected_section_entry(kSlot, 32, hero_y, 1)});
    EXPECT_EQ(slot_x.at(0).get(), 45);
    EXPECT_EQ(protection_flag.get(), 0u);
  }
  // A table of the test's own: idle and alert swapped, and state 4 sent to the end of slot.
  kit::reset();
  const bool in_box = false;
  enemy(in_box);
  // The head compares the computed target, not the state number, so swapping two entries must swap
  // the behaviour. The last entry shows that any other target is simply jumped to.
  kit::put_switch_table(kStateTable, kStateBase, {kAlert, kIdle, kPatrol, kAttackRun, enemy_combat::kEndOfSlot});
  // Two rather than one: a count that reached 0 in this frame would set state 2 and start the
  // patrol, hiding which branch state 0 had taken.
  def().set(kc::timer, 2);
  frame();
  EXPECT_EQ(state(), 0u);
  EXPECT_EQ(def().get(kc::timer), 1) << "state 0 counted as the alert";
  combat_state.at(kSlot).set(4);
  frame();
  EXPECT_EQ(call_lines(), (Lines{"end of slot", "end of slot"}));
}

TEST_F(CombatKindCHeadTest, IdleTurnsAlertWithTheDelay) {
  for (int16_t delay : {3, 0, -1}) {
    SCOPED_TRACE(delay);
    kit::reset();
    const bool in_box = false;
    enemy(in_box).set(kc::alert_delay, uint32_t(delay));
    // A stale value, so that the check sees the delay being copied. Idle copies it as it is, 0 and
    // -1 included, and leaves the counting to the next frame.
    def().set(kc::timer, 99);
    frame();
    EXPECT_EQ(state(), 1u);
    EXPECT_EQ(def().get(kc::timer), delay);
    EXPECT_EQ(call_lines(), (Lines{"end of slot"}));
  }
}

// An alert frame lowers a positive timer and then tests it for 0. Delay 2 goes 2, 1, 0 and starts
// in the second frame; 0 and 1 both start in the first. A delay of -1 is neither lowered nor equal
// to 0, so the patrol does not start.
TEST_F(CombatKindCHeadTest, TheAlertDelaySetsWhenThePatrolStarts) {
  struct Case {
    int16_t delay;
    int patrol_frame;  // alert frames until the patrol starts; 0 never (of 6)
  };
  for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{2, 2}, Case{5, 5}, Case{-1, 0}}) {
    SCOPED_TRACE(c.delay);
    kit::reset();
    const bool in_box = false;
    enemy(in_box).set(kc::alert_delay, uint32_t(c.delay));
    frame();  // idle
    int started = 0;
    // Stops at the frame that starts the patrol, since a further one would go to the patrol's
    // section.
    for (int f = 1; f <= 6 && started == 0; ++f) {
      frame();
      if (state() == 2) started = f;
    }
    EXPECT_EQ(started, c.patrol_frame);
    EXPECT_EQ(kit::call_count(set_alternate_macro_start), started ? 1 : 0);
    if (c.delay < 0) {
      EXPECT_EQ(def().get(kc::timer), -1);
    }
  }
}

TEST_F(CombatKindCHeadTest, WithTheAlertBoxTheDelayRunsOnlyInsideOrWithBread) {
  struct Case {
    const char* what;
    bool in_box;
    // Either jump byte alone is enough to hold the delay.
    uint8_t jumping_up, jumping_down, bread;
    int16_t timer_after;
  };
  const Case cases[] = {
      {"in the box: counts", true, 0, 0, 0, 2},
      {"outside: starts again", false, 0, 0, 0, 5},
      {"outside, rising: pauses", false, 1, 0, 0, 3},
      {"outside, falling: pauses", false, 0, 1, 0, 3},
      {"outside with bread: counts", false, 0, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const bool in_box = c.in_box;
    enemy(in_box).set(kc::alert_box_use, 1);
    def().set(kc::alert_delay, 5);
    // Timer 3 and delay 5 keep the three outcomes apart: counted gives 2, restarted gives 5, held
    // gives 3.
    def().set(kc::timer, 3);
    combat_state.at(kSlot).set(1);
    // The alert box's facing is the alternate-macro byte, never the enemy's facing.
    sprite().set(sprite_record::alternate_active, 1);
    hero_sprite_record.at(0).set(sprite_record::jumping_up, c.jumping_up);
    hero_sprite_record.at(0).set(sprite_record::jumping_down, c.jumping_down);
    bread_timer.set(c.bread);
    frame();
    EXPECT_EQ(def().get(kc::timer), c.timer_after);
    EXPECT_EQ(state(), 1u);
    // Asked once even with bread out: the head calls for the box first and looks at bread_timer
    // only after the answer.
    ASSERT_EQ(kit::call_count(check_combat_box_start), 1);
    EXPECT_EQ(kit::calls_to(check_combat_box_start)[0].args,
              (std::vector<uint32_t>{def().address + kc::alert_box, 1, kSlot, 1}));
  }
  // With no use of the box it is never asked.
  kit::reset();
  const bool in_box = false;
  enemy(in_box);
  combat_state.at(kSlot).set(1);
  def().set(kc::timer, 4);
  frame();
  EXPECT_EQ(kit::call_count(check_combat_box_start), 0);
  EXPECT_EQ(def().get(kc::timer), 3);
}

TEST_F(CombatKindCHeadTest, ThePatrolStartsAtTheHerosLevelFacingTheHero) {
  struct Case {
    const char* what;
    // The cases show the scroll being added to the hero's slot_x before the comparison: 31 + 20 =
    // 51 equals the enemy's x and counts as right, though 31 alone would be left of it.
    int32_t scroll_y, hero_slot_y, hero_slot_x, scroll_x;
    int16_t attack_mode;
    // scroll_y + slot_y + 14, kept as a signed word: 10 + 16 + 14 = 40, and 0x7FF0 + 0x20 + 0x0E =
    // 0x801E, which reads back negative.
    int16_t level;
    int32_t facing;
    uint32_t attack_power;
  };
  // The enemy's slot_x is 51.
  const Case cases[] = {
      {"hero to the left", 10, 16, 32, 0, 1, 40, 6, 0},
      {"hero at the enemy's x", 10, 16, 31, 20, 1, 40, 2, 0},
      {"hero to the right, harmful from the start", 0, 20, 60, 0, 0, 34, 2, 1},
      {"the level's low 16 bits", 0x7FF0, 0x20, 0, 51, 2, int16_t(0x801E), 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const bool in_box = false;
    enemy(in_box).set(kc::alert_delay, 0);
    def().set(kc::attack_mode, uint32_t(c.attack_mode));
    // Leftovers that the patrol's start must replace: the remainder with 0, the repeats with
    // patrol_repeats.
    def().set(kc::remainder, 5);
    def().set(kc::repeats_left, 0);
    scroll_x.set(uint32_t(c.scroll_x));
    scroll_y.set(uint32_t(c.scroll_y));
    slot_x.at(0).set(uint32_t(c.hero_slot_x));
    slot_y.at(0).set(uint32_t(c.hero_slot_y));
    // Skips idle, so the timer is not loaded from the delay. It has to be 0 or 1 here for the
    // patrol to start in this one frame.
    combat_state.at(kSlot).set(1);
    frame();
    EXPECT_EQ(state(), 2u);
    EXPECT_EQ(def().get(kc::level), c.level);
    EXPECT_EQ(def().get(kc::facing), c.facing);
    EXPECT_EQ(def().get(kc::repeats_left), kPatrolRepeats);
    EXPECT_EQ(def().get(kc::remainder), 0);
    EXPECT_EQ(attack_power.at(kSlot).get(), c.attack_power);
    // The arguments in order: slot, walk macro, repeat, the facing just chosen, delay.
    // face_target() must therefore come before the animation is pushed.
    EXPECT_EQ(call_lines(), (Lines{"set_alternate_macro 9 5 9 " + std::to_string(c.facing) + " 2",
                                   "do_alternate_macro 9", "end of slot"}));
  }
}

TEST_F(CombatKindCHeadTest, IdleAlertAndPatrolAgreeWithYields) {
  kit::replay([] {
    // Not const, unlike in the other tests, because the answer changes halfway. The timer runs 2
    // after idle, 2 again outside, then 1 and 0 inside the box.
    bool in_box = false;
    enemy(in_box).set(kc::alert_box_use, 1);
    def().set(kc::alert_delay, 2);
    def().set(kc::attack_mode, 0);
    frame();  // idle
    frame();  // outside: starts again
    in_box = true;
    frame();
    frame();  // the patrol starts
    frame();  // and the patrol's section takes over
    bread_timer.set(3);
    bread_x.set(70);
    frame();
    damage_counters.at(kSlot).set(uint32_t(kHitPoints + 1));
    frame();
    EXPECT_EQ(call_lines().back(), "end of slot");
    // Once in the frame after the start and once in the bread frame. The starting frame itself
    // ends at the end of slot, and the kill in the last frame comes before the dispatch.
    EXPECT_EQ(kit::call_count(kPatrol), 2);
    EXPECT_EQ(kit::call_count(kill_sprite_start), 1);
  });
}

}  // namespace

// Through the frame: two kind-C slots follow the bread without the protection, and the hero's
// values are back after the call.
TEST_F(CombatKindCHeadTest, BreadIsFollowedInEachSlotAndTheFramePutsTheHeroBack) {
  enemy_combat_test::kind_table();
  const bool in_box = false;
  enemy(in_box).set(kc::alert_box_use, 1);
  world::combat(kSlot, enemy_combat_test::kKindC);
  combat_state.at(kSlot).set(1);
  def().set(kc::timer, 9);
  // The same enemy again in slot 3.
  constexpr uint32_t kOther = 3;
  // A byte-for-byte copy brings the boxes, the timer and alert_box_use along. The position and
  // combat state are kept outside the definition, so they are set separately below.
  for (uint32_t i = 0; i < enemy_definition::size; ++i)
    write8(world::definition(kOther).address + i, read8(def().address + i));
  world::place_enemy(kOther, {.x = 20, .y = 30});
  combat_state.at(kOther).set(1);
  struct Seen {
    int32_t x, y;
    uint32_t protection;
    bool operator==(const Seen&) const = default;
  };
  std::vector<Seen> seen;
  kit::stand_in(check_combat_box_start).args(4).answers([&seen](const kit::Call&) {
    seen.push_back({slot_x.at(0).get(), slot_y.at(0).get(), protection_flag.get()});
    // Outside the box, so only the bread can make the timer count from 9 to 8.
    return 0u;
  });
  const int32_t hero_x = slot_x.at(0).get(), hero_y = slot_y.at(0).get();
  protection_flag.set(1);
  bread_timer.set(1);
  bread_x.set(120);
  bread_y.set(45);
  kit::call(check_enemy_combat_start);
  // 120 - 5 = 115 and 45 + 3 = 48 on the unscrolled playfield. Equal entries show that the second
  // slot works from the bread's position afresh, with the protection cleared again.
  EXPECT_EQ(seen, (std::vector<Seen>{{115, 48, 0}, {115, 48, 0}}));
  EXPECT_EQ(slot_x.at(0).get(), hero_x);
  EXPECT_EQ(slot_y.at(0).get(), hero_y);
  EXPECT_EQ(protection_flag.get(), 1u);
  EXPECT_EQ(def().get(kc::timer), 8) << "bread counts";
}
