// Text read back from a picture with the font the game was given (whole_game_run.h).
#include <optional>
#include <utility>

#include "game/flow/whole_game_run.h"

namespace whole_game {

namespace {

constexpr uint32_t kCodes = 96, kStride = 416;
constexpr uint8_t kTextColour = 7;  // what font_draw writes for an opaque byte

struct Glyph {
  uint32_t width = 0, lead = 0;           // lead: the empty columns it starts with
  std::vector<std::vector<bool>> covers;  // [row][column]
};

uint32_t font_rows() { return font_record.at(0).get(font_record_fields::font_height); }

uint32_t width_of(uint32_t index) { return read16(font_record.at(0).get(font_record_fields::font_widths) + 2 * index); }

// A glyph decoded from its runs as the font data code them; none when a run crosses the end of
// a row (the data would not be the font's coding).
std::optional<Glyph> glyph(uint32_t index) {
  const Record font = font_record.at(0);
  Glyph g;
  g.width = width_of(index);
  uint32_t src = font.get(font_record_fields::font_glyphs) + read16(font.get(font_record_fields::font_offsets) + 2 * index);
  for (uint32_t r = 0; r < font_rows(); ++r) {
    std::vector<bool> row;
    while (row.size() < g.width) {
      const uint8_t b = uint8_t(read8(src++));
      const size_t n = b & 0x80 ? b & 0x7F : 1;
      if (n == 0 || row.size() + n > g.width) return std::nullopt;
      row.insert(row.end(), n, !(b & 0x80));
    }
    g.covers.push_back(row);
  }
  for (g.lead = 0; g.lead < g.width; ++g.lead) {
    bool empty = true;
    for (const std::vector<bool>& row : g.covers) empty = empty && !row[g.lead];
    if (!empty) break;
  }
  return g;
}

}  // namespace

GlyphsSeen text_layout(int32_t x, const std::string& text) {
  GlyphsSeen out;
  for (const char c : text) {
    const uint32_t w = width_of(uint32_t(uint8_t(c)) - 32);
    if (w == 0) continue;
    out.push_back({x, c});
    x += int32_t(w) + 1;
  }
  return out;
}

int32_t text_width(const std::string& text) {
  int32_t w = 0;
  for (const char c : text) w += int32_t(width_of(uint32_t(uint8_t(c)) - 32)) + 1;
  return w;
}

GlyphsSeen glyphs_at(uint32_t picture, int32_t left, int32_t right, int32_t y, uint8_t background) {
  const uint32_t rows = font_rows();
  auto at = [&](int32_t x, uint32_t r) { return uint8_t(read8(picture + (uint32_t(y) + r) * kStride + uint32_t(x))); };
  auto blank = [&](int32_t x) {
    for (uint32_t r = 0; r < rows; ++r)
      if (at(x, r) != background) return false;
    return true;
  };
  std::vector<std::pair<char, Glyph>> font;
  for (uint32_t i = 0; i < kCodes; ++i)
    if (width_of(i) != 0)
      if (std::optional<Glyph> g = glyph(i)) font.emplace_back(char(32 + i), *g);
  auto drawn_at = [&](int32_t x, const Glyph& g) {
    if (x < left || x + int32_t(g.width) >= right) return false;
    for (uint32_t r = 0; r < rows; ++r) {
      for (uint32_t c = 0; c < g.width; ++c)
        if (at(x + int32_t(c), r) != (g.covers[r][c] ? kTextColour : background)) return false;
    }
    return blank(x + int32_t(g.width));
  };
  GlyphsSeen out;
  for (int32_t x = left; x < right;) {
    if (blank(x)) {
      ++x;
      continue;
    }
    GlyphSeen seen{x, '?'};
    int32_t next = x + 1;
    for (const auto& [code, g] : font)
      if (drawn_at(x - int32_t(g.lead), g)) {
        seen = {x - int32_t(g.lead), code};
        next = seen.x + int32_t(g.width) + 1;
        break;
      }
    out.push_back(seen);
    x = next;
  }
  return out;
}

}  // namespace whole_game
