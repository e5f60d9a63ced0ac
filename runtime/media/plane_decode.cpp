// Decoding one display line of a plane from emulated memory into its line buffer, and the
// same line skipped: the display address moved on without decoding.
//
// The field tick decodes a line packed: a coding that shows every source pixel twice (all
// but full-width CLUT4 and RL3) writes one entry per source pixel, the first 384 of the
// buffer, which the mixer reads as pairs of columns; half the stores, and the mixer's reads
// run in order. decode_plane_line spreads such a line to its 768 columns.
//
// Each coding has a loop of its own with no test per pixel. Picture bytes are read in place
// unless the line wraps at the top of the 16 MB, where they are copied out through the
// wrapping helper.
#include <cstring>

#include "runtime/core/memory.h"
#include "runtime/media/video_state.h"

namespace {

constexpr int kSourcePixels = 384;
constexpr int kMaxRunCodes = 2000;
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

inline uint32_t clamp255(int c) { return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c); }

uint32_t advance(uint32_t address, uint32_t bytes) { return (address + bytes) & kAddressMask; }

// The line's picture bytes: in place, or copied into `copy` when they wrap at the top.
const uint8_t* line_bytes(uint32_t address, uint32_t count, uint8_t* copy) {
  address &= kAddressMask;
  if (mem_range_ok(address, count)) return emu_memory + address;
  mem_copy_out(copy, address, count);
  return copy;
}

inline void put_pair(uint32_t* out, uint32_t left, uint32_t right) {
  const uint64_t v = uint64_t(left) | uint64_t(right) << 32;
  std::memcpy(out, &v, sizeof v);
}

// Run-length line: each run fills source pixels (packed) or, for RL3, pixel pairs with a
// colour each. Runs are mostly short: they are filled 16 entries (8 pairs) at a time, past
// the run's end where the buffer has room (the next run overwrites it, or nothing reads
// it), so that the length of a run costs no mispredicted loop exit. Without a line buffer the codes are only read,
// for the address after them.
template <bool kDecode>
uint32_t run_length(uint32_t address, uint32_t* colours, bool rl3, uint32_t offset) {
  const uint32_t* clut = video.clut;
  int position = 0;
  for (int codes = 0; codes < kMaxRunCodes && position < kSourcePixels; ++codes) {
    const uint32_t c = read8(address);
    int n = 1;
    if (c & 0x80) {
      n = int(read8(address + 1));
      if (n == 0) n = kSourcePixels;
    }
    address = advance(address, c & 0x80 ? 2 : 1);
    const int end = position + n > kSourcePixels ? kSourcePixels : position + n;
    if constexpr (kDecode) {
      if (rl3) {
        const uint32_t left = clut[(((c >> 4) & 7) + offset) & 0xFF];
        const uint32_t right = clut[((c & 7) + offset) & 0xFF];
        // 8 pairs at a time while they stay inside the 768 columns.
        int i = position;
        for (; i < end && i + 8 <= kSourcePixels; i += 8)
#pragma GCC unroll 8
          for (int k = 0; k < 8; ++k) put_pair(colours + 2 * (i + k), left, right);
        for (; i < end; ++i) put_pair(colours + 2 * i, left, right);
      } else {
        // 384 + 16 entries stay inside the 768 of the buffer.
        const uint32_t colour = clut[((c & 0x7F) + offset) & 0xFF];
        for (int i = position; i < end; i += 16)
#pragma GCC unroll 16
          for (int k = 0; k < 16; ++k) colours[i + k] = colour;
      }
    }
    position = end;
  }
  return address;
}

// CLUT8 and CLUT7: one CLUT load and one store per byte, unrolled. Left scalar: widened,
// the compiler builds each vector from single loads, which costs more than it saves.
__attribute__((optimize("no-tree-vectorize"))) void clut_units(uint32_t* __restrict out, const uint8_t* __restrict bytes, uint32_t mask, uint32_t offset) {
  const uint32_t* __restrict clut = video.clut + offset;  // offset + mask never passes 255
#pragma GCC unroll 8
  for (int i = 0; i < kSourcePixels; ++i) out[i] = clut[bytes[i] & mask];
}

// First the running values pixel by pixel (a serial chain of byte additions), then the
// colour conversion of all 384 pixels in independent loops, which the compiler can widen:
// the components in 16-bit lanes (whose clamps are single instructions), then packed.
void dyuv(const PlaneRegisters& p, uint32_t* __restrict out, const uint8_t* __restrict bytes) {
  int16_t ys[kSourcePixels], bs[kSourcePixels], rs[kSourcePixels];
  uint8_t y = uint8_t(p.dyuv_start >> 16), u = uint8_t(p.dyuv_start >> 8), v = uint8_t(p.dyuv_start);
  for (int i = 0; i < kSourcePixels; i += 2) {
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
  int16_t gs[kSourcePixels];
  for (int i = 0; i < kSourcePixels; ++i) {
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
  for (int i = 0; i < kSourcePixels; ++i) {
    rs[i] = clamp(int16_t(ys[i] + rs[i]));
    gs[i] = clamp(int16_t(ys[i] + gs[i]));
    bs[i] = clamp(int16_t(ys[i] + bs[i]));
  }
  for (int i = 0; i < kSourcePixels; ++i) out[i] = uint32_t(rs[i]) << 16 | uint32_t(gs[i]) << 8 | uint32_t(bs[i]);
}

void rgb555(uint32_t* out, uint8_t* transparent, const uint8_t* high, const uint8_t* low) {
  for (int i = 0; i < kSourcePixels; ++i) {
    const uint32_t w = uint32_t(high[i]) << 8 | low[i];
    out[i] = ((w >> 10) & 31) << 19 | ((w >> 5) & 31) << 11 | (w & 31) << 3;
    transparent[i] = uint8_t(w >> 15);
  }
}

uint32_t coding_of(int plane) { return plane == 0 ? video.regs.icm & 0xF : (video.regs.icm >> 8) & 0xF; }
bool run_length_line(const PlaneRegisters& p) { return (p.parameters & 3) == 2; }
bool clut4_full_width(const PlaneRegisters& p) { return ((p.parameters >> 8) & 3) == 1; }

// The bytes a line of coding m takes when it is not run-length coded.
uint32_t fixed_line_bytes(uint32_t m, const PlaneRegisters& p) {
  switch (m) {
    case 1: case 3: case 4: case 5: return kSourcePixels;
    case 11: return clut4_full_width(p) ? kSourcePixels : kSourcePixels / 2;
    default: return 0;
  }
}

}  // namespace

uint32_t yuv_to_rgb(int y, int u, int v) {
  int b = y + chroma.blue[u & 0xFF];
  int r = y + chroma.red[v & 0xFF];
  int g = (1000 * y - 299 * r - 114 * b) / 587;
  return clamp255(r) << 16 | clamp255(g) << 8 | clamp255(b);
}

bool line_shows_pairs(int plane) {
  if (video.line[plane].coding != 11) return true;
  const PlaneRegisters& p = video.plane[plane];
  return !run_length_line(p) && !clut4_full_width(p);
}

void decode_plane_packed(int plane) {
  PlaneRegisters& p = video.plane[plane];
  LineBuffer& out = video.line[plane];
  const uint32_t m = coding_of(plane);
  // Only RGB555 (coding 1 on plane B) sets transparency bits; any other line has them clear.
  if (plane == 1 && out.coding == 1) std::memset(out.transparent, 0, sizeof out.transparent);
  out.coding = int32_t(m);
  if (m == 0) return;

  uint32_t offset = 0;
  if (m == 3 || m == 11) offset = plane == 1 ? 128 : 0;
  if (m == 4) offset = (video.regs.icm >> 22) & 1 ? 128 : 0;

  if (run_length_line(p)) {
    p.address = run_length<true>(p.address, out.colours, m == 11, offset);
    return;
  }

  const uint32_t count = fixed_line_bytes(m, p);
  uint8_t copy[kSourcePixels];
  const uint8_t* bytes = count ? line_bytes(p.address, count, copy) : nullptr;
  const uint32_t* __restrict clut = video.clut + offset;
  uint32_t* __restrict colours = out.colours;
  switch (m) {
    case 1:
      if (plane == 0) {
        clut_units(colours, bytes, 0xFF, 0);
      } else {
        uint8_t high_copy[kSourcePixels];
        rgb555(colours, out.transparent, line_bytes(video.plane[0].address, kSourcePixels, high_copy), bytes);
      }
      break;
    case 3:
    case 4:
      clut_units(colours, bytes, 0x7F, offset);
      break;
    case 5:
      dyuv(p, colours, bytes);
      break;
    case 11:
      // Two pixels a byte: at full width each its own column, else each a source pixel.
      if (clut4_full_width(p)) {
#pragma GCC unroll 8
        for (int i = 0; i < kSourcePixels; ++i) put_pair(colours + 2 * i, clut[bytes[i] >> 4], clut[bytes[i] & 0xF]);
      } else {
#pragma GCC unroll 8
        for (int i = 0; i < kSourcePixels / 2; ++i) put_pair(colours + 2 * i, clut[bytes[i] >> 4], clut[bytes[i] & 0xF]);
      }
      break;
    default:
      std::memset(colours, 0, kSourcePixels * sizeof *colours);
      break;
  }
  p.address = advance(p.address, count);
}

void decode_plane_line(int plane) {
  decode_plane_packed(plane);
  LineBuffer& out = video.line[plane];
  if (out.coding == 0 || !line_shows_pairs(plane)) return;
  // From the right, so that no source pixel is overwritten before it is spread.
  for (int i = kSourcePixels - 1; i >= 0; --i) out.colours[2 * i] = out.colours[2 * i + 1] = out.colours[i];
  if (out.coding == 1 && plane == 1)
    for (int i = kSourcePixels - 1; i >= 0; --i) out.transparent[2 * i] = out.transparent[2 * i + 1] = out.transparent[i];
}

void skip_plane_line(int plane) {
  PlaneRegisters& p = video.plane[plane];
  const uint32_t m = coding_of(plane);
  if (m == 0) return;
  if (run_length_line(p))
    p.address = run_length<false>(p.address, nullptr, false, 0);
  else
    p.address = advance(p.address, fixed_line_bytes(m, p));
}
