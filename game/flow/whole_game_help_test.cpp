// The whole game on the scenario disc: the help demonstration and the market demo.
//
// The help, chosen in the menu of a new game, plays its opening scene; on the map the script
// brings the pointer to its start position, walks it to place 0's hotspot and presses there; in
// the place it drives the hero, and at its end the player's items and selected item are back. A
// press in the place breaks it off: the map then reads the stop mark, ends the help and opens
// the menu. The idle title menu starts the market demo, whose recorded input takes the menu to
// the help; a press on the map ends that help. A press in the demo's sequence, or in its menu,
// ends the demo, and the player starts a new game. Each runs straight and with yields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_help.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameHelp = kit::Test;

// A new game's item counts, the module's initial quantities.
std::vector<uint32_t> new_game_items(size_t count) {
  std::vector<uint32_t> items;
  for (uint32_t n = 0; n < count; ++n) items.push_back(disc::new_game_count(n));
  return items;
}

// The words the help keeps, in the order of help_saved_items: items 0, 22, 8, 21, 25, 7 (at
// +10), 24 (at +12), then selected_item.
constexpr uint32_t kKeptItems[] = {0, 22, 8, 21, 25, 7, 24};
std::vector<uint32_t> kept_words() {
  std::vector<uint32_t> w;
  for (uint32_t n : kKeptItems) w.push_back(item_quantities.at(n).get());
  w.push_back(selected_item.get());
  return w;
}
std::vector<uint32_t> saved_words() {
  std::vector<uint32_t> w;
  for (uint32_t k = 0; k < 8; ++k) w.push_back(read16(help_saved_items.address() + 2 * k));
  w.back() &= 0xFF;  // selected_item, sign-extended
  return w;
}

// A pass of the map's help as the map acts on it: the pointer, its buttons, the script's place
// (from its first byte) and the map's position under the cursor (cursor plus scroll).
struct MapStep {
  int32_t x = 0, y = 0;
  uint32_t buttons = 0, script = 0;
  int32_t map_x = 0, map_y = 0;
  bool operator==(const MapStep&) const = default;
};
inline void PrintTo(const MapStep& s, std::ostream* os) {
  *os << "(" << s.x << ", " << s.y << ") buttons " << s.buttons << " at " << s.script;
}
// A frame of the place's help: the stick and buttons it gave, the script's place, the hero's
// column and facing, and its sword.
struct PlaceStep {
  int32_t direction = 0;
  uint32_t buttons = 0, script = 0;
  int32_t hero_x = 0, facing = 0;
  uint32_t sword = 0;
  bool operator==(const PlaceStep&) const = default;
};

struct HelpSeen {
  std::vector<uint32_t> before, saved, after;  // the kept words
  std::vector<MapStep> map;
  std::vector<PlaceStep> place;
  std::vector<uint32_t> voices;
  uint32_t help_active = 1, market_demo = 1, help_ended = 0, stop_read = 0;
  uint32_t chosen = 0xFFFFFFFFu, playfield_result = 0;
  uint32_t title_passes = 0, demo_read = 0, option_at_start = 0, demo_at_start = 0;
  uint32_t sequences = 0, request = 0;
  std::vector<uint32_t> items;
  int menus = 0;
  bool operator==(const HelpSeen&) const = default;
};
HelpSeen help;

enum class Last { none, map_step, place_step };
Last last = Last::none;

int32_t hero_x() { return hero_position_record.at(0).get(position_record::x); }
int32_t hero_facing() { return int32_t(hero_sprite_record.at(0).get(sprite_record::facing)); }
uint32_t script_at() { return help_script.get() - help_input_stream.address(); }

// The spies every run sets: the kept words as the help starts, each step of recorded input as
// the map or the place acts on it (the dimmer is the next call both make), the title menu's
// passes, the voice-overs and the place's result.
void watch_help() {
  // The help starts: the hearts filled, then the words kept; its opening scene plays, which the
  // player sits through.
  kit::spy(set_life_hearts_start).copies([](const kit::Call&) {
    if (help_active.get() == 0) return none();
    help.before = kept_words();
    help.option_at_start = mmenu_option.get();
    help.demo_at_start = market_demo.get();
    return none();
  });
  kit::spy(play_animation_start).args(1).copies([](const kit::Call& c) {
    if (c.args[0] == disc::kHelpOpeningScene) enter(Phase::sequence);
    return none();
  });
  kit::spy(get_help_instruction_start).copies([](const kit::Call&) {
    last = Last::map_step;
    return none();
  });
  kit::spy(check_stick_start).copies([](const kit::Call&) {
    if (player.menus == 1 && market_demo.get() == 0) ++help.title_passes;
    if (help_active.get() != 0 && player.phase == Phase::place) last = Last::place_step;
    return none();
  });
  kit::spy(screen_dimmer_start).copies([](const kit::Call&) {
    if (last == Last::map_step)
      help.map.push_back({int32_t(input_x.get()), int32_t(input_y.get()), input_buttons.get(), script_at(),
                          int32_t(world_cursor_x.get() + world_scroll_x.get()),
                          int32_t(world_cursor_y.get() + world_scroll_y.get())});
    if (last == Last::place_step)
      help.place.push_back({int32_t(stick_record.at(0).get(stick_record_fields::direction)), input_buttons.get(),
                            script_at(), hero_x(), hero_facing(), item_quantities.at(25).get()});
    last = Last::none;
    return none();
  });
  kit::spy(start_voice_over_start).args(1);
  kit::spy(playfield_start);
}

void after_help() {
  help.saved = saved_words();
  help.after = kept_words();
  help.help_active = help_active.get();
  help.market_demo = market_demo.get();
  help.help_ended = help_ended.get();
  help.chosen = seen.place;
  for (const kit::Call& c : kit::calls_to(start_voice_over_start)) help.voices.push_back(c.args[0]);
  const std::vector<kit::Call> plays = kit::calls_to(playfield_start);
  if (!plays.empty()) help.playfield_result = plays.back().d0;
  // The map's first pass after the place read the stop mark (the script's end): the pointer
  // stands just after it.
  help.stop_read = help_script.get() == help_stream_stop.address() + 1;
  help.menus = kit::call_count(mmenu_init_start);
  help.demo_read = mkt_demo_pos.get() - demo_input_stream.address();
  help.sequences = uint32_t(kit::call_count(play_background_animation_start));
  help.request = mmenu_request.get();
  for (uint32_t n = 0; n < item_quantities.count; ++n) help.items.push_back(item_quantities.at(n).get());
}

// ---- what the script says ---------------------------------------------------------------------

// The map's part, one pass a step: a move of count n lasts max(n, 1) passes, each moving the
// pointer one unit by the direction byte (bit 0 moves y in a move's first pass) and giving its
// buttons; a voice-over step moves nothing. The passes that change nothing are left out.
std::vector<MapStep> scripted_map_moves() {
  std::vector<MapStep> out;
  for (size_t i = 1; i < disc::kHelpMapPart;) {
    const uint8_t n = disc::kHelpScript[i];
    if (n & 0x80) {
      ++i;
      continue;
    }
    const uint8_t d = disc::kHelpScript[i + 1];
    i += 2;
    for (int p = 0; p < std::max<int>(n, 1); ++p) {
      MapStep s;
      s.y = d & 8 ? -1 : d & 4 ? 1 : 0;
      if (d & 2) s.x = -1;
      else if ((d & 1) && p == 0) s.y += 1;
      else if (d & 1) s.x = 1;
      s.buttons = d >> 5;
      if (s.x || s.y || s.buttons) out.push_back(s);
    }
  }
  return out;
}

// The map's passes after the start phase as moves: each pass's change of the pointer and its
// buttons, the ones that change nothing left out.
std::vector<MapStep> map_moves(const std::vector<MapStep>& map) {
  std::vector<MapStep> out;
  for (size_t k = 1; k < map.size(); ++k) {
    if (map[k].script == 0) continue;
    const MapStep s{map[k].x - map[k - 1].x, map[k].y - map[k - 1].y, map[k].buttons, 0, 0, 0};
    if (s.x || s.y || s.buttons) out.push_back(s);
  }
  return out;
}

// The place's part, one check_stick a step: a count c and a stream byte give max(c, 1) steps of
// its direction (low five bits) and buttons (top three); an action one step of nothing. The
// end's step is left out: the runs end in it, or before it.
struct StickStep {
  int32_t direction;
  uint32_t buttons;
  bool operator==(const StickStep&) const = default;
};
std::vector<StickStep> scripted_stick() {
  std::vector<StickStep> out;
  for (size_t i = disc::kHelpMapPart; i < std::size(disc::kHelpScript);) {
    const uint8_t b = disc::kHelpScript[i];
    if (b == 0xFF) break;
    if (b & 0x80) {
      out.push_back({0, 0});
      ++i;
      continue;
    }
    const uint8_t s = disc::kHelpScript[i + 1];
    for (int k = 0; k < std::max<int>(b, 1); ++k) out.push_back({s & 0x1F, uint32_t(s >> 5)});
    i += 2;
  }
  return out;
}
std::vector<StickStep> stick_of(const std::vector<PlaceStep>& place) {
  std::vector<StickStep> out;
  for (const PlaceStep& s : place) out.push_back({s.direction, s.buttons});
  return out;
}
// The step of the place's part at script byte `at` (from the script's first byte).
size_t place_step_after(const std::vector<PlaceStep>& place, uint32_t at) {
  for (size_t k = 0; k < place.size(); ++k)
    if (place[k].script == at + 1) return k;
  return place.size();
}

// ---- the help to its end -----------------------------------------------------------------------

// A new game from the title menu; on the map the player opens the menu and chooses the help.
void plan_help() {
  additions.help_and_demo = true;
  player.menu_plan = {{{0, 0}}, {{0, disc::kHelpOption}}};
  player.map_menu = true;
  player.sits_through = true;
  watch_help();
}

// Ends where the script's end starts the place's music again (the place's set-up started it
// first).
kit::Outcome help_to_its_end() {
  help = HelpSeen{};
  last = Last::none;
  const kit::Outcome o = run_game_until(start_music_start, plan_help, 2);
  after_help();
  return o;
}

// The help's opening played, the map's pass over the first byte at the start position, and
// the pointer moved as the map's part of the script says until the press that chose place 0.
void expect_map_part(const HelpSeen& h) {
  auto first = std::find_if(h.map.begin(), h.map.end(), [](const MapStep& s) { return s.script == 1; });
  auto press = std::find_if(h.map.begin(), h.map.end(), [](const MapStep& s) { return s.script == disc::kHelpMapPart; });
  ASSERT_NE(first, h.map.end()) << "the start phase ended";
  ASSERT_NE(press, h.map.end()) << "the map's part was played";
  EXPECT_EQ(first->map_x, disc::kHelpStartX);
  EXPECT_EQ(first->map_y, disc::kHelpStartY);
  for (auto k = h.map.begin(); k != first; ++k) EXPECT_EQ(k->script, 0u);
  EXPECT_EQ(map_moves(std::vector<MapStep>(h.map.begin(), press + 1)), scripted_map_moves());
  EXPECT_EQ(h.chosen, disc::kHelpPlace.number);
  EXPECT_LE(std::abs(press->map_x - disc::kHelpPlace.x), disc::kHotspotHalf);
  EXPECT_LE(std::abs(press->map_y - disc::kHelpPlace.y), disc::kHotspotHalf);
  // The first voice-over as the map opens, the next at the script's voice-over step.
  ASSERT_GE(h.voices.size(), 2u);
  EXPECT_EQ(h.voices[0], disc::kHelpVoices[0]);
  EXPECT_EQ(h.voices[1], disc::kHelpVoices[1]);
}

void expect_help_to_its_end(const HelpSeen& h) {
  expect_map_part(h);
  EXPECT_EQ(h.voices.size(), 2u);
  // In the place: one step a frame, as the script says.
  EXPECT_EQ(stick_of(h.place), scripted_stick());
  // The sword given at the first step, unhurt.
  ASSERT_FALSE(h.place.empty());
  for (const PlaceStep& p : h.place) EXPECT_EQ(p.sword, 1u);
  // Walking left, then turned about on the spot: facing right while it stands, then walking right.
  const size_t left = place_step_after(h.place, disc::kHelpMapPart + 2);
  const size_t turn = place_step_after(h.place, disc::kHelpMapPart + 3);
  const size_t right = place_step_after(h.place, disc::kHelpMapPart + 7);
  ASSERT_LT(right, h.place.size());
  EXPECT_EQ(h.place[turn - 1].facing, 6) << "facing left after the walk left";
  EXPECT_EQ(h.place[turn].facing, 2) << "turned about";
  EXPECT_LT(h.place[turn].hero_x, h.place[left].hero_x) << "walked left";
  for (size_t k = turn; k < right; ++k) EXPECT_EQ(h.place[k].facing, 2);
  for (size_t k = turn + 1; k < right; ++k) EXPECT_EQ(h.place[k].hero_x, h.place[turn].hero_x) << "stood";
  EXPECT_GT(h.place.back().hero_x, h.place[right].hero_x) << "walked right";
  // At the end: the help is off and the words are back.
  EXPECT_EQ(h.help_active, 0u);
  EXPECT_EQ(h.market_demo, 0u);
  EXPECT_EQ(h.saved, h.before) << "kept as the help started";
  EXPECT_EQ(h.after, h.before) << "put back at its end";
}

TEST_F(WholeGameHelp, TheHelpPlaysItsScriptToTheEnd) {
  expect_whole(help_to_its_end(), start_music_start);
  expect_help_to_its_end(help);
}

TEST_F(WholeGameHelp, TheHelpPlaysItsScriptToTheEndReplay) {
  expect_same_replayed<HelpSeen>(help_to_its_end, start_music_start, help, expect_help_to_its_end);
}

// ---- a press in the place --------------------------------------------------------------------

// The player's press, after the place's fourth frame of recorded input: button 1 for longer
// than a frame (the help reads the buttons once a frame).
constexpr size_t kPressStep = 4;
int64_t pressed_at = -1;
PointerInput press_in_the_place(int64_t field, int64_t) {
  PointerInput in{};
  if (pressed_at < 0 && help.place.size() == kPressStep) pressed_at = field;
  in.button1 = pressed_at >= 0 && field - pressed_at < 6;
  return in;
}

// Ends as the menu opens again after the help.
kit::Outcome help_broken_off() {
  help = HelpSeen{};
  last = Last::none;
  pressed_at = -1;
  const kit::Outcome o = run_game_until(mmenu_init_start, [] {
    plan_help();
    player.in_place = press_in_the_place;
  }, 3);
  after_help();
  return o;
}

void expect_help_broken_off(const HelpSeen& h) {
  expect_map_part(h);
  // The place's steps as scripted up to the press; the press's step gives nothing, and the
  // place ends (-1: back to the map).
  const std::vector<StickStep> scripted = scripted_stick();
  std::vector<StickStep> expected(scripted.begin(), scripted.begin() + kPressStep);
  expected.push_back({0, 0});
  EXPECT_EQ(stick_of(h.place), expected);
  EXPECT_EQ(h.place.back().script, uint32_t(help_stream_stop.address() - help_input_stream.address()))
      << "the script's pointer at the stop mark";
  EXPECT_EQ(int32_t(h.playfield_result), -1);
  // The map's first pass read the stop mark and ended the help: the pointer at the centre with
  // button 2, which opened the menu, the help's end noted for it.
  EXPECT_TRUE(h.stop_read);
  ASSERT_FALSE(h.map.empty());
  EXPECT_EQ(h.map.back(), (MapStep{192, 120, 2, uint32_t(help_stream_stop.address() + 1 - help_input_stream.address()),
                                   h.map.back().map_x, h.map.back().map_y}));
  EXPECT_EQ(h.help_ended, 1u);
  EXPECT_EQ(h.help_active, 0u);
  EXPECT_EQ(h.saved, h.before);
  EXPECT_EQ(h.after, h.before);
}

TEST_F(WholeGameHelp, APressInThePlaceEndsTheHelp) {
  expect_whole(help_broken_off(), mmenu_init_start);
  expect_help_broken_off(help);
}

TEST_F(WholeGameHelp, APressInThePlaceEndsTheHelpReplay) {
  expect_same_replayed<HelpSeen>(help_broken_off, mmenu_init_start, help, expect_help_broken_off);
}

// ---- the market demo -----------------------------------------------------------------------------

// The title menu left alone until the market demo starts (the player makes no choice there).
void plan_demo() {
  additions.help_and_demo = true;
  player.menu_plan = {{}, {}};
  watch_help();
}

// The player sits through the demo's sequence and watches the recorded input take the menu to
// the help; on the map it presses button 2, which ends the help. Ends as the menu opens again.
kit::Outcome demo_to_the_help() {
  help = HelpSeen{};
  last = Last::none;
  const kit::Outcome o = run_game_until(mmenu_init_start, [] {
    plan_demo();
    player.sits_through = true;
    player.map_menu = true;
  }, 3);
  after_help();
  return o;
}

// The demo starts on the title menu's 1400th pass, which does not read the stick.
constexpr uint32_t kIdlePasses = 1400;

void expect_demo_to_the_help(const HelpSeen& h) {
  EXPECT_EQ(h.title_passes, kIdlePasses - 1);
  EXPECT_EQ(h.sequences, 1u) << "the demo's sequence, played through";
  // In the menu of the demo a byte of its input a pass, and one for each pause after a step:
  // all of it, to the press on the help option, and the help started in the demo.
  EXPECT_EQ(h.demo_read, std::size(disc::kDemoInput));
  EXPECT_EQ(h.option_at_start, disc::kHelpOption);
  EXPECT_EQ(h.demo_at_start, 1u);
  // On the map: the first voice-over, the pointer brought toward the start position, then the
  // player's press ended the help: the pointer at the centre with button 2, which opens the menu.
  ASSERT_FALSE(h.voices.empty());
  EXPECT_EQ(h.voices[0], disc::kHelpVoices[0]);
  ASSERT_FALSE(h.map.empty());
  EXPECT_EQ(h.map.back().x, 192);
  EXPECT_EQ(h.map.back().y, 120);
  EXPECT_EQ(h.map.back().buttons, 2u);
  EXPECT_EQ(h.help_ended, 1u) << "the menu offers the help again";
  EXPECT_EQ(h.help_active, 0u);
  EXPECT_EQ(h.market_demo, 0u) << "the help's end ends the demo";
  EXPECT_EQ(h.saved, h.before);
  EXPECT_EQ(h.after, h.before);
}

TEST_F(WholeGameHelp, TheIdleTitleMenuStartsTheMarketDemo) {
  expect_whole(demo_to_the_help(), mmenu_init_start);
  expect_demo_to_the_help(help);
}

TEST_F(WholeGameHelp, TheIdleTitleMenuStartsTheMarketDemoReplay) {
  expect_same_replayed<HelpSeen>(demo_to_the_help, mmenu_init_start, help, expect_demo_to_the_help);
}

// The player presses in the demo's sequence, which ends the demo; the title menu comes back, and
// the player starts a new game from it. Ends on the map.
kit::Outcome demo_broken_off() {
  help = HelpSeen{};
  last = Last::none;
  const kit::Outcome o = run_game_until(scroll_world_start, [] {
    plan_demo();
    player.menu_plan = {{}, {{0, 0}}};
  });
  after_help();
  return o;
}

void expect_demo_broken_off(const HelpSeen& h) {
  EXPECT_EQ(h.title_passes, kIdlePasses - 1);
  EXPECT_EQ(h.demo_read, 0u) << "no byte of the demo's input";
  EXPECT_EQ(h.market_demo, 0u);
  EXPECT_EQ(h.menus, 2) << "the title menu once more";
  EXPECT_EQ(h.sequences, 2u) << "the demo's sequence, then the new game's";
  // A new game: the module's initial item counts, and the menu marked as visited.
  EXPECT_EQ(h.items, new_game_items(h.items.size()));
  EXPECT_EQ(h.request, 1u);
}

TEST_F(WholeGameHelp, APressInTheDemosSequenceEndsTheDemo) {
  expect_whole(demo_broken_off(), scroll_world_start);
  expect_demo_broken_off(help);
}

TEST_F(WholeGameHelp, APressInTheDemosSequenceEndsTheDemoReplay) {
  expect_same_replayed<HelpSeen>(demo_broken_off, scroll_world_start, help, expect_demo_broken_off);
}

// The player sits through the demo's sequence and takes the controls in the demo's menu: its
// press ends the demo there, and the menu is the player's again, who starts a new game. The
// menu opens once more (the demo was started in the visit), and the player goes back to the
// game. Ends on the map.
kit::Outcome demo_menu_taken_over() {
  help = HelpSeen{};
  last = Last::none;
  pressed_at = -1;
  const kit::Outcome o = run_game_until(scroll_world_start, [] {
    plan_demo();
    player.menu_plan = {{}, {{0, 0}}};
    player.sits_through = true;
    // Once the demo has moved the selection: button 1 for half a second (longer than the menu's
    // pause after a step, in which it reads nothing).
    player.in_menu = [](PointerInput& in, int64_t field) {
      if (market_demo.get() == 0) return false;
      if (pressed_at < 0 && mmenu_option.get() >= 1) pressed_at = field;
      in.button1 = pressed_at >= 0 && field - pressed_at < 30;
      return true;
    };
  });
  after_help();
  return o;
}

void expect_demo_menu_taken_over(const HelpSeen& h) {
  EXPECT_EQ(h.title_passes, kIdlePasses - 1);
  // The demo's input read past its first step down, and the press seen before the demo's own
  // (the read that sees it takes no byte): the help never starts.
  EXPECT_GE(h.demo_read, 3u);
  EXPECT_LT(h.demo_read, std::size(disc::kDemoInput));
  EXPECT_TRUE(h.before.empty()) << "no help";
  EXPECT_EQ(h.market_demo, 0u);
  EXPECT_EQ(h.sequences, 2u) << "the demo's sequence, then the new game's";
  EXPECT_EQ(h.menus, 3);
  EXPECT_EQ(h.items, new_game_items(h.items.size()));
  EXPECT_EQ(h.request, 1u);
}

TEST_F(WholeGameHelp, APressInTheDemosMenuEndsTheDemo) {
  expect_whole(demo_menu_taken_over(), scroll_world_start);
  expect_demo_menu_taken_over(help);
}

TEST_F(WholeGameHelp, APressInTheDemosMenuEndsTheDemoReplay) {
  expect_same_replayed<HelpSeen>(demo_menu_taken_over, scroll_world_start, help, expect_demo_menu_taken_over);
}

const Scenario kReached[] = {Scenario([] { help_to_its_end(); }), Scenario([] { help_broken_off(); }),
                             Scenario([] { demo_to_the_help(); }), Scenario([] { demo_broken_off(); }),
                             Scenario([] { demo_menu_taken_over(); })};

}  // namespace
