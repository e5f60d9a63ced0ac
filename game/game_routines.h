// Every routine of the game module, each declared once with its entry address, from one
// list in address order. Each routine's code lies in its own file; a call between routines
// built apart goes through the entry table (CALL_ADDR on name_start), so that a test can
// stand in at that address until the routine itself is there.
//
// The C++ name of the routine the game calls `main` is `game_main`: `main` is the program's.
#pragma once
#include <cstdint>

#include "runtime/core/routine.h"

// Holds one list of routine names and entry addresses and expands it twice, so that declarations
// and lookup table cannot drift apart. The list takes a macro X and applies it to each pair; the
// first expansion turns a pair into a DECLARE_ROUTINE line, the second into a row of
// kGameRoutines. A routine is added, renamed or moved by editing its one row here. Keep the rows
// in rising address order, because the table inherits it and the compiler does not check it. The
// closing comment row lets each X row end in a backslash, the last one included.
#define VSK_GAME_ROUTINES(X) \
  X(clear_plane_buffer, 0x100124) \
  X(clear_wide_buffer, 0x10015E) \
  X(save_label_area, 0x100190) \
  X(restore_label_area, 0x1001D0) \
  X(draw_slot_image, 0x10020A) \
  X(clear_projectile_area, 0x10031E) \
  X(clear_sprite_area, 0x1003B0) \
  X(clear_tool_area, 0x10040A) \
  X(clear_rope_area, 0x100446) \
  X(cycle_bg_colors, 0x1006A0) \
  X(cycle_sprite_colors, 0x10074C) \
  X(start_anim, 0x100A70) \
  X(leave_item, 0x101704) \
  X(font_draw, 0x1019CE) \
  X(color_font_draw, 0x101A0C) \
  X(signal_handler, 0x101CDA) \
  X(wait_for_line_event, 0x102524) \
  X(flip_A, 0x10286A) \
  X(set_icf, 0x1029CC) \
  X(game_main, 0x102AE6) \
  X(set_dark_room, 0x102E8E) \
  X(open_rtrs, 0x102F38) \
  X(fade_up_plane_AB, 0x102F70) \
  X(fade_out_plane_AB, 0x102FDC) \
  X(fade_up_plane_B, 0x103076) \
  X(fade_up_plane_A, 0x1030C4) \
  X(fade_out_plane_A, 0x103112) \
  X(fade_out_plane_B, 0x103160) \
  X(init_rtr, 0x1031AE) \
  X(plane_A_over_B, 0x103354) \
  X(plane_B_over_A, 0x103384) \
  X(set_fctA_rl7, 0x1033B4) \
  X(set_fctA_clut7, 0x103476) \
  X(set_fctB_rl7, 0x1034AA) \
  X(animation_flip_A, 0x10356C) \
  X(screen_dimmer, 0x1035D2) \
  X(attenuation, 0x10376E) \
  X(sattenuation, 0x1037C6) \
  X(start_music, 0x103BE6) \
  X(stop_music, 0x103E96) \
  X(ac_signal_process, 0x1040BA) \
  X(play_sound, 0x104188) \
  X(program_start, 0x10433C) \
  X(stack_check_init, 0x10443C) \
  X(stack_check, 0x10445C) \
  X(write_error_line, 0x10448A) \
  X(copy_string, 0x10456E) \
  X(setup_data_pointer, 0x104574) \
  X(udiv32_core, 0x1045AA) \
  X(mul32, 0x1045EA) \
  X(umod32, 0x10460E) \
  X(udiv32, 0x10461C) \
  X(smod32, 0x10462C) \
  X(sdiv32, 0x104652) \
  X(nv_free_buffer, 0x10467C) \
  X(nv_alloc_buffer, 0x1046A6) \
  X(nv_write, 0x1046D2) \
  X(nv_read, 0x10473E) \
  X(nv_open_file, 0x1047A4) \
  X(nv_open, 0x1048AC) \
  X(nv_delete, 0x104904) \
  X(nv_create, 0x104936) \
  X(nv_close_file, 0x104A9A) \
  X(nv_close, 0x104B16) \
  X(nv_check_name, 0x104B3E) \
  X(nv_checksum, 0x104B80) \
  X(nv_read_header, 0x104BD0) \
  X(pack_symbols, 0x104C66) \
  X(unpack_symbols, 0x104DC6) \
  X(init_playfield, 0x108FFC) \
  X(init_playfield_size, 0x10907E) \
  X(convert_palette, 0x1091A6) \
  X(back_on_overworld, 0x1091D0) \
  X(back_on_playfield, 0x1091FC) \
  X(init_death, 0x10928A) \
  X(death_loop, 0x1093A4) \
  X(start_continue, 0x109484) \
  X(update_death_pose, 0x1094C8) \
  X(death_loop_bottom, 0x109550) \
  X(draw_filled_rect, 0x1095A8) \
  X(draw_initial_death_screen, 0x109650) \
  X(draw_death_number, 0x1096E6) \
  X(erase_death_number, 0x109754) \
  X(read_sprite_cycle_colors2, 0x109794) \
  X(read_bg_cycle_colors, 0x1097E6) \
  X(update_pf_lct, 0x10AD92) \
  X(check_screen_edges, 0x10AE46) \
  X(old_get_sprite_block, 0x10AFB8) \
  X(get_sprite_block, 0x10AFF8) \
  X(restore_sprite_blocks, 0x10B47C) \
  X(write_sprite_blocks, 0x10B4D0) \
  X(write_vert_blocks, 0x10B528) \
  X(restore_vert_blocks, 0x10B582) \
  X(reinit_lct_A, 0x10B5D8) \
  X(reinit_lct_B, 0x10B6A8) \
  X(inc_pf_x, 0x10B750) \
  X(inc_pf_y, 0x10B790) \
  X(dec_pf_x, 0x10B7AC) \
  X(dec_pf_y, 0x10B7EC) \
  X(init_sprites, 0x10B808) \
  X(check_stick, 0x10B892) \
  X(debounce_trig, 0x10BD18) \
  X(init_random, 0x10BF94) \
  X(randomize, 0x10BFEC) \
  X(check_for_animations, 0x10C02A) \
  X(go_find_hero_action, 0x10EDDA) \
  X(init_error_buffer, 0x112E74) \
  X(initial_areas, 0x112EFE) \
  X(show_label, 0x112F38) \
  X(restore_label, 0x112FF6) \
  X(set_new_map, 0x11308C) \
  X(check_world_hotspots, 0x1131C2) \
  X(noshow_label, 0x113308) \
  X(init_map, 0x113E0C) \
  X(move_map, 0x113E2A) \
  X(flip_world_lcts, 0x113E9E) \
  X(zero_data_cil, 0x113F46) \
  X(zero_video_cil, 0x113F80) \
  X(play_animation, 0x11485E) \
  X(abort_rtrs, 0x114C4C) \
  X(set_pcb, 0x114E48) \
  X(set_pcl, 0x114EB6) \
  X(play_title, 0x115ECC) \
  X(install_palette, 0x11656E) \
  X(check_buttons, 0x1166BE) \
  X(clean_disc, 0x116732) \
  X(draw_outlined_box, 0x11AC12) \
  X(my_sprintf, 0x11B26E) \
  X(mark_experience, 0x11C278) \
  X(lantern_brightness, 0x11C99A) \
  X(dim_lantern, 0x11CA12) \
  X(unpack_init_data, 0x11CBBE) \
  X(read_be_bytes, 0x11CC74) \
  X(zero_fill, 0x11CC82) \
  X(copy_arg_with_space, 0x11E2DA) \
  X(copy_bytes, 0x11E2F8) \
  X(exec_module, 0x11E318) \
  X(load_module_on_path, 0x11E5FC) \
  X(match_env_entry, 0x11E708) \
  X(lib_getenv, 0x11E742) \
  X(close_all_streams, 0x11E776) \
  X(lib_fclose, 0x11E79C) \
  X(lib_fflush, 0x11E82C) \
  X(flush_stream_buffer, 0x11E86A) \
  X(stream_position, 0x11E910) \
  X(lib_toupper, 0x11E97C) \
  X(setup_stream_buffer, 0x11E9A4) \
  X(install_stream_buffer, 0x11EA7A) \
  X(find_substring_pos, 0x11EAFC) \
  X(prefix_match, 0x11EB38) \
  X(lib_strlen, 0x11EB5A) \
  X(lib_strcpy, 0x11EB74) \
  X(lib_strcat, 0x11EB92) \
  X(lib_strcmp, 0x11EBB8) \
  X(lib_strncpy, 0x11EBEC) \
  X(lib_strchr, 0x11EC1E) \
  X(lib_atoi, 0x11EC3E) \
  X(init_std_streams, 0x11ECAC) \
  X(record_heap_segment, 0x11ECD8) \
  X(heap_grow, 0x11ED3C) \
  X(lib_malloc, 0x11EDBA) \
  X(lib_free, 0x11EE44) \
  X(insert_free_block, 0x11EE7E) \
  X(in_heap_segment, 0x11EF1C) \
  X(release_free_segments, 0x11EF8A) \
  X(lib_memset, 0x11F0A0) \
  X(os9_sysmem_request, 0x11F0C6) \
  X(os9_sysmem_return, 0x11F0EC) \
  X(lib_memmove, 0x11F100) \
  X(move_bytes, 0x11F120) \
  X(move_bytes_resume1, 0x11F148) \
  X(move_bytes_resume2, 0x11F192) \
  X(os9_open, 0x11F1DE) \
  X(os9_close, 0x11F1FC) \
  X(os9_create, 0x11F250) \
  X(os9_delete, 0x11F2EE) \
  X(os9_alarm_delete, 0x11F31A) \
  X(os9_alarm_cycle_tail, 0x11F350) \
  X(os9_alarm_cycle, 0x11F368) \
  X(os9_exit, 0x11F3B2) \
  X(os9_exit_now, 0x11F3CE) \
  X(os9_colour_mem_request, 0x11F3DC) \
  X(os9_load, 0x11F408) \
  X(os9_get_id, 0x11F478) \
  X(split_params, 0x11F4B4) \
  X(os9_intercept, 0x11F538) \
  X(signal_trampoline, 0x11F55E) \
  X(os9_read, 0x11F56E) \
  X(os9_readln, 0x11F596) \
  X(os9_write, 0x11F5B8) \
  X(os9_writeln, 0x11F5D8) \
  X(os9_seek, 0x11F5F8) \
  X(heap_sysmem_request, 0x11F72A) \
  X(heap_sysmem_return, 0x11F748) \
  X(os9_attach_module, 0x11F766) \
  X(os9_load_2, 0x11F78E) \
  X(os9_detach_module, 0x11F7AC) \
  X(os9_send, 0x11F7E2) \
  X(os9_wait, 0x11F7FA) \
  X(os9_fork_chain, 0x11F868) \
  X(return_stub, 0x11F8D4) \
  X(os9_sigmask, 0x11F8D6) \
  X(os9_getstat, 0x11F8FA) \
  X(frame_binding_exit, 0x11F994) \
  X(os9_time, 0x11FA38) \
  X(error_return_stub, 0x11FAA2) \
  X(csd_skip_field, 0x11FAA8) \
  X(csd_field_lookup, 0x11FABA) \
  X(csd_copy_string, 0x11FB26) \
  X(csd_find_device, 0x11FB5C) \
  X(csd_device_param, 0x11FBD6) \
  X(csd_next_field, 0x11FC52) \
  X(csd_scan_field, 0x11FC76) \
  X(cdfm_play, 0x11FCC0) \
  X(cdfm_abort, 0x11FCD6) \
  X(cdfm_setstat_39, 0x11FD3A) \
  X(sm_create, 0x11FE96) \
  X(sm_output, 0x11FEC8) \
  X(sm_stop, 0x11FEF6) \
  X(sm_descriptor_address, 0x11FF26) \
  X(sc_attenuate, 0x11FF7A) \
  X(dc_create_fct, 0x11FFA4) \
  X(dc_create_lct, 0x11FFD4) \
  X(dc_fn_tail, 0x120012) \
  X(dc_fn15, 0x12004A) \
  X(dc_fn19, 0x12005A) \
  X(dc_fct_to_lct, 0x12007A) \
  X(dc_lct_to_lct, 0x1200AC) \
  X(dc_write_lct_instr, 0x1200C0) \
  X(dc_write_fct_instr, 0x1200D4) \
  X(dc_line_signal, 0x1200E4) \
  X(dc_execute, 0x1200F4) \
  X(dc_read_lct_block, 0x120104) \
  X(dc_write_lct_block, 0x120162) \
  X(dc_write_fct_block, 0x120186) \
  X(pt_status, 0x1201AE) \
  X(pt_set_position, 0x1201F0) \
  X(pt_fn4, 0x120220) \
  X(gc_set_blink, 0x120230) \
  X(gc_set_position, 0x120240) \
  X(gc_show, 0x120258) \
  X(gc_hide, 0x120264) \
  X(gc_set_colour, 0x120270) \
  X(gc_set_shape, 0x12029A) \
  X(gc_set_origin, 0x1202DC) \
  /* end of the list */

#define VSK_DECLARE_GAME_ROUTINE_(name, entry) DECLARE_ROUTINE(name, entry);
// Each pair becomes one declaration: X(game_main, 0x102AE6) turns into DECLARE_ROUTINE(game_main,
// 0x102AE6); with the semicolon supplied by the helper macro, which is why none follows here. The
// name must be a valid C++ identifier, since it is used as one here and only later as text. The
// helper is undefined straight afterwards so that it does not leak into the files that include
// this header.
VSK_GAME_ROUTINES(VSK_DECLARE_GAME_ROUTINE_)
#undef VSK_DECLARE_GAME_ROUTINE_

// The list as a table: every entry address with its routine's name, in address order.
struct GameRoutineName {
  // The address the routine starts at, not a range: a row says nothing of where the routine ends.
  // It must stay the first member, because the row macro fills the struct by position; swapping
  // the two members alone would stop the build, as a number would then meet a pointer.
  uint32_t entry;
  // Points at a string literal, which lives as long as the program, so it may be kept and must not
  // be freed. The text is the C++ name from the list: the row for 0x102AE6 reads "game_main",
  // although the game itself calls that routine main.
  const char* name;
};
// Turns the pair round, from name first in the list to entry first in the struct: X(flip_A,
// 0x10286A) gives {0x10286A, "flip_A"} and a comma. The # operator takes the name exactly as
// spelled, even if a macro of that name exists. The comma after the last row is allowed in a
// braced list, so no row needs special treatment.
#define VSK_GAME_ROUTINE_ROW_(name, entry) {entry, #name},
// The array takes its length from the list and has no end marker, so walk it with a range-based
// for or std::size. Being inline, it is one object shared by all the files that include the
// header. Its rising order allows a binary search for an exact entry. For an address between two
// rows, such as 0x102870 after flip_A at 0x10286A, the row below is only the nearest listed start
// and does not prove that the address belongs to that routine.
inline constexpr GameRoutineName kGameRoutines[] = {VSK_GAME_ROUTINES(VSK_GAME_ROUTINE_ROW_)};
#undef VSK_GAME_ROUTINE_ROW_

// Fixed places in the main module's code that routines read.
inline constexpr uint32_t kStackOverflowMessage = 0x1044E0;  // the start-up's stack overflow line
// Like the message above, this is a number in the same address space as the entries, not a pointer
// of the host program, so it must not be cast and dereferenced. It lies between zero_fill at
// 0x11CC82 and copy_arg_with_space at 0x11E2DA. It is data and therefore has no row in the list;
// if the entries ever moved to another base, both constants would have to move with them.
inline constexpr uint32_t kInitDataTable = 0x11CCB6;         // the packed initialised data
