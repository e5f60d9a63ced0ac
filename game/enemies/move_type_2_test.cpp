/*
 * Drives the move type 2 routine on slot 6 with three small macros and checks, call by call, its
 * result, image, foot point, facing and word counter. A test sets the enemy up with macro_enemy,
 * adds alternate where a break-out is wanted, then calls step and reads the records back. The word
 * counter and the pass count carry over from one step to the next, so the order of calls matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using MoveType2Test = kit::Test;
namespace spr = sprite_record;
namespace m2 = sprite_record::move_2;

constexpr uint32_t kSlot = 6;

Record sprite(uint32_t slot) { return {sprite_records.at(slot).get()}; }
int32_t x() { return Record{position_records.at(kSlot).get()}.get(position_record::x); }
uint32_t image() { return slot_image_index.at(kSlot).get(); }

// Macro 1: three words, the first a step right; macro 2 one image (the alternate); macro 3 the
// end mark alone, then words that must never play.
void macro_enemy(uint32_t macro, uint8_t passes, uint8_t direction) {
  world::macros({{0x0101, 0x0002, 0x0003, 0xFFFF}, {0x0009, 0xFFFF}, {0xFFFF, 0x0005, 0xFFFF}});
  world::sprite_set(0, 7);
  world::place_enemy(kSlot, {.move_type = 2, .x = 40, .y = 20, .facing = 2});
  slot_macro_pointer.at(kSlot).set(world::macro(macro));
  // The routine adds 1 before it reads, so from 0 the first call plays word 1, and word 0 waits
  // for the first end mark.
  slot_frame_counter.at(kSlot).set(0);
  sprite(kSlot).set(m2::passes, passes);
  // passes_left counts down and is reloaded from passes at 0; equal values put the first decision
  // at end mark number `passes`.
  sprite(kSlot).set(m2::passes_left, passes);
  sprite(kSlot).set(m2::macro_direction, direction);
  sprite(kSlot).set(m2::image_offset, 0);
}
void alternate(uint8_t chance) {
  sprite(kSlot).set(m2::alt_macro_number, 2);
  sprite(kSlot).set(m2::alt_repeat, 1);
  sprite(kSlot).set(m2::alt_chance, chance);
  sprite(kSlot).set(m2::alt_direction, 10);
  sprite(kSlot).set(m2::alt_delay, 2);
}
uint32_t step() { return kit::call(move_type_2_start, {kSlot}); }

TEST_F(MoveType2Test, TurnsBackAtEveryPassEndDecisionAndMirrorsAfter) {
  macro_enemy(1, 2, 10);
  // One word per call; the end mark plays word 0 in the same call.
  const uint32_t images[] = {2, 3, 1, 2, 3, 1 + 3, 2 + 3, 3 + 3, 1 + 3, 2 + 3, 3 + 3, 1};
  const int32_t facings[] = {2, 2, 2, 2, 2, 6, 6, 6, 6, 6, 6, 2};
  int32_t want_x = 40;
  for (uint32_t i = 0; i < 12; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(step(), 0u);
    EXPECT_EQ(image(), images[i]);
    EXPECT_EQ(sprite(kSlot).get(spr::facing), facings[i]);
    // Word 0 alone moves the enemy. It shows as image 1 or, with the left offset 3, as image 4,
    // and both leave 1 when divided by 3.
    if (images[i] % 3 == 1) want_x += facings[i] == 2 ? 1 : -1;
    EXPECT_EQ(x(), want_x);
    if (i == 5) {
      EXPECT_EQ(int32_t(slot_x.at(kSlot).get()), 41 - 9 - 1) << "placed at x - 9 before the mirrored step";
      EXPECT_EQ(sprite(kSlot).get(m2::image_offset), 3);
    }
    EXPECT_EQ(slot_frame_counter.at(kSlot).get(), (i + 1) % 3);
  }
  EXPECT_EQ(sprite(kSlot).get(m2::image_offset), 0);
  EXPECT_EQ(sprite(kSlot).get(m2::passes_left), 2u);
}

TEST_F(MoveType2Test, AFixedDirectionNeverTurns) {
  macro_enemy(1, 1, 6);
  // One pass makes calls 3, 6 and 9 decisions; each goes on to play word 0, a step right, so x
  // goes from 40 to 43.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(step(), 0u);
  EXPECT_EQ(sprite(kSlot).get(spr::facing), 2);
  EXPECT_EQ(x(), 43);
}

TEST_F(MoveType2Test, AnAlternateMacroTakesOverAtThePassEnd) {
  macro_enemy(1, 1, 10);
  alternate(10);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(step(), 1u);
  EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
  EXPECT_EQ(image(), 9u) << "the alternate's first word, by the facing from before the turn";
  EXPECT_EQ(x(), 40) << "no word of its own";
  EXPECT_EQ(sprite(kSlot).get(spr::facing), 6);
  EXPECT_EQ(sprite(kSlot).get(spr::alternate_active), 1u);
  // The slot's own macro is still in place: the counter goes from 0 to word 1 of macro 1, now with
  // the left offset.
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(image(), 2u + 3);
}

TEST_F(MoveType2Test, AMacroWithNoWordsReturnsFromEveryCall) {
  const struct {
    const char* what;
    uint8_t chance;
    std::vector<uint32_t> results;
    std::vector<int32_t> facings;
  } cases[] = {
      {"no alternate", 0, {0, 0, 0, 0}, {2, 6, 6, 2}},
      {"an alternate at each decision", 10, {0, 1, 0, 1}, {2, 6, 6, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    macro_enemy(3, 2, 10);
    alternate(c.chance);
    slot_frame_counter.at(kSlot).set(0xFFFFFFFF);  // the first call reads word 0
    for (size_t i = 0; i < c.results.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(step(), c.results[i]);
      EXPECT_EQ(sprite(kSlot).get(spr::facing), c.facings[i]);
      EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
      EXPECT_NE(image(), 5u);
      sprite(kSlot).set(spr::alternate_active, 0);
      // The call leaves the counter at 0; without this the next one would read word 1, image 5,
      // instead of the end mark.
      slot_frame_counter.at(kSlot).set(0xFFFFFFFF);
    }
  }
  // From the set-up's counter 0 the first call reads past the end mark; it stops at the next.
  kit::reset();
  macro_enemy(3, 1, 2);
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(image(), 5u);
  // Word 2 is an end mark, so the loop goes back to word 0, also an end mark, and ends there: two
  // passes counted in one call.
  EXPECT_EQ(step(), 0u);
  EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
}

TEST_F(MoveType2Test, PassLoopReplays) {
  kit::replay([] {
    macro_enemy(1, 3, 10);
    alternate(4);
    // With three words and three passes the decisions fall on calls 9, 18, 27 and 36.
    for (uint32_t i = 0; i < 40; ++i) {
      random_seed.set(i * 313);
      if (kit::call(move_type_2_start, {kSlot}) != 0) sprite(kSlot).set(spr::alternate_active, 0);
    }
  });
}

}  // namespace
