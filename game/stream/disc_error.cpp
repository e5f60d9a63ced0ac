// Recovery from disc read errors: a failed load opens the world-data file again under the
// next of three names and tries once more; the third failure of a load shows the clean-disc
// sign with its voice-over and then runs the main menu or quits.
#include "game/game_routines.h"
#include "game/stream/stream_steps.h"

namespace {
constexpr uint32_t kRetriedAttempts = 2;  // play_mode from which a failure is final
constexpr uint32_t kNames = 3;
constexpr uint32_t kReadMode = 1;
constexpr uint32_t kSignOffset = 99872;   // plane_a_buffer1 within plane A's memory
constexpr uint32_t kCleanDiscVoice = 26;
constexpr uint32_t kSilence = 255;
constexpr uint32_t kHeldSignFields = 250;  // five seconds of fields
}  // namespace

// play_error(): D0 the result; A0 the name to open. No registers kept.
ROUTINE(play_error, 0x113FBC, 0x11407E) {
  BEGIN(play_error)
    COUNT(2);
    if (play_error_flag.get() == 0) {
      COUNT(2);
      set_d0(0);
      RTS();
    }
    COUNT(3);
    if (int32_t(play_mode.get()) >= int32_t(kRetriedAttempts)) GOTO(0x114024);
    COUNT(2);
    push_long(world_data_path.get());
    CALL_ADDR(os9_close_start, 0x113FD6)
    COUNT(6);
    cpu.a[7] += 4;
    play_mode.set(play_mode.get() + 1);
    play_retries.set(play_retries.get() + 1);
    if (play_retries.get() == kNames) {
      COUNT(1);
      play_retries.set(0);
    }
    COUNT(5);
    if (play_retries.get() == 0) cpu.a[0] = retry_file_name_0.address();
    else if (play_retries.get() == 1) cpu.a[0] = retry_file_name_1.address();
    else cpu.a[0] = retry_file_name_2.address();
    COUNT(2);
    push_args({cpu.a[0], kReadMode});
    CALL_ADDR(os9_open_start, 0x114018)
    COUNT(4);
    cpu.a[7] += 8;
    world_data_path.set(cpu.d[0]);  // kept whatever it is: -1 fails the next attempt
    set_d0(1);
    RTS();
  LABEL(0x114024)
    // The disc-failure state: the path is left as it is.
    COUNT(3);
    play_mode.set(stream::kDiscFailure);
    CALL(clean_disc, 0x11402E)
    COUNT(2);
    if (mmenu_request.get() == 0) GOTO(0x114042);
    COUNT(2);
    mmenu_request.set(0);
    CALL_ADDR(do_mmenu_code_start, 0x114040)
    COUNT(1);
    GOTO(0x11404E);
  LABEL(0x114042)
    COUNT(2);
    push_long(0);
    CALL_ADDR(quit_game_start, 0x11404A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x11404E)
    // The menu leaves nothing defined in D0: answer "try again", never a stray 0 that
    // would let the load build its tables from failed buffers. play_mode stays 3, so a
    // further failure comes straight back here.
    COUNT(2);
    set_d0(1);
    RTS();
  END
}
REGISTER_ROUTINE(play_error, 0x113FD6, 0x114018, 0x114024, 0x11402E, 0x114040, 0x114042,
                 0x11404A, 0x11404E);

// clean_disc(): no registers kept.
ROUTINE(clean_disc, 0x116732, 0x11679E) {
  BEGIN(clean_disc)
    COUNT(1);
    CALL(abort_rtrs, 0x116736)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x11673A)
    COUNT(1);
    CALL_ADDR(reinit_lct_A_start, 0x11673E)
    COUNT(3);
    plane_a_selector.set(1);
    CALL_ADDR(flip_A_start, 0x116748)
    COUNT(2);
    push_long(plane_a_buffer1.get());
    CALL_ADDR(clear_wide_buffer_start, 0x116750)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(kSignOffset);
    CALL_ADDR(display_clean_disc_sign_start, 0x11675C)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(flip_A_start, 0x116762)
    COUNT(1);
    CALL_ADDR(fade_up_plane_A_start, 0x116766)
    COUNT(1);
    CALL_ADDR(plane_A_over_B_start, 0x11676A)
    COUNT(3);
    push_long(kCleanDiscVoice);
    CALL(start_voice_over, 0x116772)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x116774)
    COUNT(4);
    if (play_ended_flag.get() == 0 && play_trigger_flag.get() == 0) BACK_EDGE(0x116774);
    // A voice-over that could not play (no world-data file to play it from, or a failed
    // play) ends the wait at once; hold the sign up for a while so that it is seen before
    // the menu or the quit takes the screen. The fields left are kept on the stack.
    COUNT(2);
    if (play_error_flag.get() == 0) GOTO(0x116794);
    COUNT(1);
    push_long(kHeldSignFields);
  LABEL(0x11678E)
    CALL_ADDR(wait_for_line_event_start, 0x116790)
    COUNT(2);
    write32(cpu.a[7], read32(cpu.a[7]) - 1);
    if (read32(cpu.a[7]) != 0) BACK_EDGE(0x11678E);
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x116794)
    COUNT(2);
    push_long(kSilence);
    CALL_ADDR(attenuation_start, 0x11678A)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  END
}
REGISTER_ROUTINE(clean_disc, 0x116736, 0x11673A, 0x11673E, 0x116748, 0x116750, 0x11675C,
                 0x116762, 0x116766, 0x11676A, 0x116772, 0x116774, 0x11678A, 0x11678E, 0x116790,
                 0x116794);
