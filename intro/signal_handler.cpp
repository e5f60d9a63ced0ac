// The intro's signal routine, run through its trampoline: the end of a play (300), a full
// frame list (302) and the pointer (400). The three cases lie before the dispatch, so the
// branch into a case goes back and may yield; the case then goes on where it left off.
#include "game/records.h"
#include "intro/intro_frames.h"
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kSaved = regs_d(0, 1) | regs_a(0, 1);
constexpr int32_t kStatus = -4;                            // the PCB's status, sign-extended
constexpr int32_t kButtons = -16, kX = -12, kY = -8;       // the pointer's state
constexpr int32_t kSavedD0 = -16 - 16;                      // the signal, as saved at entry

constexpr uint32_t kPlayEvent = 300, kFrameFull = 302, kPointer = 400;
constexpr uint32_t kEndOfRecord = 0x0001, kEndOfFile = 0x0080, kPlayFinished = 0x0100, kPlayError = 0x8000;
constexpr uint32_t kRestartSignal = 0x060A;
constexpr uint32_t kDisplayStart = 0x40000000, kFullWeightA = 0xDB00003F, kWeightEntry = 4;
constexpr uint32_t kButtonBits = 0x3, kButtonsValid = 0x8000;

uint32_t status() { return frame_slot(kStatus).get(); }
uint32_t display_id(uint32_t index) { return read32(bumper_display_ids.get() + 4 * index); }
}  // namespace

// bumper_signal_handler(signal): the signal saved at -32(A5), the status at -4(A5), the
// pointer's buttons, x and y at -16(A5); A0 the frame list (read again after each call).
ROUTINE(bumper_signal_handler, 0xE0E50, 0xE0FE0) {
  BEGIN(bumper_signal_handler)
    COUNT(3);
    link_a5(-16);
    movem_push(kSaved);
    cpu.d[0] = uint32_t(-96);
    CALL_ADDR(bumper_stack_check_start, 0xE0E62)
    COUNT(3);
    frame_slot(kStatus).set(sext16(Record{bumper_pcb.get()}.get(pcb::status)));
    GOTO(0xE0FA0);

  LABEL(0xE0E6C)
    // 300: ended at a last end-of-record with no records left, at the end of the file, or
    // (outside the first play) when the file manager stopped it cleanly at the file's end.
    COUNT(8);
    {
      const Record block{bumper_pcb.get()};
      const uint32_t s = status();
      const bool ended = ((s & kEndOfRecord) && block.get(pcb::record_count) == 0) || (s & kEndOfFile) ||
                         ((s & kPlayFinished) && !(s & kPlayError) && bumper_play_state.get() != 1);
      if (ended && bumper_play_state.get() != 1) {
        COUNT(4);
        if (bumper_button_pressed.get() == 0) bumper_play_state.set(5);
        bumper_play_ended.set(1);
      }
      COUNT(2);
      if (!(s & kPlayError)) GOTO(0xE0FC8);
      COUNT(4);
      if (block.get(pcb::signal) == kRestartSignal) {
        block.set(pcb::signal, kPlayEvent);
        block.set(pcb::status, 0);
      } else {
        bumper_play_ended.set(1);
      }
      COUNT(1);
      bumper_done.set(1);
    }
    GOTO(0xE0FC8);

  LABEL(0xE0EDC)
    // 302: the full list goes on plane A; the first frame brings plane A up to full weight.
    COUNT(8);
    cpu.a[0] = bumper_frame_pcl.get();
    push_long(kDisplayStart | (Record{cpu.a[0]}.get(pcl::buffer) & 0xFFFFFF));
    push_long(0);
    push_long(bumper_top_line.get());
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = display_id(2);
    CALL_ADDR(bumper_dc_write_lct_instr_start, 0xE0F00)
    COUNT(2);
    cpu.a[7] += 12;
    if (bumper_frames_shown.get() != 0) goto size;
    COUNT(5);
    push_long(kFullWeightA);
    push_long(kWeightEntry);
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = display_id(0);
    CALL_ADDR(bumper_dc_write_fct_instr_start, 0xE0F18)
    COUNT(1);
    cpu.a[7] += 8;
  size:
    // This list's next frame is the one after the other list's.
    COUNT(4);
    cpu.a[0] = bumper_frame_pcl.get();
    if (int32_t(bumper_frames_shown.get() + 2) < int32_t(bumper_frame_total.get())) {
      COUNT(4);
      Record{cpu.a[0]}.set(pcl::buffer_size,
                           intro_frame_size(read32(bumper_frame_sizes.get() + 4 * (bumper_frames_shown.get() + 2))));
    }
    COUNT(5);
    bumper_frames_shown.set(bumper_frames_shown.get() + 1);
    Record{cpu.a[0]}.set(pcl::control, 0);
    Record{cpu.a[0]}.set(pcl::count, 0);
    bumper_frame_pcl.set(Record{cpu.a[0]}.get(pcl::next));
    GOTO(0xE0FC8);

  LABEL(0xE0F4C)
    // 400: a button down ends the logo early; otherwise ask for the pointer again.
    COUNT(6);
    push_long(frame_slot(kY).address());
    push_long(frame_slot(kX).address());
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = frame_slot(kButtons).address();
    CALL_ADDR(bumper_pt_status_start, 0xE0F66)
    COUNT(4);
    cpu.a[7] += 8;
    frame_slot(kButtons).set(frame_slot(kButtons).get() | kButtonsValid);
    if ((frame_slot(kButtons).get() & kButtonBits) == 0) goto again;
    COUNT(2);
    bumper_button_pressed.set(1);
    GOTO(0xE0FC8);
  again:
    COUNT(3);
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = kPointer;
    CALL_ADDR(bumper_pt_signal_start, 0xE0F84)
    GOTO(0xE0FC8);

  LABEL(0xE0FA0)
    // The dispatch: a number above 0xFFFF is none of ours.
    COUNT(4);
    cpu.d[0] = frame_slot(kSavedD0).get();
    if (cpu.d[0] > 0xFFFF) GOTO(0xE0FC8);
    COUNT(2);
    if (cpu.d[0] == kPlayEvent) BACK_EDGE(0xE0E6C);
    COUNT(2);
    if (cpu.d[0] == kFrameFull) BACK_EDGE(0xE0EDC);
    COUNT(2);
    if (cpu.d[0] == kPointer) BACK_EDGE(0xE0F4C);
  LABEL(0xE0FC8)
    COUNT(3);
    cpu.a[7] = cpu.a[5] - 16 - 16;
    movem_pop(kSaved);
    unlk_a5();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_signal_handler, 0xE0E62, 0xE0E6C, 0xE0EDC, 0xE0F00, 0xE0F18, 0xE0F4C, 0xE0F66, 0xE0F84,
                 0xE0FA0, 0xE0FC8);
