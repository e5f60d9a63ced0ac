// The pictures the scenario disc gives the game's drawing routines, as the game has them once
// a place is loaded: each decodes whole within its own bytes in the coding its routine reads.
// And the title menu as the field shows it: every option of its first page where the menu's
// drawing puts it, the last ones too.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "game/display/font_fixture.h"
#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"
#include "game/testkit/picture_decoding.h"
#include "runtime/media/video_state.h"

namespace {

using namespace whole_game;
using WholeGamePictures = kit::Test;
namespace mg = menu_graphics_layout;

constexpr uint32_t kHeroImageArea = 24576, kToolImageryArea = 11264;

// The item icons and the frame tiles from their tables, within their blocks of the menu
// graphics: 72 x 56 run-length images.
void expect_icons() {
  const uint32_t g = initial_data_area.get();
  const struct {
    uint32_t table, from, to;
  } blocks[] = {{item_icon_table.address(), g + mg::item_icons, g + mg::frame_icons},
                {edge_tile_table.address(), g + mg::frame_icons, g + mg::font}};
  for (const auto& [table, from, to] : blocks) {
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < icon_block::entries; ++i) starts.push_back(read32(table + 4 * i));
    const std::vector<uint32_t> ends = pictures::ends_of(starts, to);
    for (uint32_t i = 0; i < icon_block::entries; ++i) {
      SCOPED_TRACE("icon " + std::to_string(i) + " of the block at +" + std::to_string(from - g));
      ASSERT_GE(starts[i], from + icon_block::data);
      ASSERT_LT(starts[i], to);
      const pictures::Decoded d = pictures::image(pictures::bytes(starts[i], ends[i]));
      EXPECT_TRUE(d.ok) << d.fault;
    }
  }
}

// The font from its record: every glyph 27 rows of its width, up to the next glyph (the last
// up to the icon save area after the font).
void expect_font() {
  const Record f = font_record.at(0);
  const uint32_t offsets = f.get(font_record_fields::font_offsets), widths = f.get(font_record_fields::font_widths),
                 glyphs = f.get(font_record_fields::font_glyphs), rows = f.get(font_record_fields::font_height);
  std::vector<uint32_t> codes, starts;
  for (uint32_t i = 0; i < font_fixture::kCodes; ++i)
    if (read16(widths + 2 * i) != 0) {
      codes.push_back(i);
      starts.push_back(glyphs + read16(offsets + 2 * i));
    }
  EXPECT_FALSE(codes.empty());
  const std::vector<uint32_t> ends = pictures::ends_of(starts, initial_data_area.get() + mg::save_area);
  for (size_t k = 0; k < codes.size(); ++k) {
    SCOPED_TRACE("glyph of code " + std::to_string(32 + codes[k]));
    const uint32_t width = read16(widths + 2 * codes[k]);
    const pictures::Decoded d = pictures::glyph(pictures::bytes(starts[k], ends[k]), width, rows);
    EXPECT_TRUE(d.ok) << d.fault;
  }
}

// The hero's images (slot images) by their offsets from the data at +108 of the hero's area.
void expect_hero_images() {
  const uint32_t area = hero_image_area.get(), data = area + hero_image_layout::data;
  std::vector<uint32_t> starts;
  for (uint32_t n = 0; n < hero_image_layout::images; ++n)
    starts.push_back(data + uint32_t(Record{area}.get(hero_image_layout::image_offset(n))));
  const std::vector<uint32_t> ends = pictures::ends_of(starts, area + kHeroImageArea);
  for (uint32_t n = 0; n < hero_image_layout::images; ++n) {
    SCOPED_TRACE("hero image " + std::to_string(n));
    ASSERT_GE(starts[n], data);
    ASSERT_LT(starts[n], area + kHeroImageArea);
    const pictures::Decoded d = pictures::image(pictures::bytes(starts[n], ends[n]));
    EXPECT_TRUE(d.ok) << d.fault;
  }
}

// The tools' pictures are 68000 routines in the tool imagery's code: each starts there and,
// called as draw_tools calls it (x, y in pixels, the page, the line table), returns having
// drawn nothing outside the tool's 16 x 16 area.
void expect_tool_pictures() {
  const uint32_t block = playfield_picture_area.get(), code = block + loaded_block::data;
  const uint32_t page = plane_a_memory.get() + 32, lines = line_offset_table.get();
  constexpr uint32_t kX = 100, kY = 100;
  for (uint32_t k = 0; k < tool_image_routines.count; ++k) {
    SCOPED_TRACE("tool picture " + std::to_string(k));
    const uint32_t routine = tool_image_routines.at(k).get();
    ASSERT_GE(routine, code);
    ASSERT_LT(routine, block + kToolImageryArea);
    const std::vector<uint8_t> before = pictures::bytes(page, page + 240 * 416);
    kit::call(routine, {kX, kY, page, lines});
    uint32_t outside = 0;
    for (uint32_t y = 0; y < 240; ++y)
      for (uint32_t x = 0; x < 416 - 32; ++x) {
        const bool in = x >= kX && x < kX + 16 && y >= kY && y < kY + 16;
        outside += !in && read8(page + y * 416 + x) != before[y * 416 + x];
      }
    EXPECT_EQ(outside, 0u);
  }
}

TEST_F(WholeGamePictures, EveryPictureDecodesWithinItsOwnBytes) {
  expect_whole(run_game_until(update_tools_start), update_tools_start);
  expect_icons();
  expect_font();
  expect_hero_images();
  expect_tool_pictures();
}

// ---- the title menu --------------------------------------------------------------------------

// The title menu once it is down, as the field shows it: every display row of the panel shows
// its line of the menu's buffer (one colour for each byte), and each option of the first page
// stands at the option column's x and its row, 21 lines apart from line 81, its glyphs in the
// option colours over the background.
struct MenuSeen {
  bool taken = false;
  uint32_t mismatches = 0;
  std::vector<uint32_t> glyph_pixels, wrong_pixels;  // by option
  uint32_t option_x = 0, options = 0;
  bool operator==(const MenuSeen&) const = default;
};
MenuSeen menu_seen;

// The option's text as the menu shows it (the new game's text first while no game is on).
std::string option_text(uint32_t i) {
  const uint32_t at = mmenu_request.get() == 0 && i == 0 ? mmenu_new_game_text.get() : mmenu_option_texts.at(i).get();
  std::string t;
  for (uint32_t a = at; read8(a) != 0; ++a) t.push_back(char(read8(a)));
  return t;
}
uint32_t text_width(const std::string& t) {
  uint32_t w = 0;
  for (char c : t) w += font_fixture::width(c) + 1;
  return w;
}

void look_at_menu() {
  MenuSeen& m = menu_seen;
  m.taken = true;
  const std::vector<uint32_t> f = disc::field_now();
  const uint32_t buffer = plane_a_buffer0.get();
  // The panel's lines that the field's rows reach.
  std::map<uint32_t, uint32_t> colour_of;
  auto shown = [&f](uint32_t x, uint32_t y) { return f[size_t(kHeadLines + int32_t(y)) * kFrameWidth + 2 * x]; };
  const uint32_t last = uint32_t(kFrameHeight - kHeadLines);
  // Plane A lets plane B show where its colour is the transparent one: those bytes show no
  // colour of their own.
  auto see_through = [](uint8_t b) {
    return (video.clut[b] & 0xFFFFFF) == (video.plane[0].transparent_colour & 0xFFFFFF);
  };
  for (uint32_t y = 13; y < 223 && y < last; ++y)
    for (uint32_t x = 0; x < 384; ++x) {
      if (see_through(read8(buffer + y * 416 + x))) continue;
      const auto [it, added] = colour_of.emplace(read8(buffer + y * 416 + x), shown(x, y));
      if (!added && it->second != shown(x, y)) ++m.mismatches;
    }
  // The options: the column's x from the widest text, each glyph's opaque pixels in an
  // option colour, its transparent ones the background's.
  m.options = mmenu_option_count.get();
  uint32_t widest = 0;
  for (uint32_t i = 0; i < m.options; ++i) widest = std::max(widest, text_width(option_text(i)));
  m.option_x = 192 - widest / 2;
  // The options as the menu draws them, in turn over the page cleared to line 210, one under
  // the other (a glyph's lower rows reach into the next option's, whose glyphs come after it).
  constexpr uint32_t kBackground = 20, kOption = 79, kHighlight = 82, kCleared = 210;
  const uint32_t h = font_fixture::kRows;
  auto top_of = [h](uint32_t i) { return 2 * h + 27 + (h - 6) * i; };
  std::map<std::pair<uint32_t, uint32_t>, uint32_t> drawn;  // (x, y) -> colour index
  for (uint32_t i = 0; i < m.options; ++i) {
    const uint32_t colour = i == mmenu_option.get() ? kHighlight : kOption;
    uint32_t x = m.option_x;
    for (char c : option_text(i)) {
      for (uint32_t r = 0; r < h; ++r)
        for (uint32_t k = 0; k < font_fixture::width(c); ++k) {
          if (font_fixture::opaque(c, k, r)) drawn[{x + k, top_of(i) + r}] = colour;
          else if (top_of(i) + r <= kCleared) drawn.emplace(std::pair{x + k, top_of(i) + r}, kBackground);
        }
      x += font_fixture::width(c) + 1;
    }
  }
  // Each option's glyphs, pixel by pixel, as the field shows them.
  for (uint32_t i = 0; i < m.options; ++i) {
    uint32_t x = m.option_x, pixels = 0, wrong = 0;
    for (char c : option_text(i)) {
      for (uint32_t r = 0; r < h; ++r)
        for (uint32_t k = 0; k < font_fixture::width(c); ++k) {
          pixels += font_fixture::opaque(c, k, r);
          if (!drawn.count({x + k, top_of(i) + r})) continue;  // the frame under the cleared area
          const uint32_t want = colour_of[drawn[{x + k, top_of(i) + r}]];
          wrong += top_of(i) + r >= last || shown(x + k, top_of(i) + r) != want;
        }
      x += font_fixture::width(c) + 1;
    }
    m.glyph_pixels.push_back(pixels);
    m.wrong_pixels.push_back(wrong);
  }
  // The colours the options use are not the background's.
  if (colour_of[kOption] == colour_of[kBackground] || colour_of[kHighlight] == colour_of[kBackground]) ++m.mismatches;
}

// The title menu is down when its loop lets the buttons settle; the run goes on to the map's
// place.
kit::Outcome through_the_title_menu() {
  menu_seen = MenuSeen{};
  return run_game_until(stop_overworld_music_start, [] {
    kit::spy(debounce_trig_start).copies([](const kit::Call&) {
      if (player.phase == Phase::menu && !menu_seen.taken) look_at_menu();
      return none();
    });
  });
}

void expect_title_menu(const MenuSeen& m) {
  ASSERT_TRUE(m.taken);
  EXPECT_EQ(m.mismatches, 0u) << "each panel row shows its buffer line";
  EXPECT_EQ(m.options, 6u) << "the first page's six options";
  ASSERT_EQ(m.wrong_pixels.size(), m.options);
  for (uint32_t i = 0; i < m.options; ++i) {
    EXPECT_GT(m.glyph_pixels[i], 0u);
    EXPECT_EQ(m.wrong_pixels[i], 0u) << "option " << i << " at x " << m.option_x << ", line " << 81 + 21 * i;
  }
}

TEST_F(WholeGamePictures, TheTitleMenuShowsEachOption) {
  expect_whole(through_the_title_menu(), stop_overworld_music_start);
  expect_title_menu(menu_seen);
}

}  // namespace
