// The DYUV line conversion, compiled once for the baseline vector unit and once for AVX2
// (plane_decode.cpp, plane_dyuv_wide.cpp): it defines DYUV_LINE, and everything else it holds
// has internal linkage, so that neither build's code can stand in for the other's.
#pragma once
#include <cstdint>

#ifndef DYUV_LINE
#error "define DYUV_LINE, the name of the conversion this build makes"
#endif

namespace {

constexpr int kDyuvPixels = 384;
constexpr uint8_t kDyuvDelta[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

struct ChromaTables {
  int16_t blue[256], red[256];  // (U - 128) * 1733 / 1000 and (V - 128) * 1371 / 1000
  ChromaTables() {
    for (int i = 0; i < 256; ++i) {
      blue[i] = int16_t((i - 128) * 1733 / 1000);
      red[i] = int16_t((i - 128) * 1371 / 1000);
    }
  }
};
const ChromaTables chroma;

}  // namespace

// First the running values pixel by pixel (a serial chain of byte additions), then the
// colour conversion of all 384 pixels in independent loops, which the compiler can widen:
// the components in 16-bit lanes (whose clamps are single instructions), then packed.
void DYUV_LINE(uint32_t start, uint32_t* __restrict out, const uint8_t* __restrict bytes) {
  int16_t ys[kDyuvPixels], bs[kDyuvPixels], rs[kDyuvPixels];
  uint8_t y = uint8_t(start >> 16), u = uint8_t(start >> 8), v = uint8_t(start);
  for (int i = 0; i < kDyuvPixels; i += 2) {
    const uint32_t b0 = bytes[i], b1 = bytes[i + 1];
    const uint8_t u2 = uint8_t(u + kDyuvDelta[b0 >> 4]);
    const uint8_t v2 = uint8_t(v + kDyuvDelta[b1 >> 4]);
    const uint8_t y1 = uint8_t(y + kDyuvDelta[b0 & 0xF]);
    const uint8_t y2 = uint8_t(y1 + kDyuvDelta[b1 & 0xF]);
    const uint32_t um = (uint32_t(u) + u2) >> 1, vm = (uint32_t(v) + v2) >> 1;
    ys[i] = int16_t(y1);
    bs[i] = chroma.blue[um];
    rs[i] = chroma.red[vm];
    ys[i + 1] = int16_t(y2);
    bs[i + 1] = chroma.blue[u2];
    rs[i + 1] = chroma.red[v2];
    u = u2;
    v = v2;
    y = y2;
  }
  int16_t gs[kDyuvPixels];
  for (int i = 0; i < kDyuvPixels; ++i) {
    // G = (1000 Y - 299 R - 114 B) / 587 with R and B as above is Y plus G - Y rounded down,
    // floor((-299 red - 114 blue) / 587), wherever it is not negative, and both are clamped
    // to 0 where it is. Worked in single precision: every value is an integer below 2^24, so
    // the products and the sum are exact, and the product with 1/587 rounds down as the
    // integer division does for every red and blue the tables hold (the tests go through
    // all of them). The sum is at least -77,106: biased by 256 * 587 it truncates as it
    // rounds down.
    const float n = -299.0f * float(rs[i]) - 114.0f * float(bs[i]);
    gs[i] = int16_t(int((n + float(256 * 587)) * (1.0f / 587.0f)) - 256);
  }
  auto clamp = [](int16_t c) -> int16_t { return c < 0 ? int16_t(0) : c > 255 ? int16_t(255) : c; };
  for (int i = 0; i < kDyuvPixels; ++i) {
    rs[i] = clamp(int16_t(ys[i] + rs[i]));
    gs[i] = clamp(int16_t(ys[i] + gs[i]));
    bs[i] = clamp(int16_t(ys[i] + bs[i]));
  }
  for (int i = 0; i < kDyuvPixels; ++i) out[i] = uint32_t(rs[i]) << 16 | uint32_t(gs[i]) << 8 | uint32_t(bs[i]);
}

