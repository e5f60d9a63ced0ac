#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using MainTest = kit::Test;

// The game ends only by quitting; a test ends a run the same way: once a script is used up,
// its stand-in goes on at quit_game, which never returns.
constexpr uint32_t kQuitGame = 0x113DCA;
// Address where start_state puts the name; the device search returns it, so main should both open
// and free exactly this pointer.
constexpr uint32_t kAudioName = 0x7E00;
constexpr uint32_t kAudioPath = 6;

// The scripted answers of the world map and the playfield, used up in order.
struct Script {
  std::vector<uint32_t> map;      // scroll_world's choices
  std::vector<uint32_t> results;  // playfield's results
  size_t next_map = 0, next_result = 0;
};
Script script;

uint32_t next_or_quit(const std::vector<uint32_t>& values, size_t& next) {
  if (next < values.size()) return values[next++];
  write32(cpu.a[7], kQuitGame);
  return 0;
}

// What a callee saw of the globals when it was called.
struct Seen {
  std::vector<uint32_t> damage_at_fade, music_at_play, deaths_at_map, music_at_map, icons_flag_at_load;
};
Seen seen;

// Every callee of main stood in for; the map and the playfield follow the script.
void stand_in_callees(std::vector<uint32_t> map, std::vector<uint32_t> results) {
  script = Script{std::move(map), std::move(results)};
  seen = Seen{};
  kit::stand_in(kQuitGame).args(1).never_returns();
  kit::stand_in_all({pre_bumper_video_init_start, play_bumper_start, post_bumper_video_init_start, open_rtrs_start,
                     init_random_start, init_audio_start, play_title_start, initial_load_start,
                     initialize_cursor_start, init_sprite_macros_start, setup_projectile_types_start,
                     verify_save_space_start, set_life_hearts_start, init_map_start, plane_B_over_A_start,
                     play_overworld_music_start, back_on_overworld_start, fade_up_plane_B_start,
                     stop_overworld_music_start, play_all_animations_start, play_animations_start,
                     noshow_label_start, set_dark_room_start});
  kit::stand_in_all({os9_intercept_start, lib_free_start, sattenuation_start, load_world_start, gc_hide_start,
                     play_background_animation_start},
                    1);
  kit::stand_in(csd_find_device_start).args(2).returns(kAudioName);
  kit::stand_in(os9_open_start).args(2).returns(kAudioPath);
  kit::stand_in(dc_write_fct_block_start).args(5);
  kit::stand_in(load_playfield_start).args(2);
  // Samples the flag during the call: main must clear it before loading the icons, and its value
  // after the run would not show that order.
  kit::stand_in(load_menu_icons_start).args(1).answers([](const kit::Call&) {
    seen.icons_flag_at_load.push_back(menu_icons_loaded.get());
    return 0u;
  });
  // Without this, mmenu_request would stay 0 and each later map set-up that fades plane B up would
  // open the menu again.
  kit::stand_in(do_mmenu_code_start).answers([](const kit::Call&) {
    mmenu_request.set(1);  // as the menu does once a game has begun
    return 0u;
  });
  kit::stand_in(fade_out_plane_AB_start).answers([](const kit::Call&) {
    seen.damage_at_fade.push_back(damage_counters.at(0).get());
    return 0u;
  });
  // The globals are recorded before the script is asked, so the call that ends the run leaves an
  // entry too.
  kit::stand_in(scroll_world_start).answers([](const kit::Call&) {
    seen.deaths_at_map.push_back(death_count.get());
    seen.music_at_map.push_back(current_music.get());
    return next_or_quit(script.map, script.next_map);
  });
  // Leaves 2 deaths behind on each play, so a later map set-up has something to reset. The ten
  // arguments match the 40 bytes main pops after the call.
  kit::stand_in(playfield_start).args(10).answers([](const kit::Call&) {
    seen.music_at_play.push_back(current_music.get());
    death_count.set(2);  // the playfield counts the deaths
    return next_or_quit(script.results, script.next_result);
  });
}

// The module's place records: hotspot 3 leads to room 40, whose exits start at its entry 5
// of exit_base; exit r of room 40 leads to room 41 + r.
void put_places() {
  // Writes one record as five words: room, hero x, hero y, scroll x, scroll y.
  auto put = [](uint32_t record, std::initializer_list<uint16_t> words) {
    kit::put_words(place_table.address(record), words);
  };
  put(3, {40, 100, 50, 7, 8});
  kit::put_bytes(exit_base.address(40), {5});
  // Exit records begin 15 records into the table here, and room 40's base of 5 is added to that.
  // Exit 2 is thus record 22: room 43, hero at 12 and 22, scroll at 2 and 3.
  for (uint16_t r = 0; r <= 5; ++r)
    put(15 + 5 + r, {uint16_t(41 + r), uint16_t(10 + r), uint16_t(20 + r), r, uint16_t(r + 1)});
}

// Fills the globals main must initialise with leftovers that differ from the expected results, so
// a missing reset shows.
void start_state() {
  put_places();
  kit::put_string(kAudioName, "/ap");
  play_retries.set(2);
  menu_icons_loaded.set(1);
  // Neither the opened path 6 nor the 0xFFFFFFFF of a missing device, so both outcomes can be told
  // from an untouched variable.
  audio_path.set(0x55);
  world_prev_scroll_x.set(12);
  world_prev_scroll_y.set(34);
  damage_counters.at(0).set(9);
  death_count.set(3);
  help_active.set(0);
  mmenu_request.set(0);
  // Any value but 0 would send the loop's first pass into a place instead of the map, unless main
  // clears it.
  place_active.set(7);
}

// The assertion leaves only this helper when it fails; the calling test still goes on to its own
// checks.
void run_main() {
  const kit::Outcome end = kit::run(game_main_start);
  ASSERT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, kQuitGame);
}

// The calls' names in order, leaving out quit_game, which is only the way the tests stop.
std::vector<std::string> names(size_t from = 0) {
  std::vector<std::string> v;
  for (size_t i = from; i < kit::calls().size(); ++i)
    if (kit::calls()[i].entry != kQuitGame) v.push_back(kit::calls()[i].name);
  return v;
}
// Calls are numbered from 1 separately for each entry. A call that never happened gives an empty
// list, which fails against any expected arguments.
std::vector<uint32_t> args_of(uint32_t entry, int number) {
  for (const kit::Call& c : kit::calls())
    if (c.entry == entry && c.number == number) return c.args;
  return {};
}

}  // namespace

TEST_F(MainTest, TheStartUpRunsInItsOrderAndTheFirstMapOpensTheMenu) {
  start_state();
  // With no answers at all, the run covers the start-up and one map set-up and stops in the first
  // scroll_world.
  stand_in_callees({}, {});
  run_main();
  const std::vector<std::string> want = {
      "os9_intercept", "csd_find_device", "os9_open", "lib_free", "sattenuation", "pre_bumper_video_init",
      "play_bumper", "post_bumper_video_init", "open_rtrs", "init_random", "init_audio", "play_title",
      "initial_load", "initialize_cursor", "dc_write_fct_block", "dc_write_fct_block", "load_menu_icons",
      "init_sprite_macros", "setup_projectile_types", "verify_save_space", "set_life_hearts",
      // the first world-map set-up
      "load_world", "init_map", "plane_B_over_A", "play_overworld_music", "sattenuation", "fade_up_plane_B",
      "do_mmenu_code", "scroll_world"};
  EXPECT_EQ(names(), want);

  const uint32_t palette = palette_instructions.get();
  EXPECT_EQ(args_of(os9_intercept_start, 1), (std::vector<uint32_t>{0x101CDA}));
  // Main pushes the last argument first, so the device type 2 comes before the record number 1.
  EXPECT_EQ(args_of(csd_find_device_start, 1), (std::vector<uint32_t>{2, 1}));
  EXPECT_EQ(args_of(os9_open_start, 1), (std::vector<uint32_t>{kAudioName, 2}));
  EXPECT_EQ(args_of(lib_free_start, 1), (std::vector<uint32_t>{kAudioName}));
  EXPECT_EQ(args_of(sattenuation_start, 1), (std::vector<uint32_t>{0}));
  EXPECT_EQ(args_of(dc_write_fct_block_start, 1),
            (std::vector<uint32_t>{kit::kVideoPath, kit::kFctA, 13, 64, palette + 4}));
  EXPECT_EQ(args_of(dc_write_fct_block_start, 2),
            (std::vector<uint32_t>{kit::kVideoPath, kit::kFctA, 78, 64, palette + 264}));
  EXPECT_EQ(args_of(load_menu_icons_start, 1), (std::vector<uint32_t>{initial_data_area.get()}));
  EXPECT_EQ(seen.icons_flag_at_load, (std::vector<uint32_t>{0}));
  EXPECT_EQ(args_of(load_world_start, 1), (std::vector<uint32_t>{0}));
  EXPECT_EQ(args_of(sattenuation_start, 2), (std::vector<uint32_t>{0}));
  EXPECT_EQ(audio_path.get(), kAudioPath);
  EXPECT_EQ(play_retries.get(), 0u);
  EXPECT_EQ(place_active.get(), 0u);
  // The map set-up copies the saved scroll, 12 and 34 from start_state, into the current one.
  EXPECT_EQ(world_scroll_x.get(), 12u);
  EXPECT_EQ(world_scroll_y.get(), 34u);
  EXPECT_EQ(seen.deaths_at_map, (std::vector<uint32_t>{0}));
  EXPECT_EQ(seen.music_at_map, (std::vector<uint32_t>{76}));
}

TEST_F(MainTest, TheMenuAndTheMusicOfTheMapSetUpHaveTheirSwitches) {
  struct Case {
    const char* what;
    uint8_t menu_request, help;
    int menus, music, volume_calls;
  };
  // One volume call belongs to the start-up and takes place in every case; the second comes with
  // the map's music, so help leaves just the first.
  const Case cases[] = {
      {"a new process: the menu and the music", 0, 0, 1, 1, 2},
      {"the menu has run for this game", 1, 0, 0, 1, 2},
      {"the help demonstration: no music, no volume change", 0, 1, 1, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start_state();
    // Set after start_state, which clears both switches.
    mmenu_request.set(c.menu_request);
    help_active.set(c.help);
    stand_in_callees({}, {});
    run_main();
    EXPECT_EQ(kit::call_count(do_mmenu_code_start), c.menus);
    EXPECT_EQ(kit::call_count(play_overworld_music_start), c.music);
    EXPECT_EQ(kit::call_count(sattenuation_start), c.volume_calls);
    EXPECT_EQ(kit::call_count(fade_up_plane_B_start), 1);
    EXPECT_EQ(kit::call_count(scroll_world_start), 1);
  }
}

TEST_F(MainTest, PlayfieldResultsChooseTheNextRoomOrTheMap) {
  using V = std::vector<uint32_t>;
  // The expectations describe the state when the script runs out: the last load and play, and how
  // often the map was set up and shown in each of its two ways.
  struct Case {
    std::string what;
    V map, results;
    int loads;       // load_playfield calls
    V last_load;     // the last one's arguments
    V last_play;     // playfield's last arguments
    int map_setups;  // load_world calls
    int backs, fade_ups;
  };
  // The hero's y is passed one higher than the record has it, 50 becoming 51. The last two
  // arguments are the re-enter flag and the previous room. Result 23 sets the flag and skips the
  // load; 7 loads again with 0 for "from the map" and makes 40 the previous room. Only -1 and 22
  // return through back_on_overworld; -2 also leaves the place but fades plane B up.
  std::vector<Case> cases = {
      {"hotspot 3: room 40 from the map", {3}, {}, 1, {40, 1}, {40, 40, 1, 0, 100, 51, 7, 8, 0, 0}, 1, 0, 1},
      {"23: played again as loaded, previous room kept", {3}, {23}, 1, {40, 1},
       {40, 40, 1, 0, 100, 51, 7, 8, 1, 0}, 1, 0, 1},
      {"7: loaded and played again, the room its own previous room", {3}, {7}, 2, {40, 0},
       {40, 40, 1, 0, 100, 51, 7, 8, 0, 40}, 1, 0, 1},
      {"-1: back to the map", {3}, {uint32_t(-1)}, 1, {40, 1}, {40, 40, 1, 0, 100, 51, 7, 8, 0, 0}, 2, 1, 1},
      {"22: back to the map", {3}, {22}, 1, {40, 1}, {40, 40, 1, 0, 100, 51, 7, 8, 0, 0}, 2, 1, 1},
      {"-2: back to the map with the fade", {3}, {uint32_t(-2)}, 1, {40, 1},
       {40, 40, 1, 0, 100, 51, 7, 8, 0, 0}, 2, 0, 2},
  };
  // Exit 2, for example, expects room 43 with the hero at 12 and 23, the scroll at 2 and 3, and 40
  // as the room left.
  for (uint32_t r = 0; r <= 5; ++r)
    cases.push_back({"exit " + std::to_string(r), {3}, {r}, 2, {41 + r, 0},
                     {41 + r, 41 + r, 1, 0, 10 + r, 21 + r, r, r + 1, 0, 40}, 1, 0, 1});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start_state();
    stand_in_callees(c.map, c.results);
    run_main();
    // Stops here on a wrong count, because the count picks the call compared next.
    ASSERT_EQ(kit::call_count(load_playfield_start), c.loads);
    EXPECT_EQ(args_of(load_playfield_start, c.loads), c.last_load);
    const int plays = kit::call_count(playfield_start);
    EXPECT_EQ(args_of(playfield_start, plays), c.last_play);
    EXPECT_EQ(kit::call_count(load_world_start), c.map_setups);
    EXPECT_EQ(kit::call_count(back_on_overworld_start), c.backs);
    EXPECT_EQ(kit::call_count(fade_up_plane_B_start), c.fade_ups);
    // In a place its music is the room's.
    for (int i = 0; i < plays; ++i) EXPECT_EQ(seen.music_at_play[i], args_of(playfield_start, i + 1)[0]);
  }
}

TEST_F(MainTest, TheMapsSequencesPlayAndTheWholeMapIsSetUpAgain) {
  start_state();
  stand_in_callees({17, 16, 15}, {});
  run_main();
  const std::vector<std::string> map = {"load_world", "init_map", "plane_B_over_A", "play_overworld_music",
                                        "sattenuation", "fade_up_plane_B"};
  std::vector<std::string> want;
  auto add = [&want](const std::vector<std::string>& v) { want.insert(want.end(), v.begin(), v.end()); };
  add(map);
  add({"do_mmenu_code", "scroll_world", "stop_overworld_music", "gc_hide", "play_background_animation"});
  add(map);
  add({"scroll_world", "stop_overworld_music", "gc_hide", "play_all_animations"});
  add(map);
  add({"scroll_world", "stop_overworld_music", "gc_hide", "play_animations"});
  add(map);
  add({"scroll_world"});
  const std::vector<std::string> seen_names = names();
  // Guards the subtraction below, which would step before the beginning of a shorter list. Only
  // the tail is compared, as the start-up calls come first.
  ASSERT_GE(seen_names.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(seen_names.end() - long(want.size()), seen_names.end()), want);
  EXPECT_EQ(args_of(play_background_animation_start, 1), (std::vector<uint32_t>{1}));
  EXPECT_EQ(args_of(gc_hide_start, 1), (std::vector<uint32_t>{kit::kVideoPath}));
  EXPECT_EQ(kit::call_count(playfield_start), 0);
}

TEST_F(MainTest, EnteringAPlaceRepairsTheHeroAndEveryMapSetUpResetsDeathsAndMusic) {
  start_state();
  // The first play returns to the map, the second finds the results used up and ends the run.
  stand_in_callees({3, 3}, {uint32_t(-1)});
  run_main();
  // Both entries from the map: the damage is 0 when the planes fade out, before the play.
  EXPECT_EQ(seen.damage_at_fade, (std::vector<uint32_t>{0, 0}));
  const std::vector<std::string> all = names();
  std::vector<std::string> around;
  for (const std::string& n : all)
    if (n == "fade_out_plane_AB" || n == "playfield" || n == "noshow_label") around.push_back(n);
  EXPECT_EQ(around, (std::vector<std::string>{"noshow_label", "fade_out_plane_AB", "playfield", "noshow_label",
                                              "fade_out_plane_AB", "playfield"}));
  // The playfield counted deaths; each map set-up starts them at 0 again, with the map's music.
  EXPECT_EQ(seen.deaths_at_map, (std::vector<uint32_t>{0, 0}));
  EXPECT_EQ(seen.music_at_map, (std::vector<uint32_t>{76, 76}));
  EXPECT_EQ(seen.music_at_play, (std::vector<uint32_t>{40, 40}));
  // Still 1 because main clears it only after the playfield returns, and the second play never
  // does.
  EXPECT_EQ(entered_from_map.get(), 1u);
}

TEST_F(MainTest, NoAudioDeviceLeavesThePathUnopenedAndGoesOn) {
  start_state();
  stand_in_callees({}, {});
  // Takes the place of the answer set by stand_in_callees, so it must follow it.
  kit::stand_in(csd_find_device_start).args(2).returns(0);
  run_main();
  EXPECT_EQ(audio_path.get(), 0xFFFFFFFFu);
  EXPECT_EQ(kit::call_count(os9_open_start), 0);
  EXPECT_EQ(kit::call_count(lib_free_start), 0);
  EXPECT_EQ(kit::call_count(set_life_hearts_start), 1);
  EXPECT_EQ(kit::call_count(scroll_world_start), 1);
}

// The script takes the loop through most of its branches: exit 2 to room 43, a continue, a replay,
// death back to the map, the ending sequence, then place 3 again and exit 0 to room 41, where the
// sixth play ends the run. Previous room, entry values and last result live in main's frame and
// must survive each call.
TEST_F(MainTest, TheLoopResumesWithItsFrameIntactWhenEveryCallYields) {
  // The set-up is repeated inside the lambda because a run uses up the script.
  kit::replay([] {
    start_state();
    stand_in_callees({3, 17, 3}, {2, 23, 7, 22, 0});
    kit::run(game_main_start);
  });
}
