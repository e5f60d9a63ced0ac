// The animation series, the ending and quitting, with stand-ins for every callee.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {

// The two path numbers differ, so a routine that passes the wrong path to a callee fails its
// check.
constexpr uint32_t kVideoPath = 7;
constexpr uint32_t kMusicPath = 5;

// Reduces the call log to entry addresses in call order, so one comparison covers which callees
// ran, how often and in what sequence.
std::vector<uint32_t> entries_of(const std::vector<kit::Call>& log) {
  std::vector<uint32_t> v;
  for (const kit::Call& c : log) v.push_back(c.entry);
  return v;
}
std::vector<uint32_t> scenes_played() {
  std::vector<uint32_t> v;
  for (const kit::Call& c : kit::calls_to(play_animation_start)) v.push_back(c.args[0]);
  return v;
}

// SetUp() fills in the globals and replaces the fade; script() replaces the other two callees and
// has to run before the series is called.
class Series : public kit::Test {
 protected:
  void SetUp() override {
    kit::Test::SetUp();
    video_path.set(kVideoPath);
    // A list with scene numbers that need their sign.
    for (uint32_t i = 0; i < 22; ++i) animation_list.at(i).set(i == 3 ? 0xFD : 10 + i);
    kit::stand_in(fade_out_plane_B_start);
  }
  // play_animation answers `skipped` for scene call `skip_at` (1-based; 0 = never); the pointer
  // shows `buttons` after scene call `held_at`.
  void script(int skip_at, int held_at, uint32_t buttons) {
    // A nonzero answer means the scene was skipped and ends the series. Calls count from 1, so a
    // skip_at of 0 matches none.
    kit::stand_in(play_animation_start).args(1).answers([skip_at](const kit::Call& c) {
      return c.number == skip_at ? 1u : 0u;
    });
    kit::stand_in(pt_status_start).args(4).answers([held_at, buttons](const kit::Call& c) {
      EXPECT_EQ(c.args[0], kVideoPath);
      // 0xFFFFFFFC has just its two lowest bits clear, so masking it with 3 gives no button
      // although the long is far from zero.
      write32(c.args[1], c.number == held_at ? buttons : 0xFFFFFFFCu);  // other bits mean nothing
      write32(c.args[2], 100);
      write32(c.args[3], 50);
      return 0u;
    });
  }
};

// The counter runs from 1 to 48 and scene counter + 1 is played, which makes 48 scenes, each
// followed by one look at the pointer.
TEST_F(Series, PlayAllAnimationsPlaysScenesTwoToFortyNine) {
  script(0, 0, 0);
  kit::call(play_all_animations_start);
  std::vector<uint32_t> expected;
  for (uint32_t n = 2; n <= 49; ++n) expected.push_back(n);
  EXPECT_EQ(scenes_played(), expected);
  EXPECT_EQ(kit::call_count(pt_status_start), 48);
  EXPECT_EQ(kit::calls().back().entry, fade_out_plane_B_start);
  EXPECT_EQ(kit::call_count(fade_out_plane_B_start), 1);
}

TEST_F(Series, PlayAnimationsPlaysTheListSignExtended) {
  script(0, 0, 0);
  kit::call(play_animations_start);
  std::vector<uint32_t> expected;
  // The entries are signed bytes: 0xFD has to reach play_animation as -3, that is 0xFFFFFFFD, and
  // not as 253.
  for (uint32_t i = 0; i < 22; ++i) expected.push_back(i == 3 ? 0xFFFFFFFDu : 10 + i);
  EXPECT_EQ(scenes_played(), expected);
  EXPECT_EQ(kit::calls().back().entry, fade_out_plane_B_start);
}

// A skipped scene ends the series before the pointer is read, so it has one poll fewer than
// scenes: 6 and 5. A held button is seen only after its scene, so both counts agree. In the case
// of scene 22 the button and the end of the list coincide, and the fade must still come just once.
TEST_F(Series, AButtonStopsTheSeries) {
  struct Case {
    const char* what;
    uint32_t routine;
    int skip_at, held_at;
    uint32_t buttons;
    int scenes, polls;
  };
  const Case cases[] = {
      {"button 1 held after scene 4", play_animations_start, 0, 4, 1, 4, 4},
      {"button 2 held after scene 1", play_animations_start, 0, 1, 2, 1, 1},
      {"both held after the last scene", play_animations_start, 0, 22, 3, 22, 22},
      {"scene 6 skipped", play_animations_start, 6, 0, 0, 6, 5},
      {"all: scene 1 skipped", play_all_animations_start, 1, 0, 0, 1, 0},
      {"all: button held after scene 10", play_all_animations_start, 0, 10, 1, 10, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();  // a fresh machine for each case
    script(c.skip_at, c.held_at, c.buttons);
    kit::call(c.routine);
    EXPECT_EQ(kit::call_count(play_animation_start), c.scenes);
    EXPECT_EQ(kit::call_count(pt_status_start), c.polls);
    EXPECT_EQ(kit::calls().back().entry, fade_out_plane_B_start);
    EXPECT_EQ(kit::call_count(fade_out_plane_B_start), 1);
  }
}

TEST_F(Series, TheSeriesAreTheSameWithYields) {
  kit::replay([] {
    for (uint32_t i = 0; i < 22; ++i) animation_list.at(i).set(30 + i);
    kit::stand_in(play_animation_start).args(1).yield_once();
    kit::stand_in(pt_status_start).args(4).answers([](const kit::Call& c) {
      // The list series polls at most 22 times, so poll 30 can only fall in the second series,
      // which then ends early by a button.
      write32(c.args[1], c.number == 30 ? 1 : 0);
      return 0u;
    });
    kit::stand_in(fade_out_plane_B_start);
    kit::call(play_animations_start);
    kit::call(play_all_animations_start);
  });
}

// ---- quitting and the ending ---------------------------------------------------------------

using Quit = kit::Test;

TEST_F(Quit, QuitGameStopsEverythingAndExitsWithItsStatus) {
  struct Case {
    uint32_t play_mode, status;
    bool fades;
  };
  // Only play mode 3 fades plane A first; the rest of the sequence is the same for all three
  // cases. The status of 5 shows that the argument is handed on to the exit.
  const Case cases[] = {{3, 0, true}, {0, 0, false}, {2, 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play_mode);
    kit::reset();
    video_path.set(kVideoPath);
    play_mode.set(c.play_mode);
    kit::stand_in_all({fade_out_plane_A_start, abort_rtrs_start});
    // Each wait lasts until a line event. The first may come at once, but from the first to the
    // third two whole fields pass, hence the lower bound of two periods below.
    kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
    kit::stand_in(gc_hide_start).args(1);
    kit::stand_in(os9_exit_start).args(1).never_returns();
    const kit::Outcome end = kit::run(quit_game_start, {c.status});
    ASSERT_TRUE(end.ended);
    EXPECT_EQ(end.ended_in, os9_exit_start);
    EXPECT_EQ(end.end_args, std::vector<uint32_t>{c.status});
    std::vector<uint32_t> expected;
    if (c.fades) expected.push_back(fade_out_plane_A_start);
    for (uint32_t e : {abort_rtrs_start, wait_for_line_event_start, wait_for_line_event_start,
                       wait_for_line_event_start, gc_hide_start, os9_exit_start})
      expected.push_back(e);
    EXPECT_EQ(entries_of(kit::calls()), expected);
    EXPECT_EQ(kit::calls_to(gc_hide_start)[0].args[0], kVideoPath);
    // Three line events: three fields passed before the cursor went off.
    EXPECT_GE(kit::calls_to(gc_hide_start)[0].time - kit::calls_to(abort_rtrs_start)[0].time,
              2 * kFieldPeriod);
  }
}

TEST_F(Quit, WinGamePlaysTheEndingAndStartsANewGame) {
  // Each global starts at a value other than its final one, so the checks at the end prove that
  // win_game wrote it.
  music_path.set(kMusicPath);
  current_anim.set(12);
  mmenu_request.set(1);
  open_doors_flag.set(1);
  selected_item.set(4);
  kit::stand_in(cdfm_abort_start).args(1);
  kit::stand_in(play_background_animation_start).args(1).answers([](const kit::Call&) {
    // Checked inside the callee because the final value alone would not show that it was set
    // before the ending began.
    EXPECT_EQ(current_anim.get(), -1) << "no animation is pending while the ending plays";
    return 0u;
  });
  kit::stand_in(initial_item_quantity_start);
  kit::stand_in(initial_areas_start);
  kit::stand_in(set_life_hearts_start).answers([](const kit::Call&) {
    // The item must already be cleared to 99 when the hearts are set, so moving that write after
    // the call would fail here.
    EXPECT_EQ(selected_item.get(), 99u);
    return 0u;
  });
  kit::call(win_game_start);
  // The music is stopped before the ending plays, and the items, areas and hearts are reset only
  // after it.
  EXPECT_EQ(entries_of(kit::calls()),
            (std::vector<uint32_t>{cdfm_abort_start, play_background_animation_start,
                                   initial_item_quantity_start, initial_areas_start, set_life_hearts_start}));
  EXPECT_EQ(kit::calls_to(cdfm_abort_start)[0].args[0], kMusicPath);
  EXPECT_EQ(kit::calls_to(play_background_animation_start)[0].args[0], 1u);
  EXPECT_EQ(current_anim.get(), -1);
  EXPECT_EQ(mmenu_request.get(), 0u);
  EXPECT_EQ(open_doors_flag.get(), 0u);
  EXPECT_EQ(selected_item.get(), 99u);
}

}  // namespace
