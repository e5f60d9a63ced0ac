// A projectile against one sprite, cell by cell on the sprite's masks: the second mask turns
// the shot away, the body takes the hit. Also the shield's return shot and the answer whether
// an enemy can be hurt by a weapon code at all.
#include "game/combat/hero_hit_bypass.h"
#include "game/combat/projectiles.h"
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace pr = projectile_record;
namespace pt = projectile_type;
namespace mask = image_mask_record;

constexpr uint16_t kSaved = regs_d(2, 7) | regs_a(3, 4);
// The arguments after LINK A6, and the frame's two locals.
constexpr int kSlot = 0, kSet = 1, kIndex = 2, kImage = 3;
constexpr int32_t kImpactX = -4, kImpactY = -8, kFrameBytes = 8;

constexpr uint32_t kImageColumns = 18;  // a weapon point is row * 18 + column
constexpr int32_t kMaskColumns = 16, kMaskRows = int32_t(mask::mask_rows);
constexpr uint32_t kReflectedShot = 1, kThrownBomb = 25;
constexpr uint32_t kShieldPlace = 8, kShieldEntry = 27;  // the shield's entry in item_quantities
constexpr uint32_t kNoAnim = 0xFFFFFFFF;
constexpr uint32_t kSoundHitEnemy = 5, kSoundGlance = 6, kSoundBlast = 8, kSoundHeroHit = 12,
                   kSoundHeroGlance = 13;
constexpr uint32_t kBlastOwn = 1;  // init_bomb_hit's third long

Record shot() { return {cpu.a[4]}; }
uint32_t slot() { return frame_arg(kSlot); }
int32_t d(int n) { return int32_t(cpu.d[n]); }
bool hero_mirrored() {
  return slot() == 0 && hero_sprite_record.at(0).get(sprite_record::facing) == kFacingLeft;
}
// The run's column turned to the mirrored hero's masks and back: 17 - (col + W).
void mirror_column() { cpu.d[4] = uint32_t(kMaskColumns + 1 - (d(4) + d(5))); }
void push_impact() { push_args({local(kImpactX).get(), local(kImpactY).get()}); }
}  // namespace

// check_collisions(slot, set, index, image): D7, D6 the sprite's screen corner, D5 the run's length less one, D4 its first column, D3 its row, D2 the overlap; A4 the shot, A3 the mask record.
ROUTINE(check_collisions, 0x117EE8, 0x118368) {
  BEGIN(check_collisions)
    COUNT(5);
    link(6, -kFrameBytes);
    movem_push(kSaved);
    cpu.a[4] = projectile_table.get() + pr::size * frame_arg(kIndex);
    if (shot().get(pr::damage) == 0) GOTO(0x11835C);
    COUNT(4);
    cpu.d[7] = slot_x.at(slot()).get();
    cpu.d[6] = slot_y.at(slot()).get();
    if (slot() != 0) {
      // An enemy stands in playfield cells; the shot flies in screen cells.
      COUNT(2);
      cpu.d[7] -= scroll_x.get();
      cpu.d[6] -= scroll_y.get();
    }
    COUNT(6);
    if (!projectiles::image_in_tables(frame_arg(kImage) & 0xFFFF, projectiles::ImageUser::check_collisions))
      GOTO(0x11835C);
    cpu.a[0] = projectile_image_masks.at(frame_arg(kImage) & 0xFFFF).get();
    if (Record{cpu.a[0]}.get(mask::weapon_length) == 0) GOTO(0x11835C);
    COUNT(14);
    cpu.d[5] = Record{cpu.a[0]}.get(mask::weapon_length) - 1;
    cpu.d[0] = Record{cpu.a[0]}.get(mask::weapon_point);
    cpu.d[4] = uint32_t(shot().get(pr::screen_x) + int32_t(cpu.d[0] % kImageColumns) - d(7));
    cpu.d[3] = uint32_t(shot().get(pr::screen_y) + int32_t(cpu.d[0] / kImageColumns) - d(6));
    if (hero_mirrored()) {
      COUNT(3);
      mirror_column();
    }
    COUNT(8);
    if (d(3) < 0 || d(3) >= kMaskRows || d(4) + d(5) <= 0 || d(4) >= kMaskColumns + 1) GOTO(0x11835C);
    if (d(4) <= 0) {
      // The run is cut at column 1.
      COUNT(3);
      cpu.d[5] = uint32_t(d(4) + d(5) - 1);
      cpu.d[4] = 1;
    }
    COUNT(10);
    {
      const int32_t last = kMaskColumns - (d(4) + d(5));
      cpu.d[2] = edge_masks_left.at(uint32_t(kMaskColumns - d(4))).get() &
                 edge_masks_right.at(last < 0 ? 0 : uint32_t(last)).get();
    }
    push_long(slot());
    CALL_ADDR(get_image_number_start, 0x1180A6)
    COUNT(12);
    cpu.a[7] += 4;
    cpu.a[3] = cmap_addresses.at(frame_arg(kSet) & 0xFFFF).get() + mask::size * (cpu.d[0] & 0xFFFF);
    if (hero_mirrored()) {
      COUNT(3);
      mirror_column();
    }
    COUNT(8);
    local(kImpactX).set(uint32_t(d(7) + d(4) + d(5) / 2));
    local(kImpactY).set(uint32_t(d(6) + d(3)));
    // Where both masks have the column, the turn wins over the hit.
    if (Record{cpu.a[3]}.get(mask::second_mask(cpu.d[3])) & cpu.d[2]) GOTO(0x118112);
    COUNT(3);
    if (Record{cpu.a[3]}.get(mask::body_mask(cpu.d[3])) & cpu.d[2]) GOTO(0x118196);
    COUNT(1);
    GOTO(0x11835C);

  LABEL(0x118112)
    // Turned away. The thrown bomb bounces off once and flies on.
    COUNT(3);
    if (shot().get(pr::type) != kThrownBomb) GOTO(0x118134);
    COUNT(2);
    if (bomb_bounced.get() != 0) GOTO(0x11835C);
    COUNT(4);
    shot().set(pr::speed_x, uint32_t(-shot().get(pr::speed_x)));
    bomb_bounced.set(1);
    GOTO(0x11835C);
  LABEL(0x118134)
    COUNT(4);
    shot().set(pr::state, pr::state_removal);
    push_impact();
    CALL_ADDR(init_miss_start, 0x118140)
    COUNT(3);
    cpu.a[7] += 8;
    if (slot() == 0) GOTO(0x11815A);
    COUNT(2);
    push_long(kSoundGlance);
    CALL_ADDR(play_sound_start, 0x118152)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11835C);
  LABEL(0x11815A)
    // Off the hero's guard; in the shield's place it comes back.
    COUNT(2);
    push_long(kSoundHeroGlance);
    CALL_ADDR(play_sound_start, 0x118166)
    COUNT(3);
    cpu.a[7] += 4;
    if (place_number.get() != kShieldPlace || item_quantities.at(kShieldEntry).get() == 0) GOTO(0x11835C);
    COUNT(2);
    push_long(frame_arg(kIndex));
    CALL(reflect_projectile, 0x118186)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11835C);

  LABEL(0x118196)
    // A hit ends the shot whatever it does.
    COUNT(3);
    shot().set(pr::state, pr::state_removal);
    if (slot() != 0) GOTO(0x1181EA);
    COUNT(2);
    push_impact();
    CALL_ADDR(init_hit_start, 0x1181BC)
    COUNT(3);
    cpu.a[7] += 8;
    // Exactly this return address: the invincibility switch keys on it.
    static_assert(kReturnFromCollisions == 0x1181D0);
    push_long(shot().get(pr::damage));
    CALL_ADDR(hero_hit_start, 0x1181D0)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(kSoundHeroHit);
    CALL_ADDR(play_sound_start, 0x1181DE)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11835C);
  LABEL(0x1181EA)
    COUNT(3);
    if (shot().get(pr::type) != kThrownBomb) GOTO(0x11827E);
    // The bomb on an enemy: a scene may take it over, else it blasts where it struck.
    COUNT(3);
    push_args({slot(), kThrownBomb});
    CALL(check_vulnerablility, 0x118200)
    COUNT(2);
    cpu.a[7] += 8;
    if (cpu.d[0] == 0) GOTO(0x118220);
    COUNT(4);
    push_args({place_number.get(), slot(), kThrownBomb});
    CALL_ADDR(start_anim_start, 0x11821A)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x118220)
    COUNT(2);
    if (current_anim.get() == int32_t(kNoAnim)) GOTO(0x118240);
    COUNT(2);
    bomb_active.set(0);
    GOTO(0x11835C);
  LABEL(0x118240)
    COUNT(6);
    push_args({local(kImpactX).get() + scroll_x.get(), local(kImpactY).get() + scroll_y.get(), kBlastOwn});
    CALL_ADDR(init_bomb_hit_start, 0x118262)
    COUNT(3);
    cpu.a[7] += 12;
    push_long(kSoundBlast);
    CALL_ADDR(play_sound_start, 0x118270)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11835C);
  LABEL(0x11827E)
    // Any other shot on an enemy: the damage counts even when a scene starts over the hit.
    COUNT(4);
    push_args({slot(), shot().get(pr::type)});
    CALL(check_vulnerablility, 0x118292)
    COUNT(2);
    cpu.a[7] += 8;
    if (cpu.d[0] == 0) GOTO(0x118304);
    COUNT(8);
    damage_counters.at(slot()).set(damage_counters.at(slot()).get() + shot().get(pr::damage));
    push_args({place_number.get(), slot(), shot().get(pr::type)});
    CALL_ADDR(start_anim_start, 0x1182CC)
    COUNT(2);
    cpu.a[7] += 12;
    if (current_anim.get() != int32_t(kNoAnim)) GOTO(0x11835C);
    COUNT(2);
    push_impact();
    CALL_ADDR(init_hit_start, 0x1182EC)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(kSoundHitEnemy);
    CALL_ADDR(play_sound_start, 0x1182FA)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11835C);
  LABEL(0x118304)
    COUNT(2);
    push_impact();
    CALL_ADDR(init_miss_start, 0x118316)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(kSoundGlance);
    CALL_ADDR(play_sound_start, 0x118324)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11835C)
    COUNT(3);
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_collisions, 0x1180A6, 0x118112, 0x118134, 0x118140, 0x118152, 0x11815A, 0x118166,
                 0x118186, 0x118196, 0x1181BC, 0x1181D0, 0x1181DE, 0x1181EA, 0x118200, 0x11821A, 0x118220,
                 0x118240, 0x118262, 0x118270, 0x11827E, 0x118292, 0x1182CC, 0x1182EC, 0x1182FA, 0x118304,
                 0x118316, 0x118324, 0x11835C);

// reflect_projectile(index): D0 as init_projectile leaves it; A4 the shot, A0 its type.
ROUTINE(reflect_projectile, 0x118368, 0x1184F2) {
  BEGIN(reflect_projectile)
    COUNT(14);
    link(6, 0);
    movem_push(regs_a(4, 4));
    cpu.a[4] = projectile_table.get() + pr::size * frame_arg(0);
    // The return shot shows the lists of the shot it turns back; type 1 keeps them until the next.
    cpu.a[0] = projectile_type_table.get() + pt::size * shot().get(pr::type);
    cpu.a[1] = projectile_type_table.get() + pt::size * kReflectedShot;
    Record{cpu.a[1]}.set(pt::left_images, Record{cpu.a[0]}.get(pt::left_images));
    Record{cpu.a[1]}.set(pt::right_images, Record{cpu.a[0]}.get(pt::right_images));
    COUNT(20);
    push_args({kReflectedShot, shot().get(pr::screen_x) + scroll_x.get(), shot().get(pr::screen_y) + scroll_y.get(),
               -shot().get(pr::speed_x), -shot().get(pr::speed_y), shot().get(pr::gravity), 1, 0, 0, 0,
               shot().get(pr::damage)});
    CALL_ADDR(init_projectile_start, 0x1184E4)
    COUNT(4);
    cpu.a[7] += 44;
    movem_pop(regs_a(4, 4));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(reflect_projectile, 0x1184E4);

namespace {
constexpr uint32_t kBreakable = 7;  // combat kind: only the glove and the bomb break it
constexpr uint32_t kGloveCode = 104;
struct CodeBit {
  uint32_t code, bit;
};
// Each weapon code's bit of the enemy's vulnerability byte; code 1, the return shot, hurts all.
constexpr CodeBit kCodeBits[] = {{0, 1}, {5, 32}, {7, 64}, {25, 2}, {104, 4}, {108, 8}, {116, 16}};
}  // namespace

// check_vulnerablility(slot, code): D0 the answer, D1 the vulnerability byte, A0 a record.
ROUTINE(check_vulnerablility, 0x1184F2, 0x1186A0) {
  BEGIN(check_vulnerablility)
    COUNT(8);
    link(6, 0);
    cpu.a[0] = enemy_definition_base.get() + enemy_definition::size * (frame_arg(0) - 1);
    if (Record{cpu.a[0]}.get(enemy_definition::combat_kind) != kBreakable) GOTO(0x11852E);
    COUNT(4);
    set_d0(frame_arg(1) == kGloveCode || frame_arg(1) == kThrownBomb ? 1 : 0);
    GOTO(0x118698);
  LABEL(0x11852E)
    COUNT(10);
    cpu.a[0] = sprite_records.at(frame_arg(0)).get();
    // The class counts from 1; the index is its word less one, sign-extended.
    cpu.d[1] = read8(vulnerability_table.address() +
                     uint32_t(int32_t(int16_t(Record{cpu.a[0]}.get(sprite_record::set_key) - 1))));
    set_d0(frame_arg(1) == kReflectedShot ? 1 : 0);
    for (const CodeBit& c : kCodeBits)
      if (frame_arg(1) == c.code) set_d0(cpu.d[1] & c.bit);
  LABEL(0x118698)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_vulnerablility, 0x11852E, 0x118698);
