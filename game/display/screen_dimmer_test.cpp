#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using DimmerTest = kit::Test;

void stand_in_callees() {
  kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
  kit::stand_in(set_icf_start).args(3);
  kit::stand_in(gc_set_colour_start).args(2);
  kit::stand_in(attenuation_start).args(1);
  kit::stand_in(sattenuation_start).args(1);
}

// The calls since `from` in the log, each as one short word: "w" a line wait, "a21" plane A at
// 21 (lct_a0 then lct_a1, checked), "b21" plane B likewise, "c0" the cursor colour 0x80000000,
// "cN" the normal one, "s84" sattenuation(84), "t84" attenuation(84).
std::vector<std::string> script(size_t from = 0) {
  std::vector<std::string> out;
  const auto& log = kit::calls();
  for (size_t i = from; i < log.size(); ++i) {
    const kit::Call& c = log[i];
    if (c.entry == wait_for_line_event_start) {
      out.push_back("w");
    } else if (c.entry == set_icf_start) {
      const bool a = c.args[1] == 0;
      EXPECT_EQ(c.args[0], a ? kit::kLctA0 : kit::kLctB0);
      EXPECT_LT(i + 1, log.size());
      if (i + 1 < log.size()) {
        EXPECT_EQ(log[i + 1].entry, set_icf_start);
        EXPECT_EQ(log[i + 1].args, (std::vector<uint32_t>{a ? kit::kLctA1 : kit::kLctB1, c.args[1], c.args[2]}));
      }
      out.push_back((a ? "a" : "b") + std::to_string(c.args[2]));
      // The second table's call was checked along with the first, so the pair gives one word.
      ++i;
    } else if (c.entry == gc_set_colour_start) {
      EXPECT_EQ(c.args[0], kit::kVideoPath);
      // An unknown colour becomes "c?", a word expected never produces, so the comparison fails.
      out.push_back(c.args[1] == 0x80000000 ? "c0" : c.args[1] == 0x80008080 ? "cN" : "c?");
    } else {
      out.push_back((c.entry == sattenuation_start ? "s" : "t") + std::to_string(c.args[0]));
    }
  }
  return out;
}

// What a dim or a wake does, step by step, for a given plane-B rule and sound.
std::vector<std::string> expected(bool dim, int mode, int32_t brightness, bool sound, bool choice) {
  std::vector<std::string> out;
  // The cursor gets its normal colour before the first waking step, but turns black after the last
  // dimming step.
  if (!dim) out.push_back("cN");
  // Both ends are included: (63 - 21) / 2 + 1 = 22 steps.
  for (int i = 0; i < 22; ++i) {
    const int v = dim ? 63 - 2 * i : 21 + 2 * i;
    out.push_back("w");
    out.push_back("a" + std::to_string(v));
    // In mode 2 with level 40, plane B is written from 39 down to 21, which is 10 of the 22 steps.
    if (mode == 1 || (mode == 2 && v <= brightness)) out.push_back("b" + std::to_string(v));
    if (sound) out.push_back((choice ? "s" : "t") + std::to_string(2 * (63 - v)));
  }
  if (dim) out.push_back("c0");
  return out;
}

uint32_t dimmer(uint32_t activity, uint32_t t, uint32_t mode = 1, uint32_t sound = 0, uint32_t choice = 0) {
  return kit::call(screen_dimmer_start, {activity, t, mode, sound, choice});
}
}  // namespace

TEST_F(DimmerTest, DimsAtTheThresholdAndWakesOnActivity) {
  stand_in_callees();
  dimmer_count.set(0);
  const int64_t fields = kit::fields();
  // Count and threshold are both 0, so the first idle call already dims.
  dimmer(0, 0);
  EXPECT_EQ(script(), expected(true, 1, 0, false, false));
  EXPECT_EQ(kit::fields() - fields, 22);
  // The dim leaves the count at T + 1, past the equality that starts a dim, so further idle calls
  // neither dim again nor count.
  EXPECT_EQ(dimmer_count.get(), 1u);
  size_t mark = kit::calls().size();
  dimmer(0, 0);  // idle while dimmed: nothing
  EXPECT_EQ(kit::calls().size(), mark);
  EXPECT_EQ(dimmer_count.get(), 1u);
  dimmer(1, 0);
  EXPECT_EQ(script(mark), expected(false, 1, 0, false, false));
  EXPECT_EQ(dimmer_count.get(), 0u);
}

TEST_F(DimmerTest, CountingBelowTheThreshold) {
  struct Case {
    const char* what;
    int32_t count, t;
    uint32_t activity;
    int32_t count_after;
    bool calls;  // a dim or wake ran
  };
  // An idle call dims when the count equals T exactly. Above T the count stands still, so 54001
  // does nothing for a caller that passes 13500.
  const Case cases[] = {
      {"idle below T counts up", 5, 10, 0, 6, false},
      {"idle at T - 1 reaches T", 9, 10, 0, 10, false},
      {"idle negative counts up", -3, 10, 0, -2, false},
      {"activity below T resets", 9, 10, 1, 0, false},
      {"idle above T: nothing", 11, 10, 0, 11, false},
      {"idle above a smaller T: nothing", 54001, 13500, 0, 54001, false},
      {"idle at T dims", 10, 10, 0, 11, true},
      {"activity at T still wakes", 10, 10, 7, 0, true},
      {"activity above T wakes", 13501, 10, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case needs an empty log, since its last check asks whether the call logged anything.
    kit::reset();
    stand_in_callees();
    dimmer_count.set(uint32_t(c.count));
    dimmer(c.activity, uint32_t(c.t));
    EXPECT_EQ(int32_t(dimmer_count.get()), c.count_after);
    EXPECT_EQ(!kit::calls().empty(), c.calls);
  }
}

// Input arrives with the count at T, before a dim has run. The wake still starts its ramp at 21,
// so plane A falls from full brightness to 21 and climbs back.
TEST_F(DimmerTest, AWakeAtTheThresholdDropsPlaneAFirst) {
  stand_in_callees();
  dimmer_count.set(54000);
  dimmer(1, 54000);
  const auto s = script();
  ASSERT_GE(s.size(), 3u);
  EXPECT_EQ(s[0], "cN");
  EXPECT_EQ(s[2], "a21");
}

TEST_F(DimmerTest, PlaneBModesAndTheSound) {
  struct Case {
    uint32_t mode;
    int32_t brightness;
    uint32_t sound, choice;
  };
  // Level 63 lets plane B follow in all steps, while 20 and -1 lie below the lowest factor, 21,
  // and keep it out. Mode 3 is neither rule and leaves plane B alone. Choice 7 shows that a
  // nonzero value other than 1 also picks sattenuation.
  const Case cases[] = {
      {0, 40, 0, 0}, {1, 40, 0, 0}, {2, 40, 0, 0}, {2, 63, 0, 0}, {2, 20, 0, 0}, {2, -1, 0, 0}, {3, 63, 0, 0},
      {1, 0, 1, 0},  {1, 0, 1, 1},  {0, 0, 1, 7},  {2, 40, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " brightness " << c.brightness << " sound " << c.sound
                                    << " choice " << c.choice);
    kit::reset();
    stand_in_callees();
    lantern_brightness_level.set(uint32_t(c.brightness));
    dimmer_count.set(100);
    // The count equals T, so this call dims and leaves 101; the next one, with input, then takes
    // the waking path.
    dimmer(0, 100, c.mode, c.sound, c.choice);
    const size_t mark = kit::calls().size();
    EXPECT_EQ(script(), expected(true, int(c.mode), c.brightness, c.sound != 0, c.choice != 0));
    dimmer(1, 100, c.mode, c.sound, c.choice);
    EXPECT_EQ(script(mark), expected(false, int(c.mode), c.brightness, c.sound != 0, c.choice != 0));
  }
}

TEST_F(DimmerTest, TheLastWakeStepLeavesTheSoundAtFullLevel) {
  stand_in_callees();
  dimmer_count.set(1);
  dimmer(1, 0, 1, 1, 0);
  const auto levels = kit::calls_to(attenuation_start);
  ASSERT_EQ(levels.size(), 22u);
  // The first waking step gives 2 x (63 - 21) = 84 and the last 2 x (63 - 63) = 0.
  EXPECT_EQ(levels.front().args[0], 84u);
  EXPECT_EQ(levels.back().args[0], 0u);
}

TEST_F(DimmerTest, TheRealCalleesDimAndWake) {
  // wait_for_line_event, set_icf and attenuation of the game, over the display recorder.
  kit::record_display_calls();
  kit::stand_in(gc_set_colour_start).args(2);
  kit::stand_in(sc_attenuate_start).args(2);
  dimmer_count.set(0);
  const int64_t fields = kit::fields();
  dimmer(0, 0, 1, 1, 1);
  EXPECT_EQ(kit::fields() - fields, 22);
  // The low byte is the factor: 0x15 is 21, where the dim ends, and the 0x3F checked after the
  // wake is 63.
  EXPECT_EQ(kit::display_calls().lct_line(kit::kLctA1, 0, 1), 0xDB000015u);
  EXPECT_EQ(kit::display_calls().lct_line(kit::kLctB1, 0, 1), 0xDC000015u);
  EXPECT_EQ(kit::calls_to(sc_attenuate_start).back().args[1], 0x07070707u);
  dimmer(1, 0, 1, 1, 1);
  EXPECT_EQ(kit::display_calls().lct_line(kit::kLctA0, 0, 1), 0xDB00003Fu);
  EXPECT_EQ(kit::calls_to(sc_attenuate_start).back().args[1], 0u);
}

TEST_F(DimmerTest, DimmingMatchesWithYields) {
  kit::replay([] {
    stand_in_callees();
    lantern_brightness_level.set(33);
    // With T = 2 the first idle call dims and leaves 3, the next three do nothing, the input wakes
    // the screen, and the last idle call counts from 0 to 1. Level 33 brings plane B in for the
    // factors from 33 down.
    dimmer_count.set(2);
    for (uint32_t activity : {0u, 0u, 0u, 0u, 1u, 0u})
      kit::call(screen_dimmer_start, {activity, 2, 2, 1, activity});
  });
}
