// The pixels of a plane-A page around the signs' panels: marked before a sign is drawn or
// wiped, then read back, so a test sees the rectangle the built box really drew.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <vector>

#include "game/testkit/kit.h"

namespace panel {

constexpr uint32_t kLine = 416;
constexpr uint8_t kMark = 0xEE;

struct Rect {
  uint32_t left, top, right, bottom;  // corners included
  bool operator==(const Rect&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Rect& r) {
  return os << "(" << r.left << ", " << r.top << ")-(" << r.right << ", " << r.bottom << ")";
}
// Wide enough for every sign's panel.
constexpr Rect kAround{96, 76, 310, 160};

inline uint32_t address(uint32_t page, uint32_t x, uint32_t y) { return page + y * kLine + x; }
inline uint32_t pixel(uint32_t page, uint32_t x, uint32_t y) { return read8(address(page, x, y)); }

inline void mark(uint32_t page) {
  for (uint32_t y = kAround.top; y <= kAround.bottom; ++y)
    for (uint32_t x = kAround.left; x <= kAround.right; ++x) write8(address(page, x, y), kMark);
}

// The bounds of every pixel around that is no longer the mark.
inline Rect painted(uint32_t page) {
  Rect r{~0u, ~0u, 0, 0};
  for (uint32_t y = kAround.top; y <= kAround.bottom; ++y)
    for (uint32_t x = kAround.left; x <= kAround.right; ++x)
      if (pixel(page, x, y) != kMark) {
        r.left = std::min(r.left, x), r.right = std::max(r.right, x);
        r.top = std::min(r.top, y), r.bottom = std::max(r.bottom, y);
      }
  return r;
}

inline std::vector<uint8_t> copy(uint32_t page) {
  std::vector<uint8_t> out;
  for (uint32_t y = kAround.top; y <= kAround.bottom; ++y)
    for (uint32_t x = kAround.left; x <= kAround.right; ++x) out.push_back(uint8_t(pixel(page, x, y)));
  return out;
}

// Every pixel of `wiped` is 0 and every other pixel around is as it was in `before`.
inline void expect_wiped(uint32_t page, const std::vector<uint8_t>& before, Rect wiped) {
  int wrong = 0;
  size_t i = 0;
  for (uint32_t y = kAround.top; y <= kAround.bottom; ++y)
    for (uint32_t x = kAround.left; x <= kAround.right; ++x, ++i) {
      const bool inside = x >= wiped.left && x <= wiped.right && y >= wiped.top && y <= wiped.bottom;
      const uint32_t want = inside ? 0 : before[i];
      if (pixel(page, x, y) != want && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << pixel(page, x, y) << ", not " << want;
    }
  EXPECT_EQ(wrong, 0);
}

}  // namespace panel
