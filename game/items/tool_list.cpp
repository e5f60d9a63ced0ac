// The tool list: the selectable items the hero holds, in the subscreen's fixed order, and the
// selection kept on an item the list shows.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"
#include "game/items/subscreen_grid.h"

namespace {
constexpr uint32_t kNoItem = subscreen_grid::no_item;
constexpr uint32_t kListSize = subscreen_grid::last_slot + 1;
// The lamp's and the canteen's variants; the list shows one of each.
constexpr uint32_t kLampBest = 2, kLampMiddle = 1, kLampLowest = 0;
constexpr uint32_t kCanteenFull = 11, kCanteenEmpty = 12;

// The count of an item, its number a signed byte.
uint32_t quantity_of(uint32_t item) { return read16(item_quantities.address() + uint32_t(int16_t(sext8(item)) * 2)); }
using items::list_entry;
}  // namespace

// fill_tool_list(): D7 the entry cleared.
ROUTINE(fill_tool_list, 0x11999E, 0x119A9E) {
  BEGIN(fill_tool_list)
    COUNT(3);
    link(6, 0);
    push_long(cpu.d[7]);
    cpu.d[7] = 0;
  LABEL(0x1199A8)
    COUNT(4);
    tool_list.at(cpu.d[7]).set(kNoItem);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kListSize)) BACK_EDGE(0x1199A8);
    COUNT(3);
    tool_count.set(0);
    push_long(8);
    CALL(add_to_tool_list, 0x1199C4)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(7);
    CALL(add_to_tool_list, 0x1199D0)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(13);
    CALL(add_to_tool_list, 0x1199DC)
    // The best lamp held; the lowest is tried even when not held, and a selected lamp
    // follows it all the same.
    COUNT(3);
    cpu.a[7] += 4;
    if (quantity_of(kLampBest) == 0) GOTO(0x1199FE);
    COUNT(2);
    push_long(kLampBest);
    CALL(add_to_tool_list, 0x1199EC)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(kLampBest);
    CALL(check_lamp_highlight, 0x1199F6)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x119A2C);
  LABEL(0x1199FE)
    COUNT(2);
    if (quantity_of(kLampMiddle) == 0) GOTO(0x119A18);
    COUNT(2);
    push_long(kLampMiddle);
    CALL(add_to_tool_list, 0x119A08)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(kLampMiddle);
    CALL(check_lamp_highlight, 0x119A12)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x119A2C);
  LABEL(0x119A18)
    COUNT(2);
    push_long(kLampLowest);
    CALL(add_to_tool_list, 0x119A1E)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(kLampLowest);
    CALL(check_lamp_highlight, 0x119A28)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x119A2C)
    COUNT(2);
    push_long(6);
    CALL(add_to_tool_list, 0x119A32)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(3);
    CALL(add_to_tool_list, 0x119A3C)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(4);
    CALL(add_to_tool_list, 0x119A46)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(5);
    CALL(add_to_tool_list, 0x119A50)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(9);
    CALL(add_to_tool_list, 0x119A5A)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(10);
    CALL(add_to_tool_list, 0x119A64)
    // The full canteen before the empty one.
    COUNT(3);
    cpu.a[7] += 4;
    if (quantity_of(kCanteenFull) == 0) GOTO(0x119A80);
    COUNT(2);
    push_long(kCanteenFull);
    CALL(add_to_tool_list, 0x119A72)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(kCanteenFull);
    CALL(check_canteen_highlight, 0x119A7A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x119A96);
  LABEL(0x119A80)
    COUNT(2);
    push_long(kCanteenEmpty);
    CALL(add_to_tool_list, 0x119A86)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(kCanteenEmpty);
    CALL(check_canteen_highlight, 0x119A90)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x119A96)
    COUNT(3);
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(fill_tool_list, 0x1199A8, 0x1199C4, 0x1199D0, 0x1199DC, 0x1199EC, 0x1199F6, 0x1199FE, 0x119A08,
                 0x119A12, 0x119A18, 0x119A1E, 0x119A28, 0x119A2C, 0x119A32, 0x119A3C, 0x119A46, 0x119A50,
                 0x119A5A, 0x119A64, 0x119A72, 0x119A7A, 0x119A80, 0x119A86, 0x119A90, 0x119A96);

// add_to_tool_list(item): D0 the item, a signed byte. A held item goes to the end of the list
// while there is room: the eleventh of eleven candidates would land on the name table after it.
ROUTINE(add_to_tool_list, 0x119A9E, 0x119AE8) {
  BEGIN(add_to_tool_list)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = sext8(frame_arg(0));
    if (quantity_of(cpu.d[0]) == 0) GOTO(0x119AE4);
    COUNT(2);
    if (int32_t(tool_count.get()) >= int32_t(kListSize)) GOTO(0x119AE4);
    COUNT(4);
    tool_list.at(tool_count.get()).set(cpu.d[0]);
    tool_count.set(tool_count.get() + 1);
  LABEL(0x119AE4)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_to_tool_list, 0x119AE4);

// check_lamp_highlight(lamp): D0 the lamp item. A selected lamp becomes the one listed.
ROUTINE(check_lamp_highlight, 0x119AE8, 0x119B24) {
  BEGIN(check_lamp_highlight)
    COUNT(4);
    link(6, 0);
    cpu.d[0] = selected_item.get();
    if (cpu.d[0] != kLampBest && cpu.d[0] != kLampMiddle && cpu.d[0] != kLampLowest) GOTO(0x119B20);
    COUNT(1);
    selected_item.set(frame_arg(0));
  LABEL(0x119B20)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_lamp_highlight, 0x119B20);

// check_canteen_highlight(canteen): D0 the canteen item. A selected canteen becomes the one
// listed.
ROUTINE(check_canteen_highlight, 0x119B24, 0x119B5C) {
  BEGIN(check_canteen_highlight)
    COUNT(4);
    link(6, 0);
    cpu.d[0] = selected_item.get();
    if (cpu.d[0] != kCanteenFull && cpu.d[0] != kCanteenEmpty) GOTO(0x119B58);
    COUNT(1);
    selected_item.set(frame_arg(0));
  LABEL(0x119B58)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_canteen_highlight, 0x119B58);

// get_first_item(refill): D7 the entry searched; D0 the list index of the selection, or 99.
// A selection the list does not show (the canteen left out of a full list) is treated as none.
ROUTINE(get_first_item, 0x119D0A, 0x119DA2) {
  BEGIN(get_first_item)
    COUNT(4);
    link(6, 0);
    push_long(cpu.d[7]);
    if (frame_arg(0) == 0) GOTO(0x119D1E);
    COUNT(1);
    CALL(fill_tool_list, 0x119D1A)
    COUNT(1);
  LABEL(0x119D1E)
    COUNT(2);
    if (selected_item.get() == kNoItem) GOTO(0x119D40);
    COUNT(4);
    if (quantity_of(selected_item.get()) != 0) GOTO(0x119D40);
    COUNT(1);
    selected_item.set(kNoItem);
  LABEL(0x119D40)
    COUNT(2);
    if (selected_item.get() != kNoItem) GOTO(0x119D68);
  LABEL(0x119D48)
    COUNT(2);
    if (tool_count.get() == 0) GOTO(0x119D5C);
    COUNT(3);
    selected_item.set(tool_list.at(0).get());
    set_d0(0);
    GOTO(0x119D9A);
  LABEL(0x119D5C)
    COUNT(3);
    selected_item.set(kNoItem);
    set_d0(sext8(kNoItem));
    GOTO(0x119D9A);
  LABEL(0x119D68)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x119D6C)
    COUNT(2);
    // Back to the first-entry choice above, which ends the routine on every path.
    if (int32_t(cpu.d[7]) >= int32_t(tool_count.get())) GOTO(0x119D48);  // not a loop: 0x119D48 goes on forward
    COUNT(4);
    if (list_entry(cpu.d[7]) == selected_item.get()) GOTO(0x119D94);
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x119D6C);
  LABEL(0x119D94)
    COUNT(2);
    set_d0(sext8(cpu.d[7]));
  LABEL(0x119D9A)
    COUNT(3);
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_first_item, 0x119D1A, 0x119D1E, 0x119D40, 0x119D48, 0x119D5C, 0x119D68, 0x119D6C, 0x119D94,
                 0x119D9A);
