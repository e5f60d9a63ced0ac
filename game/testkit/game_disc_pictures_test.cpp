// The scenario disc's menu graphics: every icon and frame tile a 72 x 56 image of the coding
// draw_icon_block reads, the font in its glyphs' coding, each whole within its own bytes; and
// drawn where the subscreen and the menu put them, lowest of all, nothing lands past the page.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/display/font_fixture.h"
#include "game/testkit/game_disc_pictures.h"
#include "game/testkit/kit.h"
#include "game/testkit/picture_decoding.h"
#include "runtime/cdrtos/os_memory.h"

namespace {

namespace disc = kit::game_disc;
namespace mg = menu_graphics_layout;
using DiscPictures = kit::Test;

uint32_t long_at(const std::vector<uint8_t>& b, uint32_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}
uint32_t word_at(const std::vector<uint8_t>& b, uint32_t at) { return uint32_t(b[at]) << 8 | b[at + 1]; }

// The 48 icons: the item icons up to the frame tiles' block, the tiles up to the font. Each
// decodes to 56 rows of 72 pixels within its bytes, opaque just where its mark is.
TEST_F(DiscPictures, EveryIconDecodesWithinItsOwnBytes) {
  const std::vector<uint8_t> g = disc::menu_graphics();
  const struct {
    uint32_t block, end;
    disc::Mark (*mark)(uint32_t);
  } blocks[] = {{mg::item_icons, mg::frame_icons, disc::icon_mark}, {mg::frame_icons, mg::font, disc::tile_mark}};
  for (const auto& bl : blocks) {
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < icon_block::entries; ++i)
      starts.push_back(bl.block + icon_block::data + long_at(g, bl.block + icon_block::entry_offset(i).offset));
    const std::vector<uint32_t> ends = pictures::ends_of(starts, bl.end);
    for (uint32_t i = 0; i < icon_block::entries; ++i) {
      SCOPED_TRACE("block " + std::to_string(bl.block) + " icon " + std::to_string(i));
      ASSERT_LT(starts[i], ends[i]) << "its own bytes";
      const pictures::Decoded d = pictures::image({g.begin() + starts[i], g.begin() + ends[i]});
      ASSERT_TRUE(d.ok) << d.fault;
      const disc::Mark m = bl.mark(i);
      uint32_t wrong = 0;
      for (uint32_t y = 0; y < d.rows; ++y)
        for (uint32_t x = 0; x < d.width; ++x) {
          const bool in = x >= m.left && x < m.left + m.width && y >= m.top && y < m.top + m.height;
          wrong += d.pixel(x, y) != (in ? int(m.colour) : -1);
        }
      EXPECT_EQ(wrong, 0u) << "opaque on its mark alone";
    }
  }
}

// The font's glyphs: 27 rows of each glyph's width, within the bytes up to the next glyph (the
// last up to the save area), covering what the font has them cover.
TEST_F(DiscPictures, TheFontDecodesWithinItsOwnBytes) {
  const std::vector<uint8_t> g = disc::menu_graphics();
  constexpr uint32_t kWidths = 192, kRuns = 384;
  const uint32_t runs = mg::font + kRuns;
  std::vector<uint32_t> codes, starts;
  for (uint32_t i = 0; i < font_fixture::kCodes; ++i)
    if (word_at(g, mg::font + kWidths + 2 * i) != 0) {
      codes.push_back(i);
      starts.push_back(runs + word_at(g, mg::font + 2 * i));
    }
  ASSERT_EQ(codes.size(), 3u) << "A, b and i";
  const std::vector<uint32_t> ends = pictures::ends_of(starts, mg::save_area);
  for (size_t k = 0; k < codes.size(); ++k) {
    const char code = char(32 + codes[k]);
    SCOPED_TRACE(std::string(1, code));
    const uint32_t width = word_at(g, mg::font + kWidths + 2 * codes[k]);
    EXPECT_EQ(width, font_fixture::width(code));
    const pictures::Decoded d =
        pictures::glyph({g.begin() + starts[k], g.begin() + ends[k]}, width, font_fixture::kRows);
    ASSERT_TRUE(d.ok) << d.fault;
    for (uint32_t y = 0; y < d.rows; ++y)
      for (uint32_t x = 0; x < width; ++x)
        EXPECT_EQ(d.pixel(x, y) >= 0, font_fixture::opaque(code, x, y)) << x << "," << y;
  }
}

// Drawing does not clip: the frame tiles at the lowest cells the subscreen (its bottom row at
// line 221, its sides down to 220) and the menu (212, and 205) give them, the sword and the
// shield where the subscreen puts them, and the item icons at the lowest and rightmost place
// an item picture has (281, 201), drawn into a page with a guard area after it: each shows its
// mark where it was put, and the guard stays as it was.
TEST_F(DiscPictures, TheLowestTilesLeaveTheGuardBelowThePageUntouched) {
  const std::vector<uint8_t> g = disc::menu_graphics();
  const uint32_t graphics = alloc_os_memory(uint32_t(g.size()));
  for (uint32_t k = 0; k < g.size(); ++k) write8(graphics + k, g[k]);
  kit::call(load_menu_icons_start, {graphics});
  constexpr uint32_t kPage = 240 * 416, kGuard = 56 * 416, kGuardByte = 0xEE;
  const uint32_t page = alloc_os_memory(kPage + kGuard);
  for (uint32_t k = 0; k < kGuard; ++k) write8(page + kPage + k, kGuardByte);
  struct Case {
    bool tile;
    uint32_t number, x, y;
  };
  std::vector<Case> cases = {{true, 3, 24, 221}, {true, 4, 128, 221}, {true, 5, 124, 221},
                             {true, 3, 50, 212}, {true, 4, 330, 212}, {true, 5, 326, 212},
                             {true, 14, 278, 97}, {true, 15, 278, 97}, {true, 16, 278, 97},
                             {true, 17, 278, 126}, {true, 18, 278, 126}};
  for (uint32_t t = 6; t <= 9; ++t) cases.insert(cases.end(), {{true, t, 24, 220}, {true, t, 50, 205}});
  for (uint32_t t = 10; t <= 13; ++t) cases.insert(cases.end(), {{true, t, 124, 220}, {true, t, 326, 205}});
  for (uint32_t i = 0; i < icon_block::entries; ++i) cases.push_back({false, i, 281, 201});
  for (const Case& c : cases) {
    SCOPED_TRACE((c.tile ? "tile " : "icon ") + std::to_string(c.number) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    for (uint32_t k = 0; k < kPage; ++k) write8(page + k, 0);
    if (c.tile) kit::call(draw_edge_start, {c.number, c.x, c.y, page});
    else kit::call(draw_icon_block_start, {page, c.x, c.y, item_icon_table.at(c.number).get()});
    uint32_t guard_changed = 0;
    for (uint32_t k = 0; k < kGuard; ++k) guard_changed += read8(page + kPage + k) != kGuardByte;
    EXPECT_EQ(guard_changed, 0u);
    const disc::Mark m = c.tile ? disc::tile_mark(c.number) : disc::icon_mark(c.number);
    uint32_t shown = 0, written = 0;
    for (uint32_t k = 0; k < kPage; ++k) written += read8(page + k) != 0;
    for (uint32_t y = 0; y < m.height; ++y)
      for (uint32_t x = 0; x < m.width; ++x)
        shown += read8(page + (c.y + m.top + y) * 416 + c.x + m.left + x) == m.colour;
    EXPECT_EQ(shown, m.width * m.height) << "its mark where it was put";
    EXPECT_EQ(written, shown) << "and nothing else";
  }
}

}  // namespace
