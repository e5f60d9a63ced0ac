// Mixing the two line buffers into one row of the frame: region control, mosaic,
// transparency, contribution factors, plane order and the backdrop.
//
// The line is cut into spans over which the region flags and weights stay fixed (they change
// only at region register positions); inside a span each plane's transparency rule reduces
// to one of six simple forms, worked out for the whole span first; when both lines show every
// source pixel twice, each pair is computed once.
#include <cstring>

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
