// The whole game on the scenario disc's boss place (room 45, Additions::boss_place): the play
// opens with the boss's scene, which puts the lantern out; and the scene that the boss's removal
// asks for clears the projectiles in flight. Each scenario runs straight and with yields and must
// end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_boss_place.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameLantern = kit::Test;

namespace pr = projectile_record;

int32_t light_time() { return int32_t(lantern_light_time.get()); }
int32_t brightness() { return int32_t(lantern_brightness_level.get()); }

// ---- the boss's scene puts the lantern out ----------------------------------------------------------

// One opening of the place, from start_boss_first_anim to the set-up's first drawing of the tools.
enum class Stage { none, boss, scene_asked, scene, done };
struct OpeningSeen {
  uint32_t place = 0, dark = 0, boss_active = 0;  // as start_boss_first_anim began
  int32_t light_before = -1;
  std::vector<std::string> in_boss, in_scene;  // the lantern's routines, plane B's contributions
  int32_t light_after = -1, brightness_after = -1, scene_asked = -1;  // as the routine returned
  std::vector<uint32_t> scenes;
  uint32_t dark_after = 0;
  int32_t scene_after = 0, light_at_tools = -1;
  bool flash = false;  // a weapon flash's countdown at 4 or 2 as the brightness was given
  bool operator==(const OpeningSeen&) const = default;
};
struct LanternSeen {
  std::vector<OpeningSeen> openings;
  Stage stage = Stage::none;
  int lit = 0;             // light_lantern's calls
  int dims_since_lit = 0;  // the first play's dim_lantern calls after the lamp was lit
  int64_t pressed_at = -1;
  std::vector<uint32_t> exit_codes;
  bool operator==(const LanternSeen&) const = default;
};
LanternSeen lantern;

// The lamp with oil: a new game owns it (item 2) and the oil it burns (item 22).
constexpr uint32_t kLampWithOil = 2;
// Lamp 2's light time from out: its full time, 1280, and the 32 frames of the rise.
constexpr int32_t kLampTwoLight = 1280 + 32;

// The first play: the lamp chosen (as the subscreen would leave it selected) and its button
// pressed until it lights, then the stick left until the hero stands on the exit.
PointerInput light_and_leave(int64_t field, int64_t) {
  PointerInput in{};
  LanternSeen& l = lantern;
  if (l.openings.size() != 1 || l.stage != Stage::done) return in;
  if (l.lit > 0) {
    in.dx = -4;
    return in;
  }
  if (kit::call_count(update_tools_start) < 4) return in;
  if (l.pressed_at < 0 || field - l.pressed_at > 30) {
    selected_item.set(kLampWithOil);
    l.pressed_at = field;
  }
  in.button2 = field - l.pressed_at < 4;
  return in;
}

std::string plane_b_contribution(const kit::Call& c) {
  const std::string table = c.args[0] == lct_b0.get() ? "lct_b0" : "lct_b1";
  return "set_icf(" + table + ", " + std::to_string(c.args[1]) + ", " + std::to_string(c.args[2]) + ")";
}

void watch_the_openings() {
  kit::spy(start_boss_first_anim_start).args(1).copies([](const kit::Call& c) {
    OpeningSeen o;
    o.place = c.args[0];
    o.dark = dark_room.get();
    o.boss_active = slot_active.at(1).get();
    o.light_before = light_time();
    lantern.openings.push_back(o);
    lantern.stage = Stage::boss;
    return none();
  });
  auto lantern_routine = [](const char* name) {
    return [name](const kit::Call&) {
      LanternSeen& l = lantern;
      if (l.stage == Stage::boss) l.openings.back().in_boss.push_back(name);
      if (l.stage == Stage::scene) l.openings.back().in_scene.push_back(name);
      if (std::string(name) == "dim_lantern" && l.lit > 0 && l.openings.size() == 1 && l.stage == Stage::done)
        ++l.dims_since_lit;
      // The flash countdown at 4 or 2 would light plane B fully instead of by the brightness.
      const bool flash = glove_countdown.get() == 4 || glove_countdown.get() == 2;
      if (std::string(name) == "lantern_brightness" && (l.stage == Stage::boss || l.stage == Stage::scene) && flash)
        l.openings.back().flash = true;
      return none();
    };
  };
  kit::spy(blow_out_lantern_start).copies(lantern_routine("blow_out_lantern"));
  kit::spy(dim_lantern_start).copies(lantern_routine("dim_lantern"));
  kit::spy(lantern_brightness_start).copies(lantern_routine("lantern_brightness"));
  kit::spy(light_lantern_start).copies([](const kit::Call&) {
    ++lantern.lit;
    return none();
  });
  kit::spy(set_icf_start).args(3).copies([](const kit::Call& c) {
    LanternSeen& l = lantern;
    const bool plane_b = c.args[0] == lct_b0.get() || c.args[0] == lct_b1.get();
    if (plane_b && l.stage == Stage::boss) l.openings.back().in_boss.push_back(plane_b_contribution(c));
    if (plane_b && l.stage == Stage::scene) l.openings.back().in_scene.push_back(plane_b_contribution(c));
    return none();
  });
  // start_boss_first_anim has returned when the set-up brings the playfield back for the scene.
  kit::spy(back_on_playfield_start).copies([](const kit::Call&) {
    LanternSeen& l = lantern;
    if (l.stage != Stage::boss) return none();
    OpeningSeen& o = l.openings.back();
    o.light_after = light_time();
    o.brightness_after = brightness();
    o.scene_asked = int32_t(current_anim.get());
    l.stage = Stage::scene_asked;
    return none();
  });
  kit::spy(play_animation_start).args(1).copies([](const kit::Call& c) {
    LanternSeen& l = lantern;
    if (l.stage == Stage::scene_asked) {
      l.openings.back().scenes.push_back(c.args[0]);
      l.stage = Stage::scene;
    }
    return none();
  });
  // The set-up's first drawing of the tools comes after the scene and the dark-room change.
  kit::spy(draw_tools_start).copies([](const kit::Call&) {
    LanternSeen& l = lantern;
    if (l.stage == Stage::none || l.stage == Stage::done) return none();
    OpeningSeen& o = l.openings.back();
    o.dark_after = dark_room.get();
    o.scene_after = int32_t(current_anim.get());
    o.light_at_tools = light_time();
    l.stage = Stage::done;
    return none();
  });
}

// New game, the map's boss place; in its first play the lamp lit and the exit taken, which leads
// back into the room: the run ends as the second play's set-up begins its combat.
kit::Outcome lantern_out_twice() {
  lantern = LanternSeen{};
  const kit::Outcome o = run_game_until(init_combat_start, [] {
    additions.boss_place = true;
    player.goal = disc::kBossPlace;
    player.in_place = light_and_leave;
    watch_the_openings();
    kit::spy(update_tools_start);
    kit::spy(playfield_start).args(10);
  }, 2);
  for (const kit::Call& c : kit::calls_to(playfield_start))
    if (c.number == 1) lantern.exit_codes.push_back(c.d0);
  return o;
}

// Each opening, as the set-up and start_boss_first_anim go: at place 45 the dark-room byte is 0
// while the boss (slot 1) stands; the routine asks for scene 25 and puts the lantern out (light
// time 0), works out the brightness of an unlit lantern (0) and gives it to plane B in both of
// its line tables; the scene plays and, being 25 on a playfield, does the same after its frames;
// then the place is dark again and no scene is pending.
void expect_opening(const OpeningSeen& o) {
  EXPECT_EQ(o.place, disc::kBossRoom);
  EXPECT_EQ(o.dark, 0u);
  EXPECT_NE(o.boss_active, 0u);
  ASSERT_FALSE(o.flash) << "plane B would be lit fully for the flash";
  const std::vector<std::string> lantern_out = {"blow_out_lantern", "dim_lantern", "lantern_brightness",
                                                "set_icf(lct_b0, 1, 0)", "set_icf(lct_b1, 1, 0)"};
  EXPECT_EQ(o.in_boss, lantern_out);
  EXPECT_EQ(o.light_after, 0);
  EXPECT_EQ(o.brightness_after, 0);
  EXPECT_EQ(o.scene_asked, int32_t(disc::kBossScene));
  EXPECT_EQ(o.scenes, std::vector<uint32_t>{disc::kBossScene});
  EXPECT_EQ(o.in_scene, std::vector<std::string>(lantern_out.begin() + 1, lantern_out.end()));
  EXPECT_EQ(o.dark_after, 1u);
  EXPECT_EQ(o.scene_after, -1);
  EXPECT_EQ(o.light_at_tools, 0);
}

void expect_lantern_out(const LanternSeen& l) {
  ASSERT_EQ(l.openings.size(), 2u);
  for (const OpeningSeen& o : l.openings) {
    SCOPED_TRACE(&o == &l.openings[0] ? "the first opening" : "the second opening");
    expect_opening(o);
  }
  // A new game's lantern is out; in the first play the lamp lit it once, from out, for the best
  // lamp the game owns, and every dark frame since took one frame of light off; the exit led
  // back in, and the second opening put out what was left.
  EXPECT_EQ(l.openings[0].light_before, 0);
  EXPECT_EQ(l.lit, 1);
  EXPECT_EQ(l.exit_codes, std::vector<uint32_t>{disc::kBossExit.code});
  EXPECT_GT(l.dims_since_lit, 0);
  EXPECT_EQ(l.openings[1].light_before, kLampTwoLight - l.dims_since_lit);
  EXPECT_GT(l.openings[1].light_before, 0);
}

TEST_F(WholeGameLantern, TheBossSceneBlowsOutTheLantern) {
  expect_whole(lantern_out_twice(), init_combat_start);
  expect_lantern_out(lantern);
}

TEST_F(WholeGameLantern, TheBossSceneBlowsOutTheLanternReplay) {
  expect_same_replayed<LanternSeen>(lantern_out_twice, init_combat_start, lantern, expect_lantern_out);
}

// ---- the boss's removal: its scene clears the projectiles ------------------------------------------

// A projectile record's state and place (in eighths of a cell) and its speeds.
struct Shot {
  uint32_t type = 0, state = 0;
  int32_t fine_x = 0, fine_y = 0, speed_x = 0, speed_y = 0;
  bool operator==(const Shot&) const = default;
};
struct ClearSeen {
  std::vector<uint32_t> scenes;           // play_animation's numbers
  int32_t scene_due = -1;                 // current_anim as the frame's scene played
  std::vector<Shot> before, after, next;  // at the clear, after it, after the next update
  std::vector<std::string> after_scene;   // the calls from the scene to the clear's end
  bool operator==(const ClearSeen&) const = default;
};
ClearSeen clearing;

std::vector<Shot> shots() {
  std::vector<Shot> s;
  for (uint32_t n = 0; n < pr::count; ++n) {
    const Record r{projectile_table.get() + pr::size * n};
    s.push_back({r.get(pr::type), r.get(pr::state), r.get(pr::fine_x), r.get(pr::fine_y), r.get(pr::speed_x),
                 r.get(pr::speed_y)});
  }
  return s;
}

// The sword, thrust now and then from the second frame on until the boss is removed.
PointerInput thrust_at_the_boss(int64_t field, int64_t) {
  PointerInput in{};
  if (kit::call_count(update_tools_start) < 2 || slot_active.at(1).get() == 0) return in;
  in.button1 = field % 12 < 4;
  return in;
}

// New game, the boss place; the sword removes the boss and the scene it asks for plays in that
// frame: the run ends as the next frame, its projectiles updated, draws them.
kit::Outcome scene_clears_the_shots() {
  clearing = ClearSeen{};
  const kit::Outcome o = run_game_until(draw_projectiles_start, [] {
    additions.boss_place = true;
    player.goal = disc::kBossPlace;
    player.in_place = thrust_at_the_boss;
    kit::spy(update_tools_start);
    kit::spy(play_animation_start).args(1).copies([](const kit::Call& c) {
      if (c.number == 2) clearing.scene_due = int32_t(current_anim.get());
      return none();
    });
    kit::spy(start_music_start).args(1);
    kit::spy(clear_projectiles_start).copies([](const kit::Call&) {
      clearing.before = shots();
      return none();
    });
    kit::spy(end_thrust_after_anim_start).copies([](const kit::Call&) {
      clearing.after = shots();
      kit::spy(draw_projectiles_start).never_returns(kit::call_count(draw_projectiles_start) + 1);
      return none();
    });
  }, std::numeric_limits<int>::max());
  clearing.next = shots();
  for (const kit::Call& c : kit::calls_to(play_animation_start)) clearing.scenes.push_back(c.args[0]);
  int64_t scene = -1;
  for (const kit::Call& c : kit::calls())
    if (c.entry == play_animation_start && c.number == 2) scene = c.time;
    else if (scene >= 0 && (c.entry == start_music_start || c.entry == clear_projectiles_start ||
                            c.entry == end_thrust_after_anim_start))
      clearing.after_scene.push_back(c.name);
  return o;
}

// The boss removed in place 45 with slots 2 to 4 empty asks for scene 29, which the frame plays
// (after the opening's 25); then the music starts again and clear_projectiles marks every flying
// projectile for removal (state 1 to 6) and leaves the others as they were, the room's waiting
// one among them. The room's flyer and its waiting shot took the first two records of their
// group (20 and 21), in the order of the environment's records. The next update moves each
// marked one a last step by its speed and ends its flight (5).
void expect_shots_cleared(const ClearSeen& c) {
  EXPECT_EQ(c.scenes, (std::vector<uint32_t>{disc::kBossScene, disc::kWakeScene}));
  EXPECT_EQ(c.scene_due, int32_t(disc::kWakeScene));
  EXPECT_EQ(c.after_scene, (std::vector<std::string>{"start_music", "clear_projectiles", "end_thrust_after_anim"}));
  ASSERT_EQ(c.before.size(), size_t(pr::count));
  ASSERT_EQ(c.after.size(), size_t(pr::count));
  ASSERT_EQ(c.next.size(), size_t(pr::count));
  EXPECT_EQ(c.before[20].type, disc::kBossShots[0].type);
  EXPECT_EQ(c.before[21].type, disc::kBossShots[1].type);
  EXPECT_EQ(c.before[20].state, pr::state_flying) << "the flyer crosses the room for longer than the run";
  EXPECT_EQ(c.before[21].state, pr::state_waiting) << "the other waits 250 frames for its launch";
  for (uint32_t n = 0; n < pr::count; ++n) {
    SCOPED_TRACE(n);
    Shot cleared = c.before[n];
    if (cleared.state == pr::state_flying) cleared.state = pr::state_removal;
    EXPECT_EQ(c.after[n], cleared) << "only the flying ones' states change";
    if (cleared.state != pr::state_removal) continue;
    Shot last = cleared;
    last.state = pr::state_over;
    last.fine_x = int16_t(last.fine_x + last.speed_x);
    last.fine_y = int16_t(last.fine_y + last.speed_y);
    EXPECT_EQ(c.next[n].state, last.state);
    EXPECT_EQ(c.next[n].fine_x, last.fine_x);
    EXPECT_EQ(c.next[n].fine_y, last.fine_y);
  }
}

TEST_F(WholeGameLantern, TheWakingSceneClearsTheShots) {
  expect_whole(scene_clears_the_shots(), draw_projectiles_start);
  expect_shots_cleared(clearing);
}

TEST_F(WholeGameLantern, TheWakingSceneClearsTheShotsReplay) {
  expect_same_replayed<ClearSeen>(scene_clears_the_shots, draw_projectiles_start, clearing, expect_shots_cleared);
}

const Scenario kReached[] = {Scenario([] { lantern_out_twice(); }), Scenario([] { scene_clears_the_shots(); })};

}  // namespace
