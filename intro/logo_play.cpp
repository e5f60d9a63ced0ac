// The logo play: the display program, the two pools, the real-time file and its set-up, then
// the wait loop that runs the frames, the cross-fade into the logo picture and the fade-out
// (or the fades after a pointer button), and the tidy-up with the result code.
#include "game/records.h"
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kSaved = regs_d(2, 2);
// The frame: the four table ids (FCT A, FCT B, LCT A, LCT B), the two pools in use, the
// real-time file and the logo level.
constexpr int32_t kIds = -16, kFirst = -20, kSecond = -24, kFile = -28, kLevel = -32;
constexpr uint32_t kFrameBytes = 32;

constexpr uint32_t kFileName = 0xE1012;
constexpr uint32_t kMinLines = 480, kLowerTopLine = 40, kLastLine = 478;
constexpr uint32_t kFirstPoolBytes = 14352, kFirstPoolType = 128;
constexpr uint32_t kSecondPoolBytes = 95344, kSecondPoolType = 129;
constexpr uint32_t kPointerSignal = 400, kPlayEvent = 300;
constexpr uint32_t kButtonSleep = 4, kFadeSleep = 4, kFullLevel = 63;
constexpr uint32_t kWeightA = 0xDB000000, kWeightB = 0xDC000000, kWeightEntry = 4;
constexpr uint32_t kFiller = 0x10000000;
constexpr uint32_t kTailChannels = 0x00018000;
constexpr uint32_t kSectorShift = 11;
constexpr uint32_t kFailed = 0xFFFFFFFFu;

// The results.
constexpr uint32_t kBadLines = 2456, kSetupFailed = 2457, kNoBuffer = 2452, kNoFile = 2453;
constexpr uint32_t kPlayError = 2448, kButtonEnd = 2458;

uint32_t id(uint32_t index) { return frame_slot(kIds + 4 * int32_t(index)).get(); }
uint32_t file() { return frame_slot(kFile).get(); }
uint32_t level() { return frame_slot(kLevel).get(); }
// bumper_dc_write_fct_instr(video path, table, entry 4, instruction)'s arguments.
void weight_args(uint32_t fct, uint32_t instruction) {
  push_long(instruction);
  push_long(kWeightEntry);
  cpu.d[0] = bumper_video_path.get();
  cpu.d[1] = fct;
}
// bumper_dc_write_lct_instr(video path, table, line, column, filler)'s arguments.
void filler_args(uint32_t lct, uint32_t line, uint32_t column) {
  push_long(kFiller);
  push_long(column);
  push_long(line);
  cpu.d[0] = bumper_video_path.get();
  cpu.d[1] = lct;
}
void leave() {
  cpu.a[7] = cpu.a[5] - kFrameBytes - 4 * uint32_t(__builtin_popcount(kSaved));
  movem_pop(kSaved);
  unlk_a5();
}
}  // namespace

// bumper_play(path, fct_a, fct_b, lct_a, lct_b, lines, lower, pcb, tail, first, second): D2
// the result; the ids at -16(A5), the pools at -20/-24(A5), the file at -28(A5), the logo
// level at -32(A5).
ROUTINE(bumper_play, 0xE064E, 0xE0A84) {
  BEGIN(bumper_play)
    COUNT(4);
    link_a5(-int32_t(kFrameBytes));
    movem_push(kSaved);
    frame_slot(kIds).set(cpu.d[1]);  // before the stack check takes D0 and D1
    bumper_video_path.set(cpu.d[0]);
    cpu.d[0] = uint32_t(-124);
    CALL_ADDR(bumper_stack_check_start, 0xE0662)
    COUNT(8);
    frame_slot(kIds + 4).set(frame_param(3));
    frame_slot(kIds + 8).set(frame_param(4));
    frame_slot(kIds + 12).set(frame_param(5));
    bumper_display_ids.set(frame_slot(kIds).address());
    bumper_top_line.set(frame_param(7) != 0 ? kLowerTopLine : 0);
    COUNT(3);
    cpu.d[2] = kBadLines;
    if (int32_t(frame_param(6)) < int32_t(kMinLines)) goto out;
    COUNT(7);
    push_long(bumper_top_line.get());
    push_long(frame_param(7));
    push_long(frame_param(6));
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = frame_slot(kIds).address();
    CALL_ADDR(bumper_display_setup_start, 0xE06A2)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.d[2] = kSetupFailed;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(2);
    cpu.d[0] = bumper_signal_handler_start;
    CALL_ADDR(bumper_os9_intercept_start, 0xE06B6)
    // Both pools are asked for before either is tested.
    COUNT(2);
    frame_slot(kFirst).set(frame_param(10));
    if (frame_param(10) != 0) goto second_pool;
    COUNT(3);
    cpu.d[0] = kFirstPoolBytes;
    cpu.d[1] = kFirstPoolType;
    CALL_ADDR(bumper_colour_alloc_start, 0xE06CA)
    COUNT(1);
    frame_slot(kFirst).set(cpu.d[0]);
  second_pool:
    COUNT(2);
    frame_slot(kSecond).set(frame_param(11));
    if (frame_param(11) != 0) goto pools;
    COUNT(3);
    cpu.d[0] = kSecondPoolBytes;
    cpu.d[1] = kSecondPoolType;
    CALL_ADDR(bumper_colour_alloc_start, 0xE06E0)
    COUNT(1);
    frame_slot(kSecond).set(cpu.d[0]);
  pools:
    COUNT(3);
    cpu.d[2] = kNoBuffer;
    if (frame_slot(kFirst).get() == 0 || frame_slot(kSecond).get() == 0) goto out;
    COUNT(3);
    cpu.d[0] = kFileName;
    cpu.d[1] = 1;
    CALL_ADDR(bumper_os9_open_start, 0xE06F8)
    COUNT(3);
    frame_slot(kFile).set(cpu.d[0]);
    cpu.d[2] = kNoFile;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(4);
    push_long(0);
    cpu.d[0] = file();
    cpu.d[1] = 0;
    CALL_ADDR(bumper_os9_seek_start, 0xE0710)
    COUNT(8);
    cpu.a[7] += 4;
    push_long(frame_param(7));
    push_long(frame_slot(kSecond).get());
    push_long(frame_slot(kFirst).get());
    cpu.d[0] = file();
    cpu.d[1] = frame_param(8);
    CALL_ADDR(bumper_play_setup_start, 0xE072C)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.d[2] = kSetupFailed;
    if (cpu.d[0] == kFailed) goto out;
    // The main play.
    COUNT(2);
    cpu.d[0] = 1;
    CALL_ADDR(bumper_os9_sigmask_start, 0xE0740)
    COUNT(3);
    cpu.d[0] = file();
    cpu.d[1] = bumper_pcb.get();
    CALL_ADDR(bumper_cdfm_play_start, 0xE074C)
    COUNT(5);
    bumper_play_state.set(2);
    frame_slot(kLevel).set(0);
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = kPointerSignal;
    CALL_ADDR(bumper_pt_signal_start, 0xE0760)
    COUNT(1);
    GOTO(0xE0890);

  LABEL(0xE0766)
    // State 2: frames. The mask goes up before the test so that no signal slips past the sleep.
    COUNT(3);
    if (bumper_play_state.get() != 2) goto state_3;
    COUNT(2);
    cpu.d[0] = 1;
    CALL_ADDR(bumper_os9_sigmask_start, 0xE0774)
    COUNT(3);
    cpu.d[0] = bumper_button_pressed.get() != 0 ? kButtonSleep : 0;
    CALL_ADDR(bumper_os9_sleep_start, 0xE0782)
    COUNT(4);
    if (bumper_frame_total.get() - 1 == bumper_frames_shown.get()) bumper_play_state.set(3);
    goto button;
  state_3:
    // State 3: the cross-fade, plane B up while plane A goes down.
    COUNT(3);
    if (bumper_play_state.get() != 3) goto state_5;
    COUNT(2);
    cpu.d[0] = kFadeSleep;
    CALL_ADDR(bumper_os9_sleep_start, 0xE07A0)
    COUNT(3);
    if (bumper_picture_ready.get() == 0 || bumper_button_pressed.get() != 0) goto button;
    COUNT(4);
    weight_args(id(1), kWeightB | (level() & 0x3F));
    CALL_ADDR(bumper_dc_write_fct_instr_start, 0xE07BC)
    COUNT(5);
    cpu.a[7] += 8;
    weight_args(id(0), kWeightA | ((kFullLevel - level()) & 0x3F));
    CALL_ADDR(bumper_dc_write_fct_instr_start, 0xE07D4)
    COUNT(4);
    cpu.a[7] += 8;
    frame_slot(kLevel).set(level() + 1);
    if (int32_t(level()) <= int32_t(kFullLevel)) goto button;
    COUNT(2);
    bumper_play_state.set(4);
    frame_slot(kLevel).set(kFullLevel);
    goto button;
  state_5:
    // State 5: the logo fades out by 2 a turn.
    COUNT(3);
    if (bumper_play_state.get() != 5) goto button;
    COUNT(2);
    cpu.d[0] = kFadeSleep;
    CALL_ADDR(bumper_os9_sleep_start, 0xE0800)
    COUNT(4);
    weight_args(id(1), kWeightB | (level() & 0x3F));
    CALL_ADDR(bumper_dc_write_fct_instr_start, 0xE0810)
    COUNT(4);
    cpu.a[7] += 8;
    frame_slot(kLevel).set(level() - 2);
    if (int32_t(level()) > 0) goto button;
    COUNT(3);
    weight_args(id(1), kWeightB);
    CALL_ADDR(bumper_dc_write_fct_instr_start, 0xE0836)
    COUNT(2);
    cpu.a[7] += 8;
    bumper_done.set(1);
  button:
    COUNT(2);
    if (bumper_button_pressed.get() == 0) goto loop_test;
    COUNT(2);
    cpu.d[0] = level();
    CALL_ADDR(bumper_fct_update_start, 0xE084A)
  loop_test:
    COUNT(2);
    if (bumper_done.get() == 0) BACK_EDGE(0xE0766);
    GOTO(0xE0898);
  LABEL(0xE0890)
    // The first test of the loop.
    COUNT(2);
    if (bumper_done.get() == 0) BACK_EDGE(0xE0766);

  LABEL(0xE0898)
    // The end: a play a button cut short is stopped, and an interrupted intro plays its tail.
    COUNT(4);
    if (bumper_button_pressed.get() == 0 || bumper_play_ended.get() != 0) goto free;
    COUNT(2);
    cpu.d[0] = file();
    CALL_ADDR(bumper_cdfm_abort_start, 0xE08AA)
    COUNT(2);
    if (int32_t(frame_param(9)) <= 0) goto free;
    COUNT(10);
    {
      const Record block{bumper_pcb.get()};
      block.set(pcb::signal, kPlayEvent);
      if (int32_t(block.get(pcb::record_count)) > 1) block.set(pcb::record_count, block.get(pcb::record_count) - 1);
      block.set(pcb::channel_mask, block.get(pcb::channel_mask) ^ kTailChannels);
      block.set(pcb::audio_channel_mask, 0);
    }
    cpu.d[0] = file();
    CALL_ADDR(bumper_cdfm_position_start, 0xE08E0)
    // The sector, rounded toward zero.
    COUNT(5);
    if (int32_t(cpu.d[0]) < 0) cpu.d[0] += (1u << kSectorShift) - 1;
    cpu.d[0] = op_asr_l(cpu.d[0], kSectorShift);
    if (int32_t(cpu.d[0]) >= int32_t(frame_param(9))) goto tail_play;
    COUNT(5);
    push_long(0);
    cpu.d[1] = frame_param(9) << kSectorShift;
    cpu.d[0] = file();
    CALL_ADDR(bumper_os9_seek_start, 0xE0900)
    COUNT(1);
    cpu.a[7] += 4;
  tail_play:
    COUNT(3);
    cpu.d[0] = file();
    cpu.d[1] = bumper_pcb.get();
    CALL_ADDR(bumper_cdfm_play_start, 0xE0910)
  LABEL(0xE0914)
    // The tail's wait: the mask goes up before each test, so that the end signal cannot come
    // between the test and the sleep; the sleep lowers it.
    COUNT(2);
    cpu.d[0] = 1;
    CALL_ADDR(bumper_os9_sigmask_start, 0xE091C)
    COUNT(2);
    if (bumper_play_ended.get() != 0) goto tail_done;
    COUNT(2);
    cpu.d[0] = 0;
    CALL_ADDR(bumper_sleep_seconds_start, 0xE092A)
    COUNT(1);
    BACK_EDGE(0xE0914);
  tail_done:
    COUNT(2);
    cpu.d[0] = uint32_t(-1);
    CALL_ADDR(bumper_os9_sigmask_start, 0xE0936)
  free:
    COUNT(7);
    push_long(frame_slot(kSecond).get());
    push_long(frame_slot(kFirst).get());
    push_long(frame_param(11));
    cpu.d[0] = frame_param(8);
    cpu.d[1] = frame_param(10);
    CALL_ADDR(bumper_free_buffers_start, 0xE0952)
    // The display program's line instructions back to the filler.
    COUNT(7);
    cpu.a[7] += 12;
    filler_args(id(2), bumper_top_line.get(), 0);
    CALL_ADDR(bumper_dc_write_lct_instr_start, 0xE096E)
    COUNT(7);
    cpu.a[7] += 12;
    filler_args(id(3), bumper_top_line.get(), 0);
    CALL_ADDR(bumper_dc_write_lct_instr_start, 0xE098A)
    COUNT(7);
    cpu.a[7] += 12;
    filler_args(id(2), bumper_top_line.get(), 1);
    CALL_ADDR(bumper_dc_write_lct_instr_start, 0xE09A6)
    COUNT(7);
    cpu.a[7] += 12;
    filler_args(id(2), kLastLine, 1);
    CALL_ADDR(bumper_dc_write_lct_instr_start, 0xE09C2)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.d[0] = file();
    CALL_ADDR(bumper_os9_close_start, 0xE09CE)
    COUNT(4);
    cpu.d[2] = kPlayError;
    if (int16_t(Record{bumper_pcb.get()}.get(pcb::status)) < 0) goto out;
    COUNT(3);
    cpu.d[2] = bumper_button_pressed.get() != 0 ? kButtonEnd : 0;
  out:
    COUNT(4);
    set_result(cpu.d[2]);
    leave();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_play, 0xE0662, 0xE06A2, 0xE06B6, 0xE06CA, 0xE06E0, 0xE06F8, 0xE0710, 0xE072C, 0xE0740,
                 0xE074C, 0xE0760, 0xE0766, 0xE0774, 0xE0782, 0xE07A0, 0xE07BC, 0xE07D4, 0xE0800, 0xE0810,
                 0xE0836, 0xE084A, 0xE0890, 0xE0898, 0xE08AA, 0xE08E0, 0xE0900, 0xE0910, 0xE0914, 0xE091C,
                 0xE092A, 0xE0936, 0xE0952, 0xE096E, 0xE098A, 0xE09A6, 0xE09C2, 0xE09CE);
