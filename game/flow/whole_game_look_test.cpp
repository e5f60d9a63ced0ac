// The whole game on the scenario disc, looked at: a run that takes the decoded field after every
// field (field_now) must leave the machine exactly as the same run that never looks, memory,
// registers, time and the call log alike. The run takes the menu, the map (the pointer moved, its
// signals sent) and the first place, where the hero walks left, back right and thrusts its sword.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameLook = kit::Test;

constexpr int kFrames = 60;

int64_t looks = 0, fields = 0;  // of the run that looks
SpriteSeen last_seen;
bool looking = false;

// A look at the field: after a tick, before one (the game then sleeps with its display line
// signal armed) and in the middle of a frame of play.
void look() {
  if (!looking) return;
  ++looks;
  if (player.phase == Phase::place) last_seen = hero_in_field(disc::field_now());
  else disc::field_now();
}

PointerInput walk_and_thrust(int64_t, int64_t t) {
  look();
  PointerInput in{};
  if (t >= 20 && t < 30) in.dx = -4;
  if (t >= 30 && t < 40) in.dx = 4;
  in.button1 = t >= 45 && t < 49;
  return in;
}

kit::Outcome first_place(bool look_too) {
  looking = look_too;
  if (looking) {
    looks = 0;
    last_seen = SpriteSeen{};
  }
  // The looks after each tick are set up once the disc is built (a run's plan comes before it).
  kit::spy(game_main_start).copies([](const kit::Call&) {
    disc::after_each_field(look);
    return none();
  });
  kit::spy(update_tools_start).copies([](const kit::Call&) {
    look();
    return none();
  });
  return run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = walk_and_thrust;
  }, kFrames);
}

TEST_F(WholeGameLook, LookingAtEveryFieldLeavesTheRunAsItWas) {
  const kit::ReplayResult r = kit::same_runs(
      [] {
        expect_whole(first_place(true), update_tools_start);
        fields = kit::fields();
      },
      [] { expect_whole(first_place(false), update_tools_start); });
  EXPECT_TRUE(r.same) << r.difference;
  // The first run looked after every one of its fields, and before and within each in the place;
  // the last showed the hero there.
  EXPECT_GT(looks, fields + kFrames);
  EXPECT_TRUE(last_seen.found);
}

}  // namespace
