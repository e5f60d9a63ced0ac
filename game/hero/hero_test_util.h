// The hero's motion tests: the hero and an enemy placed on a small collision map, and the
// state of a slot read back in one piece.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace hero_test {

// The scroll the hero's screen position is kept against, so that screen and playfield values
// differ in every test.
inline constexpr int32_t kScrollX = 10, kScrollY = 5;
inline constexpr uint32_t kEnemy = 3;  // the enemy slot the step tests use

// TEMPORARY: the map from ASCII rows until the shared test world's builder is merged.
inline void map(std::initializer_list<const char*> rows) {
  uint32_t width = 0, y = 0;
  for (const char* row : rows) {
    const std::string r = row;
    width = uint32_t(r.size());
    for (uint32_t x = 0; x < width; ++x) {
      uint8_t code = 0;
      switch (r[x]) {
        case '#': code = 57; break;
        case 'H': code = 48; break;
        case 'B': code = 25; break;
        case '=': code = 1; break;
        case '3': code = 3; break;
        case 'u': code = 14; break;
        case 'v': code = 31; break;
        case 'd': code = 8; break;
        case 'b': code = 5; break;
        case '\\': code = 86; break;
        case '/': code = 37; break;
        case 'm': code = 53; break;
        case 'n': code = 93; break;
        case 'o': code = 20; break;
        case 'D': code = 77; break;
        case 'x': code = 12; break;
        case 'k': code = 82; break;
        default: code = 0;
      }
      write8(collision_map.get() + y * width + x, code);
    }
    ++y;
  }
  map_row_width.set(width);
  map_rows.set(y);
}

inline Record pos(uint32_t slot) { return Record{position_records.at(slot).get()}; }
inline Record spr(uint32_t slot) { return Record{sprite_records.at(slot).get()}; }
inline Record probe(uint32_t slot) { return Record{motion_records.at(slot).get()}; }

// A slot standing at (x, y), its image placed as the facing asks; the hero's screen position
// against the test scroll, an enemy's image on the playfield.
inline void place(uint32_t slot, int32_t x, int32_t y, int32_t facing = 2) {
  const int32_t sx = slot == 0 ? x - kScrollX : x, sy = slot == 0 ? y - kScrollY : y;
  pos(slot).set(position_record::x, uint32_t(x));
  pos(slot).set(position_record::y, uint32_t(y));
  pos(slot).set(position_record::screen_x, uint32_t(sx));
  pos(slot).set(position_record::screen_y, uint32_t(sy));
  spr(slot).set(sprite_record::facing, uint32_t(facing));
  slot_x.at(slot).set(uint32_t(sx - (facing == 6 ? 9 : 8)));
  slot_y.at(slot).set(uint32_t(sy - 14));
}
inline void place_hero(int32_t x, int32_t y, int32_t facing = 2) { place(0, x, y, facing); }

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

}  // namespace hero_test
