#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using SpriteRemovalTest = kit::Test;

constexpr uint32_t kSlots = 21;

// hero_killed is one global, not a table entry, so it reads the same whichever slot is asked for.
struct Removal {
  uint32_t active, flash, noflash, hero_killed;
  bool operator==(const Removal&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Removal& r) {
  return os << "active " << r.active << " flash " << r.flash << " noflash " << r.noflash << " hero_killed "
            << r.hero_killed;
}
Removal removal(uint32_t slot) {
  return {slot_active.at(slot).get(), removed_flash.at(slot).get(), removed_noflash.at(slot).get(),
          hero_killed.get()};
}

TEST_F(SpriteRemovalTest, TheKillRoutinesTakeASlotOutWithTheirOwnMark) {
  struct Case {
    const char* what;
    uint32_t entry;
    uint32_t slot;
    uint32_t active;  // slot_active before: every byte of the long counts
    Removal after;
  };
  // 0x01000000 and 0x100 have a zero low byte, so a routine that cleared just that byte would
  // leave slot_active nonzero and fail the case.
  const Case cases[] = {
      {"kill_sprite of the hero", kill_sprite_start, 0, 1, {0, 1, 0, 1}},
      {"kill_sprite of an enemy", kill_sprite_start, 5, 0x01000000, {0, 1, 0, 0}},
      {"kill_sprite of an inactive enemy", kill_sprite_start, 20, 0, {0, 1, 0, 0}},
      {"kill_sprite_noflash of the hero", kill_sprite_noflash_start, 0, 1, {0, 0, 1, 0}},
      {"kill_sprite_noflash of an enemy", kill_sprite_noflash_start, 5, 0x100, {0, 0, 1, 0}},
      {"kill_sprite_noflash of an inactive enemy", kill_sprite_noflash_start, 1, 0, {0, 0, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // kill_sprite never clears hero_killed, so the 1 from the first case would otherwise still
    // stand in the second, which expects 0.
    kit::reset();
    for (uint32_t s = 0; s < kSlots; ++s) slot_active.at(s).set(1);
    slot_active.at(c.slot).set(c.active);
    kit::call(c.entry, {c.slot});
    EXPECT_EQ(removal(c.slot), c.after);
    // Only the slot's own entries.
    for (uint32_t s = 0; s < kSlots; ++s) {
      if (s == c.slot) continue;
      EXPECT_EQ(removal(s), (Removal{1, 0, 0, c.after.hero_killed})) << "slot " << s;
    }
    EXPECT_TRUE(kit::calls().empty());
  }
}

TEST_F(SpriteRemovalTest, CheckForRestartCountsTheAppearancesLeft) {
  constexpr uint32_t kSlot = 7, kState = 9;
  kit::stand_in(reinit_sprite_start).args(1);
  world::place_enemy(kSlot, {.x = 30, .y = 20});
  const Record sprite{sprite_records.at(kSlot).get()};
  struct Step {
    uint32_t count_before;
    uint32_t count_after;
    bool restarts;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
  };
  const Case cases[] = {
      {"0 restarts without end", {{0, 0, true}, {0, 0, true}}},
      {"2: one restart, then out", {{2, 1, true}, {1, 0, false}}},
      {"1: out at once", {{1, 0, false}}},
      {"255 counts down", {{255, 254, true}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Written for the first step alone; a later step starts from the count the routine left, as
    // the assertion in the loop checks.
    sprite.set(sprite_record::restart_count, c.steps[0].count_before);
    int restarts = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(testing::Message() << "count " << step.count_before);
      ASSERT_EQ(sprite.get(sprite_record::restart_count), step.count_before);
      // Both are set anew before each step, since the call before has cleared one of them: the
      // state on a restart, slot_active on the way out.
      combat_state.at(kSlot).set(kState);
      slot_active.at(kSlot).set(0x10001);
      // Calls add up over steps and cases, so a restart shows as one more than before.
      const int calls_before = kit::call_count(reinit_sprite_start);
      kit::call(check_for_restart_start, {kSlot});
      EXPECT_EQ(sprite.get(sprite_record::restart_count), step.count_after);
      if (step.restarts) {
        ++restarts;
        EXPECT_EQ(combat_state.at(kSlot).get(), 0u);
        EXPECT_EQ(slot_active.at(kSlot).get(), 0x10001u);  // reinit_sprite's to set
        // ASSERT rather than EXPECT, because back() on an empty list is undefined.
        ASSERT_EQ(kit::call_count(reinit_sprite_start), calls_before + 1);
        EXPECT_EQ(kit::calls_to(reinit_sprite_start).back().args, std::vector<uint32_t>{kSlot});
      } else {
        EXPECT_EQ(combat_state.at(kSlot).get(), kState);
        EXPECT_EQ(slot_active.at(kSlot).get(), 0u);
        EXPECT_EQ(kit::call_count(reinit_sprite_start), calls_before);
      }
    }
  }
}

TEST_F(SpriteRemovalTest, InitCombatClearsEverySlotButTheHerosDamage) {
  kit::stand_in(init_enemy_projectiles_start);
  // Every entry marked, and the byte or long after each table too.
  for (uint32_t s = 0; s <= kSlots; ++s) {
    combat_state.at(s).set(0x11);
    removed_flash.at(s).set(0x22);
    removed_noflash.at(s).set(0x33);
    attack_power.at(s).set(0x44);
    damage_counters.at(s).set(0x55555555);
    knockback_count.at(s).set(0x66666666);
  }
  enemy_freeze_timer.set(80);

  kit::call(init_combat_start);

  for (uint32_t s = 0; s < kSlots; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(combat_state.at(s).get(), 0u);
    EXPECT_EQ(removed_flash.at(s).get(), 0u);
    EXPECT_EQ(attack_power.at(s).get(), 0u);
    EXPECT_EQ(knockback_count.at(s).get(), 0);
    // The clearing loop starts at slot 1 and the hero's separate block leaves damage_counters out,
    // so entry 0 keeps its mark.
    EXPECT_EQ(damage_counters.at(s).get(), s == 0 ? 0x55555555u : 0u);
    EXPECT_EQ(removed_noflash.at(s).get(), 0x33u);
  }
  // Entry 21 lies one past the last slot; a loop that ran once more with D0 at 21 would have
  // zeroed it.
  EXPECT_EQ(combat_state.at(kSlots).get(), 0x11u);
  EXPECT_EQ(removed_flash.at(kSlots).get(), 0x22u);
  EXPECT_EQ(attack_power.at(kSlots).get(), 0x44u);
  EXPECT_EQ(knockback_count.at(kSlots).get(), 0x66666666);
  EXPECT_EQ(enemy_freeze_timer.get(), 0u);
  // The shooters' projectiles come last, once everything is clear.
  ASSERT_EQ(kit::call_count(init_enemy_projectiles_start), 1);
  // This is the point where init_combat resumes after the call; as entry 0 of the list, it also
  // shows that no other call came first.
  EXPECT_EQ(kit::calls()[0].return_address, 0x1050C8u);
}

TEST_F(SpriteRemovalTest, InitCombatHasClearedTheTablesWhenTheProjectilesAreSetUp) {
  // The copies are taken as the call is made; the tables read after the run could not tell
  // clearing before the call from clearing after it.
  kit::stand_in(init_enemy_projectiles_start).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{combat_state.address(), kSlots}, {attack_power.address(), kSlots}};
  });
  for (uint32_t s = 0; s < kSlots; ++s) {
    combat_state.at(s).set(1);
    attack_power.at(s).set(1);
  }
  // The clearing loop now yields at its head. The slot number lives in D0, not in a C++ local, so
  // the loop goes on from the slot it had reached.
  kit::set_mode(kit::Mode::yields);
  kit::call(init_combat_start);
  const kit::Call c = kit::calls_to(init_enemy_projectiles_start).at(0);
  for (uint32_t s = 0; s < kSlots; ++s) {
    EXPECT_EQ(c.copies[0].byte(s), 0u) << s;
    EXPECT_EQ(c.copies[1].byte(s), 0u) << s;
  }
  // Without this the test would also pass on a run that was never interrupted.
  EXPECT_GT(kit::yield_count(0x10506E), 0);
}

}  // namespace
