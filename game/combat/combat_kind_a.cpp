// Shooters: while the hero is in the box the enemy waits, turns to the hero, winds up, fires a
// burst (each shot with its own animation and a delay between shots), recovers, pauses and
// starts again; a hero out of the box cancels. A shot flies straight at fixed speeds or as a
// lob aimed at the hero.
#include "game/combat/enemy_combat_frame.h"
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace ec = enemy_combat;
namespace ka = enemy_definition::kind_a;

constexpr uint32_t kStateTable = 0x105666;  // five words, states 0-4
constexpr uint32_t kStateBase = 0x105664;
constexpr uint32_t kLastState = 4;
constexpr uint32_t kIdle = 0, kWaiting = 1, kReady = 2, kBetweenShots = 3, kPausing = 4;
constexpr int32_t kNearMargin = 5;      // the keep-distance rule's margin inside the width
constexpr int32_t kLeftMuzzleSpan = 10;  // facing left, the muzzle is mirrored in this span
constexpr int32_t kAimX = 5, kAimY = 6;  // the hero's middle from its slot position
constexpr uint32_t kEighths = 3;         // speeds are in eighths of a cell

Record def() { return ec::kind_definition(); }
uint32_t slot() { return cpu.d[ec::kSlotD]; }
MemView<1> state() { return {cpu.a[ec::kCombatStateA] + slot()}; }
Record sprite() { return Record{sprite_records.at(slot()).get()}; }
bool animating() { return sprite().get(sprite_record::alternate_active) != 0; }
int32_t hero_x() { return int32_t(scroll_x.get() + slot_x.at(0).get()); }
bool faces_left() { return def().get(ka::facing) == kFacingLeft; }

// check_combat_box's arguments: the box, its mode, the slot and the slot's facing.
uint32_t push_box_args() {
  return push_args({ec::local(ec::kBoxAddress), read8(ec::local(ec::kBoxModeAddress)), slot(),
                    sprite().get(sprite_record::facing)});
}
// set_alternate_macro's arguments for one of the three animations, in the burst's facing.
uint32_t push_animation(Field<2, true> macro, Field<2, true> repeats, Field<2, true> frame_delay) {
  return push_args({slot(), def().get(macro), def().get(repeats), def().get(ka::facing), def().get(frame_delay)});
}
void face_hero() { def().set(ka::facing, hero_x() >= int32_t(slot_x.at(slot()).get()) ? kFacingRight : kFacingLeft); }
// The muzzle: D4 launch x, D5 launch y.
void launch_point() {
  const int32_t x = int32_t(slot_x.at(slot()).get());
  cpu.d[4] = uint32_t(faces_left() ? x + kLeftMuzzleSpan - def().get(ka::muzzle_x) : x + def().get(ka::muzzle_x));
  cpu.d[5] = uint32_t(int32_t(slot_y.at(slot()).get()) + def().get(ka::muzzle_y));
}
// init_projectile's arguments: a shot of the slot's own type that flies at once, once.
uint32_t push_shot(uint32_t speed_x, uint32_t speed_y) {
  return push_args({slot_set_number.at(slot()).get() + 1, cpu.d[4], cpu.d[5], speed_x, speed_y,
                    def().get(ka::shot_gravity), 1, 0, 0, def().get(ka::shot_flight_time), def().get(ka::shot_damage)});
}
}  // namespace

// combat_kind_a: D7 the slot, A3 the definition + 108, A4 combat_state; D6 the hero's
// distance, then the lob's frames; D4, D5 the launch point; D3 the lob's y distance, then its
// y speed; D2 its x speed; D0, D1 the box's answer, the arithmetic.
ROUTINE(combat_kind_a, 0x1054FC, 0x105B20) {
  BEGIN(combat_kind_a)
    COUNT(4);
    if (int32_t(damage_counters.at(slot()).get()) <= def().get(ka::hit_points)) GOTO(0x10551E);
    COUNT(2);
    push_long(slot());
    CALL_ADDR(kill_sprite_start, 0x105516)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(ec::kEndOfSlot);
  LABEL(0x10551E)
    COUNT(3);
    if (def().get(ka::shot_mode) != ka::lob_keep_distance) GOTO(0x105590);
    // Keep-distance rule: in the box, but not too near.
    COUNT(5);
    cpu.d[6] = uint32_t(hero_x() - int32_t(slot_x.at(slot()).get()));
    push_box_args();
    CALL_ADDR(check_combat_box_start, 0x10554E)
    COUNT(3);
    cpu.a[7] += 16;
    if (cpu.d[0] == 0) GOTO(0x105608);
    COUNT(8);
    {
      // Both bounds are words, sign-extended.
      const int32_t width = def().get(ka::muzzle_x);
      const int32_t low = int16_t(kNearMargin - width), high = int16_t(width - kNearMargin);
      const int32_t dx = int32_t(cpu.d[6]);
      const bool near = dx < 0 ? dx > low : dx < high;
      if (near) GOTO(0x105608);
    }
    COUNT(1);
    GOTO(0x1055DC);
  LABEL(0x105590)
    // Plain rule: a hero in mid-jump over the box's edge does not cancel.
    COUNT(5);
    push_box_args();
    CALL_ADDR(check_combat_box_start, 0x1055A8)
    COUNT(3);
    cpu.a[7] += 16;
    if (cpu.d[0] != 0) GOTO(0x1055DC);
    COUNT(3);
    if (state().get() == kIdle) GOTO(0x105638);
    COUNT(4);
    if (hero_sprite_record.at(0).get(sprite_record::jumping_up) != 0) GOTO(0x105638);
    if (hero_sprite_record.at(0).get(sprite_record::jumping_down) != 0) GOTO(0x105638);
    COUNT(1);
    GOTO(0x105608);
  LABEL(0x1055DC)
    COUNT(2);
    if (state().get() != kIdle) GOTO(0x105638);
    COUNT(5);
    state().set(kWaiting);
    def().set(ka::shots_left, 0);
    def().set(ka::delay_count, def().get(ka::first_delay));
    def().set(ka::pause_count, 0);
    GOTO(0x105638);
  LABEL(0x105608)
    COUNT(2);
    if (state().get() == kIdle) GOTO(0x105638);
    COUNT(3);
    if (!animating()) GOTO(0x10562E);
    COUNT(2);
    push_long(slot());
    CALL_ADDR(end_alternate_macro_start, 0x105628)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10562E)
    COUNT(1);
    state().set(kIdle);
  LABEL(0x105638)
    // The state step, in the same frame as a start or a cancel.
    COUNT(4);
    cpu.d[0] = state().get();
    if (cpu.d[0] > kLastState) JUMP(ec::kEndOfSlot);
    COUNT(4);
    cpu.d[0] = kStateBase + uint32_t(int16_t(read16(kStateTable + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x105674) GOTO(0x105674);
    if (cpu.d[0] == 0x1056EE) GOTO(0x1056EE);
    if (cpu.d[0] == 0x1059FC) GOTO(0x1059FC);
    if (cpu.d[0] == 0x105A9E) GOTO(0x105A9E);
    JUMP(cpu.d[0]);
  LABEL(0x105674)
    // Waiting before the burst.
    COUNT(3);
    if (def().get(ka::delay_count) <= 0) GOTO(0x105688);
    COUNT(2);
    def().set(ka::delay_count, def().get(ka::delay_count) - 1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x105688)
    COUNT(12);
    face_hero();
    state().set(kReady);
    def().set(ka::shots_left, def().get(ka::shots));
    def().set(ka::delay_count, def().get(ka::shot_delay));
    def().set(ka::pause_count, def().get(ka::pause));
    push_animation(ka::wind_up_macro, ka::wind_up_repeats, ka::wind_up_frame_delay);
    CALL_ADDR(set_alternate_macro_start, 0x1056D0)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(slot());
    CALL_ADDR(do_alternate_macro_start, 0x1056E0)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(ec::kEndOfSlot);
  LABEL(0x1056EE)
    // Ready: one shot once the wind-up is over.
    COUNT(3);
    if (!animating()) GOTO(0x1056FE);
    COUNT(1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x1056FE)
    COUNT(3);
    if (def().get(ka::shot_mode) > ka::straight_last) GOTO(0x105790);
    // Straight: the mode word is the y speed, negated.
    COUNT(14);
    launch_point();
    push_shot(uint32_t(faces_left() ? -def().get(ka::shot_speed) : def().get(ka::shot_speed)),
              uint32_t(-def().get(ka::shot_mode)));
    CALL_ADDR(init_projectile_start, 0x10578A)
    COUNT(1);
    cpu.a[7] += 44;
    GOTO(0x105980);
  LABEL(0x105790)
    // A lob at the hero's middle, distances in eighths.
    COUNT(16);
    launch_point();
    cpu.d[6] = uint32_t(hero_x() + kAimX - int32_t(cpu.d[4])) << kEighths;
    cpu.d[3] = uint32_t(int32_t(scroll_y.get() + slot_y.at(0).get()) + kAimY - int32_t(cpu.d[5])) << kEighths;
    if (def().get(ka::shot_speed) > 0) GOTO(0x1057E0);
    COUNT(2);
    state().set(kIdle);
    GOTO(0x105980);
  LABEL(0x1057E0)
    // Frames to the target at the given speed, at least one.
    COUNT(4);
    cpu.d[0] = int32_t(cpu.d[6]) < 0 ? uint32_t(-int32_t(cpu.d[6])) : cpu.d[6];
    cpu.d[1] = uint32_t(def().get(ka::shot_speed));
    CALL_ADDR(sdiv32_start, 0x1057EC)
    COUNT(3);
    cpu.d[6] = cpu.d[0];
    if (cpu.d[6] == 0) cpu.d[6] = 1;
    // The y speed that reaches the target against the gravity in that time.
    COUNT(3);
    cpu.d[0] = cpu.d[3];
    cpu.d[1] = cpu.d[6];
    CALL_ADDR(sdiv32_start, 0x1057FC)
    COUNT(4);
    cpu.d[3] = cpu.d[0];
    cpu.d[0] = uint32_t(def().get(ka::shot_gravity));
    cpu.d[1] = cpu.d[6] + 1;
    CALL_ADDR(mul32_start, 0x10580C)
    COUNT(2);
    cpu.d[1] = 2;
    CALL_ADDR(sdiv32_start, 0x105814)
    COUNT(3);
    cpu.d[3] -= cpu.d[0];
    cpu.d[2] = uint32_t(def().get(ka::shot_speed));
  LABEL(0x10581C)
    // Too steep upwards: the y speed is limited to the speed; mode 998 slows x in proportion.
    COUNT(2);
    if (!(int32_t(cpu.d[2]) < int32_t(cpu.d[3]))) GOTO(0x105870);
    COUNT(3);
    if (def().get(ka::shot_mode) != ka::lob_rescaled) GOTO(0x105846);
    COUNT(3);
    cpu.d[0] = cpu.d[2];
    cpu.d[1] = uint32_t(def().get(ka::shot_speed));
    CALL_ADDR(mul32_start, 0x105838)
    COUNT(2);
    cpu.d[1] = cpu.d[3];
    CALL_ADDR(sdiv32_start, 0x105840)
    COUNT(1);
    cpu.d[2] = cpu.d[0];
  LABEL(0x105846)
    COUNT(2);
    cpu.d[3] = uint32_t(def().get(ka::shot_speed));
  LABEL(0x105870)
    // Too steep downwards: the same against the negated speed.
    COUNT(3);
    if (!(int32_t(cpu.d[3]) < -int32_t(cpu.d[2]))) GOTO(0x1058C0);
    COUNT(3);
    if (def().get(ka::shot_mode) != ka::lob_rescaled) GOTO(0x10589E);
    COUNT(3);
    cpu.d[0] = cpu.d[2];
    cpu.d[1] = uint32_t(-def().get(ka::shot_speed));
    CALL_ADDR(mul32_start, 0x105890)
    COUNT(2);
    cpu.d[1] = cpu.d[3];
    CALL_ADDR(sdiv32_start, 0x105898)
    COUNT(1);
    cpu.d[2] = cpu.d[0];
  LABEL(0x10589E)
    COUNT(2);
    cpu.d[3] = uint32_t(-def().get(ka::shot_speed));
  LABEL(0x1058C0)
    COUNT(14);
    push_shot(faces_left() ? uint32_t(-int32_t(cpu.d[2])) : cpu.d[2], cpu.d[3]);
    CALL_ADDR(init_projectile_start, 0x105974)
    COUNT(1);
    cpu.a[7] += 44;
  LABEL(0x105980)
    // The shot's animation, unless a lob without speed put the enemy back to idle.
    COUNT(3);
    if (state().get() == kReady) GOTO(0x10598E);
    COUNT(1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x10598E)
    COUNT(8);
    push_animation(ka::shot_macro, ka::shot_repeats, ka::shot_frame_delay);
    CALL_ADDR(set_alternate_macro_start, 0x1059AA)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(slot());
    CALL_ADDR(do_alternate_macro_start, 0x1059B6)
    COUNT(9);
    cpu.a[7] += 4;
    state().set(kBetweenShots);
    def().set(ka::shots_left, def().get(ka::shots_left) - 1);
    def().set(ka::delay_count, def().get(ka::shots_left) > 0 ? def().get(ka::shot_delay) : 0);
    JUMP(ec::kEndOfSlot);
  LABEL(0x1059FC)
    // Between shots: the delay, then the shot's animation, run out.
    COUNT(3);
    if (def().get(ka::delay_count) <= 0) GOTO(0x105A10);
    COUNT(2);
    def().set(ka::delay_count, def().get(ka::delay_count) - 1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x105A10)
    COUNT(3);
    if (!animating()) GOTO(0x105A1C);
    COUNT(1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x105A1C)
    COUNT(3);
    if (def().get(ka::shots_left) <= 0) GOTO(0x105A5A);
    COUNT(7);
    state().set(kReady);
    push_animation(ka::wind_up_macro, ka::wind_up_repeats, ka::wind_up_frame_delay);
    CALL_ADDR(set_alternate_macro_start, 0x105A46)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(slot());
    CALL_ADDR(do_alternate_macro_start, 0x105A52)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(ec::kEndOfSlot);
  LABEL(0x105A5A)
    // The burst is over: recover, then pause.
    COUNT(9);
    state().set(kPausing);
    def().set(ka::pause_count, def().get(ka::pause));
    push_animation(ka::recovery_macro, ka::recovery_repeats, ka::recovery_frame_delay);
    CALL_ADDR(set_alternate_macro_start, 0x105A88)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(slot());
    CALL_ADDR(do_alternate_macro_start, 0x105A94)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(ec::kEndOfSlot);
  LABEL(0x105A9E)
    // Pausing after a burst; the next one keeps the delays as they are.
    COUNT(3);
    if (def().get(ka::pause_count) <= 0) GOTO(0x105AB2);
    COUNT(2);
    def().set(ka::pause_count, def().get(ka::pause_count) - 1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x105AB2)
    COUNT(3);
    if (!animating()) GOTO(0x105ABE);
    COUNT(1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x105ABE)
    COUNT(12);
    face_hero();
    state().set(kReady);
    def().set(ka::shots_left, def().get(ka::shots));
    push_animation(ka::wind_up_macro, ka::wind_up_repeats, ka::wind_up_frame_delay);
    CALL_ADDR(set_alternate_macro_start, 0x105B04)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(slot());
    CALL_ADDR(do_alternate_macro_start, 0x105B10)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(ec::kEndOfSlot);
  END
}
static_assert(combat_kind_a_start == ec::kKindA.start && combat_kind_a_end == ec::kKindA.end);
REGISTER_ROUTINE(combat_kind_a, 0x105516, 0x10551E, 0x10554E, 0x105590, 0x1055A8, 0x1055DC, 0x105608, 0x105628,
                 0x10562E, 0x105638, 0x105674, 0x105688, 0x1056D0, 0x1056E0, 0x1056EE, 0x1056FE, 0x10578A,
                 0x105790, 0x1057E0, 0x1057EC, 0x1057FC, 0x10580C, 0x105814, 0x10581C, 0x105838, 0x105840,
                 0x105846, 0x105870, 0x105890, 0x105898, 0x10589E, 0x1058C0, 0x105974, 0x105980, 0x10598E,
                 0x1059AA, 0x1059B6, 0x1059FC, 0x105A10, 0x105A1C, 0x105A46, 0x105A52, 0x105A5A, 0x105A88,
                 0x105A94, 0x105A9E, 0x105AB2, 0x105ABE, 0x105B04, 0x105B10);
