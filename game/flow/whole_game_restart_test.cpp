// The whole game on the scenario disc: an enemy that comes back. In the first place the player
// waits at the entry until the lunger beside it wakes, then thrusts the sword now and then; one
// touch removes the lunger (its flash, then its drop), and as an enemy that restarts it is set
// up again from its definition, awake, where it began. The lunger's first lunge comes in the
// frame it wakes, before the sword; the first thrust also takes the heart container beside the
// entry, which refills the hearts and adds one. The run ends where the next frame updates its
// tools; it runs straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameRestart = kit::Test;

// The return point of the hero's hurt by a touch (not by a projectile).
constexpr uint32_t kContactHit = 0x1074B4;

struct RestartSeen {
  int64_t woke_field = -1;
  bool flashed = false;  // the lunger's removal flash ran
  std::vector<uint32_t> restarted_slots;
  int drops = 0;
  // The lunger as the restart left it, and the hero.
  uint32_t active = 0, restarted = 0, damage = 0xFFFFFFFFu;
  int32_t x = 0, y = 0;
  uint32_t hero_active = 0, hero_damage = 0, hearts = 0, hearts_at_first_hit = 0;
  std::vector<uint32_t> hits;  // the damage of each touch that hurt the hero
  bool operator==(const RestartSeen&) const = default;
};
RestartSeen restart;

// The sword now and then once the lunger is awake.
PointerInput at_the_lunger(int64_t field, int64_t) {
  PointerInput in{};
  if (restart.woke_field < 0 && slot_active.at(1).get() != 0) restart.woke_field = field;
  if (restart.woke_field >= 0) in.button1 = (field - restart.woke_field) % 12 < 4;
  if (removed_flash.at(1).get() != 0) restart.flashed = true;
  return in;
}

kit::Outcome lunger_comes_back() {
  restart = RestartSeen{};
  kit::spy(leave_item_start).args(3);
  kit::spy(hero_hit_start).args(1).copies([](const kit::Call& c) {
    if (c.return_address != kContactHit) return none();
    if (restart.hits.empty()) restart.hearts_at_first_hit = life_hearts.get();
    restart.hits.push_back(c.args[0]);
    return none();
  });
  kit::spy(check_for_restart_start).args(1).copies([](const kit::Call&) {
    kit::spy(update_tools_start).never_returns(kit::call_count(update_tools_start) + 1);
    return none();
  });
  const kit::Outcome o = run_game_until(
      update_tools_start,
      [] {
        player.goal = disc::kPlaces[0];
        player.in_place = at_the_lunger;
      },
      std::numeric_limits<int>::max());
  for (const kit::Call& c : kit::calls_to(check_for_restart_start)) restart.restarted_slots.push_back(c.args[0]);
  restart.drops = kit::call_count(leave_item_start);
  const Record sprite{sprite_records.at(1).get()}, position{position_records.at(1).get()};
  restart.active = slot_active.at(1).get();
  restart.restarted = sprite.get(sprite_record::restarted);
  restart.damage = damage_counters.at(1).get();
  restart.x = position.get(position_record::x);
  restart.y = position.get(position_record::y);
  restart.hero_active = slot_active.at(0).get();
  restart.hero_damage = damage_counters.at(0).get();
  restart.hearts = life_hearts.get();
  return o;
}

void expect_back(const RestartSeen& r) {
  EXPECT_GE(r.woke_field, 0);
  EXPECT_TRUE(r.flashed);
  EXPECT_EQ(r.drops, 1) << "its drop, before the restart";
  EXPECT_EQ(r.restarted_slots, std::vector<uint32_t>{1});
  // Set up again from its definition: awake, unhurt, where it began, marked as restarted.
  EXPECT_EQ(r.active, 1u);
  EXPECT_EQ(r.restarted, 1u);
  EXPECT_EQ(r.damage, 0u);
  EXPECT_EQ(r.x, disc::kLunger.x);
  EXPECT_EQ(r.y, disc::kRooms[0].floor_row);
  // The hero won: the one lunge before the sword hurt it by the lunge's power (the lunger,
  // thrust at, lunges no more, and one touch removed it), and the heart container's refill then
  // took that damage away and added a heart.
  EXPECT_EQ(r.hero_active, 1u);
  EXPECT_EQ(r.hits, std::vector<uint32_t>{disc::kLunger.power});
  EXPECT_EQ(r.hero_damage, 0u);
  EXPECT_EQ(r.hearts, r.hearts_at_first_hit + 1);
}

TEST_F(WholeGameRestart, TheLungerComesBack) {
  expect_whole(lunger_comes_back(), update_tools_start);
  expect_back(restart);
}

TEST_F(WholeGameRestart, TheLungerComesBackReplay) {
  expect_same_replayed<RestartSeen>(lunger_comes_back, update_tools_start, restart, expect_back);
}

const Scenario kReached([] { lunger_comes_back(); });

}  // namespace
