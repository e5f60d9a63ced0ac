// The intro's main routine: the parameter record found in the game's data module, the intro's
// own module released, the video device opened, the logo played, the outcome written into the
// record, and the process ended with bumper_errno as its status.
#include "game/records.h"
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kMainSaved = regs_d(0, 1) | regs_a(0, 0);  // argc at -12(A5), argv at -8(A5)
constexpr int32_t kMainStack = -132;
constexpr int32_t kMainLocals = -28;
constexpr uint32_t kVideoType = 3, kFirst = 1;
constexpr uint32_t kReadWrite = 3;
constexpr uint32_t kUnloadFailed = 2449, kOpenFailed = 2450, kNoVideoRecord = 2451;

// The frame: the saved argc and argv, and the locals.
MemView<4, false> saved_argc() { return frame_slot(-12); }
MemView<4, false> saved_argv() { return frame_slot(-8); }
MemView<4, false> csd_name() { return frame_slot(-16); }
MemView<4, false> record() { return frame_slot(-20); }
MemView<4, false> module() { return frame_slot(-24); }
MemView<4, false> video_path() { return frame_slot(-28); }

Record params() { return {record().get()}; }
void set_status(uint32_t value) { params().set(bumper_params::bp_status, value); }
}  // namespace

// bumper_main(argc, argv, environ): A5 the frame with argc, argv, the CSD name, the record,
// the data module and the video path; D0/D1 the arguments of each call.
ROUTINE(bumper_main, 0xE0294, 0xE043A) {
  BEGIN(bumper_main)
    COUNT(4);
    link_a5();
    movem_push(kMainSaved);
    cpu.d[0] = uint32_t(kMainStack);
    CALL_ADDR(bumper_stack_check_start, 0xE02A4)
    COUNT(4);
    cpu.a[7] += uint32_t(kMainLocals);
    bumper_errno.set(0);
    if (int32_t(saved_argc().get()) >= 2) {
      COUNT(3);
      bumper_params_name.set(read32(saved_argv().get() + 4));
    }
    // The data module that carries the record.
    COUNT(3);
    cpu.d[0] = bumper_params_name.get();
    cpu.d[1] = 0;
    CALL_ADDR(bumper_os9_attach_module_start, 0xE02C6)
    COUNT(3);
    module().set(cpu.d[0]);
    if (cpu.d[0] == 0xFFFFFFFFu) goto leave;
    COUNT(5);
    record().set(module().get() + read32(module().get() + bumper_params::module_header_field));
    set_status(0);
    // The intro's own module, by the name it was started with.
    COUNT(3);
    cpu.d[0] = read32(saved_argv().get());
    cpu.d[1] = 0;
    CALL_ADDR(bumper_os9_unload_start, 0xE02E6)
    COUNT(2);
    if (cpu.d[0] == 0xFFFFFFFFu) {
      COUNT(2);
      set_status(kUnloadFailed);
      goto leave;
    }
    COUNT(3);
    if (read32(params().address + bumper_params::bp_device_name) == 0) goto ask_csd;
    COUNT(3);
    cpu.d[0] = params().address + bumper_params::bp_device_name;
    cpu.d[1] = kReadWrite;
    CALL_ADDR(bumper_os9_open_start, 0xE0308)
    COUNT(2);
    video_path().set(cpu.d[0]);
    if (cpu.d[0] == 0xFFFFFFFFu) goto open_failed;
    COUNT(1);
    goto play;
  ask_csd:
    COUNT(3);
    cpu.d[0] = kVideoType;
    cpu.d[1] = kFirst;
    CALL(bumper_csd_find_device, 0xE0320)
    // -1 (no room for the copy) is no name either.
    COUNT(3);
    csd_name().set(cpu.d[0]);
    if (cpu.d[0] == 0 || cpu.d[0] == 0xFFFFFFFFu) {
      COUNT(2);
      set_status(kNoVideoRecord);
      goto leave;
    }
    COUNT(2);
    cpu.d[1] = kReadWrite;
    CALL_ADDR(bumper_os9_open_start, 0xE0336)
    COUNT(2);
    video_path().set(cpu.d[0]);
    if (cpu.d[0] == 0xFFFFFFFFu) goto open_failed;
    COUNT(2);
    cpu.d[0] = csd_name().get();
    CALL_ADDR(bumper_free_start, 0xE0344)
  play:
    // The record's longs +4 .. +36 on the stack, +4 lowest; +0 in D1, the path in D0.
    COUNT(13);
    for (uint32_t at = bumper_params::bp_buffer_b.offset; at >= bumper_params::bp_fct_b.offset; at -= 4)
      push_long(read32(params().address + at));
    cpu.d[1] = params().get(bumper_params::bp_fct_a);
    cpu.d[0] = video_path().get();
    CALL_ADDR(bumper_play_start, 0xE03B0)
    COUNT(3);
    cpu.a[7] += 36;
    set_status(cpu.d[0]);
    COUNT(2);
    cpu.d[0] = video_path().get();
    CALL_ADDR(bumper_os9_close_start, 0xE03C4)
    COUNT(3);
    cpu.d[0] = bumper_params_name.get();
    cpu.d[1] = 0;
    CALL_ADDR(bumper_os9_unload_start, 0xE03D4)
    COUNT(1);
    goto leave;
  open_failed:
    COUNT(2);
    set_status(kOpenFailed);
  leave:
    COUNT(2);
    cpu.d[0] = bumper_errno.get();
    TAIL_CALL_ADDR(bumper_exit_start, 0xE03E0);
  END
}
REGISTER_ROUTINE(bumper_main, 0xE02A4, 0xE02C6, 0xE02E6, 0xE0308, 0xE0320, 0xE0336, 0xE0344, 0xE03B0, 0xE03C4,
                 0xE03D4);
