// The check that a list's image has entries in the projectile image tables, and the record of
// which skipped images were logged.
#include <map>

#include "game/combat/projectiles.h"

namespace projectiles {
namespace {
const char* const kUserNames[] = {"draw_projectiles", "check_collisions", "check_map"};
// One log-once flag per routine and skipped image, by (routine << 16) | image. A line in the
// log and nothing of the game's: kept outside emulated memory and out of snapshots, as the
// runtime keeps its own once-only reports.
std::map<uint32_t, uint8_t> logged;
}  // namespace

bool image_in_tables(uint32_t image, ImageUser user) {
  static_assert(projectile_images.count == projectile_image_masks.count);
  if (image < uint32_t(projectile_images.count)) return true;
  if (first_time(logged[uint32_t(user) << 16 | (image & 0xFFFF)]) && LogLevel >= 1)
    log_line(1, "%s: projectile image %u has no entry in the image tables: skipped", kUserNames[uint32_t(user)],
             image);
  return false;
}

void forget_skipped_images() { logged.clear(); }

}  // namespace projectiles
