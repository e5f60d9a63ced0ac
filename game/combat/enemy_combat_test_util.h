// What the tests of check_enemy_combat and its kind sections share: the module's two tables
// as the tests lay them out, an enemy of a kind in a slot, and one frame's call.
#pragma once
#include <cstdint>

#include "game/combat/enemy_combat_frame.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace enemy_combat_test {
namespace ec = enemy_combat;

// The kind table's data is the module's: these tests give kinds 1-7 to handlers A-F and the
// end of slot, in that order (the words 20, 1592, 2586, 6176, 6424, 6456 and 6778).
enum Kind : uint8_t { kKindA = 1, kKindB, kKindC, kKindD, kKindE, kKindF, kKindNothing };
inline void kind_table() {
  kit::put_switch_table(ec::kKindTable, ec::kKindTableBase,
                        {ec::kKindAEntry, ec::kKindBEntry, ec::kKindCEntry, ec::kKindDEntry, ec::kKindEEntry,
                         ec::kKindFEntry, ec::kEndOfSlot});
}
// Kind A's state table: state 0 ends the slot, 1-4 the state steps.
inline constexpr uint32_t kKindAStateTable = 0x105666, kKindAStateBase = 0x105664;
inline void kind_a_state_table() {
  kit::put_switch_table(kKindAStateTable, kKindAStateBase, {ec::kEndOfSlot, 0x105674, 0x1056EE, 0x1059FC, 0x105A9E});
}

// A live enemy of `kind` in `slot`: placed as set-up leaves it, its definition cleared but for
// the kind. The test sets the kind's fields through the returned record.
inline Record enemy(uint32_t slot, uint8_t kind, const world::Enemy& e = {}) {
  world::place_enemy(slot, e);
  world::define_enemy(slot, {});
  return world::combat(slot, kind);
}
inline Record sprite_of(uint32_t slot) { return Record{sprite_records.at(slot).get()}; }

// One frame of enemy combat.
inline void frame() { kit::call(check_enemy_combat_start); }

}  // namespace enemy_combat_test
