/*
 * Checks the map walk and the three launchers against a small open map where single blocks are
 * placed in the way. For a launcher, a case sets the hero's facing and pose, runs the routine and
 * compares the recorded calls, written out as text, with the expected lines. The walk is checked
 * directly by the column it returns. The expected numbers all come from one fixed image position
 * and scroll, so changing either shifts every launcher case. A last test runs the routines one
 * after another on a shared map.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"

namespace {
using namespace hero_test;
using ShotsTest = kit::Test;

constexpr uint8_t kWall = 57, kSlopeLeft = 37, kSlopeRight = 86;
// With the test scroll of (10, 5) a right-facing start is 12 + 4 + 10 = 26, and the row before the
// pose offset is 1 + 8 + 5 = 14.
constexpr int32_t kImageX = 12, kImageY = 1;  // the hero's image, screen blocks

// An open 60 x 30 map with the blocks given, the hero's image at (12, 1) against the test
// scroll, facing right or left.
void world_with(std::initializer_list<Block> blocks, int32_t facing) {
  world::open_map(60, 30);
  for (const Block& b : blocks) world::set_block(b.x, b.y, b.code);
  place(0, 30, 20, 1, facing);
  slot_x.at(0).set(uint32_t(kImageX));
  slot_y.at(0).set(uint32_t(kImageY));
  // The counts must match what the launchers push: eleven longs for a projectile, two for a miss.
  // They decide how many numbers each expected line holds.
  kit::stand_in(init_projectile_start).args(11);
  kit::stand_in(init_miss_start).args(2);
}

// The launchers' callees' calls as "name a b c ...", signed.
std::vector<std::string> launches() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls()) {
    std::string line = c.name;
    // Arguments are recorded unsigned; without the cast a leftward speed of -32 would print as
    // 4294967264.
    for (uint32_t v : c.args) line += " " + std::to_string(int32_t(v));
    out.push_back(line);
  }
  return out;
}
using Lines = std::vector<std::string>;

struct Pose {
  bool crouching = false, jumping_up = false, lunge = false;
};
// Writes all three fields, false ones included, so a case that names no pose is a plain standing
// hero.
void pose(const Pose& p) {
  hero().set(sprite_record::crouching, p.crouching);
  hero().set(sprite_record::jumping_up, p.jumping_up);
  hero().set(sprite_record::lunge, p.lunge);
}

// One launch per case, each on a fresh world, with the calls it made compared.
struct Launch {
  const char* what;
  std::vector<Block> blocks;
  int32_t facing;
  Pose pose;
  Lines expect;
};
// The before hook runs after the pose is set and just ahead of the call, so it can preset state
// the routine should change; the after hook checks that state once the calls have been compared.
void check_launches(const std::vector<Launch>& cases, uint32_t routine, std::initializer_list<uint32_t> args,
                    const std::function<void()>& before = [] {}, const std::function<void()>& after = [] {}) {
  for (const Launch& c : cases) {
    SCOPED_TRACE(c.what);
    // Cases must not leak into each other: a bomb case ends with bomb_active at 1, which would
    // keep the next bomb from being thrown.
    kit::reset();
    world_with({}, c.facing);
    // The case holds a vector, which does not convert to the initializer_list that world_with
    // takes, so the blocks go in once the open map exists.
    for (const Block& b : c.blocks) world::set_block(b.x, b.y, b.code);
    pose(c.pose);
    before();
    kit::call(routine, args);
    EXPECT_EQ(launches(), c.expect);
    after();
  }
}

TEST_F(ShotsTest, CheckMapRowWalksToTheFirstBlockingColumn) {
  // The expected value is the column where the walk stopped minus one step: a block at 24 met
  // going right gives 23, one at 16 met going left gives 17.
  struct Case {
    const char* what;
    std::vector<Block> blocks;  // on row 13
    int32_t facing, x, dx, expect;
  };
  const Case cases[] = {
      {"clear to the right: the run's last column", {}, 2, 20, 11, 30},
      {"clear to the left", {}, 6, 20, -11, 10},
      {"a run of 0 probes nothing, stepping back", {{20, 13, kWall}}, 2, 20, 0, 21},
      {"57 in the first column", {{20, 13, kWall}}, 2, 20, 11, 19},
      {"57 is a wall facing left too", {{15, 13, kWall}}, 6, 20, -11, 16},
      {"37 stops facing right", {{24, 13, kSlopeLeft}}, 2, 20, 11, 23},
      {"37 lets a throw to the left pass", {{16, 13, kSlopeLeft}}, 6, 20, -11, 10},
      {"86 stops facing left", {{16, 13, kSlopeRight}}, 6, 20, -11, 17},
      {"86 lets a throw to the right pass", {{24, 13, kSlopeRight}}, 2, 20, 11, 30},
      // The walk asks the hero's facing, not the run's sign.
      {"37 on a leftward run of a hero facing right", {{16, 13, kSlopeLeft}}, 2, 20, -11, 17},
      {"a wall just past the run", {{31, 13, kWall}}, 2, 20, 11, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world_with({}, c.facing);
    for (const Block& b : c.blocks) world::set_block(b.x, b.y, b.code);
    EXPECT_EQ(int32_t(kit::call(check_map_row_start, {uint32_t(c.x), 13, uint32_t(c.dx)})), c.expect);
  }
}

// A projectile line starts 3 columns left of the last clear column and 2 rows above the launch
// row: a clear run from 26 to 36 on row 13 gives 33 and 11. A miss takes off the scroll instead,
// so a wall at 26 gives 25 - 10 = 15 and 13 - 5 = 8. The crouching cases put a wall on the row
// that must not be used, so a shot proves the row changed.
TEST_F(ShotsTest, TheBeamFliesLevelFromTheHeroOrMissesAtTheWall) {
  // The image at (12, 1), scroll (10, 5): facing right the run starts at column 26, facing
  // left at 35; the row is 13 standing, 14 crouching, 10 while the jump rises.
  check_launches(
      {
      {"clear to the right", {}, 2, {}, {"init_projectile 0 33 11 32 0 0 1 0 0 0 1"}},
      {"clear to the left", {}, 6, {}, {"init_projectile 0 22 11 -32 0 0 1 0 0 0 1"}},
      {"the lunge does not move the beam", {}, 2, {.lunge = true}, {"init_projectile 0 33 11 32 0 0 1 0 0 0 1"}},
      {"a wall in the first column: the miss beside the hero", {{26, 13, kWall}}, 2, {}, {"init_miss 15 8"}},
      {"a wall in the run's last column still blocks", {{36, 13, kWall}}, 2, {}, {"init_miss 25 8"}},
      {"a wall facing left", {{30, 13, kWall}}, 6, {}, {"init_miss 21 8"}},
      {"37 blocks facing right", {{28, 13, kSlopeLeft}}, 2, {}, {"init_miss 17 8"}},
      {"37 does not block facing left", {{28, 13, kSlopeLeft}}, 6, {}, {"init_projectile 0 22 11 -32 0 0 1 0 0 0 1"}},
      {"86 blocks facing left", {{28, 13, kSlopeRight}}, 6, {}, {"init_miss 19 8"}},
      {"crouching: one row lower", {{26, 13, kWall}}, 2, {.crouching = true}, {"init_projectile 0 33 12 32 0 0 1 0 0 0 1"}},
      {"rising", {}, 2, {.jumping_up = true}, {"init_projectile 0 33 8 32 0 0 1 0 0 0 1"}},
      {"crouching wins over rising", {{26, 10, kWall}}, 2, {.crouching = true, .jumping_up = true},
       {"init_projectile 0 33 12 32 0 0 1 0 0 0 1"}},
      },
      straight_shot_start, {0, 1});
}

// Facing left, a lunge moves the start from 35 to 31, so the clear run ends at 21 and the
// projectile starts at 18. The 5 and 7 are passed through as the first and last numbers.
TEST_F(ShotsTest, TheLobArcsFromFurtherOutWithTheLunge) {
  // The row is 14 standing, 16 crouching; a lunge starts the run 4 further out.
  check_launches(
      {
      {"clear to the right", {}, 2, {}, {"init_projectile 5 33 12 20 -10 2 1 0 0 0 7"}},
      {"lunging right", {}, 2, {.lunge = true}, {"init_projectile 5 37 12 20 -10 2 1 0 0 0 7"}},
      {"clear to the left", {}, 6, {}, {"init_projectile 5 22 12 -20 -10 2 1 0 0 0 7"}},
      {"lunging left", {}, 6, {.lunge = true}, {"init_projectile 5 18 12 -20 -10 2 1 0 0 0 7"}},
      {"crouching", {}, 2, {.crouching = true}, {"init_projectile 5 33 14 20 -10 2 1 0 0 0 7"}},
      {"crouching wins over rising", {}, 2, {.crouching = true, .jumping_up = true},
       {"init_projectile 5 33 14 20 -10 2 1 0 0 0 7"}},
      {"rising", {}, 2, {.jumping_up = true}, {"init_projectile 5 33 8 20 -10 2 1 0 0 0 7"}},
      {"37 stops a throw to the right", {{29, 14, kSlopeLeft}}, 2, {}, {"init_miss 18 9"}},
      {"37 lets a throw to the left pass", {{29, 14, kSlopeLeft}}, 6, {}, {"init_projectile 5 22 12 -20 -10 2 1 0 0 0 7"}},
      {"a wall beyond the lunge's start", {{30, 14, kWall}}, 2, {.lunge = true}, {"init_miss 19 9"}},
      },
      lob_shot_start, {5, 7});
}

// Unlike the other two, the bomb starts on the last clear column itself facing right, 31 for a run
// from 26, and 2 less facing left, 31 - 2 = 29. With a wall at 36 the walk answers 37, so the bomb
// starts at 35.
TEST_F(ShotsTest, TheBombIsAlwaysThrownOnceAtATime) {
  // Run 6 on row 14: facing right from 26, facing left from 36.
  check_launches(
      {
      {"clear to the right", {}, 2, {}, {"init_projectile 25 31 12 16 -14 2 1 0 0 0 1"}},
      {"clear to the left: two short of the last column", {}, 6, {}, {"init_projectile 25 29 12 -16 -14 2 1 0 0 0 1"}},
      {"a wall in front: one column short of the start", {{26, 14, kWall}}, 2, {},
       {"init_projectile 25 25 12 16 -14 2 1 0 0 0 1"}},
      {"a wall in front facing left", {{36, 14, kWall}}, 6, {}, {"init_projectile 25 35 12 -16 -14 2 1 0 0 0 1"}},
      {"a wall further on", {{29, 14, kWall}}, 2, {}, {"init_projectile 25 28 12 16 -14 2 1 0 0 0 1"}},
      {"lunging right", {}, 2, {.lunge = true}, {"init_projectile 25 35 12 16 -14 2 1 0 0 0 1"}},
      {"lunging left", {}, 6, {.lunge = true}, {"init_projectile 25 25 12 -16 -14 2 1 0 0 0 1"}},
      {"crouching", {}, 2, {.crouching = true}, {"init_projectile 25 31 14 16 -14 2 1 0 0 0 1"}},
      },
      lob_bomb_start, {}, [] { bomb_bounced.set(1); },
      [] {
        EXPECT_EQ(bomb_active.get(), 1u);
        // The hook before the call set this to 1, so a 0 here shows that the throw itself cleared
        // it.
        EXPECT_EQ(bomb_bounced.get(), 0u);
      });
  // A bomb still out: nothing, and the bounce mark stays.
  kit::reset();
  world_with({}, 2);
  bomb_active.set(1);
  bomb_bounced.set(1);
  kit::call(lob_bomb_start);
  // The early exit skips both the throw and the two flag writes after it, so neither a call nor a
  // cleared mark may appear.
  EXPECT_EQ(launches(), Lines{});
  EXPECT_EQ(bomb_bounced.get(), 1u);
}

TEST_F(ShotsTest, TheMapWalkMatchesWithYields) {
  kit::replay([] {
    // The wall at 35 stops the walk from 20 at column 34 and lies inside the beam's run of 26 to
    // 36, so both beams miss, while row 14 is still open for the first lob.
    world_with({{35, 13, kWall}}, 2);
    kit::call(check_map_row_start, {20, 13, 30});
    kit::call(straight_shot_start, {0, 1});
    kit::call(lob_shot_start, {7, 1});
    // From here the same lob misses, because 27 is the second column of its run; the bomb is still
    // thrown, from column 26.
    world::set_block(27, 14, kWall);
    kit::call(lob_shot_start, {7, 1});
    kit::call(straight_shot_start, {0, 1});
    kit::call(lob_bomb_start);
  });
}

}  // namespace
