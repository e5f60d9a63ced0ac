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

// ---- TEMPORARY stand-in for the shared test world, until it is merged -----------------------
namespace world {
struct Glyph {
  char symbol;
  uint8_t code;
};
inline void map(std::initializer_list<std::string> rows, std::initializer_list<Glyph> extra = {}) {
  static const Glyph legend[] = {{'.', 0},  {'#', 57}, {'=', 1},  {'-', 28}, {'_', 3},  {'L', 74}, {'5', 5},
                                 {'8', 8},  {'n', 14}, {'t', 31}, {'H', 48}, {'|', 25}, {'/', 37}, {'\\', 86},
                                 {'E', 12}, {'a', 53}, {'b', 93}, {'c', 20}, {'R', 82}, {'D', 77}};
  for (uint32_t i = 0; i < 18432; ++i) write8(collision_map.get() + i, 0);
  uint32_t width = 0, y = 0;
  for (const std::string& r : rows) {
    width = uint32_t(r.size());
    for (uint32_t x = 0; x < width; ++x) {
      int code = -1;
      for (const Glyph& g : extra)
        if (g.symbol == r[x]) code = g.code;
      for (const Glyph& g : legend)
        if (code < 0 && g.symbol == r[x]) code = g.code;
      EXPECT_GE(code, 0) << r[x];
      write8(collision_map.get() + y * width + x, uint32_t(code));
    }
    ++y;
  }
  map_row_width.set(width);
  map_rows.set(y);
}
inline void place_hero(int32_t x, int32_t y, int32_t facing = 2) {
  const Record p = hero_position_record.at(0);
  p.set(position_record::x, uint32_t(x));
  p.set(position_record::y, uint32_t(y));
  p.set(position_record::screen_x, uint32_t(x - int32_t(scroll_x.get())));
  p.set(position_record::screen_y, uint32_t(y - int32_t(scroll_y.get())));
  hero_sprite_record.at(0).set(sprite_record::facing, uint32_t(facing));
  slot_x.at(0).set(uint32_t(x - int32_t(scroll_x.get()) - (facing == 6 ? 9 : 8)));
  slot_y.at(0).set(uint32_t(y - int32_t(scroll_y.get()) - 14));
  slot_active.at(0).set(1);
}
struct Enemy {
  uint8_t move_type = 1;
  int32_t x = 0, y = 0;
  int32_t facing = 2;
};
inline void place_enemy(uint32_t slot, const Enemy& e) {
  const Record s{sprite_records.at(slot).get()}, p{position_records.at(slot).get()};
  for (uint32_t i = 0; i < 48; ++i) write8(s.address + i, 0);
  for (uint32_t i = 0; i < 16; ++i) write8(p.address + i, 0);
  s.set(sprite_record::facing, uint32_t(e.facing));
  s.set(sprite_record::move_type, e.move_type);
  s.set(sprite_record::image_changed, 1);
  p.set(position_record::x, uint32_t(e.x));
  p.set(position_record::y, uint32_t(e.y));
  slot_x.at(slot).set(uint32_t(e.x - (e.facing == 6 ? 9 : 8)));
  slot_y.at(slot).set(uint32_t(e.y - 14));
  slot_active.at(slot).set(1);
}
// TEMPORARY: the hero's setter until its own routine is merged.
inline void stand_in_setters() {
  kit::stand_in(set_tovi_position_start).args(1).answers([](const kit::Call& c) {
    const Record p = hero_position_record.at(0);
    p.set(position_record::x, p.get(position_record::x) + c.args[0]);
    p.set(position_record::screen_x, p.get(position_record::screen_x) + c.args[0]);
    slot_x.at(0).set(slot_x.at(0).get() + c.args[0]);
    hero_sprite_record.at(0).set(sprite_record::moved, 1);
    return 0u;
  });
}
}  // namespace world
// ---- end of the temporary stand-in ----------------------------------------------------------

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

}  // namespace hero_test
