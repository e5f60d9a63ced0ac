// The Direct3D 11 presenter: the frame as a texture with mip levels, drawn by one shader
// with the display filters and aspect modes.
#pragma once
#include <windows.h>

#include <cstdint>

struct PresentPass;

// 0 when ready; -1 when Direct3D 11 cannot be used (the caller falls back to GDI). Once a
// device exists, the process's exit hooks let go of it and everything made with it.
int init_d3d11(HWND window);
// 0 when shown (or minimised), -1 on failure. filter and aspect come from the display settings.
int present_d3d11(const uint32_t* pixels, int width, int height, int filter, int aspect);
int create_render_target();
void draw_pass(const PresentPass& pass, int filter);
