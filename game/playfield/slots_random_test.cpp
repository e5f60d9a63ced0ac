#include <gtest/gtest.h>

#include "game/testkit/kit.h"

namespace {

using SlotsRandomTest = kit::Test;

TEST_F(SlotsRandomTest, RandomizeStepsTheSeedAndReturnsItsTop14Bits) {
  // Only the seed's low 16 bits affect the next one: 795421 is 8989 modulo 65536, and 8989 *
  // 415821 + 1 leaves 34746. The result drops two more bits, 34746 >> 2 = 8686.
  random_seed.set(795421);
  const uint32_t seeds[] = {34746, 49907, 11032, 13881};
  const uint32_t results[] = {8686, 12476, 2758, 3470};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(kit::call(randomize_start), results[i]);
    EXPECT_EQ(random_seed.get(), seeds[i]);
  }
  for (int i = 0; i < 200; ++i) {
    EXPECT_LT(kit::call(randomize_start), 16384u);
    EXPECT_LT(random_seed.get(), 65536u);
  }
}

// F$Time answering with a time of day (0x00hhmmss), or failing.
void time_of_day(bool ok, uint32_t time) {
  kit::stand_in(os9_time_start).args(5).answers([ok, time](const kit::Call& c) {
    // Nothing is stored on failure, so the caller sees only what it put in its own frame.
    if (!ok) return 0xFFFFFFFFu;
    write32(c.args[1], time);
    write32(c.args[2], 0x07E60C0F);
    // The day is a 16-bit field directly below the date in init_random's frame; a long here would
    // run into the date.
    write16(c.args[3], 4);
    write32(c.args[4], 0x1234);
    return 0u;
  });
}

TEST_F(SlotsRandomTest, TheSeedIsTheTimeWithItsLastThreeDigitsMade421) {
  struct {
    const char* what;
    bool ok;
    uint32_t time, seed;
  } cases[] = {
      {"12:34:56", true, 0x000C2238, 795421},
      {"midnight", true, 0, 421},
      {"23:59:59", true, 0x00173B3B, 1522000 + 421},
      {"a failed F$Time counts as midnight", false, 0, 421},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    time_of_day(c.ok, c.time);
    // Whatever the stack held before.
    for (uint32_t a = cpu.a[7] - 256; a < cpu.a[7]; a += 4) write32(a, 0x00FFFFFF);
    // The junk lies where the routine's frame will be. If init_random did not clear its time
    // first, the failed call would leave 0x00FFFFFF there and give the seed 16777421 instead of
    // 421. For 12:34:56, 0x000C2238 is 795192, cut to 795000 and raised to 795421.
    kit::call(init_random_start);
    EXPECT_EQ(random_seed.get(), c.seed);
    ASSERT_EQ(kit::call_count(os9_time_start), 1);
    EXPECT_EQ(kit::calls_to(os9_time_start)[0].args[0], 0u) << "the Gregorian format";
  }
}

TEST_F(SlotsRandomTest, InitSpritesEmptiesEverySlotButLeavesTheFlashKills) {
  auto fill = [](uint32_t address, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) write8(address + i, 0xA5);
  };
  // 84 bytes are 21 slots of one long each; the removed arrays hold one byte per slot.
  fill(slot_active.address(), 84);
  fill(slot_drawn.address(), 84);
  fill(slot_sleeping.address(), 84);
  fill(slot_x.address(), 84);
  fill(slot_previous_x.address(), 84);
  fill(slot_y.address(), 84);
  fill(slot_previous_y.address(), 84);
  fill(removed_noflash.address(), 21);
  fill(removed_flash.address(), 21);
  bread_y.set(0x1234);  // the word after slot_active
  kit::call(init_sprites_start);
  for (uint32_t s = 0; s < 21; ++s) {
    SCOPED_TRACE(s);
    EXPECT_EQ(slot_active.at(s).get(), 0u);
    EXPECT_EQ(slot_drawn.at(s).get(), 0u);
    EXPECT_EQ(slot_sleeping.at(s).get(), 0u);
    EXPECT_EQ(slot_x.at(s).get(), 0);
    EXPECT_EQ(slot_previous_x.at(s).get(), 0u);
    EXPECT_EQ(slot_y.at(s).get(), 0);
    EXPECT_EQ(slot_previous_y.at(s).get(), 0u);
    EXPECT_EQ(removed_noflash.at(s).get(), 0u);
    EXPECT_EQ(removed_flash.at(s).get(), 0xA5u);
  }
  EXPECT_EQ(bread_y.get(), 0x1234) << "21 slots and no more";
}

TEST_F(SlotsRandomTest, TheSlotsAndTheSeedAgreeWithYields) {
  kit::replay([] {
    time_of_day(true, 0x000C2238);
    kit::call(init_random_start);
    for (int i = 0; i < 8; ++i) kit::call(randomize_start);
    for (uint32_t s = 0; s < 21; ++s) slot_x.at(s).set(s + 1);
    kit::call(init_sprites_start);
    // Slot 20 is the last one and held 21 before the call, so zero here means the loop reached the
    // end.
    EXPECT_EQ(slot_x.at(20).get(), 0);
  });
}

}  // namespace
