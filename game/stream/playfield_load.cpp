// The load of one playfield from the world-data file: one play in two phases. When the
// first part of the record has arrived the lists are pointed at other buffers for the
// rest, while play runs, and the colour-cycle tables and the palette are taken from the
// first part before the second overwrites it. After the play the tables that find the
// loaded image sets, colour maps and area data are built.
#include "game/game_routines.h"
#include "game/stream/stream_steps.h"

namespace {
constexpr uint32_t kFirstSector = 201;
constexpr uint32_t kSectorsPerPlayfield = 192;
constexpr uint32_t kSectorShift = 11;
constexpr uint32_t kChannels = 31;         // data 0-4, video 4
constexpr uint32_t kVideoChannel = 4;
constexpr uint32_t kDataLists = 5;
constexpr uint32_t kPaletteBytes = 384;
constexpr uint32_t kPaletteAt = 4;
constexpr uint32_t kCycleGroups = 6;
constexpr uint32_t kCycleLengths = 12;     // the three word tables in the phase-1 labels
constexpr uint32_t kCycleDelays = 24;
constexpr uint32_t kCmapLongs = 348;
constexpr uint32_t kCmapBytes = 4 * kCmapLongs;
constexpr uint32_t kAreaRecordSize = 58;
constexpr uint32_t kListEnd = 0xFFFFFFFFu;
constexpr uint32_t kResetArgs = 16;
constexpr uint16_t kSaved = regs_d(5, 7) | regs_a(3, 4);

// reset_pcl(list, 0, buffer, 0): the list takes the next sectors from its buffer's start.
void push_rearm(uint32_t list, uint32_t buffer) { push_args({list, 0, buffer, 0}); }
}  // namespace

// load_playfield(n, area_flag): D7 n, D6 area_flag, D5 the index; A3 the enemy list or a
// block, A4 the image set's block.
ROUTINE(load_playfield, 0x1141B4, 0x11461A) {
  BEGIN(load_playfield)
    COUNT(5);
    movem_push(kSaved);
    cpu.d[7] = movem_arg(0, kSaved);
    cpu.d[6] = movem_arg(1, kSaved);
    play_mode.set(0);
  LABEL(0x1141C4)
    COUNT(1);
    CALL(abort_rtrs, 0x1141C8)
    COUNT(10);
    cpu.d[0] = cpu.d[6] != 0 ? 2 : 1;
    push_args({0, stream::kPcbSignal, cpu.d[0], kChannels, 0, rt_video_cil.get(), 0, rt_data_cil.get()});
    CALL(set_pcb, 0x1141EA)
    COUNT(1);
    cpu.a[7] += stream::kPcbArgs;
    CALL(zero_data_cil, 0x1141F0)
    COUNT(1);
    CALL(zero_video_cil, 0x1141F4)
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x1141F6)
    COUNT(5);
    write32(Record{rt_pcb.get()}.get(pcb::data_cil) + cil::entry(cpu.d[5]).offset, rt_pcl.at(cpu.d[5]).get());
    cpu.d[5] += 1;
    if (cpu.d[5] != kDataLists) BACK_EDGE(0x1141F6);
    COUNT(14);
    write32(Record{rt_pcb.get()}.get(pcb::video_cil) + cil::entry(kVideoChannel).offset, rt_pcl.at(5).get());
    stream::push_load_pcl(rt_pcl.at(0).get(), enemy_data_area.get());
    CALL(set_pcl, 0x11422A)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(1).get(), playfield_table_area.get());
    CALL(set_pcl, 0x114246)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(2).get(), map_picture_area.get());
    CALL(set_pcl, 0x114262)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(3).get(), collision_map.get());
    CALL(set_pcl, 0x11427E)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(4).get(), data_record_area.get());
    CALL(set_pcl, 0x11429A)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(5).get(), plane_b_buffer.get());
    CALL(set_pcl, 0x1142B6)
    COUNT(8);
    cpu.a[7] += stream::kPclArgs;
    play_ended_flag.set(0);
    play_trigger_flag.set(0);
    play_error_flag.set(0);
    cpu.d[0] = cpu.d[7];
    cpu.d[1] = kSectorsPerPlayfield;
    CALL_ADDR(mul32_start, 0x1142D2)
    COUNT(7);
    cpu.d[0] = (cpu.d[0] + kFirstSector) << kSectorShift;
    push_args({world_data_path.get(), cpu.d[0], 0});
    CALL_ADDR(os9_seek_start, 0x1142E6)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({world_data_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x1142F4)
    COUNT(3);
    cpu.a[7] += 8;
    // A play that cannot start sends no signal: count it as a failed one, so that the
    // wait ends and play_error takes the attempt.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
  LABEL(0x114306)
    // Phase 1 ends at the first end-of-record or trigger sector.
    COUNT(4);
    if (play_ended_flag.get() == 0 && play_trigger_flag.get() == 0) BACK_EDGE(0x114306);
    COUNT(2);
    if (play_error_flag.get() != 0) GOTO(0x114470);
    // From here to the palette copy nothing waits: the next sector is due one sector
    // period after the signal, and it must find the lists re-armed.
    COUNT(4);
    push_rearm(rt_pcl.at(0).get(), map_picture_area.get());
    CALL(reset_pcl, 0x114324)
    COUNT(5);
    cpu.a[7] += kResetArgs;
    push_rearm(rt_pcl.at(1).get(), plane_a_buffer1.get());
    CALL(reset_pcl, 0x114336)
    COUNT(2);
    cpu.a[7] += kResetArgs;
    if (cpu.d[6] == 0) GOTO(0x114386);
    COUNT(4);
    push_rearm(rt_pcl.at(2).get(), data_record_area.get());
    CALL(reset_pcl, 0x11434E)
    COUNT(5);
    cpu.a[7] += kResetArgs;
    push_rearm(rt_pcl.at(3).get(), playfield_data_area.get());
    CALL(reset_pcl, 0x114362)
    COUNT(5);
    cpu.a[7] += kResetArgs;
    push_rearm(rt_pcl.at(4).get(), playfield_picture_area.get());
    CALL(reset_pcl, 0x114376)
    COUNT(2);
    cpu.a[7] += kResetArgs;
    GOTO(0x1143B4);
  LABEL(0x114386)
    // No area data: a further sector on data 2-4 finds a list without a buffer, which
    // counts as full at once and fails the load.
    COUNT(4);
    push_rearm(rt_pcl.at(2).get(), 0);
    CALL(reset_pcl, 0x114392)
    COUNT(5);
    cpu.a[7] += kResetArgs;
    push_rearm(rt_pcl.at(3).get(), 0);
    CALL(reset_pcl, 0x1143A0)
    COUNT(5);
    cpu.a[7] += kResetArgs;
    push_rearm(rt_pcl.at(4).get(), 0);
    CALL(reset_pcl, 0x1143AE)
    COUNT(1);
    cpu.a[7] += kResetArgs;
  LABEL(0x1143B4)
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x1143B6)
    COUNT(10);
    cpu.a[0] = map_picture_area.get();
    bg_cycle_start.at(cpu.d[5]).set(read16(cpu.a[0] + 2 * cpu.d[5]));
    bg_cycle_length.at(cpu.d[5]).set(read16(cpu.a[0] + kCycleLengths + 2 * cpu.d[5]));
    bg_cycle_delay.at(cpu.d[5]).set(read16(cpu.a[0] + kCycleDelays + 2 * cpu.d[5]));
    cpu.d[5] += 1;
    if (cpu.d[5] != kCycleGroups) BACK_EDGE(0x1143B6);
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x114408)
    COUNT(7);
    current_palette.at(cpu.d[5]).set(read8(data_record_area.get() + kPaletteAt + cpu.d[5]));
    cpu.d[5] += 1;
    if (cpu.d[5] != kPaletteBytes) BACK_EDGE(0x114408);
    COUNT(1);
    CALL_ADDR(convert_palette_start, 0x114428)
  LABEL(0x11442C)
    // Phase 2 runs until the record count is used up.
    COUNT(5);
    if (int32_t(Record{rt_pcb.get()}.get(pcb::record_count)) > 0 && play_error_flag.get() == 0)
      BACK_EDGE(0x11442C);
  LABEL(0x114470)
    COUNT(1);
    CALL_ADDR(play_error_start, 0x114474)
    COUNT(2);
    if (cpu.d[0] != 0) BACK_EDGE(0x1141C4);
    // The image sets of the enemy list, each a loaded_block in the labels buffer. The four
    // pairs are all the index holds (the font record follows it).
    COUNT(3);
    cpu.a[3] = enemy_data_area.get();
    cpu.a[4] = map_picture_area.get();
    cpu.d[5] = 0;
  LABEL(0x114482)
    COUNT(4);
    if (read32(cpu.a[3] + 4 * cpu.d[5]) == kListEnd) GOTO(0x1144BA);
    if (cpu.d[5] == uint32_t(image_set_index.count)) GOTO(0x1144BA);
    COUNT(9);
    {
      const Record pair = image_set_index.at(cpu.d[5]);
      pair.set(image_set_entry::set_number, read32(cpu.a[3] + 4 * cpu.d[5]));
      pair.set(image_set_entry::block, cpu.a[4]);
    }
    {
      const Record block{cpu.a[4]};
      cpu.a[4] += block.get(loaded_block::second_length) + block.get(loaded_block::first_length);
    }
    cpu.d[5] += 1;
    BACK_EDGE(0x114482);
  LABEL(0x1144BA)
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x1144BC)
    COUNT(12);
    cpu.a[0] = plane_a_buffer1.get();
    write32(cmap_addresses.at(1).get() + 4 * cpu.d[5], read32(cpu.a[0] + 4 * cpu.d[5]));
    write32(cmap_addresses.at(2).get() + 4 * cpu.d[5], read32(cpu.a[0] + kCmapBytes + 4 * cpu.d[5]));
    write32(cmap_addresses.at(3).get() + 4 * cpu.d[5], read32(cpu.a[0] + 2 * kCmapBytes + 4 * cpu.d[5]));
    cpu.d[5] += 1;
    if (cpu.d[5] != kCmapLongs) BACK_EDGE(0x1144BC);
    COUNT(2);
    if (cpu.d[6] == 0) GOTO(0x114612);
    COUNT(1);
    cpu.d[5] = 0;
  LABEL(0x114520)
    COUNT(6);
    write32(cmap_area4.get() + 4 * cpu.d[5], read32(data_record_area.get() + 4 * cpu.d[5]));
    cpu.d[5] += 1;
    if (cpu.d[5] != kCmapLongs) BACK_EDGE(0x114520);
    COUNT(2);
    cpu.a[3] = playfield_data_area.get();
    cpu.d[5] = 0;
  LABEL(0x114548)
    COUNT(12);
    projectile_images.at(cpu.d[5])
        .set(cpu.a[3] + loaded_block::data + Record{cpu.a[3]}.get(loaded_block::entry_offset(cpu.d[5])));
    projectile_image_masks.at(cpu.d[5]).set(cmap_area4.get() + kAreaRecordSize * cpu.d[5]);
    cpu.d[5] += 1;
    if (cpu.d[5] != loaded_block::entries) BACK_EDGE(0x114548);
    COUNT(5);
    {
      const Record first{cpu.a[3]};
      cpu.a[3] += first.get(loaded_block::second_length) + first.get(loaded_block::first_length);
    }
    cpu.d[5] = 0;
  LABEL(0x1145B0)
    COUNT(9);
    projectile_images.at(loaded_block::entries + cpu.d[5])
        .set(cpu.a[3] + loaded_block::data + Record{cpu.a[3]}.get(loaded_block::entry_offset(cpu.d[5])));
    cpu.d[5] += 1;
    if (cpu.d[5] != loaded_block::entries) BACK_EDGE(0x1145B0);
    COUNT(2);
    push_long(playfield_picture_area.get());
    CALL_ADDR(load_tool_imagery_start, 0x11460E)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x114612)
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(load_playfield, 0x1141C4, 0x1141C8, 0x1141EA, 0x1141F0, 0x1141F4, 0x1141F6,
                 0x11422A, 0x114246, 0x114262, 0x11427E, 0x11429A, 0x1142B6, 0x1142D2, 0x1142E6,
                 0x1142F4, 0x114306, 0x114324, 0x114336, 0x11434E, 0x114362, 0x114376, 0x114386,
                 0x114392, 0x1143A0, 0x1143AE, 0x1143B4, 0x1143B6, 0x114408, 0x114428, 0x11442C,
                 0x114470, 0x114474, 0x114482, 0x1144BA, 0x1144BC, 0x114520, 0x114548, 0x1145B0,
                 0x11460E, 0x114612);
