// What the hero shoots and throws: the sword beam flies level, the thrown items in an arc, the
// bomb in a steeper arc. The way ahead is walked block by block first: a shot that meets a wall
// only leaves a miss beside it, the bomb is thrown all the same from as far as the way is clear.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;
using hero::kD5D6D7;

constexpr int32_t kJumpingV = -4;       // the row offset of every launcher while the jump rises
constexpr int32_t kRowBelowTop = 8;     // the launch row below the image's top edge
constexpr int32_t kRightStart = 4;      // the start column right of the image's left edge
constexpr int32_t kLungeColumns = 4;    // how much further out a lunge throws
constexpr uint32_t kRuns = 1;           // the projectile is freed after its first run
constexpr uint32_t kBombType = 25;
constexpr int32_t kProbe = -32;         // check_map_row's probe record in its frame
constexpr uint32_t kProjectileArgBytes = 44;

Record s() { return hero::sprite(); }
bool facing_right() { return s().get(sprite_record::facing) == kFacingRight; }
Record row_probe() { return {frame_address(kProbe)}; }

// How a launcher aims: the row offsets, the left start, the run and whether a lunge counts.
struct Aim {
  int32_t standing_v, crouch_v, left_start, run;
  bool lunges;
};
constexpr Aim kBeamAim{-1, 0, 13, 11, false};
constexpr Aim kLobAim{0, 2, 13, 11, true};
constexpr Aim kBombAim{0, 2, 14, 6, true};

// The launch row into D7 and the start column into D6, then check_map_row's arguments pushed;
// returns their bytes. Crouching wins over a rising jump.
uint32_t aim(const Aim& a) {
  const int32_t v = s().get(sprite_record::crouching)    ? a.crouch_v
                    : s().get(sprite_record::jumping_up) ? kJumpingV
                                                         : a.standing_v;
  cpu.d[7] = uint32_t(slot_y.at(0).get() + kRowBelowTop + int32_t(scroll_y.get()) + v);
  const bool lunge = a.lunges && s().get(sprite_record::lunge) != 0;
  if (facing_right())
    cpu.d[6] = uint32_t(slot_x.at(0).get() + kRightStart + int32_t(scroll_x.get()) + (lunge ? kLungeColumns : 0));
  else
    cpu.d[6] = uint32_t(slot_x.at(0).get() + a.left_start + int32_t(scroll_x.get()) - (lunge ? kLungeColumns : 0));
  return push_args({cpu.d[6], cpu.d[7], facing_right() ? a.run : -a.run});
}
// The walk found the whole run clear (the last clear column is in D5).
bool run_clear(const Aim& a) {
  const int32_t r = int32_t(cpu.d[5]), start = int32_t(cpu.d[6]);
  return facing_right() ? r >= start + a.run - 1 : r <= start - a.run + 1;
}
// init_projectile's eleven longs for a shot from the last clear column: one run, no delay.
struct Flight {
  int32_t dx, dy, gravity;
};
uint32_t push_shot(const Flight& f) {
  return push_args({frame_arg(0), cpu.d[5] - 3, cpu.d[7] - 2, facing_right() ? f.dx : -f.dx, f.dy, f.gravity, kRuns, 0,
                    0, 0, frame_arg(1)});
}
// The miss at the last clear column, in screen coordinates.
uint32_t push_miss() { return push_args({cpu.d[5] - scroll_x.get(), cpu.d[7] - scroll_y.get()}); }
}  // namespace

// check_map_row(x, y, dx): D7 the column probed, D6 the step, D5 the column that ends the run.
ROUTINE(check_map_row, 0x10CDB8, 0x10CE40) {
  BEGIN(check_map_row)
    COUNT(6);
    link(6, kProbe);
    movem_push(kD5D6D7);
    // Also -1 for a run of 0, which then probes nothing and answers x + 1.
    cpu.d[6] = int32_t(frame_arg(2)) > 0 ? 1 : uint32_t(-1);
    cpu.d[7] = frame_arg(0);
    cpu.d[5] = frame_arg(0) + frame_arg(2);
  LABEL(0x10CDDA)
    COUNT(2);
    if (cpu.d[7] == cpu.d[5]) GOTO(0x10CE2A);
    COUNT(4);
    push_args({cpu.d[7], frame_arg(1), frame_address(kProbe)});
    CALL_ADDR(get_sprite_block_start, 0x10CDF0)
    // 57 is a wall both ways; the slopes 37 and 86 stop a throw from one side only.
    COUNT(6);
    cpu.a[7] += 12;
    if (row_probe().get(block_37_57_86) != 0 && row_probe().get(block_37) == 0 && row_probe().get(block_86) == 0)
      GOTO(0x10CE2A);
    COUNT(4);
    if (row_probe().get(block_37) != 0 && s().get(sprite_record::facing) == kFacingRight) GOTO(0x10CE2A);
    COUNT(4);
    if (row_probe().get(block_86) != 0 && s().get(sprite_record::facing) == kFacingLeft) GOTO(0x10CE2A);
    COUNT(2);
    cpu.d[7] += cpu.d[6];
    BACK_EDGE(0x10CDDA);
  LABEL(0x10CE2A)
    COUNT(5);
    set_d0(cpu.d[7] - cpu.d[6]);
    movem_pop(kD5D6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_map_row, 0x10CDDA, 0x10CDF0, 0x10CE2A);

// straight_shot(type, damage): D7 the row, D6 the start column, D5 the last clear column.
ROUTINE(straight_shot, 0x10CE40, 0x10CF84) {
  BEGIN(straight_shot)
    COUNT(22);
    link(6, 0);
    movem_push(kD5D6D7);
    aim(kBeamAim);
    CALL(check_map_row, 0x10CEEA)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[5] = cpu.d[0];
    if (!run_clear(kBeamAim)) GOTO(0x10CF56);
    COUNT(14);
    push_shot({32, 0, 0});
    CALL_ADDR(init_projectile_start, 0x10CF4C)
    COUNT(2);
    cpu.a[7] += kProjectileArgBytes;
    GOTO(0x10CF7A);
  LABEL(0x10CF56)
    COUNT(6);
    push_miss();
    CALL_ADDR(init_miss_start, 0x10CF74)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x10CF7A)
    COUNT(3);
    movem_pop(kD5D6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(straight_shot, 0x10CEEA, 0x10CF4C, 0x10CF56, 0x10CF74, 0x10CF7A);

// lob_shot(type, damage): D7 the row, D6 the start column, D5 the last clear column.
ROUTINE(lob_shot, 0x10CF84, 0x10D0CE) {
  BEGIN(lob_shot)
    COUNT(26);
    link(6, 0);
    movem_push(kD5D6D7);
    aim(kLobAim);
    CALL(check_map_row, 0x10D03A)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[5] = cpu.d[0];
    if (!run_clear(kLobAim)) GOTO(0x10D0A0);
    COUNT(14);
    push_shot({20, -10, 2});
    CALL_ADDR(init_projectile_start, 0x10D096)
    COUNT(2);
    cpu.a[7] += kProjectileArgBytes;
    GOTO(0x10D0C4);
  LABEL(0x10D0A0)
    COUNT(6);
    push_miss();
    CALL_ADDR(init_miss_start, 0x10D0BE)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x10D0C4)
    COUNT(3);
    movem_pop(kD5D6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(lob_shot, 0x10D03A, 0x10D096, 0x10D0A0, 0x10D0BE, 0x10D0C4);

// lob_bomb(): D7 the row, D6 the start column, D5 the last clear column.
ROUTINE(lob_bomb, 0x10D0CE, 0x10D1E4) {
  BEGIN(lob_bomb)
    COUNT(4);
    link(6, 0);
    movem_push(kD5D6D7);
    if (bomb_active.get() != 0) GOTO(0x10D1DA);
    COUNT(24);
    aim(kBombAim);
    CALL(check_map_row, 0x10D18A)
    // Thrown even against a wall: from the last clear column, two short of it facing left.
    COUNT(16);
    cpu.a[7] += 12;
    cpu.d[5] = cpu.d[0];
    push_args({kBombType, facing_right() ? cpu.d[5] : cpu.d[5] - 2, cpu.d[7] - 2, facing_right() ? 16 : -16, -14, 2,
               kRuns, 0, 0, 0, 1});
    CALL_ADDR(init_projectile_start, 0x10D1CC)
    COUNT(4);
    cpu.a[7] += kProjectileArgBytes;
    bomb_active.set(1);
    bomb_bounced.set(0);
  LABEL(0x10D1DA)
    COUNT(3);
    movem_pop(kD5D6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(lob_bomb, 0x10D18A, 0x10D1CC, 0x10D1DA);
