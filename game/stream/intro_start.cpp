// Starting the intro logo: its modules brought into the module directory during the display
// set-up, then the intro's program loaded, its parameters written into the data module the
// two programs share, and the intro run as a child process that the game waits for.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kMemoryType = 128;
constexpr uint32_t kFailed = 0xFFFFFFFFu;
constexpr uint32_t kLctLines = 480;
constexpr uint32_t kIntroPaths = 4;  // the parent's I/O paths the intro inherits
// play_bumper's frame: the attached data module, and the one long that receives in turn
// the child's process id, its exit status and the two release results.
constexpr int32_t kModule = -4, kResult = -8;
// prepare_mod_dir's frame: the two modules loaded.
constexpr int32_t kFirst = -4, kSecond = -8;
// The name field holds at most this many characters before its NUL.
constexpr uint32_t kNameCharacters = bumper_params::bp_device_name_size - 1;
}  // namespace

// play_bumper(): A0 the parameter record, then the name field; A1 the device name; D0 the
// characters the field has room for. Frame: the data module, the result long.
ROUTINE(play_bumper, 0x11679E, 0x1168A6) {
  BEGIN(play_bumper)
    COUNT(5);
    link(6, -8);
    push_args({bumper_load_name.address(), 0, kMemoryType});
    CALL_ADDR(os9_load_start, 0x1167B4)
    COUNT(4);
    cpu.a[7] += 12;
    local(kModule).set(cpu.d[0]);
    if (cpu.d[0] == kFailed) GOTO(0x116894);
    COUNT(2);
    push_long(0);
    push_long(bumper_data_name.address());
    CALL_ADDR(os9_attach_module_start, 0x1167CC)
    COUNT(4);
    cpu.a[7] += 8;
    local(kModule).set(cpu.d[0]);
    if (cpu.d[0] == kFailed) GOTO(0x116894);
    {
      COUNT(14);
      cpu.a[0] = local(kModule).get();
      cpu.a[0] += read32(cpu.a[0] + bumper_params::module_header_field);
      const Record p{cpu.a[0]};
      p.set(bumper_params::bp_fct_a, fct_a.get());
      p.set(bumper_params::bp_fct_b, fct_b.get());
      p.set(bumper_params::bp_lct_a, lct_a0.get());
      p.set(bumper_params::bp_lct_b, lct_b0.get());
      p.set(bumper_params::bp_lct_lines, kLctLines);
      p.set(bumper_params::bp_display_variant, display_variant_flag.get());
      p.set(bumper_params::bp_pcb, rt_pcb.get());
      p.set(bumper_params::bp_zero, 0);
      p.set(bumper_params::bp_buffer_a, plane_a_buffer0.get());
      p.set(bumper_params::bp_buffer_b, plane_b_buffer.get());
    }
    // The device's name, cut to the field: a longer one would run into the intro's status
    // and past the module's data.
    COUNT(3);
    cpu.a[0] += bumper_params::bp_device_name;
    cpu.a[1] = video_device_name.get();
    cpu.d[0] = kNameCharacters;
  LABEL(0x11680E)
    COUNT(2);
    if (cpu.d[0] == 0) {
      COUNT(2);
      write8(cpu.a[0], 0);
      GOTO(0x116826);
    }
    {
      COUNT(3);
      const uint32_t c = read8(cpu.a[1]++);
      write8(cpu.a[0]++, c);
      if (c == 0) GOTO(0x116826);
    }
    COUNT(1);
    cpu.d[0] -= 1;
    BACK_EDGE(0x11680E);
  LABEL(0x116826)
    COUNT(8);
    push_args({fork_procedure.address(), bumper_argv.at(0).get(), bumper_argv.address(),
               environment_list.get(), 0, 0, kIntroPaths});
    CALL_ADDR(exec_module_start, 0x116848)
    COUNT(4);
    cpu.a[7] += 28;
    local(kResult).set(cpu.d[0]);
    push_long(frame_address(kResult));
    CALL_ADDR(os9_wait_start, 0x116856)
    // What the intro did changes nothing here: its status is overwritten unread.
    COUNT(3);
    cpu.a[7] += 4;
    push_long(local(kModule).get());
    CALL_ADDR(os9_detach_module_start, 0x116864)
    COUNT(4);
    cpu.a[7] += 4;
    local(kResult).set(cpu.d[0]);
    push_long(bumper_release_item.address());
    CALL_ADDR(os9_detach_module_start, 0x116874)
    COUNT(4);
    cpu.a[7] += 4;
    local(kResult).set(cpu.d[0]);
    set_d0(local(kResult).get());
    GOTO(0x11689E);
  LABEL(0x116894)
    COUNT(1);
    set_d0(lib_errno.get());
  LABEL(0x11689E)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(play_bumper, 0x1167B4, 0x1167CC, 0x11680E, 0x116826, 0x116848, 0x116856, 0x116864, 0x116874,
                 0x116894, 0x11689E);

// prepare_mod_dir(): no registers. Frame: the two modules. A module loaded before a failure
// stays loaded.
ROUTINE(prepare_mod_dir, 0x1168A6, 0x116938) {
  BEGIN(prepare_mod_dir)
    COUNT(5);
    link(6, -8);
    push_args({mod_dir_name_1.address(), 0, kMemoryType});
    CALL_ADDR(os9_load_start, 0x1168BC)
    COUNT(4);
    cpu.a[7] += 12;
    local(kFirst).set(cpu.d[0]);
    if (cpu.d[0] == kFailed) GOTO(0x11690E);
    COUNT(4);
    push_args({mod_dir_name_2.address(), 0, kMemoryType});
    CALL_ADDR(os9_load_start, 0x1168D6)
    COUNT(4);
    cpu.a[7] += 12;
    local(kSecond).set(cpu.d[0]);
    if (cpu.d[0] == kFailed) GOTO(0x11690E);
    COUNT(2);
    push_long(local(kFirst).get());
    CALL_ADDR(os9_detach_module_start, 0x1168EC)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == kFailed) GOTO(0x11690E);
    COUNT(2);
    push_long(local(kSecond).get());
    CALL_ADDR(os9_detach_module_start, 0x1168FE)
    COUNT(3);
    cpu.a[7] += 4;
    if (cpu.d[0] == kFailed) GOTO(0x11690E);
    COUNT(1);
    GOTO(0x116918);
  LABEL(0x11690E)
    COUNT(1);
    set_d0(lib_errno.get());
  LABEL(0x116918)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(prepare_mod_dir, 0x1168BC, 0x1168D6, 0x1168EC, 0x1168FE, 0x11690E, 0x116918);
