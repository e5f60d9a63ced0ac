#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using ProjectileChecksTest = kit::Test;
namespace pr = projectile_record;

constexpr uint32_t kEnemyReturn = 0x117CC2, kHeroReturn = 0x117CEC, kMapReturn = 0x117D24;

// What the pass asked of its two callees, in order: the callee's return address and its
// arguments.
struct Asked {
  uint32_t return_address;
  std::vector<uint32_t> args;
  bool operator==(const Asked&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Asked& a) {
  os << std::hex << a.return_address << std::dec << " (";
  for (uint32_t v : a.args) os << v << " ";
  return os << ")";
}
std::vector<Asked> asked() {
  std::vector<Asked> out;
  for (const kit::Call& c : kit::calls()) out.push_back({c.return_address, c.args});
  return out;
}

// Types: 0 the hero's shot (walls), 9 an enemy shot (no walls), 2 an enemy shot with walls,
// 12 a group-2 shot, 26 an effect. Every record free; image list n = {40 + n, 255}.
void start() {
  world::projectile_types();
  world::free_projectiles();
  world::projectile_type(0, {.slot_group = 0, .stops_at_walls = 1});
  world::projectile_type(9, {.slot_group = 1});
  world::projectile_type(2, {.slot_group = 1, .stops_at_walls = 1});
  world::projectile_type(12, {.slot_group = 2, .lands = 1});
  world::projectile_type(26, {.slot_group = 3, .stops_at_walls = 1});
  kit::stand_in(check_collisions_start).args(4);
  kit::stand_in(check_map_start).args(2);
}
// Loose list n mod 16; the records a test uses differ in that.
uint32_t list(uint32_t n) { return world::loose_image_list(n % 16, {uint8_t(40 + n), 255}); }
Record flying(uint32_t n, uint8_t type, uint8_t visible = 1) {
  return world::projectile(n, {.type = type, .state = pr::state_flying, .image_list = list(n), .visible = visible});
}
void enemies(std::initializer_list<uint32_t> slots) {
  for (uint32_t s : slots) {
    slot_active.at(s).set(1);
    slot_set_number.at(s).set(s % 4 + 1);
  }
}
}  // namespace

TEST_F(ProjectileChecksTest, ShotsMeetTheirSpritesThenTheMapInTableOrder) {
  start();
  slot_active.at(0).set(1);
  enemies({1, 3, 20});
  flying(0, 0);
  flying(10, 9);
  flying(12, 12);
  flying(20, 2);
  flying(21, 26);
  world::projectile(22, {.type = 2, .state = pr::state_waiting, .image_list = list(22), .visible = 1});
  world::projectile(23, {.type = 2, .state = pr::state_removal, .image_list = list(23), .visible = 1});
  world::projectile(24, {.type = 2, .state = pr::state_over, .image_list = list(24), .visible = 1});
  kit::call(check_projectiles_start);
  const std::vector<Asked> expect = {
      {kEnemyReturn, {1, 2, 0, 40}},  {kEnemyReturn, {3, 4, 0, 40}}, {kEnemyReturn, {20, 1, 0, 40}},
      {kMapReturn, {0, 40}},          {kHeroReturn, {0, 0, 10, 50}}, {kHeroReturn, {0, 0, 12, 52}},
      {kMapReturn, {12, 52}},         {kHeroReturn, {0, 0, 20, 60}}, {kMapReturn, {20, 60}},
      {kMapReturn, {21, 61}},
  };
  EXPECT_EQ(asked(), expect);
}

TEST_F(ProjectileChecksTest, AShotEndedByAnEnemyMeetsNoOtherSlotNorTheMap) {
  start();
  enemies({1, 3, 4, 5, 20});
  flying(0, 0);
  flying(1, 0);
  kit::stand_in(check_collisions_start).args(4).answers([](const kit::Call& c) {
    if (c.args[0] == 3 && c.args[2] == 0) world::projectile_record_at(0).set(pr::state, pr::state_removal);
    return 0u;
  });
  kit::call(check_projectiles_start);
  const std::vector<Asked> expect = {
      {kEnemyReturn, {1, 2, 0, 40}}, {kEnemyReturn, {3, 4, 0, 40}},  {kEnemyReturn, {1, 2, 1, 41}},
      {kEnemyReturn, {3, 4, 1, 41}}, {kEnemyReturn, {4, 1, 1, 41}},  {kEnemyReturn, {5, 2, 1, 41}},
      {kEnemyReturn, {20, 1, 1, 41}}, {kMapReturn, {1, 41}},
  };
  EXPECT_EQ(asked(), expect);
}

TEST_F(ProjectileChecksTest, NoHeroNoVisibilityAndTheListsEnd) {
  start();
  enemies({2});
  flying(10, 9);              // no hero: nothing at all
  flying(11, 2);              // no hero: the map only
  flying(0, 0, /*visible=*/0);  // off the screen: no enemy, but the map
  // At the list's 255: tested with the first image, and left at frame 0.
  const Record wrapped = flying(1, 0);
  wrapped.set(pr::image_list, world::loose_image_list(1, {7, 8, 255}));
  wrapped.set(pr::frame, 2);
  kit::call(check_projectiles_start);
  const std::vector<Asked> expect = {
      {kMapReturn, {0, 40}}, {kEnemyReturn, {2, 3, 1, 7}}, {kMapReturn, {1, 7}}, {kMapReturn, {11, 51}}};
  EXPECT_EQ(asked(), expect);
  EXPECT_EQ(wrapped.get(pr::frame), 0u);
  // A frame inside the list is taken as it stands.
  kit::reset();
  start();
  enemies({2});
  const Record inside = flying(0, 0);
  inside.set(pr::image_list, world::loose_image_list(1, {7, 8, 255}));
  inside.set(pr::frame, 1);
  kit::call(check_projectiles_start);
  EXPECT_EQ(asked().front(), (Asked{kEnemyReturn, {2, 3, 0, 8}}));
  EXPECT_EQ(inside.get(pr::frame), 1u);
}

TEST_F(ProjectileChecksTest, APassWithYieldsMatches) {
  kit::replay([] {
    start();
    slot_active.at(0).set(1);
    enemies({1, 7, 19});
    flying(0, 0);
    flying(3, 0, 0);
    flying(10, 9);
    flying(20, 2);
    flying(30, 26);
    kit::stand_in(check_collisions_start).args(4).yield_once().answers([](const kit::Call& c) {
      if (c.args[0] == 7) world::projectile_record_at(c.args[2]).set(pr::state, pr::state_removal);
      return 0u;
    });
    kit::call(check_projectiles_start);
  });
}
