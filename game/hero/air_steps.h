// Steps the hero's jump and climb routines share: the hero's records, the probe's arguments,
// the rows of a jump phase and the vertical step.
#pragma once
#include <cstdint>

#include "game/common/steps.h"

namespace air {

inline Record position() { return hero_position_record.at(0); }
inline Record sprite() { return hero_sprite_record.at(0); }
inline Record motion() { return hero_motion_record.at(0); }
inline Record stick() { return stick_record.at(0); }

inline int32_t x() { return position().get(position_record::x); }
inline int32_t y() { return position().get(position_record::y); }
inline int32_t phase() { return sprite().get(sprite_record::jump_phase); }

// get_sprite_block(x, y, the hero's motion_record), pushed last first; the bytes for the ADDA.
inline uint32_t push_probe(int32_t px, int32_t py) { return push_args({px, py, motion().address}); }

// The rows a frame of the current phase rises or falls. A phase below 0 would index the longs
// under the table (fall_count and below), so it counts as phase 0.
inline int32_t rows_of_phase() {
  const int32_t p = phase();
  return jump_rows.at(uint32_t(p < 0 ? 0 : p)).get();
}

// y, screen_y and slot_y[0] moved together by dy rows.
inline void move_rows(int32_t dy) {
  const Record p = position();
  p.set(position_record::y, uint32_t(p.get(position_record::y) + dy));
  p.set(position_record::screen_y, uint32_t(p.get(position_record::screen_y) + dy));
  slot_y.at(0).set(uint32_t(slot_y.at(0).get() + dy));
}

// The code of the hero's current action, and the image of entry n of its sequence.
inline uint32_t current_action_code() {
  return hero_action_table.at(slot_action_index.at(0).get()).get(action_record::action_code);
}
inline uint32_t image_of_entry(uint32_t n) {
  const Record action = hero_action_table.at(slot_action_index.at(0).get());
  return read32(image_pointer_tables.get() + 4 * read16(action.get(action_record::image_sequence) + 2 * n));
}

// The rise ends: the descent starts on the next frame with its first image.
inline void end_rise() {
  sprite().set(sprite_record::jumping_up, 0);
  sprite().set(sprite_record::jumping_down, 1);
  slot_frame_counter.at(0).set(1);
}

}  // namespace air
