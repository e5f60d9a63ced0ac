// The whole game on the scenario disc: the sword's sound mixed into the room's music, the hero's
// slide down a slope and its jump off a column, bread laid in a walker's way and a bomb that
// goes off on the ground. Each scenario runs straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameMoves = kit::Test;

// ---- the sword's sound in the sound maps -----------------------------------------------------------

// A map as the sound service output it with an effect mixed in: the effect, its sector, the
// map's bytes.
struct Mixed {
  uint32_t effect = 0, sector = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Mixed&) const = default;
};
struct SoundSeen {
  std::vector<uint32_t> sounds;  // play_sound's numbers
  bool beam = false;             // a sword that fires the beam (item 24, or 25 unhurt)
  std::vector<Mixed> mixed;
  bool operator==(const SoundSeen&) const = default;
};
SoundSeen sound;

std::vector<uint8_t> bytes_at(uint32_t at, uint32_t n) {
  std::vector<uint8_t> b(n);
  for (uint32_t k = 0; k < n; ++k) b[k] = uint8_t(read8(at + k));
  return b;
}

constexpr int kSwordFrame = 10, kSoundFrames = 40;
constexpr uint32_t kBeamSword = 24, kSecondSword = 25;

// Room 0: a few steps left from the entry (away from the heart container the sword would take
// there, and from the door), then one thrust of the sword.
PointerInput one_thrust(int64_t, int64_t) {
  PointerInput in{};
  const int frame = kit::call_count(update_tools_start);
  if (frame >= 2 && frame < 8) in.dx = -4;
  in.button1 = frame >= kSwordFrame && frame < kSwordFrame + 2;
  return in;
}

kit::Outcome the_swords_sound() {
  sound = SoundSeen{};
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = one_thrust;
    kit::spy(play_sound_start).args(1).copies([](const kit::Call&) {
      sound.beam = item_quantities.at(kBeamSword).get() != 0 ||
                   (item_quantities.at(kSecondSword).get() != 0 && damage_counters.at(0).get() == 0);
      return none();
    });
    // The service outputs the map it has mixed the current effect's sector into.
    kit::spy(sm_output_start).copies([](const kit::Call&) {
      const uint32_t entry = current_effect.get();
      if (entry == 0) return none();
      const uint32_t map = smap_last_output.get();
      sound.mixed.push_back(Mixed{(entry - sound_effect_table.address()) / sound_effect_entry::size,
                                  effect_sector.get(), bytes_at(smap_buffer.at(map).get(), disc::kEffectSectorBytes)});
      return none();
    });
  }, kSoundFrames);
  for (const kit::Call& c : kit::calls_to(play_sound_start)) sound.sounds.push_back(c.args[0]);
  return o;
}

// The bits of a sector's byte k that belong to the left channel: bytes 0 and 2 of each of a
// sound group's four parameter longs, and the low four bits of each sample byte.
uint8_t left_bits(size_t k) { return k % 128 < 16 ? (k % 2 ? 0x00 : 0xFF) : 0x0F; }

// The sector of room 0's track whose left channel the map holds (an effect's sector leaves the
// music's left channel as it is), or -1 when none.
int music_sector_held(const std::vector<uint8_t>& map) {
  for (uint32_t n = 0; n < disc::kTrackSectors; ++n) {
    const std::vector<uint8_t> music = disc::room_music_sector(0, n);
    bool same = map.size() == music.size();
    for (size_t k = 0; same && k < music.size(); ++k) same = ((map[k] ^ music[k]) & left_bits(k)) == 0;
    if (same) return int(n);
  }
  return -1;
}

// Sector n of room 0's track with an effect's sector mixed in: the map keeps the music's
// left-channel parameters and takes the effect's right-channel ones; the samples are ORed.
std::vector<uint8_t> mixed_into_music(uint32_t n, const std::vector<uint8_t>& effect) {
  const std::vector<uint8_t> music = disc::room_music_sector(0, n);
  std::vector<uint8_t> m(effect.size());
  for (size_t k = 0; k < m.size(); ++k)
    m[k] = k % 128 < 16 ? (k % 2 ? effect[k] : music[k]) : uint8_t(music[k] | effect[k]);
  return m;
}

void expect_sword_heard(const SoundSeen& s) {
  // The thrust asked for the sword's sound (the beam's, with the beam sword).
  ASSERT_FALSE(s.sounds.empty());
  EXPECT_EQ(s.sounds[0], s.beam ? 4u : 0u);
  // Its effect's sectors went into the maps that followed, one a map, each the disc's sector,
  // into the music's sectors as they come, one a map.
  const uint32_t e = disc::kSoundEffect(s.sounds[0]);
  ASSERT_GE(s.mixed.size(), size_t(disc::kEffectSectors[e]));
  const int first = music_sector_held(s.mixed[0].bytes);
  ASSERT_GE(first, 0) << "the first map holds no sector of room 0's track";
  for (uint32_t k = 0; k < disc::kEffectSectors[e]; ++k) {
    const Mixed& m = s.mixed[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(m.effect, e);
    EXPECT_EQ(m.sector, k);
    const uint32_t n = uint32_t(first) + k;
    ASSERT_LT(n, disc::kTrackSectors);
    EXPECT_EQ(music_sector_held(m.bytes), int(n)) << "the map holds the track's next sector";
    EXPECT_TRUE(m.bytes == mixed_into_music(n, disc::effect_sector(e, k))) << "the music's sector with the effect's";
  }
}

TEST_F(WholeGameMoves, TheSwordsSoundIsMixedIntoTheMaps) {
  expect_whole(the_swords_sound(), update_tools_start);
  expect_sword_heard(sound);
}

TEST_F(WholeGameMoves, TheSwordsSoundIsMixedIntoTheMapsReplay) {
  expect_same_replayed<SoundSeen>(the_swords_sound, update_tools_start, sound, expect_sword_heard);
}

// ---- the slide and the jump off the column -------------------------------------------------------

int32_t hero_x() { return hero_position_record.at(0).get(position_record::x); }
int32_t hero_y() { return hero_position_record.at(0).get(position_record::y); }
uint32_t hero_flag(Field<1, false> f) { return hero_sprite_record.at(0).get(f); }

// The hero's place and state at each frame's update of the tools.
struct At {
  int32_t x = 0, y = 0;
  uint32_t climbing = 0, jumping_up = 0, jumping_down = 0;
  bool operator==(const At&) const = default;
};
struct MovesSeen {
  std::vector<At> frames;
  std::vector<int32_t> jump_rows;
  int jump_off_at = -1;  // the frame the climb became a jump
  bool operator==(const MovesSeen&) const = default;
};
MovesSeen moves;

constexpr int kMovesFrames = 90;
constexpr int32_t kJumpOffRow = disc::kLowFloorRow - 4;  // climbed this far, then right

// The hero lands on the slope and slides to the lower floor; the player then walks it left to
// the column, climbs, and once it is four rows up holds the stick right until it lands again.
PointerInput slide_and_jump(int64_t, int64_t) {
  PointerInput in{};
  if (moves.frames.empty()) return in;
  const At& now = moves.frames.back();
  const bool slid = now.y == disc::kLowFloorRow;
  if (moves.jump_off_at >= 0 || now.jumping_up || now.jumping_down) {
    in.dx = 4;
  } else if (now.climbing) {
    if (now.y > kJumpOffRow) in.dy = -4;
    else in.dx = 4;
  } else if (slid && now.x > disc::kLowColumn.x) {
    in.dx = -4;
  } else if (slid) {
    in.dy = -4;
  }
  return in;
}

kit::Outcome slide_and_jump_off() {
  moves = MovesSeen{};
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = slide_and_jump;
    additions.slope_and_column = true;
    kit::spy(update_tools_start).copies([](const kit::Call&) {
      const At a{hero_x(), hero_y(), hero_flag(sprite_record::climb_a), hero_flag(sprite_record::jumping_up),
                 hero_flag(sprite_record::jumping_down)};
      if (moves.jump_off_at < 0 && !moves.frames.empty() && moves.frames.back().climbing && a.jumping_up)
        moves.jump_off_at = int(moves.frames.size());
      moves.frames.push_back(a);
      return none();
    });
  }, kMovesFrames);
  for (uint32_t i = 0; i < 4; ++i) moves.jump_rows.push_back(int32_t(jump_rows.at(i).get()));
  return o;
}

void expect_slide_and_jump(const MovesSeen& m) {
  const std::vector<At>& f = m.frames;
  // The slide: the first frame on the slope's top block, then two blocks down the slope (left
  // and down, one of each a step) a frame, until the step onto the lower floor ends it.
  size_t on = 0;
  while (on < f.size() && !(f[on].x == disc::kSlope.top_x && f[on].y == disc::kSlope.top_y)) ++on;
  ASSERT_LT(on + 3, f.size()) << "the hero landed on the slope's top";
  ASSERT_GT(on, 0u);
  EXPECT_EQ(f[on - 1].x, disc::kHeroX) << "it fell onto it from above";
  EXPECT_LT(f[on - 1].y, disc::kSlope.top_y);
  for (int32_t k = 1; k <= 2; ++k) {
    EXPECT_EQ(f[on + k].x, disc::kSlope.top_x - 2 * k);
    EXPECT_EQ(f[on + k].y, disc::kSlope.top_y + 2 * k);
  }
  EXPECT_EQ(f[on + 2].y, disc::kLowFloorRow);
  EXPECT_EQ(f[on + 3].y, disc::kLowFloorRow) << "it stands on the lower floor";
  // The jump off the column: three columns right and one row up in the climb's last frame...
  ASSERT_GT(m.jump_off_at, 0) << "the climb ended in a jump";
  const size_t j = size_t(m.jump_off_at);
  ASSERT_LT(j + 9, f.size());
  EXPECT_EQ(f[j - 1].x, disc::kLowColumn.x);
  EXPECT_LE(f[j - 1].y, kJumpOffRow);
  EXPECT_EQ(f[j].x, f[j - 1].x + 3);
  EXPECT_EQ(f[j].y, f[j - 1].y - 1);
  EXPECT_EQ(f[j].climbing, 0u);
  // ... then the jump through open air: rising the jump's rows of phases 0 to 3, two columns a
  // frame in phases 0 and 1 and one after; falling them back, one column a frame and two in
  // phase 0.
  int32_t x = f[j].x, y = f[j].y;
  for (int32_t p = 0; p < 4; ++p) {
    x += p < 2 ? 2 : 1;
    y -= m.jump_rows[size_t(p)];
    EXPECT_EQ(f[j + 1 + size_t(p)].x, x) << "rising, phase " << p;
    EXPECT_EQ(f[j + 1 + size_t(p)].y, y) << "rising, phase " << p;
  }
  for (int32_t p = 3; p >= 0; --p) {
    x += p == 0 ? 2 : 1;
    y += m.jump_rows[size_t(p)];
    EXPECT_EQ(f[j + 8 - size_t(p)].x, x) << "falling, phase " << p;
    EXPECT_EQ(f[j + 8 - size_t(p)].y, y) << "falling, phase " << p;
  }
  EXPECT_EQ(f[j + 8].jumping_down, 0u);
  // Then the fall of three rows a frame, straight down to the lower floor.
  size_t k = j + 9;
  while (y < disc::kLowFloorRow && k < f.size()) {
    y = std::min(y + 3, disc::kLowFloorRow);
    EXPECT_EQ(f[k].x, x) << "falling at frame " << k;
    EXPECT_EQ(f[k].y, y) << "falling at frame " << k;
    ++k;
  }
  EXPECT_EQ(y, disc::kLowFloorRow) << "it came down on the floor";
}

TEST_F(WholeGameMoves, TheHeroSlidesDownASlopeAndJumpsOffAColumn) {
  expect_whole(slide_and_jump_off(), update_tools_start);
  expect_slide_and_jump(moves);
}

TEST_F(WholeGameMoves, TheHeroSlidesDownASlopeAndJumpsOffAColumnReplay) {
  expect_same_replayed<MovesSeen>(slide_and_jump_off, update_tools_start, moves, expect_slide_and_jump);
}

// ---- bread laid in the kind-C walker's way ---------------------------------------------------------

// Room 0 with the additions' kind-C walker and the bread's ground: the hero steps left off the
// door, turns right and throws bread (item 6) towards the walker, then walks to the room's left
// end, out of every walker's reach, and waits there until the bread has gone. The loaf comes
// down on the ground; the walker, back from its first attack on the hero, takes the bread for
// the hero.
constexpr uint32_t kBread = 6;
constexpr uint32_t kBreadKind = 18, kBreadId = 118, kBreadFrames = 240;
constexpr int32_t kFarLeft = 4;

struct BreadFrame {
  uint32_t timer = 0;     // bread_timer
  int tool = -1;          // the bread's tool slot, -1 when none lies
  uint32_t tool_timer = 0;
  int32_t tool_x = 0, tool_y = 0, bread_x = 0, bread_y = 0;
  bool operator==(const BreadFrame&) const = default;
};
// Where a thrown thing came down: the projectile as the last map test before the landing found
// it (its place, its fall), the arguments of the routine that laid it (init_bread, init_bomb)
// and the frame (the tools' updates so far).
struct Landing {
  int32_t shot_x = 0, shot_y = 0, speed_y = 0, scroll_x = 0, scroll_y = 0;
  int32_t x = 0, y = 0;
  int frame = 0;
  bool operator==(const Landing&) const = default;
};
// The kind-C walker's test of its engagement box: the box as the call passes it, the walker's
// corner and the target in slot 0 at the call; the bread as it lies, the hero's own corner (as
// the frame left it) and the walker's state after the frame.
struct Look {
  int frame = 0;
  int16_t box[4] = {};
  int32_t walker_x = 0, walker_y = 0, target_x = 0, target_y = 0, scroll_x = 0, scroll_y = 0;
  uint32_t bread = 0;
  int32_t bread_x = 0, bread_y = 0;
  bool operator==(const Look&) const = default;
};
struct WalkerFrame {
  uint32_t state = 0;
  int32_t hero_x = 0, hero_y = 0;  // slot 0's corner
  bool operator==(const WalkerFrame&) const = default;
};
struct BreadSeen {
  std::vector<BreadFrame> frames;
  std::vector<Landing> landings;
  std::vector<Look> looks;
  std::vector<WalkerFrame> walker;
  std::vector<uint32_t> sounds;
  uint32_t breads_before = 0, breads_after = 0;
  int32_t thrown_at = -1;  // the frame of the throw
  bool operator==(const BreadSeen&) const = default;
};
BreadSeen bread;
Landing landing;
int64_t throw_press = -1;

// The tool slot of the tool with this id lying on the playfield, -1 when none.
int tool_with_id(uint32_t id) {
  for (uint32_t n = 0; n < playfield_tools.count; ++n)
    if (playfield_tools.at(n).get(tool_slot::id) == id) return int(n);
  return -1;
}
int bread_tool() { return tool_with_id(kBreadId); }

// A throw: steps left off the door, a turn right, then in frame kThrowFrame the item chosen (as
// the subscreen would leave it, by `choose`) and button 2 held for four fields. True while the
// press lasts.
constexpr int kThrowFrame = 14;
bool throw_input(int64_t field, PointerInput& in, void (*choose)()) {
  const int frame = kit::call_count(update_tools_start);
  if (throw_press >= 0 && field - throw_press < 4) {
    in.button2 = 1;
    return true;
  }
  if (frame >= 2 && frame < 8) in.dx = -4;
  if (frame >= 10 && frame < 11) in.dx = 4;
  if (frame == kThrowFrame && throw_press < 0) {
    choose();
    throw_press = field;
    in.button2 = 1;
  }
  return false;
}

// Where a thrown projectile of `type` comes down, as laid by the routine at `lay` (x, y).
void watch_the_landing(uint32_t type, uint32_t lay, std::vector<Landing>& landings) {
  kit::spy(check_map_start).args(2).copies([type](const kit::Call& c) {
    const Record p{projectile_table.get() + projectile_record::size * c.args[0]};
    if (p.get(projectile_record::type) != type) return none();
    landing = {p.get(projectile_record::screen_x), p.get(projectile_record::screen_y),
               p.get(projectile_record::speed_y), int32_t(scroll_x.get()), int32_t(scroll_y.get()), 0, 0, 0};
    return none();
  });
  kit::spy(lay).args(2).copies([&landings](const kit::Call& c) {
    Landing l = landing;
    l.x = int32_t(c.args[0]);
    l.y = int32_t(c.args[1]);
    l.frame = kit::call_count(update_tools_start);
    landings.push_back(l);
    return none();
  });
}

// The landing on the bread's ground: falling, the ground within the four rows under its line and
// under its columns; laid one column right of where it fell and one row above the ground, less
// the line's row.
void expect_landed_on_the_ground(const Landing& l) {
  const int32_t top = l.shot_y + int32_t(disc::kShotRow), dy = disc::kBreadGround.row - top;
  EXPECT_GE(l.speed_y, 0) << "it was falling";
  EXPECT_GE(dy, 0);
  EXPECT_LE(dy, 3) << "the ground lies in its four rows";
  const int32_t first = l.shot_x + int32_t(disc::kShotColumn);
  EXPECT_GE(first + int32_t(disc::kShotLength) - 1, disc::kBreadGround.left);
  EXPECT_LE(first, disc::kBreadGround.right);
  EXPECT_EQ(l.x, l.shot_x + l.scroll_x + 1);
  EXPECT_EQ(l.y, l.shot_y + dy + l.scroll_y - 1);
}

PointerInput throw_bread(int64_t field, int64_t) {
  PointerInput in{};
  if (throw_input(field, in, [] {
        item_quantities.at(kBread).set(1);  // as a bought loaf would leave it
        selected_item.set(kBread);
        bread.breads_before = 1;
        bread.thrown_at = kThrowFrame;
      }))
    return in;
  if (kit::call_count(update_tools_start) >= 20 && hero_x() > kFarLeft) in.dx = -4;
  return in;
}

kit::Outcome bread_for_the_walker() {
  bread = BreadSeen{};
  landing = Landing{};
  throw_press = -1;
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = throw_bread;
    additions.more_enemies = true;
    additions.bread_ground = true;
    kit::spy(play_sound_start).args(1);
    watch_the_landing(kBread, init_bread_start, bread.landings);
    kit::spy(check_combat_box_start).args(4).copies([](const kit::Call& c) {
      const uint32_t definition = enemy_definition_base.get() + (disc::kKindCSlot - 1) * enemy_definition::size;
      if (c.args[2] != disc::kKindCSlot || c.args[0] != definition + enemy_definition::kind_c::engage_box)
        return none();
      Look l{kit::call_count(update_tools_start)};
      for (uint32_t k = 0; k < 4; ++k) l.box[k] = int16_t(read16(c.args[0] + 2 * k));
      l.walker_x = slot_x.at(disc::kKindCSlot).get();
      l.walker_y = slot_y.at(disc::kKindCSlot).get();
      l.target_x = slot_x.at(0).get();
      l.target_y = slot_y.at(0).get();
      l.scroll_x = scroll_x.get();
      l.scroll_y = scroll_y.get();
      l.bread = bread_timer.get();
      l.bread_x = bread_x.get();
      l.bread_y = bread_y.get();
      bread.looks.push_back(l);
      return none();
    });
    kit::spy(update_tools_start).copies([](const kit::Call&) {
      BreadFrame f;
      f.timer = bread_timer.get();
      f.tool = bread_tool();
      if (f.tool >= 0) {
        const Record t = playfield_tools.at(uint32_t(f.tool));
        f.tool_timer = t.get(tool_slot::timer);
        f.tool_x = t.get(tool_slot::x);
        f.tool_y = t.get(tool_slot::y);
        if (t.get(tool_slot::kind) != kBreadKind) f.tool = -2;
      }
      f.bread_x = bread_x.get();
      f.bread_y = bread_y.get();
      bread.frames.push_back(f);
      bread.walker.push_back({combat_state.at(disc::kKindCSlot).get(), slot_x.at(0).get(), slot_y.at(0).get()});
      return none();
    });
  }, 60 + int(kBreadFrames));
  for (const kit::Call& c : kit::calls_to(play_sound_start)) bread.sounds.push_back(c.args[0]);
  bread.breads_after = item_quantities.at(kBread).get();
  return o;
}

void expect_bread_laid(const BreadSeen& b) {
  // The throw used the loaf up and made the throw's sound.
  EXPECT_EQ(b.breads_after, b.breads_before - 1);
  EXPECT_NE(std::find(b.sounds.begin(), b.sounds.end(), 9u), b.sounds.end());
  // Where it came down it lies as bread (a tool of kind 18, id 118) with 240 frames to go; the
  // walkers read its place.
  const std::vector<BreadFrame>& f = b.frames;
  size_t laid = 0;
  while (laid < f.size() && f[laid].timer == 0) ++laid;
  ASSERT_LT(laid + kBreadFrames, f.size()) << "bread was laid, and its time ran out";
  EXPECT_GT(laid, size_t(b.thrown_at));
  EXPECT_EQ(f[laid].tool == -2, false) << "its tool is of the bread's kind";
  ASSERT_GE(f[laid].tool, 0);
  EXPECT_EQ(f[laid].bread_x, f[laid].tool_x);
  EXPECT_EQ(f[laid].bread_y, f[laid].tool_y);
  // The playfield counts its time down one a frame to 0; the tool table takes the tool away as
  // its own count reaches 1, one frame before.
  for (size_t k = laid; k < laid + kBreadFrames; ++k) {
    EXPECT_EQ(f[k].timer + (k - laid), f[laid].timer) << "frame " << k;
    if (f[k].tool >= 0) {
      EXPECT_EQ(f[k].tool_timer + (k - laid), f[laid].tool_timer) << "frame " << k;
    }
  }
  EXPECT_GE(f[laid].timer, kBreadFrames - 1);
  EXPECT_EQ(f[laid + kBreadFrames].timer, 0u);
  EXPECT_EQ(f[laid + kBreadFrames].tool, -1) << "the bread is gone";
}

// The landing: the loaf, falling, met the ground within the four rows under its line, and lies
// one column right of where it fell and one row above the ground, less the line's row.
void expect_bread_landed(const BreadSeen& b) {
  ASSERT_EQ(b.landings.size(), 1u) << "one loaf came down";
  const Landing& l = b.landings[0];
  expect_landed_on_the_ground(l);
  // The bread lies there.
  size_t laid = 0;
  while (laid < b.frames.size() && b.frames[laid].timer == 0) ++laid;
  ASSERT_LT(laid, b.frames.size());
  EXPECT_EQ(b.frames[laid].tool_x, l.x);
  EXPECT_EQ(b.frames[laid].tool_y, l.y);
}

// The walker takes the bread for the hero: while it lies, every test of the walker's engagement
// box finds the bread's place in slot 0 (its x less 5, its y lifted by the box's top less 14,
// then the box's offset of 3); the walker turns its back on the hero and walks to it a column a
// frame, and in the first frame whose box holds the bread's point (and not the hero's) it
// engages.
bool in_box(const Look& l, int32_t x, int32_t y) {
  const int32_t px = x + 9 + l.scroll_x, py = y + 14 + l.scroll_y;
  return px >= l.walker_x + 9 + l.box[0] && py >= l.walker_y + 7 + l.box[1] && px <= l.walker_x + 9 + l.box[2] &&
         py <= l.walker_y + 7 + l.box[3];
}
void expect_walker_takes_bread(const BreadSeen& b) {
  std::vector<Look> looks;
  for (const Look& l : b.looks)
    if (l.bread != 0) looks.push_back(l);
  ASSERT_FALSE(looks.empty()) << "the walker looked while the bread lay";
  size_t engaged = looks.size();
  for (size_t k = 0; k < looks.size(); ++k) {
    const Look& l = looks[k];
    SCOPED_TRACE(l.frame);
    EXPECT_EQ(l.target_x, l.bread_x - (l.scroll_x + 5));
    EXPECT_EQ(l.target_y, l.bread_y - (l.scroll_y - 3) + l.box[1] - 14);
    if (in_box(l, l.target_x, l.target_y)) {
      engaged = k;
      break;
    }
  }
  ASSERT_LT(engaged, looks.size()) << "the bread came into the walker's box";
  ASSERT_GE(engaged, 2u) << "the walker walked to it";
  const Look& e = looks[engaged];
  ASSERT_LT(size_t(e.frame), b.walker.size());
  const WalkerFrame& then = b.walker[size_t(e.frame)];
  EXPECT_EQ(then.state, 3u) << "it engaged";
  EXPECT_FALSE(in_box(e, then.hero_x, then.hero_y)) << "the hero was not in its box";
  for (size_t k = 0; k < engaged; ++k) {
    EXPECT_EQ(looks[k + 1].walker_x, looks[k].walker_x + 1) << "towards the bread, frame " << looks[k + 1].frame;
    EXPECT_LT(b.walker[size_t(looks[k].frame)].hero_x, looks[k].walker_x) << "away from the hero";
  }
}

TEST_F(WholeGameMoves, BreadIsLaidAndGoesAway) {
  expect_whole(bread_for_the_walker(), update_tools_start);
  expect_bread_laid(bread);
  expect_bread_landed(bread);
  expect_walker_takes_bread(bread);
}

TEST_F(WholeGameMoves, BreadIsLaidAndGoesAwayReplay) {
  expect_same_replayed<BreadSeen>(bread_for_the_walker, update_tools_start, bread, [](const BreadSeen& b) {
    expect_bread_laid(b);
    expect_bread_landed(b);
    expect_walker_takes_bread(b);
  });
}

// ---- a bomb on the bread's ground -------------------------------------------------------------------

// Room 0 with the bread's ground: the hero steps left off the door, turns right and throws a bomb
// (item 7; a new game has some) towards the ground, and stands there. The bomb comes down on the
// ground and lies lit, a tool of kind 6 whose timer runs from 32; as the tools' update counts it
// to 1 the bomb goes off: sound 8, and the blast at its place + (2, 2) with eight fragments.
constexpr uint32_t kBombs = 7, kBombType = 25, kBombKind = 6, kBombId = 106, kBombTimer = 32;
constexpr uint32_t kFragmentType = 26, kBombSound = 8;
constexpr int kBombFrames = 80;

struct BombFrame {
  int frame = 0;  // the tools' update it was seen at, as it began
  uint32_t timer = 0, kind = 0, lit = 0;
  int32_t x = 0, y = 0;
  bool operator==(const BombFrame&) const = default;
};
struct BombSeen {
  uint32_t bombs_before = 0, bombs_after = 0;
  std::vector<Landing> landings;  // init_bomb's, with the bomb's last map test before it
  std::vector<int> exploded_frames;
  std::vector<BombFrame> frames;                 // every update that found the bomb lying
  std::vector<std::vector<uint32_t>> fragments;  // the blast's init_projectile arguments
  std::vector<uint32_t> explosion_sounds;        // explode_bomb's
  uint32_t lit_after = 0;
  bool operator==(const BombSeen&) const = default;
};
BombSeen bomb;

PointerInput throw_bomb(int64_t field, int64_t) {
  PointerInput in{};
  throw_input(field, in, [] {
    selected_item.set(kBombs);
    bomb.bombs_before = item_quantities.at(kBombs).get();
  });
  return in;
}

kit::Outcome bomb_on_the_ground() {
  bomb = BombSeen{};
  landing = Landing{};
  throw_press = -1;
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = throw_bomb;
    additions.bread_ground = true;
    watch_the_landing(kBombType, init_bomb_start, bomb.landings);
    kit::spy(update_tools_start).copies([](const kit::Call& c) {
      if (const int t = tool_with_id(kBombId); t >= 0) {
        const Record r = playfield_tools.at(uint32_t(t));
        bomb.frames.push_back({c.number, r.get(tool_slot::timer), r.get(tool_slot::kind), bomb_active.get(),
                               r.get(tool_slot::x), r.get(tool_slot::y)});
      }
      return none();
    });
    kit::spy(explode_bomb_start).args(1).copies([](const kit::Call&) {
      bomb.exploded_frames.push_back(kit::call_count(update_tools_start));
      return none();
    });
    kit::spy(init_projectile_start).args(11).copies([](const kit::Call& c) {
      if (c.return_address >= init_bomb_hit_start && c.return_address < light_lantern_start) bomb.fragments.push_back(c.args);
      return none();
    });
    kit::spy(play_sound_start).args(1).copies([](const kit::Call& c) {
      if (c.return_address >= explode_bomb_start && c.return_address < init_bomb_hit_start)
        bomb.explosion_sounds.push_back(c.args[0]);
      return none();
    });
  }, kBombFrames);
  bomb.bombs_after = item_quantities.at(kBombs).get();
  bomb.lit_after = bomb_active.get();
  return o;
}

void expect_bomb_went_off(const BombSeen& b) {
  // The throw used a bomb up.
  EXPECT_GT(b.bombs_before, 0u);
  EXPECT_EQ(b.bombs_after, b.bombs_before - 1);
  // It came down falling on the ground, within the four rows under its line, and lies one
  // column right of where it fell and one row above the ground, less the line's row.
  ASSERT_EQ(b.landings.size(), 1u) << "one bomb came down";
  const Landing& l = b.landings[0];
  expect_landed_on_the_ground(l);
  // From the next update on it lay lit where it came down, its timer from 32 down one an update;
  // the update that counted it to 1 set it off.
  ASSERT_EQ(b.frames.size(), size_t(kBombTimer - 1)) << "32 down to 2 as each update began";
  for (size_t k = 0; k < b.frames.size(); ++k) {
    const BombFrame& f = b.frames[k];
    SCOPED_TRACE(f.frame);
    EXPECT_EQ(f.frame, l.frame + 1 + int(k));
    EXPECT_EQ(f.timer, kBombTimer - k);
    EXPECT_EQ(f.kind, kBombKind);
    EXPECT_EQ(f.lit, 1u);
    EXPECT_EQ(f.x, l.x);
    EXPECT_EQ(f.y, l.y);
  }
  EXPECT_EQ(b.exploded_frames, std::vector<int>{b.frames.back().frame});
  EXPECT_EQ(b.exploded_frames[0] - l.frame, int(kBombTimer) - 1) << "31 frames after it was laid";
  // The blast: sound 8, then, its centre at the bomb's place + (2, 2), eight fragments of the
  // hit effect's type from 4 left and 3 up of it, each its own way, for 9 frames and harmless.
  EXPECT_EQ(b.explosion_sounds, std::vector<uint32_t>{kBombSound});
  const int32_t cx = l.x + 2, cy = l.y + 2;
  const int32_t ways[8][2] = {{0, -48}, {-32, -32}, {32, -32}, {-48, 0}, {48, 0}, {0, 48}, {-32, 32}, {32, 32}};
  ASSERT_EQ(b.fragments.size(), 8u);
  for (size_t k = 0; k < 8; ++k)
    EXPECT_EQ(b.fragments[k], (std::vector<uint32_t>{kFragmentType, uint32_t(cx - 4), uint32_t(cy - 3), uint32_t(ways[k][0]),
                                                     uint32_t(ways[k][1]), 0, 1, 0, 0, 9, 0}))
        << "fragment " << k;
  EXPECT_EQ(b.lit_after, 0u) << "no bomb lit";
  EXPECT_EQ(tool_with_id(kBombId), -1) << "and none lying";
}

TEST_F(WholeGameMoves, ABombComesDownOnTheGroundAndGoesOff) {
  expect_whole(bomb_on_the_ground(), update_tools_start);
  expect_bomb_went_off(bomb);
}

TEST_F(WholeGameMoves, ABombComesDownOnTheGroundAndGoesOffReplay) {
  expect_same_replayed<BombSeen>(bomb_on_the_ground, update_tools_start, bomb, expect_bomb_went_off);
}

const Scenario kReached[] = {Scenario([] { the_swords_sound(); }), Scenario([] { slide_and_jump_off(); }),
                             Scenario([] { bread_for_the_walker(); }), Scenario([] { bomb_on_the_ground(); })};

}  // namespace
