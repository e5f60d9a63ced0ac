// The replay: a scenario straight and with yields, each on a fresh machine, and the first
// difference between the two named.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "game/globals.h"
#include "game/testkit/kit_state.h"
#include "game/testkit/layout.h"
#include "game/testkit/replay.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/memory.h"

namespace kit {
namespace {

// What one run leaves behind, copied out because the next run resets the machine before the two
// can be compared.
struct Capture {
  std::vector<uint8_t> memory;
  CpuState cpu;
  int64_t counter = 0;
  std::vector<Call> log;
};

// The reset comes before the mode and the scenario, so a run starts with nothing from the one
// before. The scenario therefore has to do all its own setup, and the copies are taken only once
// it has returned.
Capture run_once(const std::function<void()>& scenario, Mode mode, int64_t period) {
  reset();
  set_mode(mode, period);
  scenario();
  Capture c;
  c.memory.assign(emu_memory, emu_memory + kMemorySize);
  c.cpu = ::cpu;
  c.counter = timebase.counter;
  c.log = calls();
  return c;
}

std::string hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%X", v);
  return text;
}

std::string describe_call(const Call& c) {
  std::string text = c.name + "(";
  for (size_t i = 0; i < c.args.size(); ++i) text += (i ? ", " : "") + hex(c.args[i]);
  return text + ") from " + hex(c.return_address) + " at " + std::to_string(c.time) + " answered " + hex(c.d0);
}

// Calls match on entry, arguments, return address, time, result and copied memory; the name is not
// compared. The numbers of copies are checked first, so the loop can index both lists.
bool same_call(const Call& a, const Call& b) {
  if (a.entry != b.entry || a.args != b.args || a.return_address != b.return_address || a.time != b.time ||
      a.d0 != b.d0 || a.copies.size() != b.copies.size())
    return false;
  for (size_t i = 0; i < a.copies.size(); ++i)
    if (a.copies[i].address != b.copies[i].address || a.copies[i].bytes != b.copies[i].bytes) return false;
  return true;
}

struct Labels {
  const char* first;
  const char* second;
};
constexpr Labels kReplayLabels = {"straight", "with yields"};

// Returns the first difference found, or an empty string, which the callers take to mean the runs
// agree. Memory comes first, then registers, PC, flags, time and the call log, so one message may
// hide later differences.
std::string compare(const Capture& straight, const Capture& yields, Labels l = kReplayLabels) {
  const std::string one = std::string(" ") + l.first, two = std::string(" ") + l.second;
  for (size_t i = 0; i < kMemorySize; ++i)
    if (straight.memory[i] != yields.memory[i]) {
      char text[160];
      std::snprintf(text, sizeof text, ": 0x%02X%s, 0x%02X%s", straight.memory[i], one.c_str(), yields.memory[i],
                    two.c_str());
      return "memory first differs at " + describe_address(uint32_t(i)) + text;
    }
  static const char* names[16] = {"D0", "D1", "D2", "D3", "D4", "D5", "D6", "D7",
                                  "A0", "A1", "A2", "A3", "A4", "A5", "A6", "A7"};
  for (int i = 0; i < 16; ++i) {
    const uint32_t a = i < 8 ? straight.cpu.d[i] : straight.cpu.a[i - 8];
    const uint32_t b = i < 8 ? yields.cpu.d[i] : yields.cpu.a[i - 8];
    if (a != b) return std::string(names[i]) + " differs: " + hex(a) + one + ", " + hex(b) + two;
  }
  if (straight.cpu.pc != yields.cpu.pc) return "the PC differs: " + hex(straight.cpu.pc) + " and " + hex(yields.cpu.pc);
  // Compares the five bytes from x onward, so this depends on how CpuState lays out its flags.
  if (std::memcmp(&straight.cpu.x, &yields.cpu.x, 5) != 0) return "the condition flags differ";
  if (straight.counter != yields.counter)
    return "the time differs: " + std::to_string(straight.counter) + one + ", " + std::to_string(yields.counter) + two;
  // Walks the part both logs have, so a call missing from the middle of one run is reported at its
  // position rather than only as a different count.
  const size_t n = std::min(straight.log.size(), yields.log.size());
  for (size_t i = 0; i < n; ++i)
    if (!same_call(straight.log[i], yields.log[i]))
      return "call " + std::to_string(i + 1) + " of the log differs: " + describe_call(straight.log[i]) + one +
             ", " + describe_call(yields.log[i]) + two;
  // Reached only when the shorter log matches the start of the longer one.
  if (straight.log.size() != yields.log.size())
    return "the call log holds " + std::to_string(straight.log.size()) + " calls" + one + ", " +
           std::to_string(yields.log.size()) + two;
  return "";
}

}  // namespace

// Tries the globals, then the layout areas, then the stack, and falls back to the bare address;
// the first match wins. Globals are found relative to the live A5, which during a comparison is
// the one the second run left.
std::string describe_address(uint32_t address) {
  address &= kAddressMask;
  // Signed, because globals may lie below A5.
  const int64_t offset = int64_t(address) - int64_t(cpu.a[5]);
  for (const GlobalInfo& g : kGameGlobalTable)
    if (offset >= g.offset && offset < int64_t(g.offset) + g.size) {
      std::string text = g.name;
      if (offset != g.offset) text += "+" + std::to_string(offset - g.offset);
      char at[24];
      // The offset shown is that of the address, not of the global's start: two bytes into a
      // global at -10038 reads "+2 (A5-10036)".
      std::snprintf(at, sizeof at, " (A5%+lld)", static_cast<long long>(offset));
      return text + at;
    }
  for (const LayoutArea& a : layout_areas())
    if (address >= a.address && address - a.address < a.size)
      return a.name + "+" + std::to_string(address - a.address) + " (" + hex(address) + ")";
  // Only the 0x10000 bytes below the top count as stack. The top itself is outside, and the long
  // just under it is "4 bytes below its top".
  const uint32_t top = detail::state().data_area + 0x20000;
  if (address < top && address >= top - 0x10000)
    return "the stack, " + std::to_string(top - address) + " bytes below its top (" + hex(address) + ")";
  return hex(address);
}

// The period matters only to the second run. A difference is recorded as a test failure and also
// returned, so a caller can still look at the result.
ReplayResult replay(const std::function<void()>& scenario, int64_t period) {
  const Capture straight = run_once(scenario, Mode::straight, 0);
  const Capture yields = run_once(scenario, Mode::yields, period);
  ReplayResult r;
  r.difference = compare(straight, yields);
  r.same = r.difference.empty();
  if (!r.same) ADD_FAILURE() << "the replay differs: " << r.difference;
  return r;
}

// Both runs go straight, so a difference comes from the scenarios and not from yielding. The
// labels are passed to compare because its default ones would name the runs wrongly.
ReplayResult same_runs(const std::function<void()>& first, const std::function<void()>& second) {
  const Capture one = run_once(first, Mode::straight, 0);
  const Capture two = run_once(second, Mode::straight, 0);
  ReplayResult r;
  r.difference = compare(one, two, {"in the first run", "in the second"});
  r.same = r.difference.empty();
  if (!r.same) ADD_FAILURE() << "the runs differ: " << r.difference;
  return r;
}

}  // namespace kit
