// The whole game on the scenario disc, from game_main on, with the real runtime and every
// routine of the game and the intro: no stand-in anywhere. A player at the host's input reacts
// to what the game shows, as a person would: it leaves the intro alone, presses button 1 now
// and then through the title and the new game's sequence, makes its choices in the menu, and
// walks the pointer on the world map onto a place's hotspot before it presses. The scenarios:
// the start to the first place; that place loaded and played to its first frame; a save in the
// menu, the quit, and the load on a fresh machine. Every scenario runs straight and with
// yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"
#include "intro/intro_globals.h"
#include "intro/intro_routines.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/entry_table.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace {

using WholeGame = kit::Test;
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
  // On the playfield: what the player does in a field, watching the hero (none: hands off).
  std::function<void(PointerInput&, int64_t)> on_place;
  // What the scenario watches besides (spies, looks at the fields), set up with the disc.
  std::function<void()> watch;
};
Player player;

void enter(Phase p) {
  player.phase = p;
  player.since = kit::fields();
  if (p == Phase::menu) {
    ++player.menus;
    player.next_choice = 0;
  }
}

// In the menu: the selection moved to the plan's option one step at a time (the pointer down or
// up for a field), then button 1 held for three fields, again now and then until the page
// changes (a press made while the menu paces the selection is dropped, as the game drops it).
void menu_input(PointerInput& in, int64_t field) {
  static const std::vector<MenuChoice> kNewGame = {{0, 0}};
  const size_t visit = size_t(player.menus - 1);
  const std::vector<MenuChoice>& plan = visit < player.menu_plan.size() ? player.menu_plan[visit] : kNewGame;
  if (player.next_choice >= plan.size()) return;
  if (player.held && field - player.last_action < 3) {
    in.button1 = 1;
    return;
  }
  player.held = false;
  const MenuChoice* c = &plan[player.next_choice];
  if (player.pressed && mmenu_page.get() != c->page) {
    // The choice was taken: on to the next, on the page it led to.
    player.pressed = false;
    if (++player.next_choice >= plan.size()) return;
    c = &plan[player.next_choice];
  }
  if (field - player.last_action < 20 || mmenu_page.get() != c->page || mmenu_full.get() == 0) return;
  const uint32_t option = mmenu_option.get();
  if (option < c->option) in.dy = 8;
  else if (option > c->option) in.dy = -8;
  else {
    in.button1 = 1;
    player.held = true;
    player.pressed = true;
  }
  player.last_action = field;
}

// Button 1 for three fields in every forty: a player who wants to get on.
bool impatient(int64_t t) { return t % 40 >= 30 && t % 40 < 33; }

PointerInput play(int64_t field) {
  PointerInput in{};
  const int64_t t = field - player.since;
  switch (player.phase) {
    case Phase::intro:
      break;
    case Phase::place:
      if (player.on_place) player.on_place(in, field);
      break;
    case Phase::title:
    case Phase::sequence:
      in.button1 = impatient(t);
      break;
    case Phase::menu:
      menu_input(in, field);
      break;
    case Phase::map: {
      if (player.map_menu) {
        in.button2 = t >= 20 && t < 23;
        break;
      }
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
  kit::spy(stop_overworld_music_start).copies([](const kit::Call&) {
    enter(Phase::place);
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

// Every entry of every game routine wrapped, while a run is watched, by a recorder that notes
// the routine and goes on into it. A routine joined to its caller directly shows when it is
// entered through the table: at its start from another part of the game, or at a return point
// or loop head once a yield has unwound it, which the run with yields makes often.
struct Reach {
  bool on = false;
  std::map<uint32_t, HostFunction> entries;  // address -> the function registered there
  std::map<uint32_t, uint32_t> routine_of;   // address -> its routine's start
  std::set<uint32_t> entered;                // routine starts
};
Reach reach;

uint32_t note_entry(uint32_t at) {
  reach.entered.insert(reach.routine_of.at(at));
  return reach.entries.at(at)(at);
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

HostFunction& slot_at(uint32_t address) { return entry_table[(address - kTranslatedStart) / 2]; }

void watch_reach() {
  if (!reach.on) return;
  for (size_t i = 0; i < std::size(kRoutines); ++i) {
    const uint32_t start = kRoutines[i].start;
    const uint32_t end = i + 1 < std::size(kRoutines) ? kRoutines[i + 1].start : start + 2;
    for (uint32_t a = start; a < end; a += 2) {
      HostFunction f = slot_at(a);
      if (f == nullptr || f == note_entry) continue;
      reach.entries[a] = f;
      reach.routine_of[a] = start;
      register_entry(a, note_entry);
    }
  }
}

// The entry table as it was.
void unwatch_reach() {
  for (const auto& [a, f] : reach.entries) register_entry(a, f);
  reach.entries.clear();
  reach.routine_of.clear();
}

// The run as far as `end` is entered; the outcome names where it ended. `plan` sets up the
// player before the run.
kit::Outcome run_game_until(uint32_t end, const std::function<void()>& plan = {}) {
  seen = Seen{};
  player = Player{};
  if (plan) plan();
  kit::set_time_limit(kit::seconds(120));
  disc::build();
  watch_reach();
  disc::host_input(play);
  watch();
  if (player.watch) player.watch();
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

// ---- scenario 2: a playfield ---------------------------------------------------------------------

// Where the decoded field shows the hero: the box of one colour, unlike the picture's, around the
// column of its slot's frame centre.
struct SpriteSeen {
  bool found = false;
  uint32_t colour = 0, picture = 0;
  int32_t left = -1, width = 0, top = -1, rows = 0;  // in buffer pixels (frame x / 2) and lines
  bool operator==(const SpriteSeen&) const = default;
};
SpriteSeen hero_in_field(const std::vector<uint32_t>& frame) {
  SpriteSeen s;
  const int32_t centre = 4 * int32_t(slot_x.at(0).get()) + 36;
  auto at = [&frame](int32_t x, int32_t y) { return frame[size_t(y) * kFrameWidth + size_t(2 * x)]; };
  s.picture = at(centre - 30, 120);
  // The longest run down the centre column of a colour other than the picture's.
  int32_t best = 0;
  for (int32_t y = 0; y < kFrameHeight;) {
    const uint32_t c = at(centre, y);
    int32_t n = 1;
    while (y + n < kFrameHeight && at(centre, y + n) == c) ++n;
    if (c != s.picture && n > best) {
      best = n;
      s.top = y;
      s.rows = n;
      s.colour = c;
    }
    y += n;
  }
  if (best == 0) return s;
  const int32_t mid = s.top + s.rows / 2;
  int32_t left = centre, right = centre;
  while (left > 0 && at(left - 1, mid) == s.colour) --left;
  while (right < kFrameWidth / 2 - 1 && at(right + 1, mid) == s.colour) ++right;
  s.left = left;
  s.width = right - left + 1;
  s.found = true;
  return s;
}

// The display lines above the playfield's first line (the display programs' head).
constexpr int32_t kHeadLines = 22;

struct PlaceSeen {
  std::vector<uint32_t> load_args;
  bool map_loaded = false, palette_loaded = false;
  uint32_t set_number = 0, set_block = 0;
  uint32_t hero_active = 0;
  int32_t hero_x = 0, hero_y = 0, hero_slot_x = 0, hero_slot_y = 0;
  uint32_t walker_active = 0, walker_move_type = 0, walker_set = 0;
  int32_t walker_x = 0;
  std::vector<uint32_t> music;
  SpriteSeen hero;
  bool operator==(const PlaceSeen&) const = default;
};
PlaceSeen place_seen;

// The second place chosen on the map, loaded with its area data and played to its first frame:
// the hero set up at the place's entry, the walker from the room's enemy data, the room's
// music; the run ends where the first frame's tools are updated.
kit::Outcome to_the_first_frame() {
  place_seen = PlaceSeen{};
  kit::spy(load_playfield_start).args(2);
  kit::spy(start_music_start).args(1);
  const kit::Outcome o = run_game_until(update_tools_start);
  PlaceSeen& p = place_seen;
  for (const kit::Call& c : kit::calls_to(load_playfield_start)) p.load_args = c.args;
  for (const kit::Call& c : kit::calls_to(start_music_start)) p.music.push_back(c.args[0]);
  const disc::Room& room = disc::kRooms[disc::kPlaces[1].room];
  p.map_loaded = true;
  const std::vector<uint8_t> map = disc::map_bytes(room.map);
  for (uint32_t y = 0; y < 60; ++y)
    for (uint32_t x = 0; x < 96; ++x) {
      const uint32_t b = read8(collision_map.get() + y * 96 + x), want = map[y * 96 + x];
      if (b != want && !(slot_active.at(0).get() && b != 0 && want == 0 && y < uint32_t(room.floor_row)))
        p.map_loaded = false;
    }
  p.palette_loaded = current_palette.at(0).get() == 0x11 && current_palette.at(383).get() == uint8_t(0x11 + 3 * 383);
  p.set_number = image_set_index.at(0).get(image_set_entry::set_number);
  p.set_block = image_set_index.at(0).get(image_set_entry::block);
  p.hero_active = slot_active.at(0).get();
  p.hero_x = hero_position_record.at(0).get(position_record::x);
  p.hero_y = hero_position_record.at(0).get(position_record::y);
  p.hero_slot_x = slot_x.at(0).get();
  p.hero_slot_y = slot_y.at(0).get();
  p.walker_active = slot_active.at(1).get();
  p.walker_move_type = Record{sprite_records.at(1).get()}.get(sprite_record::move_type);
  p.walker_set = slot_set_number.at(1).get();
  p.walker_x = Record{position_records.at(1).get()}.get(position_record::x);
  p.hero = hero_in_field(disc::field_now());
  return o;
}

void expect_first_frame(const PlaceSeen& p) {
  EXPECT_EQ(p.load_args, (std::vector<uint32_t>{disc::kPlaces[1].room, 1})) << "the room, with its area data";
  EXPECT_TRUE(p.map_loaded) << "the room's collision map";
  EXPECT_TRUE(p.palette_loaded) << "the room's palette";
  EXPECT_EQ(p.set_number, disc::kWalkerSet);
  EXPECT_NE(p.set_block, 0u);
  // The hero at the place's entry (the main routine enters it one row lower).
  EXPECT_EQ(p.hero_active, 1u);
  EXPECT_EQ(p.hero_x, disc::kHeroX);
  EXPECT_EQ(p.hero_y, disc::kHeroY + 1);
  // The walker from the room's enemy data, in slot 1 with the image set's first entry.
  EXPECT_EQ(p.walker_active, 1u);
  EXPECT_EQ(p.walker_move_type, 1u);
  EXPECT_EQ(p.walker_set, 1u);
  EXPECT_EQ(p.walker_x, disc::kRooms[1].walker_x);
  EXPECT_EQ(p.music, std::vector<uint32_t>{disc::kPlaces[1].room});
  // The field shows the hero's image over the playfield picture where its slot stands.
  ASSERT_TRUE(p.hero.found);
  EXPECT_NE(p.hero.colour, p.hero.picture);
  EXPECT_EQ(p.hero.rows, 36) << "the image's 36 rows of body";
  EXPECT_EQ(p.hero.left, 4 * p.hero_slot_x + (72 - p.hero.width) / 2);
  EXPECT_EQ(p.hero.top, 4 * p.hero_slot_y + 20 + kHeadLines) << "the image's first row of body, under the head lines";
}

TEST_F(WholeGame, APlaceToItsFirstFrame) {
  const kit::Outcome o = to_the_first_frame();
  expect_whole(o, update_tools_start);
  expect_first_frame(place_seen);
}

// The pictures of the place's area blocks (the projectiles' images, a removal's flash) are
// 68000 routines the game runs by address: each, called as the game calls it, puts its box in
// the middle of its 32 x 32 area, at the edges of the positions it is given too, and keeps
// the registers a routine must keep.
TEST_F(WholeGame, TheAreaPicturesDrawWhereTheyAreCalled) {
  expect_whole(to_the_first_frame(), update_tools_start);
  const uint32_t pages = plane_a_memory.get(), page = pages + 32, lines = line_offset_table.get();
  auto boxes = [pages] {
    uint32_t n = 0;
    for (uint32_t a = pages; a < pages + 240 * 416; ++a) n += read8(a) == disc::kProjectileColour;
    return n;
  };
  struct Case {
    uint32_t image;
    int32_t x, y;
  };
  for (const Case c : {Case{0, -32, 0}, Case{23, 380, 204}, Case{24, 100, 50}, Case{47, 200, 120}}) {
    SCOPED_TRACE(c.image);
    const uint32_t before = boxes();
    kit::call(projectile_images.at(c.image).get(), {uint32_t(c.x), uint32_t(c.y), page, lines});
    EXPECT_EQ(boxes(), before + 16) << "a 4 x 4 box and nothing else";
    for (int32_t r = 0; r < 4; ++r)
      for (int32_t k = 0; k < 4; ++k)
        EXPECT_EQ(read8(page + read32(lines + 4 * uint32_t(c.y + 14 + r)) + uint32_t(c.x + 14 + k)),
                  disc::kProjectileColour);
  }
}

TEST_F(WholeGame, APlaceToItsFirstFrameReplay) {
  std::vector<PlaceSeen> runs;
  kit::replay(
      [&runs] {
        expect_whole(to_the_first_frame(), update_tools_start);
        runs.push_back(place_seen);
      },
      20000);
  ASSERT_EQ(runs.size(), 2u);
  expect_first_frame(runs[1]);
  EXPECT_TRUE(runs[0] == runs[1]);
}

// ---- explore
// The hero as the player sees it.
int32_t hero_x() { return hero_position_record.at(0).get(position_record::x); }
int32_t hero_y() { return hero_position_record.at(0).get(position_record::y); }
uint32_t hero_flag(Field<1, false> f) { return hero_sprite_record.at(0).get(f); }
bool hero_airborne() {
  return hero_flag(sprite_record::jumping_up) || hero_flag(sprite_record::jumping_down) ||
         hero_flag(sprite_record::climb_a) || hero_flag(sprite_record::climb_b);
}

// The player on room 1's playfield: walks right to the ledge and jumps onto it, walks to the
// column and climbs it, walks on the higher floor to the exit.
enum class Stage { arrive, to_jump, jump, to_column, climb, to_subscreen, crouch, open_subscreen, in_subscreen, stand_up, to_exit, done };
struct Route {
  Stage stage = Stage::arrive;
  bool seen = false;  // the current stage's motion was seen to begin
  std::vector<std::pair<Stage, int64_t>> log;  // each stage and the field it began in
};
Route route;

void next_stage(Stage s) {
  route.stage = s;
  route.seen = false;
  route.log.push_back({s, kit::fields()});
}

void stick_right(PointerInput& in) { in.dx = 4; }

void place_input(PointerInput& in, int64_t) {
  if (!slot_active.at(0).get()) return;
  switch (route.stage) {
    case Stage::arrive:  // the hero drops onto the floor at the entry
      if (hero_y() == disc::kRooms[1].floor_row && !hero_airborne()) next_stage(Stage::to_jump);
      break;
    case Stage::to_jump:
      if (hero_x() < disc::kLedge.left - 6) stick_right(in);
      else next_stage(Stage::jump);
      break;
    case Stage::jump:  // up and right until the jump begins, then hands off until it lands
      if (!route.seen) {
        in.dx = 4;
        in.dy = -6;
        route.seen = hero_flag(sprite_record::jumping_up) != 0;
      } else if (!hero_airborne()) {
        next_stage(Stage::to_column);
      }
      break;
    case Stage::to_column:
      if (hero_x() < disc::kColumn.x) stick_right(in);
      else next_stage(Stage::climb);
      break;
    case Stage::climb:  // up until the climb has begun and ended at the top
      if (!route.seen || hero_airborne()) {
        in.dy = -4;
        route.seen = route.seen || hero_flag(sprite_record::climb_a) != 0;
      } else {
        next_stage(Stage::to_subscreen);
      }
      break;
    case Stage::to_subscreen:
      if (hero_x() < disc::kColumn.x + 6) stick_right(in);
      else next_stage(Stage::crouch);
      break;
    case Stage::crouch:  // down until the hero crouches
      if (!hero_flag(sprite_record::crouching)) in.dy = 4;
      else next_stage(Stage::open_subscreen);
      break;
    case Stage::open_subscreen:  // button 2 until the subscreen opens (the watch moves the stage on)
      in.button2 = 1;
      break;
    case Stage::in_subscreen:  // a moment to look, then button 1 closes it
      in.button1 = impatient(kit::fields() - route.log.back().second);
      break;
    case Stage::stand_up:
      if (hero_flag(sprite_record::crouching)) in.dy = -4;
      else next_stage(Stage::to_exit);
      break;
    case Stage::to_exit:
      stick_right(in);
      break;
    case Stage::done:
      break;
  }
}

TEST_F(WholeGame, Explore) {
  route = Route{};
  const kit::Outcome o = run_game_until(os9_exit_start, [] {
    player.on_place = place_input;
    player.watch = [] {
      kit::spy(playfield_start).args(10);
      kit::spy(call_subscreen_start).args(3).copies([](const kit::Call&) {
        next_stage(Stage::in_subscreen);
        return none();
      });
      kit::spy(reinit_lct_A_start).copies([](const kit::Call&) {
        if (route.stage == Stage::in_subscreen) next_stage(Stage::stand_up);
        return none();
      });
      disc::after_each_field([] {
        if (player.phase != Phase::place || !slot_active.at(0).get()) return;
        static int32_t lx = -1, ly = -1;
        const int32_t x = hero_x(), y = hero_y();
        if (x != lx || y != ly)
          std::printf("field %lld stage %d hero %d,%d  jup %u jdn %u climb %u crouch %u\n", (long long)kit::fields(),
                      int(route.stage), x, y, hero_flag(sprite_record::jumping_up),
                      hero_flag(sprite_record::jumping_down), hero_flag(sprite_record::climb_a),
                      hero_flag(sprite_record::crouching));
        lx = x;
        ly = y;
      });
    };
  });
  for (const kit::Call& c : kit::calls_to(playfield_start)) std::printf("playfield -> %d\n", int32_t(c.d0));
  for (auto [st, f] : route.log) std::printf("stage %d from field %lld\n", int(st), (long long)f);
  std::printf("subscreen calls %d selected %u tools %u %u %u\n", kit::call_count(call_subscreen_start), selected_item.get(),
              tool_list.at(0).get(), tool_list.at(1).get(), tool_list.at(2).get());
  std::printf("ended %d in %s\n", o.ended, kit::routine_name(o.ended_in).c_str());
}

// ---- scenario 4: a save in the menu, the quit, and a load on a fresh machine --------------------

// What a saved game holds, and what the game shows of it.
struct GameState {
  std::vector<uint8_t> save_data;  // save_data_area as it stood
  std::vector<uint32_t> items, experiences;
  uint32_t hearts = 0;
  bool operator==(const GameState&) const = default;
};
GameState game_state() {
  GameState g;
  for (uint32_t k = 0; k < save_data_area.size; ++k) g.save_data.push_back(uint8_t(read8(save_data_area.address() + k)));
  for (uint32_t k = 0; k < item_quantities.count; ++k) g.items.push_back(item_quantities.at(k).get());
  for (uint32_t k = 0; k < experiences.count; ++k) g.experiences.push_back(experiences.at(k).get());
  g.hearts = life_hearts.get();
  return g;
}
GameState saved, loaded;

// The NVRAM files the game wrote (the device description aside), by name, and put back.
using Files = std::map<std::string, std::string>;
Files nvram_files() {
  Files out;
  const std::filesystem::path folder = std::filesystem::path(nvram_host_path("csd")).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("nvr_", 0) != 0 || name == "nvr_csd") continue;
    std::ifstream in(e.path(), std::ios::binary);
    out[name.substr(4)] = std::string(std::istreambuf_iterator<char>(in), {});
  }
  return out;
}
void put_nvram_files(const Files& files) {
  for (const auto& [name, bytes] : files) {
    std::ofstream out(nvram_host_path(name), std::ios::binary);
    out << bytes;
  }
}
Files nvram_after_save;

// A new game to the map, the menu opened there with button 2: the save page, slot 1, then quit
// (the quit confirmation, as a save was made); the run ends as quit_game leaves the process.
kit::Outcome save_and_quit() {
  player = Player{};
  kit::spy(save_game_to_NVR_start).args(1);
  kit::spy(quit_game_start).args(1).copies([](const kit::Call&) {
    saved = game_state();
    return none();
  });
  kit::spy(os9_exit_start).args(1);
  const kit::Outcome o = run_game_until(os9_exit_start, [] {
    player.map_menu = true;
    player.menu_plan = {{{0, 0}}, {{0, 2}, {2, 0}, {0, 4}, {5, 0}}};
  });
  nvram_after_save = nvram_files();
  return o;
}

// A fresh machine over the same NVRAM files: the title menu's load page, slot 1, then the map.
kit::Outcome load_on_a_fresh_machine() {
  put_nvram_files(nvram_after_save);
  kit::spy(load_game_from_NVR_start).args(1);
  const kit::Outcome o = run_game_until(scroll_world_start, [] {
    player.menu_plan = {{{0, 1}, {1, 0}}};
  });
  loaded = game_state();
  return o;
}

void expect_saved_then_loaded() {
  // The save went into slot 1 and the game ended through quit_game with status 0.
  ASSERT_EQ(kit::call_count(save_game_to_NVR_start), 0) << "a fresh machine's log";
  ASSERT_EQ(nvram_after_save.size(), 1u);
  EXPECT_EQ(nvram_after_save.begin()->first, "vsksv1nvri") << "slot 1's file";
  EXPECT_FALSE(saved.save_data.empty());
  // The loaded game is the saved one, field by field: the new game's counts, which a machine
  // that loads without starting a game never had.
  EXPECT_EQ(saved.items[21], disc::kStartingRubies);
  EXPECT_EQ(loaded.items, saved.items);
  EXPECT_EQ(loaded.experiences, saved.experiences);
  EXPECT_EQ(loaded.hearts, saved.hearts);
  EXPECT_EQ(loaded.save_data, saved.save_data);
}

TEST_F(WholeGame, SaveQuitAndLoad) {
  const kit::Outcome end = save_and_quit();
  expect_whole(end, os9_exit_start);
  ASSERT_EQ(end.end_args.size(), 1u);
  EXPECT_EQ(end.end_args[0], 0u) << "exit status";
  ASSERT_EQ(kit::call_count(save_game_to_NVR_start), 1);
  EXPECT_EQ(kit::calls_to(save_game_to_NVR_start)[0].args[0], 1u);
  EXPECT_EQ(kit::calls_to(save_game_to_NVR_start)[0].d0, 0u);
  EXPECT_EQ(kit::calls_to(quit_game_start)[0].args[0], 0u);
  kit::finish();
  kit::reset();
  expect_whole(load_on_a_fresh_machine(), scroll_world_start);
  ASSERT_EQ(kit::call_count(load_game_from_NVR_start), 1);
  EXPECT_EQ(kit::calls_to(load_game_from_NVR_start)[0].args[0], 1u);
  EXPECT_EQ(kit::calls_to(load_game_from_NVR_start)[0].d0, 0u);
  expect_saved_then_loaded();
}

TEST_F(WholeGame, SaveAndQuitReplay) {
  std::vector<GameState> saves;
  kit::replay(
      [&saves] {
        expect_whole(save_and_quit(), os9_exit_start);
        saves.push_back(saved);
      },
      20000);
  ASSERT_EQ(saves.size(), 2u);
  EXPECT_TRUE(saves[0] == saves[1]);
}

TEST_F(WholeGame, LoadReplay) {
  expect_whole(save_and_quit(), os9_exit_start);
  const GameState saved_straight = saved;
  std::vector<GameState> loads;
  kit::replay(
      [&loads] {
        expect_whole(load_on_a_fresh_machine(), scroll_world_start);
        loads.push_back(loaded);
      },
      20000);
  ASSERT_EQ(loads.size(), 2u);
  EXPECT_TRUE(loads[0] == loads[1]);
  EXPECT_TRUE(loads[1] == saved_straight);
}

// ---- reach --------------------------------------------------------------------------------------

// The routines of the game that no scenario entered, printed for the reader (not a count to
// keep): each is either reached by a small addition to the scenarios' data or left for a reason.
TEST_F(WholeGame, ReachOfTheScenarios) {
  reach = Reach{};
  reach.on = true;
  for (auto scenario : {start_to_first_place, to_the_first_frame, save_and_quit, load_on_a_fresh_machine}) {
    kit::finish();
    kit::reset();
    kit::set_mode(kit::Mode::yields, 2000);
    scenario();
    unwatch_reach();
  }
  reach.on = false;
  std::string missed;
  int count = 0;
  for (const RoutineName& r : kRoutines)
    if (!reach.entered.count(r.start)) {
      char line[96];
      std::snprintf(line, sizeof line, "  %s 0x%06X%s\n", r.name, r.start,
                    slot_at(r.start) ? "" : " (not built)");
      missed += line;
      ++count;
    }
  std::printf("routines no scenario entered (%d of %zu):\n%s", count, std::size(kRoutines), missed.c_str());
  EXPECT_FALSE(reach.entered.empty());
}

}  // namespace
