#include <gtest/gtest.h>

#include <string>

#include "runtime/core/interp.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/time_base.h"

namespace {

// What the scheduler called, in order: S sector, F field, A audio, M sound-map end,
// Q queued signal, D delivery.
std::string calls;

void install_recording_hooks() {
  scheduler_hooks.play_next_sector = [] { calls += 'S'; };
  scheduler_hooks.field_tick = [] { calls += 'F'; };
  scheduler_hooks.audio_field_output = [] { calls += 'A'; };
  scheduler_hooks.sound_map_end_event = [] { calls += 'M'; };
  scheduler_hooks.queue_signal = [](int32_t, int32_t) { calls += 'Q'; };
  scheduler_hooks.deliver_pending_signal = [] {
    calls += 'D';
    return 0;
  };
}

class TimeBaseTest : public testing::Test {
 protected:
  void SetUp() override {
    harness::reset();
    calls.clear();
    install_recording_hooks();
    timer_init();
  }
};

}  // namespace

TEST_F(TimeBaseTest, FirstEventStepAfter53333InstructionsAtABackEdge) {
  EXPECT_EQ(timebase.deadline, 53333);
  EXPECT_EQ(timebase.next_field_time, 66666);
  write16(0x2000, 0x60FE);  // BRA.S *
  EXPECT_EQ(interp_run(0x2000), 0x2000u);
  EXPECT_EQ(timebase.counter, 53333);
  EXPECT_EQ(timebase.event_flag, 1u);
  on_deadline();
  EXPECT_EQ(calls, "SD");
  EXPECT_EQ(timebase.next_sector_time, 106666);
  EXPECT_EQ(timebase.deadline, 66666);
}

TEST_F(TimeBaseTest, LateSchedulerCatchesUpOneSectorAndFieldPerPass) {
  timebase.counter = 140000;
  run_due_events();
  EXPECT_EQ(calls, "SFASFA");
  EXPECT_EQ(timebase.next_sector_time, 159999);
  EXPECT_EQ(timebase.next_field_time, 199998);
  EXPECT_EQ(timebase.deadline, 159999);
}

TEST_F(TimeBaseTest, CyclicAlarmFiresOncePerStepAndIsRearmed) {
  alarm_table[3] = {1, 1, 7, 400, 100000, 40000};
  alarm_table[5] = {1, 1, 8, 401, 90000, 0};  // one-shot
  timebase.counter = 100000;
  run_due_events();
  // One sector and one field in the first pass, both alarms then; the second pass finds
  // nothing due, and the cyclic alarm is not fired again.
  EXPECT_EQ(calls, "SFAQQ");
  EXPECT_EQ(alarm_table[3].due, 140000);
  EXPECT_EQ(alarm_table[3].active, 1);
  EXPECT_EQ(alarm_table[5].active, 0);
  EXPECT_EQ(timebase.deadline, 106666);
  timebase.counter = 140000;
  calls.clear();
  run_due_events();
  EXPECT_EQ(calls, "SFAQ");
  EXPECT_EQ(alarm_table[3].due, 180000);
  EXPECT_EQ(timebase.deadline, 159999);  // sector 159,999 before field 199,998 and alarm 180,000
}

TEST_F(TimeBaseTest, SoundMapEndComesFirstAndBoundsTheDeadline) {
  static int64_t end_time;
  end_time = 30000;
  scheduler_hooks.sound_map_end_time = [] { return end_time; };
  scheduler_hooks.sound_map_end_event = [] {
    calls += 'M';
    end_time = 60000;  // the next map of the chain
  };
  run_due_events();
  EXPECT_EQ(calls, "");
  EXPECT_EQ(timebase.deadline, 30000);
  timebase.counter = 55000;
  on_deadline();
  EXPECT_EQ(calls, "MSD");
  EXPECT_EQ(timebase.deadline, 60000);
  alarm_table[0] = {1, 1, 1, 400, 58000, 0};
  run_due_events();
  EXPECT_EQ(timebase.deadline, 58000);
}
