// The replay: one scenario run both ways, each on a fresh machine, compared.
//
//   kit::replay([] {
//     kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
//     kit::call(fade_in_plane_A_start);
//   });
//
// The scenario runs straight on a fresh machine, then with yields on another; then all of
// emulated memory, the registers and the call log are compared, and the first difference is
// named by its global. This catches state kept in C++ locals or statics across a call or a
// back-edge, a resume at the wrong entry, and a loop head or return point missing from a
// routine's registration (the run with yields then ends in a fatal error).
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace kit {

struct ReplayResult {
  bool same = false;
  std::string difference;  // empty when the runs agree
};

// Fails the test, naming the first difference, when the runs differ. The period is that of
// the run with yields (0: every back-edge).
ReplayResult replay(const std::function<void()>& scenario, int64_t period = 0);

// Two scenarios that must leave the machine alike (e.g. one that only looks at what the other
// does), each run straight on a fresh machine and compared as the replay compares.
ReplayResult same_runs(const std::function<void()>& first, const std::function<void()>& second);

// An address in words: a game global ("frame_flag+2 (A5-10036)"), an area of the standard
// layout ("rt_record_area+374"), the stack, or the bare address.
std::string describe_address(uint32_t address);

}  // namespace kit
