// The playfield's tool table: twenty slots of things lying about (the shop's goods and their
// sold-out placeholders, lit bombs, bread, dropped items, the place's permanent tools), each
// with a timer that runs down once per frame. A freed slot whose picture still has to be
// erased stays taken until the erase passes have run.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kSlots = playfield_tools.count;
constexpr uint32_t kFree = tool_slot::free_id;
constexpr uint32_t kLitBomb = 106;
constexpr uint32_t kFakeBombs = 25, kFakeRopes = 26, kFakeOil = 27;
constexpr uint32_t kEraseNext = 2;  // erased in the next erase pass

Record slot() { return Record{cpu.a[3]}; }
uint32_t low_word(uint32_t v) { return v & 0xFFFF; }
}  // namespace

// update_tools(): D7 the slot, A3 its record.
ROUTINE(update_tools, 0x11B2F8, 0x11B3FA) {
  BEGIN(update_tools)
    COUNT(3);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = 0;
  LABEL(0x11B304)
    COUNT(4);
    cpu.a[3] = playfield_tools.address(cpu.d[7]);
    if (slot().get(tool_slot::id) == kFree) GOTO(0x11B3E4);
    COUNT(2);
    if (slot().get(tool_slot::timer) != 0) {
      COUNT(1);
      slot().set(tool_slot::timer, slot().get(tool_slot::timer) - 1);
    }
    COUNT(2);
    if (slot().get(tool_slot::timer) != 1) GOTO(0x11B3E4);
    // Time is up: a lit bomb goes off (and frees its slot itself); a placeholder puts its
    // good back on sale before its own slot is freed, so the good takes the lowest
    // reusable slot.
    COUNT(2);
    if (slot().get(tool_slot::id) != kLitBomb) GOTO(0x11B336);
    COUNT(1);
    push_long(cpu.d[7]);
    CALL_ADDR(explode_bomb_start, 0x11B32E)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x11B3D0);
  LABEL(0x11B336)
    COUNT(2);
    if (slot().get(tool_slot::kind) != kFakeBombs) GOTO(0x11B34A);
    COUNT(1);
    CALL(add_bombs_to_buy, 0x11B344)
    COUNT(1);
    GOTO(0x11B3D0);
  LABEL(0x11B34A)
    COUNT(2);
    if (slot().get(tool_slot::kind) != kFakeRopes) GOTO(0x11B35E);
    COUNT(1);
    CALL(add_ropes_to_buy, 0x11B358)
    COUNT(1);
    GOTO(0x11B3D0);
  LABEL(0x11B35E)
    COUNT(2);
    if (slot().get(tool_slot::kind) != kFakeOil) GOTO(0x11B3D0);
    COUNT(1);
    CALL(add_oil_to_buy, 0x11B36C)
  LABEL(0x11B3D0)
    COUNT(3);
    push_long(cpu.d[7]);
    CALL(delete_tool, 0x11B3DA)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11B3E4)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kSlots)) BACK_EDGE(0x11B304);
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(update_tools, 0x11B304, 0x11B32E, 0x11B336, 0x11B344, 0x11B34A, 0x11B358, 0x11B35E, 0x11B36C,
                 0x11B3D0, 0x11B3DA, 0x11B3E4);

// delete_tool(slot): A0 the slot's record, indexed by the argument's low byte.
ROUTINE(delete_tool, 0x11B3FA, 0x11B458) {
  BEGIN(delete_tool)
    COUNT(6);
    link(6, 0);
    cpu.a[0] = playfield_tools.address(frame_arg(0) & 0xFF);
    Record{cpu.a[0]}.set(tool_slot::id, kFree);
    // Only a picture on the screen needs its erase pass; an unshown slot is reusable at once.
    if (Record{cpu.a[0]}.get(tool_slot::shown) == 0) GOTO(0x11B452);
    COUNT(1);
    Record{cpu.a[0]}.set(tool_slot::erase_state, kEraseNext);
  LABEL(0x11B452)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(delete_tool, 0x11B452);

// add_to_playfield_tools(a, b, x, y, kind, timer): D7 the slot, A3 its record. Returns 1 when
// placed, 0 when no slot is reusable (nothing written then).
ROUTINE(add_to_playfield_tools, 0x11BC74, 0x11BDD2) {
  BEGIN(add_to_playfield_tools)
    COUNT(3);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = 0;
  LABEL(0x11BC80)
    COUNT(4);
    cpu.a[3] = playfield_tools.address(cpu.d[7]);
    if (slot().get(tool_slot::id) != kFree) GOTO(0x11BC9A);
    COUNT(2);
    if (slot().get(tool_slot::erase_state) == 0) GOTO(0x11BCB2);
  LABEL(0x11BC9A)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kSlots)) BACK_EDGE(0x11BC80);
    COUNT(1);
    set_d0(0);
    GOTO(0x11BDC8);
  LABEL(0x11BCB2)
    // Byte +17 is nobody's and keeps its value.
    COUNT(22);
    slot().set(tool_slot::id, ((frame_arg(0) & 0xFF) * 100 + (frame_arg(1) & 0xFF)) & 0xFF);
    slot().set(tool_slot::x, low_word(frame_arg(2)));
    slot().set(tool_slot::y, low_word(frame_arg(3)));
    slot().set(tool_slot::screen_x, low_word(frame_arg(2) - scroll_x.get()));
    slot().set(tool_slot::screen_y, low_word(frame_arg(3) - scroll_y.get()));
    slot().set(tool_slot::old_screen_x, slot().get(tool_slot::screen_x));
    slot().set(tool_slot::old_screen_y, slot().get(tool_slot::screen_y));
    slot().set(tool_slot::kind, frame_arg(4) & 0xFF);
    slot().set(tool_slot::timer, low_word(frame_arg(5)));
    slot().set(tool_slot::shown, 0);
    slot().set(tool_slot::shown_before, 0);
    slot().set(tool_slot::erase_state, 0);
    set_d0(1);
  LABEL(0x11BDC8)
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_to_playfield_tools, 0x11BC80, 0x11BC9A, 0x11BCB2, 0x11BDC8);
