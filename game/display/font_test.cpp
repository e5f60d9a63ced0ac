// The bitmap font with the three-glyph fixture: drawing, colouring, erasing and measuring.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/display/font_fixture.h"
#include "game/testkit/kit.h"

namespace {

// Draws strings into a work buffer with the game's font routines and compares the 416 by 80
// picture byte for byte with one built from the fixture's own pixel test, so stray writes fail as
// well as missing ones. SetUp puts the font, records it with load_font and fills the picture with
// a background before a test draws. The string lives just past the font data, in one area that
// each text() call overwrites. Other tests cover measuring, a run longer than its row, and replay.
constexpr uint32_t kStride = 416, kLines = 80;
constexpr uint8_t kBackground = 0x55;
constexpr uint32_t kKeptBuffer = 0x00ABCDE0;  // draw_buffer as a caller left it

class Font : public kit::Test {
 protected:
  void SetUp() override {
    kit::Test::SetUp();
    data_ = plane_b_buffer2.get();
    text_ = data_ + font_fixture::kSize;
    buffer_ = plane_a_buffer0.get();
    kit::call(load_font_start, {font_fixture::put(data_)});
    mem_fill(buffer_, kBackground, kStride * kLines);
    draw_buffer.set(kKeptBuffer);
  }
  uint32_t text(const std::string& s) {
    kit::put_string(text_, s);
    return text_;
  }
  uint32_t pixel(uint32_t x, uint32_t y) const { return read8(buffer_ + y * kStride + x); }
  std::vector<uint8_t> picture() const {
    std::vector<uint8_t> v(kStride * kLines);
    mem_copy_out(v.data(), buffer_, v.size());
    return v;
  }
  // The picture the string should give: `value` on the opaque pixels of its glyphs.
  std::vector<uint8_t> expected(uint32_t x, uint32_t y, const std::string& s, uint8_t value) const {
    std::vector<uint8_t> v(kStride * kLines, kBackground);
    for (char c : s) {
      // Skipped characters take no gap either: in "A~b" at x 10, A fills columns 10 to 16 and b
      // starts at 18, just as in "Ab". The cast keeps 0xC8 at 200 where char is signed.
      if (uint8_t(c) < 32 || uint8_t(c) > 127 || font_fixture::width(c) == 0) continue;
      for (uint32_t r = 0; r < font_fixture::kRows; ++r)
        for (uint32_t col = 0; col < font_fixture::width(c); ++col)
          if (font_fixture::opaque(c, col, r)) v[(y + r) * kStride + x + col] = value;
      x += font_fixture::width(c) + 1;
    }
    return v;
  }
  // A hand-written routine keeps A0 and A1 too.
  uint32_t call_keeping_a0_a1(uint32_t entry, std::initializer_list<uint32_t> args) {
    cpu.a[0] = 0x0A0A0A0A;
    cpu.a[1] = 0x0A1A1A1A;
    const uint32_t d0 = kit::call(entry, args);
    EXPECT_EQ(cpu.a[0], 0x0A0A0A0Au);
    EXPECT_EQ(cpu.a[1], 0x0A1A1A1Au);
    return d0;
  }

  uint32_t data_ = 0, text_ = 0, buffer_ = 0;
};

TEST_F(Font, LoadFontRecordsTheData) {
  const Record font = font_record.at(0);
  EXPECT_EQ(font.get(font_record_fields::font_height), 27u);
  EXPECT_EQ(font.get(font_record_fields::font_stride), 416u);
  EXPECT_EQ(font.get(font_record_fields::font_offsets), data_);
  // The offsets take 192 bytes, 96 codes from 32 to 127 at two bytes each, and the widths as many
  // again, so the glyph runs start at 384.
  EXPECT_EQ(font.get(font_record_fields::font_widths), data_ + 192);
  EXPECT_EQ(font.get(font_record_fields::font_glyphs), data_ + 384);
}

TEST_F(Font, TheThreeDrawingRoutinesColourExactlyTheGlyphs) {
  struct Case {
    const char* what;
    uint32_t routine;
    std::string s;
    uint32_t y;
    std::vector<uint32_t> extra;  // the colour argument
    uint8_t value;
    uint32_t y_drawn;
  };
  // 65556 is 65536 + 20, so its low word draws at row 20, and colour 0x1234 leaves 0x34. The last
  // literal is split because "\xC8b" would be read as one hex escape.
  const Case cases[] = {
      {"font_draw of A", font_draw_start, "A", 20, {}, 7, 20},
      {"two glyphs a gap apart", font_draw_start, "Ab", 20, {}, 7, 20},
      {"a width-0 character neither draws nor moves", font_draw_start, "A~b", 20, {}, 7, 20},
      {"three glyphs", font_draw_start, "biA", 40, {}, 7, 40},
      {"y taken modulo 65,536", font_draw_start, "Ai", 65556, {}, 7, 20},
      {"color_font_draw uses the colour's low byte", color_font_draw_start, "Abi", 20, {0x1234}, 0x34, 20},
      {"font_erase writes 12", font_erase_start, "bA", 20, {}, 12, 20},
      {"codes outside the font are skipped", font_draw_start, "A\x0A\xC8" "b", 20, {}, 7, 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mem_fill(buffer_, kBackground, kStride * kLines);
    std::vector<uint32_t> args = {10, c.y, text(c.s), buffer_};
    for (uint32_t e : c.extra) args.push_back(e);
    // kit::call takes a braced list, so the vector is unpacked by length: five arguments when a
    // colour is given, else four.
    if (args.size() == 4)
      kit::call(c.routine, {args[0], args[1], args[2], args[3]});
    else
      kit::call(c.routine, {args[0], args[1], args[2], args[3], args[4]});
    EXPECT_EQ(picture(), expected(10, c.y_drawn, c.s, c.value));
    EXPECT_EQ(draw_buffer.get(), kKeptBuffer);
  }
}

TEST_F(Font, EraseCoversExactlyWhatDrawWrote) {
  kit::call(font_draw_start, {30, 10, text("bAib"), buffer_});
  const std::vector<uint8_t> drawn = picture();
  kit::call(font_erase_start, {30, 10, text("bAib"), buffer_});
  const std::vector<uint8_t> erased = picture();
  int written = 0;
  for (size_t i = 0; i < drawn.size(); ++i) {
    EXPECT_EQ(erased[i], drawn[i] == 7 ? 12 : kBackground) << "byte " << i;
    written += drawn[i] == 7;
  }
  // Without this the loop would also pass if neither routine wrote anything.
  EXPECT_GT(written, 0);
}

TEST_F(Font, TheRenderersDrawIntoDrawBufferAndKeepTheirRegisters) {
  // These routines take no buffer argument and draw where draw_buffer points.
  draw_buffer.set(buffer_);
  call_keeping_a0_a1(font_draw_glyphs_start, {10, 20, text("Ab")});
  EXPECT_EQ(picture(), expected(10, 20, "Ab", 7));
  // No refill between the calls: the same string at the same place covers the same pixels, so 7
  // becomes 0x99 and then 12.
  call_keeping_a0_a1(color_font_draw_glyphs_start, {10, 20, text("Ab"), 0x99});
  EXPECT_EQ(picture(), expected(10, 20, "Ab", 0x99));
  call_keeping_a0_a1(font_erase_glyphs_start, {10, 20, text("Ab")});
  EXPECT_EQ(picture(), expected(10, 20, "Ab", 12));
  EXPECT_EQ(draw_buffer.get(), buffer_);
}

TEST_F(Font, StringWidthCountsAGapPerCharacter) {
  const uint32_t a = font_fixture::width('A'), b = font_fixture::width('b');
  struct Case {
    std::string s;
    uint32_t width;
  };
  // With A 7 wide and b 5, "Ab" measures 8 + 6 = 14, the gap after the last glyph included.
  const Case cases[] = {
      {"", 0},
      {"A", a + 1},
      {"Ab", a + 1 + b + 1},
      {"~", 1},                      // width 0 still counts its gap
      {"A\x0A\xC8" "b", a + 1 + b + 1},  // codes outside the font count nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s);
    EXPECT_EQ(call_keeping_a0_a1(font_string_width_start, {text(c.s)}), c.width);
  }
}

TEST_F(Font, ARunCrossingItsRowsEndEndsTheRow) {
  // Code '!' as a glyph of width 3 whose every row is one pixel and then a skip of 10.
  const uint32_t offset = font_fixture::free_run_offset();
  write16(data_ + 2 * ('!' - 32), offset);
  write16(data_ + 192 + 2 * ('!' - 32), 3);
  for (uint32_t r = 0; r < font_fixture::kRows; ++r) {
    write8(data_ + 384 + offset + 2 * r, 0x00);
    // 0x8A skips 10 where 2 columns are left. The excess must not carry into the next row, which
    // has its own two bytes.
    write8(data_ + 384 + offset + 2 * r + 1, 0x8A);
  }
  kit::call(font_draw_start, {10, 20, text("!A"), buffer_});
  // A starts at 10 + 3 + 1 = 14: the gap follows the stated width, not the length of the skip.
  std::vector<uint8_t> want = expected(14, 20, "A", 7);
  for (uint32_t r = 0; r < font_fixture::kRows; ++r) want[(20 + r) * kStride + 10] = 7;
  EXPECT_EQ(picture(), want);
}

TEST_F(Font, DrawingIsTheSameWithYields) {
  kit::replay([] {
    const uint32_t data = plane_b_buffer2.get(), t = data + font_fixture::kSize;
    kit::call(load_font_start, {font_fixture::put(data)});
    kit::put_string(t, "bAi~A");
    kit::call(font_draw_start, {3, 5, t, plane_a_buffer0.get()});
    kit::call(color_font_draw_start, {3, 40, t, plane_a_buffer0.get(), 9});
    kit::call(font_erase_start, {3, 5, t, plane_a_buffer0.get()});
    kit::call(font_string_width_start, {t});
  });
}

}  // namespace
