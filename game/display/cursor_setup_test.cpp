#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using CursorTest = kit::Test;
}  // namespace

TEST_F(CursorTest, EightCallsOnTheVideoPathInOrder) {
  struct Want {
    uint32_t entry;
    std::vector<uint32_t> args;
  };
  const uint32_t path = kit::kVideoPath;
  const std::vector<Want> want = {
      {gc_set_shape_start, {path, 0, 0, 16, 16, 0, cursor_shape.address()}},
      {gc_set_colour_start, {path, 0x80008080}},
      {gc_set_blink_start, {path, 0, 0}},
      {gc_set_position_start, {path, 0, 0}},
      {gc_set_origin_start, {path, 16}},
      {gc_hide_start, {path}},
      {pt_fn4_start, {path, 0, 0}},
      {pt_set_position_start, {path, 0, 0}},
  };
  for (const Want& w : want) kit::stand_in(w.entry).args(int(w.args.size())).returns(w.entry & 0xFF);
  const uint32_t d0 = kit::call(initialize_cursor_start);
  ASSERT_EQ(kit::calls().size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(kit::calls()[i].entry, want[i].entry) << i;
    EXPECT_EQ(kit::calls()[i].args, want[i].args) << kit::calls()[i].name;
  }
  EXPECT_EQ(d0, pt_set_position_start & 0xFF);  // the last call's result
}
