// A button press turned into what the hero does with it, late in the frame: button 1 finishes a
// sword thrust that has just begun (its sound, and with the right sword the beam); button 2
// uses the item in the selection box. Whatever happens, the request and the thrust mark are
// gone afterwards, so a press acts once.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

constexpr uint32_t kButton1 = 1, kButton2 = 2;
constexpr uint32_t kNoItem = 99;
constexpr int32_t kLastItem = 13;
// The item switch: a signed word per selected item, each an offset from the base.
constexpr uint32_t kItemTable = 0x10A9C4, kItemBase = 0x10A9C2;

// Items by their counts.
constexpr uint32_t kBombs = 7, kRopes = 8, kFullCanteen = 11, kEmptyCanteen = 12, kRubies = 21, kOil = 22;
constexpr uint32_t kBeamSword = 24, kUnhurtBeamSword = 25;
// Prices in rubies.
constexpr uint32_t kGlovePrice = 10, kProtectionPrice = 20, kFreezePrice = 5, kBigJumpPrice = 5;
// Sounds.
constexpr uint32_t kSoundThrust = 0, kSoundUse = 3, kSoundBeam = 4, kSoundGlove = 8, kSoundThrow = 9;

constexpr uint32_t kBeamType = 0, kBeamDamage = 1;
constexpr uint32_t kGloveCount = 5;
constexpr uint32_t kFreezeFrames = 80;
constexpr int32_t kLampLow = 32;  // the lamp is lit again only below this many frames of light

Record s() { return hero::sprite(); }
uint32_t count_of(uint32_t item) { return item_quantities.at(item).get(); }
// The selected item, a signed byte, as the index of its own count.
uint32_t selected() { return sext8(selected_item.get()); }
uint32_t selected_count() { return read16(item_quantities.address() + 2 * selected()); }
// Too few rubies shows the sign, but not to a hero climbing or on the rope.
bool climbing_or_on_rope() {
  return s().get(sprite_record::climb_a) != 0 || s().get(sprite_record::climb_b) != 0 ||
         s().get(sprite_record::rope_state) != 0;
}
// The big jump starts only from the ground: no rope, no jump under way, no climb.
bool off_the_ground() {
  return s().get(sprite_record::rope_state) != 0 || s().get(sprite_record::jumping_up) != 0 ||
         s().get(sprite_record::jumping_down) != 0 || s().get(sprite_record::climb_a) != 0 ||
         s().get(sprite_record::climb_b) != 0;
}
bool lamp_wanted() { return lantern_light_time.get() < kLampLow; }
}  // namespace

// init_weapon(): D0 the callees' answers, then the switch's target.
ROUTINE(init_weapon, 0x10A91A, 0x10AD92) {
  BEGIN(init_weapon)
    COUNT(4);
    link(6, 0);
    if (action_request.get() != kButton1) GOTO(0x10A970);
    // Button 1: only a thrust begun this frame, and not on the rope.
    COUNT(4);
    if (s().get(sprite_record::rope_state) != 0 || attack_power.at(0).get() == 0) GOTO(0x10A970);
    COUNT(2);
    if (count_of(kBeamSword) != 0) GOTO(0x10A94C);
    COUNT(4);
    if (count_of(kUnhurtBeamSword) != 0 && damage_counters.at(0).get() == 0) GOTO(0x10A94C);
    COUNT(2);
    push_long(kSoundThrust);
    CALL_ADDR(play_sound_start, 0x10A944)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);
  LABEL(0x10A94C)
    COUNT(3);
    push_args({kBeamType, kBeamDamage});
    CALL(straight_shot, 0x10A958)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(kSoundBeam);
    CALL_ADDR(play_sound_start, 0x10A966)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);
  LABEL(0x10A970)
    COUNT(2);
    if (action_request.get() != kButton2) GOTO(0x10AD76);
    COUNT(2);
    if (selected_item.get() != kNoItem) GOTO(0x10A992);
    // Nothing selected yet: the list's first item, used at once.
    COUNT(2);
    push_long(1);
    CALL_ADDR(get_first_item_start, 0x10A98A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10A992)
    COUNT(4);
    cpu.d[0] = selected();
    if (int32_t(cpu.d[0]) < 0 || int32_t(cpu.d[0]) > kLastItem) GOTO(0x10AD76);
    // The module's table, read now; a target that is none of the cases goes to the dispatcher.
    COUNT(4);
    cpu.d[0] = kItemBase + sext16(read16(kItemTable + 2 * cpu.d[0]));
    if (cpu.d[0] == 0x10A9E0) GOTO(0x10A9E0);
    if (cpu.d[0] == 0x10AA22) GOTO(0x10AA22);
    if (cpu.d[0] == 0x10AA66) GOTO(0x10AA66);
    if (cpu.d[0] == 0x10AABA) GOTO(0x10AABA);
    if (cpu.d[0] == 0x10AAE8) GOTO(0x10AAE8);
    if (cpu.d[0] == 0x10AB2E) GOTO(0x10AB2E);
    if (cpu.d[0] == 0x10AB5E) GOTO(0x10AB5E);
    if (cpu.d[0] == 0x10ABC6) GOTO(0x10ABC6);
    if (cpu.d[0] == 0x10AC10) GOTO(0x10AC10);
    if (cpu.d[0] == 0x10AC5A) GOTO(0x10AC5A);
    if (cpu.d[0] == 0x10ACBC) GOTO(0x10ACBC);
    if (cpu.d[0] == 0x10AD10) GOTO(0x10AD10);
    if (cpu.d[0] == 0x10AD76) GOTO(0x10AD76);
    JUMP(cpu.d[0]);

  LABEL(0x10A9E0)
    // The rope: thrown from standing ground only; the sound only when it went up.
    COUNT(8);
    if (s().get(sprite_record::rope_state) != 0 || s().get(sprite_record::riding) != 0 ||
        s().get(sprite_record::jumping_up) != 0 || s().get(sprite_record::jumping_down) != 0 || count_of(kRopes) == 0)
      GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_rope_start, 0x10AA08)
    COUNT(2);
    if (s().get(sprite_record::rope_state) == 0) GOTO(0x10AD76);
    COUNT(2);
    push_long(kSoundUse);
    CALL_ADDR(play_sound_start, 0x10AA1A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AA22)
    // Bombs: one at a time, spent only once the use motion has started.
    COUNT(6);
    if (bomb_active.get() != 0 || s().get(sprite_record::rope_state) != 0 || count_of(kBombs) == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AA3C)
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    COUNT(2);
    push_long(kBombs);
    CALL_ADDR(use_item_start, 0x10AA4A)
    COUNT(2);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL(lob_bomb, 0x10AA54)
    COUNT(2);
    push_long(kSoundThrow);
    CALL_ADDR(play_sound_start, 0x10AA60)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AA66)
    // The power glove: armed here, its flash and blow follow over the next frames.
    COUNT(3);
    if (count_of(kRubies) < kGlovePrice) GOTO(0x10AA9E);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AA76)
    COUNT(4);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    glove_countdown.set(kGloveCount);
    push_long(kSoundGlove);
    CALL_ADDR(play_sound_start, 0x10AA8A)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(kGlovePrice);
    CALL_ADDR(use_rubies_start, 0x10AA96)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);
  LABEL(0x10AA9E)
    COUNT(4);
    if (climbing_or_on_rope()) GOTO(0x10AD76);
    COUNT(2);
    push_long(kGlovePrice);
    CALL_ADDR(use_rubies_start, 0x10AAB4)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AABA)
    // The lamp, in a dark playfield once its light runs low.
    COUNT(4);
    if (dark_room.get() == 0 || !lamp_wanted()) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AAD0)
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(light_lantern_start, 0x10AAD6)
    COUNT(2);
    push_long(kSoundUse);
    CALL_ADDR(play_sound_start, 0x10AAE2)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AAE8)
    // The lamp with oil: the same, spending a flask.
    COUNT(6);
    if (dark_room.get() == 0 || count_of(kOil) == 0 || !lamp_wanted()) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AB08)
    COUNT(2);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    COUNT(2);
    push_long(kOil);
    CALL_ADDR(use_item_start, 0x10AB16)
    COUNT(2);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(light_lantern_start, 0x10AB1E)
    COUNT(2);
    push_long(kSoundUse);
    CALL_ADDR(play_sound_start, 0x10AB2A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AB2E)
    // The canteen heals fully and becomes the empty one, whose count it leaves alone.
    COUNT(2);
    if (damage_counters.at(0).get() == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AB3A)
    COUNT(7);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    item_quantities.at(kFullCanteen).set(0);
    damage_counters.at(0).set(0);
    selected_item.set(kEmptyCanteen);
    push_long(kSoundUse);
    CALL_ADDR(play_sound_start, 0x10AB5A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AB5E)
    // A thrown item of type 6: one on the field at a time, not while bread is eaten, and
    // spent.
    COUNT(2);
    push_long(6);
    CALL_ADDR(projectile_on_field_start, 0x10AB68)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x10AD76);
    COUNT(6);
    if (bread_timer.get() != 0 || selected_count() == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AB8C)
    COUNT(4);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    push_long(selected());
    CALL_ADDR(use_item_start, 0x10AB9E)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    push_args({6, 0});
    CALL(lob_shot, 0x10ABB0)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(kSoundThrow);
    CALL_ADDR(play_sound_start, 0x10ABC0)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10ABC6)
    // A thrown item of type 5: one on the field at a time; it comes back, so none is spent.
    COUNT(2);
    push_long(5);
    CALL_ADDR(projectile_on_field_start, 0x10ABD0)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x10AD76);
    COUNT(4);
    if (selected_count() == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10ABEC)
    COUNT(3);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    push_args({5, 1});
    CALL(lob_shot, 0x10ABFC)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(kSoundThrow);
    CALL_ADDR(play_sound_start, 0x10AC0A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AC10)
    // A thrown item of type 7: as type 5.
    COUNT(2);
    push_long(7);
    CALL_ADDR(projectile_on_field_start, 0x10AC1A)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x10AD76);
    COUNT(4);
    if (selected_count() == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AC36)
    COUNT(3);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    push_args({7, 1});
    CALL(lob_shot, 0x10AC46)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(kSoundThrow);
    CALL_ADDR(play_sound_start, 0x10AC54)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AC5A)
    // Protection: not bought again while it lasts; the price is paid after it is set.
    COUNT(2);
    if (protection_flag.get() != 0) GOTO(0x10AD76);
    COUNT(3);
    if (count_of(kRubies) < kProtectionPrice) GOTO(0x10AC9E);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10AC74)
    COUNT(5);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    protection_flag.set(1);
    protection_count.set(0);
    push_long(kSoundUse);
    CALL_ADDR(play_sound_start, 0x10AC8A)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(kProtectionPrice);
    CALL_ADDR(use_rubies_start, 0x10AC96)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);
  LABEL(0x10AC9E)
    COUNT(4);
    if (climbing_or_on_rope()) GOTO(0x10AD76);
    COUNT(2);
    push_long(kProtectionPrice);
    CALL_ADDR(use_rubies_start, 0x10ACB6)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10ACBC)
    // The enemy freeze: not while one runs, but with too few rubies the timer is not asked.
    COUNT(3);
    if (count_of(kRubies) < kFreezePrice) GOTO(0x10ACFA);
    COUNT(2);
    if (enemy_freeze_timer.get() != 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_sword_thrust_start, 0x10ACD6)
    COUNT(4);
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    enemy_freeze_timer.set(kFreezeFrames);
    push_long(kSoundUse);
    CALL_ADDR(play_sound_start, 0x10ACE6)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(kFreezePrice);
    CALL_ADDR(use_rubies_start, 0x10ACF2)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);
  LABEL(0x10ACFA)
    COUNT(4);
    if (climbing_or_on_rope()) GOTO(0x10AD76);
    COUNT(2);
    push_long(kFreezePrice);
    CALL_ADDR(use_rubies_start, 0x10AD0A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10AD76);

  LABEL(0x10AD10)
    // The big jump, without the use motion: from standing ground the probe lists, paid first.
    COUNT(10);
    if (off_the_ground()) GOTO(0x10AD76);
    COUNT(3);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10AD3A)
    COUNT(9);
    cpu.a[7] += 12;
    if (hero::motion().get(block_86) != 0 || hero::motion().get(block_37) != 0 || hero::motion().get(block_82) != 0 ||
        hero::motion().get(block_other) != 0)
      GOTO(0x10AD76);
    COUNT(2);
    push_long(kBigJumpPrice);
    CALL_ADDR(use_rubies_start, 0x10AD5A)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x10AD76);
    COUNT(1);
    CALL_ADDR(init_big_jump_start, 0x10AD66)
    COUNT(2);
    push_long(kSoundUse);
    CALL_ADDR(play_sound_start, 0x10AD72)
    COUNT(1);
    cpu.a[7] += 4;

  LABEL(0x10AD76)
    // Every way out: the press and the thrust mark are spent.
    COUNT(5);
    attack_power.at(0).set(0);
    action_request.set(0);
    set_d0(0);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_weapon, 0x10A944, 0x10A94C, 0x10A958, 0x10A966, 0x10A970, 0x10A98A, 0x10A992, 0x10A9E0,
                 0x10AA08, 0x10AA1A, 0x10AA22, 0x10AA3C, 0x10AA4A, 0x10AA54, 0x10AA60, 0x10AA66, 0x10AA76, 0x10AA8A,
                 0x10AA96, 0x10AA9E, 0x10AAB4, 0x10AABA, 0x10AAD0, 0x10AAD6, 0x10AAE2, 0x10AAE8, 0x10AB08, 0x10AB16,
                 0x10AB1E, 0x10AB2A, 0x10AB2E, 0x10AB3A, 0x10AB5A, 0x10AB5E, 0x10AB68, 0x10AB8C, 0x10AB9E, 0x10ABB0,
                 0x10ABC0, 0x10ABC6, 0x10ABD0, 0x10ABEC, 0x10ABFC, 0x10AC0A, 0x10AC10, 0x10AC1A, 0x10AC36, 0x10AC46,
                 0x10AC54, 0x10AC5A, 0x10AC74, 0x10AC8A, 0x10AC96, 0x10AC9E, 0x10ACB6, 0x10ACBC, 0x10ACD6, 0x10ACE6,
                 0x10ACF2, 0x10ACFA, 0x10AD0A, 0x10AD10, 0x10AD3A, 0x10AD5A, 0x10AD66, 0x10AD72, 0x10AD76);
