// A small font in the shape of the game's font data, for tests of the font routines and of
// the menus that draw with them: three glyphs, 'A', 'b' and 'i', of 27 rows each; every other
// code of 32-127 has width 0.
//
//   uint32_t data = font_fixture::put(address);   // offsets, widths at +192, runs at +384
//   kit::call(load_font_start, {data});
//   font_fixture::opaque('A', column, row)         // what the glyph covers
#pragma once
#include <cstdint>

namespace font_fixture {

inline constexpr uint32_t kRows = 27;
inline constexpr uint32_t kCodes = 96;  // 32-127
inline constexpr uint32_t kSize = 4096;  // bytes put() writes, at most

// Writes the font data at `data` and returns `data`.
uint32_t put(uint32_t data);
// A glyph's width (0 for codes without a glyph).
uint32_t width(char code);
// True where the glyph covers column `column` (0 .. width - 1) of row `row` (0 .. 26).
bool opaque(char code, uint32_t column, uint32_t row);
// Where the run data of a code's glyph begin, relative to the run data (for tests that put a
// glyph of their own after the three: free_run_offset() is the first unused offset).
uint32_t free_run_offset();

}  // namespace font_fixture
