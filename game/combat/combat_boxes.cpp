// Boxes and points placed against sprites: is the hero inside an enemy's box, is the hero's
// foot point inside a rider's box, and an x given relative to a sprite made absolute. They
// answer questions only: nothing but D0 changes.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// A relative box is placed from these offsets of the slot's image corner.
constexpr uint32_t kBoxDx = 9, kBoxDy = 7;
// The hero's reference point in its image.
constexpr uint32_t kHeroDx = 9, kHeroDy = 14;

// The local box of four longs, LINK A6,#-16: the box words, sign-extended.
constexpr int32_t kLeft = -16, kTop = -12, kRight = -8, kBottom = -4;
constexpr int32_t kBoxBytes = 16;

int32_t box(int32_t disp) { return int32_t(local(disp).get()); }

// The four words at A0 into the local box; the box in memory is only read.
void copy_box() {
  const Record b{cpu.a[0]};
  local(kLeft).set(b.get(box_record::left));
  local(kTop).set(b.get(box_record::top));
  local(kRight).set(b.get(box_record::right));
  local(kBottom).set(b.get(box_record::bottom));
}
// The box turned about the slot's axis: left and right swap sides.
void mirror_box() {
  const uint32_t left = local(kLeft).get();
  local(kLeft).set(0u - local(kRight).get());
  local(kRight).set(0u - left);
}
// The box placed at the slot, in its own coordinates (no scroll).
void offset_box(uint32_t slot) {
  cpu.d[1] = slot_x.at(slot).get() + kBoxDx;
  local(kLeft).set(local(kLeft).get() + cpu.d[1]);
  local(kRight).set(local(kRight).get() + cpu.d[1]);
  cpu.d[1] = slot_y.at(slot).get() + kBoxDy;
  local(kTop).set(local(kTop).get() + cpu.d[1]);
  local(kBottom).set(local(kBottom).get() + cpu.d[1]);
}
// Signed and inclusive, left, top, right, bottom in that order: D0 1 inside, 0 outside.
void answer_inside(int32_t px, int32_t py) {
  if (px < box(kLeft) || py < box(kTop) || px > box(kRight) || py > box(kBottom)) {
    set_d0(0);
    return;
  }
  set_d0(1);
}
}  // namespace

// get_abs_x(code, offset, x, facing): D0 the code, then the table's target, then the x.
ROUTINE(get_abs_x, 0x104FDE, 0x10506C) {
  BEGIN(get_abs_x)
    COUNT(6);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    // Only codes 0-3 have a case; any other is its own answer.
    if (int32_t(cpu.d[0]) < 0 || int32_t(cpu.d[0]) > 3) GOTO(0x105064);
    // The computed jump: base + the module table's signed word. A word that names none of the
    // cases goes to the dispatcher as the next address to run.
    COUNT(3);
    cpu.d[0] = 0x105008 + uint32_t(int16_t(read16(0x10500A + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x105012) GOTO(0x105012);
    if (cpu.d[0] == 0x105016) GOTO(0x105016);
    if (cpu.d[0] == 0x105020) GOTO(0x105020);
    if (cpu.d[0] == 0x10503C) GOTO(0x10503C);
    JUMP(cpu.d[0]);
  LABEL(0x105012)
    // Absolute already.
    COUNT(2);
    cpu.d[0] = frame_arg(1);
    GOTO(0x105064);
  LABEL(0x105016)
    // Relative, on the slot's right whatever it faces.
    COUNT(4);
    cpu.d[0] = frame_arg(2) + kBoxDx + frame_arg(1);
    GOTO(0x105064);
  LABEL(0x105020)
    // Mirrored when the sprite faces left.
    COUNT(5);
    cpu.d[0] = frame_arg(2) + kBoxDx;
    if (int32_t(frame_arg(3)) == kFacingRight) cpu.d[0] += frame_arg(1);
    else cpu.d[0] -= frame_arg(1);
    GOTO(0x105064);
  LABEL(0x10503C)
    // Mirrored when the sprite faces right.
    COUNT(5);
    cpu.d[0] = frame_arg(2) + kBoxDx;
    if (int32_t(frame_arg(3)) == kFacingLeft) cpu.d[0] += frame_arg(1);
    else cpu.d[0] -= frame_arg(1);
  LABEL(0x105064)
    COUNT(2);
    tested(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(get_abs_x, 0x105012, 0x105016, 0x105020, 0x10503C, 0x105064);

// check_combat_box(box, mode, slot, facing): D0 check_box's answer, or 0 while the bought
// protection lasts.
ROUTINE(check_combat_box, 0x105162, 0x1051A4) {
  BEGIN(check_combat_box)
    COUNT(3);
    link(6, 0);
    if (protection_flag.get() == 0) GOTO(0x105178);
    COUNT(1);
    set_d0(0);
    GOTO(0x10519E);
  LABEL(0x105178)
    COUNT(5);
    push_args({frame_arg(0), frame_arg(1), frame_arg(2), frame_arg(3)});
    CALL(check_box, 0x10519A)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x10519E)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_combat_box, 0x105178, 0x10519A, 0x10519E);

// check_box(box, mode, slot, facing): A0 the box, D0 the mode then the answer, D1 the slot's
// offset.
ROUTINE(check_box, 0x1051A4, 0x1052B6) {
  BEGIN(check_box)
    COUNT(10);
    link(6, -kBoxBytes);
    cpu.a[0] = frame_arg(0);
    copy_box();
    cpu.d[0] = frame_arg(1);
    // Mode 0 is absolute: the slot and its facing are not read.
    if (cpu.d[0] == 0) GOTO(0x105256);
    COUNT(2);
    if (cpu.d[0] != 2) GOTO(0x10520C);
    COUNT(2);
    if (int32_t(frame_arg(3)) == kFacingLeft) mirror_box();
    GOTO(0x105226);
  LABEL(0x10520C)
    COUNT(2);
    if (cpu.d[0] != 3) GOTO(0x105226);
    COUNT(2);
    if (int32_t(frame_arg(3)) == kFacingRight) mirror_box();
  LABEL(0x105226)
    COUNT(10);
    offset_box(frame_arg(2));
  LABEL(0x105256)
    COUNT(14);
    answer_inside(int32_t(slot_x.at(0).get() + kHeroDx + scroll_x.get()),
                  int32_t(slot_y.at(0).get() + kHeroDy + scroll_y.get()));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_box, 0x10520C, 0x105226, 0x105256);

// check_riding_box(box, relative, slot): A0 the box, D0 the answer, D1 the slot's offset.
ROUTINE(check_riding_box, 0x1052B6, 0x1053A0) {
  BEGIN(check_riding_box)
    COUNT(10);
    link(6, -kBoxBytes);
    cpu.a[0] = frame_arg(0);
    copy_box();
    // Never mirrored: a rider's box turns with its own data.
    if (frame_arg(1) == 0) GOTO(0x105320);
    COUNT(10);
    offset_box(frame_arg(2));
  LABEL(0x105320)
    // The hero's foot point, in playfield coordinates already: one column further right
    // when it faces right.
    COUNT(14);
    {
      const Record pos = hero_position_record.at(0);
      const int32_t d = hero_sprite_record.at(0).get(sprite_record::facing) == kFacingLeft ? 9 : 8;
      answer_inside(pos.get(position_record::x) - d + int32_t(kHeroDx), pos.get(position_record::y));
    }
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_riding_box, 0x105320);
