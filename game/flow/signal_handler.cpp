// The game's signal intercept: its own signals 500-505 become flags that the waiting loops
// poll; every other code belongs to the sound service. It runs with further signals masked
// and never waits; only its callees may yield at their own back-edges.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kFirstGameSignal = 500;
constexpr uint32_t kGameSignalCount = 6;  // 500-505
constexpr uint32_t kLineSignal = 500;
constexpr uint32_t kSwitchBase = 0x101D02;   // displacements count from here
constexpr uint32_t kSwitchTable = 0x101D04;  // six words, in the module's code
constexpr uint32_t kMuteLevel = 255;
// The status word of the play control block: low byte the last sector's submode.
constexpr uint32_t kStatusEndOfRecord = 0x0001;
constexpr uint32_t kStatusTrigger = 0x0010;
constexpr uint32_t kStatusFailed = 0x8000;

uint32_t play_status() {
  cpu.a[0] = rt_pcb.get();
  return Record{cpu.a[0]}.get(pcb::status);
}
// Bit 7 of the control byte of list i of the animation ring (rt_pcl[0..2]): a read error.
bool ring_list_failed(uint32_t i) {
  cpu.a[0] = rt_pcl.at(i).get();
  return Record{cpu.a[0]}.get(pcl::control) & pcl::control_error;
}
}  // namespace

// signal_handler(code): D0 the code, then the switch target; A0 the record tested.
ROUTINE(signal_handler, 0x101CDA, 0x101E02) {
  BEGIN(signal_handler)
    COUNT(5);
    link(6, 0);
    cpu.d[0] = frame_arg(0);
    if (cpu.d[0] - kFirstGameSignal < kGameSignalCount) GOTO(0x101CFC);
    // Not one of the game's: the sound service takes it as it stands.
    COUNT(2);
    push_long(cpu.d[0]);
    CALL_ADDR(ac_signal_process_start, 0x101CF2)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x101DF8);
  LABEL(0x101CFC)
    // The computed jump: base + the table's signed word for code - 500. A displacement
    // that names none of the bodies goes to the dispatcher as the next address to run.
    COUNT(4);
    cpu.d[0] -= kFirstGameSignal;
    cpu.d[0] = kSwitchBase + uint32_t(int16_t(read16(kSwitchTable + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x101D10) GOTO(0x101D10);
    if (cpu.d[0] == 0x101D2E) GOTO(0x101D2E);
    if (cpu.d[0] == 0x101D3C) GOTO(0x101D3C);
    if (cpu.d[0] == 0x101D8A) GOTO(0x101D8A);
    if (cpu.d[0] == 0x101D96) GOTO(0x101D96);
    JUMP(cpu.d[0]);
  LABEL(0x101D10)
    // Line event: the flag, and the next field's line signal asked for again.
    COUNT(5);
    line_event_flag.set(1);
    push_args({video_path.get(), kLineSignal, 0});
    CALL_ADDR(dc_line_signal_start, 0x101D26)
    COUNT(2);
    cpu.a[7] += 12;
    GOTO(0x101DF8);
  LABEL(0x101D2E)
    // Frame: the flag only.
    COUNT(2);
    frame_flag.set(1);
    GOTO(0x101DF8);
  LABEL(0x101D3C)
    // Animation frame: a list of the ring that reports a read error fails the play. The
    // three lists are tested one after the other, not in a loop, so nothing here yields.
    COUNT(4);
    anim_frame_flag.set(1);
    if (ring_list_failed(0)) GOTO(0x101D8A);
    COUNT(3);
    if (ring_list_failed(1)) GOTO(0x101D8A);
    COUNT(3);
    if (ring_list_failed(2)) GOTO(0x101D8A);
    COUNT(1);
    GOTO(0x101DF8);
  LABEL(0x101D8A)
    // Play failure: the error first, then the end that every waiter stops on.
    COUNT(3);
    play_error_flag.set(1);
    play_ended_flag.set(1);
    GOTO(0x101DF8);
  LABEL(0x101D96)
    // Play status: the status word read afresh for each of its three tests.
    COUNT(3);
    if (!(play_status() & kStatusTrigger)) GOTO(0x101DBA);
    COUNT(2);
    // Through the entry table, as every other caller reaches it, so that a test of any waiter
    // can stand in for the sound.
    push_long(kMuteLevel);
    CALL_ADDR(attenuation_start, 0x101DAE)
    COUNT(3);
    cpu.a[7] += 4;
    play_trigger_flag.set(1);
  LABEL(0x101DBA)
    COUNT(3);
    if (!(play_status() & kStatusEndOfRecord)) GOTO(0x101DCC);
    COUNT(1);
    play_ended_flag.set(1);
  LABEL(0x101DCC)
    COUNT(3);
    // The failure body lies above; the handler must not yield.
    if (play_status() & kStatusFailed) GOTO(0x101D8A);  // not a loop: 0x101D8A goes on forward
  LABEL(0x101DF8)
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(signal_handler, 0x101CF2, 0x101CFC, 0x101D10, 0x101D26, 0x101D2E, 0x101D3C, 0x101D8A,
                 0x101D96, 0x101DAE, 0x101DBA, 0x101DCC, 0x101DF8);
