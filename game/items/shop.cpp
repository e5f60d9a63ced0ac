// The tools of a place as it is entered (the shop's three goods first, then the permanent
// tools the hero has not collected), the shop's stock at its fixed places, buying a good and
// the capped additions for things found lying about.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kSlots = playfield_tools.count;
constexpr uint32_t kPermTools = 55;
constexpr uint32_t kFree = tool_slot::free_id;
constexpr uint32_t kShop = 18;
constexpr uint32_t kStockId = 1;  // the a of every tool that is not permanent
constexpr uint32_t kBombs = 7, kRopes = 8, kOil = 22, kRubies = 21;
constexpr uint32_t kAddedPerPurchase = 3;
constexpr uint32_t kBought = 2, kAtMaximum = 3, kTooFewRubies = 4;

// The shop's goods and their placeholders: (1, kind, x, y, kind, timer) for the tool table.
constexpr uint32_t kBombsKind = 6, kRopesKind = 8, kOilKind = 7;
constexpr uint32_t kFakeBombsKind = 25, kFakeRopesKind = 26, kFakeOilKind = 27;
constexpr uint32_t kBombsX = 22, kBombsY = 41, kRopesX = 57, kRopesY = 14, kOilX = 42, kOilY = 14;
constexpr uint32_t kSoldOutFrames = 16;

Record table_slot() { return Record{cpu.a[3]}; }
Record perm_entry() { return Record{cpu.a[3]}; }
// The count of an item, indexed by the argument's low word taken as signed.
uint32_t count_address(uint32_t item) { return item_quantities.address() + 2 * uint32_t(int32_t(int16_t(item))); }
}  // namespace

// create_playfield_tools(place): D7 the slot, then the table entry; A3 its record.
ROUTINE(create_playfield_tools, 0x11B9D8, 0x11BB3A) {
  BEGIN(create_playfield_tools)
    COUNT(3);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = 0;
  LABEL(0x11B9E4)
    // Every slot free; byte +17 is nobody's and keeps its value.
    COUNT(14);
    cpu.a[3] = playfield_tools.address(cpu.d[7]);
    table_slot().set(tool_slot::id, kFree);
    table_slot().set(tool_slot::x, 0);
    table_slot().set(tool_slot::y, 0);
    table_slot().set(tool_slot::screen_x, 0);
    table_slot().set(tool_slot::screen_y, 0);
    table_slot().set(tool_slot::old_screen_x, 0);
    table_slot().set(tool_slot::old_screen_y, 0);
    table_slot().set(tool_slot::timer, 0);
    table_slot().set(tool_slot::kind, 0);
    table_slot().set(tool_slot::shown, 0);
    table_slot().set(tool_slot::shown_before, 0);
    table_slot().set(tool_slot::erase_state, 0);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kSlots)) BACK_EDGE(0x11B9E4);
    // The shop test reads the global, the permanent tools the argument; the playfield loop
    // passes the global, so the two agree.
    COUNT(2);
    if (place_number.get() != kShop) GOTO(0x11BA86);
    COUNT(1);
    CALL(add_bombs_to_buy, 0x11BA76)
    COUNT(1);
    CALL(add_ropes_to_buy, 0x11BA7C)
    COUNT(1);
    CALL(add_oil_to_buy, 0x11BA82)
  LABEL(0x11BA86)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11BA88)
    COUNT(5);
    cpu.a[3] = perm_tool_table.address(cpu.d[7]);
    if (frame_arg(0) != perm_entry().get(perm_tool_entry::place)) GOTO(0x11BB26);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(check_if_have_tool_start, 0x11BAA6)
    COUNT(2);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x11BB26);
    // The result is not looked at: a place with more tools than free slots keeps the first.
    COUNT(8);
    push_args({0, cpu.d[7], perm_entry().get(perm_tool_entry::x), perm_entry().get(perm_tool_entry::y),
               perm_entry().get(perm_tool_entry::kind), 0});
    CALL(add_to_playfield_tools, 0x11BB20)
    COUNT(1);
    cpu.a[7] += 24;
  LABEL(0x11BB26)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kPermTools)) BACK_EDGE(0x11BA88);
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(create_playfield_tools, 0x11B9E4, 0x11BA76, 0x11BA7C, 0x11BA82, 0x11BA86, 0x11BA88, 0x11BAA6,
                 0x11BB20, 0x11BB26);

// The six stock routines: one tool each at the good's place; D0 add_to_playfield_tools's result.
ROUTINE(add_bombs_to_buy, 0x11BB3A, 0x11BB70) {
  BEGIN(add_bombs_to_buy)
    COUNT(8);
    link(6, 0);
    push_args({kStockId, kBombsKind, kBombsX, kBombsY, kBombsKind, 0});
    CALL(add_to_playfield_tools, 0x11BB66)
    COUNT(3);
    cpu.a[7] += 24;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_bombs_to_buy, 0x11BB66);

ROUTINE(add_fake_bombs, 0x11BB70, 0x11BBA4) {
  BEGIN(add_fake_bombs)
    COUNT(8);
    link(6, 0);
    push_args({kStockId, kFakeBombsKind, kBombsX, kBombsY, kFakeBombsKind, kSoldOutFrames});
    CALL(add_to_playfield_tools, 0x11BB9A)
    COUNT(3);
    cpu.a[7] += 24;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_fake_bombs, 0x11BB9A);

ROUTINE(add_ropes_to_buy, 0x11BBA4, 0x11BBDA) {
  BEGIN(add_ropes_to_buy)
    COUNT(8);
    link(6, 0);
    push_args({kStockId, kRopesKind, kRopesX, kRopesY, kRopesKind, 0});
    CALL(add_to_playfield_tools, 0x11BBD0)
    COUNT(3);
    cpu.a[7] += 24;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_ropes_to_buy, 0x11BBD0);

ROUTINE(add_fake_ropes, 0x11BBDA, 0x11BC0E) {
  BEGIN(add_fake_ropes)
    COUNT(8);
    link(6, 0);
    push_args({kStockId, kFakeRopesKind, kRopesX, kRopesY, kFakeRopesKind, kSoldOutFrames});
    CALL(add_to_playfield_tools, 0x11BC04)
    COUNT(3);
    cpu.a[7] += 24;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_fake_ropes, 0x11BC04);

ROUTINE(add_oil_to_buy, 0x11BC0E, 0x11BC42) {
  BEGIN(add_oil_to_buy)
    COUNT(8);
    link(6, 0);
    push_args({kStockId, kOilKind, kOilX, kOilY, kOilKind, 0});
    CALL(add_to_playfield_tools, 0x11BC38)
    COUNT(3);
    cpu.a[7] += 24;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_oil_to_buy, 0x11BC38);

ROUTINE(add_fake_oil, 0x11BC42, 0x11BC74) {
  BEGIN(add_fake_oil)
    COUNT(8);
    link(6, 0);
    push_args({kStockId, kFakeOilKind, kOilX, kOilY, kFakeOilKind, kSoldOutFrames});
    CALL(add_to_playfield_tools, 0x11BC6A)
    COUNT(3);
    cpu.a[7] += 24;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(add_fake_oil, 0x11BC6A);

// buy_item(item, price, max): A0 the item's count, D0 the count, then the result: 2 bought,
// 3 the count is at max, 4 too few rubies (nothing changes in either refusal).
ROUTINE(buy_item, 0x11CAB0, 0x11CB52) {
  BEGIN(buy_item)
    COUNT(6);
    link(6, 0);
    cpu.a[0] = count_address(frame_arg(0));
    cpu.d[0] = read16(cpu.a[0]);
    // Only equality refuses: a count already above max is bought down to max.
    if (cpu.d[0] != frame_arg(2)) GOTO(0x11CAD4);
    COUNT(1);
    set_d0(kAtMaximum);
    GOTO(0x11CB4E);
  LABEL(0x11CAD4)
    COUNT(3);
    if (int32_t(frame_arg(1)) <= int32_t(item_quantities.at(kRubies).get())) GOTO(0x11CAE6);
    COUNT(1);
    set_d0(kTooFewRubies);
    GOTO(0x11CB4E);
  LABEL(0x11CAE6)
    COUNT(9);
    write16(cpu.a[0], read16(cpu.a[0]) + kAddedPerPurchase);
    if (int32_t(frame_arg(2)) < int32_t(read16(cpu.a[0]))) write16(cpu.a[0], frame_arg(2));
    item_quantities.at(kRubies).set(item_quantities.at(kRubies).get() - frame_arg(1));
    COUNT(2);
    if (frame_arg(0) != kBombs) GOTO(0x11CB20);
    COUNT(1);
    CALL(add_fake_bombs, 0x11CB1C)
    GOTO(0x11CB4A);
  LABEL(0x11CB20)
    COUNT(2);
    if (frame_arg(0) != kRopes) GOTO(0x11CB34);
    COUNT(1);
    CALL(add_fake_ropes, 0x11CB30)
    GOTO(0x11CB4A);
  LABEL(0x11CB34)
    COUNT(2);
    if (frame_arg(0) != kOil) GOTO(0x11CB4A);
    COUNT(1);
    CALL(add_fake_oil, 0x11CB46)
  LABEL(0x11CB4A)
    COUNT(1);
    set_d0(kBought);
  LABEL(0x11CB4E)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(buy_item, 0x11CAD4, 0x11CAE6, 0x11CB1C, 0x11CB20, 0x11CB30, 0x11CB34, 0x11CB46, 0x11CB4A,
                 0x11CB4E);

// more_items(item, amount, max): A0 the item's count, D0 the count, then count + amount. D0
// is left as it stands: no caller reads it.
ROUTINE(more_items, 0x11CB52, 0x11CBA6) {
  BEGIN(more_items)
    COUNT(6);
    link(6, 0);
    cpu.a[0] = count_address(frame_arg(0));
    cpu.d[0] = read16(cpu.a[0]);
    if (cpu.d[0] == frame_arg(2)) GOTO(0x11CBA2);
    COUNT(3);
    cpu.d[0] += frame_arg(1);
    if (int32_t(cpu.d[0]) >= int32_t(frame_arg(2))) GOTO(0x11CB9A);
    COUNT(2);
    write16(cpu.a[0], read16(cpu.a[0]) + frame_arg(1));
    GOTO(0x11CBA2);
  LABEL(0x11CB9A)
    COUNT(1);
    write16(cpu.a[0], frame_arg(2));
  LABEL(0x11CBA2)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(more_items, 0x11CB9A, 0x11CBA2);
