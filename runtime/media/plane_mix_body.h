// The mixer's body, compiled once for the baseline vector unit and once for a wider one
// (plane_mix.cpp, plane_mix_wide.cpp): it defines MIX_LINE, and everything else it holds
// has internal linkage, so that neither build's code can stand in for the other's.
//
// Mixing the two line buffers into one row of the frame: region control, mosaic,
// transparency, contribution factors, plane order and the backdrop.
//
// The line is cut into spans over which the region flags and weights stay fixed (they change
// only at region register positions). A span is worked in whole-array passes with no branch
// and no table lookup per pixel, which the compiler widens: each plane's transparency as a
// mask, the choice or sum of the planes by masks, and the studio-to-full-range conversion
// (with the contribution factor) as arithmetic on the colour bytes, exact for every input.
// When both lines show every source pixel twice, the passes run over the source pixels and
// each result is stored as a pair; a span edge inside a pair is one pixel done alone.
#pragma once
#include <cstdint>
#include <cstring>

#include "runtime/media/video_state.h"

#ifndef MIX_LINE
#error "define MIX_LINE, the name of the mixer this build makes"
#endif
#ifndef MIX_VECTOR_BYTES
#define MIX_VECTOR_BYTES 16  // the baseline vector unit's width
#endif

namespace {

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

// The per-byte arithmetic. A contribution factor w scales a component about black level:
// weighted(c) = (c - 16) * w / 63 + 16, the quotient truncated towards zero. The output
// takes the studio range 16-235 to 0-255: out(v) = clamp((v - 16) * 255 / 219), which is
// full_range(clamp(v, 16, 235) - 16). Both divisions are multiplications by exact
// reciprocals over the ranges they meet (checked over every input by the tests).
// The high half of a 16 by 16-bit product, one instruction on every vector unit.
inline uint16_t mul_high(uint16_t x, uint16_t m) { return uint16_t((uint32_t(x) * m) >> 16); }
inline uint16_t div63(uint16_t x) { return uint16_t(mul_high(x, 16645) >> 4); }  // x <= 15057
inline uint8_t full_range(uint8_t e) { return uint8_t(mul_high(uint16_t(e << 8), 38155) >> 7); }  // e <= 219
template <class T>
inline T clamp_to(T v, T low, T high) { return v < low ? low : v > high ? high : v; }
inline void fill(uint32_t* out, int u0, int u1, uint32_t v) {
  for (int u = u0; u < u1; ++u) out[u] = v;
}
inline uint8_t lift(uint8_t c, uint8_t floor) { return c > floor ? uint8_t(c - floor) : 0; }
// out(c), the shown value of a component at full weight.
inline uint8_t shown_full(uint8_t c) { return full_range(uint8_t(clamp_to<uint8_t>(c, 16, 235) - 16)); }
// out(weighted(c)): below black level the weighted value stays below it and shows as 0.
inline uint8_t shown(uint8_t c, uint16_t w) {
  return full_range(uint8_t(clamp_to<uint16_t>(div63(uint16_t(lift(c, 16) * w)), 0, 219)));
}
inline uint8_t weighted(uint8_t c, uint16_t w) {
  return uint8_t(16 + div63(uint16_t(lift(c, 16) * w)) - div63(uint16_t(lift(16, c) * w)));
}
// out(A + B - 16) for a sum of two weighted components.
inline uint8_t mixed(uint16_t sum) { return full_range(uint8_t(clamp_to<uint16_t>(sum, 32, 251) - 32)); }

constexpr uint32_t kColourBits = 0xFFFFFF;
constexpr uint32_t kBlackLevel = 0x101010;
constexpr int kUnits = kFrameWidth;

// Byte passes over n pixels (4n bytes).
void shown_pass(uint32_t* __restrict out, const uint32_t* __restrict in, int n, uint32_t w) {
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  const uint8_t* c = reinterpret_cast<const uint8_t*>(in);
  if (w == 63) {
    for (int i = 0; i < 4 * n; ++i) o[i] = shown_full(c[i]);
  } else {
    const uint16_t w16 = uint16_t(w);
    for (int i = 0; i < 4 * n; ++i) o[i] = shown(c[i], w16);
  }
}
void weighted_pass(uint32_t* __restrict out, const uint32_t* __restrict in, int n, uint32_t w) {
  if (w == 63) {  // full weight leaves a colour as it is
    std::memcpy(out, in, size_t(n) * 4);
    return;
  }
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  const uint8_t* c = reinterpret_cast<const uint8_t*>(in);
  const uint16_t w16 = uint16_t(w);
  for (int i = 0; i < 4 * n; ++i) o[i] = weighted(c[i], w16);
}
void mixed_pass(uint32_t* __restrict out, const uint32_t* __restrict a, const uint32_t* __restrict b, int n) {
  uint8_t* o = reinterpret_cast<uint8_t*>(out);
  const uint8_t* pa = reinterpret_cast<const uint8_t*>(a);
  const uint8_t* pb = reinterpret_cast<const uint8_t*>(b);
  for (int i = 0; i < 4 * n; ++i) o[i] = mixed(uint16_t(pa[i] + pb[i]));
}

// The scalar forms, for a single pixel at a span edge inside a pair.
uint32_t per_byte(uint32_t c, auto f) {
  return uint32_t(f(uint8_t(c >> 16))) << 16 | uint32_t(f(uint8_t(c >> 8))) << 8 | f(uint8_t(c));
}

struct PlaneView {
  const uint32_t* colours;  // by column, or packed (shift 1)
  const uint8_t* t;         // the same
  int shift;                // column x is entry x >> shift
  uint32_t key, care;       // K: ((colour ^ key) & care) == 0
  bool off;                 // coding 0: transparent everywhere
  uint32_t mechanism;
};

// The plane's transparency over units [u0, u1) of contiguous colours as all-ones masks.
void hidden_pass(uint32_t* __restrict out, Rule rule, const PlaneView& p, int u0, int u1) {
  const uint32_t* __restrict colours = p.colours;
  const uint8_t* __restrict t = p.t;
  const uint32_t key = p.key, care = p.care;
  switch (rule) {
    case kAlways: fill(out, u0, u1, ~0u); break;
    case kNever: fill(out, u0, u1, 0u); break;
    case kKey:
      for (int u = u0; u < u1; ++u) out[u] = ((colours[u] ^ key) & care) == 0 ? ~0u : 0u;
      break;
    case kNotKey:
      for (int u = u0; u < u1; ++u) out[u] = ((colours[u] ^ key) & care) != 0 ? ~0u : 0u;
      break;
    case kT1:
      for (int u = u0; u < u1; ++u) out[u] = t[u] != 0 ? ~0u : 0u;
      break;
    default:
      for (int u = u0; u < u1; ++u) out[u] = t[u] == 0 ? ~0u : 0u;
      break;
  }
}

bool hidden_at(Rule rule, const PlaneView& p, int x) {
  switch (rule) {
    case kAlways: return true;
    case kNever: return false;
    case kKey: return ((p.colours[x >> p.shift] ^ p.key) & p.care) == 0;
    case kNotKey: return ((p.colours[x >> p.shift] ^ p.key) & p.care) != 0;
    case kT1: return p.t[x >> p.shift] != 0;
    default: return p.t[x >> p.shift] == 0;
  }
}

// Mosaic: every factor-th pixel pair is held over the following pairs; on a packed line,
// every factor-th entry.
const uint32_t* mosaic(const uint32_t* colours, bool packed, uint32_t factor, uint32_t* scratch) {
  uint32_t held = 0;
  if (packed) {
    for (int u = 0; u < kFrameWidth / 2; ++u) {
      if (uint32_t(u) % factor == 0) held = colours[u];
      scratch[u] = held;
    }
    return scratch;
  }
  for (int x = 0; x < kFrameWidth; ++x) {
    if ((uint32_t(x) / 2) % factor == 0 && (x & 1) == 0) held = colours[x];
    scratch[x] = held;
  }
  return scratch;
}

// One list of region registers with its cursor.
struct RegionList {
  int first, end, cursor;
  bool exhausted;
};

// What one span mixes: the rules and weights in force, the mode, the plane order and the
// backdrop (as shown, and in studio levels).
struct SpanSetup {
  Rule ra, rb;
  uint32_t wa, wb;
  bool overlay, front_b;
  uint32_t backdrop, backdrop_levels;
};

// One pixel of column x alone (a span edge inside a pixel pair).
uint32_t pixel_at(const SpanSetup& s, const PlaneView& a, const PlaneView& b, int x) {
  const bool ha = hidden_at(s.ra, a, x), hb = hidden_at(s.rb, b, x);
  if (ha && hb) return s.backdrop;
  if (s.overlay) {
    const bool use_b = !hb && (s.front_b || ha);
    const uint16_t w = uint16_t(use_b ? s.wb : s.wa);
    return per_byte(use_b ? b.colours[x >> b.shift] : a.colours[x >> a.shift], [w](uint8_t c) { return shown(c, w); });
  }
  const uint32_t pa = ha ? kBlackLevel : per_byte(a.colours[x >> a.shift], [w = uint16_t(s.wa)](uint8_t c) { return weighted(c, w); });
  const uint32_t pb = hb ? kBlackLevel : per_byte(b.colours[x >> b.shift], [w = uint16_t(s.wb)](uint8_t c) { return weighted(c, w); });
  return uint32_t(mixed(uint16_t(((pa >> 16) & 0xFF) + ((pb >> 16) & 0xFF)))) << 16 |
         uint32_t(mixed(uint16_t(((pa >> 8) & 0xFF) + ((pb >> 8) & 0xFF)))) << 8 |
         mixed(uint16_t((pa & 0xFF) + (pb & 0xFF)));
}

// Full weights, the usual case, in one pass per block of pixels held in the compiler's
// vector types (as wide as the build's vector unit): each plane's transparency as a mask,
// the choice of colour or addends, the conversion of two colour bytes per 16-bit lane and,
// on doubled lines, the pair store. The backdrop is a colour in studio levels like the
// planes' (its shown form is their conversion).
typedef uint32_t Pixels __attribute__((vector_size(MIX_VECTOR_BYTES)));
typedef uint8_t Bytes __attribute__((vector_size(MIX_VECTOR_BYTES)));
typedef uint16_t UWords __attribute__((vector_size(MIX_VECTOR_BYTES)));
constexpr int kLanes = MIX_VECTOR_BYTES / 4;
typedef uint8_t LaneBytes __attribute__((vector_size(kLanes)));

inline Pixels splat(uint32_t v) { return Pixels{} + v; }

// A plane's rule in one of four forms: hidden nowhere (the usual case of the plane behind),
// hidden everywhere, by its colour key (the match, or its complement) or by its T bits (set,
// or clear). Each pair of forms has its own build of the block loop, so that no block works
// out what its rules do not use.
// Everything a block needs is held by value, so that the stores to the row cannot be taken
// to change it and it stays in registers.
enum RuleForm { kShown, kHidden, kByKey, kByT };
RuleForm form_of(Rule r) {
  return r == kNever ? kShown : r == kAlways ? kHidden : r == kKey || r == kNotKey ? kByKey : kByT;
}
struct RuleMasks {
  Pixels flip;  // the complement of the match or of the T bit
  Pixels key, care;
};
RuleMasks masks_for(Rule r, const PlaneView& p) {
  return RuleMasks{splat(r == kNotKey || r == kT0 ? ~0u : 0u), splat(p.key), splat(p.care)};
}

inline Pixels load_pixels(const uint32_t* p) {
  Pixels v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <RuleForm kForm>
inline Pixels hidden_block(const RuleMasks& m, Pixels colours, const uint8_t* t) {
  if constexpr (kForm == kShown) {
    return Pixels{};
  } else if constexpr (kForm == kHidden) {
    return ~Pixels{};
  } else if constexpr (kForm == kByKey) {
    return (Pixels)(((colours ^ m.key) & m.care) == 0) ^ m.flip;
  } else {
    LaneBytes tb;
    std::memcpy(&tb, t, sizeof tb);
    return (Pixels)(__builtin_convertvector(tb, Pixels) != 0) ^ m.flip;
  }
}

// The clamps on the bytes; full_range on the two bytes of each 16-bit lane apart, as
// e * 85 / 73 (255 / 219 in lowest terms, whose division needs no correction step).
inline Bytes clamp_bytes(Bytes v, uint8_t low, uint8_t high) {
  const Bytes l = Bytes{} + low, h = Bytes{} + high;
  v = v < l ? l : v;
  return v > h ? h : v;
}
inline Pixels full_range_block(Bytes e) {  // every byte at most 219
  const UWords w = (UWords)e;
  // One multiply instruction rather than the shifts and adds the compiler would make of it.
  UWords by85 = UWords{} + 85;
  asm("" : "+x"(by85));
  const UWords lo = ((w & 0xFF) * by85) / 73, hi = ((w >> 8) * by85) / 73;
  return (Pixels)(lo | (hi << 8));
}
inline Pixels shown_full_block(Pixels c) { return full_range_block(clamp_bytes((Bytes)c, 16, 235) - 16); }
inline Pixels mixed_block(Pixels a, Pixels b) {
  // A sum past 251 converts as 251 does: the add may saturate at 255.
  const Bytes a8 = (Bytes)a, sum = a8 + (Bytes)b;
  const Bytes saturated = sum < a8 ? Bytes{} + 255 : sum;
  return full_range_block(clamp_bytes(saturated, 32, 251) - 32);
}

inline void store_block(uint32_t* out, Pixels r, bool doubled) {
  if (!doubled) {
    std::memcpy(out, &r, sizeof r);
    return;
  }
#if MIX_VECTOR_BYTES == 32
  const Pixels first = __builtin_shufflevector(r, r, 0, 0, 1, 1, 2, 2, 3, 3);
  const Pixels second = __builtin_shufflevector(r, r, 4, 4, 5, 5, 6, 6, 7, 7);
#else
  const Pixels first = __builtin_shufflevector(r, r, 0, 0, 1, 1);
  const Pixels second = __builtin_shufflevector(r, r, 2, 2, 3, 3);
#endif
  std::memcpy(out, &first, sizeof first);
  std::memcpy(out + kLanes, &second, sizeof second);
}

struct FullWeightSpan {
  RuleMasks ma, mb;
  Pixels b_in_front, levels;
};

template <bool kOverlay, RuleForm kA, RuleForm kB>
inline Pixels full_weight_block(const FullWeightSpan& f, const uint32_t* a, const uint32_t* b, const uint8_t* ta,
                                const uint8_t* tb) {
  const Pixels ca = load_pixels(a), cb = load_pixels(b);
  const Pixels ha = hidden_block<kA>(f.ma, ca, ta), hb = hidden_block<kB>(f.mb, cb, tb);
  const Pixels both = ha & hb;
  if constexpr (kOverlay) {
    // B shows where it is not hidden and is in front or A is hidden; A shows elsewhere.
    const Pixels use_b = ~hb & (f.b_in_front | ha);
    const Pixels c = (cb & use_b) | (ca & ~use_b);
    return shown_full_block(((c & ~both) | (f.levels & both)) & kColourBits);
  } else {
    // A hidden plane adds black level; both hidden give the backdrop plus black level.
    const Pixels wa = (ca & ~ha) | (kBlackLevel & ha);
    return mixed_block(((wa & ~both) | (f.levels & both)) & kColourBits, ((cb & ~hb) | (kBlackLevel & hb)) & kColourBits);
  }
}

// Units [u0, u1) of contiguous colours and T bytes (a[u], ta[u]...) into out: unit u at
// out[u], or at out[2u] and out[2u + 1] when doubled. A block's results depend on its own
// units only, so the last part-block is the block that ends at u1, overlapping the one
// before; a span shorter than a block is worked on a padded copy. Nothing is read or
// written past the span.
template <bool kOverlay, RuleForm kA, RuleForm kB>
void full_weight_units(const FullWeightSpan f, const uint32_t* a, const uint32_t* b, const uint8_t* ta,
                       const uint8_t* tb, int u0, int u1, uint32_t* out, bool doubled) {
  auto block = [&](int u) {
    store_block(out + (doubled ? 2 * u : u), full_weight_block<kOverlay, kA, kB>(f, a + u, b + u, ta + u, tb + u),
                doubled);
  };
  const int n = u1 - u0;
  if (n >= kLanes) {
    int u = u0;
    for (; u + kLanes <= u1; u += kLanes) block(u);
    if (u < u1) block(u1 - kLanes);
    return;
  }
  uint32_t pad_a[kLanes] = {}, pad_b[kLanes] = {}, res[2 * kLanes];
  uint8_t pad_ta[kLanes] = {}, pad_tb[kLanes] = {};
  std::memcpy(pad_a, a + u0, size_t(n) * 4);
  std::memcpy(pad_b, b + u0, size_t(n) * 4);
  std::memcpy(pad_ta, ta + u0, size_t(n));
  std::memcpy(pad_tb, tb + u0, size_t(n));
  store_block(res, full_weight_block<kOverlay, kA, kB>(f, pad_a, pad_b, pad_ta, pad_tb), doubled);
  std::memcpy(out + (doubled ? 2 * u0 : u0), res, size_t(doubled ? 2 * n : n) * 4);
}

template <bool kOverlay, RuleForm kA>
void full_weight_by(RuleForm b, const FullWeightSpan& f, const uint32_t* pa, const uint32_t* pb, const uint8_t* ta,
                    const uint8_t* tb, int u0, int u1, uint32_t* out, bool doubled) {
  switch (b) {
    case kShown: return full_weight_units<kOverlay, kA, kShown>(f, pa, pb, ta, tb, u0, u1, out, doubled);
    case kHidden: return full_weight_units<kOverlay, kA, kHidden>(f, pa, pb, ta, tb, u0, u1, out, doubled);
    case kByKey: return full_weight_units<kOverlay, kA, kByKey>(f, pa, pb, ta, tb, u0, u1, out, doubled);
    case kByT: return full_weight_units<kOverlay, kA, kByT>(f, pa, pb, ta, tb, u0, u1, out, doubled);
  }
}

template <bool kOverlay>
void full_weight(RuleForm a, RuleForm b, const FullWeightSpan& f, const uint32_t* pa, const uint32_t* pb,
                 const uint8_t* ta, const uint8_t* tb, int u0, int u1, uint32_t* out, bool doubled) {
  switch (a) {
    case kShown: return full_weight_by<kOverlay, kShown>(b, f, pa, pb, ta, tb, u0, u1, out, doubled);
    case kHidden: return full_weight_by<kOverlay, kHidden>(b, f, pa, pb, ta, tb, u0, u1, out, doubled);
    case kByKey: return full_weight_by<kOverlay, kByKey>(b, f, pa, pb, ta, tb, u0, u1, out, doubled);
    case kByT: return full_weight_by<kOverlay, kByT>(b, f, pa, pb, ta, tb, u0, u1, out, doubled);
  }
}

// Units [u0, u1) of a span into out: unit u at out[u], or at out[2u] and out[2u + 1] when
// doubled. Unit u is column u * kStep of the views.
template <int kStep>
void mix_units(const SpanSetup& s, const PlaneView& pa, const PlaneView& pb, int u0, int u1, uint32_t* __restrict out,
               bool doubled) {
  const int n = u1 - u0;
  if (n <= 0) return;
  const uint32_t backdrop = s.backdrop;
  if (s.ra == kAlways && s.rb == kAlways) {
    fill(out, doubled ? 2 * u0 : u0, doubled ? 2 * u1 : u1, backdrop);
    return;
  }
  alignas(16) uint32_t ua[kUnits], ub[kUnits];
  alignas(16) uint8_t uta[kUnits], utb[kUnits];
  const uint32_t* a = pa.colours;
  const uint32_t* b = pb.colours;
  const uint8_t* ta = pa.t;
  const uint8_t* tb = pb.t;
  if (kStep != 1) {  // the units gathered from their columns
    for (int u = u0; u < u1; ++u) ua[u] = a[u * kStep], ub[u] = b[u * kStep], uta[u] = ta[u * kStep], utb[u] = tb[u * kStep];
    a = ua, b = ub, ta = uta, tb = utb;
  }
  const uint32_t b_in_front = s.front_b ? ~0u : 0u;
  if (s.wa == 63 && s.wb == 63) {
    const FullWeightSpan f{masks_for(s.ra, pa), masks_for(s.rb, pb), splat(b_in_front), splat(s.backdrop_levels)};
    if (s.overlay)
      full_weight<true>(form_of(s.ra), form_of(s.rb), f, a, b, ta, tb, u0, u1, out, doubled);
    else
      full_weight<false>(form_of(s.ra), form_of(s.rb), f, a, b, ta, tb, u0, u1, out, doubled);
    return;
  }
  alignas(16) uint32_t ha[kUnits], hb[kUnits], work[kUnits], other[kUnits], res[kUnits];
  hidden_pass(ha, s.ra, PlaneView{a, ta, 0, pa.key, pa.care, pa.off, pa.mechanism}, u0, u1);
  hidden_pass(hb, s.rb, PlaneView{b, tb, 0, pb.key, pb.care, pb.off, pb.mechanism}, u0, u1);
  if (s.overlay) {
    shown_pass(work + u0, a + u0, n, s.wa);
    shown_pass(other + u0, b + u0, n, s.wb);
    for (int u = u0; u < u1; ++u) {
      const uint32_t use_b = ~hb[u] & (b_in_front | ha[u]);
      res[u] = (other[u] & use_b) | (work[u] & ~use_b);
    }
  } else {
    weighted_pass(work + u0, a + u0, n, s.wa);
    weighted_pass(other + u0, b + u0, n, s.wb);
    for (int u = u0; u < u1; ++u) {
      work[u] = (work[u] & ~ha[u]) | (kBlackLevel & ha[u]);
      other[u] = (other[u] & ~hb[u]) | (kBlackLevel & hb[u]);
    }
    mixed_pass(res + u0, work + u0, other + u0, n);
  }
  for (int u = u0; u < u1; ++u) {
    const uint32_t both = ha[u] & hb[u];
    const uint32_t c = ((res[u] & ~both) | (backdrop & both)) & kColourBits;
    if (doubled)
      out[2 * u] = out[2 * u + 1] = c;
    else
      out[u] = c;
  }
}

}  // namespace

void MIX_LINE(int line, bool packed) {
  const DecoderRegisters& regs = video.regs;
  uint32_t* row = host_frame + line * kFrameWidth;

  uint32_t wa = video.plane[0].weight & 63, wb = video.plane[1].weight & 63;
  bool flag[2] = {false, false};

  // Units: the source pixels (the even columns) when both lines show every pixel twice,
  // else the columns. A packed line beside one by columns is spread to columns here.
  const bool paired = line_shows_pairs(0) && line_shows_pairs(1);
  alignas(16) uint32_t scratch[2][kFrameWidth], spread[2][kFrameWidth];
  alignas(16) uint8_t spread_t[kFrameWidth];
  PlaneView pv[2];
  for (int i = 0; i < 2; ++i) {
    const PlaneRegisters& p = video.plane[i];
    const LineBuffer& lb = video.line[i];
    const uint32_t* colours = lb.colours;
    const uint8_t* t = lb.transparent;
    bool packed_line = packed && line_shows_pairs(i) && lb.coding != 0;
    if (packed_line && !paired) {
      for (int u = 0; u < kFrameWidth / 2; ++u) spread[i][2 * u] = spread[i][2 * u + 1] = colours[u];
      colours = spread[i];
      if (lb.coding == 1 && i == 1) {  // RGB555's transparency bits
        for (int u = 0; u < kFrameWidth / 2; ++u) spread_t[2 * u] = spread_t[2 * u + 1] = t[u];
        t = spread_t;
      }
      packed_line = false;
    }
    uint32_t factor = p.mosaic_enable ? p.mosaic_factor : 1;
    pv[i].colours = factor > 1 ? mosaic(colours, packed_line, factor, scratch[i]) : colours;
    pv[i].t = t;
    pv[i].shift = packed_line ? 1 : 0;
    pv[i].key = p.transparent_colour;
    pv[i].care = ~p.mask_colour & 0xFCFCFC;
    pv[i].off = lb.coding == 0;
    pv[i].mechanism = i == 0 ? regs.tc & 0xF : (regs.tc >> 8) & 0xF;
  }

  bool split = (regs.icm >> 19) & 1;
  RegionList lists[2] = {{0, split ? 4 : 8, 0, false}, {4, 8, 4, !split}};

  SpanSetup s;
  const uint32_t bd = regs.backdrop;
  const uint8_t level = (bd & 8) ? 235 : 126;
  s.backdrop_levels = ((bd & 4) ? level : 16u) << 16 | ((bd & 2) ? level : 16u) << 8 | ((bd & 1) ? level : 16u);
  s.backdrop = per_byte(s.backdrop_levels, shown_full);
  s.overlay = (regs.tc >> 23) & 1;
  s.front_b = (regs.po & 7) == 1;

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

    s.ra = pv[0].off ? kAlways : rule_for(pv[0].mechanism, flag[0], flag[1]);
    s.rb = pv[1].off ? kAlways : rule_for(pv[1].mechanism, flag[0], flag[1]);
    s.wa = wa;
    s.wb = wb;
    if (!paired) {
      mix_units<1>(s, pv[0], pv[1], x, span_end, row, false);
    } else {
      // Pairs wholly inside the span, and the span's edge columns that split a pair.
      const int u0 = (x + 1) / 2, u1 = span_end / 2;
      if (x & 1) row[x] = pixel_at(s, pv[0], pv[1], x);
      if (u1 > u0) {
        if (packed)
          mix_units<1>(s, pv[0], pv[1], u0, u1, row, true);
        else
          mix_units<2>(s, pv[0], pv[1], u0, u1, row, true);
      }
      if ((span_end & 1) && span_end - 1 >= x + (x & 1)) row[span_end - 1] = pixel_at(s, pv[0], pv[1], span_end - 1);
    }
    x = span_end;
  }
}
