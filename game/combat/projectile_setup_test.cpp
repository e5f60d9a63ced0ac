/*
 * Checks how the projectile table is prepared and queried around a playfield: freeing it and
 * creating the playfield's own projectiles, setting the flight bounds, marking flights for
 * removal, and asking whether a hero shot flies. The tests fill the table or the environment
 * records, call one routine and read the results from the records and globals. Marking a flight
 * only changes its state; ending it is left to a later update.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using ProjectileSetupTest = kit::Test;
namespace pr = projectile_record;

std::vector<uint8_t> bytes(uint32_t address, uint32_t n) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = uint8_t(read8(address + i));
  return v;
}

// Records in every state, as a playfield's play leaves them.
void busy_table() {
  // The states go round by fives, so the flying records are 1, 6, 11 and so on up to 46, and the
  // other four states lie between them.
  for (uint32_t n = 0; n < 50; ++n)
    world::projectile(n, {.type = uint8_t(n % 30), .state = uint8_t(std::vector<uint8_t>{0, 1, 4, 5, 6}[n % 5]),
                          .screen_x = int16_t(n), .fine_x = int16_t(8 * n), .visible = 1, .was_visible = 1});
}
}  // namespace

// The busy table must be emptied before the playfield's projectiles are created, or old records
// would survive among the 48 expected free. Environment records 0 and 29 end up in records 10 and
// 20. The start is one move back: x 150 - 16 / 8 = 148, y 40 + 1 = 41. Without a delay the first
// flies at once and its timer holds the period, 9; the second waits out its delay of 5.
TEST_F(ProjectileSetupTest, APlayfieldStartFreesTheTableAndCreatesItsOwnProjectiles) {
  world::projectile_types();
  busy_table();
  world::no_environment_projectiles();
  world::image_lists(2, {50, 51});
  world::image_lists(9, {52});
  world::environment_projectile(0, {.type = 2, .x = 150, .y = 40, .speed_x = 16, .speed_y = -8, .gravity = 3,
                                    .launches = 7, .delay = 0, .launch_period = 9, .flight_time = 11,
                                    .damage_less_one = 12});
  world::environment_projectile(1, {.type = 0, .x = 1, .y = 1, .launches = 1, .damage_less_one = 4});  // empty
  world::environment_projectile(29, {.type = 9, .x = 20, .y = 30, .launches = 0, .delay = 5, .launch_period = 6,
                                     .damage_less_one = 0});
  scroll_x.set(100);
  scroll_y.set(20);
  kit::call(init_environment_projectiles_start, {6});  // the caller's argument is not read

  const world::Projectile first = world::read_projectile(10);
  EXPECT_EQ(first.state, pr::state_flying);
  EXPECT_EQ(first.screen_x, 50);
  EXPECT_EQ(first.screen_y, 20);
  EXPECT_EQ(first.start_x, 148);
  EXPECT_EQ(first.start_y, 41);
  EXPECT_EQ(first.speed_y, -8);
  EXPECT_EQ(first.gravity, 3);
  EXPECT_EQ(first.launches, 7);
  EXPECT_EQ(first.launch_timer, 9);
  EXPECT_EQ(first.flight_left, 11);
  EXPECT_EQ(first.damage, 13) << "stored less one";
  const world::Projectile last = world::read_projectile(20);
  EXPECT_EQ(last.type, 9);
  EXPECT_EQ(last.state, pr::state_waiting);
  EXPECT_EQ(last.screen_x, -80);
  EXPECT_EQ(last.start_y, 30);
  EXPECT_EQ(last.launch_timer, 5);
  EXPECT_EQ(last.launch_period, 6);
  EXPECT_EQ(last.launches, 0);
  EXPECT_EQ(last.damage, 1);
  for (uint32_t n = 0; n < 50; ++n) {
    if (n != 10 && n != 20) {
      EXPECT_EQ(world::read_projectile(n).state, pr::state_free) << n;
    }
  }
}

// The playfield extends in one direction, chosen by the flag being exactly 1. Width is (96 cells a
// screen + 8) * 8, so one screen gives 832 and three give 2368; height is 60 lines a screen * 8,
// so three give 1440. The minimums do not depend on the extent.
TEST_F(ProjectileSetupTest, TheBoundsFollowThePlayfieldsExtent) {
  struct Case {
    const char* what;
    uint8_t horizontal;
    uint32_t extra;
    int32_t max_x, max_y;
  };
  const Case cases[] = {
      {"one screen, horizontal", 1, 0, 832, 480},
      {"three screens wide", 1, 2, (3 * 96 + 8) * 8, 480},
      {"three screens high", 0, 2, 832, 1440},
      {"one screen, vertical", 0, 0, 832, 480},
      {"a flag other than 1 counts as vertical", 2, 1, 832, 960},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::projectile_types();
    world::no_environment_projectiles();
    pf_horizontal.set(c.horizontal);
    pf_extra_screens.set(c.extra);
    kit::call(init_environment_projectiles_start);
    EXPECT_EQ(int32_t(projectile_min_x.get()), -64);
    EXPECT_EQ(int32_t(projectile_min_y.get()), -240);
    EXPECT_EQ(int32_t(projectile_max_x.get()), c.max_x);
    EXPECT_EQ(int32_t(projectile_max_y.get()), c.max_y);
  }
}

TEST_F(ProjectileSetupTest, ThePlayfieldStartIsTheSameWithYields) {
  kit::replay([] {
    world::projectile_types();
    busy_table();
    world::no_environment_projectiles();
    world::image_lists(3, {40, 41, 42});
    // Records 1 to 3 stay empty between the used ones, so the loop over the environment records
    // both skips and creates.
    for (uint32_t r : {0u, 4u, 5u})
      world::environment_projectile(r, {.type = 3, .x = int32_t(10 * r), .y = 5, .speed_x = -13, .launches = 2,
                                        .damage_less_one = 2});
    pf_horizontal.set(1);
    pf_extra_screens.set(4);
    kit::call(init_environment_projectiles_start);
  });
}

TEST_F(ProjectileSetupTest, ClearingMarksOnlyFlyingRecordsForRemoval) {
  world::projectile_types();
  busy_table();
  bomb_active.set(1);
  // The table is 50 records of 40 bytes, with the state in byte 1. The loop puts the old state
  // back into its copy of each record and compares all 40 bytes, so a change to any other field
  // would show. Only state 1, flying, may become 6, removal; a waiting launch stays.
  const auto before = bytes(projectile_table.get(), 2000);
  kit::call(clear_projectiles_start);
  for (uint32_t n = 0; n < 50; ++n) {
    SCOPED_TRACE(n);
    const uint32_t was = before[40 * n + 1];
    EXPECT_EQ(world::read_projectile(n).state, was == 1 ? 6u : was);
    std::vector<uint8_t> rest = bytes(projectile_table.get() + 40 * n, 40);
    rest[1] = uint8_t(was);
    EXPECT_EQ(rest, std::vector<uint8_t>(before.begin() + 40 * n, before.begin() + 40 * (n + 1)));
  }
  EXPECT_EQ(bomb_active.get(), 1u) << "a bomb in flight stays marked";
}

// The search covers records 0 to 9 and needs both the type and the flying state. The type byte is
// compared with the full 32-bit argument, so 0x105 does not match type 5 although its low byte
// does.
TEST_F(ProjectileSetupTest, OnlyTheHerosGroupIsAskedWhetherAShotFlies) {
  struct Case {
    const char* what;
    uint32_t record;
    uint8_t type, state;
    uint32_t asked;
    uint32_t answer;
  };
  const Case cases[] = {
      {"flying in record 0", 0, 5, 1, 5, 1},
      {"flying in record 9", 9, 7, 1, 7, 1},
      {"only in record 10", 10, 5, 1, 5, 0},
      {"only in record 49", 49, 6, 1, 6, 0},
      {"waiting", 3, 5, 0, 5, 0},
      {"over", 3, 5, 5, 5, 0},
      {"removal", 3, 5, 6, 5, 0},
      {"another type", 3, 5, 1, 7, 0},
      {"the whole long is compared", 3, 5, 1, 0x105, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::projectile_types();
    world::free_projectiles();
    world::projectile(c.record, {.type = c.type, .state = c.state});
    EXPECT_EQ(kit::call(projectile_on_field_start, {c.asked}), c.answer);
  }
}
