// The display settings (aspect mode, filter, fullscreen), their file "settings.ini", the
// status text and the window title.
#pragma once
#include <cstdint>
#include <string>

struct DisplaySettings {
  int32_t aspect_mode;           // 0 to 3
  int32_t filter;                // 0 to filter_count - 1
  int32_t fullscreen_requested;  // from the command line and "fullscreen="
  int32_t gpu_allowed;           // 0 after "--gdi"
  int32_t requested_width;       // "--size"; 0 = not given
  int32_t requested_height;
  int32_t fullscreen_now;        // flipped by every fullscreen toggle
  int32_t gpu_active;            // the GPU presenter is in use
};
extern DisplaySettings display_settings;

constexpr int kWindowScale = 3;
constexpr int kAspectModes = 4;

// The built-in defaults of the running build.
void reset_display_settings();

// The remainder by the number of modes (filters), brought into range for negative numbers.
int32_t wrap_aspect_mode(int64_t n);
int32_t wrap_filter(int64_t n);
const char* aspect_mode_name(int32_t mode);
const char* filter_name(int32_t filter);

// Sets what "--aspect", "--filter", "--fullscreen", "--windowed", "--gdi" or "--size" names.
// The value is the following argument for "--aspect", "--filter" and "--size" (null when the
// command line ended: nothing changes). Returns 0, or -1 for a value that is not a number
// (or, for "--size", not a positive width with an optional "x" and positive height).
int apply_display_option(const char* option, const char* value);

// Reads "aspect=", "filter=" and "fullscreen=" lines from the file (later lines win); a
// file that is no regular file, or cannot be opened, changes nothing.
void read_settings_file(const char* path);
// Reads "settings.ini" from the save folder; what the command line set away from the
// built-in defaults keeps winning over the file.
void load_settings();
// Writes aspect, filter and fullscreen now to "settings.ini" in the save folder, whole or not
// at all; one that cannot be written is left as it was, with a log line that says why.
void save_settings();

// The client size for a new window, from "--size" or the screen height.
void initial_client_size(int screen_height, int* width, int* height);

// The status line of the window title: at most 95 characters.
extern char StatusText[96];
void set_status_text(const char* text);
std::string window_title_text();
void update_window_title();
