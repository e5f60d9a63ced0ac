// What the hero carries: one count per item number in item_quantities, the starting counts of
// a new game, spending one, and the icon tables the subscreen and the signs draw from.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace mg = menu_graphics_layout;

// Icon i of the icon block at `block`: its offset counts from the block's data.
uint32_t icon_address(uint32_t block, uint32_t i) {
  return block + icon_block::data + Record{block}.get(icon_block::entry_offset(i));
}
}  // namespace

// load_menu_icons(graphics): A3 the menu graphics, D7 the icon. The tables hold absolute
// addresses, so they stand only while the graphics stay where they were loaded.
ROUTINE(load_menu_icons, 0x11AF2A, 0x11AFD2) {
  BEGIN(load_menu_icons)
    COUNT(6);
    link(6, 0);
    movem_push(kD7A3);
    cpu.a[3] = frame_arg(0);
    icon_save_area.set(cpu.a[3] + mg::save_area);
    cpu.d[7] = 0;
  LABEL(0x11AF42)
    COUNT(9);
    item_icon_table.at(cpu.d[7]).set(icon_address(cpu.a[3] + mg::item_icons, cpu.d[7]));
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(icon_block::entries)) BACK_EDGE(0x11AF42);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11AF6E)
    COUNT(10);
    edge_tile_table.at(cpu.d[7]).set(icon_address(cpu.a[3] + mg::frame_icons, cpu.d[7]));
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(icon_block::entries)) BACK_EDGE(0x11AF6E);
    COUNT(2);
    push_long(cpu.a[3] + mg::font);
    CALL_ADDR(load_font_start, 0x11AFAA)
    COUNT(4);
    cpu.a[7] += 4;
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(load_menu_icons, 0x11AF42, 0x11AF6E, 0x11AFAA);

// initial_item_quantity(): D7 the item, then the flag byte. A new game's counts, and no
// progress flag set.
ROUTINE(initial_item_quantity, 0x11AFD2, 0x11B02E) {
  BEGIN(initial_item_quantity)
    COUNT(3);
    link(6, 0);
    push_long(cpu.d[7]);
    cpu.d[7] = 0;
  LABEL(0x11AFDA)
    COUNT(8);
    item_quantities.at(cpu.d[7]).set(initial_quantities.at(cpu.d[7]).get());
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(item_quantities.count)) BACK_EDGE(0x11AFDA);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11B000)
    COUNT(5);
    experiences.at(cpu.d[7]).set(0);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(experiences.count)) BACK_EDGE(0x11B000);
    COUNT(3);
    cpu.d[7] = pop_long();
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(initial_item_quantity, 0x11AFDA, 0x11B000);

// use_item(item): A0 the count, indexed by the argument's low word. Returns 1 after spending
// one, 0 when there was none.
ROUTINE(use_item, 0x11B02E, 0x11B06C) {
  BEGIN(use_item)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = frame_arg(0) & 0xFFFF;
    cpu.a[0] = item_quantities.address() + uint32_t(int16_t(cpu.d[0] * 2));
    if (read16(cpu.a[0]) == 0) {
      COUNT(3);
      set_d0(0);
      unlk(6);
      RTS();
    }
    COUNT(4);
    write16(cpu.a[0], read16(cpu.a[0]) - 1);
    set_d0(1);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(use_item);
