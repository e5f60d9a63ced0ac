// The process table, signals, the fork record and the process, signal and alarm calls.
#pragma once
#include <cstdint>

#include "runtime/core/cpu_state.h"

constexpr int kProcessSlots = 4;
constexpr int kSignalQueueSize = 64;
constexpr int kSignalContexts = 16;

// A register set saved at signal delivery; F$RTE puts it back.
struct SignalContext {
  uint32_t d[8];
  uint32_t a[8];
  uint32_t pc;
  uint8_t flags;     // X bit 4, N bit 3, Z bit 2, V bit 1, C bit 0
  uint8_t sys_byte;  // upper byte of the status register
};

struct ProcessEntry {
  int32_t in_use;
  int32_t pid;
  uint32_t signal_queue[kSignalQueueSize];  // oldest first
  int32_t queued;
  uint32_t intercept_routine;  // 0 = none
  uint32_t intercept_data;     // the A6 given to F$Icpt
  uint32_t signal_mask;        // 0 = signals may be delivered
  SignalContext contexts[kSignalContexts];  // oldest first
  int32_t context_depth;
};

// The whole machine state a process switch saves: registers and time.
struct SavedMachine {
  CpuState cpu;
  int64_t counter;
  int64_t deadline;
  uint32_t event_flag;
};

// The one child process the game may start: forked (1), then run inside F$Wait (2).
struct ForkRecord {
  int32_t state;  // 0 no child, 1 forked and not yet run, 2 running inside F$Wait
  int32_t child_pid;
  uint32_t child_module;
  SavedMachine child;
  // The waiting parent, kept here rather than on the host stack so that a snapshot taken
  // while the child runs holds everything needed to finish the wait.
  SavedMachine parent;
  uint32_t parent_pc;
  int32_t parent_slot;
  volatile int stop_flag;  // ends the nested main loop of F$Wait
  uint32_t exit_status;
};

extern ProcessEntry process_table[kProcessSlots];
extern int32_t current_slot;  // -1 = no current process
extern ForkRecord fork_record;
extern int32_t next_pid;
extern int32_t next_alarm_id;

// Clears the process table, the fork record and the alarms, makes process 1 current in
// slot 0 and installs signal queuing and delivery into the scheduler. Called by os_init.
void process_init();

void queue_signal(int32_t pid, int32_t signal);
// Offers the current process its oldest queued signal; 1 when one was delivered.
int deliver_signal();
// True when the current process has a queued signal, mask 0 and an intercept routine.
bool signal_deliverable();
// The at-once rule of the calls that end by delivering: when a signal is deliverable,
// clear C, deliver it with pc as the interrupted address and return the intercept
// routine; otherwise return pc.
uint32_t deliver_signal_at_once(uint32_t pc);
// The slot in use with that pid, or null.
ProcessEntry* find_process(int32_t pid);
ProcessEntry* current_process();
// The current process's pid, 1 when there is no current process.
int32_t current_pid();

// Bodies of the process, signal and alarm calls, reached from the dispatcher. Each takes the
// address after the call code word and returns the address at which emulation continues.
// F$RTE restores every flag itself, so the dispatcher must leave C as it comes back.
uint32_t sys_f_fork(uint32_t pc);
uint32_t sys_f_wait(uint32_t pc);
uint32_t sys_f_exit(uint32_t pc);
uint32_t sys_f_send(uint32_t pc);
uint32_t sys_f_icpt(uint32_t pc);
uint32_t sys_f_sleep(uint32_t pc);
uint32_t sys_f_rte(uint32_t pc);
uint32_t sys_f_alarm(uint32_t pc);
uint32_t sys_f_sigmask(uint32_t pc);

// The next PC F$Exit returns for a child: the nested main loop stops before running it.
constexpr uint32_t kChildExitPc = 0xFFFFFFFE;
