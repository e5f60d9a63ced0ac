// The whole game on the scenario disc with its scenes (game_disc_scenes.h). The player chooses
// the spring on the map; there the sword's touch on the walker asks for scene 30, which plays
// from the animation file, gives the water of life and a heart, and the play comes back to the
// playfield. The player walks on by the exit into the last room, where the touch on its walker
// asks for scene 55: the game is won, the ending plays and the next world-map set-up opens the
// title menu of a new game. A second run chooses the map's choices 15 and 16, which play their
// series of cut-scenes. Each scenario runs straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_scenes.h"
#include "game/testkit/kit.h"
#include "runtime/media/audio_state.h"

namespace {

using namespace whole_game;
using WholeGameScenes = kit::Test;

constexpr uint32_t kSlotBytes = 1500 * 2048;
constexpr uint32_t slot_offset(uint32_t n) { return (n - 1) * kSlotBytes; }
constexpr uint32_t kFrameBytes = 0x3800;
constexpr uint32_t kFullCanteen = 11, kEmptyCanteen = 12, kSpringItem = 16;
constexpr uint32_t kHeartExperience = 159;
constexpr int32_t kEnded = -2;
constexpr int64_t kForever = std::numeric_limits<int64_t>::max();

bool experience(uint32_t n) { return (experiences.at(n / 8).get() >> (n % 8) & 1) != 0; }
uint32_t hero_action() {
  return hero_action_table.at(slot_action_index.at(0).get()).get(action_record::action_code);
}
uint32_t hero_thrusting() { return hero_sprite_record.at(0).get(sprite_record::thrusting); }
int32_t hero_x() { return hero_position_record.at(0).get(position_record::x); }
int32_t slot_position_x(uint32_t slot) { return Record{position_records.at(slot).get()}.get(position_record::x); }

// The line-start instruction that shows frame buffer f of the cut-scene player, or -1 for any
// other instruction.
int frame_shown(uint32_t instruction) {
  for (uint32_t f = 0; f < 3; ++f)
    if (instruction == (0x40000000u | ((plane_a_buffer0.get() + f * kFrameBytes) & 0xFFFFFF))) return int(f);
  return -1;
}

// The seeks on the animation path from `from` (a virtual time) on.
std::vector<uint32_t> animation_seeks(int64_t from) {
  std::vector<uint32_t> s;
  for (const kit::Call& c : kit::calls_to(os9_seek_start))
    if (c.time >= from && c.args[0] == animation_path.get()) s.push_back(c.args[1]);
  return s;
}

// The frames each scene showed: the frame buffers whose line-start instructions were written
// between its call and the next scene's (or the end).
std::vector<std::vector<int>> frames_of_scenes(const std::vector<kit::Call>& scenes, int64_t end) {
  std::vector<std::vector<int>> frames(scenes.size());
  const std::vector<kit::Call> writes = kit::calls_to(dc_write_lct_instr_start);
  for (size_t k = 0; k < scenes.size(); ++k) {
    const int64_t until = k + 1 < scenes.size() ? scenes[k + 1].time : end;
    for (const kit::Call& w : writes)
      if (w.time >= scenes[k].time && w.time < until && frame_shown(w.args[4]) >= 0) frames[k].push_back(frame_shown(w.args[4]));
  }
  return frames;
}
std::vector<int> ring_order(uint32_t frames) {
  std::vector<int> r;
  for (uint32_t f = 0; f < frames; ++f) r.push_back(int(f % 3));
  return r;
}

// What a new game's state is, and the same taken later.
struct GameNow {
  std::vector<uint32_t> items, experiences, areas;
  uint32_t hearts = 0;
  bool operator==(const GameNow&) const = default;
};
GameNow game_now() {
  GameNow g;
  const GameState s = game_state();
  g.items = s.items;
  g.experiences = s.experiences;
  g.hearts = s.hearts;
  for (uint32_t a = 0; a < area_states.count; ++a) g.areas.push_back(area_states.at(a).get());
  return g;
}

// ---- the spring's scene and the ending -------------------------------------------------------------

// The hero's state and what the field shows of it.
struct HeroNow {
  uint32_t hearts = 0, damage = 0, full = 0, empty = 0, spring_item = 0, selected = 0;
  bool heart_experience = false;
  int32_t pending = 0;
  uint32_t thrusting = 0, action = 0;
  bool operator==(const HeroNow&) const = default;
};
HeroNow hero_now() {
  return {life_hearts.get(),
          damage_counters.at(0).get(),
          item_quantities.at(kFullCanteen).get(),
          item_quantities.at(kEmptyCanteen).get(),
          item_quantities.at(kSpringItem).get(),
          selected_item.get(),
          experience(kHeartExperience),
          current_anim.get(),
          hero_thrusting(),
          hero_action()};
}

struct SpringSeen {
  GameNow new_game;                 // as the first place was entered
  HeroNow before, at_scene, after;  // before the touch, as the scene was called, the frame after
  SpriteSeen field_before, field_after;
  uint32_t scene_place = 0;
  std::vector<uint32_t> scenes;  // play_animation's numbers and results
  std::vector<uint32_t> results;
  std::vector<uint32_t> seeks;   // on the animation path, from the scene on
  bool pcb_taken = false;
  kit::PcbFields pcb{};
  std::vector<uint32_t> pcl_next, pcl_buffer, pcl_size, pcl_signal;
  std::vector<int> frames;
  uint64_t sound = 0;            // audio frames streamed while the scene played
  uint32_t music_after = 0;      // start_music's track after the scene
  // the ending
  std::vector<int32_t> playfield_results;
  uint32_t win_anim = 0, win_place = 0, request_at_win = 0;
  std::vector<uint32_t> ending_seeks, sequences, music_abort;
  GameNow after_win;
  uint32_t selected_after_win = 0, request_after_win = 0, doors_after_win = 0, maps_after_win = 0;
  int32_t pending_after_win = 0;
  bool operator==(const SpringSeen&) const = default;
};
SpringSeen spring;

// The run's own bookkeeping.
struct SpringRun {
  bool prepared = false, scene_over = false, in_scene = false;
  int scene_frame = -1, arrived = -1;
  int64_t scene_time = 0, win_time = 0;
  int32_t ring = 0;
};
SpringRun run;

// In a scene room: wait for the walker, thrust the sword now and then while it is near, watch
// the scene it asks for, and in the spring, once the scene has played, walk right to the exit.
PointerInput scenes_hand(int64_t field, int64_t) {
  PointerInput in{};
  if (!slot_active.at(0).get() || run.in_scene) return in;
  const bool in_spring = place_number.get() == disc::kSpringPlace.room;
  if (in_spring && !run.prepared) {
    // A player who has carried the empty canteen, chosen it, and taken a lunge on the way.
    item_quantities.at(kEmptyCanteen).set(1);
    item_quantities.at(kFullCanteen).set(0);
    selected_item.set(kEmptyCanteen);
    damage_counters.at(0).set(3);
    run.prepared = true;
  }
  if (in_spring && run.scene_over) {
    in.dx = 4;
    return in;
  }
  const uint32_t slot = in_spring ? disc::kSpringSlot : disc::kLastRoomSlot;
  const int32_t ahead = slot_position_x(slot) - hero_x();
  if (slot_active.at(slot).get() && ahead > 0 && ahead <= 9) in.button1 = field % 12 < 4;
  return in;
}

void hear_the_scene() {
  if (!run.in_scene) return;
  const int32_t w = audio_ring.write;
  if (audio_ring.size > 0) spring.sound += uint64_t((w - run.ring + audio_ring.size) % audio_ring.size);
  run.ring = w;
  if (kit::call_count(start_music_start) > 0 && kit::calls_to(start_music_start).back().time > run.scene_time)
    run.in_scene = false;
}

kit::Outcome the_spring_and_the_ending() {
  spring = SpringSeen{};
  run = SpringRun{};
  const kit::Outcome o = run_game_until(mmenu_init_start, [] {
    additions.scenes = true;
    player.goal = disc::kSpringPlace;
    player.in_place = scenes_hand;
    kit::spy_plays();
    kit::spy(dc_write_lct_instr_start).args(5);
    kit::spy(start_music_start).args(1);
    kit::spy(playfield_start).copies([](const kit::Call& c) {
      if (c.number != 1) return none();
      spring.new_game = game_now();
      // The sound streamed while a scene plays (the disc's build has set up the field's hooks
      // by now).
      disc::after_each_field(hear_the_scene);
      return none();
    });
    kit::spy(update_tools_start).copies([](const kit::Call& c) {
      if (place_number.get() != disc::kSpringPlace.room) return none();
      const bool on_floor = hero_position_record.at(0).get(position_record::y) == disc::kSceneFloorRow &&
                            hero_sprite_record.at(0).get(sprite_record::jumping_down) == 0;
      if (run.arrived < 0 && run.prepared && on_floor) {
        run.arrived = c.number;
        spring.before = hero_now();
      }
      if (run.arrived >= 0 && c.number == run.arrived + 2) spring.field_before = hero_in_field(disc::field_now());
      if (run.scene_frame >= 0 && c.number == run.scene_frame + 1) spring.after = hero_now();
      if (run.scene_frame >= 0 && c.number == run.scene_frame + 2) {
        spring.field_after = hero_in_field(disc::field_now());
        run.scene_over = true;
      }
      return none();
    });
    kit::spy(play_animation_start).args(1).copies([](const kit::Call& c) {
      spring.at_scene = hero_now();
      spring.scene_place = place_number.get();
      run.scene_frame = kit::call_count(update_tools_start);
      run.scene_time = c.time;
      run.in_scene = true;
      run.ring = audio_ring.write;
      return none();
    });
    kit::spy(win_game_start).copies([](const kit::Call& c) {
      spring.win_anim = uint32_t(current_anim.get());
      spring.win_place = place_number.get();
      spring.request_at_win = mmenu_request.get();
      run.win_time = c.time;
      return none();
    });
  }, 2);
  for (const kit::Call& c : kit::calls_to(play_animation_start)) {
    spring.scenes.push_back(c.args[0]);
    spring.results.push_back(c.d0);
  }
  spring.seeks = animation_seeks(run.scene_time);
  for (const kit::Play& p : kit::plays())
    if (p.time >= run.scene_time && p.path == animation_path.get() && !spring.pcb_taken) {
      spring.pcb_taken = true;
      spring.pcb = kit::pcb_fields(p);
      for (uint32_t i = 0; i < 3; ++i) {
        spring.pcl_next.push_back(p.pcl[i].get(pcl::next));
        spring.pcl_buffer.push_back(p.pcl[i].get(pcl::buffer));
        spring.pcl_size.push_back(p.pcl[i].get(pcl::buffer_size));
        spring.pcl_signal.push_back(p.pcl[i].get(pcl::signal));
      }
    }
  const std::vector<kit::Call> scenes = kit::calls_to(play_animation_start);
  if (!scenes.empty()) {
    const std::vector<std::vector<int>> f = frames_of_scenes(scenes, run.win_time ? run.win_time : kForever);
    spring.frames = f[0];
  }
  for (const kit::Call& c : kit::calls_to(start_music_start))
    if (c.time > run.scene_time && spring.music_after == 0) spring.music_after = c.args[0];
  for (const kit::Call& c : kit::calls_to(playfield_start)) spring.playfield_results.push_back(int32_t(c.d0));
  if (run.win_time) {
    spring.ending_seeks = animation_seeks(run.win_time);
    for (const kit::Call& c : kit::calls_to(cdfm_abort_start))
      if (c.time >= run.win_time && spring.music_abort.empty()) spring.music_abort.push_back(c.args[0]);
  }
  for (const kit::Call& c : kit::calls_to(play_background_animation_start)) spring.sequences.push_back(c.args[0]);
  spring.after_win = game_now();
  spring.selected_after_win = selected_item.get();
  spring.request_after_win = mmenu_request.get();
  spring.doors_after_win = open_doors_flag.get();
  spring.pending_after_win = current_anim.get();
  spring.maps_after_win = uint32_t(kit::call_count(scroll_world_start));
  return o;
}

void expect_the_spring_and_the_ending(const SpringSeen& s) {
  // The spring's walker (slot 4 in place 45) touched by the sword asked for scene 30, while the
  // hero's thrust went on; the scene was played once, to its end, and it was the only one.
  EXPECT_EQ(s.scene_place, disc::kSpringPlace.room);
  EXPECT_EQ(s.at_scene.pending, int32_t(disc::kSpringScene));
  EXPECT_EQ(s.at_scene.thrusting, 1u);
  EXPECT_EQ(s.scenes, std::vector<uint32_t>{disc::kSpringScene});
  EXPECT_EQ(s.results, std::vector<uint32_t>{0u}) << "played to its record's end";
  // The play: the slot's first sector, one record of channels 0 and 1 with channel 0's sound,
  // the frames through the ring of three lists of seven sectors into plane A's frame buffers.
  ASSERT_FALSE(s.seeks.empty());
  EXPECT_EQ(s.seeks[0], slot_offset(disc::kSpringScene));
  ASSERT_TRUE(s.pcb_taken);
  EXPECT_EQ(s.pcb.signal, 501u);
  EXPECT_EQ(s.pcb.record_count, 1u);
  EXPECT_EQ(s.pcb.channel_mask, 3u);
  EXPECT_EQ(s.pcb.audio_channel_mask, 1u);
  EXPECT_EQ(s.pcb.video_cil, 0u);
  EXPECT_EQ(s.pcb.audio_cil, 0u);
  EXPECT_EQ(s.pcb.data_cil, rt_data_cil.get());
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(s.pcl_next[i], rt_pcl.at((i + 1) % 3).get());
    EXPECT_EQ(s.pcl_buffer[i], plane_a_buffer0.get() + i * kFrameBytes);
    EXPECT_EQ(s.pcl_size[i], disc::kSceneFrameSectors);
    EXPECT_EQ(s.pcl_signal[i], 504u);
  }
  // Each of the slot's frames went on show in the ring's order, and its sound was heard.
  EXPECT_EQ(s.frames, ring_order(disc::scene_frames(disc::kSpringScene)));
  EXPECT_GT(s.sound, 0u);
  // The scene's trade: the empty canteen filled (the full one given, chosen in its place), the
  // life refilled, a heart added and its experience marked, the spring's item given. The scene
  // is done and the thrust broken off, the hero standing again; the room's music plays again.
  EXPECT_EQ(s.before.full, 0u);
  EXPECT_EQ(s.before.damage, 3u);
  EXPECT_FALSE(s.before.heart_experience);
  EXPECT_EQ(s.after.full, 1u);
  EXPECT_EQ(s.after.empty, 1u);
  EXPECT_EQ(s.after.selected, kFullCanteen);
  EXPECT_EQ(s.after.damage, 0u);
  EXPECT_EQ(s.after.hearts, s.before.hearts + 1);
  EXPECT_TRUE(s.after.heart_experience);
  EXPECT_EQ(s.after.spring_item, 1u);
  EXPECT_EQ(s.after.pending, -1);
  EXPECT_EQ(s.after.thrusting, 0u);
  EXPECT_EQ(s.after.action, 0u);
  EXPECT_EQ(s.music_after, disc::kSpringPlace.room) << "the spring's track after its scene";
  // The playfield is back: its picture around the hero, drawn as before the scene.
  EXPECT_TRUE(s.field_before.found);
  EXPECT_EQ(s.field_after, s.field_before);
  // Then the exit to the last room, whose walker's touch asked for scene 55: the game is won
  // (the music stopped, the ending's sequence 1 from its pictures' slot 58 and its animation's
  // slot 55), and the play ended with -2.
  EXPECT_EQ(s.playfield_results, (std::vector<int32_t>{1, kEnded}));
  EXPECT_EQ(s.win_place, disc::kLastRoom);
  EXPECT_EQ(s.win_anim, disc::kEndingScene);
  EXPECT_EQ(s.music_abort, std::vector<uint32_t>{music_path.get()});
  EXPECT_EQ(s.sequences, (std::vector<uint32_t>{0, 1})) << "the new game's introduction, then the ending";
  ASSERT_GE(s.ending_seeks.size(), 2u);
  EXPECT_EQ(s.ending_seeks[0], slot_offset(disc::kEndingPictureSlot));
  EXPECT_EQ(s.ending_seeks[1], slot_offset(disc::kEndingAnimationSlot));
  // Afterwards the items, areas and hearts are a new game's, nothing is selected, the doors keep
  // their locks, and the world map's next set-up opened the title menu before the map.
  EXPECT_EQ(s.after_win, s.new_game);
  EXPECT_EQ(s.selected_after_win, 99u);
  EXPECT_EQ(s.doors_after_win, 0u);
  EXPECT_EQ(s.pending_after_win, -1);
  EXPECT_EQ(s.request_at_win, 1u);
  EXPECT_EQ(s.request_after_win, 0u);
  EXPECT_EQ(s.maps_after_win, 1u);
}

TEST_F(WholeGameScenes, ASceneOfTheSpringPlaysAndTheEndingStartsANewGame) {
  expect_whole(the_spring_and_the_ending(), mmenu_init_start);
  expect_the_spring_and_the_ending(spring);
}

TEST_F(WholeGameScenes, ASceneOfTheSpringPlaysAndTheEndingStartsANewGameReplay) {
  expect_same_replayed<SpringSeen>(the_spring_and_the_ending, mmenu_init_start, spring,
                                   expect_the_spring_and_the_ending);
}

// ---- the map's series of scenes --------------------------------------------------------------------

struct SeriesSeen {
  std::vector<uint32_t> choices;  // scroll_world's results
  std::vector<uint32_t> scenes, results, seeks;
  std::vector<std::vector<int>> frames;
  std::vector<uint32_t> fades_after;  // for each fade of plane B: the scenes played before it
  bool operator==(const SeriesSeen&) const = default;
};
SeriesSeen series;
int64_t first_choice = 0;

kit::Outcome the_series() {
  series = SeriesSeen{};
  first_choice = 0;
  const kit::Outcome o = run_game_until(scroll_world_start, [] {
    additions.scenes = true;
    player.goal = disc::kSeriesChoice;
    kit::spy_plays();
    kit::spy(dc_write_lct_instr_start).args(5);
    kit::spy(play_animation_start).args(1);
    kit::spy(fade_out_plane_B_start).copies([](const kit::Call&) {
      if (kit::call_count(play_animation_start) > 0)
        series.fades_after.push_back(uint32_t(kit::call_count(play_animation_start)));
      return none();
    });
    // Back on the map after the first series, the player goes for the second.
    kit::spy(play_animations_start).copies([](const kit::Call& c) {
      player.goal = disc::kAllScenesChoice;
      first_choice = c.time;
      return none();
    });
  }, 3);
  for (const kit::Call& c : kit::calls_to(scroll_world_start))
    if (c.number < 3) series.choices.push_back(c.d0);
  const std::vector<kit::Call> scenes = kit::calls_to(play_animation_start);
  for (const kit::Call& c : scenes) {
    series.scenes.push_back(c.args[0]);
    series.results.push_back(c.d0);
  }
  series.seeks = animation_seeks(first_choice);
  series.frames = frames_of_scenes(scenes, kForever);
  return o;
}

void expect_the_series(const SeriesSeen& s) {
  // Choice 15 played the module's list of 22 scenes, choice 16 every scene from 2 to 49, each
  // from its slot's first sector, to its end (no button), showing each of its frames in turn;
  // each series ended with plane B faded out.
  EXPECT_EQ(s.choices, (std::vector<uint32_t>{disc::kSeriesPlace, disc::kAllScenesPlace}));
  std::vector<uint32_t> want;
  for (uint32_t i = 0; i < disc::kSeriesLength; ++i) want.push_back(disc::series_scene(i));
  for (uint32_t n = disc::kFirstScene; n <= disc::kLastScene; ++n) want.push_back(n);
  EXPECT_EQ(s.scenes, want);
  EXPECT_EQ(s.results, std::vector<uint32_t>(want.size(), 0u));
  std::vector<uint32_t> offsets;
  std::vector<std::vector<int>> frames;
  for (uint32_t n : want) {
    offsets.push_back(slot_offset(n));
    frames.push_back(ring_order(disc::scene_frames(n)));
  }
  EXPECT_EQ(s.seeks, offsets);
  EXPECT_EQ(s.frames, frames);
  EXPECT_EQ(s.fades_after, (std::vector<uint32_t>{disc::kSeriesLength, uint32_t(want.size())}));
}

TEST_F(WholeGameScenes, TheMapsChoices15And16PlayTheirSeriesOfScenes) {
  expect_whole(the_series(), scroll_world_start);
  expect_the_series(series);
}

TEST_F(WholeGameScenes, TheMapsChoices15And16PlayTheirSeriesOfScenesReplay) {
  expect_same_replayed<SeriesSeen>(the_series, scroll_world_start, series, expect_the_series);
}

const Scenario kReached[] = {Scenario([] { the_spring_and_the_ending(); }), Scenario([] { the_series(); })};

}  // namespace
