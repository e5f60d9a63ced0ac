// The whole game on the scenario disc, from game_main on, with the real runtime and every
// routine of the game and the intro: no stand-in anywhere. A player at the host's input reacts
// to what the game shows, as a person would: it leaves the intro alone, presses button 1 now
// and then through the title and the new game's sequence, makes its choices in the menu, and
// walks the pointer on the world map onto a place's hotspot before it presses. The scenarios:
// the start to the first place; that place loaded and played to its first frame; a save in the
// menu, the quit, and the load on a fresh machine. Every scenario runs straight and with
// yields and must end the same way.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "game/flow/whole_game_route.h"
#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_pictures.h"
#include "game/testkit/kit.h"
#include "intro/intro_globals.h"
#include "intro/intro_routines.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace {

using namespace whole_game;
using WholeGame = kit::Test;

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
  const std::vector<uint8_t> map = disc::map_in_play(room);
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

// The walker's images are 68000 routines too: the game drew the walker's image into the first
// page at the slot's place, and each of the images a walker shows, called as the game calls it,
// puts the walker's box and nothing else in its frame, at the edges of the positions too,
// keeping the registers a routine must keep; the erase tables clear just the box's lines. The
// set's last image, the shooters' shot, puts the shot's box and nothing else in its 32 x 32
// area, at the edges of a projectile's positions too.
TEST_F(WholeGame, TheWalkersImagesDrawWhereTheyAreCalled) {
  expect_whole(to_the_first_frame(), update_tools_start);
  const uint32_t pages = plane_a_memory.get(), page = pages + 32, lines = line_offset_table.get();
  auto box_at = [page, lines](int32_t x, int32_t y) {
    for (uint32_t r = 0; r < disc::kWalkerHeight; ++r)
      for (uint32_t k = 0; k < disc::kWalkerWidth; ++k)
        if (read8(page + read32(lines + 4 * (uint32_t(y) + disc::kWalkerTop + r)) + uint32_t(x) + disc::kWalkerLeft + k) !=
            disc::kWalkerColour)
          return false;
    return true;
  };
  auto boxes = [pages] {
    uint32_t n = 0;
    for (uint32_t a = pages; a < pages + 240 * 416; ++a) n += read8(a) == disc::kWalkerColour;
    return n;
  };
  constexpr uint32_t kBox = disc::kWalkerWidth * disc::kWalkerHeight;
  EXPECT_EQ(boxes(), kBox) << "the walker drawn once";
  EXPECT_TRUE(box_at(4 * slot_x.at(1).get() - pf_x_offset.get(), 4 * slot_y.at(1).get() - pf_y_offset.get()));
  struct Case {
    uint32_t image;
    int32_t x, y;
  };
  for (const Case c : {Case{0, -32, 0}, Case{disc::kShooterShotImage - 1, 340, 184}, Case{5, 100, 50}}) {
    SCOPED_TRACE(c.image);
    const uint32_t routine = read32(image_pointer_tables.get() + 96 + 4 * c.image);
    const uint32_t before = boxes();
    kit::call(routine, {uint32_t(c.x), uint32_t(c.y), page, lines});
    EXPECT_EQ(boxes(), before + kBox) << "the box and nothing else";
    EXPECT_TRUE(box_at(c.x, c.y));
    EXPECT_EQ(read8(enemy_list_area.get() + 24 + c.image), disc::kWalkerTop);
    EXPECT_EQ(read8(enemy_list_area2.get() + 24 + c.image), disc::kWalkerHeight - 1);
  }
  auto shots = [pages] {
    uint32_t n = 0;
    for (uint32_t a = pages; a < pages + 240 * 416; ++a) n += read8(a) == disc::kShooterShotColour;
    return n;
  };
  const uint32_t shot = read32(image_pointer_tables.get() + 96 + 4 * disc::kShooterShotImage);
  for (const Case c : {Case{disc::kShooterShotImage, -32, 0}, Case{disc::kShooterShotImage, 380, 204}}) {
    SCOPED_TRACE(c.x);
    const uint32_t before = shots(), walkers = boxes();
    kit::call(shot, {uint32_t(c.x), uint32_t(c.y), page, lines});
    EXPECT_EQ(shots(), before + disc::kShooterShotWidth * disc::kShooterShotHeight) << "the shot's box and nothing else";
    EXPECT_EQ(boxes(), walkers);
    for (uint32_t r = 0; r < disc::kShooterShotHeight; ++r)
      for (uint32_t k = 0; k < disc::kShooterShotWidth; ++k)
        EXPECT_EQ(read8(page + read32(lines + 4 * (uint32_t(c.y) + disc::kShooterShotTop + r)) + uint32_t(c.x) +
                        disc::kShooterShotLeft + k),
                  disc::kShooterShotColour);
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

// ---- scenario 2 from the second frame: the hero's ways through room 1 ---------------------------

// The hero as the player sees it.
int32_t hero_x() { return hero_position_record.at(0).get(position_record::x); }
int32_t hero_y() { return hero_position_record.at(0).get(position_record::y); }
uint32_t hero_flag(Field<1, false> f) { return hero_sprite_record.at(0).get(f); }
bool hero_airborne() {
  return hero_flag(sprite_record::jumping_up) || hero_flag(sprite_record::jumping_down) ||
         hero_flag(sprite_record::climb_a) || hero_flag(sprite_record::climb_b);
}

// What the player means to do next on room 1's playfield. Each stage is left when the player
// sees it done: the hero has dropped onto the floor at the entry; thrust the sword at the
// walker as it came near until it was gone; thrust at what it left until the count changed;
// walked to where a jump reaches the ledge; jumped and landed; walked onto the column's foot;
// climbed to its top; walked on; thrown a bomb and seen it go off; crouched, opened the
// subscreen, chosen and closed it; stood up; walked out by the exit.
enum class Stage {
  arrive, fight, pick_up, to_jump, jump, to_column, climb, to_bomb, bomb,
  crouch, open_subscreen, subscreen, stand_up, to_exit,
};
struct Route {
  Stage stage = Stage::arrive;
  int64_t since = 0;  // the field the stage began in
  bool seen = false;  // the stage's motion was seen to begin
  std::vector<Stage> stages;
};
Route route;

void next_stage(Stage s) {
  route.stage = s;
  route.since = kit::fields();
  route.seen = false;
  route.stages.push_back(s);
}

// The subscreen coming down over the playfield: while its boundary stands at display line k,
// display lines 0 to k - 1 show its picture's last k lines and the lines below show the
// playfield's page; once it is down (k = 232) lines 0-231 show its lines 8-239. Every playfield
// row of the field (from kHeadLines on) is compared with the line it should show, one colour
// for each byte.
struct Covered {
  int32_t boundary = 0;  // k
  uint32_t mismatches = 0, subscreen_rows = 0;
  std::set<uint32_t> bytes;  // the colour bytes the rows show
  bool operator==(const Covered&) const = default;
};
Covered look_at_subscreen(int32_t k, uint32_t subscreen, uint32_t playfield) {
  Covered c;
  c.boundary = k;
  const std::vector<uint32_t> f = disc::field_now();
  std::map<uint32_t, uint32_t> colour_of;
  for (int32_t n = 0; n < kFrameHeight - kHeadLines; ++n) {
    const bool covered = n < k;
    c.subscreen_rows += covered;
    const uint32_t line = covered ? subscreen + 416 * uint32_t(240 - k + n) : playfield + 416 * uint32_t(n);
    for (uint32_t x = 0; x < 384; ++x) {
      const auto [it, added] = colour_of.emplace(read8(line + x), f[size_t(kHeadLines + n) * kFrameWidth + 2 * x]);
      if (!added && it->second != f[size_t(kHeadLines + n) * kFrameWidth + 2 * x]) ++c.mismatches;
    }
  }
  for (const auto& [b, shown] : colour_of) c.bytes.insert(b);
  return c;
}

// A touch of the sword on the walker: its damage after it, and where the sword's run (from the
// hero's weapon point, in playfield blocks) lay against the walker's image and its body mask row
// on the sword's line.
struct Touch {
  uint32_t damage = 0;
  int32_t sword_from = 0, sword_to = 0;  // blocks right of the walker's image's left edge
  uint32_t body_row = 0;                 // the walker's mask row on the sword's line
  bool operator==(const Touch&) const = default;
};

// A frame of the jump: rising (its phase and the direction it follows) or falling (the step
// sideways it is given), and the hero's place as it began.
struct JumpFrame {
  bool up = false;
  int32_t phase = 0, direction = 0, x = 0, y = 0;
  bool operator==(const JumpFrame&) const = default;
};

// What the scenario shows: the hero's places as each stage ends, the breakable block's walls
// before the bomb and after it, the subscreen's choice, the play's end, and three fields.
struct RoomSeen {
  std::vector<Stage> stages;
  std::vector<Touch> touches;
  int32_t walker_hit_points = -1;
  std::vector<JumpFrame> jump;
  int32_t jump_x = 0;  // where it began
  uint32_t drop_kind = 0, rubies_before = 0, rubies_after = 0;
  int32_t landed_x = 0, landed_y = 0;  // where the jump came down
  int32_t top_y = 0;                   // the hero's row on the higher floor
  bool walls_up = false, walls_gone = false;
  uint32_t block_active = 0, bombs_before = 0, bombs_after = 0;
  int bombs_laid = 0;                    // init_bomb's calls
  std::vector<uint32_t> contact_sounds;  // the sounds of the projectiles' contacts with sprites
  uint32_t selected_before = 0, selected_after = 0, second_tool = 0;
  uint32_t subscreen = 0, playfield = 0;  // the picture it was drawn into, the playfield's
  uint32_t exit_code = 0xFFFFFFFFu;
  std::vector<uint32_t> next_load;
  SpriteSeen on_ledge, on_top;
  int32_t ledge_slot_x = 0, ledge_slot_y = 0, top_slot_x = 0, top_slot_y = 0;
  // The subscreen's fields: half way down and down.
  Covered half_down, down;
  // Once it has closed: the bytes behind its page and page 1 that changed (but for the two
  // areas left out below), the entries of line_offset_table that do not hold 416 x y, and the
  // pixels of the playfield's field that differ from the field before it opened.
  uint32_t behind_changed = 0xFFFFFFFFu, offsets_wrong = 0xFFFFFFFFu, field_changed = 0xFFFFFFFFu;
  bool operator==(const RoomSeen&) const = default;
};
RoomSeen room_seen;

// What lies behind the subscreen's page and behind plane A's page 1 (the same when it is page
// 1), as far as an icon put on a page's last line would reach (56 lines), and the field, as
// they were before it opened; compared once it has closed. Left out: line_starts_a, which the
// subscreen's scrolls and reinit_lct_A write, and the real-time records before the line
// tables, which every play refills (the room's music restarts while the subscreen is up).
constexpr uint32_t kPageBytes = 240 * 416, kBehind = 56 * 416, kRealTimeRecords = 514;
struct BeforeSubscreen {
  std::vector<uint32_t> behind;  // addresses, each once
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> field;
  bool closed = false;
};
BeforeSubscreen before_subscreen;

void take_before_subscreen(uint32_t page) {
  BeforeSubscreen& b = before_subscreen;
  b = BeforeSubscreen{};
  std::set<uint32_t> behind;
  for (uint32_t end : {page + kPageBytes, plane_a_buffer1.get() + kPageBytes})
    for (uint32_t a = end; a < end + kBehind; ++a) behind.insert(a);
  b.behind.assign(behind.begin(), behind.end());
  for (uint32_t a : b.behind) b.bytes.push_back(uint8_t(read8(a)));
  b.field = disc::field_now();
}
void look_after_subscreen() {
  const BeforeSubscreen& b = before_subscreen;
  RoomSeen& r = room_seen;
  auto in = [](uint32_t a, uint32_t from, uint32_t size) { return a >= from && a < from + size; };
  r.behind_changed = 0;
  for (size_t k = 0; k < b.behind.size(); ++k)
    r.behind_changed += read8(b.behind[k]) != b.bytes[k] && !in(b.behind[k], line_starts_a.get(), 960) &&
                        !in(b.behind[k], rt_record_area.get(), kRealTimeRecords);
  r.offsets_wrong = 0;
  for (uint32_t y = 0; y < 240; ++y) r.offsets_wrong += read32(line_offset_table.get() + 4 * y) != 416 * y;
  const std::vector<uint32_t> f = disc::field_now();
  r.field_changed = 0;
  for (size_t k = 0; k < f.size(); ++k) r.field_changed += f[k] != b.field[k];
}

// The breakable block's two walls as its set-up stamps them (37 on the left, 86 on the right,
// 14 rows from its row up), or the room's own blocks there.
bool block_walls(bool up) {
  const std::vector<uint8_t> map = up ? disc::map_in_play(disc::kRooms[1]) : disc::map_bytes(disc::kRooms[1].map);
  for (int32_t y = disc::kBreakable.y - 13; y <= disc::kBreakable.y; ++y)
    for (int32_t side : {-2, 2}) {
      const uint32_t at = uint32_t(y * 96 + disc::kBreakable.x + side);
      if (read8(collision_map.get() + at) != map[at]) return false;
    }
  return true;
}

constexpr uint32_t kBombs = 7, kRubies = 21;
int32_t walker_x() { return Record{position_records.at(1).get()}.get(position_record::x); }
// The first small tool lying on the playfield (kinds 1-10 with an id of 100 or more), or -1.
int lying_drop() {
  for (uint32_t n = 0; n < playfield_tools.count; ++n) {
    const Record t = playfield_tools.at(n);
    if (t.get(tool_slot::id) != 255 && t.get(tool_slot::id) >= 100 && t.get(tool_slot::kind) <= 10) return int(n);
  }
  return -1;
}

// The sword's touch as the hero's weapon check makes it, facing right: the weapon point's column
// and length from the hero's masks, the walker's body row on its line from the walker's.
Touch touch_now() {
  Touch t;
  t.damage = damage_counters.at(1).get();
  const int32_t hero_left = slot_x.at(0).get() + int32_t(scroll_x.get());
  const int32_t line = slot_y.at(0).get() + int32_t(scroll_y.get()) + int32_t(disc::kSwordRow);
  t.sword_from = hero_left + int32_t(disc::kSwordColumn) - slot_x.at(1).get();
  t.sword_to = t.sword_from + int32_t(disc::kSwordLength) - 1;
  // The images a walker shows share one mask on the disc: the first stands for the one shown.
  const Record mask{cmap_addresses.at(slot_set_number.at(1).get()).get()};
  t.body_row = mask.get(image_mask_record::body_mask(uint32_t(line - slot_y.at(1).get())));
  return t;
}

PointerInput right() { return PointerInput{4, 0, 0, 0}; }
PointerInput up() { return PointerInput{0, -4, 0, 0}; }
PointerInput down() { return PointerInput{0, 4, 0, 0}; }

PointerInput in_room_1(int64_t field, int64_t) {
  PointerInput in{};
  if (!slot_active.at(0).get()) return in;
  const int64_t t = field - route.since;
  switch (route.stage) {
    case Stage::arrive:
      if (hero_y() == disc::kRooms[1].floor_row && !hero_airborne()) next_stage(Stage::fight);
      break;
    case Stage::fight: {  // the walker comes: the sword, now and then, once it is near
      const int32_t ahead = walker_x() - hero_x();
      if (slot_active.at(1).get() == 0) {
        room_seen.rubies_before = item_quantities.at(kRubies).get();
        next_stage(Stage::pick_up);
      } else if (ahead > 0 && ahead <= 9) {
        in.button1 = t % 12 < 4;
      }
      break;
    }
    case Stage::pick_up: {  // the sword at what the walker left, until it is taken
      const int drop = lying_drop();
      if (drop >= 0) room_seen.drop_kind = playfield_tools.at(uint32_t(drop)).get(tool_slot::kind);
      if (item_quantities.at(kRubies).get() != room_seen.rubies_before) {
        room_seen.rubies_after = item_quantities.at(kRubies).get();
        next_stage(Stage::to_jump);
      } else if (drop >= 0) {
        in.button1 = t % 12 < 4;
      }
      break;
    }
    case Stage::to_jump:  // a jump from six blocks short of the ledge lands on it
      if (hero_x() < disc::kLedge.left - 6) {
        in = right();
      } else {
        room_seen.jump_x = hero_x();
        next_stage(Stage::jump);
      }
      break;
    case Stage::jump:  // up and right until the jump begins, then hands off until it lands
      if (!route.seen) {
        in = PointerInput{4, -6, 0, 0};
        route.seen = hero_flag(sprite_record::jumping_up) != 0;
      } else if (!hero_airborne()) {
        room_seen.landed_x = hero_x();
        room_seen.landed_y = hero_y();
        next_stage(Stage::to_column);
      }
      break;
    case Stage::to_column:
      if (hero_x() < disc::kColumn.x) in = right();
      else next_stage(Stage::climb);
      break;
    case Stage::climb:  // up until the climb has begun and ended at the top
      if (!route.seen || hero_airborne()) {
        in = up();
        route.seen = route.seen || hero_flag(sprite_record::climb_a) != 0;
      } else {
        next_stage(Stage::to_bomb);
      }
      break;
    case Stage::to_bomb:
      if (hero_x() < disc::kColumn.x + 6) {
        in = right();
        break;
      }
      room_seen.top_y = hero_y();
      room_seen.walls_up = block_walls(true);
      room_seen.bombs_before = item_quantities.at(kBombs).get();
      next_stage(Stage::bomb);
      break;
    case Stage::bomb:  // button 2 until a bomb is out, then wait for it to go off
      if (!route.seen) {
        in.button2 = t % 12 < 4;
        route.seen = bomb_active.get() != 0;
      } else if (bomb_active.get() == 0) {
        next_stage(Stage::crouch);
      }
      break;
    case Stage::crouch:
      if (!hero_flag(sprite_record::crouching)) in = down();
      else next_stage(Stage::open_subscreen);
      break;
    case Stage::open_subscreen:  // button 2 until the subscreen opens (a watch moves the stage on)
      in.button2 = 1;
      break;
    case Stage::subscreen:  // once it is down: the highlight down one, then button 1 until it closes
      if (!route.seen) break;
      if (t < 4) in = down();
      in.button1 = t >= 20 && t % 40 < 23;
      break;
    case Stage::stand_up:
      if (hero_flag(sprite_record::crouching)) in = up();
      else next_stage(Stage::to_exit);
      break;
    case Stage::to_exit:
      in = right();
      break;
  }
  return in;
}

// The field as the frame shows it, taken when the page just drawn is on the screen: the hero's
// box and its slot.
void look_at_hero(SpriteSeen& seen, int32_t& slot_x_seen, int32_t& slot_y_seen) {
  seen = hero_in_field(disc::field_now());
  slot_x_seen = int32_t(slot_x.at(0).get());
  slot_y_seen = int32_t(slot_y.at(0).get());
}

// Room 1 from the second frame on: the player's way through it to the exit; the run ends as
// the game loads the room the exit leads to (or at the load numbered `end_load`, with what
// `more` adds to the plan).
kit::Outcome through_room_1(int end_load = 2, const std::function<void()>& more = {}) {
  route = Route{};
  room_seen = RoomSeen{};
  const kit::Outcome o = run_game_until(os9_exit_start, [end_load, &more] {
    player.in_place = in_room_1;
    kit::spy(load_playfield_start).args(2).never_returns(end_load);
    kit::spy(playfield_start).args(10);
    // A touch that hurts the walker starts its scene animation (none here) after the damage.
    kit::spy(start_anim_start).args(3).copies([](const kit::Call& c) {
      if (route.stage == Stage::fight && c.args[1] == 1 && c.args[2] == 99) room_seen.touches.push_back(touch_now());
      return none();
    });
    // The jump, frame by frame.
    kit::spy(jump_up_start).args(1).copies([](const kit::Call&) {
      if (route.stage == Stage::jump)
        room_seen.jump.push_back({true, hero_sprite_record.at(0).get(sprite_record::jump_phase),
                                  stick_record.at(0).get(stick_record_fields::jump_direction), hero_x(), hero_y()});
      return none();
    });
    kit::spy(check_map_while_jump_descent_start).args(1).copies([](const kit::Call& c) {
      if (route.stage == Stage::jump)
        room_seen.jump.push_back({false, hero_sprite_record.at(0).get(sprite_record::jump_phase), int32_t(c.args[0]),
                                  hero_x(), hero_y()});
      return none();
    });
    kit::spy(call_subscreen_start).args(3).copies([](const kit::Call& c) {
      room_seen.subscreen = c.args[0];
      room_seen.playfield = c.args[1];
      room_seen.selected_before = selected_item.get();
      take_before_subscreen(c.args[0]);
      next_stage(Stage::subscreen);
      return none();
    });
    // Closed: back from the subscreen, the playfield's loop asks for the pointer.
    kit::spy(pt_status_start).copies([](const kit::Call&) {
      if (before_subscreen.closed) look_after_subscreen();
      before_subscreen.closed = false;
      return none();
    });
    // Half way down: the step to boundary 120 begins (its level 60) with 112 on the screen.
    kit::spy(attenuation_start).args(1).copies([](const kit::Call& c) {
      RoomSeen& r = room_seen;
      if (route.stage == Stage::subscreen && c.args[0] == 60 && r.half_down.boundary == 0)
        r.half_down = look_at_subscreen(112, r.subscreen, r.playfield);
      return none();
    });
    // It is down once it lets the stick settle.
    kit::spy(debounce_stick_start).copies([](const kit::Call&) {
      RoomSeen& r = room_seen;
      if (route.stage == Stage::subscreen && !route.seen) {
        route.seen = true;
        route.since = kit::fields();
        r.down = look_at_subscreen(232, r.subscreen, r.playfield);
      }
      return none();
    });
    kit::spy(reinit_lct_A_start).copies([](const kit::Call&) {
      if (route.stage == Stage::subscreen) {
        next_stage(Stage::stand_up);
        before_subscreen.closed = true;
      }
      return none();
    });
    // The bomb: laid where it comes down, or gone off where it meets a sprite.
    kit::spy(init_bomb_start).args(2).copies([](const kit::Call&) {
      ++room_seen.bombs_laid;
      return none();
    });
    kit::spy(play_sound_start).args(1).copies([](const kit::Call& c) {
      if (c.return_address >= check_collisions_start && c.return_address < reflect_projectile_start)
        room_seen.contact_sounds.push_back(c.args[0]);
      return none();
    });
    // After the page flip of a frame: the hero's field on the ledge and on the higher floor.
    kit::spy(check_projectiles_start).copies([](const kit::Call&) {
      RoomSeen& r = room_seen;
      if (route.stage == Stage::to_column && !r.on_ledge.found) look_at_hero(r.on_ledge, r.ledge_slot_x, r.ledge_slot_y);
      if (route.stage == Stage::to_exit && !r.on_top.found) look_at_hero(r.on_top, r.top_slot_x, r.top_slot_y);
      return none();
    });
    if (more) more();
  });
  RoomSeen& r = room_seen;
  r.stages = route.stages;
  for (const kit::Call& c : kit::calls_to(playfield_start)) r.exit_code = c.d0;
  for (const kit::Call& c : kit::calls_to(load_playfield_start))
    if (c.number == 2) r.next_load = c.args;
  r.walker_hit_points = Record{enemy_definition_base.get()}.get(enemy_definition::kind_e::hit_points);
  r.selected_after = selected_item.get();
  r.second_tool = tool_list.at(1).get();
  r.block_active = slot_active.at(2).get();
  r.walls_gone = block_walls(false);
  r.bombs_after = item_quantities.at(kBombs).get();
  return o;
}

void expect_hero_at_slot(const SpriteSeen& h, int32_t slot_x_seen, int32_t slot_y_seen) {
  ASSERT_TRUE(h.found);
  EXPECT_NE(h.colour, h.picture) << "the hero's image over the playfield picture";
  EXPECT_EQ(h.rows, 36) << "the image's 36 rows of body";
  EXPECT_EQ(h.left, 4 * slot_x_seen + (72 - h.width) / 2);
  EXPECT_EQ(h.top, 4 * slot_y_seen + 20 + kHeadLines);
}

// Where the jump comes down: each rising frame steps 2 blocks sideways in phases 0 and 1 and 1
// in phases 2 and 3 when its direction leans right (1, 2) or left (6, 7); each falling frame
// steps the one block it is given (the player's hands are off: none). The frames follow each
// other: four rising, then falling until it lands.
int32_t jump_landing_column(const RoomSeen& r) {
  int32_t x = r.jump_x;
  for (size_t k = 0; k < r.jump.size(); ++k) {
    const JumpFrame& f = r.jump[k];
    EXPECT_EQ(f.x, x) << "frame " << k;
    if (f.up) {
      EXPECT_EQ(f.phase, int32_t(k)) << "the rise's phases in turn";
      const int32_t side = f.direction == 1 || f.direction == 2 ? 1 : f.direction == 6 || f.direction == 7 ? -1 : 0;
      x += side * (f.phase < 2 ? 2 : 1);
    } else {
      EXPECT_EQ(f.direction, 0) << "straight down, hands off";
      x += f.direction;
    }
  }
  EXPECT_EQ(std::count_if(r.jump.begin(), r.jump.end(), [](const JumpFrame& f) { return f.up; }), 4);
  EXPECT_EQ(r.jump.front().direction, 1) << "up and right, as the stick was when it began";
  return x;
}

void expect_through_room_1(const RoomSeen& r) {
  EXPECT_EQ(r.stages, (std::vector<Stage>{Stage::fight, Stage::pick_up, Stage::to_jump, Stage::jump, Stage::to_column, Stage::climb, Stage::to_bomb,
                                          Stage::bomb, Stage::crouch, Stage::open_subscreen, Stage::subscreen,
                                          Stage::stand_up, Stage::to_exit}))
      << "every stage done in turn";
  // The walker, removed by the sword as it came near; it left a small tool of kind 2, which the
  // sword's tip took: one ruby more.
  // Each touch of the thrust's sword (one point of damage) until the damage passed the walker's
  // hit points; each with the sword's run over a body cell of the walker's mask on its line
  // (mask columns 0-15 are the blocks 1-16 right of the image's left edge).
  ASSERT_GE(r.walker_hit_points, 0);
  ASSERT_EQ(r.touches.size(), size_t(r.walker_hit_points) + 1);
  for (size_t k = 0; k < r.touches.size(); ++k) {
    const Touch& t = r.touches[k];
    EXPECT_EQ(t.damage, k + 1);
    bool met = false;
    for (int32_t b = std::max(t.sword_from, 1); b <= std::min(t.sword_to, 16); ++b) met = met || (t.body_row >> (16 - b) & 1);
    EXPECT_TRUE(met) << "sword over blocks " << t.sword_from << ".." << t.sword_to << " of the walker's image";
  }
  EXPECT_EQ(r.drop_kind, 2u);
  EXPECT_EQ(r.rubies_before, disc::kStartingRubies);
  EXPECT_EQ(r.rubies_after, disc::kStartingRubies + 1);
  // The jump came down on the ledge; the climb ended on the higher floor.
  EXPECT_EQ(r.landed_y, disc::kLedge.row);
  EXPECT_EQ(r.landed_x, jump_landing_column(r)) << "the jump's sideways steps from where it began";
  EXPECT_GE(r.landed_x, disc::kLedge.left);
  EXPECT_LE(r.landed_x, disc::kLedge.right);
  EXPECT_EQ(r.top_y, disc::kColumn.top);
  // The block's walls stood until the bomb. Thrown at the block, the bomb met the block's body in
  // its flight (before the wall left of it would turn it back) and went off there, never lying:
  // the blast's sound from that contact, the only one of a projectile with a sprite in the run.
  // The blast removed the block, which gave the map its blocks back; one bomb was used.
  EXPECT_EQ(r.bombs_laid, 0);
  EXPECT_EQ(r.contact_sounds, std::vector<uint32_t>{8});
  EXPECT_TRUE(r.walls_up);
  EXPECT_TRUE(r.walls_gone);
  EXPECT_EQ(r.block_active, 0u);
  EXPECT_EQ(r.bombs_before, 3u);
  EXPECT_EQ(r.bombs_after, 2u);
  // Button 2 used the first tool (the bombs); the subscreen's choice, one down, is the list's
  // second tool.
  EXPECT_EQ(r.selected_before, kBombs);
  EXPECT_EQ(r.selected_after, r.second_tool);
  EXPECT_NE(r.second_tool, kBombs);
  // The exit's code came back from the play, and its place record's room is loaded next.
  EXPECT_EQ(r.exit_code, disc::kExit.code);
  EXPECT_EQ(r.next_load, (std::vector<uint32_t>{disc::kExit.to_room, 0}));
  // The fields: the hero's image where its slot stands, on the ledge and on the higher floor;
  // the subscreen's picture over every playfield row.
  expect_hero_at_slot(r.on_ledge, r.ledge_slot_x, r.ledge_slot_y);
  expect_hero_at_slot(r.on_top, r.top_slot_x, r.top_slot_y);
  EXPECT_EQ(r.on_top.colour, r.on_ledge.colour);
  EXPECT_LT(r.top_slot_y, r.ledge_slot_y) << "higher up";
  EXPECT_EQ(r.half_down.boundary, 112);
  EXPECT_EQ(r.half_down.subscreen_rows, 112u);
  EXPECT_EQ(r.half_down.mismatches, 0u) << "its last 112 lines over the playfield's lines 112 on";
  EXPECT_EQ(r.down.boundary, 232);
  EXPECT_EQ(r.down.subscreen_rows, uint32_t(kFrameHeight - kHeadLines)) << "every playfield row of the field";
  EXPECT_EQ(r.down.mismatches, 0u) << "each row a subscreen line, eight lines down its picture";
  // What its drawing puts there: the cleared page (0), the tool panel's fill and the inner
  // boxes' (20), the outer boxes' and the highlight's fill (12), their outlines (24), the frame
  // tiles' marks and the icons' marks (the tools, the counted rows, the sword and the shield).
  // Nothing shows in the font's colour: the disc's font has glyphs for 'A', 'b' and 'i' only, so
  // the counts (digits and blanks) draw nothing, and the first tool highlighted, the bombs, has
  // no name on the disc.
  EXPECT_EQ(r.down.bytes, (std::set<uint32_t>{0, 12, 20, 24, disc::kTileColour, disc::kIconColour}));
  // The subscreen drew inside its page: behind it and behind page 1 nothing changed but
  // line_starts_a and the plays' records; the line offsets are whole; the playfield shows as it
  // did.
  EXPECT_EQ(r.behind_changed, 0u) << "the memory behind the subscreen's page and page 1";
  EXPECT_EQ(r.offsets_wrong, 0u) << "line_offset_table holds 416 x y";
  EXPECT_EQ(r.field_changed, 0u) << "the playfield's field before the subscreen opened and after it closed";
}

TEST_F(WholeGame, ThroughRoom1ToItsExit) {
  expect_whole(through_room_1(), load_playfield_start);
  expect_through_room_1(room_seen);
}

TEST_F(WholeGame, ThroughRoom1ToItsExitReplay) {
  std::vector<RoomSeen> runs;
  kit::replay(
      [&runs] {
        expect_whole(through_room_1(), load_playfield_start);
        runs.push_back(room_seen);
      },
      20000);
  ASSERT_EQ(runs.size(), 2u);
  expect_through_room_1(runs[1]);
  EXPECT_TRUE(runs[0] == runs[1]);
}

// ---- scenario 4: a save in the menu, the quit, and a load on a fresh machine --------------------

GameState saved, loaded;

using Files = NvramFiles;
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

// ---- scenario 4 over a save folder that fails the save ------------------------------------------

// A save with its check word made right again after its bytes were changed.
std::string with_check_word(std::string save) {
  uint32_t sum = 0;
  for (size_t i = 8; i < save.size(); ++i) sum += uint8_t(save[i]);
  save[0] = char((uint8_t(save[0]) & 0xC0) | ((sum >> 8) & 0x3F));
  save[1] = char(sum & 0xFF);
  return save;
}

// A full save folder: a write that would make an NVRAM file larger fails as on a full disk;
// one in place (the check word's) still goes in.
size_t write_on_a_full_disk(const void* bytes, size_t size, size_t count, std::FILE* f) {
  struct stat st;
  if (fstat(fileno(f), &st) == 0 && std::ftell(f) + long(size * count) <= st.st_size)
    return std::fwrite(bytes, size, count, f);
  errno = ENOSPC;
  return 0;
}

// The files a save leaves beside the NVRAM files, when it is cut short.
std::set<std::string> left_beside() {
  std::set<std::string> names;
  const std::filesystem::path folder = std::filesystem::path(nvram_host_path("csd")).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind("old.", 0) == 0 || name.rfind("new.", 0) == 0) names.insert(name);
  }
  return names;
}

// The save route when the save fails: the game shows the save page again, where the player
// goes back to the main page and quits, which offers the save again; it quits without it.
kit::Outcome a_failed_save_and_quit() {
  kit::spy(save_game_to_NVR_start).args(1);
  kit::spy(os9_exit_start).args(1);
  return run_game_until(os9_exit_start, [] {
    player.map_menu = true;
    player.menu_plan = {{{0, 0}}, {{0, 2}, {2, 0}, {2, 3}, {0, 4}, {4, 1}}};
    // The save page comes back after the save: the choice of slot 1 is done with then.
    player.in_menu = [](PointerInput&, int64_t) {
      if (player.menus == 2 && player.next_choice == 1 && player.pressed && !player.held &&
          kit::call_count(save_game_to_NVR_start) == 1) {
        player.pressed = false;
        player.next_choice = 2;
      }
      return false;
    };
  });
}

// A good save in slot 1, then the same route on a fresh machine whose save folder is full: the
// save fails, the game's write-back of the old save fails too and the slot counts as empty for
// the rest of the run; the run plays on to the quit without a save, and once the run's end has
// settled the folder (end_nvram_files, which the process's exit calls: its own row in the Saves
// tests holds that exit) the slot holds the old save, byte for byte, with nothing beside it.
TEST_F(WholeGame, AFullSaveFolderKeepsTheOldSave) {
  expect_whole(save_and_quit(), os9_exit_start);
  ASSERT_EQ(nvram_after_save.count("vsksv1nvri"), 1u);
  // Two bytes of the 29 that no routine reads made different, so that a new save would show.
  Files old = nvram_after_save;
  std::string& bytes = old["vsksv1nvri"];
  const size_t data = size_t(uint8_t(bytes[6])) << 8 | uint8_t(bytes[7]);
  ASSERT_EQ(bytes.size(), data + 99);
  bytes[data + 61] = char(bytes[data + 61] ^ 0x5A);
  bytes[data + 89] = char(bytes[data + 89] ^ 0xA5);
  bytes = with_check_word(bytes);
  kit::finish();
  kit::reset();
  put_nvram_files(old);
  nvram_host_write = write_on_a_full_disk;
  const kit::Outcome end = a_failed_save_and_quit();
  nvram_host_write = std::fwrite;
  expect_whole(end, os9_exit_start);
  ASSERT_EQ(end.end_args.size(), 1u);
  EXPECT_EQ(end.end_args[0], 0u) << "exit status";
  ASSERT_EQ(kit::call_count(save_game_to_NVR_start), 1);
  EXPECT_NE(kit::calls_to(save_game_to_NVR_start)[0].d0, 0u) << "the save failed";
  EXPECT_EQ(save_slot_empty.at(0).get(), 1u);
  const std::string log = kit::log_text();
  EXPECT_NE(log.find("('/nvr/vsksv1nvri') failed: No space left on device; the old save is kept"), std::string::npos)
      << log;
  end_nvram_files();  // what the process's exit calls
  EXPECT_EQ(nvram_files(), old);
  EXPECT_EQ(left_beside(), std::set<std::string>{});
}

// A good save in slot 1 made read-only (mode 0444, owned by another user; the tests run as
// root, whose opens pass over the bits), then the same route: the game sees the save, its save
// into the slot fails, and the save keeps its bytes, mode and owner; the run plays on to the
// quit.
TEST_F(WholeGame, AReadOnlySaveIsKeptAndTheRunPlaysOn) {
  expect_whole(save_and_quit(), os9_exit_start);
  const Files old = nvram_after_save;
  ASSERT_EQ(old.count("vsksv1nvri"), 1u);
  kit::finish();
  kit::reset();
  put_nvram_files(old);
  const std::string slot = nvram_host_path("vsksv1nvri");
  ASSERT_EQ(chmod(slot.c_str(), 0444), 0);
  constexpr uid_t kOther = 4321;
  ASSERT_EQ(chown(slot.c_str(), kOther, kOther), 0) << "the tests run as root";
  const kit::Outcome end = a_failed_save_and_quit();
  expect_whole(end, os9_exit_start);
  ASSERT_EQ(end.end_args.size(), 1u);
  EXPECT_EQ(end.end_args[0], 0u) << "exit status";
  ASSERT_EQ(kit::call_count(save_game_to_NVR_start), 1);
  EXPECT_NE(kit::calls_to(save_game_to_NVR_start)[0].d0, 0u) << "the save failed";
  end_nvram_files();
  EXPECT_EQ(nvram_files(), old);
  struct stat st;
  ASSERT_EQ(stat(slot.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0444u);
  EXPECT_EQ(st.st_uid, kOther);
  EXPECT_EQ(left_beside(), std::set<std::string>{});
  // Each open of the save for update is one for reading. Its close writes the check word as it
  // stands, which changes nothing and so succeeds; the save's delete and create fail.
  const std::string log = kit::log_text();
  const auto count = [&log](const std::string& what) {
    size_t n = 0;
    for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
    return n;
  };
  EXPECT_GE(count("nvr_vsksv1nvri' is read-only: opened for reading"), 1u) << log;
  EXPECT_EQ(count("write to NVRAM path"), 0u) << log;
  EXPECT_GE(count("nvr_vsksv1nvri' is read-only: not deleted"), 1u) << log;
  EXPECT_GE(count("nvr_vsksv1nvri' is read-only: not replaced"), 1u) << log;
}

// A read-only save loads as any save does: the library's close rewrites its check word as it
// found it, so the close succeeds, the load with it, and no path stays open.
TEST_F(WholeGame, AReadOnlySaveLoads) {
  expect_whole(save_and_quit(), os9_exit_start);
  kit::finish();
  kit::reset();
  put_nvram_files(nvram_after_save);
  const std::string slot = nvram_host_path("vsksv1nvri");
  ASSERT_EQ(chmod(slot.c_str(), 0444), 0);
  kit::spy(load_game_from_NVR_start).args(1);
  expect_whole(run_game_until(scroll_world_start, [] { player.menu_plan = {{{0, 1}, {1, 0}}}; }),
               scroll_world_start);
  loaded = game_state();
  ASSERT_EQ(kit::call_count(load_game_from_NVR_start), 1);
  EXPECT_EQ(kit::calls_to(load_game_from_NVR_start)[0].d0, 0u);
  expect_saved_then_loaded();
  end_nvram_files();
  EXPECT_EQ(nvram_files(), nvram_after_save);
}

// ---- reach --------------------------------------------------------------------------------------

const Scenario kReached[] = {Scenario([] { start_to_first_place(); }), Scenario([] { to_the_first_frame(); }),
                             Scenario([] { save_and_quit(); }), Scenario([] { load_on_a_fresh_machine(); }),
                             Scenario([] { through_room_1(); })};

// The library's paths that the game never takes, each with the reason: every other routine of
// the game is entered by some scenario.
struct NeverTaken {
  const char* routine;
  const char* why;
};
constexpr const char kStackOverflow[] = "the stack check's overflow exit: the game's stack stays above its limit";
constexpr const char kPathSearch[] =
    "exec_module's search along PATH, taken only when F$Fork finds no module: the game loads "
    "its intro module before it forks it";
constexpr const char kStreams[] =
    "a stream's buffer: the game reads and writes no stream, so no stream gets a buffer and "
    "the exit's close has nothing to flush";
constexpr const char kHeapGrowth[] =
    "the heap's growth: the library's few requests fit its static arena, so no system segment "
    "is ever taken, recorded or returned";
constexpr const char kNoCaller[] = "no routine of the game calls it";
constexpr NeverTaken kNeverTaken[] = {
    {"write_error_line", kStackOverflow},  {"copy_string", kNoCaller},
    {"load_module_on_path", kPathSearch},  {"match_env_entry", kPathSearch},
    {"lib_getenv", kPathSearch},           {"lib_fflush", kStreams},
    {"flush_stream_buffer", kStreams},     {"stream_position", kStreams},
    {"setup_stream_buffer", kStreams},     {"install_stream_buffer", kStreams},
    {"lib_strcat", kPathSearch},           {"lib_strncpy", kPathSearch},
    {"lib_strchr", kPathSearch},           {"record_heap_segment", kHeapGrowth},
    {"heap_grow", kHeapGrowth},            {"release_free_segments", kHeapGrowth},
    {"os9_exit_now", kStackOverflow},      {"os9_writeln", kNoCaller},
    {"os9_load_2", kPathSearch},           {"os9_getstat", kStreams},
    {"error_return_stub", kNoCaller},
};

// Every routine of the game is entered by some scenario but for the paths above; and each of
// those is still not entered (else it leaves the list).
TEST_F(WholeGame, ReachOfTheScenarios) {
  size_t entered = 0;
  const std::vector<std::string> missed = whole_game::unreached_routines(entered);
  for (const std::string& name : missed)
    EXPECT_TRUE(std::any_of(std::begin(kNeverTaken), std::end(kNeverTaken),
                            [&name](const NeverTaken& n) { return name == n.routine; }))
        << name << " is entered by no scenario";
  for (const NeverTaken& n : kNeverTaken)
    EXPECT_NE(std::find(missed.begin(), missed.end(), n.routine), missed.end())
        << n.routine << " is entered now, though it was listed as " << n.why;
  EXPECT_GT(entered, 0u);
  // A routine only ever joined to its caller directly counts too (the death screen's pose).
  EXPECT_EQ(reach.entered.count(update_death_pose_start), 1u);
}

}  // namespace

namespace whole_game {

kit::Outcome room_1_to_its_exit(int end_load, const std::function<void()>& more) { return through_room_1(end_load, more); }

}  // namespace whole_game
