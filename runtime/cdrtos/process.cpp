// The process table and signals: queuing, delivery into the intercept routine and F$RTE,
// and the calls that work on them (F$Icpt, F$SigMask, F$Send, F$Sleep).
#include "runtime/cdrtos/process.h"

#include <cstring>

#include "runtime/cdrtos/os_result.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/log.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"

// Signals wait in a fixed queue per process until signal_deliverable lets the current process take
// one. Delivery pushes the registers onto that process's context stack and points the CPU at the
// intercept routine; F$RTE pops them and resumes. The calls here set their results and flags
// before delivering, because the saved context is what the program sees afterwards. process_init
// must run first, since it makes slot 0 current and connects the scheduler.
ProcessEntry process_table[kProcessSlots];
int32_t current_slot = -1;
ForkRecord fork_record;
int32_t next_pid = 2;
int32_t next_alarm_id = 1;

void process_init() {
  std::memset(process_table, 0, sizeof process_table);
  std::memset(static_cast<void*>(&fork_record), 0, sizeof fork_record);
  std::memset(alarm_table, 0, sizeof alarm_table);
  next_pid = 2;
  next_alarm_id = 1;
  process_table[0].in_use = 1;
  process_table[0].pid = 1;
  current_slot = 0;
  scheduler_hooks.queue_signal = queue_signal;
  scheduler_hooks.deliver_pending_signal = deliver_signal;
}

ProcessEntry* find_process(int32_t pid) {
  for (ProcessEntry& p : process_table)
    if (p.in_use && p.pid == pid) return &p;
  return nullptr;
}

ProcessEntry* current_process() {
  return current_slot >= 0 && current_slot < kProcessSlots ? &process_table[current_slot] : nullptr;
}

int32_t current_pid() {
  const ProcessEntry* p = current_process();
  return p ? p->pid : 1;
}

void queue_signal(int32_t pid, int32_t signal) {
  ProcessEntry* p = find_process(pid);
  if (!p) return;  // e.g. an alarm that outlived its process
  if (LogLevel >= 2) log_line(2, "signal %u queued for pid %d", uint32_t(signal), pid);
  // With 64 signals already waiting, a further one is dropped and the older ones keep their
  // places.
  if (p->queued < kSignalQueueSize) p->signal_queue[p->queued++] = uint32_t(signal);
}

bool signal_deliverable() {
  const ProcessEntry* p = current_process();
  return p && p->queued > 0 && p->signal_mask == 0 && p->intercept_routine != 0;
}

int deliver_signal() {
  if (!signal_deliverable()) return 0;
  ProcessEntry& p = *current_process();
  uint32_t signal = p.signal_queue[0];
  // The check above guarantees queued is at least 1, so the count cannot go negative; with 3
  // queued, 2 words move down.
  std::memmove(p.signal_queue, p.signal_queue + 1, sizeof(uint32_t) * uint32_t(p.queued - 1));
  --p.queued;
  if (p.context_depth >= kSignalContexts) fatal_error("signal context overflow");
  SignalContext& c = p.contexts[p.context_depth++];
  std::memcpy(c.d, cpu.d, sizeof c.d);
  std::memcpy(c.a, cpu.a, sizeof c.a);
  c.pc = cpu.pc;
  c.flags = ccr_byte();
  c.sys_byte = cpu.sys_byte;
  cpu.d[1] = signal;
  // Leaves 80 bytes below the interrupted stack pointer. F$RTE reloads A7 from the context, so the
  // routine need not undo this.
  cpu.a[7] -= 80;
  cpu.a[6] = p.intercept_data;
  cpu.pc = p.intercept_routine;
  // Holds back further signals while the routine runs, until F$RTE or the routine itself lowers
  // the mask.
  ++p.signal_mask;
  if (LogLevel >= 2) log_line(2, "deliver signal %u -> %06x", signal, p.intercept_routine);
  return 1;
}

uint32_t deliver_signal_at_once(uint32_t pc) {
  if (!signal_deliverable()) return pc;
  // Must precede delivery: the context saves C and the PC, so after F$RTE the call appears to have
  // succeeded.
  cpu.c = 0;
  cpu.pc = pc;
  deliver_signal();
  return cpu.pc;
}

uint32_t sys_f_icpt(uint32_t pc) {
  if (ProcessEntry* p = current_process()) {
    p->intercept_routine = cpu.a[0];
    p->intercept_data = cpu.a[6];
  }
  log_line(1, "F$Icpt handler %06x a6=%06x", cpu.a[0], cpu.a[6]);
  os_ok();
  return pc;
}

uint32_t sys_f_rte(uint32_t) {
  ProcessEntry* p = current_process();
  if (!p || p->context_depth == 0) fatal_error("F$RTE without signal context");
  const SignalContext& c = p->contexts[--p->context_depth];
  std::memcpy(cpu.d, c.d, sizeof cpu.d);
  std::memcpy(cpu.a, c.a, sizeof cpu.a);
  set_ccr_byte(c.flags);
  cpu.sys_byte = c.sys_byte;
  // The routine may already have cleared the mask; decrementing an unsigned 0 would wrap and block
  // every later signal.
  if (p->signal_mask > 0) --p->signal_mask;
  cpu.pc = c.pc;
  return c.pc;
}

uint32_t sys_f_sigmask(uint32_t pc) {
  uint32_t level = cpu.d[1] & 0xFFFF;
  if (ProcessEntry* p = current_process()) {
    if (level == 0)
      p->signal_mask = 0;
    else if (level == 1)
      ++p->signal_mask;
    else if (level == 0xFFFF) {
      // 0xFFFF undoes one level: a mask of 2 becomes 1 and still blocks.
      if (p->signal_mask > 0) --p->signal_mask;
    } else
      p->signal_mask = level;
  }
  os_ok();
  return deliver_signal_at_once(pc);
}

uint32_t sys_f_send(uint32_t pc) {
  int32_t pid = int32_t(cpu.d[0] & 0xFFFF);
  if (pid == 0) pid = current_pid();
  if (!find_process(pid)) {
    os_fail(E_IPrcID);
    return pc;
  }
  queue_signal(pid, int32_t(cpu.d[1] & 0xFFFF));
  os_ok();
  // Delivery concerns the current process, whichever pid was sent to; another process's signal
  // stays in its queue.
  return deliver_signal_at_once(pc);
}

namespace {
// F$Sleep once the mask is down.
uint32_t sleep_rest(uint32_t pc) {
  uint32_t ticks = cpu.d[0];
  // Zero ticks means no time limit: a deliverable signal ends the sleep.
  bool timed = ticks != 0;
  int64_t target = timebase.counter + int64_t(ticks) * kOsTick;
  // Virtual time jumps from deadline to deadline; nothing waits in wall-clock time.
  while (!signal_deliverable()) {
    if (timebase.counter < timebase.deadline) timebase.counter = timebase.deadline;
    run_due_events();
    // A run-ahead pass ends with the field it was run for, here and now: what the program
    // would do after the sleep lies past that field.
    if (runahead_stop_flag) return kPassEndPc;
    // Tested before the loop looks for signals again, so when time runs out as a signal arrives,
    // the sleep returns normally and the signal stays queued.
    if (timed && timebase.counter >= target) {
      cpu.d[0] = 0;
      os_ok();
      return pc;
    }
  }
  cpu.d[0] = 0;
  os_ok();
  return deliver_signal_at_once(pc);
}
}  // namespace

uint32_t sys_f_sleep(uint32_t pc) {
  ProcessEntry* p = current_process();
  // A mask left above 0 would keep signals undeliverable, and an untimed sleep could not end.
  if (p) p->signal_mask = 0;
  // The top-level process is about to sleep: the host may run its pass from here.
  if (loop_depth == 1 && !in_runahead_pass() && !signal_deliverable()) host_port.before_sleep(sleep_rest, pc);
  return sleep_rest(pc);
}
