// Bread and bombs laid on the playfield, and the blast: eight fragments and 10 damage to every
// vulnerable enemy in the box around the bomb. The hero is never hurt by it.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kToolBytes = 24;  // add_to_playfield_tools' six longs
constexpr uint32_t kBreadKind = 18, kBreadTime = 240;
constexpr uint32_t kBombKind = 6, kBombFuse = 32;
constexpr uint32_t kFreeId = 255;
constexpr uint32_t kBlastSound = 8;
constexpr uint32_t kFragment = 26;          // the hit effect's projectile type
constexpr uint32_t kFragmentArgBytes = 44;  // init_projectile's eleven longs
constexpr uint32_t kBlastKind = 25;         // what check_vulnerablility is asked about
constexpr uint32_t kFirstEnemy = 1, kLastEnemy = 20;
constexpr uint32_t kBlastDamage = 10;

// One fragment: init_projectile(26, x - 4, y - 3, dx, dy, 0, 1, 0, 0, 9, 0).
void push_fragment(int32_t dx, int32_t dy) {
  push_args({kFragment, frame_arg(0) - 4, frame_arg(1) - 3, dx, dy, 0, 1, 0, 0, 9, 0});
}
// The damage box around the reference point, edges included, tested left, right, top, bottom.
bool in_blast(uint32_t s) {
  const int32_t x = int32_t(frame_arg(0)), y = int32_t(frame_arg(1));
  const int32_t sx = slot_x.at(s).get(), sy = slot_y.at(s).get();
  return x - 33 <= sx && sx <= x + 15 && y - 22 <= sy && sy <= y + 8;
}
}  // namespace

// init_bread(x, y): the tool's result is not looked at; the bread counts for the enemies
// even when the table had no room.
ROUTINE(init_bread, 0x11C5EC, 0x11C638) {
  BEGIN(init_bread)
    COUNT(8);
    link(6, 0);
    push_args({1, kBreadKind, frame_arg(0), frame_arg(1), kBreadKind, kBreadTime});
    CALL_ADDR(add_to_playfield_tools_start, 0x11C60E)
    COUNT(6);
    cpu.a[7] += kToolBytes;
    bread_timer.set(kBreadTime);
    bread_x.set(frame_arg(0));
    bread_y.set(frame_arg(1));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_bread, 0x11C60E);

// init_bomb(x, y): lit whether or not the table had room.
ROUTINE(init_bomb, 0x11C638, 0x11C66C) {
  BEGIN(init_bomb)
    COUNT(8);
    link(6, 0);
    push_args({1, kBombKind, frame_arg(0), frame_arg(1), kBombKind, kBombFuse});
    CALL_ADDR(add_to_playfield_tools_start, 0x11C65A)
    COUNT(4);
    cpu.a[7] += kToolBytes;
    bomb_active.set(1);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_bomb, 0x11C65A);

// explode_bomb(slot): A0 the tool. The blast's third argument is not read.
ROUTINE(explode_bomb, 0x11C66C, 0x11C6E8) {
  BEGIN(explode_bomb)
    COUNT(9);
    link(6, 0);
    cpu.a[0] = playfield_tools.at(frame_arg(0) & 0xFF).address;
    Record{cpu.a[0]}.set(tool_slot::id, kFreeId);
    bomb_active.set(0);
    push_long(kBlastSound);
    CALL_ADDR(play_sound_start, 0x11C6A0)
    COUNT(12);
    cpu.a[7] += 4;
    cpu.a[0] = playfield_tools.at(frame_arg(0) & 0xFF).address;
    push_args({uint32_t(Record{cpu.a[0]}.get(tool_slot::x) + 2), uint32_t(Record{cpu.a[0]}.get(tool_slot::y) + 2), 0});
    CALL(init_bomb_hit, 0x11C6DE)
    COUNT(3);
    cpu.a[7] += 12;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(explode_bomb, 0x11C6A0, 0x11C6DE);

// init_bomb_hit(x, y): D7 the slot. The fragments' arguments stay on the stack until the
// eighth call is back.
ROUTINE(init_bomb_hit, 0x11C6E8, 0x11C930) {
  BEGIN(init_bomb_hit)
    COUNT(15);
    link(6, 0);
    movem_push(kD7);
    bomb_active.set(0);
    push_fragment(0, -48);
    CALL_ADDR(init_projectile_start, 0x11C71C)
    COUNT(12);
    push_fragment(-32, -32);
    CALL_ADDR(init_projectile_start, 0x11C74C)
    COUNT(12);
    push_fragment(32, -32);
    CALL_ADDR(init_projectile_start, 0x11C77C)
    COUNT(12);
    push_fragment(-48, 0);
    CALL_ADDR(init_projectile_start, 0x11C7AC)
    COUNT(12);
    push_fragment(48, 0);
    CALL_ADDR(init_projectile_start, 0x11C7DC)
    COUNT(12);
    push_fragment(0, 48);
    CALL_ADDR(init_projectile_start, 0x11C80C)
    COUNT(12);
    push_fragment(-32, 32);
    CALL_ADDR(init_projectile_start, 0x11C83C)
    COUNT(12);
    push_fragment(32, 32);
    CALL_ADDR(init_projectile_start, 0x11C86C)
    COUNT(3);
    cpu.a[7] += 8 * kFragmentArgBytes;
    cpu.d[7] = kFirstEnemy;
    GOTO(0x11C91E);
  LABEL(0x11C87C)
    COUNT(3);
    if (slot_active.at(cpu.d[7]).get() == 0) GOTO(0x11C91C);
    COUNT(3);
    push_args({cpu.d[7], kBlastKind});
    CALL_ADDR(check_vulnerablility_start, 0x11C896)
    COUNT(3);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) == 0) GOTO(0x11C91C);
    COUNT(16);
    if (!in_blast(cpu.d[7])) GOTO(0x11C91C);
    COUNT(2);
    damage_counters.at(cpu.d[7]).set(damage_counters.at(cpu.d[7]).get() + kBlastDamage);
  LABEL(0x11C91C)
    COUNT(1);
    cpu.d[7] += 1;
  LABEL(0x11C91E)
    COUNT(2);
    if (int32_t(cpu.d[7]) <= int32_t(kLastEnemy)) BACK_EDGE(0x11C87C);
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_bomb_hit, 0x11C71C, 0x11C74C, 0x11C77C, 0x11C7AC, 0x11C7DC, 0x11C80C, 0x11C83C,
                 0x11C86C, 0x11C87C, 0x11C896, 0x11C91C, 0x11C91E);
