#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/combat_test_util.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using ProjectileMapTest = kit::Test;
namespace pr = projectile_record;

// The scroll is (2, 1); the shot's weapon point is row 1, column 2 of its image, and the shot
// stands at screen (1, 0): its weapon line starts at screen (3, 1), map cell (5, 2).
constexpr int32_t kScrollX = 2, kScrollY = 1;
constexpr int16_t kShotX = 1, kShotY = 0;
// These are screen cells, which is what init_miss receives. The block lookup, init_bomb and
// init_bread get the scroll added, so a mix-up of the two systems changes the numbers.
constexpr int32_t kLineX = 3, kLineY = 1;
constexpr uint32_t kShot = 12, kImage = 5;

void start(std::initializer_list<std::string> rows) {
  world::map(rows);
  world::projectile_types();
  world::free_projectiles();
  scroll_x.set(kScrollX);
  scroll_y.set(kScrollY);
  // The argument counts match what check_map pushes for each callee: two longs for a position, one
  // for a sound number.
  kit::stand_in(init_miss_start).args(2);
  kit::stand_in(play_sound_start).args(1);
  kit::stand_in(init_bomb_start).args(2);
  kit::stand_in(init_bread_start).args(2);
}
// Also rewrites the mask of kImage, so the length given in the latest call is the one check_map
// sees. The weapon point packs row * 18 + column: 20 unpacks to row 1, column 2.
Record shot(uint8_t type, uint8_t length, int16_t speed_x, int16_t speed_y = 0) {
  world::projectile_image_mask(kImage, {.weapon_point = 1 * 18 + 2, .weapon_length = length});
  return world::projectile(kShot, {.type = type, .state = pr::state_flying, .screen_x = kShotX, .screen_y = kShotY,
                                   .speed_x = speed_x, .speed_y = speed_y, .damage = 1});
}
// The 3 in the high word must be ignored: check_map keeps only the low 16 bits of its image
// argument.
void test_map() { kit::call(check_map_start, {kShot, 0x30000 | kImage}); }

std::vector<std::string> effects() { return combat_test::call_lines(); }
using combat_test::at;
}  // namespace

TEST_F(ProjectileMapTest, AWallStopsTheShotWithTheSoundOfItsSide) {
  struct Case {
    const char* what;
    uint8_t group;
    char wall;
    std::vector<std::string> sound;
  };
  const Case cases[] = {
      {"the hero's shot at a wall", 0, '#', {"play_sound 7"}},
      {"an enemy shot at a left slope", 1, '/', {"play_sound 14"}},
      {"another shot at a right slope", 2, '\\', {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // The wall is at map column 6, the line's second cell. The floor at column 4 lies just before
    // the line; a walk starting one column early would rest the shot there instead of stopping it.
    const std::string row = std::string("....D.") + c.wall + ".....";
    start({"............", "............", row, "............"});
    // The type also lands, which shows that the wall stop is tested first and that turning is
    // never reached.
    world::projectile_type(2, {.slot_group = c.group, .stops_at_walls = 1, .lands = 1});
    const Record p = shot(2, 4, 8, 2);
    test_map();
    std::vector<std::string> expect = {at("init_miss", kLineX + 1, kLineY)};
    expect.insert(expect.end(), c.sound.begin(), c.sound.end());
    EXPECT_EQ(effects(), expect);
    EXPECT_EQ(p.get(pr::state), pr::state_removal);
    EXPECT_EQ(p.get(pr::speed_x), 8u) << "a wall that stops never turns";
  }
}

TEST_F(ProjectileMapTest, BombAndBreadLookFourRowsDeepRowByRow) {
  // The first wall in row-then-column order: (2, 0) before (0, 1).
  start({"............", "............", "......#.....", ".....#......", "............", "............"});
  // The wall at map column 6 is in the line's first row, and the one at column 5 in its second. A
  // column-by-column walk would meet the second one first and put the miss elsewhere.
  world::projectile_type(25, {.slot_group = 0, .stops_at_walls = 1, .lands = 1});
  shot(25, 3, 4);
  test_map();
  EXPECT_EQ(effects(), (std::vector<std::string>{at("init_miss", kLineX + 1, kLineY), "play_sound 7"}));
  // A wall in the fourth row still counts for the bread; for one row it is out of reach.
  for (uint8_t type : {6, 9}) {
    SCOPED_TRACE(int(type));
    kit::reset();
    // The wall is in map row 5, which is the line's start row 2 plus 3: the last of the four rows
    // searched for type 6. Type 9 searches only the first.
    start({"............", "............", "............", "............", "............", ".......#....",
           "............"});
    world::projectile_type(type, {.slot_group = 1, .stops_at_walls = 1});
    const Record p = shot(type, 3, 4);
    test_map();
    if (type == 6) {
      EXPECT_EQ(effects(), (std::vector<std::string>{at("init_miss", kLineX + 2, kLineY + 3), "play_sound 14"}));
    } else {
      EXPECT_TRUE(effects().empty());
      EXPECT_EQ(p.get(pr::state), pr::state_flying);
    }
  }
}

TEST_F(ProjectileMapTest, ALandingShotTurnsBackOnceAtAWallFacingIt) {
  struct Case {
    const char* what;
    std::string row;
    int16_t speed_x;
    int16_t after;
  };
  // Cells are read from left to right whichever way the shot flies. In "/\" at speed 8, the first
  // cell turns it to -8; the second then faces the new flight and would turn it back to 8 but for
  // the once-a-call flag.
  const Case cases[] = {
      {"right: passes 86 and 57, turns at 37", ".....\\#/....", 8, -8},
      {"right: passes 86 and 57 only", ".....\\#.....", 8, 8},
      {"right: a second wall turns it no more", "...../\\.....", 8, -8},
      {"left: passes 37 and 57, turns at 86", "...../#\\....", -8, 8},
      {"left: passes 37 and 57 only", "...../#.....", -8, -8},
      {"left: a second wall turns it no more", ".....\\/.....", -8, 8},
      {"standing: no wall turns it", "...../\\.....", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start({"............", "............", c.row, "............"});
    // stops_at_walls stays off, since otherwise the first wall would remove the shot before any
    // turn.
    world::projectile_type(12, {.lands = 1});
    const Record p = shot(12, 3, c.speed_x);
    test_map();
    EXPECT_EQ(int16_t(p.get(pr::speed_x)), c.after);
    EXPECT_EQ(p.get(pr::state), pr::state_flying);
    EXPECT_TRUE(effects().empty());
  }
}

TEST_F(ProjectileMapTest, FloorsStopLandingShotsUnlessTheyRise) {
  struct Case {
    const char* what;
    uint8_t type;
    int16_t speed_y;
    std::vector<std::string> expect;
    uint32_t state;
  };
  // The floor lies in the line's third row: the bomb and the bread are laid at the shot's own
  // x + 1 and that row - 1, in playfield cells.
  const int32_t lx = kShotX + kScrollX + 1, ly = kShotY + 2 + kScrollY - 1;
  // lx is 1 + 2 + 1 = 4 although the floor is at map column 7: the landing column comes from the
  // shot, not from the cell that met the floor. ly is 0 + 2 + 1 - 1 = 2. A vertical speed of 0
  // counts as landing; only a negative one passes.
  const Case cases[] = {
      {"the bomb", 25, 3, {at("init_bomb", lx, ly)}, pr::state_removal},
      {"the bread", 6, 0, {at("init_bread", lx, ly)}, pr::state_removal},
      {"the bomb rising", 25, -1, {}, pr::state_flying},
      {"the bread rising", 6, -5, {}, pr::state_flying},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start({"............", "............", "............", "............", ".......D....", "............"});
    world::projectile_type(c.type, {.lands = 1});
    const Record p = shot(c.type, 3, 5, c.speed_y);
    test_map();
    EXPECT_EQ(effects(), c.expect);
    EXPECT_EQ(p.get(pr::state), c.state);
    // Laying the bomb or the bread changes the state alone and leaves the shot's speeds as they
    // were.
    EXPECT_EQ(int16_t(p.get(pr::speed_y)), c.speed_y);
  }
  // Any other landing type rests on the floor in flight; rising, it passes.
  for (int16_t speed_y : {0, 4, -1}) {
    SCOPED_TRACE(speed_y);
    kit::reset();
    // The floor is now in the line's first row, the only one searched for type 12.
    start({"............", "............", ".......D....", "............"});
    world::projectile_type(12, {.lands = 1});
    const Record p = shot(12, 3, 5, speed_y);
    test_map();
    EXPECT_TRUE(effects().empty());
    EXPECT_EQ(p.get(pr::state), pr::state_flying);
    EXPECT_EQ(int16_t(p.get(pr::speed_x)), speed_y < 0 ? 5 : 0);
    EXPECT_EQ(int16_t(p.get(pr::speed_y)), speed_y < 0 ? speed_y : 0);
  }
}

TEST_F(ProjectileMapTest, NoWeaponOrNoReactionPassesEverything) {
  start({"............", "............", ".....#/\\D...", "............"});
  world::projectile_type(2, {.slot_group = 0, .stops_at_walls = 1, .lands = 1});
  // The type would react to the wall in the first cell, so only the weapon length of 0 keeps the
  // shot flying.
  const Record none = shot(2, 0, 8);
  test_map();
  EXPECT_EQ(none.get(pr::state), pr::state_flying);
  // Both reactions are off, and a length of 4 takes the line across all four block characters, map
  // columns 5 to 8.
  world::projectile_type(9, {.slot_group = 0});
  const Record passing = shot(9, 4, 8);
  test_map();
  EXPECT_EQ(passing.get(pr::state), pr::state_flying);
  EXPECT_EQ(passing.get(pr::speed_x), 8u);
  // There is no reset between the two shots, so this covers both calls.
  EXPECT_TRUE(effects().empty());
}

TEST_F(ProjectileMapTest, AnImagePastTheMaskTableMeetsNoWallWithOneLogLine) {
  // The table holds 66 masks; past it lies whatever follows, here a mask that meets the wall.
  // The image is logged once however often it is met, and once more after the next
  // playfield's set-up.
  struct Case {
    uint32_t image;
    bool stopped;
  };
  for (const Case c : {Case{65, true}, Case{66, false}, Case{254, false}}) {
    SCOPED_TRACE(c.image);
    kit::reset();
    start({"............", "............", "......#.....", "............"});
    world::no_environment_projectiles();
    world::projectile_type(2, {.slot_group = 0, .stops_at_walls = 1});
    const std::string line = "check_map: projectile image " + std::to_string(c.image);
    for (int setups = 1; setups <= 2; ++setups) {
      SCOPED_TRACE(setups);
      if (setups == 2) kit::call(init_environment_projectiles_start);
      const Record p = shot(2, 4, 8);
      // Must follow shot(), which sets up the kImage mask whose pointer is copied here. Past the
      // table, the copy would stop the shot if it were ever read.
      write32(projectile_image_masks.address(c.image), projectile_image_masks.at(kImage).get());
      for (int call = 1; call <= 3; ++call) {
        kit::call(check_map_start, {kShot, 0x30000 | c.image});
        // check_map does not look at the state, so a removed shot would be stopped again by the
        // later calls. Those only serve to show that the log does not grow.
        if (call > 1) continue;
        EXPECT_EQ(p.get(pr::state), c.stopped ? pr::state_removal : pr::state_flying);
        EXPECT_EQ(effects().empty(), !c.stopped);
      }
      const std::string log = kit::log_text();
      EXPECT_EQ(combat_test::occurrences(log, line), c.stopped ? 0 : setups) << log;
      EXPECT_EQ(combat_test::occurrences(log, "check_map"), c.stopped ? 0 : setups) << "one line a set-up: " << log;
    }
    if (!c.stopped) {
      EXPECT_TRUE(effects().empty()) << "skipped at every call";
    }
  }
}

TEST_F(ProjectileMapTest, OffTheMapIsAWall) {
  // The line starts at map column 5 of a map 4 wide.
  start({"....", "....", "...."});
  // Map row 2 exists in this three-row map, so only the column is out of range, and the miss falls
  // on the line's very first cell.
  world::projectile_type(2, {.slot_group = 1, .stops_at_walls = 1});
  shot(2, 2, 8);
  test_map();
  EXPECT_EQ(effects(), (std::vector<std::string>{at("init_miss", kLineX, kLineY), "play_sound 14"}));
}

TEST_F(ProjectileMapTest, AWalkWithYieldsMatches) {
  kit::replay([] {
    // The walk turns at "/" in its first row, ignores the "\" after it, and meets the floor in its
    // third row, where the bread is laid.
    start({"............", "............", "...../\\.....", "............", ".......D....", "............"});
    // The yield comes inside the call, so check_map has to resume at the return label, drop the
    // arguments and still mark the shot for removal.
    kit::stand_in(init_bread_start).args(2).yield_once();
    world::projectile_type(6, {.lands = 1});
    shot(6, 4, 8, 1);
    test_map();
  });
}
