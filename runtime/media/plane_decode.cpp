// Decoding one display line of a plane from emulated memory into its line buffer.
#include <cstring>

#include "runtime/core/memory.h"
#include "runtime/media/video_state.h"

namespace {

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

inline uint32_t yuv_colour(int y, int u, int v) {
  int b = y + chroma.blue[u & 0xFF];
  int r = y + chroma.red[v & 0xFF];
  int g = (1000 * y - 299 * r - 114 * b) / 587;
  auto clamp = [](int c) { return uint32_t(c < 0 ? 0 : c > 255 ? 255 : c); };
  return clamp(r) << 16 | clamp(g) << 8 | clamp(b);
}

constexpr int kSourcePixels = 384;
constexpr int kMaxRunCodes = 2000;
constexpr uint8_t kDyuvDelta[16] = {0, 1, 4, 9, 16, 27, 44, 79, 128, 177, 212, 229, 240, 247, 252, 255};

uint32_t advance(uint32_t address, uint32_t bytes) { return (address + bytes) & kAddressMask; }

// Run-length line: each run fills pixel pairs; RL3 gives the two pixels of a pair their own
// colours.
void decode_run_length(PlaneRegisters& p, LineBuffer& out, bool rl3, uint32_t offset) {
  const uint32_t* clut = video.clut;
  uint32_t address = p.address;
  int position = 0;
  for (int codes = 0; codes < kMaxRunCodes && position < kSourcePixels; ++codes) {
    uint32_t c = read8(address);
    address = advance(address, 1);
    int n = 1;
    if (c & 0x80) {
      n = int(read8(address));
      address = advance(address, 1);
      if (n == 0) n = kSourcePixels;
    }
    uint32_t left, right;
    if (rl3) {
      left = clut[(((c >> 4) & 7) + offset) & 0xFF];
      right = clut[((c & 7) + offset) & 0xFF];
    } else {
      left = right = clut[((c & 0x7F) + offset) & 0xFF];
    }
    int end = position + n > kSourcePixels ? kSourcePixels : position + n;
    for (; position < end; ++position) {
      out.colours[2 * position] = left;
      out.colours[2 * position + 1] = right;
    }
  }
  p.address = address;
}

void pairs_from_clut(LineBuffer& out, const uint8_t* bytes, uint32_t mask, uint32_t offset) {
  for (int i = 0; i < kSourcePixels; ++i) {
    uint32_t colour = video.clut[((bytes[i] & mask) + offset) & 0xFF];
    out.colours[2 * i] = colour;
    out.colours[2 * i + 1] = colour;
  }
}

// First the running values pixel by pixel (a serial chain of additions), then the colour
// conversion of all 384 pixels in one independent loop, which the compiler can widen.
void decode_dyuv(const PlaneRegisters& p, LineBuffer& out, const uint8_t* bytes) {
  int32_t ys[kSourcePixels], us[kSourcePixels], vs[kSourcePixels];
  uint32_t y = (p.dyuv_start >> 16) & 0xFF, u = (p.dyuv_start >> 8) & 0xFF, v = p.dyuv_start & 0xFF;
  for (int i = 0; i < kSourcePixels; i += 2) {
    uint32_t b0 = bytes[i], b1 = bytes[i + 1];
    uint32_t u2 = (u + kDyuvDelta[b0 >> 4]) & 0xFF;
    uint32_t v2 = (v + kDyuvDelta[b1 >> 4]) & 0xFF;
    uint32_t y1 = (y + kDyuvDelta[b0 & 0xF]) & 0xFF;
    uint32_t y2 = (y1 + kDyuvDelta[b1 & 0xF]) & 0xFF;
    ys[i] = int32_t(y1);
    us[i] = chroma.blue[(u + u2) >> 1];
    vs[i] = chroma.red[(v + v2) >> 1];
    ys[i + 1] = int32_t(y2);
    us[i + 1] = chroma.blue[u2];
    vs[i + 1] = chroma.red[v2];
    u = u2;
    v = v2;
    y = y2;
  }
  uint32_t colours[kSourcePixels];
  for (int i = 0; i < kSourcePixels; ++i) {
    int32_t yy = ys[i], b = yy + us[i], r = yy + vs[i];
    int32_t g = (1000 * yy - 299 * r - 114 * b) / 587;
    r = r < 0 ? 0 : r > 255 ? 255 : r;
    g = g < 0 ? 0 : g > 255 ? 255 : g;
    b = b < 0 ? 0 : b > 255 ? 255 : b;
    colours[i] = uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
  }
  for (int i = 0; i < kSourcePixels; ++i) out.colours[2 * i] = out.colours[2 * i + 1] = colours[i];
}

}  // namespace

uint32_t yuv_to_rgb(int y, int u, int v) { return yuv_colour(y, u, v); }

void decode_plane_line(int plane) {
  PlaneRegisters& p = video.plane[plane];
  LineBuffer& out = video.line[plane];
  uint32_t m = plane == 0 ? video.regs.icm & 0xF : (video.regs.icm >> 8) & 0xF;
  out.coding = int32_t(m);
  std::memset(out.transparent, 0, sizeof out.transparent);
  if (m == 0) return;

  uint32_t offset = 0;
  if (m == 3 || m == 11) offset = plane == 1 ? 128 : 0;
  if (m == 4) offset = (video.regs.icm >> 22) & 1 ? 128 : 0;

  if ((p.parameters & 3) == 2) {
    decode_run_length(p, out, m == 11, offset);
    return;
  }

  // Picture data is copied out through the wrapping bulk helper, so no read leaves the block.
  uint8_t bytes[kSourcePixels];
  switch (m) {
    case 1:
      if (plane == 0) {
        mem_copy_out(bytes, p.address, kSourcePixels);
        pairs_from_clut(out, bytes, 0xFF, 0);
      } else {
        uint8_t high[kSourcePixels];
        mem_copy_out(high, video.plane[0].address, kSourcePixels);
        mem_copy_out(bytes, p.address, kSourcePixels);
        for (int i = 0; i < kSourcePixels; ++i) {
          uint32_t w = uint32_t(high[i]) << 8 | bytes[i];
          uint32_t colour = ((w >> 10) & 31) << 19 | ((w >> 5) & 31) << 11 | (w & 31) << 3;
          out.colours[2 * i] = out.colours[2 * i + 1] = colour;
          out.transparent[2 * i] = out.transparent[2 * i + 1] = uint8_t(w >> 15);
        }
      }
      p.address = advance(p.address, kSourcePixels);
      break;
    case 3:
    case 4:
      mem_copy_out(bytes, p.address, kSourcePixels);
      pairs_from_clut(out, bytes, 0x7F, offset);
      p.address = advance(p.address, kSourcePixels);
      break;
    case 5:
      mem_copy_out(bytes, p.address, kSourcePixels);
      decode_dyuv(p, out, bytes);
      p.address = advance(p.address, kSourcePixels);
      break;
    case 11:
      if (((p.parameters >> 8) & 3) == 1) {
        mem_copy_out(bytes, p.address, kSourcePixels);
        for (int i = 0; i < kSourcePixels; ++i) {
          out.colours[2 * i] = video.clut[(bytes[i] >> 4) + offset];
          out.colours[2 * i + 1] = video.clut[(bytes[i] & 0xF) + offset];
        }
        p.address = advance(p.address, kSourcePixels);
      } else {
        mem_copy_out(bytes, p.address, kSourcePixels / 2);
        for (int i = 0; i < kSourcePixels / 2; ++i) {
          uint32_t hi = video.clut[(bytes[i] >> 4) + offset], lo = video.clut[(bytes[i] & 0xF) + offset];
          uint32_t* px = out.colours + 4 * i;
          px[0] = px[1] = hi;
          px[2] = px[3] = lo;
        }
        p.address = advance(p.address, kSourcePixels / 2);
      }
      break;
    default:
      std::memset(out.colours, 0, sizeof out.colours);
      break;
  }
}
