// Running one section of check_enemy_combat on its own, as the kind dispatch enters it: D7,
// A3, A4 and the frame's locals set up for a slot, in a frame below the kit's stack. The end of
// slot is stood in for, so that the section's jump there hands back to the kit (the stand-in's
// RTS returns to the kit's sentinel).
#pragma once
#include <cstdint>

#include "game/combat/enemy_combat_frame.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace combat_section {

// The frame's A6 this far below the kit's A7: room for the section's calls above its locals.
inline constexpr uint32_t kFrameBelowStack = 64;

// The registers and locals for `slot` as the frame sets them up, with the hero's saved values
// given.
inline void enter_as_the_frame(uint32_t slot, int32_t hero_x, int32_t hero_y, uint32_t protection) {
  namespace ec = enemy_combat;
  const world::SectionEntry e = world::expected_section_entry(slot, hero_x, hero_y, protection);
  cpu.a[ec::kFrameA] = cpu.a[7] - kFrameBelowStack;
  cpu.d[ec::kSlotD] = e.slot;
  cpu.a[ec::kKindBaseA] = e.kind_base;
  cpu.a[ec::kCombatStateA] = e.combat_states;
  ec::set_local(ec::kDefinition, e.definition);
  ec::set_local(ec::kKindAddress, e.kind_address);
  ec::set_local(ec::kBoxModeAddress, e.box_mode_address);
  ec::set_local(ec::kBoxAddress, e.box_address);
  ec::set_local(ec::kSavedHeroX, uint32_t(e.saved_hero_x));
  ec::set_local(ec::kSavedHeroY, uint32_t(e.saved_hero_y));
  ec::set_local(ec::kSavedProtection, e.saved_protection);
}

// The same, the hero's saved values taken as they stand now.
inline void enter_as_the_frame(uint32_t slot) {
  enter_as_the_frame(slot, slot_x.at(0).get(), slot_y.at(0).get(), protection_flag.get());
}

// The end of slot, logged as "end of slot".
inline void stand_in_for_the_end_of_slot() { kit::stand_in(enemy_combat::kEndOfSlot).name("end of slot"); }

// One frame of the section at `entry` for `slot`, the end of slot stood in for.
inline void run(uint32_t entry, uint32_t slot) {
  stand_in_for_the_end_of_slot();
  enter_as_the_frame(slot);
  kit::call(entry);
}

}  // namespace combat_section
