// Stand-ins for routines at any entry address, and the one call log.
//
// A stand-in takes the place of a game or library routine at its entry address (through
// register_entry; one shared function finds it by the address it is entered at). Every call
// of a stand-in goes into the call log, in order. A stand-in leaves D2-D7 and A2-A6 alone;
// unless its answer sets them it leaves the markers below in D1, A0 and A1, so that a caller
// that keeps something in a scratch register across a call is caught.
//
// Every test program links all game code, so a routine that has landed answers at its address
// in every test; a test stands in for the callees it does not want to run. A callee that is
// neither built nor stood in for ends the test with "call to unrecompiled code address".
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/common/views.h"

namespace kit {

inline constexpr uint32_t kMarkerD1 = 0x5CA7D1D1;
inline constexpr uint32_t kMarkerA0 = 0x5CA7A0A0;
inline constexpr uint32_t kMarkerA1 = 0x5CA7A1A1;

// Bytes of emulated memory.
struct Area {
  uint32_t address;
  uint32_t size;
};

// A copy of an area as it stood at a moment, read like a Record.
struct MemoryCopy {
  uint32_t address = 0;
  std::vector<uint8_t> bytes;
  uint32_t byte(uint32_t offset) const;
  uint32_t word(uint32_t offset) const;
  uint32_t longword(uint32_t offset) const;
  template <int W, bool S>
  uint32_t get(Field<W, S> f) const {
    const uint32_t v = W == 4 ? longword(f.offset) : W == 2 ? word(f.offset) : byte(f.offset);
    if constexpr (S) return W == 4 ? v : W == 2 ? uint32_t(int32_t(int16_t(v))) : uint32_t(int32_t(int8_t(v)));
    return v;
  }
};

// One call of a stand-in, as the log holds it.
struct Call {
  uint32_t entry = 0;
  std::string name;
  std::vector<uint32_t> args;    // the stack longs from 4(A7), as many as the stand-in declares
  uint32_t return_address = 0;   // the long at (A7)
  int64_t time = 0;              // the virtual time when it was entered
  uint32_t d0 = 0;               // the D0 answered (a spy: what the routine returned)
  int number = 0;                // 1 for the stand-in's first call, 2 for its second, ...
  std::vector<MemoryCopy> copies;  // a spy's copies of memory, taken at the call
};

// A stand-in's answer: it may write memory and registers; its result becomes D0.
using Answer = std::function<uint32_t(const Call&)>;

class StandIn {
 public:
  // How many stack longs the call log takes from 4(A7) (default 0).
  StandIn& args(int count);
  // The name in the log (default: the routine list's name, else "sub_XXXXXX").
  StandIn& name(const std::string& text);
  // Answers with a fixed D0 (default 0), or with a small test function.
  StandIn& returns(uint32_t d0);
  StandIn& answers(Answer answer);
  // Yields once before answering: it returns its own address to the main loop, without an
  // event step, and answers when it is entered there again.
  StandIn& yield_once();
  // Waits like the real routine: clears the flag, then answers once the flag is set again,
  // polling at a back-edge of its own (a wait_for_line_event stand-in paced by the field clock).
  template <int W, bool S, int B>
  StandIn& waits_for(GlobalView<W, S, B> flag) {
    const uint32_t at = flag.address();
    return waits_until([at] { return MemValue<W, S>::load(at) != 0; }, [at] { MemValue<W, S>::store(at, 0); });
  }
  // The general form: `start` runs at the call, then it polls `ready`.
  StandIn& waits_until(std::function<bool()> ready, std::function<void()> start = {});
  // Never returns (quit_game, os9_exit): the run ends there and the call's arguments become
  // the run's outcome (kit::run). From a later call on, the calls before it answer (or, for a
  // spy, run the routine) as usual.
  StandIn& never_returns(int from_call = 1);
  // A spy's copies of memory, taken at each call (the areas may depend on the call).
  StandIn& copies(std::function<std::vector<Area>(const Call&)> areas);
  // What the log takes as the call's args instead of the stack longs: registers or a frame,
  // for a stand-in entered otherwise than by a call.
  StandIn& records(std::function<std::vector<uint32_t>()> values);
  // A section of a routine, entered by a jump: it leaves by a jump to `target` instead of an
  // RTS, with nothing taken off the stack.
  StandIn& jumps_to(uint32_t target);

  struct Rules;
  explicit StandIn(Rules* rules) : rules_(rules) {}

 private:
  Rules* rules_;
};

// A stand-in at `entry`, answering 0 until told otherwise.
StandIn& stand_in(uint32_t entry);
// A spy at `entry`: records the call (with copies, if asked), then runs the routine the entry
// table held there before, and logs the D0 it returns.
StandIn& spy(uint32_t entry);
// One line for a whole list of callees: each records its calls and returns 0.
void stand_in_all(std::initializer_list<uint32_t> entries, int args = 0);

// The names of the routines that stand-ins answer for now (spies are not counted): a run of
// the whole game checks that none is left.
std::vector<std::string> stand_ins_in_place();

// The call log: every call of every stand-in, in order.
const std::vector<Call>& calls();
std::vector<Call> calls_to(uint32_t entry);
int call_count(uint32_t entry);

// The name the kit gives an entry address: the routine list's name, else "sub_XXXXXX".
std::string routine_name(uint32_t entry);

}  // namespace kit
