// The system-call dispatcher: the code table, the trace, the calls with no other home and
// the report of unknown calls.
#include "runtime/cdrtos/syscall.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/time_base.h"

namespace {

// One flag per low byte of the call code: an unknown call is reported once.
uint8_t reported[256];

// 1996-01-01 00:00:00 UTC, the calendar time at counter 0 of a headless run.
constexpr int64_t kHeadlessEpoch = 820454400;

// An odd value can't be a return address, as 68000 instructions lie on even addresses. Stack data
// that is even and in the range also passes, so a match is only a likely caller.
bool is_code_address(uint32_t v) { return (v & 1) == 0 && in_translated_range(v); }

// Takes as caller the first longword at or above A7 that looks like a code address, or 0 if none
// of the 24 does. The scan moves by two bytes, not four, because a pushed word can leave a return
// address at an odd multiple of two.
void trace_call(uint32_t code, uint32_t pc) {
  uint32_t caller = 0;
  for (uint32_t i = 0; i < 24; ++i) {
    uint32_t v = read32(cpu.a[7] + 2 * i);
    if (is_code_address(v)) {
      caller = v;
      break;
    }
  }
  log_line(2, "os9 %02x d0=%08x d1=%08x d2=%08x a0=%06x from %06x caller %06x (%s)", code, cpu.d[0], cpu.d[1],
           cpu.d[2], cpu.a[0], pc, caller, symbol_for_address(caller));
  if (LogLevel < 3) return;
  std::string bt;
  // Lists each likely code address in the 64 word positions from A7 up, nearest first, including
  // leftovers that are not real return addresses.
  for (uint32_t j = 0; j < 64 && bt.size() < 480; ++j) {
    uint32_t v = read32(cpu.a[7] + 2 * j);
    if (!is_code_address(v)) continue;
    char item[16];
    std::snprintf(item, sizeof item, " %06x", v);
    bt += item;
  }
  log_line(2, "   bt:%s", bt.c_str());
}

uint32_t no_effect(uint32_t pc) {
  os_ok();
  return pc;
}

[[noreturn]] uint32_t sys_f_chain(uint32_t) { fatal_error("F$Chain not supported"); }

// Whatever size is asked for, the answer is success with D0 and A1 zero.
uint32_t sys_f_mem(uint32_t pc) {
  cpu.d[0] = 0;
  cpu.a[1] = 0;
  os_ok();
  return pc;
}

// The caller is told it is process 1 with group and user 0; D2 is left as it was.
uint32_t sys_f_id(uint32_t pc) {
  cpu.d[0] = 1;
  cpu.d[1] = 0;
  os_ok();
  return pc;
}

uint32_t sys_f_time(uint32_t pc) {
  // A headless run counts whole virtual seconds from the fixed epoch, so the same counter gives
  // the same date in the same time zone.
  std::time_t now = run_options.headless ? std::time_t(timebase.counter / kUnitsPerSecond + kHeadlessEpoch)
                                         : std::time(nullptr);
  // The zeroed struct stands if localtime returns null; D0 is then 0 and D1 is 0x076C0100.
  std::tm t{};
  if (const std::tm* local = std::localtime(&now)) t = *local;
  uint32_t ticks = uint32_t(timebase.counter / kOsTick);
  // Packed in binary, not BCD: 13:05:09 gives 0x000D0509 and 1 January 1996 gives 0x07CC0101.
  cpu.d[0] = uint32_t(t.tm_hour) << 16 | uint32_t(t.tm_min) << 8 | uint32_t(t.tm_sec);
  cpu.d[1] = uint32_t(t.tm_year + 1900) << 16 | uint32_t(t.tm_mon + 1) << 8 | uint32_t(t.tm_mday);
  // The high word is the rate of 100 ticks per second, the low word the tick within the second:
  // tick 307 gives 0x00640007.
  cpu.d[2] = 0x00640000u | (ticks % 100);
  cpu.d[3] = ticks;
  os_ok();
  return pc;
}

uint32_t sys_f_setsys(uint32_t pc) {
  uint32_t offset = cpu.d[0] & 0xFFFF;
  // The top bit of D1 marks a read. Offset 14 yields the tick rate and any other offset the tick
  // count; a write stores nothing but still succeeds.
  if (cpu.d[1] & 0x80000000u) {
    cpu.d[2] = offset == 14 ? 100 : uint32_t(timebase.counter / kOsTick);
    if (LogLevel >= 2) log_line(2, "F$SetSys read %x -> %u", offset, cpu.d[2]);
  } else if (LogLevel >= 2) {
    log_line(2, "F$SetSys write %x = %x (ignored)", offset, cpu.d[2]);
  }
  os_ok();
  return pc;
}

uint32_t unimplemented(uint32_t code, uint32_t pc) {
  // Only the log line is limited to once; the error is returned every time. The address shown is
  // that of the TRAP, four bytes back over the code word and the trap word.
  if (first_time(reported[code & 0xFF]))
    log_line(1, "unimplemented OS-9 call $%02x at %06x (%s): returning E$UnkSvc", code, pc - 4,
             symbol_for_address(pc));
  os_fail(E_UnkSvc);
  return pc;
}

}  // namespace

void reset_unimplemented_reports() { std::memset(reported, 0, sizeof reported); }

uint32_t os9_syscall(uint32_t code, uint32_t pc) {
  // Traced before the handler runs, so the line shows the arguments and not the results.
  if (LogLevel >= 2) trace_call(code, pc);
  // Matches the whole code, not its low byte: 0x107 is unknown and does not reach F$Mem.
  switch (code) {
    case 0x00: return sys_f_link(pc);
    case 0x01: return sys_f_load(pc);
    case 0x02: return no_effect(pc);  // F$UnLink: modules stay loaded
    case 0x03: return sys_f_fork(pc);
    case 0x04: return sys_f_wait(pc);
    case 0x05: return sys_f_chain(pc);
    case 0x06: return sys_f_exit(pc);
    case 0x07: return sys_f_mem(pc);
    case 0x08: return sys_f_send(pc);
    case 0x09: return sys_f_icpt(pc);
    case 0x0A: return sys_f_sleep(pc);
    case 0x0C: return sys_f_id(pc);
    case 0x0D: return no_effect(pc);  // F$SPrior
    case 0x15: return sys_f_time(pc);
    case 0x1D: return no_effect(pc);  // F$UnLoad
    case 0x1E: return sys_f_rte(pc);  // restores every flag itself
    case 0x21: return no_effect(pc);  // F$TLink
    case 0x27: return sys_f_setsys(pc);
    case 0x28: return sys_f_srqmem(pc);
    case 0x29: return sys_f_srtmem(pc);
    case 0x56: return sys_f_alarm(pc);
    case 0x57: return sys_f_sigmask(pc);
    case 0x5C: return sys_f_srqcmem(pc);
    case 0x82: return sys_i_dup(pc);
    case 0x83: return sys_i_open(pc, true);
    case 0x84: return sys_i_open(pc, false);
    case 0x87: return sys_i_delete(pc);
    case 0x88: return sys_i_seek(pc);
    case 0x89: return sys_i_read(pc, false);
    case 0x8A: return sys_i_write(pc, false);
    case 0x8B: return sys_i_read(pc, true);
    case 0x8C: return sys_i_write(pc, true);
    case 0x8D: return path_getstat(cpu.d[0] & 0xFFFF, pc);
    case 0x8E: return sys_i_setstat(pc);
    case 0x8F: return sys_i_close(pc);
    default: return unimplemented(code, pc);
  }
}
