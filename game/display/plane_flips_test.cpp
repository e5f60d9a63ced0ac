#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/display/display_program.h"
#include "game/display/video_tables_test_util.h"
#include "game/testkit/kit.h"

namespace {

using namespace vtables;
using display_program::display_start;
using FlipTest = kit::Test;

// The real video path with plane A's and plane B's picture tables, the 4-line head and both
// FCTs, known to the game's globals.
void real_display() {
  kit::put_string(0x7F00, "/vid");
  video_path.set(kit::call(os9_open_start, {0x7F00, 3}));
  // A failed assertion returns from this helper, so no tables are created on a bad path.
  ASSERT_LT(video_path.get(), 32u);
  fct_a.set(kit::call(dc_create_fct_start, {video_path.get(), 0, 150, 0}));
  fct_b.set(kit::call(dc_create_fct_start, {video_path.get(), 1, 150, 0}));
  for (auto [lct, plane, lines] : {std::tuple{lct_a0, 0u, 480u}, {lct_a1, 0u, 480u}, {lct_b0, 1u, 480u},
                                   {lct_b1, 1u, 480u}, {lct_a_4, 0u, 4u}})
    lct.set(kit::call(dc_create_lct_start, {video_path.get(), plane, lines, 0}));
}

// Row 1 is the head's second line, whose instruction in column 7 picks the picture table.
uint32_t head_jump() { return cell(lct_a_4.get(), 1, 7); }

}  // namespace

TEST_F(FlipTest, TwoFlipsRestoreTheJumpAndTheSelector) {
  real_display();
  // From selector 0 a flip directs the jump to lct_a1 and returns 1, the new selector.
  EXPECT_EQ(kit::call(flip_A_start), 1u);
  EXPECT_EQ(head_jump(), jump(lct_a1.get(), 0));
  EXPECT_EQ(plane_a_selector.get(), 1u);
  EXPECT_EQ(kit::call(flip_A_start), 0u);
  EXPECT_EQ(head_jump(), jump(lct_a0.get(), 0));
  EXPECT_EQ(plane_a_selector.get(), 0u);
}

TEST_F(FlipTest, TheTwoFlipsShareTheJumpButNotTheSelector) {
  real_display();
  anim_a_selector.set(0);
  EXPECT_EQ(kit::call(flip_A_start), 1u);
  EXPECT_EQ(head_jump(), jump(lct_a1.get(), 0));
  // The animation's selector still names buffer 0 as shown: it directs the jump to the table
  // already shown.
  EXPECT_EQ(kit::call(animation_flip_A_start), 1u);
  EXPECT_EQ(head_jump(), jump(lct_a1.get(), 0));
  EXPECT_EQ(plane_a_selector.get(), 1u);
  EXPECT_EQ(anim_a_selector.get(), 1u);
  EXPECT_EQ(kit::call(animation_flip_A_start), 0u);
  EXPECT_EQ(head_jump(), jump(lct_a0.get(), 0));
  EXPECT_EQ(plane_a_selector.get(), 1u);
}

TEST_F(FlipTest, AFailedDisplayCallStillTogglesTheSelector) {
  for (uint32_t entry : {flip_A_start, animation_flip_A_start}) {
    SCOPED_TRACE(kit::routine_name(entry));
    kit::reset();
    kit::spy(dc_lct_to_lct_start).args(5);
    video_path.set(30);  // no path is open there
    plane_a_selector.set(0);
    anim_a_selector.set(0);
    EXPECT_EQ(kit::call(entry), 1u);
    // Shows that the display call did fail, so the toggle above didn't depend on a flip that
    // worked.
    EXPECT_EQ(kit::calls_to(dc_lct_to_lct_start).at(0).d0, 0xFFFFFFFFu);
    EXPECT_EQ((entry == flip_A_start ? plane_a_selector : anim_a_selector).get(), 1u);
  }
}

TEST_F(FlipTest, RunLengthCodingGivesOneStartPerTableAfterTheParameters) {
  struct Case {
    const char* what;
    uint32_t entry;
    // Views, not values: the loop resets and recreates the globals after the table of cases is
    // built, so they must be read then.
    GlobalView<4, false, kGameBase> fct, first, second, buffer_first, buffer_second;
  };
  const Case cases[] = {
      {"plane A", set_fctA_rl7_start, fct_a, lct_a0, lct_a1, plane_a_buffer0, plane_a_buffer1},
      {"plane B", set_fctB_rl7_start, fct_b, lct_b0, lct_b1, plane_b_buffer, plane_b_buffer1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    real_display();
    for (uint32_t lct : {c.first.get(), c.second.get()})
      for (int r = 0; r < 240; ++r) {
        // Marked cells: column 0 should be replaced, and column 1 should survive because the block
        // written is one column wide.
        set_cell(lct, r, 0, 0x15000000u + uint32_t(r));
        set_cell(lct, r, 1, 0x15100000u + uint32_t(r));
      }
    // The LCT rows are written only after the coding: the first block sees it in place.
    const uint32_t fct = c.fct.get();
    uint32_t coding_at_first_block = 0;
    kit::spy(dc_write_lct_block_start).args(7).copies([&](const kit::Call& call) {
      if (call.number == 1) coding_at_first_block = fct_entry(fct, 6);
      return std::vector<kit::Area>{};
    });
    kit::call(c.entry);
    EXPECT_EQ(fct_entry(fct, 6), 0x78000402u);
    EXPECT_EQ(coding_at_first_block, 0x78000402u);
    EXPECT_EQ(kit::call_count(dc_write_lct_block_start), 2);
    for (auto [lct, buffer] : {std::pair{c.first.get(), c.buffer_first.get()}, {c.second.get(), c.buffer_second.get()}})
      for (int r = 0; r < 240; ++r) {
        // Row 0 holds the buffer's start address and rows 1 to 239 the no-operation 0x10000000, so
        // the second table differs from the first in row 0 alone.
        EXPECT_EQ(cell(lct, r, 0), r == 0 ? display_start(buffer) : 0x10000000u) << "LCT " << lct << " row " << r;
        EXPECT_EQ(cell(lct, r, 1), 0x15100000u + uint32_t(r));
      }
  }
}

TEST_F(FlipTest, PlainCodingWritesTheParametersThenRebuildsPlaneAsRows) {
  real_display();
  uint32_t coding_at_rebuild = 0;
  kit::stand_in(reinit_lct_A_start).answers([&](const kit::Call&) {
    coding_at_rebuild = fct_entry(fct_a.get(), 6);
    return 0u;
  });
  kit::call(set_fctA_clut7_start);
  EXPECT_EQ(kit::call_count(reinit_lct_A_start), 1);
  EXPECT_EQ(coding_at_rebuild, 0x78000400u);
}

TEST_F(FlipTest, TheCodingLoopsResumeAtTheirHeads) {
  kit::replay([] {
    kit::record_display_calls();
    kit::call(set_fctA_rl7_start);
    kit::call(set_fctB_rl7_start);
  });
}
