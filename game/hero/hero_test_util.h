// The hero's motion tests: slots on the shared test world's maps, and the place of a slot read
// back in one piece.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace hero_test {

// The scroll the hero's screen position is kept against, so that screen and playfield values
// differ in every test.
inline constexpr int32_t kScrollX = 10, kScrollY = 5;
inline constexpr uint32_t kEnemy = 3;  // the enemy slot the step tests use

inline Record pos(uint32_t slot) { return Record{position_records.at(slot).get()}; }
inline Record spr(uint32_t slot) { return Record{sprite_records.at(slot).get()}; }
inline Record probe(uint32_t slot) { return Record{motion_records.at(slot).get()}; }
inline Record stick() { return stick_record.at(0); }

// The hero (slot 0, against the test scroll) or an enemy standing at (x, y).
inline void place(uint32_t slot, int32_t x, int32_t y, uint8_t move_type = 1, int32_t facing = 2) {
  scroll_x.set(uint32_t(kScrollX));
  scroll_y.set(uint32_t(kScrollY));
  if (slot == 0) world::place_hero(x, y, facing);
  else world::place_enemy(slot, {.move_type = move_type, .x = x, .y = y, .facing = facing});
}

// Where a slot stands and where its image is, in one piece for comparisons.
struct Spot {
  int32_t x, y, screen_x, screen_y, image_x, image_y;
  bool operator==(const Spot&) const = default;
};
inline Spot spot(uint32_t slot) {
  return {pos(slot).get(position_record::x),        pos(slot).get(position_record::y),
          pos(slot).get(position_record::screen_x), pos(slot).get(position_record::screen_y),
          slot_x.at(slot).get(),                    slot_y.at(slot).get()};
}
inline Spot moved_by(Spot s, int32_t dx, int32_t dy) {
  return {s.x + dx, s.y + dy, s.screen_x + dx, s.screen_y + dy, s.image_x + dx, s.image_y + dy};
}
inline std::ostream& operator<<(std::ostream& os, const Spot& s) {
  return os << "(" << s.x << ", " << s.y << ") screen (" << s.screen_x << ", " << s.screen_y << ") image ("
            << s.image_x << ", " << s.image_y << ")";
}

inline Record hero() { return hero_sprite_record.at(0); }
inline Record hero_pos() { return hero_position_record.at(0); }

// A block of a test's map.
struct Block {
  int32_t x, y;
  uint8_t code;
};
// An open map of width x height with the blocks given, the module's data, and the hero
// started by the real init_tovi at (x, y) against the test scroll.
inline void open_world(int32_t width, int32_t height, std::initializer_list<Block> blocks, int32_t x, int32_t y) {
  world::map({std::string(size_t(width), '.')});
  map_rows.set(uint32_t(height));
  for (const Block& b : blocks) world::set_block(b.x, b.y, b.code);
  world::module_data();
  scroll_x.set(uint32_t(kScrollX));
  scroll_y.set(uint32_t(kScrollY));
  world::start_hero(x, y);
}
// The hero's spot at (x, y), its image placed by the facing.
inline Spot spot_at(int32_t x, int32_t y, int32_t facing) {
  const int32_t sx = x - kScrollX, sy = y - kScrollY;
  return {x, y, sx, sy, sx - (facing == 6 ? 9 : 8), sy - 14};
}

// The code of the hero's current action, and an action made current by its code.
inline uint32_t action() { return hero_action_table.at(slot_action_index.at(0).get()).get(action_record::action_code); }
inline void set_action(uint32_t code) {
  for (uint32_t i = 15; i-- > 0;)
    if (hero_action_table.at(i).get(action_record::action_code) == code) slot_action_index.at(0).set(i);
}

}  // namespace hero_test
