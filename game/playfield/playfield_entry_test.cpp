/*
 * Enters the playfield through playfield or demo_playfield and checks the set-up before the loop
 * and what is done after it. The loop itself, drop_sprite, runs on stood-in callees, so a test
 * arranges a way for the play to end early, often the exit under the hero, and then reads the
 * recorded calls and the globals. world has to come before these arrangements, since they change
 * what it prepares.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/playfield/playfield_loop_fixture.h"
#include "game/testkit/kit.h"

namespace {
using PlayfieldEntryTest = kit::Test;
using Longs = std::vector<uint32_t>;
using Names = std::vector<std::string>;

constexpr uint32_t kPlace = 6, kMusic = 9, kStartX = 30, kStartY = 40;
constexpr uint32_t kMaxX = 384, kMaxY = 200;  // a playfield two screens wide

// init_playfield_size stood in: the playfield's far edges.
void playfield_two_screens_wide() {
  kit::stand_in(init_playfield_size_start).args(1).answers([](const kit::Call&) {
    pf_max_x_offset.set(kMaxX);
    pf_max_y_offset.set(kMaxY);
    return 0u;
  });
}
void world() {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  playfield_two_screens_wide();
}
// The hero stands on exit 79: the play ends with 1 in its first frame.
void leave_at_first_frame() { Record{motion_records.at(0).get()}.set(motion_record::block_12, 79); }

// Ten longs in the order of the routine's arguments. 0xDEAD fills the reserved fourth one, which
// demo_playfield does not hand to the loop. The views are signed and go in as their 32-bit
// patterns.
uint32_t enter(uint32_t entry, int32_t view_x, int32_t view_y, uint32_t resumed = 0, uint32_t last = 0) {
  return kit::call(entry, {kPlace, kMusic, 1, 0xDEAD, kStartX, kStartY, uint32_t(view_x), uint32_t(view_y), resumed, last});
}

TEST_F(PlayfieldEntryTest, TheStartViewIsHeldInsideTheFarEdgesOnly) {
  struct Case {
    int32_t view_x, view_y;
    int32_t x_offset, y_offset, scroll_x, scroll_y;
  };
  // Views are multiplied by four, held to 384 and 200, then divided again: 500 gives 2000, is held
  // to 384 and scrolls to 96. An unsigned compare would take -12 for a huge offset and hold it to
  // the far edge.
  const Case cases[] = {
      {500, 10, 384, 40, 96, 10},   // past the right edge
      {20, 90, 80, 200, 20, 50},    // past the bottom
      {96, 50, 384, 200, 96, 50},   // exactly at both edges
      {-3, -1, -12, -4, -3, -1},    // no lower bound; the division is signed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view_x);
    kit::reset();
    world();
    // Leaving in the first frame keeps the loop from scrolling, so the globals read below are
    // still those of the set-up.
    leave_at_first_frame();
    EXPECT_EQ(enter(demo_playfield_start, c.view_x, c.view_y), 1u);
    EXPECT_EQ(int32_t(pf_x_offset.get()), c.x_offset);
    EXPECT_EQ(int32_t(pf_y_offset.get()), c.y_offset);
    EXPECT_EQ(int32_t(scroll_x.get()), c.scroll_x);
    EXPECT_EQ(int32_t(scroll_y.get()), c.scroll_y);
  }
}

TEST_F(PlayfieldEntryTest, PlaneAIsClearedAndThePlayfieldSetUpBeforeTheLoop) {
  world();
  leave_at_first_frame();
  for (uint32_t i = 0; i < 32; ++i) write8(plane_a_buffer0.get() + i, 0xEE);
  write8(plane_a_buffer0.get() + 32, 0xEE);  // the clears themselves are stood in
  // gc_hide is the first callee of the loop, so the copy taken at its call catches pf_lct_select
  // at 0; on the way out demo_playfield sets it to 1.
  kit::stand_in(gc_hide_start).args(1).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{pf_lct_select.address(), 4}};
  });
  EXPECT_EQ(enter(playfield_start, 0, 0), 1u);
  const Names names = play_fixture::call_names();
  EXPECT_EQ(Names(names.begin(), names.begin() + 7),
            (Names{"clear_area_experiences", "clear_wide_buffer", "clear_wide_buffer", "init_playfield_size",
                   "init_playfield", "plane_A_over_B", "gc_hide"}));
  const auto clears = kit::calls_to(clear_wide_buffer_start);
  EXPECT_EQ(clears[0].args[0], plane_a_buffer0.get() + 32);
  EXPECT_EQ(clears[1].args[0], plane_a_buffer1.get());
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(read8(plane_a_buffer0.get() + i), 0u) << i;
  EXPECT_EQ(read8(plane_a_buffer0.get() + 32), 0xEEu) << "the pages are clear_wide_buffer's";
  EXPECT_EQ(kit::calls_to(init_playfield_size_start)[0].args[0], kPlace);
  EXPECT_EQ(place_number.get(), kPlace);
  EXPECT_EQ(draw_buffer.get(), plane_b_buffer.get());
  EXPECT_EQ(kit::calls_to(gc_hide_start)[0].copies[0].longword(0), 0u) << "pf_lct_select while the loop runs";
  EXPECT_EQ(pf_lct_select.get(), 1u);
}

TEST_F(PlayfieldEntryTest, TheLoopGetsItsArgumentsTheLastTwoAsBytes) {
  world();
  leave_at_first_frame();
  Longs loop_args;
  kit::stand_in(gc_hide_start).args(1).answers([&loop_args](const kit::Call&) {
    for (uint32_t i = 0; i < 6; ++i) loop_args.push_back(read32(cpu.a[6] + 8 + 4 * i));  // drop_sprite's frame
    return 0u;
  });
  // Only the low bytes arrive: 0x100 comes down to 0 and 0x1FF to 0xFF.
  EXPECT_EQ(enter(playfield_start, 0, 0, 0x100, 0x1FF), 1u);
  EXPECT_EQ(loop_args, (Longs{kMusic, 1, kStartX, kStartY, 0, 0xFF}));
  EXPECT_EQ(kit::call_count(start_boss_first_anim_start), 1) << "resumed's low byte is 0: a new play";
  EXPECT_EQ(kit::calls_to(init_tovi_start)[0].args, (Longs{kStartX, kStartY}));
  EXPECT_EQ(kit::calls_to(start_music_start)[0].args[0], kMusic);
  EXPECT_EQ(kit::call_count(init_enemies_start), 1);
}

TEST_F(PlayfieldEntryTest, TheMusicStopsAfterEveryPlayButAWonGame) {
  struct Case {
    const char* what;
    uint32_t resumed;
    std::function<void()> arrange;
    uint32_t result;
  };
  const Case cases[] = {
      {"an exit", 0, leave_at_first_frame, 1},
      {"a death", 0, [] { kit::at_call(check_screen_edges_start, 1).set(hero_killed, 1); }, 22},
      {"a continue", 0,
       [] {
         kit::stand_in(init_death_start).returns(23);
         kit::at_call(check_screen_edges_start, 1).set(hero_killed, 1);
       },
       23},
      {"a stop", 0, [] { kit::at_call(check_screen_edges_start, 1).set(playfield_stop_flag, 1); }, 0xFFFFFFFF},
      {"the game won", 1, [] { current_anim.set(55); }, 0xFFFFFFFE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world();
    c.arrange();
    EXPECT_EQ(enter(playfield_start, 0, 0, c.resumed), c.result);
    const bool won = c.result == 0xFFFFFFFE;
    // A won game's one stop is the loop's own, before the ending; the entry adds none.
    EXPECT_EQ(kit::call_count(stop_music_start), 1);
    EXPECT_EQ(play_fixture::call_names().back(), won ? "win_game" : "stop_music");
    EXPECT_EQ(pf_lct_select.get(), 1u);
  }
}

}  // namespace
