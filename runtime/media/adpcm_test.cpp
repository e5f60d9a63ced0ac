#include "runtime/media/adpcm.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct Group {
  uint8_t b[128] = {};
  void param(int unit, int filter, int range) { b[4 + unit] = uint8_t(filter << 4 | range); }
  // 4-bit sample j of unit u.
  void nibble(int u, int j, int v) {
    uint8_t& byte = b[16 + 4 * j + u / 2];
    byte = (u & 1) ? uint8_t((byte & 0x0F) | (v & 15) << 4) : uint8_t((byte & 0xF0) | (v & 15));
  }
  void byte8(int u, int j, int v) { b[16 + 4 * j + u] = uint8_t(v); }
};

struct Out {
  int16_t l[224], r[224];
  DecoderState st{};
  int decode(const Group& g, int coding) { return decode_sound_group(g.b, coding, st, l, r); }
};

TEST(Adpcm, FramesPerGroupByCoding) {
  struct Case { int coding, frames; } cases[] = {
      {0x00, 224}, {0x04, 224}, {0x02, 224}, {0x03, 224}, {0x20, 224}, {0x30, 224},  // mono 4-bit
      {0x01, 112}, {0x05, 112},                                                      // stereo 4-bit
      {0x10, 112}, {0x14, 112},                                                      // mono 8-bit
      {0x11, 56},  {0x15, 56},                                                       // stereo 8-bit
  };
  for (const Case& c : cases) {
    Group g;
    Out o;
    EXPECT_EQ(o.decode(g, c.coding), c.frames) << "coding " << c.coding;
    EXPECT_EQ(group_frames(c.coding), c.frames);
  }
  EXPECT_EQ(coding_rate(0x04), 18900);
  EXPECT_EQ(coding_rate(0x08), 37800);
  EXPECT_EQ(coding_rate(0x0C), 37800);
}

TEST(Adpcm, RangesAndExtremes) {
  Group g;
  g.param(0, 0, 12);  // silence: filter 0, range 12, zero data
  g.param(1, 0, 0);
  g.nibble(1, 0, 0x8);  // -8 << 12 = -32768
  g.nibble(1, 1, 0x7);  // 7 << 12
  g.param(3, 0, 12);
  g.nibble(3, 0, 0x1);  // unit 3 is the high nibble of byte 17
  Out o;
  ASSERT_EQ(o.decode(g, 0x00), 224);
  for (int j = 0; j < 28; ++j) EXPECT_EQ(o.l[j], 0);
  EXPECT_EQ(o.l[28], -32768);
  EXPECT_EQ(o.l[29], 28672);
  EXPECT_EQ(o.l[84], 1);
  EXPECT_EQ(0, std::memcmp(o.l, o.r, sizeof o.l));  // mono: both channels alike
  EXPECT_EQ(g.b[17], 0x10);
}

TEST(Adpcm, PredictionFilters) {
  // Filter 1 (60/64): 7 at range 8 is 112; 112 + (60*112+32)>>6 = 217; then 0 + 203.
  Group g1;
  g1.param(0, 1, 8);
  g1.nibble(0, 0, 7);
  g1.nibble(0, 1, 7);
  Out o1;
  o1.decode(g1, 0x00);
  EXPECT_EQ(o1.l[0], 112);
  EXPECT_EQ(o1.l[1], 217);
  EXPECT_EQ(o1.l[2], 203);
  // Filter 2 (115, -52) on negative values: the shift rounds toward minus infinity.
  Group g2;
  g2.param(0, 2, 4);
  g2.nibble(0, 0, 0xF);
  g2.nibble(0, 1, 0xF);
  Out o2;
  o2.decode(g2, 0x00);
  EXPECT_EQ(o2.l[0], -256);
  EXPECT_EQ(o2.l[1], -716);   // -256 + (-29408 >> 6)
  EXPECT_EQ(o2.l[2], -1079);  // (115*-716 - 52*-256 + 32) >> 6
  EXPECT_EQ(o2.st.s1_left, o2.l[223]);  // mono: every unit runs on the one state
  EXPECT_EQ(o2.st.s2_left, o2.l[222]);
  EXPECT_EQ(o2.st.s1_right, 0);
  // Filter 3 (98, -55) with 8-bit data overflows and clamps.
  Group g3;
  g3.param(0, 3, 0);
  g3.byte8(0, 0, 0x7F);
  g3.byte8(0, 1, 0x7F);
  Out o3;
  o3.decode(g3, 0x10);
  EXPECT_EQ(o3.l[0], 32512);
  EXPECT_EQ(o3.l[1], 32767);
}

TEST(Adpcm, StereoUnitsAndPerChannelState) {
  Group g;
  g.param(0, 0, 0);
  g.byte8(0, 27, 0x40);  // left frame 27 = 16384
  g.param(1, 0, 8);
  g.byte8(1, 5, 0x02);   // right frame 5 = 2
  g.param(2, 1, 8);      // left again, predicted from unit 0's last sample
  g.param(3, 0, 8);
  g.byte8(3, 0, 0xFE);   // right frame 28 = -2
  Out o;
  ASSERT_EQ(o.decode(g, 0x11), 56);
  EXPECT_EQ(o.l[27], 16384);
  EXPECT_EQ(o.r[5], 2);
  EXPECT_EQ(o.l[28], 15360);  // (60*16384 + 32) >> 6
  EXPECT_EQ(o.r[28], -2);
  EXPECT_EQ(o.r[27], 0);
  // The state carries into the next group.
  Group quiet;
  quiet.param(0, 1, 0);
  Out next;
  next.st = DecoderState{1000, 0, 0, 0};
  next.decode(quiet, 0x11);
  EXPECT_EQ(next.l[0], 938);  // (60000 + 32) >> 6
}

}  // namespace
