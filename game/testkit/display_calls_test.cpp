#include <gtest/gtest.h>

#include "game/testkit/kit.h"

namespace {

using DisplayCallsTest = kit::Test;

TEST_F(DisplayCallsTest, TheRecorderKeepsTheEndStateOfTheDisplayPrograms) {
  kit::record_display_calls();
  const uint32_t block = data_record_area.get();
  kit::put_longs(block, {0xC3000000, 0x80000001, 0x81000002});
  kit::call(dc_write_fct_instr_start, {kit::kVideoPath, kit::kFctA, 1, 0x10000000});
  kit::call(dc_write_fct_instr_start, {kit::kVideoPath, kit::kFctA, 1, 0xC1800801});  // the last one holds
  // Three longs from index 12 fill entries 12 to 14, so entry 13 holds the second long,
  // 0x80000001.
  kit::call(dc_write_fct_block_start, {kit::kVideoPath, kit::kFctB, 12, 3, block});
  kit::call(dc_write_lct_instr_start, {kit::kVideoPath, kit::kLctA0, 406, 1, 0x60000000});
  kit::call(dc_write_lct_block_start, {kit::kVideoPath, kit::kLctB0, 10, 0, 3, 1, block});
  kit::call(dc_lct_to_lct_start, {kit::kVideoPath, kit::kLctA4, 2, kit::kLctA0, 0});
  kit::call(dc_lct_to_lct_start, {kit::kVideoPath, kit::kLctA4, 2, kit::kLctA1, 0});

  const kit::DisplayCalls& d = kit::display_calls();
  EXPECT_EQ(d.fct(kit::kFctA, 1), 0xC1800801u);
  EXPECT_EQ(d.fct(kit::kFctB, 13), 0x80000001u);
  // Index 12 was written in FCT B alone; entries are keyed by table and index together, so FCT A
  // has none there.
  EXPECT_FALSE(d.fct(kit::kFctA, 12).has_value());
  EXPECT_EQ(d.lct_line(kit::kLctA0, 406, 1), 0x60000000u);
  EXPECT_EQ(d.lct(kit::kLctA0, 203, 1), 0x60000000u) << "line 406 is row 203";
  EXPECT_EQ(d.lct(kit::kLctB0, 12, 0), 0x81000002u) << "a block names its rows";
  ASSERT_TRUE(d.join(kit::kLctA4, 2).has_value());
  EXPECT_EQ(d.join(kit::kLctA4, 2)->target, kit::kLctA1) << "the last join holds";
  EXPECT_EQ(d.joins.size(), 2u);
  ASSERT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(d.blocks[0].words, (std::vector<uint32_t>{0xC3000000, 0x80000001, 0x81000002}));
  EXPECT_EQ(kit::calls().size(), 7u) << "and every call is in the log";
}

}  // namespace
