// The hero's hearts and damage: hits up to death, the reprieve, the invincibility switch, the
// heart containers from the experience flags, and the refill.
#include <gtest/gtest.h>

#include <vector>

#include "game/combat/hero_hit_bypass.h"
#include "game/items/items_test_util.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_switches.h"

namespace {

// The invincibility test ends with the switch on, so it is turned off here to keep later tests
// from inheriting it.
struct LifeTest : kit::Test {
  void TearDown() override {
    set_invincible(0);
    kit::Test::TearDown();
  }
};

// Read as signed, because a counter below zero is a valid state in the cases.
int32_t counter() { return int32_t(damage_counters.at(0).get()); }

TEST_F(LifeTest, HitsCountUpToDeathAndTheReprieveRestoresFullLife) {
  struct Case {
    int32_t before, damage;
    uint8_t reprieve;
    int32_t after;
    bool killed;
  };
  // Three hearts make a full life of 6 half hearts. Reaching 6 exactly kills, and 4 + 4 = 8 is cut
  // back to 6. With bit 0 of the reprieve set, the same hits put the counter at 0 and kill nobody.
  // Negative damage heals, and a counter below zero is kept as it is.
  const Case cases[] = {
      {4, 1, 0, 5, false},   {5, 1, 0, 6, true},   {4, 4, 0, 6, true},  // never past a full life
      {0, 6, 0, 6, true},    {4, -2, 0, 2, false}, {-3, 1, 0, -2, false},
      {5, 1, 1, 0, false},   {4, 4, 3, 0, false},  {5, 1, 2, 6, true},  // only bit 0 reprieves
      {4, 1, 1, 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.before << " + " << c.damage << " reprieve " << int(c.reprieve));
    kit::reset();
    kit::stand_in(kill_sprite_start).args(1);
    life_hearts.set(3);
    damage_counters.at(0).set(uint32_t(c.before));
    death_reprieve.set(c.reprieve);
    kit::call(hero_hit_start, {uint32_t(c.damage)});
    EXPECT_EQ(counter(), c.after);
    ASSERT_EQ(kit::call_count(kill_sprite_start), c.killed ? 1 : 0);
    if (c.killed) {
      EXPECT_EQ(kit::calls_to(kill_sprite_start)[0].args[0], 0u);
    }
    EXPECT_EQ(death_reprieve.get(), c.reprieve) << "the reprieve is kept";
  }
}

// A stand-in for a collision routine that calls hero_hit(1) from `call_at` and notes what it
// finds when control comes back.
struct Probe {
  uint32_t d0 = 0, ccr = 0, sp_at_return = 0;
};
Probe probe;
uint32_t caller_sp = 0;
// Serves two entries per caller. At the call address it pushes the damage and a return address 4
// further on, then hands control to hero_hit. When hero_hit returns there, the second part notes
// the registers, drops the damage and goes back to whoever called the caller.
uint32_t collision_caller(uint32_t entry) {
  if (entry == kReturnFromSpriteCollisions - 4 || entry == kReturnFromCollisions - 4 || entry == 0x110000) {
    // Taken before the pushes: after hero_hit pops its return address only the 4 bytes of damage
    // remain, so the probe should see this value less 4.
    caller_sp = cpu.a[7];
    push_long(1);  // the damage
    push_long(entry + 4);
    // Recognisable D0 and flags: a counted hit loads D0 with the full life, while a bypassed one
    // must leave both alone.
    cpu.d[0] = 0x5A5A1234;
    set_ccr_byte(0x19);
    return hero_hit_start;
  }
  probe = {cpu.d[0], ccr_byte(), cpu.a[7]};
  cpu.a[7] += 4;
  return pop_long();
}

TEST_F(LifeTest, InvincibilitySparesOnlyTheTwoCollisionCalls) {
  // The third address is neither collision call, so its hits must count even with the switch on.
  const uint32_t callers[] = {kReturnFromSpriteCollisions - 4, kReturnFromCollisions - 4, 0x110000};
  kit::stand_in(kill_sprite_start).args(1);
  for (uint32_t c : callers) {
    register_entry(c, collision_caller);
    register_entry(c + 4, collision_caller);
  }
  life_hearts.set(3);
  for (int32_t on : {0, 1}) {
    set_invincible(on);
    for (uint32_t c : callers) {
      SCOPED_TRACE(testing::Message() << std::hex << c << " invincible " << on);
      // One more half heart makes 3, below the full life of 6, so no hit here reaches death.
      damage_counters.at(0).set(2);
      const int64_t before = timebase.counter;
      kit::call(c);
      const bool spared = on && c != 0x110000;
      EXPECT_EQ(counter(), spared ? 2 : 3);
      EXPECT_EQ(probe.sp_at_return, caller_sp - 4) << "back with the damage still pushed";
      if (spared) {
        EXPECT_EQ(probe.d0, 0x5A5A1234u);
        EXPECT_EQ(probe.ccr, 0x19u);
        // The bypass returns before the routine's first COUNT, so no time may pass.
        EXPECT_EQ(timebase.counter, before);
      } else {
        EXPECT_GT(timebase.counter, before);
      }
    }
  }
  // Called through the kit from anywhere else, the hit counts.
  damage_counters.at(0).set(2);
  // The switch is still on from the loop's last round, so this shows that the caller's address
  // decides, not the switch alone.
  kit::call(hero_hit_start, {1});
  EXPECT_EQ(counter(), 3);
  for (uint32_t c : callers) {
    unregister_entry(c);
    unregister_entry(c + 4);
  }
}

TEST_F(LifeTest, EachHeartFlagAddsAContainer) {
  struct Case {
    std::vector<uint32_t> flags;
    int32_t hearts;
  };
  // Three base hearts plus one for each of flags 159 to 161. In the last case 158 and 162 lie just
  // outside, so only 160 adds one: 3 + 1 = 4.
  const Case cases[] = {{{}, 3}, {{159, 161}, 5}, {{159, 160, 161}, 6}, {{158, 162, 160}, 4}};
  // Either form of answer must add exactly one container, since the routine only tests D0 for
  // nonzero.
  for (auto how : {items_test::FlagAnswer::bit, items_test::FlagAnswer::eight}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << c.hearts << " answered " << items_test::name(how));
      kit::reset();
      items_test::stand_in_flags(c.flags, how);
      // The count is rebuilt from 3 on each call, so the old 99 must vanish.
      life_hearts.set(99);
      damage_counters.at(0).set(4);
      kit::call(set_life_hearts_start);
      EXPECT_EQ(int32_t(life_hearts.get()), c.hearts);
      EXPECT_EQ(items_test::first_args(check_experience_start), (std::vector<uint32_t>{159, 160, 161}));
      EXPECT_EQ(counter(), 4) << "the damage is not touched";
    }
  }
}

TEST_F(LifeTest, RestoringLifeRefillsEveryHeartWithASoundAndAPause) {
  // Each sound notes how many pictures were drawn before it, so the order is kept.
  std::vector<size_t> drawn_before_sound;
  kit::stand_in(play_sound_start).args(1).answers([&drawn_before_sound](const kit::Call& c) {
    EXPECT_EQ(c.args[0], 3u);
    drawn_before_sound.push_back(world::picture_calls().size());
    return 0u;
  });
  world::tool_pictures();
  const int32_t columns[] = {10, 14, 18, 22, 26, 30};
  for (uint32_t i = 0; i < 6; ++i) heart_columns.at(i).set(uint32_t(columns[i]));
  heart_line.set(5);
  life_hearts.set(5);
  // The routine clears the counter before working out what to fill, so all five hearts are redrawn
  // whatever the damage was.
  damage_counters.at(0).set(7);
  const int64_t fields = kit::fields();
  kit::call(restore_life_start);
  EXPECT_EQ(counter(), 0);
  // Five hearts at 20 fields each.
  EXPECT_EQ(kit::fields() - fields, 100);
  // A sound, then heart i full in both buffers, for each heart.
  EXPECT_EQ(drawn_before_sound, (std::vector<size_t>{0, 2, 4, 6, 8}));
  std::vector<world::PictureCall> want;
  for (uint32_t i = 0; i < 5; ++i)
    for (uint32_t offset : {32u, 99872u})
      want.push_back({0, 4 * columns[i], 4 * 5, plane_a_memory.get() + offset,
                      line_offset_table.get()});
  EXPECT_EQ(world::picture_calls(), want);
}

TEST_F(LifeTest, RestoringNoHeartsOnlyClearsTheDamage) {
  kit::stand_in(play_sound_start).args(1);
  // Full life is 0, so the loop test compares 0 with -1 as signed numbers and ends at once;
  // unsigned, it would run on.
  life_hearts.set(0);
  damage_counters.at(0).set(5);
  const int64_t fields = kit::fields();
  kit::call(restore_life_start);
  EXPECT_EQ(counter(), 0);
  EXPECT_TRUE(kit::calls().empty());
  EXPECT_EQ(kit::fields(), fields);
}

TEST_F(LifeTest, TheRefillGivesTheSameResultWithYields) {
  kit::replay([] {
    kit::stand_in(play_sound_start).args(1);
    world::tool_pictures();
    life_hearts.set(3);
    damage_counters.at(0).set(6);
    kit::call(restore_life_start);
  });
}

}  // namespace
