// The background sequences: the intro (sequence 0), which ends over the world map, and the
// ending (sequence 1). An animation of 7-sector frames runs on plane A through the ring of three
// lists in plane A's memory, while plane B shows run-length pictures from its spare area that
// change at the animation's record ends. Either button skips the rest.
#include "game/game_routines.h"
#include "game/stream/stream_steps.h"

namespace {
constexpr uint32_t kSlotSectors = 1500;
constexpr uint32_t kSectorShift = 11;
constexpr uint32_t kChannel = 1;
constexpr uint32_t kButtons = 3;
constexpr uint32_t kHeadLine = 2;
constexpr uint32_t kPlaneA = 0, kPlaneB = 1;
constexpr uint32_t kFull = 63;
constexpr uint32_t kSilence = 255;

// The pictures.
constexpr uint32_t kPicturesIntro = 57, kPicturesIntroSectors = 56;
constexpr uint32_t kPicturesEnding = 58, kPicturesEndingSectors = 49;
constexpr uint32_t kPicturesOther = 60;  // and 255 sectors
constexpr uint32_t kPicturesVideo = 2;   // the one n whose pictures come as video sectors
constexpr uint32_t kPictureChannelMask = 2;

// The animation.
constexpr uint32_t kAnimationIntro = 51, kRecordsIntro = 16;
constexpr uint32_t kAnimationEnding = 55, kRecordsEnding = 13;
constexpr uint32_t kEnding = 1;
constexpr uint32_t kChannelMask = 3;  // frames on data channel 1, sound on audio channel 0
constexpr uint32_t kAudioMask = 1;
constexpr uint32_t kRingLists = 3;
constexpr uint32_t kFrameSignal = 504;
constexpr uint32_t kFrameSectors = 7;
constexpr uint32_t kFrameBytes = 14336;
constexpr uint32_t kFrameArea = 3 * kFrameBytes;  // 43,008
constexpr uint32_t kSpareBytes = 114688;          // 56 sectors of pictures
constexpr uint32_t kPictures = 15;                // at most elements 0 to 14 of a table

// clut_record: colours 0-63 at +4 for FCT entries 13-76, 64-127 at +264 for 78-141.
constexpr uint32_t kLowColours = 4, kHighColours = 264;
constexpr uint32_t kLowEntry = 13, kHighEntry = 78, kBlockColours = 64;
constexpr uint32_t kCodingEntry = 6;
constexpr uint32_t kNormalCoding = 0x78000400;

// The world map as sequence 0 leaves it.
constexpr uint32_t kMapCursorX = 256, kMapCursorY = 80;

// play_background_animation's frame.
constexpr int32_t kSkip = -4, kPlanesShown = -8, kMapShown = -12, kButtonsLocal = -16, kXLocal = -20,
                  kYLocal = -24, kPicture = -28, kRecordEnd = -32, kRing = -36;
constexpr uint16_t kSaved = regs_d(5, 7) | regs_a(3, 3);

uint32_t line_start(uint32_t address) { return 0x40000000u | (address & 0xFFFFFFu); }
uint32_t spare_copy() { return plane_a_buffer0.get() + kFrameArea; }
// dc_write_fct_block(video_path, fct, first, 64, buffer); 20 bytes.
void push_colours(uint32_t fct, uint32_t first, uint32_t buffer) {
  push_args({video_path.get(), fct, first, kBlockColours, buffer});
}
void push_pointer_read() {
  push_args({video_path.get(), frame_address(kButtonsLocal), frame_address(kXLocal), frame_address(kYLocal)});
}
// The picture table's element i as a byte offset into the spare area.
uint32_t picture_offset(uint32_t i) { return read32(cpu.a[3] + 4 * i) << kSectorShift; }
}  // namespace

// play_background_animation(n): D7 the ring list being set; D6 the animation's slot, D5 its
// record count, A3 the picture table; the frame holds the sequence's state.
ROUTINE(play_background_animation, 0x115634, 0x115CA4) {
  BEGIN(play_background_animation)
    COUNT(13);
    link(6, kRing);
    movem_push(kSaved);
    for (int32_t at = kRing; at <= kSkip; at += 4) local(at).set(0);
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x115670)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(fade_out_plane_AB_start, 0x115678)
    COUNT(1);
    CALL_ADDR(abort_rtrs_start, 0x11567E)
    COUNT(2);
    if (frame_arg(0) != 0) GOTO(0x1156A4);
    // The intro's pictures take the spare area: keep what it holds behind the frame buffers.
    COUNT(6);
    push_args({spare_copy(), plane_b_buffer2.get(), kSpareBytes});
    CALL_ADDR(lib_memmove_start, 0x11569E)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x1156A4)
    COUNT(2);
    push_long(frame_arg(0));
    CALL(load_backgrounds, 0x1156AC)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(animation_path.get());
    CALL_ADDR(cdfm_abort_start, 0x1156BA)
    COUNT(5);
    cpu.a[7] += 4;
    if (frame_arg(0) == kEnding) {
      COUNT(3);
      cpu.a[3] = background_offsets_1.address();
      cpu.d[6] = kAnimationEnding;
      cpu.d[5] = kRecordsEnding;
    } else {
      COUNT(4);
      cpu.a[3] = background_offsets_0.address();
      cpu.d[6] = kAnimationIntro;
      cpu.d[5] = kRecordsIntro;
    }
    // Both planes take the animation's colours.
    COUNT(6);
    push_colours(fct_a.get(), kLowEntry, clut_block_a.address() + kLowColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115702)
    COUNT(7);
    cpu.a[7] += 20;
    push_colours(fct_a.get(), kHighEntry, clut_block_a.address() + kHighColours);
    CALL_ADDR(dc_write_fct_block_start, 0x11571E)
    COUNT(7);
    cpu.a[7] += 20;
    push_colours(fct_b.get(), kLowEntry, clut_block_a.address() + kLowColours);
    CALL_ADDR(dc_write_fct_block_start, 0x11573A)
    COUNT(7);
    cpu.a[7] += 20;
    push_colours(fct_b.get(), kHighEntry, clut_block_a.address() + kHighColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115756)
    COUNT(10);
    cpu.a[7] += 20;
    push_args({0, stream::kPcbSignal, cpu.d[5], kChannelMask, kAudioMask, 0, 0, rt_data_cil.get()});
    CALL_ADDR(set_pcb_start, 0x115778)
    COUNT(2);
    cpu.a[7] += stream::kPcbArgs;
    CALL_ADDR(zero_data_cil_start, 0x115780)
    COUNT(6);
    write32(Record{rt_pcb.get()}.get(pcb::data_cil) + cil::entry(kChannel).offset, rt_pcl.at(0).get());
    cpu.d[7] = 0;
  LABEL(0x115794)
    // The ring: list i fills frame buffer i and hands the stream on to the next.
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(init_error_buffer_start, 0x11579A)
    COUNT(16);
    cpu.a[7] += 4;
    {
      const uint32_t next = cpu.d[7] + 1 == kRingLists ? 0 : cpu.d[7] + 1;
      push_args({rt_pcl.at(cpu.d[7]).get(), 0, 0, 0, kFrameSignal, rt_pcl.at(next).get(),
                 plane_a_buffer0.get() + kFrameBytes * cpu.d[7], kFrameSectors, cpu.d[0], 0});
    }
    CALL_ADDR(set_pcl_start, 0x1157D6)
    COUNT(4);
    cpu.a[7] += stream::kPclArgs;
    cpu.d[7] += 1;
    if (cpu.d[7] < kRingLists) BACK_EDGE(0x115794);
    // The first table of each plane stays dark until the first frame.
    COUNT(4);
    push_args({lct_a0.get(), kPlaneA, 0});
    CALL_ADDR(set_icf_start, 0x1157F0)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_b0.get(), kPlaneB, 0});
    CALL_ADDR(set_icf_start, 0x115806)
    COUNT(7);
    cpu.a[7] += 12;
    play_ended_flag.set(0);
    play_trigger_flag.set(0);
    play_error_flag.set(0);
    anim_frame_flag.set(0);
    anim_a_selector.set(1);
    CALL_ADDR(animation_flip_A_start, 0x115826)
    COUNT(3);
    cpu.d[0] = cpu.d[6] - 1;
    cpu.d[1] = kSlotSectors;
    CALL_ADDR(mul32_start, 0x115834)
    COUNT(5);
    cpu.d[0] <<= kSectorShift;
    push_args({animation_path.get(), cpu.d[0], 0});
    CALL_ADDR(os9_seek_start, 0x115846)
    COUNT(2);
    cpu.a[7] += 12;
    CALL_ADDR(debounce_trig_start, 0x11584E)
    COUNT(1);
    CALL_ADDR(set_fctA_rl7_start, 0x115854)
    COUNT(1);
    CALL_ADDR(set_fctB_rl7_start, 0x11585A)
    COUNT(4);
    push_args({plane_a_buffer0.get(), 0, kFrameArea});
    CALL_ADDR(lib_memset_start, 0x11586E)
    COUNT(6);
    cpu.a[7] += 12;
    world_lct_select.set(1);
    push_long(picture_offset(0));
    CALL(flip_backgrounds, 0x115884)
    COUNT(6);
    cpu.a[7] += 4;
    local(kPicture).set(1);
    push_args({lct_a1.get(), kPlaneA, kFull});
    CALL_ADDR(set_icf_start, 0x11589E)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_b1.get(), kPlaneB, kFull});
    CALL_ADDR(set_icf_start, 0x1158B4)
    COUNT(2);
    cpu.a[7] += 12;
    CALL_ADDR(plane_A_over_B_start, 0x1158BA)
    COUNT(2);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x1158C4)
    COUNT(4);
    cpu.a[7] += 4;
    push_args({animation_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x1158D4)
    COUNT(3);
    cpu.a[7] += 8;
    // A play that cannot start sends no signal: record it as a failed play, so that the
    // sequence ends at the loop's first test and shows the clean-disc sign.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
    COUNT(3);
    local(kButtonsLocal).set(0);
    local(kRecordEnd).set(0);
    local(kRing).set(0);
  LABEL(0x1158F0)
    // One pass: the end of play, a button, or the next frame.
    COUNT(5);
    if (int32_t(Record{rt_pcb.get()}.get(pcb::record_count)) <= 0) GOTO(0x115AB0);
    COUNT(2);
    if (play_error_flag.get() != 0) GOTO(0x115AB0);
    COUNT(2);
    if (anim_frame_flag.get() != 0) GOTO(0x115930);
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x115914)
    COUNT(4);
    cpu.a[7] += 16;
    if ((local(kButtonsLocal).get() & kButtons) == 0) GOTO(0x115A90);
    COUNT(3);
    local(kSkip).set(1);
    mkt_demo_stop_flag.set(1);
    GOTO(0x115AB0);
  LABEL(0x115930)
    // A frame is ready in the ring list of the ring index: its address goes into the plane-A
    // table that is off screen, and that table is shown.
    COUNT(12);
    {
      const uint32_t lct = anim_a_selector.get() == 0 ? lct_a1.get() : lct_a0.get();
      const uint32_t frame = plane_a_buffer0.get() + kFrameBytes * local(kRing).get();
      push_args({video_path.get(), lct, 0, 0, line_start(frame)});
    }
    CALL_ADDR(dc_write_lct_instr_start, 0x115966)
    COUNT(12);
    cpu.a[7] += 20;
    {
      const Record list{rt_pcl.at(local(kRing).get()).get()};
      list.set(pcl::control, 0);
      list.set(pcl::count, 0);
    }
    local(kRing).set(local(kRing).get() + 1);
    if (local(kRing).get() >= kRingLists) local(kRing).set(0);
    CALL_ADDR(animation_flip_A_start, 0x11599A)
    COUNT(4);
    anim_frame_flag.set(0);
    if (local(kRecordEnd).get() != 2) GOTO(0x1159D6);
    COUNT(2);
    if (int32_t(local(kPicture).get()) >= int32_t(kPictures)) GOTO(0x1159D6);
    // The second frame after a record end: the next picture.
    COUNT(4);
    push_long(picture_offset(local(kPicture).get()));
    CALL(flip_backgrounds, 0x1159C6)
    COUNT(4);
    cpu.a[7] += 4;
    local(kPicture).set(local(kPicture).get() + 1);
    local(kRecordEnd).set(0);
  LABEL(0x1159D6)
    COUNT(3);
    if (local(kRecordEnd).get() == 1) {
      COUNT(1);
      local(kRecordEnd).set(2);
    }
    COUNT(2);
    if (local(kPlanesShown).get() != 0) GOTO(0x115A1C);
    COUNT(4);
    push_args({lct_a0.get(), kPlaneA, kFull});
    CALL_ADDR(set_icf_start, 0x1159FC)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_b0.get(), kPlaneB, kFull});
    CALL_ADDR(set_icf_start, 0x115A12)
    COUNT(2);
    cpu.a[7] += 12;
    local(kPlanesShown).set(1);
  LABEL(0x115A1C)
    COUNT(2);
    if (frame_arg(0) != 0) GOTO(0x115A90);
    COUNT(3);
    if (int32_t(local(kPicture).get()) < int32_t(kPictures)) GOTO(0x115A90);
    COUNT(2);
    if (local(kMapShown).get() != 0) GOTO(0x115A90);
    // The intro's last picture is the world map, in its own colours and coding.
    COUNT(6);
    push_colours(fct_b.get(), kLowEntry, clut_block_b.address() + kLowColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115A3E)
    COUNT(7);
    cpu.a[7] += 20;
    push_colours(fct_b.get(), kHighEntry, clut_block_b.address() + kHighColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115A5A)
    COUNT(6);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_b.get(), kCodingEntry, kNormalCoding});
    CALL_ADDR(dc_write_fct_instr_start, 0x115A70)
    COUNT(9);
    cpu.a[7] += 16;
    world_cursor_x.set(kMapCursorX);
    world_prev_cursor_x.set(kMapCursorX);
    world_cursor_y.set(kMapCursorY);
    world_prev_cursor_y.set(kMapCursorY);
    world_scroll_x.set(0);
    world_prev_scroll_x.set(0);
    world_scroll_y.set(0);
    world_prev_scroll_y.set(0);
    CALL_ADDR(init_map_start, 0x115A84)
    COUNT(3);
    local(kMapShown).set(1);
    local(kPicture).set(local(kPicture).get() + 1);
  LABEL(0x115A90)
    // A record end counts once, however many arrived since the last pass.
    COUNT(2);
    if (play_ended_flag.get() != 0) {
      COUNT(2);
      local(kRecordEnd).set(1);
      play_ended_flag.set(0);
    }
    COUNT(1);
    BACK_EDGE(0x1158F0);
  LABEL(0x115AB0)
    COUNT(2);
    push_long(kSilence);
    CALL_ADDR(attenuation_start, 0x115ABA)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(animation_path.get());
    CALL_ADDR(cdfm_abort_start, 0x115AC8)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x115ACC)
    // After a skip the buttons read last are still down: wait for their release.
    COUNT(3);
    if ((local(kButtonsLocal).get() & kButtons) == 0) GOTO(0x115AF0);
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x115AE8)
    COUNT(2);
    cpu.a[7] += 16;
    BACK_EDGE(0x115ACC);
  LABEL(0x115AF0)
    COUNT(3);
    play_ended_flag.set(1);
    if (frame_arg(0) == 0 && local(kMapShown).get() != 0) GOTO(0x115B10);
    COUNT(2);
    if (local(kPlanesShown).get() == 0) GOTO(0x115B10);
    COUNT(1);
    CALL_ADDR(fade_out_plane_AB_start, 0x115B0C)
  LABEL(0x115B10)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x115B14)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x115B18)
    COUNT(1);
    CALL_ADDR(set_fctA_clut7_start, 0x115B1C)
    // Plane A takes its colours for play back.
    COUNT(7);
    push_colours(fct_a.get(), kLowEntry, palette_instructions.get() + kLowColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115B3A)
    COUNT(7);
    cpu.a[7] += 20;
    push_colours(fct_a.get(), kHighEntry, palette_instructions.get() + kHighColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115B58)
    COUNT(2);
    cpu.a[7] += 20;
    if (frame_arg(0) != 0) GOTO(0x115B80);
    COUNT(6);
    push_args({plane_b_buffer2.get(), spare_copy(), kSpareBytes});
    CALL_ADDR(lib_memmove_start, 0x115B7A)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x115B80)
    COUNT(2);
    if (local(kMapShown).get() != 0) GOTO(0x115BF0);
    COUNT(5);
    push_args({video_path.get(), fct_b.get(), kCodingEntry, kNormalCoding});
    CALL_ADDR(dc_write_fct_instr_start, 0x115B9C)
    COUNT(2);
    cpu.a[7] += 16;
    if (frame_arg(0) != 0) GOTO(0x115BF0);
    // The intro was skipped before the map: put the map up now, at the cursor it had.
    COUNT(6);
    push_colours(fct_b.get(), kLowEntry, clut_block_b.address() + kLowColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115BBA)
    COUNT(7);
    cpu.a[7] += 20;
    push_colours(fct_b.get(), kHighEntry, clut_block_b.address() + kHighColours);
    CALL_ADDR(dc_write_fct_block_start, 0x115BD6)
    COUNT(1);
    cpu.a[7] += 20;
    CALL_ADDR(init_map_start, 0x115BDC)
    COUNT(1);
    CALL_ADDR(fade_up_plane_B_start, 0x115BE2)
  LABEL(0x115BF0)
    COUNT(2);
    if (play_error_flag.get() == 0) GOTO(0x115C0C);
    COUNT(2);
    if (local(kSkip).get() != 0) GOTO(0x115C0C);
    COUNT(1);
    CALL_ADDR(clean_disc_start, 0x115C04)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x115C08)
  LABEL(0x115C0C)
    COUNT(2);
    if (frame_arg(0) != 0) GOTO(0x115C20);
    COUNT(2);
    push_long(0);
    CALL_ADDR(sattenuation_start, 0x115C1A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x115C20)
    COUNT(4);
    push_args({lct_a0.get(), kPlaneA, kFull});
    CALL_ADDR(set_icf_start, 0x115C36)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_a1.get(), kPlaneA, kFull});
    CALL_ADDR(set_icf_start, 0x115C4C)
    COUNT(4);
    cpu.a[7] += 12;
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(play_background_animation, 0x115670, 0x115678, 0x11567E, 0x11569E, 0x1156A4, 0x1156AC,
                 0x1156BA, 0x115702, 0x11571E, 0x11573A, 0x115756, 0x115778, 0x115780, 0x115794,
                 0x11579A, 0x1157D6, 0x1157F0, 0x115806, 0x115826, 0x115834, 0x115846, 0x11584E,
                 0x115854, 0x11585A, 0x11586E, 0x115884, 0x11589E, 0x1158B4, 0x1158BA, 0x1158C4,
                 0x1158D4, 0x1158F0, 0x115914, 0x115930, 0x115966, 0x11599A, 0x1159C6, 0x1159D6,
                 0x1159FC, 0x115A12, 0x115A1C, 0x115A3E, 0x115A5A, 0x115A70, 0x115A84, 0x115A90,
                 0x115AB0, 0x115ABA, 0x115AC8, 0x115ACC, 0x115AE8, 0x115AF0, 0x115B0C, 0x115B10,
                 0x115B14, 0x115B18, 0x115B1C, 0x115B3A, 0x115B58, 0x115B7A, 0x115B80, 0x115B9C,
                 0x115BBA, 0x115BD6, 0x115BDC, 0x115BE2, 0x115BF0, 0x115C04, 0x115C08, 0x115C0C,
                 0x115C1A, 0x115C20, 0x115C36, 0x115C4C);

// flip_backgrounds(offset): D0 the picture's line-start instruction. It shows the picture at
// that offset in the spare area on plane B, through the plane-B table that is off screen.
ROUTINE(flip_backgrounds, 0x115CA4, 0x115D66) {
  BEGIN(flip_backgrounds)
    COUNT(4);
    cpu.d[0] = line_start(plane_b_buffer2.get() + entry_arg(0));
    if (world_lct_select.get() != 1) GOTO(0x115D08);
    COUNT(6);
    push_args({video_path.get(), lct_b0.get(), 0, 0, cpu.d[0]});
    CALL_ADDR(dc_write_lct_instr_start, 0x115CD8)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b_4.get(), kHeadLine, lct_b0.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x115CF8)
    COUNT(2);
    cpu.a[7] += 20;
    GOTO(0x115D40);
  LABEL(0x115D08)
    COUNT(6);
    push_args({video_path.get(), lct_b1.get(), 0, 0, cpu.d[0]});
    CALL_ADDR(dc_write_lct_instr_start, 0x115D1E)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b_4.get(), kHeadLine, lct_b1.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x115D3A)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x115D40)
    COUNT(4);
    world_lct_select.set(1 - world_lct_select.get());
    set_d0(world_lct_select.get());
    RTS();
  END
}
REGISTER_ROUTINE(flip_backgrounds, 0x115CD8, 0x115CF8, 0x115D08, 0x115D1E, 0x115D3A, 0x115D40);

// load_backgrounds(n): D7 the pictures' slot, D6 their list's size in sectors.
ROUTINE(load_backgrounds, 0x115D66, 0x115E86) {
  BEGIN(load_backgrounds)
    COUNT(2);
    movem_push(kD6D7);
    CALL_ADDR(abort_rtrs_start, 0x115D70)
    COUNT(4);
    {
      const uint32_t n = movem_arg(0, kD6D7);
      if (n == kEnding) {
        cpu.d[7] = kPicturesEnding;
        cpu.d[6] = kPicturesEndingSectors;
      } else if (n == 0) {
        cpu.d[7] = kPicturesIntro;
        cpu.d[6] = kPicturesIntroSectors;
      } else {
        cpu.d[7] = kPicturesOther;
        cpu.d[6] = stream::kListSectors;
      }
    }
    COUNT(11);
    play_ended_flag.set(0);
    play_error_flag.set(0);
    push_args({0, stream::kPcbSignal, 1, kPictureChannelMask, 0, rt_video_cil.get(), 0, rt_data_cil.get()});
    CALL_ADDR(set_pcb_start, 0x115DB6)
    COUNT(2);
    cpu.a[7] += stream::kPcbArgs;
    CALL_ADDR(zero_video_cil_start, 0x115DBE)
    COUNT(1);
    CALL_ADDR(zero_data_cil_start, 0x115DC4)
    COUNT(7);
    {
      const Record block{rt_pcb.get()};
      const bool video = movem_arg(0, kD6D7) == kPicturesVideo;
      const uint32_t list = video ? block.get(pcb::video_cil) : block.get(pcb::data_cil);
      write32(list + cil::entry(kChannel).offset, rt_pcl.at(0).get());
    }
    COUNT(11);
    push_args({rt_pcl.at(0).get(), 0, 0, 0, stream::kLoadSignal, 0, plane_b_buffer2.get(), cpu.d[6], 0, 0});
    CALL_ADDR(set_pcl_start, 0x115E00)
    COUNT(4);
    cpu.a[7] += stream::kPclArgs;
    cpu.d[0] = cpu.d[7] - 1;
    cpu.d[1] = kSlotSectors;
    CALL_ADDR(mul32_start, 0x115E12)
    COUNT(5);
    cpu.d[0] <<= kSectorShift;
    push_args({animation_path.get(), cpu.d[0], 0});
    CALL_ADDR(os9_seek_start, 0x115E24)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({animation_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x115E34)
    COUNT(3);
    cpu.a[7] += 8;
    // A play that cannot start sends no signal: record it as a failed play, so that the wait
    // ends and the sequence goes on with whatever the spare area holds.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
  LABEL(0x115E46)
    COUNT(2);
    if (play_ended_flag.get() != 0) GOTO(0x115E5A);
    COUNT(2);
    if (play_error_flag.get() == 0) BACK_EDGE(0x115E46);
  LABEL(0x115E5A)
    COUNT(2);
    movem_pop(kD6D7);
    RTS();
  END
}
REGISTER_ROUTINE(load_backgrounds, 0x115D70, 0x115DB6, 0x115DBE, 0x115DC4, 0x115E00, 0x115E12,
                 0x115E24, 0x115E34, 0x115E46, 0x115E5A);
