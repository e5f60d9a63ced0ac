// The frame's melee test between the hero and the enemies, cell by cell on the image masks:
// first the hero's live weapon against each enemy's body, then each enemy's live attack
// against the hero's body.
#include "game/combat/hero_hit_bypass.h"
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace mask = image_mask_record;

constexpr uint32_t kLastSlot = 20;
constexpr uint32_t kImageColumns = 18;  // a weapon point is row * 18 + column
constexpr int32_t kMaskRows = int32_t(mask::mask_rows);
constexpr uint32_t kSecondMask = mask::second_mask(0).offset;

// The hero's sword and the items that make it hurt: item 25 with weapon code 116, else item
// 23 with code 108.
constexpr uint32_t kFirstItem = 25, kFirstCode = 116, kSecondItem = 23, kSecondCode = 108;
constexpr uint32_t kTouchCause = 99;  // start_anim's cause: a touch of the hero's weapon
constexpr uint32_t kNoAnim = 0xFFFFFFFF;
constexpr uint32_t kSpentOnFirstContact = 1;  // action_request
constexpr uint32_t kSoundHit = 1, kSoundGlance = 2, kSoundHeroHurt = 10, kSoundHeroGlance = 11;
// Enemies of this set key put the lantern down to a short light.
constexpr uint32_t kLanternThief = 70;
constexpr int32_t kLanternCut = 32;

// The frame, LINK A6,#-48. The outcome and column are written by get_collision_result
// through their addresses.
constexpr int32_t kHeroRecord = -4, kWeaponX = -8, kWeaponY = -12, kWeaponLength = -16;
constexpr int32_t kOutcome = -20, kColumn = -24, kContactX = -28, kContactY = -32;
constexpr int32_t kEnemyRecord = -36, kAttackX = -40, kAttackY = -44, kAttackLength = -48;
constexpr int32_t kFrameBytes = 48;
constexpr uint32_t kArgBytes = 32;  // get_collision_result's eight longs
// The invincibility switch knows the damage call by its return address.
static_assert(kReturnFromSpriteCollisions == 0x1074B4);

int32_t s(int32_t disp) { return int32_t(local(disp).get()); }
int32_t sx(uint32_t slot) { return slot_x.at(slot).get(); }
int32_t sy(uint32_t slot) { return slot_y.at(slot).get(); }

// The record of an image through its entry of cmap_addresses (MULU.W by the record size).
uint32_t mask_record(uint32_t table, uint32_t image) {
  return cmap_addresses.at(table).get() + mask::size * (image & 0xFFFF);
}
uint32_t enemy_table(uint32_t slot) { return slot_set_number.at(slot).get() & 0xFFFF; }

// A run of cells from `start`, `length` long, on `line`, against a 16 by 14 mask whose image
// corner is (corner, top): mask column 0 is corner + 1.
bool run_meets_mask(int32_t line, int32_t top, int32_t start, int32_t length, int32_t corner) {
  return top <= line && line < top + kMaskRows && start + length - 1 > corner && start < corner + 17;
}
// The bits of the mask row the run covers; bit 15 is mask column 0.
uint32_t first_bit(int32_t start, int32_t corner) { return start > corner ? uint32_t(16 - (start - corner)) : 15; }
uint32_t last_bit(int32_t start, int32_t length, int32_t corner) {
  const int32_t end = start + length - 1;
  return end < corner + 17 ? uint32_t(corner + 16 - end) : 0;
}
// get_collision_result's arguments for the run against `row` of a mask record.
void push_search(int32_t start, int32_t length, int32_t corner, uint32_t row, uint32_t walk, uint32_t mirror) {
  push_args({first_bit(start, corner), last_bit(start, length, corner), row, row + kSecondMask, walk, mirror,
             frame_address(kOutcome), frame_address(kColumn)});
}
void spend_weapon_on_first_contact() {
  if (action_request.get() == kSpentOnFirstContact) attack_power.at(0).set(0);
}
}  // namespace

// check_sprite_collisions(): D7 the slot, D0 and D1 working values, A0 a record.
ROUTINE(check_sprite_collisions, 0x106FDA, 0x107550) {
  BEGIN(check_sprite_collisions)
    COUNT(4);
    link(6, -kFrameBytes);
    movem_push(kD7);
    if (slot_active.at(0).get() == 0) GOTO(0x107540);
    COUNT(3);
    push_long(0);
    CALL_ADDR(get_image_number_start, 0x106FF8)
    COUNT(24);
    cpu.a[7] += 4;
    cpu.a[0] = mask_record(0, cpu.d[0]);
    local(kHeroRecord).set(cpu.a[0]);
    // The hero's weapon point of this image; an image without a weapon ends a live one.
    cpu.d[1] = Record{cpu.a[0]}.get(mask::weapon_length);
    local(kWeaponLength).set(cpu.d[1]);
    if (cpu.d[1] == 0) attack_power.at(0).set(0);
    cpu.d[0] = Record{cpu.a[0]}.get(mask::weapon_point) % kImageColumns;
    // Facing left the run is mirrored within the image's width.
    if (hero_sprite_record.at(0).get(sprite_record::facing) == kFacingLeft) cpu.d[0] = 17 - (cpu.d[0] + cpu.d[1] - 1);
    local(kWeaponX).set(cpu.d[0] + scroll_x.get() + slot_x.at(0).get());
    cpu.d[0] = Record{cpu.a[0]}.get(mask::weapon_point) / kImageColumns;
    local(kWeaponY).set(cpu.d[0] + scroll_y.get() + slot_y.at(0).get());
    cpu.d[7] = 1;
  LABEL(0x1070A0)
    COUNT(3);
    if (slot_active.at(cpu.d[7]).get() == 0) GOTO(0x107534);
    // ---- the hero's weapon against the enemy ----
    COUNT(2);
    if (attack_power.at(0).get() == 0) GOTO(0x107380);
    COUNT(12);
    if (!run_meets_mask(s(kWeaponY), sy(cpu.d[7]), s(kWeaponX), s(kWeaponLength), sx(cpu.d[7]))) GOTO(0x107380);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x107130)
    COUNT(26);
    cpu.a[7] += 4;
    cpu.a[0] = mask_record(enemy_table(cpu.d[7]), cpu.d[0]);
    local(kEnemyRecord).set(cpu.a[0]);
    // The enemy is never seen mirrored here; the search walks from the side facing the hero.
    cpu.d[0] = cpu.a[0] + 2 * uint32_t(s(kWeaponY) - sy(cpu.d[7]));
    cpu.d[1] = sx(cpu.d[7]) - int32_t(scroll_x.get()) >= sx(0) ? 1 : 0;
    push_search(s(kWeaponX), s(kWeaponLength), sx(cpu.d[7]), cpu.d[0], cpu.d[1], 0);
    CALL_ADDR(get_collision_result_start, 0x1071CA)
    COUNT(14);
    cpu.a[7] += kArgBytes;
    if (local(kOutcome).get() == 0) GOTO(0x107380);
    local(kContactX).set(slot_x.at(cpu.d[7]).get() + 1 + local(kColumn).get() - scroll_x.get());
    local(kContactY).set(local(kWeaponY).get() - scroll_y.get());
    if (local(kOutcome).get() == 2) GOTO(0x107318);
    if (local(kOutcome).get() != 1) GOTO(0x107380);
    // Hurt only by what the hero holds: the first test, and the second only if that fails.
    COUNT(2);
    if (item_quantities.at(kFirstItem).get() == 0) GOTO(0x107240);
    COUNT(3);
    push_args({cpu.d[7], kFirstCode});
    CALL_ADDR(check_vulnerablility_start, 0x107230)
    COUNT(2);
    cpu.a[7] += 8;
    if (cpu.d[0] != 0) GOTO(0x107270);
  LABEL(0x107240)
    COUNT(2);
    if (item_quantities.at(kSecondItem).get() == 0) GOTO(0x1072F0);
    COUNT(3);
    push_args({cpu.d[7], kSecondCode});
    CALL_ADDR(check_vulnerablility_start, 0x107260)
    COUNT(2);
    cpu.a[7] += 8;
    if (cpu.d[0] == 0) GOTO(0x1072F0);
  LABEL(0x107270)
    COUNT(8);
    damage_counters.at(cpu.d[7]).set(damage_counters.at(cpu.d[7]).get() + attack_power.at(0).get());
    push_args({place_number.get(), cpu.d[7], kTouchCause});
    CALL_ADDR(start_anim_start, 0x1072A0)
    COUNT(3);
    cpu.a[7] += 12;
    // A scene for this enemy shows instead of the hit.
    if (current_anim.get() != int32_t(kNoAnim)) GOTO(0x107360);
    COUNT(3);
    push_args({local(kContactX).get(), local(kContactY).get()});
    CALL_ADDR(init_hit_start, 0x1072CC)
    COUNT(2);
    cpu.a[7] += 8;
    push_long(kSoundHit);
    CALL_ADDR(play_sound_start, 0x1072DC)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x107360);
  LABEL(0x1072F0)
    COUNT(3);
    push_args({local(kContactX).get(), local(kContactY).get()});
    CALL_ADDR(init_miss_start, 0x107300)
    COUNT(2);
    cpu.a[7] += 8;
    push_long(kSoundGlance);
    CALL_ADDR(play_sound_start, 0x10730C)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x107360);
  LABEL(0x107318)
    // The weapon met the enemy's second mask.
    COUNT(5);
    spend_weapon_on_first_contact();
    push_long(kSoundGlance);
    CALL_ADDR(play_sound_start, 0x107334)
    COUNT(3);
    cpu.a[7] += 4;
    push_args({local(kContactX).get(), local(kContactY).get()});
    CALL_ADDR(init_miss_start, 0x107350)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x107380);
  LABEL(0x107360)
    COUNT(3);
    spend_weapon_on_first_contact();
  LABEL(0x107380)
    // ---- the enemy's attack against the hero ----
    COUNT(2);
    if (attack_power.at(cpu.d[7]).get() == 0) GOTO(0x107534);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(get_image_number_start, 0x1073A0)
    COUNT(8);
    cpu.a[7] += 4;
    cpu.a[0] = mask_record(enemy_table(cpu.d[7]), cpu.d[0]);
    local(kEnemyRecord).set(cpu.a[0]);
    cpu.d[1] = Record{cpu.a[0]}.get(mask::weapon_length);
    local(kAttackLength).set(cpu.d[1]);
    if (cpu.d[1] == 0) GOTO(0x107534);
    // An enemy's weapon point is never mirrored; it is placed on the screen.
    COUNT(16);
    cpu.d[0] = Record{cpu.a[0]}.get(mask::weapon_point);
    local(kAttackX).set(cpu.d[0] % kImageColumns + slot_x.at(cpu.d[7]).get() - scroll_x.get());
    local(kAttackY).set(cpu.d[0] / kImageColumns + slot_y.at(cpu.d[7]).get() - scroll_y.get());
    if (!run_meets_mask(s(kAttackY), sy(0), s(kAttackX), s(kAttackLength), sx(0))) GOTO(0x107534);
    COUNT(24);
    cpu.d[0] = local(kHeroRecord).get() + 2 * uint32_t(s(kAttackY) - sy(0));
    cpu.d[1] = sx(cpu.d[7]) - int32_t(scroll_x.get()) < sx(0) ? 1 : 0;
    push_search(s(kAttackX), s(kAttackLength), sx(0), cpu.d[0], cpu.d[1],
                hero_sprite_record.at(0).get(sprite_record::facing) == kFacingLeft ? 1 : 0);
    CALL_ADDR(get_collision_result_start, 0x107470)
    COUNT(6);
    cpu.a[7] += kArgBytes;
    if (local(kOutcome).get() == 2) GOTO(0x107510);
    if (local(kOutcome).get() != 1) GOTO(0x107534);
    // The damage; the invincibility switch returns from it at once, and the rest follows
    // either way.
    COUNT(3);
    push_long(attack_power.at(cpu.d[7]).get());
    CALL_ADDR(hero_hit_start, 0x1074B4)
    COUNT(6);
    cpu.a[7] += 4;
    push_args({slot_x.at(0).get() + 1 + local(kColumn).get(), local(kAttackY).get()});
    CALL_ADDR(init_hit_start, 0x1074CC)
    COUNT(10);
    cpu.a[7] += 8;
    attack_power.at(cpu.d[7]).set(0);
    // On the rope the hero is not thrown; the enemy's knockback is spent either way.
    if (hero_sprite_record.at(0).get(sprite_record::rope_state) == 0)
      knockback_count.at(0).set(knockback_count.at(cpu.d[7]).get());
    knockback_count.at(cpu.d[7]).set(0);
    push_long(kSoundHeroHurt);
    CALL_ADDR(play_sound_start, 0x1074F8)
    COUNT(8);
    cpu.a[7] += 4;
    cpu.a[0] = sprite_records.at(cpu.d[7]).get();
    if (Record{cpu.a[0]}.get(sprite_record::set_key) == kLanternThief && lantern_light_time.get() > kLanternCut)
      lantern_light_time.set(kLanternCut);
    GOTO(0x107534);
  LABEL(0x107510)
    // The attack met the hero's second mask: spent, without damage.
    COUNT(6);
    attack_power.at(cpu.d[7]).set(0);
    push_args({slot_x.at(0).get() + 1 + local(kColumn).get(), local(kAttackY).get()});
    CALL_ADDR(init_miss_start, 0x107524)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(kSoundHeroGlance);
    CALL_ADDR(play_sound_start, 0x107530)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x107534)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= int32_t(kLastSlot)) BACK_EDGE(0x1070A0);
  LABEL(0x107540)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_sprite_collisions, 0x106FF8, 0x1070A0, 0x107130, 0x1071CA, 0x107230, 0x107240, 0x107260,
                 0x107270, 0x1072A0, 0x1072CC, 0x1072DC, 0x1072F0, 0x107300, 0x10730C, 0x107318, 0x107334,
                 0x107350, 0x107360, 0x107380, 0x1073A0, 0x107470, 0x1074B4, 0x1074CC,
                 0x1074F8, 0x107510, 0x107524, 0x107530, 0x107534, 0x107540);
