// What the rest of the runtime uses of the process table and signals.
#pragma once
#include <cstdint>

void queue_signal(int32_t pid, int32_t signal);
// Offers the current process its oldest queued signal; 1 when one was delivered.
int deliver_signal();
// The current process's pid, 1 when there is no current process.
int32_t current_pid();

// Bodies of the process, signal and alarm calls, reached from the dispatcher. Each takes the
// address after the call code word and returns the address at which emulation continues.
uint32_t sys_f_fork(uint32_t pc);
uint32_t sys_f_wait(uint32_t pc);
uint32_t sys_f_exit(uint32_t pc);
uint32_t sys_f_send(uint32_t pc);
uint32_t sys_f_icpt(uint32_t pc);
uint32_t sys_f_sleep(uint32_t pc);
uint32_t sys_f_rte(uint32_t pc);
uint32_t sys_f_alarm(uint32_t pc);
uint32_t sys_f_sigmask(uint32_t pc);
