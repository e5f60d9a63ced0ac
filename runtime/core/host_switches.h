// The host's switches that the game reads: owned by the runtime, written by the host's
// hotkeys, kept in snapshots.
#pragma once
#include <cstdint>

struct HostSwitches {
  // F5: while it is not 0, hero_hit returns at once for the two collision routines' calls.
  int32_t InvincibleFlag;
};
extern HostSwitches host_switches;

inline int32_t get_invincible() { return host_switches.InvincibleFlag; }
inline void set_invincible(int32_t flag) { host_switches.InvincibleFlag = flag ? 1 : 0; }
