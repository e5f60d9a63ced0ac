// The loads from the world-data file that run from the main routine: the world map's record
// each time the map comes back, and the start-up data once. Each load repeats its whole
// transfer while play_error asks for another attempt.
#include "game/game_routines.h"
#include "game/stream/stream_steps.h"

namespace {
constexpr uint32_t kInitialDataOffset = 175 * stream::kSectorBytes;
constexpr uint32_t kPaletteBytes = 384;
constexpr uint32_t kPaletteAt = 4;          // the palette's place in a palette record
constexpr uint32_t kClutLongs = 130;        // a clut_record
// The 1,392 bytes hold 24 image mask records of 58 bytes each, one set of images 0-23.
constexpr uint32_t kCmapBytes = 1392;
// Channel 5 is staged as well, two of these steps in, so the staging runs to 6,144 bytes. Each
// staged channel has room for one 2,048-byte sector before the next place begins.
constexpr uint32_t kStagingSize = 2048;     // initial-data channels 0 and 1 in plane_a_buffer1
// A bit mask, not a count: binary 11 selects channels 0 and 1 for data and video alike. Data 1
// therefore passes the mask too and is dropped only because its list entry stays 0.
constexpr uint32_t kWorldChannels = 3;      // data 0, video 0 and 1
constexpr uint32_t kInitialChannels = 127;  // channels 0-6; 6 has no list
constexpr uint32_t kInitialLists = 6;

}  // namespace

// load_world(): D7 the copy index.
ROUTINE(load_world, 0x11407E, 0x1141B4) {
  BEGIN(load_world)
    COUNT(3);
    movem_push(kD7);
    // Set before the retry label, because play_error may change the mode between attempts and a
    // reset inside the loop would undo that. One failed attempt leaves it at 1.
    play_mode.set(0);
  LABEL(0x114086)
    COUNT(1);
    CALL(abort_rtrs, 0x11408A)
    COUNT(8);
    push_args({0, stream::kPcbSignal, 1, kWorldChannels, 0, rt_video_cil.get(), 0, rt_data_cil.get()});
    CALL(set_pcb, 0x1140A6)
    COUNT(1);
    cpu.a[7] += stream::kPcbArgs;
    CALL(zero_data_cil, 0x1140AC)
    COUNT(1);
    // Both lists must be cleared before the entries are written, or the clearing would wipe them.
    // Channels without an entry keep 0.
    CALL(zero_video_cil, 0x1140B0)
    COUNT(9);
    {
      // The lists are reached through the block's own fields, so set_pcb has to come first.
      const Record block{rt_pcb.get()};
      write32(block.get(pcb::data_cil) + cil::entry(0).offset, rt_pcl.at(0).get());
      write32(block.get(pcb::video_cil) + cil::entry(0).offset, rt_pcl.at(1).get());
      write32(block.get(pcb::video_cil) + cil::entry(1).offset, rt_pcl.at(2).get());
    }
    stream::push_load_pcl(rt_pcl.at(0).get(), data_record_area.get());
    CALL(set_pcl, 0x1140EA)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(1).get(), plane_b_buffer.get());
    CALL(set_pcl, 0x114106)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(2).get(), map_picture_area.get());
    CALL(set_pcl, 0x114122)
    COUNT(6);
    cpu.a[7] += stream::kPclArgs;
    // Both flags are cleared before the play starts. Cleared later, they could lose the signal of
    // a play that ends at once; left set, they would end the wait too early.
    play_ended_flag.set(0);
    play_error_flag.set(0);
    // The path is read afresh on each attempt, since play_error can reopen the file and change it.
    push_args({world_data_path.get(), 0, 0});
    CALL_ADDR(os9_seek_start, 0x114136)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({world_data_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x114144)
    COUNT(3);
    cpu.a[7] += 8;
    // A play that cannot start sends no signal: count it as a failed one, so that the wait
    // ends and play_error takes the attempt.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
  LABEL(0x114156)
    COUNT(2);
    if (play_ended_flag.get() == 0) BACK_EDGE(0x114156);
    COUNT(1);
    CALL_ADDR(play_error_start, 0x114160)
    COUNT(2);
    // Nonzero asks for another attempt, from the aborts onward. The copy below is reached only
    // after a good load, so a failed one leaves current_palette as it was.
    if (cpu.d[0] != 0) BACK_EDGE(0x114086);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x114168)
    COUNT(7);
    // Palette byte 0 comes from record byte 4 and byte 383 from record byte 387.
    current_palette.at(cpu.d[7]).set(read8(data_record_area.get() + kPaletteAt + cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] != kPaletteBytes) BACK_EDGE(0x114168);
    COUNT(1);
    CALL_ADDR(convert_palette_start, 0x1141A8)
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(load_world, 0x114086, 0x11408A, 0x1140A6, 0x1140AC, 0x1140B0, 0x1140EA, 0x114106,
                 0x114122, 0x114136, 0x114144, 0x114156, 0x114160, 0x114168, 0x1141A8);

// initial_load(): D7 the copy index; A0 the staging area.
ROUTINE(initial_load, 0x11461A, 0x11485E) {
  BEGIN(initial_load)
    COUNT(3);
    movem_push(kD7);
    play_mode.set(0);
  LABEL(0x114622)
    COUNT(1);
    CALL(abort_rtrs, 0x114626)
    COUNT(8);
    push_args({0, stream::kPcbSignal, 1, kInitialChannels, 0, 0, 0, rt_data_cil.get()});
    CALL(set_pcb, 0x11463E)
    COUNT(1);
    cpu.a[7] += stream::kPcbArgs;
    CALL(zero_data_cil, 0x114644)
    COUNT(2);
    cpu.d[7] = 0;
  LABEL(0x114648)
    COUNT(5);
    // Entries 0-5 get lists 0-5. Channel 6 is selected by the mask but keeps the 0 from
    // zero_data_cil, so its sector is read past.
    write32(Record{rt_pcb.get()}.get(pcb::data_cil) + cil::entry(cpu.d[7]).offset, rt_pcl.at(cpu.d[7]).get());
    cpu.d[7] += 1;
    if (cpu.d[7] != kInitialLists) BACK_EDGE(0x114648);
    COUNT(11);
    stream::push_load_pcl(rt_pcl.at(0).get(), plane_a_buffer1.get());
    CALL(set_pcl, 0x114680)
    COUNT(12);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(1).get(), plane_a_buffer1.get() + kStagingSize);
    CALL(set_pcl, 0x1146A0)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    // Channels 2, 3 and 4 load straight into their final places and need no copy afterwards.
    stream::push_load_pcl(rt_pcl.at(2).get(), initial_data_area.get());
    CALL(set_pcl, 0x1146BC)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(3).get(), macro_block.get());
    CALL(set_pcl, 0x1146D8)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(4).get(), hero_image_area.get());
    CALL(set_pcl, 0x1146F4)
    COUNT(12);
    cpu.a[7] += stream::kPclArgs;
    stream::push_load_pcl(rt_pcl.at(5).get(), plane_a_buffer1.get() + 2 * kStagingSize);
    CALL(set_pcl, 0x114714)
    COUNT(6);
    cpu.a[7] += stream::kPclArgs;
    play_ended_flag.set(0);
    play_error_flag.set(0);
    push_args({world_data_path.get(), kInitialDataOffset, 0});
    CALL_ADDR(os9_seek_start, 0x11472C)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({world_data_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x11473A)
    COUNT(3);
    cpu.a[7] += 8;
    // As in load_world: a play that cannot start counts as a failed one.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
  LABEL(0x11474C)
    COUNT(2);
    if (play_ended_flag.get() == 0) BACK_EDGE(0x11474C);
    COUNT(1);
    CALL_ADDR(play_error_start, 0x114756)
    COUNT(2);
    if (cpu.d[0] != 0) BACK_EDGE(0x114622);
    COUNT(5);
    cpu.a[0] = plane_a_buffer1.get();
    // These three bytes must be cleared before the copy, which takes them along: a record starting
    // 10 11 12 13 14 15 16 17 (hex) arrives as 10 11 12 13 14 00 00 00.
    write8(cpu.a[0] + 5, 0);
    write8(cpu.a[0] + 6, 0);
    write8(cpu.a[0] + 7, 0);
    cpu.d[7] = 0;
  LABEL(0x11476E)
    COUNT(5);
    clut_block_a.at(cpu.d[7]).set(read32(plane_a_buffer1.get() + 4 * cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] != kClutLongs) BACK_EDGE(0x11476E);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11479A)
    COUNT(6);
    write32(palette_instructions.get() + 4 * cpu.d[7], read32(plane_a_buffer1.get() + kStagingSize + 4 * cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] != kClutLongs) BACK_EDGE(0x11479A);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x1147CE)
    COUNT(6);
    // Only the first cmap area is filled here, from channel 5's place at staging + 4,096.
    write8(cmap_addresses.at(0).get() + cpu.d[7], read8(plane_a_buffer1.get() + 2 * kStagingSize + cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] != kCmapBytes) BACK_EDGE(0x1147CE);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
// The list holds each label and each call's return address in the body, in order, and has to
// follow any change to them.
REGISTER_ROUTINE(initial_load, 0x114622, 0x114626, 0x11463E, 0x114644, 0x114648, 0x114680,
                 0x1146A0, 0x1146BC, 0x1146D8, 0x1146F4, 0x114714, 0x11472C, 0x11473A, 0x11474C,
                 0x114756, 0x11476E, 0x11479A, 0x1147CE);
