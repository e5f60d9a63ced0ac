/*
 * Drives the dark-place routine with a known place table and a predictable random step, then
 * checks the dark flag, the light time and how often a random number was drawn. The draw count
 * matters because a draw changes the shared seed, so paths that need no limit must leave it alone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {
using DarkRoomTest = kit::Test;

// randomize as the playfield code has it: the seed stepped, the new seed / 4 in D0.
void stand_in_randomize() {
  kit::stand_in(randomize_start).answers([](const kit::Call&) {
    const uint32_t seed = (random_seed.get() * 415821u + 1) & 0xFFFF;
    random_seed.set(seed);
    return seed >> 2;
  });
}

// Entries hold place number + 1: the two 9s match place 8, and 201 in the last slot matches place
// 200. Place 0 looks for 1, so the zero entries do not match it.
const std::vector<uint8_t> kTable = {0, 4, 9, 9, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 201};
}  // namespace

TEST_F(DarkRoomTest, DarkPlacesAndTheLanternsLight) {
  struct Case {
    const char* what;
    uint32_t place;
    uint16_t item0, item1, item2;
    int32_t light, seed;
    uint32_t dark;
    int32_t light_after;
    int randomizes;
  };
  // Seed 1 steps to 415822 & 0xFFFF = 0x584E: low byte 0x4E & 63 = 14, so the limit is 46;
  // seed 0 steps to 1: the limit is 33.
  const Case cases[] = {
      {"a place that stands twice", 8, 1, 0, 0, 40, 0, 1, 33, 1},
      {"the last entry", 200, 0, 1, 0, 500, 0, 1, 500, 0},
      {"entry 0 never matches place 0", 0, 0, 0, 0, 7, 0, 0, 7, 0},
      {"lamp 1 keeps the light", 3, 0, 1, 0, 999, 0, 1, 999, 0},
      {"lamp 2 keeps the light", 3, 0, 0, 2, 999, 0, 1, 999, 0},
      {"no lamp puts a negative light out", 12, 0, 0, 0, -5, 0, 1, 0, 0},
      {"no lamp puts it out at 0", 12, 0, 0, 0, 0, 0, 1, 0, 0},
      {"lamp 0 with light 32: no cut, no random number", 12, 1, 0, 0, 32, 0, 1, 32, 0},
      {"lamp 0 with light 33 and limit 33", 12, 1, 0, 0, 33, 0, 1, 33, 1},
      {"lamp 0 with light 33 and limit 46", 12, 1, 0, 0, 33, 1, 1, 33, 1},
      {"lamp 0 with light 100 and limit 46", 12, 1, 0, 0, 100, 1, 1, 46, 1},
      {"lamp 0 with light 47 and limit 46", 12, 1, 0, 0, 47, 1, 1, 46, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_randomize();
    kit::put_bytes(dark_room_table.address(), kTable);
    place_number.set(c.place);
    item_quantities.at(0).set(c.item0);
    item_quantities.at(1).set(c.item1);
    item_quantities.at(2).set(c.item2);
    lantern_light_time.set(uint32_t(c.light));
    random_seed.set(uint32_t(c.seed));
    // Neither 0 nor 1, so the check fails unless the routine writes the flag.
    dark_room.set(0x55);
    kit::call(set_dark_room_start);
    EXPECT_EQ(dark_room.get(), c.dark);
    EXPECT_EQ(lantern_light_time.get(), c.light_after);
    EXPECT_EQ(kit::call_count(randomize_start), c.randomizes);
  }
}

TEST_F(DarkRoomTest, APlaceThatIsNotDarkTouchesNoItemOrLight) {
  stand_in_randomize();
  kit::put_bytes(dark_room_table.address(), kTable);
  // Place 5 looks for 6, which the table lacks.
  place_number.set(5);
  item_quantities.at(0).set(0);  // in a dark place this would put the light out
  lantern_light_time.set(1000);
  kit::call(set_dark_room_start);
  EXPECT_EQ(dark_room.get(), 0u);
  EXPECT_EQ(lantern_light_time.get(), 1000);
  EXPECT_EQ(item_quantities.at(0).get(), 0u);
  EXPECT_EQ(kit::call_count(randomize_start), 0);
}

TEST_F(DarkRoomTest, MatchesWithYields) {
  kit::replay([] {
    stand_in_randomize();
    kit::put_bytes(dark_room_table.address(), kTable);
    place_number.set(12);
    item_quantities.at(0).set(1);
    lantern_light_time.set(90);
    // Seed 1234 steps to 0xA32B; 0x2B & 63 is 43, so a cut would bring the light from 90 to 32 +
    // 43 = 75.
    random_seed.set(1234);
    kit::call(set_dark_room_start);
  });
}
