#include <gtest/gtest.h>

#include "game/testkit/kit.h"

DECLARE_ROUTINE(loop_caller, 0xF1400);

// Calls the interpreted counted loop and keeps what it returned.
ROUTINE(loop_caller, 0xF1400, 0xF1420) {
  BEGIN(loop_caller)
    COUNT(2);
    push_long(entry_arg(0));
    CALL_ADDR(kit::kImageCountedLoop, 0xF1408)
    COUNT(3);
    // Drops the argument pushed before the call; left there, RTS would take it for the return
    // address.
    cpu.a[7] += 4;
    // Kept in emulated memory, where the test can see that the part after the call ran.
    clut_block_a.at(0).set(cpu.d[0]);
    RTS();
  END
}
// 0xF1408 is the return point of the call, so it must be registered for the routine to resume
// there.
REGISTER_ROUTINE(loop_caller, 0xF1408);

namespace {

using PointerTest = kit::Test;
using ImageTest = kit::Test;

struct Read {
  uint32_t result, buttons, x, y;
};
Read read_pointer() {
  const uint32_t at = data_record_area.get();
  // Fills the three results with a pattern first, so a call that writes nothing shows as
  // 0xAAAAAAAA, as the step at field 3 expects.
  for (uint32_t i = 0; i < 3; ++i) write32(at + 4 * i, 0xAAAAAAAA);
  const uint32_t r = kit::call(pt_status_start, {kit::kVideoPath, at, at + 4, at + 8});
  return {r, read32(at), read32(at + 4), read32(at + 8)};
}
void to_field(int64_t n) { kit::idle_until([n] { return kit::fields() >= n; }); }

TEST_F(PointerTest, TheScriptReadsBackFieldByFieldAndSetPositionMovesIt) {
  kit::field_clock(false);
  // Each entry is a field and then x, y and buttons. Buttons 3 read back as 0x8003, and y of -5 as
  // 0xFFFFFFFB.
  kit::pointer_script({{0, {100, 50, 0}}, {2, {700, -5, 3}}, {3, kit::pointer_failure()}, {4, {10, 20, 1}}, {6, {1, 2, 0}}});
  struct Step {
    int64_t field;
    Read want;
  } steps[] = {
      {0, {0, 0x8000, 100, 50}},
      {1, {0, 0x8000, 100, 50}},  // the step holds until the next
      {2, {0, 0x8003, 700, 0xFFFFFFFB}},
      {3, {0xFFFFFFFF, 0xAAAAAAAA, 0xAAAAAAAA, 0xAAAAAAAA}},  // a failure writes nothing
      {4, {0, 0x8001, 10, 20}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.field);
    to_field(s.field);
    const Read r = read_pointer();
    EXPECT_EQ(r.result, s.want.result);
    EXPECT_EQ(r.buttons, s.want.buttons);
    EXPECT_EQ(r.x, s.want.x);
    EXPECT_EQ(r.y, s.want.y);
  }
  EXPECT_EQ(kit::call(pt_set_position_start, {kit::kVideoPath, 384, 240}), 0u);
  // No script entry falls on field 5, so the set position holds while the buttons of field 4 stay
  // down.
  to_field(5);
  EXPECT_EQ(read_pointer().x, 384u) << "moved until the script moves it again";
  EXPECT_EQ(read_pointer().buttons, 0x8001u);
  to_field(6);
  EXPECT_EQ(read_pointer().x, 1u);
  EXPECT_EQ(kit::call_count(pt_set_position_start), 1);
  EXPECT_EQ(kit::calls_to(pt_set_position_start)[0].args[1], 384u);
  // Events move it and press its buttons too.
  kit::at_time(timebase.counter + 1000).pointer(-3, 9).buttons(2);
  // Waits past the event 1000 units ahead; its x of -3 reads as 0xFFFFFFFD.
  kit::idle(2000);
  EXPECT_EQ(read_pointer().buttons, 0x8002u);
  EXPECT_EQ(read_pointer().x, 0xFFFFFFFDu);
}

TEST_F(ImageTest, AnInterpretedRoutineReceivesItsFourLongsAndWritesItsPage) {
  const uint32_t page = data_record_area.get();
  kit::call(kit::kImagePageWriter, {page, 0x41, 0x22, 0x33});
  EXPECT_EQ(read8(page), 0x41u);
  EXPECT_EQ(kit::image_results(), (std::array<uint32_t, 4>{page, 0x41, 0x22, 0x33}));
  // The 9 put in D0 beforehand must come back as the result, so this routine has to leave D0
  // alone.
  cpu.d[0] = 9;
  EXPECT_EQ(kit::call(kit::kImageRts), 9u);
}

TEST_F(ImageTest, TheCountedLoopYieldsInsideAndItsCallerCompletesAfter) {
  struct Case {
    kit::Mode mode;
    uint32_t passes;
    int at_least;
  } cases[] = {
      {kit::Mode::yields, 50, 49},          // every back-edge
      {kit::Mode::straight, 100000, 5},     // 300,000 units: the deadlines of sectors and fields
  };
  for (const Case& c : cases) {
    // A fresh machine for each mode, so that yields of the first case cannot satisfy the second.
    kit::reset();
    kit::set_mode(c.mode);
    kit::call(loop_caller_start, {c.passes});
    EXPECT_EQ(clut_block_a.at(0).get(), c.passes);
    // With a yield at every back-edge, 50 passes give at least 49, since the last pass need not
    // branch back.
    EXPECT_GE(kit::yield_count(kit::kImageCountedLoopHead), c.at_least);
  }
}

}  // namespace

namespace {

// An image assembled at build time (tools/fixtures/images/call_back.s) calls back into a
// stand-in, straight and with yields alike.
TEST_F(ImageTest, AnAssembledImageCallsBackIntoTranslatedCode) {
  const auto scenario = [] {
    ASSERT_EQ(kit::place_image_file(kit::kImageSpace, VSK_BINARY_DIR "/fixtures/call_back.img"), kit::kImageSpace);
    kit::stand_in(0x102524).args(1).answers([](const kit::Call& c) { return 2 * c.args[0]; });
    EXPECT_EQ(kit::call(kit::kImageSpace, {21}), 43u);
    EXPECT_EQ(kit::calls()[0].return_address, kit::kImageSpace + 10);
  };
  EXPECT_TRUE(kit::replay(scenario).same);
}

}  // namespace
