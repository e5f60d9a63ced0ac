// The subscreen's grid: ten slots in two columns of five, slot i showing tool_list entry i.
#pragma once
#include <cstdint>

namespace subscreen_grid {
inline constexpr uint32_t no_item = 99;  // an empty entry, and no highlight
inline constexpr uint32_t slots_per_column = 5;
inline constexpr uint32_t last_slot = 9;
inline constexpr uint32_t slots = last_slot + 1;  // tool_list's size
// Where the slots stand in the subscreen picture: boxes of 29 pixels each way, one below the
// other, the left column's at x 29 and the right column's at x 98 from y 46; a tool's picture
// stands 3 pixels in from its box's corner.
inline constexpr int32_t slot_side = 29;
inline constexpr int32_t left_column_x = 29, right_column_x = 98, first_row_y = 46;
inline constexpr int32_t picture_inset = 3;
}  // namespace subscreen_grid
