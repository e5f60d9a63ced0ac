// The expected look of the Direct3D 11 presenter's window, worked out on the CPU from the
// display filters' and aspect modes' maths, compared with a screenshot of the window.
//   filter_expect FRAME.bmp SHOT.rgb WIDTH HEIGHT FILTER ASPECT [TOLERANCE]
// FRAME.bmp is the player's frame dump (32-bit, top-down), SHOT.rgb the window's client area
// as raw R, G, B bytes (WIDTH x HEIGHT). Every window pixel is checked: the black bars and
// the nearest filter's picture exactly, the rest within TOLERANCE (default 4) per component; pixels whose expected
// colour changes within a hundredth of a pixel (a texel or block edge met exactly) and the
// pixels along the picture's border are skipped. Exit status 0 when all checked pixels
// match, 1 when some differ, 2 on bad input.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Recomputes in double precision the colour each window pixel should have and compares it with the
// captured bytes. read_bmp must run first: it fills level 0 of the shared levels, from which the
// filters sample and layout_for takes its sizes. layout_for then places the picture and, when a
// blurred side is needed, extends levels through make_mips. For each pixel centre colour_at picks
// picture, side or black and calls the filter. main calls it again at four nudged positions to
// drop unstable pixels, then counts the differences.
struct Rgb {
  double r, g, b;
};
Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
Rgb operator*(Rgb a, double k) { return {a.r * k, a.g * k, a.b * k}; }
Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
double length(Rgb a) { return std::sqrt(a.r * a.r + a.g * a.g + a.b * a.b); }
double clamp01(double v) { return std::min(1.0, std::max(0.0, v)); }
Rgb clamp01(Rgb a) { return {clamp01(a.r), clamp01(a.g), clamp01(a.b)}; }

// One image of the chain, rows top first. at() clamps coordinates to the edge texel, so the
// samplers may ask for neighbours outside the image, such as x = -1, and get the border colour
// repeated.
struct Level {
  int w, h;
  std::vector<Rgb> px;
  Rgb at(int x, int y) const {
    x = std::min(std::max(x, 0), w - 1);
    y = std::min(std::max(y, 0), h - 1);
    return px[size_t(y) * w + x];
  }
};

// The frame texture and its mip chain: each level the 2 x 2 box average of the one above,
// stored as 8-bit values like the texture's levels.
std::vector<Level> levels;

// Rounds to the nearest of 256 steps: 0.5 gives floor(127.5 + 0.5) = 128, so 128/255.
double to8(double v) { return std::floor(v * 255.0 + 0.5) / 255.0; }

// Extends levels to count entries and does nothing when there are already that many. Level 0 must
// exist, since each new level is built from the last one.
void make_mips(int count) {
  while (int(levels.size()) < count) {
    const Level& a = levels.back();
    // Halving rounds down, so a width of 5 gives 2 and the last column is left out. A side of 1
    // stays 1, and at() then repeats its only texel in the average.
    Level b{std::max(1, a.w / 2), std::max(1, a.h / 2), {}};
    b.px.resize(size_t(b.w) * b.h);
    for (int y = 0; y < b.h; y++)
      for (int x = 0; x < b.w; x++) {
        Rgb s = (a.at(2 * x, 2 * y) + a.at(2 * x + 1, 2 * y) + a.at(2 * x, 2 * y + 1) + a.at(2 * x + 1, 2 * y + 1)) * 0.25;
        b.px[size_t(y) * b.w + x] = {to8(s.r), to8(s.g), to8(s.b)};
      }
    // The push may reallocate levels and leave the reference a dangling, so it has to be the last
    // step of the pass.
    levels.push_back(std::move(b));
  }
}

// The linear sample (clamped addressing, texel centres at half-integers) and the point sample.
Rgb linear(double u, double v, int level = 0) {
  const Level& l = levels[size_t(level)];
  // The half shifts texel centres onto whole numbers. With w = 4 and u = 0.5, px is 1.5, which
  // mixes texels 1 and 2 equally.
  double px = u * l.w - 0.5, py = v * l.h - 0.5;
  double x0 = std::floor(px), y0 = std::floor(py);
  double fx = px - x0, fy = py - y0;
  int ix = int(x0), iy = int(y0);
  Rgb top = l.at(ix, iy) * (1 - fx) + l.at(ix + 1, iy) * fx;
  Rgb bottom = l.at(ix, iy + 1) * (1 - fx) + l.at(ix + 1, iy + 1) * fx;
  return top * (1 - fy) + bottom * fy;
}
Rgb point(double u, double v) {
  const Level& l = levels[0];
  return l.at(int(std::floor(u * l.w)), int(std::floor(v * l.h)));
}

double frac(double v) { return v - std::floor(v); }

// Keeps texels flat and blends only in a narrow band at their edges. pw and ph are the picture's
// size in window pixels, so pw / tw is the magnification.
Rgb sharp(double u, double v, double pw, double ph) {
  const double tw = levels[0].w, th = levels[0].h;
  auto axis = [](double p, double scale) {
    double pre = std::max(std::floor(scale), 1.0);
    double d = frac(p) - 0.5;
    // r is half the width of the flat zone. At scale 3 it is 1/3: an offset d of 0.2 gives f =
    // 0.5, the texel's centre, while 0.4 gives (0.4 - 0.333) * 3 + 0.5 = 0.7, part of the way to
    // the next texel. At scale 1 or below r is 0 and f equals frac(p), which is plain linear
    // sampling.
    double r = 0.5 - 0.5 / pre;
    double f = (d - std::min(r, std::max(-r, d))) * pre + 0.5;
    return std::floor(p) + f;
  };
  return linear(axis(u * tw, pw / tw) / tw, axis(v * th, ph / th) / th);
}

// Catmull-Rom over 4 x 4 texels, done with 3 x 3 linear samples by merging the two middle weights
// of each axis.
Rgb bicubic(double u, double v) {
  const double ts[2] = {double(levels[0].w), double(levels[0].h)};
  double w[2][3], c[2][3];
  const double p[2] = {u * ts[0], v * ts[1]};
  for (int i = 0; i < 2; i++) {
    double t1 = std::floor(p[i] - 0.5) + 0.5;
    double f = p[i] - t1;
    double w0 = f * (-0.5 + f * (1 - 0.5 * f));
    double w1 = 1 + f * f * (-2.5 + 1.5 * f);
    double w2 = f * (0.5 + f * (2 - 1.5 * f));
    double w3 = f * f * (-0.5 + 0.5 * f);
    // A linear sample placed w2 / w12 past t1 returns both middle texels in the right proportion.
    // For f = 0.5 the weights are -0.0625, 0.5625, 0.5625 and -0.0625, so the merged weight is
    // 1.125, halfway between the two. w12 is at least 1 for f from 0 to 1, so the division holds.
    double w12 = w1 + w2;
    w[i][0] = w0, w[i][1] = w12, w[i][2] = w3;
    c[i][0] = (t1 - 1) / ts[i], c[i][1] = (t1 + w2 / w12) / ts[i], c[i][2] = (t1 + 2) / ts[i];
  }
  Rgb sum{0, 0, 0};
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) sum = sum + linear(c[0][x], c[1][y]) * (w[0][x] * w[1][y]);
  // The negative outer weights can overshoot at sharp edges, so the sum may leave 0 to 1.
  return clamp01(sum);
}

Rgb crt(double u, double v, double pw, double ph, int column) {
  const double th = levels[0].h;
  double ty = v * th;
  // The colour is taken at the centre of the source row, so it does not blend between rows; the
  // vertical shape comes from the beam alone.
  double yc = std::floor(ty) + 0.5;
  Rgb a = sharp(u, yc / th, pw, ph);
  double d = ty - yc;
  double lum = a.r * 0.3 + a.g * 0.6 + a.b * 0.1;
  // A larger factor makes the beam fall off faster: 6 for black, 2.5 for white, so bright rows
  // spread wider.
  double width = 6.0 + (2.5 - 6.0) * lum;
  double beam = std::exp(-d * d * width * 4);
  // The effect fades in with the vertical scale: none up to 2.5 window pixels per row, half at
  // 4.5, full from 6.5. At 0 the beam, mask and gain all drop out and a is returned.
  double strength = clamp01((ph / th - 2.5) / 4);
  Rgb c = a * (1 + (beam * 1.35 - 1) * strength);
  static const Rgb masks[3] = {{1, 0.85, 0.85}, {0.85, 1, 0.85}, {0.85, 0.85, 1}};
  // column is the window column, not derived from u, so the caller must pass it unchanged when it
  // nudges the position.
  Rgb mask = masks[column % 3];
  mask = mask + (Rgb{1, 1, 1} - mask) * (1 - strength);
  return clamp01(c * mask * (1 + 0.1 * strength));
}

Rgb cartoon(double u, double v, bool enhanced) {
  const double tw = levels[0].w, th = levels[0].h;
  double cu = (std::floor(u * tw) + 0.5) / tw, cv = (std::floor(v * th) + 0.5) / th;
  double dx = 1 / tw, dy = 1 / th;
  Rgb c = point(cu, cv), l = point(cu - dx, cv), r = point(cu + dx, cv);
  Rgb up = point(cu, cv - dy), dn = point(cu, cv + dy);
  Rgb smooth = linear(u, v);
  double eh = length(l - r), ev = length(up - dn);
  // The average runs along the edge, not over it: a stronger left-right difference means an
  // upright edge, so the texels above and below are used.
  Rgb across = eh > ev ? (up + dn) * 0.5 : (l + r) * 0.5;
  double strength = clamp01(std::max(eh, ev) * (enhanced ? 2.5 : 1.5));
  Rgb edge = smooth + (c - smooth) * strength;
  // The pull toward the texel's own colour is strength times the clamped factor: at strength 0.5
  // it is 0.5 * 0.675, about 0.34.
  Rgb result = smooth + (edge - smooth) * clamp01(strength * 1.35);
  if (enhanced) {
    Rgb ul = point(cu - dx, cv - dy), ur = point(cu + dx, cv - dy);
    Rgb dl = point(cu - dx, cv + dy), dr = point(cu + dx, cv + dy);
    // On a straight upright edge both diagonals differ as much as eh while ev is 0, so eh + ev -
    // corner is 0 and nothing is blended. On a slanted edge one diagonal lies along it, corner is
    // small, and the result moves toward across.
    double corner = std::min(length(ul - dr), length(ur - dl));
    result = result + (across - result) * clamp01((eh + ev - corner) * 1.25);
  }
  return clamp01(result);
}

Rgb background(double u, double v, int m, double brightness) {
  // One step is 2^m texels of level 0, about one texel of level m, so the 5 x 5 samples spread
  // wider with a higher level.
  const double step_u = std::pow(2.0, m) / levels[0].w, step_v = std::pow(2.0, m) / levels[0].h;
  Rgb sum{0, 0, 0};
  double wsum = 0;
  for (int y = -2; y <= 2; y++)
    for (int x = -2; x <= 2; x++) {
      double w = std::exp(-(x * x + y * y) / 4.0);
      sum = sum + linear(u + x * step_u, v + y * step_v, m) * w;
      wsum += w;
    }
  return sum * (brightness / wsum);
}

// What the window shows: the quads the aspect mode places and the pass drawn at each pixel.
struct Layout {
  double W, H, pw, ph;
  bool back;
  // Offset in u, offset in v, span in u, span in v; this and mip are filled in only when back is
  // set.
  double uvx[4];
  int mip;
};

Layout layout_for(int width, int height, int aspect) {
  const double ratio = 4.0 / 3.0;
  Layout l{};
  l.W = width, l.H = height;
  const double W = l.W, H = l.H;
  // The double remainder brings negative modes into 0 to 3: -1 becomes 3.
  switch (((aspect % 4) + 4) % 4) {
    case 2:
      l.pw = W, l.ph = H;
      break;
    case 3:
      // Here the picture covers the window, so pw or ph may exceed it and the margins computed
      // from them turn negative.
      if (H > W / ratio)
        l.pw = H * ratio, l.ph = H;
      else
        l.pw = W, l.ph = W / ratio;
      break;
    default:
      if (W / H > ratio)
        l.pw = H * ratio, l.ph = H;
      else
        l.pw = W, l.ph = W / ratio;
  }
  // The sides are drawn only if the window is more than one pixel wider than the picture.
  l.back = aspect % 4 == 0 && W - 1 > l.pw;
  if (l.back) {
    // Fits the frame over the whole window at 4:3 and crops the excess. For 1920 x 1080, cw is
    // 1920 and ch is 1440, so v starts at 0.125 and spans 0.75.
    double cw = H <= W / ratio ? W : H * ratio, ch = H <= W / ratio ? W / ratio : H;
    l.uvx[0] = (1 - W / cw) / 2, l.uvx[1] = (1 - H / ch) / 2, l.uvx[2] = W / cw, l.uvx[3] = H / ch;
    int count = int(std::floor(std::log2(std::max(levels[0].w, levels[0].h)))) + 1;
    // Uses level 3, or the last level of a small frame: a longest side of 4 gives count 3 and
    // level 2.
    l.mip = count > 3 ? 3 : count - 1;
    make_mips(l.mip + 1);
  }
  return l;
}

enum Where { kBlack, kBackground, kPicture, kSkip };

// The colour at window position (x, y) (pixel centres at half-integers), 0 to 1.
Rgb colour_at(const Layout& l, int filter, double x, double y, int column, Where* where) {
  const double left = (l.W - l.pw) / 2, top = (l.H - l.ph) / 2;
  const double u = (x - left) / l.pw, v = (y - top) / l.ph;
  // The picture is tested before the background, so it wins wherever both would cover a pixel.
  if (u >= 0 && u < 1 && v >= 0 && v < 1) {
    *where = kPicture;
    switch (filter) {
      case 0: return sharp(u, v, l.pw, l.ph);
      case 1: return bicubic(u, v);
      case 2: return crt(u, v, l.pw, l.ph, column);
      case 4: return cartoon(u, v, false);
      case 5: return cartoon(u, v, true);
      // The numbers that land here must match those for which main sets exact.
      default: return point(u, v);
    }
  }
  if (l.back) {
    *where = kBackground;
    return background(l.uvx[0] + x / l.W * l.uvx[2], l.uvx[1] + y / l.H * l.uvx[3], l.mip, 0.5);
  }
  *where = kBlack;
  return {0, 0, 0};
}

bool read_bmp(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The length test comes first because the header fields below are read without further checks;
  // an unreadable file gives an empty buffer and fails here too.
  if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return false;
  auto u32 = [&](size_t o) { return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24; };
  const uint32_t offset = u32(10);
  const int w = int(int32_t(u32(18))), h = int(int32_t(u32(22)));
  const int bpp = b[28] | b[29] << 8;
  if (w <= 0 || h == 0 || bpp != 32) return false;
  const int rows = std::abs(h);
  if (offset + size_t(w) * rows * 4 > b.size()) return false;
  Level l{w, rows, std::vector<Rgb>(size_t(w) * rows)};
  for (int y = 0; y < rows; y++) {
    // A negative height means the top row is stored first; otherwise rows are stored bottom up and
    // are flipped here.
    const int src_row = h < 0 ? y : rows - 1 - y;
    for (int x = 0; x < w; x++) {
      const uint8_t* p = &b[offset + (size_t(src_row) * w + x) * 4];
      // The bytes are stored blue, green, red; the fourth is ignored.
      l.px[size_t(y) * w + x] = {p[2] / 255.0, p[1] / 255.0, p[0] / 255.0};
    }
  }
  levels.push_back(std::move(l));
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7) {
    std::fprintf(stderr, "usage: filter_expect FRAME.bmp SHOT.rgb WIDTH HEIGHT FILTER ASPECT [TOLERANCE]\n");
    return 2;
  }
  const int W = std::atoi(argv[3]), H = std::atoi(argv[4]), filter = std::atoi(argv[5]), aspect = std::atoi(argv[6]);
  const double tolerance = argc > 7 ? std::atof(argv[7]) : 4;
  if (!read_bmp(argv[1])) {
    std::fprintf(stderr, "filter_expect: %s is not a 32-bit BMP frame\n", argv[1]);
    return 2;
  }
  std::ifstream in(argv[2], std::ios::binary);
  std::vector<uint8_t> shot((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (W < 1 || H < 1 || shot.size() != size_t(W) * H * 3) {
    std::fprintf(stderr, "filter_expect: %s is not %dx%d RGB\n", argv[2], W, H);
    return 2;
  }
  // Needs the frame already loaded, because the side's mip level depends on its size.
  const Layout l = layout_for(W, H, aspect);
  const bool exact = filter == 3 || filter < 0 || filter > 5;
  const double left = (l.W - l.pw) / 2, top = (l.H - l.ph) / 2;
  long checked[4] = {}, skipped = 0, bad = 0;
  double worst = 0;
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      const double cx = x + 0.5, cy = y + 0.5;
      // Along the picture's border the rasteriser's coverage decides.
      if (std::fabs(cx - left) < 1.5 || std::fabs(cx - (left + l.pw)) < 1.5 || std::fabs(cy - top) < 1.5 ||
          std::fabs(cy - (top + l.ph)) < 1.5) {
        skipped++;
        continue;
      }
      Where where;
      const Rgb want = colour_at(l, filter, cx, cy, x, &where);
      bool stable = true;
      const double e = 0.01, probes[4][2] = {{e, 0}, {-e, 0}, {0, e}, {0, -e}};
      for (auto& p : probes) {
        Where w2;
        Rgb near = colour_at(l, filter, cx + p[0], cy + p[1], x, &w2);
        // Half the tolerance is the limit for a nudge, 2 steps of 255 by default, measured as the
        // length over all three components.
        if (w2 != where || length(near - want) * 255 > tolerance / 2) stable = false;
      }
      if (!stable) {
        skipped++;
        continue;
      }
      checked[where]++;
      const uint8_t* g = &shot[(size_t(y) * W + x) * 3];
      const double want8[3] = {want.r * 255, want.g * 255, want.b * 255};
      const bool strict = (exact && where == kPicture) || where == kBlack;
      double err = 0;
      // Strict pixels compare with the rounded byte, so 127.5 expects 128; the others compare with
      // the unrounded value.
      for (int i = 0; i < 3; i++)
        err = std::max(err, std::fabs(g[i] - (strict ? std::floor(want8[i] + 0.5) : want8[i])));
      worst = std::max(worst, err);
      const bool ok = strict ? err == 0 : err <= tolerance;
      // bad counts every failing pixel, but only the first eight are printed.
      if (!ok && ++bad <= 8)
        std::printf("pixel %d,%d (%s): wanted %.1f %.1f %.1f, window %d %d %d\n", x, y,
                    where == kPicture ? "picture" : where == kBackground ? "blurred side" : "black bar", want8[0],
                    want8[1], want8[2], g[0], g[1], g[2]);
    }
  std::printf("%ld picture (%s), %ld blurred-side and %ld black pixels checked, %ld skipped, %ld differ; "
              "largest difference %.1f\n",
              checked[kPicture], exact ? "exactly" : "within tolerance", checked[kBackground], checked[kBlack],
              skipped, bad, worst);
  return bad ? 1 : 0;
}
