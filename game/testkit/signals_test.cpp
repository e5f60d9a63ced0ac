/*
 * Sends signals to the game's handler on the kit's emulated machine and checks the flag globals
 * and calls that result. The first test walks a table of signal codes, resetting the machine for
 * each row and standing in for the two routines whose calls it counts. The others let the kit's
 * clocks or a timed event raise the flags while idle_until waits, then compare timebase.counter
 * with the expected window.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/testkit/kit.h"
#include "runtime/cdrtos/process.h"

namespace {

using SignalTest = kit::Test;

// The six flags the handler writes, in one word: line, frame, anim, ended, error, trigger.
uint32_t flags() {
  // The packing needs each flag to hold 0 or 1, as a larger value would spill into its neighbour's
  // bit; frame and trigger together give 16 | 1 = 17.
  return line_event_flag.get() << 5 | frame_flag.get() << 4 | anim_frame_flag.get() << 3 |
         play_ended_flag.get() << 2 | play_error_flag.get() << 1 | play_trigger_flag.get();
}
constexpr uint32_t kLine = 32, kFrame = 16, kAnim = 8, kEnded = 4, kError = 2, kTrigger = 1;

TEST_F(SignalTest, TheHandlerSetsTheGamesFlagsThroughTheTrampoline) {
  struct Case {
    const char* name;
    uint32_t code;
    std::function<void()> arrange;
    uint32_t flags;
    int attenuations;
    int sound_calls;
  } cases[] = {
      {"500: a line event", 500, [] {}, kLine, 0, 0},
      {"501 with the trigger bit mutes and sets the trigger only", 501,
       [] { write16(rt_pcb.get(), 0x0010); }, kTrigger, 1, 0},
      {"501 with end of record", 501, [] { write16(rt_pcb.get(), 0x0101); }, kEnded, 0, 0},
      {"501 with end of record and the error bit", 501, [] { write16(rt_pcb.get(), 0x8101); }, kEnded | kError, 0, 0},
      {"501 with all three", 501, [] { write16(rt_pcb.get(), 0x8111); }, kTrigger | kEnded | kError, 1, 0},
      {"501 with none", 501, [] { write16(rt_pcb.get(), 0x0122); }, 0, 0, 0},
      {"502 is a failure", 502, [] {}, kEnded | kError, 0, 0},
      {"503 is a failure", 503, [] {}, kEnded | kError, 0, 0},
      {"504 with no list in error", 504, [] { write8(rt_pcl.at(3).get(), 0x80); }, kAnim, 0, 0},
      {"504 with the second list in error", 504, [] { write8(rt_pcl.at(1).get(), 0x81); }, kAnim | kEnded | kError, 0, 0},
      {"505 sets the frame flag only", 505, [] {}, kFrame, 0, 0},
      {"any other code goes to the sound service", 307, [] {}, 0, 0, 1},
      {"as does 499", 499, [] {}, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    kit::field_clock(false);
    kit::stand_in(attenuation_start).args(1);
    kit::stand_in(ac_signal_process_start).args(1);
    // A marker value, so that a handler that cleared or advanced the counter would show in the
    // check below.
    frame_counter.set(0x1234);
    c.arrange();
    kit::signal(c.code);
    kit::idle(kSectorPeriod + 10);
    EXPECT_EQ(flags(), c.flags);
    // ASSERT, since the next lines index the first recorded call; a wrong count ends the whole
    // test here and later rows do not run.
    ASSERT_EQ(kit::call_count(attenuation_start), c.attenuations);
    if (c.attenuations) {
      EXPECT_EQ(kit::calls_to(attenuation_start)[0].args[0], 255u);
    }
    ASSERT_EQ(kit::call_count(ac_signal_process_start), c.sound_calls);
    if (c.sound_calls) {
      EXPECT_EQ(kit::calls_to(ac_signal_process_start)[0].args[0], c.code);
    }
    EXPECT_EQ(frame_counter.get(), 0x1234u);
    EXPECT_EQ(process_table[0].context_depth, 0) << "the trampoline ended the signal";
  }
}

TEST_F(SignalTest, TheClocksPaceLineEventsAndFrames) {
  kit::frame_clock(true);
  // The first line event comes with the first field, the first frame 16/256 s after reset.
  EXPECT_TRUE(kit::idle_until([] { return line_event_flag.get() != 0; }));
  EXPECT_GE(timebase.counter, kit::field_time(1));
  EXPECT_LT(timebase.counter, kit::field_time(2));
  EXPECT_EQ(frame_flag.get(), 0u);
  EXPECT_TRUE(kit::idle_until([] { return frame_flag.get() != 0; }));
  EXPECT_GE(timebase.counter, 16 * kAlarmFineUnit);
  EXPECT_LT(timebase.counter, 16 * kAlarmFineUnit + kSectorPeriod);
  // Switched off, neither comes again.
  kit::field_clock(false);
  kit::frame_clock(false);
  // The waits above saw both flags set, so they are cleared first, or the last check could read
  // old values.
  line_event_flag.set(0);
  frame_flag.set(0);
  kit::idle(kit::seconds(1));
  EXPECT_EQ(line_event_flag.get() | frame_flag.get(), 0u);
}

TEST_F(SignalTest, EventsActAtTheirTime) {
  kit::field_clock(false);
  // play_mode is read straight after the wait, so both effects must have landed by the time
  // idle_until sees the flag of signal 504.
  kit::at_time(100000).signal(504).set(play_mode, 3);
  EXPECT_TRUE(kit::idle_until([] { return anim_frame_flag.get() != 0; }));
  EXPECT_EQ(play_mode.get(), 3u);
  // The event fell on its own deadline, before the next sector event.
  EXPECT_GE(timebase.counter, 100000);
  EXPECT_LT(timebase.counter, 100000 + 100);
}

}  // namespace
