// The world map's two series of cut-scenes, the ending that starts a new game, and quitting.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kListScenes = 22;   // entries of animation_list
constexpr uint32_t kLastCounter = 49;  // play_all_animations plays counter + 1 for 1 ... 48
constexpr uint32_t kButtons = 3;       // either pointer button
constexpr uint32_t kEnding = 1;        // play_background_animation's ending sequence
constexpr uint32_t kNoItem = 99;
constexpr uint32_t kDiscFailure = 3;   // play_mode after a disc error
// The pointer status the series read after each scene: buttons, x and y in the frame.
constexpr int32_t kButtonsLong = -4, kXLong = -8, kYLong = -12;

// pt_status(video_path, &buttons, &x, &y), pushed last first.
void push_pointer_status_args() {
  push_args({video_path.get(), frame_address(kButtonsLong), frame_address(kXLong), frame_address(kYLong)});
}
}  // namespace

// play_animations(): D7 the index into animation_list; the pointer status at A6-12.
ROUTINE(play_animations, 0x102A10, 0x102A7C) {
  BEGIN(play_animations)
    COUNT(3);
    link(6, kYLong);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x102A1A)
    COUNT(2);
    if (int32_t(cpu.d[7]) >= int32_t(kListScenes)) GOTO(0x102A66);
    COUNT(4);
    push_long(sext8(animation_list.at(cpu.d[7]).get()));
    CALL_ADDR(play_animation_start, 0x102A2E)
    COUNT(2);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x102A66);
    COUNT(5);
    push_pointer_status_args();
    CALL_ADDR(pt_status_start, 0x102A48)
    COUNT(3);
    cpu.a[7] += 16;
    if (local(kButtonsLong).get() & kButtons) GOTO(0x102A66);
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x102A1A);
  LABEL(0x102A66)
    COUNT(1);
    CALL_ADDR(fade_out_plane_B_start, 0x102A6C)
    COUNT(3);
    cpu.a[7] = cpu.a[6] + uint32_t(kYLong) - 4;
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(play_animations, 0x102A1A, 0x102A2E, 0x102A48, 0x102A66, 0x102A6C);

// play_all_animations(): D7 the counter, scene D7 + 1; the pointer status at A6-12.
ROUTINE(play_all_animations, 0x102A7C, 0x102AE6) {
  BEGIN(play_all_animations)
    COUNT(3);
    link(6, kYLong);
    movem_push(kD7);
    cpu.d[7] = 1;
  LABEL(0x102A86)
    COUNT(2);
    if (int32_t(cpu.d[7]) >= int32_t(kLastCounter)) GOTO(0x102AD0);
    COUNT(3);
    push_long(cpu.d[7] + 1);
    CALL_ADDR(play_animation_start, 0x102A96)
    COUNT(2);
    cpu.a[7] += 4;
    if (tested(cpu.d[0]) != 0) GOTO(0x102AD0);
    COUNT(5);
    push_pointer_status_args();
    CALL_ADDR(pt_status_start, 0x102AB0)
    COUNT(3);
    cpu.a[7] += 16;
    if (local(kButtonsLong).get() & kButtons) GOTO(0x102AD0);
    COUNT(2);
    cpu.d[7] += 1;
    BACK_EDGE(0x102A86);
  LABEL(0x102AD0)
    COUNT(1);
    CALL_ADDR(fade_out_plane_B_start, 0x102AD6)
    COUNT(3);
    cpu.a[7] = cpu.a[6] + uint32_t(kYLong) - 4;
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(play_all_animations, 0x102A86, 0x102A96, 0x102AB0, 0x102AD0, 0x102AD6);

// quit_game(status): no registers kept across calls; the status stays at 8(A6).
ROUTINE(quit_game, 0x113DCA, 0x113E0C) {
  BEGIN(quit_game)
    COUNT(3);
    link(6, 0);
    if (play_mode.get() != kDiscFailure) goto faded;
    COUNT(1);
    CALL_ADDR(fade_out_plane_A_start, 0x113DDC)
  faded:
    COUNT(1);
    CALL_ADDR(abort_rtrs_start, 0x113DE2)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x113DE8)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x113DEE)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x113DF4)
    COUNT(2);
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x113DFC)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(frame_arg(0));
    CALL_ADDR(os9_exit_start, 0x113E06)
    // os9_exit ends the process; nothing comes back here in a run.
    COUNT(3);
    cpu.a[7] += 4;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(quit_game, 0x113DDC, 0x113DE2, 0x113DE8, 0x113DEE, 0x113DF4, 0x113DFC, 0x113E06);

// win_game(): no registers; globals only.
ROUTINE(win_game, 0x115E86, 0x115ECC) {
  BEGIN(win_game)
    COUNT(2);
    push_long(music_path.get());
    CALL_ADDR(cdfm_abort_start, 0x115E90)
    COUNT(4);
    cpu.a[7] += 4;
    current_anim.set(0xFFFFFFFFu);
    push_long(kEnding);
    CALL_ADDR(play_background_animation_start, 0x115EA0)
    COUNT(4);
    cpu.a[7] += 4;
    mmenu_request.set(0);
    open_doors_flag.set(0);
    CALL_ADDR(initial_item_quantity_start, 0x115EB2)
    COUNT(1);
    CALL_ADDR(initial_areas_start, 0x115EB8)
    COUNT(2);
    selected_item.set(kNoItem);
    CALL_ADDR(set_life_hearts_start, 0x115EC4)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(win_game, 0x115E90, 0x115EA0, 0x115EB2, 0x115EB8, 0x115EC4);
