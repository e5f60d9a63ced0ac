/*
 * Fits a 4:3 picture to the window by aspect mode, then turns its size into the rectangles and
 * texture ranges of the drawing passes.
 */
#include "host/present_layout.h"

namespace {
constexpr double kRatio = 1.3333333333333333;
}

PresentLayout compute_present_layout(int width, int height, int aspect_mode, int mip_levels) {
  // At least 1, since both sizes are divided by below.
  const double W = width < 1 ? 1 : width;
  const double H = height < 1 ? 1 : height;
  PresentLayout out{};
  switch (aspect_mode % 4) {
    case 2:
      out.pw = W;
      out.ph = H;
      break;
    case 3:
      if (H > W / kRatio) {
        out.pw = H * kRatio;
        out.ph = H;
      } else {
        out.pw = W;
        out.ph = W / kRatio;
      }
      break;
    default:
      if (W / H > kRatio) {
        out.pw = H * kRatio;
        out.ph = H;
      } else {
        out.pw = W;
        out.ph = W / kRatio;
      }
      break;
  }

  out.background = aspect_mode % 4 == 0 && W - 1 > out.pw;
  if (out.background) {
    double cw, ch;
    if (H <= W / kRatio) {
      cw = W;
      ch = W / kRatio;
    } else {
      cw = H * kRatio;
      ch = H;
    }
    PresentPass& b = out.back;
    // Samples the picture's middle: at 1920x1080, ch is 1440, so v starts at 0.125 and spans 0.75.
    b = {{-1, 1, 1, -1}, {float(W), float(H)}, float(mip_levels > 3 ? 3 : mip_levels - 1), 0.5f, 1,
         {float((1 - W / cw) / 2), float((1 - H / ch) / 2), float(W / cw), float(H / ch)}};
  }
  // Centred on zero: 1440 of 1920 pixels gives -0.75 to 0.75, and a zoomed picture reaches past 1.
  out.picture = {{float(-out.pw / W), float(out.ph / H), float(out.pw / W), float(-out.ph / H)},
                 {float(out.pw), float(out.ph)}, 0, 1, 0, {0, 0, 1, 1}};
  return out;
}
