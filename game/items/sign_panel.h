// What the signs share: a framed panel in the sign colours, wiped with colour 0, and the
// bytes of the box's and the font's arguments that each call takes off the stack.
#pragma once
#include <cstdint>

namespace sign_panel {
constexpr uint32_t kFill = 1, kOutline = 3, kWipe = 0;
constexpr uint32_t kBoxArgBytes = 28, kTextArgBytes = 16;
}  // namespace sign_panel
