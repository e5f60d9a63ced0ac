/*
 * Ends a bypassed call early by doing the routine's stack work for it.
 */
#include "game/combat/hero_hit_bypass.h"

#include "runtime/core/cpu_state.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/memory.h"

bool hero_hit_bypass(uint32_t entry, uint32_t* next) {
  if (!host_switches.InvincibleFlag || entry != kHeroHitEntry) return false;
  uint32_t ret = read32(cpu.a[7]);
  if (ret != kReturnFromSpriteCollisions && ret != kReturnFromCollisions) return false;
  // One emulated return address is four bytes long.
  cpu.a[7] += 4;
  *next = ret;
  return true;
}
