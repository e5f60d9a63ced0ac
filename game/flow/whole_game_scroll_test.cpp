// The whole game on the scenario disc: rooms larger than the screen. In the wide room the hero
// walks right from the entry until the window has reached the picture's right edge and the hero
// the screen's, then back left to the other edges; in the tall room he falls from the entry down
// a shaft to the floor far below, walks to the column and climbs to the higher floor. The window
// follows him step by step, and the field shows the picture from the window's corner on with
// the walker where its playfield position less the window puts it. Each scenario runs straight
// and with yields and must end the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/kit.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/video_state.h"

namespace {

using namespace whole_game;
using WholeGameScroll = kit::Test;

int32_t hero_at(Field<4, true> f) { return hero_position_record.at(0).get(f); }
bool hero_airborne() {
  auto flag = [](Field<1, false> f) { return hero_sprite_record.at(0).get(f) != 0; };
  return flag(sprite_record::jumping_up) || flag(sprite_record::jumping_down) || flag(sprite_record::climb_a) ||
         flag(sprite_record::climb_b);
}
bool hero_climbing() { return hero_sprite_record.at(0).get(sprite_record::climb_a) != 0; }

enum class Stage { arrive, go, back, done };

// One frame as it went on show (taken after its page flip): the window, the hero in screen and
// playfield blocks, the walker's slot, and what the field shows of them.
struct Frame {
  Stage stage = Stage::arrive;
  int32_t pf_x = 0, pf_y = 0, scroll_x = 0, scroll_y = 0;
  int32_t x = 0, y = 0, px = 0, py = 0;
  std::vector<int32_t> markers;  // the marker columns in the field (wide room)
  uint32_t line_mismatches = 0;  // field lines unlike the picture lines from pf_y on (tall room)
  uint32_t line_colours = 0;
  bool walker_inside = false, walker_seen = false;  // its box fully on the screen; found there
  // The tool lying in the room: its slot's playfield and screen places, and whether it is shown.
  bool tool_found = false, tool_shown = false;
  int32_t tool_x = 0, tool_y = 0, tool_screen_x = 0, tool_screen_y = 0;
  // The hero's sword beam in flight (wide room): its playfield place in blocks, whether its
  // picture's box lies wholly on the screen there less the window, and was found there.
  bool beam = false, beam_inside = false, beam_seen = false;
  int32_t beam_x = 0, beam_y = 0;
  uint32_t beam_colour = 0;
  bool operator==(const Frame&) const = default;
};

// A step of the window as the step routine found it on entry.
struct Step {
  int32_t offset = 0, scroll = 0, hero = 0;  // pf_x or pf_y, scroll_x or _y, hero's screen x or y
  bool operator==(const Step&) const = default;
};

struct ScrollSeen {
  std::vector<Frame> frames;
  std::vector<Step> inc, dec;
  int32_t max_x = 0, max_y = 0;
  bool operator==(const ScrollSeen&) const = default;
};
ScrollSeen scroll;

struct Walk {
  Stage stage = Stage::arrive;
  int64_t moved = 0;  // the field the hero's playfield position last changed in
  int32_t px = 0, py = 0;
  bool climbed = false, ending = false;
  bool fired = false;  // the sword beam seen in flight
};
Walk walk;

void next(Stage s) {
  walk.stage = s;
  walk.moved = kit::fields();
}

// The hero stands still for 40 fields: whatever holds him, the stage is over.
bool stuck() {
  const int32_t px = hero_at(position_record::x), py = hero_at(position_record::y);
  if (px != walk.px || py != walk.py) {
    walk.px = px;
    walk.py = py;
    walk.moved = kit::fields();
  }
  return kit::fields() - walk.moved > 40;
}

// ---- the field ----------------------------------------------------------------------------------

uint32_t at(const std::vector<uint32_t>& f, int32_t x, int32_t line) {
  return f[size_t(kHeadLines + line) * kFrameWidth + size_t(2 * x)];
}

// The colours of a display line's pixels other than its most common one, by column.
std::vector<int32_t> odd_columns(const std::vector<uint32_t>& f, int32_t line) {
  std::map<uint32_t, int> count;
  for (int32_t x = 0; x < 384; ++x) ++count[at(f, x, line)];
  uint32_t common = 0;
  int most = 0;
  for (const auto& [c, n] : count)
    if (n > most) {
      most = n;
      common = c;
    }
  std::vector<int32_t> odd;
  for (int32_t x = 0; x < 384; ++x)
    if (at(f, x, line) != common) odd.push_back(x);
  return odd;
}

// Display lines 0 on against picture lines pf_y on, at the screen's first or last pixel: each picture byte one colour and each colour one byte.
void compare_lines(const std::vector<uint32_t>& f, const disc::ScrollRoom& room, Frame& fr) {
  const std::vector<uint8_t> picture = disc::scroll_picture(room);
  const int32_t column = fr.x < 48 ? 383 : 0;  // the screen's side away from the hero
  std::map<uint8_t, uint32_t> colour;
  std::map<uint32_t, uint8_t> byte;
  for (int32_t n = 0; n < kFrameHeight - kHeadLines; ++n) {
    const uint8_t b = picture[size_t(fr.pf_y + n) * size_t(384 * room.width) + size_t(fr.pf_x + column)];
    const uint32_t c = at(f, column, n);
    const auto [i, new_byte] = colour.emplace(b, c);
    const auto [j, new_colour] = byte.emplace(c, b);
    if (i->second != c || j->second != b) ++fr.line_mismatches;
  }
  fr.line_colours = uint32_t(colour.size());
}

// The walker's box where its slot less the window puts it: its 12 x 16 pixels of one colour,
// unlike the picture, with the picture's colour left and right of it.
void find_walker(const std::vector<uint32_t>& f, Frame& fr) {
  if (slot_active.at(1).get() != 1) return;
  const int32_t frame_x = 4 * slot_x.at(1).get() - fr.pf_x, frame_y = 4 * slot_y.at(1).get() - fr.pf_y;
  const int32_t left = frame_x + int32_t(disc::kWalkerLeft), top = frame_y + int32_t(disc::kWalkerTop);
  const int32_t w = int32_t(disc::kWalkerWidth), h = int32_t(disc::kWalkerHeight);
  // Its whole 72 x 56 frame on the screen.
  fr.walker_inside = frame_x >= 0 && frame_x + 72 <= 384 && frame_y >= 0 && frame_y + 56 < kFrameHeight - kHeadLines;
  if (!fr.walker_inside) return;
  const uint32_t c = at(f, left, top), picture = at(f, left - 1, top + h / 2);
  bool box = c != picture;
  for (int32_t y = top; y < top + h; ++y)
    for (int32_t x = left; x < left + w; ++x) box = box && at(f, x, y) == c;
  for (int32_t y = top; y < top + h; ++y) box = box && at(f, left - 1, y) != c && at(f, left + w, y) != c;
  for (int32_t x = left; x < left + w; ++x) box = box && at(f, x, top - 1) != c && at(f, x, top + h) != c;
  fr.walker_seen = box;
}

// The sword beam (projectile type 0) where its playfield place less the window puts it: its
// image's 4 x 4 box of one colour in the middle of its 32 x 32 area, unlike what lies around it.
constexpr uint32_t kBeam = 0, kBeamSword = 24;
void find_beam(const std::vector<uint32_t>& f, Frame& fr) {
  for (uint32_t n = 0; n < projectile_record::count && !fr.beam; ++n) {
    const Record p{projectile_table.get() + projectile_record::size * n};
    if (p.get(projectile_record::type) != kBeam || p.get(projectile_record::state) != projectile_record::state_flying ||
        p.get(projectile_record::visible) == 0)
      continue;
    fr.beam = true;
    fr.beam_x = int32_t(p.get(projectile_record::fine_x)) / 8;
    fr.beam_y = int32_t(p.get(projectile_record::fine_y)) / 8;
  }
  if (!fr.beam) return;
  const int32_t left = 4 * (fr.beam_x - fr.scroll_x) + 14, top = 4 * (fr.beam_y - fr.scroll_y) + 14;
  fr.beam_inside = left >= 1 && left + 4 < 384 && top >= 1 && top + 4 < kFrameHeight - kHeadLines;
  if (!fr.beam_inside) return;
  const uint32_t c = at(f, left, top);
  bool box = true;
  for (int32_t y = top; y < top + 4; ++y)
    for (int32_t x = left; x < left + 4; ++x) box = box && at(f, x, y) == c;
  for (int32_t k = 0; k < 4; ++k)
    box = box && at(f, left - 1, top + k) != c && at(f, left + 4, top + k) != c && at(f, left + k, top - 1) != c &&
          at(f, left + k, top + 4) != c;
  fr.beam_seen = box;
  fr.beam_colour = c;
}

void look(const disc::ScrollRoom& room) {
  if (!slot_active.at(0).get()) return;
  Frame fr;
  fr.stage = walk.stage;
  fr.pf_x = int32_t(pf_x_offset.get());
  fr.pf_y = int32_t(pf_y_offset.get());
  fr.scroll_x = int32_t(scroll_x.get());
  fr.scroll_y = int32_t(scroll_y.get());
  fr.x = hero_at(position_record::screen_x);
  fr.y = hero_at(position_record::screen_y);
  fr.px = hero_at(position_record::x);
  fr.py = hero_at(position_record::y);
  const std::vector<uint32_t> f = disc::field_now();
  if (room.width > 1) fr.markers = odd_columns(f, disc::kMarkerTop + disc::kMarkerLines / 2);
  compare_lines(f, room, fr);
  find_walker(f, fr);
  if (room.width > 1) find_beam(f, fr);
  walk.fired = walk.fired || fr.beam;
  const disc::LyingTool& tool = room.width > 1 ? disc::kWideTool : disc::kTallTool;
  for (uint32_t n = 0; n < playfield_tools.count; ++n) {
    const Record t = playfield_tools.at(n);
    if (t.get(tool_slot::id) == tool_slot::free_id || t.get(tool_slot::x) != tool.x || t.get(tool_slot::y) != tool.y)
      continue;
    fr.tool_found = true;
    fr.tool_shown = t.get(tool_slot::shown) != 0;
    fr.tool_x = t.get(tool_slot::x);
    fr.tool_y = t.get(tool_slot::y);
    fr.tool_screen_x = int16_t(t.get(tool_slot::screen_x));
    fr.tool_screen_y = int16_t(t.get(tool_slot::screen_y));
  }
  scroll.frames.push_back(fr);
}

// ---- the runs -----------------------------------------------------------------------------------

PointerInput in_wide_room(int64_t, int64_t) {
  PointerInput in{};
  if (!slot_active.at(0).get()) return in;
  const int32_t x = hero_at(position_record::screen_x), offset = int32_t(pf_x_offset.get());
  switch (walk.stage) {
    case Stage::arrive:
      if (hero_at(position_record::y) == disc::kWideFloor && !hero_airborne()) next(Stage::go);
      break;
    case Stage::go:  // right to the far edges
      if ((offset == int32_t(pf_max_x_offset.get()) && x >= 94) || stuck()) next(Stage::back);
      else in = PointerInput{4, 0, 0, 0};
      break;
    case Stage::back:  // and back to the near ones
      if ((offset == 0 && x <= 1) || stuck()) {
        next(Stage::done);
      } else if (!walk.fired && offset > 64 && offset < int32_t(pf_max_x_offset.get()) - 64) {
        // Halfway, with the window away from its edges: the beam sword and a thrust, until its
        // beam flies; the walk goes on under it, and the window with it.
        item_quantities.at(kBeamSword).set(1);
        in.button1 = kit::fields() % 12 < 4;
      } else {
        in = PointerInput{-4, 0, 0, 0};
      }
      break;
    case Stage::done:
      break;
  }
  return in;
}

PointerInput in_tall_room(int64_t, int64_t) {
  PointerInput in{};
  if (!slot_active.at(0).get()) return in;
  switch (walk.stage) {
    case Stage::arrive:  // the fall
      if (hero_at(position_record::y) == disc::kTallFloor && !hero_airborne()) next(Stage::go);
      break;
    case Stage::go:  // to the column's foot
      if (hero_at(position_record::x) >= disc::kTallColumn.x || stuck()) next(Stage::back);
      else in = PointerInput{4, 0, 0, 0};
      break;
    case Stage::back:  // up until the climb has begun and ended at the top
      walk.climbed = walk.climbed || hero_climbing();
      if ((walk.climbed && !hero_airborne()) || stuck()) next(Stage::done);
      else in = PointerInput{0, -4, 0, 0};
      break;
    case Stage::done:
      break;
  }
  return in;
}

// The step routines are joined to their caller, so the routine-entry seam sees them: the window
// and the hero as each step found them on entry.
void note_step(uint32_t start, uint32_t entry) {
  if (entry != start) return;  // the same step, taken up again after a yield inside it
  const bool across = start == inc_pf_x_start || start == dec_pf_x_start;
  if (!across && start != inc_pf_y_start && start != dec_pf_y_start) return;
  const Step t = across ? Step{int32_t(pf_x_offset.get()), int32_t(scroll_x.get()), hero_at(position_record::screen_x)}
                        : Step{int32_t(pf_y_offset.get()), int32_t(scroll_y.get()), hero_at(position_record::screen_y)};
  (start == inc_pf_x_start || start == inc_pf_y_start ? scroll.inc : scroll.dec).push_back(t);
}

// The room played from the map's choice until its walk is done; the run ends where the next
// frame updates its tools.
kit::Outcome play_room(const disc::ScrollRoom& room) {
  scroll = ScrollSeen{};
  walk = Walk{};
  const kit::Outcome o = run_game_until(
      update_tools_start,
      [&room] {
        player.goal = room.place;
        player.in_place = room.width > 1 ? in_wide_room : in_tall_room;
        routine_entry_watch = note_step;
        // After the page flip of a frame: what it shows; once the walk is done, the end.
        kit::spy(check_projectiles_start).copies([&room](const kit::Call&) {
          if (player.phase != Phase::place) return none();
          look(room);
          if (walk.stage == Stage::done && !walk.ending) {
            walk.ending = true;
            kit::spy(update_tools_start).never_returns(kit::call_count(update_tools_start) + 1);
          }
          return none();
        });
      },
      std::numeric_limits<int>::max());
  routine_entry_watch = nullptr;
  scroll.max_x = int32_t(pf_max_x_offset.get());
  scroll.max_y = int32_t(pf_max_y_offset.get());
  return o;
}

kit::Outcome through_wide_room() { return play_room(disc::wide_room()); }
kit::Outcome through_tall_room() { return play_room(disc::tall_room()); }

// ---- what the rooms show ------------------------------------------------------------------------

// A window's steps from `from` by `by` (4 or -4) up to `to` (not included): the offset at each
// step's entry, the scroll in blocks with it.
std::vector<std::pair<int32_t, int32_t>> steps_from(int32_t from, int32_t to, int32_t by) {
  std::vector<std::pair<int32_t, int32_t>> s;
  for (int32_t o = from; o != to; o += by) s.push_back({o, o / 4});
  return s;
}
std::vector<std::pair<int32_t, int32_t>> offsets(const std::vector<Step>& steps) {
  std::vector<std::pair<int32_t, int32_t>> s;
  for (const Step& t : steps) s.push_back({t.offset, t.scroll});
  return s;
}

// Every frame: the window at whole blocks, the hero's screen place his playfield place less it.
void expect_consistent(const Frame& f) {
  EXPECT_EQ(f.pf_x, 4 * f.scroll_x);
  EXPECT_EQ(f.pf_y, 4 * f.scroll_y);
  EXPECT_EQ(f.x, f.px - f.scroll_x);
  EXPECT_EQ(f.y, f.py - f.scroll_y);
  EXPECT_EQ(f.line_mismatches, 0u) << "display line k shows picture line pf_y + k from pixel pf_x (stage "
                                   << int(f.stage) << ", hero at " << f.x << ", " << f.y << ")";
  if (f.walker_inside) {
    EXPECT_TRUE(f.walker_seen) << "the walker drawn at its slot less the window";
  }
  // The lying tool drawn at its playfield place less the window.
  EXPECT_TRUE(f.tool_found);
  EXPECT_EQ(f.tool_screen_x, f.tool_x - f.scroll_x);
  EXPECT_EQ(f.tool_screen_y, f.tool_y - f.scroll_y);
}

void expect_wide(const ScrollSeen& s) {
  const int32_t max = (disc::wide_room().width - 1) * 384;
  EXPECT_EQ(s.max_x, max);
  EXPECT_EQ(s.max_y, 0);
  // Walking right, the window moved one block a step from the left edge to the right, each
  // step taken with the hero pushed back from past screen x 52; walking back, one block a step
  // to the left edge, the hero pushed back from before 44.
  EXPECT_EQ(offsets(s.inc), steps_from(0, max, 4));
  EXPECT_EQ(offsets(s.dec), steps_from(max, 0, -4));
  for (const Step& t : s.inc) EXPECT_GE(t.hero, 52);
  for (const Step& t : s.dec) EXPECT_LE(t.hero, 44);
  ASSERT_FALSE(s.frames.empty());
  int32_t right_x = 0, left_x = 96, last = 0, walker_seen = 0, marker_frames = 0;
  std::set<int32_t> offsets_seen;
  for (const Frame& f : s.frames) {
    expect_consistent(f);
    EXPECT_EQ(f.pf_y, 0);
    // While the window is between its edges the hero stands in the band it follows him from.
    if (f.pf_x > 0 && f.pf_x < max) {
      EXPECT_GE(f.x, 44);
      EXPECT_LE(f.x, 52);
    }
    // At the edges he is held on the screen.
    EXPECT_GE(f.x, 1);
    EXPECT_LE(f.x, 94);
    if (f.stage == Stage::go) {
      EXPECT_GE(f.pf_x, last) << "the window moves only right while the hero walks right";
      right_x = std::max(right_x, f.x);
    }
    if (f.stage == Stage::back) {
      EXPECT_LE(f.pf_x, last) << "and only left while he walks back";
      left_x = std::min(left_x, f.x);
    }
    last = f.pf_x;
    // The marker column where the window puts it: 4 pixels further left for every step right.
    std::vector<int32_t> want;
    for (int32_t m : disc::kMarkerColumns)
      if (m - f.pf_x >= 0 && m - f.pf_x < 384) want.push_back(m - f.pf_x);
    EXPECT_EQ(f.markers, want) << "at pf_x_offset " << f.pf_x;
    marker_frames += !want.empty();
    offsets_seen.insert(f.pf_x);
    walker_seen += f.walker_seen;
  }
  EXPECT_EQ(right_x, 94) << "the hero walked on to the right edge limit";
  EXPECT_EQ(left_x, 1) << "and back to the left one";
  EXPECT_TRUE(offsets_seen.count(0) && offsets_seen.count(max));
  EXPECT_GT(offsets_seen.size(), 20u) << "the field seen at many windows on the way";
  EXPECT_EQ(marker_frames, int32_t(s.frames.size())) << "a marker in view at every window";
  EXPECT_GT(walker_seen, 0) << "the walker on the far ledge came into view";
  EXPECT_FALSE(s.frames.front().tool_shown) << "the tool beyond the first screen, out of view at first";
  EXPECT_TRUE(std::any_of(s.frames.begin(), s.frames.end(), [](const Frame& f) { return f.tool_shown; }))
      << "and in view once the window came to it";
  EXPECT_EQ(s.frames.back().pf_x, 0);
  // The beam, drawn in every frame it flew wholly on the screen at its playfield place less the
  // window, in its picture's one colour; the window moved on while it flew.
  std::set<int32_t> beam_windows;
  std::set<uint32_t> beam_colours;
  for (const Frame& f : s.frames) {
    if (!f.beam_inside) continue;
    EXPECT_TRUE(f.beam_seen) << "the beam at block " << f.beam_x << ", " << f.beam_y << " less the window "
                             << f.scroll_x << ", " << f.scroll_y;
    beam_windows.insert(f.pf_x);
    beam_colours.insert(f.beam_colour);
  }
  EXPECT_GE(beam_windows.size(), 2u) << "the beam seen at more than one window";
  EXPECT_TRUE(std::all_of(beam_windows.begin(), beam_windows.end(), [](int32_t w) { return w > 0; }));
  EXPECT_EQ(beam_colours.size(), 1u);
}

void expect_tall(const ScrollSeen& s) {
  const int32_t max = (disc::tall_room().height - 1) * 240;
  EXPECT_EQ(s.max_x, 0);
  EXPECT_EQ(s.max_y, max);
  // The fall: four lines a step from the top to the picture's bottom (its last step from
  // 236, under the limit less 3), the hero held at screen y 45 or above.
  EXPECT_EQ(offsets(s.inc), steps_from(0, max, 4));
  for (const Step& t : s.inc) EXPECT_GE(t.hero, 45);
  // The climb: four lines a step back up while the hero is above screen y 22, until the climb's
  // highest row (over the higher floor, before he steps onto it) stood at screen y 22.
  ASSERT_FALSE(s.frames.empty());
  int32_t highest = s.frames.front().py;
  for (const Frame& f : s.frames)
    if (f.stage == Stage::back) highest = std::min(highest, f.py);
  EXPECT_LE(highest, disc::kTallColumn.top);
  const int32_t top = 4 * (highest - 22);
  EXPECT_EQ(offsets(s.dec), steps_from(max, top, -4));
  for (const Step& t : s.dec) EXPECT_LE(t.hero, 22);
  ASSERT_FALSE(s.frames.empty());
  int32_t walker_seen = 0, moved_down = 0;
  for (const Frame& f : s.frames) {
    expect_consistent(f);
    EXPECT_EQ(f.pf_x, 0);
    if (f.pf_y > 0 && f.pf_y < max) {
      EXPECT_GE(f.y, 22);
      EXPECT_LE(f.y, 45);
    }
    EXPECT_LE(f.y, 59);
    if (f.pf_y > 0) {
      ++moved_down;
      EXPECT_GE(f.line_colours, 2u) << "a marker row in view";
    }
    walker_seen += f.walker_seen;
  }
  EXPECT_GT(moved_down, 20);
  EXPECT_GT(walker_seen, 0) << "the walker on the bottom floor came into view";
  EXPECT_FALSE(s.frames.front().tool_shown) << "the tool below the first screen, out of view at first";
  EXPECT_TRUE(std::any_of(s.frames.begin(), s.frames.end(), [](const Frame& f) { return f.tool_shown; }))
      << "and in view once the window came down to it";
  const Frame& end = s.frames.back();
  EXPECT_EQ(end.py, disc::kTallColumn.top) << "on the higher floor";
  EXPECT_EQ(end.pf_y, top);
}

TEST_F(WholeGameScroll, TheWideRoom) {
  expect_whole(through_wide_room(), update_tools_start);
  expect_wide(scroll);
}

TEST_F(WholeGameScroll, TheWideRoomReplay) {
  expect_same_replayed<ScrollSeen>(through_wide_room, update_tools_start, scroll, expect_wide);
}

TEST_F(WholeGameScroll, TheTallRoom) {
  expect_whole(through_tall_room(), update_tools_start);
  expect_tall(scroll);
}

TEST_F(WholeGameScroll, TheTallRoomReplay) {
  expect_same_replayed<ScrollSeen>(through_tall_room, update_tools_start, scroll, expect_tall);
}

const Scenario kReachedWide([] { through_wide_room(); });
const Scenario kReachedTall([] { through_tall_room(); });

}  // namespace
