#include "host/present_layout.h"

#include <gtest/gtest.h>

TEST(PresentLayout, AspectModes) {
  struct Case {
    int w, h, mode;
    double pw, ph;
    bool background;
  } cases[] = {
      {1920, 1080, 0, 1440, 1080, true},   // side bars, blurred background
      {1920, 1080, 1, 1440, 1080, false},  // side bars stay black
      {1024, 1024, 0, 1024, 768, false},   // bars top and bottom: no background pass
      {1920, 1080, 3, 1920, 1440, false},  // zoomed: 180 pixels cut top and bottom
      {1920, 1080, 2, 1920, 1080, false},
      {300, 900, 2, 300, 900, false},
      {1920, 1080, 4, 1440, 1080, true},   // modes are taken modulo 4
      {1441, 1080, 0, 1440, 1080, false},  // a one-pixel bar is no bar
  };
  for (const Case& c : cases) {
    PresentLayout l = compute_present_layout(c.w, c.h, c.mode, 10);
    EXPECT_NEAR(l.pw, c.pw, 1e-6) << c.w << "x" << c.h << " mode " << c.mode;
    EXPECT_NEAR(l.ph, c.ph, 1e-6) << c.w << "x" << c.h << " mode " << c.mode;
    EXPECT_EQ(l.background, c.background) << c.w << "x" << c.h << " mode " << c.mode;
  }
}

TEST(PresentLayout, PassConstants) {
  PresentLayout l = compute_present_layout(1920, 1080, 0, 10);
  EXPECT_FLOAT_EQ(l.picture.rect[0], -0.75f);
  EXPECT_FLOAT_EQ(l.picture.rect[1], 1.0f);
  EXPECT_FLOAT_EQ(l.picture.rect[3], -1.0f);
  EXPECT_FLOAT_EQ(l.picture.brightness, 1.0f);
  EXPECT_FLOAT_EQ(l.picture.blur, 0.0f);
  // The background covers the window with the picture's central band.
  EXPECT_FLOAT_EQ(l.back.mip, 3.0f);
  EXPECT_FLOAT_EQ(l.back.brightness, 0.5f);
  EXPECT_FLOAT_EQ(l.back.uvx[0], 0.0f);
  EXPECT_NEAR(l.back.uvx[1], (1 - 1080.0 / 1440.0) / 2, 1e-6);
  EXPECT_NEAR(l.back.uvx[3], 1080.0 / 1440.0, 1e-6);
  EXPECT_FLOAT_EQ(compute_present_layout(1920, 1080, 0, 3).back.mip, 2.0f);
}
