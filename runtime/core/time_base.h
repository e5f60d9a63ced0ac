// Virtual time: one unit per executed 68000 instruction, 4,000,000 per emulated second.
#pragma once
#include <cstdint>

struct TimeBase {
  int64_t counter;
  int64_t deadline;
  uint32_t event_flag;
  int64_t next_field_time;
  int64_t next_sector_time;
  int64_t field_period;
  int64_t sector_period;
};

extern TimeBase timebase;

constexpr int64_t kUnitsPerSecond = 4000000;
constexpr int64_t kFieldPeriod = 66666;
constexpr int64_t kSectorPeriod = 53333;
constexpr int64_t kOsTick = 40000;
constexpr int64_t kAlarmFineUnit = 15625;  // 1/256 s
constexpr int64_t kNoTime = INT64_MAX;

// One slot of the OS alarm table; the OS sets alarms, the scheduler fires and re-arms them.
struct AlarmEntry {
  int32_t active;
  int32_t pid;
  int32_t alarm_id;
  int32_t signal;
  int64_t due;
  int64_t period;  // 0 for a one-shot alarm
};
constexpr int kAlarmSlots = 16;
extern AlarmEntry alarm_table[kAlarmSlots];

// The handlers the scheduler drives. Each owning device installs its own at initialisation;
// until then the defaults do nothing (and no sound map ever ends).
struct SchedulerHooks {
  int64_t (*sound_map_end_time)();
  void (*sound_map_end_event)();
  void (*play_next_sector)();
  void (*field_tick)();
  void (*audio_field_output)();
  void (*queue_signal)(int32_t pid, int32_t signal);
  // Delivers the current process's oldest signal when it can take one (queued signal,
  // intercept routine set, mask 0); returns 1 when one was delivered.
  int (*deliver_pending_signal)();
};
extern SchedulerHooks scheduler_hooks;
void reset_scheduler_hooks();

void timer_init();
void run_due_events();
void on_deadline();
// Lowers the deadline to t when t is earlier (a new alarm or sound map).
inline void lower_deadline(int64_t t) {
  if (t < timebase.deadline) timebase.deadline = t;
}
// The back-edge test of translated code and the interpreter.
inline bool deadline_reached() { return timebase.counter >= timebase.deadline; }
