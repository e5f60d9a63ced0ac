// The game's main routine: the start-up in its fixed order, and the world loop that never
// ends. The loop goes between the world map and the places: the map gives a place, which is
// loaded and played, and the playfield's result chooses the next room or the way back to the
// map. The game ends only in quit_game, which the menu or the disc-error recovery call.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// The frame: the loop's state from one pass to the next.
constexpr int32_t kResult = -4;    // the last playfield result, 0 at start
constexpr int32_t kHeroX = -8;     // the entry values of the last place record used,
constexpr int32_t kHeroY = -12;    // each sign-extended
constexpr int32_t kScrollX = -16;
constexpr int32_t kScrollY = -20;
constexpr int32_t kPrevRoom = -22;  // a byte: the room left, 0 when entered from the map
constexpr int32_t kName = -26;      // the audio device's name while it is opened
constexpr int32_t kFrame = -26;

constexpr uint32_t kAudioDeviceType = 2;
constexpr uint32_t kFirstRecord = 1;
constexpr uint32_t kAudioMode = 2;  // write
constexpr uint32_t kMapMusic = 76;
constexpr uint32_t kColourLoads = 64;
constexpr uint32_t kFirstRunEntry = 13;
constexpr uint32_t kSecondRunEntry = 78;
constexpr uint32_t kFirstRunOffset = 4;     // palette instructions 1-64
constexpr uint32_t kSecondRunOffset = 264;  // palette instructions 66-129
constexpr uint32_t kEnding = 1;             // the background sequence of the ending

// The map's choices that are no place.
constexpr uint32_t kAnimationChoice = 17;
constexpr uint32_t kAllAnimationsChoice = 16;
constexpr uint32_t kStartAnimationsChoice = 15;
// Playfield results besides the exits 0-5.
constexpr int32_t kLastExit = 5;
constexpr int32_t kDied = 22;
constexpr int32_t kContinued = 23;
constexpr int32_t kBackToMap = -1;

// The entry values, the room and its music from a place record.
void take_place(uint32_t address) {
  const Record r{address};
  local(kHeroX).set(uint32_t(r.get(place_record::hero_x)));
  local(kHeroY).set(uint32_t(r.get(place_record::hero_y)));
  local(kScrollX).set(uint32_t(r.get(place_record::scroll_x)));
  local(kScrollY).set(uint32_t(r.get(place_record::scroll_y)));
  place_number.set(uint32_t(r.get(place_record::room)));
  current_music.set(place_number.get());
}
// A record at `records` times 10 bytes from `base`, the offset formed in 16 bits.
uint32_t place_at(uint32_t base, uint32_t records) {
  return base + uint32_t(int32_t(int16_t(uint16_t(records * place_record::size))));
}
}  // namespace

// game_main(): nothing in registers across a call; the loop's state in the frame.
ROUTINE(game_main, 0x102AE6, 0x102E8E) {
  BEGIN(game_main)
    COUNT(4);
    link(6, kFrame);
    local(kResult).set(0);
    push_long(signal_handler_start);
    CALL_ADDR(os9_intercept_start, 0x102AF4)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(kFirstRecord);
    push_long(kAudioDeviceType);
    CALL_ADDR(csd_find_device_start, 0x102B00)
    COUNT(3);
    cpu.a[7] += 8;
    local(kName).set(cpu.d[0]);
    if (cpu.d[0] != 0) GOTO(0x102B0E);
    // No audio device in the description: nothing to open or free, and the start-up goes on
    // as after a failed open.
    COUNT(2);
    audio_path.set(0xFFFFFFFFu);
    GOTO(0x102B4A);
  LABEL(0x102B0E)
    COUNT(3);
    push_long(kAudioMode);
    push_long(local(kName).get());
    CALL_ADDR(os9_open_start, 0x102B1C)
    COUNT(4);
    cpu.a[7] += 8;
    audio_path.set(cpu.d[0]);
    push_long(local(kName).get());
    CALL_ADDR(lib_free_start, 0x102B2A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x102B4A)
    COUNT(2);
    push_long(0);
    CALL_ADDR(sattenuation_start, 0x102B54)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(pre_bumper_video_init_start, 0x102B5C)
    // The intro logo plays between the two halves of the display set-up.
    COUNT(1);
    CALL_ADDR(play_bumper_start, 0x102B62)
    COUNT(1);
    CALL_ADDR(post_bumper_video_init_start, 0x102B68)
    COUNT(2);
    play_retries.set(0);
    CALL_ADDR(open_rtrs_start, 0x102B72)
    COUNT(1);
    CALL_ADDR(init_random_start, 0x102B78)
    COUNT(1);
    CALL_ADDR(init_audio_start, 0x102B7E)
    COUNT(1);
    CALL_ADDR(play_title_start, 0x102B84)
    COUNT(1);
    CALL_ADDR(initial_load_start, 0x102B8A)
    COUNT(1);
    CALL_ADDR(initialize_cursor_start, 0x102B90)
    // Plane A's two runs of colour loads from the palette that initial_load filled.
    COUNT(8);
    push_args({video_path.get(), fct_a.get(), kFirstRunEntry, kColourLoads,
               palette_instructions.get() + kFirstRunOffset});
    CALL_ADDR(dc_write_fct_block_start, 0x102BAA)
    COUNT(8);
    cpu.a[7] += 20;
    push_args({video_path.get(), fct_a.get(), kSecondRunEntry, kColourLoads,
               palette_instructions.get() + kSecondRunOffset});
    CALL_ADDR(dc_write_fct_block_start, 0x102BC8)
    COUNT(5);
    cpu.a[7] += 20;
    menu_icons_loaded.set(0);
    push_long(initial_data_area.get());
    CALL_ADDR(load_menu_icons_start, 0x102BD8)
    COUNT(2);
    cpu.a[7] += 4;
    CALL_ADDR(init_sprite_macros_start, 0x102BE0)
    COUNT(1);
    CALL_ADDR(setup_projectile_types_start, 0x102BE6)
    COUNT(1);
    CALL_ADDR(verify_save_space_start, 0x102BEC)
    COUNT(2);
    place_active.set(0);
    CALL_ADDR(set_life_hearts_start, 0x102BF6)
    COUNT(1);
  LABEL(0x102BF8)
    COUNT(2);
    if (place_active.get() != 0) GOTO(0x102DC2);
    // The world map set up anew: its picture and scroll, plane B in front, the map's music
    // unless the help demonstration runs.
    COUNT(2);
    push_long(0);
    CALL_ADDR(load_world_start, 0x102C06)
    COUNT(5);
    cpu.a[7] += 4;
    world_scroll_x.set(world_prev_scroll_x.get());
    world_scroll_y.set(world_prev_scroll_y.get());
    CALL_ADDR(init_map_start, 0x102C1A)
    COUNT(1);
    CALL_ADDR(plane_B_over_A_start, 0x102C20)
    COUNT(3);
    current_music.set(kMapMusic);
    if (help_active.get() != 0) GOTO(0x102C62);
    COUNT(1);
    CALL_ADDR(play_overworld_music_start, 0x102C34)
    COUNT(2);
    push_long(0);
    CALL_ADDR(sattenuation_start, 0x102C3E)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x102C62)
    COUNT(4);
    death_count.set(0);
    if (int32_t(local(kResult).get()) == kBackToMap || int32_t(local(kResult).get()) == kDied)
      GOTO(0x102CB2);
    // Back from the start or a sequence: plane B fades up, and a new game begins in the menu.
    COUNT(1);
    CALL_ADDR(fade_up_plane_B_start, 0x102C7A)
    COUNT(2);
    if (mmenu_request.get() != 0) GOTO(0x102CD2);
    COUNT(1);
    CALL_ADDR(do_mmenu_code_start, 0x102C86)
    COUNT(1);
    GOTO(0x102CD2);
  LABEL(0x102CB2)
    COUNT(1);
    CALL_ADDR(back_on_overworld_start, 0x102CB8)
  LABEL(0x102CD2)
    COUNT(1);
    CALL_ADDR(scroll_world_start, 0x102CD8)
    COUNT(2);
    place_number.set(cpu.d[0]);
    CALL_ADDR(stop_overworld_music_start, 0x102CE2)
    COUNT(2);
    push_long(video_path.get());
    CALL_ADDR(gc_hide_start, 0x102CEC)
    // The choices that are no place play their sequences; then the map is set up again.
    COUNT(3);
    cpu.a[7] += 4;
    if (place_number.get() != kAnimationChoice) GOTO(0x102D18);
    COUNT(2);
    push_long(kEnding);
    CALL_ADDR(play_background_animation_start, 0x102CFA)
    COUNT(3);
    cpu.a[7] += 4;
    local(kResult).set(0);
    BACK_EDGE(0x102BF8);
  LABEL(0x102D18)
    COUNT(2);
    if (place_number.get() != kAllAnimationsChoice) GOTO(0x102D38);
    COUNT(1);
    CALL_ADDR(play_all_animations_start, 0x102D24)
    COUNT(2);
    local(kResult).set(0);
    BACK_EDGE(0x102BF8);
  LABEL(0x102D38)
    COUNT(2);
    if (place_number.get() != kStartAnimationsChoice) GOTO(0x102D58);
    COUNT(1);
    CALL_ADDR(play_animations_start, 0x102D44)
    COUNT(2);
    local(kResult).set(0);
    BACK_EDGE(0x102BF8);
  LABEL(0x102D58)
    // A place on the map: its record gives the room and where the hero and the scroll start.
    COUNT(16);
    take_place(place_at(place_table.address(), place_number.get()));
    local<1>(kPrevRoom).set(0);
    CALL_ADDR(noshow_label_start, 0x102DA4)
    COUNT(3);
    damage_counters.at(0).set(0);
    CALL_ADDR(fade_out_plane_AB_start, 0x102DB2)
    COUNT(3);
    place_active.set(1);
    entered_from_map.set(1);
    BACK_EDGE(0x102BF8);
  LABEL(0x102DC2)
    COUNT(1);
    CALL_ADDR(set_dark_room_start, 0x102DC8)
    // A continue after a death plays the room again as it is loaded.
    COUNT(2);
    if (reenter_place.get() != 0) GOTO(0x102DFC);
    COUNT(4);
    push_long(entered_from_map.get());
    push_long(place_number.get());
    CALL_ADDR(load_playfield_start, 0x102DDE)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x102DFC)
    COUNT(14);
    push_args({place_number.get(), current_music.get(), 1, 0, local(kHeroX).get(), local(kHeroY).get() + 1,
               local(kScrollX).get(), local(kScrollY).get(), reenter_place.get(),
               local<1>(kPrevRoom).get()});
    CALL_ADDR(playfield_start, 0x102E28)
    COUNT(6);
    cpu.a[7] += 40;
    local(kResult).set(cpu.d[0]);
    reenter_place.set(0);
    entered_from_map.set(0);
    if (int32_t(local(kResult).get()) != kContinued) local<1>(kPrevRoom).set(place_number.get() & 0xFF);
    {
      // Exits 0-5 lead to the room's exit records; negative results and a death not
      // continued go back to the map; a continue re-enters; anything else plays the room again.
      const int32_t result = int32_t(local(kResult).get());
      if (result >= 0 && result <= kLastExit) {
        COUNT(14);
        const int32_t e = exit_base.at(uint32_t(int32_t(int16_t(place_number.get())))).get();
        take_place(place_at(place_table.address(place_record::first_exit), uint32_t(e + result)));
      } else if (result < 0 || result == kDied) {
        COUNT(6);
        place_active.set(0);
      } else if (result == kContinued) {
        COUNT(8);
        reenter_place.set(1);
      } else {
        COUNT(8);
      }
    }
    BACK_EDGE(0x102BF8);
  END
}
REGISTER_ROUTINE(game_main, 0x102AF4, 0x102B00, 0x102B0E, 0x102B1C, 0x102B2A, 0x102B4A, 0x102B54, 0x102B5C,
                 0x102B62, 0x102B68, 0x102B72, 0x102B78, 0x102B7E, 0x102B84, 0x102B8A, 0x102B90, 0x102BAA,
                 0x102BC8, 0x102BD8, 0x102BE0, 0x102BE6, 0x102BEC, 0x102BF6, 0x102BF8, 0x102C06, 0x102C1A,
                 0x102C20, 0x102C34, 0x102C3E, 0x102C62, 0x102C7A, 0x102C86, 0x102CB2, 0x102CB8, 0x102CD2,
                 0x102CD8, 0x102CE2, 0x102CEC, 0x102CFA, 0x102D18, 0x102D24, 0x102D38, 0x102D44, 0x102D58,
                 0x102DA4, 0x102DB2, 0x102DC2, 0x102DC8, 0x102DDE, 0x102DFC, 0x102E28);
