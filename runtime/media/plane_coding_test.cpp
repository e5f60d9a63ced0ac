// The codings and mixing rules that the user's pictures rely on, each value worked out by
// hand: DYUV lines on both planes, CLUT7 through coding 4, every transparency mechanism under
// every key, T bit and region flag, plane B's weight from region registers, and mosaic on
// plane B. Each case runs a whole field, under both builds of the mixer and DYUV conversion.
//
// A shown component is (c - 16) * 255 / 219, truncated and clamped: 16 -> 0, 126 -> 128,
// 232 -> 251, 235 -> 255. A plane shown alone in mixing mode is its own colour (the other
// counts as 16).
#include <string>

#include "runtime/media/video_fixture.h"

namespace {

constexpr uint32_t kRed = 0xEB1010, kGreen = 0x10EB10, kBlue = 0x1010EB, kWhite = 0xEBEBEB;

struct PlaneCoding : VideoFixture {
  // A field from the field programs of planes A and B, then `check`, once under each build.
  template <class Check>
  void each_build(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, Check check) {
    for (bool wide : {false, true}) {
      if (wide && !wide_mixer_available()) continue;
      SCOPED_TRACE(wide ? "wide build" : "baseline build");
      use_wide_mixer(wide);
      reset_video_tables();
      video_init();
      select(make_fct(0, a), make_fct(1, b));
      field_tick();
      check();
    }
    use_wide_mixer(true);
  }
  static void fill(uint32_t address, int count, uint8_t (*byte)(int)) {
    for (int i = 0; i < count; ++i) write8(address + uint32_t(i), byte(i));
  }
};

// Source pixel p of line 0, shown at columns 2p and 2p + 1.
struct Shown {
  int pixel;
  uint32_t colour;
};

void expect_pixels(const std::vector<Shown>& want) {
  for (const Shown& w : want) {
    EXPECT_EQ(host_frame[2 * w.pixel], w.colour) << "pixel " << w.pixel;
    EXPECT_EQ(host_frame[2 * w.pixel + 1], w.colour) << "pixel " << w.pixel;
  }
}

// Each line starts from its plane's DYUV start value; deltas add modulo 256, the first pixel
// of a pair takes the mean of the chroma before and after the pair. Colours below as
// Y U V: R = Y + (V - 128) * 1371 / 1000, B = Y + (U - 128) * 1733 / 1000,
// G = (1000 Y - 299 R - 114 B) / 587 from the unclamped R and B; clamped, then shown.
TEST_F(PlaneCoding, DyuvLinesOnBothPlanes) {
  // Plane A from Y 200, U 120, V 136.
  const uint8_t a[] = {0x35, 0x62,   // U +9 = 129, Y +27 = 227; V +44 = 180, Y +4 = 231
                       0x08, 0x00,   // Y +128: 359 wraps to 103
                       0xA0, 0x90,   // U +212: 341 wraps to 85; V +177: 357 wraps to 101
                       0x8C, 0x0D};  // U +128 = 213, Y +240: 343 wraps to 87; Y +247: 334 wraps to 78
  // Plane B from Y 100, U 60, V 200.
  const uint8_t b[] = {0xC4, 0xB3,   // U +240: 300 wraps to 44, Y +16 = 116; V +229: 429 wraps to 173, Y +9 = 125
                       0x98, 0x15,   // U +177 = 221 (-79, back past 0), Y +128 = 253; V +1 = 174, Y +27: 280 wraps to 24
                       0x07, 0x00};  // Y +79 = 103
  mem_copy_in(0x10000, a, sizeof a);
  mem_copy_in(0x20000, b, sizeof b);
  const std::vector<uint32_t> plane_b = {0x40020000, 0xCB643CC8};
  // Plane A shown, plane B transparent.
  each_build({0xC0000505, 0xC1000007, 0x40010000, 0xCAC87888}, plane_b, [] {
    expect_pixels({
        // 227, (120 + 129) / 2 = 124, (136 + 180) / 2 = 158: R 227 + 41 = 268, B 227 - 6 = 221,
        // G 121674 / 587 = 207 -> 255, 207, 221 -> shown 255, 222, 238
        {0, 0xFFDEEE},
        // 231, 129, 180: R 231 + 71 = 302, B 231 + 1 = 232, G 114254 / 587 = 194 -> 255, 207, 251
        {1, 0xFFCFFB},
        // After Y's wrap: 103, 129, 180: R 174, B 104, G 39118 / 587 = 66 -> 183, 58, 102
        {2, 0xB73A66},
        {3, 0xB73A66},
        // After U's and V's wrap: 103, (129 + 85) / 2 = 107, (180 + 101) / 2 = 140:
        // R 103 + 16 = 119, B 103 - 36 = 67, G 59781 / 587 = 101 -> 119, 98, 59
        {4, 0x77623B},
        // 103, 85, 101: R 103 - 37 = 66, B 103 - 74 = 29, G 79960 / 587 = 136 -> 58, 139, 15
        {5, 0x3A8B0F},
        // 87, (85 + 213) / 2 = 149, 101: R 50, B 87 + 36 = 123, G 58028 / 587 = 98 -> 39, 95, 124
        {6, 0x275F7C},
        // 78, 213, 101: R 41, B 78 + 147 = 225, G 40091 / 587 = 68 -> 29, 60, 243; zero bytes keep it
        {7, 0x1D3CF3},
        {383, 0x1D3CF3},
    });
  });
  // Plane B shown, plane A transparent.
  each_build({0xC0000505, 0xC1000700, 0x40010000, 0xCAC87888}, plane_b, [] {
    expect_pixels({
        // 116, (60 + 44) / 2 = 52, (200 + 173) / 2 = 186: R 116 + 79 = 195, B 116 - 131 = -15,
        // G 59405 / 587 = 101 -> 195, 101, 0 -> shown 208, 98, 0
        {0, 0xD06200},
        // 125, 44, 173: R 125 + 61 = 186, B 125 - 145 = -20, G 71666 / 587 = 122 -> 197, 123, 0
        {1, 0xC57B00},
        // 253, (44 + 221) / 2 = 132, (173 + 174) / 2 = 173: R 314, B 259, G 129588 / 587 = 220
        // -> 255, 220, 255 -> 255, 237, 255
        {2, 0xFFEDFF},
        // After Y's wrap: 24, 221, 174: R 24 + 63 = 87, B 24 + 161 = 185, G -23103 / 587 = -39
        // -> 87, 0, 185 -> 82, 0, 196
        {3, 0x5200C4},
        // 103, 221, 174: R 166, B 264, G 23270 / 587 = 39 -> 166, 39, 255 -> 174, 26, 255
        {4, 0xAE1AFF},
        {383, 0xAE1AFF},
    });
  });
}

// CLUT7 takes the low seven bits of each byte: coding 4 adds 128 when ICM bit 22 is set, on
// either plane; coding 3 adds 128 on plane B only, whatever bit 22 says.
TEST_F(PlaneCoding, Clut7Offsets) {
  fill(0x10000, 384, [](int) { return uint8_t(0x85); });
  fill(0x20000, 384, [](int) { return uint8_t(0x85); });
  const struct {
    uint32_t icm;
    uint32_t want;
  } cases[] = {
      {0x000004, 0xFF0000},  // A, coding 4, bit 22 clear: CLUT[5]
      {0x400004, 0x00FF00},  // A, coding 4, bit 22 set: CLUT[133]
      {0x000400, 0xFF0000},  // B, coding 4, bit 22 clear: CLUT[5]
      {0x400400, 0x00FF00},  // B, coding 4, bit 22 set: CLUT[133]
      {0x400003, 0xFF0000},  // A, coding 3: CLUT[5]
      {0x000300, 0x00FF00},  // B, coding 3: CLUT[133]
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "ICM " << std::hex << c.icm);
    each_build({0xC0000000 | c.icm, 0xC1000707, 0x40010000, 0x85000000 | kRed, 0xC3000002, 0x85000000 | kGreen},
               {0x40020000}, [&] {
                 EXPECT_EQ(px(0, 0), c.want);
                 EXPECT_EQ(px(0, 767), c.want);
               });
  }
}

// Every mechanism against every combination of the key match K, the T bit and the region
// flags F0 and F1. The flags are 00, 01, 10, 11 (F0 F1) over the four quarters of the line;
// within a quarter the source pixels repeat K T = 00, 01, 10, 11. Plane B is RGB555, whose
// bit 15 is T; plane A is CLUT8 (T always 0). The other plane is off. Shown: 'x' where the
// plane is transparent (the backdrop), '.' where it shows.
TEST_F(PlaneCoding, TransparencyMechanisms) {
  const char* const kTransparent[16] = {
      "xxxx xxxx xxxx xxxx",  // 0: always
      "..xx ..xx ..xx ..xx",  // 1: K
      ".x.x .x.x .x.x .x.x",  // 2: T = 1
      ".... .... xxxx xxxx",  // 3: F0 = 1
      ".... xxxx .... xxxx",  // 4: F1 = 1
      "..xx ..xx xxxx xxxx",  // 5: F0 = 1 or K
      "..xx xxxx ..xx xxxx",  // 6: F1 = 1 or K
      ".... .... .... ....",  // 7: never
      ".... .... .... ....",  // 8: never
      "xx.. xx.. xx.. xx..",  // 9: not K
      "x.x. x.x. x.x. x.x.",  // 10: T = 0
      "xxxx xxxx .... ....",  // 11: F0 = 0
      "xxxx .... xxxx ....",  // 12: F1 = 0
      "xxxx xxxx xx.. xx..",  // 13: F0 = 0 or not K
      "xxxx xx.. xxxx xx..",  // 14: F1 = 0 or not K
      ".... .... .... ....",  // 15: never
  };
  // RGB555 words by K T: the key is red 29, green 2, blue 2 (0xE81010); the other colour has
  // red and green swapped (0x10E810).
  fill(0x10000, 384, [](int i) {
    static constexpr uint8_t kHigh[] = {0x0B, 0x8B, 0x74, 0xF4};  // 0x0BA2, 0x8BA2, 0x7442, 0xF442
    return kHigh[i % 4];
  });
  fill(0x20000, 384, [](int i) {
    static constexpr uint8_t kLow[] = {0xA2, 0xA2, 0x42, 0x42};
    return kLow[i % 4];
  });
  // CLUT8 bytes by K: CLUT[1] is the other colour, CLUT[2] the key.
  fill(0x30000, 384, [](int i) { return uint8_t(i % 4 < 2 ? 1 : 2); });
  // F1 up at 192; F0 up and F1 down at 384; F1 up at 576.
  const std::vector<uint32_t> regions = {0xD09100C0, 0xD1900180, 0xD2810180, 0xD3910240, 0xD4000000};
  for (int plane = 0; plane < 2; ++plane) {
    for (uint32_t m = 0; m < 16; ++m) {
      SCOPED_TRACE(testing::Message() << "plane " << plane << " mechanism " << m);
      std::vector<uint32_t> a = {0xD8000009};  // backdrop: bright blue
      if (plane == 0)
        a.insert(a.end(), {0xC0000001, 0xC1000000 | m, 0x40030000, 0x81000000 | 0x10E810, 0x82000000 | 0xE81010,
                           0xC4E81010});
      else
        a.insert(a.end(), {0xC0000100, 0xC1000000 | m << 8, 0x40010000, 0xC6E81010});
      a.insert(a.end(), regions.begin(), regions.end());
      each_build(a, {0x40020000}, [&] {
        for (int x = 0; x < 768; ++x) {
          const int flags = x / 192, kt = (x / 2) % 4;
          // Plane A has no T bit: its K T = x1 pixels behave as x0.
          const int combination = flags * 4 + (plane == 0 ? kt & 2 : kt);
          const bool transparent = kTransparent[m][combination + combination / 4] == 'x';
          const uint32_t want = transparent ? 0x0000FF : kt & 2 ? 0xFB0000 : 0x00FB00;
          ASSERT_EQ(px(0, x), want) << "column " << x;
        }
      });
    }
  }
}

// Region operations 6, 7, 14 and 15 (bits 1-2 equal 3) set plane B's weight from bits 10-15;
// 14 and 15 set the selected flag too. Plane B shows CLUT[128] = (235, 126, 16) where F0 = 1
// (mechanism 11); weighted, (c - 16) * w / 63 + 16.
TEST_F(PlaneCoding, RegionWeightOfPlaneB) {
  each_build({0xC0000300, 0xC1000B00, 0xD8000001, 0xC3000002, 0x80EB7E10,
              0xD0F0A864,   // 100: operation 15, F0 = 1, weight 42
              0xD16000C8,   // 200: operation 6, weight 0
              0xD270FD2C,   // 300: operation 7, weight 63
              0xD3E05590,   // 400: operation 14, F0 = 0, weight 21
              0xD49001F4},  // 500: operation 9, F0 = 1
             {0x40020000}, [] {
               const struct {
                 int from, to;
                 uint32_t want;
               } spans[] = {
                   {0, 99, 0x000080},     // F0 = 0: the backdrop, dim blue
                   {100, 199, 0xAA5500},  // 42: 219 * 42 / 63 = 146 -> 170; 110 * 42 / 63 = 73 -> 85; 0
                   {200, 299, 0x000000},  // 0: every component 16
                   {300, 399, 0xFF8000},  // 63: 235 -> 255, 126 -> 128
                   {400, 499, 0x000080},  // F0 = 0
                   {500, 767, 0x552900},  // 21: 219 * 21 / 63 = 73 -> 85; 110 * 21 / 63 = 36 -> 41; 0
               };
               for (const auto& s : spans)
                 for (int x : {s.from, s.to}) EXPECT_EQ(px(0, x), s.want) << "column " << x;
             });
}

// Mosaic factor 3 on plane B holds every third source pixel over six columns. Its key is
// compared with the held colour: mechanism 1 with CLUT[129] as the key hides the groups that
// hold a byte 1, not the columns whose own byte is 1.
TEST_F(PlaneCoding, MosaicOnPlaneB) {
  fill(0x20000, 384, [](int i) { return uint8_t(i % 4); });
  each_build({0xC0000300, 0xC1000100, 0xD8000006, 0xC3000002, 0x80000000 | kRed, 0x81000000 | kWhite,
              0x82000000 | kGreen, 0x83000000 | kBlue, 0xDA800003},
             {0x40020000, 0xC6EBEBEB}, [] {
               // Groups of six columns hold source pixels 0, 3, 6, 9, 12, 15: bytes 0, 3, 2, 1, 0, 3.
               const uint32_t groups[] = {0xFF0000, 0x0000FF, 0x00FF00, 0x808000, 0xFF0000, 0x0000FF};
               for (int x = 0; x < 36; ++x) EXPECT_EQ(px(0, x), groups[x / 6]) << "column " << x;
               EXPECT_EQ(px(0, 767), 0x808000u);  // pixel 381 of the group at 381 holds byte 1
             });
}

}  // namespace
