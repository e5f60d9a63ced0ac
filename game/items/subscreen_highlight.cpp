// The subscreen's highlight: the slot's box with the item's icon, the icon again in the
// selected-icon box, and the item's name beside it. The picture under the slot is kept in the
// save area while the highlight stands, so that removing it leaves the slot as it was drawn.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"
#include "game/items/subscreen_grid.h"

namespace {
constexpr uint32_t kLine = 416;           // bytes per picture line
constexpr uint32_t kSlotsPerColumn = subscreen_grid::slots_per_column;
constexpr uint32_t kSlotSide = subscreen_grid::slot_side;
constexpr uint32_t kLeftColumnX = subscreen_grid::left_column_x, kRightColumnX = subscreen_grid::right_column_x;
constexpr uint32_t kFirstRowY = subscreen_grid::first_row_y;
constexpr uint32_t kIconInset = subscreen_grid::picture_inset;
constexpr uint32_t kBoxFill = 12, kBoxOutline = 24;
// The selected-icon box, its top at (h + 1) / 2 + 28 for the font's height h.
constexpr uint32_t kSelectedX = 182, kSelectedRight = 205;
constexpr uint32_t kSelectedTop = 28, kSelectedBottom = 51;
constexpr uint32_t kClearColour = 12;
// The name: one line at (h + 1) / 2 + 24, two at 28 and h + 25.
constexpr uint32_t kNameX = 212, kOneLineY = 24, kFirstLineY = 28, kSecondLineY = 25;
constexpr uint32_t kLastSlot = subscreen_grid::last_slot;

uint32_t index_arg() { return sext8(frame_arg(0)); }
uint32_t picture_arg() { return frame_arg(1); }
// A slot's left edge and first row, by its index (a signed byte).
uint32_t slot_left(uint32_t index) { return int16_t(index) < int16_t(kSlotsPerColumn) ? kLeftColumnX : kRightColumnX; }
uint32_t slot_top(uint32_t index) {
  const int32_t row = int16_t(index) < int16_t(kSlotsPerColumn) ? int16_t(index) : int16_t(index) - int16_t(kSlotsPerColumn);
  return kFirstRowY + uint32_t(row) * kSlotSide;
}
// The item the slot shows, a signed byte.
uint32_t slot_item(uint32_t index) { return sext8(items::list_entry(index)); }
uint32_t icon_of(uint32_t item) { return read32(item_icon_table.address() + uint32_t(int16_t(item) * 4)); }
Record name_of(uint32_t item) { return {item_name_table.address() + uint32_t(int16_t(item) * 8)}; }
uint32_t font_height() { return Record{font_record.address()}.get(font_record_fields::font_height); }
// The operands of sdiv32 for (h + 1) / 2.
void half_height_operands() {
  cpu.d[0] = font_height() + 1;
  cpu.d[1] = 2;
}
}  // namespace

// highlight_item(index, picture): D7 the index.
ROUTINE(highlight_item, 0x119ED2, 0x119F32) {
  BEGIN(highlight_item)
    COUNT(6);
    link(6, 0);
    push_long(cpu.d[7]);
    cpu.d[7] = index_arg();
    push_args({cpu.d[7], picture_arg(), 1});
    CALL(icon_to_from_save_buffer, 0x119EEC)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({cpu.d[7], picture_arg()});
    CALL(draw_highlighted_icon, 0x119EFA)
    COUNT(4);
    cpu.a[7] += 8;
    push_args({cpu.d[7], picture_arg()});
    CALL(draw_selected_icon, 0x119F0A)
    COUNT(4);
    cpu.a[7] += 8;
    push_args({cpu.d[7], picture_arg()});
    CALL(draw_item_name, 0x119F1A)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(highlight_item, 0x119EEC, 0x119EFA, 0x119F0A, 0x119F1A);

// draw_selected_icon(index, picture): D0 the row of the selected-icon box.
ROUTINE(draw_selected_icon, 0x119F32, 0x119F92) {
  BEGIN(draw_selected_icon)
    COUNT(4);
    link(6, 0);
    half_height_operands();
    CALL_ADDR(sdiv32_start, 0x119F46)
    COUNT(9);
    push_args({picture_arg(), kSelectedX, cpu.d[0] + kSelectedTop, icon_of(slot_item(index_arg()))});
    CALL_ADDR(draw_icon_block_start, 0x119F86)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_selected_icon, 0x119F46, 0x119F86);

// erase_selected_icon(picture): D7 the row cleared, D0 the bound worked out again for each row.
// Frame: the caller's draw_buffer.
ROUTINE(erase_selected_icon, 0x119F92, 0x11A00A) {
  BEGIN(erase_selected_icon)
    COUNT(6);
    link(6, -4);
    push_long(cpu.d[7]);
    local(-4).set(draw_buffer.get());
    draw_buffer.set(frame_arg(0));
    half_height_operands();
    CALL_ADDR(sdiv32_start, 0x119FB0)
    COUNT(2);
    cpu.d[7] = cpu.d[0] + kSelectedTop;
  LABEL(0x119FB6)
    COUNT(4);
    half_height_operands();
    CALL_ADDR(sdiv32_start, 0x119FC4)
    COUNT(3);
    if (int32_t(cpu.d[7]) > int32_t(cpu.d[0] + kSelectedBottom)) GOTO(0x119FF6);
    COUNT(7);
    push_args({kSelectedX, cpu.d[7], kSelectedRight, cpu.d[7], kClearColour});
    CALL_ADDR(draw_line_start, 0x119FEA)
    COUNT(3);
    cpu.a[7] += 20;
    cpu.d[7] += 1;
    BACK_EDGE(0x119FB6);
  LABEL(0x119FF6)
    COUNT(4);
    draw_buffer.set(local(-4).get());
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(erase_selected_icon, 0x119FB0, 0x119FB6, 0x119FC4, 0x119FEA, 0x119FF6);

// erase_item_name(index, picture): A3 the item's name entry. An index outside the slots
// touches nothing.
ROUTINE(erase_item_name, 0x11A00A, 0x11A0D0) {
  BEGIN(erase_item_name)
    COUNT(5);
    link(6, 0);
    push_long(cpu.a[3]);
    if (int8_t(index_arg()) < 0) GOTO(0x11A0C6);
    COUNT(2);
    if (int8_t(index_arg()) > int8_t(kLastSlot)) GOTO(0x11A0C6);
    COUNT(6);
    cpu.a[3] = name_of(slot_item(index_arg())).address;
    if (read8(Record{cpu.a[3]}.get(item_name_entry::second_line)) != 0) GOTO(0x11A07E);
    COUNT(2);
    half_height_operands();
    CALL_ADDR(sdiv32_start, 0x11A054)
    COUNT(7);
    push_args({kNameX, cpu.d[0] + kOneLineY, Record{cpu.a[3]}.get(item_name_entry::first_line), picture_arg()});
    CALL_ADDR(font_erase_start, 0x11A074)
    COUNT(2);
    cpu.a[7] += 16;
    GOTO(0x11A0C6);
  LABEL(0x11A07E)
    COUNT(5);
    push_args({kNameX, kFirstLineY, Record{cpu.a[3]}.get(item_name_entry::first_line), picture_arg()});
    CALL_ADDR(font_erase_start, 0x11A096)
    COUNT(8);
    cpu.a[7] += 16;
    push_args({kNameX, font_height() + kSecondLineY, Record{cpu.a[3]}.get(item_name_entry::second_line),
               picture_arg()});
    CALL_ADDR(font_erase_start, 0x11A0C0)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x11A0C6)
    COUNT(3);
    cpu.a[3] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(erase_item_name, 0x11A054, 0x11A074, 0x11A07E, 0x11A096, 0x11A0C0, 0x11A0C6);

// draw_item_name(index, picture): A3 the item's name entry.
ROUTINE(draw_item_name, 0x11A0D0, 0x11A188) {
  BEGIN(draw_item_name)
    COUNT(9);
    link(6, 0);
    push_long(cpu.a[3]);
    cpu.a[3] = name_of(slot_item(index_arg())).address;
    if (read8(Record{cpu.a[3]}.get(item_name_entry::second_line)) != 0) GOTO(0x11A136);
    COUNT(2);
    half_height_operands();
    CALL_ADDR(sdiv32_start, 0x11A10C)
    COUNT(7);
    push_args({kNameX, cpu.d[0] + kOneLineY, Record{cpu.a[3]}.get(item_name_entry::first_line), picture_arg()});
    CALL_ADDR(font_draw_start, 0x11A12C)
    COUNT(2);
    cpu.a[7] += 16;
    GOTO(0x11A17E);
  LABEL(0x11A136)
    COUNT(5);
    push_args({kNameX, kFirstLineY, Record{cpu.a[3]}.get(item_name_entry::first_line), picture_arg()});
    CALL_ADDR(font_draw_start, 0x11A14E)
    COUNT(8);
    cpu.a[7] += 16;
    push_args({kNameX, font_height() + kSecondLineY, Record{cpu.a[3]}.get(item_name_entry::second_line),
               picture_arg()});
    CALL_ADDR(font_draw_start, 0x11A178)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x11A17E)
    COUNT(3);
    cpu.a[3] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_item_name, 0x11A10C, 0x11A12C, 0x11A136, 0x11A14E, 0x11A178, 0x11A17E);

// unhighlight_item(index, picture): D7 the index.
ROUTINE(unhighlight_item, 0x11A188, 0x11A1D8) {
  BEGIN(unhighlight_item)
    COUNT(6);
    link(6, 0);
    push_long(cpu.d[7]);
    cpu.d[7] = index_arg();
    push_args({cpu.d[7], picture_arg()});
    CALL(erase_item_name, 0x11A1A2)
    COUNT(3);
    cpu.a[7] += 8;
    push_long(picture_arg());
    CALL(erase_selected_icon, 0x11A1AE)
    COUNT(4);
    cpu.a[7] += 4;
    push_args({cpu.d[7], picture_arg(), 0});
    CALL(icon_to_from_save_buffer, 0x11A1C6)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(unhighlight_item, 0x11A1A2, 0x11A1AE, 0x11A1C6);

// icon_to_from_save_buffer(index, picture, direction): D7 the row, D6 the column, D5 the
// left edge, D4 the first row, A2 the next byte of the save area, A0 the pixel.
ROUTINE(icon_to_from_save_buffer, 0x11A1D8, 0x11A300) {
  BEGIN(icon_to_from_save_buffer)
    COUNT(9);
    link(6, 0);
    movem_push(regs_d(4, 7) | regs_a(2, 2));
    cpu.d[5] = slot_left(index_arg());
    cpu.d[4] = slot_top(index_arg());
    cpu.a[2] = icon_save_area.get();
    cpu.d[7] = cpu.d[4];
  LABEL(0x11A22A)
    COUNT(3);
    if (int32_t(cpu.d[7]) > int32_t(cpu.d[4] + kSlotSide - 1)) GOTO(0x11A2F4);
    COUNT(1);
    cpu.d[6] = cpu.d[5];
  LABEL(0x11A236)
    COUNT(3);
    if (int32_t(cpu.d[6]) > int32_t(cpu.d[5] + kSlotSide - 1)) GOTO(0x11A2EC);
    COUNT(6);
    cpu.a[0] = frame_arg(1) + cpu.d[7] * kLine + cpu.d[6];
    if (frame_arg(2) == 0) GOTO(0x11A2D8);
    COUNT(2);
    write8(cpu.a[2], read8(cpu.a[0]));
    cpu.a[2] += 1;
    GOTO(0x11A2E0);
  LABEL(0x11A2D8)
    COUNT(2);
    write8(cpu.a[0], read8(cpu.a[2]));
    cpu.a[2] += 1;
  LABEL(0x11A2E0)
    COUNT(2);
    cpu.d[6] += 1;
    BACK_EDGE(0x11A236);
  LABEL(0x11A2EC)
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x11A22A);
  LABEL(0x11A2F4)
    COUNT(3);
    movem_pop(regs_d(4, 7) | regs_a(2, 2));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(icon_to_from_save_buffer, 0x11A22A, 0x11A236, 0x11A2D8, 0x11A2E0, 0x11A2EC, 0x11A2F4);

// draw_highlighted_icon(index, picture): D7 the slot's left edge, D6 its first row.
ROUTINE(draw_highlighted_icon, 0x11A300, 0x11A3FA) {
  BEGIN(draw_highlighted_icon)
    COUNT(10);
    link(6, 0);
    movem_push(kD6D7);
    cpu.d[7] = slot_left(index_arg());
    cpu.d[6] = slot_top(index_arg());
    push_args({picture_arg(), cpu.d[7], cpu.d[6], cpu.d[7] + kSlotSide - 1, cpu.d[6] + kSlotSide - 1, kBoxFill,
               kBoxOutline});
    CALL_ADDR(draw_outlined_box_start, 0x11A39A)
    COUNT(11);
    cpu.a[7] += 28;
    push_args({picture_arg(), cpu.d[7] + kIconInset, cpu.d[6] + kIconInset, icon_of(slot_item(index_arg()))});
    CALL_ADDR(draw_icon_block_start, 0x11A3E8)
    COUNT(4);
    cpu.a[7] += 16;
    movem_pop(kD6D7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_highlighted_icon, 0x11A39A, 0x11A3E8);
