/*
 * Drives the dispatcher through the fixture's trap(), with registers, stack and virtual time set
 * by hand, then checks the registers, the carry flag, the address to continue at and the log text.
 * Results come back in the same global cpu state that holds the arguments, so a test sets again
 * whatever an earlier call may have changed. Time tests write the counter directly, which makes
 * tick values exact. Trace tests must raise LogLevel first. The fatal call has a suite of its own,
 * since it ends the process.
 */
#include <ctime>

#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"

namespace {

using Syscall = OsTest;

// Failure sets carry and replaces just the low word of D1: 0x12340000 becomes 0x123400D0, 0xD0
// being 208. Four failing calls leave two log lines, one for low byte 0x10 and one for 0x90.
TEST_F(Syscall, UnknownCodesAreReportedOncePerLowByteAndFail208) {
  cpu.d[1] = 0x12340000;
  EXPECT_EQ(trap(0x10), kPc);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 0x123400D0u);  // high word kept
  trap(0x10);
  trap(0x110);  // shares the low byte's report
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1] & 0xFFFF, 208u);
  trap(0x90);   // above the table: its own report
  std::string log = log_text();
  EXPECT_EQ(count_of(log, "unimplemented OS-9 call"), 2u) << log;
  char line[120];
  std::snprintf(line, sizeof line, "unimplemented OS-9 call $10 at %06x (", kPc - 4);
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_NE(log.find("unimplemented OS-9 call $90"), std::string::npos);
}

// A run-ahead pass runs the call a field before the live run does: its line is held, so the
// pass must not use up the report, which the live run then makes once.
TEST_F(Syscall, AnUnknownCallMetFirstInARunAheadPassIsReportedByTheLiveRun) {
  set_runahead_pass(1);
  trap(0x10);
  trap(0x10);
  set_runahead_pass(0);
  EXPECT_EQ(count_of(log_text(), "unimplemented OS-9 call"), 0u);
  trap(0x10);
  // The live call above has used up the report, so neither another pass nor another live call adds
  // a line.
  set_runahead_pass(1);
  trap(0x10);
  set_runahead_pass(0);
  trap(0x10);
  const std::string log = log_text();
  EXPECT_EQ(count_of(log, "unimplemented OS-9 call $10"), 1u) << log;
}

TEST_F(Syscall, CallsWithoutEffectAndTheFixedAnswers) {
  struct Case {
    uint32_t code;
    uint32_t d0, d1, a1;  // expected after the call
  };
  const Case cases[] = {
      {0x02, 0x11, 0x22, 0x33},  // F$UnLink
      {0x0D, 0x11, 0x22, 0x33},  // F$SPrior
      {0x1D, 0x11, 0x22, 0x33},  // F$UnLoad
      {0x21, 0x11, 0x22, 0x33},  // F$TLink
      {0x07, 0, 0x22, 0},        // F$Mem
      {0x0C, 1, 0, 0x33},        // F$ID
  };
  for (const Case& c : cases) {
    // Distinct start values expose any register a call changes by mistake, and carry starts at 1
    // to prove that success clears it.
    cpu.d[0] = 0x11;
    cpu.d[1] = 0x22;
    cpu.a[1] = 0x33;
    cpu.c = 1;
    cpu.z = 1;
    EXPECT_EQ(trap(c.code), kPc);
    EXPECT_EQ(cpu.c, 0) << c.code;
    EXPECT_EQ(cpu.z, 1) << c.code;  // no other flag is touched
    EXPECT_EQ(cpu.d[0], c.d0) << c.code;
    EXPECT_EQ(cpu.d[1], c.d1) << c.code;
    EXPECT_EQ(cpu.a[1], c.a1) << c.code;
  }
}

TEST_F(Syscall, TimeInAHeadlessRunComesFromVirtualTime) {
  run_options.headless = true;
  timebase.counter = 0;
  cpu.d[0] = 3;  // a format code: ignored
  trap(0x15);
  std::time_t t = 820454400;
  // The expected fields also go through localtime, so the test holds in any time zone.
  std::tm local = *std::localtime(&t);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.d[0], uint32_t(local.tm_hour << 16 | local.tm_min << 8 | local.tm_sec));
  EXPECT_EQ(cpu.d[1], uint32_t((local.tm_year + 1900) << 16 | (local.tm_mon + 1) << 8 | local.tm_mday));
  EXPECT_EQ(cpu.d[2], 0x00640000u);
  EXPECT_EQ(cpu.d[3], 0u);

  // Three seconds are 300 ticks, plus 7 makes 307; the 5 extra units are less than a tick and drop
  // out. The tick within the second is 307 % 100 = 7.
  timebase.counter = 3 * kUnitsPerSecond + 7 * kOsTick + 5;
  trap(0x15);
  EXPECT_EQ(cpu.d[0] & 0xFF, uint32_t((local.tm_sec + 3) % 60));
  EXPECT_EQ(cpu.d[3], 307u);
  EXPECT_EQ(cpu.d[2], 0x00640007u);
}

TEST_F(Syscall, TimeTicksComeFromVirtualTimeAlsoWithTheHostClock) {
  run_options.headless = false;
  timebase.counter = 250 * kOsTick;
  trap(0x15);
  EXPECT_EQ(cpu.d[3], 250u);
  // 250 % 100 is 50, or 0x32.
  EXPECT_EQ(cpu.d[2], 0x00640032u);
  // Needs a host clock set to 2020 or later, the one value here that virtual time does not decide.
  EXPECT_GE(cpu.d[1] >> 16, 2020u);
}

TEST_F(Syscall, SetSysReadsTicksAndTheTickRateAndIgnoresWrites) {
  LogLevel = 2;
  // Two and a half seconds, hence 250 ticks; multiplying before dividing keeps the half second.
  timebase.counter = kUnitsPerSecond * 5 / 2;
  cpu.d[0] = 14;
  cpu.d[1] = 0x80000000;
  trap(0x27);
  EXPECT_EQ(cpu.d[2], 100u);
  cpu.d[0] = 0;
  trap(0x27);
  EXPECT_EQ(cpu.d[2], 250u);
  EXPECT_EQ(cpu.c, 0);
  // With the top bit of D1 clear the call is a write, and D2 must come back unchanged.
  cpu.d[1] = 0;
  cpu.d[2] = 0x55;
  trap(0x27);
  EXPECT_EQ(cpu.d[2], 0x55u);
  EXPECT_EQ(cpu.c, 0);
  std::string log = log_text();
  EXPECT_NE(log.find("F$SetSys read e -> 100"), std::string::npos) << log;
  EXPECT_NE(log.find("F$SetSys write 0 = 55 (ignored)"), std::string::npos) << log;
}

TEST_F(Syscall, TraceNamesTheCallerFromTheStack) {
  LogLevel = 2;
  cpu.a[7] = 0x8000;
  write32(0x8000, 0x00000001);  // odd: not a return address
  write32(0x8004, 0x00200000);  // outside translated code
  // The trace must show this value although F$ID then sets D0 to 1, which proves that it is logged
  // before the call runs.
  cpu.d[0] = 0xAB;
  trap(0x0C);
  // Overwrites the low half of the longword at 0x8004, which now reads 0x00200010 and is still
  // outside the range, so the scan goes on to A7+6.
  write32(0x8006, 0x00100ABC);  // at A7+6: found at an offset of two bytes
  trap(0x0C);
  std::string log = log_text();
  EXPECT_NE(log.find("os9 0c d0=000000ab d1=00000000 d2=00000000 a0=000000 from 100abc caller 000000 (?)"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("caller 100abc ("), std::string::npos) << log;
  EXPECT_EQ(log.find("bt:"), std::string::npos);  // back-traces only at level 3

  LogLevel = 3;
  trap(0x0C);
  EXPECT_NE(log_text().find("   bt: 100abc"), std::string::npos) << log_text();
}

TEST_F(Syscall, SendToItselfEntersTheInterceptRoutineAndRteResumesAfterTheCall) {
  cpu.a[0] = 0x123450;
  cpu.a[6] = 0x200000;
  trap(0x09);  // F$Icpt
  cpu.d[0] = 0;
  // The high word tells the two states apart: the intercept routine sees plain 501, and F$RTE must
  // bring back the full value.
  cpu.d[1] = 0x12340000 | 501;
  cpu.a[7] = 0x9000;
  EXPECT_EQ(trap(0x08), 0x123450u);  // F$Send
  EXPECT_EQ(cpu.d[1], 501u);
  // Entering the routine puts 80 bytes on the caller's stack, so A7 goes from 0x9000 to 0x8FB0
  // until F$RTE removes them.
  EXPECT_EQ(cpu.a[7], 0x9000u - 80);
  EXPECT_EQ(trap(0x1E), kPc);  // F$RTE
  EXPECT_EQ(cpu.a[7], 0x9000u);
  EXPECT_EQ(cpu.d[1], 0x12340000u | 501);
  EXPECT_EQ(cpu.c, 0);
}

}  // namespace

namespace {

using SyscallDeath = OsTest;

TEST_F(SyscallDeath, ChainIsAFatalError) {
  // The dollar sign is escaped because the expected text is a regular expression, where it would
  // mean the end of the line.
  EXPECT_EXIT(trap(0x05), testing::ExitedWithCode(1), "F\\$Chain not supported");
}

}  // namespace
