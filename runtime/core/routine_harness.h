// Test harness for translated routines: a fresh machine, a stack, and a call that runs the
// main loop until the routine returns to a sentinel address.
#pragma once
#include <cstdint>
#include <initializer_list>

namespace harness {

constexpr uint32_t kStackTop = 0x00F00000;
constexpr uint32_t kSentinel = 0x00FFFF00;  // outside the translated range, never executed

// Zeroes memory, registers and time (no deadline), resets scheduler hooks, the host port
// (silent) and run-loop state, turns off run-ahead and interpreter-only, and rebuilds the
// entry table. The test seams stay as they are: a test that sets one puts it back.
void reset();

// Pushes the arguments last first, then the sentinel return address, enters `entry` through
// the main loop's dispatch and runs until the PC is the sentinel. Removes the arguments
// again (the caller's job in the calling convention) and returns D0. Fails the current test
// after max_cycles dispatch cycles.
uint32_t call(uint32_t entry, std::initializer_list<uint32_t> args = {}, uint64_t max_cycles = 1000000);

// Runs dispatch cycles from the current PC until it equals `until`.
bool run_until(uint32_t until, uint64_t max_cycles = 1000000);

// Writes a NUL-terminated string into emulated memory.
void put_string(uint32_t address, const char* text);

}  // namespace harness
