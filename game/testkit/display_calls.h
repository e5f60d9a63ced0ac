// The display-call recorder: recording stand-ins for the display-control bindings that write
// the display programs, keeping their end state so that a test can ask "FCT A entry 1 holds
// 0xC1800801" rather than count calls.
//
//   dc_write_fct_instr 0x1200D4   (path, fct, index, instruction)
//   dc_write_fct_block 0x120186   (path, fct, first index, count, buffer)
//   dc_write_lct_instr 0x1200C0   (path, lct, line, column, instruction)
//   dc_write_lct_block 0x120162   (path, lct, first row, first column, rows, columns, buffer)
//   dc_lct_to_lct      0x1200AC   (path, lct, line, target lct, target line)
//
// Each answers 0 and goes into the call log as well. Ids, indices, lines and counts count by
// their low words, as the bindings pass them. LCT cells are kept by table row: an instruction
// written to line L lands in row L / 2 (the game's tables are all of half resolution), a block
// names its rows directly.
#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <tuple>
#include <vector>

namespace kit {

struct DisplayBlock {
  uint32_t entry;     // the binding
  uint32_t table;     // the FCT or LCT id
  int32_t first;      // first index (FCT) or row (LCT)
  int32_t column;     // first column (LCT), 0 for an FCT
  int32_t rows;       // count (FCT) or rows (LCT)
  int32_t columns;    // 1 for an FCT
  std::vector<uint32_t> words;  // the block as it was handed over
};

struct DisplayJoin {
  uint32_t lct;
  int32_t line;
  uint32_t target;
  int32_t target_line;
};

struct DisplayCalls {
  // The last instruction written to an FCT entry, or to an LCT cell; none if never written.
  std::optional<uint32_t> fct(uint32_t fct_id, int32_t index) const;
  std::optional<uint32_t> lct(uint32_t lct_id, int32_t row, int32_t column) const;
  std::optional<uint32_t> lct_line(uint32_t lct_id, int32_t line, int32_t column) const { return lct(lct_id, line / 2, column); }
  // The last join made from an LCT line, if any.
  std::optional<DisplayJoin> join(uint32_t lct_id, int32_t line) const;

  std::vector<DisplayBlock> blocks;  // every block, in order
  std::vector<DisplayJoin> joins;    // every join, in order
  std::map<std::pair<uint32_t, int32_t>, uint32_t> fct_entries;
  std::map<std::tuple<uint32_t, int32_t, int32_t>, uint32_t> lct_cells;
};

// Installs the five recording stand-ins.
void record_display_calls();
// What they have recorded since.
const DisplayCalls& display_calls();

}  // namespace kit
