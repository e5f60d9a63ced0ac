// Decoders of the codings the game's drawing routines read, written from the codings and not
// from the routines, for tests that check a picture before anything draws it: it must decode
// whole within the bytes that are its own.
//
//   const pictures::Decoded d = pictures::image(bytes);   // a 72 x 56 run-length image
//   EXPECT_TRUE(d.ok) << d.fault;
//   EXPECT_EQ(d.pixel(3, 4), 0x1C);                        // -1 where it is transparent
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/core/memory.h"

namespace pictures {

struct Decoded {
  bool ok = false;
  std::string fault;         // why not, when not
  size_t used = 0;           // the bytes the picture took
  uint32_t width = 0, rows = 0;
  std::vector<int> pixels;   // row by row; -1 transparent, else the pixel byte
  int pixel(uint32_t x, uint32_t y) const { return pixels[size_t(y) * width + x]; }
};

// A slot image, as sprites and icons are coded: 56 rows of runs that cover exactly 72 pixels
// each; a control byte of 0x80 or more skips (c - 0x80) pixels, one below copies the c + 1
// bytes after it.
inline Decoded image(const std::vector<uint8_t>& b) {
  Decoded d;
  d.width = 72;
  d.rows = 56;
  size_t p = 0;
  for (uint32_t row = 0; row < d.rows; ++row) {
    uint32_t count = 0;
    while (count < d.width) {
      if (p >= b.size()) {
        d.fault = "row " + std::to_string(row) + " runs past the picture's bytes";
        return d;
      }
      const uint8_t c = b[p++];
      const uint32_t n = c >= 0x80 ? c - 0x80u : c + 1u;
      if (count + n > d.width) {
        d.fault = "a run crosses the end of row " + std::to_string(row);
        return d;
      }
      if (c < 0x80 && p + n > b.size()) {
        d.fault = "row " + std::to_string(row) + "'s pixels run past the picture's bytes";
        return d;
      }
      for (uint32_t k = 0; k < n; ++k) d.pixels.push_back(c >= 0x80 ? -1 : b[p + k]);
      if (c < 0x80) p += n;
      count += n;
    }
  }
  d.ok = true;
  d.used = p;
  return d;
}

// A glyph of the font: `rows` rows of exactly `width` pixels; a byte with bit 7 set skips
// (byte AND 0x7F) pixels, any other byte is one opaque pixel (its value unused: 1 here).
inline Decoded glyph(const std::vector<uint8_t>& b, uint32_t width, uint32_t rows) {
  Decoded d;
  d.width = width;
  d.rows = rows;
  size_t p = 0;
  for (uint32_t row = 0; row < rows; ++row) {
    uint32_t count = 0;
    while (count < width) {
      if (p >= b.size()) {
        d.fault = "row " + std::to_string(row) + " runs past the glyph's bytes";
        return d;
      }
      const uint8_t c = b[p++];
      const uint32_t n = c & 0x80 ? c & 0x7Fu : 1u;
      if (count + n > width) {
        d.fault = "a run crosses the end of row " + std::to_string(row);
        return d;
      }
      for (uint32_t k = 0; k < n; ++k) d.pixels.push_back(c & 0x80 ? -1 : 1);
      count += n;
    }
  }
  d.ok = true;
  d.used = p;
  return d;
}

// Emulated memory from `from` up to `to`.
inline std::vector<uint8_t> bytes(uint32_t from, uint32_t to) {
  std::vector<uint8_t> b;
  for (uint32_t a = from; a < to; ++a) b.push_back(uint8_t(read8(a)));
  return b;
}

// The pictures' own bytes: picture k from its start up to the next picture's start above it,
// or the end of their area for the last one.
inline std::vector<uint32_t> ends_of(const std::vector<uint32_t>& starts, uint32_t area_end) {
  std::vector<uint32_t> ends;
  for (uint32_t s : starts) {
    uint32_t e = area_end;
    for (uint32_t t : starts)
      if (t > s && t < e) e = t;
    ends.push_back(e);
  }
  return ends;
}

}  // namespace pictures
