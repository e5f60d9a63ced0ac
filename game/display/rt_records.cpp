// The game's real-time play records: one play control block, its video, audio and data channel
// lists and six play lists, back to back in one 514-byte area, reset to an idle state; and
// the two disc files that stay open for the whole run. The area starts at an address that is
// 2 mod 4, so every record field is read and written as bytes in memory, never assumed aligned.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kReadMode = 1;
constexpr uint32_t kPlayStatusSignal = 501;
constexpr uint32_t kSetPcbArgs = 8;
constexpr uint32_t kSetPclArgs = 10;
}  // namespace

// open_rtrs(): the path numbers go straight into their globals, -1 included.
ROUTINE(open_rtrs, 0x102F38, 0x102F70) {
  BEGIN(open_rtrs)
    COUNT(3);
    push_long(kReadMode);
    push_long(world_data_file_name.address());
    CALL_ADDR(os9_open_start, 0x102F46)
    COUNT(5);
    cpu.a[7] += 8;
    world_data_path.set(cpu.d[0]);
    push_long(kReadMode);
    push_long(animation_file_name.address());
    CALL_ADDR(os9_open_start, 0x102F58)
    COUNT(3);
    cpu.a[7] += 8;
    animation_path.set(cpu.d[0]);
    CALL(init_rtr, 0x102F62)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(open_rtrs, 0x102F46, 0x102F58, 0x102F62);

// init_rtr(): A0 the area; D7 the channel, then the play list being set.
ROUTINE(init_rtr, 0x1031AE, 0x103354) {
  BEGIN(init_rtr)
    COUNT(14);
    movem_push(kD7);
    cpu.a[0] = rt_record_area.get();
    rt_pcb.set(cpu.a[0] + rt_layout::pcb);
    rt_video_cil.set(cpu.a[0] + rt_layout::video_cil);
    rt_audio_cil.set(cpu.a[0] + rt_layout::audio_cil);
    rt_data_cil.set(cpu.a[0] + rt_layout::data_cil);
    for (uint32_t i = 0; i < rt_layout::pcl_count; ++i) rt_pcl.at(i).set(cpu.a[0] + rt_layout::pcl(i));
    cpu.d[7] = 0;
  LABEL(0x103224)
    // One loop over the video and data lists, which have 32 channels each.
    COUNT(6);
    Record{rt_video_cil.get()}.set(cil::entry(cpu.d[7]), 0);
    Record{rt_data_cil.get()}.set(cil::entry(cpu.d[7]), 0);
    cpu.d[7] += 1;
    if (cpu.d[7] < cil::video_entries) BACK_EDGE(0x103224);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x103244)
    // The audio list has 16.
    COUNT(4);
    Record{rt_audio_cil.get()}.set(cil::entry(cpu.d[7]), 0);
    cpu.d[7] += 1;
    if (cpu.d[7] < cil::audio_entries) BACK_EDGE(0x103244);
    COUNT(9);
    push_args({rt_video_cil.get(), rt_audio_cil.get(), rt_data_cil.get()});
    push_long(0);  // audio channel mask
    push_long(0);  // channel mask
    push_long(0);  // record count
    push_long(kPlayStatusSignal);
    push_long(0);  // status
    CALL_ADDR(set_pcb_start, 0x103282)
    COUNT(2);
    cpu.a[7] += 4 * kSetPcbArgs;
    cpu.d[7] = 0;
  LABEL(0x103288)
    // Each play list idle: control, bytes 2 and 3, signal, links, buffers and count all 0.
    COUNT(11);
    for (uint32_t i = 1; i < kSetPclArgs; ++i) push_long(0);
    push_long(rt_pcl.at(cpu.d[7]).get());
    CALL_ADDR(set_pcl_start, 0x1032B4)
    COUNT(4);
    cpu.a[7] += 4 * kSetPclArgs;
    cpu.d[7] += 1;
    if (cpu.d[7] < rt_layout::pcl_count) BACK_EDGE(0x103288);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(init_rtr, 0x103224, 0x103244, 0x103282, 0x103288, 0x1032B4);
