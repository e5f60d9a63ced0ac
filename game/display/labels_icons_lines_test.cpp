// Place labels on the world map, icon blocks and lines.
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "game/testkit/kit.h"

namespace {

// Checks three kinds of drawing by examining memory around the target too, so writes outside the
// wanted bytes fail. The label tests save a map rectangle while drawing over it, then restore it
// and expect the old map. The icon tests place a block by pixel position and compare its decoding
// with that of a slot image. The line tests turn the nonzero bytes of the buffer into a set of
// points and compare it with a listed one.
constexpr uint32_t kMapLine = 704, kMapLines = 100;
constexpr uint32_t kRow = 416, kLines = 240;
using Bytes = std::vector<uint8_t>;
using Points = std::set<std::pair<uint32_t, uint32_t>>;  // (x, y)

Bytes bytes_at(uint32_t address, uint32_t n) {
  Bytes v(n);
  mem_copy_out(v.data(), address, n);
  return v;
}
void pattern(uint32_t address, uint32_t n, uint8_t seed) {
  // The i / 13 term keeps the pattern from repeating every 256 bytes: i * 7 alone is 0 again in
  // the low byte at i = 256, while 256 / 13 adds 19.
  for (uint32_t i = 0; i < n; ++i) write8(address + i, uint8_t(seed + i * 7 + i / 13));
}

class Labels : public kit::Test {
 protected:
  void SetUp() override {
    kit::Test::SetUp();
    map_ = plane_b_buffer.get();
    label_ = plane_b_buffer2.get();
    save_ = label_ + 0x4000;
    pattern(map_, kMapLine * kMapLines, 1);
    pattern(label_, 0x1000, 0x80);
    mem_fill(save_, 0xEE, 0x1000);
  }
  // The label routines change D0, D1, A0 and A1 only.
  void call(uint32_t entry, std::initializer_list<uint32_t> args) { kit::call(entry, args); }
  uint32_t map_ = 0, label_ = 0, save_ = 0;
};

TEST_F(Labels, SaveThenRestoreLeavesTheMapAsItWas) {
  struct Case {
    uint32_t x, y, width, rows;
  };
  // Widths are multiples of 4 because the routines copy longs: 52 is 13 of them. The third case is
  // a single long, and the last ends at column 600 + 104 = 704, the very end of a map line.
  const Case cases[] = {{8, 2, 8, 2}, {100, 10, 52, 17}, {0, 0, 4, 1}, {600, 40, 104, 30}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The third case saves 4 bytes after the second saved 884, so without a refill the byte
    // checked past its end would be old map data.
    mem_fill(save_, 0xEE, 0x1000);
    const Bytes before = bytes_at(map_, kMapLine * kMapLines);
    const uint32_t m = map_ + c.y * kMapLine + c.x;
    call(save_label_area_start, {label_, m, save_, c.width, c.rows});
    // The label covers the rectangle, the save area holds what was there, row by row.
    const Bytes after = bytes_at(map_, kMapLine * kMapLines);
    for (uint32_t i = 0; i < after.size(); ++i) {
      const uint32_t row = i / kMapLine, col = i % kMapLine;
      const bool inside = row >= c.y && row < c.y + c.rows && col >= c.x && col < c.x + c.width;
      if (inside) {
        // Label and save area are packed, with no step between rows: at width 8 the second row
        // starts at k = 8.
        const uint32_t k = (row - c.y) * c.width + (col - c.x);
        ASSERT_EQ(after[i], read8(label_ + k)) << "map byte " << i;
        ASSERT_EQ(read8(save_ + k), before[i]) << "save byte " << k;
      } else {
        ASSERT_EQ(after[i], before[i]) << "map byte " << i << " outside the label";
      }
    }
    EXPECT_EQ(read8(save_ + c.width * c.rows), 0xEEu) << "nothing saved past the rectangle";
    call(restore_label_area_start, {m, save_, c.width, c.rows});
    EXPECT_EQ(bytes_at(map_, kMapLine * kMapLines), before);
  }
}

TEST_F(Labels, ALabelOfWidthEightAndTwoRowsTouchesSixteenBytes) {
  const Bytes before = bytes_at(map_, kMapLine * kMapLines);
  const uint32_t at = 3 * kMapLine + 20;  // M, as an offset into the map
  call(save_label_area_start, {label_, map_ + at, save_, 8, 2});
  const Bytes after = bytes_at(map_, kMapLine * kMapLines);
  for (uint32_t i = 0; i < after.size(); ++i) {
    // The two rows are 704 bytes apart on the map but 8 apart in the label, so M + 704 gets label
    // byte 8.
    const bool first = i >= at && i < at + 8, second = i >= at + 704 && i < at + 712;
    if (first || second)
      EXPECT_EQ(after[i], read8(label_ + (first ? i - at : 8 + i - at - 704))) << "M + " << i - at;
    else
      ASSERT_EQ(after[i], before[i]) << "map byte " << i;
  }
}

TEST_F(Labels, LabelsAreTheSameWithYields) {
  kit::replay([] {
    const uint32_t map = plane_b_buffer.get(), label = plane_b_buffer2.get();
    pattern(map, kMapLine * kMapLines, 3);
    pattern(label, 0x1000, 9);
    kit::call(save_label_area_start, {label, map + 704 * 5 + 16, label + 0x4000, 40, 20});
    kit::call(restore_label_area_start, {map + 704 * 5 + 16, label + 0x4000, 40, 20});
  });
}

// ---- icon blocks ----------------------------------------------------------------------------

using Icons = kit::Test;

TEST_F(Icons, AnIconLandsAtItsPixelPosition) {
  const uint32_t buffer = plane_a_buffer0.get(), image = plane_b_buffer2.get();
  mem_fill(buffer, 0xEE, kRow * kLines);
  // A row covers 72 columns: the pixel 0x42 after its 0x00 count byte, then 0xC7 skips 71. The 55
  // rows that follow are a single skip of 72, 0xC8.
  Bytes img = {0x00, 0x42, 0xC7};
  for (int r = 1; r < 56; ++r) img.push_back(0xC8);
  kit::put_bytes(image, img);
  kit::call(draw_icon_block_start, {buffer, 28, 182, image});
  EXPECT_EQ(read8(buffer + 75740), 0x42u);
  int changed = 0;
  for (uint32_t a = buffer; a < buffer + kRow * kLines; ++a) changed += read8(a) != 0xEE;
  EXPECT_EQ(changed, 1);
  // y's low word only.
  kit::call(draw_icon_block_start, {buffer, 29, 0x10000 + 182, image});
  // 182 * 416 + 29 = 75741. x is one more than in the first call, so that call can't have written
  // this byte.
  EXPECT_EQ(read8(buffer + 75741), 0x42u);
}

TEST_F(Icons, AnIconDecodesAsASlotImageDoes) {
  const uint32_t image = plane_b_buffer2.get();
  Bytes img;
  for (uint32_t r = 0; r < 56; ++r) {
    // The skips before and after the three pixels add up to 69, so the row stays 72 wide whatever
    // shift r % 9 gives; at 0 it opens with a skip of zero length.
    const Bytes row = {uint8_t(0x80 + r % 9), 0x02, uint8_t(r), 0, 0xFF, uint8_t(0x80 + 69 - r % 9)};
    img.insert(img.end(), row.begin(), row.end());
  }
  kit::put_bytes(image, img);
  const uint32_t a = plane_a_buffer0.get(), b = plane_a_buffer0.get() + 0xC000;
  mem_fill(a, 0xEE, 0xC000);
  mem_fill(b, 0xEE, 0xC000);
  cpu.a[0] = 0x0A0A0A0A;
  cpu.a[1] = 0x0A1A1A1A;
  kit::call(draw_icon_block_start, {a, 24, 8, image});
  EXPECT_EQ(cpu.a[0], 0x0A0A0A0Au);
  EXPECT_EQ(cpu.a[1], 0x0A1A1A1Au);
  // Slot positions count in steps of 4 pixels: 6 and 2 match the icon's x 24 and y 8.
  slot_x.at(2).set(6);
  slot_y.at(2).set(2);
  slot_image_pointer.at(2).set(image);
  kit::call(draw_slot_image_start, {b, 2, 416});
  EXPECT_EQ(bytes_at(a, 0xC000), bytes_at(b, 0xC000));
}

// ---- lines ----------------------------------------------------------------------------------

class Lines : public kit::Test {
 protected:
  void SetUp() override {
    kit::Test::SetUp();
    buffer_ = plane_a_buffer0.get();
    draw_buffer.set(buffer_);
    // drawn() takes 0 for an untouched byte, so the lines it reads back need a nonzero colour.
    mem_fill(buffer_, 0, kRow * kLines);
  }
  Points drawn(uint8_t colour) const {
    Points p;
    for (uint32_t i = 0; i < kRow * kLines; ++i) {
      const uint32_t v = read8(buffer_ + i);
      if (v == 0) continue;
      EXPECT_EQ(v, colour);
      p.insert({i % kRow, i / kRow});
    }
    return p;
  }
  uint32_t buffer_ = 0;
};

// Both ends are included and must be in rising order, or the set is empty; the leftward and upward
// cases therefore pass swapped ends.
Points run(uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
  Points p;
  for (uint32_t y = y0; y <= y1; ++y)
    for (uint32_t x = x0; x <= x1; ++x) p.insert({x, y});
  return p;
}
Points diagonal(uint32_t n) {
  Points p;
  for (uint32_t i = 0; i < n; ++i) p.insert({i, i});
  return p;
}

TEST_F(Lines, LinesWriteTheirPixels) {
  struct Case {
    const char* what;
    uint32_t x0, y0, x1, y1;
    Points pixels;
  };
  // For 10 by 4 the slope is 64 * 10 / 4 = 160 and the accumulator gains 64 a pixel: at 192 after
  // the third it steps a row and keeps 32, so x 3 has y 1. It starts at 0 from either end, so the
  // line drawn back covers different points. For 66 by 65, 4224 / 65 truncates to 64, a row step
  // follows each pixel, and the 67th pixel lands at y 66.
  const Case cases[] = {
      {"left to right", 53, 21, 326, 21, run(53, 21, 326, 21)},
      {"right to left", 326, 21, 53, 21, run(53, 21, 326, 21)},
      {"one pixel", 5, 5, 5, 5, {{5, 5}}},
      {"down", 7, 30, 7, 100, run(7, 30, 7, 100)},
      {"up", 7, 100, 7, 30, run(7, 30, 7, 100)},
      {"the diagonal", 0, 0, 4, 4, diagonal(5)},
      {"a shallow slope", 0, 0, 10, 4,
       {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {5, 2}, {6, 2}, {7, 2}, {8, 3}, {9, 3}, {10, 4}}},
      {"a shallow slope drawn back", 10, 4, 0, 0,
       {{10, 4}, {9, 4}, {8, 4}, {7, 3}, {6, 3}, {5, 2}, {4, 2}, {3, 2}, {2, 1}, {1, 1}, {0, 0}}},
      {"a steep slope", 0, 0, 4, 10,
       {{0, 0}, {0, 1}, {0, 2}, {1, 3}, {1, 4}, {2, 5}, {2, 6}, {2, 7}, {3, 8}, {3, 9}, {4, 10}}},
      {"66 by 65 overshoots to (66, 66)", 0, 0, 66, 65, diagonal(67)},
      {"100 by 99 overshoots to (100, 100)", 0, 0, 100, 99, diagonal(101)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mem_fill(buffer_, 0, kRow * kLines);
    cpu.a[0] = 0x0A0A0A0A;
    cpu.a[1] = 0x0A1A1A1A;
    kit::call(draw_line_start, {c.x0, c.y0, c.x1, c.y1, 0x1214});
    EXPECT_EQ(drawn(0x14), c.pixels);
    EXPECT_EQ(cpu.a[0], 0x0A0A0A0Au);
    EXPECT_EQ(cpu.a[1], 0x0A1A1A1Au);
    EXPECT_EQ(draw_buffer.get(), buffer_);
  }
}

TEST_F(Lines, LinesAreTheSameWithYields) {
  kit::replay([] {
    draw_buffer.set(plane_a_buffer0.get());
    // Both pixel loops run: the first and last lines are sloped, one wide and one steep, and the
    // middle two are straight, leftward and upward.
    kit::call(draw_line_start, {10, 200, 300, 20, 3});
    kit::call(draw_line_start, {300, 10, 10, 10, 4});
    kit::call(draw_line_start, {5, 230, 5, 1, 5});
    kit::call(draw_line_start, {400, 0, 390, 239, 6});
  });
}

}  // namespace
