#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/playfield/playfield_loop_fixture.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using PlayfieldFrameTest = kit::Test;
using play_fixture::call_names_from;
using play_fixture::frame_of_call;
using Names = std::vector<std::string>;

constexpr uint32_t kStopped = 0xFFFFFFFF, kWon = 0xFFFFFFFE;
constexpr uint32_t kHeroX = 21, kHeroY = 50;
constexpr uint32_t kPlace = 6;

// The play stops (-1) in the frame after the n-th check_screen_edges, at its tenth step.
void stop_after_frame(int n) { kit::at_call(check_screen_edges_start, n).set(playfield_stop_flag, 1); }

// The stick reports `buttons` (and `direction`) at every read.
void stick_gives(uint32_t buttons, int32_t direction = 0) {
  // The direction is written through the pointer the loop passes, the buttons into the global.
  // Both are written again at each read, so a button given here counts as held down.
  kit::stand_in(check_stick_start).args(1).answers([buttons, direction](const kit::Call& c) {
    Record{c.args[0]}.set(stick_record_fields::direction, uint32_t(direction));
    input_buttons.set(buttons);
    return 0u;
  });
}
// A door above the hero: the probe one block up finds it; old_get_sprite_block answers `code`.
void door_above(uint32_t code, uint32_t opens) {
  // The probe's answer goes into the record passed as third argument: 1 at y 49, one above the
  // hero's 50, and 0 at any other height, so that the hero's own block is no door.
  kit::stand_in(get_sprite_block_start).args(3).answers([](const kit::Call& c) {
    Record{c.args[2]}.set(motion_record::block_77_94, c.args[1] == kHeroY - 1 ? 1 : 0);
    return 0u;
  });
  kit::stand_in(old_get_sprite_block_start).args(2).returns(code);
  kit::stand_in(can_open_door_start).args(2).returns(opens);
  stick_gives(2);
}
// Cut-scene 4 queued; the play stops in the frame after the one it plays in.
void scene_then_stop() {
  // The stop flag is set while the scene plays, so the rest of that frame still runs and the steps
  // that follow a scene can be checked.
  current_anim.set(4);
  kit::at_call(play_animation_start, 1).set(playfield_stop_flag, 1);
}
Names glove_calls() {
  Names v;
  for (const kit::Call& c : kit::calls())
    if (c.entry == convert_palette_start || c.entry == power_glove_effect_start || c.entry == power_glove_blast_start)
      v.push_back(c.name);
  return v;
}

// arrange runs after the general set-up and check straight after the play, while its memory and
// recorded calls are still there. resumed is handed to the play; the cases that queue a scene
// beforehand have it at 1.
struct FrameCase {
  const char* what;
  uint32_t resumed;
  std::function<void()> arrange;
  uint32_t result;
  std::function<void()> check;
};

const FrameCase kCases[] = {
    {"the hero on exit 84 leaves with 2 before anything else of the frame", 0,
     [] { hero_motion_record.at(0).set(motion_record::block_12, 84); }, 2,
     [] { EXPECT_EQ(call_names_from(pt_status_start), (Names{"pt_status", "fade_out_plane_AB"})); }},
    {"an exit byte of no known exit gives 0", 0, [] { hero_motion_record.at(0).set(motion_record::block_12, 50); }, 0,
     [] { EXPECT_EQ(kit::call_count(get_sprite_block_start), 0); }},
    {"an exit under a removed hero is not taken", 0,
     [] {
       hero_motion_record.at(0).set(motion_record::block_12, 84);
       slot_active.at(0).set(0);
       stop_after_frame(1);
     },
     kStopped, [] { EXPECT_EQ(kit::call_count(get_sprite_block_start), 2); }},
    {"a door that opens leaves by its block code: 89 gives 4", 0, [] { door_above(89, 1); }, 4,
     [] {
       // The block code is read a second time after the fade, at the hero's x and one above the
       // hero's y, and the play's result follows from the code, here 4 for 89.
       EXPECT_EQ(call_names_from(can_open_door_start),
                 (Names{"can_open_door", "fade_out_plane_AB", "old_get_sprite_block"}));
       EXPECT_EQ(kit::calls_to(can_open_door_start)[0].args, (std::vector<uint32_t>{89, kPlace}));
       EXPECT_EQ(kit::calls_to(old_get_sprite_block_start)[1].args, (std::vector<uint32_t>{kHeroX, kHeroY - 1}));
     }},
    {"a door of an unknown code gives 0", 0, [] { door_above(94, 1); }, 0, [] {}},
    {"a refused door clears the buttons and the request, and the hero goes on", 0,
     [] {
       door_above(79, 0);
       // move_tovi first runs in frame 2, the frame that refuses the door, so the stop comes in
       // frame 3 and the rest of frame 2 can show whether the button went on to a weapon or the
       // subscreen.
       kit::at_call(move_tovi_start, 1).set(playfield_stop_flag, 1);
     },
     kStopped,
     [] {
       const Names after = call_names_from(can_open_door_start);
       ASSERT_GE(after.size(), 2u);
       EXPECT_EQ(after[1], "move_tovi");
       EXPECT_EQ(input_buttons.get(), 0u);
       EXPECT_EQ(action_request.get(), 0u);
       EXPECT_EQ(kit::call_count(init_weapon_start), 0);
       EXPECT_EQ(kit::call_count(call_subscreen_start), 0);
     }},
    {"with death_count 2 the next death gives 22 without the death screen", 0,
     [] {
       // This makes the third death: the loop goes around init_death, though the count still rises
       // to 3. In the continue case below, where the count ends at 1, the death screen does come.
       // The hero is killed here through the block probe and not by setting hero_killed, so the
       // killing and its sound are part of the run.
       death_count.set(2);
       kit::stand_in(get_sprite_block_start).args(3).answers([](const kit::Call& c) {
         Record{c.args[2]}.set(motion_record::block_82, 1);
         return 0u;
       });
     },
     22,
     [] {
       EXPECT_EQ(kit::calls_to(kill_sprite_start).size(), 1u);
       EXPECT_EQ(kit::calls_to(play_sound_start)[0].args[0], 12u);
       ASSERT_EQ(kit::call_count(check_for_animations_start), 1);
       EXPECT_EQ(kit::calls_to(check_for_animations_start)[0].args[0], 2u);
       EXPECT_EQ(frame_of_call(check_for_animations_start), 1) << "once the hero's flash is over, in frame 2";
       EXPECT_EQ(kit::call_count(init_death_start), 0);
       EXPECT_EQ(death_count.get(), 3u);
       EXPECT_EQ(hero_killed.get(), 0u);
       EXPECT_EQ(call_names_from(check_for_animations_start), (Names{"check_for_animations", "fade_out_plane_AB"}));
     }},
    {"a continue after the death screen gives 23 with the damage cleared", 0,
     [] {
       // The 5 tells a continue from an end: 23 from init_death leads to cleared damage and erased
       // riding paths, while the next case keeps its 5 and erases no paths.
       damage_counters.at(0).set(5);
       kit::stand_in(init_death_start).returns(23);
       kit::at_call(check_screen_edges_start, 1).set(hero_killed, 1);
     },
     23,
     [] {
       EXPECT_EQ(call_names_from(init_death_start), (Names{"init_death", "fade_out_plane_AB", "erase_riding_paths"}));
       EXPECT_EQ(damage_counters.at(0).get(), 0u);
       EXPECT_EQ(death_count.get(), 1u);
     }},
    {"a death screen without continue gives 22", 0,
     [] {
       damage_counters.at(0).set(5);
       kit::at_call(check_screen_edges_start, 1).set(hero_killed, 1);
     },
     22,
     [] {
       EXPECT_EQ(call_names_from(init_death_start), (Names{"init_death", "fade_out_plane_AB"}));
       EXPECT_EQ(damage_counters.at(0).get(), 5u);
     }},
    {"the first frame reads no stick and moves nobody", 0, [] { stop_after_frame(2); }, kStopped,
     [] {
       for (uint32_t e : {check_stick_start, move_tovi_start, check_enemy_motion_start, check_enemy_combat_start}) {
         ASSERT_EQ(kit::call_count(e), 1) << kit::routine_name(e);
         // frame_of_call gives 1 for check_stick although the stick is first read in frame 2: a
         // call early in a frame still counts to the frame before. move_tovi and the enemy steps
         // come later in the frame and give 2.
         EXPECT_EQ(frame_of_call(e), e == check_stick_start ? 1 : 2) << kit::routine_name(e);
       }
     }},
    {"button 1 held thrusts the sword once and asks once", 0,
     [] {
       stick_gives(1);
       kit::stand_in(check_screen_edges_start).copies([](const kit::Call&) {
         return std::vector<kit::Area>{{button_hold_count.address(), 4}, {input_buttons.address(), 4}};
       });
       stop_after_frame(4);
     },
     kStopped,
     [] {
       ASSERT_EQ(kit::call_count(init_sword_thrust_start), 1);
       EXPECT_EQ(frame_of_call(init_sword_thrust_start), 2);
       // Frames 1 to 4, as step 12 sees them: the count and the buttons the stick left.
       const auto edges = kit::calls_to(check_screen_edges_start);
       ASSERT_EQ(edges.size(), 4u);
       // While the button is held the count climbs by one a frame, but the button itself gets
       // through only at count 1. From count 2 on input_buttons is cleared, which is why one long
       // press gives a single thrust and a single request.
       const uint32_t holds[] = {0, 1, 2, 3}, buttons[] = {0, 1, 0, 0};
       for (size_t i = 0; i < 4; ++i) {
         EXPECT_EQ(edges[i].copies[0].longword(0), holds[i]) << "frame " << i + 1;
         EXPECT_EQ(edges[i].copies[1].longword(0), buttons[i]) << "frame " << i + 1;
       }
       EXPECT_EQ(button_hold_count.get(), 0u) << "the stopping frame reads no stick: both buttons up";
       EXPECT_EQ(action_request.get(), 1u);
       EXPECT_EQ(frame_of_call(init_weapon_start), 2);
     }},
    {"the stick at rest makes an idle frame; in a bright room plane B dims too", 0,
     [] { stop_after_frame(1); }, kStopped,
     [] {
       // The first argument tells whether the stick was in use: 0 here and 1 in the next case,
       // where it has a direction. The third is 1 in a bright room and 0 in a dark one.
       EXPECT_EQ(kit::calls_to(screen_dimmer_start)[0].args, (std::vector<uint32_t>{0, 13500, 1, 1, 0}));
     }},
    {"a stick direction keeps the screen awake", 0,
     [] {
       stick_gives(0, 3);
       stop_after_frame(2);
     },
     kStopped, [] { EXPECT_EQ(kit::calls_to(screen_dimmer_start)[1].args[0], 1u); }},
    {"a dark room that scrolled: lantern, line tables, then the flip", 0,
     [] {
       dark_room.set(1);
       // A result of 1 from check_screen_edges means that the view scrolled, and it is handed on
       // to lantern_brightness. The check also wants update_pf_lct to be followed directly by
       // flip_A.
       kit::stand_in(check_screen_edges_start).returns(1);
       stop_after_frame(1);
     },
     kStopped,
     [] {
       EXPECT_EQ(kit::calls_to(screen_dimmer_start)[0].args, (std::vector<uint32_t>{0, 13500, 0, 1, 0}));
       EXPECT_EQ(call_names_from(dim_lantern_start, 1).at(1), "lantern_brightness");
       EXPECT_EQ(kit::calls_to(lantern_brightness_start)[0].args[0], 1u) << "the scroll flag, pushed";
       EXPECT_EQ(call_names_from(update_pf_lct_start, 1).at(1), "flip_A");
     }},
    {"a glove countdown from 6 flashes, then blasts", 0,
     [] {
       attack_power.at(0).set(1);
       // Set to 6 in frame 1, the countdown loses one in that frame and in each after it, so it
       // reaches 0 with the blast in frame 6. Frame 7 is played to show that nothing follows.
       kit::at_call(check_screen_edges_start, 1).set(glove_countdown, 6);
       kit::stand_in(power_glove_effect_start).copies([](const kit::Call&) {
         return std::vector<kit::Area>{{attack_power.address(), 1}};
       });
       stop_after_frame(7);
     },
     kStopped,
     [] {
       EXPECT_EQ(glove_calls(), (Names{"convert_palette", "power_glove_effect", "convert_palette", "power_glove_effect",
                                       "convert_palette", "power_glove_blast"}));
       EXPECT_EQ(kit::calls_to(power_glove_effect_start)[0].copies[0].byte(0), 0u) << "the weapon is put away at 5";
       EXPECT_EQ(glove_countdown.get(), 0u);
       EXPECT_EQ(frame_of_call(power_glove_blast_start), 6);
     }},
    {"a cut-scene with a delay of 10 plays at the tenth frame", 1,
     [] {
       scene_then_stop();
       action_request.set(1);
       // The delay is counted down from the frame it is set in: 10 becomes 9 in frame 1 and 0 in
       // frame 10, where the scene plays.
       kit::at_call(check_screen_edges_start, 1).set(anim_delay, 10);
     },
     kStopped,
     [] {
       ASSERT_EQ(kit::call_count(play_animation_start), 1);
       EXPECT_EQ(frame_of_call(play_animation_start), 10);
       EXPECT_EQ(kit::calls_to(play_animation_start)[0].args[0], 4u);
       EXPECT_EQ(call_names_from(stop_music_start).at(1), "play_animation");
       const Names after = call_names_from(play_animation_start);
       EXPECT_EQ(Names(after.begin(), after.begin() + 4),
                 (Names{"play_animation", "start_music", "clear_projectiles", "end_thrust_after_anim"}));
       EXPECT_EQ(kit::calls_to(start_music_start)[1].args[0], play_fixture::kMusic);
       EXPECT_EQ(current_anim.get(), -1);
       EXPECT_EQ(action_request.get(), 0u);
     }},
    {"a negative delay is never counted down", 1,
     [] {
       current_anim.set(4);
       // The delay counts as signed: 0xFFFFFFFF is -1, which stays as it is, and the queued scene
       // 4 is held back in all the frames run.
       kit::at_call(check_screen_edges_start, 1).set(anim_delay, 0xFFFFFFFF);
       stop_after_frame(3);
     },
     kStopped,
     [] {
       EXPECT_EQ(kit::call_count(play_animation_start), 0);
       EXPECT_EQ(anim_delay.get(), 0xFFFFFFFFu);
     }},
    {"after a cut-scene its heart is added and the life restored", 1,
     [] {
       scene_then_stop();
       // Both flags are requests to the loop: it takes the hearts from 3 to 4 and calls
       // restore_life directly after end_thrust_after_anim, clearing each flag so that it is
       // served once.
       life_hearts.set(3);
       add_heart_flag.set(1);
       restore_life_flag.set(1);
     },
     kStopped,
     [] {
       EXPECT_EQ(life_hearts.get(), 4u);
       EXPECT_EQ(add_heart_flag.get(), 0u);
       EXPECT_EQ(call_names_from(end_thrust_after_anim_start).at(1), "restore_life");
       EXPECT_EQ(kit::call_count(restore_life_start), 1);
       EXPECT_EQ(restore_life_flag.get(), 0u);
     }},
    {"a cut-scene's restored life is dropped while the hero is killed", 1,
     [] {
       scene_then_stop();
       restore_life_flag.set(1);
       // hero_killed is set before the scene plays in the same frame. The restore is then skipped,
       // but its flag is cleared all the same, so it cannot take effect in a later frame.
       kit::at_call(check_screen_edges_start, 1).set(hero_killed, 1);
     },
     kStopped,
     [] {
       ASSERT_EQ(frame_of_call(play_animation_start), 1);
       EXPECT_EQ(kit::call_count(restore_life_start), 0);
       EXPECT_EQ(restore_life_flag.get(), 0u);
     }},
    {"a cut-scene that a button ends during the help ends the help and the play", 1,
     [] {
       current_anim.set(4);
       help_active.set(1);
       // A result of 1 means that a button cut the scene short. No hook sets the stop flag in this
       // case: the loop points help_script at the stop stream and ends the play in the next frame,
       // before check_screen_edges.
       kit::stand_in(play_animation_start).args(1).returns(1);
     },
     kStopped,
     [] {
       EXPECT_EQ(frame_of_call(play_animation_start), 1);
       EXPECT_EQ(help_script.get(), help_stream_stop.address());
       EXPECT_EQ(help_ended.get(), 1u);
       EXPECT_EQ(call_names_from(play_animation_start).back(), "fade_out_plane_AB") << "stopped in the next frame";
       EXPECT_EQ(kit::call_count(check_screen_edges_start), 1);
     }},
    {"an inactive hero still thrusts with button 1, but makes no request", 0,
     [] {
       // For an inactive hero the hold count stays at 0, so the button is not cleared as it is in
       // the held-button case, and frames 2, 3 and 4 each thrust again.
       slot_active.at(0).set(0);
       stick_gives(1);
       stop_after_frame(3);
     },
     kStopped,
     [] {
       // Frames 2 and 3 read the stick; frame 4 stops after the thrust of the buttons left.
       const auto thrusts = kit::calls_to(init_sword_thrust_start);
       ASSERT_EQ(thrusts.size(), 3u);
       for (int n = 1; n <= 3; ++n) EXPECT_EQ(frame_of_call(init_sword_thrust_start, n), n + 1);
       EXPECT_EQ(button_hold_count.get(), 0u);
       EXPECT_EQ(action_request.get(), 0u);
       EXPECT_EQ(kit::call_count(init_weapon_start), 0);
     }},
    {"cut-scene 55 ends the game with -2", 1, [] { current_anim.set(55); }, kWon,
     [] { EXPECT_EQ(call_names_from(stop_music_start), (Names{"stop_music", "win_game"})); }},
    {"the help's voice-overs follow each other once the last has ended", 0,
     [] {
       help_active.set(1);
       help_voice_due.set(1);
       play_ended_flag.set(1);
       // Each byte of the list is a voice number. With play_ended_flag still set in the second
       // frame, the two frames start one voice each, 7 and then 9, and the pointer moves on by
       // two. The stopping frame still gets this far, so the step comes before the stop is acted
       // on.
       kit::put_bytes(help_voice_numbers.address(), {7, 9});
       help_voice_list.set(help_voice_numbers.address());
       stop_after_frame(1);
     },
     kStopped,
     [] {
       const auto voices = kit::calls_to(start_voice_over_start);
       ASSERT_EQ(voices.size(), 2u);
       EXPECT_EQ(voices[0].args[0], 7u);
       EXPECT_EQ(voices[1].args[0], 9u);
       EXPECT_EQ(help_voice_list.get(), help_voice_numbers.address() + 2);
       EXPECT_EQ(kit::call_count(restart_music_start), 0);
     }},
    {"without the help, ended music starts again", 0,
     [] {
       play_ended_flag.set(1);
       stop_after_frame(1);
     },
     kStopped, [] { EXPECT_EQ(kit::call_count(restart_music_start), 2) << "in both frames"; }},
    {"a got sign is drawn, waited for, and the checks all run after it", 0,
     [] {
       got_sign_request.set(1);
       stop_after_frame(1);
     },
     kStopped,
     [] {
       // The sign goes into the second page, the one frame 1 draws in, and comes to the front only
       // with flip_A, so the wait has to follow the flip.
       EXPECT_EQ(kit::calls_to(display_got_sign_start)[0].args[0], play_fixture::kSecondPage);
       const Names after = call_names_from(flip_A_start);
       EXPECT_EQ(Names(after.begin(), after.begin() + 5), (Names{"flip_A", "wait_got_sign", "check_projectiles",
                                                                 "check_sprite_collisions", "check_tool_collision"}));
     }},
    {"the colours cycle into both field control tables", 0, [] { stop_after_frame(1); }, kStopped,
     [] {
       const auto blocks = kit::calls_to(dc_write_fct_block_start);
       ASSERT_EQ(blocks.size(), 2u);
       EXPECT_EQ(blocks[0].args, (std::vector<uint32_t>{kit::kVideoPath, kit::kFctB, 126, 16, cycle_instructions.address()}));
       EXPECT_EQ(blocks[1].args,
                 (std::vector<uint32_t>{kit::kVideoPath, kit::kFctA, 110, 16, sprite_cycle_instructions.address()}));
       EXPECT_EQ(call_names_from(cycle_bg_colors_start).at(1), "dc_write_fct_block");
       EXPECT_EQ(call_names_from(cycle_sprite_colors_start).at(1), "dc_write_fct_block");
     }},
    {"the signs come off the front page a frame after they were seen", 0,
     [] {
       rubies_sign_state.set(1);
       got_sign_state.set(2);
       locked_sign_clear.set(0);
       stop_after_frame(2);
     },
     kStopped,
     [] {
       EXPECT_EQ(kit::calls_to(take_out_got_sign_start)[0].args[0], play_fixture::kFirstPage);
       ASSERT_EQ(kit::call_count(take_out_rubies_sign_start), 1);
       EXPECT_EQ(kit::calls_to(take_out_rubies_sign_start)[0].args[0], play_fixture::kSecondPage)
           << "one frame later, on the other page";
       EXPECT_EQ(kit::call_count(take_out_locked_sign_start), 2) << "until the sign routine marks it off";
     }},
};

TEST_F(PlayfieldFrameTest, ScriptedFramesStraightAndWithYields) {
  for (const FrameCase& c : kCases) {
    SCOPED_TRACE(c.what);
    kit::replay([&c] {
      play_fixture::stand_in_callees();
      play_fixture::prepare();
      place_number.set(kPlace);
      hero_position_record.at(0).set(position_record::x, kHeroX);
      hero_position_record.at(0).set(position_record::y, kHeroY);
      c.arrange();
      EXPECT_EQ(play_fixture::play(c.resumed), c.result);
      c.check();
    });
  }
}

// What the area's definition makes of slot 4 or 5, and what is done to it before a wake.
enum WakeSlot {
  kNoEnemy,        // presence 0
  kKnownKey,       // an enemy of the playfield's one sprite set
  kUnknownKey,     // a key no sprite set holds
  kGateMarked,     // gated, its flag marked before the set-up
  kGateRemoved,    // gated, its flag unmarked at the set-up; removed in play, which marks it
};
constexpr int16_t kKnownSet = 7, kUnknownSet = 5;
constexpr uint32_t kPlace45 = 45;
// Gives 44 for slot 4 and 45 for slot 5, clear of the flags 15, 16 and 17 that place 45's wake
// asks for.
uint32_t gate_flag(uint32_t slot) { return 40 + slot; }

void mark_experience(uint32_t flag) {
  // Eight flags share a byte, lowest bit first: flag 44 is bit 4 of byte 5, so 0x10 is set there
  // and the other bits are kept.
  experiences.at(flag / 8).set(experiences.at(flag / 8).get() | (1u << (flag % 8)));
}
// The world the set-up reads: one sprite set, slots 4 and 5 asleep until woken (a gated one
// with a flag of its own).
void wake_world(const WakeSlot (&kinds)[2], uint32_t place) {
  world::module_data();
  world::sprite_set(0, kKnownSet);
  place_number.set(place);
  for (uint32_t slot : {4u, 5u}) {
    const WakeSlot kind = kinds[slot - 4];
    const Record d = world::define_enemy(slot, {.type = 6, .set_key = kind == kUnknownKey ? kUnknownSet : kKnownSet,
                                                .x = 20, .y = 20, .presence = uint16_t(kind == kNoEnemy ? 0 : 1)});
    d.set(enemy_definition::sleep_mode, 1);
    if (kind == kGateMarked || kind == kGateRemoved) {
      // Slot 4 gets gate kind 1 and slot 5 kind 2, so both kinds run through the same checks.
      d.set(enemy_definition::gate_kind, slot == 4 ? 1 : 2);
      d.set(enemy_definition::experience_flag, gate_flag(slot));
    }
    if (kind == kGateMarked) mark_experience(gate_flag(slot));
  }
}
// Out of play as the set-up left it, or woken.
void expect_woken(uint32_t slot, bool woken) {
  EXPECT_EQ(slot_active.at(slot).get(), woken ? 1u : 0u) << slot;
  // Sleeping is 0 either way: a slot kept out is not left waiting for a later wake. slot_active is
  // what tells the two apart.
  EXPECT_EQ(slot_sleeping.at(slot).get(), 0u) << slot;
  if (!woken) {
    EXPECT_EQ(slot_drawn.at(slot).get(), 0u) << slot << " is never drawn";
  }
}

TEST_F(PlayfieldFrameTest, TheSceneWakesSlots4And5ButNotOneOutForItsKey) {
  // Both wakes of slots 4 and 5 after the real set-up: place 45's, at the end of init_enemies
  // with flags 16, 17 and 15 marked; and the queued scene's, whose wake request plays in the
  // first frame of a resumed play. A slot whose records the set-up left unwritten holds an
  // earlier playfield's images: no wake brings back one for no enemy or a key no sprite set
  // holds, and place 45's none for a marked gate. At the scene a marked gate may come from a
  // removal in play, and the slot wakes.
  const struct {
    const char* what;
    WakeSlot slot4, slot5;
  } cases[] = {
      {"both keys known", kKnownKey, kKnownKey},
      {"slot 4's key unknown", kUnknownKey, kKnownKey},
      {"slot 5's key unknown", kKnownKey, kUnknownKey},
      {"both keys unknown", kUnknownKey, kUnknownKey},
      {"no enemy in slot 5", kKnownKey, kNoEnemy},
      {"no enemy in slot 4, slot 5's key unknown", kNoEnemy, kUnknownKey},
      {"slot 4 gated, its flag marked at the set-up", kGateMarked, kKnownKey},
      {"slot 5 gated, its flag marked at the set-up", kKnownKey, kGateMarked},
      {"slot 5 gated, set up and removed in play", kKnownKey, kGateRemoved},
      {"slot 4 gated and removed in play, slot 5's flag marked at the set-up", kGateRemoved, kGateMarked},
  };
  // The two answers differ for one kind, kGateMarked: place 45's wake asks its flag and leaves the
  // slot out, while the scene asks none and wakes it.
  auto woken_at_set_up = [](WakeSlot k) { return k == kKnownKey || k == kGateRemoved; };
  auto woken_at_scene = [](WakeSlot k) { return k != kNoEnemy && k != kUnknownKey; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const WakeSlot kinds[] = {c.slot4, c.slot5};
    {
      SCOPED_TRACE("place 45's set-up");
      kit::replay([&] {
        wake_world(kinds, kPlace45);
        for (uint32_t f : {15u, 16u, 17u}) mark_experience(f);
        kit::spy(check_experience_start).args(1);
        kit::call(init_enemies_start);
        // A gated slot's flag, asked in the loop and again at the wake.
        std::vector<uint32_t> gates;
        for (uint32_t slot : {4u, 5u})
          if (kinds[slot - 4] == kGateMarked || kinds[slot - 4] == kGateRemoved) gates.push_back(gate_flag(slot));
        // With both slots gated the order is 44, 45, then 16, 17, 15, then 44, 45 again; with no
        // gate it is just 16, 17, 15.
        std::vector<uint32_t> expected = gates;
        expected.insert(expected.end(), {16, 17, 15});
        expected.insert(expected.end(), gates.begin(), gates.end());
        std::vector<uint32_t> asked;
        for (const kit::Call& call : kit::calls_to(check_experience_start)) asked.push_back(call.args[0]);
        EXPECT_EQ(asked, expected);
        for (uint32_t slot : {4u, 5u}) expect_woken(slot, woken_at_set_up(kinds[slot - 4]));
      });
    }
    {
      SCOPED_TRACE("the queued scene");
      kit::replay([&] {
        wake_world(kinds, kPlace);
        // The set-up runs for place 6, not 45, and before the callees are stood in, so the resumed
        // play finds the slots as the real routine left them, still to be woken.
        kit::call(init_enemies_start);
        for (uint32_t slot : {4u, 5u})
          if (kinds[slot - 4] == kGateRemoved) {
            // Woken and removed without the flash; the combat frame's follow-up marks the flag.
            slot_sleeping.at(slot).set(0);
            slot_active.at(slot).set(0);
            mark_experience(gate_flag(slot));
          }
        play_fixture::stand_in_callees();
        play_fixture::prepare();
        // The spy is put in after the set-up, so that the set-up's own questions about the gates
        // do not count.
        kit::spy(check_experience_start).args(1);
        current_anim.set(29);
        wake_slots_flag.set(1);
        kit::at_call(play_animation_start, 1).set(playfield_stop_flag, 1);
        EXPECT_EQ(play_fixture::play(1), kStopped);
        EXPECT_EQ(frame_of_call(play_animation_start), 1);
        EXPECT_EQ(kit::call_count(check_experience_start), 0) << "the scene asks no flag";
        for (uint32_t slot : {4u, 5u}) expect_woken(slot, woken_at_scene(kinds[slot - 4]));
        EXPECT_EQ(wake_slots_flag.get(), 0u);
      });
    }
  }
}

TEST_F(PlayfieldFrameTest, TheSubscreenGetsTheStickRecordByValue) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  hero_sprite_record.at(0).set(sprite_record::crouching, 1);
  kit::stand_in(check_stick_start).args(1).answers([](const kit::Call&) {
    Record s = stick_record.at(0);
    // The direction is set to 5, but the pushed record has 0 in its place: the loop clears it
    // before copying the record. The other three fields are unlike each other, so a swapped or
    // dropped long would show.
    s.set(stick_record_fields::direction, 5);
    s.set(stick_record_fields::jump_direction, 0x11223344);
    s.set(stick_record_fields::steer_direction, 7);
    s.set(stick_record_fields::release_count, 0x55667788);
    input_buttons.set(2);
    return 0u;
  });
  // The stand-in sees its 28 bytes on the stack as the caller pushed them.
  std::vector<uint32_t> stack;
  kit::stand_in(call_subscreen_start).answers([&stack](const kit::Call&) {
    // A7 points at the return address, so the arguments start four bytes above it: two page
    // addresses, the record's four longs and the music, 7 * 4 = 28 bytes.
    for (uint32_t i = 0; i < 7; ++i) stack.push_back(read32(cpu.a[7] + 4 + 4 * i));
    return 0u;
  });
  kit::stand_in(go_find_hero_action_start).args(1).answers([](const kit::Call&) {
    slot_action_index.at(0).set(2);
    return 0u;
  });
  // The first image of action 2's sequence, image 5, through the image pointer tables.
  const uint32_t sequence = kit::kImageSpace + 0x2000;
  kit::put_words(sequence, {5, 6, 999});
  hero_action_table.at(2).set(action_record::image_sequence, sequence);
  write32(image_pointer_tables.get() + 4 * 5, 0xABCDE);
  // The pointer is read afresh after the subscreen and its position halved: 300 gives input_x 150
  // and 100 gives input_prev_y 50.
  kit::stand_in(pt_status_start).args(4).answers([](const kit::Call& c) {
    write32(c.args[1], 0x8002);
    write32(c.args[2], 300);
    write32(c.args[3], 100);
    return 0u;
  });
  kit::at_call(call_subscreen_start, 1).set(playfield_stop_flag, 1);
  frame_counter.set(9);
  const uint32_t sp = cpu.a[7];
  EXPECT_EQ(play_fixture::play(), kStopped);
  EXPECT_EQ(cpu.a[7], sp);
  // Frame 2 uses the pages of frame 1: the front page 32, the back page 99,872.
  EXPECT_EQ(stack, (std::vector<uint32_t>{plane_a_memory.get() + play_fixture::kFirstPage,
                                          plane_a_memory.get() + play_fixture::kSecondPage, 0, 0x11223344, 7,
                                          0x55667788, play_fixture::kMusic}));
  EXPECT_EQ(call_names_from(call_subscreen_start),
            (Names{"call_subscreen", "pt_status", "go_find_hero_action", "fade_out_plane_AB"}));
  EXPECT_EQ(kit::calls_to(go_find_hero_action_start)[0].args[0], 0u);
  EXPECT_EQ(slot_image_pointer.at(0).get(), 0xABCDEu);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
  EXPECT_EQ(stick_record.at(0).get(stick_record_fields::direction), 0);
  EXPECT_EQ(hero_sprite_record.at(0).get(sprite_record::crouching), 0u);
  EXPECT_EQ(action_request.get(), 0u);
  EXPECT_EQ(frame_counter.get(), 0u);
  EXPECT_EQ(input_x.get(), 150u);
  EXPECT_EQ(input_prev_y.get(), 50u);
  EXPECT_EQ(input_buttons.get(), 0x8002u) << "as the pointer read left them";
}

TEST_F(PlayfieldFrameTest, NoSubscreenWhereTheHeroStandsOnASlopeOrAnOddBlock) {
  const std::function<void(Record)> grounds[] = {
      [](Record m) { m.set(motion_record::block_37, 1); },
      [](Record m) { m.set(motion_record::block_86, 1); },
      [](Record m) { m.set(motion_record::block_other, 1); },
  };
  for (const auto& ground : grounds) {
    kit::reset();
    play_fixture::stand_in_callees();
    play_fixture::prepare();
    // Crouching and button 2 opened the subscreen in the test before; here the ground is what
    // differs, so it is the cause of the refusal. The hero also stays crouched, whereas a visit to
    // the subscreen clears that field.
    hero_sprite_record.at(0).set(sprite_record::crouching, 1);
    stick_gives(2);
    kit::stand_in(get_sprite_block_start).args(3).answers([&ground](const kit::Call& c) {
      ground(Record{c.args[2]});
      return 0u;
    });
    // Two frames are needed because the first reads no stick and could not open the subscreen on
    // any ground.
    stop_after_frame(2);
    EXPECT_EQ(play_fixture::play(), kStopped);
    EXPECT_EQ(kit::call_count(call_subscreen_start), 0);
    EXPECT_EQ(hero_sprite_record.at(0).get(sprite_record::crouching), 1u);
  }
}

}  // namespace
