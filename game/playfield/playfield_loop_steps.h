// The playfield loop's frame, its constants and the argument lists it pushes again and again:
// what drop_sprite's set-up, frame steps and sprite passes share.
#pragma once
#include <cstdint>

#include "game/common/steps.h"
#include "game/playfield/line_tables.h"
#include "runtime/core/ops.h"

namespace pf_loop {

// drop_sprite(music, with_enemies, start_x, start_y, resumed, unused), after LINK A6.
inline constexpr int kMusic = 0, kWithEnemies = 1, kStartX = 2, kStartY = 3, kResumed = 4;
// The low byte of the resumed long: 8(A6) + 4 x 4 + 3.
inline MemView<1> resumed_byte() { return {cpu.a[6] + 8 + 4 * kResumed + 3}; }

// The frame's locals below A6.
inline constexpr int32_t kFirstFrameDone = -1;  // byte: 1 once the first frame has run
inline constexpr int32_t kNeedsRedraw = -2;     // byte: the set-up still brings the picture up
inline constexpr int32_t kScrolled = -6;        // check_screen_edges' result this frame
inline constexpr int32_t kBackPage = -10;       // offsets from plane_a_memory
inline constexpr int32_t kFrontPage = -14;
inline constexpr int32_t kFrameSize = -14;
inline MemView<1> first_frame_done() { return local<1>(kFirstFrameDone); }
inline MemView<1> needs_redraw() { return local<1>(kNeedsRedraw); }
inline MemView<4> scrolled() { return local<4>(kScrolled); }
inline MemView<4> back_page() { return local<4>(kBackPage); }
inline MemView<4> front_page() { return local<4>(kFrontPage); }

// D5 a result kept over a call, D6 the slot, D7 the pass.
inline constexpr uint16_t kSaved = regs_d(5, 7);
// A7 as the saved registers left it, for the common exit.
inline uint32_t saved_registers_sp() { return cpu.a[6] + uint32_t(kFrameSize) - 12; }

inline constexpr uint32_t kPageBytes = 240 * line_tables::plane_a_line_bytes;  // 99,840
inline constexpr uint32_t kFirstPage = line_tables::plane_a_page_offset;       // 32
inline constexpr uint32_t kFrameSignal = 505;
inline constexpr uint32_t kFrameInterval = 0x80000010;  // 16 units of 1/256 s, cyclic
inline constexpr uint32_t kNoAlarm = 0xFFFFFFFF;
inline constexpr uint32_t kDarkPlace = 45;  // dark only once its boss scene has been set up
inline constexpr uint32_t kDeathSound = 12;
inline constexpr int32_t kDeathLimit = 3;
inline constexpr uint32_t kContinued = 23;
inline constexpr uint32_t kDied = 22;
inline constexpr uint32_t kStopped = 0xFFFFFFFF;  // -1
inline constexpr uint32_t kWon = 0xFFFFFFFE;      // -2
inline constexpr uint32_t kWinScene = 55;
inline constexpr uint32_t kIdleFrames = 13500;  // the dimmer's idle limit on a playfield
inline constexpr uint32_t kProtectionFrames = 64;
inline constexpr uint32_t kFlashEnd = 999;      // ends kill_flash_sequence
inline constexpr uint32_t kRemovalKind = 99;    // start_anim's kind for a removed slot
inline constexpr uint32_t kFrameTop = 0, kFrameRows = 55;  // a whole 56-line image frame
inline constexpr uint32_t kSlots = 20;          // slots 1-20 besides the hero
inline constexpr uint32_t kImageSetSize = 24;   // images per slot in the erase tables
inline constexpr uint32_t kBgCycleFirst = 126, kSpriteCycleFirst = 110, kCycleEntries = 16;

// The exit a block code leads to, by a chain of compares: {code, compares made}.
struct Exit {
  uint32_t code;
  int compares;
};
inline Exit exit_for_block(uint32_t block) {
  constexpr uint32_t kBlocks[] = {79, 84, 91, 89, 77};  // exits 1 to 5
  for (int i = 0; i < 5; ++i)
    if (block == kBlocks[i]) return {uint32_t(i + 1), i + 1};
  return {0, 5};
}

// pt_status(video_path, &input_buttons, &input_x, &input_y); 16 bytes.
inline void push_pointer_status() {
  push_long(input_y.address());
  push_long(input_x.address());
  push_long(input_buttons.address());
  push_long(video_path.get());
}
// After a pointer read: x and y halved (ASR.L #1), the previous position taken from them.
inline void halve_pointer() {
  input_x.set(op_asr_l(input_x.get(), 1));
  input_y.set(op_asr_l(input_y.get(), 1));
  input_prev_x.set(input_x.get());
  input_prev_y.set(input_y.get());
}

// An image routine's four longs: x in pixels, y in lines, the page and the line table; 16 bytes.
inline void push_image_args(uint32_t x, uint32_t y, uint32_t page) {
  push_long(line_offset_table.get());
  push_long(page);
  push_long(y);
  push_long(x);
}
// The same for a slot on the playfield: its block position less the view's offsets.
inline void push_slot_image_args(uint32_t slot, uint32_t page) {
  push_image_args(4 * uint32_t(slot_x.at(slot).get()) - pf_x_offset.get(),
                  4 * uint32_t(slot_y.at(slot).get()) - pf_y_offset.get(), page);
}
// The hero's run-length routines: (page, slot 0, line length); 12 bytes.
inline void push_hero_image_args(uint32_t page) {
  push_long(line_tables::plane_a_line_bytes);
  push_long(0);
  push_long(page);
}
// clear_sprite_area(x, y, page, top, rows); 20 bytes.
inline void push_clear_args(uint32_t x, uint32_t y, uint32_t page, uint32_t top, uint32_t rows) {
  push_long(rows);
  push_long(top);
  push_long(page);
  push_long(y);
  push_long(x);
}
// The layer byte of a slot's sprite_record.
inline uint32_t layer_of(uint32_t slot) { return Record{sprite_records.at(slot).get()}.get(sprite_record::draw_layer); }
// Where a slot was last drawn, for the erase: its position on the screen.
inline void mark_drawn(uint32_t slot) {
  slot_previous_x.at(slot).set(uint32_t(slot_x.at(slot).get()) - scroll_x.get());
  slot_previous_y.at(slot).set(uint32_t(slot_y.at(slot).get()) - scroll_y.get());
  slot_drawn.at(slot).set(1);
}
// The image of the removal flash at the slot's step, from kill_flash_sequence.
inline uint32_t flash_image(uint32_t slot) {
  return read16(kill_flash_sequence.address() + 2 * (removed_flash.at(slot).get() - 1));
}
// The byte of an erase table for the slot's image of the previous frame.
inline uint32_t erase_byte(uint32_t table, uint32_t slot) {
  return read8(table + slot * kImageSetSize + slot_previous_image.at(slot).get());
}

// dc_write_fct_block(video_path, fct, first, 16, instructions); 20 bytes.
inline void push_cycle_block(uint32_t fct, uint32_t first, uint32_t instructions) {
  push_long(instructions);
  push_long(kCycleEntries);
  push_long(first);
  push_long(fct);
  push_long(video_path.get());
}

}  // namespace pf_loop
