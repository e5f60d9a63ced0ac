/*
 * Drives the rider movement routine one call at a time over a small map and checks which macro the
 * slot plays. The fixture lays a track, writes the macro table and puts a rider in one slot; a
 * test then reads the image index, the sprite record and the macro pointer after each call. These
 * hold the slot's state between calls, so every expected value depends on how many calls came
 * before it. Table-driven cases reset the kit first, so that no countdown or pass count carries
 * over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/enemies/rider_fixture.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using RiderMacrosTest = kit::Test;
using namespace rider_fixture;
namespace spr = sprite_record;
namespace m5 = sprite_record::move_5;

constexpr uint32_t kSlot = 9;

// Macro 1 the default, 2 and 3 the others; each word's image offset is its own number.
void three_macros() {
  // 0xFFFF is the end mark. A newly started macro shows its word 1 first, so macro 2 gives 5, 6,
  // then 4 after the end mark. No number occurs twice, so the image alone tells which macro and
  // word played.
  world::macros({{0x0001, 0x0002, 0x0003, 0xFFFF}, {0x0004, 0x0005, 0x0006, 0xFFFF}, {0x0007, 0x0009, 0xFFFF}});
}
// A straight track on row 8 of a 40 x 12 map, of 53 or 93.
void track(char glyph) {
  std::vector<std::string> rows = blank(40, 12);
  run(rows, 8, 2, 37, glyph);
  draw(rows);
}
uint32_t step() { return kit::call(move_type_5_start, {kSlot}); }

// The rider is over the same kind of block on all four calls. A macro restarted by each block
// would show 5 every time, so 5, 6, 4, 5 proves a single start.
TEST_F(RiderMacrosTest, Block93StartsItsMacroOnce) {
  const struct {
    const char* what;
    char glyph;
    uint8_t macro;
    uint32_t current;
    std::vector<uint32_t> images;  // after each call
    uint32_t passes_left;
  } cases[] = {
      // Word 1 first, then on through the pass end to word 0, one pass counted.
      {"on 93 the block-93 macro plays", 'b', 2, 2, {5, 6, 4, 5}, 2},
      {"on 53 it does not", 'a', 2, 1, {1, 1, 1, 1}, 255},
      {"a block-93 macro of 0 is none", 'b', 0, 1, {1, 1, 1, 1}, 255},
      {"a block-93 macro past the table is never started", 'b', 51, 1, {1, 1, 1, 1}, 255},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    track(c.glyph);
    three_macros();
    // Four steps from column 10 end at 14, well short of the turn at 30, so no turn adds the
    // left-facing offset to the images.
    ride(kSlot, {.x = 10, .y = 8, .left_turn = 2, .right_turn = 30, .block_93_macro = c.macro, .block_93_passes = 3});
    for (size_t i = 0; i < c.images.size(); ++i) {
      step();
      EXPECT_EQ(slot_image_index.at(kSlot).get(), c.images[i]) << "call " << i;
    }
    EXPECT_EQ(sprite(kSlot).get(m5::current_macro), c.current);
    EXPECT_EQ(sprite(kSlot).get(m5::passes_left), c.passes_left);
    EXPECT_EQ(x_of(kSlot), 14) << "the macro has no steps of its own";
  }
}

TEST_F(RiderMacrosTest, TheChanceMacroStartsAtTheCountdownsExpiry) {
  const struct {
    const char* what;
    uint8_t chance_macro, macro_chance;
    bool starts;
  } cases[] = {
      {"chance 10 always starts it", 3, 10, true},
      {"chance 50 divides to 2: every draw is below 10", 3, 50, true},
      {"chance 150 divides to 0 and starts it", 3, 150, true},
      {"chance 255 the same", 3, 255, true},
      {"chance 0 never", 3, 0, false},
      {"no chance macro", 0, 10, false},
      {"a chance macro past the table is never started", 51, 10, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    track('a');
    three_macros();
    ride(kSlot, {.x = 10, .y = 8, .left_turn = 2, .right_turn = 30, .delay = 2, .chance_macro = c.chance_macro,
                 .chance_delay = 6, .chance_passes = 4, .macro_chance = c.macro_chance, .chance_interval = 3});
    const Record s = sprite(kSlot);
    // The countdown starts at the interval of 3, so two calls leave 1 and the third makes it
    // expire. It is reloaded whether or not the macro starts.
    step();
    step();
    EXPECT_EQ(s.get(m5::current_macro), 1u) << "not before the countdown runs out";
    EXPECT_EQ(s.get(m5::chance_countdown), 1u);
    step();
    EXPECT_EQ(s.get(m5::chance_countdown), 3u) << "reloaded";
    if (c.starts) {
      EXPECT_EQ(s.get(m5::current_macro), 3u);
      EXPECT_EQ(s.get(m5::passes_left), 4u);
      // The started macro brings its own delay: the reload value and the running count both go
      // from 2 to 6.
      EXPECT_EQ(s.get(spr::delay), 6u);
      EXPECT_EQ(s.get(spr::delay_count), 6u);
      EXPECT_EQ(slot_image_index.at(kSlot).get(), 9u) << "word 1 first";
      EXPECT_EQ(slot_macro_pointer.at(kSlot).get(), world::macro(3));
    } else {
      EXPECT_EQ(s.get(m5::current_macro), 1u);
      EXPECT_EQ(s.get(spr::delay), 2u);
      EXPECT_EQ(slot_image_index.at(kSlot).get(), 1u);
    }
  }
}

TEST_F(RiderMacrosTest, ASmallChanceDrawsFromTheRandomNumber) {
  // Chance 5: 100 / 5 = 20, and the macro starts when the draw modulo 20 is below 10.
  int started = 0, not_started = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(seed);
    kit::reset();
    track('a');
    three_macros();
    ride(kSlot, {.x = 10, .y = 8, .left_turn = 2, .right_turn = 30, .chance_macro = 3, .macro_chance = 5,
                 .chance_interval = 1});
    random_seed.set(seed);
    step();
    // The seed is read after the call because the draw advances it. An interval of 1 makes that
    // draw fall on the first call.
    const bool want = (random_seed.get() >> 2) % 20 < 10;
    EXPECT_EQ(sprite(kSlot).get(m5::current_macro), want ? 3u : 1u);
    (want ? started : not_started) += 1;
  }
  // Both outcomes must occur among the twelve seeds, or a routine that ignored the draw could
  // pass.
  EXPECT_GT(started, 0);
  EXPECT_GT(not_started, 0);
}

TEST_F(RiderMacrosTest, TheDefaultMacroStepsOnlyOnTurns) {
  track('a');
  three_macros();
  ride(kSlot, {.x = 10, .y = 8, .left_turn = 2, .right_turn = 13});
  std::vector<uint32_t> images;
  for (int i = 0; i < 6; ++i) {
    step();
    images.push_back(slot_image_index.at(kSlot).get());
  }
  // Three steps to column 13, the turn (word 1 with the left offset), then on without steps.
  EXPECT_EQ(images, (std::vector<uint32_t>{1, 1, 1, 5, 5, 5}));
  // Three steps right reach 13; the turning call already steps left, so calls four to six pass 12
  // and 11 and end at 10.
  EXPECT_EQ(x_of(kSlot), 10);
}

TEST_F(RiderMacrosTest, PassEndsFallBackToTheDefaultMacro) {
  // Turning columns on its own column: it turns, and its default macro steps, every call.
  track('a');
  world::macros({{0x0001, 0xFFFF}, {0x0004, 0xFFFF}, {0xFFFF, 0xFFFF}});
  ride(kSlot, {.x = 10, .y = 8, .left_turn = 10, .right_turn = 10, .default_macro = 1});
  const Record s = sprite(kSlot);
  // The last pass of another macro: the default one from word 0, with no passes left.
  slot_macro_pointer.at(kSlot).set(world::macro(2));
  s.set(m5::current_macro, 2);
  s.set(m5::passes_left, 1);
  step();
  EXPECT_EQ(s.get(m5::current_macro), 1u);
  EXPECT_EQ(slot_macro_pointer.at(kSlot).get(), world::macro(1));
  EXPECT_EQ(s.get(m5::passes_left), 0u);
  EXPECT_EQ(slot_image_index.at(kSlot).get(), 4u) << "facing left after the turn: word 0 plus 3";
  step();
  EXPECT_EQ(s.get(m5::passes_left), 255u) << "no passes left wraps at the next pass end";
  EXPECT_EQ(s.get(m5::current_macro), 1u);
  EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);

  // A macro that holds only end marks: each call counts its passes and returns.
  slot_macro_pointer.at(kSlot).set(world::macro(3));
  // Five passes, two used per call, leave 3 and then 1, so the count never reaches 0 and the
  // fallback to the default macro stays out of this part.
  s.set(m5::passes_left, 5);
  // No word here can give 17, even with the left offset of 3, so an unchanged 17 shows that
  // nothing was written.
  slot_image_index.at(kSlot).set(17);
  step();
  EXPECT_EQ(s.get(m5::passes_left), 3u) << "word 1, then word 0";
  EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 0u);
  EXPECT_EQ(slot_image_index.at(kSlot).get(), 17u) << "no word played";
  step();
  EXPECT_EQ(s.get(m5::passes_left), 1u);
}

}  // namespace
