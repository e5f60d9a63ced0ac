// The intro's process entry, seen from its parent: the parameter areas the start-up turns
// into argc and argv, the stack check, and the default trap entry.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"
#include "runtime/core/routine_harness.h"
#include "runtime/cdrtos/modules.h"

namespace {
using namespace introtest;
using Startup = IntroTest;
using Strings = std::vector<std::string>;

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
// The module's own name, where its header has it.
uint32_t header_name() { return kIntroModuleAddress + read32(kIntroModuleAddress + kModName); }

TEST_F(Startup, ChainedBlocksFromExecModule) {
  struct Case {
    const char* what;
    Strings argv, envp;
    Strings args, environment;
    bool name_from_header;
  } cases[] = {
      // The game's own start: the module and its data module, no environment.
      {"the game's start", {kModuleName, "bumper_dm"}, {}, {kModuleName, "bumper_dm"}, {}, true},
      // With an environment the name comes from the block's name record.
      {"one environment string", {kModuleName, "bumper_dm"}, {"PATH=/cd"}, {kModuleName, "bumper_dm"},
       {"PATH=/cd"}, false},
      {"two arguments", {kModuleName, "ab", "c"}, {}, {kModuleName, "ab", "c"}, {}, true},
      // With no argument the name record follows the lone carriage return at offset 2.
      {"no argument", {kModuleName}, {}, {kModuleName}, {}, false},
      {"two of each", {kModuleName, "x", "yz"}, {"A=1", "BB=22"}, {kModuleName, "x", "yz"}, {"A=1", "BB=22"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    MainStandIn main([](MainSeen& s) {
      cpu.d[0] = 99;  // whatever main returns, the start-up exits with 0
      return pop_long();
    });
    const uint32_t pid = fork_chained(c.argv, c.envp);
    ASSERT_NE(pid, 0u);
    const WaitResult end = wait_child();
    EXPECT_EQ(end.pid, pid);
    EXPECT_EQ(end.status, 0u);
    const MainSeen& s = main.seen;
    ASSERT_EQ(s.entries, 1);
    EXPECT_EQ(s.args, c.args);
    EXPECT_EQ(s.argc, uint32_t(c.args.size()));
    EXPECT_EQ(s.argv_end, 0u);
    EXPECT_EQ(s.a5, 0u);
    EXPECT_EQ(s.envp_argument, s.environ);
    EXPECT_NE(s.environ, 0u);
    EXPECT_EQ(s.environment, c.environment);
    EXPECT_EQ(read32(s.argv) == header_name(), c.name_from_header);
    // The stack limit as the start-up records it, below the parameter area.
    EXPECT_EQ(read32(s.a6 - 32764), s.a6 - 31288);
    EXPECT_EQ(read32(s.a6 - 32760), read32(s.a6 - 32768) - 252);
    EXPECT_LT(read32(s.a6 - 32768), s.argv);
    // The standard stream entries.
    EXPECT_EQ(read16(s.a6 - 32430), 0x41u);
    EXPECT_EQ(read16(s.a6 - 32400), 1u);
    EXPECT_EQ(read16(s.a6 - 32372), 2u);
  }
}

TEST_F(Startup, PlainParameterStrings) {
  struct Case {
    const char* what;
    std::string area;
    Strings args;
  } cases[] = {
      {"blank, word, comma, quoted word, carriage return", " ab,\"c d\"\r", {kModuleName, "ab", "c d"}},
      {"odd length: the last byte goes", "ab cd", {kModuleName, "ab", "c"}},
      {"even length, last word not 0: the last byte goes", "ab\tcde", {kModuleName, "ab", "cd"}},
      {"a single quote ends only its own kind", "'x\"y' z\r", {kModuleName, "x\"y", "z"}},
      {"an empty area", "", {kModuleName}},
      {"blanks only", "   \r", {kModuleName}},
      {"a word run out of bytes", "ab \"cd\r", {kModuleName, "ab", "cd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    MainStandIn main;
    ASSERT_NE(fork_plain(bytes_of(c.area)), 0u);
    EXPECT_EQ(wait_child().status, 0u);
    const MainSeen& s = main.seen;
    ASSERT_EQ(s.entries, 1);
    EXPECT_EQ(s.args, c.args);
    EXPECT_EQ(s.argv_end, 0u);
    EXPECT_EQ(read32(s.argv), header_name());
    EXPECT_EQ(s.a5, 0u);
    EXPECT_EQ(s.environ, 0u);  // set only from a chained block
    EXPECT_EQ(s.envp_argument, 0u);
  }
}

// ---- the stack check ------------------------------------------------------------------------

TEST_F(Startup, StackCheckMovesTheLowMarkDownToTheFloorAndNoFurther) {
  use_data_area();
  const uint32_t floor = cpu.a[6] - 31288;
  bumper_stack_floor.set(floor);
  bumper_stack_low.set(floor + 400);
  struct Case {
    uint32_t lowest;  // the lowest address the caller asks for
    uint32_t low_after;
  } cases[] = {{floor + 500, floor + 400}, {floor + 400, floor + 400}, {floor + 100, floor + 100}, {floor, floor}};
  for (const Case& c : cases) {
    const uint32_t sp = cpu.a[7] - 4;  // A7 inside the check, under its return address
    cpu.d[0] = c.lowest - sp;
    EXPECT_EQ(kit::call(bumper_stack_check_start), c.lowest);
    EXPECT_EQ(bumper_stack_low.get(), c.low_after);
  }
}

TEST_F(Startup, StackOverflowWritesTheLineAndExitsWith257) {
  MainStandIn main([](MainSeen&) {
    // One byte below the floor; the check's return is never reached.
    push_long(bumper_main_start);
    cpu.d[0] = bumper_stack_floor.get() - 1 - cpu.a[7];
    return bumper_stack_check_start;
  });
  ASSERT_NE(fork_plain({}), 0u);
  EXPECT_EQ(wait_child().status, 257u);
  EXPECT_EQ(main.seen.entries, 1);
  const auto lines = console_lines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "*** stack overflow ***");
}

// ---- the trap entry -------------------------------------------------------------------------

// The frame a user trap leaves: a long, the status word, the vector offset, the return address.
void push_trap_frame(uint32_t trap, uint32_t back_to) {
  push_long(back_to);
  push_word(0x80 + 4 * trap);
  push_word(0x2000);
  push_long(0x12345678);
}

TEST_F(Startup, Trap15AttachesTheHandlerAndRunsTheTrapAgain) {
  use_data_area();
  const uint32_t sp = cpu.a[7];
  const uint32_t trap_at = harness::kSentinel;  // where the trap instruction would be
  push_trap_frame(15, trap_at + 4);
  const uint32_t marks[] = {0xD0D0D0D0, 0xD1D1D1D1, 0xA0A0A0A0, 0xA1A1A1A1, 0xA2A2A2A2, 0xA3A3A3A3};
  cpu.d[0] = marks[0], cpu.d[1] = marks[1];
  for (int i = 0; i < 4; ++i) cpu.a[i] = marks[2 + i];
  cpu.pc = bumper_trap_attach_start;
  ASSERT_TRUE(harness::run_until(trap_at));
  EXPECT_EQ(cpu.a[7], sp);
  EXPECT_EQ(cpu.d[0], marks[0]);
  EXPECT_EQ(cpu.d[1], marks[1]);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cpu.a[i], marks[2 + i]) << "A" << i;
  EXPECT_TRUE(console_lines().empty());
}

TEST_F(Startup, AnotherTrapReportsTheNameInA0AndExitsWithD1) {
  MainStandIn main([](MainSeen&) {
    kit::put_string(0x0CA000, "cio");
    push_trap_frame(3, 0xE0300);
    cpu.a[0] = 0x0CA000;
    cpu.d[1] = 0x00120034;
    return bumper_trap_attach_start;
  });
  ASSERT_NE(fork_plain({}), 0u);
  EXPECT_EQ(wait_child().status, 0x34u);
  EXPECT_EQ(console_lines(), (Strings{"cannot install the trap handler", "\"cio\""}));
}

}  // namespace
