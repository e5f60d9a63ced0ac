// The whole game on the scenario disc, from game_main on, with the real runtime and every
// routine of the game and the intro: no stand-in anywhere. A player at the host's input reacts
// to what the game shows, as a person would: it leaves the intro alone, presses button 1 now
// and then through the title, the title menu and the new game's sequence, and walks the
// pointer on the world map onto a place's hotspot before it presses. Every scenario runs
// straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"
#include "intro/intro_globals.h"
#include "intro/intro_routines.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/core/entry_table.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/pointer.h"

namespace {

using WholeGame = kit::Test;
namespace disc = kit::game_disc;

// ---- the player ---------------------------------------------------------------------------------

enum class Phase { intro, title, menu, sequence, map };

struct Player {
  Phase phase = Phase::intro;
  int64_t since = 0;  // the field the phase began in
  disc::Place goal = disc::kPlaces[1];
};
Player player;

void enter(Phase p) {
  player.phase = p;
  player.since = kit::fields();
}

// Button 1 for three fields in every forty: a player who wants to get on.
bool impatient(int64_t t) { return t % 40 >= 30 && t % 40 < 33; }

PointerInput play(int64_t field) {
  PointerInput in{};
  const int64_t t = field - player.since;
  switch (player.phase) {
    case Phase::intro:
      break;
    case Phase::title:
    case Phase::menu:
    case Phase::sequence:
      in.button1 = impatient(t);
      break;
    case Phase::map: {
      // Toward the goal's hotspot, one axis at a time, then the button once its label shows.
      if (t < 10) break;
      const int32_t x = int32_t(world_cursor_x.get() + world_scroll_x.get());
      const int32_t y = int32_t(world_cursor_y.get() + world_scroll_y.get());
      const disc::Place& g = player.goal;
      if (x < g.x - 2) in.dx = 4;
      else if (x > g.x + 2) in.dx = -4;
      else if (y < g.y - 2) in.dy = 4;
      else if (y > g.y + 2) in.dy = -4;
      else in.button1 = current_hotspot.get() == int32_t(g.number);
      break;
    }
  }
  return in;
}

// ---- what a run shows ---------------------------------------------------------------------------

struct Seen {
  // the intro
  uint32_t logo_frames = 0;
  uint32_t intro_status = 0xFFFFFFFFu;
  std::vector<uint32_t> weights_a, weights_b;  // plane A's and B's mix weights as written
  // the title and the menu
  uint32_t attenuation_after_title = 0;
  bool new_game = false;
  // the world map
  int64_t map_field = -1;
  uint64_t map_sound = 0;  // frames the map's music put into the audio ring
  int32_t ring_write = 0;
  uint32_t place = 0xFFFFFFFFu;
  bool operator==(const Seen&) const = default;
};
Seen seen;

std::vector<kit::Area> none() { return {}; }

void watch() {
  kit::spy(bumper_dc_write_fct_instr_start).args(2);
  kit::spy(bumper_exit_start).copies([](const kit::Call&) {
    seen.logo_frames = bumper_frames_shown.get();
    return none();
  });
  kit::spy(play_title_start).copies([](const kit::Call&) {
    enter(Phase::title);
    return none();
  });
  kit::spy(initial_load_start).copies([](const kit::Call&) {
    seen.attenuation_after_title = attenuation_level.get();
    return none();
  });
  kit::spy(mmenu_init_start).copies([](const kit::Call&) {
    enter(Phase::menu);
    return none();
  });
  kit::spy(play_background_animation_start).args(1).copies([](const kit::Call&) {
    seen.new_game = mmenu_new_game.get() != 0;
    enter(Phase::sequence);
    return none();
  });
  kit::spy(scroll_world_start).copies([](const kit::Call&) {
    enter(Phase::map);
    seen.map_field = kit::fields();
    seen.ring_write = audio_ring.write;
    return none();
  });
  disc::after_each_field([] {
    if (player.phase != Phase::map) return;
    const int32_t w = audio_ring.write;
    if (audio_ring.size > 0) seen.map_sound += uint32_t((w - seen.ring_write + audio_ring.size) % audio_ring.size);
    seen.ring_write = w;
  });
}

void after_run() {
  for (const kit::Call& c : kit::calls_to(bumper_dc_write_fct_instr_start)) {
    if (c.args[0] != 4) continue;
    if ((c.args[1] >> 24) == 0xDB) seen.weights_a.push_back(c.args[1] & 0xFF);
    if ((c.args[1] >> 24) == 0xDC) seen.weights_b.push_back(c.args[1] & 0xFF);
  }
  if (const ModuleEntry* m = find_module(disc::kIntroDataModule))
    seen.intro_status = Record{m->address + read32(m->address + bumper_params::module_header_field)}.get(
        bumper_params::bp_status);
  const std::vector<kit::Call> choices = kit::calls_to(scroll_world_start);
  if (!choices.empty()) seen.place = choices.back().d0;
}

// ---- reach: the routines the scenarios enter -----------------------------------------------------

// Every game routine's start wrapped, while a run is watched, by a recorder that notes the entry
// and goes on into the routine.
struct Reach {
  bool on = false;
  std::map<uint32_t, HostFunction> routines;
  std::set<uint32_t> entered;
};
Reach reach;

uint32_t note_entry(uint32_t at) {
  reach.entered.insert(at);
  return reach.routines.at(at)(at);
}

struct RoutineName {
  const char* name;
  uint32_t start;
};
constexpr RoutineName kRoutines[] = {
#define VSK_NAME(name, start) {#name, start},
    VSK_GAME_ROUTINES(VSK_NAME)
#undef VSK_NAME
};

void watch_reach() {
  if (!reach.on) return;
  for (const RoutineName& r : kRoutines) {
    HostFunction f = entry_table[(r.start - kTranslatedStart) / 2];
    if (f == nullptr || f == note_entry) continue;
    reach.routines[r.start] = f;
    register_entry(r.start, note_entry);
  }
}

// The run as far as `end` is entered; the outcome names where it ended.
kit::Outcome run_game_until(uint32_t end) {
  seen = Seen{};
  player = Player{};
  kit::set_time_limit(kit::seconds(120));
  disc::build();
  watch_reach();
  disc::host_input(play);
  watch();
  kit::spy(end).never_returns();
  const kit::Outcome o = kit::run(game_main_start);
  after_run();
  return o;
}

// Nothing stood in for, and the run ended where the scenario ends, not in a fatal error.
void expect_whole(const kit::Outcome& o, uint32_t end) {
  EXPECT_EQ(kit::stand_ins_in_place(), std::vector<std::string>{});
  EXPECT_TRUE(o.ended) << "the run did not reach " << kit::routine_name(end);
  EXPECT_EQ(o.ended_in, end);
  EXPECT_EQ(kit::log_text().find("unrecompiled"), std::string::npos);
}

// ---- scenario 1: from the start to the first place ----------------------------------------------

kit::Outcome start_to_first_place() { return run_game_until(stop_overworld_music_start); }

void expect_first_place(const Seen& s) {
  // The intro ran as the game's child: every logo frame, plane B up over plane A, then down,
  // and its status in the record the two share.
  EXPECT_EQ(s.logo_frames, 6u);
  ASSERT_EQ(s.weights_a.size(), 1u + 64);
  ASSERT_EQ(s.weights_b.size(), 64u + 32 + 1);
  for (uint32_t i = 0; i < 64; ++i) {
    EXPECT_EQ(s.weights_b[i], i);
    EXPECT_EQ(s.weights_a[1 + i], 63 - i);
  }
  EXPECT_EQ(s.weights_b.back(), 0u);
  EXPECT_EQ(s.intro_status, 0u);
  // The title was skipped (its sound silenced), the title menu started a new game, its sequence
  // led to the map.
  EXPECT_EQ(s.attenuation_after_title, 255u);
  EXPECT_TRUE(s.new_game);
  // The map's music played while the cursor walked; the button on the hotspot chose its place.
  EXPECT_GT(s.map_field, 0);
  EXPECT_GT(s.map_sound, 0u);
  EXPECT_EQ(s.place, disc::kPlaces[1].number);
}

TEST_F(WholeGame, StartToTheFirstPlace) {
  const kit::Outcome o = start_to_first_place();
  expect_whole(o, stop_overworld_music_start);
  expect_first_place(seen);
  // The initial load brought the menu graphics: the font is the one they carry.
  EXPECT_EQ(font_record.at(0).get(font_record_fields::font_offsets),
            initial_data_area.get() + menu_graphics_layout::font);
  EXPECT_EQ(place_number.get(), disc::kPlaces[1].number);
}

TEST_F(WholeGame, StartToTheFirstPlaceReplay) {
  std::vector<Seen> runs;
  kit::replay(
      [&runs] {
        expect_whole(start_to_first_place(), stop_overworld_music_start);
        runs.push_back(seen);
      },
      20000);
  ASSERT_EQ(runs.size(), 2u);
  expect_first_place(runs[1]);
  EXPECT_TRUE(runs[0] == runs[1]);
}

// ---- reach --------------------------------------------------------------------------------------

// The routines of the game that no scenario entered, printed for the reader (not a count to
// keep): each is either reached by a small addition to the scenarios' data or left for a reason.
TEST_F(WholeGame, ReachOfTheScenarios) {
  reach = Reach{};
  reach.on = true;
  for (auto scenario : {start_to_first_place}) {
    kit::finish();
    kit::reset();
    reach.routines.clear();
    scenario();
    // The entry table as it was, for the tests after this one.
    for (const auto& [start, f] : reach.routines) register_entry(start, f);
  }
  reach.on = false;
  std::string missed;
  int count = 0;
  for (const RoutineName& r : kRoutines)
    if (!reach.entered.count(r.start)) {
      char line[96];
      std::snprintf(line, sizeof line, "  %s 0x%06X%s\n", r.name, r.start,
                    entry_table[(r.start - kTranslatedStart) / 2] ? "" : " (not built)");
      missed += line;
      ++count;
    }
  std::printf("routines no scenario entered (%d of %zu):\n%s", count, std::size(kRoutines), missed.c_str());
  EXPECT_FALSE(reach.entered.empty());
}

}  // namespace
