#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/combat/hero_hit_bypass.h"
#include "game/combat/combat_test_util.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"
#include "runtime/core/runahead.h"

namespace {
using ProjectileCollisionsTest = kit::Test;
namespace pr = projectile_record;
namespace pt = projectile_type;

// The enemy in slot 1 stands at playfield (100, 30), the hero at screen (50, 25); with the
// scroll at (40, 10) both sprites' screen corners are near each other.
constexpr int32_t kScrollX = 40, kScrollY = 10;
// These come to (60, 20) for the enemy. The routine takes the scroll off every slot but 0, so the
// hero's 50 and 25 are used as they stand.
constexpr int32_t kEnemyX = 100 - kScrollX, kEnemyY = 30 - kScrollY, kHeroX = 50, kHeroY = 25;
constexpr uint32_t kShot = 3, kShotImage = 9, kSpriteImage = 3;
// Packed as 2 * 18 + 5 = 41; the routine gets the row back as 41 / 18 = 2 and the column as 41 %
// 18 = 5.
constexpr uint8_t kWeaponRow = 2, kWeaponColumn = 5;  // the shot's weapon point
// The place is the first argument expected of start_anim. It must not be 8, or a shot off the
// hero's guard could also start a return shot.
constexpr uint32_t kEnemySet = 1, kPlace = 4;

// The image lookup is left out, since it runs for a shot that passes through the masks too; an
// empty list therefore means no contact effect.
std::vector<std::string> effects() { return combat_test::call_lines(get_image_number_start); }

// Each args() count matches the longs the routines push for that callee. The 0x1234 is there to be
// recognised when reflect_projectile hands it back in D0.
void stand_in_callees() {
  kit::stand_in(get_image_number_start).args(1).returns(kSpriteImage);
  kit::stand_in(init_hit_start).args(2);
  kit::stand_in(init_miss_start).args(2);
  kit::stand_in(play_sound_start).args(1);
  kit::stand_in(start_anim_start).args(3);
  kit::stand_in(hero_hit_start).args(1);
  kit::stand_in(init_bomb_hit_start).args(3);
  kit::stand_in(init_projectile_start).args(11).returns(0x1234);
}

// The world: edge masks left[a] = bits a..0 and right[b] = bits 15..b, the enemy in slot 1 and
// the hero, both masks of image 3 of their sets, and the callees stood in for.
void start(const world::ImageMask& enemy_mask, const world::ImageMask& hero_mask = {}) {
  // Mask column c is bit 16 - c, columns 1 to 16. A run of four from column 5 takes left[11] =
  // 0x0FFF and right[8] = 0xFF00, whose overlap 0x0F00 is columns 5 to 8.
  for (uint32_t n = 0; n < 16; ++n) {
    edge_masks_left.at(n).set((2u << n) - 1);
    edge_masks_right.at(n).set((0xFFFFu << n) & 0xFFFF);
  }
  world::projectile_types();
  world::free_projectiles();
  scroll_x.set(kScrollX);
  scroll_y.set(kScrollY);
  place_number.set(kPlace);
  current_anim.set(0xFFFFFFFF);
  slot_x.at(1).set(100);
  slot_y.at(1).set(30);
  slot_set_number.at(1).set(kEnemySet);
  slot_x.at(0).set(kHeroX);
  slot_y.at(0).set(kHeroY);
  // Facing 2 is tested unmirrored; the mirrored case sets 6 itself.
  hero_sprite_record.at(0).set(sprite_record::facing, 2);
  world::image_mask(kEnemySet, kSpriteImage, enemy_mask);
  world::image_mask(0, kSpriteImage, hero_mask);
  world::define_enemy(1, {.set_key = 1});
  // The class counts from 1, so key 1 reads byte 0 of the vulnerability table, and 0xFF there sets
  // the bit of every weapon code that has one.
  Record{sprite_records.at(1).get()}.set(sprite_record::set_key, 1);
  vulnerability_table.at(0).set(0xFF);
  // Tests that need another answer from a callee stand it in again after start(), which would
  // otherwise put these defaults back.
  stand_in_callees();
}

// A shot whose weapon run starts at column `col` and row `row` of the sprite at (sx, sy).
struct Shot {
  uint8_t type = 0;
  int32_t col = 1, row = 0;
  uint8_t length = 1;
  int16_t speed_x = 8, speed_y = -2;
  uint8_t gravity = 1, damage = 3;
};
// Writes the same record and image mask at each call, so a second shot in one test begins flying
// again whatever the first one came to.
Record shoot(const Shot& s, int32_t sx, int32_t sy) {
  world::projectile_image_mask(kShotImage, {.weapon_point = uint8_t(kWeaponRow * 18 + kWeaponColumn),
                                            .weapon_length = s.length});
  // The weapon point is taken off here and added back by the routine: column 3 on the enemy gives
  // screen_x 60 + 3 - 5 = 58, and 58 + 5 - 60 = 3 again.
  return world::projectile(kShot, {.type = s.type,
                                   .state = pr::state_flying,
                                   .screen_x = int16_t(sx + s.col - kWeaponColumn),
                                   .screen_y = int16_t(sy + s.row - kWeaponRow),
                                   .speed_x = s.speed_x,
                                   .speed_y = s.speed_y,
                                   .gravity = s.gravity,
                                   .damage = s.damage});
}
// The 7 and 5 in the high words are deliberate noise: set and image are cut to their low 16 bits
// before they index a table, so the result must not change.
void collide_enemy() { kit::call(check_collisions_start, {1, 0x70000 | kEnemySet, kShot, 0x50000 | kShotImage}); }
void collide_hero() { kit::call(check_collisions_start, {0, 0, kShot, kShotImage}); }

std::array<uint16_t, 14> rows_of(uint16_t word) {
  std::array<uint16_t, 14> rows{};
  rows.fill(word);
  return rows;
}
using combat_test::at;
}  // namespace

// Walks the limits of the overlap test: rows 0 to 13 and columns 1 to 16 count, and a run reaching
// in from the left is cut at column 1.
TEST_F(ProjectileCollisionsTest, TheWeaponRunMeetsTheMaskColumnsItCovers) {
  struct Case {
    const char* what;
    int32_t col, row;
    uint8_t length;
    uint16_t body;
    bool hit;
    // Start plus half of length less one, rounded down, after any cut. Four from column 5 gives 5
    // + 3 / 2 = 6; three from column 16 gives 17, as the right end is not cut for the impact.
    int32_t ix;  // the impact column from the sprite's corner
  };
  // For the run from column -3 to 2, the cut leaves start 1 and length less one -3 + 5 - 1 = 1.
  // Its overlap is 0xC000, so the body bit 0x4000, column 2, is still met.
  const Case cases[] = {
      {"row 0", 1, 0, 1, 0xFFFF, true, 1},
      {"row 13", 1, 13, 1, 0xFFFF, true, 1},
      {"row 14", 1, 14, 1, 0xFFFF, false, 0},
      {"row -1", 1, -1, 1, 0xFFFF, false, 0},
      {"a run ending at column 0", -2, 0, 3, 0xFFFF, false, 0},
      {"a run starting at column 17", 17, 0, 1, 0xFFFF, false, 0},
      {"a start at column 16 tests bit 0", 16, 0, 3, 0x0001, true, 17},
      {"a start at column 16 tests nothing else", 16, 0, 3, 0x0002, false, 0},
      {"column 0, two long: cut to column 1", 0, 0, 2, 0x8000, true, 1},
      {"column 0, two long: column 2 left out", 0, 0, 2, 0x4000, false, 0},
      {"a run of four from column 5: its first bit", 5, 3, 4, 0x0800, true, 6},
      {"a run of four from column 5: its last bit", 5, 3, 4, 0x0100, true, 6},
      {"a run of four from column 5: beyond it", 5, 3, 4, 0x0080, false, 0},
      {"a run of four from column 5: before it", 5, 3, 4, 0x1000, false, 0},
      {"a run cut from column -3 to 2", -3, 0, 6, 0x4000, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start({.body = rows_of(c.body)});
    const Record p = shoot({.col = c.col, .row = c.row, .length = c.length}, kEnemyX, kEnemyY);
    collide_enemy();
    if (c.hit) {
      EXPECT_EQ(p.get(pr::state), pr::state_removal);
      ASSERT_FALSE(effects().empty());
      EXPECT_EQ(effects().back(), "play_sound 5");
      // The impact goes to init_hit in screen cells, with the row unchanged and no scroll added
      // back.
      EXPECT_EQ(kit::calls_to(init_hit_start).at(0).args,
                (std::vector<uint32_t>{uint32_t(kEnemyX + c.ix), uint32_t(kEnemyY + c.row)}));
    } else {
      // A run that meets neither mask must leave the shot flying, so that later sprites and the
      // map can still stop it.
      EXPECT_EQ(p.get(pr::state), pr::state_flying);
      EXPECT_TRUE(effects().empty());
    }
  }
}

TEST_F(ProjectileCollisionsTest, TheSecondMaskAndTheBodyAreTestedOnTheSpritesImage) {
  // The second mask wins where both have the column; the sprite's image comes from its slot.
  start({.body = rows_of(0xFFFF), .second = rows_of(0x2000)});
  // The run covers columns 3 and 4, bits 13 and 12. The second mask has only bit 13, so one shared
  // column is enough to turn the shot although the body has both.
  const Record p = shoot({.col = 3, .row = 4, .length = 2}, kEnemyX, kEnemyY);
  collide_enemy();
  EXPECT_EQ(p.get(pr::state), pr::state_removal);
  EXPECT_EQ(effects(), (std::vector<std::string>{at("init_miss", kEnemyX + 3, kEnemyY + 4), "play_sound 6"}));
  EXPECT_EQ(kit::calls_to(get_image_number_start).at(0).args[0], 1u);
  // The same shot on another image of the set, whose masks are empty, meets nothing.
  kit::reset();
  start({.body = rows_of(0xFFFF), .second = rows_of(0x2000)});
  kit::stand_in(get_image_number_start).args(1).returns(kSpriteImage + 1);
  shoot({.col = 3, .row = 4, .length = 2}, kEnemyX, kEnemyY);
  collide_enemy();
  EXPECT_TRUE(effects().empty());
  // No damage, or an image without a weapon, meets nothing and asks nothing.
  for (const Shot& s : {Shot{.col = 3, .damage = 0}, Shot{.col = 3, .length = 0}}) {
    kit::reset();
    start({.body = rows_of(0xFFFF)});
    const Record q = shoot(s, kEnemyX, kEnemyY);
    collide_enemy();
    EXPECT_EQ(q.get(pr::state), pr::state_flying);
    // This looks at all calls, not effects(): both cases must return before the sprite's image is
    // even looked up.
    EXPECT_TRUE(kit::calls().empty());
  }
}

TEST_F(ProjectileCollisionsTest, AnImagePastTheMaskTableMeetsNothingWithOneLogLine) {
  // The table holds 66 masks; past it lies whatever follows, here a mask that would hit. The
  // image is logged once however often it is met (every enemy, every frame), and once more
  // after the next playfield's set-up.
  struct Case {
    uint32_t image;
    bool hit;
  };
  // 65 is the last entry in the table and must still hit; 66 is the first one past it.
  for (const Case c : {Case{65, true}, Case{66, false}, Case{254, false}}) {
    SCOPED_TRACE(c.image);
    kit::reset();
    start({.body = rows_of(0xFFFF)});
    world::no_environment_projectiles();
    const std::string line = "check_collisions: projectile image " + std::to_string(c.image);
    for (int setups = 1; setups <= 2; ++setups) {
      SCOPED_TRACE(setups);
      if (setups == 2) kit::call(init_environment_projectiles_start);
      const Record p = shoot({.col = 3}, kEnemyX, kEnemyY);
      // Every tested entry points to a good mask, so only the range check can keep images 66 and
      // 254 from hitting.
      write32(projectile_image_masks.address(c.image), projectile_image_masks.at(kShotImage).get());
      for (int call = 1; call <= 3; ++call) {
        kit::call(check_collisions_start, {1, 0x70000 | kEnemySet, kShot, 0x50000 | c.image});
        // Later calls matter only for the log count; the state and effects are settled by the
        // first.
        if (call > 1) continue;
        if (c.hit) {
          EXPECT_EQ(p.get(pr::state), pr::state_removal);
          EXPECT_EQ(effects().back(), "play_sound 5");
        } else {
          EXPECT_EQ(p.get(pr::state), pr::state_flying);
          EXPECT_TRUE(kit::calls().empty());
        }
      }
      const std::string log = kit::log_text();
      // The log is not reset between the two turns, so the count is 1 after the first and 2 after
      // the second.
      EXPECT_EQ(combat_test::occurrences(log, line), c.hit ? 0 : setups) << log;
      EXPECT_EQ(combat_test::occurrences(log, "check_collisions"), c.hit ? 0 : setups) << "one line a set-up: " << log;
    }
    if (!c.hit) {
      EXPECT_TRUE(kit::calls().empty()) << "skipped at every call";
    }
  }
}

TEST_F(ProjectileCollisionsTest, ARunAheadPassThatSetsUpAPlayfieldLeavesTheLoggedImagesAlone) {
  // The pass's set-up and its meeting of the image lie a field ahead; the live run, still on
  // its playfield, has said the line already.
  constexpr uint32_t kBadImage = 70;
  start({.body = rows_of(0xFFFF)});
  world::no_environment_projectiles();
  // Image 70 gets no mask entry here, because the routine returns before it reads one.
  const auto collide = [] {
    shoot({.col = 3}, kEnemyX, kEnemyY);
    kit::call(check_collisions_start, {1, kEnemySet, kShot, kBadImage});
  };
  collide();
  // Were the pass's set-up to clear the record of logged images, the live collide() after it would
  // write the line a second time.
  set_runahead_pass(1);
  kit::call(init_environment_projectiles_start);
  collide();
  set_runahead_pass(0);
  collide();
  EXPECT_EQ(combat_test::occurrences(kit::log_text(), "check_collisions: projectile image 70"), 1) << kit::log_text();
}

TEST_F(ProjectileCollisionsTest, TheHeroFacingLeftIsTestedMirroredAndHitWhereTheShotIs) {
  // Columns 3-5 from the hero's corner are columns 12-14 of the mirrored masks: bits 4-2.
  for (int32_t facing : {2, 6}) {
    SCOPED_TRACE(facing);
    kit::reset();
    // Bit 4 is column 12. The run from 3 to 5 reaches it only when mirrored, as 17 - (3 + 2) = 12;
    // facing right it covers bits 13 to 11 and misses.
    start({}, {.body = rows_of(0x0010)});
    hero_sprite_record.at(0).set(sprite_record::facing, uint32_t(facing));
    const Record p = shoot({.type = 9, .col = 3, .row = 5, .length = 3, .damage = 2}, kHeroX, kHeroY);
    collide_hero();
    if (facing == 2) {
      EXPECT_TRUE(effects().empty());
      continue;
    }
    EXPECT_EQ(p.get(pr::state), pr::state_removal);
    // The column is mirrored back before the impact is taken: 17 - (12 + 2) = 3, plus 1 for the
    // middle of the run.
    EXPECT_EQ(effects(),
              (std::vector<std::string>{at("init_hit", kHeroX + 3 + 1, kHeroY + 5), "hero_hit 2", "play_sound 12"}));
    EXPECT_EQ(kit::calls_to(hero_hit_start).at(0).return_address, kReturnFromCollisions);
  }
  // Facing right, the same columns are bits 13-11.
  kit::reset();
  start({}, {.body = rows_of(0x0800)});
  // Damage 200 must arrive as 200: the byte is unsigned and is not sign-extended on its way to
  // hero_hit.
  shoot({.type = 9, .col = 3, .row = 5, .length = 3, .damage = 200}, kHeroX, kHeroY);
  collide_hero();
  EXPECT_EQ(effects(),
            (std::vector<std::string>{at("init_hit", kHeroX + 4, kHeroY + 5), "hero_hit 200", "play_sound 12"}));
}

TEST_F(ProjectileCollisionsTest, EnemiesTakeTheDamageOrTheMissByTheirVulnerability) {
  struct Case {
    const char* what;
    uint8_t vulnerability;
    uint32_t scene;  // what start_anim leaves in current_anim
    std::vector<std::string> expect;
    uint32_t damage;
  };
  // Code 0 looks at bit 0x01 alone. The counter goes from 10 to 17 before start_anim is called, so
  // a scene drops the hit effect and sound but not the damage.
  const Case cases[] = {
      {"hurt", 0x01, 0xFFFFFFFF, {"start_anim 4 1 0", at("init_hit", kEnemyX + 2, kEnemyY + 1), "play_sound 5"}, 17},
      {"hurt, and a scene starts", 0x01, 7, {"start_anim 4 1 0"}, 17},
      {"not hurt", 0xFE, 0xFFFFFFFF, {at("init_miss", kEnemyX + 2, kEnemyY + 1), "play_sound 6"}, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start({.body = rows_of(0xFFFF)});
    vulnerability_table.at(0).set(c.vulnerability);
    damage_counters.at(1).set(10);
    // The routine reads current_anim after this call returns, so setting it here is how a scene is
    // seen to take over.
    kit::stand_in(start_anim_start).args(3).answers([&](const kit::Call&) {
      current_anim.set(c.scene);
      return 0u;
    });
    const Record p = shoot({.type = 0, .col = 2, .row = 1, .length = 1, .damage = 7}, kEnemyX, kEnemyY);
    collide_enemy();
    EXPECT_EQ(p.get(pr::state), pr::state_removal);
    EXPECT_EQ(effects(), c.expect);
    EXPECT_EQ(damage_counters.at(1).get(), c.damage);
  }
}

TEST_F(ProjectileCollisionsTest, TheBombBouncesOnceAndBlastsOrGivesWayToAScene) {
  // Off the second mask: one bounce, then nothing.
  start({.second = rows_of(0xFFFF)});
  const Record bomb = shoot({.type = 25, .col = 4, .speed_x = 12}, kEnemyX, kEnemyY);
  collide_enemy();
  EXPECT_EQ(bomb.get(pr::speed_x), uint32_t(-12));
  EXPECT_EQ(bomb_bounced.get(), 1u);
  // Without the bounced flag this second contact would turn the speed back to 12.
  collide_enemy();
  EXPECT_EQ(bomb.get(pr::speed_x), uint32_t(-12));
  EXPECT_EQ(bomb.get(pr::state), pr::state_flying);
  EXPECT_TRUE(effects().empty());

  struct Case {
    const char* what;
    uint8_t vulnerability;
    uint32_t scene;
    std::vector<std::string> expect;
    // What bomb_active holds afterwards: a scene clears it, while a blast leaves it at 1.
    uint32_t bomb_left;
  };
  // The blast is placed in playfield cells, so the scroll is added: 60 + 4 + 1 + 40 = 105 across
  // and 20 + 10 = 30 down. In the last case 0xFD lacks the bomb's bit 2, so start_anim is not
  // called, scene 3 is never set, and the bomb still blasts.
  const Case cases[] = {
      {"a blast",
       0x02,
       0xFFFFFFFF,
       {"start_anim 4 1 25", at("init_bomb_hit", kEnemyX + 4 + 1 + kScrollX, kEnemyY + kScrollY) + " 1",
        "play_sound 8"},
       1},
      {"a scene takes it", 0x02, 3, {"start_anim 4 1 25"}, 0},
      {"a blast on an enemy it cannot hurt", 0xFD, 3, {at("init_bomb_hit", kEnemyX + 5 + kScrollX, kEnemyY + kScrollY) + " 1", "play_sound 8"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start({.body = rows_of(0xFFFF)});
    vulnerability_table.at(0).set(c.vulnerability);
    bomb_active.set(1);
    damage_counters.at(1).set(0);
    kit::stand_in(start_anim_start).args(3).answers([&](const kit::Call&) {
      current_anim.set(c.scene);
      return 0u;
    });
    const Record p = shoot({.type = 25, .col = 4, .length = 3, .damage = 9}, kEnemyX, kEnemyY);
    collide_enemy();
    EXPECT_EQ(p.get(pr::state), pr::state_removal);
    EXPECT_EQ(effects(), c.expect);
    EXPECT_EQ(bomb_active.get(), c.bomb_left);
    EXPECT_EQ(damage_counters.at(1).get(), 0u) << "the bomb adds no damage itself";
  }
}

TEST_F(ProjectileCollisionsTest, TheHerosGuardTurnsShotsAndTheShieldSendsThemBack) {
  struct Case {
    const char* what;
    uint32_t place;
    uint16_t shield;
    bool back;
  };
  for (const Case& c : {Case{"place 8 with the shield", 8, 1, true}, Case{"place 8 without", 8, 0, false},
                        Case{"another place with the shield", 7, 1, false}}) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // Both masks are full, so each case also relies on the second mask winning over the body.
    start({}, {.body = rows_of(0xFFFF), .second = rows_of(0xFFFF)});
    place_number.set(c.place);
    item_quantities.at(27).set(c.shield);
    world::type_lists(12, 0x1111, 0x2222);
    world::type_lists(1, 0, 0);
    const Record p = world::projectile_record_at(kShot);
    shoot({.type = 12, .col = 6, .row = 2, .speed_x = -6, .speed_y = 3, .gravity = 2, .damage = 4}, kHeroX, kHeroY);
    collide_hero();
    std::vector<std::string> expect = {at("init_miss", kHeroX + 6, kHeroY + 2), "play_sound 13"};
    if (c.back) {
      // The return shot starts from the old shot's own corner, not the impact: 50 + 6 - 5 + 40 =
      // 91 and 25 + 2 - 2 + 10 = 35 in playfield cells.
      const int32_t x = kHeroX + 6 - kWeaponColumn + kScrollX, y = kHeroY + 2 - kWeaponRow + kScrollY;
      // Both speeds change sign, -6 to 6 and 3 to -3, while gravity 2 and damage 4 are passed on
      // as they were.
      expect.push_back(at("init_projectile 1", x, y) + " 6 -3 2 1 0 0 0 4");
    }
    EXPECT_EQ(effects(), expect);
    EXPECT_EQ(p.get(pr::state), pr::state_removal);
    const Record one{projectile_type_table.get() + pt::size};
    // Type 1 takes over the image lists of the type turned back, and must keep its zeros when no
    // shot is returned.
    EXPECT_EQ(one.get(pt::left_images), c.back ? 0x1111u : 0u);
    EXPECT_EQ(one.get(pt::right_images), c.back ? 0x2222u : 0u);
  }
}

TEST_F(ProjectileCollisionsTest, TheReturnShotLeavesInitProjectilesAnswer) {
  start({});
  world::type_lists(5, 0x3333, 0x4444);
  world::projectile(7, {.type = 5, .state = pr::state_removal, .screen_x = -3, .screen_y = 12, .speed_x = 5,
                        .speed_y = -9, .gravity = 0, .damage = 1});
  // reflect_projectile sets no D0 of its own, so its answer is whatever init_projectile left
  // there.
  EXPECT_EQ(kit::call(reflect_projectile_start, {7}), 0x1234u);
  EXPECT_EQ(effects(), (std::vector<std::string>{at("init_projectile 1", -3 + kScrollX, 12 + kScrollY) + " -5 9 0 1 0 0 0 1"}));
}

TEST_F(ProjectileCollisionsTest, VulnerabilityByWeaponCode) {
  start({});
  vulnerability_table.at(4).set(0b0101'0101);  // class 5: bits 0, 2, 4 and 6
  vulnerability_table.at(5).set(0b1010'1010);  // class 6: bits 1, 3, 5 and 7
  struct Case {
    uint32_t code;
    // The answer is the masked bit itself, not 0 or 1: code 7 on class 5 gives 64. Callers may
    // only compare it with zero.
    uint32_t class5, class6;
  };
  // Code 1 hurts both classes without consulting the byte; codes 2 and 3 have no bit and give 0.
  const Case cases[] = {{0, 1, 0},   {1, 1, 1},    {5, 0, 32},  {7, 64, 0}, {25, 0, 2},
                        {104, 4, 0}, {108, 0, 8}, {116, 16, 0}, {3, 0, 0},  {2, 0, 0}};
  const Record sprite{sprite_records.at(2).get()};
  world::define_enemy(2, {});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    sprite.set(sprite_record::set_key, 5);
    EXPECT_EQ(kit::call(check_vulnerablility_start, {2, c.code}), c.class5);
    sprite.set(sprite_record::set_key, 6);
    EXPECT_EQ(kit::call(check_vulnerablility_start, {2, c.code}), c.class6);
  }
  // The breakable block: only the glove and the bomb, whatever its class holds.
  world::combat(2, 7);
  // The loop above left the sprite in class 6, which reads byte 5. With all its bits set, a 0
  // below can only come from the breakable rule.
  vulnerability_table.at(5).set(0xFF);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // This branch answers a plain 1 for codes 104 and 25, where the table would give 4 and 2.
    EXPECT_EQ(kit::call(check_vulnerablility_start, {2, c.code}), c.code == 104 || c.code == 25 ? 1u : 0u);
  }
  // Class 0 reads the byte before the table.
  write8(vulnerability_table.address() - 1, 0x01);
  // Back to a kind other than 7, or the vulnerability byte would not be read at all.
  world::combat(2, 1);
  // The index is the key less one as a signed word, so key 0 gives -1.
  sprite.set(sprite_record::set_key, 0);
  EXPECT_EQ(kit::call(check_vulnerablility_start, {2, 0}), 1u);
}

// Callees that yield must not change the outcome, so registers and frame locals have to survive
// each of these calls. The enemy's shots land on body bits 7-6 and 3-2; the hero takes one on the
// body at column 2, and one on the guard at column 15.
TEST_F(ProjectileCollisionsTest, ContactsWithYieldsMatch) {
  kit::replay([] {
    start({.body = rows_of(0x00FF), .second = rows_of(0x0F00)}, {.body = rows_of(0xFFFF), .second = rows_of(0x0003)});
    kit::stand_in(init_miss_start).args(2).yield_once();
    kit::stand_in(play_sound_start).args(1).yield_once();
    kit::stand_in(hero_hit_start).args(1).yield_once();
    // With place 8 and the shield held, the guarded shot also runs through reflect_projectile,
    // after both init_miss and play_sound have yielded.
    place_number.set(8);
    item_quantities.at(27).set(1);
    shoot({.type = 0, .col = 9, .length = 2}, kEnemyX, kEnemyY);
    collide_enemy();
    shoot({.type = 0, .col = 13, .length = 2}, kEnemyX, kEnemyY);
    collide_enemy();
    shoot({.type = 9, .col = 2}, kHeroX, kHeroY);
    collide_hero();
    shoot({.type = 9, .col = 15}, kHeroX, kHeroY);
    collide_hero();
  });
}
