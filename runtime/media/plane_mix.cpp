// Mixing the two line buffers into one row of the frame: region control, mosaic,
// transparency, contribution factors, plane order and the backdrop.
//
// The line is cut into spans over which the region flags and weights stay fixed (they change
// only at region register positions); inside a span each plane's transparency rule reduces
// to one of six simple forms, and each span runs a loop made for its pair of forms (spans
// where one plane covers the other need no per-pixel test at all); when both lines show
// every source pixel twice, each pair is computed once.
#include <cstring>
#include <type_traits>

#include "runtime/media/video_state.h"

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

// Whether the plane is transparent at column x under rule R; constant rules fold away, so
// each span's loop holds only the test its rules need.
template <Rule R>
inline bool hidden(const PlaneView& p, int x) {
  if constexpr (R == kAlways) return true;
  else if constexpr (R == kNever) return false;
  else if constexpr (R == kKey) return ((p.colours[x] ^ p.key) & p.care) == 0;
  else if constexpr (R == kNotKey) return ((p.colours[x] ^ p.key) & p.care) != 0;
  else if constexpr (R == kT1) return p.t[x] != 0;
  else return p.t[x] == 0;
}

template <class F>
inline void with_rule(Rule r, F&& f) {
  switch (r) {
    case kAlways: f(std::integral_constant<Rule, kAlways>{}); break;
    case kNever: f(std::integral_constant<Rule, kNever>{}); break;
    case kKey: f(std::integral_constant<Rule, kKey>{}); break;
    case kNotKey: f(std::integral_constant<Rule, kNotKey>{}); break;
    case kT1: f(std::integral_constant<Rule, kT1>{}); break;
    default: f(std::integral_constant<Rule, kT0>{}); break;
  }
}

// Inlined by force into the overlay loops, which run it for every pixel pair; the mixing
// loops call it only for a weight below full, out of line.
__attribute__((always_inline)) inline uint32_t through(const uint8_t* table, uint32_t c) {
  return uint32_t(table[(c >> 16) & 0xFF]) << 16 | uint32_t(table[(c >> 8) & 0xFF]) << 8 | table[c & 0xFF];
}
__attribute__((noinline)) uint32_t weighted(const uint8_t* table, uint32_t c) { return through(table, c); }

// Writes pixel(x) over [x, end). With doubled lines a pair of columns from an even one on
// shares everything, the transparency included: it is worked out once and written twice.
// Everything lives in locals here so that the stores into the row force no reloads.
template <class Pixel>
inline void fill_span(uint32_t* row, int x, int end, bool paired, Pixel pixel) {
  if (!paired) {
    for (; x < end; ++x) row[x] = pixel(x);
    return;
  }
  if ((x & 1) && x < end) row[x] = pixel(x), ++x;
  // Counted loop over the pairs, so the compiler can widen it when the pixel is arithmetic.
  const int pairs = end > x ? (end - x) / 2 : 0;
  uint32_t* out = row + x;
  for (int i = 0; i < pairs; ++i) {
    const uint64_t v = pixel(x + 2 * i) * 0x100000001ull;  // the pair in one store
    std::memcpy(out + 2 * i, &v, sizeof v);
  }
  x += 2 * pairs;
  if (x < end) row[x] = pixel(x);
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
    const PlaneView a = pv[0];
    const PlaneView b = pv[1];
    const uint32_t* ca = a.colours;
    const uint32_t* cb = b.colours;
    auto fill = [&](auto pixel) {
      fill_span(row, x, span_end, paired, pixel);
      x = span_end;
    };
    if (overlay) {
      const uint8_t* show_a = tables.shown[wa];
      const uint8_t* show_b = tables.shown[wb];
      // Spans where one plane hides the other whatever the pixels are a plain lookup each.
      bool only_a = ra == kNever && (!front || rb == kAlways);
      bool only_b = rb == kNever && (front || ra == kAlways);
      if (ra == kAlways && rb == kAlways) {
        fill([=](int) { return backdrop; });
      } else if (only_a) {
        fill([=](int at) { return through(show_a, ca[at]); });
      } else if (only_b) {
        fill([=](int at) { return through(show_b, cb[at]); });
      } else {
        with_rule(ra, [&](auto rule_a) {
          with_rule(rb, [&](auto rule_b) {
            // Branch-free choice: keyed sprite layers make the visible plane change unpredictably.
            auto pick = [=](int at, uint32_t use_b, uint32_t any) {
              const uint8_t* table = use_b ? show_b : show_a;
              uint32_t out = through(table, use_b ? cb[at] : ca[at]);
              return any ? out : backdrop;
            };
            if (front) {
              fill([=](int at) {
                uint32_t a_clear = !hidden<rule_a()>(a, at), b_clear = !hidden<rule_b()>(b, at);
                return pick(at, b_clear, a_clear | b_clear);
              });
            } else {
              fill([=](int at) {
                uint32_t a_clear = !hidden<rule_a()>(a, at), b_clear = !hidden<rule_b()>(b, at);
                return pick(at, b_clear & !a_clear, a_clear | b_clear);
              });
            }
          });
        });
      }
    } else {
      const uint8_t* weight_a = tables.weight[wa];
      const uint8_t* weight_b = tables.weight[wb];
      const uint8_t* m = tables.mix;
      with_rule(ra, [&](auto rule_a) {
        with_rule(rb, [&](auto rule_b) {
          fill([=](int at) {
            bool ha = hidden<rule_a()>(a, at), hb = hidden<rule_b()>(b, at);
            if (ha && hb) return backdrop;
            // Full weight leaves a colour as it is, the usual case.
            uint32_t pa = ha ? 0x101010 : wa == 63 ? ca[at] : weighted(weight_a, ca[at]);
            uint32_t pb = hb ? 0x101010 : wb == 63 ? cb[at] : weighted(weight_b, cb[at]);
            return uint32_t(m[((pa >> 16) & 0xFF) + ((pb >> 16) & 0xFF)]) << 16 |
                   uint32_t(m[((pa >> 8) & 0xFF) + ((pb >> 8) & 0xFF)]) << 8 | m[(pa & 0xFF) + (pb & 0xFF)];
          });
        });
      });
    }
  }
}
