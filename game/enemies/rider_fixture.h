// The path riders' tests' world: maps of any height drawn by the world's legend over a ground
// of distinct codes, riders set up by the game's own init_type_5, and the map compared byte
// for byte.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace rider_fixture {
namespace def5 = enemy_definition::type_5;

inline Record sprite(uint32_t slot) { return {sprite_records.at(slot).get()}; }
inline Record position(uint32_t slot) { return {position_records.at(slot).get()}; }
inline Record motion(uint32_t slot) { return {motion_records.at(slot).get()}; }
inline int32_t x_of(uint32_t slot) { return position(slot).get(position_record::x); }
inline int32_t y_of(uint32_t slot) { return position(slot).get(position_record::y); }

// A ground code of its own for every open block: none of them a code a rider follows or lays.
inline uint8_t ground(int32_t x, int32_t y) { return uint8_t(100 + (x + 3 * y) % 100); }

// Rows of equal width, row 0 first, by the world's legend; '.' is open (0), or the distinct
// ground when `distinct` is set.
inline void draw(const std::vector<std::string>& rows, bool distinct = false) {
  const int32_t width = int32_t(rows.at(0).size()), height = int32_t(rows.size());
  world::open_map(uint32_t(width), uint32_t(height));
  for (int32_t y = 0; y < height; ++y) {
    ASSERT_EQ(int32_t(rows[size_t(y)].size()), width) << "row " << y;
    for (int32_t x = 0; x < width; ++x) {
      const char c = rows[size_t(y)][size_t(x)];
      if (c == '.') {
        if (distinct) world::set_block(x, y, ground(x, y));
        continue;
      }
      bool found = false;
      for (const world::Glyph& g : world::legend())
        if (g.symbol == c) {
          world::set_block(x, y, g.code);
          found = true;
        }
      ASSERT_TRUE(found) << "no glyph " << c;
    }
  }
}
// An empty map of width x height, every row '.'.
inline std::vector<std::string> blank(int32_t width, int32_t height) {
  return std::vector<std::string>(size_t(height), std::string(size_t(width), '.'));
}
// One block of a map drawn by a test.
struct Block {
  int32_t x, y;
  char glyph;
};

// Row y from x0 to x1 (both included) of one glyph.
inline void run(std::vector<std::string>& rows, int32_t y, int32_t x0, int32_t x1, char c) {
  for (int32_t x = x0; x <= x1; ++x) rows[size_t(y)][size_t(x)] = c;
}

inline std::vector<uint8_t> map_bytes() {
  std::vector<uint8_t> out;
  const int32_t w = int32_t(map_row_width.get()), h = int32_t(map_rows.get());
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) out.push_back(uint8_t(world::block(x, y)));
  return out;
}
// The map as it stood, with 12 blocks of code 3 from (first, row).
inline std::vector<uint8_t> with_path(std::vector<uint8_t> map, int32_t first, int32_t row) {
  const int32_t w = int32_t(map_row_width.get());
  for (int32_t x = first; x < first + 12; ++x) map[size_t(row * w + x)] = 3;
  return map;
}

// A rider as its definition gives it; the set-up takes it from there.
struct Rider {
  int32_t x = 0, y = 0;
  int16_t facing = 2;
  int16_t left_turn = 0, right_turn = 0;
  uint8_t delay = 1;
  uint8_t default_macro = 1;
  uint8_t chance_macro = 0, chance_delay = 1, chance_passes = 1, macro_chance = 0, chance_interval = 0;
  uint8_t block_93_macro = 0, block_93_passes = 1;
};

// The riders' boxes: the 12 blocks of the path, in the row above the rider, for a hero facing
// right (one column further right than its x, as check_riding_box sees it).
inline void boxes() { world::riding_boxes({-2, 5, 9, 6}, {-8, 5, 3, 6}); }

// Slot `slot` as the enemy set-up leaves a rider: placed, defined and through init_type_5,
// which lays its first path. Needs the macros in place.
inline Record ride(uint32_t slot, const Rider& r) {
  world::sprite_set(0, 7);
  world::place_enemy(slot, {.move_type = 5, .x = r.x, .y = r.y, .facing = r.facing, .delay = r.delay});
  const Record d = world::define_enemy(slot, {.type = 5, .set_key = 7, .x = int16_t(r.x), .y = int16_t(r.y), .delay = r.delay});
  d.set(def5::facing, uint32_t(r.facing));
  d.set(def5::left_turn_x, uint32_t(r.left_turn));
  d.set(def5::right_turn_x, uint32_t(r.right_turn));
  d.set(def5::default_macro, r.default_macro);
  d.set(def5::chance_macro, r.chance_macro);
  d.set(def5::chance_macro_delay, r.chance_delay);
  d.set(def5::chance_macro_passes, r.chance_passes);
  d.set(def5::macro_chance, r.macro_chance);
  d.set(def5::chance_interval, r.chance_interval);
  d.set(def5::block_93_macro, r.block_93_macro);
  d.set(def5::block_93_macro_passes, r.block_93_passes);
  d.set(def5::delay, r.delay);
  kit::call(init_type_5_start, {slot, d.address});
  return d;
}

}  // namespace rider_fixture
