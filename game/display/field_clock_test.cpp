#include <gtest/gtest.h>

#include "game/testkit/kit.h"

namespace {
using FieldClockTest = kit::Test;
}  // namespace

TEST_F(FieldClockTest, AWaitDropsAnEarlierEventAndReturnsAfterTheNextOne) {
  kit::idle(kFieldPeriod / 3);  // partway into the first field
  // If the wait did not clear this flag on entry, it would return at once and the field count
  // would not move.
  line_event_flag.set(1);
  const int64_t fields = kit::fields();
  EXPECT_EQ(kit::call(wait_for_line_event_start), 0u);
  EXPECT_EQ(line_event_flag.get(), 1u);
  EXPECT_EQ(kit::fields(), fields + 1);
  EXPECT_GE(timebase.counter, kit::field_time(fields + 1));
  EXPECT_GT(kit::yield_count(0x10252A), 0);
}

TEST_F(FieldClockTest, ThreeWaitsInARowEndAtTheThirdEventAfterTheFirstBegan) {
  kit::idle(kFieldPeriod + kFieldPeriod / 2);
  const int64_t fields = kit::fields();
  for (int i = 0; i < 3; ++i) kit::call(wait_for_line_event_start);
  EXPECT_EQ(kit::fields(), fields + 3);
  // The first wait takes only the rest of the current field, so three waits end at event fields +
  // 3, before a fourth can come.
  EXPECT_LT(timebase.counter, kit::field_time(fields + 4));
}

TEST_F(FieldClockTest, WaitsMatchWithYields) {
  kit::replay([] {
    for (int i = 0; i < 3; ++i) kit::call(wait_for_line_event_start);
  });
}

TEST_F(FieldClockTest, SetIcfWritesOneFactorInstructionAtLineZeroColumnOne) {
  struct Case {
    uint32_t lct, plane, factor;
    uint32_t instruction;
  };
  // The factor is cut to six bits, so 64 gives 0 and 0xFFFFFFFF gives 63. Any nonzero plane
  // selects 0xDC, and 0x10000 shows that all 32 bits are tested, not just the low word.
  const Case cases[] = {
      {kit::kLctA0, 0, 63, 0xDB00003F}, {kit::kLctB1, 1, 0, 0xDC000000},
      {kit::kLctA1, 0, 64, 0xDB000000}, {kit::kLctA1, 0, 0xFFFFFFFF, 0xDB00003F},
      {kit::kLctB0, 2, 30, 0xDC00001E}, {kit::kLctA4, 0x10000, 5, 0xDC000005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.instruction);
    kit::reset();
    kit::record_display_calls();
    EXPECT_EQ(kit::call(set_icf_start, {c.lct, c.plane, c.factor}), 0u);
    EXPECT_EQ(kit::display_calls().lct_line(c.lct, 0, 1), c.instruction);
    EXPECT_EQ(kit::display_calls().lct_cells.size(), 1u);  // nothing else in the table
    const auto calls = kit::calls_to(dc_write_lct_instr_start);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].args[0], kit::kVideoPath);
    EXPECT_EQ(calls[0].args[2], 0u);  // line 0
    EXPECT_EQ(calls[0].args[3], 1u);  // column 1
  }
}

TEST_F(FieldClockTest, PlaneControlsPassTheBindingsResultOn) {
  kit::stand_in(dc_write_lct_instr_start).args(5).returns(0xFFFFFFFF);
  kit::stand_in(dc_write_fct_instr_start).args(4).returns(0xFFFFFFFF);
  EXPECT_EQ(kit::call(set_icf_start, {kit::kLctA0, 0, 1}), 0xFFFFFFFFu);
  EXPECT_EQ(kit::call(plane_A_over_B_start), 0xFFFFFFFFu);
  EXPECT_EQ(kit::call(plane_B_over_A_start), 0xFFFFFFFFu);
}

TEST_F(FieldClockTest, PlaneOrderIsEntryFiveOfPlaneAsTable) {
  kit::record_display_calls();
  kit::call(plane_B_over_A_start);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctA, 5), 0xC2000001u);
  kit::call(plane_B_over_A_start);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctA, 5), 0xC2000001u);
  // Still one entry after two writes: the second replaced the first in entry 5.
  EXPECT_EQ(kit::display_calls().fct_entries.size(), 1u);
  kit::call(plane_A_over_B_start);
  EXPECT_EQ(kit::display_calls().fct(kit::kFctA, 5), 0xC2000000u);
  EXPECT_EQ(kit::display_calls().fct_entries.size(), 1u);
  for (const kit::Call& c : kit::calls_to(dc_write_fct_instr_start)) EXPECT_EQ(c.args[0], kit::kVideoPath);
}
