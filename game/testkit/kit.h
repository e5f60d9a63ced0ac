// The game test kit: any game routine tested on its own. Include this one header.
//
// A test starts on a fresh machine set up as the game's process finds it after start-up
// (machine.h), with the display set-up's standard layout (layout.h). It stands in for the
// callees it does not want to run (stand_ins.h), puts module data where the module holds it
// (module_data.h), scripts the events, the pointer and the disc (events.h, disc_script.h), and
// calls the routine; the kit checks the registers a routine keeps and a limit of virtual time.
// replay.h runs a scenario straight and with yields and compares the two.
//
// ---- a call, with stand-ins for the callees -------------------------------------------------
//
//   using FadeTest = kit::Test;          // every TEST_F starts on a fresh machine
//   TEST_F(FadeTest, SetsThePlaneOrder) {
//     kit::stand_in(set_icf_start).args(3);                     // logs 3 longs, returns 0
//     kit::stand_in(0x102524).args(1).returns(5).yield_once();
//     kit::stand_in(start_anim_start).args(1).answers([](const kit::Call& c) {
//       current_anim.set(7);                                    // may write memory
//       return 0u;
//     });
//     kit::stand_in_all({gc_hide_start, gc_show_start});        // record them, return 0
//     EXPECT_EQ(kit::call(fade_in_plane_A_start, {kit::kLctA0, 1}), 0u);
//     ASSERT_EQ(kit::call_count(set_icf_start), 64);
//     EXPECT_EQ(kit::calls_to(set_icf_start)[0].args[2], 0u);
//   }
//
// ---- waits, signals and clocks (machine.h, stand_ins.h) --------------------------------------
//
//   kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);  // paced by the field clock
//   kit::frame_clock(true);                      // 505 every 16/256 s, sets frame_flag
//   kit::signal(504);                            // through the trampoline and the handler
//   kit::idle_until([] { return anim_frame_flag.get() != 0; });
//
// Signals go through the runtime's queue and delivery, the real signal_trampoline and the
// handler at lib_signal_handler. Until the game's signal_handler (0x101CDA) has landed, a kit
// stand-in there sets the flags as the game's handler does: 500 line_event_flag; 501 by the
// status word of the PCB at rt_pcb (low-byte bit 4: attenuation(255) through the entry table,
// then play_trigger_flag; bit 0: play_ended_flag; bit 15: play_error_flag and
// play_ended_flag); 502 and 503 play_error_flag and play_ended_flag; 504 anim_frame_flag, then
// the failure for the first of rt_pcl[0..2] whose control byte has bit 7; 505 frame_flag only;
// any other code to ac_signal_process (0x1040BA) through the entry table. It only writes 1.
// Stand in for attenuation and ac_signal_process where a test sends those signals.
//
// ---- a run that never returns ------------------------------------------------------------
//
//   kit::stand_in(os9_exit_start).args(1).never_returns();
//   kit::Outcome end = kit::run(quit_game_start);
//   EXPECT_TRUE(end.ended);
//   EXPECT_EQ(end.end_args[0], 0u);
//
// ---- a spy, and the trap double ------------------------------------------------------------
//
//   kit::spy(lib_strlen_start).args(1);          // logs, then the binding still runs
//   libtest::TrapDouble os;                      // (game/lib/bindings_test_util.h): run a
//                                                // binding's own code, answer its system call
//
// ---- the display-call recorder (display_calls.h) --------------------------------------------
//
//   kit::record_display_calls();
//   kit::call(post_bumper_video_init_start);
//   EXPECT_EQ(kit::display_calls().fct(kit::kFctA, 5), 0xC2000001u);
//   EXPECT_EQ(kit::display_calls().lct_line(kit::kLctA0, 406, 1), 0x60000000u);
//
// ---- events and the pointer (events.h) -----------------------------------------------------
//
//   kit::at_time(kit::field_time(2)).set(play_ended_flag, 1);
//   kit::at_call(start_anim_start, 2).signal(504);
//   kit::pointer_script({{0, {384, 240, 0}}, {3, {384, 240, 1}}, {5, kit::pointer_failure()}});
//
// ---- the scripted disc (disc_script.h) -----------------------------------------------------
//
//   auto& world = kit::disc_file("world", 1, kit::sectors(20000));
//   world.sector(15588).data(0).end_of_record().pattern(0);
//   kit::open_game_paths("world", "anim", "music");
//   kit::spy_plays();
//   kit::call(load_effects_start);
//   EXPECT_EQ(kit::plays()[0].pcb.get(pcb::record_count), 1u);
//
// ---- module data and image routines (module_data.h, images.h) ------------------------------
//
//   kit::put_string(world_data_file_name, "world");
//   kit::put_switch_table(0x1087A6, 0x1087A4, {0x1087C0, 0x1087D2});
//   kit::call(kit::kImagePageWriter, {page, 0x41, 2, 3});   // runs in the interpreter
//
// ---- the replay (replay.h) ----------------------------------------------------------------
//
//   kit::replay([] {
//     kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
//     kit::call(fade_out_plane_A_start);
//   });
#pragma once

#include "game/common/views.h"
#include "game/game_routines.h"
#include "game/globals.h"
#include "game/records.h"
#include "game/testkit/disc_script.h"
#include "game/testkit/display_calls.h"
#include "game/testkit/events.h"
#include "game/testkit/images.h"
#include "game/testkit/layout.h"
#include "game/testkit/machine.h"
#include "game/testkit/module_data.h"
#include "game/testkit/replay.h"
#include "game/testkit/stand_ins.h"
