// The subscreen's grid: ten slots in two columns of five, slot i showing tool_list entry i.
#pragma once
#include <cstdint>

namespace subscreen_grid {
inline constexpr uint32_t no_item = 99;  // an empty entry, and no highlight
inline constexpr uint32_t slots_per_column = 5;
inline constexpr uint32_t last_slot = 9;
}  // namespace subscreen_grid
