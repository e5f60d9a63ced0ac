// The playfield music: a track of the music file played by real-time play into the two sound
// maps' buffers, one sector at a time, and sent out by the sound service as a chain of maps;
// its restart after the end, and the fade-out that stops the chain.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace fx = sound_effect_entry;

constexpr uint32_t kSectorBytes = 2304;
constexpr uint32_t kTrackBlock = 9000;  // sectors of eight tracks, one per audio channel
constexpr uint32_t kFileSector = 2048;

// The byte offset of track n's first sector in the music file (signed division).
uint32_t track_offset(uint32_t n) {
  const int32_t t = int32_t(n);
  return uint32_t(((t / 8) * int32_t(kTrackBlock) + t % 8) * int32_t(kFileSector));
}

// The play control block of the music, status and signal as a new play needs them.
void arm_music_pcb() {
  const Record b = music_pcb.at(0);
  b.set(pcb::status, 0);
  b.set(pcb::signal, 305);
  b.set(pcb::record_count, 1);  // the track's end-of-record sector ends the play
}

// A music list: one sector into the buffer of one sound map, then on to the other list.
void fill_music_list(const Record list, uint32_t next, uint32_t buffer) {
  list.set(pcl::control, 0);
  list.set(pcl::submode, 0);
  list.set(pcl::coding, 0);
  list.set(pcl::signal, 306);
  list.set(pcl::next, next);
  list.set(pcl::buffer, buffer);
  list.set(pcl::buffer_size, 1);
}

// Both music lists stream into a sound map's buffer; a map whose buffer was never learned
// (SM_Creat or its descriptor failed) would take the play's sectors at address 0, so the play
// is not started, as if it had failed.
bool music_maps_have_buffers() {
  COUNT(4);
  if (smap_buffer.at(0).get() != 0 && smap_buffer.at(1).get() != 0) return true;
  COUNT(2);
  log_line(1, "music %d not played: a sound map has no buffer", int32_t(current_music.get()));
  return false;
}
}  // namespace

// start_music(n): D7 the track n, A3 the audio channel list, D0 the entry being cleared.
ROUTINE(start_music, 0x103BE6, 0x103DEE) {
  BEGIN(start_music)
    COUNT(4);
    link(6, 0);
    movem_push(kD7A3);
    cpu.d[7] = frame_arg(0);
    CALL_ADDR(abort_rtrs_start, 0x103BF6)
    COUNT(2);
    current_music.set(cpu.d[7]);
    if (help_active.get() == 0) GOTO(0x103C10);
    // No music while the help demonstration runs, only full volume for its voice-overs.
    COUNT(1);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x103C06)
    COUNT(1);
    cpu.a[7] += 4;
    GOTO(0x103DE0);
  LABEL(0x103C10)
    CALL(restore_smaps, 0x103C14)
    COUNT(5);
    smap_fill_index.set(0);
    current_effect.set(0);
    sound_request_queue.set(0);
    cpu.a[3] = rt_audio_cil.get();
    cpu.d[0] = 0;
  LABEL(0x103C2A)
    COUNT(3);
    write32(cpu.a[3] + 4 * cpu.d[0], 0);
    cpu.d[0] += 1;
    if (int32_t(cpu.d[0]) < int32_t(cil::audio_entries)) BACK_EDGE(0x103C2A);
    {
      COUNT(24);
      const uint32_t channel = uint32_t(int32_t(cpu.d[7]) % 8);
      write32(cpu.a[3] + 4 * channel, music_pcl_0.address());
      const Record b = music_pcb.at(0);
      arm_music_pcb();
      b.set(pcb::channel_mask, bit_mask_table.at(channel).get());
      b.set(pcb::audio_channel_mask, 0);  // the sectors go to the lists, not the decoder
      b.set(pcb::video_cil, 0);
      b.set(pcb::audio_cil, rt_audio_cil.get());
      b.set(pcb::data_cil, 0);
      fill_music_list(music_pcl_0.at(0), music_pcl_1.address(), smap_buffer.at(0).get());
      push_long(0);
    }
    CALL_ADDR(init_error_buffer_start, 0x103CB6)
    COUNT(13);
    cpu.a[7] += 4;
    music_pcl_0.at(0).set(pcl::error_buffer, cpu.d[0]);
    music_pcl_0.at(0).set(pcl::count, 0);
    fill_music_list(music_pcl_1.at(0), music_pcl_0.address(), smap_buffer.at(1).get());
    push_long(1);
    CALL_ADDR(init_error_buffer_start, 0x103CF4)
    COUNT(4);
    cpu.a[7] += 4;
    music_pcl_1.at(0).set(pcl::error_buffer, cpu.d[0]);
    music_pcl_1.at(0).set(pcl::count, 0);
    push_long(0xFFFFFFFFu);
    CALL(stopsound, 0x103D08)
    COUNT(4);
    cpu.a[7] += 4;
    play_ended_flag.set(0);
    smap_last_output.set(0xFFFFFFFFu);
    push_long(0);
    CALL_ADDR(attenuation_start, 0x103D1C)
    COUNT(10);
    cpu.a[7] += 4;
    push_args({music_path.get(), track_offset(cpu.d[7]), 0});
    CALL_ADDR(os9_seek_start, 0x103D4A)
    COUNT(2);
    cpu.a[7] += 12;
    push_long(1);
    CALL_ADDR(os9_sigmask_start, 0x103D54)
    COUNT(3);
    cpu.a[7] += 4;
    audio_flags.set(audio_flags.get() | 0x0020);
    push_long(0xFFFFFFFFu);
    CALL_ADDR(os9_sigmask_start, 0x103D64)
    COUNT(3);
    cpu.a[7] += 4;
    if (!music_maps_have_buffers()) {
      minus_one();
      GOTO(0x103D76);
    }
    push_long(music_pcb.address());
    push_long(music_path.get());
    CALL_ADDR(cdfm_play_start, 0x103D74)
    COUNT(2);
    cpu.a[7] += 8;
  LABEL(0x103D76)
    // A play that did not start sends nothing: the chain then runs on silent maps.
    if (cpu.d[0] == 0xFFFFFFFFu) {
      COUNT(1);
      play_ended_flag.set(1);
    }
  LABEL(0x103D82)
    // The first music sector, in map 0's buffer.
    COUNT(3);
    if (smap_fill_index.get() == 0 && play_ended_flag.get() == 0) BACK_EDGE(0x103D82);
    COUNT(4);
    // A map whose buffer was never learned (SM_Creat and its descriptor failed) has none to
    // clear: the fill would land at address 0.
    if (smap_saved_buffer.at(0).get() == 0) GOTO(0x103DA2);
    push_args({smap_saved_buffer.at(0).get(), 0, kSectorBytes});
    CALL_ADDR(lib_memset_start, 0x103DA0)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x103DA2)
    CALL_ADDR(wait_for_line_event_start, 0x103DA8)
    CALL_ADDR(wait_for_line_event_start, 0x103DAE)
    COUNT(4);
    music_stream_active.set(0);
    // The game's own 307 starts the chain of sound maps.
    push_long(smap_signal.get());
    push_long(sound_pid.get());
    CALL_ADDR(os9_send_start, 0x103DC4)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x103DE0)
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(start_music, 0x103BF6, 0x103C06, 0x103C10, 0x103C14, 0x103C2A, 0x103CB6, 0x103CF4, 0x103D08,
                 0x103D1C, 0x103D4A, 0x103D54, 0x103D64, 0x103D74, 0x103D76, 0x103D82, 0x103DA0, 0x103DA2, 0x103DA8, 0x103DAE,
                 0x103DC4, 0x103DE0);

// restart_music(): no registers kept.
ROUTINE(restart_music, 0x103DEE, 0x103E96) {
  BEGIN(restart_music)
    COUNT(4);
    arm_music_pcb();
    push_long(0);
    CALL_ADDR(init_error_buffer_start, 0x103E0A)
    COUNT(2);
    cpu.a[7] += 4;
    push_long(1);
    CALL_ADDR(init_error_buffer_start, 0x103E14)
    COUNT(10);
    cpu.a[7] += 4;
    play_ended_flag.set(0);
    push_args({music_path.get(), track_offset(current_music.get()), 0});
    CALL_ADDR(os9_seek_start, 0x103E5A)
    COUNT(4);
    cpu.a[7] += 12;
    if (!music_maps_have_buffers()) GOTO(0x103E6E);
    push_long(music_pcb.address());
    push_long(music_path.get());
    CALL_ADDR(cdfm_play_start, 0x103E6C)
    COUNT(2);
    cpu.a[7] += 8;
  LABEL(0x103E6E)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(restart_music, 0x103E0A, 0x103E14, 0x103E5A, 0x103E6C, 0x103E6E);

// stop_music(): D7 the fade level and then the entry count, A3 the effect entry.
ROUTINE(stop_music, 0x103E96, 0x103F24) {
  BEGIN(stop_music)
    COUNT(3);
    movem_push(kD7A3);
    if ((audio_flags.get() & 0x0020) == 0) GOTO(0x103F1C);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x103EAA)
    // The fade: one step of 8 per display field.
    CALL_ADDR(wait_for_line_event_start, 0x103EAE)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(attenuation_start, 0x103EB6)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[7] += 8;
    if (int32_t(cpu.d[7]) <= 248) BACK_EDGE(0x103EAA);
    COUNT(2);
    push_long(255);
    CALL_ADDR(attenuation_start, 0x103EC4)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(1);
    CALL_ADDR(os9_sigmask_start, 0x103ECE)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(sound_path.get());
    CALL_ADDR(sm_stop_start, 0x103ED8)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(sound_path.get());
    CALL_ADDR(cdfm_abort_start, 0x103EE2)
    COUNT(4);
    cpu.a[7] += 4;
    audio_flags.set(audio_flags.get() & ~0x0020u);  // the chain ends at the next 307
    cpu.a[3] = sound_effect_table.address();
    cpu.d[7] = 0;
  LABEL(0x103EF4)
    COUNT(4);
    {
      const Record e{cpu.a[3]};
      e.set(fx::flags, e.get(fx::flags) & fx::flags_idle_mask);
    }
    cpu.a[3] += fx::size;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < sound_effect_table.count) BACK_EDGE(0x103EF4);
    COUNT(2);
    push_long(0xFFFFFFFFu);
    CALL_ADDR(os9_sigmask_start, 0x103F10)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x103F1C)
    COUNT(2);
    movem_pop(kD7A3);
    RTS();
  END
}
REGISTER_ROUTINE(stop_music, 0x103EAA, 0x103EAE, 0x103EB6, 0x103EC4, 0x103ECE, 0x103ED8, 0x103EE2, 0x103EF4,
                 0x103F10, 0x103F1C);
