// The invincibility switch's way into the game: the damage routine hero_hit asks this first
// thing, before it counts any time.
#pragma once
#include <cstdint>

constexpr uint32_t kHeroHitEntry = 0x11C036;
constexpr uint32_t kReturnFromSpriteCollisions = 0x1074B4;  // the call in check_sprite_collisions
constexpr uint32_t kReturnFromCollisions = 0x1181D0;        // the call in check_collisions

// When the host's InvincibleFlag (runtime/core/host_switches.h) is set, the routine is
// entered at its start and the return address on top of the emulated stack is one of the two
// collision calls: removes that address and gives it in *next (hero_hit then returns it at
// once). Otherwise false and nothing is touched.
bool hero_hit_bypass(uint32_t entry, uint32_t* next);
