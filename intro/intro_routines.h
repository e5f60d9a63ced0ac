// Every routine of the intro logo module "vev_orored" (placed at 0xE0000), each declared once
// with its entry address, from one list in address order. A routine's code lies in the file
// of its family; a call to a routine built apart goes through the entry table (CALL_ADDR on
// name_start), so that a test can stand in at that address until the routine is there.
//
// The whole module is one routine group (see module_map.h): no call inside it checks A5,
// which in this module is a frame pointer. A6 is the data pointer (intro_steps.h).
#pragma once
#include <cstdint>

#include "runtime/core/routine.h"

#define VSK_INTRO_ROUTINES(X) \
  X(bumper_cstart, 0xE0054) \
  X(bumper_stack_limit, 0xE0156) \
  X(bumper_stack_check, 0xE0170) \
  X(bumper_write_stderr, 0xE019C) \
  X(bumper_trap_attach, 0xE01BE) \
  X(bumper_strcpy, 0xE028E) \
  X(bumper_main, 0xE0294) \
  X(bumper_table_lookup, 0xE043A) \
  X(bumper_table_search_key, 0xE051A) \
  X(bumper_table_search_name, 0xE05A6) \
  X(bumper_play, 0xE064E) \
  X(bumper_fct_update, 0xE0A84) \
  X(bumper_play_setup, 0xE0BB2) \
  X(bumper_signal_handler, 0xE0E50) \
  X(bumper_free_buffers, 0xE0FE0) \
  X(bumper_display_setup, 0xE103E) \
  X(bumper_alloc_fill, 0xE120A) \
  X(bumper_alloc_table, 0xE12C0) \
  X(bumper_colour_alloc, 0xE137A) \
  X(bumper_colour_free, 0xE13CA) \
  X(bumper_strdup, 0xE149A) \
  X(bumper_csd_find_device, 0xE14CE) \
  X(bumper_csd_next_field, 0xE15B6) \
  X(bumper_cdfm_play, 0xE162E) \
  X(bumper_cdfm_abort, 0xE163A) \
  X(bumper_cdfm_position, 0xE1736) \
  X(bumper_dc_write_lct_instr, 0xE17BC) \
  X(bumper_dc_write_fct_instr, 0xE17C8) \
  X(bumper_dc_write_fct_block, 0xE183A) \
  X(bumper_pt_status, 0xE1850) \
  X(bumper_pt_signal, 0xE1890) \
  X(bumper_colour_mem_request, 0xE18BA) \
  X(bumper_strcmp, 0xE193A) \
  X(bumper_strlen, 0xE19AE) \
  X(bumper_strcopy, 0xE19CC) \
  X(bumper_atoi, 0xE1A1C) \
  X(bumper_strtol, 0xE1A3E) \
  X(bumper_digits, 0xE1AE4) \
  X(bumper_init_stdio, 0xE1C70) \
  X(bumper_heap_insert, 0xE1C9E) \
  X(bumper_heap_grow, 0xE1D2C) \
  X(bumper_heap_search, 0xE1D84) \
  X(bumper_heap_sysvalue, 0xE1DEA) \
  X(bumper_malloc, 0xE1E2E) \
  X(bumper_heap_release, 0xE203A) \
  X(bumper_free, 0xE2070) \
  X(bumper_heap_merge, 0xE215A) \
  X(bumper_in_heap_segment, 0xE21EA) \
  X(bumper_heap_trim, 0xE22BC) \
  X(bumper_fill16, 0xE243E) \
  X(bumper_mul32, 0xE24F4) \
  X(bumper_div32, 0xE2566) \
  X(bumper_split_params, 0xE25EA) \
  X(bumper_os9_open, 0xE268A) \
  X(bumper_os9_close, 0xE26A0) \
  X(bumper_os9_readln, 0xE27A4) \
  X(bumper_os9_seek, 0xE27EE) \
  X(bumper_sleep_seconds, 0xE287A) \
  X(bumper_os9_sleep, 0xE2880) \
  X(bumper_os9_getsys, 0xE29A8) \
  X(bumper_os9_attach_module, 0xE2A08) \
  X(bumper_os9_unload, 0xE2A54) \
  X(bumper_os9_sysmem_request, 0xE2B36) \
  X(bumper_os9_sysmem_return, 0xE2B50) \
  X(bumper_os9_intercept, 0xE2B66) \
  X(bumper_signal_trampoline, 0xE2B82) \
  X(bumper_os9_sigmask, 0xE2B8E) \
  X(bumper_exit, 0xE2BC6) \
  X(bumper_exit_now, 0xE2BDC) \
  X(bumper_error_return_stub, 0xE2BE6) \
  X(bumper_return_stub1, 0xE2BEC) \
  X(bumper_return_stub2, 0xE2BEE) \
  /* end of the list */

#define VSK_DECLARE_INTRO_ROUTINE_(name, entry) DECLARE_ROUTINE(name, entry);
VSK_INTRO_ROUTINES(VSK_DECLARE_INTRO_ROUTINE_)
#undef VSK_DECLARE_INTRO_ROUTINE_

// The list as a table: every entry address with its routine's name, in address order.
struct IntroRoutineName {
  uint32_t entry;
  const char* name;
};
#define VSK_INTRO_ROUTINE_ROW_(name, entry) {entry, #name},
inline constexpr IntroRoutineName kIntroRoutines[] = {VSK_INTRO_ROUTINES(VSK_INTRO_ROUTINE_ROW_)};
#undef VSK_INTRO_ROUTINE_ROW_

// Fixed places in the module's code that routines read: texts of the start-up.
inline constexpr uint32_t kBumperOverflowText = 0xE01F8;    // the stack-overflow line
inline constexpr uint32_t kBumperTrapReportText = 0xE0212;  // first line of the trap report
inline constexpr uint32_t kBumperTrapQuoteText = 0xE0238;   // put before and after the name
inline constexpr uint32_t kBumperTrapHandlerName = 0xE023F; // the trap-handler module's name
