#include <gtest/gtest.h>

#include "game/testkit/kit.h"

namespace {
using AttenuationTest = kit::Test;
constexpr uint32_t kAudioPath = 17;

// Equals the shift-and-or packing only for a v of 0-255: 8 gives 0x08080808.
uint32_t four(uint32_t v) { return v * 0x01010101u; }
}  // namespace

TEST_F(AttenuationTest, LevelsBecomeOneValueForAllFourPaths) {
  struct Case {
    int32_t level;
    uint32_t divided_by_10, divided_by_12;  // the value sc_attenuate receives
  };
  // Division truncates toward zero: 84 gives 8 and 7, and -25 gives -2 for both divisors, whose
  // sign bits fill the upper bytes to make 0xFFFFFFFE.
  const Case cases[] = {
      {0, four(0), four(0)},          {5, four(0), four(0)},         {9, four(0), four(0)},
      {10, four(1), four(0)},         {11, four(1), four(0)},        {12, four(1), four(1)},
      {84, four(8), four(7)},         {100, four(10), four(8)},      {254, four(25), four(21)},
      {255, 0xFFFFFFFF, 0xFFFFFFFF},  {-25, 0xFFFFFFFE, 0xFFFFFFFE},
      // Above 255 the level goes undivided, its bytes overlapping as the shifts make them.
      {300, 0x2C2C2C2C | 0x01010100, 0x2C2C2C2C | 0x01010100},
  };
  kit::stand_in(sc_attenuate_start).args(2).returns(0);
  audio_path.set(kAudioPath);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    for (uint32_t entry : {attenuation_start, sattenuation_start}) {
      const int before = kit::call_count(sc_attenuate_start);
      attenuation_level.set(0x77);
      EXPECT_EQ(kit::call(entry, {uint32_t(c.level)}), 0u);
      const auto calls = kit::calls_to(sc_attenuate_start);
      ASSERT_EQ(int(calls.size()), before + 1);
      EXPECT_EQ(calls.back().args[0], kAudioPath);
      EXPECT_EQ(calls.back().args[1], entry == attenuation_start ? c.divided_by_10 : c.divided_by_12);
      // Only the low byte of the level is kept: 300 leaves 0x2C and -25 leaves 0xE7.
      EXPECT_EQ(attenuation_level.get(), uint32_t(c.level) & 0xFF);
    }
  }
}

TEST_F(AttenuationTest, AFailedCallStillKeepsTheLevelAndGivesMinusOne) {
  kit::stand_in(sc_attenuate_start).args(2).returns(0xFFFFFFFF);
  for (uint32_t entry : {attenuation_start, sattenuation_start}) {
    attenuation_level.set(0);
    EXPECT_EQ(kit::call(entry, {0x1234}), 0xFFFFFFFFu);
    EXPECT_EQ(attenuation_level.get(), 0x34u);
  }
}

TEST_F(AttenuationTest, ACalleeThatYieldsChangesNothing) {
  kit::replay([] {
    kit::stand_in(sc_attenuate_start).args(2);
    kit::call(attenuation_start, {84});
    kit::call(sattenuation_start, {84});
  });
}
