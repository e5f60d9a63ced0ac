// The whole game on the scenario disc: place 1 left by its exit, and room 0 played on. The
// player takes room 1's way to its exit (whole_game_test.cpp's route); the exit's place record
// leads to room 0, which the game loads without the area data, from the first of its
// playfield's two records. There the player stands at the entry until the walkers wake and the
// lunger's lunge has hurt the hero, then thrusts the sword until the lunger is removed. The run
// ends where the frame after the removal updates its tools; it runs straight and with yields
// and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/whole_game_route.h"
#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"
#include "runtime/core/host_port.h"

namespace {

using namespace whole_game;
using WholeGameExit = kit::Test;

// The return point of the hero's hurt by a touch (not by a projectile).
constexpr uint32_t kContactHit = 0x1074B4;
// The colour-map tables: three of 348 longs.
constexpr uint32_t kTableBytes = 348 * 4;

std::vector<uint8_t> bytes_at(uint32_t address, size_t count) {
  std::vector<uint8_t> b(count);
  for (size_t k = 0; k < count; ++k) b[k] = uint8_t(read8(address + uint32_t(k)));
  return b;
}

struct ExitSeen {
  std::vector<uint32_t> loads;      // load_playfield's arguments, call after call
  std::vector<uint32_t> music;      // start_music's tracks
  // The sound as room 0's play began: the level and the trigger flag the load left, and the
  // levels set from the load on.
  uint32_t level_at_play = 0, trigger_at_play = 0;
  std::vector<uint32_t> levels_from_load;
  uint64_t frames_heard = 0;        // sound frames not silent, from room 0's music on
  // Room 0's load, as its play began: the image sets' blocks, the colour-map tables, the area's.
  uint32_t set_number = 0, set_block = 0, label_buffer = 0;
  std::vector<uint8_t> image_sets, tables, area_table, area_blocks, tool_imagery;
  std::vector<uint32_t> area_entries;
  // In room 0: the walkers awake, the lunger's hits and its removal.
  std::vector<uint32_t> awake;      // slots 1-3 active when the player first thrust
  std::vector<uint32_t> damage_at_hits;
  std::vector<uint32_t> removed;    // the slots the removals restarted
  bool flashed = false;
  int drops = 0;
  uint32_t hero_active = 0, hero_damage = 0;
  bool fatal = false;
  bool operator==(const ExitSeen&) const = default;
};
ExitSeen exit_seen;

// Room 0's part of the run: from its load on (set by the load's watch).
struct InRoom0 {
  bool loaded = false, music = false;
  int64_t first_hit = -1;
};
InRoom0 room_0;

uint64_t* heard = nullptr;
void count_heard(const int16_t* frames, int count) {
  if (!heard) return;
  for (int k = 0; k < count; ++k) *heard += frames[2 * k] != 0 || frames[2 * k + 1] != 0;
}

// What the load gave room 0, taken as its play begins.
void look_at_the_load() {
  ExitSeen& e = exit_seen;
  const disc::PlayfieldData want = disc::playfield_data(disc::kRooms[0]);
  e.level_at_play = attenuation_level.get();
  e.trigger_at_play = play_trigger_flag.get();
  e.set_number = image_set_index.at(0).get(image_set_entry::set_number);
  e.set_block = image_set_index.at(0).get(image_set_entry::block);
  e.label_buffer = map_picture_area.get();
  e.image_sets = bytes_at(map_picture_area.get(), want.image_sets.size());
  for (uint32_t t = 1; t <= 3; ++t) {
    const std::vector<uint8_t> table = bytes_at(cmap_addresses.at(t).get(), kTableBytes);
    e.tables.insert(e.tables.end(), table.begin(), table.end());
  }
  e.area_table = bytes_at(cmap_area4.get(), kTableBytes);
  e.area_blocks = bytes_at(playfield_data_area.get(), want.area_blocks.size());
  e.tool_imagery = bytes_at(playfield_picture_area.get(), want.tool_imagery.size());
  for (uint32_t i = 0; i < 48; ++i) e.area_entries.push_back(projectile_images.at(i).get());
}

// In room 0: nothing until the lunger's first hit, then the sword now and then.
PointerInput in_room_0(int64_t field) {
  PointerInput in{};
  if (room_0.first_hit < 0 || !slot_active.at(0).get()) return in;
  if (exit_seen.awake.empty())
    for (uint32_t s = 1; s <= 3; ++s) exit_seen.awake.push_back(slot_active.at(s).get());
  in.button1 = (field - room_0.first_hit) % 12 < 4;
  if (removed_flash.at(1).get() != 0) exit_seen.flashed = true;
  return in;
}

kit::Outcome through_the_exit() {
  exit_seen = ExitSeen{};
  room_0 = InRoom0{};
  heard = nullptr;
  const kit::Outcome o = room_1_to_its_exit(std::numeric_limits<int>::max(), [] {
    const auto room_1 = player.in_place;
    player.in_place = [room_1](int64_t field, int64_t t) { return room_0.loaded ? in_room_0(field) : room_1(field, t); };
    kit::spy(load_playfield_start).copies([](const kit::Call& c) {
      if (c.number == 2) room_0.loaded = true;
      return none();
    });
    kit::spy(playfield_start).copies([](const kit::Call& c) {
      if (c.number == 2) look_at_the_load();
      return none();
    });
    kit::spy(start_music_start).args(1).copies([](const kit::Call&) {
      if (room_0.loaded && !room_0.music) {
        room_0.music = true;
        heard = &exit_seen.frames_heard;
      }
      return none();
    });
    kit::spy(hero_hit_start).args(1).copies([](const kit::Call& c) {
      if (room_0.loaded && c.return_address == kContactHit) {
        exit_seen.damage_at_hits.push_back(damage_counters.at(0).get());
        if (room_0.first_hit < 0) room_0.first_hit = kit::fields();
      }
      return none();
    });
    kit::spy(leave_item_start).args(3);
    // The lunger removed in room 0: the run ends as the next frame updates its tools.
    kit::spy(check_for_restart_start).args(1).copies([](const kit::Call&) {
      if (room_0.loaded) kit::spy(update_tools_start).never_returns(kit::call_count(update_tools_start) + 1);
      return none();
    });
    host_port.sound_submit = count_heard;
  });
  heard = nullptr;
  ExitSeen& e = exit_seen;
  int64_t load_time = -1;
  for (const kit::Call& c : kit::calls_to(load_playfield_start)) {
    e.loads.insert(e.loads.end(), c.args.begin(), c.args.end());
    if (c.number == 2) load_time = c.time;
  }
  for (const kit::Call& c : kit::calls_to(start_music_start)) e.music.push_back(c.args[0]);
  for (const kit::Call& c : kit::calls_to(attenuation_start))
    if (load_time >= 0 && c.time >= load_time) e.levels_from_load.push_back(c.args[0]);
  for (const kit::Call& c : kit::calls_to(check_for_restart_start))
    if (c.time > load_time) e.removed.push_back(c.args[0]);
  for (const kit::Call& c : kit::calls_to(leave_item_start)) e.drops += c.time > load_time;
  e.hero_active = slot_active.at(0).get();
  e.hero_damage = damage_counters.at(0).get();
  e.fatal = kit::log_text().find("FATAL") != std::string::npos;
  return o;
}

void expect_room_0_played_on(const ExitSeen& e) {
  const disc::Room& room = disc::kRooms[disc::kExit.to_room];
  const disc::PlayfieldData want = disc::playfield_data(room);
  // Room 1 with its area data from the map, then the exit's room without them.
  EXPECT_EQ(e.loads, (std::vector<uint32_t>{disc::kPlaces[1].room, 1, disc::kExit.to_room, 0}));
  EXPECT_EQ(e.music, (std::vector<uint32_t>{disc::kPlaces[1].room, disc::kExit.to_room}));
  // Room 0's image set and its masks came in the one record: its blocks from the buffer's
  // start, byte for byte, and the three tables (the staged masks).
  EXPECT_EQ(e.set_number, disc::kWalkerSet);
  EXPECT_EQ(e.set_block, e.label_buffer);
  EXPECT_TRUE(e.image_sets == want.image_sets) << "the image sets' blocks";
  ASSERT_EQ(want.tables.size(), 3 * kTableBytes);
  EXPECT_TRUE(e.tables == want.tables) << "the three colour-map tables";
  // The area data stayed what room 1's load left, which is what room 0's own area gives.
  EXPECT_TRUE(e.area_table == std::vector<uint8_t>(want.area_table.begin(), want.area_table.begin() + kTableBytes));
  EXPECT_TRUE(e.area_blocks == want.area_blocks);
  EXPECT_TRUE(e.tool_imagery == want.tool_imagery);
  ASSERT_EQ(e.area_entries.size(), 48u);
  // The blocks' entries: each block + 156 + its offset i; the second block after the first.
  auto length = [&want](uint32_t at) {
    return uint32_t(want.area_blocks[at]) << 24 | uint32_t(want.area_blocks[at + 1]) << 16 |
           uint32_t(want.area_blocks[at + 2]) << 8 | want.area_blocks[at + 3];
  };
  EXPECT_EQ(e.area_entries[24] - e.area_entries[0],
            length(loaded_block::first_length.offset) + length(loaded_block::second_length.offset));
  // The load's trigger sector muted the sound, and the load left it so; the room's music
  // brought it back to full level, and the room was heard.
  EXPECT_EQ(e.level_at_play, 255u);
  EXPECT_EQ(e.trigger_at_play, 1u);
  EXPECT_EQ(e.levels_from_load, (std::vector<uint32_t>{255, 0}));
  EXPECT_GT(e.frames_heard, 0u);
  // The walkers woke; the lunger hit the hero (its first lunge on an unhurt hero, each lunge
  // its power); the sword removed it (its flash, its drop, its restart), the hero alive.
  EXPECT_EQ(e.awake, (std::vector<uint32_t>{1, 1, 1}));
  ASSERT_FALSE(e.damage_at_hits.empty());
  EXPECT_EQ(e.damage_at_hits[0], 0u);
  EXPECT_EQ(e.hero_damage, disc::kLunger.power * e.damage_at_hits.size());
  EXPECT_EQ(e.removed, std::vector<uint32_t>{1});
  EXPECT_TRUE(e.flashed);
  EXPECT_EQ(e.drops, 1);
  EXPECT_EQ(e.hero_active, 1u);
  EXPECT_FALSE(e.fatal) << "no fatal error in the log";
}

TEST_F(WholeGameExit, Room0PlaysOnAfterTheExit) {
  const kit::Outcome o = through_the_exit();
  expect_whole(o, update_tools_start);
  expect_room_0_played_on(exit_seen);
}

TEST_F(WholeGameExit, Room0PlaysOnAfterTheExitReplay) {
  expect_same_replayed<ExitSeen>(through_the_exit, update_tools_start, exit_seen, expect_room_0_played_on);
}

const Scenario kReached([] { through_the_exit(); });

}  // namespace
