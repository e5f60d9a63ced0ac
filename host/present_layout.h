// Where the picture goes in the window: the aspect modes and the blurred background pass.
#pragma once

struct PresentPass {
  float rect[4];       // x0, y0, x1, y1 in normalised device coordinates
  float picture[2];    // size of the drawn picture (or the window, for the background) in pixels
  float mip;           // level sampled by the background pass
  float brightness;
  float blur;          // 1 for the background pass
  float uvx[4];        // u start, v start, u extent, v extent
};

struct PresentLayout {
  double pw, ph;       // picture size in pixels
  bool background;     // mode 0 with side bars
  PresentPass back;
  PresentPass picture;
};

// Aspect modes (taken modulo 4): 0 "4:3 + blurred sides", 1 "4:3", 2 "stretch to fill",
// 3 "zoom to fill width". mip_levels is the frame texture's level count.
PresentLayout compute_present_layout(int width, int height, int aspect_mode, int mip_levels);
