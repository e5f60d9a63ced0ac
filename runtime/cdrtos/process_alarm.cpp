// F$Alarm: alarms turn virtual time into signals. The scheduler fires and re-arms them.
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/log.h"
#include "runtime/core/time_base.h"

uint32_t sys_f_alarm(uint32_t pc) {
  uint32_t function = cpu.d[1] & 0xFFFF;
  if (function == 0) {
    uint32_t id = cpu.d[0];
    for (AlarmEntry& a : alarm_table)
      if (a.active && (id == 0 || uint32_t(a.alarm_id) == id)) a.active = 0;
    os_ok();
    return pc;
  }
  AlarmEntry* slot = nullptr;
  for (AlarmEntry& a : alarm_table)
    if (!a.active) {
      slot = &a;
      break;
    }
  if (!slot) {
    os_fail(E_NoRAM);
    return pc;
  }
  uint32_t time = cpu.d[3];
  // Bit 31 selects the fine unit (1/256 s); otherwise the time is in OS ticks. Every
  // function takes it as an interval from now.
  int64_t interval = (time & 0x80000000u) ? int64_t(time & 0x7FFFFFFFu) * kAlarmFineUnit : int64_t(time) * kOsTick;
  if (interval < 1) interval = 1;
  slot->active = 1;
  slot->pid = current_pid();
  slot->alarm_id = next_alarm_id++;
  slot->signal = int32_t(cpu.d[2] & 0xFFFF);
  slot->due = timebase.counter + interval;
  slot->period = function == 2 ? interval : 0;
  lower_deadline(slot->due);
  cpu.d[0] = uint32_t(slot->alarm_id);
  if (LogLevel >= 2) log_line(2, "F$Alarm fn %u sig %u t %x -> id %u", function, uint32_t(slot->signal), time, cpu.d[0]);
  os_ok();
  return pc;
}
