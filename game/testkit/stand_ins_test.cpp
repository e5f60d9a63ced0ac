#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/lib/bindings_test_util.h"
#include "game/testkit/kit.h"

namespace {

constexpr uint32_t kWaitForLineEvent = 0x102524;
// Where the fixtures leave what they saw.
const auto result = [] { return clut_block_a.at(0); };

}  // namespace

DECLARE_ROUTINE(three_longs_caller, 0xF1000);
DECLARE_ROUTINE(get_id_caller, 0xF1020);
DECLARE_ROUTINE(exit_caller, 0xF1040);
DECLARE_ROUTINE(d1_keeper, 0xF1060);

// Pushes three longs, calls the routine at 0x102524 and keeps the D0 it answered.
ROUTINE(three_longs_caller, 0xF1000, 0xF1020) {
  BEGIN(three_longs_caller)
    COUNT(4);
    // Pushed last to first, so 0x11 ends up nearest the return address and is the first argument
    // in the log.
    push_long(0x33);
    push_long(0x22);
    push_long(0x11);
    CALL_ADDR(kWaitForLineEvent, 0xF1010)
    COUNT(3);
    // The caller removes its three longs, 12 bytes; the callee takes only the return address.
    cpu.a[7] += 12;
    result().set(cpu.d[0]);
    RTS();
  END
}
// Makes the return point a second way into the routine, so that it can be resumed there after the
// call.
REGISTER_ROUTINE(three_longs_caller, 0xF1010);

// Calls the library's os9_get_id binding and keeps its result.
ROUTINE(get_id_caller, 0xF1020, 0xF1040) {
  BEGIN(get_id_caller)
    COUNT(1);
    CALL_ADDR(os9_get_id_start, 0xF1028)
    COUNT(2);
    result().set(cpu.d[0]);
    RTS();
  END
}
REGISTER_ROUTINE(get_id_caller, 0xF1028);

// Exits with status 7; what follows the call must never run.
ROUTINE(exit_caller, 0xF1040, 0xF1060) {
  BEGIN(exit_caller)
    COUNT(2);
    push_long(7);
    CALL_ADDR(os9_exit_start, 0xF104A)
    COUNT(2);
    cpu.a[7] += 4;
    // A value no passing test leaves in the cell, so it shows at once if the exit call came back.
    result().set(0xBAD);
    RTS();
  END
}
REGISTER_ROUTINE(exit_caller, 0xF104A);

// Keeps a value in the scratch register D1 across a call: a fault the markers show.
ROUTINE(d1_keeper, 0xF1060, 0xF1080) {
  BEGIN(d1_keeper)
    COUNT(2);
    cpu.d[1] = 0x1234;
    CALL_ADDR(kWaitForLineEvent, 0xF1068)
    COUNT(1);
    result().set(cpu.d[1]);
    RTS();
  END
}
REGISTER_ROUTINE(d1_keeper, 0xF1068);

namespace {

using StandInTest = kit::Test;

struct Case {
  const char* name;
  std::function<void()> arrange;
  std::function<void()> act_and_check;
};

// Shared by the plain and the yielding case. Only the yield count may differ: a call that yields
// once is still one log entry, with the same arguments, return address and time.
void expect_three_longs(int yields) {
  EXPECT_EQ(kit::call(three_longs_caller_start), 0x11u) << "the caller's own D0 is the stand-in's answer";
  EXPECT_EQ(result().get(), 0x11u);
  const std::vector<kit::Call> log = kit::calls_to(kWaitForLineEvent);
  // Asserted, not just expected, because the checks below index the log.
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].args, (std::vector<uint32_t>{0x11, 0x22, 0x33}));
  EXPECT_EQ(log[0].return_address, 0xF1010u);
  EXPECT_EQ(log[0].d0, 0x11u);
  EXPECT_EQ(log[0].time, 4);  // after the caller's first block
  EXPECT_EQ(kit::yield_count(kWaitForLineEvent), yields);
}

TEST_F(StandInTest, TableOfCases) {
  const Case cases[] = {
      {"answers the caller with its D0 and logs the pushed longs and the return address",
       [] { kit::stand_in(kWaitForLineEvent).args(3).answers([](const kit::Call& c) { return c.args[0]; }); },
       [] { expect_three_longs(0); }},
      {"the same when it yields once: the caller resumes at its return point",
       [] {
         // The answer runs only on the second entry, but it gets the logged call, so args[0] is
         // still 0x11.
         kit::stand_in(kWaitForLineEvent).args(3).yield_once().answers([](const kit::Call& c) { return c.args[0]; });
       },
       [] { expect_three_longs(1); }},
      {"a spy on a landed binding logs the call, and the binding still runs",
       [] { kit::spy(os9_get_id_start); },
       [] {
         kit::call(get_id_caller_start);
         EXPECT_EQ(result().get(), 1u) << "F$ID answered through the binding";
         ASSERT_EQ(kit::call_count(os9_get_id_start), 1);
         EXPECT_EQ(kit::calls()[0].name, "os9_get_id");
         EXPECT_EQ(kit::calls()[0].return_address, 0xF1028u);
         // Caught when the binding returned, not when it was called.
         EXPECT_EQ(kit::calls()[0].d0, 1u);
       }},
      {"a never-returning stand-in ends the run with its arguments as the outcome",
       [] { kit::stand_in(os9_exit_start).args(1).never_returns(); },
       [] {
         // run gives back an outcome, which is needed here because the caller never reaches its
         // own RTS.
         const kit::Outcome end = kit::run(exit_caller_start);
         EXPECT_FALSE(end.returned);
         EXPECT_TRUE(end.ended);
         EXPECT_EQ(end.ended_in, os9_exit_start);
         EXPECT_EQ(end.end_args, std::vector<uint32_t>{7});
         EXPECT_EQ(result().get(), 0u) << "nothing after the call ran";
       }},
      {"a spy that never returns from its second call runs the routine for the first",
       [] { kit::spy(os9_get_id_start).args(0).never_returns(2); },
       [] {
         kit::call(get_id_caller_start);
         EXPECT_EQ(result().get(), 1u) << "the first call answered through the binding";
         // Clears the 1 left by the first run; otherwise the check after the second run could not
         // tell whether the cell was written again.
         result().set(0);
         const kit::Outcome end = kit::run(get_id_caller_start);
         EXPECT_TRUE(end.ended);
         EXPECT_EQ(end.ended_in, os9_get_id_start);
         EXPECT_EQ(result().get(), 0u) << "nothing after the second call ran";
         // The call that ended the run is logged too.
         EXPECT_EQ(kit::call_count(os9_get_id_start), 2);
       }},
      {"a caller that keeps D1 across a stand-in call finds the marker there",
       [] { kit::stand_in(kWaitForLineEvent); },
       [] {
         kit::call(d1_keeper_start);
         EXPECT_EQ(result().get(), kit::kMarkerD1);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share entry addresses, and some count calls or expect a zero cell, so nothing may
    // carry over from the case before.
    kit::reset();
    c.arrange();
    c.act_and_check();
  }
}

TEST_F(StandInTest, OneLineStandsInForAListAndEventsFollowTheNthCall) {
  kit::stand_in_all({kWaitForLineEvent, os9_get_id_start}, 3);
  // The event is tied to the second call alone, so the flag is still 0 after the first run.
  kit::at_call(kWaitForLineEvent, 2).set(line_event_flag, 1);
  kit::call(three_longs_caller_start);
  EXPECT_EQ(line_event_flag.get(), 0u);
  kit::call(three_longs_caller_start);
  EXPECT_EQ(line_event_flag.get(), 1u) << "set before the second call answered";
  kit::call(get_id_caller_start);
  EXPECT_EQ(result().get(), 0u);
  ASSERT_EQ(kit::calls().size(), 3u);
  EXPECT_EQ(kit::calls()[1].number, 2);
  EXPECT_EQ(kit::calls()[2].entry, os9_get_id_start);
}

TEST_F(StandInTest, AWaitingStandInAnswersAtTheFieldClocksNextLineEvent) {
  kit::stand_in(kWaitForLineEvent).waits_for(line_event_flag).returns(0);
  line_event_flag.set(1);  // an old event: the wait clears it first
  kit::call(three_longs_caller_start);
  // The answer must fall within the first field. Had the old event been accepted, the call would
  // have ended before field 1 began.
  const int64_t first_field = kit::field_time(1);
  EXPECT_GE(timebase.counter, first_field);
  EXPECT_LT(timebase.counter, kit::field_time(2));
  // The wait clears the flag only at its start, so the event that ended it is still set.
  EXPECT_EQ(line_event_flag.get(), 1u);
}

TEST_F(StandInTest, TheTrapDoubleAnswersABindingsSystemCallAndTheOsComesBackAfter) {
  {
    // The double replaces the system call underneath the binding, so the binding's own code still
    // runs. It lasts until the end of this block.
    libtest::TrapDouble os;
    os.answer = [](uint32_t, uint32_t pc) {
      cpu.d[0] = 42;
      os_ok();
      // Going on at the given pc lets the binding continue after its system call.
      return pc;
    };
    kit::call(get_id_caller_start);
    EXPECT_EQ(result().get(), 42u);
    ASSERT_EQ(os.traps.size(), 1u);
    EXPECT_EQ(os.traps[0].code, 0x0Cu);
  }
  // With the double gone, the same caller gets the usual answer of 1 again.
  kit::call(get_id_caller_start);
  EXPECT_EQ(result().get(), 1u);
}

}  // namespace
