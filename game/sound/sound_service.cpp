// The sound service, run from the signal handler: the music play's signals 305 and 306, and
// on every finished sound map (307) the next map out, with the current effect's next sector
// mixed into the newest music sector.
#include <algorithm>

#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace fx = sound_effect_entry;

constexpr uint32_t kSectorBytes = 2304;
constexpr uint32_t kMusicEnded = 305;   // the music play's status signal
constexpr uint32_t kMusicFilled = 306;  // a music list is full

// DBRA on the low word of D<reg>: true when the branch is taken.
bool dbra(int reg) {
  set_low16(cpu.d[reg], cpu.d[reg] - 1);
  return (cpu.d[reg] & 0xFFFF) != 0xFFFF;
}

// The sectors of an effect that are mixed: effect_sector_offsets has room for seven.
uint32_t mixed_sectors(uint32_t entry) {
  return std::min<uint32_t>(Record{entry}.get(fx::sector_count), uint32_t(effect_sector_offsets.count));
}
}  // namespace

// merge_sound_sector(dest, source): A0 dest, A1 source, D0 groups left, D1 longs left,
// D6 and D7 the right- and left-channel masks, D2 and D3 scratch.
ROUTINE(merge_sound_sector, 0x100052, 0x1000B0) {
  constexpr uint16_t kSaved = regs_d(2, 3) | regs_d(6, 7) | regs_a(0, 2);
  BEGIN(merge_sound_sector)
    COUNT(6);
    movem_push(kSaved);
    cpu.a[0] = movem_arg(0, kSaved);
    cpu.a[1] = movem_arg(1, kSaved);
    cpu.d[6] = 0x00FF00FF;
    cpu.d[7] = 0xFF00FF00;
    cpu.d[0] = 17;
  LABEL(0x10006C)
    COUNT(1);
    cpu.d[1] = 3;
  LABEL(0x10006E)
    // Parameter bytes: the destination's left channel, the source's right channel.
    COUNT(7);
    cpu.d[2] = read32(cpu.a[1]) & cpu.d[6];
    cpu.a[1] += 4;
    cpu.d[3] = read32(cpu.a[0]) & cpu.d[7];
    cpu.d[2] |= cpu.d[3];
    write32(cpu.a[0], cpu.d[2]);
    cpu.a[0] += 4;
    if (dbra(1)) BACK_EDGE(0x10006E);
    COUNT(1);
    cpu.d[1] = 27;
  LABEL(0x100080)
    // Sample bytes: one channel's nibbles from each side.
    COUNT(3);
    cpu.d[2] = read32(cpu.a[1]);
    cpu.a[1] += 4;
    cpu.d[2] |= read32(cpu.a[0]);
    flags_logic<4>(cpu.d[2]);
    write32(cpu.a[0], cpu.d[2]);
    cpu.a[0] += 4;
    if (dbra(1)) BACK_EDGE(0x100080);
    COUNT(1);
    if (dbra(0)) BACK_EDGE(0x10006C);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(merge_sound_sector, 0x10006C, 0x10006E, 0x100080);

// ac_process(sig): D7 the map k to output, A3 the effect being mixed.
ROUTINE(ac_process, 0x103F24, 0x1040BA) {
  BEGIN(ac_process)
    COUNT(4);
    link(6, 0);
    movem_push(kD7A3);
    if (frame_arg(0) != smap_signal.get()) GOTO(0x1040A6);
    COUNT(2);
    if ((audio_flags.get() & 0x0020) == 0) GOTO(0x1040A6);
    COUNT(4);
    // The map whose buffer holds the newest music sector.
    cpu.d[7] = smap_fill_index.get() == 0 ? 1 : 0;
    if (cpu.d[7] != smap_last_output.get()) GOTO(0x103F6E);
    COUNT(4);
    // No music sector came since this map was last out: it plays silence. A map whose buffer
    // was never learned has none to clear (the fill would land at address 0).
    if (smap_saved_buffer.at(cpu.d[7]).get() == 0) GOTO(0x103F5E);
    push_args({smap_saved_buffer.at(cpu.d[7]).get(), 0, kSectorBytes});
    CALL_ADDR(lib_memset_start, 0x103F5A)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x103F5E)
    COUNT(2);
    if (music_stream_active.get() != 0) {
      COUNT(2);
      play_ended_flag.set(1);
      music_stream_active.set(0);
    }
  LABEL(0x103F6E)
    COUNT(3);
    smap_last_output.set(cpu.d[7]);
    cpu.a[3] = current_effect.get();
    if (cpu.a[3] == 0) GOTO(0x103FB4);
    COUNT(5);
    effect_sector.set(effect_sector.get() + 1);
    if (sext16(effect_sector.get()) < mixed_sectors(cpu.a[3])) GOTO(0x103FE0);
    {
      // The effect has run out.
      COUNT(4);
      const Record e{cpu.a[3]};
      e.set(fx::flags, e.get(fx::flags) & fx::flags_idle_mask);
      e.set(fx::next, 0);
      current_effect.set(0);
    }
  LABEL(0x103FB4)
    COUNT(2);
    if (sound_request_queue.get() == 0) GOTO(0x103FE0);
    COUNT(3);
    effect_sector.set(0);
    push_long(sound_request_queue.address());
    CALL(list_pop_head, 0x103FC4)
    COUNT(5);
    cpu.a[7] += 4;
    current_effect.set(cpu.d[0]);
    cpu.a[3] = cpu.d[0];
    {
      const Record e{cpu.a[3]};
      e.set(fx::flags, (e.get(fx::flags) & ~fx::flag_queued) | fx::flag_mixing);
      if (e.get(fx::sector_count) == 0)
        log_line(1, "sound effect %u has no sectors: nothing mixed",
                 (cpu.a[3] - sound_effect_table.address()) / fx::size);
    }
  LABEL(0x103FE0)
    COUNT(3);
    cpu.a[3] = current_effect.get();
    if (cpu.a[3] == 0 || sext16(effect_sector.get()) >= mixed_sectors(cpu.a[3])) GOTO(0x104010);
    // A map whose buffer was never learned takes no effect: the merge would land at address 0.
    if (smap_buffer.at(cpu.d[7]).get() == 0) GOTO(0x104010);
    COUNT(5);
    push_long(Record{cpu.a[3]}.get(fx::data) + effect_sector_offsets.at(effect_sector.get()).get());
    push_long(smap_buffer.at(cpu.d[7]).get());
    CALL(merge_sound_sector, 0x104008)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x104010)
    COUNT(8);
    smap_status.at(cpu.d[7]).set(smap_status_block::status, 0);
    smap_status.at(cpu.d[7]).set(smap_status_block::signal, smap_signal.get() & 0xFFFF);
    push_args({sound_path.get(), smap_id.at(cpu.d[7]).get(), smap_status.address(cpu.d[7])});
    CALL_ADDR(sm_output_start, 0x104040)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] != 0xFFFFFFFFu) GOTO(0x1040A6);
    COUNT(3);
    // The chain stops; queued requests stay for the next start.
    audio_flags.set(audio_flags.get() & ~0x0020u);
    minus_one();
    GOTO(0x1040AE);
  LABEL(0x1040A6)
    COUNT(1);
    set_d0(0);
  LABEL(0x1040AE)
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(ac_process, 0x103F5A, 0x103F5E, 0x103F6E, 0x103FB4, 0x103FC4, 0x103FE0, 0x104008, 0x104010, 0x104040,
                 0x1040A6, 0x1040AE);

// ac_signal_process(sig): D0 the signal code, A0 the music list just filled.
ROUTINE(ac_signal_process, 0x1040BA, 0x104188) {
  BEGIN(ac_signal_process)
    COUNT(3);
    cpu.d[0] = entry_arg(0);
    if (cpu.d[0] == kMusicEnded) {
      COUNT(3);
      play_ended_flag.set(1);
      music_stream_active.set(0);
      RTS();
    }
    COUNT(2);
    if (cpu.d[0] != kMusicFilled) GOTO(0x104170);
    {
      COUNT(12);
      cpu.a[0] = smap_fill_index.get() != 0 ? music_pcl_1.address() : music_pcl_0.address();
      const Record list{cpu.a[0]};
      if (list.get(pcl::control) & pcl::control_error) play_ended_flag.set(1);
      // Re-armed, so that the play can fill it again.
      list.set(pcl::control, 0);
      list.set(pcl::count, 0);
      smap_fill_index.set(smap_fill_index.get() == 0 ? 1 : 0);
      music_stream_active.set(1);
    }
    RTS();
  LABEL(0x104170)
    COUNT(2);
    push_long(cpu.d[0]);
    CALL(ac_process, 0x10417C)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  END
}
REGISTER_ROUTINE(ac_signal_process, 0x104170, 0x10417C);
