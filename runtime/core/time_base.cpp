/*
 * Turns the virtual instruction counter into device events and keeps the deadline at which the
 * next one falls. timer_init sets the first due times; on_deadline then runs what has come due,
 * through hooks the devices install, and offers a signal for delivery. Each run ends by taking the
 * earliest sector, field, alarm or sound-map end as the new deadline.
 */
#include "runtime/core/time_base.h"

TimeBase timebase;
AlarmEntry alarm_table[kAlarmSlots];

namespace {
int64_t no_sound_map() { return kNoTime; }
void nothing() {}
void drop_signal(int32_t, int32_t) {}
int no_delivery() { return 0; }
}  // namespace

SchedulerHooks scheduler_hooks = {no_sound_map, nothing, nothing, nothing, nothing, drop_signal, no_delivery};

void reset_scheduler_hooks() {
  scheduler_hooks = {no_sound_map, nothing, nothing, nothing, nothing, drop_signal, no_delivery};
}

void timer_init() {
  timebase.field_period = kFieldPeriod;
  timebase.sector_period = kSectorPeriod;
  timebase.next_field_time = kFieldPeriod;
  timebase.next_sector_time = kSectorPeriod;
  timebase.deadline = kSectorPeriod;
}

void run_due_events() {
  bool fired;
  do {
    fired = false;
    // The end event must leave a later end time, or kNoTime, else this loop would not finish.
    if (timebase.counter >= scheduler_hooks.sound_map_end_time()) {
      scheduler_hooks.sound_map_end_event();
      fired = true;
    }
    if (timebase.counter >= timebase.next_sector_time) {
      timebase.next_sector_time += timebase.sector_period;
      scheduler_hooks.play_next_sector();
      fired = true;
    }
    if (timebase.counter >= timebase.next_field_time) {
      timebase.next_field_time += timebase.field_period;
      scheduler_hooks.field_tick();
      scheduler_hooks.audio_field_output();
      fired = true;
    }
    // Alarms do not set fired, so they cause no further pass: one several periods late fires once
    // per pass and can leave a deadline already past, which brings the next step at once.
    for (AlarmEntry& alarm : alarm_table) {
      if (!alarm.active || timebase.counter < alarm.due) continue;
      scheduler_hooks.queue_signal(alarm.pid, alarm.signal);
      if (alarm.period > 0)
        alarm.due += alarm.period;
      else
        alarm.active = 0;
    }
  } while (fired);

  int64_t d = timebase.next_field_time < timebase.next_sector_time ? timebase.next_field_time
                                                                     : timebase.next_sector_time;
  for (const AlarmEntry& alarm : alarm_table)
    if (alarm.active && alarm.due < d) d = alarm.due;
  int64_t sm = scheduler_hooks.sound_map_end_time();
  if (sm < d) d = sm;
  timebase.deadline = d;
}

void on_deadline() {
  run_due_events();
  scheduler_hooks.deliver_pending_signal();
}
