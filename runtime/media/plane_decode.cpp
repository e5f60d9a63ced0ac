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

#define DYUV_LINE dyuv_line_baseline
#include "runtime/media/plane_dyuv_body.h"

void dyuv_line_wide(uint32_t start, uint32_t* out, const uint8_t* bytes);

namespace {

constexpr int kSourcePixels = 384;
constexpr int kMaxRunCodes = 2000;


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
      if (wide_builds_chosen())
        dyuv_line_wide(p.dyuv_start, colours, bytes);
      else
        dyuv_line_baseline(p.dyuv_start, colours, bytes);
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
