#include <gtest/gtest.h>

#include <string>

#include "game/testkit/kit.h"
#include "game/testkit/kit_test_util.h"

namespace {

constexpr uint32_t kWaitForLineEvent = 0x102524;
// The fixtures' table: a global area, so a difference is named by its global.
uint32_t table(uint32_t i) { return clut_block_a.address(i); }

}  // namespace

DECLARE_ROUTINE(counts_and_waits, 0xF1200);
DECLARE_ROUTINE(static_counter, 0xF1240);
DECLARE_ROUTINE(local_counter, 0xF1280);

// A loop of D0 passes; each pass waits for a line event and writes the time's low word and
// the pass number, and every fourth pass runs a long inner loop for deadlines to fall in.
ROUTINE(counts_and_waits, 0xF1200, 0xF1240) {
  BEGIN(counts_and_waits)
    COUNT(3);
    movem_push(regs_d(2, 3));
    cpu.d[2] = 0;
  LABEL(0xF120A)
    COUNT(1);
    CALL_ADDR(kWaitForLineEvent, 0xF120E)
    COUNT(4);
    write32(table(cpu.d[2]), uint32_t(timebase.counter) << 16 | cpu.d[2]);
    cpu.d[3] = (cpu.d[2] & 3) == 0 ? 30000 : 1;
  LABEL(0xF1220)
    COUNT(2);
    if (--cpu.d[3]) BACK_EDGE(0xF1220);
    COUNT(2);
    if (++cpu.d[2] < 12) BACK_EDGE(0xF120A);
    COUNT(2);
    movem_pop(regs_d(2, 3));
    RTS();
  END
}
REGISTER_ROUTINE(counts_and_waits, 0xF120A, 0xF120E, 0xF1220);

// Faults: the pass count kept in a C++ static, and in a local that every entry sets afresh.
ROUTINE(static_counter, 0xF1240, 0xF1280) {
  static uint32_t passes;
  BEGIN(static_counter)
    COUNT(2);
    cpu.d[0] = 8;
  LABEL(0xF1248)
    COUNT(3);
    write32(table(passes), passes);
    ++passes;
    if (--cpu.d[0]) BACK_EDGE(0xF1248);
    RTS();
  END
}
REGISTER_ROUTINE(static_counter, 0xF1248);

ROUTINE(local_counter, 0xF1280, 0xF12C0) {
  uint32_t passes = 0;
  BEGIN(local_counter)
    COUNT(2);
    cpu.d[0] = 8;
  LABEL(0xF1288)
    COUNT(3);
    write32(table(passes), passes);
    ++passes;
    if (--cpu.d[0]) BACK_EDGE(0xF1288);
    RTS();
  END
}
REGISTER_ROUTINE(local_counter, 0xF1288);

// Not a ROUTINE: its registration leaves out the return point of its call, as a routine with
// a missing entry would (the entry check keeps such a routine out of the tree).
inline constexpr uint32_t forgets_return_start = 0xF12C0;
uint32_t forgets_return(uint32_t entry) {
  BEGIN(forgets_return)
    COUNT(1);
    CALL_ADDR(kWaitForLineEvent, 0xF12C6)
    COUNT(1);
    RTS();
  END
}

namespace {

using ReplayTest = kit::Test;

TEST_F(ReplayTest, ALoopThatWaitsForEventsEndsTheSameBothWays) {
  const kit::ReplayResult r = kit::replay([] {
    kit::stand_in(kWaitForLineEvent).waits_for(line_event_flag);
    kit::frame_clock(true);
    kit::call(counts_and_waits_start);
    EXPECT_EQ(read32(table(11)) & 0xFFFF, 11u);
  });
  EXPECT_TRUE(r.same) << r.difference;
  // An alarm the routine under test creates lowers the deadline from inside a system call.
  EXPECT_TRUE(kit::replay([] {
                kit::field_clock(false);
                kit::call(os9_alarm_cycle_start, {505, 0x80000001});  // every 1/256 s
                for (uint32_t i = 0; i < 5; ++i) {
                  frame_flag.set(0);
                  kit::idle_until([] { return frame_flag.get() != 0; });
                  write32(table(i), uint32_t(timebase.counter));
                }
              }).same);
  // And with a period of yields, for long scenarios.
  EXPECT_TRUE(kit::replay([] {
                kit::stand_in(kWaitForLineEvent).waits_for(line_event_flag);
                kit::call(counts_and_waits_start);
              }, 5000)
                  .same);
}

TEST_F(ReplayTest, StateOutsideTheMachineIsCaught) {
  struct Case {
    const char* name;
    std::function<void()> scenario;
    const char* named;
  } cases[] = {
      {"a counter in a C++ static", [] { kit::call(static_counter_start); }, "memory first differs at clut_block_a+"},
      {"a counter in a local set at every entry", [] { kit::call(local_counter_start); },
       "memory first differs at clut_block_a+7 (A5-11823)"},
      {"a return point missing from the registration",
       [] {
         register_entry(forgets_return_start, forgets_return);
         kit::stand_in(kWaitForLineEvent);
         kit::call(forgets_return_start);
       },
       "jump to unrecompiled code address 0f12c6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto failures = kittest::failures_of([&] { kit::replay(c.scenario); });
    EXPECT_TRUE(kittest::any_contains(failures, c.named)) << (failures.empty() ? "no failure" : failures.back());
    EXPECT_TRUE(kittest::any_contains(failures, "the replay differs"));
  }
}

TEST_F(ReplayTest, AddressesAreNamedByGlobalOrArea) {
  EXPECT_EQ(kit::describe_address(frame_flag.address() + 2), "frame_flag+2 (A5-10036)");
  EXPECT_EQ(kit::describe_address(rt_pcl.at(2).get() + 24).rfind("rt_record_area+426 (", 0), 0u);
}

}  // namespace
