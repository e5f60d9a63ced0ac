/*
 * Runs the set-up routines of enemy types 1 to 4 and reads back what they leave in the slot
 * arrays, the sprite record and the enemy's definition. enemy_of_type builds the slot and returns
 * its definition; a test then fills in definition fields and calls init, so a field must be set
 * before that call to have any effect. Loops over cases start with kit::reset, because the
 * routines write into both the slot and the definition. The expected places follow from the start
 * at (40, 30): x becomes 31 when placed facing left and 32 when placed facing right, and y becomes
 * 16.
 */
#include <gtest/gtest.h>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using InitTypes14Test = kit::Test;
namespace spr = sprite_record;
namespace walker = enemy_definition::type_1_3;
namespace macro_enemy = enemy_definition::type_2;

constexpr uint32_t kSlot = 3;

// The table holds addresses, so the record is reached through the slot's entry, read afresh on
// every call. The default suits enemies built by enemy_of_type; the help-case test passes its own
// slot.
Record sprite(uint32_t slot = kSlot) { return {sprite_records.at(slot).get()}; }
// A slot's action records lie 6 bytes apart. For walkers, record 0 is the walk to the left and
// record 1 the walk to the right.
Record action(uint32_t k) { return {slot_action_records.address(kSlot) + 6 * k}; }

// Slot 3 with its images from set 0, placed at (40, 30) as main_init leaves it, and its
// definition of `type`.
Record enemy_of_type(uint8_t type) {
  world::module_data();
  // The first entries, 4 for left and 7 for right, are the image numbers the walker tests expect;
  // they differ so that a swapped direction shows up.
  world::walker_sequences({4, 1, 999}, {7, 2, 999});
  world::sprite_set(0, 7);
  world::place_enemy(kSlot, {.move_type = type, .x = 40, .y = 30});
  return world::define_enemy(kSlot, {.type = type, .set_key = 7, .x = 40, .y = 30});
}
void init(uint32_t entry, Record d) { kit::call(entry, {kSlot, d.address}); }

// Facing is tested in two different ways. The turning point depends on whether the facing is 6,
// the placing on whether it is 2, so facing 0 gets the right-hand target 66 but the left-hand x of
// 31, action 0 and image 4. The facing itself is copied unchanged, even when it is 0.
TEST_F(InitTypes14Test, WalkersTakeTheirTurningPointsAndFaceByTheDefinition) {
  const struct {
    const char* what;
    uint8_t type;
    int16_t facing;
    int32_t want_facing, slot_x;
    int16_t target;
    uint32_t action_index, image;
  } cases[] = {
      {"type 1 facing left", 1, 6, 6, 31, 11, 0, 4},
      {"type 1 facing right", 1, 2, 2, 32, 66, 1, 7},
      {"type 1 facing 0: right's target, placed left", 1, 0, 0, 31, 66, 0, 4},
      {"type 3 facing left", 3, 6, 6, 31, 11, 0, 4},
      {"type 3 facing right", 3, 2, 2, 32, 66, 1, 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const Record d = enemy_of_type(c.type);
    d.set(walker::facing, uint32_t(c.facing));
    d.set(walker::left_turn_x, 11);
    d.set(walker::right_turn_x, 66);
    d.set(walker::turn_chance, 7000);  // 70,000: only the low 16 bits stay
    init(c.type == 1 ? init_type_1_start : init_type_3_start, d);
    const Record s = sprite();
    EXPECT_EQ(s.get(spr::facing), c.want_facing);
    EXPECT_EQ(s.get(spr::move_1_3::walk_left_x), 11);
    EXPECT_EQ(s.get(spr::move_1_3::walk_right_x), 66);
    EXPECT_EQ(s.get(spr::move_1_3::walk_target_x), c.target);
    // The chance is stored times ten in 16 bits: 7,000 gives 70,000, and 70,000 - 65,536 leaves
    // 4,464. The cast to uint16_t drops any sign extension before the comparison.
    EXPECT_EQ(uint32_t(uint16_t(s.get(spr::move_1_3::turn_chance))), 70000u & 0xFFFF);
    EXPECT_EQ(slot_x.at(kSlot).get(), c.slot_x);
    EXPECT_EQ(slot_y.at(kSlot).get(), 16);
    EXPECT_EQ(slot_action_index.at(kSlot).get(), c.action_index);
    // Both action records are filled whichever way the walker faces; only the action index picks
    // between them.
    EXPECT_EQ(action(0).get(action_record::action_code), 2u);
    EXPECT_EQ(action(0).get(action_record::image_sequence), walker_sequence_left.address());
    EXPECT_EQ(action(1).get(action_record::action_code), 3u);
    EXPECT_EQ(action(1).get(action_record::image_sequence), walker_sequence_right.address());
    EXPECT_EQ(slot_image_index.at(kSlot).get(), c.image);
    EXPECT_EQ(slot_image_pointer.at(kSlot).get(), world::sprite_image(0, c.image));
  }
}

// Directions 2, 6 and 10 pass through and the other values tried become 2. The delay is limited to
// 1 to 8 as a signed byte, so 200 reads as -56 and gives 1, while 127 gives 8.
TEST_F(InitTypes14Test, Type3NormalisesItsAlternateMacroDirectionAndClampsItsDelay) {
  const struct {
    uint8_t direction, want_direction;
    uint8_t delay, want_delay;
  } cases[] = {{4, 2, 0, 1}, {10, 10, 200, 1}, {6, 6, 9, 8}, {2, 2, 127, 8}, {0, 2, 5, 5}, {255, 2, 8, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.direction) << " " << int(c.delay));
    kit::reset();
    const Record d = enemy_of_type(3);
    d.set(walker::alt_macro_number, 12);
    d.set(walker::alt_repeat, 3);
    d.set(walker::alt_chance, 5);
    d.set(walker::alt_direction, c.direction);
    d.set(walker::alt_delay, c.delay);
    init(init_type_3_start, d);
    const Record s = sprite();
    // The direction is corrected in both places, so a later set-up from this definition starts
    // with the corrected value; the delay keeps its raw value in the definition.
    EXPECT_EQ(d.get(walker::alt_direction), c.want_direction) << "written back";
    EXPECT_EQ(s.get(spr::move_1_3::alt_direction), c.want_direction);
    EXPECT_EQ(s.get(spr::move_1_3::alt_delay), c.want_delay);
    EXPECT_EQ(d.get(walker::alt_delay), c.delay) << "the delay is clamped in the slot only";
    EXPECT_EQ(s.get(spr::move_1_3::alt_macro_number), 12u);
    EXPECT_EQ(s.get(spr::move_1_3::alt_repeat), 3u);
    EXPECT_EQ(s.get(spr::move_1_3::alt_chance), 5u);
  }
}

// All three conditions must hold together, so the last three cases break one each and expect the
// ordinary walker values.
TEST_F(InitTypes14Test, Type3sHelpCaseIsSlot1OnPlace18WithTheHelpPlaying) {
  const struct {
    const char* what;
    uint32_t slot, place;
    bool help, applies;
  } cases[] = {
      {"slot 1, place 18, help", 1, 18, true, true},
      {"slot 2", 2, 18, true, false},
      {"place 17", 1, 17, true, false},
      {"no help", 1, 18, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // Built by hand because enemy_of_type is fixed to slot 3 and the slot number is one of the
    // conditions here.
    world::module_data();
    world::sprite_set(0, 7);
    world::place_enemy(c.slot, {.move_type = 3, .x = 40, .y = 30});
    const Record d = world::define_enemy(c.slot, {.type = 3, .set_key = 7, .x = 40, .y = 30});
    d.set(walker::facing, 2);
    d.set(walker::left_turn_x, 11);
    d.set(walker::right_turn_x, 66);
    d.set(walker::alt_chance, 3);
    help_active.set(c.help ? 1 : 0);
    place_number.set(c.place);
    kit::call(init_type_3_start, {c.slot, d.address});
    const Record s = sprite(c.slot);
    // In the help case both turning points and the target collapse onto the enemy's own x of 40,
    // overriding the definition's 11 and 66, and the alternate chance becomes 10 instead of 3.
    EXPECT_EQ(s.get(spr::move_1_3::walk_left_x), c.applies ? 40 : 11);
    EXPECT_EQ(s.get(spr::move_1_3::walk_right_x), c.applies ? 40 : 66);
    EXPECT_EQ(s.get(spr::move_1_3::walk_target_x), c.applies ? 40 : 66);
    EXPECT_EQ(s.get(spr::move_1_3::alt_chance), c.applies ? 10u : 3u);
  }
}

// Only direction 6 faces left, with image offset 3. Direction 10 is kept as it is but faces right
// like 2, and an unlisted value such as 5 is turned into 2 in both the slot and the definition.
TEST_F(InitTypes14Test, Type2TakesItsMacroAndFacesByItsDirection) {
  const struct {
    const char* what;
    uint8_t direction, want_direction;
    int32_t facing, slot_x;
    int32_t offset;
    uint8_t alt_direction, want_alt;
  } cases[] = {
      {"direction 6", 6, 6, 6, 31, 3, 6, 6},
      {"direction 10", 10, 10, 2, 32, 0, 10, 10},
      {"direction 2", 2, 2, 2, 32, 0, 2, 2},
      {"direction 5 made 2", 5, 2, 2, 32, 0, 7, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const Record d = enemy_of_type(2);
    // Macros are numbered from 1, so macro 2 is the second list and its first word, 4, gives the
    // first image.
    world::macros({{0x0001, 0xFFFF}, {0x0004, 0x0002, 0xFFFF}});
    d.set(macro_enemy::macro_number, 2);
    d.set(macro_enemy::passes, 5);
    d.set(macro_enemy::macro_direction, c.direction);
    d.set(macro_enemy::alt_macro_number, 1);
    d.set(macro_enemy::alt_delay, 0x90);
    d.set(macro_enemy::alt_repeat, 4);
    d.set(macro_enemy::alt_chance, 6);
    d.set(macro_enemy::alt_direction, c.alt_direction);
    // Starts at a nonzero count so that the zero expected below proves the set-up cleared it.
    slot_frame_counter.at(kSlot).set(1);
    init(init_type_2_start, d);
    const Record s = sprite();
    EXPECT_EQ(s.get(spr::move_2::macro_number), 2u);
    EXPECT_EQ(s.get(spr::move_2::passes), 5u);
    EXPECT_EQ(s.get(spr::move_2::passes_left), 5u);
    EXPECT_EQ(s.get(spr::move_2::macro_direction), c.want_direction);
    EXPECT_EQ(d.get(macro_enemy::macro_direction), c.want_direction);
    EXPECT_EQ(s.get(spr::move_2::image_offset), c.offset);
    EXPECT_EQ(s.get(spr::facing), c.facing);
    EXPECT_EQ(s.get(spr::move_2::alt_macro_number), 1u);
    EXPECT_EQ(s.get(spr::move_2::alt_delay), 1u) << "0x90 is negative as a signed byte";
    EXPECT_EQ(s.get(spr::move_2::alt_repeat), 4u);
    EXPECT_EQ(s.get(spr::move_2::alt_chance), 6u);
    EXPECT_EQ(s.get(spr::move_2::alt_direction), c.want_alt);
    EXPECT_EQ(d.get(macro_enemy::alt_direction), c.want_alt);
    EXPECT_EQ(slot_x.at(kSlot).get(), c.slot_x);
    EXPECT_EQ(slot_y.at(kSlot).get(), 16);
    EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
    EXPECT_EQ(slot_macro_pointer.at(kSlot).get(), world::macro(2));
    // The first image: the macro's first word's image plus the facing's offset.
    EXPECT_EQ(slot_image_index.at(kSlot).get(), uint32_t(4 + c.offset));
    EXPECT_EQ(slot_image_pointer.at(kSlot).get(), world::sprite_image(0, uint32_t(4 + c.offset)));
  }
}

// The two requests are made separately, and their results go to different fields. Answering 9 and
// then 11 makes it visible which request feeds which, something equal answers would hide.
TEST_F(InitTypes14Test, Type2AsksForItsImageTwice) {
  const Record d = enemy_of_type(2);
  world::macros({{0x0001, 0xFFFF}});
  d.set(macro_enemy::macro_number, 1);
  d.set(macro_enemy::passes, 1);
  // The pointer from the first answer, the index from the second.
  kit::stand_in(get_image_number_start).args(1).answers([](const kit::Call& c) { return c.number == 1 ? 9u : 11u; });
  init(init_type_2_start, d);
  EXPECT_EQ(kit::call_count(get_image_number_start), 2);
  EXPECT_EQ(kit::calls_to(get_image_number_start)[1].args[0], kSlot);
  EXPECT_EQ(slot_image_pointer.at(kSlot).get(), world::sprite_image(0, 9));
  EXPECT_EQ(slot_image_index.at(kSlot).get(), 11u);
}

// The macro number must lie in the table, whose last entry is 50, and there must be at least one
// pass. Otherwise the slot's active, drawn and sleeping flags are cleared and the routine leaves
// before any other set-up.
TEST_F(InitTypes14Test, Type2WithoutAPlayableMacroOrPassesIsTakenOutOfPlay) {
  const struct {
    const char* what;
    uint8_t macro, passes;
  } cases[] = {{"macro 0", 0, 3}, {"no passes", 4, 0}, {"macro 51, past the table", 51, 3}, {"macro 255", 255, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    const Record d = enemy_of_type(2);
    world::macros({{0x0001, 0xFFFF}});
    d.set(macro_enemy::macro_number, c.macro);
    d.set(macro_enemy::passes, c.passes);
    // Direction 4 would be rewritten as 2 by a normal set-up, so finding it unchanged shows the
    // definition was left alone.
    d.set(macro_enemy::macro_direction, 4);
    slot_active.at(kSlot).set(1);
    slot_drawn.at(kSlot).set(1);
    slot_sleeping.at(kSlot).set(1);
    const Record s = sprite();
    // A marker value that no case uses as its macro number, so any write to the field would show.
    s.set(spr::move_2::macro_number, 0xEE);
    const uint32_t x = uint32_t(slot_x.at(kSlot).get());
    init(init_type_2_start, d);
    EXPECT_EQ(slot_active.at(kSlot).get(), 0u);
    EXPECT_EQ(slot_drawn.at(kSlot).get(), 0u);
    EXPECT_EQ(slot_sleeping.at(kSlot).get(), 0u);
    EXPECT_EQ(s.get(spr::move_2::macro_number), 0xEEu) << "nothing else written";
    EXPECT_EQ(uint32_t(slot_x.at(kSlot).get()), x);
    EXPECT_EQ(d.get(macro_enemy::macro_direction), 4u);
  }
}

// An odd pattern faces left and an even one right: 5 has bit 0 set, 4 does not.
TEST_F(InitTypes14Test, Type4FacesByBit0OfItsPatternAndMovesTheMaskOn) {
  const struct {
    uint16_t pattern;
    int32_t facing, slot_x;
    uint32_t image;
  } cases[] = {{5, 6, 31, 4}, {4, 2, 32, 7}, {0xFFFF, 6, 31, 4}, {0, 2, 32, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    kit::reset();
    const Record d = enemy_of_type(4);
    d.set(enemy_definition::type_4::pattern, c.pattern);
    init(init_type_4_start, d);
    const Record s = sprite();
    EXPECT_EQ(s.get(spr::move_4::pattern), c.pattern);
    // Bit 0 has been used up by the facing, so the mask already stands on bit 1.
    EXPECT_EQ(s.get(spr::move_4::pattern_mask), 2u);
    EXPECT_EQ(s.get(spr::facing), c.facing);
    EXPECT_EQ(slot_x.at(kSlot).get(), c.slot_x);
    EXPECT_EQ(slot_image_index.at(kSlot).get(), c.image);
  }
}

// The first run writes direction 2 over the 9 in the definition, so the second run starts from
// different input and must still reach the same slot state. The delay stays 12 in the definition
// and is clamped afresh on each run.
TEST_F(InitTypes14Test, ARestartRunsTheSameSetUpOnTheNormalisedDefinition) {
  const Record d = enemy_of_type(3);
  d.set(walker::facing, 6);
  d.set(walker::alt_direction, 9);
  d.set(walker::alt_delay, 12);
  init(init_type_3_start, d);
  std::vector<uint8_t> first;
  // Compares the 14 bytes at offsets 34 to 47 of the sprite record as raw memory, so a difference
  // in any of them counts, not just one in a named field.
  for (uint32_t i = 34; i < 48; ++i) first.push_back(uint8_t(read8(sprite().address + i)));
  // Places the enemy at its start again, since the first run has already shifted the slot's
  // coordinates to the image's corner.
  world::place_enemy(kSlot, {.move_type = 3, .x = 40, .y = 30});
  init(init_type_3_start, d);
  std::vector<uint8_t> again;
  for (uint32_t i = 34; i < 48; ++i) again.push_back(uint8_t(read8(sprite().address + i)));
  EXPECT_EQ(again, first);
  EXPECT_EQ(d.get(walker::alt_direction), 2u);
  EXPECT_EQ(d.get(walker::alt_delay), 12u);
}

}  // namespace
