// The one-block step every walking slot takes: climb a stair or a one-row rise, walk on
// level ground, step down a row, sink into a slide block, or stop at a wall or an edge.
// Every probe looks at the column being stepped into, at the slot's current row. The hero's
// walk wraps it with the two-step cadence of the walking image.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;
using hero::kD5D6D7A2A3A4;

constexpr uint32_t kMoveTypeRider = 5;  // the only slots that step down onto 53 and 93

// The slot's records: A4 the position_record, A3 the motion_record, A2 the sprite_record.
Record pos() { return Record{cpu.a[4]}; }
Record probe() { return Record{cpu.a[3]}; }
Record spr() { return Record{cpu.a[2]}; }

// get_sprite_block(x + dx, y + row, M), with x and y as they stand now.
uint32_t push_step_probe(int32_t row) {
  return hero::push_probe(pos().get(position_record::x) + int32_t(cpu.d[6]),
                          pos().get(position_record::y) + row, cpu.a[3]);
}

void add_to(uint32_t address, uint32_t v) { write32(address, read32(address) + v); }

// One column across: x, screen_x and slot_x together; the image steps.
void step_across() {
  add_to(pos().at(position_record::x), cpu.d[6]);
  add_to(pos().at(position_record::screen_x), cpu.d[6]);
  add_to(slot_x.address() + cpu.d[7], cpu.d[6]);
  spr().set(sprite_record::moved, 1);
}
// A refused step: no move, and the image starts over.
void refuse() {
  spr().set(sprite_record::image_changed, 0);
  spr().set(sprite_record::moved, 0);
}
// One row up or down: y, screen_y and slot_y together.
void step_rows(int32_t dy) {
  add_to(pos().at(position_record::y), uint32_t(dy));
  add_to(pos().at(position_record::screen_y), uint32_t(dy));
  add_to(slot_y.address() + cpu.d[7], uint32_t(dy));
}

bool one_row_rise() {
  const Record m = probe();
  return m.get(block_14) || m.get(block_31) || m.get(block_8) || m.get(block_5) || m.get(block_12) ||
         m.get(block_82);
}
bool level_floor() {
  const Record m = probe();
  return m.get(block_floor) || m.get(block_48) || m.get(block_25) || m.get(block_12) || m.get(block_82);
}
}  // namespace

// move_1_block(slot, dx, keep_on_ground): D7 slot x 4, D6 dx, D5 keep_on_ground, A4 P, A3 M,
// A2 R.
ROUTINE(move_1_block, 0x10D236, 0x10D642) {
  BEGIN(move_1_block)
    COUNT(16);
    link(6, 0);
    movem_push(kD5D6D7A2A3A4);
    cpu.d[7] = uint32_t(uint16_t(frame_arg(0))) << 2;
    cpu.d[6] = frame_arg(1);
    cpu.d[5] = frame_arg(2);
    cpu.a[4] = read32(position_records.address() + cpu.d[7]);
    cpu.a[3] = read32(motion_records.address() + cpu.d[7]);
    cpu.a[2] = read32(sprite_records.address() + cpu.d[7]);
    push_step_probe(-1);
    CALL_ADDR(get_sprite_block_start, 0x10D27A)
    COUNT(3);
    cpu.a[7] += 12;
    if (probe().get(block_37_57_86)) GOTO(0x10D5F4);  // a wall ahead, one row up
    COUNT(2);
    if (!probe().get(block_1_28_74)) GOTO(0x10D330);
  LABEL(0x10D2C0)
    // A stair: one row up per stair block, probing above each, then across. The wall flag
    // of the last probe (above the stair's top) does not stop the step.
    COUNT(8);
    step_rows(-1);
    push_step_probe(-1);
    CALL_ADDR(get_sprite_block_start, 0x10D2F0)
    COUNT(3);
    cpu.a[7] += 12;
    if (probe().get(block_1_28_74)) BACK_EDGE(0x10D2C0);
    COUNT(2);
    probe().set(block_37_57_86, 0);
    GOTO(0x10D5E0);
  LABEL(0x10D330)
    COUNT(7);
    if (!one_row_rise()) GOTO(0x10D37C);
    COUNT(4);
    step_rows(-1);
    GOTO(0x10D5E0);
  LABEL(0x10D37C)
    COUNT(3);
    push_step_probe(0);
    CALL_ADDR(get_sprite_block_start, 0x10D3A0)
    COUNT(3);
    cpu.a[7] += 12;
    if (probe().get(block_37_57_86)) GOTO(0x10D5F4);  // a wall ahead
    COUNT(6);
    if (level_floor()) GOTO(0x10D5E0);
    COUNT(3);
    push_step_probe(1);
    CALL_ADDR(get_sprite_block_start, 0x10D420)
    COUNT(4);
    cpu.a[7] += 12;
    if (probe().get(block_37) || probe().get(block_86)) {
      // A slide block ahead and below: the slot sinks into it and goes no further.
      COUNT(4);
      step_rows(1);
      GOTO(0x10D5F4);
    }
    COUNT(2);
    if (probe().get(block_37_57_86)) GOTO(0x10D5F4);
    COUNT(2);
    if (cpu.d[5] == 0) GOTO(0x10D5D0);  // a slot that need not keep to the ground drops
    COUNT(2);
    if (probe().get(block_other)) GOTO(0x10D608);  // an edge: stay on it
    COUNT(3);
    if (!probe().get(block_53) && !probe().get(block_93)) GOTO(0x10D5D0);
    COUNT(2);
    if (spr().get(sprite_record::move_type) != kMoveTypeRider) GOTO(0x10D608);
  LABEL(0x10D5D0)
    COUNT(4);
    step_rows(1);
  LABEL(0x10D5E0)
    COUNT(6);
    step_across();
    GOTO(0x10D614);
  LABEL(0x10D5F4)
    COUNT(2);
    refuse();
    GOTO(0x10D614);
  LABEL(0x10D608)
    COUNT(1);
    spr().set(sprite_record::moved, 0);
  LABEL(0x10D614)
    COUNT(4);
    cpu.d[0] = cpu.d[7];
    movem_pop(kD5D6D7A2A3A4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(move_1_block, 0x10D27A, 0x10D2C0, 0x10D2F0, 0x10D330, 0x10D37C, 0x10D3A0, 0x10D420,
                 0x10D5D0, 0x10D5E0, 0x10D5F4, 0x10D608, 0x10D614);

// check_map_while_walking(dx): D0 the step's result, then the new toggle.
ROUTINE(check_map_while_walking, 0x10D1E4, 0x10D236) {
  BEGIN(check_map_while_walking)
    COUNT(5);
    link(6, 0);
    push_args({0u, frame_arg(0), 0u});
    CALL(move_1_block, 0x10D1FA)
    COUNT(3);
    cpu.a[7] += 12;
    // A refused step keeps the cadence where it was.
    if (hero::motion().get(block_37_57_86)) GOTO(0x10D230);
    COUNT(7);
    hero::sprite().set(sprite_record::image_changed, walk_step_toggle.get() != 0 ? 1 : 0);
    walk_step_toggle.set(1 - walk_step_toggle.get());
    set_d0(walk_step_toggle.get());
  LABEL(0x10D230)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_map_while_walking, 0x10D1FA, 0x10D230);
