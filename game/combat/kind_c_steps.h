// The steps kind C's patrol, attack run and departure share. They are sections of
// check_enemy_combat: D7 holds the slot, A3 the slot's enemy_definition + 108 and A4 the
// combat_state base, and every value that outlives a call lives in the definition's run-time
// words. These build values and arguments only; every call stays in its section.
#pragma once
#include <cstdint>

#include "game/combat/enemy_combat_frame.h"
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace kind_c {

using enemy_combat::kEndOfSlot;
// The target's level is the hero's reference point: 14 cells below slot_y[0].
inline constexpr uint32_t kReferenceDy = 14;

namespace def = enemy_definition::kind_c;

inline Record definition() { return enemy_combat::kind_definition(); }
inline Record sprite() { return enemy_combat::slot_sprite(); }
inline Record position() { return Record{position_records.at(cpu.d[7]).get()}; }
template <int W, bool S>
inline int32_t word(Field<W, S> f) {
  return int32_t(definition().get(f));
}
inline bool animation_runs() { return sprite().get(sprite_record::alternate_active) != 0; }
inline int32_t own_x() { return slot_x.at(cpu.d[7]).get(); }
inline int32_t own_y() { return slot_y.at(cpu.d[7]).get(); }

// The hero (or the bread the head put in its place) in playfield cells.
inline int32_t target_x() { return int32_t(scroll_x.get() + slot_x.at(0).get()); }
inline uint32_t target_level() { return (scroll_y.get() + slot_y.at(0).get() + kReferenceDy) & 0xFFFF; }

// Facing the target: right when it stands level with the enemy or further right.
inline void face_target() { definition().set(def::facing, target_x() >= own_x() ? kFacingRight : kFacingLeft); }

// An animation by its three words in the definition.
struct Animation {
  Field<2, true> macro, delay, repeats;
};
inline constexpr Animation kWalk{def::walk_macro, def::walk_delay, def::walk_repeat};
inline constexpr Animation kAttack1{def::attack1_macro, def::attack1_delay, def::attack1_repeat};
inline constexpr Animation kAttack2{def::attack2_macro, def::attack2_delay, def::attack2_repeat};
inline constexpr Animation kDeparture{def::departure_macro, def::departure_delay, def::departure_repeat};

// set_alternate_macro's arguments for an animation in the enemy's facing; the bytes pushed.
inline uint32_t push_animation(const Animation& a) {
  const Record d = definition();
  return push_args({cpu.d[7], d.get(a.macro), d.get(a.repeats), d.get(def::facing), d.get(a.delay)});
}

// check_combat_box's arguments for the engagement box, turned by the facing; the bytes pushed.
inline uint32_t push_engage_box() {
  const Record d = definition();
  return push_args({d.address + def::engage_box, d.get(def::engage_box_mode), cpu.d[7], d.get(def::facing)});
}

// The fine step, before smod32: t = remainder + speed as a 16-bit sum; the step is t / 8
// (toward zero), and t goes to smod32 in D0 with 8 in D1.
inline void begin_fine_step() {
  const Record d = definition();
  const int32_t t = int16_t(uint16_t(d.get(def::remainder) + d.get(def::speed)));
  d.set(def::step, uint32_t(t / 8));
  cpu.d[0] = uint32_t(t);
  cpu.d[1] = 8;
}
// After smod32: the remainder keeps the sign of t.
inline void end_fine_step() { definition().set(def::remainder, cpu.d[0]); }

// A move changes the position_record and the slot table together.
inline void move_x(int32_t by) {
  const Record p = position();
  p.set(position_record::x, uint32_t(p.get(position_record::x) + by));
  slot_x.at(cpu.d[7]).set(uint32_t(own_x() + by));
}
inline void move_y(int32_t by) {
  const Record p = position();
  p.set(position_record::y, uint32_t(p.get(position_record::y) + by));
  slot_y.at(cpu.d[7]).set(uint32_t(own_y() + by));
}
// The step along the facing: left for 6, right for any other value.
inline void step_along_facing() {
  const int32_t step = word(def::step);
  move_x(word(def::facing) == kFacingLeft ? -step : step);
}

}  // namespace kind_c
