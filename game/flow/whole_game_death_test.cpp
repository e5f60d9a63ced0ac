// The whole game on the scenario disc: a death and the continue. The player chooses the first
// place on the map and stands at its entry; when the room's walkers wake, the lunger beside the
// entry lunges at the hero until its hearts are gone (a second walker comes up and strikes
// harmlessly, a third shoots over the hero's head); the hero's removal flashes, the death
// screen counts down, the player presses button 1 on it, the hero plays its continue, and the
// place starts again without a new load, the hero at the entry with every heart full. Without
// the press the countdown runs out and the game goes back to the world map. Each run starts
// from game_main, runs straight and with yields, and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <cstdlib>
#include <limits>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameDeath = kit::Test;

// Where the death screen's loop draws the hero, once in each of its frames but the last.
constexpr uint32_t kDeathLoopDraw = 0x10943A;
// The return point of the hero's hurt by a touch (not by a projectile).
constexpr uint32_t kContactHit = 0x1074B4;
// The shooter's projectile type: its image set's (the first) plus one; and its slot.
constexpr uint32_t kShooterShotType = 2, kShooterSlot = 3;

// The plane A page on show, and a byte of it.
uint32_t shown_page() { return plane_a_memory.get() + plane_a_selector.get() * 99840 + 32; }
uint32_t page_byte(uint32_t page, uint32_t x, uint32_t y) { return read8(page + y * 416 + x); }

struct DeathSeen {
  int64_t play_field = -1;  // the field of the first play's first frame
  bool looked_left = false;  // the hero shown facing left (mirrored) on the way
  int32_t stalker_x = 0;     // the second walker's column when the hero died
  int strikes = 0;           // its strikes by then
  std::vector<int32_t> strike_x;  // its column at each strike
  // Each of its strikes as it began: the arguments of its macro, and the hero's reference
  // point less the stalker's image column (and the rows likewise).
  std::vector<std::vector<uint32_t>> strike_args;
  std::vector<int32_t> strike_reach_x, strike_reach_y;
  int shots = 0;             // the third walker's shots in the run
  ShotImagesSeen shot_images;  // as its first shot was fired
  int shots_by_death = 0;    // and those by the time the hero died
  // The frames of play (enemy combat passes) counted from the first: the lunger's lunges, the
  // stalker's strikes, the shooter's shots, and the last frame before the death screen.
  int frame = 0;
  std::vector<int> lunge_frames, strike_frames, shot_frames;
  int death_frame = -1;
  std::vector<uint32_t> damage_at_hits;  // the hero's damage counter as each hit came
  uint32_t hearts = 0;
  int64_t screen_field = -1;  // the field the death screen began in
  // The screen on show when the player's press was taken.
  uint32_t box_edge = 0, box_inside = 0, hero_pixels = 0;
  GlyphsSeen text, text_wanted;  // the text beside the hero, and the disc's text as the font lays it out
  uint32_t countdown_at_press = 0;
  std::vector<uint32_t> results;  // init_death's, then the plays' results
  std::vector<uint32_t> resumed;  // the ninth argument of every play
  int loads = 0;
  // The restarted play at its first frame.
  uint32_t countdown = 0, deaths = 0, damage = 0, hero_active = 0;
  // The death screen's frames that drew the hero; the steps back to the world map.
  int screen_frames = 0, back_on_map = 0;
  uint32_t place_active = 0;
  int32_t hero_x = 0, hero_y = 0;
  bool operator==(const DeathSeen&) const = default;
};
DeathSeen death;

// On the death screen the player presses button 1 after a second, for long enough that a
// frame of the screen reads it.
bool press_on_the_death_screen = true;
PointerInput on_the_death_screen(int64_t field, int64_t) {
  PointerInput in{};
  if (death.screen_field >= 0 && press_on_the_death_screen)
    in.button1 = field - death.screen_field >= 60 && field - death.screen_field < 72;
  // Without the press, the player first looks about: a few steps left and back.
  if (!press_on_the_death_screen && death.play_field >= 0) {
    const int64_t t = field - death.play_field;
    if (t >= 30 && t < 40) in.dx = -4;
    if (t >= 40 && t < 50) in.dx = 4;
  }
  return in;
}

void look_at_the_screen() {
  const uint32_t page = shown_page();
  death.box_edge = page_byte(page, 96, 80);
  death.box_inside = page_byte(page, 120, 140);
  for (uint32_t y = 88; y < 144; ++y)
    for (uint32_t x = 196; x < 268; ++x) death.hero_pixels += page_byte(page, x, y) == disc::kHeroColour;
  // The text from (104, 104), between the box's two-pixel edge and the hero's area.
  death.text = glyphs_at(page, 98, 200, 104, uint8_t(death.box_inside));
  death.text_wanted = text_layout(104, disc::kDeathText);
  death.countdown_at_press = death_countdown.get();
}

// The first place chosen and the death; then with the press the continue, to the restarted
// play's first frame; without it the countdown to its end, to the world map.
kit::Outcome death_run(bool press) {
  death = DeathSeen{};
  press_on_the_death_screen = press;
  kit::spy(hero_hit_start).args(1).copies([](const kit::Call& c) {
    if (c.return_address == kContactHit) death.damage_at_hits.push_back(damage_counters.at(0).get());
    return none();
  });
  kit::spy(init_projectile_start).args(1).copies([](const kit::Call& c) {
    death.shots += c.args[0] == kShooterShotType;
    if (c.args[0] != kShooterShotType) return none();
    death.shot_frames.push_back(death.frame);
    if (death.shots == 1) death.shot_images = shot_images_of(kShooterSlot);
    return none();
  });
  kit::spy(init_death_start).copies([](const kit::Call&) {
    death.screen_field = kit::fields();
    death.stalker_x = Record{position_records.at(2).get()}.get(position_record::x);
    death.shots_by_death = death.shots;
    death.death_frame = death.frame;
    for (const kit::Call& m : kit::calls_to(set_alternate_macro_start)) death.strikes += m.args[0] == 2;
    death.hearts = life_hearts.get();
    return none();
  });
  // The press taken: the continue's action looked up (the screen not yet drawn again).
  kit::spy(go_find_hero_action_start).args(1).copies([](const kit::Call& c) {
    if (c.args[0] == 6) look_at_the_screen();
    return none();
  });
  kit::spy(load_playfield_start).args(2);
  // The restarted play's first frame: the first update of the tools after the second play
  // began (the first play had frames of its own before the death).
  kit::spy(playfield_start).args(10).copies([](const kit::Call& c) {
    if (c.number == 2) kit::spy(update_tools_start).never_returns(kit::call_count(update_tools_start) + 1);
    return none();
  });
  kit::spy(back_on_overworld_start);
  kit::spy(check_enemy_combat_start).copies([](const kit::Call&) {
    ++death.frame;
    return none();
  });
  kit::spy(set_alternate_macro_start).args(5).copies([](const kit::Call& c) {
    if (c.args[0] == 1 && death.screen_field < 0) death.lunge_frames.push_back(death.frame);
    if (c.args[0] != 2 || death.screen_field >= 0) return none();
    death.strike_frames.push_back(death.frame);
    death.strike_args.push_back(c.args);
    death.strike_x.push_back(Record{position_records.at(2).get()}.get(position_record::x));
    death.strike_reach_x.push_back(int32_t(slot_x.at(0).get()) + 9 - int32_t(slot_x.at(2).get()));
    death.strike_reach_y.push_back(int32_t(slot_y.at(0).get()) + 14 - int32_t(slot_y.at(2).get()));
    return none();
  });
  kit::spy(update_tools_start).copies([](const kit::Call& c) {
    if (c.number == 1) death.play_field = kit::fields();
    return none();
  });
  kit::spy(draw_slot_image_mirrored_start).copies([](const kit::Call&) {
    death.looked_left = true;
    return none();
  });
  kit::spy(draw_slot_image_start).args(3);
  auto plan = [] {
    player.goal = disc::kPlaces[0];
    player.in_place = on_the_death_screen;
  };
  const kit::Outcome o = press ? run_game_until(update_tools_start, plan, std::numeric_limits<int>::max())
                               : run_game_until(scroll_world_start, plan, 2);
  for (const kit::Call& c : kit::calls_to(draw_slot_image_start)) death.screen_frames += c.return_address == kDeathLoopDraw;
  death.back_on_map = kit::call_count(back_on_overworld_start);
  death.place_active = place_active.get();
  for (const kit::Call& c : kit::calls_to(init_death_start)) death.results.push_back(c.d0);
  for (const kit::Call& c : kit::calls_to(playfield_start)) {
    death.resumed.push_back(c.args[8]);
    if (c.number == 1) death.results.push_back(c.d0);
  }
  death.loads = kit::call_count(load_playfield_start);
  death.countdown = death_countdown.get();
  death.deaths = death_count.get();
  death.damage = damage_counters.at(0).get();
  death.hero_active = slot_active.at(0).get();
  death.hero_x = hero_position_record.at(0).get(position_record::x);
  death.hero_y = hero_position_record.at(0).get(position_record::y);
  return o;
}

// The second walker woke with the lunger and walked up to the hero, striking without harm; the
// third shot at it, over its head. All three wake in one frame, W, and the lunger lunges at once
// and then every seventh frame (six frames of delay), so its third lunge, the last heart, comes
// in W + 14. The enemies play on through the hero's removal: the hero is removed in the next
// frame, its flash's two images and its end take that frame and two more, and the death screen
// begins in the frame after (W + 18), before the enemies move.
// - The stalker walks its patrol left from its column, one a frame from W, so it stands at
//   kStalker.x - 1 - k in frame W + k; it approaches from W + 3, after its two frames of delay.
//   Facing left its image column is its column - 9; the hero, facing right, has its image
//   column at its own - 8, and its reference point 9 on from that. The attack box's left edge
//   is the stalker's image column + 9 - reach, so the first column that reaches the hero is
//   kHeroX + 7, in frame W + 16: the removal flash's second frame. The strike's macro (one step)
//   ends in the next frame, in which it backs off one column (it had not moved since the last
//   frame drawn); the death screen finds it there.
// - The shooter starts in W with two frames of delay: its wind-up in W + 2 (one step), its shot
//   in W + 3, the recovery in W + 4, eight frames of pause from W + 5, the wind-up again in
//   W + 13 and the second shot in W + 14. The next would come in W + 25, long after the death.
void expect_the_stalker_came(const DeathSeen& d) {
  constexpr int32_t kStrikeColumn = disc::kHeroX + 7;
  static_assert(kStrikeColumn - 9 + 9 - disc::kStalkerReach == disc::kHeroX - 8 + 9);
  static_assert(disc::kStalker.x - 1 - 16 == kStrikeColumn);
  EXPECT_EQ(d.strikes, 1);
  EXPECT_EQ(d.strike_x, std::vector<int32_t>(size_t(d.strikes), kStrikeColumn));
  EXPECT_EQ(d.stalker_x, kStrikeColumn + 1) << "one step back after the strike";
  ASSERT_EQ(d.strike_args.size(), size_t(d.strikes));
  // Each strike came as the stalker, walking up from the right one column a frame, first had
  // the hero's reference point (its image column + 9, row + 14) at the left edge of its attack
  // box (its own image column + 9 - the reach), facing the hero; it played its strike macro.
  const disc::Strike s = disc::kStalkerStrike;
  for (size_t k = 0; k < d.strike_args.size(); ++k) {
    EXPECT_EQ(d.strike_args[k], (std::vector<uint32_t>{2, s.macro, s.repeat, 6, s.delay})) << "strike " << k;
    EXPECT_EQ(d.strike_reach_x[k], 9 - disc::kStalkerReach) << "strike " << k;
    EXPECT_LE(std::abs(d.strike_reach_y[k] - 7), 12) << "strike " << k;
  }
  EXPECT_EQ(d.shots_by_death, 2) << "the third walker shot at the hero";
  // Its shots show the walker set's shot, as the room's set-up prepared them for a shooter.
  EXPECT_EQ(d.shot_images.type, kShooterShotType);
  expect_shooter_shots(d.shot_images);
  EXPECT_EQ(d.shots, d.shots_by_death) << "and not again once it was asleep for the next play";
  // The same, frame by frame from W.
  ASSERT_FALSE(d.lunge_frames.empty());
  const int w = d.lunge_frames[0];
  EXPECT_EQ(d.lunge_frames, (std::vector<int>{w, w + 7, w + 14}));
  EXPECT_EQ(d.strike_frames, std::vector<int>{w + 16});
  EXPECT_EQ(d.shot_frames, (std::vector<int>{w + 3, w + 14}));
  EXPECT_EQ(d.death_frame, w + 17) << "the death screen in the frame after W + 17";
}

void expect_death_and_continue(const DeathSeen& d) {
  EXPECT_FALSE(d.looked_left);
  // Three lunges took the three hearts, two half hearts each.
  EXPECT_EQ(d.hearts, 3u);
  EXPECT_EQ(d.damage_at_hits, (std::vector<uint32_t>{0, disc::kLunger.power, 2 * disc::kLunger.power}));
  // The death screen showed its box (edge colour 3, inside 1), the hero in it (one whole image
  // of 36 rows of body) and the text beside it; the press stopped the countdown where it stood.
  EXPECT_EQ(d.box_edge, 3u);
  EXPECT_EQ(d.box_inside, 1u);
  EXPECT_EQ(d.hero_pixels % 36, 0u);
  EXPECT_GE(d.hero_pixels, 36u * 18);
  EXPECT_EQ(d.text, d.text_wanted) << "the disc's text, glyph by glyph";
  EXPECT_EQ(d.text_wanted.size(), std::size(disc::kDeathText) - 1);
  EXPECT_GT(d.countdown_at_press, 0u);
  EXPECT_LT(d.countdown_at_press, 88u);
  EXPECT_EQ(d.countdown, d.countdown_at_press) << "frozen by the continue";
  // The screen ended with the continue, and so did the play; the place was played again,
  // resumed, without a second load.
  EXPECT_EQ(d.results, (std::vector<uint32_t>{23, 23}));
  EXPECT_EQ(d.resumed, (std::vector<uint32_t>{0, 1}));
  EXPECT_EQ(d.loads, 1);
  // The restarted play: one death counted, every heart full, the hero back at the entry.
  EXPECT_EQ(d.deaths, 1u);
  EXPECT_EQ(d.damage, 0u);
  EXPECT_EQ(d.hero_active, 1u);
  EXPECT_EQ(d.hero_x, disc::kHeroX);
  EXPECT_EQ(d.hero_y, disc::kHeroY + 1);
  EXPECT_EQ(d.back_on_map, 0);
  EXPECT_EQ(d.place_active, 1u);
  expect_the_stalker_came(d);
}

kit::Outcome death_and_continue() { return death_run(true); }

TEST_F(WholeGameDeath, DeathAndContinue) {
  const kit::Outcome o = death_and_continue();
  expect_whole(o, update_tools_start);
  EXPECT_EQ(place_number.get(), disc::kPlaces[0].room);
  EXPECT_EQ(life_hearts.get(), 3u);
  expect_death_and_continue(death);
}

TEST_F(WholeGameDeath, DeathAndContinueReplay) {
  expect_same_replayed<DeathSeen>(death_and_continue, update_tools_start, death, expect_death_and_continue);
}

// Without a press (the player only looked about, a few steps left and back, before the walkers
// woke) the countdown runs its 88 frames (the last one ends the screen before it draws), the
// screen and the play end with 22, and the game goes back to the world map with the deaths
// counted afresh.
kit::Outcome death_without_continue() { return death_run(false); }

void expect_back_on_the_map(const DeathSeen& d) {
  EXPECT_EQ(d.damage_at_hits.size(), 3u);
  EXPECT_EQ(d.screen_frames, 87);
  EXPECT_EQ(d.countdown, 0u);
  EXPECT_EQ(d.results, (std::vector<uint32_t>{22, 22}));
  EXPECT_EQ(d.resumed, std::vector<uint32_t>{0});
  EXPECT_EQ(d.back_on_map, 1);
  EXPECT_EQ(d.place_active, 0u);
  EXPECT_EQ(d.deaths, 0u);
  EXPECT_TRUE(d.looked_left);
  expect_the_stalker_came(d);
}

TEST_F(WholeGameDeath, DeathWithoutContinue) {
  expect_whole(death_without_continue(), scroll_world_start);
  expect_back_on_the_map(death);
}

TEST_F(WholeGameDeath, DeathWithoutContinueReplay) {
  expect_same_replayed<DeathSeen>(death_without_continue, scroll_world_start, death, expect_back_on_the_map);
}

const Scenario kReached[] = {Scenario([] { death_and_continue(); }), Scenario([] { death_without_continue(); })};

}  // namespace
