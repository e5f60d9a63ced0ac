// The child process: F$Fork builds it, F$Wait runs it on a nested main loop, F$Exit ends
// it (or, for process 1, the whole program).
#include <cstring>
#include <string>

#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"

namespace {
constexpr int kChildSlot = 1;
// How many F$Wait nested loops are running on the host stack now.
int wait_loops;

SavedMachine save_machine() { return {cpu, timebase.counter, timebase.deadline, timebase.event_flag}; }

// Ends the wait: the counter and deadline stay as the child left them.
uint32_t finish_wait() {
  int32_t pid = fork_record.child_pid;
  uint32_t status = fork_record.exit_status;
  cpu = fork_record.parent.cpu;
  timebase.event_flag = fork_record.parent.event_flag;
  current_slot = fork_record.parent_slot;
  std::memset(&process_table[kChildSlot], 0, sizeof(ProcessEntry));
  fork_record.state = 0;
  fork_record.stop_flag = 0;
  log_line(1, "child pid %d exited (%u)", pid, status);
  cpu.d[0] = uint32_t(pid);
  cpu.d[1] = status;
  os_ok();
  cpu.pc = fork_record.parent_pc;
  return fork_record.parent_pc;
}
}  // namespace

uint32_t sys_f_fork(uint32_t pc) {
  std::string name = emu_name_raw(cpu.a[0], 63);
  bool damaged = false;
  ModuleEntry* module = find_module(name.c_str());
  // A module read from the disc here comes with a link, which a refusal lets go.
  const bool linked = !module;
  if (!module) module = load_module_file(name.c_str(), &damaged);
  if (!module && !damaged) log_line(1, "F$Fork '%s': module not found", escape_text(name).c_str());
  const auto refuse = [&](uint32_t error) {
    if (module && linked && module->link_count > 0) --module->link_count;
    os_fail(error);
    return pc;
  };
  // The process is made from its header: sizes beyond the memory would end the run.
  if (!module || !module_sound(module, name.c_str(), true)) return refuse(E_MNF);
  uint32_t entry = module->address + read32(module->address + 0x30);
  if (!in_translated_range(entry & kAddressMask))
    log_line(1, "F$Fork '%s': module at %06x is not recompiled, it will be interpreted", escape_text(name).c_str(),
             module->address);
  if (fork_record.state != 0) return refuse(E_PrcFul);
  SavedMachine caller = save_machine();
  int32_t pid = next_pid++;
  create_process(module->address, pid, cpu.a[1], cpu.d[2], cpu.d[1], cpu.d[3] & 0xFFFF);
  fork_record.state = 1;
  fork_record.child_pid = pid;
  fork_record.child_module = module->address;
  fork_record.child = save_machine();
  cpu = caller.cpu;
  timebase.counter = caller.counter;
  timebase.deadline = caller.deadline;
  timebase.event_flag = caller.event_flag;

  std::memset(&process_table[kChildSlot], 0, sizeof(ProcessEntry));
  process_table[kChildSlot].in_use = 1;
  process_table[kChildSlot].pid = pid;

  log_line(1, "F$Fork '%s' -> pid %d", escape_text(name).c_str(), pid);
  cpu.d[0] = uint32_t(pid);
  // Past the name: the first byte of 0x20 or below (bounded by the size of memory).
  uint32_t a0 = cpu.a[0];
  for (size_t i = 0; i < kMemorySize && read8(a0) > 0x20; ++i) ++a0;
  cpu.a[0] = a0;
  os_ok();
  return pc;
}

uint32_t sys_f_wait(uint32_t pc) {
  if (fork_record.state != 1) {
    os_fail(E_NoChld);
    return pc;
  }
  // The child runs on a nested loop until its exit, which a pass must not do: it would play
  // the whole child unseen and unpaced before the live run shows it. The pass ends here; the
  // live run enters the child.
  if (in_runahead_pass()) return end_runahead_pass_here();
  fork_record.parent = save_machine();
  fork_record.parent_pc = pc;
  fork_record.parent_slot = current_slot;
  current_slot = kChildSlot;
  fork_record.state = 2;
  fork_record.stop_flag = 0;
  // Time goes on from the parent's present.
  cpu = fork_record.child.cpu;
  timebase.event_flag = fork_record.child.event_flag;

  log_line(1, "running child pid %d", fork_record.child_pid);
  ++wait_loops;
  run_loop(&fork_record.stop_flag);
  --wait_loops;
  return finish_wait();
}

uint32_t sys_f_exit(uint32_t pc) {
  const ProcessEntry* p = current_process();
  if (p && p->pid != 1) {
    fork_record.exit_status = cpu.d[1] & 0xFFFF;
    // A child restored from a snapshot runs without the F$Wait loop that started it: the
    // wait then ends here, from the parent state kept in the fork record.
    if (wait_loops == 0 && fork_record.state == 2) return finish_wait();
    fork_record.stop_flag = 1;
    return kChildExitPc;
  }
  // In a run-ahead pass the exit lies in a future that is put back at once: the pass ends
  // here, and the program ends when the live run reaches the exit.
  if (in_runahead_pass()) return end_runahead_pass_here();
  log_line(1, "F$Exit(%u)", cpu.d[1]);
  // Through the host, which finishes the files it writes (such as the WAV dump) first.
  port_exit(int(cpu.d[1] & 0xFFFF));
}
