// The notice screen's picture and palette: one record of channel 1 of the animation file's
// notice slot, the picture into plane B's buffer and the palette installed on plane B.
#include "game/game_routines.h"
#include "game/stream/stream_steps.h"

namespace {
constexpr uint32_t kSlotSectors = 1500;
constexpr uint32_t kSlotNormal = 61;   // display_variant_flag 0
constexpr uint32_t kSlotVariant = 65;  // any other value
constexpr uint32_t kSectorShift = 11;
constexpr uint32_t kChannelMask = 2;   // channel 1 only
constexpr uint32_t kChannel = 1;
constexpr uint32_t kCilEntries = 32;
constexpr uint32_t kPaletteBytes = 384;
constexpr uint32_t kPaletteAt = 4;

// set_pcl(list, 0, 0, 0, 0, 0, buffer, 255, 0, 0): no list signal.
void push_notice_pcl(uint32_t list, uint32_t buffer) {
  push_args({list, 0, 0, 0, 0, 0, buffer, stream::kListSectors, 0, 0});
}
}  // namespace

// load_piracy(): D7 the index, then the slot.
ROUTINE(load_piracy, 0x114F40, 0x1150A4) {
  BEGIN(load_piracy)
    COUNT(3);
    movem_push(kD7);
    push_long(animation_path.get());
    CALL_ADDR(cdfm_abort_start, 0x114F4C)
    COUNT(9);
    cpu.a[7] += 4;
    push_args({0, stream::kPcbSignal, 1, kChannelMask, 0, rt_video_cil.get(), 0, rt_data_cil.get()});
    CALL(set_pcb, 0x114F6A)
    COUNT(2);
    cpu.a[7] += stream::kPcbArgs;
    cpu.d[7] = 0;
  LABEL(0x114F70)
    COUNT(5);
    write32(rt_video_cil.get() + cil::entry_size * cpu.d[7], 0);
    cpu.d[7] += 1;
    if (cpu.d[7] < kCilEntries) BACK_EDGE(0x114F70);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x114F84)
    COUNT(5);
    write32(rt_data_cil.get() + cil::entry_size * cpu.d[7], 0);
    cpu.d[7] += 1;
    if (cpu.d[7] < kCilEntries) BACK_EDGE(0x114F84);
    COUNT(17);
    {
      const Record block{rt_pcb.get()};
      write32(block.get(pcb::video_cil) + cil::entry(kChannel).offset, rt_pcl.at(0).get());
      write32(block.get(pcb::data_cil) + cil::entry(kChannel).offset, rt_pcl.at(1).get());
    }
    push_notice_pcl(rt_pcl.at(0).get(), plane_b_buffer.get());
    CALL(set_pcl, 0x114FC0)
    COUNT(11);
    cpu.a[7] += stream::kPclArgs;
    push_notice_pcl(rt_pcl.at(1).get(), data_record_area.get());
    CALL(set_pcl, 0x114FDC)
    COUNT(10);
    cpu.a[7] += stream::kPclArgs;
    play_ended_flag.set(0);
    play_trigger_flag.set(0);
    play_error_flag.set(0);
    cpu.d[7] = display_variant_flag.get() == 0 ? kSlotNormal : kSlotVariant;
    cpu.d[0] = cpu.d[7] - 1;
    cpu.d[1] = kSlotSectors;
    CALL_ADDR(mul32_start, 0x115004)
    COUNT(5);
    cpu.d[0] <<= kSectorShift;
    push_args({animation_path.get(), cpu.d[0], 0});
    CALL_ADDR(os9_seek_start, 0x115014)
    COUNT(4);
    cpu.a[7] += 12;
    push_args({animation_path.get(), rt_pcb.get()});
    CALL_ADDR(cdfm_play_start, 0x115022)
    COUNT(3);
    cpu.a[7] += 8;
    // A play that cannot start sends no signal: treat it as a failed play, so that the
    // wait ends and the routine goes on as after any failed play.
    if (cpu.d[0] == stream::kFailed) {
      COUNT(3);
      stream::flag_failed_start();
    }
  LABEL(0x115034)
    COUNT(2);
    if (play_ended_flag.get() == 0) BACK_EDGE(0x115034);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x11503E)
    COUNT(7);
    current_palette.at(cpu.d[7]).set(read8(data_record_area.get() + kPaletteAt + cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] < kPaletteBytes) BACK_EDGE(0x11503E);
    COUNT(1);
    CALL_ADDR(convert_palette_start, 0x115098)
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(load_piracy, 0x114F4C, 0x114F6A, 0x114F70, 0x114F84, 0x114FC0, 0x114FDC,
                 0x115004, 0x115014, 0x115022, 0x115034, 0x11503E, 0x115098);
