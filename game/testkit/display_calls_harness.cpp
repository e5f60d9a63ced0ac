// The display-call recorder: stand-ins for the five bindings that write display programs,
// keeping the end state they leave.
#include "game/game_routines.h"
#include "game/testkit/kit_state.h"
#include "runtime/core/memory.h"

namespace kit {

std::optional<uint32_t> DisplayCalls::fct(uint32_t fct_id, int32_t index) const {
  auto it = fct_entries.find({fct_id, index});
  if (it == fct_entries.end()) return std::nullopt;
  return it->second;
}

std::optional<uint32_t> DisplayCalls::lct(uint32_t lct_id, int32_t row, int32_t column) const {
  auto it = lct_cells.find({lct_id, row, column});
  if (it == lct_cells.end()) return std::nullopt;
  return it->second;
}

std::optional<DisplayJoin> DisplayCalls::join(uint32_t lct_id, int32_t line) const {
  for (auto it = joins.rbegin(); it != joins.rend(); ++it)
    if (it->lct == lct_id && it->line == line) return *it;
  return std::nullopt;
}

namespace {

// The bindings pass ids, indices, lines and counts as low words.
int32_t low_word(uint32_t v) { return int16_t(v & 0xFFFF); }
uint32_t id_word(uint32_t v) { return v & 0xFFFF; }

DisplayCalls& recorded() { return detail::state().display; }

uint32_t fct_instr(const Call& c) {
  recorded().fct_entries[{id_word(c.args[1]), low_word(c.args[2])}] = c.args[3];
  return 0;
}

uint32_t fct_block(const Call& c) {
  DisplayBlock b{c.entry, id_word(c.args[1]), low_word(c.args[2]), 0, low_word(c.args[3]), 1, {}};
  for (int32_t k = 0; k < b.rows; ++k) {
    const uint32_t v = read32(c.args[4] + 4 * uint32_t(k));
    b.words.push_back(v);
    recorded().fct_entries[{b.table, b.first + k}] = v;
  }
  recorded().blocks.push_back(std::move(b));
  return 0;
}

uint32_t lct_instr(const Call& c) {
  // The column goes as a whole long; the line is a line of the 480-line frame.
  recorded().lct_cells[{id_word(c.args[1]), low_word(c.args[2]) / 2, int32_t(c.args[3])}] = c.args[4];
  return 0;
}

uint32_t lct_block(const Call& c) {
  DisplayBlock b{c.entry, id_word(c.args[1]), low_word(c.args[2]), low_word(c.args[3]),
                 low_word(c.args[4]), low_word(c.args[5]), {}};
  for (int32_t r = 0; r < b.rows; ++r)
    for (int32_t k = 0; k < b.columns; ++k) {
      const uint32_t v = read32(c.args[6] + 4 * uint32_t(r * b.columns + k));
      b.words.push_back(v);
      recorded().lct_cells[{b.table, b.first + r, b.column + k}] = v;
    }
  recorded().blocks.push_back(std::move(b));
  return 0;
}

uint32_t lct_to_lct(const Call& c) {
  // The target LCT goes as a whole long.
  recorded().joins.push_back({id_word(c.args[1]), low_word(c.args[2]), c.args[3], low_word(c.args[4])});
  return 0;
}

}  // namespace

void record_display_calls() {
  stand_in(dc_write_fct_instr_start).args(4).answers(fct_instr);
  stand_in(dc_write_fct_block_start).args(5).answers(fct_block);
  stand_in(dc_write_lct_instr_start).args(5).answers(lct_instr);
  stand_in(dc_write_lct_block_start).args(7).answers(lct_block);
  stand_in(dc_lct_to_lct_start).args(5).answers(lct_to_lct);
}

const DisplayCalls& display_calls() { return detail::state().display; }

}  // namespace kit
