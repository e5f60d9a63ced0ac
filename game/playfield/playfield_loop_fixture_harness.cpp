// The playfield loop's test world: the stand-ins of its callees and the recording image routine.
#include "game/playfield/playfield_loop_fixture.h"

#include <initializer_list>

#include "game/testkit/kit.h"

namespace play_fixture {
namespace {
// The 68000 routine at kImage writes this log and image_calls reads it, so both must agree on the
// layout: entry i starts at kImageLog + 4 + 16 * i. The routine does not check for a full log.
constexpr uint32_t kImageLog = 0xD2000;  // count, then four longs per call

struct Callee {
  uint32_t entry;
  int args;
};
// A test may index args of a logged call only up to the count given here. The order of the rows
// carries no meaning.
const Callee kCallees[] = {
    {gc_hide_start, 1}, {init_sprites_start, 0}, {init_tovi_start, 2}, {init_enemies_start, 0},
    {dc_lct_to_lct_start, 5}, {init_environment_projectiles_start, 1}, {create_playfield_tools_start, 1},
    {wait_for_line_event_start, 0}, {start_boss_first_anim_start, 1}, {back_on_playfield_start, 1},
    {play_animation_start, 1}, {draw_tools_start, 1}, {start_music_start, 1}, {draw_slot_image_start, 3},
    {draw_slot_image_mirrored_start, 3}, {draw_slot_flash_start, 3}, {draw_slot_flash_mirrored_start, 3},
    {check_if_on_screen_start, 1}, {check_if_was_on_screen_start, 1}, {draw_life_hearts_start, 1},
    {read_bg_cycle_colors_start, 0}, {read_sprite_cycle_colors2_start, 0}, {init_combat_start, 0},
    {fade_out_plane_AB_start, 0}, {pt_status_start, 4}, {get_sprite_block_start, 3},
    {old_get_sprite_block_start, 2}, {kill_sprite_start, 1}, {play_sound_start, 1},
    {check_for_animations_start, 1}, {init_death_start, 0}, {erase_riding_paths_start, 0},
    {restart_music_start, 0}, {start_voice_over_start, 1}, {check_stick_start, 1}, {screen_dimmer_start, 5},
    {init_sword_thrust_start, 0}, {can_open_door_start, 2}, {call_subscreen_start, 7},
    {go_find_hero_action_start, 1}, {move_tovi_start, 0}, {check_screen_edges_start, 0},
    {check_enemy_motion_start, 0}, {check_enemy_combat_start, 0}, {update_tools_start, 0},
    {draw_rope_start, 1}, {start_anim_start, 3}, {power_glove_blast_start, 0}, {power_glove_effect_start, 0},
    {convert_palette_start, 0}, {update_projectiles_start, 0}, {draw_projectiles_start, 1},
    {display_rubies_sign_start, 1}, {display_got_sign_start, 1}, {dim_lantern_start, 0},
    {lantern_brightness_start, 1}, {update_pf_lct_start, 0}, {flip_A_start, 0}, {wait_rubies_sign_start, 0},
    {wait_got_sign_start, 0}, {check_projectiles_start, 0}, {check_sprite_collisions_start, 0},
    {check_tool_collision_start, 0}, {init_weapon_start, 0}, {stop_music_start, 0}, {win_game_start, 0},
    {clear_projectiles_start, 0}, {end_thrust_after_anim_start, 0}, {restore_life_start, 0},
    {cycle_bg_colors_start, 0}, {cycle_sprite_colors_start, 0}, {dc_write_fct_block_start, 5},
    {take_out_locked_sign_start, 1}, {take_out_rubies_sign_start, 1}, {take_out_got_sign_start, 1},
    {clear_sprite_area_start, 5}, {erase_projectiles_start, 1}, {erase_rope_start, 1}, {erase_tools_start, 1},
    {erase_life_hearts_start, 1}, {clear_area_experiences_start, 0}, {clear_wide_buffer_start, 1},
    {init_playfield_size_start, 1}, {init_playfield_start, 0}, {plane_A_over_B_start, 0},
};
}  // namespace

void stand_in_callees(bool real_alarm) {
  // The whole table goes first, because the lines below add answers to entries that already have
  // their argument counts; kill_sprite's answer reads args[0] on the strength of its count of 1.
  for (const Callee& c : kCallees) kit::stand_in(c.entry).args(c.args);
  kit::stand_in(init_tovi_start).returns(kHeroAction);
  kit::stand_in(check_if_on_screen_start).returns(1);
  kit::stand_in(check_if_was_on_screen_start).returns(1);
  kit::stand_in(init_death_start).returns(22);
  // Slot 0 is the hero, so only its removal raises hero_killed. The flash step starts at 1, not 0,
  // because flash_image reads word step - 1 of kill_flash_sequence.
  kit::stand_in(kill_sprite_start).answers([](const kit::Call& c) {
    const uint32_t slot = c.args[0];
    slot_active.at(slot).set(0);
    removed_flash.at(slot).set(1);
    if (slot == 0) hero_killed.set(1);
    return 0u;
  });
  // XOR with 1 turns 0 into 1 and 1 into 0, so two flips bring the first selector back.
  kit::stand_in(flip_A_start).answers([](const kit::Call&) {
    plane_a_selector.set(plane_a_selector.get() ^ 1);
    return 0u;
  });
  kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
  // A spy logs the call while the real binding still runs, so tests can compare the arguments and
  // the alarm id returned in d0. The counts are signal and interval for the cycle call, and the id
  // for the delete.
  if (real_alarm) {
    kit::spy(os9_alarm_cycle_start).args(2);
    kit::spy(os9_alarm_delete_start).args(1);
  }
}

// Writes only the hero's slot and clears no other, so it counts on a fresh world: a test that
// loops over cases calls kit::reset first. Values a test wants to differ must be set after this
// call.
void prepare() {
  slot_active.at(0).set(1);
  hero_sprite_record.at(0).set(sprite_record::facing, 2);
  locked_sign_clear.set(1);
  // Step 1 of the flash reads the word at offset 2 * (1 - 1) = 0 and finds the end mark there, so
  // a removed slot shows no flash image.
  kit::put_words(kill_flash_sequence.address(), {999});
  // move.l #log,a0 ... (see the header): the four longs appended to the log, the page marked.
  kit::place_image(kImage, {
                               0x207C, uint16_t(kImageLog >> 16), uint16_t(kImageLog),  // movea.l #log,a0
                               0x2010,                                                // move.l (a0),d0
                               0x5290,                                                // addq.l #1,(a0)
                               0xE988,                                                // lsl.l #4,d0
                               0x41F0, 0x0804,                                        // lea 4(a0,d0.l),a0
                               0x20EF, 0x0004,                                        // move.l 4(a7),(a0)+
                               0x20EF, 0x0008,                                        // move.l 8(a7),(a0)+
                               0x20EF, 0x000C,                                        // move.l 12(a7),(a0)+
                               0x20EF, 0x0010,                                        // move.l 16(a7),(a0)+
                               0x206F, 0x000C,                                        // movea.l 12(a7),a0
                               0x10BC, kImageMark,                                    // move.b #mark,(a0)
                               0x4E75,                                                // rts
                           });
  // The routine uses the old count as its index before adding one, so the count must start at 0.
  // On the third call it reads 2, shifts it to 32 and stores x at 0xD2000 + 32 + 4 = 0xD2024.
  // Entries of an earlier run may stay in memory, but image_calls stops at the count.
  write32(kImageLog, 0);
}

// The six longs follow drop_sprite's argument order, the last one unused. The result is the play's
// exit code, such as 1 for block 79 or 0xFFFFFFFF for a stopped play.
uint32_t play(uint32_t resumed, uint32_t with_enemies) {
  return kit::call(drop_sprite_start, {kMusic, with_enemies, kStartX, kStartY, resumed, 0});
}

std::vector<ImageCall> image_calls() {
  std::vector<ImageCall> v;
  const uint32_t n = read32(kImageLog);
  for (uint32_t i = 0; i < n; ++i) {
    const uint32_t e = kImageLog + 4 + 16 * i;
    v.push_back({read32(e), read32(e + 4), read32(e + 8), read32(e + 12)});
  }
  return v;
}

// An n of 0 switches the recording on before the first call, so the entry of 0 is never compared.
std::vector<std::string> call_names() { return call_names_from(0, 0); }

// The n-th call itself is the first name in the list. If the log holds no such call, the list
// comes back empty.
std::vector<std::string> call_names_from(uint32_t entry, int n) {
  std::vector<std::string> names;
  bool on = n == 0;
  for (const kit::Call& c : kit::calls()) {
    if (!on && c.entry == entry && c.number == n) on = true;
    if (on) names.push_back(c.name);
  }
  return names;
}

// The match is tested before the dimmer is counted, so the dimmer's own n-th call gives n - 1.
// With the log dimmer, move_tovi, dimmer, the move gives 1. A call that was not logged gives -1,
// which no frame can have.
int frame_of_call(uint32_t entry, int n) {
  int frames = 0;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry == entry && c.number == n) return frames;
    if (c.entry == screen_dimmer_start) ++frames;  // once in every frame, at its sixth step
  }
  return -1;
}

}  // namespace play_fixture
