// Sprite slots drawn from their run-length images into a picture buffer: as stored, mirrored
// left to right within the 72-pixel frame, and as a flashing silhouette of either.
#include "game/common/steps.h"
#include "game/display/slot_image_runs.h"
#include "game/game_routines.h"

namespace {
// Hand-written: only D0 and D1 change.
constexpr uint16_t kSaved = regs_d(2, 4) | regs_a(0, 1);

// The set-up every member shares, from its three stack longs (buffer, slot, row length):
// A0 the slot's image, A1 the frame's top-left pixel, or the pixel right of it when mirrored;
// D2 the rows, D3 the step from a row's end to the next row's start.
void frame_setup(bool mirrored) {
  const uint32_t buffer = movem_arg(0, kSaved);
  const uint32_t slot = movem_arg(1, kSaved);
  const uint32_t row = movem_arg(2, kSaved) & 0xFFFF;
  const uint32_t y = (4 * (uint32_t(slot_y.at(slot).get()) & 0xFFFF)) & 0xFFFF;
  cpu.a[1] = buffer + y * row + 4 * uint32_t(slot_x.at(slot).get());
  cpu.a[0] = slot_image_pointer.at(slot).get();
  cpu.d[2] = slot_runs::kFrameRows;
  if (mirrored) {
    cpu.a[1] += slot_runs::kFrameWidth;
    cpu.d[3] = row + slot_runs::kFrameWidth;
  } else {
    cpu.d[3] = row - slot_runs::kFrameWidth;
  }
}
// MOVEQ #72,D1 at a row's head.
void start_row() { set_low16(cpu.d[1], slot_runs::kFrameWidth); }
// The end of a row: A1 to the next row, D2 counted down; true while rows are left.
bool next_row() {
  cpu.a[1] += cpu.d[3];
  cpu.d[2] -= 1;
  return cpu.d[2] != 0;
}
}  // namespace

// draw_slot_image(buffer, slot, row length): A0 the image, A1 the destination, D1 the row's
// pixels left, D2 the rows left, D3 the row step.
ROUTINE(draw_slot_image, 0x10020A, 0x100292) {
  BEGIN(draw_slot_image)
    COUNT(16);
    movem_push(kSaved);
    frame_setup(false);
  LABEL(0x100240)
    COUNT(1);
    start_row();
  LABEL(0x100246)
    slot_runs::plain_run();
    if (slot_runs::row_goes_on()) BACK_EDGE(0x100246);
    COUNT(3);
    if (next_row()) BACK_EDGE(0x100240);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(draw_slot_image, 0x100240, 0x100246);

// draw_slot_image_mirrored(buffer, slot, row length): registers as draw_slot_image; A1 walks
// each row from the frame's right edge.
ROUTINE(draw_slot_image_mirrored, 0x100292, 0x10031E) {
  BEGIN(draw_slot_image_mirrored)
    COUNT(17);
    movem_push(kSaved);
    frame_setup(true);
  LABEL(0x1002CA)
    COUNT(1);
    start_row();
  LABEL(0x1002D0)
    slot_runs::mirrored_run();
    if (slot_runs::row_goes_on()) BACK_EDGE(0x1002D0);
    COUNT(3);
    if (next_row()) BACK_EDGE(0x1002CA);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(draw_slot_image_mirrored, 0x1002CA, 0x1002D0);

// draw_slot_flash(buffer, slot, row length): registers as draw_slot_image; D4 the running
// colour, from flash_phase.
ROUTINE(draw_slot_flash, 0x10058C, 0x100606) {
  BEGIN(draw_slot_flash)
    COUNT(17);
    movem_push(kSaved);
    frame_setup(false);
    cpu.d[4] = flash_phase.get();
  LABEL(0x1005C4)
    COUNT(1);
    start_row();
  LABEL(0x1005CA)
    slot_runs::flash_run(false);
    if (slot_runs::row_goes_on()) BACK_EDGE(0x1005CA);
    COUNT(3);
    if (next_row()) BACK_EDGE(0x1005C4);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(draw_slot_flash, 0x1005C4, 0x1005CA);

// draw_slot_flash_mirrored(buffer, slot, row length): registers as draw_slot_flash; A1 walks
// each row from the frame's right edge.
ROUTINE(draw_slot_flash_mirrored, 0x100606, 0x100684) {
  BEGIN(draw_slot_flash_mirrored)
    COUNT(18);
    movem_push(kSaved);
    frame_setup(true);
    cpu.d[4] = flash_phase.get();
  LABEL(0x100640)
    COUNT(1);
    start_row();
  LABEL(0x100646)
    slot_runs::flash_run(true);
    if (slot_runs::row_goes_on()) BACK_EDGE(0x100646);
    COUNT(3);
    if (next_row()) BACK_EDGE(0x100640);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(draw_slot_flash_mirrored, 0x100640, 0x100646);
