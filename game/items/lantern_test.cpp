// The lantern: the light each lamp gives, the brightness over a light's whole life, and the
// factor plane B gets, with the weapon flash.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using LanternTest = kit::Test;

// Tests give lamp 2 as the best, then lamp 1; lamp 0 may be held or not, as both cases expect the
// same light.
void own_lamps(uint32_t lamp0, uint32_t lamp1, uint32_t lamp2) {
  item_quantities.at(0).set(lamp0);
  item_quantities.at(1).set(lamp1);
  item_quantities.at(2).set(lamp2);
}
void dim() { kit::call(dim_lantern_start); }
int32_t t() { return lantern_light_time.get(); }
int32_t brightness() { return lantern_brightness_level.get(); }

TEST_F(LanternTest, TheBestLampHeldGivesTheLight) {
  struct Case {
    uint32_t lamp0, lamp1, lamp2;
    int32_t full;
  };
  // The highest lamp held decides: lamp 2 gives 1280, else lamp 1 gives 640, else 320, even with
  // no lamp at all. A quantity of 0x8000 still counts as held, though it would be negative as a
  // signed 16-bit word.
  const Case cases[] = {
      {1, 0, 1, 1280}, {0, 0, 1, 1280}, {0, 1, 0, 640}, {1, 1, 0, 640}, {0, 0x8000, 0, 640},
      {1, 0, 0, 320},  {0, 0, 0, 320},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "lamps " << c.lamp0 << " " << c.lamp1 << " " << c.lamp2);
    kit::reset();
    own_lamps(c.lamp0, c.lamp1, c.lamp2);
    // No lamp gives 99, so a full time left unwritten would show.
    lantern_full_time.set(99);
    lantern_light_time.set(0);
    kit::call(light_lantern_start, {0x55});  // a pushed argument is not read
    EXPECT_EQ(lantern_full_time.get(), c.full);
    EXPECT_EQ(t(), c.full + 32) << "lit from out";
  }
}

TEST_F(LanternTest, ALightFromOutRisesStaysFullAndFadesOut) {
  own_lamps(1, 0, 0);
  kit::call(light_lantern_start);
  ASSERT_EQ(t(), 352);
  // With a full time of 320, the rise follows 2 x (352 - t) - 1: 1 at 351, 61 at 321, 63 at 320.
  // The fade follows 2 x t, capped at 63: 32 still gives 63, 31 gives 62.
  std::map<int32_t, int32_t> at;  // brightness by light time after each dim
  int lit_frames = 0;
  // 352 dims reach zero; the last eight check that the light stays there. Times 351 down to 1 are
  // lit, hence 351 lit frames.
  for (int frame = 0; frame < 360; ++frame) {
    dim();
    at[t()] = brightness();
    lit_frames += brightness() > 0;
  }
  EXPECT_EQ(at[351], 1);
  EXPECT_EQ(at[321], 61);
  EXPECT_EQ(at[320], 63);
  EXPECT_EQ(at[32], 63);
  EXPECT_EQ(at[31], 62);
  EXPECT_EQ(at[30], 60);
  EXPECT_EQ(at[1], 2);
  EXPECT_EQ(t(), 0) << "it stays out";
  EXPECT_EQ(brightness(), 0);
  EXPECT_EQ(lit_frames, 351);
  EXPECT_EQ(lantern_brightness_copy.get(), 0u) << "nothing is kept there";
}

TEST_F(LanternTest, RelightingDuringTheFadeRisesFromAboutTheLevelItHad) {
  own_lamps(0, 0, 1);
  lantern_full_time.set(320);
  lantern_light_time.set(11);
  dim();
  ASSERT_EQ(t(), 10);
  ASSERT_EQ(brightness(), 20);
  kit::call(light_lantern_start);
  // The new time is 1280 + 32 - 10 = 1302, placing the light as far into the rise as it was from
  // the end of the fade. The next dim gives 2 x (1312 - 1301) - 1 = 21, close to the 20 before.
  EXPECT_EQ(t(), 1302);
  dim();
  EXPECT_EQ(t(), 1301);
  EXPECT_EQ(brightness(), 21);
}

TEST_F(LanternTest, ALightTimeBelowZeroIsOut) {
  lantern_full_time.set(320);
  for (int32_t start : {-1, -5, -100000}) {
    SCOPED_TRACE(start);
    lantern_light_time.set(uint32_t(start));
    // A nonzero level shows that the dim really writes 0 instead of leaving early.
    lantern_brightness_level.set(40);
    dim();
    EXPECT_EQ(t(), 0);
    EXPECT_EQ(brightness(), 0);
  }
}

TEST_F(LanternTest, BlowingOutPutsTheLightOutAndLeavesTheBrightnessToTheNextDim) {
  lantern_light_time.set(200);
  lantern_brightness_level.set(63);
  EXPECT_EQ(kit::call(blow_out_lantern_start, {7}), 0u);
  EXPECT_EQ(t(), 0);
  EXPECT_EQ(brightness(), 63);
  dim();
  EXPECT_EQ(brightness(), 0);
}

TEST_F(LanternTest, PlaneBGetsTheBrightnessOrFullLightOnTheFlashFrames) {
  struct Case {
    uint32_t flash;
    uint32_t factor;
  };
  // Of the countdowns tried, only 4 and 2 give full light; 0 is even too but means no flash.
  const Case cases[] = {{4, 63}, {2, 63}, {5, 20}, {3, 20}, {1, 20}, {0, 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flash);
    kit::reset();
    kit::record_display_calls();
    glove_countdown.set(c.flash);
    lantern_brightness_level.set(20);
    kit::call(lantern_brightness_start, {1});
    for (uint32_t lct : {kit::kLctB0, kit::kLctB1}) {
      SCOPED_TRACE(lct);
      EXPECT_EQ(kit::display_calls().lct(lct, 0, 1), 0xDC000000u | c.factor);
    }
    EXPECT_EQ(glove_countdown.get(), c.flash);
    EXPECT_EQ(brightness(), 20);
  }
}

TEST_F(LanternTest, ALitLanternsDimmingMatchesWithYields) {
  kit::replay([] {
    kit::record_display_calls();
    own_lamps(0, 1, 0);
    kit::call(light_lantern_start);
    // The light starts at 672, so 40 dims cover the 32 steps of the rise and eight frames at full,
    // with flash frames mixed in.
    for (uint32_t frame = 0; frame < 40; ++frame) {
      glove_countdown.set(frame % 6);
      dim();
      kit::call(lantern_brightness_start);
    }
  });
}

}  // namespace
