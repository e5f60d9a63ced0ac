// What tells the two programs apart: the save folder, the window's creation title and the
// number of display filters with their default. Each program's main passes its own.
#pragma once
#include <cstdint>

struct BuildIdentity {
  const char* save_folder;     // below the program folder
  const char* creation_title;  // replaced by the full title right after creation
  int32_t filter_count;
  int32_t default_filter;
};

inline constexpr BuildIdentity kHdBuild{"saves_hd", "Vaskerel (HD)", 6, 4};
inline constexpr BuildIdentity kStandardBuild{"saves", "Vaskerel", 4, 0};

// The running program's identity; the HD build's until start_runtime sets it (tests set it too).
extern const BuildIdentity* build_identity;
