/*
 * Runs check_sprite_collisions over a small playfield and checks both kinds of contact: the hero's
 * sword against the slots' masks, and a slot's attack against the hero's mask. The usual test
 * stands in the callees, builds a world with sword_world or attack_world, places or changes
 * enemies after that, makes one run and then reads the recorded calls and the slots' counters.
 * search() reads the real mask words, so contacts depend on the masks a test installs. Expected
 * cells are worked out by hand from the constants at the top, so changing one of those shifts the
 * numbers quoted further down. Tables reset the kit for each case because the calls and the world
 * are shared state.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/combat/hero_hit_bypass.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"
#include "runtime/core/host_switches.h"

namespace {
using SpriteCollisionsTest = kit::Test;

// The screen's corner on the playfield.
constexpr int32_t kScrollX = 40, kScrollY = 30;
// The hero's image corner on the screen: its mask covers columns 21-36 and lines 10-23.
constexpr int32_t kHeroX = 20, kHeroY = 10;
constexpr uint32_t kHeroImage = 4, kEnemyImage = 7;
// The hero's masks are installed under entry 0 and the enemies' under entry 1, so a lookup through
// the wrong entry gives a different record address.
constexpr uint32_t kEnemySet = 1;  // cmap_addresses entry of the enemies placed with set 0
// The hero's sword: row 5, column 12, four cells: playfield cells 72-75 on line 45.
constexpr uint8_t kSwordPoint = 5 * 18 + 12, kSwordLength = 4;
constexpr int32_t kSwordX = 12 + kScrollX + kHeroX, kSwordY = 5 + kScrollY + kHeroY;
// An enemy whose mask's column 0 is the sword's last cell, its row 5 the sword's line.
constexpr int32_t kTouchX = kSwordX + kSwordLength - 2, kTouchY = kSwordY - 5;
// Has no part in the geometry; it only has to arrive unchanged as start_anim's first argument.
constexpr uint32_t kPlace = 33;
constexpr uint32_t kPower = 3;  // the sword's damage

// Fourteen rows of sixteen cells. The leftmost character becomes bit 15 of the row's word, so
// column c is bit 15 - c.
const std::array<uint16_t, 14> kFullMask = world::mask_rows({
    "################", "################", "################", "################", "################",
    "################", "################", "################", "################", "################",
    "################", "################", "################", "################"});

// The hero's image corner at (x, y) on the screen, facing `facing`.
void hero_at(int32_t x, int32_t y, int32_t facing) {
  // A sprite's position is not its image corner but lies 8 cells right and 14 lines below it, or 9
  // cells right when facing 6. The extra cell keeps the corner in the same place for both facings:
  // corner 20 gives 68 or 69 on the playfield.
  world::place_hero(x + kScrollX + (facing == 6 ? 9 : 8), y + kScrollY + 14, facing);
}
// An enemy whose image corner is (x, y) on the playfield, in set 0 (cmap entry 1).
void enemy_at(uint32_t slot, int32_t x, int32_t y) {
  // Takes playfield coordinates, so unlike hero_at it adds no scroll. The facing is fixed at 2, so
  // the tests expect no mirror when an enemy's mask is searched.
  world::place_enemy(slot, {.x = x + 8, .y = y + 14, .facing = 2});
}

// get_collision_result as its routine searches: one row word, the walk from either side,
// bit 15 - i under the mirror; the second mask is handed over and never read.
uint32_t search(const kit::Call& c) {
  // Both ends are bit numbers, and first is the higher one, the left end of the run. Mask columns
  // 1 to 4 arrive as first 14 and last 11.
  const int32_t first = int32_t(c.args[0]), last = int32_t(c.args[1]);
  const uint32_t row = read16(c.args[2]);
  // Both results are cleared before the walk, so a run without a body cell leaves the found flag
  // at 0.
  write32(c.args[7], 0);
  write32(c.args[6], 0);
  auto hit = [&](int32_t i) {
    // The mirror changes only which bit is tested. The column reported still comes from i, so it
    // is the column as seen on the screen: i = 1 tests bit 14 and reports column 14.
    const int32_t bit = c.args[5] ? 15 - i : i;
    if (!(row & (1u << bit))) return false;
    write32(c.args[6], 1);
    write32(c.args[7], uint32_t(15 - i));
    return true;
  };
  // A set walk flag goes from the left end to the right, a clear one from the right end to the
  // left. The first body cell ends the walk, so with several cells in the run the flag decides
  // where the contact is shown.
  if (c.args[4]) {
    for (int32_t i = first; i >= last; --i)
      if (hit(i)) break;
  } else {
    for (int32_t i = last; i <= first; ++i)
      if (hit(i)) break;
  }
  return 0;
}

// Which weapon codes hurt which slots (check_vulnerablility stood in).
using Vulnerable = std::map<uint32_t, std::vector<uint32_t>>;

// The callees stood in: images by slot, the search, the effects, sounds and damage.
void stand_in_callees(const Vulnerable& vulnerable = {}) {
  // Slot 0 is the hero. The other slots share one image, so installing a single enemy mask serves
  // all of them unless a test answers this call differently.
  kit::stand_in(get_image_number_start).args(1).answers([](const kit::Call& c) {
    return c.args[0] == 0 ? kHeroImage : kEnemyImage;
  });
  kit::stand_in(get_collision_result_start).args(8).answers(search);
  // The map is captured by value because the answer is called after this function has returned. A
  // slot missing from the map resists every code.
  kit::stand_in(check_vulnerablility_start).args(2).answers([vulnerable](const kit::Call& c) {
    const auto it = vulnerable.find(c.args[0]);
    if (it == vulnerable.end()) return 0u;
    for (uint32_t code : it->second)
      if (code == c.args[1]) return 1u;
    return 0u;
  });
  // These are given no answer of their own, so a test that needs an effect, such as a scene
  // starting or damage being counted, has to replace the entry after this function has run.
  kit::stand_in(start_anim_start).args(3);
  kit::stand_in(init_hit_start).args(2);
  kit::stand_in(init_miss_start).args(2);
  kit::stand_in(play_sound_start).args(1);
  kit::stand_in(hero_hit_start).args(1);
}

// The scroll, the hero with its sword live (image kHeroImage with the sword point) and masks
// for the enemies' image kEnemyImage.
void sword_world(int32_t facing = 2, uint8_t point = kSwordPoint, uint8_t length = kSwordLength,
                 const std::array<uint16_t, 14>& enemy_body = kFullMask) {
  scroll_x.set(kScrollX);
  scroll_y.set(kScrollY);
  hero_at(kHeroX, kHeroY, facing);
  // A length of 0 makes this an image without a weapon, even though attack_power still says that
  // one is live.
  world::image_mask(0, kHeroImage, {.body = kFullMask, .weapon_point = point, .weapon_length = length});
  world::image_mask(kEnemySet, kEnemyImage, {.body = enemy_body});
  attack_power.at(0).set(kPower);
  // Kind 2 keeps its power after a contact; the test for kind 1 overrides this.
  action_request.set(2);
  place_number.set(kPlace);
  // The value for no scene. A hit shows its effect only if this is unchanged after start_anim.
  current_anim.set(0xFFFFFFFF);
  // Empties slots 1 to 20, so enemies have to be placed after this function; placing them earlier
  // would lose them.
  for (uint32_t s = 1; s <= 20; ++s) slot_active.at(s).set(0);
}

// Names of all recorded calls in the order they were made, so one comparison checks both the
// sequence and that nothing else was called.
std::vector<std::string> call_names() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls()) out.push_back(c.name);
  return out;
}
std::vector<uint32_t> first_args(uint32_t entry) {
  std::vector<uint32_t> out;
  for (const kit::Call& c : kit::calls_to(entry)) out.push_back(c.args.at(0));
  return out;
}

void run() { kit::call(check_sprite_collisions_start); }

// Slot 1 has all it needs to be hurt: it touches the sword, item 25 is held and code 116 works on
// it. With the hero's own slot inactive the run has to end before even the first image lookup,
// leaving both attack powers as they were.
TEST_F(SpriteCollisionsTest, NothingHappensWhileTheHeroIsOutOfPlay) {
  stand_in_callees({{1, {116}}});
  sword_world();
  enemy_at(1, kTouchX, kTouchY);
  attack_power.at(1).set(2);
  item_quantities.at(25).set(1);
  // Even an image without a weapon leaves the live weapon alone.
  world::image_mask(0, kHeroImage, {.body = kFullMask});
  slot_active.at(0).set(0);
  run();
  EXPECT_TRUE(kit::calls().empty());
  EXPECT_EQ(attack_power.at(0).get(), kPower);
  EXPECT_EQ(attack_power.at(1).get(), 2u);
  EXPECT_EQ(damage_counters.at(1).get(), 0u);
}

// The single expected call is the hero's own image lookup. Slot 1 is in reach and could be hurt,
// but the power is already 0 when the slots are gone through, so its image is not asked for.
TEST_F(SpriteCollisionsTest, AnImageWithoutAWeaponEndsTheLiveOneBeforeAnySlot) {
  stand_in_callees({{1, {116}}});
  sword_world(2, kSwordPoint, 0);
  enemy_at(1, kTouchX, kTouchY);
  item_quantities.at(25).set(1);
  run();
  EXPECT_EQ(attack_power.at(0).get(), 0u);
  EXPECT_EQ(call_names(), std::vector<std::string>{"get_image_number"});
  EXPECT_EQ(damage_counters.at(1).get(), 0u);
}

TEST_F(SpriteCollisionsTest, TheSwordsRunMeetsTheMaskCellByCell) {
  struct Case {
    const char* what;
    int32_t facing;
    uint8_t point, length;
    int32_t x, y;      // the enemy's image corner on the playfield
    bool searched;
    uint32_t first = 0, last = 0, row = 0, walk = 0;
  };
  // Mask column 0 is the enemy's corner + 1, and the run is clipped to columns 0 to 15 before it
  // is turned into bit numbers. Inside the mask: corner 70 puts column 0 at cell 71, so sword
  // cells 72-75 are columns 1-4, bits 14 to 11. Wider than the mask: cells 72-91 over a mask at
  // 74-89 are cut to bits 15 to 0.
  const Case cases[] = {
      {"the run's last cell on mask column 0", 2, kSwordPoint, 4, kTouchX, kTouchY, true, 15, 15, 5, 1},
      {"the run's last cell on the sprite's x", 2, kSwordPoint, 4, kTouchX + 1, kTouchY, false},
      {"the run's first cell on mask column 15", 2, kSwordPoint, 4, kSwordX - 16, kTouchY, true, 0, 0, 5, 0},
      {"the run's first cell past the mask", 2, kSwordPoint, 4, kSwordX - 17, kTouchY, false},
      {"inside the mask", 2, kSwordPoint, 4, kSwordX - 2, kTouchY, true, 14, 11, 5, 1},
      {"level with the hero on the screen: searched from the left", 2, kSwordPoint, 4, kScrollX + kHeroX, kTouchY,
       true, 4, 1, 5, 1},
      {"left of the hero on the screen: searched from the right", 2, kSwordPoint, 4, kScrollX + kHeroX - 1, kTouchY,
       true, 3, 0, 5, 0},
      {"wider than the mask", 2, kSwordPoint, 20, kSwordX + 1, kTouchY, true, 15, 0, 5, 1},
      {"on the mask's top row", 2, kSwordPoint, 4, kTouchX, kSwordY, true, 15, 15, 0, 1},
      {"on the mask's last row", 2, kSwordPoint, 4, kTouchX, kSwordY - 13, true, 15, 15, 13, 1},
      {"one line below the mask", 2, kSwordPoint, 4, kTouchX, kSwordY - 14, false},
      {"one line above the mask", 2, kSwordPoint, 4, kTouchX, kSwordY + 1, false},
      // Facing left, column 0 with five cells becomes column 13: cells 73-77.
      {"facing left, mirrored onto column 13", 6, 5 * 18 + 0, 5, 13 + kScrollX + kHeroX + 3, kTouchY, true, 15, 15,
       5, 1},
      {"facing left, not where the unmirrored run lies", 6, 5 * 18 + 0, 5, kScrollX + kHeroX - 10, kTouchY, false},
  };
  // The walk starts at the side of the enemy nearer the hero. An enemy level with the hero counts
  // as standing to the right: corner 60 is searched from the left, corner 59 from the right.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_callees();
    sword_world(c.facing, c.point, c.length);
    enemy_at(3, c.x, c.y);
    run();
    const auto searches = kit::calls_to(get_collision_result_start);
    ASSERT_EQ(searches.size(), c.searched ? 1u : 0u);
    // A run that misses the mask has to be dropped before the search, and it must not count as a
    // glance either.
    if (!c.searched) {
      EXPECT_TRUE(kit::calls_to(init_miss_start).empty());
      continue;
    }
    // Records are 58 bytes apart within a set. Each begins with the body mask, 14 rows of 2 bytes,
    // and the second mask follows at byte 28, so the same row of both is 28 bytes apart.
    const uint32_t record = cmap_addresses.at(kEnemySet).get() + 58 * kEnemyImage;
    const std::vector<uint32_t>& a = searches[0].args;
    EXPECT_EQ(a[0], c.first);
    EXPECT_EQ(a[1], c.last);
    EXPECT_EQ(a[2], record + 2 * c.row);
    EXPECT_EQ(a[3], record + 28 + 2 * c.row);
    EXPECT_EQ(a[4], c.walk);
    EXPECT_EQ(a[5], 0u);  // an enemy is never seen mirrored
    // The found flag and the column need separate places, or writing the column would overwrite
    // the flag.
    EXPECT_NE(a[6], a[7]);
    // Without the items every contact glances off: at the first body cell the walk meets.
    const uint32_t column = c.walk ? 15 - c.first : 15 - c.last;
    ASSERT_EQ(kit::call_count(init_miss_start), 1);
    // The effect is placed in screen coordinates, hence the scroll taken off. The + 1 is the cell
    // between the image corner and mask column 0.
    EXPECT_EQ(kit::calls_to(init_miss_start)[0].args,
              (std::vector<uint32_t>{uint32_t(c.x + 1 + int32_t(column) - kScrollX), uint32_t(c.row + c.y - kScrollY)}));
    EXPECT_EQ(first_args(play_sound_start), std::vector<uint32_t>{2});
  }
}

// Item 25 goes with code 116 and item 23 with code 108. The codes are asked in that order, each
// only if its item is held, and the first one accepted ends the asking. With no item or no
// accepted code the contact is a glance: it shows a miss and plays sound 2, but adds no damage.
TEST_F(SpriteCollisionsTest, TheSwordHurtsOnlyWhatTheItemsHeldCanHurt) {
  struct Case {
    const char* what;
    bool item25, item23;
    std::vector<uint32_t> hurts_by;   // the codes check_vulnerablility accepts for the slot
    std::vector<uint32_t> asked;      // the codes asked, in order
    bool hurt;
  };
  const Case cases[] = {
      {"neither item: a glance, nothing asked", false, false, {116, 108}, {}, false},
      {"item 25, code 116 hurts", true, false, {116}, {116}, true},
      {"item 25 and 23, code 116 hurts: 108 not asked", true, true, {116, 108}, {116}, true},
      {"item 25 only, code 116 fails", true, false, {108}, {116}, false},
      {"items 25 and 23, code 108 after 116 fails", true, true, {108}, {116, 108}, true},
      {"item 23, code 108 hurts", false, true, {108}, {108}, true},
      {"item 23, code 108 fails", false, true, {116}, {108}, false},
      {"both items, neither code", true, true, {}, {116, 108}, false},
  };
  constexpr uint32_t kSlot = 4;
  // The contact is on the enemy's mask column 0 and the sword's line: 74 + 1 - 40 = 35 and 45 - 30
  // = 15 on the screen.
  const uint32_t contact_x = uint32_t(kTouchX + 1 - kScrollX), contact_y = uint32_t(kSwordY - kScrollY);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_callees({{kSlot, c.hurts_by}});
    sword_world();
    enemy_at(kSlot, kTouchX, kTouchY);
    // Starting from 5 shows that damage is added to the counter: a hit leaves 8, not 3.
    damage_counters.at(kSlot).set(5);
    // A quantity of 2 checks that holding the item is what counts, not having exactly one.
    item_quantities.at(25).set(c.item25 ? 2 : 0);
    item_quantities.at(23).set(c.item23 ? 1 : 0);
    run();
    std::vector<uint32_t> asked;
    for (const kit::Call& call : kit::calls_to(check_vulnerablility_start)) {
      EXPECT_EQ(call.args[0], kSlot);
      asked.push_back(call.args[1]);
    }
    EXPECT_EQ(asked, c.asked);
    std::vector<std::string> names{"get_image_number", "get_image_number", "get_collision_result"};
    for (size_t i = 0; i < c.asked.size(); ++i) names.push_back("check_vulnerablility");
    if (c.hurt) {
      for (const char* n : {"start_anim", "init_hit", "play_sound"}) names.push_back(n);
      EXPECT_EQ(damage_counters.at(kSlot).get(), 5 + kPower);
      EXPECT_EQ(kit::calls_to(start_anim_start).at(0).args, (std::vector<uint32_t>{kPlace, kSlot, 99}));
      EXPECT_EQ(kit::calls_to(init_hit_start).at(0).args, (std::vector<uint32_t>{contact_x, contact_y}));
      EXPECT_EQ(first_args(play_sound_start), std::vector<uint32_t>{1});
    } else {
      for (const char* n : {"init_miss", "play_sound"}) names.push_back(n);
      EXPECT_EQ(damage_counters.at(kSlot).get(), 5u);
      EXPECT_EQ(kit::calls_to(init_miss_start).at(0).args, (std::vector<uint32_t>{contact_x, contact_y}));
      EXPECT_EQ(first_args(play_sound_start), std::vector<uint32_t>{2});
    }
    EXPECT_EQ(call_names(), names);
    EXPECT_EQ(attack_power.at(0).get(), kPower);  // a thrust of kind 2 lives on
  }
}

TEST_F(SpriteCollisionsTest, AHitThatStartsASceneShowsNoHitEffect) {
  stand_in_callees({{2, {116}}});
  sword_world();
  enemy_at(2, kTouchX, kTouchY);
  item_quantities.at(25).set(1);
  // Sign extension would turn 0xC8 into -56; the counter has to end at 200.
  attack_power.at(0).set(0xC8);  // the byte is added zero-extended
  action_request.set(1);
  // Replaces the silent start_anim from stand_in_callees, so it has to come after that call.
  // Setting current_anim is how the run learns that a scene has begun, and it then leaves out the
  // hit effect and the sound while the damage stays counted.
  kit::stand_in(start_anim_start).args(3).answers([](const kit::Call&) {
    current_anim.set(12);
    return 0u;
  });
  run();
  EXPECT_EQ(damage_counters.at(2).get(), 0xC8u);
  EXPECT_EQ(kit::call_count(start_anim_start), 1);
  EXPECT_EQ(kit::call_count(init_hit_start), 0);
  EXPECT_EQ(kit::call_count(play_sound_start), 0);
  EXPECT_EQ(attack_power.at(0).get(), 0u);  // spent all the same
}

// Being searched does not spend the weapon, but a glance does. For kind 1, slot 1 is searched
// without a contact, slot 3 glances off and takes the power to 0, and slots 5 and 6 are not looked
// at. Kinds 2 and 0 go on through all four.
TEST_F(SpriteCollisionsTest, AWeaponOfKind1IsSpentByItsFirstContact) {
  // Slots 1, 3, 5 and 6 stand where the sword reaches; slot 1's row under the sword is empty,
  // so it makes no contact. Slot 3 glances off (no item 23 code), 5 and 6 would be hurt.
  const auto empty_row5 = world::mask_rows({"################", "################", "################",
                                            "################", "################", "................"});
  struct Case {
    uint32_t kind;
    std::vector<uint32_t> searched;  // the slots whose masks are searched
    uint32_t power_after;
    std::vector<uint32_t> damaged;
  };
  const Case cases[] = {
      {1, {1, 3}, 0, {}},
      {2, {1, 3, 5, 6}, kPower, {5, 6}},
      {0, {1, 3, 5, 6}, kPower, {5, 6}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "action_request " << c.kind);
    kit::reset();
    stand_in_callees({{5, {108}}, {6, {108}}});
    // Slot 1 shows another image, with the empty row.
    kit::stand_in(get_image_number_start).args(1).answers([](const kit::Call& call) {
      return call.args[0] == 0 ? kHeroImage : call.args[0] == 1 ? kEnemyImage + 1 : kEnemyImage;
    });
    sword_world();
    world::image_mask(kEnemySet, kEnemyImage + 1, {.body = empty_row5});
    for (uint32_t s : {1u, 3u, 5u, 6u}) enemy_at(s, kTouchX, kTouchY);
    // Its mask starts at cell 105, far beyond the sword's last cell 75. Slot 2 is missing from the
    // expected lists because reach is tested before the image is asked for.
    enemy_at(2, kTouchX + 30, kTouchY);  // out of reach
    slot_active.at(4).set(0);
    item_quantities.at(23).set(1);
    action_request.set(c.kind);
    run();
    std::vector<uint32_t> searched;
    // The image lookups stand for the searched slots here. The hero's own lookup, for slot 0, is
    // left out.
    for (const kit::Call& call : kit::calls_to(get_image_number_start))
      if (call.args[0] != 0) searched.push_back(call.args[0]);
    EXPECT_EQ(searched, c.searched);
    EXPECT_EQ(attack_power.at(0).get(), c.power_after);
    for (uint32_t s = 1; s <= 6; ++s) {
      const bool damaged = std::find(c.damaged.begin(), c.damaged.end(), s) != c.damaged.end();
      EXPECT_EQ(damage_counters.at(s).get(), damaged ? kPower : 0u) << "slot " << s;
    }
  }
}

// ---- the enemies' attacks -----------------------------------------------------------------------

// An enemy at playfield corner (70, 40): its attack from column 5 of row 3, three cells, lies
// at screen cells 35-37 on line 13, over the hero's mask columns 14 and 15 of row 3.
constexpr uint32_t kAttacker = 6;
constexpr int32_t kAttackerX = 70, kAttackerY = 40;
constexpr uint8_t kAttackPoint = 3 * 18 + 5, kAttackLength = 3;
constexpr int32_t kAttackY = 3 + kAttackerY - kScrollY;

// The hero without a live sword, its mask's row 3 holding only `row3`, and the attacker.
void attack_world(const std::string& row3 = "..............#.", uint32_t rope = 0) {
  scroll_x.set(kScrollX);
  scroll_y.set(kScrollY);
  hero_at(kHeroX, kHeroY, 2);
  // The rope state decides whether the attacker's knockback is passed to the hero; 0 lets it
  // through.
  hero_sprite_record.at(0).set(sprite_record::rope_state, rope);
  world::image_mask(0, kHeroImage, {.body = world::mask_rows({"", "", "", row3})});
  world::image_mask(kEnemySet, kEnemyImage,
                    {.body = kFullMask, .weapon_point = kAttackPoint, .weapon_length = kAttackLength});
  for (uint32_t s = 1; s <= 20; ++s) slot_active.at(s).set(0);
  enemy_at(kAttacker, kAttackerX, kAttackerY);
  attack_power.at(kAttacker).set(4);
  // The two counts differ so that a handover shows: 6 on the hero means it was passed on, 2 means
  // his own was kept.
  knockback_count.at(kAttacker).set(6);
  knockback_count.at(0).set(2);
  current_anim.set(0xFFFFFFFF);
}

TEST_F(SpriteCollisionsTest, AnEnemysAttackHurtsAndThrowsTheHero) {
  stand_in_callees();
  attack_world();
  lantern_light_time.set(40);
  run();
  // Both images are known before the search, and the hero is hurt before the effect and the sound.
  EXPECT_EQ(call_names(), (std::vector<std::string>{"get_image_number", "get_image_number", "get_collision_result",
                                                    "hero_hit", "init_hit", "play_sound"}));
  const kit::Call search_call = kit::calls_to(get_collision_result_start).at(0);
  const uint32_t hero_record = cmap_addresses.at(0).get() + 58 * kHeroImage;
  // Attack cells 35-37 against a mask at 21-36: columns 14 and 15 remain, bits 1 and 0, and cell
  // 37 is clipped.
  EXPECT_EQ(search_call.args[0], 1u);  // from cell 35: mask column 14
  EXPECT_EQ(search_call.args[1], 0u);  // past the mask's right end
  EXPECT_EQ(search_call.args[2], hero_record + 2 * 3);
  EXPECT_EQ(search_call.args[3], hero_record + 28 + 2 * 3);
  EXPECT_EQ(search_call.args[4], 0u);  // the enemy stands right of the hero
  EXPECT_EQ(search_call.args[5], 0u);
  const kit::Call hit = kit::calls_to(hero_hit_start).at(0);
  EXPECT_EQ(hit.args, std::vector<uint32_t>{4});
  EXPECT_EQ(hit.return_address, kReturnFromSpriteCollisions);
  EXPECT_EQ(kit::calls_to(init_hit_start).at(0).args,
            (std::vector<uint32_t>{uint32_t(kHeroX + 1 + 14), uint32_t(kAttackY)}));
  EXPECT_EQ(first_args(play_sound_start), std::vector<uint32_t>{10});
  // One touch uses the attack up: the power and the knockback are both taken from the attacker, so
  // the same attack cannot hurt again on a later run.
  EXPECT_EQ(attack_power.at(kAttacker).get(), 0u);
  EXPECT_EQ(knockback_count.at(0).get(), 6);
  EXPECT_EQ(knockback_count.at(kAttacker).get(), 0);
  EXPECT_EQ(lantern_light_time.get(), 40);  // set key 0
}

// The search starts at the hero's side nearer the attacker, and an attacker level with the hero
// counts as on the right. At corner 57 the attack covers columns 1-3 and the body cells are 1 and
// 3, so walking from the left gives 1. At corner 60 it covers columns 4-6 with body cells 4 and 6,
// so walking from the right gives 6.
TEST_F(SpriteCollisionsTest, TheAttacksSearchFollowsTheHerosSideAndFacing) {
  struct Case {
    const char* what;
    int32_t hero_facing;
    int32_t attacker_x;
    std::string row3;
    uint32_t walk, mirror;
    bool hurts;
    uint32_t column;
  };
  const Case cases[] = {
      {"from the right, the rightmost cell first", 2, kAttackerX, ".............##.", 0, 0, true, 14},
      {"the hero facing left sees its mask mirrored", 6, kAttackerX, ".#..............", 0, 1, true, 14},
      {"a row without a body cell there", 2, kAttackerX, "#############...", 0, 0, false, 0},
      // From the left: corner 50 puts the attack on cells 15-17, mask columns -6 to -4.
      {"from the left, out of reach", 2, 50, "################", 0, 0, false, 0},
      // Corner 57: cells 22-24, mask columns 1-3, searched from the left.
      {"from the left, the leftmost cell first", 2, 57, ".#.#............", 1, 0, true, 1},
      // Corner 60, level with the hero: cells 25-27, mask columns 4-6, searched from the right.
      {"level with the hero, the rightmost cell first", 2, 60, "....#.#.........", 0, 0, true, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_callees();
    attack_world(c.row3);
    // Placed again after attack_world, which sets facing 2. hero_at keeps the image corner, so
    // only the mirror changes.
    hero_at(kHeroX, kHeroY, c.hero_facing);
    enemy_at(kAttacker, c.attacker_x, kAttackerY);
    run();
    const auto searches = kit::calls_to(get_collision_result_start);
    if (c.attacker_x == 50) {
      EXPECT_TRUE(searches.empty());
    } else {
      ASSERT_EQ(searches.size(), 1u);
      EXPECT_EQ(searches[0].args[4], c.walk);
      EXPECT_EQ(searches[0].args[5], c.mirror);
    }
    EXPECT_EQ(kit::call_count(hero_hit_start), c.hurts ? 1 : 0);
    EXPECT_EQ(attack_power.at(kAttacker).get(), c.hurts ? 0u : 4u);
    if (c.hurts) {
      EXPECT_EQ(kit::calls_to(init_hit_start).at(0).args,
                (std::vector<uint32_t>{uint32_t(kHeroX + 1) + c.column, uint32_t(kAttackY)}));
    }
  }
}

// On the rope the hero keeps his own knockback count of 2, yet the attacker's is still cleared and
// the damage and the sound follow as usual.
TEST_F(SpriteCollisionsTest, OnTheRopeTheHeroIsHurtButNotThrown) {
  for (uint32_t rope : {1u, 3u}) {
    SCOPED_TRACE(rope);
    kit::reset();
    stand_in_callees();
    attack_world("..............#.", rope);
    run();
    EXPECT_EQ(kit::call_count(hero_hit_start), 1);
    EXPECT_EQ(knockback_count.at(0).get(), 2);
    EXPECT_EQ(knockback_count.at(kAttacker).get(), 0);
    EXPECT_EQ(first_args(play_sound_start), std::vector<uint32_t>{10});
  }
}

// The light is capped, not set: 40 and 33 drop to 32, while 32 and 5 stay. Set key 0x146 has 70 as
// its low byte, so that case fails if only a byte of the key is compared.
TEST_F(SpriteCollisionsTest, ALanternThiefCutsTheLightTo32) {
  struct Case {
    uint32_t set_key;
    int32_t before, after;
  } cases[] = {{70, 40, 32}, {70, 33, 32}, {70, 32, 32}, {70, 5, 5}, {69, 40, 40}, {0x146, 40, 40}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "set key " << c.set_key << ", light " << c.before);
    kit::reset();
    stand_in_callees();
    attack_world();
    Record{sprite_records.at(kAttacker).get()}.set(sprite_record::set_key, c.set_key);
    lantern_light_time.set(uint32_t(c.before));
    run();
    EXPECT_EQ(lantern_light_time.get(), c.after);
  }
}

// hero_hit as far as the invincibility switch goes: the bypass, else the damage counted.
uint32_t switched_hero_hit(uint32_t entry) {
  // Returns the entry to continue at. The bypass supplies it when it applies; otherwise the
  // argument is read and counted first, and the return address is popped afterwards.
  uint32_t next;
  if (hero_hit_bypass(entry, &next)) return next;
  damage_counters.at(0).set(damage_counters.at(0).get() + entry_arg(0));
  return pop_long();
}

TEST_F(SpriteCollisionsTest, WithInvincibilityTheHeroTakesNoDamageButTheRestFollows) {
  for (int32_t invincible : {0, 1}) {
    SCOPED_TRACE(invincible);
    kit::reset();
    stand_in_callees();
    attack_world();
    // Registered after stand_in_callees so that it replaces the hero_hit set there. Damage is
    // therefore checked through the hero's counter, 4 from the attacker's power or 0.
    register_entry(hero_hit_start, switched_hero_hit);
    set_invincible(invincible);
    Record{sprite_records.at(kAttacker).get()}.set(sprite_record::set_key, 70);
    lantern_light_time.set(40);
    run();
    set_invincible(0);
    EXPECT_EQ(damage_counters.at(0).get(), invincible ? 0u : 4u);
    EXPECT_EQ(kit::call_count(init_hit_start), 1);
    EXPECT_EQ(attack_power.at(kAttacker).get(), 0u);
    EXPECT_EQ(knockback_count.at(0).get(), 6);
    EXPECT_EQ(knockback_count.at(kAttacker).get(), 0);
    EXPECT_EQ(first_args(play_sound_start), std::vector<uint32_t>{10});
    EXPECT_EQ(lantern_light_time.get(), 32);
  }
}

TEST_F(SpriteCollisionsTest, AnAttackWithoutAWeaponOrOffTheMaskIsNoTouch) {
  struct Case {
    const char* what;
    uint8_t length;
    int32_t y;  // the attacker's corner
  } cases[] = {
      {"no weapon in the image", 0, kAttackerY},
      {"one line below the hero's mask", kAttackLength, kAttackerY + 11},
      {"one line above the hero's mask", kAttackLength, kAttackerY - 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_callees();
    attack_world("################");
    world::image_mask(kEnemySet, kEnemyImage, {.body = kFullMask, .weapon_point = kAttackPoint, .weapon_length = c.length});
    enemy_at(kAttacker, kAttackerX, c.y);
    run();
    EXPECT_EQ(kit::call_count(get_collision_result_start), 0);
    EXPECT_EQ(attack_power.at(kAttacker).get(), 4u);
    EXPECT_EQ(knockback_count.at(0).get(), 2);
  }
}

TEST_F(SpriteCollisionsTest, ASlotIsHurtByTheSwordBeforeItsAttackIsTested) {
  // One enemy both in the sword's reach and attacking the hero.
  stand_in_callees({{kAttacker, {116}}});
  sword_world();
  world::image_mask(kEnemySet, kEnemyImage, {.body = kFullMask, .weapon_point = 5 * 18 + 0, .weapon_length = 1});
  world::image_mask(0, kHeroImage, {.body = kFullMask, .weapon_point = kSwordPoint, .weapon_length = kSwordLength});
  enemy_at(kAttacker, kTouchX, kTouchY);
  attack_power.at(kAttacker).set(1);
  item_quantities.at(25).set(1);
  run();
  // The hero's image is looked up once for the whole run, the enemy's once for each of the two
  // tests. Being hurt does not cancel the slot's own attack.
  EXPECT_EQ(call_names(),
            (std::vector<std::string>{"get_image_number", "get_image_number", "get_collision_result",
                                      "check_vulnerablility", "start_anim", "init_hit", "play_sound",
                                      "get_image_number", "get_collision_result", "hero_hit", "init_hit",
                                      "play_sound"}));
  EXPECT_EQ(first_args(play_sound_start), (std::vector<uint32_t>{1, 10}));
  EXPECT_EQ(damage_counters.at(kAttacker).get(), kPower);
}

TEST_F(SpriteCollisionsTest, AStraightAndAYieldingRunAgree) {
  // The whole setup is inside the lambda so that it is part of what is replayed. Slot 3 is hurt by
  // the sword; slot 9 glances off it, then hits the hero from cells 71-72 and cuts the light from
  // 50 to 32, so one run passes through all these branches.
  kit::replay([] {
    stand_in_callees({{3, {116}}});
    sword_world();
    item_quantities.at(25).set(1);
    enemy_at(3, kTouchX, kTouchY);
    enemy_at(9, kTouchX - 3, kTouchY);
    attack_power.at(9).set(2);
    world::image_mask(kEnemySet, kEnemyImage, {.body = kFullMask, .weapon_point = 5 * 18 + 0, .weapon_length = 2});
    Record{sprite_records.at(9).get()}.set(sprite_record::set_key, 70);
    lantern_light_time.set(50);
    kit::call(check_sprite_collisions_start);
  });
}

}  // namespace
