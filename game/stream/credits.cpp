// The credits: a tall picture streamed from the disc into a ring of three pages of plane B's
// memory while plane B scrolls up one line per field, with the stream's own soundtrack; then
// the notice screen for at most eight seconds.
//
// The scroll moves no picture data. A table of 960 line-start instructions (four runs of 240,
// over pages 0, 1, 2 and 0 again) lies at the start of plane_a_buffer1; every field 240 of
// them, from the window's first entry on, go into the plane-B line table that is not on screen,
// and the head table is joined to it.
#include "game/game_routines.h"
#include "game/stream/stream_steps.h"

namespace {
constexpr uint32_t kSlotSectors = 1500;
constexpr uint32_t kSlotNormal = 61;   // display_variant_flag 0
constexpr uint32_t kSlotVariant = 65;  // any other value
constexpr uint32_t kFirstSector = 41;  // the credits follow the notice in the slot
constexpr uint32_t kSectorShift = 11;
constexpr uint32_t kRecords = 18;
constexpr uint32_t kChannelMask = 3;   // channels 0 and 1
constexpr uint32_t kAudioMask = 1;     // the soundtrack on audio channel 0
constexpr uint32_t kChannel = 1;
constexpr uint32_t kCilEntries = 32;
constexpr uint32_t kPictureSectors = 1000;

constexpr uint32_t kLines = 240;
constexpr uint32_t kLineBytes = 384;
constexpr uint32_t kPage1 = 92960;   // 40 video sectors of 2,324 bytes a page
constexpr uint32_t kPage2 = 185920;
constexpr uint32_t kRunBytes = 4 * kLines;
constexpr uint32_t kWrapAt = 720;      // three pages of windows
constexpr uint32_t kRefillAt = 250;    // page 0 is off screen from this window on
constexpr uint32_t kPaletteBytes = 384;
constexpr uint32_t kPaletteAt = 4;

constexpr uint32_t kFiller = 0x10000000;
constexpr uint32_t kSignal = 0x60000000;
constexpr uint32_t kPlaneBInFront = 0xC2000001;
constexpr uint32_t kPlaneOrderEntry = 5;
constexpr uint32_t kSetupSignalLine = 406;
constexpr uint32_t kCreditsSignalLine = 20;
constexpr uint32_t kSignalColumn = 1;
constexpr uint32_t kHeadLine = 2;
constexpr uint32_t kPlaneB = 1;
constexpr uint32_t kButtons = 3;
constexpr uint32_t kFadeSteps = 64;    // v = 0, 2, ... 62
constexpr uint32_t kNoticePolls = 160;
constexpr uint32_t kTailPolls = 10;
constexpr uint32_t kSilence = 255;

// roll_credits' frame.
constexpr int32_t kS = -4, kLinesLeft = -8, kT = -12, kButtonsLocal = -16, kXLocal = -20, kYLocal = -24;

uint32_t line_start(uint32_t address) { return 0x40000000u | (address & 0xFFFFFFu); }
uint32_t table() { return plane_a_buffer1.get(); }

// dc_write_lct_block(video_path, lct, 0, 0, 240, 1, entries): one window of line starts.
uint32_t push_window(uint32_t lct, uint32_t entries) {
  return push_args({video_path.get(), lct, 0, 0, kLines, 1, entries});
}
// dc_lct_to_lct(video_path, lct_b_4, 2, lct, 0): plane B shows lct from the next field.
uint32_t push_show(uint32_t lct) { return push_args({video_path.get(), lct_b_4.get(), kHeadLine, lct, 0}); }
uint32_t push_pointer_read() {
  return push_args({video_path.get(), frame_address(kButtonsLocal), frame_address(kXLocal), frame_address(kYLocal)});
}
uint32_t other_table(uint32_t lct) { return lct == lct_b0.get() ? lct_b1.get() : lct_b0.get(); }
}  // namespace

// start_playing_credits(): D7 the index, then the slot.
ROUTINE(start_playing_credits, 0x1150A4, 0x1151EE) {
  BEGIN(start_playing_credits)
    COUNT(2);
    movem_push(kD7);
    CALL_ADDR(abort_rtrs_start, 0x1150AC)
    COUNT(9);
    push_args({0, stream::kPcbSignal, kRecords, kChannelMask, kAudioMask, rt_video_cil.get(), 0, rt_data_cil.get()});
    CALL_ADDR(set_pcb_start, 0x1150D0)
    COUNT(2);
    cpu.a[7] += stream::kPcbArgs;
    cpu.d[7] = 0;
  LABEL(0x1150D6)
    COUNT(5);
    write32(rt_video_cil.get() + cil::entry_size * cpu.d[7], 0);
    cpu.d[7] += 1;
    if (cpu.d[7] < kCilEntries) BACK_EDGE(0x1150D6);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x1150EA)
    COUNT(5);
    write32(rt_data_cil.get() + cil::entry_size * cpu.d[7], 0);
    cpu.d[7] += 1;
    if (cpu.d[7] < kCilEntries) BACK_EDGE(0x1150EA);
    COUNT(17);
    {
      // The pictures through list 0 on video channel 1, the palette through list 1 on data
      // channel 1.
      const Record block{rt_pcb.get()};
      write32(block.get(pcb::video_cil) + cil::entry(kChannel).offset, rt_pcl.at(0).get());
      write32(block.get(pcb::data_cil) + cil::entry(kChannel).offset, rt_pcl.at(1).get());
    }
    push_args({rt_pcl.at(0).get(), 0, 0, 0, 0, 0, plane_b_buffer.get(), kPictureSectors, 0, 0});
    CALL_ADDR(set_pcl_start, 0x115130)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    push_args({rt_pcl.at(1).get(), 0, 0, 0, 0, 0, data_record_area.get(), stream::kListSectors, 0, 0});
    CALL_ADDR(set_pcl_start, 0x11514C)
    COUNT(10);
    cpu.a[7] += stream::kPclArgs;
    play_ended_flag.set(0);
    play_trigger_flag.set(0);
    play_error_flag.set(0);
    cpu.d[7] = display_variant_flag.get() == 0 ? kSlotNormal : kSlotVariant;
    cpu.d[0] = cpu.d[7] - 1;
    cpu.d[1] = kSlotSectors;
    CALL_ADDR(mul32_start, 0x115176)
    COUNT(5);
    cpu.d[0] = (cpu.d[0] + kFirstSector) << kSectorShift;
    push_args({animation_path.get(), cpu.d[0], 0});
    CALL_ADDR(os9_seek_start, 0x115188)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({animation_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x115196)
    COUNT(3);
    cpu.a[7] += 8;
    // A play that cannot start sends no signal: record it as a failed play, so that the
    // credits' waits end. D0 stays the play's result.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(start_playing_credits, 0x1150AC, 0x1150D0, 0x1150D6, 0x1150EA, 0x115130, 0x11514C,
                 0x115176, 0x115188, 0x115196);

// roll_credits(): D7 the counter of each loop; the frame holds s, lines_left, t and what
// pt_status returns.
ROUTINE(roll_credits, 0x1151EE, 0x115634) {
  BEGIN(roll_credits)
    // Plane A's line signal moves from line 406 to line 20, and stays there.
    COUNT(9);
    link(6, kYLocal);
    movem_push(kD7);
    push_args({video_path.get(), lct_a0.get(), kSetupSignalLine, kSignalColumn, kFiller});
    CALL_ADDR(dc_write_lct_instr_start, 0x115210)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a1.get(), kSetupSignalLine, kSignalColumn, kFiller});
    CALL_ADDR(dc_write_lct_instr_start, 0x11522A)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a0.get(), kCreditsSignalLine, kSignalColumn, kSignal});
    CALL_ADDR(dc_write_lct_instr_start, 0x115244)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_a1.get(), kCreditsSignalLine, kSignalColumn, kSignal});
    CALL_ADDR(dc_write_lct_instr_start, 0x11525E)
    COUNT(6);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_a.get(), kPlaneOrderEntry, kPlaneBInFront});
    CALL_ADDR(dc_write_fct_instr_start, 0x115278)
    COUNT(3);
    cpu.a[7] += 16;
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x115286)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[7] = 0;
  LABEL(0x11528C)
    // Line d of the four runs: pages 0, 1, 2 and page 0 again.
    COUNT(16);
    cpu.a[0] = table() + 4 * cpu.d[7];
    cpu.d[0] = plane_b_buffer.get() + kLineBytes * cpu.d[7];
    write32(cpu.a[0], line_start(cpu.d[0]));
    write32(cpu.a[0] + kRunBytes, line_start(cpu.d[0] + kPage1));
    write32(cpu.a[0] + 2 * kRunBytes, line_start(cpu.d[0] + kPage2));
    write32(cpu.a[0] + 3 * kRunBytes, line_start(cpu.d[0]));
    cpu.d[7] += 1;
    if (cpu.d[7] < kLines) BACK_EDGE(0x11528C);
    COUNT(14);
    {
      const uint32_t first = line_start(plane_b_buffer.get() + kLineBytes);
      for (uint32_t r = 0; r < 4; ++r) write32(table() + r * kRunBytes, first);
    }
    push_window(lct_b0.get(), table());
    CALL_ADDR(dc_write_lct_block_start, 0x115302)
    COUNT(7);
    cpu.a[7] += 28;
    push_show(lct_b0.get());
    CALL_ADDR(dc_lct_to_lct_start, 0x11531E)
    COUNT(2);
    cpu.a[7] += 20;
    CALL(start_playing_credits, 0x115326)
  LABEL(0x11532A)
    // The end of the palette record. A failed play ends the wait as well.
    COUNT(4);
    if (play_ended_flag.get() == 0 && play_error_flag.get() == 0) BACK_EDGE(0x11532A);
    COUNT(2);
    play_ended_flag.set(0);
    cpu.d[7] = 0;
  LABEL(0x11533C)
    COUNT(7);
    current_palette.at(cpu.d[7]).set(read8(data_record_area.get() + kPaletteAt + cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] < kPaletteBytes) BACK_EDGE(0x11533C);
    COUNT(1);
    CALL_ADDR(convert_palette_start, 0x115350)
    COUNT(2);
    push_long(0);
    CALL_ADDR(sattenuation_start, 0x11535A)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(fade_up_plane_B_start, 0x115362)
  LABEL(0x115366)
    // The end of record 2 starts the scroll; a failed play ends this wait too.
    COUNT(4);
    if (play_ended_flag.get() == 0 && play_error_flag.get() == 0) BACK_EDGE(0x115366);
    COUNT(5);
    play_ended_flag.set(0);
    local(kLinesLeft).set(kLines);
    local(kS).set(0);
    local(kT).set(lct_b1.get());
  LABEL(0x115384)
    // One window per field while the stream runs.
    COUNT(5);
    if (int32_t(Record{rt_pcb.get()}.get(pcb::record_count)) <= 0) GOTO(0x115448);
    COUNT(2);
    if (play_error_flag.get() != 0) GOTO(0x115448);
    COUNT(4);
    if (Record{rt_pcb.get()}.get(pcb::record_count) == 1) {
      // The last record: the picture moves 239 more lines and stands.
      COUNT(1);
      local(kLinesLeft).set(local(kLinesLeft).get() - 1);
    }
    COUNT(2);
    if (int32_t(local(kLinesLeft).get()) <= 0) GOTO(0x1153F8);
    COUNT(9);
    {
      const uint32_t k = local(kS).get();
      local(kS).set(k + 1);
      push_window(local(kT).get(), table() + 4 * k);
    }
    CALL_ADDR(dc_write_lct_block_start, 0x1153CC)
    COUNT(7);
    cpu.a[7] += 28;
    push_show(local(kT).get());
    CALL_ADDR(dc_lct_to_lct_start, 0x1153E6)
    COUNT(6);
    cpu.a[7] += 20;
    local(kT).set(other_table(local(kT).get()));
  LABEL(0x1153F8)
    COUNT(3);
    if (local(kS).get() == kRefillAt) {
      // Page 0 is off screen: the next picture sectors fill the ring from page 0 again.
      COUNT(2);
      Record{rt_pcl.at(0).get()}.set(pcl::count, 0);
    }
    COUNT(3);
    if (local(kS).get() == kWrapAt) {
      COUNT(1);
      local(kS).set(0);
    }
    CALL_ADDR(wait_for_line_event_start, 0x115412)
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x11542A)
    COUNT(4);
    cpu.a[7] += 16;
    if ((local(kButtonsLocal).get() & kButtons) != 0) {
      // A button ends the loop at its next test; the stream ends at its next record end.
      COUNT(2);
      Record{rt_pcb.get()}.set(pcb::record_count, 0);
    }
    COUNT(1);
    BACK_EDGE(0x115384);
  LABEL(0x115448)
    // t names the table on screen again: fade it out with the sound.
    COUNT(4);
    local(kT).set(other_table(local(kT).get()));
    cpu.d[7] = 0;
  LABEL(0x115456)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x11545A)
    COUNT(4);
    push_long(4 * cpu.d[7]);
    CALL_ADDR(sattenuation_start, 0x11546A)
    COUNT(6);
    cpu.a[7] += 4;
    push_args({local(kT).get(), kPlaneB, 63 - cpu.d[7]});
    CALL_ADDR(set_icf_start, 0x115484)
    COUNT(4);
    cpu.a[7] += 12;
    cpu.d[7] += 2;
    if (cpu.d[7] < kFadeSteps) BACK_EDGE(0x115456);
    COUNT(4);
    push_args({local(kT).get(), kPlaneB, 0});
    CALL_ADDR(set_icf_start, 0x11549A)
    COUNT(3);
    cpu.a[7] += 12;
    push_long(kSilence);
    CALL_ADDR(sattenuation_start, 0x1154A6)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(wait_for_line_event_start, 0x1154AE)
    // The table on screen shows page 0 again, which the notice screen fills.
    COUNT(8);
    push_window(local(kT).get(), table());
    CALL_ADDR(dc_write_lct_block_start, 0x1154D0)
    COUNT(2);
    cpu.a[7] += 28;
    CALL_ADDR(load_piracy_start, 0x1154D8)
    COUNT(1);
    CALL_ADDR(fade_up_plane_B_start, 0x1154DE)
    COUNT(3);
    local(kButtonsLocal).set(0);
    cpu.d[7] = 0;
  LABEL(0x1154EA)
    // The notice: at most 160 polls, three fields apart.
    COUNT(3);
    if (cpu.d[7] >= kNoticePolls) GOTO(0x115540);
    COUNT(4);
    cpu.d[7] += 1;
    if ((local(kButtonsLocal).get() & kButtons) != 0) GOTO(0x115540);
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x115512)
    COUNT(2);
    cpu.a[7] += 16;
    CALL_ADDR(wait_for_line_event_start, 0x11551A)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x11551E)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x115522)
    COUNT(1);
    BACK_EDGE(0x1154EA);
  LABEL(0x115540)
    COUNT(1);
    CALL_ADDR(fade_out_plane_B_start, 0x115546)
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11554A)
    // 30 more fields; the buttons read here are not used.
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x115562)
    COUNT(2);
    cpu.a[7] += 16;
    CALL_ADDR(wait_for_line_event_start, 0x115568)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x11556C)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x115570)
    COUNT(3);
    cpu.d[7] += 1;
    if (cpu.d[7] < kTailPolls) BACK_EDGE(0x11554A);
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(roll_credits, 0x115210, 0x11522A, 0x115244, 0x11525E, 0x115278, 0x115286, 0x11528C,
                 0x115302, 0x11531E, 0x115326, 0x11532A, 0x11533C, 0x115350, 0x11535A, 0x115362, 0x115366,
                 0x115384, 0x1153CC, 0x1153E6, 0x1153F8, 0x115412, 0x11542A, 0x115448, 0x115456,
                 0x11545A, 0x11546A, 0x115484, 0x11549A, 0x1154A6, 0x1154AE, 0x1154D0, 0x1154D8,
                 0x1154DE, 0x1154EA, 0x115512, 0x11551A, 0x11551E, 0x115522, 0x115540, 0x115546,
                 0x11554A, 0x115562, 0x115568, 0x11556C, 0x115570);
