/*
 * Runs one step of a path rider near the hero and checks whether, and how far, the hero is carried
 * along. A case draws a short track, sets the rider up through ride(), places the hero and takes a
 * snapshot of his map, screen and image positions. After the single move_type_5 call the snapshot,
 * shifted by the case's figures, must equal a fresh one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/rider_fixture.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using RiderCarryingTest = kit::Test;
using namespace rider_fixture;
namespace spr = sprite_record;

constexpr uint32_t kSlot = 4;
constexpr int32_t kScroll = 5;
// As a decimal this is 119, a value ground() can also give; the two cases that expect a block get
// 139 and 143, so a missed write still shows.
constexpr uint32_t kUntouched = 0x77;

Record hero() { return hero_position_record.at(0); }
Record hero_sprite() { return hero_sprite_record.at(0); }

struct HeroPlace {
  int32_t x, y, screen_x, screen_y, slot_x, slot_y, facing;
  bool operator==(const HeroPlace&) const = default;
};
// Lets gtest print both places readably when the comparison fails.
std::ostream& operator<<(std::ostream& o, const HeroPlace& h) {
  return o << "x " << h.x << " y " << h.y << " screen " << h.screen_x << "," << h.screen_y << " slot " << h.slot_x
           << "," << h.slot_y << " facing " << h.facing;
}
HeroPlace hero_place() {
  return {hero().get(position_record::x),        hero().get(position_record::y),
          hero().get(position_record::screen_x), hero().get(position_record::screen_y),
          int32_t(slot_x.at(0).get()),           int32_t(slot_y.at(0).get()),
          hero_sprite().get(spr::facing)};
}

TEST_F(RiderCarryingTest, CarriesTheHeroInItsBox) {
  // The rider at (20, 8) on a 40 x 12 map over the distinct ground; the hero on its path row.
  const struct {
    const char* what;
    int16_t facing, left_turn, right_turn;
    std::vector<Block> track;
    int32_t hero_x;
    bool riding;
    // The hero's move: dx, dy, or after a turn its column, facing and image offset.
    int32_t dx, dy;
    // When set, dx is not used: the hero's column comes from turned_x, wherever he stood before.
    // The rider turns at 20 and steps to 19, so the hero lands on 21; mirrored, 21 gives 19.
    bool turned;
    int32_t turned_x, turned_facing;
    bool code_above;  // the rider's probe found code 12: the hero's +30 gets the block above it
  } cases[] = {
      {"along to the right", 2, 5, 30, {{21, 8, 'a'}}, 14, true, 1, 0, false, 0, 0, false},
      {"along to the left", 6, 5, 30, {{19, 8, 'b'}}, 27, true, -1, 0, false, 0, 0, false},
      {"outside the box nothing moves", 2, 5, 30, {{21, 8, 'a'}}, 10, false, 0, 0, false, 0, 0, false},
      {"up a 12 step, with the block above", 2, 5, 30, {{21, 7, 'E'}}, 20, true, 1, -1, false, 0, 0, true},
      {"down a column", 6, 5, 30, {{19, 9, 'a'}, {19, 10, 'a'}}, 18, true, -1, 2, false, 0, 0, false},
      {"a turn to the left puts it 2 behind", 2, 5, 20, {{19, 8, 'a'}}, 23, true, 0, 0, true, 21, 6, false},
      {"a turn to the right puts it 2 behind", 6, 20, 30, {{21, 8, 'a'}}, 17, true, 0, 0, true, 19, 2, false},
      {"after a turn it still follows dy", 2, 5, 20, {{19, 9, 'E'}}, 12, true, 0, 1, true, 21, 6, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    std::vector<std::string> rows = blank(40, 12);
    rows[8][20] = 'a';
    for (const Block& b : c.track) rows[size_t(b.y)][size_t(b.x)] = b.glyph;
    // The rider's first path covers columns 12 to 23 of row 7 when it faces right, and so hides
    // the 'E' at (21, 7). The step up passes only if those blocks are put back before the rider
    // probes.
    draw(rows, true);
    world::macros({{0x0001, 0x0002, 0xFFFF}});
    boxes();
    ride(kSlot, {.x = 20, .y = 8, .facing = c.facing, .left_turn = c.left_turn, .right_turn = c.right_turn});
    scroll_x.set(uint32_t(kScroll));
    world::place_hero(c.hero_x, 7, 2);
    hero_motion_record.at(0).set(motion_record::block_12, kUntouched);
    const HeroPlace before = hero_place();
    kit::call(move_type_5_start, {kSlot});
    EXPECT_EQ(hero_sprite().get(spr::riding), c.riding ? 1u : 0u);
    EXPECT_EQ(hero_sprite().get(spr::moved), c.riding ? 1u : 0u);
    // Starting from the old place makes the case outside the box demand that nothing changed.
    HeroPlace want = before;
    want.y += c.dy;
    want.screen_y += c.dy;
    want.slot_y += c.dy;
    if (c.turned) {
      want.x = c.turned_x;
      want.screen_x = c.turned_x - kScroll;
      // The image offset depends on the new facing: column 21 less scroll 5 is 16, and facing left
      // gives 7.
      want.slot_x = want.screen_x - (c.turned_facing == 6 ? 9 : 8);
      want.facing = c.turned_facing;
      EXPECT_EQ(sprite(kSlot).get(spr::facing), c.turned_facing);
    } else {
      want.x += c.dx;
      want.screen_x += c.dx;
      want.slot_x += c.dx;
    }
    EXPECT_EQ(hero_place(), want);
    // Read at the rider's new position, for example (21, 6) after the step up: 100 + (21 + 18) =
    // 139.
    EXPECT_EQ(hero_motion_record.at(0).get(motion_record::block_12),
              c.code_above ? ground(x_of(kSlot), y_of(kSlot) - 1) : kUntouched);
  }
}

}  // namespace
