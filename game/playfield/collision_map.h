// The collision map's one rule for blocks off the map, for every routine that reads or writes
// the map: a block index outside [0, min(map_row_width x map_rows, 18,432)) reads as a wall
// (code 57), and a write or restore there is dropped. A row wrap that stays on the map
// (x = -1 on a row >= 1) reads the previous row's last block, as the index falls.
#pragma once
#include <algorithm>
#include <cstdint>

#include "game/common/steps.h"

namespace collision {
inline constexpr uint32_t buffer_bytes = 18432;
inline constexpr uint32_t off_map_code = 57;  // a wall

// Whether index (y x map_row_width + x, as a 32-bit sum) names a block of the map.
inline bool on_map(uint32_t index) {
  const int64_t blocks = int64_t(int32_t(map_row_width.get())) * int32_t(map_rows.get());
  const int64_t limit = std::min<int64_t>(blocks, buffer_bytes);
  return int32_t(index) >= 0 && int32_t(index) < limit;
}
// The block code at index, zero-extended.
inline uint32_t read_block(uint32_t index) {
  return on_map(index) ? read8(collision_map.get() + index) : off_map_code;
}
inline void write_block(uint32_t index, uint32_t code) {
  if (on_map(index)) write8(collision_map.get() + index, code);
}
}  // namespace collision
