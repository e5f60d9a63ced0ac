#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/combat_test_util.h"
#include "game/combat/enemy_combat_test_util.h"
#include "game/testkit/kit_test_util.h"

namespace {
using EnemyCombatFrameTest = kit::Test;
using namespace enemy_combat_test;
namespace ed = enemy_definition;

constexpr int32_t kHeroX = 41, kHeroY = 23;

// Gives the hero values that differ from each other and from 0, so that a swapped or unsaved one
// shows up in the comparison.
void place_hero_values(uint32_t protection = 0) {
  slot_x.at(0).set(kHeroX);
  slot_y.at(0).set(kHeroY);
  protection_flag.set(protection);
}

std::vector<std::string> names() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls()) out.push_back(c.name);
  return out;
}

// Every handler's entry stood in for, so that each logs the slot it was given.
void sections_everywhere() {
  // Kinds D, E and F share one routine with three entries, so E and F get names of their own to be
  // told apart in the log.
  world::section(ec::kKindAEntry);
  world::section(ec::kKindBEntry);
  world::section(ec::kKindCEntry);
  world::section(ec::kKindDEntry);
  world::section(ec::kKindEEntry).name("kind E");
  world::section(ec::kKindFEntry).name("kind F");
}

TEST_F(EnemyCombatFrameTest, TheFreezeTimerRunsDownOncePerCallBeforeTheSlots) {
  struct Case {
    uint32_t before, seen, after;
  };
  // The timer falls before the loop starts, so slots 3 and 9 both see 79 after 80. At 0 it stays 0
  // instead of wrapping round.
  for (const Case c : {Case{80, 79, 79}, Case{1, 0, 0}, Case{0, 0, 0}}) {
    SCOPED_TRACE(c.before);
    kit::reset();
    kind_table();
    enemy(3, kKindB);
    enemy(9, kKindB);
    std::vector<uint32_t> seen;
    world::section(ec::kKindBEntry, [&seen](const world::SectionEntry&) { seen.push_back(enemy_freeze_timer.get()); });
    enemy_freeze_timer.set(c.before);
    frame();
    EXPECT_EQ(seen, (std::vector<uint32_t>{c.seen, c.seen}));
    EXPECT_EQ(enemy_freeze_timer.get(), c.after);
  }
}

TEST_F(EnemyCombatFrameTest, ARemovalWithoutTheFlashIsFollowedUpOnceWhileTheSlotIsOut) {
  constexpr uint32_t kSlot = 4;
  struct Case {
    const char* what;
    uint8_t drop, gate;
    std::vector<std::string> calls;
  };
  // The drop is handled first and does not depend on the gate. The gate then picks one path: 3
  // restarts, 1 and 2 mark experience, and 0 and 4 do neither. The flag is cleared in every case.
  const Case cases[] = {
      {"a drop", 5, 0, {"leave_item 5 30 -7"}},
      {"a restart", 0, 3, {"check_for_restart 4"}},
      {"experience, gate 1", 0, 1, {"mark_experience 77"}},
      {"experience, gate 2", 0, 2, {"mark_experience 77"}},
      {"a drop, then a restart", 9, 3, {"leave_item 9 30 -7", "check_for_restart 4"}},
      {"a drop, then experience", 9, 2, {"leave_item 9 30 -7", "mark_experience 77"}},
      {"gate 0: only the flag", 0, 0, {}},
      {"gate 4: only the flag", 0, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    kind_table();
    kit::stand_in(leave_item_start).args(3);
    kit::stand_in(check_for_restart_start).args(1);
    kit::stand_in(mark_experience_start).args(1);
    world::section(ec::kKindBEntry);
    const Record def = enemy(kSlot, kKindB, {.active = false});
    def.set(ed::drop_kind, c.drop);
    def.set(ed::gate_kind, c.gate);
    def.set(ed::experience_flag, 77);
    slot_x.at(kSlot).set(30);
    slot_y.at(kSlot).set(uint32_t(-7));
    removed_noflash.at(kSlot).set(1);
    frame();
    EXPECT_EQ(combat_test::call_lines(), c.calls);
    EXPECT_EQ(removed_noflash.at(kSlot).get(), 0u);
    // Once: the next call finds the flag cleared.
    frame();
    EXPECT_EQ(combat_test::call_lines(), c.calls);
  }
}

TEST_F(EnemyCombatFrameTest, ASlotThatTheFollowUpRestartsActsInTheSameCall) {
  constexpr uint32_t kSlot = 12;
  kind_table();
  kit::stand_in(check_for_restart_start).args(1).answers([](const kit::Call& c) {
    // The frame tests slot_active after the follow-up, so a slot brought back here goes on to its
    // handler in the same pass.
    slot_active.at(c.args[0]).set(1);
    return 0u;
  });
  world::section(ec::kKindCEntry);
  enemy(kSlot, kKindC, {.active = false}).set(ed::gate_kind, 3);
  removed_noflash.at(kSlot).set(1);
  place_hero_values();
  frame();
  EXPECT_EQ(names(), (std::vector<std::string>{"check_for_restart", "combat_kind_c"}));
  EXPECT_EQ(world::section_entries(ec::kKindCEntry),
            std::vector<world::SectionEntry>{world::expected_section_entry(kSlot, kHeroX, kHeroY, 0)});
}

// The frame subtracts 1 from the kind byte and compares unsigned: kind 0 wraps to a huge index and
// kind 8 gives 7, so both fail the test against 7 and go to the end of slot.
TEST_F(EnemyCombatFrameTest, TheKindTableSendsEachLiveSlotToItsSectionWithTheFrameInPlace) {
  kind_table();
  sections_everywhere();
  // Slot n + 1 has kind byte n: 0 and 8 are no kind, 7 the end of slot.
  for (uint8_t kind = 0; kind <= 8; ++kind) enemy(kind + 1, kind);
  // This slot holds a valid kind but is not live, so kind A must still be entered just once, for
  // slot 2.
  enemy(15, kKindA, {.active = false});
  // The top bit of the byte is set, so a saved flag that was sign-extended would not match the
  // expected 0x81.
  place_hero_values(0x81);
  frame();

  EXPECT_EQ(names(), (std::vector<std::string>{"combat_kind_a", "combat_kind_b", "combat_kind_c", "combat_kinds_d_e_f",
                                               "kind E", "kind F"}));
  const std::pair<uint32_t, uint32_t> reached[] = {{ec::kKindAEntry, 2}, {ec::kKindBEntry, 3}, {ec::kKindCEntry, 4},
                                                   {ec::kKindDEntry, 5}, {ec::kKindEEntry, 6}, {ec::kKindFEntry, 7}};
  for (const auto& [entry, slot] : reached) {
    SCOPED_TRACE(kit::routine_name(entry));
    const std::vector<world::SectionEntry> entries = world::section_entries(entry);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0], world::expected_section_entry(slot, kHeroX, kHeroY, 0x81));
    EXPECT_EQ(entries[0].combat_states, cpu.a[5] - 14376);
  }
  EXPECT_EQ(slot_x.at(0).get(), uint32_t(kHeroX));
  EXPECT_EQ(protection_flag.get(), 0x81u);
}

TEST_F(EnemyCombatFrameTest, ATableWordThatLeadsNowhereEndsInTheCoresFatalError) {
  // Kind 1's word leads into the frame's head, where no section is registered.
  kit::put_words(ec::kKindTable, {0xFF00});
  // The table word is signed: 0xFF00 is -256, and 0x1054E8 - 0x100 gives 0x1053E8, the address in
  // the expected message.
  enemy(1, 1);
  const auto failures = kittest::failures_of([] { frame(); });
  EXPECT_TRUE(kittest::any_contains(failures, "jump to unrecompiled code address 1053e8"))
      << (failures.empty() ? "no failure" : failures[0]);
}

TEST_F(EnemyCombatFrameTest, TheHerosValuesThatAHandlerMovedAreTheRealOnesForTheNextSlotAndAfter) {
  kind_table();
  // Kind A's kill test removes slot 2 through a kill_sprite that moves the hero.
  kit::stand_in(kill_sprite_start).args(1).answers([](const kit::Call&) {
    // All three saved values are changed, so the end of slot has to put back each of them before
    // slot 3 is entered.
    slot_x.at(0).set(99);
    slot_y.at(0).set(98);
    protection_flag.set(1);
    return 0u;
  });
  enemy(2, kKindA);
  damage_counters.at(2).set(1);
  // The second handler moves the hero as well, so the checks after the frame cover a restore in a
  // later slot and not just the one before it.
  world::section(ec::kKindBEntry, [](const world::SectionEntry&) { slot_x.at(0).set(uint32_t(-50)); });
  enemy(3, kKindB);
  place_hero_values(0);
  frame();
  EXPECT_EQ(kit::call_count(kill_sprite_start), 1);
  EXPECT_EQ(world::section_entries(ec::kKindBEntry),
            std::vector<world::SectionEntry>{world::expected_section_entry(3, kHeroX, kHeroY, 0)});
  EXPECT_EQ(int32_t(slot_x.at(0).get()), kHeroX);
  EXPECT_EQ(int32_t(slot_y.at(0).get()), kHeroY);
  EXPECT_EQ(protection_flag.get(), 0u);
}

TEST_F(EnemyCombatFrameTest, TheSlotLoopYieldsAtItsBackEdgeAndGoesOnWithTheNextSlot) {
  kind_table();
  world::section(ec::kKindBEntry);
  // Slots 1 and 20 are the two ends of the loop, so a loop that starts late or stops early loses
  // an entry.
  for (uint32_t slot : {1u, 7u, 20u}) enemy(slot, kKindB);
  place_hero_values();
  kit::set_mode(kit::Mode::yields);
  frame();
  // Twenty slots take 19 back edges, as the first slot is entered without one.
  EXPECT_EQ(kit::yield_count(0x1053BC), 19);
  std::vector<uint32_t> slots;
  for (const world::SectionEntry& e : world::section_entries(ec::kKindBEntry)) slots.push_back(e.slot);
  EXPECT_EQ(slots, (std::vector<uint32_t>{1, 7, 20}));
}

// The kill test begins every kind: damage above the hit points removes, equal keeps.
TEST_F(EnemyCombatFrameTest, TheKillTestRemovesOnlyWhenTheDamageExceedsTheHitPoints) {
  constexpr uint32_t kSlot = 5;
  struct Case {
    const char* what;
    uint8_t kind;
    uint32_t hit_points_at;
    uint32_t removal;
  };
  // Each kind keeps its hit points at its own offset. Kind E is the one here that is removed
  // without the flash.
  const Case kinds[] = {
      {"kind A", kKindA, ed::kind_a::hit_points.offset, kill_sprite_start},
      {"kind D", kKindD, ed::kind_d::hit_points.offset, kill_sprite_start},
      {"kind E", kKindE, ed::kind_e::hit_points.offset, kill_sprite_noflash_start},
      {"kind F", kKindF, ed::kind_f::hit_points.offset, kill_sprite_start},
  };
  struct Damage {
    int16_t hit_points;
    int32_t damage;
    bool removed;
  };
  // Both sides are compared as signed. Hit points -1 fall to damage 0, which 0xFFFF read as 65535
  // would survive, and damage -5 does not exceed 0, as it would if read unsigned.
  const Damage damages[] = {{6, 6, false}, {6, 7, true}, {-1, -1, false}, {-1, 0, true}, {0, -5, false}};
  for (const Case& c : kinds)
    for (const Damage& d : damages) {
      SCOPED_TRACE(testing::Message() << c.what << ", hit points " << d.hit_points << ", damage " << d.damage);
      kit::reset();
      kind_table();
      kind_a_state_table();
      kit::stand_in_all({kill_sprite_start, kill_sprite_noflash_start, mark_experience_start}, 1);
      kit::stand_in(check_combat_box_start).args(4);
      kit::stand_in(restore_sprite_blocks_start).args(4);
      const Record def = enemy(kSlot, c.kind);
      world::combat_words(kSlot, c.hit_points_at, {d.hit_points});
      // Gate 1 makes a broken kind F mark its experience, which lets the checks below see that it
      // went on past the removal.
      def.set(ed::gate_kind, 1);
      damage_counters.at(kSlot).set(uint32_t(d.damage));
      frame();
      // Both removal routines are counted together, so a kind that called the wrong one passes
      // here and is caught by the check on its own routine below.
      const int removals = kit::call_count(kill_sprite_start) + kit::call_count(kill_sprite_noflash_start);
      EXPECT_EQ(removals, d.removed ? 1 : 0);
      if (d.removed) {
        ASSERT_EQ(kit::call_count(c.removal), 1);
        // The removal has to be the first logged call, so nothing stood in for here may run before
        // the kill test.
        EXPECT_EQ(kit::calls()[0].entry, c.removal);
        EXPECT_EQ(kit::calls()[0].args, std::vector<uint32_t>{kSlot});
      }
      // A removed A or D does nothing more; a kept one goes on to its box; F goes on only
      // when removed, E never.
      const bool boxed = !d.removed && (c.kind == kKindA || c.kind == kKindD);
      EXPECT_EQ(kit::call_count(check_combat_box_start), boxed ? 1 : 0);
      const bool block_steps = d.removed && c.kind == kKindF;
      EXPECT_EQ(kit::call_count(mark_experience_start), block_steps ? 1 : 0);
      EXPECT_EQ(kit::call_count(restore_sprite_blocks_start), block_steps ? 1 : 0);
    }
}

}  // namespace
