/*
 * Checks that data written into emulated memory is found there by the code that uses it. One test
 * writes a switch table and lets a small routine jump through it; the other writes strings, words,
 * longs and bytes, and reads them back through memory or their globals.
 */
#include <gtest/gtest.h>

#include "game/testkit/kit.h"
#include "game/testkit/kit_test_util.h"

DECLARE_ROUTINE(switcher, 0xF1500);

// A computed jump as the game makes it: the displacement word read from the module's code at
// run time, the target handed to the main loop.
ROUTINE(switcher, 0xF1500, 0xF1540) {
  BEGIN(switcher)
    COUNT(4);
    // The cast to int16_t extends the sign, so a table word may also lead below the base. Argument
    // 0 reads 0x001E and jumps to 0xF1520.
    JUMP(0xF1502 + uint32_t(int32_t(int16_t(read16(0xF1504 + 2 * entry_arg(0))))));
  LABEL(0xF1510)
    COUNT(2);
    cpu.d[0] = 10;
    RTS();
  LABEL(0xF1520)
    COUNT(2);
    cpu.d[0] = 20;
    RTS();
  END
}
// Both jump targets are registered, as the main loop enters the routine again at them.
REGISTER_ROUTINE(switcher, 0xF1510, 0xF1520);

namespace {

using ModuleDataTest = kit::Test;

TEST_F(ModuleDataTest, ASwitchTableLeadsToItsTargets) {
  kit::put_switch_table(0xF1504, 0xF1502, {0xF1520, 0xF1510});
  EXPECT_EQ(read16(0xF1504), 0x1Eu);
  EXPECT_EQ(kit::call(switcher_start, {0}), 20u);
  EXPECT_EQ(kit::call(switcher_start, {1}), 10u);
}

TEST_F(ModuleDataTest, StringsAndTablesGoIntoEmulatedMemory) {
  kit::put_string(world_data_file_name, "wd_file");
  EXPECT_STREQ(reinterpret_cast<const char*>(mem_ptr(world_data_file_name.address())), "wd_file");
  const auto failures = kittest::failures_of([] { kit::put_string(world_data_file_name, "a_long_name"); });
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("do not fit the 10 bytes"), std::string::npos);
  kit::put_words(demo_input_stream.address(), {0x0102, 0xFFFF});
  kit::put_longs(pre_fct_a_entries.address(), {0xC2000001});
  kit::put_bytes(dark_room_table.address(), {7, 8});
  // Two big-endian words read back as one long, which pins the byte order.
  EXPECT_EQ(read32(demo_input_stream.address()), 0x0102FFFFu);
  EXPECT_EQ(pre_fct_a_entries.at(0).get(), 0xC2000001u);
  EXPECT_EQ(dark_room_table.at(1).get(), 8u);
}

}  // namespace
