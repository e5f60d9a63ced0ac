// Permanent tools picked up on a playfield: a door key's experience, a world-map area
// opened (and shown on the map next time it is entered), or an item found once with its got
// sign. Which id gets which effect is the module's own jump table.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kFirstAreaTool = 18, kLastAreaTool = 29;
constexpr uint32_t kLastPermTool = 54;
constexpr uint32_t kToolExperience = 129;  // tool id + 129: its key or area experience
constexpr uint32_t kShield = 27;           // the item word after the 27 items
constexpr uint32_t kOpen = 1;
constexpr uint32_t kSwitchBase = 0x10115C;   // displacements count from here
constexpr uint32_t kSwitchTable = 0x10115E;  // one word per id 0-54, in the module's code

// The area each area-opening tool 18-29 opens, as the routine builds it in its frame.
constexpr uint8_t kAreaOfTool[] = {1, 14, 13, 4, 3, 2, 9, 10, 5, 8, 6, 7};
constexpr int32_t kAreaTableLocal = -12;

uint32_t tool_id() { return cpu.d[7]; }
}  // namespace

// open_up_area(tool, show): D7 the area; the frame holds the area table.
ROUTINE(open_up_area, 0x101022, 0x101138) {
  BEGIN(open_up_area)
    COUNT(3);
    link(6, kAreaTableLocal);
    movem_push(kD7);
    // A tool that opens no area would index past the table and mark a stray byte beside
    // area_states; it changes nothing.
    if (frame_arg(0) - kFirstAreaTool <= kLastAreaTool - kFirstAreaTool) GOTO(0x10103C);
    COUNT(1);
    if (LogLevel >= 1) log_line(1, "open_up_area: tool %d opens no area", int32_t(frame_arg(0)));
    GOTO(0x10112E);
  LABEL(0x10103C)
    COUNT(12);
    for (uint32_t i = 0; i < sizeof kAreaOfTool; ++i) local<1>(kAreaTableLocal + int32_t(i)).set(kAreaOfTool[i]);
    COUNT(4);
    cpu.d[7] = local<1>(kAreaTableLocal + int32_t(frame_arg(0) - kFirstAreaTool)).get();
    if (area_states.at(cpu.d[7]).get() == kOpen) GOTO(0x101120);
    COUNT(2);
    if (frame_arg(1) == 0) GOTO(0x101120);
    COUNT(9);
    {
      const Record h = world_hotspots.at(cpu.d[7]);
      push_args({h.get(hotspot_record::hotspot_x), h.get(hotspot_record::hotspot_y),
                 h.get(hotspot_record::hotspot_width), h.get(hotspot_record::hotspot_height)});
    }
    CALL_ADDR(set_new_map_start, 0x10111C)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x101120)
    COUNT(2);
    area_states.at(cpu.d[7]).set(kOpen);
  LABEL(0x10112E)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(open_up_area, 0x10103C, 0x10111C, 0x101120, 0x10112E);

// pick_up_perm_tool(id): D0 its low byte loaded over the entry value, D1 the switch word,
// D7 the id.
ROUTINE(pick_up_perm_tool, 0x101138, 0x1012D2) {
  BEGIN(pick_up_perm_tool)
    COUNT(6);
    link(6, 0);
    movem_push(kD7);
    cpu.d[0] = (cpu.d[0] & 0xFFFFFF00u) | (frame_arg(0) & 0xFF);
    cpu.d[7] = cpu.d[0] & 0xFF;
    if (tool_id() > kLastPermTool) GOTO(0x1012B4);
    // The computed jump: base + the table's signed word for the id. A displacement that names
    // none of the handlers goes to the dispatcher as the next address to run.
    COUNT(5);
    cpu.d[1] = kSwitchBase + uint32_t(int16_t(read16(kSwitchTable + 2 * tool_id())));
    if (cpu.d[1] == 0x1011CC) GOTO(0x1011CC);
    if (cpu.d[1] == 0x1011E2) GOTO(0x1011E2);
    if (cpu.d[1] == 0x101210) GOTO(0x101210);
    if (cpu.d[1] == 0x10121C) GOTO(0x10121C);
    if (cpu.d[1] == 0x101238) GOTO(0x101238);
    if (cpu.d[1] == 0x10124A) GOTO(0x10124A);
    if (cpu.d[1] == 0x10125C) GOTO(0x10125C);
    if (cpu.d[1] == 0x10126E) GOTO(0x10126E);
    if (cpu.d[1] == 0x101280) GOTO(0x101280);
    if (cpu.d[1] == 0x101292) GOTO(0x101292);
    if (cpu.d[1] == 0x1012A4) GOTO(0x1012A4);
    if (cpu.d[1] == 0x1012B4) GOTO(0x1012B4);
    JUMP(cpu.d[1]);
  LABEL(0x1011CC)
    // A door key.
    COUNT(4);
    push_long(tool_id() + kToolExperience);
    CALL_ADDR(mark_experience_start, 0x1011DA)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x1011E2)
    // An area tool: the area opened and shown on the map, and the playfield left for it.
    COUNT(3);
    push_args({tool_id(), 1});
    CALL(open_up_area, 0x1011EC)
    COUNT(5);
    cpu.a[7] += 8;
    push_long(tool_id() + kToolExperience);
    CALL_ADDR(mark_experience_start, 0x1011FE)
    COUNT(5);
    cpu.a[7] += 4;
    playfield_stop_flag.set(1);
    set_d0(0);
    GOTO(0x1012B6);
  LABEL(0x101210)
    // Leaves the playfield, and D0 as loaded: the id, as the caller passes it in D0 too.
    COUNT(2);
    playfield_stop_flag.set(1);
    GOTO(0x1012B6);
  LABEL(0x10121C)
    COUNT(3);
    item_quantities.at(25).set(1);
    if (hero_killed.get() != 0) GOTO(0x10122A);
    COUNT(1);
    CALL_ADDR(restore_life_start, 0x101228)
  LABEL(0x10122A)
    COUNT(2);
    push_long(25);
    CALL_ADDR(tell_what_got_start, 0x101232)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x101238)
    COUNT(3);
    item_quantities.at(kShield).set(1);
    push_long(kShield);
    CALL_ADDR(tell_what_got_start, 0x101244)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x10124A)
    COUNT(3);
    item_quantities.at(19).set(1);
    push_long(19);
    CALL_ADDR(tell_what_got_start, 0x101256)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x10125C)
    COUNT(3);
    item_quantities.at(14).set(1);
    push_long(14);
    CALL_ADDR(tell_what_got_start, 0x101268)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x10126E)
    COUNT(3);
    item_quantities.at(15).set(1);
    push_long(15);
    CALL_ADDR(tell_what_got_start, 0x10127A)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x101280)
    COUNT(3);
    item_quantities.at(17).set(1);
    push_long(17);
    CALL_ADDR(tell_what_got_start, 0x10128C)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x101292)
    COUNT(3);
    item_quantities.at(0).set(1);
    push_long(0);
    CALL_ADDR(tell_what_got_start, 0x10129E)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x1012A4)
    COUNT(3);
    item_quantities.at(10).set(1);
    push_long(10);
    CALL_ADDR(tell_what_got_start, 0x1012B0)
    COUNT(3);
    cpu.a[7] += 4;
    set_d0(1);
    GOTO(0x1012B6);
  LABEL(0x1012B4)
    COUNT(1);
    set_d0(1);
  LABEL(0x1012B6)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(pick_up_perm_tool, 0x1011CC, 0x1011DA, 0x1011E2, 0x1011EC, 0x1011FE, 0x101210, 0x10121C,
                 0x101228, 0x10122A, 0x101232, 0x101238, 0x101244, 0x10124A, 0x101256, 0x10125C, 0x101268,
                 0x10126E, 0x10127A, 0x101280, 0x10128C, 0x101292, 0x10129E, 0x1012A4, 0x1012B0, 0x1012B4, 0x1012B6);
