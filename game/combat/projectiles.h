// What the projectile routines share: the records and types by number, the record groups,
// and the search for a list's last image.
#pragma once
#include <cstdint>

#include "game/common/steps.h"
#include "runtime/core/log.h"

namespace projectiles {

inline Record record(uint32_t n) { return {projectile_table.get() + projectile_record::size * n}; }
inline Record type_entry(uint32_t t) { return {projectile_type_table.get() + projectile_type::size * t}; }

// The records a type's slot_group may take: [first, end).
struct Group {
  uint32_t first, end;
};
inline Group group_of(uint32_t slot_group) {
  if (slot_group == 0) return {0, 10};
  if (slot_group == 1) return {10, 20};
  return {20, projectile_record::count};
}
// The hero's shots lie in the first group.
inline constexpr uint32_t kHeroGroupEnd = 10;

// The list a flight starts with: the left one for a negative speed_x.
inline uint32_t list_for(Record type, uint32_t speed_x_word) {
  return (speed_x_word & 0x8000) ? type.get(projectile_type::left_images) : type.get(projectile_type::right_images);
}

// The last byte the search for the 255 looks at. A list without a 255 by then (the lists of
// types no set-up gives, or an emptied one) starts at image 0 rather than sending the search
// through memory.
inline constexpr uint32_t kLastSearchedByte = 254;

// One pass of that search with the list in A0 and n in D1 (byte 0 is never tested): true
// while it goes on, with D1 stepped; else D1 is the frame, 0 when no 255 was found.
inline bool last_image_step() {
  if (cpu.d[1] + 1 > kLastSearchedByte) {
    cpu.d[1] = 0;
    return false;
  }
  if (read8(cpu.a[0] + cpu.d[1] + 1) == projectile_type::list_end) return false;
  cpu.d[1] += 1;
  return true;
}

// The routines that look a list's image up in the image tables.
enum class ImageUser : uint8_t { draw_projectiles, check_collisions, check_map };
// Whether a projectile image number from a list has an entry in the two image tables (the
// drawing routines and the masks). A list byte past them would read whatever lies beyond and
// call or compare it: such an image is skipped, as one the playfield never loaded. A log line
// names the routine and the image, once for each pair until forget_skipped_images: the
// collision checks meet the same image for every enemy in every frame.
bool image_in_tables(uint32_t image, ImageUser user);
// Every skipped image may be logged again: the playfield's projectiles are set up anew
// (init_environment_projectiles), or a test starts.
void forget_skipped_images();

// The area a drawing routine is given, and that erasing clears: its buffer address.
inline uint32_t buffer_at(uint32_t offset) { return plane_a_memory.get() + offset; }

}  // namespace projectiles
