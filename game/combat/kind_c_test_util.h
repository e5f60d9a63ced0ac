// A kind-C enemy for the tests of its patrol, attack run and departure, and the way in: each
// section entered at its own start with the frame's registers in place (D7 the slot, A3 the
// definition + 108, A4 combat_state), ending at a stand-in for the end of the slot. The
// callees are stand-ins that log: the macro pair (set_alternate_macro marks the animation as
// running, as the real one does), the box (its answer the test's), the restart, and randomize
// (it leaves the test's seed).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/combat/combat_section_fixture.h"
#include "game/combat/combat_test_util.h"
#include "game/combat/enemy_combat_frame.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace kind_c_test {

namespace def = enemy_definition::kind_c;
inline constexpr uint32_t kSlot = 3;
inline constexpr uint32_t kEndOfSlot = enemy_combat::kEndOfSlot;
inline constexpr uint8_t kKindC = 3;

struct Animation {
  int16_t macro, delay, repeats;
};
// The definition's words, and where the enemy stands (slot_x, slot_y; the position_record
// holds x + 8 and y + 14, so that a move shows in both).
struct Enemy {
  int32_t x = 100, y = 50;
  uint8_t box_mode = 1;
  int16_t box_top = -10, box_bottom = 10;
  int16_t movement = 2, attack = 1, departure = 0;
  Animation walk{11, 2, 1}, attack1{12, 3, 1}, attack2{13, 4, 1}, away{14, 5, 1};
  int16_t speed = 8, turn_distance = 10, turn_range = 20;
  int16_t level = 50 + 14, turn_point = 0, facing = 2, timer = 0, repeats = 0, remainder = 0;
  bool animating = false;  // alternate_active
};

inline Record definition() { return world::definition(kSlot); }
inline Record sprite() { return Record{sprite_records.at(kSlot).get()}; }
inline Record position() { return Record{position_records.at(kSlot).get()}; }

inline void put_animation(uint32_t offset, Animation a) { world::combat_words(kSlot, offset, {a.macro, a.delay, a.repeats}); }

inline Record enemy(const Enemy& e) {
  world::define_enemy(kSlot, {});
  world::place_enemy(kSlot, {.x = e.x + 8, .y = e.y + 14, .facing = 2});
  const Record d = world::combat(kSlot, kKindC);
  d.set(def::engage_box_mode, e.box_mode);
  world::combat_words(kSlot, def::engage_box, {-20, e.box_top, 20, e.box_bottom});
  d.set(def::movement_mode, uint32_t(e.movement));
  put_animation(def::walk_macro.offset, e.walk);
  d.set(def::attack_mode, uint32_t(e.attack));
  put_animation(def::attack1_macro.offset, e.attack1);
  put_animation(def::attack2_macro.offset, e.attack2);
  d.set(def::departure_mode, uint32_t(e.departure));
  put_animation(def::departure_macro.offset, e.away);
  d.set(def::speed, uint32_t(e.speed));
  d.set(def::turn_distance, uint32_t(e.turn_distance));
  d.set(def::turn_range, uint32_t(e.turn_range));
  d.set(def::level, uint32_t(e.level));
  d.set(def::turn_point, uint32_t(e.turn_point));
  d.set(def::facing, uint32_t(e.facing));
  d.set(def::timer, uint32_t(e.timer));
  d.set(def::repeats_left, uint32_t(e.repeats));
  d.set(def::remainder, uint32_t(e.remainder));
  sprite().set(sprite_record::alternate_active, e.animating ? 1 : 0);
  return d;
}

// The hero's reference point in playfield cells: slot_x[0] = x (no scroll), slot_y[0] = level - 14.
inline void hero_at(int32_t x, int32_t level) {
  scroll_x.set(0);
  scroll_y.set(0);
  slot_x.at(0).set(uint32_t(x));
  slot_y.at(0).set(uint32_t(level - 14));
}

inline void box_answers(uint32_t in_box) { kit::stand_in(check_combat_box_start).args(4).returns(in_box); }
inline void seed_after_randomize(uint32_t seed) {
  kit::stand_in(randomize_start).answers([seed](const kit::Call&) {
    random_seed.set(seed);
    return seed >> 2;
  });
}

// The stand-ins; the box answers `in_box` (or is the real one, logged), randomize leaves `seed`.
inline void callees(uint32_t in_box = 0, uint32_t seed = 0, bool real_box = false) {
  kit::stand_in(set_alternate_macro_start).args(5).answers([](const kit::Call&) {
    sprite().set(sprite_record::alternate_active, 1);
    return 0u;
  });
  kit::stand_in(do_alternate_macro_start).args(1);
  kit::stand_in(check_for_restart_start).args(1);
  if (real_box) kit::spy(check_combat_box_start).args(4);
  else box_answers(in_box);
  seed_after_randomize(seed);
  combat_section::stand_in_for_the_end_of_slot();
}
// One frame of the section, entered as the kind dispatch leaves it (D7, A3, A4 and the
// frame's locals, in a frame below the kit's stack); it must end the slot. The frame's calls
// as lines, without randomize and the end of the slot.
inline std::vector<std::string> enter(uint32_t section) {
  combat_section::enter_as_the_frame(kSlot);
  const size_t before = kit::calls().size();
  kit::call(section);
  std::vector<std::string> out;
  const std::vector<std::string> all = combat_test::call_lines();
  for (size_t i = before; i < all.size(); ++i)
    if (all[i] != "end of slot" && all[i] != "randomize") out.push_back(all[i]);
  EXPECT_EQ(kit::calls().size() > before ? kit::calls().back().entry : 0, kEndOfSlot)
      << "the frame does not end at the end of the slot";
  return out;
}
// The lines of a started animation.
inline std::vector<std::string> animation(Animation a, int32_t facing) {
  return {"set_alternate_macro " + std::to_string(kSlot) + " " + std::to_string(a.macro) + " " +
              std::to_string(a.repeats) + " " + std::to_string(facing) + " " + std::to_string(a.delay),
          "do_alternate_macro " + std::to_string(kSlot)};
}
inline std::string restart() { return "check_for_restart " + std::to_string(kSlot); }
inline std::string box(int32_t facing, uint32_t mode = 1) {
  return "check_combat_box " + std::to_string(int32_t(definition().address + def::engage_box)) + " " +
         std::to_string(mode) + " " + std::to_string(kSlot) + " " + std::to_string(facing);
}
inline std::vector<std::string> operator+(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline int32_t word(Field<2, true> f) { return definition().get(f); }
inline int32_t own_x() { return slot_x.at(kSlot).get(); }
inline int32_t own_y() { return slot_y.at(kSlot).get(); }
inline void animation_ends() { sprite().set(sprite_record::alternate_active, 0); }

}  // namespace kind_c_test
