// The display set-up before the intro logo: the video device from the device description,
// the display variant, every field and line control table of the run, the two colour-memory
// blocks with their picture buffers, and a minimal program of 12 instructions per plane that
// the intro draws on. Then the real-time records are laid out at the start of buffer 2.
#include "game/common/steps.h"
#include "game/display/display_program.h"
#include "game/game_routines.h"

using namespace display_program;

namespace {
constexpr uint32_t kVideoDeviceType = 3;
constexpr uint32_t kFirstRecord = 1;
constexpr uint32_t kVideoMode = 3;  // read and write
constexpr uint32_t kDiscMode = 0xC3;

constexpr uint32_t kPlaneABytes = 291872;
constexpr uint32_t kPlaneBBytes = 317440;
constexpr uint32_t kPlaneAType = 0x80;
constexpr uint32_t kPlaneBType = 0x81;
// Plane A: buffer 0 is a 416 x 240 picture with 32 bytes in front, buffer 1 a 416 x 240
// picture, buffer 2 the tables and data areas. Plane B: three 384 x 240 pictures and a rest.
constexpr uint32_t kBuffer0Bytes = 99872;
constexpr uint32_t kWideBytes = 99840;
constexpr uint32_t kPlaneBytes = 92160;
constexpr uint32_t kBuffer0Lead = 32;
constexpr uint32_t kLeadLongs = kBuffer0Lead / 4;

// A start-up the game cannot go on from: a run without a display or its memory.
[[noreturn]] void no_video_device() {
  fatal_error("video device open failed: the device description names no video device");
}
[[noreturn]] void video_open_failed(uint32_t name) {
  fatal_error("video device open failed: \"%s\", error %u", emu_name(name).c_str(), lib_errno.get());
}
[[noreturn]] void colour_memory_failed(uint32_t bytes, uint32_t type) {
  fatal_error("colour memory request failed: %u bytes of type 0x%02X, error %u", bytes, type, lib_errno.get());
}
}  // namespace

// pre_bumper_video_init(): D7 the device parameter copy, then the disc device's path.
ROUTINE(pre_bumper_video_init, 0x101E02, 0x1020FC) {
  BEGIN(pre_bumper_video_init)
    COUNT(4);
    movem_push(kD7);
    push_long(kFirstRecord);
    push_long(kVideoDeviceType);
    CALL_ADDR(csd_find_device_start, 0x101E14)
    COUNT(3);
    cpu.a[7] += 8;
    video_device_name.set(cpu.d[0]);
    // Without a device name or an open path every display call would fail and the first wait
    // for a line event would never end.
    if (cpu.d[0] == 0) no_video_device();
    COUNT(3);
    push_long(kVideoMode);
    push_long(video_device_name.get());
    CALL_ADDR(os9_open_start, 0x101E28)
    COUNT(3);
    cpu.a[7] += 8;
    video_path.set(cpu.d[0]);
    if (cpu.d[0] == 0xFFFFFFFFu) video_open_failed(video_device_name.get());
    COUNT(2);
    push_long(video_device_name.get());
    CALL_ADDR(csd_device_param_start, 0x101E3C)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
    // A device without parameters has neither text: nothing to search and nothing to free.
    if (cpu.d[7] == 0) GOTO(0x101E9A);
    COUNT(4);
    push_args({1, cpu.d[7], display_text_variant.address()});
    CALL_ADDR(find_substring_pos_start, 0x101E52)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == 0) GOTO(0x101E70);
    COUNT(4);
    display_variant_flag.set(1);
    push_long(0);
    push_long(video_path.get());
    CALL_ADDR(dc_fn19_start, 0x101E6A)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x101EAA);
  LABEL(0x101E70)
    COUNT(5);
    display_variant_flag.set(0);
    push_args({1, cpu.d[7], display_text_other.address()});
    CALL_ADDR(find_substring_pos_start, 0x101E82)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == 0) GOTO(0x101E9E);
    COUNT(3);
    push_long(0);
    push_long(video_path.get());
    CALL_ADDR(dc_fn19_start, 0x101E94)
    COUNT(2);
    cpu.a[7] += 8;
    GOTO(0x101EAA);
  LABEL(0x101E9A)
    COUNT(1);
    display_variant_flag.set(0);
  LABEL(0x101E9E)
    COUNT(3);
    push_long(1);
    push_long(video_path.get());
    CALL_ADDR(dc_fn19_start, 0x101EA8)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x101EAA)
    COUNT(2);
    if (cpu.d[7] == 0) GOTO(0x101EB6);
    COUNT(1);
    push_long(cpu.d[7]);
    CALL_ADDR(lib_free_start, 0x101EB4)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x101EB6)
    // The intro's modules go into the module directory now; a failed load is not this
    // routine's concern.
    COUNT(1);
    CALL_ADDR(prepare_mod_dir_start, 0x101EBC)
    COUNT(3);
    push_long(kDiscMode);
    push_long(cd_device_name.address());
    CALL_ADDR(os9_open_start, 0x101ECC)
    COUNT(4);
    cpu.a[7] += 8;
    cpu.d[7] = cpu.d[0];
    push_long(cpu.d[7]);
    CALL_ADDR(cdfm_setstat_39_start, 0x101ED6)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(cpu.d[7]);
    CALL_ADDR(os9_close_start, 0x101EE0)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(0);
    push_long(video_path.get());
    CALL_ADDR(dc_fn15_start, 0x101EEE)
    // The tables of the whole run: two FCTs, four picture LCTs, two 4-line heads.
    COUNT(6);
    cpu.a[7] += 8;
    push_args({video_path.get(), kPlaneA, kFctEntries, 0});
    CALL_ADDR(dc_create_fct_start, 0x101F02)
    COUNT(6);
    cpu.a[7] += 16;
    fct_a.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneB, kFctEntries, 0});
    CALL_ADDR(dc_create_fct_start, 0x101F18)
    COUNT(6);
    cpu.a[7] += 16;
    fct_b.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneA, kPictureLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101F30)
    COUNT(6);
    cpu.a[7] += 16;
    lct_a0.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneA, kPictureLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101F48)
    COUNT(6);
    cpu.a[7] += 16;
    lct_a1.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneB, kPictureLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101F60)
    COUNT(6);
    cpu.a[7] += 16;
    lct_b0.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneB, kPictureLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101F78)
    COUNT(6);
    cpu.a[7] += 16;
    lct_b1.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneA, kHeadLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101F8E)
    COUNT(6);
    cpu.a[7] += 16;
    lct_a_4.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneB, kHeadLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101FA4)
    COUNT(4);
    cpu.a[7] += 16;
    lct_b_4.set(cpu.d[0]);
    // The 40-line tops exist only in the display variant; otherwise their globals keep the
    // module's values.
    if (display_variant_flag.get() == 0) GOTO(0x101FDC);
    COUNT(5);
    push_args({video_path.get(), kPlaneA, kTopLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101FC0)
    COUNT(6);
    cpu.a[7] += 16;
    lct_a_40.set(cpu.d[0]);
    push_args({video_path.get(), kPlaneB, kTopLines, 0});
    CALL_ADDR(dc_create_lct_start, 0x101FD6)
    COUNT(2);
    cpu.a[7] += 16;
    lct_b_40.set(cpu.d[0]);
  LABEL(0x101FDC)
    COUNT(3);
    push_long(kPlaneAType);
    push_long(kPlaneABytes);
    CALL_ADDR(os9_colour_mem_request_start, 0x101FEC)
    COUNT(2);
    cpu.a[7] += 8;
    plane_a_memory.set(cpu.d[0]);
    // Nothing is cleared or laid out over a block that was not granted.
    if (cpu.d[0] == 0xFFFFFFFFu) colour_memory_failed(kPlaneABytes, kPlaneAType);
    COUNT(3);
    push_long(kPlaneBType);
    push_long(kPlaneBBytes);
    CALL_ADDR(os9_colour_mem_request_start, 0x102002)
    COUNT(2);
    cpu.a[7] += 8;
    plane_b_memory.set(cpu.d[0]);
    if (cpu.d[0] == 0xFFFFFFFFu) colour_memory_failed(kPlaneBBytes, kPlaneBType);
    COUNT(14);
    plane_a_buffer0.set(plane_a_memory.get());
    plane_a_buffer1.set(plane_a_buffer0.get() + kBuffer0Bytes);
    plane_a_buffer2.set(plane_a_buffer1.get() + kWideBytes);
    plane_b_buffer.set(plane_b_memory.get());
    plane_b_buffer1.set(plane_b_memory.get() + kPlaneBytes);
    plane_b_buffer2.set(plane_b_memory.get() + 2 * kPlaneBytes);
    plane_b_buffer3.set(plane_b_memory.get() + 3 * kPlaneBytes);
    CALL(clear_buffers, 0x102046)
    // The minimal program: 12 instructions per FCT, each on line 0 of its first picture
    // LCT, whose last line jumps to itself.
    COUNT(6);
    push_args({video_path.get(), fct_a.get(), 0, kGeneralEntries, pre_fct_a_entries.address()});
    CALL_ADDR(dc_write_fct_block_start, 0x10205A)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_b.get(), 0, kGeneralEntries, pre_fct_b_entries.address()});
    CALL_ADDR(dc_write_fct_block_start, 0x10206E)
    COUNT(6);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_a.get(), lct_a0.get(), 0});
    CALL_ADDR(dc_fct_to_lct_start, 0x102082)
    COUNT(6);
    cpu.a[7] += 16;
    push_args({video_path.get(), fct_b.get(), lct_b0.get(), 0});
    CALL_ADDR(dc_fct_to_lct_start, 0x102096)
    COUNT(7);
    cpu.a[7] += 16;
    push_args({video_path.get(), lct_a0.get(), kLastPictureLine, lct_a0.get(), kLastPictureLine});
    CALL_ADDR(dc_lct_to_lct_start, 0x1020AE)
    COUNT(7);
    cpu.a[7] += 20;
    push_args({video_path.get(), lct_b0.get(), kLastPictureLine, lct_b0.get(), kLastPictureLine});
    CALL_ADDR(dc_lct_to_lct_start, 0x1020C6)
    COUNT(5);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_a.get(), fct_b.get()});
    CALL_ADDR(dc_execute_start, 0x1020D8)
    COUNT(3);
    cpu.a[7] += 12;
    rt_record_area.set(plane_a_buffer2.get());
    CALL_ADDR(init_rtr_start, 0x1020E4)
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(pre_bumper_video_init, 0x101E14, 0x101E28, 0x101E3C, 0x101E52, 0x101E6A, 0x101E70,
                 0x101E82, 0x101E94, 0x101E9A, 0x101E9E, 0x101EA8, 0x101EAA, 0x101EB4, 0x101EB6, 0x101EBC,
                 0x101ECC, 0x101ED6, 0x101EE0, 0x101EEE, 0x101F02, 0x101F18, 0x101F30, 0x101F48, 0x101F60,
                 0x101F78, 0x101F8E, 0x101FA4, 0x101FC0, 0x101FD6, 0x101FDC, 0x101FEC, 0x102002, 0x102046,
                 0x10205A, 0x10206E, 0x102082, 0x102096, 0x1020AE, 0x1020C6, 0x1020D8, 0x1020E4);

// clear_buffers(): D7 the long of buffer 0's lead being cleared.
ROUTINE(clear_buffers, 0x1028C6, 0x10293C) {
  BEGIN(clear_buffers)
    COUNT(4);
    movem_push(kD7);
    push_long(plane_a_buffer0.get() + kBuffer0Lead);
    CALL_ADDR(clear_wide_buffer_start, 0x1028D6)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[7] = 0;
  LABEL(0x1028DC)
    COUNT(5);
    write32(plane_a_buffer0.get() + 4 * cpu.d[7], 0);
    cpu.d[7] += 1;
    if (cpu.d[7] < kLeadLongs) BACK_EDGE(0x1028DC);
    COUNT(2);
    push_long(plane_a_buffer1.get());
    CALL_ADDR(clear_wide_buffer_start, 0x1028F4)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(plane_a_buffer2.get());
    CALL_ADDR(clear_plane_buffer_start, 0x102902)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(plane_b_buffer.get());
    CALL_ADDR(clear_plane_buffer_start, 0x102910)
    COUNT(3);
    cpu.a[7] += 4;
    push_long(plane_b_buffer1.get());
    CALL_ADDR(clear_plane_buffer_start, 0x10291E)
    // plane_b_buffer3 holds the collision map and the enemy data: it is not a picture.
    COUNT(3);
    cpu.a[7] += 4;
    push_long(plane_b_buffer2.get());
    CALL_ADDR(clear_plane_buffer_start, 0x10292C)
    COUNT(3);
    cpu.a[7] += 4;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(clear_buffers, 0x1028D6, 0x1028DC, 0x1028F4, 0x102902, 0x102910, 0x10291E, 0x10292C);
