// Placeholder until the process table lands.
#include "runtime/cdrtos/process.h"

void queue_signal(int32_t, int32_t) {}
int deliver_signal() { return 0; }
int32_t current_pid() { return 1; }

#include "runtime/core/log.h"
#define VSK_PENDING(name) \
  uint32_t name(uint32_t pc) { fatal_error(#name " is not built yet (at %06x)", pc); }
VSK_PENDING(sys_f_fork)
VSK_PENDING(sys_f_wait)
VSK_PENDING(sys_f_exit)
VSK_PENDING(sys_f_send)
VSK_PENDING(sys_f_icpt)
VSK_PENDING(sys_f_sleep)
VSK_PENDING(sys_f_rte)
VSK_PENDING(sys_f_alarm)
VSK_PENDING(sys_f_sigmask)
