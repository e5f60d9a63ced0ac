// Audio set-up: the two one-sector sound maps, the music file, the six effects loaded from
// the world-data file by real-time play, and the maps' descriptors put back after an effect.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace fx = sound_effect_entry;
namespace desc = sound_map_descriptor;

constexpr uint32_t kSectorBytes = 2304;  // one ADPCM sector: 18 groups of 128 bytes
constexpr uint32_t kSectorGroups = 18;
constexpr uint32_t kEffectsOffset = 31924224;  // sector 15,588 of the world-data file
constexpr uint32_t kEffectCount = 6;

// A descriptor the driver could not give (0, or -1 from an older binding) names no map.
bool usable_descriptor(uint32_t d) { return d != 0 && d != 0xFFFFFFFFu; }

uint32_t effect_bytes(uint32_t e) { return effect_sector_counts.at(e).get() * kSectorBytes; }
}  // namespace

// init_audio(): D7 the sound map k.
ROUTINE(init_audio, 0x103826, 0x10391C) {
  BEGIN(init_audio)
    COUNT(3);
    movem_push(kD7);
    if (audio_flags.get() & 0x0004) {
      COUNT(2);
      movem_pop(kD7);
      RTS();
    }
    COUNT(7);
    sound_path.set(audio_path.get());
    audio_flags.set(0x0004);
    smap_fill_index.set(0);
    current_effect.set(0);
    sound_request_queue.set(0);
    smap_signal.set(307);
    CALL_ADDR(os9_get_id_start, 0x103856)
    COUNT(4);
    sound_pid.set(cpu.d[0]);
    push_long(1);
    push_long(music_file_name.address());
    CALL_ADDR(os9_open_start, 0x103868)
    COUNT(3);
    cpu.a[7] += 8;
    music_path.set(cpu.d[0]);
    cpu.d[7] = 0;
  LABEL(0x103874)
    COUNT(5);
    push_long(smap_buffer.address(cpu.d[7]));
    push_long(kSectorGroups);
    push_long(5);  // ADPCM level C stereo
    push_long(audio_path.get());
    CALL_ADDR(sm_create_start, 0x103888)
    COUNT(7);
    cpu.a[7] += 16;
    smap_id.at(cpu.d[7]).set(cpu.d[0]);
    smap_status.at(cpu.d[7]).set(smap_status_block::status, 0);
    smap_status.at(cpu.d[7]).set(smap_status_block::signal, smap_signal.get() & 0xFFFF);
    push_long(smap_id.at(cpu.d[7]).get());
    push_long(audio_path.get());
    CALL_ADDR(sm_descriptor_address_start, 0x1038AC)
    COUNT(4);
    cpu.a[7] += 8;
    smap_descriptor.at(cpu.d[7]).set(cpu.d[0]);
    if (usable_descriptor(cpu.d[0])) {
      COUNT(2);
      smap_saved_buffer.at(cpu.d[7]).set(Record{cpu.d[0]}.get(desc::buffer));
    }
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < 2) BACK_EDGE(0x103874);
    CALL(load_effects, 0x1038D6)
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(init_audio, 0x103856, 0x103868, 0x103874, 0x103888, 0x1038AC, 0x1038D6);

// load_effects(): D7 the channel or effect, A3 the next effect's data, A4 its entry.
ROUTINE(load_effects, 0x10391C, 0x103B6A) {
  BEGIN(load_effects)
    COUNT(3);
    movem_push(kD7A3A4);
    play_mode.set(0);
  LABEL(0x103926)
    // The whole load, again after a disc error.
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x10392A)
    COUNT(4);
    write32(rt_audio_cil.get() + 4 * cpu.d[7], 0);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(cil::audio_entries)) BACK_EDGE(0x10392A);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x10393A)
    // Effect c arrives on channel c into play list c.
    COUNT(5);
    write32(rt_audio_cil.get() + 4 * cpu.d[7], rt_pcl.at(cpu.d[7]).get());
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kEffectCount)) BACK_EDGE(0x10393A);
    COUNT(9);
    push_long(0);                    // data list
    push_long(rt_audio_cil.get());   // audio list
    push_long(0);                    // video list
    push_long(0);                    // audio channel mask: every sector goes to the lists
    push_long(0x3F);                 // channels 0-5
    push_long(1);                    // one record
    push_long(501);
    push_long(0);
    CALL_ADDR(set_pcb_start, 0x103966)
    COUNT(2);
    cpu.a[7] += 32;
    cpu.d[7] = 0;
  LABEL(0x10396C)
    COUNT(7);
    cpu.a[4] = sound_effect_table.address(cpu.d[7]);
    {
      const Record e{cpu.a[4]};
      e.set(fx::next, 0);
      e.set(fx::key, 0);
      e.set(fx::flags, 0);
      e.set(fx::sector_count, effect_sector_counts.at(cpu.d[7]).get());
    }
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kEffectCount)) BACK_EDGE(0x10396C);
    {
      // Effects 0-3 and 5 lie one after the other in effects_area, effect 4 in its own area.
      COUNT(18);
      cpu.a[3] = effects_area.get();
      sound_effect_table.at(0).set(fx::data, cpu.a[3]);
      cpu.a[3] += effect_bytes(0);
      sound_effect_table.at(1).set(fx::data, cpu.a[3]);
      cpu.a[3] += effect_bytes(1);
      sound_effect_table.at(2).set(fx::data, cpu.a[3]);
      cpu.a[3] += effect_bytes(2);
      sound_effect_table.at(3).set(fx::data, cpu.a[3]);
      sound_effect_table.at(4).set(fx::data, effects_area2.get());
      cpu.a[3] += effect_bytes(3);
      sound_effect_table.at(5).set(fx::data, cpu.a[3]);
    }
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x1039F0)
    COUNT(12);
    push_long(0);    // byte count
    push_long(0);    // error buffer
    push_long(255);  // size in sectors
    push_long(sound_effect_table.at(cpu.d[7]).get(fx::data));
    push_long(0);    // next list
    push_args({0, 0, 503});
    push_long(0);    // control
    push_long(rt_pcl.at(cpu.d[7]).get());
    CALL_ADDR(set_pcl_start, 0x103A1A)
    COUNT(4);
    cpu.a[7] += 40;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kEffectCount)) BACK_EDGE(0x1039F0);
    COUNT(6);
    play_ended_flag.set(0);
    play_error_flag.set(0);
    push_args({world_data_path.get(), kEffectsOffset, 0});
    CALL_ADDR(os9_seek_start, 0x103A40)
    COUNT(4);
    cpu.a[7] += 12;
    push_long(rt_pcb.get());
    push_long(world_data_path.get());
    CALL_ADDR(cdfm_play_start, 0x103A52)
    COUNT(2);
    cpu.a[7] += 8;
    if (cpu.d[0] == 0xFFFFFFFFu) {
      // A play that never started sends no signal: treat it as a disc error, so that
      // play_error retries, reopens or ends, instead of waiting for ever.
      COUNT(2);
      play_error_flag.set(1);
      play_ended_flag.set(1);
    }
  LABEL(0x103A66)
    COUNT(2);
    if (play_ended_flag.get() == 0) BACK_EDGE(0x103A66);
    CALL_ADDR(play_error_start, 0x103A70)
    COUNT(1);
    if (cpu.d[0] != 0) BACK_EDGE(0x103926);
    COUNT(2);
    movem_pop(kD7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(load_effects, 0x103926, 0x10392A, 0x10393A, 0x103966, 0x10396C, 0x1039F0, 0x103A1A,
                 0x103A40, 0x103A52, 0x103A66, 0x103A70);

// restore_smaps(): D7 the sound map k, A0 its descriptor.
ROUTINE(restore_smaps, 0x103B6A, 0x103BE6) {
  BEGIN(restore_smaps)
    COUNT(2);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x103B72)
    COUNT(2);
    cpu.a[0] = smap_descriptor.at(cpu.d[7]).get();
    if (usable_descriptor(cpu.a[0])) {
      COUNT(4);
      const Record d{cpu.a[0]};
      d.set(desc::buffer, smap_saved_buffer.at(cpu.d[7]).get());
      d.set(desc::byte_size, kSectorBytes);
      d.set(desc::groups, kSectorGroups);
      d.set(desc::word_28, 0);
    }
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < 2) BACK_EDGE(0x103B72);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(restore_smaps, 0x103B72);
