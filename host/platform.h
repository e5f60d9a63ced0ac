// What the host shell needs of the operating system; host/win32 and host/posix provide it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// The program's own file name, asked for with a 512-character buffer; empty when it cannot
// be had or does not fit.
std::string platform_program_file();
// Creates one folder; an existing folder or a failure is ignored.
void platform_make_folder(const char* path);
// The names of the folder's "*.bin" entries in listing order; false when it cannot be listed.
bool platform_list_bin_files(const char* folder, std::vector<std::string>& names);

// The high-resolution counter and its ticks per second.
int64_t platform_counter();
int64_t platform_counter_frequency();
void platform_sleep_ms(int ms);
// Asks for 1 ms timer resolution (sleeps then wake close to their time).
void platform_timer_resolution();

// The message box of a fatal report or a bad command line; callers have put the text on
// standard error already, so Linux shows nothing more.
void platform_fatal_box(const char* title, const char* text);

// The game window (none on Linux).
bool platform_window_exists();
void platform_set_window_title(const char* title);
// Removes and dispatches every pending message of the thread.
void platform_pump_messages();
// Shows one frame in the window: through the GPU presenter while it is active, else by GDI.
void platform_show_frame(const uint32_t* pixels, int width, int height);
#ifndef _WIN32
// Linux has no window; a benchmark can stand one in: from then on a window exists and every
// frame it would show goes to `show`.
void platform_offscreen_window(void (*show)(const uint32_t* pixels, int width, int height));
#endif

// One gamepad reading; false when no pad answers (or there is no gamepad library).
struct GamepadReading {
  int16_t thumb_lx, thumb_ly;
  uint16_t buttons;  // the kPad* bits of host/host_input.h
};
bool platform_read_gamepad(GamepadReading* out);
