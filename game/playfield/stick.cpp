// The pointer as a stick: a direction code from the pointer's motion since the last read,
// the jump-steering rule, and the read that lets the stick settle.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/pointer_steps.h"

namespace {
constexpr uint16_t kA4 = regs_a(4, 4);

// The direction code of a move (screen y grows downwards). A diagonal needs 3 units down
// but only 2 up; a straight vertical move any non-zero dy.
uint32_t direction_of(int32_t dx, int32_t dy) {
  if (dx > 0) return dy >= 3 ? 3 : dy <= -2 ? 1 : 2;
  if (dx < 0) return dy >= 3 ? 5 : dy <= -2 ? 7 : 6;
  return dy > 0 ? 4 : dy < 0 ? 8 : 0;
}
}  // namespace

// check_stick(direction_ptr): A4 the direction pointer; D0 dx, D1 dy.
ROUTINE(check_stick, 0x10B892, 0x10B9DA) {
  BEGIN(check_stick)
    COUNT(5);
    link(6, 0);
    movem_push(kA4);
    cpu.a[4] = frame_arg(0);
    if (help_active.get() == 0) GOTO(0x10B8B6);
    // The help demonstration plays its recorded input instead of the pointer.
    COUNT(3);
    push_long(input_buttons.address());
    push_long(cpu.a[4]);
    CALL(retrieve_help_state, 0x10B8AE)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x10B9CC);
  LABEL(0x10B8B6)
    COUNT(2);
    if (market_demo.get() == 0) GOTO(0x10B8D2);
    COUNT(3);
    push_long(input_buttons.address());
    push_long(cpu.a[4]);
    CALL(retrieve_mkt_demo, 0x10B8CA)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x10B9CC);
  LABEL(0x10B8D2)
    COUNT(5);
    push_pointer_read(input_buttons.address(), input_x.address(), input_y.address());
    CALL_ADDR(pt_status_start, 0x10B8EA)
    COUNT(17);
    cpu.a[7] += kPointerReadBytes;
    input_buttons.set(input_buttons.get() & kButtonBits);
    input_x.set(halved(input_x.get()));
    input_y.set(halved(input_y.get()));
    cpu.d[0] = input_x.get() - input_prev_x.get();
    cpu.d[1] = input_y.get() - input_prev_y.get();
    write32(cpu.a[4], 0);
    {
      const uint32_t code = direction_of(int32_t(cpu.d[0]), int32_t(cpu.d[1]));
      if (code != 0) write32(cpu.a[4], code);
    }
    COUNT(8);
    if (!outside_pointer_box(input_x.get(), input_y.get())) GOTO(0x10B9BC);
    COUNT(6);
    input_x.set(kCentreX);
    input_y.set(kCentreY);
    push_pointer_centre();
    CALL_ADDR(pt_set_position_start, 0x10B9B8)
    COUNT(1);
    cpu.a[7] += kPointerMoveBytes;
  LABEL(0x10B9BC)
    COUNT(2);
    input_prev_x.set(input_x.get());
    input_prev_y.set(input_y.get());
  LABEL(0x10B9CC)
    COUNT(3);
    movem_pop(kA4);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_stick, 0x10B8AE, 0x10B8B6, 0x10B8CA, 0x10B8D2, 0x10B8EA, 0x10B9B8, 0x10B9BC, 0x10B9CC);

// fix_jump_stick(record): A0 the stick record; D0 its direction, D1 its neutral count.
// Every fourth neutral read makes the jump straight up; otherwise a jump going straight up
// takes the first side the stick is pushed to and keeps to that side.
ROUTINE(fix_jump_stick, 0x10B9DA, 0x10BA6C) {
  BEGIN(fix_jump_stick)
    COUNT(4);
    link(6, 0);
    cpu.a[0] = frame_arg(0);
    cpu.d[0] = Record{cpu.a[0]}.get(stick_record_fields::direction);
    if (cpu.d[0] == 0) {
      COUNT(6);
      const Record r{cpu.a[0]};
      cpu.d[1] = r.get(stick_record_fields::release_count);
      r.set(stick_record_fields::release_count, cpu.d[1] + 1);
      if (cpu.d[1] == 3) {
        COUNT(2);
        r.set(stick_record_fields::jump_direction, 8);
        r.set(stick_record_fields::release_count, 0);
      }
      GOTO(0x10BA68);
    }
    COUNT(2);
    if (Record{cpu.a[0]}.get(stick_record_fields::jump_direction) != 8) GOTO(0x10BA68);
    {
      COUNT(6);
      const Record r{cpu.a[0]};
      const int32_t d = int32_t(cpu.d[0]);
      const int32_t side = r.get(stick_record_fields::steer_direction);
      if (side != 1 && d >= 5 && d <= 7) {
        COUNT(2);
        r.set(stick_record_fields::jump_direction, 7);
        r.set(stick_record_fields::steer_direction, 7);
      } else if (side != 7 && d >= 1 && d <= 3) {
        COUNT(5);
        r.set(stick_record_fields::jump_direction, 1);
        r.set(stick_record_fields::steer_direction, 1);
      }
    }
  LABEL(0x10BA68)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(fix_jump_stick, 0x10BA68);

// debounce_stick(): no loop; a read that takes the pointer's position without counting the
// move, and the stick at rest. Frame: -4 the buttons read.
ROUTINE(debounce_stick, 0x10BDE4, 0x10BE8A) {
  BEGIN(debounce_stick)
    COUNT(6);
    link(6, -4);
    push_pointer_read(frame_address(-4), input_x.address(), input_y.address());
    CALL_ADDR(pt_status_start, 0x10BE00)
    COUNT(16);
    cpu.a[7] += kPointerReadBytes;
    input_x.set(halved(input_x.get()));
    input_y.set(halved(input_y.get()));
    stick_record.at(0).set(stick_record_fields::direction, 0);
    if (!outside_pointer_box(input_x.get(), input_y.get())) GOTO(0x10BE76);
    COUNT(6);
    input_x.set(kCentreX);
    input_y.set(kCentreY);
    push_pointer_centre();
    CALL_ADDR(pt_set_position_start, 0x10BE72)
    COUNT(1);
    cpu.a[7] += kPointerMoveBytes;
  LABEL(0x10BE76)
    COUNT(4);
    input_prev_x.set(input_x.get());
    input_prev_y.set(input_y.get());
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(debounce_stick, 0x10BE00, 0x10BE72, 0x10BE76);
