// Helpers of the display tests that read the tables as the real video driver holds them.
#pragma once
#include <cstdint>

#include "runtime/media/video_state.h"

namespace vtables {

inline uint32_t fct_entry(uint32_t fct, int index) { return video.fct[fct].instructions[index]; }
inline int fct_length(uint32_t fct) { return video.fct[fct].length; }
inline uint32_t cell(uint32_t lct, int row, int column) { return video.lct[lct].cells[row * kLctColumns + column]; }
inline void set_cell(uint32_t lct, int row, int column, uint32_t v) {
  video.lct[lct].cells[row * kLctColumns + column] = v;
}
inline int rows(uint32_t lct) { return video.lct[lct].rows; }
// The jump the driver writes into column 7: continue at `row` of `lct`.
constexpr uint32_t jump(uint32_t lct, uint32_t row) { return 0x20000000u | lct << 12 | row; }

inline int lcts_in_use() {
  int n = 0;
  for (const LctEntry& l : video.lct) n += l.in_use != 0;
  return n;
}

}  // namespace vtables
