// The scenario disc's menu graphics (game_disc_pictures.h).
#include "game/testkit/game_disc_pictures.h"

#include "game/display/font_fixture.h"
#include "game/records.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/core/memory.h"

namespace kit::game_disc {

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kWidth = 72, kRows = 56;
// Control bytes: a transparent run of n pixels (at most 127), an opaque run of n (at most 128).
constexpr uint8_t clear_run(uint32_t n) { return uint8_t(0x80 + n); }
constexpr uint8_t opaque_run(uint32_t n) { return uint8_t(n - 1); }

// A 72 x 56 image, transparent but for its mark: a row outside the mark is one transparent
// run; a row through it a run up to it, its pixels, a run to the row's end.
Bytes image(const Mark& m) {
  Bytes b;
  for (uint32_t row = 0; row < kRows; ++row) {
    if (row < m.top || row >= m.top + m.height) {
      b.push_back(clear_run(kWidth));
      continue;
    }
    if (m.left > 0) b.push_back(clear_run(m.left));
    b.push_back(opaque_run(m.width));
    b.insert(b.end(), m.width, m.colour);
    if (m.left + m.width < kWidth) b.push_back(clear_run(kWidth - m.left - m.width));
  }
  return b;
}

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int s = 0; s < 4; ++s) b[at + size_t(s)] = uint8_t(v >> (24 - 8 * s));
}

// An icon block at `block`: its 24 images one after the other from its data on.
void icon_block_at(Bytes& g, uint32_t block, Mark (*mark)(uint32_t)) {
  uint32_t at = 0;
  for (uint32_t i = 0; i < icon_block::entries; ++i) {
    put32(g, block + icon_block::entry_offset(i).offset, at);
    const Bytes b = image(mark(i));
    std::copy(b.begin(), b.end(), g.begin() + long(block + icon_block::data + at));
    at += uint32_t(b.size());
  }
}

}  // namespace

Mark icon_mark(uint32_t icon) { return {4, 4, 4 + icon % 16, 8, kIconColour}; }

Mark tile_mark(uint32_t tile) {
  // The menu's and the subscreen's rows of edge pieces are 8 pixels apart, their columns 12 lines.
  constexpr uint32_t kAcross = 8, kDown = 12, kThick = 3;
  if (tile == 1 || tile == 4) return {0, 0, kAcross, kThick, kTileColour};
  if (tile >= 6 && tile <= 13) return {0, 0, kThick, kDown, kTileColour};
  if (tile <= 5) return {0, 0, 4, 4, kTileColour};
  if (tile <= 18) return icon_mark(tile);
  return {0, 0, 1, 1, kTileColour};
}

Bytes menu_graphics() {
  namespace mg = menu_graphics_layout;
  Bytes g(mg::save_area + 64, 0);
  icon_block_at(g, mg::item_icons, icon_mark);
  icon_block_at(g, mg::frame_icons, tile_mark);
  // The font, made where it will not stay, then copied into the graphics.
  const uint32_t scratch = alloc_os_memory(font_fixture::kSize);
  font_fixture::put(scratch);
  for (uint32_t k = 0; k < font_fixture::kSize; ++k) g[mg::font + k] = uint8_t(read8(scratch + k));
  free_os_memory(scratch, font_fixture::kSize);
  return g;
}

}  // namespace kit::game_disc
