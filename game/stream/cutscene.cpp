// The cut-scene player: one 1,500-sector slot of the animation file played in real time, its
// sound straight to the audio output and its pictures through the ring of three lists into
// plane A, each shown by rewriting the line-start address of the plane-A table that is off
// screen and switching tables. A pointer button ends it early; afterwards plane A is put back
// into its normal coding and colours, and a failed play shows the clean-disc sign.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/stream/frame_ring.h"

using namespace frame_ring;

namespace {
constexpr uint32_t kSlotBytes = 1500 * 2048;  // one slot of the animation file
constexpr uint32_t kLanternScene = 25;        // the scene after which the lantern burns down
constexpr uint32_t kFull = 63;
constexpr uint32_t kSilent = 255;
constexpr uint32_t kLowColours = 13, kHighColours = 78, kBlockColours = 64;
constexpr uint32_t kLowBlock = 4, kHighBlock = 264;  // in a clut_record

// The frame: the list whose picture comes next, the result, whether a picture has been
// shown, and the three longs pt_status fills.
constexpr int32_t kFrameIndex = -4, kSkipped = -8, kShown = -12;
constexpr int32_t kButtonsLocal = -16, kXLocal = -20, kYLocal = -24;
constexpr int32_t kFrameSize = -24;

uint32_t scene() { return frame_arg(0); }
uint32_t buttons() { return local(kButtonsLocal).get(); }
uint32_t push_pointer_read() {
  return push_args({video_path.get(), frame_address(kButtonsLocal), frame_address(kXLocal),
                    frame_address(kYLocal)});
}
uint32_t push_colour_block(uint32_t first, uint32_t buffer) {
  return push_args({video_path.get(), fct_a.get(), first, kBlockColours, buffer});
}
// Ring list i: signal 504 when full, 7 sectors at its buffer, the error record in D0.
uint32_t push_ring_list(uint32_t i) {
  return push_args({rt_pcl.at(i).get(), 0, 0, 0, kFrameSignal, next_list(i), frame_buffer(i),
                    kFrameSectors, cpu.d[0], 0});
}
}  // namespace

// play_animation(n): the slot number in the frame's argument; no registers kept across calls.
ROUTINE(play_animation, 0x11485E, 0x114C4C) {
  BEGIN(play_animation)
    COUNT(3);
    link(6, kFrameSize);
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x11486C)
    COUNT(3);
    cpu.a[7] += 4;
    if (tested(place_active.get()) == 0) GOTO(0x11487C);
    // On a playfield plane B shows the place's own picture colours while the scene plays.
    COUNT(1);
    CALL_ADDR(convert_palette_start, 0x11487A)
  LABEL(0x11487C)
    // The music stops before the scene's play is set up.
    COUNT(1);
    CALL_ADDR(abort_rtrs_start, 0x114880)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x114884)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x114888)
    COUNT(4);
    push_args({lct_a0.get(), 0, kFull});
    CALL_ADDR(set_icf_start, 0x114898)
    COUNT(5);
    cpu.a[7] += 12;
    push_args({lct_a1.get(), 0, kFull});
    CALL_ADDR(set_icf_start, 0x1148AA)
    // One record of channels 0 and 1, the sound of channel 0 to the output, the pictures
    // through the data list.
    COUNT(10);
    cpu.a[7] += 12;
    push_args({0, stream::kPcbSignal, 1, 3, 1, 0, 0, rt_data_cil.get()});
    CALL_ADDR(set_pcb_start, 0x1148CC)
    COUNT(2);
    cpu.a[7] += 32;
    CALL_ADDR(zero_data_cil_start, 0x1148D4)
    COUNT(6);
    cpu.a[0] = Record{rt_pcb.get()}.get(pcb::data_cil);
    Record{cpu.a[0]}.set(cil::entry(kPictureChannel), rt_pcl.at(0).get());
    push_args({0, 0});
    CALL_ADDR(init_error_buffer_start, 0x1148EA)
    COUNT(12);
    cpu.a[7] += 8;
    push_ring_list(0);
    CALL_ADDR(set_pcl_start, 0x114916)
    COUNT(4);
    cpu.a[7] += 40;
    push_args({1, 0});
    CALL_ADDR(init_error_buffer_start, 0x114926)
    COUNT(12);
    cpu.a[7] += 8;
    push_ring_list(1);
    CALL_ADDR(set_pcl_start, 0x11495A)
    COUNT(4);
    cpu.a[7] += 40;
    push_args({2, 0});
    CALL_ADDR(init_error_buffer_start, 0x11496A)
    COUNT(12);
    cpu.a[7] += 8;
    push_ring_list(2);
    CALL_ADDR(set_pcl_start, 0x11499E)
    // With the selector at 1 the flip puts lct_a0 on screen and leaves the selector at 0.
    COUNT(8);
    cpu.a[7] += 40;
    play_ended_flag.set(0);
    play_trigger_flag.set(0);
    play_error_flag.set(0);
    anim_frame_flag.set(0);
    anim_a_selector.set(1);
    CALL_ADDR(animation_flip_A_start, 0x1149BE)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1149C2)
    COUNT(4);
    cpu.d[0] = scene() - 1;
    cpu.d[1] = kSlotBytes;
    CALL_ADDR(mul32_start, 0x1149D4)
    COUNT(4);
    push_args({animation_path.get(), cpu.d[0], 0});
    CALL_ADDR(os9_seek_start, 0x1149E2)
    // A button still down from before must be let go before the scene starts.
    COUNT(2);
    cpu.a[7] += 12;
    CALL_ADDR(debounce_trig_start, 0x1149EA)
    COUNT(4);
    push_long(plane_a_buffer0.get() + 32);
    CALL_ADDR(clear_wide_buffer_start, 0x1149FA)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(plane_a_buffer1.get());
    CALL_ADDR(clear_wide_buffer_start, 0x114A06)
    COUNT(7);
    cpu.a[7] += 4;
    push_colour_block(kLowColours, clut_block_a.address() + kLowBlock);
    CALL_ADDR(dc_write_fct_block_start, 0x114A22)
    COUNT(7);
    cpu.a[7] += 20;
    push_colour_block(kHighColours, clut_block_a.address() + kHighBlock);
    CALL_ADDR(dc_write_fct_block_start, 0x114A3E)
    COUNT(2);
    cpu.a[7] += 20;
    CALL_ADDR(set_fctA_rl7_start, 0x114A46)
    COUNT(2);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x114A4E)
    COUNT(4);
    cpu.a[7] += 4;
    push_args({animation_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x114A5C)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] != stream::kFailed) GOTO(0x114A6E);
    COUNT(3);
    stream::flag_failed_start();
  LABEL(0x114A6E)
    COUNT(4);
    local(kButtonsLocal).set(0);
    local(kFrameIndex).set(0);
    local(kSkipped).set(0);
    local(kShown).set(0);
  // The frame loop: one picture for each time the frame flag is found set.
  LABEL(0x114A7A)
    COUNT(2);
    if (tested(play_ended_flag.get()) != 0) GOTO(0x114B0C);
    COUNT(2);
    if (tested(anim_frame_flag.get()) != 0) GOTO(0x114AAA);
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x114A9A)
    COUNT(4);
    cpu.a[7] += 16;
    if ((buttons() & kButtons) == 0) BACK_EDGE(0x114A7A);
    COUNT(2);
    local(kSkipped).set(1);
    GOTO(0x114B0C);
  LABEL(0x114AAA)
    // The picture of list f goes into the table that is off screen.
    COUNT(7);
    cpu.d[0] = line_start(frame_buffer(local(kFrameIndex).get()));
    if (tested(anim_a_selector.get()) != 0) GOTO(0x114AC6);
    COUNT(5);
    push_args({video_path.get(), lct_a1.get(), 0, 0, cpu.d[0]});
    CALL_ADDR(dc_write_lct_instr_start, 0x114AC2)
    COUNT(2);
    cpu.a[7] += 20;
    GOTO(0x114AD8);
  LABEL(0x114AC6)
    COUNT(5);
    push_args({video_path.get(), lct_a0.get(), 0, 0, cpu.d[0]});
    CALL_ADDR(dc_write_lct_instr_start, 0x114AD4)
    COUNT(1);
    cpu.a[7] += 20;
  LABEL(0x114AD8)
    // The list takes the stream again only once its picture is on screen.
    COUNT(10);
    rearm(local(kFrameIndex).get());
    local(kFrameIndex).set(local(kFrameIndex).get() + 1);
    if (int32_t(local(kFrameIndex).get()) > 2) local(kFrameIndex).set(0);
    CALL_ADDR(animation_flip_A_start, 0x114AF6)
    COUNT(2);
    anim_frame_flag.set(0);
    CALL_ADDR(wait_for_line_event_start, 0x114AFE)
    COUNT(2);
    if (tested(local(kShown).get()) != 0) BACK_EDGE(0x114A7A);
    COUNT(1);
    CALL_ADDR(plane_A_over_B_start, 0x114B06)
    COUNT(2);
    local(kShown).set(1);
    BACK_EDGE(0x114A7A);
  LABEL(0x114B0C)
    // Ended, failed or skipped: silence, stop, and let a skipping button go.
    COUNT(2);
    push_long(kSilent);
    CALL_ADDR(attenuation_start, 0x114B16)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(animation_path.get());
    CALL_ADDR(cdfm_abort_start, 0x114B22)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x114B24)
    COUNT(3);
    if ((buttons() & kButtons) == 0) GOTO(0x114B44);
    COUNT(5);
    push_pointer_read();
    CALL_ADDR(pt_status_start, 0x114B3E)
    COUNT(2);
    cpu.a[7] += 16;
    BACK_EDGE(0x114B24);
  LABEL(0x114B44)
    COUNT(5);
    play_ended_flag.set(1);
    if (scene() != kLanternScene || tested(place_active.get()) == 0) GOTO(0x114B66);
    COUNT(1);
    CALL_ADDR(dim_lantern_start, 0x114B60)
    COUNT(1);
    CALL_ADDR(lantern_brightness_start, 0x114B64)
  LABEL(0x114B66)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x114B6A)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x114B6E)
    COUNT(4);
    push_long(plane_a_buffer0.get() + 32);
    CALL_ADDR(clear_wide_buffer_start, 0x114B7E)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(plane_a_buffer1.get());
    CALL_ADDR(clear_wide_buffer_start, 0x114B8A)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(wait_for_line_event_start, 0x114B8E)
    // Plane A back to colour lookup with the game's colours.
    COUNT(1);
    CALL_ADDR(set_fctA_clut7_start, 0x114B92)
    COUNT(8);
    push_colour_block(kLowColours, palette_instructions.get() + kLowBlock);
    CALL_ADDR(dc_write_fct_block_start, 0x114BB0)
    COUNT(8);
    cpu.a[7] += 20;
    push_colour_block(kHighColours, palette_instructions.get() + kHighBlock);
    CALL_ADDR(dc_write_fct_block_start, 0x114BCE)
    COUNT(2);
    cpu.a[7] += 20;
    CALL_ADDR(wait_for_line_event_start, 0x114BD4)
    COUNT(4);
    if (tested(play_error_flag.get()) == 0 || tested(local(kSkipped).get()) != 0) GOTO(0x114C0A);
    COUNT(1);
    CALL_ADDR(clean_disc_start, 0x114BEA)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x114BEE)
    COUNT(2);
    push_long(plane_a_buffer1.get());
    CALL_ADDR(clear_wide_buffer_start, 0x114BFA)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x114C0A)
    COUNT(2);
    if (tested(place_active.get()) == 0) GOTO(0x114C1A);
    COUNT(1);
    CALL_ADDR(plane_A_over_B_start, 0x114C18)
  LABEL(0x114C1A)
    COUNT(2);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x114C24)
    COUNT(4);
    cpu.a[7] += 4;
    set_d0(local(kSkipped).get());
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(play_animation, 0x11486C, 0x11487A, 0x11487C, 0x114880, 0x114884, 0x114888,
                 0x114898, 0x1148AA, 0x1148CC, 0x1148D4, 0x1148EA, 0x114916, 0x114926, 0x11495A,
                 0x11496A, 0x11499E, 0x1149BE, 0x1149C2, 0x1149D4, 0x1149E2, 0x1149EA, 0x1149FA,
                 0x114A06, 0x114A22, 0x114A3E, 0x114A46, 0x114A4E, 0x114A5C, 0x114A6E, 0x114A7A,
                 0x114A9A, 0x114AAA, 0x114AC2, 0x114AC6, 0x114AD4, 0x114AD8, 0x114AF6, 0x114AFE,
                 0x114B06, 0x114B0C, 0x114B16, 0x114B22, 0x114B24, 0x114B3E, 0x114B44, 0x114B60,
                 0x114B64, 0x114B66, 0x114B6A, 0x114B6E, 0x114B7E, 0x114B8A, 0x114B8E, 0x114B92,
                 0x114BB0, 0x114BCE, 0x114BD4, 0x114BEA, 0x114BEE, 0x114BFA, 0x114C0A, 0x114C18,
                 0x114C1A, 0x114C24);
