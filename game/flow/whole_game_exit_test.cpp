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

// What a load gave a room, taken as its play begins: the sound as the load left it, whether it
// had to try again, the image sets' index and blocks, the colour-map tables, the area's data.
struct LoadSeen {
  uint32_t level = 0, trigger = 0, tries = 0;
  std::vector<uint32_t> set_numbers, set_blocks;
  uint32_t label_buffer = 0, area_buffer = 0;
  std::vector<uint8_t> image_sets, tables, area_table, area_blocks, tool_imagery;
  std::vector<uint32_t> area_entries;
  bool operator==(const LoadSeen&) const = default;
};

struct ExitSeen {
  std::vector<uint32_t> loads;      // load_playfield's arguments, call after call
  std::vector<uint32_t> music;      // start_music's tracks
  LoadSeen room_1, room_0;          // as each play began
  std::vector<uint32_t> levels_from_load;  // the sound levels set from room 0's load on
  uint64_t frames_heard = 0;        // sound frames not silent, from room 0's music on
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

LoadSeen look_at_the_load(const disc::Room& room) {
  LoadSeen l;
  const disc::PlayfieldData want = disc::playfield_data(room);
  l.level = attenuation_level.get();
  l.trigger = play_trigger_flag.get();
  l.tries = play_mode.get();
  const uint32_t sets = uint32_t(want.image_sets.size());
  for (uint32_t i = 0; i < 4; ++i) {
    l.set_numbers.push_back(image_set_index.at(i).get(image_set_entry::set_number));
    l.set_blocks.push_back(image_set_index.at(i).get(image_set_entry::block));
  }
  l.label_buffer = map_picture_area.get();
  l.image_sets = bytes_at(map_picture_area.get(), sets);
  for (uint32_t t = 1; t <= 3; ++t) {
    const std::vector<uint8_t> table = bytes_at(cmap_addresses.at(t).get(), kTableBytes);
    l.tables.insert(l.tables.end(), table.begin(), table.end());
  }
  l.area_table = bytes_at(cmap_area4.get(), kTableBytes);
  l.area_buffer = playfield_data_area.get();
  l.area_blocks = bytes_at(l.area_buffer, want.area_blocks.size());
  l.tool_imagery = bytes_at(playfield_picture_area.get(), want.tool_imagery.size());
  for (uint32_t i = 0; i < 48; ++i) l.area_entries.push_back(projectile_images.at(i).get());
  return l;
}

uint32_t long_at(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

// A room's load as its record on the disc gives it: the image sets of its enemy data's list, back to
// back from the buffer's start (the index pairs their numbers with their blocks), the three
// tables, and the area's data, whether loaded now or kept from the load before. The trigger
// sector that ended its first phase muted the sound, and the load left it so; it took one try.
void expect_loaded(const LoadSeen& l, const disc::Room& room, const std::vector<uint32_t>& set_numbers) {
  const disc::PlayfieldData want = disc::playfield_data(room);
  EXPECT_EQ(l.level, 255u);
  EXPECT_EQ(l.trigger, 1u);
  EXPECT_EQ(l.tries, 0u);
  uint32_t block = l.label_buffer;
  for (size_t i = 0; i < set_numbers.size(); ++i) {
    EXPECT_EQ(l.set_numbers[i], set_numbers[i]);
    EXPECT_EQ(l.set_blocks[i], block);
    const size_t at = block - l.label_buffer;
    block += long_at(want.image_sets, at + loaded_block::first_length.offset) +
             long_at(want.image_sets, at + loaded_block::second_length.offset);
  }
  EXPECT_EQ(block - l.label_buffer, want.image_sets.size()) << "the sets' blocks end to end";
  EXPECT_TRUE(l.image_sets == want.image_sets) << "the image sets' blocks";
  ASSERT_EQ(want.tables.size(), 3 * kTableBytes);
  EXPECT_TRUE(l.tables == want.tables) << "the three colour-map tables";
  EXPECT_TRUE(l.area_table == std::vector<uint8_t>(want.area_table.begin(), want.area_table.begin() + kTableBytes));
  EXPECT_TRUE(l.area_blocks == want.area_blocks);
  EXPECT_TRUE(l.tool_imagery == want.tool_imagery);
  // The area blocks' entries: entry i of a block is at the block's data + its offset i, the
  // second block right after the first.
  ASSERT_EQ(l.area_entries.size(), 48u);
  const uint32_t second = long_at(want.area_blocks, loaded_block::first_length.offset) +
                          long_at(want.area_blocks, loaded_block::second_length.offset);
  for (uint32_t i = 0; i < 24; ++i) {
    const uint32_t offset = loaded_block::entry_offset(i).offset;
    EXPECT_EQ(l.area_entries[i], l.area_buffer + loaded_block::data + long_at(want.area_blocks, offset));
    EXPECT_EQ(l.area_entries[24 + i], l.area_buffer + second + loaded_block::data + long_at(want.area_blocks, second + offset));
  }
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
  const auto sound_submit = host_port.sound_submit;
  const kit::Outcome o = room_1_to_its_exit(std::numeric_limits<int>::max(), [] {
    const auto room_1 = player.in_place;
    player.in_place = [room_1](int64_t field, int64_t t) { return room_0.loaded ? in_room_0(field) : room_1(field, t); };
    kit::spy(load_playfield_start).copies([](const kit::Call& c) {
      if (c.number == 2) room_0.loaded = true;
      return none();
    });
    kit::spy(playfield_start).copies([](const kit::Call& c) {
      if (c.number == 1) exit_seen.room_1 = look_at_the_load(disc::kRooms[disc::kPlaces[1].room]);
      if (c.number == 2) exit_seen.room_0 = look_at_the_load(disc::kRooms[disc::kExit.to_room]);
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
  host_port.sound_submit = sound_submit;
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
  // Room 1 with its area data from the map, then the exit's room without them.
  EXPECT_EQ(e.loads, (std::vector<uint32_t>{disc::kPlaces[1].room, 1, disc::kExit.to_room, 0}));
  EXPECT_EQ(e.music, (std::vector<uint32_t>{disc::kPlaces[1].room, disc::kExit.to_room}));
  // Room 1 loaded with its area from the map; room 0 in the one record, its image set and its
  // masks byte for byte, the area's data kept from room 1's load (which room 0's own area
  // gives too).
  expect_loaded(e.room_1, disc::kRooms[disc::kPlaces[1].room], {disc::kWalkerSet, disc::kBlockSet});
  expect_loaded(e.room_0, room, {disc::kWalkerSet});
  // Muted by the trigger sector, the sound came back to full level with the room's music, and
  // the room was heard.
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
