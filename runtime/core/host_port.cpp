/*
 * Holds the active host port, which starts as a set of callbacks that do nothing or return false
 * or zero, except that the exit one ends the process.
 */
#include "runtime/core/host_port.h"

#include <cstdlib>

namespace {
void nothing() {}
bool no() { return false; }
void no_frame(const uint32_t*, int, int) {}
void no_open(int) {}
void no_sound(const int16_t*, int) {}
void no_step(bool) {}
void no_sleep_step(uint32_t (*)(uint32_t), uint32_t) {}
void no_box(const char*, const char*) {}
void plain_exit(int status) { std::exit(status); }
size_t no_block() { return 0; }
void no_save(void*) {}
void no_load(const void*) {}

// The initialisers are positional, so they must follow the field order of HostPort.
constexpr HostPort kSilent{nothing,       no,     no_frame,   no_open,  no_sound, nothing, no_step,
                           no_sleep_step, no_box, plain_exit, no_block, no_save,  no_load, nothing};
}  // namespace

HostPort host_port = kSilent;

HostPort silent_host_port() { return kSilent; }

void port_exit(int status) {
  host_port.exit_program(status);
  std::exit(status);  // a port's exit never returns; should one, the program ends all the same
}
