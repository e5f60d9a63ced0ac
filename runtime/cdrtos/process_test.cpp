#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_scratch.h"
#include "runtime/core/time_base.h"

namespace {

constexpr uint32_t kHandler = 0x123450;
constexpr uint32_t kAfterCall = 0x104000;

int fields_ticked;
void count_field() { ++fields_ticked; }

class Process : public ::testing::Test {
 protected:
  void SetUp() override {
    harness::reset();
    process_init();
    timer_init();
    fields_ticked = 0;
    scheduler_hooks.field_tick = count_field;
  }
  ProcessEntry& p1() { return process_table[0]; }
  void set_handler() {
    cpu.a[0] = kHandler;
    cpu.a[6] = 0xABCDE0;
    sys_f_icpt(kAfterCall);
  }
};

TEST_F(Process, DeliveryEntersTheHandlerAndRteRestoresEverything) {
  set_handler();
  for (uint32_t i = 0; i < 8; ++i) cpu.d[i] = 0x1000 + i;
  for (uint32_t i = 0; i < 8; ++i) cpu.a[i] = 0x2000 + 0x10 * i;
  cpu.pc = 0x105000;
  set_ccr_byte(0x15);
  cpu.sys_byte = 0x20;
  const CpuState before = cpu;

  queue_signal(1, 500);
  queue_signal(1, 501);
  queue_signal(7, 502);  // no such process: nothing happens
  ASSERT_EQ(p1().queued, 2);
  ASSERT_EQ(deliver_signal(), 1);
  EXPECT_EQ(cpu.pc, kHandler);
  EXPECT_EQ(cpu.d[1], 500u);
  EXPECT_EQ(cpu.a[6], 0xABCDE0u);
  EXPECT_EQ(cpu.a[7], before.a[7] - 80);
  EXPECT_EQ(p1().signal_mask, 1u);
  EXPECT_EQ(p1().queued, 1);
  EXPECT_EQ(p1().signal_queue[0], 501u);
  // The raised mask keeps the second signal back until F$RTE.
  EXPECT_EQ(deliver_signal(), 0);

  cpu.d[1] = 0;
  cpu.c = 1;
  cpu.z = 0;
  cpu.a[7] -= 12;
  EXPECT_EQ(sys_f_rte(0x999990), 0x105000u);
  EXPECT_EQ(0, std::memcmp(cpu.d, before.d, sizeof cpu.d));
  EXPECT_EQ(0, std::memcmp(cpu.a, before.a, sizeof cpu.a));
  EXPECT_EQ(ccr_byte(), 0x15);
  EXPECT_EQ(cpu.sys_byte, 0x20);
  EXPECT_EQ(p1().signal_mask, 0u);
  EXPECT_EQ(p1().context_depth, 0);
  EXPECT_EQ(deliver_signal(), 1);
  EXPECT_EQ(cpu.d[1], 501u);
}

TEST_F(Process, NothingIsDeliveredWithoutHandlerSignalOrOpenMask) {
  queue_signal(1, 9);
  EXPECT_EQ(deliver_signal(), 0);  // no handler
  set_handler();
  p1().signal_mask = 2;
  EXPECT_EQ(deliver_signal(), 0);
  p1().signal_mask = 0;
  p1().queued = 0;
  EXPECT_EQ(deliver_signal(), 0);
  EXPECT_EQ(cpu.pc, 0u);
}

TEST_F(Process, QueueKeepsSixtyFour) {
  for (int i = 0; i < 65; ++i) queue_signal(1, 100 + i);
  EXPECT_EQ(p1().queued, 64);
  EXPECT_EQ(p1().signal_queue[63], 163u);
}

TEST_F(Process, SchedulerHooksQueueAndDeliver) {
  set_handler();
  cpu.pc = 0x105000;
  cpu.d[1] = 2;  // cyclic
  cpu.d[2] = 42;
  cpu.d[3] = 1;  // one tick
  sys_f_alarm(kAfterCall);
  timebase.counter = 40000;
  on_deadline();
  EXPECT_EQ(cpu.pc, kHandler);
  EXPECT_EQ(cpu.d[1], 42u);
}

TEST_F(Process, ThroughTheDispatcherRteKeepsTheRestoredFlags) {
  set_handler();
  cpu.c = 1;  // C set at the interrupted instruction
  cpu.d[0] = 0;
  cpu.d[1] = 21;
  cpu.pc = 0x105000;
  queue_signal(1, 21);
  ASSERT_EQ(deliver_signal(), 1);
  cpu.c = 0;
  EXPECT_EQ(os9_syscall(0x1E, kHandler + 4), 0x105000u);
  EXPECT_EQ(cpu.c, 1);
  // F$Send to itself through the dispatcher enters the handler at once.
  cpu.d[0] = 0;
  cpu.d[1] = 22;
  EXPECT_EQ(os9_syscall(0x08, kAfterCall), kHandler);
  EXPECT_EQ(p1().contexts[0].pc, kAfterCall);
}

// Fatal reports write their memory dump into the save folder: keep it out of the tree, in a
// folder of this run's own (the death's child writes there; the test's end removes it).
class ProcessDeath : public Process {
 protected:
  std::filesystem::path folder_;
  ~ProcessDeath() override {
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
  }
  void SetUp() override {
    Process::SetUp();
    folder_ = make_test_folder("process_death");
    run_options.save_folder = folder_.string();
  }
  void TearDown() override { run_options.save_folder = std::string("."); }  // = "." trips GCC 12's -Wrestrict
};

TEST_F(ProcessDeath, SeventeenthContextIsFatal) {
  set_handler();
  for (int i = 0; i < 16; ++i) {
    queue_signal(1, i);
    ASSERT_EQ(deliver_signal(), 1);
    p1().signal_mask = 0;  // a handler that lowers the mask itself
  }
  queue_signal(1, 99);
  EXPECT_DEATH(deliver_signal(), "signal context overflow");
}

TEST_F(ProcessDeath, RteWithoutContextIsFatal) {
  EXPECT_DEATH(sys_f_rte(kAfterCall), "F\\$RTE without signal context");
}

TEST_F(Process, SigMaskLevels) {
  cpu.d[1] = 1;
  sys_f_sigmask(kAfterCall);
  sys_f_sigmask(kAfterCall);
  cpu.d[1] = 0xFFFF;
  sys_f_sigmask(kAfterCall);
  EXPECT_EQ(p1().signal_mask, 1u);
  cpu.d[1] = 0x12340007;  // only the low word counts
  sys_f_sigmask(kAfterCall);
  EXPECT_EQ(p1().signal_mask, 7u);
  p1().signal_mask = 0;
  cpu.d[1] = 0xFFFF;
  sys_f_sigmask(kAfterCall);
  EXPECT_EQ(p1().signal_mask, 0u);

  // Opening the mask delivers a queued signal at once; F$RTE comes back after the call.
  set_handler();
  p1().signal_mask = 3;
  queue_signal(1, 77);
  cpu.d[1] = 0;
  cpu.c = 1;
  EXPECT_EQ(sys_f_sigmask(kAfterCall), kHandler);
  EXPECT_EQ(cpu.d[1], 77u);
  EXPECT_EQ(p1().contexts[0].pc, kAfterCall);
  EXPECT_EQ(p1().contexts[0].flags & 1, 0);  // C clear in the saved context
  EXPECT_EQ(sys_f_rte(0), kAfterCall);
}

TEST_F(Process, Send) {
  cpu.d[0] = 5;
  cpu.d[1] = 0x12340009;
  EXPECT_EQ(sys_f_send(kAfterCall), kAfterCall);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 0x123400E0u);  // 224, high word kept

  // Masked: only queued.
  set_handler();
  p1().signal_mask = 1;
  cpu.d[0] = 1;
  cpu.d[1] = 3;
  EXPECT_EQ(sys_f_send(kAfterCall), kAfterCall);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(p1().queued, 1);

  // Pid 0 is the sender itself; unmasked it enters its handler at once (oldest first).
  p1().signal_mask = 0;
  cpu.d[0] = 0xFFFF0000;
  cpu.d[1] = 4;
  EXPECT_EQ(sys_f_send(kAfterCall), kHandler);
  EXPECT_EQ(cpu.d[1], 3u);
  EXPECT_EQ(p1().queued, 1);
  EXPECT_EQ(sys_f_rte(0), kAfterCall);
}

TEST_F(Process, SleepJumpsTheClock) {
  cpu.d[0] = 5;
  cpu.c = 1;
  EXPECT_EQ(sys_f_sleep(kAfterCall), kAfterCall);
  EXPECT_GE(timebase.counter, 200000);
  EXPECT_LT(timebase.counter, 200000 + kFieldPeriod);  // ends at the first deadline past it
  EXPECT_EQ(cpu.d[0], 0u);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(fields_ticked, 3);  // fields at 66,666, 133,332 and 199,998 ran inside the call
}

TEST_F(Process, SleepDeliversAQueuedSignalEvenWhenMasked) {
  set_handler();
  p1().signal_mask = 2;
  queue_signal(1, 12);
  cpu.d[0] = 100;
  EXPECT_EQ(sys_f_sleep(kAfterCall), kHandler);
  EXPECT_EQ(timebase.counter, 0);
  EXPECT_EQ(sys_f_rte(0), kAfterCall);
  EXPECT_EQ(cpu.d[0], 0u);
  EXPECT_EQ(cpu.c, 0);
}

TEST_F(Process, UntimedSleepWakesForAnAlarm) {
  set_handler();
  cpu.d[1] = 1;
  cpu.d[2] = 600;
  cpu.d[3] = 0x80000000u | 300;  // 300/256 s
  sys_f_alarm(kAfterCall);
  cpu.d[0] = 0;
  EXPECT_EQ(sys_f_sleep(kAfterCall), kHandler);
  EXPECT_EQ(timebase.counter, 300 * kAlarmFineUnit);
  EXPECT_EQ(cpu.d[1], 600u);
}

// ---- alarms --------------------------------------------------------------------------------

uint32_t set_alarm(uint32_t function, uint32_t signal, uint32_t time) {
  cpu.d[1] = function;
  cpu.d[2] = signal;
  cpu.d[3] = time;
  sys_f_alarm(kAfterCall);
  return cpu.d[0];
}

void run_to(int64_t t) {
  while (timebase.deadline <= t) {
    timebase.counter = timebase.deadline;
    run_due_events();
  }
  timebase.counter = t;
}

TEST_F(Process, AlarmsOneShotCyclicAndDelete) {
  EXPECT_EQ(set_alarm(2, 10, 0x80000080u), 1u);  // every half second
  EXPECT_EQ(set_alarm(1, 11, 0), 2u);             // one unit from now, once
  EXPECT_EQ(timebase.deadline, 1);
  uint32_t late = set_alarm(4, 12, 300);  // functions 3 and 4 take an interval too
  EXPECT_EQ(late, 3u);
  EXPECT_EQ(alarm_table[2].due, 300 * kOsTick);
  EXPECT_EQ(alarm_table[2].period, 0);

  run_to(2000000 - 1);
  ASSERT_EQ(p1().queued, 1);
  EXPECT_EQ(p1().signal_queue[0], 11u);
  run_to(4000000);
  ASSERT_EQ(p1().queued, 3);
  EXPECT_EQ(p1().signal_queue[1], 10u);
  EXPECT_EQ(p1().signal_queue[2], 10u);
  EXPECT_EQ(alarm_table[0].due, 6000000);

  cpu.d[0] = late;
  cpu.d[1] = 0;
  sys_f_alarm(kAfterCall);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_FALSE(alarm_table[2].active);
  EXPECT_TRUE(alarm_table[0].active);
  cpu.d[0] = 99;  // nothing matches: still success
  sys_f_alarm(kAfterCall);
  EXPECT_EQ(cpu.c, 0);

  // Ids are never reused.
  EXPECT_EQ(set_alarm(1, 13, 5), 4u);
}

TEST_F(Process, AlarmDeleteZeroClearsEveryProcess) {
  set_alarm(2, 1, 10);
  current_slot = 1;
  process_table[1] = ProcessEntry{};
  process_table[1].in_use = 1;
  process_table[1].pid = 2;
  set_alarm(1, 2, 10);
  EXPECT_EQ(alarm_table[1].pid, 2);
  current_slot = 0;
  cpu.d[0] = 0;
  cpu.d[1] = 0;
  sys_f_alarm(kAfterCall);
  for (const AlarmEntry& a : alarm_table) EXPECT_FALSE(a.active);
}

TEST_F(Process, AlarmTableFull) {
  for (int i = 0; i < kAlarmSlots; ++i) set_alarm(1, 1, 100);
  cpu.d[1] = 0xABCD0001;
  cpu.d[2] = 1;
  cpu.d[3] = 100;
  sys_f_alarm(kAfterCall);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 0xABCD00CFu);
}

TEST_F(Process, AlarmOutlivesItsProcess) {
  process_table[1].in_use = 1;
  process_table[1].pid = 2;
  current_slot = 1;
  set_alarm(2, 33, 1);
  current_slot = 0;
  std::memset(&process_table[1], 0, sizeof(ProcessEntry));  // the child has gone
  run_to(3 * kOsTick);
  EXPECT_TRUE(alarm_table[0].active);
  EXPECT_EQ(alarm_table[0].due, 4 * kOsTick);
  EXPECT_EQ(p1().queued, 0);
}

// ---- the child process ---------------------------------------------------------------------

constexpr uint32_t kChildEntry = 0xE1000;
int child_depth;

// A stand-in child: a loop that burns time past a few fields, queues a signal for its
// parent and exits with a status whose high word must be dropped.
uint32_t child_body(uint32_t entry) {
  switch (entry) {
    case kChildEntry:
      child_depth = loop_depth;
      cpu.d[4] += 1;
      timebase.counter += 30000;
      if (timebase.counter < 250000) {
        if (deadline_reached()) timebase.event_flag = 1;
        return kChildEntry;
      }
      queue_signal(1, 505);
      cpu.d[1] = 0x0001FFFF;
      return sys_f_exit(kChildEntry + 4);
  }
  report_bad_entry(entry, kChildEntry);
}

class Child : public Process {
 protected:
  void SetUp() override {
    Process::SetUp();
    register_entry(kChildEntry, child_body);
    // What F$Fork leaves: the child's registers at its entry, not yet run.
    fork_record.state = 1;
    fork_record.child_pid = 2;
    fork_record.child.cpu = CpuState{};
    fork_record.child.cpu.pc = kChildEntry;
    fork_record.child.cpu.a[7] = 0x200000;
    process_table[1].in_use = 1;
    process_table[1].pid = 2;
    next_pid = 3;
    for (uint32_t i = 0; i < 8; ++i) cpu.d[i] = 0xD0 + i;
    cpu.a[3] = 0x333;
    cpu.pc = 0x104F00;
    set_handler();
  }
};

TEST_F(Child, WaitRunsTheChildOnANestedLoopToItsExit) {
  cpu.c = 1;
  EXPECT_EQ(sys_f_wait(kAfterCall), kAfterCall);
  EXPECT_EQ(child_depth, 1);  // one deeper than the caller (here the test, depth 0)
  EXPECT_EQ(loop_depth, 0);
  EXPECT_GT(fields_ticked, 2);  // events ran while the child did
  EXPECT_GE(timebase.counter, 250000);  // time stays where the child left it
  EXPECT_EQ(cpu.d[0], 2u);
  EXPECT_EQ(cpu.d[1], 0xFFFFu);
  EXPECT_EQ(cpu.d[4], 0xD4u);  // the parent's registers are back
  EXPECT_EQ(cpu.a[3], 0x333u);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.pc, kAfterCall);
  EXPECT_EQ(current_slot, 0);
  EXPECT_EQ(process_table[1].in_use, 0);
  EXPECT_EQ(fork_record.state, 0);
  EXPECT_EQ(fork_record.stop_flag, 0);
  // The signal sent while the parent was not current waited in its queue.
  EXPECT_EQ(p1().queued, 1);
  EXPECT_EQ(p1().context_depth, 0);

  // The child has gone: a second wait fails.
  cpu.d[1] = 0;
  sys_f_wait(kAfterCall);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 226u);
}

TEST_F(Child, ExitWithoutItsWaitLoopStillEndsTheWait) {
  // As after restoring a snapshot taken while the child ran: state 2, the parent kept in
  // the fork record, but no nested loop on the host stack.
  fork_record.state = 2;
  fork_record.parent = {cpu, 0, 0, 0};
  fork_record.parent_pc = kAfterCall;
  fork_record.parent_slot = 0;
  current_slot = 1;
  cpu = fork_record.child.cpu;
  cpu.d[1] = 0x00020005;
  EXPECT_EQ(sys_f_exit(0xE1004), kAfterCall);
  EXPECT_EQ(cpu.d[0], 2u);
  EXPECT_EQ(cpu.d[1], 5u);
  EXPECT_EQ(cpu.a[3], 0x333u);
  EXPECT_EQ(current_slot, 0);
  EXPECT_EQ(fork_record.state, 0);
}

TEST_F(Process, WaitWithoutForkAndForkOfMissingModule) {
  cpu.d[1] = 0;
  sys_f_wait(kAfterCall);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 226u);

  harness::put_string(0x8000, "no_such_module");
  cpu.a[0] = 0x8000;
  cpu.d[1] = 0;
  sys_f_fork(kAfterCall);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 221u);
  EXPECT_EQ(next_pid, 2);
}

TEST_F(ProcessDeath, ExitOfProcessOneEndsTheProgramWithItsStatus) {
  cpu.d[1] = 0x00070003;
  EXPECT_EXIT(sys_f_exit(kAfterCall), ::testing::ExitedWithCode(3), "F\\$Exit\\(458755\\)");
}

}  // namespace
