/*
 * Runs signal_handler with its own codes 500-505 and with codes on either side of them, then
 * compares the six flags and the recorded calls with what is expected. The first test goes through
 * a table of cases twice, once by direct call and once by queued delivery. The second rewrites the
 * switch table in memory to show that the jump targets are read from there. The third puts a mixed
 * run of codes through kit::replay. The callees are stood in for, so their arguments can be
 * checked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {
using SignalHandlerTest = kit::Test;

constexpr uint32_t kAudioPath = 17;

// The six flags of the game's signals, read or cleared together.
struct Flags {
  // flags() fills these by position and the cases name them in this order, so a reordering must be
  // carried through both.
  uint32_t line = 0, frame = 0, anim = 0, ended = 0, error = 0, trigger = 0;
  bool operator==(const Flags&) const = default;
};
Flags flags() {
  return {line_event_flag.get(), frame_flag.get(),     anim_frame_flag.get(),
          play_ended_flag.get(), play_error_flag.get(), play_trigger_flag.get()};
}
void clear_flags() {
  // The loop copies the handles, not the flags: set(0) still writes the game's own memory.
  for (auto f : {line_event_flag, frame_flag, anim_frame_flag, play_ended_flag, play_error_flag, play_trigger_flag})
    f.set(0);
}
std::ostream& operator<<(std::ostream& os, const Flags& f) {
  return os << "line " << f.line << " frame " << f.frame << " anim " << f.anim << " ended " << f.ended << " error "
            << f.error << " trigger " << f.trigger;
}

// attenuation itself is not replaced, only the sc_attenuate below it, so the handler's mute runs
// through the real routine.
void stand_in_callees() {
  kit::stand_in(ac_signal_process_start).args(1);
  kit::stand_in(dc_line_signal_start).args(3);
  kit::stand_in(sc_attenuate_start).args(2);
}

enum class Way { called, delivered };

// One signal, either called directly or queued and delivered through the runtime and the
// library's trampoline.
void send(uint32_t code, Way way) {
  if (way == Way::called) {
    kit::call(signal_handler_start, {code});
    return;
  }
  kit::signal(code);
  // A queued signal has not yet run when kit::signal returns; the two field periods give it time
  // to arrive before the checks.
  kit::idle(2 * kFieldPeriod);
}
}  // namespace

TEST_F(SignalHandlerTest, EachCodeSetsItsFlagsAndCallsItsCallees) {
  struct Case {
    const char* what;
    uint32_t code;
    uint32_t status;    // the PCB's status word
    int failed_list;    // the play list whose control byte has bit 7, -1 none
    Flags expect;
    std::vector<uint32_t> attenuations;  // the values sc_attenuate receives
    bool line_signal;   // dc_line_signal asked for the next line event
    bool sound_service; // handed to ac_signal_process
  };
  // The status bits tested are 0x0010, 0x0001 and 0x8000. 0x8001 sets ended, then jumps to the
  // failure body, which sets error too; 0x00EE has neither low bit, so nothing happens. 499 less
  // 500 wraps to a huge unsigned number and 506 gives 6, so both miss the range of six.
  const Case cases[] = {
      {"501 end of record and failed", 501, 0x8001, -1, {.ended = 1, .error = 1}, {}, false, false},
      {"501 trigger alone", 501, 0x0010, -1, {.trigger = 1}, {0xFFFFFFFF}, false, false},
      {"501 trigger and end of record", 501, 0x0111, -1, {.ended = 1, .trigger = 1}, {0xFFFFFFFF}, false, false},
      {"501 failed alone", 501, 0x8000, -1, {.ended = 1, .error = 1}, {}, false, false},
      {"501 with nothing to report", 501, 0x00EE, -1, {}, {}, false, false},
      {"502", 502, 0, -1, {.ended = 1, .error = 1}, {}, false, false},
      {"503", 503, 0, -1, {.ended = 1, .error = 1}, {}, false, false},
      {"504 read error in list 0", 504, 0, 0, {.anim = 1, .ended = 1, .error = 1}, {}, false, false},
      {"504 read error in list 1", 504, 0, 1, {.anim = 1, .ended = 1, .error = 1}, {}, false, false},
      {"504 read error in list 2", 504, 0, 2, {.anim = 1, .ended = 1, .error = 1}, {}, false, false},
      {"504 no read error", 504, 0, -1, {.anim = 1}, {}, false, false},
      {"504 a list outside the ring", 504, 0, 3, {.anim = 1}, {}, false, false},
      {"505", 505, 0x8011, 0, {.frame = 1}, {}, false, false},
      {"500", 500, 0, -1, {.line = 1}, {}, true, false},
      {"400", 400, 0x8011, 0, {}, {}, false, true},
      {"307", 307, 0x8011, 0, {}, {}, false, true},
      {"499", 499, 0, -1, {}, {}, false, true},
      {"506", 506, 0, -1, {}, {}, false, true},
  };
  for (Way way : {Way::called, Way::delivered})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (way == Way::called ? ", called" : ", delivered"));
      kit::reset();
      kit::field_clock(false);
      stand_in_callees();
      audio_path.set(kAudioPath);
      // A marker: even 505 sets only the frame flag and must leave this counter alone.
      frame_counter.set(0x1234);
      clear_flags();
      Record{rt_pcb.get()}.set(pcb::status, c.status);
      // Bit 7 is the read error. List 3 gets it too, but the handler tests only lists 0 to 2.
      if (c.failed_list >= 0) Record{rt_pcl.at(uint32_t(c.failed_list)).get()}.set(pcl::control, 0x80);
      send(c.code, way);
      EXPECT_EQ(flags(), c.expect);
      EXPECT_EQ(frame_counter.get(), 0x1234u);
      const auto atten = kit::calls_to(sc_attenuate_start);
      // A wrong count leaves the whole test here, before the loop can index past either vector.
      ASSERT_EQ(atten.size(), c.attenuations.size());
      for (size_t i = 0; i < atten.size(); ++i) {
        EXPECT_EQ(atten[i].args[0], kAudioPath);
        EXPECT_EQ(atten[i].args[1], c.attenuations[i]);
      }
      if (!c.attenuations.empty()) {
        // The handler's level 255 is kept as it is, while sc_attenuate receives it in all four
        // bytes, 0xFFFFFFFF.
        EXPECT_EQ(attenuation_level.get(), 255u);
      }
      const auto line = kit::calls_to(dc_line_signal_start);
      ASSERT_EQ(line.size(), c.line_signal ? 1u : 0u);
      if (c.line_signal) {
        EXPECT_EQ(line[0].args, (std::vector<uint32_t>{kit::kVideoPath, 500, 0}));
      }
      const auto sound = kit::calls_to(ac_signal_process_start);
      ASSERT_EQ(sound.size(), c.sound_service ? 1u : 0u);
      if (c.sound_service) {
        // The code arrives unreduced, since 500 is subtracted only on the switch path.
        EXPECT_EQ(sound[0].args[0], c.code);
      }
    }
}

TEST_F(SignalHandlerTest, BodiesComeFromTheSwitchTableInMemory) {
  kit::field_clock(false);
  stand_in_callees();
  // 505 sent to the play failure body instead of the frame body.
  kit::put_switch_table(0x101D04, 0x101D02, {0x101D10, 0x101D96, 0x101D8A, 0x101D8A, 0x101D3C, 0x101D8A});
  clear_flags();
  kit::call(signal_handler_start, {505});
  EXPECT_EQ(flags(), (Flags{.ended = 1, .error = 1}));
  // A displacement that names none of the bodies goes to the dispatcher as the next address.
  kit::put_switch_table(0x101D04, 0x101D02, {0x101D10, 0x101D96, 0x101D8A, 0x101D8A, 0x101D3C, 0x101E02});
  kit::stand_in(0x101E02).never_returns();
  // The first half left ended and error set, and nothing else clears them before the last
  // comparison.
  clear_flags();
  const kit::Outcome end = kit::run(signal_handler_start, {505});
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, 0x101E02u);
  EXPECT_EQ(flags(), Flags{});
}

TEST_F(SignalHandlerTest, AStatusSignalWithYieldingCalleesMatchesAStraightOne) {
  kit::replay([] {
    kit::field_clock(false);
    kit::stand_in(sc_attenuate_start).args(2);
    kit::stand_in(dc_line_signal_start).args(3);
    kit::stand_in(ac_signal_process_start).args(1);
    // All three tested bits are set, so 501 passes through the attenuation call, the end of record
    // and the failure body in one go.
    Record{rt_pcb.get()}.set(pcb::status, 0x8011);
    for (uint32_t code : {501u, 500u, 504u, 307u}) kit::call(signal_handler_start, {code});
  });
}
