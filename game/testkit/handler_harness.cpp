// Signals and clocks: the library's intercept, the game's handler or the kit's stand-in for it,
// the field clock and the frame clock.
#include <gtest/gtest.h>

#include "game/game_routines.h"
#include "game/globals.h"
#include "game/testkit/kit_state.h"
#include "game/testkit/module_data.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/routine.h"

namespace kit {
namespace detail {
namespace {

constexpr uint32_t kGameProcess = 1;
constexpr int64_t kFramePeriod = 16 * kAlarmFineUnit;

// The handler's switch table and the bodies its six words lead to (500 to 505).
constexpr uint32_t kHandlerTable = 0x101D04;
constexpr uint32_t kHandlerTableBase = 0x101D02;

// The kit's stand-in for the game's signal handler until that has landed: it sets the flags
// as the game's handler does and calls the sound service and the attenuation through the
// entry table. Not a ROUTINE: it is registered only while no routine answers at 0x101CDA.
inline constexpr uint32_t kit_signal_handler_start = signal_handler_start;
uint32_t kit_signal_handler(uint32_t entry) {
  BEGIN(kit_signal_handler)
    COUNT(3);
    cpu.d[0] = entry_arg(0);
    if (cpu.d[0] >= 500 && cpu.d[0] <= 505) GOTO(0x101CF4);
    COUNT(2);
    push_long(cpu.d[0]);
    CALL_ADDR(ac_signal_process_start, 0x101CEE)
    COUNT(2);
    cpu.a[7] += 4;
    RTS();
  LABEL(0x101CF4)
    COUNT(2);
    if (cpu.d[0] == 501) GOTO(0x101D96);
    if (cpu.d[0] == 500) {
      line_event_flag.set(1);
    } else if (cpu.d[0] == 505) {
      frame_flag.set(1);  // and nothing else: frame_counter is the playfield loop's
    } else if (cpu.d[0] == 504) {
      anim_frame_flag.set(1);
      for (uint32_t i = 0; i < 3; ++i) {
        COUNT(2);
        if (read8(rt_pcl.at(i).get()) & 0x80) {
          play_error_flag.set(1);
          play_ended_flag.set(1);
          break;
        }
      }
    } else {  // 502, 503
      play_error_flag.set(1);
      play_ended_flag.set(1);
    }
    RTS();
  LABEL(0x101D96)
    COUNT(3);
    if (!(read16(rt_pcb.get()) & 0x0010)) GOTO(0x101DB0);
    COUNT(2);
    push_long(255);
    CALL_ADDR(attenuation_start, 0x101DA6)
    COUNT(2);
    cpu.a[7] += 4;
    play_trigger_flag.set(1);
  LABEL(0x101DB0)
    COUNT(4);
    if (read16(rt_pcb.get()) & 0x0001) play_ended_flag.set(1);
    if (read16(rt_pcb.get()) & 0x8000) {
      play_error_flag.set(1);
      play_ended_flag.set(1);
    }
    RTS();
  END
}

// Every field: the pointer script's step, then the line signal of the field clock.
void kit_field_tick() {
  State& s = state();
  ++s.fields;
  pointer_field_step();
  if (s.field_clock) queue_signal(kGameProcess, 500);
}

}  // namespace

void install_signal_handler() {
  ProcessEntry* p = find_process(kGameProcess);
  p->intercept_routine = signal_trampoline_start;
  p->intercept_data = cpu.a[5];
  lib_signal_handler.set(signal_handler_start);
  if (entry_table[(signal_handler_start - kTranslatedStart) / 2]) {
    put_switch_table(kHandlerTable, kHandlerTableBase, {0x101D10, 0x101D96, 0x101D8A, 0x101D8A, 0x101D3C, 0x101D2E});
  } else {
    register_entry(signal_handler_start, kit_signal_handler);
    register_entry(0x101CEE, kit_signal_handler);
    register_entry(0x101DA6, kit_signal_handler);
  }
}

void install_clocks() {
  State& s = state();
  s.field_clock = true;
  s.frame_alarm = -1;
  s.fields = 0;
  scheduler_hooks.field_tick = kit_field_tick;
}

}  // namespace detail

using namespace detail;

void signal(uint32_t code) { queue_signal(kGameProcess, int32_t(code)); }

void field_clock(bool on) { state().field_clock = on; }

void frame_clock(bool on) {
  State& s = state();
  if (!on) {
    if (s.frame_alarm >= 0) alarm_table[s.frame_alarm].active = 0;
    s.frame_alarm = -1;
    return;
  }
  if (s.frame_alarm >= 0) return;
  for (int i = 0; i < kAlarmSlots; ++i) {
    AlarmEntry& a = alarm_table[i];
    if (a.active) continue;
    a = AlarmEntry{1, int32_t(kGameProcess), next_alarm_id++, 505, timebase.counter + kFramePeriod, kFramePeriod};
    s.frame_alarm = i;
    lower_event_deadline(a.due);
    return;
  }
  ADD_FAILURE() << "no free alarm for the frame clock";
}

int64_t fields() { return state().fields; }

}  // namespace kit
