// The logo play's set-up and its fade-out steps: the control block and lists in the two
// pools, the first play that brings the logo picture and the keyed table, plane A's display
// instructions from that table, the ring of two frame lists; and, once a button is pressed,
// the fades of both planes, one step per call.
#include "game/records.h"
#include "intro/intro_frames.h"
#include "intro/intro_records.h"
#include "intro/intro_steps.h"
#include "runtime/core/log.h"

namespace {
constexpr uint16_t kSetupSaved = regs_d(2, 5) | regs_a(2, 3);
constexpr uint16_t kUpdateSaved = regs_d(2, 2);
constexpr uint32_t kFailed = 0xFFFFFFFFu;

constexpr uint32_t kPlaySignal = 300, kFrameSignal = 302;
constexpr uint32_t kChannelMask = 0x00018001, kAudioMask = 0x8000;
constexpr uint32_t kPictureSectors = 40, kTableSectors = 1, kFrameSectors = 3;
constexpr uint32_t kBlockType = 128, kListType = 129;
constexpr uint32_t kPictureChannel = 16, kTableChannel = 16, kFrameChannel = 15;
constexpr uint32_t kFirstBlockAt = 21, kSecondBlockAt = 86, kFirstBlockCount = 64;
constexpr uint32_t kDisplayStart = 0x40000000;

// The names of the keyed table's items, in the module.
constexpr uint32_t kFctCountName = 0xE101D, kFctBlockName = 0xE1023;
constexpr uint32_t kFrameSizesName = 0xE1029, kFrameCountName = 0xE1035;

// The pools' cursors are the argument slots themselves.
uint32_t pool1_cursor() { return cpu.a[5] + 8; }
uint32_t pool2_cursor() { return cpu.a[5] + 12; }
// The ids array's entries: 0 FCT A, 1 FCT B, 2 LCT A, 3 LCT B.
uint32_t display_id(uint32_t index) { return read32(bumper_display_ids.get() + 4 * index); }
// MOVEM.L -n(A5),...; UNLK A5.
void leave(uint16_t saved) {
  cpu.a[7] = cpu.a[5] - 4 * uint32_t(__builtin_popcount(saved));
  movem_pop(saved);
  unlk_a5();
}
// bumper_alloc_table's arguments: signal, sectors, no error buffer, the type, a cursor.
void table_args(uint32_t signal, uint32_t sectors, uint32_t type, uint32_t cursor) {
  push_long(cursor);
  push_long(type);
  push_long(0);
  cpu.d[0] = signal;
  cpu.d[1] = sectors;
}
}  // namespace

// bumper_play_setup(file, block, pool1, pool2, flag): D2 the file, A2 the block, D3 n, D4 m,
// A3 the list in hand, D5 the frame list's number; the pools' cursors at 8(A5) and 12(A5).
ROUTINE(bumper_play_setup, 0xE0BB2, 0xE0E50) {
  BEGIN(bumper_play_setup)
    COUNT(5);
    link_a5();
    movem_push(kSetupSaved);
    cpu.d[2] = cpu.d[0];
    cpu.a[2] = cpu.d[1];
    cpu.d[0] = uint32_t(-140);
    CALL_ADDR(bumper_stack_check_start, 0xE0BC6)
    COUNT(1);
    if (cpu.a[2] != 0) goto handed_in;
    COUNT(6);
    push_long(pool1_cursor());
    push_long(kBlockType);
    push_long(kAudioMask);
    push_long(kChannelMask);
    cpu.d[0] = kPlaySignal;
    cpu.d[1] = 1;
    CALL_ADDR(bumper_alloc_fill_start, 0xE0BDE)
    COUNT(3);
    cpu.a[7] += 16;
    cpu.a[2] = cpu.d[0];
    if (cpu.a[2] == 0) goto failed;
    COUNT(2);
    cpu.d[3] = 0;
    goto count;
  handed_in:
    COUNT(4);
    {
      const Record block{cpu.a[2]};
      block.set(pcb::signal, kPlaySignal);
      block.set(pcb::channel_mask, block.get(pcb::channel_mask) | kChannelMask);
      block.set(pcb::audio_channel_mask, kAudioMask);
      cpu.d[3] = block.get(pcb::record_count);
    }
  count:
    COUNT(2);
    Record{cpu.a[2]}.set(pcb::record_count, 1);
    bumper_pcb.set(cpu.a[2]);
    // The picture list, then the table list, from the second pool.
    COUNT(5);
    table_args(0, kPictureSectors, kListType, pool2_cursor());
    CALL_ADDR(bumper_alloc_table_start, 0xE0C1A)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) goto failed;
    COUNT(3);
    write32(Record{cpu.a[2]}.get(pcb::video_cil) + cil::entry(kPictureChannel).offset, cpu.a[3]);
    bumper_picture_pcl.set(cpu.a[3]);
    COUNT(5);
    table_args(0, kTableSectors, kListType, pool2_cursor());
    CALL_ADDR(bumper_alloc_table_start, 0xE0C3C)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) goto failed;
    COUNT(3);
    write32(Record{cpu.a[2]}.get(pcb::data_cil) + cil::entry(kTableChannel).offset, cpu.a[3]);
    bumper_data_pcl.set(cpu.a[3]);
    // The first play, with the mask raised so that its end waits for the sleep.
    COUNT(2);
    cpu.d[0] = 1;
    CALL_ADDR(bumper_os9_sigmask_start, 0xE0C5A)
    COUNT(4);
    push_long(0);
    cpu.d[0] = cpu.d[2];
    cpu.d[1] = 0;
    CALL_ADDR(bumper_os9_seek_start, 0xE0C66)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[0] = cpu.d[2];
    cpu.d[1] = bumper_pcb.get();
    CALL_ADDR(bumper_cdfm_play_start, 0xE0C74)
    COUNT(2);
    cpu.d[0] = 0;
    CALL_ADDR(bumper_os9_sleep_start, 0xE0C7C)
    COUNT(3);
    Record{cpu.a[2]}.set(pcb::record_count, cpu.d[3] + 1);
    // Plane B shows the picture from the top line on.
    COUNT(8);
    push_long(kDisplayStart | (Record{bumper_picture_pcl.get()}.get(pcl::buffer) & 0xFFFFFF));
    push_long(0);
    push_long(bumper_top_line.get());
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = display_id(3);
    CALL_ADDR(bumper_dc_write_lct_instr_start, 0xE0CA6)
    COUNT(3);
    cpu.a[7] += 12;
    bumper_picture_ready.set(1);
    // The four items of the keyed table.
    COUNT(3);
    cpu.d[0] = Record{bumper_data_pcl.get()}.get(pcl::buffer);
    cpu.d[1] = kFctCountName;
    CALL_ADDR(bumper_table_lookup_start, 0xE0CBC)
    COUNT(2);
    if (cpu.d[0] == 0) goto failed;
    COUNT(4);
    cpu.d[4] = read32(cpu.d[0]);
    cpu.d[0] = Record{bumper_data_pcl.get()}.get(pcl::buffer);
    cpu.d[1] = kFctBlockName;
    CALL_ADDR(bumper_table_lookup_start, 0xE0CD0)
    COUNT(2);
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) goto failed;
    COUNT(3);
    cpu.d[0] = Record{bumper_data_pcl.get()}.get(pcl::buffer);
    cpu.d[1] = kFrameSizesName;
    CALL_ADDR(bumper_table_lookup_start, 0xE0CE2)
    COUNT(2);
    bumper_frame_sizes.set(cpu.d[0]);
    if (cpu.d[0] == 0) goto failed;
    COUNT(3);
    cpu.d[0] = Record{bumper_data_pcl.get()}.get(pcl::buffer);
    cpu.d[1] = kFrameCountName;
    CALL_ADDR(bumper_table_lookup_start, 0xE0CF6)
    COUNT(2);
    if (cpu.d[0] == 0) goto failed;
    COUNT(1);
    bumper_frame_total.set(read32(cpu.d[0]));
    // Plane A's colours, around the bank select at 85.
    COUNT(6);
    push_long(cpu.a[3]);
    push_long(kFirstBlockCount);
    push_long(kFirstBlockAt);
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = display_id(0);
    CALL_ADDR(bumper_dc_write_fct_block_start, 0xE0D1A)
    COUNT(9);
    cpu.a[7] += 12;
    push_long(cpu.a[3] + 4 * kFirstBlockCount);
    push_long(cpu.d[4] - kFirstBlockCount);
    push_long(kSecondBlockAt);
    cpu.d[0] = bumper_video_path.get();
    cpu.d[1] = display_id(0);
    CALL_ADDR(bumper_dc_write_fct_block_start, 0xE0D40)
    // The ring of two frame lists, from the first pool.
    COUNT(2);
    cpu.a[7] += 12;
    cpu.d[5] = 0;
  LABEL(0xE0D48)
    COUNT(5);
    table_args(kFrameSignal, kFrameSectors, kBlockType, pool1_cursor());
    CALL_ADDR(bumper_alloc_table_start, 0xE0D5A)
    COUNT(3);
    cpu.a[7] += 12;
    cpu.a[3] = cpu.d[0];
    if (cpu.a[3] == 0) goto failed;
    COUNT(4);
    Record{cpu.a[3]}.set(pcl::buffer_size, intro_frame_size_noted(read32(bumper_frame_sizes.get() + 4 * cpu.d[5])));
    if (cpu.d[5] != 0) goto second;
    COUNT(3);
    write32(Record{cpu.a[2]}.get(pcb::video_cil) + cil::entry(kFrameChannel).offset, cpu.a[3]);
    bumper_frame_pcl.set(cpu.a[3]);
    goto next;
  second:
    COUNT(2);
    Record{bumper_frame_pcl.get()}.set(pcl::next, cpu.a[3]);
  next:
    COUNT(2);
    cpu.d[5] += 1;
    if (int32_t(cpu.d[5]) < 2) BACK_EDGE(0xE0D48);
    COUNT(2);
    Record{cpu.a[3]}.set(pcl::next, bumper_frame_pcl.get());
    set_result(0);
    goto out;
  failed:
    COUNT(1);
    fail_result();
  out:
    COUNT(3);
    leave(kSetupSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_play_setup, 0xE0BC6, 0xE0BDE, 0xE0C1A, 0xE0C3C, 0xE0C5A, 0xE0C66, 0xE0C74, 0xE0C7C,
                 0xE0CA6, 0xE0CBC, 0xE0CD0, 0xE0CE2, 0xE0CF6, 0xE0D1A, 0xE0D40, 0xE0D48, 0xE0D5A);

namespace {
constexpr uint32_t kRestartTable = 0xE0B10;  // four words, offsets from the table
constexpr uint32_t kFadeStep = 6, kFullLevel = 63;
constexpr uint32_t kWeightA = 0xDB000000, kWeightB = 0xDC000000, kWeightEntry = 4;

// One plane's step: the level down by 6, to 0 and done at the bottom.
template <typename Level, typename Done>
void step_down(Level level, Done done) {
  if (int32_t(level.get()) <= 0) return;
  level.set(level.get() - kFadeStep);
  if (int32_t(level.get()) <= 0) {
    level.set(0);
    done.set(1);
  }
}
void weight_args(uint32_t fct, uint32_t instruction) {
  push_long(instruction);
  push_long(kWeightEntry);
  cpu.d[0] = bumper_video_path.get();
  cpu.d[1] = fct;
}
}  // namespace

// bumper_fct_update(level): D2 the level. The first call picks the fades to restart by the
// play state through the module's table.
ROUTINE(bumper_fct_update, 0xE0A84, 0xE0BB2) {
  BEGIN(bumper_fct_update)
    COUNT(4);
    link_a5();
    movem_push(kUpdateSaved);
    cpu.d[2] = cpu.d[0];
    cpu.d[0] = uint32_t(-76);
    CALL_ADDR(bumper_stack_check_start, 0xE0A94)
    COUNT(2);
    if (bumper_fade_first_call.get() == 0) GOTO(0xE0B18);
    COUNT(6);
    Record{bumper_pcb.get()}.set(pcb::audio_channel_mask, 0);
    bumper_fade_first_call.set(0);
    cpu.d[0] = bumper_play_state.get() - 2;
    if (cpu.d[0] > 3) GOTO(0xE0B18);
    COUNT(4);
    JUMP(kRestartTable + uint32_t(int32_t(int16_t(read16(kRestartTable + 2 * cpu.d[0])))));
  LABEL(0xE0AAC)
    // Plane A again from full, once a frame was shown.
    COUNT(2);
    if (int32_t(bumper_frames_shown.get()) <= 0) GOTO(0xE0B18);
    COUNT(2);
    bumper_fade_a.set(kFullLevel);
    bumper_fade_a_done.set(0);
    GOTO(0xE0B18);
  LABEL(0xE0ABE)
    // Both from where the cross-fade stands.
    COUNT(8);
    bumper_fade_a.set(kFullLevel - cpu.d[2]);
    bumper_fade_b.set(cpu.d[2]);
    bumper_fade_a_done.set(0);
    bumper_fade_b_done.set(0);
    if (bumper_fade_b.get() == 0) bumper_fade_b_done.set(1);
    if (bumper_fade_a.get() == 0) bumper_fade_a_done.set(1);
    GOTO(0xE0B18);
  LABEL(0xE0AEE)
    // Plane B from the logo's level.
    COUNT(3);
    bumper_fade_b_done.set(0);
    bumper_fade_b.set(cpu.d[2]);
    GOTO(0xE0B18);
  LABEL(0xE0B18)
    // Each plane's weight is written every call, stepped or not.
    COUNT(9);
    step_down(bumper_fade_a, bumper_fade_a_done);
    weight_args(display_id(0), kWeightA | (bumper_fade_a.get() & 0x3F));
    CALL_ADDR(bumper_dc_write_fct_instr_start, 0xE0B4A)
    COUNT(10);
    cpu.a[7] += 8;
    step_down(bumper_fade_b, bumper_fade_b_done);
    weight_args(display_id(1), kWeightB | (bumper_fade_b.get() & 0x3F));
    CALL_ADDR(bumper_dc_write_fct_instr_start, 0xE0B86)
    COUNT(1);
    cpu.a[7] += 8;
    COUNT(3);
    if (bumper_fade_a_done.get() != 0 && bumper_fade_b_done.get() != 0) bumper_done.set(1);
    COUNT(3);
    leave(kUpdateSaved);
    RTS();
  END
}
REGISTER_ROUTINE(bumper_fct_update, 0xE0A94, 0xE0AAC, 0xE0ABE, 0xE0AEE, 0xE0B18, 0xE0B4A, 0xE0B86);
