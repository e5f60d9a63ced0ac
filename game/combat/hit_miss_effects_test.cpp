/*
 * Runs both effect routines through one table of cases and reads back the projectile record each
 * one fills, so a difference between hit and miss shows as a case value.
 */
#include <gtest/gtest.h>

#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using HitMissEffectsTest = kit::Test;
namespace pr = projectile_record;
}  // namespace

TEST_F(HitMissEffectsTest, EffectsStandAtTheScreenPointInPlayfieldCells) {
  struct Case {
    const char* what;
    uint32_t entry;
    uint8_t type;
    int16_t x, y;
  };
  // Screen point plus scroll minus the effect's own offset: 100 + 200 - 4 = 296 and 50 + 10 - 3 =
  // 57 for the hit.
  for (const Case& c : {Case{"hit", init_hit_start, 26, 296, 57}, Case{"miss", init_miss_start, 28, 297, 58}}) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::projectile_types();
    world::free_projectiles();
    world::image_lists(26, {60, 61, 62});
    world::image_lists(28, {63});
    // Occupying slot 20 makes the effect land in slot 21, hence D0 of 21 * 40 = 840.
    world::projectile(20, {.type = 9, .state = pr::state_flying});
    scroll_x.set(200);
    scroll_y.set(10);
    EXPECT_EQ(kit::call(c.entry, {100, 50}), 21u * 40) << "init_projectile's D0";
    const world::Projectile p = world::read_projectile(21);
    EXPECT_EQ(p.type, c.type);
    EXPECT_EQ(p.state, pr::state_flying);
    EXPECT_EQ(p.start_x, c.x);
    EXPECT_EQ(p.start_y, c.y);
    EXPECT_EQ(p.screen_x, c.x - 200);
    EXPECT_EQ(p.screen_y, c.y - 10);
    EXPECT_EQ(p.flight_time, 3);
    EXPECT_EQ(p.flight_left, 3);
    EXPECT_EQ(p.launches, 1);
    EXPECT_EQ(p.damage, 0);
    EXPECT_EQ(p.speed_x, 0);
    EXPECT_EQ(p.speed_y, 0);
    EXPECT_EQ(p.gravity, 0);
    EXPECT_EQ(p.launch_period, 0);
    EXPECT_EQ(p.launch_timer, 0);
    EXPECT_EQ(p.frame, c.type == 26 ? 2 : 0);
  }
}
