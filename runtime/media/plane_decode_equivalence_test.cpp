// The decoder against a kept copy of its earlier, plainer form, which read every line
// through the wrapping copy and tested the coding per line buffer write: every coding, with
// lines that wrap at the top of memory, run-length lines that end early and overrun, and
// RGB555 transparency, must give the same line buffers and display addresses, line after
// line; skipping a line must move the address exactly as far; and a field decoded and mixed
// must give the same frame as the reference decoder under the mixer.
#include <cstring>
#include <random>

#include "runtime/media/video_fixture.h"

namespace reference {
// The decoder as it was, kept as the reference.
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


  void decode_line(int plane) {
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

}  // namespace reference

namespace {

using Decode = VideoFixture;

constexpr uint32_t kTop = 0x1000000;

struct Plane {
  uint32_t coding;      // 0-15
  uint32_t parameters;  // bits 0-1: 2 = run-length; bits 8-9: 1 = CLUT4 at full width
  uint32_t address;
};

struct Case {
  const char* what;
  Plane a, b;
  uint32_t icm_bank;  // ICM bit 22: the second CLUT half for coding 4
};

std::mt19937 rng(77);

// Random picture bytes everywhere the lines read, and run-length data whose runs are short,
// long enough to overrun the line, or 0 (to the end of the line).
void fill_pictures(const Case& c) {
  for (const Plane& p : {c.a, c.b}) {
    const bool run_length = (p.parameters & 3) == 2;
    for (uint32_t i = 0; i < 240 * 400; ++i) {
      const uint32_t at = (p.address + i) & 0xFFFFFF;
      if (!run_length) {
        write8(at, rng() & 0xFF);
        continue;
      }
      // A code, then (bit 7 set) its length: mostly short, some 0 or past the line's end.
      const uint32_t code = rng() & 0xFF;
      write8(at, code);
      if (code & 0x80) {
        const uint32_t r = rng() % 16;
        write8((at + 1) & 0xFFFFFF, r == 0 ? 0 : r == 1 ? 200 + rng() % 56 : 1 + rng() % 12);
        ++i;
      }
    }
  }
}

void set_up(const Case& c) {
  video.regs.icm = c.a.coding | c.b.coding << 8 | c.icm_bank << 22;
  const Plane* planes[2] = {&c.a, &c.b};
  for (int i = 0; i < 2; ++i) {
    video.plane[i].address = planes[i]->address;
    video.plane[i].parameters = planes[i]->parameters;
    video.plane[i].dyuv_start = rng() & 0xFFFFFF;
  }
  for (uint32_t& e : video.clut) e = rng() & 0xFFFFFF;
  fill_pictures(c);
}

const Case kCases[] = {
    {"CLUT8 over CLUT7", {1, 0, 0x200000}, {3, 0, 0x300000}, 0},
    {"CLUT8 and RGB555, B wrapping at the top", {1, 0, 0x200000}, {1, 0, kTop - 5000}, 0},
    {"RGB555 with A wrapping at the top", {1, 0, kTop - 9000}, {1, 0, 0x300000}, 0},
    {"CLUT7 in the second half, both wrapping", {4, 0, kTop - 3000}, {4, 0, kTop - 7000}, 1},
    {"DYUV over DYUV, A wrapping", {5, 0, kTop - 20000}, {5, 0, 0x300000}, 0},
    {"CLUT4 half width over CLUT4 full width", {11, 0, 0x200000}, {11, 0x100, kTop - 4000}, 0},
    {"RL7 over RL3, B wrapping", {3, 2, 0x200000}, {11, 2, kTop - 3000}, 0},
    {"RL7 with coding 1 and 5", {1, 2, kTop - 2000}, {5, 2, 0x300000}, 0},
    {"off over codingless", {0, 0, 0x200000}, {2, 0, 0x300000}, 0},
    {"codings 6 and 15, the others' widths kept", {6, 0x101, 0x200000}, {15, 0, 0x300000}, 0},
};

// Line after line (with the codings changing between lines, RGB555's transparency bits
// among them), the live decoder (in both builds of its DYUV conversion), the reference and
// the skip agree.
TEST_F(Decode, EveryCodingDecodesAsTheReferenceAndSkipsAsFar) {
  for (bool wide : {false, true}) {
    if (wide && !wide_mixer_available()) continue;
    use_wide_mixer(wide);
    for (const Case& c : kCases) {
      SCOPED_TRACE(testing::Message() << c.what << (wide ? ", wide" : ", baseline"));
      set_up(c);
      for (int line = 0; line < 240; ++line) {
        if (line % 60 == 59) video.regs.icm ^= 0x0100;  // plane B between RGB555 and its neighbour
        for (int plane = 0; plane < 2; ++plane) {
          SCOPED_TRACE(testing::Message() << "line " << line << " plane " << plane);
          const VideoDriverState before = video;
          reference::decode_line(plane);
          const VideoDriverState want = video;
          video = before;
          skip_plane_line(plane);
          ASSERT_EQ(video.plane[plane].address, want.plane[plane].address) << "skipped";
          video = before;
          decode_plane_line(plane);
          ASSERT_EQ(video.plane[plane].address, want.plane[plane].address);
          const LineBuffer &got = video.line[plane], &ref = want.line[plane];
          ASSERT_EQ(got.coding, ref.coding);
          ASSERT_EQ(0, std::memcmp(got.transparent, ref.transparent, sizeof got.transparent));
          if (ref.coding != 0) {  // an off plane keeps colours that no one reads
            for (int x = 0; x < kFrameWidth; ++x) ASSERT_EQ(got.colours[x], ref.colours[x]) << "column " << x;
          }
        }
      }
    }
  }
  use_wide_mixer(true);
}

// Every U and V, each with a dark and a bright Y, converts as yuv_to_rgb does, in both builds
// of the conversion: a line whose start value is (Y, U, V) and whose first pair changes
// nothing shows it in pixel 0.
TEST_F(Decode, DyuvConvertsEveryChromaPairAsTheFormula) {
  video.regs.icm = 5;
  video.plane[0].parameters = 0;
  for (uint32_t i = 0; i < 384; ++i) write8(0x200000 + i, 0);
  for (bool wide : {false, true}) {
    if (wide && !wide_mixer_available()) continue;
    use_wide_mixer(wide);
    for (uint32_t uv = 0; uv < 0x10000; ++uv)
      for (uint32_t y : {uv % 97, 255 - uv % 89}) {
        video.plane[0].address = 0x200000;
        video.plane[0].dyuv_start = y << 16 | uv;
        decode_plane_packed(0);
        ASSERT_EQ(video.line[0].colours[0], yuv_to_rgb(int(y), int(uv >> 8), int(uv & 0xFF)))
            << (wide ? "wide" : "baseline") << " Y " << y << " U " << (uv >> 8) << " V " << (uv & 0xFF);
      }
  }
  use_wide_mixer(true);
}

// A whole field, decoded and mixed by the field tick, against the reference decoder feeding
// the same mixer line by line, in mixing and overlay mode with keyed and RGB555-transparent
// planes.
TEST_F(Decode, AFieldGivesTheReferenceFrame) {
  const int32_t fa = make_fct(0, {kFillerInstruction});
  const int32_t fb = make_fct(1, {kFillerInstruction});
  for (const Case& c : kCases)
    for (uint32_t tc : {0x000107u, 0x800107u, 0x800201u, 0x000A09u}) {
      SCOPED_TRACE(testing::Message() << c.what << ", TC " << std::hex << tc);
      set_up(c);
      video.regs.tc = tc;
      video.regs.po = rng() & 1;
      video.plane[0].transparent_colour = video.clut[5];
      video.plane[1].transparent_colour = video.clut[133];
      select(fa, fb);
      const VideoDriverState before = video;
      field_tick();
      std::vector<uint32_t> frame(host_frame, host_frame + kFramePixels);
      video = before;
      for (int n = 0; n < kFrameHeight; ++n) {
        reference::decode_line(0);
        reference::decode_line(1);
        mix_line(n);
      }
      for (int i = 0; i < kFramePixels; ++i) ASSERT_EQ(frame[size_t(i)], host_frame[i]) << "pixel " << i;
    }
}

}  // namespace
