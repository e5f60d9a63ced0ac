// Steps the item routines share: an item held, the hero's damage counter and a full life.
#pragma once
#include <cstdint>

#include "game/common/steps.h"
#include "runtime/core/ops.h"

namespace items {

// An item counts as held while its quantity is not zero.
inline bool held(uint32_t item) { return item_quantities.at(item).get() != 0; }
// The hero's damage counter: the harm taken, in half hearts.
inline auto hero_damage() { return damage_counters.at(0); }
// ASL.L #1: the half hearts of a full life, with the flags as the shift leaves them.
inline uint32_t full_life() { return op_asl_l(uint32_t(life_hearts.get()), 1); }
// An item's quantity tested and the branch taken on it: whether the item is held.
inline bool held_tested(uint32_t item) {
  COUNT(2);
  return held(item);
}
// PEA #flag: the one argument of check_experience.
inline void ask_for_flag(uint32_t flag) {
  COUNT(2);
  push_long(flag);
}
// After check_experience: the argument off again and the flag's bit tested.
inline bool flag_marked() {
  COUNT(3);
  cpu.a[7] += 4;
  return tested(cpu.d[0]) != 0;
}

// Entry n of tool_list, n taken as a signed byte: the byte index is sign-extended before it
// indexes the list, so 128-255 reach below it.
inline uint32_t list_entry(uint32_t n) { return tool_list.at(sext8(n)).get(); }

}  // namespace items
