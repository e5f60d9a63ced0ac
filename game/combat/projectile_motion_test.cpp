/*
 * Drives the per-frame projectile update against hand-built records and checks the state,
 * position, visibility and image number it leaves. A test lays out a world with the types, image
 * lists and bounds, places a record in flight or waiting (or has init_projectile create it in
 * record 10), runs update() frame by frame and reads the record back. Fine positions are eighths
 * of a cell, so fine 400 is cell 50. Tests that loop over cases reset the world before each one,
 * since records, scroll and bounds are shared global state.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using ProjectileMotionTest = kit::Test;
namespace pr = projectile_record;

void update() { kit::call(update_projectiles_start); }

// The table typed, every record free, lists for the types used, bounds of one wide screen.
void start() {
  world::projectile_types();
  world::free_projectiles();
  for (uint32_t t : {0u, 2u, 3u, 6u, 25u}) world::image_lists(t, {1});
  // The bounds are in eighths of a cell and the update reads them back as signed 32-bit values, so
  // the negative ones go in as their bit pattern.
  projectile_min_x.set(uint32_t(-64));
  projectile_max_x.set(4000);
  projectile_min_y.set(uint32_t(-240));
  projectile_max_y.set(480);
}

// One flying record 20 of `type` at fine (fx, fy), standing still unless told.
Record flyer(uint8_t type, int16_t fx, int16_t fy, int16_t speed_x = 0, int16_t speed_y = 0) {
  // The record is put straight into flight, so no launch runs to fill in its image list; it has to
  // be given here. With both speeds at 0 and no gravity the update leaves the fine position as
  // passed in, which lets a case test one exact position.
  return world::projectile(20, {.type = type,
                                .state = pr::state_flying,
                                .fine_x = fx,
                                .fine_y = fy,
                                .speed_x = speed_x,
                                .speed_y = speed_y,
                                .image_list = world::image_list_address(type, world::Side::right)});
}

// Type 2 at cell (50, 20), speed 16, that is 2 cells a frame; three launches, no delay, a launch
// every 4 frames, flight time 1. It starts one move back, at cell 48 or fine 384, so the first
// move brings it to fine 400.
void the_example() {
  start();
  kit::call(init_projectile_start, {2, 50, 20, 16, 0, 0, 3, 0, 4, 1, 1});
}
}  // namespace

TEST_F(ProjectileMotionTest, LaunchesFollowTheirPeriodAndALaunchMovesInItsOwnFrame) {
  the_example();
  // Flight time 1 gives two moves: frame 1 leaves the record flying (1), frame 2 over (5). Frame 3
  // takes launches from 3 to 2 and waits (0). The timer, set to 4 and counted down in flight too,
  // reaches 0 in frame 4 and again in frame 8, and a launch moves within that same frame. Frame 10
  // finds one launch left and frees the record (4).
  const uint32_t states[] = {1, 5, 0, 1, 5, 0, 0, 1, 5, 4};
  const bool moves[] = {true, true, false, true, true, false, false, true, true, false};
  for (int frame = 0; frame < 10; ++frame) {
    SCOPED_TRACE(frame + 1);
    const int16_t before = world::read_projectile(10).fine_x;
    update();
    const world::Projectile p = world::read_projectile(10);
    EXPECT_EQ(p.state, states[frame]);
    EXPECT_EQ(p.fine_x != before, moves[frame]);
    if (moves[frame] && p.state == pr::state_flying) {
      EXPECT_EQ(p.fine_x, 400) << "a launch starts from the launch point: (50, 20) after one move";
    }
  }
}

// Six updates take record 10 through its flight, its wait and the second launch in frame 4, while
// record 30, with timer 2, launches in the second update.
TEST_F(ProjectileMotionTest, TheTableStepsTheSameWithYields) {
  kit::replay([] {
    the_example();
    world::projectile(30, {.type = 3, .state = pr::state_waiting, .start_x = 10, .start_y = 10,
                           .launch_speed_x = -8, .launches = 0, .launch_timer = 2});
    for (int frame = 0; frame < 6; ++frame) update();
  });
}

// The lists begin with the values before the first update. Flight time 2 makes three moves: the
// count is tested before it is lowered, so the move that finds 0 ends the flight and the byte
// wraps to 255. The fourth update frees the record without counting.
TEST_F(ProjectileMotionTest, FlightTimeCountsDownThroughZeroToTheEnd) {
  start();
  kit::call(init_projectile_start, {2, 40, 20, 8, 0, 0, 1, 0, 0, 2, 1});
  std::vector<uint32_t> left{world::read_projectile(10).flight_left}, state{world::read_projectile(10).state};
  for (int i = 0; i < 4; ++i) {
    update();
    left.push_back(world::read_projectile(10).flight_left);
    state.push_back(world::read_projectile(10).state);
  }
  EXPECT_EQ(left, (std::vector<uint32_t>{2, 1, 0, 255, 255}));
  EXPECT_EQ(state, (std::vector<uint32_t>{1, 1, 1, 5, 4}));
}

// The update turns removal into over before it looks at the flight time, and it counts only for a
// flying record. So flight_left stays 3 although flight_time is set, while the position still
// moves by (16, 8).
TEST_F(ProjectileMotionTest, ARemovalMovesOnceMoreWithoutCountingFlightTime) {
  start();
  Record r = flyer(2, 160, 160, 16, 8);
  r.set(pr::state, pr::state_removal);
  r.set(pr::flight_time, 5);
  r.set(pr::flight_left, 3);
  r.set(pr::launches, 1);
  update();
  world::Projectile p = world::read_projectile(20);
  EXPECT_EQ(p.state, pr::state_over);
  EXPECT_EQ(p.flight_left, 3);
  EXPECT_EQ(p.fine_x, 176);
  EXPECT_EQ(p.fine_y, 168);
  update();
  EXPECT_EQ(world::read_projectile(20).state, pr::state_free);
}

TEST_F(ProjectileMotionTest, EndlessLaunchesWithoutAPeriodRelaunchAtOnce) {
  start();
  kit::call(init_projectile_start, {2, 40, 20, 8, 0, 0, 0, 0, 0, 1, 1});
  update();
  update();  // the flight is over after its second move
  EXPECT_EQ(world::read_projectile(10).state, pr::state_over);
  EXPECT_EQ(world::read_projectile(10).fine_x, 328);
  // One update does it all here: over becomes waiting, the timer is already 0, so the record
  // launches from fine 312 and moves to 320. Launches 0 means without end and is not counted down.
  update();
  EXPECT_EQ(world::read_projectile(10).state, pr::state_flying);
  EXPECT_EQ(world::read_projectile(10).fine_x, 320) << "relaunched from the start and moved";
  EXPECT_EQ(world::read_projectile(10).launches, 0);
}

// While the timer runs, the update leaves the record before the visibility step, so both flags
// keep what they held. The second update brings the timer to 0, launches from fine 240 and moves
// on by 8.
TEST_F(ProjectileMotionTest, AWaitingRecordKeepsItsVisibilityUntilItLaunches) {
  start();
  world::projectile(20, {.type = 2, .state = pr::state_waiting, .start_x = 30, .start_y = 20,
                         .launch_speed_x = 8, .visible = 1, .was_visible = 1, .launch_timer = 2});
  update();
  EXPECT_EQ(world::read_projectile(20).state, pr::state_waiting);
  EXPECT_EQ(world::read_projectile(20).visible, 1);
  EXPECT_EQ(world::read_projectile(20).was_visible, 1);
  update();
  const world::Projectile p = world::read_projectile(20);
  EXPECT_EQ(p.state, pr::state_flying);
  EXPECT_EQ(p.was_visible, 0) << "the launch clears both, then the move keeps the launch's 0";
  EXPECT_EQ(p.visible, 1);
  EXPECT_EQ(p.fine_x, 248);
  EXPECT_EQ(p.frame, 1) << "one image, then one step past it";
}

// Truncation decides the last three cases: -65 / 8 is -8, still on the screen, where rounding down
// would give -9 and hide it. Type 0 ends as soon as it leaves the screen; type 2 flies on.
TEST_F(ProjectileMotionTest, TheScreenEdgesAreInsideAndDivisionTruncatesTowardZero) {
  struct Case {
    const char* what;
    int16_t fine_x, fine_y;
    int16_t screen_x, screen_y;
    bool visible;
  };
  const Case cases[] = {
      {"left edge", -64, 80, -8, 10, true},       {"one left of it", -72, 80, -9, 10, false},
      {"right edge", 760, 80, 95, 10, true},      {"one right of it", 768, 80, 96, 10, false},
      {"top edge", 80, 0, 10, 0, true},           {"one above it", 80, -8, 10, -1, false},
      {"bottom edge", 80, 408, 10, 51, true},     {"one below it", 80, 416, 10, 52, false},
      {"-65 eighths are -8 cells", -65, 80, -8, 10, true},
      {"-18 eighths are -2 cells", -18, 80, -2, 10, true},
      {"-7 eighths are 0 lines", 80, -7, 10, 0, true},
  };
  for (uint8_t type : {uint8_t(0), uint8_t(2)})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (type == 0 ? ", ends off the screen" : ", flies on"));
      kit::reset();
      start();
      // With the usual minimum of -64, the case at fine x -72 would end type 2 by the bounds and
      // hide what leaving the screen does by itself.
      projectile_min_x.set(uint32_t(-1000));  // the bounds far off
      projectile_min_y.set(uint32_t(-1000));
      flyer(type, c.fine_x, c.fine_y);
      world::projectile_record_at(20).set(pr::visible, 1);
      update();
      const world::Projectile p = world::read_projectile(20);
      EXPECT_EQ(p.screen_x, c.screen_x);
      EXPECT_EQ(p.screen_y, c.screen_y);
      EXPECT_EQ(p.visible, c.visible ? 1 : 0);
      EXPECT_EQ(p.was_visible, 1);
      EXPECT_EQ(p.frame, c.visible ? 1 : 0);
      EXPECT_EQ(p.state, c.visible || type == 2 ? pr::state_flying : pr::state_over);
    }
}

TEST_F(ProjectileMotionTest, ScrollMovesTheScreenPosition) {
  start();
  scroll_x.set(100);
  scroll_y.set(uint32_t(-5));
  flyer(2, 880, 40);
  update();
  EXPECT_EQ(world::read_projectile(20).screen_x, 10);
  EXPECT_EQ(world::read_projectile(20).screen_y, 10);
  EXPECT_EQ(world::read_projectile(20).visible, 1);
}

// The bounds are tested only for a record off the screen, so the x cases sit at line -10: at min
// x, -64, the cell is -8, which would otherwise still show. The limits themselves are inside, and
// one eighth past them ends the flight.
TEST_F(ProjectileMotionTest, OffTheScreenItFliesOnToTheBoundsWhichAreInside) {
  struct Case {
    const char* what;
    int16_t fine_x, fine_y;
    bool ends;
  };
  // Below the screen (fine y 480 is line 60) or above it (-80 is line -10).
  const Case cases[] = {
      {"min x", -64, -80, false}, {"left of min x", -65, -80, true}, {"max x", 4000, -80, false},
      {"right of max x", 4001, -80, true}, {"min y", 40, -240, false}, {"above min y", 40, -241, true},
      {"max y", 40, 480, false}, {"below max y", 40, 481, true},
  };
  for (uint8_t type : {uint8_t(2), uint8_t(25)})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", type " + std::to_string(type));
      kit::reset();
      start();
      bomb_active.set(1);
      flyer(type, c.fine_x, c.fine_y);
      update();
      const world::Projectile p = world::read_projectile(20);
      EXPECT_EQ(p.visible, 0);
      EXPECT_EQ(p.state, c.ends ? pr::state_over : pr::state_flying);
      EXPECT_EQ(bomb_active.get(), c.ends && type == 25 ? 0u : 1u) << "only the bomb's end clears it";
    }
}

TEST_F(ProjectileMotionTest, GravityAddsToTheSpeedAndOnlyTheLandingTypesAreLimited) {
  struct Case {
    uint8_t type;
    int16_t speed_y;
  };
  for (const Case& c : {Case{6, 24}, Case{25, 24}, Case{2, 25}, Case{3, 25}}) {
    SCOPED_TRACE(int(c.type));
    kit::reset();
    start();
    // 22 + 3 is 25, which types 6 and 25 cut to 24 and the others keep. The position is moved
    // first, by the old 22, from 80 to 102.
    Record r = flyer(c.type, 80, 80, 0, 22);
    r.set(pr::gravity, 3);
    update();
    EXPECT_EQ(world::read_projectile(20).speed_y, c.speed_y);
    EXPECT_EQ(world::read_projectile(20).fine_y, 102) << "the move uses the speed before gravity";
  }
  // The gravity byte is unsigned.
  kit::reset();
  start();
  // -300 + 200 is -100; read as a signed byte, 200 would be -56 and give -356.
  Record r = flyer(2, 80, 80, 0, -300);
  r.set(pr::gravity, 200);
  update();
  EXPECT_EQ(world::read_projectile(20).speed_y, -100);
}

// 32760 + 16 passes 32767 and becomes -32760, or cell -4095. Type 2 outlives the screen, so it is
// the left bound that ends it.
TEST_F(ProjectileMotionTest, PositionsWrapInSixteenBits) {
  start();
  flyer(2, 32760, 80, 16);
  update();
  EXPECT_EQ(world::read_projectile(20).fine_x, -32760);
  EXPECT_EQ(world::read_projectile(20).screen_x, -4095);
  EXPECT_EQ(world::read_projectile(20).state, pr::state_over) << "far left of the bounds";
}

// The launch searches for the index of the image before the 255, and the move on the screen adds
// one: three images give 2, then 3. A search that finds no 255 answers 0, then 1. The old frame,
// 77, must not survive.
TEST_F(ProjectileMotionTest, ALaunchStartsAtTheListsLastImageOrAtZeroWithoutA255) {
  struct Case {
    const char* what;
    std::vector<uint8_t> list;
    uint8_t frame;  // after the launch's own move, on the screen: one past the search's answer
  };
  std::vector<uint8_t> none(300, 7);
  const Case cases[] = {
      {"three images", {3, 4, 5, 255}, 3},
      {"one image", {3, 255}, 1},
      {"no 255 in the first 255 bytes", none, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start();
    const uint32_t list = world::loose_image_list(0, c.list);
    world::type_lists(1, list, list);
    world::projectile(3, {.type = 1, .state = pr::state_waiting, .start_x = 20, .start_y = 20, .launch_speed_x = -8,
                          .frame = 77, .launch_timer = 1});
    update();
    EXPECT_EQ(world::read_projectile(3).image_list, list);
    EXPECT_EQ(world::read_projectile(3).frame, c.frame);
  }
}
