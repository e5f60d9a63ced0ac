#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "game/hero/hero_test_util.h"
#include "game/testkit/combat_world.h"

namespace {
using namespace hero_test;
using WeaponUseTest = kit::Test;
using Lines = std::vector<std::string>;

// Block codes put under the hero. The big jump starts from 1; the probe turns it away from 37, 86
// and 82, and from 40, which it does not list.
constexpr uint8_t kFloor = 1, kSlopeLeft = 37, kSlopeRight = 86, kCode82 = 82, kUnlisted = 40;
// The floor block has the same coordinates as the hero, so replacing the block at this spot
// changes the ground the big jump's probe reads.
constexpr int32_t kHeroX = 30, kHeroY = 20;

// Items as these tests' module table sends them: each to the case that tests its count.
constexpr uint32_t kLampItem = 0, kOilLampItem = 1, kThrown5Item = 3, kThrown7Item = 4, kGloveItem = 5,
                   kThrown6Item = 6, kBombs = 7, kRopes = 8, kProtectionItem = 9, kFreezeItem = 10,
                   kFullCanteen = 11, kEmptyCanteen = 12, kBigJumpItem = 13;
// These are counts alone: their numbers lie above 13, the last item the switch accepts, so no test
// selects them.
constexpr uint32_t kRubies = 21, kOil = 22, kBeamSword = 24, kUnhurtBeamSword = 25;
// The position is the item number, 0 to 13, so the order must agree with the constants above. Item
// 2 shares the oil lamp's case and has no constant of its own.
constexpr std::array<uint32_t, 14> kCases = {
    world::kItemLamp,   world::kItemLampOil,    world::kItemLampOil, world::kItemThrown5, world::kItemThrown7,
    world::kItemGlove,  world::kItemThrown6,    world::kItemBombs,   world::kItemRope,    world::kItemProtection,
    world::kItemFreeze, world::kItemCanteen,    world::kItemNothing, world::kItemBigJump,
};

// Sets a count directly, past use_item and use_rubies, so preparing a case adds nothing to the
// log.
void count(uint32_t item, uint32_t n) { item_quantities.at(item).set(n); }
uint32_t count(uint32_t item) { return item_quantities.at(item).get(); }

// The hero standing on a floor block at (30, 20) of an open map, the module's item table, an
// empty projectile table, and stand-ins for the sound and the two projectile makers, and,
// unless the hero's own are wanted, for the use motion (it starts) and the rope (thrown);
// use_rubies runs behind a spy.
void weapon_world(bool hero_stand_ins = true) {
  // This comes first because the later steps and the case's own changes write into the world it
  // opens.
  open_world(60, 30, {{kHeroX, kHeroY, kFloor}}, kHeroX, kHeroY);
  world::item_switch_table(kCases);
  world::projectile_types();
  world::free_projectiles();
  if (hero_stand_ins) {
    // init_weapon takes any nonzero answer as a started motion, so 1 lets an item go on to its
    // effect.
    kit::stand_in(init_sword_thrust_start).returns(1);
    kit::stand_in(init_rope_start).answers([](const kit::Call&) {
      hero().set(sprite_record::rope_state, 1);
      return 0u;
    });
  }
  kit::stand_in(play_sound_start).args(1);
  // All eleven arguments are recorded because log_lines reads the last one, index 10, as the
  // damage.
  kit::stand_in(init_projectile_start).args(11);
  kit::stand_in(init_miss_start).args(2);
  // A spy logs the call and still runs the routine, so a test can see the attempt to pay as well
  // as its result: rubies taken, or the sign asked for.
  kit::spy(use_rubies_start).args(1);
}
void motion_refused() { kit::stand_in(init_sword_thrust_start).returns(0); }
// Answers without touching rope_state, which is what init_weapon looks at to decide on the sound.
void rope_not_thrown() { kit::stand_in(init_rope_start).returns(0); }
// Call this after weapon_world, which frees the projectile table.
void on_field(uint8_t type) { world::projectile(4, {.type = type, .state = projectile_record::state_flying}); }

// The log as lines: a projectile by its type and damage, every other call with its arguments.
Lines log_lines() {
  // The order of the lines is the order of the calls, so comparing the whole list also catches a
  // sound played before its projectile or a call too many.
  Lines out;
  for (const kit::Call& c : kit::calls()) {
    std::string line = c.name;
    // Eleven arguments would bury the two that matter here: a bomb reads "init_projectile 25 1",
    // type 25 with damage 1.
    if (c.entry == init_projectile_start) line += " " + std::to_string(c.args[0]) + " " + std::to_string(c.args[10]);
    else
      for (uint32_t v : c.args) line += " " + std::to_string(int32_t(v));
    out.push_back(line);
  }
  return out;
}

// One press: the request, the thrust mark as the frame left it, then init_weapon. Whatever
// it did, the press is spent and D0 is 0.
void press(uint32_t button, uint32_t thrust_started = 1) {
  // The thrust mark is set by default even for button 2, so the check below also proves that using
  // an item clears it.
  action_request.set(button);
  attack_power.at(0).set(thrust_started);
  // The kit's call returns D0, which init_weapon sets to 0 on its common way out; the two checks
  // after it cover the rest of that tail.
  EXPECT_EQ(kit::call(init_weapon_start), 0u);
  EXPECT_EQ(action_request.get(), 0u);
  EXPECT_EQ(attack_power.at(0).get(), 0u);
}
void use(uint32_t item) {
  // Written last before the press, so a selection made in a case's own setup would be lost. A test
  // that needs nothing selected sets 99 itself and calls press.
  selected_item.set(item);
  press(2);
}

TEST_F(WeaponUseTest, ButtonOneFinishesTheThrustWithTheBeamOrItsSound) {
  struct Case {
    // The fields after this one default to a fresh thrust with button 1, no sword item, no damage
    // and no rope, so a row names just what differs.
    const char* what;
    uint32_t sword24 = 0, sword25 = 0, damage = 0, rope_state = 0, thrust_started = 1, request = 1;
    Lines expect;
  };
  // Item 24 gives the beam whatever the damage, while item 25 asks for none: with damage 1 it
  // falls through to sound 0. On the rope, or without a thrust mark, the request goes on to the
  // button 2 test, fails it and reaches the tail with no call made. Request 3 fails both tests.
  const Case cases[] = {
      {.what = "item 24: the beam", .sword24 = 1, .expect = {"init_projectile 0 1", "play_sound 4"}},
      {.what = "item 24 hurt: the beam", .sword24 = 1, .damage = 3, .expect = {"init_projectile 0 1", "play_sound 4"}},
      {.what = "item 25 unhurt: the beam", .sword25 = 1, .expect = {"init_projectile 0 1", "play_sound 4"}},
      {.what = "item 25 hurt: the sound only", .sword25 = 1, .damage = 1, .expect = {"play_sound 0"}},
      {.what = "no sword item", .expect = {"play_sound 0"}},
      {.what = "on the rope", .sword24 = 1, .rope_state = 3, .expect = {}},
      {.what = "no thrust began", .sword24 = 1, .thrust_started = 0, .expect = {}},
      {.what = "a request of neither button", .sword24 = 1, .request = 3, .expect = {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The expected lines describe one case alone, so the calls and counts of the case before must
    // be gone.
    kit::reset();
    weapon_world();
    count(kBeamSword, c.sword24);
    count(kUnhurtBeamSword, c.sword25);
    damage_counters.at(0).set(c.damage);
    // Set after weapon_world, which places the hero on the ground.
    hero().set(sprite_record::rope_state, c.rope_state);
    press(c.request, c.thrust_started);
    EXPECT_EQ(log_lines(), c.expect);
  }
}

// One use of an item: what the world holds, the calls made, and what it leaves.
struct Use {
  const char* what;
  uint32_t item;
  std::function<void()> given;
  Lines expect;
  // Checks what the log cannot show, such as counts and timers; it does nothing unless a row
  // supplies it.
  std::function<void()> then = [] {};
};

void run_uses(const std::vector<Use>& uses) {
  for (const Use& u : uses) {
    // Names the row in a failure message, since the rows share the same check lines.
    SCOPED_TRACE(u.what);
    kit::reset();
    weapon_world();
    u.given();
    use(u.item);
    EXPECT_EQ(log_lines(), u.expect);
    u.then();
  }
}

TEST_F(WeaponUseTest, EachItemActsOnlyWhenItsConditionsHold) {
  // use_item runs between the motion and the projectile but is not logged, so the row checks the
  // spent item by its count.
  const Lines thrown = {"init_sword_thrust", "init_projectile 6 0", "play_sound 9"};
  run_uses({
      {"the canteen", kFullCanteen,
       [] {
         count(kFullCanteen, 1);
         // Two empty canteens, so that either clearing this count or setting it to 1 would show.
         count(kEmptyCanteen, 2);
         damage_counters.at(0).set(5);
       },
       {"init_sword_thrust", "play_sound 3"},
       [] {
         EXPECT_EQ(selected_item.get(), kEmptyCanteen);
         EXPECT_EQ(count(kFullCanteen), 0u);
         EXPECT_EQ(count(kEmptyCanteen), 2u);
         EXPECT_EQ(damage_counters.at(0).get(), 0u);
       }},
      {"the canteen unhurt", kFullCanteen, [] { count(kFullCanteen, 1); }, {},
       [] { EXPECT_EQ(selected_item.get(), kFullCanteen); }},
      {"the canteen without the use motion", kFullCanteen,
       [] {
         count(kFullCanteen, 1);
         damage_counters.at(0).set(5);
         // The motion is asked for before anything is healed or emptied, so a refusal must leave
         // the count at 1 and the damage at 5.
         motion_refused();
       },
       {"init_sword_thrust"},
       [] {
         EXPECT_EQ(count(kFullCanteen), 1u);
         EXPECT_EQ(damage_counters.at(0).get(), 5u);
       }},
      {"thrown, type 6: one spent", kThrown6Item, [] { count(kThrown6Item, 2); }, thrown,
       [] { EXPECT_EQ(count(kThrown6Item), 1u); }},
      {"thrown, type 6, still on the field", kThrown6Item,
       [] {
         count(kThrown6Item, 2);
         // The field is checked before the motion is asked for, hence a log without even
         // init_sword_thrust.
         on_field(6);
       },
       {}, [] { EXPECT_EQ(count(kThrown6Item), 2u); }},
      {"thrown, type 6, a type 5 on the field", kThrown6Item,
       [] {
         count(kThrown6Item, 2);
         // The question to the projectile table is about one type, so a flying type 5 does not
         // hold back a type 6.
         on_field(5);
       },
       thrown},
      {"thrown, type 6, while bread is eaten", kThrown6Item,
       [] {
         count(kThrown6Item, 2);
         // Any nonzero timer blocks the throw; types 5 and 7 have no such test.
         bread_timer.set(7);
       },
       {}},
      {"thrown, type 6, none left", kThrown6Item, [] {}, {}},
      {"thrown, type 6, without the use motion: none spent", kThrown6Item,
       [] {
         count(kThrown6Item, 2);
         // use_item comes after the motion, so a refusal logs the one request and leaves both
         // items.
         motion_refused();
       },
       {"init_sword_thrust"}, [] { EXPECT_EQ(count(kThrown6Item), 2u); }},
      {"thrown, type 5: kept", kThrown5Item, [] { count(kThrown5Item, 1); },
       {"init_sword_thrust", "init_projectile 5 1", "play_sound 9"}, [] { EXPECT_EQ(count(kThrown5Item), 1u); }},
      {"thrown, type 5, still on the field", kThrown5Item,
       [] {
         count(kThrown5Item, 1);
         on_field(5);
       },
       {}},
      {"thrown, type 7: kept", kThrown7Item, [] { count(kThrown7Item, 1); },
       {"init_sword_thrust", "init_projectile 7 1", "play_sound 9"}, [] { EXPECT_EQ(count(kThrown7Item), 1u); }},
      {"thrown, type 7, still on the field", kThrown7Item,
       [] {
         count(kThrown7Item, 1);
         // Type 7 is blocked by its own kind; the item held is there so that the count is not what
         // stops it.
         on_field(7);
       },
       {}},
      {"thrown, type 7, none held", kThrown7Item, [] {}, {}},
      {"a bomb", kBombs, [] { count(kBombs, 2); }, {"init_sword_thrust", "init_projectile 25 1", "play_sound 9"},
       [] {
         EXPECT_EQ(count(kBombs), 1u);
         // init_weapon reads bomb_active but does not set it, so the 1 comes from the routines it
         // called. It is the mark that stops the next row's second bomb.
         EXPECT_EQ(bomb_active.get(), 1u);
       }},
      {"a second bomb", kBombs,
       [] {
         count(kBombs, 2);
         bomb_active.set(1);
       },
       {}, [] { EXPECT_EQ(count(kBombs), 2u); }},
      {"a bomb on the rope", kBombs,
       [] {
         count(kBombs, 2);
         // Any nonzero rope state bars the bomb, and it does so before the motion is asked for.
         hero().set(sprite_record::rope_state, 4);
       },
       {}},
      {"a bomb without the use motion: none spent", kBombs,
       [] {
         count(kBombs, 2);
         motion_refused();
       },
       {"init_sword_thrust"}, [] { EXPECT_EQ(count(kBombs), 2u); }},
      {"the rope", kRopes, [] { count(kRopes, 1); }, {"init_rope", "play_sound 3"}},
      {"the rope, not thrown: no sound", kRopes,
       [] {
         count(kRopes, 1);
         // The rope routine is called, but rope_state stays 0, so the press ends without sound 3.
         rope_not_thrown();
       },
       {"init_rope"}},
      {"the rope while riding", kRopes,
       [] {
         count(kRopes, 1);
         // Riding, rising and falling are tested before init_rope is called, so in these three
         // rows the log stays empty although a rope is held.
         hero().set(sprite_record::riding, 1);
       },
       {}},
      {"the rope while rising", kRopes,
       [] {
         count(kRopes, 1);
         hero().set(sprite_record::jumping_up, 1);
       },
       {}},
      {"the rope while falling", kRopes,
       [] {
         count(kRopes, 1);
         hero().set(sprite_record::jumping_down, 1);
       },
       {}},
      {"the rope, none held", kRopes, [] {}, {}},
  });
}

TEST_F(WeaponUseTest, TheLampsLightOnlyADarkPlayfieldRunningLow) {
  // Both lamps make the same logged calls; what tells them apart is the oil count.
  const Lines lit = {"init_sword_thrust", "play_sound 3"};
  // Returns a setup function holding the frames of light, so a row can pass it as its given step
  // or another step can run it at once.
  auto dark = [](int32_t light) {
    return [light] {
      dark_room.set(1);
      // The time is compared as a signed number: 31 and -5 are below 32 and light the lamp, while
      // 32 itself does not.
      lantern_light_time.set(uint32_t(light));
      count(kOil, 1);
    };
  };
  // light_lantern runs for real and is not logged, so the full time it leaves is the proof that it
  // ran.
  auto lights = [] { EXPECT_NE(lantern_full_time.get(), 0u); };
  auto unlit = [] { EXPECT_EQ(lantern_full_time.get(), 0u); };
  run_uses({
      {"the lamp, 31 frames left", kLampItem, dark(31), lit, lights},
      {"the lamp, out long ago", kLampItem, dark(-5), lit, lights},
      {"the lamp, 32 frames left", kLampItem, dark(32), {}, unlit},
      {"the lamp, a lit playfield", kLampItem, [] { lantern_light_time.set(0); }, {}, unlit},
      {"the lamp, without the use motion", kLampItem,
       [dark] {
         // No light left and a dark room satisfy the other conditions, which leaves the refused
         // motion as the one thing that stops the lamp.
         dark(0)();
         motion_refused();
       },
       {"init_sword_thrust"}, unlit},
      {"the lamp with oil", kOilLampItem, dark(0), lit,
       [lights] {
         lights();
         EXPECT_EQ(count(kOil), 0u);
       }},
      {"the lamp with oil, 32 frames left", kOilLampItem, dark(32), {}, [] { EXPECT_EQ(count(kOil), 1u); }},
      {"the lamp with oil, a lit playfield", kOilLampItem, [] { count(kOil, 1); }, {}, unlit},
      {"the lamp with oil, none left", kOilLampItem,
       [dark] {
         dark(0)();
         // Must follow dark, which puts one flask in the count.
         count(kOil, 0);
       },
       {}, unlit},
      {"the lamp with oil, without the use motion: none spent", kOilLampItem,
       [dark] {
         dark(0)();
         // The flask is spent after the motion has started, so a refusal keeps it.
         motion_refused();
       },
       {"init_sword_thrust"}, [] { EXPECT_EQ(count(kOil), 1u); }},
  });
}

// The effects the ruby cases set, as play_sound finds them: each is set before the sound, and
// so before the price is paid.
struct Effects {
  // The zero defaults let a row name just the effects it expects; an empty pair of braces means
  // nothing was set.
  uint32_t glove = 0, protection = 0, protection_count = 0, freeze = 0;
  bool operator==(const Effects&) const = default;
};
Effects effects() { return {glove_countdown.get(), protection_flag.get(), protection_count.get(), enemy_freeze_timer.get()}; }
// Lets a failed comparison print the four values by name instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const Effects& e) {
  return os << "glove " << e.glove << " protection " << e.protection << " count " << e.protection_count << " freeze "
            << e.freeze;
}

TEST_F(WeaponUseTest, RubyUsesSetTheirEffectThenPay) {
  struct Case {
    const char* what;
    uint32_t item, rubies;
    std::function<void()> given;
    Lines expect;
    Effects effects;  // after the call, and at the sound when there is one
    // Tells paying from a refused payment: both log the same use_rubies line, but a refusal leaves
    // the count as it was.
    uint32_t rubies_after;
    // The expected sign request, 1 when use_rubies was called with too few rubies. Climbing or on
    // the rope it is not called, and this stays 0.
    uint32_t sign;
  };
  auto none = [] {};
  auto climbing_a = [] { hero().set(sprite_record::climb_a, 1); };
  auto climbing_b = [] { hero().set(sprite_record::climb_b, 1); };
  auto on_rope = [] { hero().set(sprite_record::rope_state, 2); };
  // The price is an inclusive limit: 10 rubies buy the glove and leave 0, while 9 go straight to
  // use_rubies, without the motion, and raise the sign. 0x8000 less 10 is 0x7FF6; read as signed
  // it would be negative and count as too few. The freeze compares rubies before its timer, so 4
  // rubies raise the sign even while a freeze runs, and 5 then do nothing.
  const Case cases[] = {
      {"the glove with exactly 10", kGloveItem, 10, none, {"init_sword_thrust", "play_sound 8", "use_rubies 10"},
       {.glove = 5}, 0, 0},
      {"the glove with 9: the sign", kGloveItem, 9, none, {"use_rubies 10"}, {}, 9, 1},
      {"the glove with 9 while climbing", kGloveItem, 9, climbing_a, {}, {}, 9, 0},
      {"the glove with 9 on the rope", kGloveItem, 9, on_rope, {}, {}, 9, 0},
      {"the glove without the use motion", kGloveItem, 10, motion_refused, {"init_sword_thrust"}, {}, 10, 0},
      // The count is a word taken unsigned.
      {"the glove with 0x8000", kGloveItem, 0x8000, none, {"init_sword_thrust", "play_sound 8", "use_rubies 10"},
       {.glove = 5}, 0x7FF6, 0},
      {"protection with exactly 20", kProtectionItem, 20, [] { protection_count.set(33); },
       {"init_sword_thrust", "play_sound 3", "use_rubies 20"}, {.protection = 1}, 0, 0},
      {"protection with 19: the sign", kProtectionItem, 19, none, {"use_rubies 20"}, {}, 19, 1},
      {"protection with 19 while climbing", kProtectionItem, 19, climbing_b, {}, {}, 19, 0},
      {"protection while it lasts", kProtectionItem, 20,
       [] {
         protection_flag.set(1);
         // A count of 33 that survives shows that protection still running is not started over; in
         // the row that buys it, the same 33 must become 0.
         protection_count.set(33);
       },
       {}, {.protection = 1, .protection_count = 33}, 20, 0},
      {"the freeze with exactly 5", kFreezeItem, 5, none, {"init_sword_thrust", "play_sound 3", "use_rubies 5"},
       {.freeze = 80}, 0, 0},
      {"the freeze with 4: the sign", kFreezeItem, 4, none, {"use_rubies 5"}, {}, 4, 1},
      {"the freeze with 4 while one runs: the sign all the same", kFreezeItem, 4, [] { enemy_freeze_timer.set(3); },
       {"use_rubies 5"}, {.freeze = 3}, 4, 1},
      {"the freeze with 4 on the rope", kFreezeItem, 4, on_rope, {}, {}, 4, 0},
      {"the freeze while one runs", kFreezeItem, 5, [] { enemy_freeze_timer.set(3); }, {}, {.freeze = 3}, 5, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    weapon_world();
    count(kRubies, c.rubies);
    c.given();
    std::vector<Effects> at_sound;
    kit::stand_in(play_sound_start).args(1).answers([&at_sound](const kit::Call&) {
      at_sound.push_back(effects());
      return 0u;
    });
    use(c.item);
    EXPECT_EQ(log_lines(), c.expect);
    EXPECT_EQ(effects(), c.effects);
    // Does nothing in rows without a sound; whether a sound was due is settled by the log
    // comparison above.
    for (const Effects& e : at_sound) EXPECT_EQ(e, c.effects);
    EXPECT_EQ(count(kRubies), c.rubies_after);
    EXPECT_EQ(rubies_sign_request.get(), c.sign);
  }
}

TEST_F(WeaponUseTest, TheBigJumpStartsFromListedGroundOncePaid) {
  struct Case {
    const char* what;
    // The block laid at the hero's own coordinates, where the probe looks.
    uint8_t ground;
    uint32_t rubies;
    std::function<void()> given;
    Lines expect;
    bool jumps;
  };
  auto none = [] {};
  // Five rubies suffice in the rows meant to fail on ground or stance, so an empty log there means
  // the press ended before payment was tried. With 4 rubies the payment is tried and refused, and
  // its answer of 0 stops the jump. No row expects init_sword_thrust, because this item skips the
  // use motion.
  const Case cases[] = {
      {"floor and 5 rubies", kFloor, 5, none, {"use_rubies 5", "play_sound 3"}, true},
      {"floor and 4 rubies: the sign", kFloor, 4, none, {"use_rubies 5"}, false},
      {"a slope 37", kSlopeLeft, 5, none, {}, false},
      {"a slope 86", kSlopeRight, 5, none, {}, false},
      {"a block 82", kCode82, 5, none, {}, false},
      {"a block the probe does not list", kUnlisted, 5, none, {}, false},
      {"open air", 0, 5, none, {}, false},
      {"on the rope", kFloor, 5, [] { hero().set(sprite_record::rope_state, 1); }, {}, false},
      {"falling", kFloor, 5, [] { hero().set(sprite_record::jumping_down, 1); }, {}, false},
      {"climbing", kFloor, 5, [] { hero().set(sprite_record::climb_b, 1); }, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    weapon_world();
    // Overwrites the floor that weapon_world has just laid.
    world::set_block(kHeroX, kHeroY, c.ground);
    count(kRubies, c.rubies);
    c.given();
    use(kBigJumpItem);
    EXPECT_EQ(log_lines(), c.expect);
    // The jump's own routine is not replaced, so these two fields show whether it really ran.
    EXPECT_EQ(hero().get(sprite_record::big_jump), c.jumps ? 1u : 0u);
    EXPECT_EQ(hero().get(sprite_record::jumping_up), c.jumps ? 1u : 0u);
    EXPECT_EQ(count(kRubies), c.jumps ? 0u : c.rubies);
    // The rows that fail for another reason hold 5 rubies, so the count alone decides whether the
    // sign is expected.
    EXPECT_EQ(rubies_sign_request.get(), c.rubies < 5 ? 1u : 0u);
  }
}

// The hero's own use motion and rope: a thrust already running refuses the motion, and the
// rope goes up only from ground it can be thrown from.
TEST_F(WeaponUseTest, TheHerosOwnThrustAndRopeDecide) {
  struct Case {
    const char* what;
    uint32_t item;
    uint8_t ground;
    // Whether a thrust is already running before the press.
    bool thrusting;
    Lines expect;
    uint32_t bombs_after, rope_state_after, thrusting_after;
  };
  // The motion and the rope run for real here, so neither appears in the log. Their work shows in
  // the hero's fields: a started thrust leaves thrusting at 1, and a thrown rope leaves rope_state
  // at 1. Two of both items are held in each row, so the rope rows must still end with 2 bombs.
  const Case cases[] = {
      {"a bomb with the thrust", kBombs, kFloor, false, {"init_projectile 25 1", "play_sound 9"}, 1, 0, 1},
      {"a bomb during a thrust: none spent", kBombs, kFloor, true, {}, 2, 0, 1},
      {"the rope from the floor", kRopes, kFloor, false, {"play_sound 3"}, 2, 1, 0},
      {"the rope from a slope: not thrown, no sound", kRopes, kSlopeLeft, false, {}, 2, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // False leaves the hero's own thrust and rope routines in place.
    weapon_world(false);
    world::set_block(kHeroX, kHeroY, c.ground);
    count(kBombs, 2);
    count(kRopes, 2);
    hero().set(sprite_record::thrusting, c.thrusting);
    use(c.item);
    EXPECT_EQ(log_lines(), c.expect);
    EXPECT_EQ(count(kBombs), c.bombs_after);
    EXPECT_EQ(hero().get(sprite_record::rope_state), c.rope_state_after);
    EXPECT_EQ(hero().get(sprite_record::thrusting), c.thrusting_after);
  }
}

TEST_F(WeaponUseTest, TheItemComesFromTheModulesTableAtTheTimeOfUse) {
  // Nothing selected: the list's first item is selected and used in the same press.
  weapon_world();
  // The rope is the one item held, so the list can offer nothing else first.
  count(kRopes, 1);
  selected_item.set(99);
  press(2);
  EXPECT_EQ(selected_item.get(), kRopes);
  EXPECT_EQ(log_lines(), (Lines{"init_rope", "play_sound 3"}));

  // An empty list leaves nothing selected, and nothing happens.
  kit::reset();
  weapon_world();
  selected_item.set(99);
  press(2);
  // The selection is still 99 after the search, and 99 is above 13, so the range test sends the
  // press to the tail.
  EXPECT_EQ(selected_item.get(), 99u);
  EXPECT_EQ(log_lines(), Lines{});

  // Outside the table: the tail only, whatever the words say.
  for (uint32_t item : {0xFFu, 14u, 0x80u}) {
    // The selection is a signed byte: 0xFF is -1 and 0x80 is -128, both below 0, and 14 is one
    // past the last item.
    SCOPED_TRACE(item);
    kit::reset();
    weapon_world();
    std::array<uint32_t, 14> all;
    // With bombs in each slot and five in hand, a selection wrongly folded into the table would
    // show as a throw.
    all.fill(world::kItemBombs);
    world::item_switch_table(all);
    count(kBombs, 5);
    use(item);
    EXPECT_EQ(log_lines(), Lines{});
    EXPECT_EQ(count(kBombs), 5u);
  }

  // A word patched: the canteen's item throws a bomb instead.
  kit::reset();
  weapon_world();
  std::array<uint32_t, 14> patched = kCases;
  // The words are read at the time of use, so changing one redirects the item without touching the
  // code.
  patched[kFullCanteen] = world::kItemBombs;
  world::item_switch_table(patched);
  count(kFullCanteen, 1);
  count(kBombs, 1);
  // Damage gives the canteen's case something to heal; that it stays 4 shows the case did not run.
  damage_counters.at(0).set(4);
  use(kFullCanteen);
  EXPECT_EQ(log_lines(), (Lines{"init_sword_thrust", "init_projectile 25 1", "play_sound 9"}));
  EXPECT_EQ(count(kBombs), 0u);
  EXPECT_EQ(damage_counters.at(0).get(), 4u);

  // The nothing case: only the tail.
  kit::reset();
  weapon_world();
  count(kEmptyCanteen, 1);
  use(kEmptyCanteen);
  EXPECT_EQ(log_lines(), Lines{});
}

TEST_F(WeaponUseTest, AWordNamingNoCaseGoesToTheDispatcher) {
  weapon_world();
  std::array<uint32_t, 14> patched = kCases;
  // The start of another routine is none of the targets init_weapon compares with, so it has to
  // hand the address on.
  patched[kBombs] = update_pf_lct_start;
  world::item_switch_table(patched);
  // Ends the run on arrival, which lets the test see where control went.
  kit::stand_in(update_pf_lct_start).never_returns();
  selected_item.set(kBombs);
  // Set by hand rather than through press, whose checks belong to the tail, and this path leaves
  // without reaching it.
  action_request.set(2);
  // run reports how and where execution ended, as needed for a jump that does not come back to
  // init_weapon.
  const kit::Outcome end = kit::run(init_weapon_start);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, update_pf_lct_start);
}

// Every case once, one press after another.
void every_use(bool hero_stand_ins) {
  weapon_world(hero_stand_ins);
  count(kBeamSword, 1);
  press(1);
  for (uint32_t item : {kFullCanteen, kThrown6Item, kThrown5Item, kThrown7Item, kBombs, kRopes, kLampItem,
                        kOilLampItem, kGloveItem, kProtectionItem, kFreezeItem, kBigJumpItem, kEmptyCanteen}) {
    // These resets keep one use from blocking the next: a rope still up would bar the bomb and the
    // big jump, and a running thrust would refuse the motion.
    hero().set(sprite_record::rope_state, 0);
    hero().set(sprite_record::thrusting, 0);
    bomb_active.set(0);
    for (uint32_t i : {kFullCanteen, kThrown6Item, kThrown5Item, kThrown7Item, kBombs, kRopes, kOil})
      count(i, 1);
    // Refilled for each item, and more than the highest price of 20, so the ruby items take their
    // paying branch.
    count(kRubies, 40);
    damage_counters.at(0).set(2);
    dark_room.set(1);
    // The first lamp's light would otherwise keep the oil lamp from being wanted.
    lantern_light_time.set(0);
    world::free_projectiles();
    use(item);
  }
  // Adds the path that picks the list's first item, which the loop above does not take.
  selected_item.set(99);
  press(2);
}

TEST_F(WeaponUseTest, UsesMatchWithYields) {
  // With each stand-in yielding once in the second run, and with the hero's own thrust and rope.
  kit::replay([] { every_use(true); });
  // Here the motion and the rope are the hero's own, so the replay also covers the code inside
  // them.
  kit::replay([] { every_use(false); });
}

}  // namespace
