// Display control (SS_DC): field and line control tables, their chaining, the plane
// selection and the display line signal.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/video_state.h"

// Everything starts zeroed except the line signal: disarmed, aimed at process 1.
VideoDriverState video = [] {
  VideoDriverState v{};
  v.line_signal = LineSignal{0, -1, 1};
  return v;
}();

namespace {

int32_t w3() { return int16_t(cpu.d[3]); }
int32_t w4() { return int16_t(cpu.d[4]); }
int32_t w5() { return int16_t(cpu.d[5]); }
int32_t w6() { return int16_t(cpu.d[6]); }
int32_t w7() { return int16_t(cpu.d[7]); }

bool fct_ok(int32_t id) { return id >= 1 && id < kFctSlots && video.fct[id].in_use; }
bool lct_ok(int32_t id) { return id >= 1 && id < kLctSlots && video.lct[id].in_use; }

// A line number of the caller addresses a row; half-resolution tables hold two lines per row.
int32_t row_of(const LctEntry& t, int32_t line) { return t.full_resolution ? line : line / 2; }

DisplayInstruction* filled_array(int64_t count) {
  DisplayInstruction* a = static_cast<DisplayInstruction*>(video_alloc(size_t(count) * sizeof(DisplayInstruction)));
  if (a)
    for (int64_t i = 0; i < count; ++i) a[i] = kFillerInstruction;
  return a;
}

int create_fct() {
  int id = 1;
  while (id < kFctSlots && video.fct[id].in_use) ++id;
  if (id == kFctSlots) return E_Full;
  // A negative count from the game makes an empty table rather than a huge allocation.
  int32_t length = w4() > 0 ? w4() : 0;
  DisplayInstruction* array = nullptr;
  if (length > 0 && !(array = filled_array(length))) return E_NoRAM;
  FctEntry& t = video.fct[id];
  t = FctEntry{1, int32_t(cpu.d[3] & 1), length, array, 0, 0};
  cpu.d[0] = uint32_t(id);
  if (LogLevel >= 2) log_line(2, "DC_CrFCT plane %d len %d -> %d", t.plane, t.length, id);
  return 0;
}

int create_lct() {
  int id = 1;
  while (id < kLctSlots && video.lct[id].in_use) ++id;
  if (id == kLctSlots) return E_Full;
  int32_t full = int32_t(cpu.d[5] & 0xFF);
  int32_t rows = full ? w4() : (w4() + 1) / 2;
  if (rows < 0) rows = 0;
  DisplayInstruction* array = nullptr;
  if (rows > 0 && !(array = filled_array(int64_t(rows) * kLctColumns))) return E_NoRAM;
  LctEntry& t = video.lct[id];
  t = LctEntry{1, int32_t(cpu.d[3] & 1), rows, full, array};
  cpu.d[0] = uint32_t(id);
  if (LogLevel >= 2) log_line(2, "DC_CrLCT plane %d lines %d -> %d", t.plane, rows, id);
  return 0;
}

// Functions 1 and 2: a block of FCT instructions to or from A0.
int fct_block(bool write) {
  if (!fct_ok(w3())) return E_BTyp;
  FctEntry& t = video.fct[w3()];
  int64_t first = w4(), count = w5();
  // Only the indices inside the table take part; the loop visits just those.
  int64_t k0 = first < 0 ? -first : 0;
  int64_t k1 = std::min<int64_t>(count, t.length - first);
  for (int64_t k = k0; k < k1; ++k) {
    uint32_t address = cpu.a[0] + uint32_t(k) * 4;
    if (write)
      t.instructions[first + k] = read32(address);
    else
      write32(address, t.instructions[first + k]);
  }
  return 0;
}

// Functions 7, 8, 0x1B and 0x1C: a block of lines x columns of an LCT to or from A0.
int lct_block(bool write, bool halve) {
  if (!lct_ok(w3())) return E_BTyp;
  LctEntry& t = video.lct[w3()];
  int64_t l0 = w4(), c0 = w5(), lines = w6(), columns = w7();
  // Visit only the lines and columns that reach the table (counts come from the game).
  // With halving, line -1 still lands on row 0 (division truncates toward zero).
  bool halved = halve && !t.full_resolution;
  int64_t lo = halved ? -1 : 0, hi = halved ? 2 * int64_t(t.rows) - 1 : int64_t(t.rows) - 1;
  int64_t dl0 = std::max<int64_t>(0, lo - l0), dl1 = std::min<int64_t>(lines, hi - l0 + 1);
  int64_t dc0 = std::max<int64_t>(0, -c0), dc1 = std::min<int64_t>(columns, kLctColumns - c0);
  uint32_t transferred = 0;
  for (int64_t dl = dl0; dl < dl1; ++dl) {
    int32_t r = halve ? row_of(t, int32_t(l0 + dl)) : int32_t(l0 + dl);
    if (r < 0 || r >= t.rows) continue;
    for (int64_t dc = dc0; dc < dc1; ++dc) {
      uint32_t address = cpu.a[0] + uint32_t(dl * columns + dc) * 4;
      DisplayInstruction& cell = t.cells[r * kLctColumns + (c0 + dc)];
      if (write)
        cell = read32(address);
      else
        write32(address, cell);
      ++transferred;
    }
  }
  if (!write) cpu.d[0] = transferred;
  return 0;
}

void free_fct(int32_t id) {
  if (id < 1 || id >= kFctSlots || !video.fct[id].in_use) return;
  std::free(video.fct[id].instructions);
  video.fct[id] = FctEntry{};
}

void free_lct(int32_t id) {
  if (id < 1 || id >= kLctSlots || !video.lct[id].in_use) return;
  std::free(video.lct[id].cells);
  video.lct[id] = LctEntry{};
}

}  // namespace

void write_lct_entry(int32_t lct, int32_t row, int32_t column, uint32_t value) {
  if (!lct_ok(lct)) return;
  LctEntry& t = video.lct[lct];
  if (row < 0 || row >= t.rows || column < 0 || column >= kLctColumns) return;
  t.cells[row * kLctColumns + column] = value;
}

void reset_video_tables() {
  for (int i = 1; i < kFctSlots; ++i) free_fct(i);
  for (int i = 1; i < kLctSlots; ++i) free_lct(i);
  std::memset(&video, 0, sizeof video);
  video.line_signal = LineSignal{0, -1, 1};
}

int dc_setstat(uint32_t fn) {
  switch (fn) {
    case 0:
      return create_fct();
    case 1:
    case 2:
      return fct_block(fn == 2);
    case 3: {
      if (!fct_ok(w3())) return E_BTyp;
      const FctEntry& t = video.fct[w3()];
      cpu.d[0] = (w4() >= 0 && w4() < t.length) ? t.instructions[w4()] : 0;
      return 0;
    }
    case 4: {
      if (!fct_ok(w3())) return E_BTyp;
      FctEntry& t = video.fct[w3()];
      if (w4() >= 0 && w4() < t.length) t.instructions[w4()] = cpu.d[5];
      return 0;
    }
    case 5:
      free_fct(w3());
      return 0;
    case 6:
      return create_lct();
    case 7:
    case 8:
      return lct_block(fn == 8, true);
    case 0x1B:
    case 0x1C:
      return lct_block(fn == 0x1C, false);
    case 9: {
      if (!lct_ok(w3())) return E_BTyp;
      const LctEntry& t = video.lct[w3()];
      int32_t r = row_of(t, w4()), c = w5();
      cpu.d[0] = (r >= 0 && r < t.rows && c >= 0 && c < kLctColumns) ? t.cells[r * kLctColumns + c] : 0;
      return 0;
    }
    case 10:
      if (!lct_ok(w3())) return E_BTyp;
      write_lct_entry(w3(), row_of(video.lct[w3()], w4()), w5(), cpu.d[6]);
      return 0;
    case 11:
      free_lct(w3());
      return 0;
    case 12: {
      if (!fct_ok(w3()) || !lct_ok(w4())) return E_BTyp;
      FctEntry& f = video.fct[w3()];
      f.lct = w4();
      f.start_row = row_of(video.lct[w4()], w5());
      if (LogLevel >= 2) log_line(2, "DC_FLnk fct %d -> lct %d line %d", w3(), w4(), w5());
      return 0;
    }
    case 13: {
      if (!lct_ok(w3()) || !lct_ok(w5())) return E_BTyp;
      LctEntry& source = video.lct[w3()];
      int32_t r = row_of(source, w4());
      if (r >= 0 && r < source.rows) {
        // The row is masked to its 12-bit field so that it cannot reach the opcode bits.
        uint32_t target_row = uint32_t(row_of(video.lct[w5()], w6())) & 0xFFF;
        source.cells[r * kLctColumns + 7] = 0x20000000u | (uint32_t(w5()) & 0xFFF) << 12 | target_row;
      }
      if (LogLevel >= 2) log_line(2, "DC_LLnk lct %d line %d -> lct %d line %d", w3(), w4(), w5(), w6());
      return 0;
    }
    case 14:
      video.selection = DisplaySelection{w3(), w4()};
      if (LogLevel >= 2) log_line(2, "DC_Exec %d %d", w3(), w4());
      return 0;
    case 15:
    case 16:
    case 19:
      if (LogLevel >= 2) log_line(2, "DC fn %x (%d) ignored", fn, w3());
      if (fn == 19) cpu.d[0] = 0;
      return 0;
    case 17:
      video.line_signal = LineSignal{int32_t(cpu.d[3] & 0xFFFF), w4(), current_pid()};
      return 0;
    case 18:
      video.line_signal.countdown = -1;
      return 0;
    default:
      log_line(1, "DC function %x not implemented (d3=%d d4=%d d5=%d d6=%d d7=%d)", fn, w3(), w4(), w5(), w6(), w7());
      return 0;
  }
}
