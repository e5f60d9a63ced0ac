// The inventory subscreen: the tool list shown in its own picture, a highlight moved over it
// with the stick one step per frame, and the highlighted item taken as the one in use when a
// button closes it. The frame waits poll frame_flag, which the signal handler sets.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"
#include "game/items/subscreen_grid.h"

namespace {
constexpr uint32_t kNoItem = subscreen_grid::no_item;
constexpr uint32_t kLastSlot = subscreen_grid::last_slot;
constexpr uint32_t kSlotsPerColumn = subscreen_grid::slots_per_column;
constexpr uint32_t kIdleFrames = 13500;  // before the screen dims
constexpr uint32_t kDimLit = 1, kDimDark = 2;
constexpr uint32_t kButtonBits = 3;
constexpr uint32_t kPlayfieldStop = 1;
constexpr uint32_t kHoldFrames = 8;  // frames the stick is held before the highlight moves again

// The frame: the caller's arguments.
constexpr int32_t kSubscreen = 8, kPlayfield = 12, kDirection = 16;
uint32_t subscreen() { return local(kSubscreen).get(); }
uint32_t playfield() { return local(kPlayfield).get(); }
uint32_t direction() { return local(kDirection).get(); }

bool is_none(uint32_t index) { return uint8_t(index) == kNoItem; }
using items::list_entry;

// find_next_item's direction table and the base its words count from, in the module's code.
constexpr uint32_t kDirectionTable = 0x119DDC;
constexpr uint32_t kDirectionBase = 0x119DDA;
constexpr uint32_t kLastDirection = 8;
}  // namespace

// call_subscreen(subscreen, playfield, direction): D7 the current index, D6 the next one (99
// none). The direction long is the caller's, written by check_stick; its value on entry is
// never read.
ROUTINE(call_subscreen, 0x119B5C, 0x119D0A) {
  BEGIN(call_subscreen)
    COUNT(6);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[7] = kNoItem;
    cpu.d[6] = kNoItem;
    CALL(fill_tool_list, 0x119B6E)
    COUNT(2);
    push_long(subscreen());
    CALL_ADDR(draw_initial_subscreen_start, 0x119B78)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(0);
    CALL(get_first_item, 0x119B82)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[7] = sext8(cpu.d[0]);
    cpu.d[6] = cpu.d[7];
    if (is_none(cpu.d[7])) GOTO(0x119B9E);
    COUNT(3);
    push_args({cpu.d[7], subscreen()});
    CALL(highlight_item, 0x119B98)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x119B9E)
    COUNT(3);
    push_args({subscreen(), playfield()});
    CALL_ADDR(scroll_on_subscreen_start, 0x119BA6)
    // The press that opened the subscreen must not close it, nor the stick's last move count.
    COUNT(2);
    cpu.a[7] += 8;
    CALL_ADDR(debounce_trig_music_start, 0x119BAC)
    COUNT(1);
    CALL_ADDR(debounce_stick_start, 0x119BB0)
  LABEL(0x119BB4)
    // One pass per frame.
    COUNT(2);
    if (frame_flag.get() == 0) BACK_EDGE(0x119BB4);
    COUNT(3);
    frame_flag.set(0);
    if (help_active.get() != 0) GOTO(0x119BCE);
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x119BF8);
    COUNT(1);
    CALL_ADDR(restart_music_start, 0x119BCA)
    COUNT(1);
    GOTO(0x119BF8);
  LABEL(0x119BCE)
    // The help plays its voice-overs one after another, each number taken from its list.
    COUNT(2);
    if (play_ended_flag.get() == 0) GOTO(0x119BF8);
    COUNT(2);
    if (help_voice_due.get() == 0) GOTO(0x119BF8);
    COUNT(5);
    cpu.a[0] = help_voice_list.get();
    help_voice_list.set(cpu.a[0] + 1);
    cpu.d[0] = read8(cpu.a[0]);
    push_long(cpu.d[0]);
    CALL_ADDR(start_voice_over_start, 0x119BF4)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x119BF8)
    COUNT(2);
    push_long(frame_address(kDirection));
    CALL_ADDR(check_stick_start, 0x119C00)
    // The dimmer counts a frame with neither a move nor a button as idle.
    COUNT(3);
    cpu.a[7] += 4;
    if (direction() == 0) GOTO(0x119C0E);
    COUNT(2);
    cpu.d[0] = 1;
    GOTO(0x119C22);
  LABEL(0x119C0E)
    COUNT(4);
    input_buttons.set(input_buttons.get() & kButtonBits);
    cpu.d[0] = input_buttons.get() != 0 ? 1 : 0;
  LABEL(0x119C22)
    COUNT(7);
    push_args({cpu.d[0], kIdleFrames, dark_room.get() != 0 ? kDimDark : kDimLit, 0, 0});
    CALL_ADDR(screen_dimmer_start, 0x119C40)
    COUNT(3);
    cpu.a[7] += 20;
    if (int32_t(input_buttons.get()) > 0) GOTO(0x119CC8);
    COUNT(2);
    if (playfield_stop_flag.get() == kPlayfieldStop) GOTO(0x119CC8);
    COUNT(4);
    push_args({direction(), cpu.d[7]});
    CALL(find_next_item, 0x119C5C)
    COUNT(5);
    cpu.a[7] += 8;
    cpu.d[6] = is_none(cpu.d[0]) ? cpu.d[7] : sext8(cpu.d[0]);
    if (uint8_t(cpu.d[6]) == uint8_t(cpu.d[7])) GOTO(0x119CC0);
    // A move: the old highlight off and the new one on between two display fields.
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x119C72)
    COUNT(2);
    if (is_none(cpu.d[7])) GOTO(0x119C84);
    COUNT(3);
    push_args({cpu.d[7], subscreen()});
    CALL(unhighlight_item, 0x119C80)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x119C84)
    COUNT(2);
    if (is_none(cpu.d[6])) GOTO(0x119C96);
    COUNT(3);
    push_args({cpu.d[6], subscreen()});
    CALL(highlight_item, 0x119C92)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x119C96)
    COUNT(1);
    subscreen_repeat_count.set(0);
  LABEL(0x119C9A)
    COUNT(2);
    if (frame_flag.get() == 0) BACK_EDGE(0x119C9A);
    COUNT(1);
    frame_flag.set(0);
  LABEL(0x119CA2)
    // Held: the highlight moves again only after some frames; a release ends the wait.
    COUNT(2);
    if (direction() == 0) GOTO(0x119CC0);
    COUNT(3);
    subscreen_repeat_count.set(subscreen_repeat_count.get() + 1);
    if (subscreen_repeat_count.get() >= kHoldFrames) GOTO(0x119CC0);
  LABEL(0x119CAE)
    COUNT(2);
    if (frame_flag.get() == 0) BACK_EDGE(0x119CAE);
    COUNT(3);
    frame_flag.set(0);
    push_long(frame_address(kDirection));
    CALL_ADDR(check_stick_start, 0x119CBA)
    COUNT(2);
    cpu.a[7] += 4;
    BACK_EDGE(0x119CA2);
  LABEL(0x119CC0)
    COUNT(2);
    cpu.d[7] = cpu.d[6];
    BACK_EDGE(0x119BB4);
  LABEL(0x119CC8)
    COUNT(3);
    push_args({subscreen(), playfield()});
    CALL_ADDR(scroll_off_subscreen_start, 0x119CD0)
    // The highlighted entry becomes the item in use; an index off the list changes nothing.
    COUNT(3);
    cpu.a[7] += 8;
    if (selected_item.get() == kNoItem) GOTO(0x119CFC);
    COUNT(2);
    if (int8_t(cpu.d[7]) < 0 || int8_t(cpu.d[7]) > int8_t(kLastSlot)) GOTO(0x119CFC);
    COUNT(3);
    selected_item.set(list_entry(cpu.d[7]));
  LABEL(0x119CFC)
    COUNT(1);
    CALL_ADDR(reinit_lct_A_start, 0x119D00)
    COUNT(3);
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(call_subscreen, 0x119B6E, 0x119B78, 0x119B82, 0x119B98, 0x119B9E, 0x119BA6, 0x119BAC, 0x119BB0,
                 0x119BB4, 0x119BCA, 0x119BCE, 0x119BF4, 0x119BF8, 0x119C00, 0x119C0E, 0x119C22, 0x119C40,
                 0x119C5C, 0x119C72, 0x119C80, 0x119C84, 0x119C92, 0x119C96, 0x119C9A, 0x119CA2, 0x119CAE,
                 0x119CBA, 0x119CC0, 0x119CC8, 0x119CD0, 0x119CFC, 0x119D00);

// find_next_item(direction, current): D0 the direction code, then the table's target and the
// answer; D1 the current index; D7 the candidate. Which code makes which move is the module's
// table; a word that names none of the moves goes on at the address it computes.
ROUTINE(find_next_item, 0x119DA2, 0x119ED2) {
  BEGIN(find_next_item)
    COUNT(5);
    link(6, 0);
    push_long(cpu.d[7]);
    cpu.d[1] = sext8(frame_arg(1));
    if (is_none(cpu.d[1])) GOTO(0x119EB0);
    COUNT(3);
    cpu.d[0] = frame_arg(0) & 0xFF;
    if (cpu.d[0] <= kLastDirection) GOTO(0x119DCA);
    COUNT(2);
    set_d0(cpu.d[1]);
    GOTO(0x119EC6);
  LABEL(0x119DCA)
    COUNT(3);
    cpu.d[0] = kDirectionBase + sext16(read16(kDirectionTable + 2 * cpu.d[0]));
    if (cpu.d[0] == 0x119DEE) GOTO(0x119DEE);
    if (cpu.d[0] == 0x119E30) GOTO(0x119E30);
    if (cpu.d[0] == 0x119E66) GOTO(0x119E66);
    if (cpu.d[0] == 0x119E8E) GOTO(0x119E8E);
    if (cpu.d[0] == 0x119EB0) GOTO(0x119EB0);
    JUMP(cpu.d[0]);
  LABEL(0x119DEE)
    // Up, within the column; its top stays where it is.
    COUNT(3);
    if (int8_t(cpu.d[1]) >= int8_t(kSlotsPerColumn)) GOTO(0x119E10);
    COUNT(2);
    cpu.d[7] = int8_t(cpu.d[1]) == 0 ? 0 : cpu.d[1] - 1;
    GOTO(0x119E50);
  LABEL(0x119E10)
    COUNT(2);
    cpu.d[7] = int8_t(cpu.d[1]) == int8_t(kSlotsPerColumn) ? kSlotsPerColumn : cpu.d[1] - 1;
    GOTO(0x119E50);
  LABEL(0x119E30)
    // Down, within the column; its bottom stays where it is.
    COUNT(3);
    if (int8_t(cpu.d[1]) > int8_t(kSlotsPerColumn - 1)) {
      COUNT(2);
      cpu.d[7] = int8_t(cpu.d[1]) == int8_t(kLastSlot) ? kLastSlot : cpu.d[1] + 1;
    } else {
      COUNT(2);
      cpu.d[7] = int8_t(cpu.d[1]) == int8_t(kSlotsPerColumn - 1) ? kSlotsPerColumn - 1 : cpu.d[1] + 1;
    }
  LABEL(0x119E50)
    // An empty slot is no move.
    COUNT(3);
    if (list_entry(cpu.d[7]) == kNoItem) GOTO(0x119EB0);
    COUNT(1);
    set_d0(sext8(cpu.d[7]));
    GOTO(0x119EC6);
  LABEL(0x119E66)
    // Left, from the right column to the slot beside it.
    COUNT(3);
    if (int8_t(cpu.d[1]) <= int8_t(kSlotsPerColumn - 1) || int8_t(cpu.d[1]) > int8_t(kLastSlot)) GOTO(0x119EB0);
    COUNT(3);
    if (list_entry(cpu.d[1] - kSlotsPerColumn) == kNoItem) GOTO(0x119EB0);
    COUNT(1);
    set_d0(sext8(cpu.d[1] - kSlotsPerColumn));
    GOTO(0x119EC6);
  LABEL(0x119E8E)
    // Right, from the left column to the slot beside it.
    COUNT(3);
    if (int8_t(cpu.d[1]) > int8_t(kSlotsPerColumn - 1)) GOTO(0x119EB0);
    COUNT(3);
    if (list_entry(cpu.d[1] + kSlotsPerColumn) == kNoItem) GOTO(0x119EB0);
    COUNT(1);
    set_d0(sext8(cpu.d[1] + kSlotsPerColumn));
    GOTO(0x119EC6);
  LABEL(0x119EB0)
    COUNT(1);
    set_d0(kNoItem);
  LABEL(0x119EC6)
    COUNT(3);
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(find_next_item, 0x119DCA, 0x119DEE, 0x119E10, 0x119E30, 0x119E50, 0x119E66, 0x119E8E, 0x119EB0,
                 0x119EC6);
