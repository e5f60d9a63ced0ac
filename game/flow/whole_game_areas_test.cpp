// The whole game on the scenario disc: a tool that opens an area of the world map. In the second
// place the hero thrusts the sword at the tool lying beside the entry; the tool opens its area,
// which a new game has closed, and the playfield is left for the map. The map comes back scrolled
// to the new area, the cursor on its hotspot and the place's label drawn; there the player saves
// the game in the menu and quits. A fresh machine loads the save: the load opens the area again
// without moving the map, and the player walks the pointer to the new hotspot and chooses it,
// which enters its place. Each run goes straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_areas.h"
#include "game/testkit/kit.h"
#include "runtime/media/video_state.h"

namespace {

using namespace whole_game;
using WholeGameAreas = kit::Test;

constexpr uint32_t kMapLine = 704;               // the map picture's bytes a line
constexpr uint32_t kLabelSlotBytes = 2324;       // a label image's slot
constexpr uint32_t kAreaExperience = disc::kAreaTool.id + 129;
constexpr uint32_t kCursorX = 192, kCursorY = 120;  // the screen point a new area is centred on
constexpr uint32_t kStoppedPlay = 0xFFFFFFFFu;      // the playfield left, back to the map
const std::vector<MenuChoice> kSaveThenQuit = {{0, 2}, {2, 0}, {0, 4}, {5, 0}};
const std::vector<MenuChoice> kLoadSlot1 = {{0, 1}, {1, 0}};

std::vector<uint32_t> bytes_at(uint32_t address, uint32_t count) {
  std::vector<uint32_t> b;
  for (uint32_t k = 0; k < count; ++k) b.push_back(read8(address + k));
  return b;
}

Record hotspot() { return world_hotspots.at(disc::kAreaTool.area); }
uint32_t label_place() {
  return plane_b_buffer.get() + hotspot().get(hotspot_record::label_y) * kMapLine + hotspot().get(hotspot_record::label_x);
}
// The label's bytes, line by line, from a picture of `line` bytes a line.
std::vector<uint32_t> label_bytes(uint32_t at, uint32_t line) {
  std::vector<uint32_t> b;
  for (uint32_t y = 0; y < hotspot().get(hotspot_record::label_height); ++y)
    for (uint32_t v : bytes_at(at + y * line, hotspot().get(hotspot_record::label_width))) b.push_back(v);
  return b;
}
std::vector<uint32_t> hotspot_rectangle() {
  const Record h = hotspot();
  return {h.get(hotspot_record::hotspot_x), h.get(hotspot_record::hotspot_y), h.get(hotspot_record::hotspot_width),
          h.get(hotspot_record::hotspot_height)};
}

// ---- the tool taken, the map shown, the game saved --------------------------------------------

struct ToolSeen {
  int64_t play_field = -1;
  uint32_t area_before = 0xFF;  // the area's state as the tool's room began to play
  std::vector<uint32_t> picked, pick_result, new_map;
  bool area_marked = false;
  uint32_t play_result = 0;
  // As the map was set up again: where it starts, and the map under the label.
  bool back_on_map = false;
  uint32_t scroll_x = 0, scroll_y = 0, cursor_x = 0, cursor_y = 0;
  std::vector<uint32_t> under_label;
  std::vector<uint32_t> cursor_shown;  // the pointer's cursor as the map's loop put it
  // A few fields on.
  bool looked = false;
  uint32_t area = 0, hotspot = 0;
  int32_t map_x = 0, map_y = 0;  // the cursor's point on the map
  std::vector<uint32_t> label, label_image, label_saved;
  // The decoded field: the pixels of the label's place on the screen in the label's colour, and
  // those of the ring just around it.
  int shown_label = 0, around_label = 0;
  // The frame pixels of the label's place that the map's graphics cursor covers.
  int label_under_cursor = 0;
  GameState saved;
  bool operator==(const ToolSeen&) const = default;
};
ToolSeen tool;
NvramFiles nvram_after_save;

// Button 1 half a second into the play: the sword's thrust reaches the tool.
PointerInput at_the_tool(int64_t field, int64_t) {
  PointerInput in{};
  in.button1 = tool.play_field >= 0 && field - tool.play_field >= 30 && field - tool.play_field < 34;
  return in;
}

void look_at_the_map() {
  if (!tool.back_on_map || tool.looked || player.phase != Phase::map || kit::fields() - player.since < 5) return;
  tool.looked = true;
  tool.area = area_states.at(disc::kAreaTool.area).get();
  tool.hotspot = current_hotspot.get();
  tool.map_x = int32_t(world_cursor_x.get() + world_scroll_x.get());
  tool.map_y = int32_t(world_cursor_y.get() + world_scroll_y.get());
  tool.label = label_bytes(label_place(), kMapLine);
  const uint32_t slot = label_slot_table.at(disc::kAreaTool.area).get();
  const uint32_t width = hotspot().get(hotspot_record::label_width);
  tool.label_image = label_bytes(map_picture_area.get() + slot * kLabelSlotBytes, width);
  tool.label_saved = label_bytes(label_area.get(), width);
  // The label's place on the screen: its map point less the scroll, two frame pixels a map
  // pixel, below the display's head lines.
  const std::vector<uint32_t> field = disc::field_now();
  const int32_t left = 2 * (int32_t(hotspot().get(hotspot_record::label_x)) - int32_t(world_scroll_x.get()));
  const int32_t top = int32_t(hotspot().get(hotspot_record::label_y)) - int32_t(world_scroll_y.get()) + kHeadLines;
  const int32_t right = left + 2 * int32_t(width), bottom = top + int32_t(hotspot().get(hotspot_record::label_height));
  const uint32_t colour = field[size_t(top) * kFrameWidth + size_t(left)];
  // The cursor over it: its hot spot (0, 0) at twice the cursor's screen point, the origin
  // (0, 16), pattern row i on frame line y + 8 + i, bit j on columns 2 x + 2 j and the next.
  const int32_t cx = 2 * int32_t(world_cursor_x.get()), cy = int32_t(world_cursor_y.get()) + 8;
  for (int32_t i = 0; i < 16; ++i)
    for (int32_t j = 0; j < 16; ++j)
      for (int32_t k = 0; k < 2; ++k) {
        const int32_t x = cx + 2 * j + k, y = cy + i;
        if ((disc::kCursorRows[i] & (0x8000 >> j)) && x >= left && x < right && y >= top && y < bottom)
          ++tool.label_under_cursor;
      }
  for (int32_t y = top - 1; y <= bottom; ++y)
    for (int32_t x = left - 1; x <= right; ++x) {
      const bool inside = x >= left && x < right && y >= top && y < bottom;
      if (field[size_t(y) * kFrameWidth + size_t(x)] == colour) ++(inside ? tool.shown_label : tool.around_label);
    }
}

kit::Outcome take_the_area_tool() {
  tool = ToolSeen{};
  kit::spy(game_main_start).copies([](const kit::Call&) {
    disc::after_each_field(look_at_the_map);
    return none();
  });
  kit::spy(update_tools_start).copies([](const kit::Call& c) {
    if (c.number == 1) {
      tool.play_field = kit::fields();
      tool.area_before = area_states.at(disc::kAreaTool.area).get();
    }
    return none();
  });
  kit::spy(pick_up_perm_tool_start).args(1).copies([](const kit::Call&) {
    player.map_menu = true;  // back on the map, the menu
    return none();
  });
  kit::spy(set_new_map_start).args(4);
  kit::spy(mark_experience_start).args(1);
  kit::spy(playfield_start).args(1);
  kit::spy(gc_set_position_start).args(3);
  kit::spy(back_on_overworld_start).copies([](const kit::Call&) {
    tool.back_on_map = true;
    tool.scroll_x = world_prev_scroll_x.get();
    tool.scroll_y = world_prev_scroll_y.get();
    tool.cursor_x = world_prev_cursor_x.get();
    tool.cursor_y = world_prev_cursor_y.get();
    tool.under_label = label_bytes(label_place(), kMapLine);
    return none();
  });
  kit::spy(quit_game_start).args(1).copies([](const kit::Call&) {
    tool.saved = game_state();
    return none();
  });
  const kit::Outcome o = run_game_until(os9_exit_start, [] {
    additions.area_tool = true;
    player.goal = disc::kPlaces[1];
    player.in_place = at_the_tool;
    player.menu_plan = {{{0, 0}}, kSaveThenQuit};
  });
  for (const kit::Call& c : kit::calls_to(pick_up_perm_tool_start)) {
    tool.picked.push_back(c.args[0]);
    tool.pick_result.push_back(c.d0);
  }
  for (const kit::Call& c : kit::calls_to(set_new_map_start)) tool.new_map.insert(tool.new_map.end(), c.args.begin(), c.args.end());
  for (const kit::Call& c : kit::calls_to(mark_experience_start)) tool.area_marked |= c.args[0] == kAreaExperience;
  if (kit::call_count(playfield_start) > 0) tool.play_result = kit::calls_to(playfield_start)[0].d0;
  // The cursor the map's loop set up after the play: the first placing after it.
  const std::vector<kit::Call> back = kit::calls_to(back_on_overworld_start);
  for (const kit::Call& c : kit::calls_to(gc_set_position_start))
    if (!back.empty() && c.time > back[0].time && tool.cursor_shown.empty()) tool.cursor_shown = {c.args[1], c.args[2]};
  nvram_after_save = nvram_files();
  return o;
}

void expect_area_opened(const ToolSeen& t) {
  // The area was closed when the play began; the first thrust took the tool, whose case opens
  // the area (the map set on its hotspot), marks its experience and leaves the playfield.
  EXPECT_EQ(t.area_before, 0u);
  EXPECT_EQ(t.picked, std::vector<uint32_t>{disc::kAreaTool.id});
  EXPECT_EQ(t.pick_result, std::vector<uint32_t>{0});
  EXPECT_EQ(t.new_map, hotspot_rectangle()) << "the new area's hotspot";
  EXPECT_TRUE(t.area_marked);
  EXPECT_EQ(t.play_result, kStoppedPlay);
  // The map came back centred on the hotspot: its centre at the screen's point (192, 120), the
  // cursor there, as the next visit's start.
  ASSERT_TRUE(t.back_on_map);
  EXPECT_EQ(t.scroll_x, uint32_t(disc::kOpenedPlace.x) - kCursorX);
  EXPECT_EQ(t.scroll_y, uint32_t(disc::kOpenedPlace.y) - kCursorY);
  EXPECT_EQ(t.cursor_x, kCursorX);
  EXPECT_EQ(t.cursor_y, kCursorY);
  EXPECT_EQ(t.cursor_shown, (std::vector<uint32_t>{2 * kCursorX, 2 * kCursorY})) << "the pointer's cursor";
  // There the area is open, its hotspot is under the cursor and its label is drawn into the map,
  // the map's bytes under it saved.
  ASSERT_TRUE(t.looked);
  EXPECT_EQ(t.area, 1u);
  EXPECT_EQ(t.map_x, disc::kOpenedPlace.x);
  EXPECT_EQ(t.map_y, disc::kOpenedPlace.y);
  EXPECT_EQ(t.hotspot, disc::kAreaTool.area);
  EXPECT_EQ(t.label, t.label_image);
  EXPECT_NE(t.label, t.under_label) << "the label shows on the map";
  EXPECT_EQ(t.label_saved, t.under_label);
  // The label, 32 x 8 at the screen point (176, 100), lies on frame lines 122 to 129; the
  // cursor at (192, 120) has its rows from line 128 on, and its first two rows (1 and 2 pixels
  // wide, twice as many frame pixels) cover 6 of the label's.
  EXPECT_EQ(t.label_under_cursor, 6);
  EXPECT_EQ(t.shown_label, 2 * int(t.label.size()) - t.label_under_cursor)
      << "the label where the scrolled map shows it, less what the cursor covers";
  EXPECT_EQ(t.around_label, 0);
  // The game saved after it holds the area's experience.
  ASSERT_FALSE(t.saved.experiences.empty());
  EXPECT_NE(t.saved.experiences[kAreaExperience / 8] & (1u << kAreaExperience % 8), 0u);
}

TEST_F(WholeGameAreas, AToolOpensAnAreaOfTheMap) {
  expect_whole(take_the_area_tool(), os9_exit_start);
  expect_area_opened(tool);
}

TEST_F(WholeGameAreas, AToolOpensAnAreaOfTheMapReplay) {
  expect_same_replayed<ToolSeen>(take_the_area_tool, os9_exit_start, tool, expect_area_opened);
}

// ---- the save loaded, the new place entered ---------------------------------------------------

struct LoadSeen {
  std::vector<uint32_t> opened;
  int new_maps = 0;
  uint32_t area = 0;                   // as the loaded game's map looked for a hotspot
  uint32_t chosen = 0xFFFFFFFFu;       // the place the map gave
  std::vector<uint32_t> load, entry;   // the room loaded, and where the hero enters it
  bool operator==(const LoadSeen&) const = default;
};
LoadSeen load;

kit::Outcome load_and_enter_the_area() {
  load = LoadSeen{};
  put_nvram_files(nvram_after_save);
  kit::spy(open_up_area_start).args(2);
  kit::spy(set_new_map_start).args(4);
  kit::spy(load_playfield_start).args(2);
  kit::spy(playfield_start).args(10);
  kit::spy(check_world_hotspots_start).copies([](const kit::Call& c) {
    if (c.number == 1) load.area = area_states.at(disc::kAreaTool.area).get();
    return none();
  });
  const kit::Outcome o = run_game_until(playfield_start, [] {
    additions.area_tool = true;
    player.goal = disc::kOpenedPlace;
    player.menu_plan = {kLoadSlot1};
  });
  for (const kit::Call& c : kit::calls_to(open_up_area_start)) load.opened.insert(load.opened.end(), c.args.begin(), c.args.end());
  load.new_maps = kit::call_count(set_new_map_start);
  load.chosen = seen.place;
  for (const kit::Call& c : kit::calls_to(load_playfield_start)) load.load = c.args;
  for (const kit::Call& c : kit::calls_to(playfield_start)) load.entry = {c.args[0], c.args[4], c.args[5]};
  return o;
}

void expect_area_entered(const LoadSeen& l) {
  // The load opened the area again from its experience, without showing it.
  EXPECT_EQ(l.opened, (std::vector<uint32_t>{disc::kAreaTool.id, 0}));
  EXPECT_EQ(l.new_maps, 0);
  EXPECT_EQ(l.area, 1u);
  // The pointer reached the new hotspot and the button chose its place, whose record's room was
  // loaded with its area data, the hero at the record's entry.
  EXPECT_EQ(l.chosen, disc::kOpenedPlace.number);
  EXPECT_EQ(l.load, (std::vector<uint32_t>{disc::kOpenedPlace.room, 1}));
  EXPECT_EQ(l.entry, (std::vector<uint32_t>{disc::kOpenedPlace.room, uint32_t(disc::kOpenedEntryX),
                                            uint32_t(disc::kHeroY + 1)}));
}

TEST_F(WholeGameAreas, ALoadedGameOpensTheAreaAgain) {
  expect_whole(take_the_area_tool(), os9_exit_start);
  ASSERT_EQ(nvram_after_save.size(), 1u);
  kit::finish();
  kit::reset();
  expect_whole(load_and_enter_the_area(), playfield_start);
  expect_area_entered(load);
}

TEST_F(WholeGameAreas, ALoadedGameOpensTheAreaAgainReplay) {
  expect_whole(take_the_area_tool(), os9_exit_start);
  kit::finish();
  kit::reset();
  expect_same_replayed<LoadSeen>(load_and_enter_the_area, playfield_start, load, expect_area_entered);
}

const Scenario kReached[] = {Scenario([] { take_the_area_tool(); }), Scenario([] { load_and_enter_the_area(); })};

}  // namespace
