// The whole game on the scenario disc: the smaller runs that take the game through the paths the
// other scenarios leave alone, each checked as a whole game and counted by the reach listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameReach = kit::Test;

std::string c_string(uint32_t at) {
  std::string s;
  while (read8(at)) s += char(read8(at++));
  return s;
}

// ---- the process from its start to its exit -----------------------------------------------------

struct ProcessSeen {
  std::string program;  // argv[0] as main was given it
  uint32_t argc = 0, stack_limit = 0, quit_status = 0xFFFFFFFFu;
  uint32_t exit_status = 0xFFFFFFFFu;
  bool operator==(const ProcessSeen&) const = default;
};
ProcessSeen process;

// The C start-up to main, a new game to the map, the menu's save and quit there, and the exit
// through the library's stream clean-up to F$Exit.
kit::Outcome start_to_exit() {
  process = ProcessSeen{};
  kit::spy(game_main_start).args(2).copies([](const kit::Call& c) {
    process.argc = c.args[0];
    process.program = c_string(read32(c.args[1]));
    process.stack_limit = stack_limit.get();
    return none();
  });
  kit::spy(quit_game_start).args(1).copies([](const kit::Call& c) {
    process.quit_status = c.args[0];
    return none();
  });
  const kit::Outcome o = run_game_from_start(kProcessExit, [] {
    player.map_menu = true;
    player.menu_plan = {{{0, 0}}, {{0, 2}, {2, 0}, {0, 4}, {5, 0}}};
  });
  if (o.end_args.size() == 1) process.exit_status = o.end_args[0];
  return o;
}

void expect_started_and_exited(const ProcessSeen& p) {
  EXPECT_EQ(p.exit_status, 0u);
  EXPECT_EQ(p.quit_status, 0u);
  // main had the module's name as its one argument, and the stack's limit at the data's end.
  EXPECT_EQ(p.argc, 1u);
  EXPECT_EQ(p.program, kModuleName);
  EXPECT_EQ(p.stack_limit, expected_a5);
}

TEST_F(WholeGameReach, FromTheStartUpToTheProcessExit) {
  const kit::Outcome o = start_to_exit();
  expect_whole(o, kProcessExit);
  EXPECT_EQ(o.end_args.size(), 1u);
  expect_started_and_exited(process);
}

TEST_F(WholeGameReach, FromTheStartUpToTheProcessExitReplay) {
  expect_same_replayed<ProcessSeen>(start_to_exit, kProcessExit, process, expect_started_and_exited);
}

// ---- room 0's additional enemies ----------------------------------------------------------------

constexpr int kFrames = 80;

// A slot as the enemies' step of a frame finds it.
struct Pose {
  int32_t x = 0, y = 0, facing = 0, slot_x = 0, slot_y = 0;
  uint32_t image = 0;
  bool operator==(const Pose&) const = default;
};
void PrintTo(const Pose& p, std::ostream* os) {
  *os << "(" << p.x << "," << p.y << " facing " << p.facing << " at " << p.slot_x << "," << p.slot_y << " image "
      << p.image << ")";
}
// The path row of the rider (the row above the floor) from this column to the map's edge.
constexpr int32_t kPathFrom = 70;

struct EnemiesSeen {
  std::vector<uint32_t> move_types, active;  // of the walkers of the other move types
  std::vector<std::vector<Pose>> poses;      // of each of them, at every frame's enemy step
  std::vector<std::vector<uint8_t>> path_rows;  // the rider's path row at each of them
  std::vector<uint32_t> kind_c_states;         // the kind-C walker's combat states, as they changed
  uint32_t kind_c_active = 0, damage = 0;
  bool operator==(const EnemiesSeen&) const = default;
};
EnemiesSeen enemies;

Pose pose_of(uint32_t slot) {
  const Record sprite{sprite_records.at(slot).get()}, position{position_records.at(slot).get()};
  return Pose{int32_t(position.get(position_record::x)), int32_t(position.get(position_record::y)),
              int32_t(sprite.get(sprite_record::facing)), int32_t(slot_x.at(slot).get()),
              int32_t(slot_y.at(slot).get()), slot_image_index.at(slot).get()};
}

// The first place, its room with the additions, the hero standing at the entry for five
// seconds of play.
kit::Outcome room_0_with_more_enemies() {
  enemies = EnemiesSeen{};
  enemies.poses.resize(std::size(disc::kOtherTypes));
  kit::spy(check_enemy_motion_start).copies([](const kit::Call&) {
    for (size_t k = 0; k < std::size(disc::kOtherTypes); ++k)
      enemies.poses[k].push_back(pose_of(disc::kFirstOtherSlot + uint32_t(k)));
    std::vector<uint8_t> row;
    const uint32_t at = collision_map.get() + uint32_t(disc::kRooms[0].floor_row - 1) * 96;
    for (int32_t x = kPathFrom; x < 96; ++x) row.push_back(read8(at + uint32_t(x)));
    enemies.path_rows.push_back(row);
    return none();
  });
  kit::spy(update_tools_start).copies([](const kit::Call&) {
    const uint32_t state = combat_state.at(disc::kKindCSlot).get();
    if (enemies.kind_c_states.empty() || enemies.kind_c_states.back() != state) enemies.kind_c_states.push_back(state);
    return none();
  });
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    additions.more_enemies = true;
  }, kFrames);
  for (size_t k = 0; k < std::size(disc::kOtherTypes); ++k) {
    const uint32_t slot = disc::kFirstOtherSlot + uint32_t(k);
    enemies.move_types.push_back(Record{sprite_records.at(slot).get()}.get(sprite_record::move_type));
    enemies.active.push_back(slot_active.at(slot).get());
  }
  enemies.kind_c_active = slot_active.at(disc::kKindCSlot).get();
  enemies.damage = damage_counters.at(0).get();
  return o;
}

// ---- what each move type does with its data, step by step -------------------------------------

// A pose with its image where a facing puts it: x - 8 facing right, x - 9 facing left.
Pose standing(int32_t x, int32_t y, int32_t facing, uint32_t image = 0) {
  return Pose{x, y, facing, x - (facing == 2 ? 8 : 9), y - 14, image};
}

// The macro word's image and steps, mirrored in x by a non-zero facing offset.
void macro_word(Pose& p, uint16_t w, uint32_t offset) {
  p.image = (w & 0x1Fu) + offset;
  int32_t dx = (w >> 8) & 15, dy = (w >> 12) & 15;
  if (w & 0x40) dx = -dx;
  if (w & 0x80) dy = -dy;
  if (offset != 0) dx = -dx;
  p.x += dx;
  p.slot_x += dx;
  p.y += dy;
  p.slot_y += dy;
}

// Type 2: its macro one word a step; one pass a turn-back (passes 1, direction 10), the first
// facing right; the pass's end plays word 0 in the same step.
std::vector<Pose> type_2_steps(size_t n) {
  const std::vector<uint16_t>& m = disc::kMoreEnemiesMacros[disc::kStrideMacro - 1];
  Pose p = standing(disc::kOtherTypesX, disc::kRooms[0].floor_row, 2, m[0] & 0x1Fu);
  uint32_t word = 0, offset = 0;
  std::vector<Pose> steps{p};
  while (steps.size() < n) {
    if (m[++word] == 0xFFFF) {
      word = 0;
      const bool right = p.facing == 2;
      p.facing = right ? 6 : 2;
      offset = right ? 3 : 0;
      p.slot_x = p.x - (right ? 9 : 8);
    }
    macro_word(p, m[word], offset);
    steps.push_back(p);
  }
  return steps;
}

// Type 3 (here without an alternate macro: its chance is 0) and the walkers: one column a step
// on the flat floor, facing left first; at a turning column it turns and steps on in the same
// step, towards the other one (the turn chance is 0, so always the bound).
std::vector<Pose> walker_steps(size_t n, int32_t x, int32_t left, int32_t right) {
  int32_t facing = 6, target = left;
  std::vector<Pose> steps;
  while (steps.size() < n) {
    steps.push_back(standing(x, disc::kRooms[0].floor_row, facing));
    if (target == x) {
      facing = facing == 2 ? 6 : 2;
      target = facing == 2 ? right : left;
    }
    x += facing == 2 ? 1 : -1;
  }
  return steps;
}

// Type 4: pattern 1 faces it left; it walks the floor to the block 74, where its course ends and
// the set-up starts it again where it began, in the same step.
std::vector<Pose> type_4_steps(size_t n) {
  const int32_t start = disc::kOtherTypesX + 4;
  int32_t x = start;
  std::vector<Pose> steps;
  while (steps.size() < n) {
    steps.push_back(standing(x, disc::kRooms[0].floor_row, 6));
    if (--x == disc::kCourseEndX) x = start;
  }
  return steps;
}

// Type 5: along the blocks 53 of its track; at its turn column it turns (and shows the still
// frame's word for the new facing), then steps on in the same step. Its path: 12 blocks of
// code 3 in the row above, from x - 8 facing right, from x - 3 facing left.
std::vector<Pose> rider_steps(size_t n) {
  const disc::Track t = disc::kRiderTrack;
  const uint16_t still = disc::kMoreEnemiesMacros[disc::kStillMacro - 1][0];
  Pose p = standing(t.start, disc::kRooms[0].floor_row, 6, (still & 0x1Fu) + 3);
  int32_t turn = t.left;
  std::vector<Pose> steps;
  while (steps.size() < n) {
    steps.push_back(p);
    const bool turned = turn == p.x;
    if (turned) {
      const bool right = p.facing == 2;
      p.facing = right ? 6 : 2;
      p.slot_x = p.x - (right ? 9 : 8);
      turn = right ? t.left : t.right;
    }
    if (turn != p.x) {
      const int32_t dx = p.facing == 6 ? -1 : 1;
      if (p.x + dx >= t.left && p.x + dx <= t.right) {
        p.x += dx;
        p.slot_x += dx;
      } else {
        turn = p.x;
      }
    }
    if (turned) macro_word(p, still, p.facing == 2 ? 0 : 3);
  }
  return steps;
}

std::vector<uint8_t> path_row(const Pose& rider) {
  std::vector<uint8_t> row(size_t(96 - kPathFrom), 0);
  const int32_t first = rider.x - (rider.facing == 2 ? 8 : 3);
  for (int32_t x = first; x < first + 12; ++x) row[size_t(x - kPathFrom)] = 3;
  return row;
}

void expect_more_enemies(const EnemiesSeen& e) {
  EXPECT_EQ(e.move_types, (std::vector<uint32_t>{2, 3, 4, 5, 8}));
  EXPECT_EQ(e.active, (std::vector<uint32_t>{1, 1, 1, 1, 1})) << "all in play";
  ASSERT_EQ(e.poses.size(), std::size(disc::kOtherTypes));
  const size_t n = e.poses[0].size();
  ASSERT_GE(n, size_t(kFrames) - 1);
  EXPECT_EQ(e.poses[0], type_2_steps(n)) << "the stride, turning back at every pass";
  // (The walkers' images come from the module's walking sequences: only the first is known.)
  for (size_t k : {1u, 2u}) {
    std::vector<Pose> got = e.poses[k];
    for (Pose& p : got) p.image = 0;
    if (k == 1)
      EXPECT_EQ(got, walker_steps(n, disc::kOtherTypesX + 2, disc::kOtherTypesX - 4, disc::kOtherTypesX + 12))
          << "between its turning columns";
    else
      EXPECT_EQ(got, type_4_steps(n)) << "its course, again and again";
  }
  const std::vector<Pose> rider = rider_steps(n);
  EXPECT_EQ(e.poses[3], rider) << "along its track";
  ASSERT_EQ(e.path_rows.size(), n);
  for (size_t f = 0; f < n; ++f) EXPECT_EQ(e.path_rows[f], path_row(rider[f])) << "the path at step " << f;
  // Type 8 has no motion: it stands where it was set up, with its macro's first image.
  EXPECT_EQ(e.poses[4], std::vector<Pose>(n, standing(disc::kOtherTypesX + 8, disc::kRooms[0].floor_row, 2,
                                                       disc::kMacros[0][0] & 0x1Fu)));
  // Idle, alert, the patrol, an attack, the patrol again, the second attack and away; then it
  // came back idle where it began and went round once more.
  EXPECT_EQ(e.kind_c_states, (std::vector<uint32_t>{0, 1, 2, 3, 2, 3, 4, 0, 1, 2, 3, 2, 3, 4}));
  EXPECT_GT(e.damage, 0u) << "its attacks reached the hero";
}

TEST_F(WholeGameReach, RoomZeroWithMoreEnemies) {
  expect_whole(room_0_with_more_enemies(), update_tools_start);
  expect_more_enemies(enemies);
}

TEST_F(WholeGameReach, RoomZeroWithMoreEnemiesReplay) {
  expect_same_replayed<EnemiesSeen>(room_0_with_more_enemies, update_tools_start, enemies, expect_more_enemies);
}

// ---- the hero's items in room 0 ------------------------------------------------------------------

// The player's hand in room 0 (a dark place here): a thrust at the heart container, a few steps
// left, then from a frame of play on, an item chosen (as the subscreen would leave it selected,
// its count made enough) and its button pressed for four fields. The lunger still sleeps at the
// last frame.
struct Use {
  int frame;
  int32_t item;  // the selection (-1: the sword's button 1 with the beam sword; -2: the sword)
  uint32_t count;
  int32_t rubies = -1;  // the rubies made this many first (-1: as they are)
};
constexpr uint32_t kBeamSword = 24, kRubies = 21;
// The sword, the beam, a throw, the glove, the lamp, the big jump, the protection, the rope,
// and the glove again with too few rubies.
constexpr Use kUses[] = {{8, -2, 0},     {25, -1, 1}, {35, 3, 3},  {40, 5, 1},    {55, 0, 1},
                         {70, 13, 1},    {82, 9, 1, 20}, {100, 8, 1}, {130, 5, 1, 4}};
constexpr int kItemFrames = 150;
static_assert(kItemFrames < int(disc::kLunger.sleep));

struct ItemsSeen {
  size_t next = 0;
  int64_t pressed_at = -1;
  bool button1 = false;
  uint32_t rubies = 0, hearts_before = 0, hearts = 0;  // at the end
  int32_t most_light = 0;  // the lantern's light time at its highest
  bool on_the_rope = false, rubies_sign = false;
  uint32_t got_sign = 0, protection_flashes = 0, dark = 0;
  bool operator==(const ItemsSeen&) const = default;
};
ItemsSeen items;

uint32_t used_item(const Use& u) { return u.item < 0 ? kBeamSword : uint32_t(u.item); }

PointerInput with_items(int64_t field, int64_t) {
  PointerInput in{};
  items.on_the_rope = items.on_the_rope || hero_sprite_record.at(0).get(sprite_record::rope_state) != 0;
  items.most_light = std::max(items.most_light, int32_t(lantern_light_time.get()));
  // The sign of too few rubies and the got sign wait for a press.
  if ((rubies_sign_state.get() == 1 || got_sign_state.get() == 1) && items.pressed_at < 0) {
    in.button1 = field % 20 < 3;
    return in;
  }
  if (items.pressed_at >= 0) {
    if (field - items.pressed_at < 4) {
      (items.button1 ? in.button1 : in.button2) = 1;
      return in;
    }
    items.pressed_at = -1;
  }
  // First a few steps left, away from the door at the entry (a press there brings up its sign).
  const int frame = kit::call_count(update_tools_start);
  if (frame >= 12 && frame < 21) in.dx = -4;
  // Under the protection, a turn to the right and back.
  if (frame >= 88 && frame < 90) in.dx = 4;
  if (frame >= 94 && frame < 96) in.dx = -4;
  if (items.next >= std::size(kUses) || frame < kUses[items.next].frame) return in;
  const Use& u = kUses[items.next++];
  if (u.item != -2) item_quantities.at(used_item(u)).set(u.count);
  if (u.rubies >= 0) item_quantities.at(kRubies).set(uint32_t(u.rubies));
  if (u.item >= 0) selected_item.set(uint32_t(u.item));
  items.button1 = u.item < 0;
  if (u.item == -2) items.hearts_before = life_hearts.get();
  items.pressed_at = field;
  (items.button1 ? in.button1 : in.button2) = 1;
  return in;
}

kit::Outcome items_in_room_0() {
  items = ItemsSeen{};
  kit::spy(display_rubies_sign_start).copies([](const kit::Call&) {
    items.rubies_sign = true;
    return none();
  });
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = with_items;
    additions.dark_first_place = true;
  }, kItemFrames);
  items.rubies = item_quantities.at(kRubies).get();
  items.hearts = life_hearts.get();
  items.got_sign = got_sign_state.get();
  items.protection_flashes = protection_count.get();
  items.dark = dark_room.get();
  return o;
}

void expect_items_used(const ItemsSeen& i) {
  EXPECT_EQ(i.next, std::size(kUses));
  // The rope went up; the glove at last with too few rubies (4 of 10) only brought up the sign.
  EXPECT_EQ(i.rubies, 4u);
  EXPECT_TRUE(i.rubies_sign);
  EXPECT_TRUE(i.on_the_rope);
  // The first thrust took the heart container by the entry; its sign went at a press.
  EXPECT_EQ(i.hearts, i.hearts_before + 1);
  EXPECT_EQ(i.got_sign, 0u);
  // The protection (20 rubies) flashed the hero, facing either way.
  EXPECT_GT(i.protection_flashes, 0u);
  // The place is dark: the lamp lit the lantern.
  EXPECT_EQ(i.dark, 1u);
  EXPECT_GT(i.most_light, 0);
}

TEST_F(WholeGameReach, TheHerosItemsInRoomZero) {
  expect_whole(items_in_room_0(), update_tools_start);
  expect_items_used(items);
}

TEST_F(WholeGameReach, TheHerosItemsInRoomZeroReplay) {
  expect_same_replayed<ItemsSeen>(items_in_room_0, update_tools_start, items, expect_items_used);
}

const Scenario kReached[] = {Scenario([] { start_to_exit(); }), Scenario([] { room_0_with_more_enemies(); }),
                             Scenario([] { items_in_room_0(); })};

}  // namespace
