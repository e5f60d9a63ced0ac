// The whole game on the scenario disc: the smaller runs that take the game through the paths the
// other scenarios leave alone, each checked as a whole game and counted by the reach listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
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
  // Its macro steps a row down per word, so each round's second attack runs below the hero's
  // body and stays live; the second round's patrol spends it at the hero, then its first
  // attack hits: three in all.
  EXPECT_EQ(e.damage, 3u) << "the first attack of each round and the carried-over second";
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
// The sword, the beam, a throw, the glove, the lamp, the big jump, the protection, the beam again
// while the hero has turned right (at the glove target, which the hero has walked past), the
// rope, and the glove again with too few rubies.
constexpr Use kUses[] = {{8, -2, 0},  {25, -1, 1},    {35, 3, 3},  {40, 5, 1},  {55, 0, 1},
                         {70, 13, 1}, {82, 9, 1, 20}, {91, -1, 1}, {100, 8, 1}, {130, 5, 1, 4}};
// The uses whose projectiles the run follows: the beam, the throw, the beam at the target.
constexpr size_t kBeamUse = 1, kThrowUse = 2, kTargetBeamUse = 7;
constexpr int kItemFrames = 150;
static_assert(kItemFrames < int(disc::kLunger.sleep));

// An enemy in play as a frame's check of the projectiles finds it: its slot, its place
// (playfield blocks), its mask set, combat kind and vulnerability class.
struct Target {
  uint32_t slot = 0;
  int32_t x = 0, y = 0;
  uint32_t set = 0, kind = 0, cls = 0;
  bool operator==(const Target&) const = default;
};

// A shot of the hero's: the hero as its launcher found it, and the projectile it became.
struct ShotSeen {
  uint32_t type = 0;
  size_t use = 0;  // the use (of kUses) that fired it
  bool launched = false, ended = false;
  int32_t slot_x = 0, slot_y = 0, scroll_x = 0, scroll_y = 0, facing = 0;
  bool crouching = false, jumping_up = false, lunge = false;
  std::vector<uint32_t> created, created_wanted;  // init_projectile's eleven arguments
  int record = -1;
  // Its place (in eighths of a block) at each frame's check while it flew, with the enemies in
  // play then, and the miss effects made and the sounds the projectile checks played meanwhile
  // (screen blocks or the sound, with the count of places seen by then).
  std::vector<std::pair<int32_t, int32_t>> path, path_wanted;
  std::vector<std::vector<Target>> targets;
  std::vector<std::vector<int32_t>> misses, misses_wanted;
  std::vector<std::pair<uint32_t, int32_t>> sounds, sounds_wanted;
  // The enemies' damage as it was launched and once it was over; of the enemy it met, that slot,
  // its damage at the launch and at the end.
  std::vector<uint32_t> damage_at_launch, damage_at_end;
  std::vector<uint32_t> met_damage, met_damage_wanted;
  bool operator==(const ShotSeen&) const = default;
};

// The big jump: the hero's place and phase at each call of its rise and its descent.
struct JumpStep {
  bool up = false;
  int32_t x = 0, y = 0, phase = 0;
  bool operator==(const JumpStep&) const = default;
};

struct ItemsSeen {
  size_t next = 0;
  int64_t pressed_at = -1;
  bool button1 = false;
  uint32_t rubies = 0, hearts_before = 0, hearts = 0;  // at the end
  std::vector<uint32_t> rubies_at_use;  // the rubies as each use began (before its counts were set)
  int32_t most_light = 0;  // the lantern's light time at its highest
  bool on_the_rope = false, rubies_sign = false;
  uint32_t got_sign = 0, protection_flashes = 0, protection = 0, dark = 0;
  uint32_t flashes_right = 0, flashes_left = 0;
  ShotSeen beam, thrown, target_beam;  // projectile types 0, 5 and 0
  // The glove's frames: the countdown at each of its routines' calls, and the frames they came in.
  std::vector<std::pair<uint32_t, std::string>> glove;
  std::vector<int> glove_frames;
  std::vector<uint32_t> blast_in_box, blast_wanted, blast_got;  // damage per slot 1-20
  std::vector<JumpStep> jump, jump_wanted;
  int32_t jump_start_x = 0, jump_start_y = 0, jump_facing = 0, landed_x = 0, landed_y = 0;
  int32_t landed_x_wanted = 0, landed_y_wanted = 0;
  bool landed = false;
  bool operator==(const ItemsSeen&) const = default;
};
ItemsSeen items;

uint32_t used_item(const Use& u) { return u.item < 0 ? kBeamSword : uint32_t(u.item); }

PointerInput with_items(int64_t field, int64_t) {
  PointerInput in{};
  items.on_the_rope = items.on_the_rope || hero_sprite_record.at(0).get(sprite_record::rope_state) != 0;
  if (!items.jump.empty() && !items.landed && hero_sprite_record.at(0).get(sprite_record::big_jump) == 0) {
    items.landed = true;
    items.landed_x = hero_position_record.at(0).get(position_record::x);
    items.landed_y = hero_position_record.at(0).get(position_record::y);
  }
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
  items.rubies_at_use.push_back(item_quantities.at(kRubies).get());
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

// ---- what the items did, as their routines make it on the room's data ----------------------

// The collision map as the game reads it: the byte at y x the row width + x, with no test of
// the bounds (off the side of a row is the next row's or the last one's end).
uint32_t block_at(int32_t x, int32_t y) {
  return read8(collision_map.get() + uint32_t(y * int32_t(map_row_width.get()) + x));
}
bool solid(uint32_t b) { return b == 37 || b == 57 || b == 86; }
bool hero_floor(uint32_t b) {
  for (const uint32_t f : {1u, 3u, 5u, 8u, 14u, 28u, 31u, 74u})
    if (b == f) return true;
  return false;
}

Record shot_record(int n) { return Record{projectile_table.get() + projectile_record::size * uint32_t(n)}; }

std::vector<uint32_t> enemy_damage() {
  std::vector<uint32_t> d;
  for (uint32_t slot = 1; slot <= 20; ++slot) d.push_back(damage_counters.at(slot).get());
  return d;
}

std::vector<Target> targets_now() {
  std::vector<Target> t;
  for (uint32_t slot = 1; slot <= 20; ++slot) {
    if (slot_active.at(slot).get() == 0) continue;
    const Record definition{enemy_definition_base.get() + (slot - 1) * enemy_definition::size};
    t.push_back({slot, slot_x.at(slot).get(), slot_y.at(slot).get(), slot_set_number.at(slot).get(),
                 definition.get(enemy_definition::combat_kind),
                 Record{sprite_records.at(slot).get()}.get(sprite_record::set_key)});
  }
  return t;
}

void launched(ShotSeen& s, const std::vector<uint32_t>& created) {
  const Record hero = hero_sprite_record.at(0);
  s.launched = true;
  s.damage_at_launch = enemy_damage();
  s.created = created;
  s.slot_x = slot_x.at(0).get();
  s.slot_y = slot_y.at(0).get();
  s.scroll_x = int32_t(scroll_x.get());
  s.scroll_y = int32_t(scroll_y.get());
  s.facing = hero.get(sprite_record::facing);
  s.crouching = hero.get(sprite_record::crouching) != 0;
  s.jumping_up = hero.get(sprite_record::jumping_up) != 0;
  s.lunge = hero.get(sprite_record::lunge) != 0;
}

// At each frame's check of the projectiles: where the shot's projectile is while it flies.
void follow(ShotSeen& s) {
  if (!s.launched || s.ended) return;
  for (int n = 0; n < 10 && s.record < 0; ++n)
    if (shot_record(n).get(projectile_record::type) == s.type &&
        shot_record(n).get(projectile_record::state) != projectile_record::state_free)
      s.record = n;
  if (s.record < 0) {
    s.ended = true;
    s.damage_at_end = enemy_damage();
    return;
  }
  const Record p = shot_record(s.record);
  const uint32_t state = p.get(projectile_record::state);
  if (state == projectile_record::state_free) {
    s.ended = true;
    s.damage_at_end = enemy_damage();
  }
  if (state == projectile_record::state_flying) {
    s.path.emplace_back(p.get(projectile_record::fine_x), p.get(projectile_record::fine_y));
    s.targets.push_back(targets_now());
  }
}

// What a launcher makes of the hero's place, and how its projectile flies on the room's map.
struct Launcher {
  int32_t stand_v, crouch_v, left_start;
  bool lunge;
  int32_t dx, dy, gravity;
};
constexpr Launcher kStraightShot{-1, 0, 13, false, 32, 0, 0}, kLobShot{0, 2, 13, true, 20, -10, 2};

struct Flight {
  std::vector<uint32_t> created;
  std::vector<std::pair<int32_t, int32_t>> path;
  std::vector<std::vector<int32_t>> misses;
  std::vector<std::pair<uint32_t, int32_t>> sounds;
  std::vector<uint32_t> met_damage;
};

// Whether an enemy can be hurt by a hero's shot of this type: a stand of combat kind 7 by none
// (only the glove's blast and the bomb hurt it), any other by the bit of its class's
// vulnerabilities that the type tests.
bool hurt_by(const Target& t, uint32_t type) {
  if (t.kind == 7) return false;
  const uint32_t v = read8(vulnerability_table.address() + t.cls - 1);
  switch (type) {
    case 0: return (v & 1) != 0;
    case 5: return (v & 32) != 0;
    case 7: return (v & 64) != 0;
    default: return false;
  }
}

// What the weapon line of a hero's projectile at screen (sx, sy) meets of the enemies in play, in
// slot order: the first whose mask row under the line's columns (cut at the mask's first column;
// the overlap of the module's edge masks) has a cell in its second mask turns it away, a cell in
// its body hurts the enemy or, when it cannot be hurt, glances off it; either way the
// projectile ends there. The walkers show only images with the walker set's first mask record.
struct Contact {
  bool met = false, hurt = false;
  uint32_t slot = 0;
  int32_t x = 0, y = 0;  // the impact point, on the screen
};
Contact sprite_contact(const ShotSeen& s, const Record& mask, int32_t sx, int32_t sy, const std::vector<Target>& targets) {
  const uint32_t length = mask.get(image_mask_record::weapon_length), point = mask.get(image_mask_record::weapon_point);
  if (length == 0 || s.created.empty() || s.created[10] == 0) return {};
  for (const Target& t : targets) {
    const int32_t tx = t.x - s.scroll_x, ty = t.y - s.scroll_y;
    int32_t w = int32_t(length) - 1, col = sx + int32_t(point % 18) - tx;
    const int32_t row = sy + int32_t(point / 18) - ty;
    if (row < 0 || row >= 14 || col + w <= 0 || col >= 17) continue;
    if (col <= 0) {
      w = col + w - 1;
      col = 1;
    }
    const uint32_t overlap = edge_masks_left.at(uint32_t(16 - col)).get() &
                             edge_masks_right.at(uint32_t(std::max(16 - (col + w), 0))).get();
    const Record record{cmap_addresses.at(t.set).get()};
    const bool second = (record.get(image_mask_record::second_mask(uint32_t(row))) & overlap) != 0;
    const bool body = (record.get(image_mask_record::body_mask(uint32_t(row))) & overlap) != 0;
    if (!second && !body) continue;
    return {true, !second && hurt_by(t, s.type), t.slot, tx + col + w / 2, ty + row};
  }
  return {};
}

Flight flight_wanted(const ShotSeen& s, const Launcher& l) {
  Flight f;
  const int32_t v = s.crouching ? l.crouch_v : s.jumping_up ? -4 : l.stand_v;
  const int32_t y = s.slot_y + 8 + s.scroll_y + v;
  const bool right = s.facing == 2;
  const int32_t step = right ? 1 : -1;
  int32_t start = right ? s.slot_x + 4 + s.scroll_x : s.slot_x + l.left_start + s.scroll_x;
  if (l.lunge && s.lunge) start += 4 * step;
  // The row ahead, as far as it is clear: a wall (57) stops it, a slope only from its side.
  int32_t c = start;
  for (; c != start + 11 * step; c += step) {
    const uint32_t b = block_at(c, y);
    if (b == 57 || (b == 37 && right) || (b == 86 && s.facing == 6)) break;
  }
  const int32_t r = c - step;
  if (right ? r < start + 10 : r > start - 10) {
    f.misses.push_back({r - s.scroll_x, y - s.scroll_y, 0});
    return f;
  }
  const int32_t dx = step * l.dx, x0 = r - 3, y0 = y - 2;
  f.created = {s.type, uint32_t(x0), uint32_t(y0), uint32_t(dx), uint32_t(l.dy), uint32_t(l.gravity), 1, 0, 0, 0, 1};
  int32_t fine_x = (x0 - dx / 8) * 8, fine_y = (y0 - l.dy / 8) * 8, speed_y = l.dy;
  const Record type{projectile_type_table.get() + projectile_type::size * s.type};
  const uint32_t list = dx < 0 ? type.get(projectile_type::left_images) : type.get(projectile_type::right_images);
  uint32_t frame = 0;
  while (read8(list + frame + 1) != projectile_type::list_end) ++frame;
  for (int k = 0; k < 100; ++k) {
    fine_x = int16_t(fine_x + dx);
    fine_y = int16_t(fine_y + speed_y);
    speed_y += l.gravity;
    const int32_t sx = fine_x / 8 - s.scroll_x, sy = fine_y / 8 - s.scroll_y;
    if (sx < -8 || sx > 95 || sy < 0 || sy > 51) break;  // off the screen: the flight is over
    if (read8(list + ++frame) == projectile_type::list_end) frame = 0;
    f.path.emplace_back(fine_x, fine_y);
    const int32_t seen = int32_t(f.path.size());
    const Record mask{projectile_image_masks.at(read8(list + frame)).get()};
    // Its weapon line against the enemies first: one it meets ends it, with the hit effect and
    // sound 5 and the damage when it is hurt, else the miss effect and sound 6.
    const Contact c = size_t(seen) <= s.targets.size() ? sprite_contact(s, mask, sx, sy, s.targets[size_t(seen - 1)])
                                                       : Contact{};
    if (c.met) {
      const uint32_t before = s.damage_at_launch.empty() ? 0 : s.damage_at_launch[c.slot - 1];
      f.met_damage = {c.slot, before, before + (c.hurt ? s.created[10] : 0)};
      if (!c.hurt) f.misses.push_back({c.x, c.y, seen});
      f.sounds.emplace_back(c.hurt ? 5 : 6, seen);
      break;
    }
    // Then against the map: a solid block stops it with a miss there and sound 7 (a hero's shot).
    const uint32_t length = mask.get(image_mask_record::weapon_length), point = mask.get(image_mask_record::weapon_point);
    const int32_t lx = sx + int32_t(point % 18), ly = sy + int32_t(point / 18);
    bool stopped = false;
    for (uint32_t d = 0; d < length && !stopped; ++d)
      if (solid(block_at(lx + int32_t(d) + s.scroll_x, ly + s.scroll_y))) {
        f.misses.push_back({lx + int32_t(d), ly, seen});
        f.sounds.emplace_back(7, seen);
        stopped = true;
      }
    if (stopped) break;
  }
  return f;
}

// The glove's blast: whom it hurts, by the box around the hero and the enemies' classes.
bool hurt_by_the_glove(uint32_t slot) {
  const Record definition{enemy_definition_base.get() + (slot - 1) * enemy_definition::size};
  if (definition.get(enemy_definition::combat_kind) == 7) return true;
  const uint32_t cls = Record{sprite_records.at(slot).get()}.get(sprite_record::set_key);
  return cls != 0 && (vulnerability_table.at(cls - 1).get() & 4) != 0;
}
std::vector<uint32_t> blast_before;
void before_the_blast() {
  const int32_t x = slot_x.at(0).get() + int32_t(scroll_x.get()), y = slot_y.at(0).get() + int32_t(scroll_y.get());
  blast_before.clear();
  for (uint32_t slot = 1; slot <= 20; ++slot) {
    const int32_t sx = slot_x.at(slot).get(), sy = slot_y.at(slot).get();
    const bool in_box = slot_active.at(slot).get() != 0 && sx >= x - 16 && sx <= x + 16 && sy >= y - 10 && sy <= y + 10;
    if (in_box) items.blast_in_box.push_back(slot);
    items.blast_wanted.push_back(in_box && hurt_by_the_glove(slot) ? 200 : 0);
    blast_before.push_back(damage_counters.at(slot).get());
  }
}

void watch_the_items() {
  blast_before.clear();
  // The projectiles of the beam of the second use (the first thrust's beam came with the
  // container's sword item), of the throw of the third and of the beam at the target, as their
  // launchers make them.
  kit::spy(init_projectile_start).args(11).copies([](const kit::Call& c) {
    for (ShotSeen* s : {&items.beam, &items.thrown, &items.target_beam})
      if (items.next == s->use + 1 && c.args[0] == s->type && !s->launched) launched(*s, c.args);
    return none();
  });
  kit::spy(init_miss_start).args(2).copies([](const kit::Call& c) {
    for (ShotSeen* s : {&items.beam, &items.thrown, &items.target_beam})
      if (s->launched && !s->ended) s->misses.push_back({int32_t(c.args[0]), int32_t(c.args[1]), int32_t(s->path.size())});
    return none();
  });
  // The sounds of the projectile checks: of check_collisions and of check_map.
  kit::spy(play_sound_start).args(1).copies([](const kit::Call& c) {
    const bool checks = (c.return_address >= check_collisions_start && c.return_address < reflect_projectile_start) ||
                        (c.return_address >= check_map_start && c.return_address < init_hit_start);
    for (ShotSeen* s : {&items.beam, &items.thrown, &items.target_beam})
      if (checks && s->launched && !s->ended) s->sounds.emplace_back(c.args[0], int32_t(s->path.size()));
    return none();
  });
  kit::spy(check_projectiles_start).copies([](const kit::Call&) {
    follow(items.beam);
    follow(items.thrown);
    follow(items.target_beam);
    return none();
  });
  // The glove's frames (the countdown stands at 0 between them).
  auto glove = [](const char* what) {
    return [what](const kit::Call&) {
      if (glove_countdown.get() != 0 && items.glove.size() < 5) {
        items.glove.emplace_back(glove_countdown.get(), what);
        items.glove_frames.push_back(kit::call_count(update_tools_start));
        if (std::string(what) == "blast") before_the_blast();
      }
      return none();
    };
  };
  kit::spy(power_glove_effect_start).copies(glove("effect"));
  kit::spy(convert_palette_start).copies(glove("true colours"));
  kit::spy(power_glove_blast_start).copies(glove("blast"));
  kit::spy(update_projectiles_start).copies([](const kit::Call&) {
    if (!blast_before.empty() && items.blast_got.empty())
      for (uint32_t slot = 1; slot <= 20; ++slot) items.blast_got.push_back(damage_counters.at(slot).get() - blast_before[slot - 1]);
    return none();
  });
  // The protection's flashes, facing right and mirrored.
  kit::spy(draw_slot_flash_start).copies([](const kit::Call&) {
    ++items.flashes_right;
    return none();
  });
  kit::spy(draw_slot_flash_mirrored_start).copies([](const kit::Call&) {
    ++items.flashes_left;
    return none();
  });
  // The big jump, call by call.
  kit::spy(init_big_jump_start).copies([](const kit::Call&) {
    items.jump_start_x = hero_position_record.at(0).get(position_record::x);
    items.jump_start_y = hero_position_record.at(0).get(position_record::y);
    items.jump_facing = hero_sprite_record.at(0).get(sprite_record::facing);
    return none();
  });
  auto step = [](bool up) {
    return [up](const kit::Call&) {
      items.jump.push_back({up, hero_position_record.at(0).get(position_record::x),
                            hero_position_record.at(0).get(position_record::y),
                            int32_t(hero_sprite_record.at(0).get(sprite_record::jump_phase))});
      return none();
    };
  };
  kit::spy(big_jump_up_start).copies(step(true));
  kit::spy(big_jump_down_start).copies(step(false));
}

void big_jump_wanted(ItemsSeen& i);

kit::Outcome items_in_room_0() {
  items = ItemsSeen{};
  for (auto [shot, type, use] : {std::tuple{&items.beam, 0u, kBeamUse}, std::tuple{&items.thrown, 5u, kThrowUse},
                                  std::tuple{&items.target_beam, 0u, kTargetBeamUse}}) {
    shot->type = type;
    shot->use = use;
  }
  kit::spy(display_rubies_sign_start).copies([](const kit::Call&) {
    items.rubies_sign = true;
    return none();
  });
  watch_the_items();
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = with_items;
    additions.dark_first_place = true;
    additions.glove_target = true;
  }, kItemFrames);
  items.rubies = item_quantities.at(kRubies).get();
  items.hearts = life_hearts.get();
  items.got_sign = got_sign_state.get();
  items.protection_flashes = protection_count.get();
  items.protection = protection_flag.get();
  // What the routines make of the hero's places and the room's data.
  for (const auto& [shot, launcher] : {std::pair{&items.beam, kStraightShot}, std::pair{&items.thrown, kLobShot},
                                       std::pair{&items.target_beam, kStraightShot}}) {
    const Flight f = flight_wanted(*shot, launcher);
    shot->created_wanted = f.created;
    shot->path_wanted = f.path;
    shot->misses_wanted = f.misses;
    shot->sounds_wanted = f.sounds;
    shot->met_damage_wanted = f.met_damage;
    if (!f.met_damage.empty() && !shot->damage_at_end.empty())
      shot->met_damage = {f.met_damage[0], f.met_damage[1], shot->damage_at_end[f.met_damage[0] - 1]};
  }
  big_jump_wanted(items);
  items.dark = dark_room.get();
  return o;
}

// The beam flies level, 4 blocks a frame, the throw in its arc, each from where its launcher
// puts it by the hero, until it leaves the screen, its weapon line meets an enemy or a wall.
void expect_the_shots(const ItemsSeen& i) {
  for (const ShotSeen* shot : {&i.beam, &i.thrown, &i.target_beam}) {
    SCOPED_TRACE(shot->use);
    ASSERT_TRUE(shot->launched);
    EXPECT_TRUE(shot->ended);
    EXPECT_EQ(shot->created, shot->created_wanted) << "type, place, speeds, gravity, one run, damage 1";
    EXPECT_EQ(shot->path, shot->path_wanted);
    EXPECT_EQ(shot->misses, shot->misses_wanted);
    EXPECT_EQ(shot->sounds, shot->sounds_wanted);
    EXPECT_EQ(shot->met_damage, shot->met_damage_wanted);
    // On one row, 32 eighths (4 blocks) a frame the way the hero faced.
    if (shot->type != 0) continue;
    const int32_t ahead = shot->facing == 2 ? 32 : -32;
    for (size_t k = 1; k < shot->path.size(); ++k) {
      EXPECT_EQ(shot->path[k].first - shot->path[k - 1].first, ahead);
      EXPECT_EQ(shot->path[k].second, shot->path[0].second);
    }
  }
  // The first beam and the throw flew away from the one enemy awake, the glove target: some
  // frames each, meeting nothing, until they left the screen.
  for (const ShotSeen* shot : {&i.beam, &i.thrown}) {
    EXPECT_GE(shot->path.size(), 3u) << "a flight of some frames";
    EXPECT_TRUE(shot->misses_wanted.empty());
    EXPECT_TRUE(shot->sounds_wanted.empty());
  }
  // The beam fired at the target met its body, which no hero's shot hurts: it ended there with
  // the miss effect at the impact point and sound 6, and the target took no damage.
  const ShotSeen& t = i.target_beam;
  EXPECT_EQ(t.facing, 2);
  ASSERT_EQ(t.met_damage_wanted.size(), 3u) << "it met an enemy";
  EXPECT_EQ(t.met_damage_wanted[0], disc::kGloveTargetSlot);
  EXPECT_EQ(t.met_damage_wanted[2], t.met_damage_wanted[1]);
  EXPECT_EQ(t.sounds_wanted, (std::vector<std::pair<uint32_t, int32_t>>{{6, int32_t(t.path_wanted.size())}}));
  ASSERT_EQ(t.misses_wanted.size(), 1u);
  EXPECT_EQ(t.misses_wanted[0][2], int32_t(t.path_wanted.size()));
}

// The glove: the inverted grey, the true colours, again, and the blast, in the five frames after
// its use; the blast hurt (200 each) every enemy in its box that the glove hurts, and no other.
void expect_the_glove(const ItemsSeen& i) {
  using G = std::pair<uint32_t, std::string>;
  EXPECT_EQ(i.glove, (std::vector<G>{{5, "effect"}, {4, "true colours"}, {3, "effect"}, {2, "true colours"}, {1, "blast"}}));
  ASSERT_EQ(i.glove_frames.size(), 5u);
  for (size_t k = 0; k < 5; ++k) EXPECT_EQ(i.glove_frames[k], i.glove_frames[0] + int(k));
  ASSERT_EQ(i.blast_wanted.size(), 20u);
  EXPECT_EQ(i.blast_wanted[disc::kGloveTargetSlot - 1], 200u) << "the glove target stands in the box";
  EXPECT_EQ(i.blast_got, i.blast_wanted) << "slots in the box: " << testing::PrintToString(i.blast_in_box);
}

// The big jump: four frames of its rise, jump_rows[phase] rows each and 2, 2, 1, 1 blocks the
// way the hero faces; ten frames of descent, the first six only sideways, the last four falling
// by the rows of phases 3 to 0 until the floor is under it.
void big_jump_wanted(ItemsSeen& i) {
  const int32_t dx = i.jump_facing == 2 ? 1 : -1;
  int32_t x = i.jump_start_x, y = i.jump_start_y;
  for (int32_t phase = 0; phase < 4; ++phase) {
    i.jump_wanted.push_back({true, x, y, phase});
    for (int32_t n = 0; n < jump_rows.at(uint32_t(phase)).get() && !solid(block_at(x, y - 1)); ++n) --y;
    for (int32_t n = 0; n < (phase < 2 ? 2 : 1) && !solid(block_at(x + dx, y)); ++n) x += dx;
  }
  bool down = true;
  for (int32_t phase = 9; phase >= 0 && down; --phase) {
    i.jump_wanted.push_back({false, x, y, phase});
    if (phase < 4)
      for (int32_t n = 0; n < jump_rows.at(uint32_t(phase)).get(); ++n) {
        const uint32_t below = block_at(x + dx, y + 1);
        ++y;
        if (hero_floor(below)) {
          down = false;
          break;
        }
      }
    x += dx;
  }
  i.landed_x_wanted = x;
  i.landed_y_wanted = y;
}

void expect_the_big_jump(const ItemsSeen& i) {
  EXPECT_EQ(i.jump, i.jump_wanted);
  EXPECT_EQ(i.jump.size(), 14u) << "four frames up, ten down";
  EXPECT_TRUE(i.landed);
  EXPECT_EQ(i.landed_x, i.landed_x_wanted);
  EXPECT_EQ(i.landed_y, i.landed_y_wanted);
  EXPECT_EQ(i.landed_y, disc::kRooms[0].floor_row) << "back on the floor";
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
  // What each use paid: the glove 10 rubies, the big jump 5, the protection (its 20 made
  // first) 20; the beam nothing; the glove at last with 4 paid nothing.
  EXPECT_EQ(i.rubies_at_use, (std::vector<uint32_t>{disc::kStartingRubies, disc::kStartingRubies, disc::kStartingRubies,
                                                    disc::kStartingRubies, disc::kStartingRubies - 10,
                                                    disc::kStartingRubies - 10, disc::kStartingRubies - 15, 0, 0, 0}));
  // The protection flashed the hero in 64 frames' drawings, facing either way, and ended.
  EXPECT_EQ(i.protection_flashes, 64u);
  EXPECT_EQ(i.flashes_right + i.flashes_left, 64u);
  EXPECT_GT(i.flashes_right, 0u);
  EXPECT_GT(i.flashes_left, 0u);
  EXPECT_EQ(i.protection, 0u);
  // The place is dark: the lamp lit the lantern, from out, for the best lamp a new game owns
  // (item 2): its full time and the 32 frames of the rise.
  EXPECT_EQ(i.dark, 1u);
  EXPECT_EQ(i.most_light, 1280 + 32);
  expect_the_shots(i);
  expect_the_glove(i);
  expect_the_big_jump(i);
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
