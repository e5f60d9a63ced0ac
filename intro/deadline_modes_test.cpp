// Routines with loops end the same whether they run through or yield at every back-edge:
// no state is kept outside the emulated machine, and every loop head and return point is an
// entry.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"
#include "runtime/core/routine_harness.h"

namespace {
using namespace introtest;
using DeadlineModes = IntroTest;

TEST_F(DeadlineModes, StartUpTables) {
  same_both_ways([] {
    MainStandIn main;
    ASSERT_NE(fork_chained({kModuleName, "bumper_dm", "x y"}, {"PATH=/cd", "TERM=none"}), 0u);
    EXPECT_EQ(wait_child().status, 0u);
    EXPECT_EQ(main.seen.args, (std::vector<std::string>{kModuleName, "bumper_dm", "x y"}));
  });
  same_both_ways([] {
    MainStandIn main;
    const std::string area = " ab,\"c d\" 'e,f'\tg\r";
    ASSERT_NE(fork_plain(Bytes(area.begin(), area.end())), 0u);
    EXPECT_EQ(wait_child().status, 0u);
    EXPECT_EQ(main.seen.args, (std::vector<std::string>{kModuleName, "ab", "c d", "e,f", "g"}));
  });
}

TEST_F(DeadlineModes, StringCopy) {
  same_both_ways([] {
    const std::string text(200, 'q');
    harness::put_string(0x0D0000, text.c_str());
    cpu.a[0] = 0x0D0000;
    cpu.a[1] = 0x0D1001;
    harness::call(bumper_strcpy_start);
    EXPECT_EQ(c_string(0x0D1001), text);
    EXPECT_EQ(cpu.a[0], 0x0D0000u + 201);
    EXPECT_EQ(cpu.a[1], 0x0D1001u + 201);
  });
}

TEST_F(DeadlineModes, Divide) {
  same_both_ways([] {
    const uint32_t cases[][2] = {{1000, 3}, {0xFFFFFFFF, 7}, {0x80000000, 0x10}, {12345678, 1234}, {9, 10}};
    uint32_t at = 0x0D0000;
    for (const auto& c : cases) {
      cpu.d[0] = c[0];
      cpu.d[1] = c[1];
      harness::call(bumper_div32_start);
      EXPECT_EQ(cpu.d[0], c[0] / c[1]);
      EXPECT_EQ(cpu.d[1], c[0] % c[1]);
      write32(at, cpu.d[0]);
      write32(at + 4, cpu.d[1]);
      at += 8;
    }
  });
}

}  // namespace
