// The intro's signal handler and its fade steps, on a control block and a ring of two frame
// lists in memory and the game's display tables made through the real video driver.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"
#include "runtime/media/pointer.h"

namespace {
using namespace introtest;
using SignalHandler = IntroTest;
using FctUpdate = IntroTest;

constexpr uint32_t kIds = 0x0D7000, kPcb = 0x0D0000, kList0 = 0x0D1000, kList1 = 0x0D1100;
// The buffers lie 0x2000 bytes apart, which leaves room for the largest frame, 3 * 2324 = 6972
// bytes.
constexpr uint32_t kBuffer0 = 0x0D2000, kBuffer1 = 0x0D4000, kSizes = 0x0D6000;

// The play as the set-up leaves it: the block, the ring, the display, the path.
IntroDisplay play_ready(uint32_t top_line = 40) {
  use_data_area();
  const IntroDisplay d = make_display();
  put_ids(kIds, d);
  bumper_display_ids.set(kIds);
  bumper_video_path.set(d.path);
  bumper_top_line.set(top_line);
  const Record block{kPcb};
  block.set(pcb::signal, 300);
  // The mask starts non-zero so that the fade tests can see the first update clear it.
  block.set(pcb::audio_channel_mask, 0x8000);
  bumper_pcb.set(kPcb);
  const uint32_t lists[2][2] = {{kList0, kBuffer0}, {kList1, kBuffer1}};
  for (int i = 0; i < 2; ++i) {
    const Record l{lists[i][0]};
    l.set(pcl::signal, 302);
    l.set(pcl::buffer, lists[i][1]);
    l.set(pcl::buffer_size, 3);
    // Each list's next is the other one, so the handler's step to next alternates between the two
    // for ever.
    l.set(pcl::next, lists[1 - i][0]);
  }
  bumper_frame_pcl.set(kList0);
  bumper_frame_sizes.set(kSizes);
  return d;
}

// The handler takes its number from the D0 it saved at entry, because its stack check overwrites
// the register itself.
void handle(uint32_t signal) {
  cpu.d[0] = signal;
  kit::call(bumper_signal_handler_start);
}

// The ended flag and state 5 are separate results: a button pressed earlier keeps the state but
// still sets the flag, and state 1 blocks both. Status 0x8100 has the finished bit too, but its
// error bit rules out a clean end, so there the flag comes from the error branch. The restart word
// skips even that: status goes to 0, the signal word back to 300, and done is still set. 0x1012C
// has 300 in its low 16 bits, so it shows that the whole long is compared.
TEST_F(SignalHandler, EndOfPlay) {
  struct Case {
    const char* what;
    uint32_t signal, status, records, state, button, signal_word;
    uint32_t state_after, ended_after, done_after, status_after, signal_word_after;
  } cases[] = {
      {"finished, last record, state 2", 300, 0x0101, 0, 2, 0, 300, 5, 1, 0, 0x0101, 300},
      {"the same after a button", 300, 0x0101, 0, 2, 1, 300, 2, 1, 0, 0x0101, 300},
      {"the same in the first play", 300, 0x0101, 0, 1, 0, 300, 1, 0, 0, 0x0101, 300},
      {"a record with two to go", 300, 0x0001, 2, 2, 0, 300, 2, 0, 0, 0x0001, 300},
      {"end of file in the cross-fade", 300, 0x0080, 5, 3, 0, 300, 5, 1, 0, 0x0080, 300},
      {"an error", 300, 0x8100, 3, 2, 0, 244, 2, 1, 1, 0x8100, 244},
      {"an error with the restart word", 300, 0x8100, 3, 2, 0, 0x060A, 2, 0, 1, 0, 300},
      {"a number above 0xFFFF", 0x1012C, 0x0101, 0, 2, 0, 300, 2, 0, 0, 0x0101, 300},
      {"another number", 301, 0x0101, 0, 2, 0, 300, 2, 0, 0, 0x0101, 300},
      // Stopped cleanly at the file's last sector without an end bit: ended all the same.
      {"finished without an end bit", 300, 0x0100, 3, 2, 0, 300, 5, 1, 0, 0x0100, 300},
      {"finished without an end bit, first play", 300, 0x0100, 3, 1, 0, 300, 1, 0, 0, 0x0100, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The handler sets the ended and done flags but never clears them, so each case needs a new
    // state.
    fresh();
    play_ready();
    const Record block{kPcb};
    block.set(pcb::status, c.status);
    block.set(pcb::record_count, c.records);
    block.set(pcb::signal, c.signal_word);
    bumper_play_state.set(c.state);
    bumper_button_pressed.set(c.button);
    handle(c.signal);
    EXPECT_EQ(bumper_play_state.get(), c.state_after);
    EXPECT_EQ(bumper_play_ended.get(), c.ended_after);
    EXPECT_EQ(bumper_done.get(), c.done_after);
    EXPECT_EQ(block.get(pcb::status), c.status_after);
    EXPECT_EQ(block.get(pcb::signal), c.signal_word_after);
  }
}

TEST_F(SignalHandler, FramesGoOnPlaneAAndTheRingIsReArmed) {
  const IntroDisplay d = play_ready(40);
  bumper_frame_total.set(10);
  // The sizes run 1, 2, 3 in turn, except for a 5 at frame 4, which has to come out as 3.
  for (uint32_t i = 0; i < 10; ++i) write32(kSizes + 4 * i, i == 4 ? 5 : 1 + i % 3);  // frame 4 too big
  for (uint32_t shown = 0; shown < 10; ++shown) {
    SCOPED_TRACE(shown);
    // Marking again on each pass limits the changes to one signal, which shows that the weight
    // entry is written for frame 0 and not again.
    mark_display(d);
    const uint32_t list = shown % 2 ? kList1 : kList0;
    const Record l{list};
    // Control, count and size get values the handler has to replace; the 9 also shows when it
    // leaves the size alone.
    l.set(pcl::control, 1);
    l.set(pcl::count, 3 * 2324);
    l.set(pcl::buffer_size, 9);
    handle(302);
    std::map<std::string, uint32_t> want = {{"lct_a 20/0", 0x40000000u | (shown % 2 ? kBuffer1 : kBuffer0)}};
    if (shown == 0) want["fct_a 4"] = 0xDB00003F;
    EXPECT_EQ(display_changes(d), want);
    // The other list already holds frame shown + 1, so this one is sized for shown + 2. At shown 0
    // that is frame 2, size 1 + 2 % 3 = 3; at shown 2 it is frame 4, held to 3; at shown 8 it
    // would be frame 10 of 10, so the 9 stays.
    const uint32_t next = shown + 2;
    EXPECT_EQ(l.get(pcl::buffer_size), next < 10 ? (next == 4 ? 3u : 1 + next % 3) : 9u);
    EXPECT_EQ(l.get(pcl::control), 0u);
    EXPECT_EQ(l.get(pcl::count), 0u);
    EXPECT_EQ(bumper_frames_shown.get(), shown + 1);
    EXPECT_EQ(bumper_frame_pcl.get(), shown % 2 ? kList0 : kList1);
  }
}

TEST_F(SignalHandler, PointerButtons) {
  struct Case {
    int button1, button2;
    uint32_t pressed;
    int32_t asked_again;
  } cases[] = {{0, 0, 0, 400}, {1, 0, 1, 0}, {0, 1, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button1 + 2 * c.button2);
    fresh();
    play_ready();
    pointer_input = {0, 0, c.button1, c.button2};
    // Cleared first, so a 400 found afterwards can only come from the handler asking again; with a
    // button down it must stay 0.
    pointer_state.signal = 0;
    handle(400);
    EXPECT_EQ(bumper_button_pressed.get(), c.pressed);
    EXPECT_EQ(pointer_state.signal, c.asked_again);
  }
}

TEST_F(SignalHandler, EndsTheSameInBothDeadlineModes) {
  kit::replay([] {
    prepare_intro();
    play_ready();
    bumper_frame_total.set(6);
    for (uint32_t i = 0; i < 6; ++i) write32(kSizes + 4 * i, 2);
    bumper_play_state.set(2);
    // The three frame signals look ahead to frames 2, 3 and 4, all below the total of 6, so each
    // one also takes the path that sets a size.
    for (uint32_t s : {302u, 302u, 400u, 302u, 300u}) handle(s);
    // With the finished bit set, no error bit and a state other than 1, the play counts as ended
    // whatever the record count is.
    Record{kPcb}.set(pcb::status, 0x0101);
    handle(300);
  });
}

// ---- the fades after a button ----------------------------------------------------------------

uint32_t update(uint32_t level) {
  cpu.d[0] = level;
  return kit::call(bumper_fct_update_start);
}

// The expected levels are those after one step of 6, held at 0. From the cross-fade at level 20,
// plane A starts at 63 - 20 = 43 and goes to 37, while plane B starts at 20 and goes to 14. At
// level 0 plane A goes from 63 to 57 and plane B is done at once.
TEST_F(FctUpdate, TheFirstCallClearsTheSoundAndPicksTheRestart) {
  struct Case {
    const char* what;
    uint32_t state, target, shown, level;  // target 0: the fixture's word for the state
    uint32_t a, b, a_done, b_done;         // after the first call's restart and step
  } cases[] = {
      {"state 1: no restart", 1, 0, 5, 20, 0, 0, 0, 0},
      {"plane A again, with frames shown", 2, kFadePlaneA, 5, 20, 57, 0, 0, 0},
      {"plane A again before any frame: nothing", 2, kFadePlaneA, 0, 20, 0, 0, 0, 0},
      {"state 2: both from level 0", 2, 0, 3, 0, 57, 0, 0, 1},
      {"state 3: both from the cross-fade", 3, 0, 9, 20, 37, 14, 0, 0},
      // The logo held at full: plane A is at 0 and done at once, plane B fades from 63.
      {"state 4: both from the logo at full", 4, 0, 9, 63, 0, 57, 1, 0},
      // Plane B alone leaves plane A's done flag as it was (0): the fade could never end.
      {"plane B alone from the logo at full", 4, kFadePlaneB, 9, 63, 0, 57, 0, 0},
      {"state 5: plane B", 5, 0, 9, 5, 0, 0, 0, 1},
      {"state 6: no restart", 6, 0, 9, 20, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const IntroDisplay d = play_ready();
    // The table holds 16-bit offsets from its own start, one for each state from 2 up, so state 4
    // uses the word at byte 4.
    if (c.target) write16(kFadeTable + 2 * (c.state - 2), uint16_t(c.target - kFadeTable));
    bumper_play_state.set(c.state);
    bumper_frames_shown.set(c.shown);
    mark_display(d);
    update(c.level);
    EXPECT_EQ(Record{kPcb}.get(pcb::audio_channel_mask), 0u);
    EXPECT_EQ(bumper_fade_first_call.get(), 0u);
    EXPECT_EQ(bumper_fade_a.get(), c.a);
    EXPECT_EQ(bumper_fade_b.get(), c.b);
    EXPECT_EQ(bumper_fade_a_done.get(), c.a_done);
    EXPECT_EQ(bumper_fade_b_done.get(), c.b_done);
    // Both weight entries are written even when nothing restarts, and then carry level 0.
    EXPECT_EQ(display_changes(d), (std::map<std::string, uint32_t>{{"fct_a 4", 0xDB000000 | c.a},
                                                                    {"fct_b 4", 0xDC000000 | c.b}}));
  }
}

TEST_F(FctUpdate, CrossFadeAtItsTopFadesPlaneBInElevenCalls) {
  const IntroDisplay d = play_ready();
  bumper_play_state.set(3);
  std::vector<uint32_t> b_levels;
  for (int call = 1; call <= 11; ++call) {
    // Checked before each call, so done may be set by the eleventh call but by none before it.
    EXPECT_EQ(bumper_done.get(), 0u) << call;
    update(63);
    if (call == 1) {
      EXPECT_EQ(bumper_fade_a_done.get(), 1u);
    }
    b_levels.push_back(fct_entry(d.fct_b, 4));
    // At level 63 plane A starts from 63 - 63 = 0, so it is done in the first call and stays dark
    // throughout.
    EXPECT_EQ(fct_entry(d.fct_a, 4), 0xDB000000u);
  }
  std::vector<uint32_t> want;
  // The levels run 57, 51 and so on down to 3, ten in all. The next subtraction wraps the unsigned
  // value round, and the upper bound is what then ends the loop; the closing 0 is added
  // separately.
  for (uint32_t v = 57; v >= 3 && v <= 57; v -= 6) want.push_back(0xDC000000 | v);
  want.push_back(0xDC000000);
  EXPECT_EQ(b_levels, want);
  EXPECT_EQ(bumper_done.get(), 1u);

  SCOPED_TRACE("a second call never restarts");
  bumper_play_state.set(4);
  // A restart here would put plane B back to 63 and leave it at 57 after the step.
  update(63);
  EXPECT_EQ(bumper_fade_b.get(), 0u);
  EXPECT_EQ(fct_entry(d.fct_b, 4), 0xDC000000u);
}

TEST_F(FctUpdate, AnUnknownTableWordGoesToTheDispatcher) {
  play_ready();
  bumper_play_state.set(4);
  write16(kFadeTable + 2 * 2, 0x0200);
  kit::stand_in(kFadeTable + 0x200).never_returns();
  cpu.d[0] = 10;
  const kit::Outcome end = kit::run(bumper_fct_update_start);
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, kFadeTable + 0x200);
}

}  // namespace
