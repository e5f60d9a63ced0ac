// The game module's library routines (C start-up, arithmetic, memory blocks, strings,
// symbol packing, system-call bindings) as translated routines.
#pragma once
#include "game/lib/lib_globals.h"
#include "runtime/core/routine.h"

// Start-up.
DECLARE_ROUTINE(program_start, 0x10433C);
// The number is the routine's start in emulated memory. It has to agree with the start given in
// the matching ROUTINE definition, as callers reach the code by address.
DECLARE_ROUTINE(stack_check_init, 0x10443C);
DECLARE_ROUTINE(stack_check, 0x10445C);
DECLARE_ROUTINE(write_error_line, 0x10448A);
DECLARE_ROUTINE(copy_string, 0x10456E);
DECLARE_ROUTINE(setup_data_pointer, 0x104574);
DECLARE_ROUTINE(split_params, 0x11F4B4);
// A bare emulated address: unlike DECLARE_ROUTINE, this constant declares no routine to go with
// it.
inline constexpr uint32_t kGameMain = 0x102AE6;
inline constexpr uint32_t kStackOverflowMessage = 0x1044E0;

// Arithmetic (register operands D0, D1).
DECLARE_ROUTINE(udiv32_core, 0x1045AA);
// One multiply can serve both signs, since the low 32 bits of a product do not depend on
// signedness. Quotients do: 0xFFFFFFFE / 2 is 0x7FFFFFFF unsigned but -1 signed.
DECLARE_ROUTINE(mul32, 0x1045EA);
DECLARE_ROUTINE(umod32, 0x10460E);
DECLARE_ROUTINE(udiv32, 0x10461C);
DECLARE_ROUTINE(smod32, 0x10462C);
DECLARE_ROUTINE(sdiv32, 0x104652);

// Symbol packing.
DECLARE_ROUTINE(pack_symbols, 0x104C66);
// nv_read_header passes source, destination, packed byte count, alphabet and width, then takes the
// character count from D0 and adds the terminator itself. Its 64-byte work area holds the 62
// characters that 31 packed bytes give at 4 bits each.
DECLARE_ROUTINE(unpack_symbols, 0x104DC6);

// Initialised-data unpacker.
DECLARE_ROUTINE(unpack_init_data, 0x11CBBE);
DECLARE_ROUTINE(read_be_bytes, 0x11CC74);
DECLARE_ROUTINE(zero_fill, 0x11CC82);
// Data, not code: an emulated address to read through the memory accessors, never a host pointer.
inline constexpr uint32_t kInitDataTable = 0x11CCB6;

// Strings and characters.
DECLARE_ROUTINE(lib_toupper, 0x11E97C);
DECLARE_ROUTINE(find_substring_pos, 0x11EAFC);
DECLARE_ROUTINE(prefix_match, 0x11EB38);
// Takes the string's address on the stack, which the caller drops, and leaves the length in D0.
DECLARE_ROUTINE(lib_strlen, 0x11EB5A);
DECLARE_ROUTINE(lib_strcpy, 0x11EB74);
DECLARE_ROUTINE(lib_strcat, 0x11EB92);
DECLARE_ROUTINE(lib_strcmp, 0x11EBB8);
DECLARE_ROUTINE(lib_strncpy, 0x11EBEC);
DECLARE_ROUTINE(lib_strchr, 0x11EC1E);
DECLARE_ROUTINE(lib_atoi, 0x11EC3E);

// Memory blocks.
DECLARE_ROUTINE(lib_memset, 0x11F0A0);
DECLARE_ROUTINE(lib_memmove, 0x11F100);
DECLARE_ROUTINE(move_bytes, 0x11F120);
DECLARE_ROUTINE(move_bytes_resume1, 0x11F148);
DECLARE_ROUTINE(move_bytes_resume2, 0x11F192);

// Buffered streams.
DECLARE_ROUTINE(close_all_streams, 0x11E776);
DECLARE_ROUTINE(lib_fclose, 0x11E79C);
DECLARE_ROUTINE(lib_fflush, 0x11E82C);
DECLARE_ROUTINE(flush_stream_buffer, 0x11E86A);
DECLARE_ROUTINE(stream_position, 0x11E910);
DECLARE_ROUTINE(setup_stream_buffer, 0x11E9A4);
DECLARE_ROUTINE(install_stream_buffer, 0x11EA7A);
DECLARE_ROUTINE(record_heap_segment, 0x11ECD8);
DECLARE_ROUTINE(heap_grow, 0x11ED3C);
// A request of n bytes needs (n + 7) / 8 units plus a header; the result points 8 bytes past the
// header, whose size field is at result - 4. Zero bytes give 0, and so does a failure to record a
// new segment.
DECLARE_ROUTINE(lib_malloc, 0x11EDBA);
// Zero, an address outside the heap's segments and a block already freed leave the heap unchanged.
// A free block that covers a whole system segment and reaches the threshold goes back to the
// system.
DECLARE_ROUTINE(lib_free, 0x11EE44);
DECLARE_ROUTINE(insert_free_block, 0x11EE7E);
DECLARE_ROUTINE(in_heap_segment, 0x11EF1C);
DECLARE_ROUTINE(release_free_segments, 0x11EF8A);
DECLARE_ROUTINE(init_std_streams, 0x11ECAC);

// System-call bindings.
DECLARE_ROUTINE(os9_sysmem_request, 0x11F0C6);
DECLARE_ROUTINE(os9_sysmem_return, 0x11F0EC);
DECLARE_ROUTINE(os9_open, 0x11F1DE);
DECLARE_ROUTINE(os9_close, 0x11F1FC);
DECLARE_ROUTINE(os9_create, 0x11F250);
DECLARE_ROUTINE(os9_delete, 0x11F2EE);
DECLARE_ROUTINE(os9_alarm_delete, 0x11F31A);
DECLARE_ROUTINE(os9_alarm_cycle, 0x11F368);
DECLARE_ROUTINE(os9_exit, 0x11F3B2);
DECLARE_ROUTINE(os9_exit_now, 0x11F3CE);
// Failure is 0xFFFFFFFF, not 0: nv_alloc_buffer converts it, and a caller testing only for 0 would
// take it for an address.
DECLARE_ROUTINE(os9_colour_mem_request, 0x11F3DC);
DECLARE_ROUTINE(os9_load, 0x11F408);
DECLARE_ROUTINE(os9_get_id, 0x11F478);
DECLARE_ROUTINE(os9_intercept, 0x11F538);
DECLARE_ROUTINE(signal_trampoline, 0x11F55E);
// D0 is the count read, or -1 on failure. The count can fall short of the request, so
// nv_read_header compares the two, and nv_checksum tests D0 as signed because -1 would pass an
// unsigned test for more than 0.
DECLARE_ROUTINE(os9_read, 0x11F56E);
DECLARE_ROUTINE(os9_readln, 0x11F596);
DECLARE_ROUTINE(os9_write, 0x11F5B8);
DECLARE_ROUTINE(os9_writeln, 0x11F5D8);
DECLARE_ROUTINE(os9_seek, 0x11F5F8);
DECLARE_ROUTINE(heap_sysmem_request, 0x11F72A);
// The size comes before the block; both are plain 32-bit values, so swapped arguments would still
// compile.
DECLARE_ROUTINE(heap_sysmem_return, 0x11F748);
DECLARE_ROUTINE(os9_attach_module, 0x11F766);
DECLARE_ROUTINE(os9_load_2, 0x11F78E);
DECLARE_ROUTINE(os9_detach_module, 0x11F7AC);
DECLARE_ROUTINE(os9_send, 0x11F7E2);
DECLARE_ROUTINE(os9_wait, 0x11F7FA);
DECLARE_ROUTINE(os9_fork_chain, 0x11F868);
// Only two bytes precede os9_sigmask, room for a single 68k instruction word.
DECLARE_ROUTINE(return_stub, 0x11F8D4);
DECLARE_ROUTINE(os9_sigmask, 0x11F8D6);
DECLARE_ROUTINE(os9_getstat, 0x11F8FA);
DECLARE_ROUTINE(os9_time, 0x11FA38);
DECLARE_ROUTINE(error_return_stub, 0x11FAA2);

// Driver call bindings.
DECLARE_ROUTINE(cdfm_play, 0x11FCC0);
DECLARE_ROUTINE(cdfm_abort, 0x11FCD6);
DECLARE_ROUTINE(cdfm_setstat_39, 0x11FD3A);
DECLARE_ROUTINE(sm_create, 0x11FE96);
DECLARE_ROUTINE(sm_output, 0x11FEC8);
DECLARE_ROUTINE(sm_stop, 0x11FEF6);
DECLARE_ROUTINE(sm_descriptor_address, 0x11FF26);
DECLARE_ROUTINE(sc_attenuate, 0x11FF7A);
DECLARE_ROUTINE(dc_create_fct, 0x11FFA4);
DECLARE_ROUTINE(dc_create_lct, 0x11FFD4);
DECLARE_ROUTINE(dc_fn15, 0x12004A);
DECLARE_ROUTINE(dc_fn19, 0x12005A);
DECLARE_ROUTINE(dc_fct_to_lct, 0x12007A);
DECLARE_ROUTINE(dc_lct_to_lct, 0x1200AC);
DECLARE_ROUTINE(dc_write_lct_instr, 0x1200C0);
DECLARE_ROUTINE(dc_write_fct_instr, 0x1200D4);
DECLARE_ROUTINE(dc_line_signal, 0x1200E4);
DECLARE_ROUTINE(dc_execute, 0x1200F4);
DECLARE_ROUTINE(dc_read_lct_block, 0x120104);
DECLARE_ROUTINE(dc_write_lct_block, 0x120162);
DECLARE_ROUTINE(dc_write_fct_block, 0x120186);
DECLARE_ROUTINE(pt_status, 0x1201AE);
DECLARE_ROUTINE(pt_set_position, 0x1201F0);
DECLARE_ROUTINE(pt_fn4, 0x120220);
DECLARE_ROUTINE(gc_set_blink, 0x120230);
DECLARE_ROUTINE(gc_set_position, 0x120240);
DECLARE_ROUTINE(gc_show, 0x120258);
DECLARE_ROUTINE(gc_hide, 0x120264);
DECLARE_ROUTINE(gc_set_colour, 0x120270);
DECLARE_ROUTINE(gc_set_shape, 0x12029A);
DECLARE_ROUTINE(gc_set_origin, 0x1202DC);

// CSD readers.
DECLARE_ROUTINE(csd_skip_field, 0x11FAA8);
// Groups do not follow address order: these readers sit below the driver bindings in memory, so
// look across groups for a routine's neighbours.
DECLARE_ROUTINE(csd_field_lookup, 0x11FABA);
DECLARE_ROUTINE(csd_copy_string, 0x11FB26);
DECLARE_ROUTINE(csd_find_device, 0x11FB5C);
DECLARE_ROUTINE(csd_device_param, 0x11FBD6);
DECLARE_ROUTINE(csd_next_field, 0x11FC52);
DECLARE_ROUTINE(csd_scan_field, 0x11FC76);

// Environment and the parameter-block copies.
DECLARE_ROUTINE(copy_arg_with_space, 0x11E2DA);
DECLARE_ROUTINE(copy_bytes, 0x11E2F8);
DECLARE_ROUTINE(match_env_entry, 0x11E708);
DECLARE_ROUTINE(lib_getenv, 0x11E742);

// Starting program modules.
DECLARE_ROUTINE(exec_module, 0x11E318);
DECLARE_ROUTINE(load_module_on_path, 0x11E5FC);
