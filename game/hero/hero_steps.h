// Steps the hero's motion routines share: the hero's three records, the probe call's
// arguments, the image an action's sequence entry shows, and the busy flags.
#pragma once
#include <cstdint>

#include "game/common/steps.h"

namespace hero {

inline constexpr uint16_t kD5D6D7A2A3A4 = regs_d(5, 7) | regs_a(2, 4);
inline constexpr uint16_t kD5D6D7 = regs_d(5, 7);
inline constexpr uint16_t kA4 = regs_a(4, 4);

// The two kinds of climbable column, by block code.
inline constexpr uint32_t kColumnA = 48;
inline constexpr uint32_t kColumnB = 25;
// Hero action codes.
inline constexpr uint32_t kActionStand = 0;
inline constexpr uint32_t kActionInAir = 4;
inline constexpr uint32_t kActionSideways = 5;  // the directed jump, sharing 4's images
inline constexpr uint32_t kActionClimbUpB = 11;
inline constexpr uint32_t kActionClimbUpA = 12;
inline constexpr uint32_t kActionClimbDownA = 13;
inline constexpr uint32_t kActionClimbDownB = 14;
inline constexpr uint32_t kActionKnockedBack = 16;

// The stick's direction codes (stick_record_fields::direction and the jump and steer
// directions): clockwise from 1 up-right to 8 up, 0 none.
inline constexpr int32_t kDirectionUpRight = 1, kDirectionRight = 2, kDirectionDownRight = 3, kDirectionDown = 4,
                         kDirectionDownLeft = 5, kDirectionLeft = 6, kDirectionUpLeft = 7, kDirectionUp = 8;
inline bool upward(int32_t d) { return d == kDirectionUp || d == kDirectionUpRight || d == kDirectionUpLeft; }
inline bool downward(int32_t d) { return d == kDirectionDown || d == kDirectionDownRight || d == kDirectionDownLeft; }

inline Record position() { return hero_position_record.at(0); }
inline Record sprite() { return hero_sprite_record.at(0); }
inline Record motion() { return hero_motion_record.at(0); }

inline int32_t x() { return position().get(position_record::x); }
inline int32_t y() { return position().get(position_record::y); }

// The arguments of get_sprite_block(x, y, record), pushed last first; the bytes for the ADDA.
inline uint32_t push_probe(int32_t px, int32_t py, uint32_t record) { return push_args({px, py, record}); }
inline uint32_t push_hero_probe(int32_t px, int32_t py) { return push_probe(px, py, motion().address); }

// The image pointer of entry n of the current action's image_sequence: the sequence word
// taken unsigned, as an index into the hero's 24 image pointers.
inline uint32_t image_of_entry(uint32_t n) {
  const Record action = hero_action_table.at(slot_action_index.at(0).get());
  const uint32_t image = read16(action.get(action_record::image_sequence) + 2 * n);
  return read32(image_pointer_tables.get() + 4 * image);
}
inline uint32_t current_action_code() {
  return hero_action_table.at(slot_action_index.at(0).get()).get(action_record::action_code);
}

// A thrust, the rope, a rising or falling jump, or a climb: the motions a push or a step
// may not break into, in the order they are tested.
inline bool busy() {
  const Record s = sprite();
  return s.get(sprite_record::thrusting) != 0 || s.get(sprite_record::rope_state) != 0 ||
         s.get(sprite_record::jumping_up) != 0 || s.get(sprite_record::jumping_down) != 0 ||
         s.get(sprite_record::climb_a) != 0 || s.get(sprite_record::climb_b) != 0;
}

// y, screen_y and slot_y[0] moved together by dy; x, screen_x and slot_x[0] by dx.
inline void move_rows(int32_t dy) {
  const Record p = position();
  p.set(position_record::y, uint32_t(p.get(position_record::y) + dy));
  p.set(position_record::screen_y, uint32_t(p.get(position_record::screen_y) + dy));
  slot_y.at(0).set(uint32_t(slot_y.at(0).get() + dy));
}
inline void move_columns(int32_t dx) {
  const Record p = position();
  p.set(position_record::x, uint32_t(p.get(position_record::x) + dx));
  p.set(position_record::screen_x, uint32_t(p.get(position_record::screen_x) + dx));
  slot_x.at(0).set(uint32_t(slot_x.at(0).get() + dx));
}

// The jump's phase, a signed byte: the rise counts it up from 0, the descent down to -1.
inline int32_t phase() { return sprite().get(sprite_record::jump_phase); }
// The rows a frame of the current phase rises or falls. A phase below 0 would index the longs
// under jump_rows (fall_count and below), so it counts as phase 0.
inline int32_t rows_of_phase() {
  const int32_t p = phase();
  return jump_rows.at(uint32_t(p < 0 ? 0 : p)).get();
}
// The rise ends: the descent starts on the next frame with its first image.
inline void end_rise() {
  sprite().set(sprite_record::jumping_up, 0);
  sprite().set(sprite_record::jumping_down, 1);
  slot_frame_counter.at(0).set(1);
}

}  // namespace hero
