#include <gtest/gtest.h>

#include <filesystem>
#include <iostream>
#include <string>

#include "game/testkit/kit.h"
#include "game/testkit/kit_test_util.h"
#include "runtime/core/run_options.h"
#include "runtime/media/pointer.h"

DECLARE_ROUTINE(changes_d3, 0xF1100);
DECLARE_ROUTINE(drops_a7, 0xF1110);
DECLARE_ROUTINE(spins, 0xF1120);
DECLARE_ROUTINE(calls_nothing_built, 0xF1130);
DECLARE_ROUTINE(keeps_everything, 0xF1140);

// Faults the register check must name.
ROUTINE(changes_d3, 0xF1100, 0xF1110) {
  BEGIN(changes_d3)
    COUNT(2);
    cpu.d[3] += 1;
    RTS();
  END
}
REGISTER_ROUTINE(changes_d3);

ROUTINE(drops_a7, 0xF1110, 0xF1120) {
  BEGIN(drops_a7)
    COUNT(2);
    {
      const uint32_t back = pop_long();
      push_long(0);  // a long left on the stack
      push_long(back);
    }
    RTS();
  END
}
REGISTER_ROUTINE(drops_a7);

// Loops for ever: only the time limit ends it.
ROUTINE(spins, 0xF1120, 0xF1130) {
  BEGIN(spins)
  LABEL(0xF1122)
    COUNT(2);
    BACK_EDGE(0xF1122);
  END
}
REGISTER_ROUTINE(spins, 0xF1122);

// Calls an address where no routine lies.
ROUTINE(calls_nothing_built, 0xF1130, 0xF1140) {
  BEGIN(calls_nothing_built)
    COUNT(1);
    CALL_ADDR(0xF1F00, 0xF1136)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(calls_nothing_built, 0xF1136);

// Saves and restores what it uses, as every routine must.
ROUTINE(keeps_everything, 0xF1140, 0xF1150) {
  BEGIN(keeps_everything)
    COUNT(4);
    movem_push(regs_d(2, 7) | regs_a(2, 6));
    for (int i = 2; i < 8; ++i) cpu.d[i] = 0xFFFFFFFF;
    for (int i = 2; i < 7; ++i) cpu.a[i] = 0;
    movem_pop(regs_d(2, 7) | regs_a(2, 6));
    cpu.d[0] = 5;
    cpu.d[1] = 6;
    cpu.a[0] = cpu.a[1] = 7;
    RTS();
  END
}
REGISTER_ROUTINE(keeps_everything);

namespace {

using MachineTest = kit::Test;

TEST_F(MachineTest, TheChecksNameTheFault) {
  struct Case {
    uint32_t entry;
    const char* named;
  } cases[] = {
      {changes_d3_start, "D3 changed across the call of sub_0F1100"},
      {drops_a7_start, "A7 came back off by -4"},
      {spins_start, "passed its time limit"},
      {calls_nothing_built_start, "fatal error: call to unrecompiled code address 0f1f00"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.named);
    kit::reset();
    kit::set_time_limit(kit::seconds(1));
    const auto failures = kittest::failures_of([&] { kit::call(c.entry); });
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures[0].find(c.named), std::string::npos) << failures[0];
  }
}

TEST_F(MachineTest, ARoutineThatKeepsItsRegistersPassesAndScratchRegistersAreFree) {
  cpu.d[3] = 0x33;
  cpu.a[6] = 0x66;
  EXPECT_EQ(kit::call(keeps_everything_start, {1, 2}), 5u);
  EXPECT_EQ(cpu.d[3], 0x33u);
  EXPECT_EQ(cpu.a[5], expected_a5);
}

TEST_F(MachineTest, TheTimeLimitIsVirtualTimeSoLongWaitsWithYieldsFinish) {
  kit::set_mode(kit::Mode::yields);
  kit::idle(kit::seconds(5));  // some 150,000 yields of the idle loop
  EXPECT_GE(timebase.counter, kit::seconds(5));
  EXPECT_GE(kit::fields(), 5 * 60 - 1);
}

// A run that ends with a button held, or the pointer moved, leaves nothing for the next test:
// the pointer driver would see a release or a motion there that no one made.
TEST_F(MachineTest, AFreshMachinesPointerIsAtRest) {
  pointer_input.button1 = 1;
  pointer_input.dx = 40;
  pointer_field_update();
  ASSERT_NE(pointer_state.last_button1, 0);
  kit::reset();
  EXPECT_EQ(pointer_input.button1, 0);
  EXPECT_EQ(pointer_input.dx, 0);
  EXPECT_EQ(pointer_state.last_button1, 0);
  EXPECT_EQ(pointer_state.x, 384);
  EXPECT_EQ(pointer_state.y, 240);
}

// Every machine has a save folder of its own under the run's scratch folder, gone with the
// machine. The ctest entry test_kit_folder runs this twice with one TEST_TMPDIR and checks
// that the two runs' folders differ and are gone once each run has ended.
TEST_F(MachineTest, ASaveFolderOfItsOwnGoneWithTheMachine) {
  const std::string first = run_options.save_folder;
  ASSERT_TRUE(std::filesystem::is_directory(first)) << first;
  EXPECT_EQ(first.rfind(::testing::TempDir(), 0), 0u) << first << " lies outside " << ::testing::TempDir();
  EXPECT_NE(first.find("kit_MachineTest_ASaveFolderOfItsOwnGoneWithTheMachine"), std::string::npos) << first;
  // On stderr in one write a line, so that the lines of two runs at once stay whole.
  std::cerr << ("kit folder: " + first + "\n");
  kit::reset();
  const std::string second = run_options.save_folder;
  EXPECT_NE(second, first);
  EXPECT_FALSE(std::filesystem::exists(first)) << first;
  EXPECT_TRUE(std::filesystem::is_directory(second)) << second;
  std::cerr << ("kit folder: " + second + "\n");
}

}  // namespace
