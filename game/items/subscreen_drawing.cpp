// The inventory subscreen's first picture: the frame, the carried tools in two columns of
// five (items 7 and 8 with their counts, in the left column only), and on the right the
// counted rows (hearts, rubies, oil), the pictured items, the sword and the shield. Drawn
// once per opening into the plane-A buffer that is then scrolled on.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/subscreen_grid.h"

namespace {
namespace grid = subscreen_grid;
constexpr uint32_t kSlots = grid::slots;  // the picture has places for ten
constexpr int32_t kColumnSlots = grid::slots_per_column;
constexpr int32_t kSlotStep = grid::slot_side;
// A tool's picture, inset in its slot's box.
constexpr int32_t kLeftColumn = grid::left_column_x + grid::picture_inset;
constexpr int32_t kRightColumn = grid::right_column_x + grid::picture_inset;
constexpr int32_t kSlotTop = grid::first_row_y + grid::picture_inset;
constexpr int32_t kCountX = 59, kCountTop = 45;
constexpr uint32_t kCountDigits = 3;
constexpr int32_t kText = -4;  // the count's three characters and the end

// Items: 7 and 8 show their counts in the list; 21 the rubies, 22 the oil, 20 the hearts'
// picture; 14 to 19 pictured; 24 and 25 the better swords, 27 the shield.
constexpr uint32_t kFirstCounted = 7;
constexpr uint32_t kHearts = 20, kRubies = 21, kOil = 22;
constexpr uint32_t kFirstPictured = 14, kSecondRow = 17, kLastPictured = 19;
constexpr uint32_t kBestSword = 24, kSecondSword = 25, kShield = 27;
constexpr uint32_t kHeartsRow = 2, kRubiesRow = 3, kOilRow = 4;

// The two-word switch of the counted items, in the module's code.
constexpr uint32_t kCountBase = 0x11A740, kCountTable = 0x11A742;

// The right half's places.
constexpr int32_t kRowX = 182, kRowTextX = 205, kRowStep = 23, kRowTop = 42, kRowTextTop = 38;
constexpr int32_t kPictureSpacing = 23 * 13;  // six columns' worth between two places
constexpr int32_t kPictureRow1 = 172, kPictureRow2 = 201;
constexpr int32_t kSwordX = 278, kSwordY = 97, kShieldY = 126;
constexpr uint32_t kUsualSword = 14, kSecondSwordTile = 15, kBestSwordTile = 16;
constexpr uint32_t kUsualShield = 17, kShieldTile = 18;

// A slot argument as the routines take it: the low byte, signed.
int32_t slot_of(uint32_t v) { return int8_t(v & 0xFF); }
uint32_t slot_item(int32_t slot) { return tool_list.at(uint32_t(slot)).get(); }
// An entry of an icon table by a word index times 4, as a signed offset.
uint32_t icon(uint32_t table, uint32_t index) { return read32(table + uint32_t(int32_t(int16_t((index << 2) & 0xFFFF)))); }
}  // namespace

// draw_initial_subscreen(buffer): D7's low byte the slot, D6 its item.
ROUTINE(draw_initial_subscreen, 0x11A6E0, 0x11A7D8) {
  BEGIN(draw_initial_subscreen)
    COUNT(4);
    link(6, 0);
    movem_push(kD6D7);
    push_long(frame_arg(0));
    CALL_ADDR(clear_wide_buffer_start, 0x11A6F2)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(frame_arg(0));
    CALL(draw_border, 0x11A6FC)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[7] = 0;
  LABEL(0x11A704)
    // The list's count, and never past its ten slots: an eleventh would be drawn below the
    // picture's last line.
    COUNT(5);
    if (slot_of(cpu.d[7]) >= int32_t(tool_count.get()) || slot_of(cpu.d[7]) >= int32_t(kSlots)) GOTO(0x11A75E);
    COUNT(6);
    cpu.d[6] = slot_item(slot_of(cpu.d[7]));
    if (item_quantities.at(cpu.d[6]).get() == 0) GOTO(0x11A756);
    COUNT(3);
    push_args({slot_of(cpu.d[7]), frame_arg(0)});
    CALL(draw_item, 0x11A722)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.d[0] = cpu.d[6] - kFirstCounted;
    if (cpu.d[0] > 1) GOTO(0x11A756);
    // The computed jump: a word that names no case of ours goes to the dispatcher.
    COUNT(4);
    cpu.d[0] = kCountBase + uint32_t(int32_t(int16_t(read16(kCountTable + 2 * cpu.d[0]))));
    if (cpu.d[0] == 0x11A746) GOTO(0x11A746);
    JUMP(cpu.d[0]);
  LABEL(0x11A746)
    COUNT(3);
    push_args({slot_of(cpu.d[7]), frame_arg(0)});
    CALL(draw_item_quantity, 0x11A752)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x11A756)
    COUNT(2);
    cpu.d[7] = (cpu.d[7] & 0xFFFFFF00u) | ((cpu.d[7] + 1) & 0xFFu);
    BACK_EDGE(0x11A704);
  LABEL(0x11A75E)
    COUNT(6);
    push_args({frame_arg(0), kRubies, kRubiesRow, item_quantities.at(kRubies).get()});
    CALL(draw_an_item, 0x11A770)
    COUNT(6);
    cpu.a[7] += 16;
    push_args({frame_arg(0), kHearts, kHeartsRow, life_hearts.get()});
    CALL(draw_an_item, 0x11A784)
    COUNT(6);
    cpu.a[7] += 16;
    push_args({frame_arg(0), kOil, kOilRow, item_quantities.at(kOil).get()});
    CALL(draw_an_item, 0x11A798)
    COUNT(3);
    cpu.a[7] += 16;
    push_long(frame_arg(0));
    CALL(draw_other_items, 0x11A7A4)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(frame_arg(0));
    CALL(draw_sword, 0x11A7B0)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(frame_arg(0));
    CALL(draw_shield, 0x11A7BC)
    COUNT(4);
    cpu.a[7] += 4;
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_initial_subscreen, 0x11A6F2, 0x11A6FC, 0x11A704, 0x11A722, 0x11A746, 0x11A752, 0x11A756,
                 0x11A75E, 0x11A770, 0x11A784, 0x11A798, 0x11A7A4, 0x11A7B0, 0x11A7BC);

// draw_item(slot, buffer): D0 the slot, D1 the column's x.
ROUTINE(draw_item, 0x11A7D8, 0x11A856) {
  BEGIN(draw_item)
    COUNT(12);
    link(6, 0);
    cpu.d[0] = uint32_t(slot_of(frame_arg(0)));
    {
      const int32_t slot = int32_t(cpu.d[0]);
      const bool left = slot < kColumnSlots;
      cpu.d[1] = uint32_t(left ? kLeftColumn : kRightColumn);
      const int32_t y = kSlotTop + kSlotStep * (left ? slot : slot - kColumnSlots);
      push_args({frame_arg(1), cpu.d[1], y, icon(item_icon_table.address(), slot_item(slot))});
    }
    CALL_ADDR(draw_icon_block_start, 0x11A84A)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_item, 0x11A84A);

// draw_item_quantity(slot, buffer): D0 the slot; the frame holds the text.
ROUTINE(draw_item_quantity, 0x11A856, 0x11A8CE) {
  BEGIN(draw_item_quantity)
    COUNT(4);
    link(6, kText);
    cpu.d[0] = uint32_t(slot_of(frame_arg(0)));
    if (int32_t(cpu.d[0]) < kColumnSlots) GOTO(0x11A86E);
    COUNT(2);
    unlk(6);
    RTS();
  LABEL(0x11A86E)
    COUNT(6);
    push_args({frame_address(kText), kCountDigits, item_quantities.at(slot_item(int32_t(cpu.d[0]))).get()});
    CALL_ADDR(my_sprintf_start, 0x11A894)
    COUNT(7);
    cpu.a[7] += 12;
    push_args({kCountX, kCountTop + kSlotStep * slot_of(frame_arg(0)), frame_address(kText), frame_arg(1)});
    CALL_ADDR(font_draw_start, 0x11A8BC)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_item_quantity, 0x11A86E, 0x11A894, 0x11A8BC);

// draw_an_item(buffer, picture, row, number): D0 the row's offset; the frame holds the text.
ROUTINE(draw_an_item, 0x11AD0A, 0x11AD9E) {
  BEGIN(draw_an_item)
    COUNT(9);
    link(6, kText);
    cpu.d[0] = frame_arg(2) * uint32_t(kRowStep);
    push_args({frame_arg(0), kRowX, cpu.d[0] + kRowTop, icon(item_icon_table.address(), frame_arg(1))});
    CALL_ADDR(draw_icon_block_start, 0x11AD3E)
    COUNT(5);
    cpu.a[7] += 16;
    push_args({frame_address(kText), kCountDigits, frame_arg(3)});
    CALL_ADDR(my_sprintf_start, 0x11AD5A)
    COUNT(8);
    cpu.a[7] += 12;
    cpu.d[0] = frame_arg(2) * uint32_t(kRowStep);
    push_args({kRowTextX, cpu.d[0] + kRowTextTop, frame_address(kText), frame_arg(0)});
    CALL_ADDR(font_draw_start, 0x11AD90)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_an_item, 0x11AD3E, 0x11AD5A, 0x11AD90);

// draw_other_items(buffer): D7 the item; D0 the x, then D1 the y of its place.
ROUTINE(draw_other_items, 0x11AD9E, 0x11AE92) {
  BEGIN(draw_other_items)
    COUNT(4);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = kFirstPictured;
  LABEL(0x11ADAA)
    // Each item has its own place; an item not held leaves its place as it is.
    COUNT(4);
    if (item_quantities.at(cpu.d[7]).get() == 0) GOTO(0x11AE74);
    COUNT(2);
    if (int32_t(cpu.d[7]) >= int32_t(kSecondRow)) GOTO(0x11AE06);
    COUNT(4);
    cpu.d[0] = (cpu.d[7] - kFirstPictured) * uint32_t(kPictureSpacing);
    cpu.d[1] = 6;
    CALL_ADDR(sdiv32_start, 0x11ADE6)
    COUNT(4);
    cpu.d[0] += uint32_t(kRowX);
    cpu.d[1] = uint32_t(kPictureRow1);
    GOTO(0x11AE3C);
  LABEL(0x11AE06)
    COUNT(4);
    cpu.d[0] = (cpu.d[7] - kSecondRow) * uint32_t(kPictureSpacing);
    cpu.d[1] = 6;
    CALL_ADDR(sdiv32_start, 0x11AE30)
    COUNT(3);
    cpu.d[0] += uint32_t(kRowX);
    cpu.d[1] = uint32_t(kPictureRow2);
  LABEL(0x11AE3C)
    COUNT(6);
    push_args({frame_arg(0), cpu.d[0], cpu.d[1], item_icon_table.at(cpu.d[7]).get()});
    CALL_ADDR(draw_icon_block_start, 0x11AE6E)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x11AE74)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= int32_t(kLastPictured)) BACK_EDGE(0x11ADAA);
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_other_items, 0x11ADAA, 0x11ADE6, 0x11AE06, 0x11AE30, 0x11AE3C, 0x11AE6E, 0x11AE74);

// draw_sword(buffer): D0 the picture.
ROUTINE(draw_sword, 0x11AE92, 0x11AEE4) {
  BEGIN(draw_sword)
    COUNT(5);
    link(6, 0);
    if (item_quantities.at(kBestSword).get() != 0) cpu.d[0] = edge_tile_table.at(kBestSwordTile).get();
    else if (item_quantities.at(kSecondSword).get() != 0) cpu.d[0] = edge_tile_table.at(kSecondSwordTile).get();
    else cpu.d[0] = edge_tile_table.at(kUsualSword).get();
    COUNT(5);
    push_args({frame_arg(0), kSwordX, kSwordY, cpu.d[0]});
    CALL_ADDR(draw_icon_block_start, 0x11AED8)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_sword, 0x11AED8);

// draw_shield(buffer): D0 the picture.
ROUTINE(draw_shield, 0x11AEE4, 0x11AF2A) {
  BEGIN(draw_shield)
    COUNT(4);
    link(6, 0);
    cpu.d[0] = edge_tile_table.at(item_quantities.at(kShield).get() != 0 ? kShieldTile : kUsualShield).get();
    COUNT(5);
    push_args({frame_arg(0), kSwordX, kShieldY, cpu.d[0]});
    CALL_ADDR(draw_icon_block_start, 0x11AF1E)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_shield, 0x11AF1E);
