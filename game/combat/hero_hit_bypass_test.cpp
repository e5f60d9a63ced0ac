// The invincibility switch's bypass of the damage routine, with stand-ins for hero_hit and
// its callers.
#include "game/combat/hero_hit_bypass.h"

#include <gtest/gtest.h>

#include "runtime/core/host_switches.h"
#include "runtime/core/routine.h"
#include "runtime/core/routine_harness.h"

namespace {

struct HeroHitBypass : testing::Test {
  void SetUp() override {
    harness::reset();
    set_invincible(0);
  }
  void TearDown() override { set_invincible(0); }
};

// Stand-ins for the game's damage routine and its callers.
uint32_t stand_in_hero_hit(uint32_t entry) {
  uint32_t next;
  if (hero_hit_bypass(entry, &next)) return next;
  COUNT(3);
  cpu.d[0] += 1;  // the damage
  return pop_long();
}
// Calls hero_hit from `call_at` (return address call_at + 4), then returns.
uint32_t stand_in_caller(uint32_t entry) {
  if (entry == 0x1074B0 || entry == 0x1181CC || entry == 0x110000) {
    push_long(entry + 4);
    return kHeroHitEntry;
  }
  return pop_long();
}

TEST_F(HeroHitBypass, InvincibilityBypassesOnlyTheTwoCollisionCalls) {
  const uint32_t callers[] = {0x1074B0, 0x1181CC, 0x110000};
  register_entry(kHeroHitEntry, stand_in_hero_hit);
  for (uint32_t c : callers) {
    register_entry(c, stand_in_caller);
    register_entry(c + 4, stand_in_caller);
  }
  for (int32_t flag : {0, 1}) {
    set_invincible(flag);
    for (uint32_t c : callers) {
      cpu.d[0] = 0;
      int64_t before = timebase.counter;
      uint32_t sp = cpu.a[7];
      harness::call(c);
      bool bypassed = flag && c != 0x110000;
      EXPECT_EQ(cpu.d[0], bypassed ? 0u : 1u) << std::hex << c << " flag " << flag;
      EXPECT_EQ(timebase.counter - before, bypassed ? 0 : 3) << std::hex << c;
      EXPECT_EQ(cpu.a[7], sp);
    }
  }
  // Entered anywhere but at its start, the routine runs normally.
  set_invincible(1);
  push_long(kReturnFromCollisions);
  uint32_t next = 0;
  EXPECT_FALSE(hero_hit_bypass(kHeroHitEntry + 2, &next));
  EXPECT_TRUE(hero_hit_bypass(kHeroHitEntry, &next));
  EXPECT_EQ(next, kReturnFromCollisions);
  unregister_entry(kHeroHitEntry);
  for (uint32_t c : callers) {
    unregister_entry(c);
    unregister_entry(c + 4);
  }
}

}  // namespace
