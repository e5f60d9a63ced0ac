// Randomised equivalence of the mixer against a kept copy of its earlier, plainer form: every
// coding, rule, region list, mosaic factor and weight over many random register and line
// setups must give the same frame row. The line buffers come from the live decoder (lines as
// decoded) or are filled at random (any pixels, pairs or not). Both builds of the mixer are
// checked: the baseline one and, where the processor has AVX2, the wider one.
#include <algorithm>
#include <cstring>
#include <random>

#include "runtime/media/video_fixture.h"

namespace {
// The mixer as it was before its per-case fast paths, kept as the reference.
namespace reference {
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
  // Runs the reference and the live mixer from the same state (after decoding the line,
  // when asked) and compares what they leave.
  void check(bool decode, int line, uint32_t seed) {
    const VideoDriverState undecoded = video;
    if (decode) decode_plane_line(0), decode_plane_line(1);
    VideoDriverState before = video;
    std::memset(host_frame + line * kFrameWidth, 0x5A, kFrameWidth * sizeof(uint32_t));
    reference::mix_line(line);
    Result want = capture(line);
    // Both builds of the mixer, where the processor can run the wider one.
    for (bool wide : {false, true}) {
      if (wide && !wide_mixer_available()) continue;
      use_wide_mixer(wide);
      video = before;
      std::memset(host_frame + line * kFrameWidth, 0xA5, kFrameWidth * sizeof(uint32_t));
      mix_line(line);
      Result got = capture(line);
      std::string what;
      ASSERT_TRUE(same(want, got, what)) << "seed " << seed << (decode ? " decoded" : " direct")
                                         << (wide ? " wide" : " baseline") << " icm " << std::hex
                                         << video.regs.icm << " tc " << video.regs.tc << ": " << what;
      if (!decode) continue;
      // The field tick's way: lines decoded packed where they show pairs, mixed as such.
      video = undecoded;
      std::memset(host_frame + line * kFrameWidth, 0xA5, kFrameWidth * sizeof(uint32_t));
      decode_plane_packed(0), decode_plane_packed(1);
      mix_packed_line(line);
      got = capture(line);
      for (int i = 0; i < 2; ++i) ASSERT_EQ(got.plane[i].address, want.plane[i].address) << "seed " << seed << " packed";
      for (int x = 0; x < kFrameWidth; ++x)
        ASSERT_EQ(got.row[x], want.row[x]) << "seed " << seed << (wide ? " wide" : " baseline") << " packed, column " << x;
    }
    use_wide_mixer(true);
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

// The mixer works its conversions out by arithmetic rather than the reference's tables: every
// component value at every weight, alone (overlay, each plane in front) and in every sum of
// two (mixing), with a backdrop at each level, must come out as the reference has it.
TEST_F(PlaneMixEquivalence, EveryComponentValueAndWeightMatchesTheReference) {
  // Column x carries value (x + k * 85) & 0xFF in component k, so each line covers all 256.
  // The lines claim RL3, whose pixels are not doubled: every column is mixed on its own.
  auto fill = [](int plane, uint32_t base) {
    LineBuffer& lb = video.line[plane];
    lb.coding = 11;
    video.plane[plane].parameters = 2;
    for (int x = 0; x < kFrameWidth; ++x) {
      const uint32_t v = base + uint32_t(x);
      lb.colours[x] = (v & 0xFF) << 16 | ((v + 85) & 0xFF) << 8 | ((v + 170) & 0xFF);
      lb.transparent[x] = uint8_t(x % 5 == 0 || (plane == 1 && x % 7 == 0));
    }
  };
  const uint32_t kWeights[] = {0, 1, 2, 17, 31, 32, 62, 63};
  int line = 0;
  for (uint32_t w = 0; w < 64; ++w) {
    for (uint32_t order : {0u, 1u}) {
      video.regs = DecoderRegisters{};
      video.regs.tc = 0x800000 | 2 | 2u << 8;  // overlay, each plane hidden where its bit is set
      video.regs.po = order;
      video.regs.backdrop = w & 0xF;
      video.plane[0].weight = w;
      video.plane[1].weight = 63 - w;
      fill(0, w);
      fill(1, 128 + w);
      check(false, line++ % kFrameHeight, w);
      if (HasFatalFailure()) return;
    }
  }
  // Mixing: component pairs (i, j) for all i, j, each pair of weights from the list.
  for (uint32_t wa : kWeights)
    for (uint32_t wb : kWeights)
      for (uint32_t first = 0; first < 256 * 256; first += kFrameWidth) {
        video.regs = DecoderRegisters{};
        video.regs.tc = 2 | 2u << 8;
        video.regs.backdrop = (first / kFrameWidth) & 0xF;
        video.plane[0].weight = wa;
        video.plane[1].weight = wb;
        for (int x = 0; x < kFrameWidth; ++x) {
          const uint32_t pair = first + uint32_t(x), i = pair & 0xFF, j = (pair >> 8) & 0xFF;
          video.line[0].colours[x] = i << 16 | j << 8 | ((i + j) & 0xFF);
          video.line[1].colours[x] = j << 16 | i << 8 | ((i * 7) & 0xFF);
          video.line[0].transparent[x] = uint8_t(x % 11 == 0);
          video.line[1].transparent[x] = uint8_t(x % 13 == 0);
        }
        for (int plane = 0; plane < 2; ++plane) video.line[plane].coding = 11, video.plane[plane].parameters = 2;
        check(false, line++ % kFrameHeight, wa << 8 | wb);
        if (HasFatalFailure()) return;
      }
}

// Several lines in a row from one setup, as the field decodes them (plane addresses move on,
// run-length data is read on), with rules and weights changing between lines.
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
