// The logo play routine's results and its start and end, with every callee stood in for; the
// wait loop driven by a stand-in sleep that moves the play on.
#include <gtest/gtest.h>

#include <functional>

#include "intro/intro_fixture.h"

namespace {
using namespace introtest;
using LogoPlay = IntroTest;

constexpr uint32_t kPath = 3, kFile = 5, kBlock = 0x0D0000;
constexpr uint32_t kFctA = 1, kFctB = 2, kLctA = 3, kLctB = 4;
constexpr uint32_t kPool1 = 0x300000, kPool2 = 0x310000;

struct Args {
  uint32_t lines = 480, lower = 1, pcb = 0x0D5000, tail = 0, first = 0, second = 0;
};

// Every callee of bumper_play stood in for; the sleep runs `turn` each time.
struct Callees {
  uint32_t display_result = 0, open_result = kFile, setup_result = 0;
  uint32_t refuse_colour_request = 0;  // 1 or 2: that request gets 0
  uint32_t position = 0;
  std::function<void()> turn;
  std::vector<uint32_t> seeks;  // the offsets sought
  std::vector<int32_t> masks;   // the signal mask's levels asked for
  std::vector<uint32_t> sleeps;  // the sleeps' ticks, 0 until a signal
  std::vector<std::pair<uint32_t, uint32_t>> fct_writes;  // (table, instruction)

  static inline Callees* current = nullptr;
  Callees() {
    kit::stand_in(bumper_display_setup_start).args(3).answers([this](const kit::Call&) { return display_result; });
    kit::stand_in(bumper_colour_alloc_start).answers([this](const kit::Call& c) {
      return uint32_t(c.number) == refuse_colour_request ? 0u : 0x0C0000u + 0x10000u * uint32_t(c.number);
    });
    kit::stand_in(bumper_os9_open_start).answers([this](const kit::Call&) { return open_result; });
    // These two need D1 as the call has it, which a kit stand-in has marked by its answer.
    current = this;
    register_entry(bumper_os9_seek_start, [](uint32_t) -> uint32_t {
      current->seeks.push_back(cpu.d[1]);
      cpu.d[0] = 0;
      return pop_long();
    });
    register_entry(bumper_dc_write_fct_instr_start, [](uint32_t) -> uint32_t {
      current->fct_writes.push_back({cpu.d[1], read32(cpu.a[7] + 8)});
      cpu.d[0] = 0;
      return pop_long();
    });
    kit::stand_in(bumper_play_setup_start).args(3).answers([this](const kit::Call&) {
      bumper_pcb.set(kBlock);
      return setup_result;
    });
    kit::stand_in(bumper_os9_sleep_start).answers([this](const kit::Call&) {
      sleeps.push_back(cpu.d[0]);
      if (turn) turn();
      return 0u;
    });
    kit::stand_in(bumper_cdfm_position_start).answers([this](const kit::Call&) { return position; });
    kit::stand_in(bumper_sleep_seconds_start).answers([](const kit::Call&) {
      bumper_play_ended.set(1);
      return 0u;
    });
    kit::stand_in(bumper_dc_write_lct_instr_start).args(3);
    kit::stand_in(bumper_free_buffers_start).args(3);
    kit::stand_in(bumper_os9_sigmask_start).answers([this](const kit::Call&) {
      masks.push_back(int32_t(cpu.d[0]));
      return 0u;
    });
    kit::stand_in_all({bumper_os9_intercept_start, bumper_cdfm_play_start,
                       bumper_pt_signal_start, bumper_fct_update_start, bumper_cdfm_abort_start,
                       bumper_os9_close_start});
  }
};

uint32_t play(const Args& a) {
  cpu.d[0] = kPath;
  cpu.d[1] = kFctA;
  return kit::call(bumper_play_start,
                   {kFctB, kLctA, kLctB, a.lines, a.lower, a.pcb, a.tail, a.first, a.second});
}

TEST_F(LogoPlay, Results) {
  struct Case {
    const char* what;
    std::function<void(Args&, Callees&)> given;
    uint32_t result;
    std::function<void(const Callees&)> check;
  } cases[] = {
      {"479 lines: nothing written", [](Args& a, Callees&) { a.lines = 479; }, 2456,
       [](const Callees&) { EXPECT_TRUE(kit::calls().empty()); }},
      {"the display set-up fails", [](Args&, Callees& c) { c.display_result = 0xFFFFFFFF; }, 2457,
       [](const Callees&) { EXPECT_EQ(kit::call_count(bumper_os9_intercept_start), 0); }},
      {"the second pool refused: both asked for, the first kept",
       [](Args&, Callees& c) { c.refuse_colour_request = 2; }, 2452,
       [](const Callees&) {
         EXPECT_EQ(kit::call_count(bumper_colour_alloc_start), 2);
         EXPECT_EQ(kit::call_count(bumper_free_buffers_start), 0);
         EXPECT_EQ(kit::call_count(bumper_os9_open_start), 0);
       }},
      {"the first pool refused: the second asked for all the same",
       [](Args&, Callees& c) { c.refuse_colour_request = 1; }, 2452,
       [](const Callees&) { EXPECT_EQ(kit::call_count(bumper_colour_alloc_start), 2); }},
      {"pools given: none asked for", [](Args& a, Callees& c) {
         a.first = kPool1, a.second = kPool2;
         c.turn = [] { bumper_done.set(1); };
       }, 0,
       [](const Callees&) {
         EXPECT_EQ(kit::call_count(bumper_colour_alloc_start), 0);
         const auto setup = kit::calls_to(bumper_play_setup_start);
         ASSERT_EQ(setup.size(), 1u);
         EXPECT_EQ(setup[0].args, (std::vector<uint32_t>{kPool1, kPool2, 1}));
       }},
      {"no file", [](Args&, Callees& c) { c.open_result = 0xFFFFFFFF; }, 2453, {}},
      {"the play set-up fails", [](Args&, Callees& c) { c.setup_result = 0xFFFFFFFF; }, 2457,
       [](const Callees&) { EXPECT_EQ(kit::call_count(bumper_cdfm_play_start), 0); }},
      {"an error at the end", [](Args&, Callees& c) {
         c.turn = [] {
           Record{kBlock}.set(pcb::status, 0x8100);
           bumper_play_ended.set(1);
           bumper_done.set(1);
         };
       }, 2448, {}},
      {"finished: bit 8 is no error", [](Args&, Callees& c) {
         c.turn = [] {
           Record{kBlock}.set(pcb::status, 0x0100);
           bumper_done.set(1);
         };
       }, 0,
       [](const Callees&) { EXPECT_EQ(kit::call_count(bumper_cdfm_abort_start), 0); }},
      {"a button: the play stopped", [](Args&, Callees& c) {
         c.turn = [] {
           bumper_button_pressed.set(1);
           bumper_done.set(1);
         };
       }, 2458,
       [](const Callees&) {
         EXPECT_EQ(kit::call_count(bumper_cdfm_abort_start), 1);
         EXPECT_EQ(kit::call_count(bumper_fct_update_start), 1);
         EXPECT_EQ(kit::call_count(bumper_cdfm_play_start), 1);  // no tail
       }},
      {"frames: until a signal before a button, 4 ticks after one", [](Args&, Callees& c) {
         c.turn = [&c] {
           if (c.sleeps.size() == 2) bumper_button_pressed.set(1);
           if (c.sleeps.size() == 4) bumper_done.set(1);
         };
       }, 2458,
       [](const Callees& c) {
         EXPECT_EQ(c.sleeps, (std::vector<uint32_t>{0, 0, 4, 4}));
         EXPECT_EQ(bumper_play_state.get(), 2u);
       }},
      {"a button after the play ended: no abort", [](Args&, Callees& c) {
         c.turn = [] {
           bumper_button_pressed.set(1);
           bumper_play_ended.set(1);
           bumper_done.set(1);
         };
       }, 2458,
       [](const Callees&) { EXPECT_EQ(kit::call_count(bumper_cdfm_abort_start), 0); }},
      {"the tail from sector 100, the play at sector 40", [](Args& a, Callees& c) {
         a.tail = 100;
         c.position = 40 * 2048 + 100;
         Record{kBlock}.set(pcb::record_count, 3);
         Record{kBlock}.set(pcb::channel_mask, 0x00018001);
         Record{kBlock}.set(pcb::audio_channel_mask, 0x8000);
         c.turn = [] {
           bumper_button_pressed.set(1);
           bumper_done.set(1);
         };
       }, 2458,
       [](const Callees& c) {
         EXPECT_EQ(c.seeks, (std::vector<uint32_t>{0, 204800}));
         EXPECT_EQ(kit::call_count(bumper_cdfm_play_start), 2);
         EXPECT_EQ(kit::call_count(bumper_sleep_seconds_start), 1);
         const Record block{kBlock};
         EXPECT_EQ(block.get(pcb::signal), 300u);
         EXPECT_EQ(block.get(pcb::record_count), 2u);
         EXPECT_EQ(block.get(pcb::channel_mask), 0x00000001u);
         EXPECT_EQ(block.get(pcb::audio_channel_mask), 0u);
         // The mask goes up before the test and down once the wait ends.
         // setup, main play, state 2; then up before each of the two tests, and down.
         EXPECT_EQ(c.masks, (std::vector<int32_t>{1, 1, 1, 1, -1}));
       }},
      {"the tail already passed: no seek", [](Args& a, Callees& c) {
         a.tail = 100;
         c.position = 150 * 2048;
         c.turn = [] {
           bumper_button_pressed.set(1);
           bumper_done.set(1);
         };
       }, 2458,
       [](const Callees& c) { EXPECT_EQ(c.seeks, std::vector<uint32_t>{0}); }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    fresh();
    use_data_area();
    Args a;
    Callees c;
    k.given(a, c);
    EXPECT_EQ(play(a), k.result);
    if (k.check) k.check(c);
  }
}

// The start's writes and the four fillers at the end, with the pictures 40 lines lower.
TEST_F(LogoPlay, StartAndTidyUp) {
  for (uint32_t lower : {0u, 1u}) {
    SCOPED_TRACE(lower);
    fresh();
    use_data_area();
    Callees c;
    c.turn = [] { bumper_done.set(1); };
    Args a;
    a.lower = lower;
    EXPECT_EQ(play(a), 0u);
    const uint32_t top = lower ? 40 : 0;
    EXPECT_EQ(bumper_top_line.get(), top);
    EXPECT_EQ(bumper_video_path.get(), kPath);
    const uint32_t ids = bumper_display_ids.get();
    for (uint32_t i = 0; i < 4; ++i) EXPECT_EQ(read32(ids + 4 * i), i + 1);
    const auto setup = kit::calls_to(bumper_display_setup_start);
    ASSERT_EQ(setup.size(), 1u);
    EXPECT_EQ(setup[0].args, (std::vector<uint32_t>{480, lower, top}));
    EXPECT_EQ(bumper_play_state.get(), 2u);
    const auto fillers = kit::calls_to(bumper_dc_write_lct_instr_start);
    ASSERT_EQ(fillers.size(), 4u);
    const std::vector<uint32_t> want[4] = {{top, 0, 0x10000000}, {top, 0, 0x10000000}, {top, 1, 0x10000000},
                                           {478, 1, 0x10000000}};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(fillers[i].args, want[i]) << i;
    const auto freed = kit::calls_to(bumper_free_buffers_start);
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_EQ(freed[0].args, (std::vector<uint32_t>{0, 0x0D0000, 0x0E0000}));  // given second, then both in use
    EXPECT_EQ(kit::call_count(bumper_os9_close_start), 1);
  }
}

// The states: 2 until the last-but-one frame, the cross-fade in 64 steps, then (state 4) no
// sleep until the end of play moves it to 5, and the fade-out by 2.
TEST_F(LogoPlay, StatesAndFades) {
  use_data_area();
  Callees c;
  bumper_frame_total.set(5);
  int turns = 0;
  c.turn = [&turns] {
    ++turns;
    if (bumper_play_state.get() == 2) bumper_frames_shown.set(bumper_frames_shown.get() + 1);
  };
  bumper_picture_ready.set(1);
  // State 4 spins without sleeping: the end of play comes as an event.
  kit::stand_in(bumper_fct_update_start);
  kit::at_time(kit::seconds(1)).set(bumper_play_state, 5);
  EXPECT_EQ(play(Args{}), 0u);
  std::vector<uint32_t> b, a;
  for (const auto& [table, instruction] : c.fct_writes) (table == kFctB ? b : a).push_back(instruction);
  ASSERT_EQ(a.size(), 64u);
  ASSERT_EQ(b.size(), 64u + 32 + 1);
  for (uint32_t i = 0; i < 64; ++i) {
    EXPECT_EQ(b[i], 0xDC000000 | i);
    EXPECT_EQ(a[i], 0xDB000000 | (63 - i));
  }
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(b[64 + i], 0xDC000000 | (63 - 2 * i));
  EXPECT_EQ(b.back(), 0xDC000000u);
  EXPECT_EQ(turns, 4 + 64 + 32);
  EXPECT_EQ(bumper_done.get(), 1u);
}

}  // namespace

namespace {
using namespace introtest;
using LogoPlayEdges = IntroTest;

// Two frames between two tests of state 2 carry the count past the last-but-one frame unseen:
// no cross-fade, and the fade-out starts from level 0 (one write of 0, then the last).
TEST_F(LogoPlayEdges, TwoFramesBetweenTwoTestsSkipTheCrossFade) {
  use_data_area();
  Callees c;
  bumper_frame_total.set(6);
  bumper_picture_ready.set(1);
  c.turn = [] {
    if (bumper_play_state.get() != 2) return;
    bumper_frames_shown.set(bumper_frames_shown.get() + 2);
    if (bumper_frames_shown.get() >= 8) bumper_play_state.set(5);  // the play ends
  };
  EXPECT_EQ(play(Args{}), 0u);
  EXPECT_EQ(c.fct_writes, (std::vector<std::pair<uint32_t, uint32_t>>{{kFctB, 0xDC000000}, {kFctB, 0xDC000000}}));
  EXPECT_EQ(bumper_done.get(), 1u);
}

}  // namespace
