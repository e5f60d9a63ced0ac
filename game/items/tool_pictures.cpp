// The tools' pictures: each is a small 68000 routine that comes with the playfield's data,
// called through tool_image_routines for every tool on the screen, and the 16 x 16 areas of
// earlier passes cleared again before a buffer is drawn next.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kSlots = playfield_tools.count;
constexpr uint32_t kFree = tool_slot::free_id;
// The drawing window in screen units: a picture there lies inside its 416 x 240 buffer (from
// 32 bytes before the buffer offset, which leaves room for x = -8).
constexpr int32_t kLeft = -8, kRight = 99, kTop = 0, kBottom = 55;
constexpr uint32_t kFlashingIds[] = {102, 103, 104};
constexpr uint32_t kFlashFrom = 32;  // timers below this flash
constexpr uint32_t kFirstPlaceholder = 25, kLastPlaceholder = 27;
constexpr uint32_t kEraseTwice = 1, kEraseNext = 2;

Record slot() { return Record{cpu.a[3]}; }
bool outside(int32_t x, int32_t y) { return x < kLeft || x > kRight || y < kTop || y > kBottom; }
bool flashing(uint32_t id) {
  for (uint32_t f : kFlashingIds)
    if (id == f) return true;
  return false;
}
}  // namespace

// load_tool_imagery(block): D7 the entry; each entry's offset counts from the block's code.
ROUTINE(load_tool_imagery, 0x11BDD2, 0x11BE2A) {
  BEGIN(load_tool_imagery)
    COUNT(3);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x11BDDE)
    COUNT(9);
    cpu.a[0] = frame_arg(0);
    tool_image_routines.at(cpu.d[7])
        .set(Record{cpu.a[0]}.get(loaded_block::entry_offset(cpu.d[7])) + cpu.a[0] + loaded_block::data);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(tool_image_routines.count)) BACK_EDGE(0x11BDDE);
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(load_tool_imagery, 0x11BDDE);

// draw_tools(offset): D7 the slot, A3 its record, D6/D5 its dx/dy from the scroll. The
// picture routines keep D4, D7 and A3-A6 only, so D7 and A3 carry the loop across them and
// the other registers the caller keeps are saved here.
ROUTINE(draw_tools, 0x11B664, 0x11B8DA) {
  BEGIN(draw_tools)
    COUNT(3);
    link(6, 0);
    movem_push(regs_d(2, 7) | regs_a(2, 3));
    cpu.d[7] = 0;
  LABEL(0x11B670)
    // Free slots too: their positions and shown bytes follow the scroll like any other.
    COUNT(16);
    cpu.a[3] = playfield_tools.address(cpu.d[7]);
    slot().set(tool_slot::old_screen_x, slot().get(tool_slot::screen_x));
    slot().set(tool_slot::old_screen_y, slot().get(tool_slot::screen_y));
    slot().set(tool_slot::shown_before, slot().get(tool_slot::shown));
    cpu.d[6] = uint32_t(slot().get(tool_slot::x)) - scroll_x.get();
    cpu.d[5] = uint32_t(slot().get(tool_slot::y)) - scroll_y.get();
    slot().set(tool_slot::screen_x, uint32_t(slot().get(tool_slot::x)) - scroll_x.get());
    slot().set(tool_slot::screen_y, uint32_t(slot().get(tool_slot::y)) - scroll_y.get());
    if (!outside(int32_t(cpu.d[6]), int32_t(cpu.d[5]))) GOTO(0x11B73A);
    COUNT(1);
    slot().set(tool_slot::shown, 0);
    GOTO(0x11B8C6);
  LABEL(0x11B73A)
    COUNT(3);
    slot().set(tool_slot::shown, 1);
    if (slot().get(tool_slot::id) == kFree) GOTO(0x11B8C6);
    // The dropped items that run out flash: drawn on even timers only, once the timer is low.
    COUNT(4);
    if (!flashing(slot().get(tool_slot::id)) || slot().get(tool_slot::timer) >= kFlashFrom) GOTO(0x11B790);
    COUNT(2);
    cpu.d[0] = slot().get(tool_slot::timer);
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x11B786)
    COUNT(1);
    if (tested(cpu.d[0]) != 0) GOTO(0x11B8C6);
  LABEL(0x11B790)
    // The shop's placeholders are never drawn, though they count as shown so that the
    // erase pass clears where the good stood.
    COUNT(4);
    if (slot().get(tool_slot::kind) >= kFirstPlaceholder && slot().get(tool_slot::kind) <= kLastPlaceholder)
      GOTO(0x11B8C6);
    // A kind the picture table has no entry for would call whatever lies beyond it.
    COUNT(2);
    if (slot().get(tool_slot::kind) < uint32_t(tool_image_routines.count)) GOTO(0x11B7C0);
    COUNT(1);
    if (LogLevel >= 2)
      log_line(2, "draw_tools: tool slot %u has kind %u, which has no picture", cpu.d[7],
               slot().get(tool_slot::kind));
    GOTO(0x11B8C6);
  LABEL(0x11B7C0)
    COUNT(12);
    push_args({4 * cpu.d[6], 4 * cpu.d[5], frame_arg(0) + plane_a_memory.get(), line_offset_table.get()});
    CALL_PTR(tool_image_routines.at(slot().get(tool_slot::kind)).get(), 0x11B8C2)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x11B8C6)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kSlots)) BACK_EDGE(0x11B670);
    COUNT(3);
    movem_pop(regs_d(2, 7) | regs_a(2, 3));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_tools, 0x11B670, 0x11B73A, 0x11B786, 0x11B790, 0x11B7C0, 0x11B8C2, 0x11B8C6);

// erase_tools(offset): D7 the slot, A3 its record. Clears where the pass before the latest
// one drew, whatever the slot holds now.
ROUTINE(erase_tools, 0x11B8DA, 0x11B9D8) {
  BEGIN(erase_tools)
    COUNT(3);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = 0;
  LABEL(0x11B8E6)
    COUNT(4);
    cpu.a[3] = playfield_tools.address(cpu.d[7]);
    if (slot().get(tool_slot::shown_before) != 0) GOTO(0x11B904);
    COUNT(2);
    if (slot().get(tool_slot::erase_state) == 0) GOTO(0x11B95C);
  LABEL(0x11B904)
    // Nothing was drawn outside the window (a stale position of a slot never drawn there);
    // clearing it would write outside the buffer, or through words before the line table.
    COUNT(6);
    if (outside(int16_t(slot().get(tool_slot::old_screen_x)), int16_t(slot().get(tool_slot::old_screen_y))))
      GOTO(0x11B95C);
    COUNT(8);
    push_args({int32_t(int16_t(slot().get(tool_slot::old_screen_x))),
               int32_t(int16_t(slot().get(tool_slot::old_screen_y))), frame_arg(0) + plane_a_memory.get()});
    CALL_ADDR(clear_tool_area_start, 0x11B954)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x11B95C)
    COUNT(3);
    if (slot().get(tool_slot::erase_state) != kEraseTwice) GOTO(0x11B972);
    COUNT(1);
    slot().set(tool_slot::erase_state, kEraseNext);
    GOTO(0x11B9C4);
  LABEL(0x11B972)
    COUNT(3);
    if (slot().get(tool_slot::erase_state) != kEraseNext) GOTO(0x11B9C4);
    COUNT(3);
    slot().set(tool_slot::erase_state, 0);
    slot().set(tool_slot::shown, 0);
    slot().set(tool_slot::shown_before, 0);
  LABEL(0x11B9C4)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kSlots)) BACK_EDGE(0x11B8E6);
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(erase_tools, 0x11B8E6, 0x11B904, 0x11B954, 0x11B95C, 0x11B972, 0x11B9C4);
