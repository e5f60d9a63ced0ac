// Doors with the locked sign, and paying rubies with the rubies sign.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/panel_pixels_test_util.h"
#include "game/testkit/kit.h"

namespace {

using DoorsRubiesTest = kit::Test;
using Args = std::vector<uint32_t>;
using Names = std::vector<std::string>;

// check_for_key is stood in, so no real rule applies to this pair; it only has to arrive there
// unchanged and in this order.
constexpr uint32_t kBlock = 0x59, kPlace = 12;

// The signs take a page offset, but the drawing routines receive the address, which is the offset
// added to plane A's base.
uint32_t page(uint32_t offset) { return plane_a_memory.get() + offset; }

// Records the drawing calls without painting: four longs for a text, seven for a box.
void stand_in_drawing() {
  kit::stand_in(font_draw_start).args(4);
  kit::stand_in(draw_outlined_box_start).args(7);
}

// Lists the recorded calls in the order they were made, so a test can check the sequence across
// different routines.
Names call_names() {
  Names out;
  for (const kit::Call& c : kit::calls()) out.push_back(c.name);
  return out;
}

// Covers the three ways out of can_open_door: the switch, which skips the key question; a key,
// whose answer is passed on; and the refusal, which draws the sign, waits and swallows the press.
TEST_F(DoorsRubiesTest, ADoorOpensByTheSwitchOrTheKeyElseTheLockedSignCostsAPress) {
  struct Case {
    const char* what;
    uint32_t all_open;
    uint32_t key;  // check_for_key's D0
    uint32_t selector;
    uint32_t result;
    bool key_asked;
    bool sign;
    uint32_t sign_offset;
  };
  // The result is the low byte of the key's answer, not a plain 1: 0xFFFFFF85 gives 0x85, and
  // 0x12345600 counts as no key. The sign's offset is selector * 99840 + 32, so 32 for page 0 and
  // 99872 for page 1.
  const Case cases[] = {
      {"every door open", 1, 0, 0, 1, false, false, 0},
      {"every door open, any non-zero value", 0x80000000, 0, 1, 1, false, false, 0},
      {"a key", 0, 0x85, 0, 0x85, true, false, 0},
      {"a key byte among other bits", 0, 0xFFFFFF85, 1, 0x85, true, false, 0},
      {"other bits but no key byte", 0, 0x12345600, 1, 0, true, true, 99872},
      {"no key, first page on show", 0, 0, 0, 0, true, true, 32},
      {"no key, second page on show", 0, 0, 1, 0, true, true, 99872},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_drawing();
    kit::stand_in(check_for_key_start).args(2).returns(c.key);
    kit::stand_in(wait_for_button_press_music_start);
    kit::put_string(locked_sign_text, "locked");
    open_doors_flag.set(c.all_open);
    plane_a_selector.set(c.selector);
    // The flag and the buttons start out non-zero, so a refusal visibly clears both and an opened
    // door visibly leaves them alone.
    locked_sign_clear.set(1);
    input_buttons.set(3);

    EXPECT_EQ(kit::call(can_open_door_start, {kBlock, kPlace}), c.result);
    if (!c.key_asked) {
      EXPECT_EQ(kit::calls().size(), 0u) << "nothing is asked or drawn";
    } else {
      ASSERT_EQ(kit::call_count(check_for_key_start), 1);
      EXPECT_EQ(kit::calls_to(check_for_key_start)[0].args, (Args{kBlock, kPlace}));
    }
    if (!c.sign) {
      EXPECT_EQ(kit::call_count(draw_outlined_box_start), 0);
      EXPECT_EQ(locked_sign_clear.get(), 1u);
      EXPECT_EQ(input_buttons.get(), 3u);
      continue;
    }
    // The sign has to be complete before the wait begins, or the player would be held up with
    // nothing to read.
    EXPECT_EQ(call_names(), (Names{"check_for_key", "draw_outlined_box", "font_draw", "wait_for_button_press_music"}));
    EXPECT_EQ(kit::calls_to(draw_outlined_box_start)[0].args, (Args{page(c.sign_offset), 128, 100, 256, 138, 1, 3}));
    EXPECT_EQ(kit::calls_to(font_draw_start)[0].args, (Args{160, 104, locked_sign_text.address(), page(c.sign_offset)}));
    EXPECT_EQ(locked_sign_clear.get(), 0u);
    EXPECT_EQ(input_buttons.get(), 0u);
  }
}

// The built box draws; the text is only recorded.
TEST_F(DoorsRubiesTest, TheLockedSignIsAFixedPanelWipedWhole) {
  // draw_outlined_box is not stood in, so the rectangle is measured from real pixels.
  kit::stand_in(font_draw_start).args(4);
  kit::put_string(locked_sign_text, "locked");
  panel::mark(page(99872));
  kit::call(bring_up_locked_sign_start, {99872});
  EXPECT_EQ(panel::painted(page(99872)), (panel::Rect{128, 100, 256, 138}));
  EXPECT_EQ(locked_sign_clear.get(), 0u);
  // Copied after the sign is drawn, so the wipe is compared with a page that still shows it.
  const std::vector<uint8_t> before = panel::copy(page(99872));
  kit::call(take_out_locked_sign_start, {99872});
  panel::expect_wiped(page(99872), before, {128, 100, 256, 138});
  EXPECT_EQ(locked_sign_clear.get(), 1u);
  EXPECT_EQ(kit::call_count(font_draw_start), 1) << "the take-out draws no text";
}

// A two-byte view of item 21's count, the same word use_rubies reads and writes.
MemView<2> rubies() { return item_quantities.at(21); }

TEST_F(DoorsRubiesTest, RubiesArePaidWhenThereAreEnoughElseTheSignIsAskedFor) {
  struct Case {
    const char* what;
    uint32_t rubies, amount;
    uint32_t result, left, request;
  };
  // 0x9000 - 0x8000 = 0x1000 only works if the count is read as unsigned; as a signed word it
  // would be negative and the payment refused. 0x10000 is more than a word can hold, so it must be
  // refused and not cut down to 0.
  const Case cases[] = {
      {"exactly enough", 10, 10, 1, 0, 0},
      {"one short", 9, 10, 0, 9, 1},
      {"nothing from nothing", 0, 0, 1, 0, 0},
      {"a little of many", 999, 20, 1, 979, 0},
      {"one from none", 0, 1, 0, 0, 1},
      {"a count above 32767 is unsigned", 0x9000, 0x8000, 1, 0x1000, 0},
      {"an amount above any count", 999, 0x10000, 0, 999, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    rubies().set(c.rubies);
    // The counts on either side carry marks, so a payment that wrote wider than one word or to the
    // wrong item would show.
    item_quantities.at(20).set(0x1111);
    item_quantities.at(22).set(0x2222);
    EXPECT_EQ(kit::call(use_rubies_start, {c.amount}), c.result);
    EXPECT_EQ(rubies().get(), c.left);
    EXPECT_EQ(rubies_sign_request.get(), c.request);
    EXPECT_EQ(item_quantities.at(20).get(), 0x1111u);
    EXPECT_EQ(item_quantities.at(22).get(), 0x2222u);
  }
}

// From 15 rubies, 20 is refused, 5 is paid and leaves 10, then 20 is refused again. The payment in
// between does not withdraw the request.
TEST_F(DoorsRubiesTest, RefusalsAskForTheSignOnce) {
  rubies().set(15);
  EXPECT_EQ(kit::call(use_rubies_start, {20}), 0u);
  EXPECT_EQ(kit::call(use_rubies_start, {5}), 1u);
  EXPECT_EQ(kit::call(use_rubies_start, {20}), 0u);
  EXPECT_EQ(rubies_sign_request.get(), 1u) << "a flag, not a count";
  EXPECT_EQ(rubies().get(), 10u);
  EXPECT_EQ(kit::calls().size(), 0u) << "the sign is drawn by the playfield loop, not here";
}

// Both lines must go to the same page as the box, each at its own fixed position.
TEST_F(DoorsRubiesTest, TheRubiesSignIsAFixedPanelWithItsTwoLines) {
  kit::stand_in(font_draw_start).args(4);
  kit::put_string(rubies_sign_text_1, "not enough");
  kit::put_string(rubies_sign_text_2, "rubies");
  panel::mark(page(32));
  kit::call(display_rubies_sign_start, {32});
  EXPECT_EQ(panel::painted(page(32)), (panel::Rect{128, 85, 260, 150}));
  const std::vector<kit::Call> texts = kit::calls_to(font_draw_start);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].args, (Args{142, 90, rubies_sign_text_1.address(), page(32)}));
  EXPECT_EQ(texts[1].args, (Args{158, 115, rubies_sign_text_2.address(), page(32)}));

  const std::vector<uint8_t> before = panel::copy(page(32));
  // Any non-zero state would do here; it makes the reset to 0 by the take-out visible.
  rubies_sign_state.set(2);
  kit::call(take_out_rubies_sign_start, {32});
  panel::expect_wiped(page(32), before, {128, 85, 260, 150});
  EXPECT_EQ(rubies_sign_state.get(), 0u);
}

}  // namespace
