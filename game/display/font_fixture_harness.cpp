// The three-glyph test font: patterns that mix transparent runs of several lengths, opaque
// pixels of varied (unused) values, and rows that start and end either way.
#include "game/display/font_fixture.h"

#include <vector>

#include "runtime/core/memory.h"

namespace font_fixture {
namespace {

constexpr uint32_t kWidthsAt = 192, kRunsAt = 384;

struct Glyph {
  char code;
  uint32_t width;
  bool (*covers)(uint32_t column, uint32_t row);
};
const Glyph kGlyphs[] = {
    // 'A': a frame with a bar, open at the top corners.
    {'A', 7,
     [](uint32_t c, uint32_t r) {
       if (r < 4 || r > 22) return false;
       if (r == 4) return c >= 2 && c <= 4;
       return c == 0 || c == 6 || r == 13;
     }},
    // 'b': a stem and a bowl, with a one-pixel gap inside.
    {'b', 5,
     [](uint32_t c, uint32_t r) {
       if (r < 3 || r > 22) return false;
       if (c == 0) return true;
       return (r == 12 || r == 22) || (c == 4 && r > 12);
     }},
    // 'i': a dot and a stem, the narrowest glyph.
    {'i', 2, [](uint32_t c, uint32_t r) { return (r == 6 && c == 0) || (r >= 10 && r <= 22); }},
};

const Glyph* glyph_of(char code) {
  for (const Glyph& g : kGlyphs)
    if (g.code == code) return &g;
  return nullptr;
}

// The run bytes of one glyph: transparent runs of up to 127 pixels, one byte per opaque pixel.
std::vector<uint8_t> runs_of(const Glyph& g) {
  std::vector<uint8_t> out;
  for (uint32_t r = 0; r < kRows; ++r) {
    uint32_t c = 0;
    while (c < g.width) {
      if (g.covers(c, r)) {
        out.push_back(uint8_t((c * 13 + r * 7) & 0x7F));  // any value: the routine chooses
        ++c;
      } else {
        uint32_t n = 0;
        while (c + n < g.width && !g.covers(c + n, r) && n < 127) ++n;
        out.push_back(uint8_t(0x80 | n));
        c += n;
      }
    }
  }
  return out;
}

}  // namespace

uint32_t put(uint32_t data) {
  for (uint32_t i = 0; i < kCodes; ++i) {
    write16(data + 2 * i, 0);
    write16(data + kWidthsAt + 2 * i, 0);
  }
  uint32_t offset = 0;
  for (const Glyph& g : kGlyphs) {
    const uint32_t index = uint32_t(g.code) - 32;
    const std::vector<uint8_t> runs = runs_of(g);
    write16(data + 2 * index, offset);
    write16(data + kWidthsAt + 2 * index, g.width);
    for (uint32_t i = 0; i < runs.size(); ++i) write8(data + kRunsAt + offset + i, runs[i]);
    offset += uint32_t(runs.size());
  }
  return data;
}

uint32_t width(char code) {
  const Glyph* g = glyph_of(code);
  return g ? g->width : 0;
}

bool opaque(char code, uint32_t column, uint32_t row) {
  const Glyph* g = glyph_of(code);
  return g && column < g->width && row < kRows && g->covers(column, row);
}

uint32_t free_run_offset() {
  uint32_t offset = 0;
  for (const Glyph& g : kGlyphs) offset += uint32_t(runs_of(g).size());
  return offset;
}

}  // namespace font_fixture
