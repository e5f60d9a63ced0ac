// The hero's life: heart containers, and the harm taken counted in half hearts in the hero's
// damage counter. A counter of 2 x life_hearts or more is death.
#include "game/combat/hero_hit_bypass.h"
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"
#include "runtime/core/ops.h"

namespace {
constexpr uint32_t kBaseHearts = 3;
constexpr uint32_t kHeartFlags[] = {159, 160, 161};  // one more container each
constexpr uint32_t kHero = 0;
constexpr uint32_t kRefillSound = 3;
constexpr uint32_t kFullHeart = 0;
constexpr uint32_t kFirstBuffer = 32, kSecondBuffer = 99872;  // both display buffers
constexpr uint32_t kRefillWaits = 20;                          // fields per heart
constexpr uint32_t kRefillArgBytes = 4 + 12 + 12;              // play_sound and two draw_hearts

using items::full_life;
using items::hero_damage;
}  // namespace

// set_life_hearts(): D0 the last flag test.
ROUTINE(set_life_hearts, 0x11BFE0, 0x11C036) {
  BEGIN(set_life_hearts)
    COUNT(4);
    link(6, 0);
    life_hearts.set(kBaseHearts);
    push_long(kHeartFlags[0]);
    CALL_ADDR(check_experience_start, 0x11BFF4)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x11BFFE);
    COUNT(1);
    life_hearts.set(uint32_t(life_hearts.get()) + 1);
  LABEL(0x11BFFE)
    COUNT(2);
    push_long(kHeartFlags[1]);
    CALL_ADDR(check_experience_start, 0x11C00A)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x11C014);
    COUNT(1);
    life_hearts.set(uint32_t(life_hearts.get()) + 1);
  LABEL(0x11C014)
    COUNT(2);
    push_long(kHeartFlags[2]);
    CALL_ADDR(check_experience_start, 0x11C020)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) == 0) GOTO(0x11C02A);
    COUNT(1);
    life_hearts.set(uint32_t(life_hearts.get()) + 1);
  LABEL(0x11C02A)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(set_life_hearts, 0x11BFF4, 0x11BFFE, 0x11C00A, 0x11C014, 0x11C020, 0x11C02A);

// hero_hit(damage): D0 the half hearts of a full life. The invincibility switch is asked
// before anything runs, so a bypassed hit costs no time and leaves D0 and the flags.
ROUTINE(hero_hit, 0x11C036, 0x11C082) {
  {
    uint32_t next;
    if (hero_hit_bypass(entry, &next)) return next;
  }
  BEGIN(hero_hit)
    COUNT(5);
    link(6, 0);
    hero_damage().set(hero_damage().get() + frame_arg(0));
    cpu.d[0] = full_life();
    if (int32_t(cpu.d[0]) > int32_t(hero_damage().get())) GOTO(0x11C07E);
    COUNT(2);
    if (!(death_reprieve.get() & 1)) GOTO(0x11C066);
    // Revived: full life again, the reprieve kept.
    COUNT(2);
    hero_damage().set(0);
    GOTO(0x11C07E);
  LABEL(0x11C066)
    COUNT(4);
    hero_damage().set(full_life());
    push_long(kHero);
    CALL_ADDR(kill_sprite_start, 0x11C07A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11C07E)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(hero_hit, 0x11C066, 0x11C07A, 0x11C07E);

// restore_life(): D7 the heart, D6 its half hearts, D5 the fields waited, D4 the half hearts
// to fill. Each heart with a sound, drawn in both buffers, then a pause of 20 fields.
ROUTINE(restore_life, 0x11C082, 0x11C14A) {
  BEGIN(restore_life)
    COUNT(8);
    link(6, 0);
    movem_push(regs_d(4, 7));
    hero_damage().set(0);
    cpu.d[4] = full_life() - hero_damage().get();
    cpu.d[6] = 0;
    cpu.d[7] = 0;
    GOTO(0x11C132);
  LABEL(0x11C0A4)
    COUNT(2);
    push_long(kRefillSound);
    CALL_ADDR(play_sound_start, 0x11C0AC)
    COUNT(4);
    push_args({kFullHeart, cpu.d[7], kFirstBuffer});
    CALL(draw_heart, 0x11C0BE)
    COUNT(4);
    push_args({kFullHeart, cpu.d[7], kSecondBuffer});
    CALL(draw_heart, 0x11C0D4)
    COUNT(3);
    cpu.a[7] += kRefillArgBytes;
    cpu.d[5] = 0;
    GOTO(0x11C0F0);
  LABEL(0x11C0E2)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x11C0EC)
    COUNT(1);
    cpu.d[5] += 1;
  LABEL(0x11C0F0)
    COUNT(2);
    if (int32_t(cpu.d[5]) < int32_t(kRefillWaits)) BACK_EDGE(0x11C0E2);
    COUNT(2);
    cpu.d[7] += 1;
    cpu.d[6] += 2;
  LABEL(0x11C132)
    COUNT(4);
    if (int32_t(cpu.d[6]) < int32_t(cpu.d[4] - 1)) BACK_EDGE(0x11C0A4);
    COUNT(3);
    movem_pop(regs_d(4, 7));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(restore_life, 0x11C0A4, 0x11C0AC, 0x11C0BE, 0x11C0D4, 0x11C0E2, 0x11C0EC, 0x11C0F0,
                 0x11C132);
