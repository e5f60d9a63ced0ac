// Audio-only real-time play: the world map's music from the music file, its fade-out, and
// the voice-overs from the world-data file. Only the control block is filled: the selected
// sectors are audio, which the file manager hands to the sound output itself.
#include "game/game_routines.h"
#include "game/stream/stream_steps.h"

namespace {
constexpr uint32_t kMusicOffset = 90000 * stream::kSectorBytes;
constexpr uint32_t kVoiceLowFirst = 14669;   // voice-overs 0-15
constexpr uint32_t kVoiceHighFirst = 15146;  // voice-overs from 16 on
constexpr int32_t kVoiceLowCount = 16;
constexpr uint32_t kVoiceChannels = 16;
constexpr int32_t kSilence = 255;
constexpr uint32_t kFadeStep = 8;
constexpr uint32_t kSectorShift = 11;

// set_pcb(0, 501, 1, m, m, 0, 0, 0): one record of channel mask m, sent to the audio output.
uint32_t push_audio_pcb(uint32_t mask) { return push_args({0, stream::kPcbSignal, 1, mask, mask, 0, 0, 0}); }
}  // namespace

// play_overworld_music(): D0 play_mode, then the mask; no registers kept.
ROUTINE(play_overworld_music, 0x114C7A, 0x114CF2) {
  BEGIN(play_overworld_music)
    COUNT(3);
    cpu.d[0] = play_mode.get();
    // In the disc-failure state nothing is touched, not even the play that runs.
    if (cpu.d[0] == stream::kDiscFailure) {
      COUNT(1);
      RTS();
    }
    COUNT(1);
    CALL(abort_rtrs, 0x114C8A)
    COUNT(10);
    cpu.d[0] = bit_mask_table.at(0).get();
    push_audio_pcb(cpu.d[0]);
    CALL(set_pcb, 0x114CAA)
    COUNT(7);
    cpu.a[7] += stream::kPcbArgs;
    play_ended_flag.set(0);
    play_error_flag.set(0);
    push_args({music_path.get(), kMusicOffset, 0});
    CALL_ADDR(os9_seek_start, 0x114CC6)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({music_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x114CDC)
    COUNT(2);
    cpu.a[7] += 8;
    RTS();
  END
}
REGISTER_ROUTINE(play_overworld_music, 0x114C8A, 0x114CAA, 0x114CC6, 0x114CDC);

// stop_overworld_music(): D7 the level.
ROUTINE(stop_overworld_music, 0x114CF2, 0x114D4E) {
  BEGIN(stop_overworld_music)
    COUNT(4);
    movem_push(kD7);
    cpu.d[7] = attenuation_level.get();
    GOTO(0x114D0A);
  LABEL(0x114CFC)
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x114D00)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(sattenuation_start, 0x114D06)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[7] += kFadeStep;
  LABEL(0x114D0A)
    COUNT(2);
    if (int32_t(cpu.d[7]) < kSilence) BACK_EDGE(0x114CFC);
    COUNT(2);
    push_long(kSilence);
    CALL_ADDR(sattenuation_start, 0x114D1C)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(music_path.get());
    CALL_ADDR(cdfm_abort_start, 0x114D28)
    COUNT(3);
    cpu.a[7] += 4;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(stop_overworld_music, 0x114CFC, 0x114D00, 0x114D06, 0x114D0A, 0x114D1C, 0x114D28);

// start_voice_over(n): D7 the channel's mask; D0 the channel, then the file position.
ROUTINE(start_voice_over, 0x114D4E, 0x114E48) {
  BEGIN(start_voice_over)
    COUNT(3);
    link(6, 0);
    movem_push(kD7);
    CALL(abort_rtrs, 0x114D58)
    COUNT(1);
    CALL_ADDR(restore_smaps_start, 0x114D5C)
    COUNT(2);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x114D62)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[0] = frame_arg(0);
    cpu.d[1] = kVoiceChannels;
    CALL_ADDR(smod32_start, 0x114D6E)
    COUNT(14);
    // The remainder indexes the mask table as a long (ADD.L D0,D0 then a word index).
    cpu.d[7] = read16(bit_mask_table.address() + 2 * cpu.d[0]);
    push_audio_pcb(cpu.d[7]);
    CALL(set_pcb, 0x114D90)
    COUNT(15);
    cpu.a[7] += stream::kPcbArgs;
    play_trigger_flag.set(0);
    play_ended_flag.set(0);
    play_error_flag.set(0);
    cpu.d[0] = frame_arg(0);
    cpu.d[0] += int32_t(cpu.d[0]) < kVoiceLowCount ? kVoiceLowFirst : kVoiceHighFirst;
    cpu.d[0] <<= kSectorShift;
    push_args({world_data_path.get(), cpu.d[0], 0});
    CALL_ADDR(os9_seek_start, 0x114DCC)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({world_data_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x114DE0)
    COUNT(3);
    cpu.a[7] += 8;
    // A play that cannot start sends no signal: report it as the signal handler reports a
    // failed play, so that a wait for the voice-over ends.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(start_voice_over, 0x114D58, 0x114D5C, 0x114D62, 0x114D6E, 0x114D90, 0x114DCC,
                 0x114DE0);
