// The world map's places: which areas are open, the hotspot under the cursor, and the place's
// name drawn into the map picture as a label (the map bytes under it kept aside and put back
// when the cursor leaves). Also the map view centred on a rectangle for the next visit.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/line_tables.h"

namespace {
constexpr uint32_t kHotspots = 15;
constexpr uint32_t kLabelSlotBytes = 2324;
constexpr uint32_t kNoHotspot = 0xFFFFFFFF;

// A hotspot index that names a record with a label the copies can take: the copy loops of
// save_label_area and restore_label_area would run 65,536 times for a width below 4 or a
// height of 0, far over plane B. Anything else (15 "none", -1, 16 ...) does nothing.
bool has_label(uint32_t n) {
  if (n >= kHotspots) return false;
  const Record r = world_hotspots.at(n);
  return r.get(hotspot_record::label_width) >= 4 && r.get(hotspot_record::label_height) != 0;
}
// Where the label of record r lies in the map picture.
uint32_t label_place(Record r) {
  return plane_b_buffer.get() + r.get(hotspot_record::label_y) * line_tables::world_line_bytes +
         r.get(hotspot_record::label_x);
}

constexpr uint16_t kD5D6D7A3 = regs_d(5, 7) | regs_a(3, 3);

int32_t sl(uint32_t v) { return int32_t(v); }
// An unsigned word sum kept to 16 bits.
uint32_t edge(Record r, Field<2, false> origin, Field<2, false> size) {
  return (r.get(origin) + r.get(size)) & 0xFFFF;
}
bool under_cursor(Record r, uint32_t mx, uint32_t my) {
  using namespace hotspot_record;
  return sl(r.get(hotspot_x)) <= sl(mx) && sl(mx) < sl(edge(r, hotspot_x, hotspot_width)) &&
         sl(r.get(hotspot_y)) <= sl(my) && sl(my) < sl(edge(r, hotspot_y, hotspot_height));
}
}  // namespace

// initial_areas(): D0 the area.
ROUTINE(initial_areas, 0x112EFE, 0x112F38) {
  BEGIN(initial_areas)
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x112F00)
    COUNT(5);
    area_states.at(cpu.d[0]).set(initial_area_states.at(cpu.d[0]).get());
    cpu.d[0] += 1;
    if (cpu.d[0] < kHotspots) BACK_EDGE(0x112F00);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(initial_areas, 0x112F00);

// show_label(n): D7 the hotspot, A3 its record.
ROUTINE(show_label, 0x112F38, 0x112FF6) {
  BEGIN(show_label)
    COUNT(5);
    movem_push(kD7A3);
    cpu.d[7] = movem_arg(0, kD7A3);
    if (!has_label(cpu.d[7])) GOTO(0x112FEE);
    COUNT(4);
    cpu.a[3] = world_hotspots.address(cpu.d[7]);
    cpu.d[0] = label_slot_table.at(cpu.d[7]).get();
    cpu.d[1] = kLabelSlotBytes;
    CALL_ADDR(mul32_start, 0x112F7C)
    COUNT(10);
    {
      const Record r{cpu.a[3]};
      push_args({map_picture_area.get() + cpu.d[0], label_place(r), label_area.get(),
                 r.get(hotspot_record::label_width), r.get(hotspot_record::label_height)});
    }
    CALL_ADDR(save_label_area_start, 0x112FE8)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x112FEE)
    COUNT(2);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(show_label, 0x112F7C, 0x112FE8, 0x112FEE);

// restore_label(n): D7 the hotspot, A3 its record.
ROUTINE(restore_label, 0x112FF6, 0x11308C) {
  BEGIN(restore_label)
    COUNT(5);
    movem_push(kD7A3);
    cpu.d[7] = movem_arg(0, kD7A3);
    if (!has_label(cpu.d[7])) GOTO(0x113084);
    COUNT(9);
    cpu.a[3] = world_hotspots.address(cpu.d[7]);
    {
      const Record r{cpu.a[3]};
      push_args({label_place(r), label_area.get(), r.get(hotspot_record::label_width),
                 r.get(hotspot_record::label_height)});
    }
    CALL_ADDR(restore_label_area_start, 0x11307E)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x113084)
    COUNT(2);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(restore_label, 0x11307E, 0x113084);

// set_new_map(x, y, w, h): D0 and D1 the arithmetic operands; the arguments stay on the stack.
ROUTINE(set_new_map, 0x11308C, 0x1131C2) {
  BEGIN(set_new_map)
    COUNT(4);
    world_scroll_y.set(0);
    world_scroll_x.set(0);
    cpu.d[0] = entry_arg(2) & 0xFFFF;
    cpu.d[1] = 2;
    CALL_ADDR(sdiv32_start, 0x1130A6)
    COUNT(4);
    world_cursor_x.set(uint32_t(int32_t(int16_t(entry_arg(0)))) + cpu.d[0]);
    if (sl(world_cursor_x.get()) < 192) GOTO(0x1130E4);
    COUNT(4);
    world_scroll_x.set(world_cursor_x.get() - 192);
    world_cursor_x.set(192);
    if (sl(world_scroll_x.get()) <= 319) GOTO(0x1130E4);
    COUNT(3);
    world_cursor_x.set(world_cursor_x.get() + world_scroll_x.get() - 320);
    world_scroll_x.set(320);
  LABEL(0x1130E4)
    COUNT(3);
    cpu.d[0] = entry_arg(3) & 0xFFFF;
    cpu.d[1] = 2;
    CALL_ADDR(sdiv32_start, 0x1130F0)
    COUNT(4);
    world_cursor_y.set(uint32_t(int32_t(int16_t(entry_arg(1)))) + cpu.d[0]);
    if (sl(world_cursor_y.get()) < 120) GOTO(0x11312E);
    COUNT(4);
    world_scroll_y.set(world_cursor_y.get() - 120);
    world_cursor_y.set(120);
    if (sl(world_scroll_y.get()) <= 199) GOTO(0x11312E);
    COUNT(3);
    world_cursor_y.set(world_cursor_y.get() + world_scroll_y.get() - 200);
    world_scroll_y.set(200);
  // Each made even in turn: an odd value loses one.
  LABEL(0x11312E)
    COUNT(3);
    cpu.d[0] = world_scroll_x.get();
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x11313A)
    COUNT(2);
    if (cpu.d[0] != 0) world_scroll_x.set(world_scroll_x.get() - 1);
    COUNT(3);
    cpu.d[0] = world_scroll_y.get();
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x113154)
    COUNT(2);
    if (cpu.d[0] != 0) world_scroll_y.set(world_scroll_y.get() - 1);
    COUNT(3);
    cpu.d[0] = world_cursor_x.get();
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x11316E)
    COUNT(2);
    if (cpu.d[0] != 0) world_cursor_x.set(world_cursor_x.get() - 1);
    COUNT(3);
    cpu.d[0] = world_cursor_y.get();
    cpu.d[1] = 2;
    CALL_ADDR(smod32_start, 0x113188)
    COUNT(7);
    if (cpu.d[0] != 0) world_cursor_y.set(world_cursor_y.get() - 1);
    // The next visit of the map starts here.
    world_prev_cursor_x.set(world_cursor_x.get());
    world_prev_cursor_y.set(world_cursor_y.get());
    world_prev_scroll_x.set(world_scroll_x.get());
    world_prev_scroll_y.set(world_scroll_y.get());
    RTS();
  END
}
REGISTER_ROUTINE(set_new_map, 0x1130A6, 0x1130E4, 0x1130F0, 0x11312E, 0x11313A, 0x113154, 0x11316E,
                 0x113188);

// check_world_hotspots(): D7 the hotspot, D6 and D5 the cursor's map x and y, A3 the record.
ROUTINE(check_world_hotspots, 0x1131C2, 0x113308) {
  BEGIN(check_world_hotspots)
    COUNT(6);
    movem_push(kD5D6D7A3);
    cpu.d[6] = world_cursor_x.get() + world_scroll_x.get();
    cpu.d[5] = world_cursor_y.get() + world_scroll_y.get();
    cpu.d[7] = 0;
  // The lowest index wins where hotspots overlap.
  LABEL(0x1131DA)
    COUNT(2);
    if (cpu.d[7] >= kHotspots) GOTO(0x113234);
    COUNT(4);
    if (open_doors_flag.get() == 0 && area_states.at(cpu.d[7]).get() == 0) GOTO(0x11322C);
    COUNT(12);
    cpu.a[3] = world_hotspots.address(cpu.d[7]);
    if (under_cursor(Record{cpu.a[3]}, cpu.d[6], cpu.d[5])) GOTO(0x11325C);
  LABEL(0x11322C)
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x1131DA);
  // No hotspot under the cursor: the label shown goes.
  LABEL(0x113234)
    COUNT(2);
    if (current_hotspot.get() == -1) GOTO(0x1132FE);
    COUNT(2);
    push_long(uint32_t(current_hotspot.get()));
    CALL(restore_label, 0x113248)
    COUNT(3);
    cpu.a[7] += 4;
    current_hotspot.set(kNoHotspot);
    GOTO(0x1132FE);
  LABEL(0x11325C)
    COUNT(2);
    if (current_hotspot.get() != -1) GOTO(0x11327C);
    COUNT(3);
    current_hotspot.set(cpu.d[7]);
    push_long(cpu.d[7]);
    CALL(show_label, 0x113274)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x1132FE);
  // Two hotspots of one place share its label.
  LABEL(0x11327C)
    COUNT(6);
    if (world_hotspots.at(uint32_t(current_hotspot.get())).get(hotspot_record::place) ==
        Record{cpu.a[3]}.get(hotspot_record::place))
      GOTO(0x1132FE);
    COUNT(2);
    push_long(uint32_t(current_hotspot.get()));
    CALL(restore_label, 0x1132D0)
    COUNT(4);
    cpu.a[7] += 4;
    current_hotspot.set(cpu.d[7]);
    push_long(cpu.d[7]);
    CALL(show_label, 0x1132F6)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x1132FE)
    COUNT(2);
    movem_pop(kD5D6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(check_world_hotspots, 0x1131DA, 0x11322C, 0x113234, 0x113248, 0x11325C, 0x113274,
                 0x11327C, 0x1132D0, 0x1132F6, 0x1132FE);

// noshow_label(): no registers. current_hotspot keeps its value.
ROUTINE(noshow_label, 0x113308, 0x113328) {
  BEGIN(noshow_label)
    COUNT(2);
    push_long(uint32_t(current_hotspot.get()));
    CALL(restore_label, 0x113316)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  END
}
REGISTER_ROUTINE(noshow_label, 0x113316);
