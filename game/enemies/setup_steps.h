// Steps the enemy routines share: a slot's records and image table, taking a slot out of play,
// and the two ways the set-up brings a definition byte into range.
#pragma once
#include <cstdint>

#include "game/common/steps.h"

namespace enemy_setup {

inline constexpr uint32_t kSlots = 21;          // slot 0 the hero
inline constexpr uint32_t kMacros = macro_table.count;
inline constexpr uint32_t kSaveAreaBytes = 18;  // one slot's area of riding_path_area(2)

// The image's left edge from the foot point: x - 8 facing right, x - 9 facing left.
inline constexpr int32_t kRightEdge = 8, kLeftEdge = 9;
// The image's top: 14 rows above the foot point.
inline constexpr int32_t kImageTop = 14;
// A slot's images facing right, then facing left from the fourth: the image offset by facing.
inline constexpr uint32_t kRightImages = 0, kLeftImages = 3;
// The walking actions' codes (action_record::action_code).
inline constexpr uint32_t kWalkLeftAction = 2, kWalkRightAction = 3;

// The blocks that riders and move types 7 and 8 hold in the collision map. A rider's path: 12
// blocks of code 3 in the row above its feet, from x - 8 facing right, else from x - 3; where
// it was laid goes with the saved bytes as two signed words after them, so that they go back
// where they were taken.
inline constexpr uint32_t kPathCode = 3, kPathBlocks = 12;
inline constexpr int32_t kPathLeftOfRight = 8, kPathLeftOfLeft = 3;
inline constexpr uint32_t kPathColumn = 12, kPathRow = 14;
// Type 7's two columns of 14 blocks, 2 either side of its feet, from 13 rows above them.
inline constexpr uint32_t kColumnBlocks = 14, kColumnRise = 13, kColumnSide = 2;
// Type 8's row: 18 blocks from 9 left of its feet, in the row above them.
inline constexpr uint32_t kDoorBlocks = 18, kDoorLeft = 9;

// A slot argument after LINK: its low word indexes the per-slot tables.
inline uint32_t slot_arg(int n = 0) { return frame_arg(n) & 0xFFFF; }

inline Record sprite_of(uint32_t slot) { return {sprite_records.at(slot).get()}; }
inline Record position_of(uint32_t slot) { return {position_records.at(slot).get()}; }
inline Record motion_of(uint32_t slot) { return {motion_records.at(slot).get()}; }
// Slot s (1-20) uses the area's definition s - 1.
inline Record definition_of(uint32_t slot) {
  return {enemy_definition_base.get() + (slot - 1) * enemy_definition::size};
}

// The slot's areas of riding_path_area and riding_path_area2.
inline uint32_t save_area(uint32_t slot) { return riding_path_area.get() + slot * kSaveAreaBytes; }
inline uint32_t save_area2(uint32_t slot) { return riding_path_area2.get() + slot * kSaveAreaBytes; }

inline Record definition_at(uint32_t address) { return {address}; }
inline int32_t x_of(uint32_t slot) { return position_of(slot).get(position_record::x); }
inline int32_t y_of(uint32_t slot) { return position_of(slot).get(position_record::y); }
inline int32_t last_row() { return int32_t(map_rows.get()) - 1; }

// The address of image n of a slot's 24 in image_pointer_tables.
inline uint32_t image_entry(uint32_t slot, uint32_t n) {
  return image_pointer_tables.get() + (slot * sprite_area_layout::image_pointers_per_slot + n) * 4;
}
// The slot shows image n of its 24.
inline void point_at_image(uint32_t slot, uint32_t n) { slot_image_pointer.at(slot).set(read32(image_entry(slot, n))); }

// The slot neither moved, drawn nor waiting to wake.
inline void take_out_of_play(uint32_t slot) {
  slot_sleeping.at(slot).set(0);
  slot_drawn.at(slot).set(0);
  slot_active.at(slot).set(0);
}

// The sprite sets a definition's key is looked for in: image_set_index's entries.
inline constexpr uint32_t kSets = 4;
// A definition whose enemy is created only while its experience flag is unmarked.
inline bool gated(const Record d) {
  const uint32_t kind = d.get(enemy_definition::gate_kind);
  return kind == 1 || kind == 2;
}
// Whether the set-up left the slot's records unwritten for its definition alone: no enemy in
// it, or one whose key none of the playfield's sprite sets holds (taken out of play). No wake
// may bring such a slot back, for its records and image pointers are an earlier playfield's.
inline bool out_by_its_definition(uint32_t slot) {
  const Record d = definition_of(slot);
  if (d.get(enemy_definition::presence) == 0) return true;
  for (uint32_t i = 0; i < kSets; ++i)
    if (image_set_index.at(i).get(image_set_entry::set_number) == uint32_t(d.get(enemy_definition::set_key)))
      return false;
  return true;
}
// A sleeping or removed slot woken into play, by place 45's set-up or its scene's request; one
// out by its definition stays out.
inline void wake_slot(uint32_t slot) {
  if (out_by_its_definition(slot)) return;
  slot_sleeping.at(slot).set(0);
  slot_active.at(slot).set(1);
}

// A macro number the slot can play: 1-50. Anything past the table would read beyond it.
inline bool playable_macro(uint32_t number) { return number != 0 && number <= kMacros; }
// The first word of macro n in macro_table, n - 1 taken as a byte.
inline uint32_t macro_start(uint32_t n) { return macro_table.at((n - 1) & 0xFF).get(); }

// A direction byte that is neither 6, 10 nor 2 becomes 2, in the definition itself.
inline uint32_t normalised_direction(uint32_t address) {
  const uint32_t d = read8(address);
  if (d == 6 || d == 10 || d == 2) return d;
  write8(address, 2);
  return 2;
}

// 1-8 compared as a signed byte: 0 and 128-255 become 1, 9-127 become 8.
inline uint32_t clamped_signed(uint32_t byte) {
  const int8_t v = int8_t(byte);
  if (v <= 0) return 1;
  if (v > 8) return 8;
  return uint32_t(v);
}
// 1-8 compared unsigned: 0 becomes 1, 9-255 become 8.
inline uint32_t clamped_unsigned(uint32_t byte) {
  const uint32_t v = byte & 0xFF;
  if (v == 0) return 1;
  if (v > 8) return 8;
  return v;
}

}  // namespace enemy_setup
