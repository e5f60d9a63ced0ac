// A run of the whole game on the scenario disc (game_disc.h), from game_main on, shared by the
// end-to-end test files: the player at the host's input, what a run shows, the routines the
// runs enter, and the game state a scenario compares.
//
//   const kit::Outcome o = whole_game::run_game_until(stop_overworld_music_start, [] {
//     whole_game::player.goal = kit::game_disc::kPlaces[0];
//   });
//   whole_game::expect_whole(o, stop_overworld_music_start);
//
// The player reacts to the phase the game is in as a person at the keyboard would: it leaves
// the intro alone, presses button 1 now and then through the title and the new game's
// sequence, makes its choices in the menu, and walks the pointer on the world map onto its
// goal's hotspot before it presses. In a place it does nothing unless a scenario gives it a
// hand of its own (Player::in_place).
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"
#include "runtime/core/entry_table.h"
#include "runtime/media/pointer.h"

namespace whole_game {

namespace disc = kit::game_disc;

// ---- the player ---------------------------------------------------------------------------------

enum class Phase { intro, title, menu, sequence, map, place };

// A choice in the main menu: the option to select on a page and choose with button 1.
struct MenuChoice {
  uint32_t page, option;
};

struct Player {
  Phase phase = Phase::intro;
  int64_t since = 0;  // the field the phase began in
  int menus = 0;      // openings of the menu so far
  // On the map: walk to this place and choose it, or open the menu with button 2.
  disc::Place goal = disc::kPlaces[1];
  bool map_menu = false;
  // The choices to make at each opening of the menu, in turn (the first opening is the title
  // menu); an opening without its own list starts a new game.
  std::vector<std::vector<MenuChoice>> menu_plan;
  size_t next_choice = 0;
  int64_t last_action = 0;
  bool held = false, pressed = false;
  // Through a sequence (the new game's, or the market demo's): no press at all.
  bool sits_through = false;
  // In the menu: a hand of the scenario's own for a field, in place of the plan's while it
  // answers true.
  std::function<bool(PointerInput& in, int64_t field)> in_menu;
  // In a place: the input for a field (t counts from the phase's start); none when empty.
  std::function<PointerInput(int64_t field, int64_t t)> in_place;
};
extern Player player;

// The player's phase changes (the spies of watch() call it).
void enter(Phase p);
// The player's input for a field: the host's input of a run.
PointerInput play(int64_t field);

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
extern Seen seen;

inline std::vector<kit::Area> none() { return {}; }

// The run as far as `end` is entered (a spy that never returns there), at its `end_call`-th
// call; the outcome names where it ended. `plan` sets up the player before the run; spies set
// after it are kept.
kit::Outcome run_game_until(uint32_t end, const std::function<void()>& plan = {}, int end_call = 1);
// The disc's additions for the next run (a plan sets them; every run starts without).
extern disc::Additions additions;

// The same run from the module's C start-up (program_start), entered as process creation leaves
// the game module: its header in a3, no parameters, its storage laid out so that the data
// pointer comes out where the scenario disc's module data stands (nothing to copy or unpack).
// With `end` = kProcessExit the run goes on through the exit to the process's F$Exit, whose
// status is the outcome's one argument.
inline constexpr uint32_t kProcessExit = 0xFFFD0;
inline constexpr char kModuleName[] = "vaskerel";
kit::Outcome run_game_from_start(uint32_t end, const std::function<void()>& plan = {}, int end_call = 1);

// Nothing stood in for, and the run ended where the scenario ends, not in a fatal error; its log
// names no unrecompiled code, no shooter without room for its shots and no image a list names
// past the image tables.
void expect_whole(const kit::Outcome& o, uint32_t end);

// A scenario replayed (straight, then with yields at the period the end-to-end runs use): each
// run must end at `end` as a whole game, what it showed (copied from `seen` after it) must meet
// `expect`, and the two must agree.
inline constexpr int64_t kReplayPeriod = 20000;
template <class S>
void expect_same_replayed(const std::function<kit::Outcome()>& run, uint32_t end, const S& seen,
                          const std::function<void(const S&)>& expect) {
  std::vector<S> runs;
  kit::replay(
      [&] {
        expect_whole(run(), end);
        runs.push_back(seen);
      },
      kReplayPeriod);
  ASSERT_EQ(runs.size(), 2u);
  expect(runs[1]);
  EXPECT_TRUE(runs[0] == runs[1]);
}

// ---- the field ----------------------------------------------------------------------------------

// Where the decoded field shows the hero: the box of one colour, unlike the picture's, around the
// column of its slot's frame centre.
struct SpriteSeen {
  bool found = false;
  uint32_t colour = 0, picture = 0;
  int32_t left = -1, width = 0, top = -1, rows = 0;  // in buffer pixels (frame x / 2) and lines
  bool operator==(const SpriteSeen&) const = default;
};
SpriteSeen hero_in_field(const std::vector<uint32_t>& frame);

// The display lines above the playfield's first line (the display programs' head).
inline constexpr int32_t kHeadLines = 22;

// ---- text on a picture ---------------------------------------------------------------------------

// A glyph of drawn text: its character and the column its first pixel column stands in.
struct GlyphSeen {
  int32_t x = 0;
  char code = 0;
  bool operator==(const GlyphSeen&) const = default;
};
using GlyphsSeen = std::vector<GlyphSeen>;
inline void PrintTo(const GlyphSeen& g, std::ostream* os) { *os << "'" << g.code << "' at " << g.x; }
// Where the font routine puts the glyphs of `text` drawn from column x: each its width and a gap
// column right of the one before, the codes without a glyph skipped. The widths are those of the
// font the game was given (font_record).
GlyphsSeen text_layout(int32_t x, const std::string& text);
// The width the font's measure gives a text: each character's width and one gap column.
int32_t text_width(const std::string& text);
// The text a 416-byte-wide picture shows on the font's 27 rows from line y, between columns left
// and right - 1, over `background`: at each column that is not all background, the glyph of the
// font the game was given that is drawn there exactly (colour 7 where its runs cover, the
// background elsewhere, its gap column background), or '?' where none is.
GlyphsSeen glyphs_at(uint32_t picture, int32_t left, int32_t right, int32_t y, uint8_t background);

// ---- the shooters' shots ----------------------------------------------------------------------------

// A shooter's shots as the playfield's set-up prepared them: the lists of its set's type (its
// set + 1) to their end marks, and what the projectile image tables hold for its set's first
// shot image, beside the shooter's last image and that image's mask record.
struct ShotImagesSeen {
  uint32_t type = 0, image = 0;
  std::vector<uint8_t> left, right;
  uint32_t picture = 0, mask = 0, shooter_picture = 0, shooter_mask = 0;
  uint32_t weapon_point = 0, weapon_length = 0;  // of the record the mask entry gives
  bool operator==(const ShotImagesSeen&) const = default;
};
ShotImagesSeen shot_images_of(uint32_t slot);
// The disc's shooters have the shot-image word 1: one image, the shooter's last (the walker
// set's shot), in both lists, with the shot's weapon line.
void expect_shooter_shots(const ShotImagesSeen& s);

// ---- the game state -----------------------------------------------------------------------------

// What a saved game holds, and what the game shows of it.
struct GameState {
  std::vector<uint8_t> save_data;  // save_data_area as it stood
  std::vector<uint32_t> items, experiences;
  uint32_t hearts = 0;
  bool operator==(const GameState&) const = default;
};
GameState game_state();

// The save slots' files the game wrote (the device description aside), by name; put back, they
// are what a fresh machine finds.
using NvramFiles = std::map<std::string, std::string>;
NvramFiles nvram_files();
void put_nvram_files(const NvramFiles& files);

// ---- reach: the routines the scenarios enter -----------------------------------------------------

// The routines a watched run enters: every translated routine, each time it is entered.
struct Reach {
  bool on = false;
  std::set<uint32_t> entered;  // routine starts
};
extern Reach reach;

// The scenarios the reach listing runs, each a run from game_main; every test file adds its
// own (at static initialisation, through a Scenario object).
std::vector<std::function<void()>>& reach_scenarios();
struct Scenario {
  explicit Scenario(std::function<void()> run) { reach_scenarios().push_back(std::move(run)); }
};

// Runs every scenario with yields, watched, and gives the game's routines that none entered,
// in address order; `entered` is how many did.
std::vector<std::string> unreached_routines(size_t& entered);

}  // namespace whole_game
