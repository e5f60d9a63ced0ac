// The title: two slots of the animation file. The first play loads two plane-B palettes and
// pictures, the animation's palette and a closing plane-A picture in one record; the second
// plays four records of sound with a picture animation in the second, while the title fades
// the first plane-B picture in and out, shows the animation on plane A, crossfades to the
// second plane-B picture, then to the closing picture, holds it and fades it out. Either
// pointer button skips to the closing steps, which every path runs.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/stream/frame_ring.h"

using namespace frame_ring;

namespace {
constexpr uint32_t kPicturesOffset = 87000 * 2048;    // slot 59
constexpr uint32_t kAnimationOffset = 88500 * 2048;   // slot 60
constexpr uint32_t kLoadSectors = 255;
constexpr uint32_t kTitleFull = 53;  // the title's full contribution
constexpr uint32_t kFull = 63;
constexpr uint32_t kHoldFields = 120;
constexpr uint32_t kPlaneA = 0, kPlaneB = 1;
constexpr uint32_t kRingBytes = kLists * kFrameBytes;
constexpr uint32_t kSecondPictureB = 6972;   // into plane B's picture data
constexpr uint32_t kSecondPaletteB = 2052;   // 4 bytes into the second sector
constexpr uint32_t kClosingPicture = 2048;   // after its palette's sector
constexpr uint32_t kPaletteStart = 4;
constexpr uint32_t kHeadJoinLine = 2;
constexpr uint32_t kTransparencyEntry = 1, kParametersEntry = 6;
constexpr uint32_t kCrossfadeTransparency = 0xC1000808;
constexpr uint32_t kClosingTransparency = 0xC1800801;
constexpr uint32_t kColourLookup = 0x78000400;

// The frame: the skip result, the ring index, whether plane A has come in front, and the
// counter of the fades and the hold.
constexpr int32_t kSkip = -4, kRing = -8, kShown = -12, kFade = -16;
constexpr int32_t kFrameSize = -16;

uint32_t fade() { return local(kFade).get(); }
uint32_t push_icf(uint32_t lct, uint32_t plane, uint32_t factor) {
  return push_args({lct, plane, factor});
}
// Slot 59's lists: one record, signal 0, no next list, 255 sectors.
uint32_t push_load_list(uint32_t i, uint32_t buffer) {
  return push_args({rt_pcl.at(i).get(), 0, 0, 0, 0, 0, buffer, kLoadSectors, 0, 0});
}
// Slot 60's ring, without error records.
uint32_t push_ring_list(uint32_t i) {
  return push_args({rt_pcl.at(i).get(), 0, 0, 0, kFrameSignal, next_list(i), frame_buffer(i),
                    kFrameSectors, 0, 0});
}
uint32_t push_line_start(uint32_t lct, uint32_t picture) {
  return push_args({video_path.get(), lct, 0, 0, line_start(picture)});
}
// Ends a wait on the ended flag; a play that has failed ends the title's later waits as well.
bool play_over() { return play_ended_flag.get() != 0 || play_error_flag.get() != 0; }
}  // namespace

// play_title(): no registers kept across calls; the frame holds the title's state.
ROUTINE(play_title, 0x115ECC, 0x11656E) {
  BEGIN(play_title)
    // The music stops before the pictures load.
    COUNT(3);
    link(6, kFrameSize);
    local(kSkip).set(0);
    CALL_ADDR(abort_rtrs_start, 0x115ED6)
    COUNT(10);
    push_args({0, stream::kPcbSignal, 1, 7, 0, rt_video_cil.get(), 0, rt_data_cil.get()});
    CALL_ADDR(set_pcb_start, 0x115EF4)
    COUNT(2);
    cpu.a[7] += 32;
    CALL_ADDR(zero_data_cil_start, 0x115EFA)
    COUNT(1);
    CALL_ADDR(zero_video_cil_start, 0x115EFE)
    // Channels 0 to 2: palettes and picture data by kind.
    COUNT(12);
    cpu.a[0] = Record{rt_pcb.get()}.get(pcb::video_cil);
    cpu.a[1] = Record{rt_pcb.get()}.get(pcb::data_cil);
    Record{cpu.a[1]}.set(cil::entry(0), rt_pcl.at(0).get());
    Record{cpu.a[0]}.set(cil::entry(0), rt_pcl.at(1).get());
    Record{cpu.a[1]}.set(cil::entry(1), rt_pcl.at(2).get());
    Record{cpu.a[0]}.set(cil::entry(1), rt_pcl.at(3).get());
    Record{cpu.a[1]}.set(cil::entry(2), rt_pcl.at(4).get());
    push_load_list(0, plane_b_buffer1.get());
    CALL_ADDR(set_pcl_start, 0x115F24)
    COUNT(12);
    cpu.a[7] += 40;
    push_load_list(1, plane_b_buffer.get());
    CALL_ADDR(set_pcl_start, 0x115F4A)
    COUNT(12);
    cpu.a[7] += 40;
    push_load_list(2, plane_a_buffer1.get());
    CALL_ADDR(set_pcl_start, 0x115F70)
    COUNT(13);
    cpu.a[7] += 40;
    push_load_list(3, plane_a_buffer1.get() + kClosingPicture);
    CALL_ADDR(set_pcl_start, 0x115F98)
    COUNT(12);
    cpu.a[7] += 40;
    push_load_list(4, plane_b_buffer2.get());
    CALL_ADDR(set_pcl_start, 0x115FBE)
    COUNT(7);
    cpu.a[7] += 40;
    play_ended_flag.set(0);
    play_error_flag.set(0);
    push_args({animation_path.get(), kPicturesOffset, 0});
    CALL_ADDR(os9_seek_start, 0x115FD4)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({animation_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x115FE0)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != stream::kFailed) GOTO(0x115FF2);
    COUNT(3);
    stream::flag_failed_start();
  LABEL(0x115FF2)
    COUNT(2);
    if (tested(play_ended_flag.get()) == 0) BACK_EDGE(0x115FF2);
    // The animation's colours on plane A, the first picture's on plane B.
    COUNT(5);
    push_args({fct_a.get(), plane_b_buffer2.get(), clut_block_a.address()});
    CALL_ADDR(install_palette_start, 0x116008)
    COUNT(6);
    cpu.a[7] += 12;
    push_args({fct_b.get(), plane_b_buffer1.get() + kPaletteStart, clut_block_b.address()});
    CALL_ADDR(install_palette_start, 0x11601A)
    COUNT(2);
    cpu.a[7] += 12;
    CALL_ADDR(set_fctA_rl7_start, 0x116020)
    COUNT(1);
    CALL_ADDR(set_fctB_rl7_start, 0x116024)
    COUNT(7);
    push_line_start(lct_b0.get(), plane_b_buffer.get());
    CALL_ADDR(dc_write_lct_instr_start, 0x11603A)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b_4.get(), kHeadJoinLine, lct_b0.get(), 0});
    CALL_ADDR(dc_lct_to_lct_start, 0x116050)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(0);
    CALL_ADDR(attenuation_start, 0x11605A)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(plane_B_over_A_start, 0x116060)
    // Four records: the sound of channel 0 to the output, the pictures through the ring.
    COUNT(9);
    push_args({0, stream::kPcbSignal, 4, 3, 1, 0, 0, rt_data_cil.get()});
    CALL_ADDR(set_pcb_start, 0x11607C)
    COUNT(2);
    cpu.a[7] += 32;
    CALL_ADDR(zero_data_cil_start, 0x116082)
    COUNT(15);
    cpu.a[0] = Record{rt_pcb.get()}.get(pcb::data_cil);
    Record{cpu.a[0]}.set(cil::entry(kPictureChannel), rt_pcl.at(0).get());
    push_ring_list(0);
    CALL_ADDR(set_pcl_start, 0x1160B0)
    COUNT(13);
    cpu.a[7] += 40;
    push_ring_list(1);
    CALL_ADDR(set_pcl_start, 0x1160D8)
    COUNT(12);
    cpu.a[7] += 40;
    push_ring_list(2);
    CALL_ADDR(set_pcl_start, 0x1160FE)
    COUNT(5);
    cpu.a[7] += 40;
    push_icf(lct_a0.get(), kPlaneA, kTitleFull);
    CALL_ADDR(set_icf_start, 0x11610E)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, kTitleFull);
    CALL_ADDR(set_icf_start, 0x11611E)
    // With the selector at 1 the flip puts lct_a0 on screen and leaves the selector at 0.
    COUNT(7);
    cpu.a[7] += 12;
    play_ended_flag.set(0);
    play_trigger_flag.set(0);
    play_error_flag.set(0);
    anim_frame_flag.set(0);
    anim_a_selector.set(1);
    CALL_ADDR(animation_flip_A_start, 0x116134)
    COUNT(4);
    push_args({animation_path.get(), kAnimationOffset, 0});
    CALL_ADDR(os9_seek_start, 0x116140)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({plane_a_buffer0.get(), 0, kRingBytes});
    CALL_ADDR(lib_memset_start, 0x116150)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({animation_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x11615C)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != stream::kFailed) GOTO(0x11616E);
    COUNT(3);
    stream::flag_failed_start();
  LABEL(0x11616E)
    // The first picture: plane B fades in, one step a field.
    COUNT(1);
    local(kFade).set(0);
  LABEL(0x116172)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x116176)
    COUNT(4);
    push_icf(lct_b0.get(), kPlaneB, fade());
    CALL_ADDR(set_icf_start, 0x116182)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, fade());
    CALL_ADDR(set_icf_start, 0x116192)
    COUNT(5);
    cpu.a[7] += 12;
    local(kFade).set(fade() + 1);
    if (int32_t(fade()) <= int32_t(kTitleFull)) BACK_EDGE(0x116172);
  LABEL(0x1161A2)
    COUNT(2);
    if (tested(play_ended_flag.get()) != 0) GOTO(0x1161B2);
    COUNT(1);
    CALL_ADDR(check_buttons_start, 0x1161AC)
    COUNT(2);
    local(kSkip).set(cpu.d[0]);
    if (tested(cpu.d[0]) == 0) BACK_EDGE(0x1161A2);
  LABEL(0x1161B2)
    // Plane B fades out, after a skip as well.
    COUNT(2);
    play_ended_flag.set(0);
    local(kFade).set(kTitleFull);
  LABEL(0x1161B8)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1161BC)
    COUNT(4);
    push_icf(lct_b0.get(), kPlaneB, fade());
    CALL_ADDR(set_icf_start, 0x1161C8)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, fade());
    CALL_ADDR(set_icf_start, 0x1161D8)
    COUNT(5);
    cpu.a[7] += 12;
    local(kFade).set(fade() - 1);
    if (int32_t(fade()) >= 0) BACK_EDGE(0x1161B8);
    COUNT(2);
    if (tested(local(kSkip).get()) != 0) GOTO(0x11642A);
    COUNT(2);
    local(kRing).set(0);
    local(kShown).set(0);
  // The animation: one picture for each time the frame flag is found set.
  LABEL(0x1161F4)
    COUNT(4);
    if (play_over()) GOTO(0x11628C);
    COUNT(2);
    if (tested(anim_frame_flag.get()) == 0) GOTO(0x11627A);
    COUNT(7);
    cpu.d[0] = line_start(frame_buffer(local(kRing).get()));
    if (tested(anim_a_selector.get()) != 0) GOTO(0x116232);
    COUNT(5);
    push_args({video_path.get(), lct_a1.get(), 0, 0, cpu.d[0]});
    CALL_ADDR(dc_write_lct_instr_start, 0x11622C)
    COUNT(2);
    cpu.a[7] += 20;
    GOTO(0x116246);
  LABEL(0x116232)
    COUNT(5);
    push_args({video_path.get(), lct_a0.get(), 0, 0, cpu.d[0]});
    CALL_ADDR(dc_write_lct_instr_start, 0x116242)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x116246)
    // The list takes the stream again only once its picture is on screen.
    COUNT(10);
    rearm(local(kRing).get());
    local(kRing).set(local(kRing).get() + 1);
    if (int32_t(local(kRing).get()) > 2) local(kRing).set(0);
    CALL_ADDR(animation_flip_A_start, 0x116264)
    COUNT(2);
    anim_frame_flag.set(0);
    CALL_ADDR(wait_for_line_event_start, 0x11626A)
    COUNT(2);
    if (tested(local(kShown).get()) != 0) BACK_EDGE(0x1161F4);
    COUNT(1);
    CALL_ADDR(plane_A_over_B_start, 0x116274)
    COUNT(2);
    local(kShown).set(1);
    BACK_EDGE(0x1161F4);
  LABEL(0x11627A)
    COUNT(1);
    CALL_ADDR(check_buttons_start, 0x11627E)
    COUNT(2);
    local(kSkip).set(cpu.d[0]);
    if (tested(cpu.d[0]) == 0) BACK_EDGE(0x1161F4);
    COUNT(1);
    CALL_ADDR(fade_out_plane_A_start, 0x116288)
    COUNT(1);
    GOTO(0x11642A);
  LABEL(0x11628C)
    // The second plane-B picture, crossfaded in over the animation's last picture.
    COUNT(8);
    push_line_start(lct_b0.get(), plane_b_buffer.get() + kSecondPictureB);
    CALL_ADDR(dc_write_lct_instr_start, 0x1162A4)
    COUNT(6);
    cpu.a[7] += 20;
    push_args({fct_b.get(), plane_b_buffer1.get() + kSecondPaletteB, clut_block_b.address()});
    CALL_ADDR(install_palette_start, 0x1162B6)
    COUNT(6);
    cpu.a[7] += 12;
    push_args({video_path.get(), fct_a.get(), kTransparencyEntry, kCrossfadeTransparency});
    CALL_ADDR(dc_write_fct_instr_start, 0x1162C8)
    COUNT(2);
    cpu.a[7] += 16;
    local(kFade).set(0);
  LABEL(0x1162CE)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1162D2)
    COUNT(5);
    push_icf(lct_a0.get(), kPlaneA, kTitleFull - fade());
    CALL_ADDR(set_icf_start, 0x1162E2)
    COUNT(6);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, kTitleFull - fade());
    CALL_ADDR(set_icf_start, 0x1162F4)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b0.get(), kPlaneB, fade());
    CALL_ADDR(set_icf_start, 0x116304)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, fade());
    CALL_ADDR(set_icf_start, 0x116314)
    COUNT(5);
    cpu.a[7] += 12;
    local(kFade).set(fade() + 1);
    if (int32_t(fade()) <= int32_t(kTitleFull)) BACK_EDGE(0x1162CE);
    // The closing picture goes into both plane-A tables while plane A is dark.
    COUNT(6);
    push_args({fct_a.get(), plane_a_buffer1.get() + kPaletteStart, clut_block_a.address()});
    CALL_ADDR(install_palette_start, 0x116336)
    COUNT(8);
    cpu.a[7] += 12;
    push_line_start(lct_a0.get(), plane_a_buffer1.get() + kClosingPicture);
    CALL_ADDR(dc_write_lct_instr_start, 0x11634E)
    COUNT(8);
    cpu.a[7] += 20;
    push_line_start(lct_a1.get(), plane_a_buffer1.get() + kClosingPicture);
    CALL_ADDR(dc_write_lct_instr_start, 0x116366)
    COUNT(2);
    cpu.a[7] += 20;
    play_ended_flag.set(0);
  LABEL(0x11636C)
    COUNT(4);
    if (play_over()) GOTO(0x11638A);
    COUNT(1);
    CALL_ADDR(check_buttons_start, 0x11637C)
    COUNT(2);
    local(kSkip).set(cpu.d[0]);
    if (tested(cpu.d[0]) == 0) BACK_EDGE(0x11636C);
    COUNT(1);
    CALL_ADDR(fade_out_plane_B_start, 0x116386)
    COUNT(1);
    GOTO(0x11642A);
  LABEL(0x11638A)
    COUNT(1);
    local(kFade).set(0);
  LABEL(0x11638E)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x116392)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, fade());
    CALL_ADDR(set_icf_start, 0x11639E)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, fade());
    CALL_ADDR(set_icf_start, 0x1163AE)
    COUNT(6);
    cpu.a[7] += 12;
    push_icf(lct_b0.get(), kPlaneB, kTitleFull - fade());
    CALL_ADDR(set_icf_start, 0x1163C0)
    COUNT(6);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, kTitleFull - fade());
    CALL_ADDR(set_icf_start, 0x1163D2)
    COUNT(5);
    cpu.a[7] += 12;
    local(kFade).set(fade() + 1);
    if (int32_t(fade()) <= int32_t(kTitleFull)) BACK_EDGE(0x11638E);
    COUNT(1);
    local(kFade).set(0);
  LABEL(0x1163E4)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1163E8)
    COUNT(3);
    local(kFade).set(fade() + 1);
    if (int32_t(fade()) < int32_t(kHoldFields)) BACK_EDGE(0x1163E4);
    COUNT(1);
    local(kFade).set(0);
  LABEL(0x1163F4)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1163F8)
    COUNT(5);
    push_icf(lct_a0.get(), kPlaneA, kTitleFull - fade());
    CALL_ADDR(set_icf_start, 0x116408)
    COUNT(6);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, kTitleFull - fade());
    CALL_ADDR(set_icf_start, 0x11641A)
    COUNT(5);
    cpu.a[7] += 12;
    local(kFade).set(fade() + 1);
    if (int32_t(fade()) <= int32_t(kTitleFull)) BACK_EDGE(0x1163F4);
  LABEL(0x11642A)
    // Every path: plane A back to colour lookup at full contribution, behind plane B.
    COUNT(5);
    push_args({video_path.get(), fct_a.get(), kTransparencyEntry, kClosingTransparency});
    CALL_ADDR(dc_write_fct_instr_start, 0x11643A)
    COUNT(2);
    cpu.a[7] += 16;
    CALL_ADDR(set_fctA_clut7_start, 0x116440)
    COUNT(5);
    push_args({video_path.get(), fct_b.get(), kParametersEntry, kColourLookup});
    CALL_ADDR(dc_write_fct_instr_start, 0x116450)
    COUNT(2);
    cpu.a[7] += 16;
    CALL_ADDR(wait_for_line_event_start, 0x116456)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x11645A)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x11645E)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, kFull);
    CALL_ADDR(set_icf_start, 0x11646A)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, kFull);
    CALL_ADDR(set_icf_start, 0x11647A)
    COUNT(3);
    cpu.a[7] += 12;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(play_title, 0x115ED6, 0x115EF4, 0x115EFA, 0x115EFE, 0x115F24, 0x115F4A, 0x115F70,
                 0x115F98, 0x115FBE, 0x115FD4, 0x115FE0, 0x115FF2, 0x116008, 0x11601A, 0x116020,
                 0x116024, 0x11603A, 0x116050, 0x11605A, 0x116060, 0x11607C, 0x116082, 0x1160B0,
                 0x1160D8, 0x1160FE, 0x11610E, 0x11611E, 0x116134, 0x116140, 0x116150, 0x11615C,
                 0x11616E, 0x116172, 0x116176, 0x116182, 0x116192, 0x1161A2, 0x1161AC, 0x1161B2,
                 0x1161B8, 0x1161BC, 0x1161C8, 0x1161D8, 0x1161F4, 0x11622C, 0x116232, 0x116242,
                 0x116246, 0x116264, 0x11626A, 0x116274, 0x11627A, 0x11627E, 0x116288, 0x11628C,
                 0x1162A4, 0x1162B6, 0x1162C8, 0x1162CE, 0x1162D2, 0x1162E2, 0x1162F4, 0x116304,
                 0x116314, 0x116336, 0x11634E, 0x116366, 0x11636C, 0x11637C, 0x116386, 0x11638A,
                 0x11638E, 0x116392, 0x11639E, 0x1163AE, 0x1163C0, 0x1163D2, 0x1163E4, 0x1163E8,
                 0x1163F4, 0x1163F8, 0x116408, 0x11641A, 0x11642A, 0x11643A, 0x116440, 0x116450,
                 0x116456, 0x11645A, 0x11645E, 0x11646A, 0x11647A);
