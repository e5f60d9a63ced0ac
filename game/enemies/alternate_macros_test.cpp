/*
 * Runs the alternate macro routines on one enemy slot with their real callees and checks what they
 * leave in the slot's tables, sprite record and position. The helpers lay out the macro table,
 * place the enemy and write its own parameter bytes. A test then either sets a macro up directly
 * and steps it, or lets the check decide, which sets up and plays the first step in one call. The
 * table-driven tests share the slot, so they reset the kit for each case before they build the
 * enemy.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/enemies/random_test_util.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using AlternateMacrosTest = kit::Test;
namespace spr = sprite_record;

constexpr uint32_t kSlot = 5;

Record sprite(uint32_t slot) { return {sprite_records.at(slot).get()}; }
Record position(uint32_t slot) { return {position_records.at(slot).get()}; }

// Macro 1 three images with a step right on the second; macro 2 a pass end alone; macro 3 an
// empty entry (0); macro 4 one image.
void standard_macros() {
  world::macros({{0x0001, 0x0102, 0x0003, 0xFFFF}, {0xFFFF}, {}, {0x0007, 0xFFFF}});
  // Macro numbers count from 1 and the set-up looks up number - 1, so index 2 is macro 3.
  macro_table.at(2).set(0);
}
void enemy(uint8_t move_type, int32_t facing = 2) {
  world::sprite_set(0, 7);
  world::place_enemy(kSlot, {.move_type = move_type, .x = 30, .y = 20, .facing = facing});
  standard_macros();
}
// The own parameters of a type 3 (from +42) or a type 2 (from +39).
void own(uint8_t move_type, uint8_t number, uint8_t repeat, uint8_t chance, uint8_t direction, uint8_t delay) {
  // Must agree with own_parameters, which finds the block by move type. Types other than 3 get the
  // type 2 place here, but for types 1 and 4 the check finds no parameters at all, whatever these
  // bytes hold.
  const uint32_t at = sprite(kSlot).address + (move_type == 3 ? 42 : 39);
  uint32_t i = 0;
  // The order is that of kNumber to kDelay, 0 to 4: the chance, for one, lands at +44 for type 3
  // and at +41 for type 2.
  for (uint8_t b : {number, repeat, chance, direction, delay}) write8(at + i++, b);
}
uint32_t image() { return slot_image_index.at(kSlot).get(); }
int32_t x() { return position(kSlot).get(position_record::x); }

TEST_F(AlternateMacrosTest, RepeatTwoPlaysEachPassThenEndsOnTheNextStep) {
  enemy(1);
  sprite(kSlot).set(spr::image_changed, 1);
  EXPECT_EQ(kit::call(set_alternate_macro_start, {kSlot, 1, 0x102, 6, 3}), 0u);
  // One before word 0: the first step adds 1 and masks to a byte, so 255 becomes 0.
  EXPECT_EQ(alt_step.at(kSlot).get(), 255u);
  EXPECT_EQ(alt_repeat_count.at(kSlot).get(), 2u);  // the low byte only
  EXPECT_EQ(alt_macro_pointer.at(kSlot).get(), world::macro(1));
  EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), 1u);
  EXPECT_EQ(sprite(kSlot).get(spr::delay_count), 3u);
  const uint32_t images[] = {1, 2, 3, 1, 2, 3};
  for (uint32_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    kit::call(do_alternate_macro_start, {kSlot});
    EXPECT_EQ(image(), images[i] + 3);  // facing left
    // The fourth call reaches step 3, reads the pass end, takes the count from 2 to 1 and goes
    // back to play word 0 within the same call. A pass end between two passes therefore costs no
    // extra step.
    EXPECT_EQ(alt_step.at(kSlot).get(), i % 3);
    EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), 1u);
  }
  EXPECT_EQ(x(), 30 - 2);  // the step right, mirrored, twice
  // The seventh call reads the pass end with the count at 1. The count falls to 0, and
  // end_alternate_macro runs in place of an image.
  kit::call(do_alternate_macro_start, {kSlot});
  EXPECT_EQ(image(), 6u) << "the ending step plays no word";
  EXPECT_EQ(x(), 28);
  EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), 0u);
  EXPECT_EQ(sprite(kSlot).get(spr::delay_count), 1u);
  EXPECT_EQ(sprite(kSlot).get(spr::image_changed), 0u);
  EXPECT_EQ(alt_macro_pointer.at(kSlot).get(), world::macro(1)) << "the tables keep their values";
}

TEST_F(AlternateMacrosTest, SetUpClampsTheDelayAndTakesTheFacing) {
  const struct {
    const char* what;
    uint32_t facing, direction, delay;
    uint32_t previous_offset, offset, stored_delay;
  } cases[] = {
      {"delay 0 plays as 1", 2, 2, 0, 3, 0, 1},
      {"delay 12 plays as 8", 2, 6, 12, 0, 3, 8},
      {"a negative delay plays as 1", 2, 6, 0xFFFFFFFB, 0, 3, 1},
      {"delay 8 stays", 2, 2, 8, 3, 0, 8},
      {"delay 9 plays as 8", 2, 2, 9, 3, 0, 8},
      {"delay 1 stays", 2, 2, 1, 3, 0, 1},
      {"direction 10 facing left", 6, 10, 5, 0, 3, 5},
      {"direction 10 facing right", 2, 10, 5, 3, 0, 5},
      {"direction 4 keeps the previous offset", 6, 4, 2, 3, 3, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    enemy(1, int32_t(c.facing));
    // Seeded with the opposite offset wherever the direction selects one, so a missing write
    // shows. Direction 4 matches neither side, and the 3 must survive.
    alt_image_offset.at(kSlot).set(c.previous_offset);
    EXPECT_EQ(kit::call(set_alternate_macro_start, {kSlot, 4, 1, c.direction, c.delay}), 0u);
    EXPECT_EQ(alt_image_offset.at(kSlot).get(), c.offset);
    EXPECT_EQ(sprite(kSlot).get(spr::alternate_delay), c.stored_delay);
    EXPECT_EQ(sprite(kSlot).get(spr::delay_count), c.stored_delay);
  }
}

TEST_F(AlternateMacrosTest, RefusedSetUpsChangeNothingAndTheStepAfterPlaysNothing) {
  const struct {
    const char* what;
    uint32_t number, repeat;
    bool pointer_cleared;
  } cases[] = {
      {"repeat 0", 1, 0, false},
      {"an empty entry", 3, 1, true},
      {"number 0", 0, 1, true},
      {"number 51", 51, 1, true},
      {"a negative number", 0xFFFFFFFF, 1, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    enemy(1);
    // Repeat 0 is refused before the pointer is written, so in that case the step below finds
    // nothing to play because the pointer is already 0 here.
    alt_macro_pointer.at(kSlot).set(0);
    // A step that got past the empty pointer would first move this to 8 and so break the
    // comparison at the end.
    alt_step.at(kSlot).set(7);
    std::vector<uint8_t> before;
    // Both records are taken byte by byte, so a write to a field that the test does not name shows
    // as well.
    const auto snapshot = [] {
      std::vector<uint8_t> bytes;
      for (uint32_t i = 0; i < spr::size; ++i) bytes.push_back(uint8_t(read8(sprite(kSlot).address + i)));
      for (uint32_t i = 0; i < position_record::size; ++i) bytes.push_back(uint8_t(read8(position(kSlot).address + i)));
      bytes.push_back(uint8_t(alt_step.at(kSlot).get()));
      bytes.push_back(uint8_t(image()));
      return bytes;
    };
    before = snapshot();
    EXPECT_EQ(kit::call(set_alternate_macro_start, {kSlot, c.number, c.repeat, 2, 1}), 1u);
    if (c.pointer_cleared) {
      EXPECT_EQ(alt_macro_pointer.at(kSlot).get(), 0u);
    }
    // The combat code plays a step whatever the set-up answered.
    kit::call(do_alternate_macro_start, {kSlot});
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(AlternateMacrosTest, EndLeavesTheMacrosPositionAndImage) {
  enemy(1);
  // With direction 2 the image offset is 0. The two steps below show image 1, then image 2 with x
  // going from 30 to 31, so the end comes in the middle of the pass.
  kit::call(set_alternate_macro_start, {kSlot, 1, 1, 2, 4});
  kit::call(do_alternate_macro_start, {kSlot});
  kit::call(do_alternate_macro_start, {kSlot});
  // Raised so that the clearing by the end routine is a visible change.
  sprite(kSlot).set(spr::image_changed, 1);
  kit::call(end_alternate_macro_start, {kSlot});
  EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), 0u);
  EXPECT_EQ(sprite(kSlot).get(spr::delay_count), 1u);
  EXPECT_EQ(sprite(kSlot).get(spr::image_changed), 0u);
  EXPECT_EQ(sprite(kSlot).get(spr::alternate_delay), 4u);
  EXPECT_EQ(image(), 2u);
  EXPECT_EQ(x(), 31);
  EXPECT_EQ(alt_step.at(kSlot).get(), 1u);
}

TEST_F(AlternateMacrosTest, CheckStartsByTheOwnParameters) {
  const struct {
    const char* what;
    uint8_t move_type, number, chance, direction;
    uint32_t want, offset;
  } cases[] = {
      {"type 3, chance 10", 3, 1, 10, 6, 1, 3},
      {"type 2, chance 127", 2, 1, 127, 2, 1, 0},
      {"direction 10 is the caller's", 3, 1, 10, 10, 1, 3},
      {"chance 0 never", 3, 1, 0, 2, 0, 9},
      {"no macro", 3, 0, 10, 2, 0, 9},
      {"an empty entry", 2, 3, 10, 2, 0, 9},
      {"another move type", 1, 1, 10, 2, 0, 9},
      {"type 4 neither", 4, 1, 10, 2, 0, 9},
      {"chance -101 has no quotient: starts", 3, 1, 0x9B, 2, 1, 0},
      {"chance -128 likewise", 2, 1, 0x80, 2, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    enemy(c.move_type);
    // 9 is neither image offset, so it stays just where the check gave up or the set-up refused
    // the macro.
    alt_image_offset.at(kSlot).set(9);
    own(c.move_type, c.number, 2, c.chance, c.direction, 3);
    // The two negative chances are below 10 and so draw a number before 100 / -101 or 100 / -128
    // comes out as 0. The chances of 10 and 127 start without a draw.
    random_seed.set(4242);
    EXPECT_EQ(kit::call(check_for_alternate_macro_start, {kSlot, 6}), c.want);
    EXPECT_EQ(alt_image_offset.at(kSlot).get(), c.offset);
    if (c.want == 1) {
      // The check plays word 0, image 1, in the same call as the set-up: 1 on the right side, 4 on
      // the left.
      EXPECT_EQ(image(), 1 + c.offset) << "its first step is done";
      EXPECT_EQ(alt_step.at(kSlot).get(), 0u);
      EXPECT_EQ(alt_repeat_count.at(kSlot).get(), 2u);
      EXPECT_EQ(sprite(kSlot).get(spr::alternate_delay), 3u);
    } else {
      EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), 0u);
    }
  }
}

TEST_F(AlternateMacrosTest, CheckByChanceUsesTheRandomNumberModTheQuotient) {
  int started = 0, not_started = 0;
  for (uint32_t seed = 0; seed < 65536; seed += 2039) {
    SCOPED_TRACE(seed);
    kit::reset();
    enemy(3);
    // Chance 3 gives the quotient 100 / 3 = 33, so a start needs a remainder of 0 to 9.
    own(3, 4, 1, 3, 2, 1);
    random_seed.set(seed);
    const uint32_t r = kit::call(randomize_start);
    // Set back to the same seed, so the check draws the number that was just read into r.
    random_seed.set(seed);
    const uint32_t want = r % 33 < 10 ? 1 : 0;
    EXPECT_EQ(kit::call(check_for_alternate_macro_start, {kSlot, 2}), want);
    (want ? started : not_started) += 1;
  }
  // With one outcome alone the loop would also pass for a check that ignored the draw.
  EXPECT_TRUE(started > 0 && not_started > 0);
}

TEST_F(AlternateMacrosTest, CheckByChanceStartsBelowARemainderOfTen) {
  // A chance of 3: q = 33, so the draws 9, 10, 42 and 43 leave the remainders 9, 10, 9 and 10.
  const struct {
    uint32_t draw, want;
  } cases[] = {{0, 1}, {9, 1}, {10, 0}, {32, 0}, {33, 1}, {42, 1}, {43, 0}, {16383, 0}};  // the last: 15
  for (const auto& c : cases) {
    SCOPED_TRACE(c.draw);
    kit::reset();
    enemy(3);
    own(3, 4, 1, 3, 2, 1);
    random_test::next_random(c.draw);
    EXPECT_EQ(kit::call(check_for_alternate_macro_start, {kSlot, 2}), c.want);
    // Macro 4 has one image and its pass end waits for the next step, so a macro that was just
    // started is still active here.
    EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), c.want);
  }
}

TEST_F(AlternateMacrosTest, AMacroOfOnlyThePassEndStartsAndEndsInOneStep) {
  enemy(3);
  own(3, 2, 1, 10, 2, 1);
  slot_image_index.at(kSlot).set(4);
  // The set-up marks the macro active, then the first step reads the pass end at word 0, takes the
  // count from 1 to 0 and ends it. The check still answers 1, because its result follows the
  // set-up and not the step.
  EXPECT_EQ(kit::call(check_for_alternate_macro_start, {kSlot, 2}), 1u);
  EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), 0u);
  EXPECT_EQ(image(), 4u);
  EXPECT_EQ(x(), 30);
  EXPECT_EQ(position(kSlot).get(position_record::y), 20);
}

TEST_F(AlternateMacrosTest, PassLoopReplays) {
  kit::replay([] {
    enemy(2);
    world::macros({{0xFFFF}, {0x0001, 0xFFFF}});
    // Read as a signed byte, 200 is -56. That is not 0, so the repeat is accepted, and the
    // set-up's mask to a byte turns it back into 200.
    own(2, 1, 200, 10, 10, 1);
    kit::call(check_for_alternate_macro_start, {kSlot, 6});  // 200 empty passes in one call
    own(2, 2, 3, 10, 10, 1);
    // The check does not look at alternate_active: each call sets the macro up anew with 3 passes
    // and plays word 0, so the pass end is not reached here.
    for (int i = 0; i < 4; ++i) kit::call(check_for_alternate_macro_start, {kSlot, 2});
  });
}

}  // namespace
