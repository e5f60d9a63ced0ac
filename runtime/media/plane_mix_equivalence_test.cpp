// Randomised equivalence of the line decoder and mixer against a kept copy of their earlier,
// plainer form: every coding, rule, region list, mosaic factor and weight over many random
// register and line setups must give the same line buffers, plane addresses and frame row.
#include <algorithm>
#include <cstring>
#include <random>

#include "runtime/media/video_fixture.h"

namespace {
// The decoder and mixer as they were before their per-case fast paths, kept as the reference.
namespace reference {
// Decoding one display line of a plane from emulated memory into its line buffer.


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
// Mixing the two line buffers into one row of the frame: region control, mosaic,
// transparency, contribution factors, plane order and the backdrop.
//
// The line is cut into spans over which the region flags and weights stay fixed (they change
// only at region register positions); inside a span each plane's transparency rule reduces
// to one of six simple forms, worked out for the whole span first; when both lines show every
// source pixel twice, each pair is computed once.


namespace {

struct Tables {
  uint8_t weight[64][256];  // (c - 16) * w / 63 + 16
  uint8_t out[256];         // studio range 16-235 to 0-255
  uint8_t mix[511];         // output of A + B - 16, clamped first
  uint8_t shown[64][256];   // output of a weighted component
  Tables() {
    for (int w = 0; w < 64; ++w)
      for (int c = 0; c < 256; ++c) weight[w][c] = uint8_t((c - 16) * w / 63 + 16);
    for (int c = 0; c < 256; ++c) {
      int v = (c - 16) * 255 / 219;
      out[c] = uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
    }
    for (int s = 0; s < 511; ++s) {
      int c = s - 16;
      mix[s] = out[c < 0 ? 0 : c > 255 ? 255 : c];
    }
    for (int w = 0; w < 64; ++w)
      for (int c = 0; c < 256; ++c) shown[w][c] = out[weight[w][c]];
  }
};
const Tables tables;

enum Rule : uint8_t { kAlways, kNever, kKey, kNotKey, kT1, kT0 };

Rule rule_for(uint32_t mechanism, bool f0, bool f1) {
  switch (mechanism) {
    case 0: return kAlways;
    case 1: return kKey;
    case 2: return kT1;
    case 3: return f0 ? kAlways : kNever;
    case 4: return f1 ? kAlways : kNever;
    case 5: return f0 ? kAlways : kKey;
    case 6: return f1 ? kAlways : kKey;
    case 9: return kNotKey;
    case 10: return kT0;
    case 11: return f0 ? kNever : kAlways;
    case 12: return f1 ? kNever : kAlways;
    case 13: return f0 ? kNotKey : kAlways;
    case 14: return f1 ? kNotKey : kAlways;
    default: return kNever;  // 7, 8, 15
  }
}

struct PlaneView {
  const uint32_t* colours;
  const uint8_t* t;
  uint32_t key, care;  // K: ((colour ^ key) & care) == 0
  bool off;            // coding 0: transparent everywhere
  uint32_t mechanism;
};

// Marks the columns of [x0, x1) where the plane is transparent under the given rule. With
// doubled lines only x0 and the even columns after it are looked at (the mixer visits no
// others).
void transparency(Rule rule, const PlaneView& p, int x0, int x1, bool paired, uint8_t* out) {
  if (rule == kAlways || rule == kNever) {
    std::memset(out + x0, rule == kAlways, size_t(x1 - x0));
    return;
  }
  auto run = [&](int from, int to, int step) {
    switch (rule) {
      case kKey:
        for (int x = from; x < to; x += step) out[x] = ((p.colours[x] ^ p.key) & p.care) == 0;
        break;
      case kNotKey:
        for (int x = from; x < to; x += step) out[x] = ((p.colours[x] ^ p.key) & p.care) != 0;
        break;
      case kT1:
        for (int x = from; x < to; x += step) out[x] = p.t[x] != 0;
        break;
      default:
        for (int x = from; x < to; x += step) out[x] = p.t[x] == 0;
        break;
    }
  };
  if (paired && (x0 & 1)) run(x0, x0 + 1, 1), ++x0;
  run(x0, x1, paired ? 2 : 1);
}

inline uint32_t through(const uint8_t* table, uint32_t c) {
  return uint32_t(table[(c >> 16) & 0xFF]) << 16 | uint32_t(table[(c >> 8) & 0xFF]) << 8 | table[c & 0xFF];
}

// Mosaic: every factor-th pixel pair is held over the following pairs.
const uint32_t* mosaic(const LineBuffer& line, uint32_t factor, uint32_t* scratch) {
  uint32_t held = 0;
  for (int x = 0; x < kFrameWidth; ++x) {
    if ((uint32_t(x) / 2) % factor == 0 && (x & 1) == 0) held = line.colours[x];
    scratch[x] = held;
  }
  return scratch;
}

// True when the plane's line shows every source pixel twice (all but full-width CLUT4 and RL3).
bool pairs_only(int plane) {
  const LineBuffer& lb = video.line[plane];
  if (lb.coding != 11) return true;
  const PlaneRegisters& p = video.plane[plane];
  return (p.parameters & 3) != 2 && ((p.parameters >> 8) & 3) != 1;
}

// One list of region registers with its cursor.
struct RegionList {
  int first, end, cursor;
  bool exhausted;
};

}  // namespace

void mix_line(int line) {
  const DecoderRegisters& regs = video.regs;
  uint32_t* row = host_frame + line * kFrameWidth;

  uint32_t wa = video.plane[0].weight & 63, wb = video.plane[1].weight & 63;
  bool flag[2] = {false, false};

  uint32_t scratch[2][kFrameWidth];
  PlaneView pv[2];
  for (int i = 0; i < 2; ++i) {
    const PlaneRegisters& p = video.plane[i];
    const LineBuffer& lb = video.line[i];
    uint32_t factor = p.mosaic_enable ? p.mosaic_factor : 1;
    pv[i].colours = factor > 1 ? mosaic(lb, factor, scratch[i]) : lb.colours;
    pv[i].t = lb.transparent;
    pv[i].key = p.transparent_colour;
    pv[i].care = ~p.mask_colour & 0xFCFCFC;
    pv[i].off = lb.coding == 0;
    pv[i].mechanism = i == 0 ? regs.tc & 0xF : (regs.tc >> 8) & 0xF;
  }

  bool split = (regs.icm >> 19) & 1;
  RegionList lists[2] = {{0, split ? 4 : 8, 0, false}, {4, 8, 4, !split}};

  uint32_t bd = regs.backdrop;
  uint32_t level = (bd & 8) ? 235 : 126;
  uint32_t backdrop = through(tables.out, ((bd & 4) ? level : 16) << 16 | ((bd & 2) ? level : 16) << 8 | ((bd & 1) ? level : 16));

  bool overlay = (regs.tc >> 23) & 1;
  bool paired = pairs_only(0) && pairs_only(1);
  uint8_t ta[kFrameWidth], tb[kFrameWidth];
  int front = (regs.po & 7) == 1 ? 1 : 0;

  int x = 0;
  while (x < kFrameWidth) {
    // Region registers that apply from this column on; the span ends where the next one does.
    int span_end = kFrameWidth;
    for (int li = 0; li < 2; ++li) {
      RegionList& l = lists[li];
      while (!l.exhausted && l.cursor < l.end) {
        uint32_t r = regs.region[l.cursor];
        uint32_t op = (r >> 20) & 0xF;
        if (op == 0) {
          l.exhausted = true;
          break;
        }
        int position = int(r & 0x3FF);
        if (position > x) {
          if (position < span_end) span_end = position;
          break;
        }
        if (op & 8) flag[split ? li : (r >> 16) & 1] = (op & 1) != 0;
        uint32_t w = (op >> 1) & 3;
        if (w == 2) wa = (r >> 10) & 0x3F;
        if (w == 3) wb = (r >> 10) & 0x3F;
        ++l.cursor;
      }
    }

    Rule ra = pv[0].off ? kAlways : rule_for(pv[0].mechanism, flag[0], flag[1]);
    Rule rb = pv[1].off ? kAlways : rule_for(pv[1].mechanism, flag[0], flag[1]);
    transparency(ra, pv[0], x, span_end, paired, ta);
    transparency(rb, pv[1], x, span_end, paired, tb);
    const uint32_t* ca = pv[0].colours;
    const uint32_t* cb = pv[1].colours;
    // With doubled lines a pair of columns from an even one on shares everything, the
    // transparency included: it is worked out once and written twice.
    auto fill = [&](auto&& pixel) {
      if (!paired) {
        for (; x < span_end; ++x) row[x] = pixel(x);
        return;
      }
      if ((x & 1) && x < span_end) row[x] = pixel(x), ++x;
      for (; x + 1 < span_end; x += 2) row[x] = row[x + 1] = pixel(x);
      if (x < span_end) row[x] = pixel(x), ++x;
    };
    if (overlay) {
      const uint8_t* show_a = tables.shown[wa];
      const uint8_t* show_b = tables.shown[wb];
      // Branch-free choice: keyed sprite layers make the visible plane change unpredictably.
      fill([&](int at) {
        uint32_t a_clear = !ta[at], b_clear = !tb[at];
        uint32_t use_b = front ? b_clear : (b_clear & !a_clear);
        const uint8_t* table = use_b ? show_b : show_a;
        uint32_t out = through(table, use_b ? cb[at] : ca[at]);
        return (a_clear | b_clear) ? out : backdrop;
      });
    } else {
      const uint8_t* weight_a = tables.weight[wa];
      const uint8_t* weight_b = tables.weight[wb];
      const uint8_t* m = tables.mix;
      fill([&](int at) {
        if (ta[at] && tb[at]) return backdrop;
        // Full weight leaves a colour as it is, the usual case.
        uint32_t pa = ta[at] ? 0x101010 : wa == 63 ? ca[at] : through(weight_a, ca[at]);
        uint32_t pb = tb[at] ? 0x101010 : wb == 63 ? cb[at] : through(weight_b, cb[at]);
        return uint32_t(m[((pa >> 16) & 0xFF) + ((pb >> 16) & 0xFF)]) << 16 |
               uint32_t(m[((pa >> 8) & 0xFF) + ((pb >> 8) & 0xFF)]) << 8 | m[(pa & 0xFF) + (pb & 0xFF)];
      });
    }
  }
}
}  // namespace reference
}  // namespace

namespace {

struct RandomSetup {
  std::mt19937 rng;
  explicit RandomSetup(uint32_t seed) : rng(seed) {}
  uint32_t any() { return rng(); }
  uint32_t below(uint32_t n) { return rng() % n; }
  bool chance(uint32_t percent) { return below(100) < percent; }
  template <size_t N>
  uint32_t pick(const uint32_t (&values)[N]) { return values[below(N)]; }

  uint32_t coding() {
    static const uint32_t kCodings[] = {0, 1, 3, 3, 4, 4, 5, 11, 11, 2, 6, 7, 8, 9, 10, 12, 13, 14, 15};
    return pick(kCodings);
  }
  uint32_t weight() { return chance(50) ? 63 : chance(20) ? 0 : below(64); }
  uint32_t region() {
    uint32_t op = chance(15) ? 0 : below(16);
    uint32_t position = chance(10) ? below(1024) : below(800);
    return op << 20 | (any() & 0x10000) | below(64) << 10 | position;
  }
  // Picture and run-length data: small runs, CLUT indices that hit the key, some wrapping.
  void fill_memory(uint32_t address) {
    for (uint32_t i = 0; i < 1200; ++i) {
      uint32_t b = chance(30) ? below(4) : chance(20) ? (0x80 | below(4)) : chance(30) ? below(8) : any() & 0xFF;
      write8(address + i, b);
    }
  }
  void registers() {
    for (uint32_t& c : video.clut) c = chance(20) ? (any() & 0xFCFCFC) : any() & 0xFFFFFF;
    DecoderRegisters& r = video.regs;
    r.icm = coding() | coding() << 8 | (any() & 0x480000);
    r.tc = below(16) | below(16) << 8 | (any() & 0x800000);
    r.po = any() & 7;
    r.backdrop = any() & 0xF;
    int regions = int(below(9));
    for (int i = 0; i < 8; ++i) r.region[i] = i < regions ? region() : (chance(50) ? 0 : region());
    if (chance(50)) {  // positions in order, as a program usually sets them
      std::sort(std::begin(r.region), std::begin(r.region) + 4, [](uint32_t a, uint32_t b) { return (a & 0x3FF) < (b & 0x3FF); });
      std::sort(std::begin(r.region) + 4, std::end(r.region), [](uint32_t a, uint32_t b) { return (a & 0x3FF) < (b & 0x3FF); });
    }
    for (int i = 0; i < 2; ++i) {
      PlaneRegisters& p = video.plane[i];
      static const uint32_t kTops[] = {0x10000, 0x40000, 0xFFFF00, 0xFFFE80};
      p.address = pick(kTops) + below(64);
      fill_memory(p.address);
      p.parameters = chance(30) ? 2 : any() & 0x303;
      p.weight = weight();
      p.mosaic_enable = chance(20);
      p.mosaic_factor = chance(50) ? below(4) : below(256);
      p.transparent_colour = chance(70) ? video.clut[below(256)] ^ (any() & 0x030303) : any() & 0xFFFFFF;
      p.mask_colour = chance(60) ? 0 : any() & 0xFFFFFF;
      p.dyuv_start = any() & 0xFFFFFF;
    }
  }
  // Line buffers filled directly, pairs or not, whatever coding they claim.
  void lines() {
    for (LineBuffer& lb : video.line) {
      lb.coding = int32_t(coding());
      uint32_t colour = 0;
      uint8_t t = 0;
      for (int x = 0; x < kFrameWidth; ++x) {
        if (chance(40)) colour = chance(30) ? video.plane[&lb - video.line].transparent_colour : any() & 0xFFFFFF;
        if (chance(20)) t = uint8_t(chance(50));
        lb.colours[x] = colour;
        lb.transparent[x] = t;
      }
    }
  }
};

struct Result {
  PlaneRegisters plane[2];
  LineBuffer line[2];
  uint32_t row[kFrameWidth];
};

bool same(const Result& a, const Result& b, std::string& what) {
  for (int i = 0; i < 2; ++i) {
    if (a.plane[i].address != b.plane[i].address) return what = "address of plane " + std::to_string(i), false;
    if (a.line[i].coding != b.line[i].coding) return what = "coding of plane " + std::to_string(i), false;
    for (int x = 0; x < kFrameWidth; ++x) {
      if (a.line[i].colours[x] != b.line[i].colours[x] || a.line[i].transparent[x] != b.line[i].transparent[x])
        return what = "line " + std::to_string(i) + " column " + std::to_string(x), false;
    }
  }
  for (int x = 0; x < kFrameWidth; ++x)
    if (a.row[x] != b.row[x]) return what = "row column " + std::to_string(x), false;
  return true;
}

struct PlaneMixEquivalence : VideoFixture {
  Result capture(int line) {
    Result r;
    std::memcpy(r.plane, video.plane, sizeof r.plane);
    std::memcpy(r.line, video.line, sizeof r.line);
    std::memcpy(r.row, host_frame + line * kFrameWidth, sizeof r.row);
    return r;
  }
  // Runs the reference and the live code from the same state and compares what they leave.
  void check(bool decode, int line, uint32_t seed) {
    VideoDriverState before = video;
    std::memset(host_frame + line * kFrameWidth, 0x5A, kFrameWidth * sizeof(uint32_t));
    if (decode) reference::decode_plane_line(0), reference::decode_plane_line(1);
    reference::mix_line(line);
    Result want = capture(line);
    video = before;
    std::memset(host_frame + line * kFrameWidth, 0xA5, kFrameWidth * sizeof(uint32_t));
    if (decode) decode_plane_line(0), decode_plane_line(1);
    mix_line(line);
    Result got = capture(line);
    std::string what;
    ASSERT_TRUE(same(want, got, what)) << "seed " << seed << (decode ? " decoded" : " direct")
                                       << " icm " << std::hex << video.regs.icm << " tc " << video.regs.tc
                                       << ": " << what;
  }
};

TEST_F(PlaneMixEquivalence, DecodedLinesMatchTheReference) {
  for (uint32_t seed = 1; seed <= 6000; ++seed) {
    RandomSetup s(seed);
    s.registers();
    check(true, int(s.below(kFrameHeight)), seed);
    if (HasFatalFailure()) return;
  }
}

TEST_F(PlaneMixEquivalence, DirectLinesMatchTheReference) {
  for (uint32_t seed = 1; seed <= 4000; ++seed) {
    RandomSetup s(seed * 7919u);
    s.registers();
    s.lines();
    check(false, int(s.below(kFrameHeight)), seed);
    if (HasFatalFailure()) return;
  }
}

// Several lines in a row from one setup: a decoder that keeps anything between lines must
// still agree line after line (plane addresses move on, run-length data is read on).
TEST_F(PlaneMixEquivalence, SuccessiveLinesMatchTheReference) {
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    RandomSetup s(seed * 104729u);
    s.registers();
    for (int line = 0; line < 12; ++line) {
      check(true, line, seed);
      if (HasFatalFailure()) return;
      if (s.chance(30)) video.regs.tc = s.below(16) | s.below(16) << 8 | (s.any() & 0x800000);
      if (s.chance(30)) video.plane[1].weight = s.weight();
    }
  }
}

}  // namespace
