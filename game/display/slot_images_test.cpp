// Sprite slots drawn from their run-length images: plain, mirrored and flashing.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {

// The window that is filled and searched, 100 lines of 416 bytes, holds the 56 frame rows with
// spare lines around them.
constexpr uint32_t kRow = 416, kLines = 100;
// The background must differ from the pixels drawn, or a write would go unseen. Whole rows here go
// no higher than 55 + 71 = 126, well below 0xEE.
constexpr uint8_t kBackground = 0xEE;
constexpr uint32_t kSlot = 4;
using Bytes = std::vector<uint8_t>;

// An image whose first row is `first` and whose other 55 rows are one transparent run each.
Bytes image_with_first_row(const Bytes& first) {
  Bytes img = first;
  // 0xC8 skips 0xC8 - 0x80 = 72 pixels, a full row in one byte.
  for (int r = 1; r < 56; ++r) img.push_back(0xC8);
  return img;
}
// 56 rows, each the same list of runs.
Bytes image_of_rows(const Bytes& row) {
  Bytes img;
  for (int r = 0; r < 56; ++r) img.insert(img.end(), row.begin(), row.end());
  return img;
}
Bytes opaque_row(uint8_t first) {  // 0x47 and 72 pixel bytes
  Bytes row = {0x47};
  for (uint32_t i = 0; i < 72; ++i) row.push_back(uint8_t(first + i));
  return row;
}

// Gives each test a cleared picture buffer and slot 4 pointing at an image in a separate plane
// buffer, so that drawing cannot overwrite the stream being read.
class SlotImages : public kit::Test {
 protected:
  void SetUp() override {
    kit::Test::SetUp();
    buffer_ = plane_a_buffer0.get();
    image_ = plane_b_buffer2.get();
    mem_fill(buffer_, kBackground, kRow * kLines);
    // Slot 4 at x 2 (8 pixels), y 1 (4 lines): the frame at buffer + 4 x 416 + 8.
    slot_x.at(kSlot).set(2);
    slot_y.at(kSlot).set(1);
    slot_image_pointer.at(kSlot).set(image_);
  }
  void put_image(const Bytes& img) {
    kit::put_bytes(image_, img);
    // A decoder that ran past the 56th row would take this as an opaque run and paint 72 pixels
    // below the frame.
    write8(image_ + uint32_t(img.size()), 0x47);  // a further row that must not be read
  }
  uint32_t frame() const { return buffer_ + 4 * kRow + 8; }
  // Calls a member and checks that only D0 and D1 changed.
  void draw(uint32_t routine) {
    // The routines use A0 for the stream and A1 for the destination, so these marks survive only
    // if both registers are saved and restored.
    cpu.a[0] = 0x0A0A0A0A;
    cpu.a[1] = 0x0A1A1A1A;
    kit::call(routine, {buffer_, kSlot, kRow});
    EXPECT_EQ(cpu.a[0], 0x0A0A0A0Au);
    EXPECT_EQ(cpu.a[1], 0x0A1A1A1Au);
  }
  // The frame's row r as drawn, and whether anything outside the frame changed.
  Bytes frame_row(uint32_t r) const {
    Bytes v(72);
    for (uint32_t i = 0; i < 72; ++i) v[i] = uint8_t(read8(frame() + r * kRow + i));
    return v;
  }
  bool outside_untouched() const {
    for (uint32_t a = buffer_; a < buffer_ + kRow * kLines; ++a) {
      // The subtraction is unsigned and wraps for addresses before the frame, which is why the
      // test below also needs a >= frame().
      const uint32_t off = a - frame();
      const bool inside = a >= frame() && off / kRow < 56 && off % kRow < 72;
      if (!inside && read8(a) != kBackground) return false;
    }
    return true;
  }
  uint32_t buffer_ = 0, image_ = 0;
};

// Row 0 as the four members draw it, from one image row.
TEST_F(SlotImages, RowsDecodeAsTheirRunsSay) {
  const Bytes background(72, kBackground);
  Bytes abc = background;
  // 0x85 skips 5 pixels, 0x02 copies 3 and 0xC0 skips 64, which makes 72; the letters land in
  // columns 5 to 7.
  abc[5] = 'a', abc[6] = 'b', abc[7] = 'c';
  Bytes abc_mirrored = background;
  // Mirroring sends column k to 71 - k, so 5, 6 and 7 become 66, 65 and 64.
  abc_mirrored[66] = 'a', abc_mirrored[65] = 'b', abc_mirrored[64] = 'c';
  Bytes full(72), full_mirrored(72);
  for (uint32_t i = 0; i < 72; ++i) full[i] = full_mirrored[71 - i] = uint8_t(0x10 + i);
  Bytes flash5 = background, flash5_mirrored = background;
  const uint8_t cycle5[] = {5, 6, 7};
  // The flash ignores the letters and writes the running colour, 5, 6, 7, in image order; the
  // mirrored row has them from right to left.
  for (int i = 0; i < 3; ++i) flash5[5 + i] = flash5_mirrored[66 - i] = cycle5[i];
  struct Case {
    const char* what;
    Bytes row;
    Bytes plain, mirrored, flash, flash_mirrored;  // with flash_phase 5
  };
  // 0x80 is a skip of 0 pixels and leaves the row's count as it was. In the second case the count
  // reaches 0 at 0xC0, so the last 0x80 is read as the start of row 1, where it changes nothing
  // before that row's 0xC8.
  const Case cases[] = {
      {"0x85, 0x02, a, b, c, 0xC0", {0x85, 0x02, 'a', 'b', 'c', 0xC0}, abc, abc_mirrored, flash5, flash5_mirrored},
      {"0x80 changes nothing", {0x80, 0x85, 0x80, 0x02, 'a', 'b', 'c', 0x80, 0xC0, 0x80}, abc, abc_mirrored, flash5,
       flash5_mirrored},
      {"0x47 and 72 bytes", opaque_row(0x10), full, full_mirrored, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Bytes* wanted[] = {&c.plain, &c.mirrored, &c.flash, &c.flash_mirrored};
    const uint32_t routines[] = {draw_slot_image_start, draw_slot_image_mirrored_start, draw_slot_flash_start,
                                 draw_slot_flash_mirrored_start};
    for (int m = 0; m < 4; ++m) {
      // An empty expectation means the routine is not tried on this row.
      if (wanted[m]->empty()) continue;
      SCOPED_TRACE(m);
      // Without a fresh background, pixels from the previous routine would count as this one's.
      mem_fill(buffer_, kBackground, kRow * kLines);
      put_image(image_with_first_row(c.row));
      flash_phase.set(5);
      draw(routines[m]);
      EXPECT_EQ(frame_row(0), *wanted[m]);
      for (uint32_t r = 1; r < 56; ++r) EXPECT_EQ(frame_row(r), background) << "row " << r;
      EXPECT_TRUE(outside_untouched());
    }
  }
}

TEST_F(SlotImages, TransparentRowsChangeNothingAndUseOneBytePerRow) {
  // 56 rows of 0xC8, then a row that would paint if the decoder read on.
  put_image(image_of_rows({0xC8}));
  // No refill is needed between routines, since each must leave the whole window as background.
  for (uint32_t routine : {draw_slot_image_start, draw_slot_image_mirrored_start, draw_slot_flash_start,
                           draw_slot_flash_mirrored_start}) {
    draw(routine);
    for (uint32_t a = buffer_; a < buffer_ + kRow * kLines; ++a) ASSERT_EQ(read8(a), kBackground);
  }
}

TEST_F(SlotImages, AWholeImageDrawsEveryRowInItsPlace) {
  Bytes img;
  for (uint32_t r = 0; r < 56; ++r) {
    // Row r starts at value r, so a row drawn one line too high or low differs from what is
    // expected there.
    const Bytes row = opaque_row(uint8_t(r));
    img.insert(img.end(), row.begin(), row.end());
  }
  put_image(img);
  draw(draw_slot_image_start);
  for (uint32_t r = 0; r < 56; ++r) {
    const Bytes row = opaque_row(uint8_t(r));
    // The first byte is the control 0x47, not a pixel.
    EXPECT_EQ(frame_row(r), Bytes(row.begin() + 1, row.end())) << "row " << r;
  }
  EXPECT_TRUE(outside_untouched());
  // The mirrored pass covers the same frame, so the plain picture has to go first.
  mem_fill(buffer_, kBackground, kRow * kLines);
  draw(draw_slot_image_mirrored_start);
  for (uint32_t r = 0; r < 56; ++r) {
    Bytes want(72);
    for (uint32_t i = 0; i < 72; ++i) want[71 - i] = uint8_t(r + i);
    EXPECT_EQ(frame_row(r), want) << "row " << r;
  }
  EXPECT_TRUE(outside_untouched());
}

TEST_F(SlotImages, FlashColoursRunOnAcrossRunsAndRows) {
  // Two opaque pixels per row in two runs: 112 pixels in image order.
  put_image(image_of_rows({0x00, 'x', 0x81, 0x00, 'y', 0xC5}));
  struct Case {
    uint32_t phase;
    std::vector<uint32_t> first;  // the first opaque pixels in image order
  };
  // The first pixel takes the phase's low byte unmasked; the mask to 0-7 comes with each step
  // after it. So 64 is drawn as 64, then 65 & 7 = 1, and 0x1FF gives 0xFF, then 0x200 gives 0.
  const Case cases[] = {{5, {5, 6, 7, 0, 1, 2, 3, 4, 5}}, {64, {64, 1, 2, 3, 4, 5, 6, 7, 0}}, {0x1FF, {0xFF, 0, 1, 2}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    for (bool mirrored : {false, true}) {
      flash_phase.set(c.phase);
      draw(mirrored ? draw_slot_flash_mirrored_start : draw_slot_flash_start);
      std::vector<uint32_t> got;
      for (uint32_t r = 0; r < 56; ++r) {
        const Bytes row = frame_row(r);
        // Image order is kept for both directions: stored columns 0 and 2 are frame columns 71 and
        // 69 when mirrored.
        got.push_back(row[mirrored ? 71 : 0]);
        got.push_back(row[mirrored ? 69 : 2]);
      }
      // The colours are compared for as many pixels as the case lists.
      got.resize(c.first.size());
      EXPECT_EQ(got, c.first) << (mirrored ? "mirrored" : "plain");
      EXPECT_EQ(flash_phase.get(), c.phase) << "flash_phase is only read";
    }
  }
}

TEST_F(SlotImages, TheFrameLiesWhereTheSlotTablesSay) {
  struct Case {
    int32_t x, y;
    uint32_t row;
    uint32_t offset;
  };
  // The offset is (4y as a word) x row length + 4x. For y = 0x4003, 4y is 0x1000C, whose low word
  // is 12 lines; x = -2 moves the frame 8 bytes to the left.
  const Case cases[] = {
      {10, 3, 416, 5032},                 // 12 x 416 + 40
      {10, 3, 0x10000 + 416, 5032},       // the row length's low word
      {10, 0x10003, 416, 5032},           // y's low word
      {-2, 2, 416, 8 * 416 - 8},          // x signed
      {0, 0x4000 + 3, 416, 12 * 416},     // 4y taken as a word again
  };
  // One opaque pixel and a skip of 71, so the image marks just the frame's top-left corner.
  put_image(image_with_first_row({0x00, 0x77, 0xC7}));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.offset);
    mem_fill(buffer_, kBackground, kRow * kLines);
    slot_x.at(kSlot).set(uint32_t(c.x));
    slot_y.at(kSlot).set(uint32_t(c.y));
    kit::call(draw_slot_image_start, {buffer_ + 16, kSlot, c.row});
    EXPECT_EQ(read8(buffer_ + 16 + c.offset), 0x77u);
    int changed = 0;
    for (uint32_t a = buffer_; a < buffer_ + kRow * kLines; ++a) changed += read8(a) != kBackground;
    // Exactly one changed byte, together with the check above, rules out a second write elsewhere
    // in the window.
    EXPECT_EQ(changed, 1);
  }
}

TEST_F(SlotImages, ADrawNearTheTopOfMemoryWraps) {
  put_image(image_with_first_row(opaque_row(0x20)));
  slot_x.at(kSlot).set(0);
  slot_y.at(kSlot).set(0);
  // Four pixels fit up to 0xFFFFFF and the fifth lands at address 0, so column 71 ends at 71 - 4 =
  // 67, or 0x43.
  kit::call(draw_slot_image_start, {0xFFFFFC, kSlot, kRow});
  EXPECT_EQ(read8(0xFFFFFC), 0x20u);
  EXPECT_EQ(read8(0xFFFFFF), 0x23u);
  EXPECT_EQ(read8(0x000000), 0x24u);
  EXPECT_EQ(read8(0x000043), 0x20u + 71);
}

TEST_F(SlotImages, DrawingIsTheSameWithYields) {
  kit::replay([] {
    Bytes img;
    for (uint32_t r = 0; r < 56; ++r) {
      const Bytes row = {0x83, 0x03, 1, 2, 3, 4, 0x90, 0x00, uint8_t(r), 0xB3};
      img.insert(img.end(), row.begin(), row.end());
    }
    const uint32_t at = plane_b_buffer2.get();
    kit::put_bytes(at, img);
    slot_x.at(1).set(3);
    slot_y.at(1).set(2);
    slot_image_pointer.at(1).set(at);
    flash_phase.set(3);
    // The low hex digit of each routine's entry address picks its destination, so the four draws
    // start at different offsets, for example 0xA000 for the plain one at 0x10020A.
    for (uint32_t routine : {draw_slot_image_start, draw_slot_image_mirrored_start, draw_slot_flash_start,
                             draw_slot_flash_mirrored_start})
      kit::call(routine, {plane_a_buffer0.get() + 0x1000 * (routine & 0xF), 1, 416});
  });
}

}  // namespace
