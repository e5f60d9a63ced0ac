// The whole game on the scenario disc: in place 8 a shooter's shot meets the hero's shield,
// turns, flies back column by column and hurts the shooter. The scenario runs straight and with
// yields and must end the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameShield = kit::Test;
namespace pr = projectile_record;
namespace pt = projectile_type;

constexpr uint32_t kShooterShot = 2, kReflectedShot = 1;  // the shooter's set is the room's first
constexpr uint32_t kShooterSlot = 1;
constexpr uint32_t kRemoval = 6;
constexpr int kShieldFrames = 56;

// A shot of the two types as a frame's update of the tools finds it.
struct ShotSeen {
  int frame = 0;
  uint32_t type = 0, state = 0;
  int32_t x = 0, y = 0, speed_x = 0, speed_y = 0;
  uint32_t gravity = 0, damage = 0;
  bool operator==(const ShotSeen&) const = default;
};
// A contact: the frame, the effect's point, the sprite's screen corner and the shot that made it
// (the one just marked for removal).
struct Contact {
  int frame = -1;
  int32_t x = 0, y = 0, sprite_x = 0, sprite_y = 0;
  ShotSeen shot;
  uint32_t facing = 0;
  bool operator==(const Contact&) const = default;
};
struct ShieldSeen {
  std::vector<ShotSeen> shots;
  std::vector<std::pair<int, uint32_t>> sounds;  // frame, sound
  Contact miss, hit;
  uint32_t hero_damage = 0, shooter_damage = 0;
  uint32_t lists[2][2] = {};  // types 1 and 2: left and right lists
  ShotImagesSeen shot_images;
  bool operator==(const ShieldSeen&) const = default;
};
ShieldSeen shield;

int frame() { return kit::call_count(update_tools_start); }

ShotSeen shot_seen(uint32_t n) {
  const Record r{projectile_table.get() + pr::size * n};
  return {frame(),
          r.get(pr::type),
          r.get(pr::state),
          r.get(pr::screen_x),
          r.get(pr::screen_y),
          r.get(pr::speed_x),
          r.get(pr::speed_y),
          r.get(pr::gravity),
          r.get(pr::damage)};
}
bool ours(const ShotSeen& s) { return s.type == kShooterShot || s.type == kReflectedShot; }

// The contact's effect: the shot of `type` the contact has just marked for removal.
Contact contact(const kit::Call& c, uint32_t type, uint32_t slot) {
  Contact k{frame(), int32_t(c.args[0]), int32_t(c.args[1]), 0, 0, {}, 0};
  k.facing = uint32_t(hero_sprite_record.at(0).get(sprite_record::facing));
  k.sprite_x = slot_x.at(slot).get() - (slot == 0 ? 0 : scroll_x.get());
  k.sprite_y = slot_y.at(slot).get() - (slot == 0 ? 0 : scroll_y.get());
  for (uint32_t n = 0; n < pr::count; ++n) {
    const ShotSeen s = shot_seen(n);
    if (s.type == type && s.state == kRemoval) k.shot = s;
  }
  return k;
}

kit::Outcome the_shot_comes_back() {
  shield = ShieldSeen{};
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    additions.shield_room = true;
    player.goal = disc::kShieldPlace;
    kit::spy(play_sound_start).args(1).copies([](const kit::Call& c) {
      shield.sounds.push_back({frame(), c.args[0]});
      return none();
    });
    kit::spy(init_miss_start).args(2).copies([](const kit::Call& c) {
      if (shield.miss.frame < 0) shield.miss = contact(c, kShooterShot, 0);
      return none();
    });
    kit::spy(init_hit_start).args(2).copies([](const kit::Call& c) {
      if (shield.hit.frame < 0) shield.hit = contact(c, kReflectedShot, kShooterSlot);
      return none();
    });
    kit::spy(update_tools_start).copies([](const kit::Call&) {
      for (uint32_t n = 0; n < pr::count; ++n) {
        const ShotSeen s = shot_seen(n);
        if (ours(s) && (s.state == 1 || s.state == kRemoval)) shield.shots.push_back(s);
      }
      shield.hero_damage = std::max(shield.hero_damage, damage_counters.at(0).get());
      return none();
    });
  }, kShieldFrames);
  shield.shooter_damage = damage_counters.at(kShooterSlot).get();
  for (uint32_t t : {kReflectedShot, kShooterShot}) {
    const Record r{projectile_type_table.get() + pt::size * t};
    shield.lists[t - 1][0] = r.get(pt::left_images);
    shield.lists[t - 1][1] = r.get(pt::right_images);
  }
  shield.shot_images = shot_images_of(kShooterSlot);
  return o;
}

// The body mask row of the walker's image (every image a walker shows has the same record).
uint16_t walker_body(int32_t row) {
  const std::vector<uint8_t> m = disc::builders::walker_masks();
  const size_t at = image_mask_record::body_mask(uint32_t(row)).offset;
  return uint16_t(m[at] << 8 | m[at + 1]);
}
// Whether a shot's line of columns col to col + W (1 to 16 from the sprite's x) meets a mask row.
bool line_meets(uint16_t row, int32_t col, int32_t w) {
  for (int32_t c = std::max(col, 1); c <= std::min(col + w, 16); ++c)
    if (row & (1u << (16 - c))) return true;
  return false;
}

void expect_shot_back(const ShieldSeen& s) {
  // The shooter's shots (its set's type) show the walker set's shot, its picture and its weapon
  // line, and so does the reflected shot, which takes their lists.
  EXPECT_EQ(s.shot_images.type, kShooterShot);
  expect_shooter_shots(s.shot_images);
  const int32_t w = int32_t(disc::kShooterShotLength) - 1, column = int32_t(disc::kShooterShotColumn),
                row = int32_t(disc::kShooterShotRow);
  // The shooter's shot: level, one column a frame towards the hero, with the room's damage.
  std::vector<ShotSeen> out, back;
  for (const ShotSeen& t : s.shots) (t.type == kShooterShot ? out : back).push_back(t);
  ASSERT_GE(out.size(), 3u) << "the shooter fired";
  EXPECT_EQ(out[0].speed_x, -disc::kShieldShotSpeed);
  EXPECT_EQ(out[0].speed_y, 0);
  EXPECT_EQ(out[0].damage, disc::kShieldShotDamage);

  // It met the shield: the line's first column on the shield's front column (mask column + 1),
  // the hero facing the shot, and the second mask decided: the miss effect at the impact point,
  // sound 13, and no harm to the hero.
  const Contact& m = s.miss;
  ASSERT_GE(m.frame, 0) << "the shot met the hero";
  EXPECT_EQ(m.facing, kFacingRight);
  const int32_t mcol = m.shot.x + column - m.sprite_x, mrow = m.shot.y + row - m.sprite_y;
  EXPECT_EQ(mcol, int32_t(disc::kShieldLastColumn) + 1);
  EXPECT_EQ(m.x, m.sprite_x + mcol + w / 2);
  EXPECT_EQ(m.y, m.sprite_y + mrow);
  EXPECT_EQ(m.shot.state, kRemoval);
  const auto sound = [&s](uint32_t n) {
    const auto it = std::find_if(s.sounds.begin(), s.sounds.end(), [n](const auto& f) { return f.second == n; });
    return it == s.sounds.end() ? -1 : it->first;
  };
  EXPECT_EQ(sound(13), m.frame);
  EXPECT_EQ(sound(12), -1) << "the hero was not hit";
  EXPECT_EQ(s.hero_damage, 0u);

  // In place 8 with the shield held it comes back: a shot of type 1 where the old one stood,
  // the opposite way, with its gravity and damage, showing the old type's image lists.
  ASSERT_FALSE(back.empty()) << "a shot came back";
  const ShotSeen& first = back[0];
  EXPECT_EQ(first.frame, m.frame);
  EXPECT_EQ(first.x, m.shot.x);
  EXPECT_EQ(first.y, m.shot.y);
  EXPECT_EQ(first.speed_x, -m.shot.speed_x);
  EXPECT_EQ(first.speed_y, -m.shot.speed_y);
  EXPECT_EQ(first.gravity, m.shot.gravity);
  EXPECT_EQ(first.damage, m.shot.damage);
  EXPECT_EQ(s.lists[0][0], s.lists[1][0]);
  EXPECT_EQ(s.lists[0][1], s.lists[1][1]);

  // Back column by column on its row, one a frame, until it met the shooter (its first update
  // brings it from its start, a step behind, to where it was made).
  ASSERT_GE(s.hit.frame, 0) << "the shot hit the shooter";
  const int32_t step = disc::kShieldShotSpeed / 8;
  for (size_t k = 1; k < back.size(); ++k) {
    EXPECT_EQ(back[k].frame, first.frame + int(k));
    EXPECT_EQ(back[k].x, first.x + step * (int32_t(k) - 1)) << "frame " << back[k].frame;
    EXPECT_EQ(back[k].y, first.y);
  }
  // The reflected shot hurts any enemy but one of combat kind 7, here a shooter of the walkers'
  // class, which no other shot hurts: its line met the walker's body (not in the frame before),
  // the shooter's damage counter took the shot's damage, the hit effect stands at the impact
  // point and sound 5 played.
  const Contact& h = s.hit;
  const int32_t hcol = h.shot.x + column - h.sprite_x, hrow = h.shot.y + row - h.sprite_y;
  EXPECT_TRUE(line_meets(walker_body(hrow), hcol, w));
  EXPECT_FALSE(line_meets(walker_body(hrow), hcol - 1, w));
  EXPECT_EQ(h.x, h.sprite_x + std::max(hcol, 1) + w / 2);
  EXPECT_EQ(h.y, h.sprite_y + hrow);
  EXPECT_EQ(s.shooter_damage, m.shot.damage);
  EXPECT_EQ(sound(5), h.frame);
  EXPECT_EQ(back.back().state, kRemoval) << "the hit ended it";
}

TEST_F(WholeGameShield, AShotOffTheShieldFliesBackAndHurtsTheShooter) {
  expect_whole(the_shot_comes_back(), update_tools_start);
  expect_shot_back(shield);
}

TEST_F(WholeGameShield, AShotOffTheShieldFliesBackAndHurtsTheShooterReplay) {
  expect_same_replayed<ShieldSeen>(the_shot_comes_back, update_tools_start, shield, expect_shot_back);
}

const Scenario kReached[] = {Scenario([] { the_shot_comes_back(); })};

}  // namespace
