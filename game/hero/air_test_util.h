// The jump and climb tests: the hero on an open map of the shared test world, blocks placed
// one by one, and the hero's place read back in one piece.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <ostream>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace air_test {

// Screen and playfield positions differ in every test.
inline constexpr int32_t kScrollX = 10, kScrollY = 5;

inline Record hero() { return hero_sprite_record.at(0); }
inline Record hero_pos() { return hero_position_record.at(0); }
inline Record stick() { return stick_record.at(0); }

struct Block {
  int32_t x, y;
  uint8_t code;
};

// An open map of width x height with the blocks given, the module's data, and the hero
// started by the real init_tovi at (x, y) against the test scroll.
inline void open_world(int32_t width, int32_t height, std::initializer_list<Block> blocks, int32_t x, int32_t y) {
  world::map({std::string(size_t(width), '.')});
  map_row_width.set(uint32_t(width));
  map_rows.set(uint32_t(height));
  for (const Block& b : blocks) world::set_block(b.x, b.y, b.code);
  world::module_data();
  scroll_x.set(uint32_t(kScrollX));
  scroll_y.set(uint32_t(kScrollY));
  world::start_hero(x, y);
}

// Where the hero stands and where its image is.
struct Spot {
  int32_t x, y, screen_x, screen_y, image_x, image_y;
  bool operator==(const Spot&) const = default;
};
inline Spot spot() {
  return {hero_pos().get(position_record::x),        hero_pos().get(position_record::y),
          hero_pos().get(position_record::screen_x), hero_pos().get(position_record::screen_y),
          slot_x.at(0).get(),                        slot_y.at(0).get()};
}
// The spot moved by dx, dy, the image placed by the facing it ends with.
inline Spot spot_at(int32_t x, int32_t y, int32_t facing) {
  const int32_t sx = x - kScrollX, sy = y - kScrollY;
  return {x, y, sx, sy, sx - (facing == 6 ? 9 : 8), sy - 14};
}
inline std::ostream& operator<<(std::ostream& os, const Spot& s) {
  return os << "(" << s.x << ", " << s.y << ") screen (" << s.screen_x << ", " << s.screen_y << ") image ("
            << s.image_x << ", " << s.image_y << ")";
}

// The code of the hero's current action.
inline uint32_t action() { return hero_action_table.at(slot_action_index.at(0).get()).get(action_record::action_code); }
// The hero's action made current by its code, as go_find_hero_action would.
inline void set_action(uint32_t code) {
  for (uint32_t i = 0; i < 15; ++i)
    if (hero_action_table.at(i).get(action_record::action_code) == code) slot_action_index.at(0).set(i);
}

}  // namespace air_test
