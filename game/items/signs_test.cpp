// The got sign and the clean-disc sign: where the panel and its texts go, what the take-out
// wipes, and the sign waits (the got sign's and the rubies sign's) on the scripted pointer.
// The panels are drawn by the built box.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "game/items/panel_pixels_test_util.h"
#include "game/testkit/kit.h"

namespace {

using SignsTest = kit::Test;
using Args = std::vector<uint32_t>;

// The display and take-out routines add plane_a_memory to their argument themselves, so the tests
// pass them the bare offset and expect this address in the recorded calls.
uint32_t page(uint32_t offset) { return plane_a_memory.get() + offset; }

// Item n's two texts, each at its own address in the data area; the width stand-in answers
// by the text it is given.
uint32_t text_address(uint32_t item, uint32_t which) { return data_record_area.get() + 64 * item + 32 * which; }
// Maps a text's address to its width, shared by name_item and the width answer. at() throws on an
// address that was not named, so a wrong text cannot pass with a default width.
std::map<uint32_t, uint32_t>& widths() {
  static std::map<uint32_t, uint32_t> w;
  return w;
}
// An entry is 8 bytes, two text addresses: item 10's lie at offsets 80 and 84 of item_name_table.
// Call this after stand_in_drawing, which clears the widths.
void name_item(uint32_t item, uint32_t w1, uint32_t w2) {
  for (uint32_t which : {0u, 1u}) {
    kit::put_string(text_address(item, which), "item " + std::to_string(item) + (which ? " b" : " a"));
    write32(item_name_table.address() + 8 * item + 4 * which, text_address(item, which));
  }
  widths()[text_address(item, 0)] = w1;
  widths()[text_address(item, 1)] = w2;
}
// Text drawing is only recorded, while the box is spied on and still paints, so that its pixels
// can be checked.
void stand_in_drawing() {
  widths().clear();
  kit::stand_in(font_string_width_start).args(1).answers([](const kit::Call& c) { return widths().at(c.args[0]); });
  kit::stand_in(font_draw_start).args(4);
  kit::spy(draw_outlined_box_start).args(7);
}

// The panel reaches (w1 + w2 + 44) / 2 to each side of x 192: for 60 and 40 that is 72, giving 120
// and 264. The second text starts at 120 + 20 + 60 + 4 = 204. For 60 and 41, 145 / 2 is cut to 72
// as well.
TEST_F(SignsTest, TheGotSignCentresItsPanelOnTheTwoTexts) {
  struct Case {
    const char* what;
    uint32_t got;  // got_item: its low word is the item
    uint32_t w1, w2;
    uint32_t offset;
    uint32_t left, right, second_x;
  };
  const Case cases[] = {
      {"60 and 40", 10, 60, 40, 32, 120, 264, 204},
      {"an odd total halves down", 15, 60, 41, 99872, 120, 264, 204},
      {"the item is the low word", 0x0003000E, 30, 10, 32, 150, 234, 204},
      {"two empty texts", 27, 0, 0, 32, 170, 214, 194},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_drawing();
    // Very wide texts for the other items, so that picking the wrong entry moves the panel. Item 3
    // is among them because it is the high word of 0x0003000E, whose low word is 14.
    for (uint32_t item : {3u, 10u, 14u, 15u, 27u}) name_item(item, 1000 + item, 2000 + item);
    name_item(c.got & 0xFFFF, c.w1, c.w2);
    got_item.set(c.got);
    panel::mark(page(c.offset));
    kit::call(display_got_sign_start, {c.offset});

    const uint32_t item = c.got & 0xFFFF;
    const std::vector<kit::Call> measured = kit::calls_to(font_string_width_start);
    ASSERT_EQ(measured.size(), 2u);
    EXPECT_EQ(measured[0].args[0], text_address(item, 0));
    EXPECT_EQ(measured[1].args[0], text_address(item, 1));
    EXPECT_EQ(got_sign_left.get(), c.left);
    EXPECT_EQ(got_sign_right.get(), c.right);
    const std::vector<kit::Call> boxes = kit::calls_to(draw_outlined_box_start);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].args, (Args{page(c.offset), c.left, 100, c.right, 138, 1, 3}));
    const std::vector<kit::Call> texts = kit::calls_to(font_draw_start);
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].args, (Args{c.left + 20, 104, text_address(item, 0), page(c.offset)}));
    EXPECT_EQ(texts[1].args, (Args{c.second_x, 104, text_address(item, 1), page(c.offset)}));
    EXPECT_LT(boxes[0].time, texts[0].time) << "the texts go on the panel";
    EXPECT_EQ(panel::painted(page(c.offset)), (panel::Rect{c.left, 100, c.right, 138}));
    // The outline colour at two opposite corners shows that the right column and the bottom row
    // belong to the rectangle.
    EXPECT_EQ(panel::pixel(page(c.offset), c.left, 100), 3u);
    EXPECT_EQ(panel::pixel(page(c.offset), c.right, 138), 3u);
    EXPECT_EQ(panel::pixel(page(c.offset), c.left + 2, 102), 1u);
  }
}

// Requests are not queued: the second call overwrites got_item, so item 10 gets no sign.
TEST_F(SignsTest, TheLastRequestBeforeTheSignNamesItsItem) {
  stand_in_drawing();
  name_item(10, 50, 50);
  name_item(17, 60, 40);
  kit::call(tell_what_got_start, {10});
  kit::call(tell_what_got_start, {17});
  EXPECT_EQ(got_sign_request.get(), 1u);
  EXPECT_EQ(got_item.get(), 17u);
  kit::call(display_got_sign_start, {32});
  EXPECT_EQ(kit::calls_to(font_draw_start)[0].args[2], text_address(17, 0));
  EXPECT_EQ(got_sign_request.get(), 1u) << "the wait clears the request, not the display";
}

// Texts of 80 and 60 make a panel from x 100 to 284, those of 60 and 40 one from 120 to 264. The
// take-out goes by got_sign_left and got_sign_right, which the second display overwrote, so the
// ends of the wide sign remain.
TEST_F(SignsTest, TakingOutTheGotSignWipesTheRectangleLastDrawn) {
  stand_in_drawing();
  name_item(0, 80, 60);
  name_item(19, 60, 40);
  // A wide sign, then a narrower one over it on the same page.
  panel::mark(page(99872));
  got_item.set(0);
  kit::call(display_got_sign_start, {99872});
  got_item.set(19);
  kit::call(display_got_sign_start, {99872});
  const std::vector<uint8_t> before = panel::copy(page(99872));
  // Any value but 0 would do: the 0 checked below must then come from the take-out.
  got_sign_state.set(2);
  kit::call(take_out_got_sign_start, {99872});
  panel::expect_wiped(page(99872), before, {120, 100, 264, 138});
  EXPECT_EQ(panel::pixel(page(99872), 100, 120), 3u) << "the wide sign's edge stays";
  EXPECT_EQ(got_sign_state.get(), 0u);
  EXPECT_EQ(kit::call_count(font_draw_start), 4) << "the take-out draws no text";
}

TEST_F(SignsTest, TheCleanDiscSignIsAFixedPanelWithItsTwoLines) {
  stand_in_drawing();
  kit::put_string(clean_disc_text_1, "clean the");
  kit::put_string(clean_disc_text_2, "disc");
  panel::mark(page(99872));
  kit::call(display_clean_disc_sign_start, {99872});
  const std::vector<kit::Call> boxes = kit::calls_to(draw_outlined_box_start);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].args, (Args{page(99872), 128, 85, 274, 150, 1, 3}));
  EXPECT_EQ(panel::painted(page(99872)), (panel::Rect{128, 85, 274, 150}));
  const std::vector<kit::Call> texts = kit::calls_to(font_draw_start);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].args, (Args{144, 90, clean_disc_text_1.address(), page(99872)}));
  EXPECT_EQ(texts[1].args, (Args{156, 115, clean_disc_text_2.address(), page(99872)}));
}

// ---- the waits ------------------------------------------------------------------------------

struct SignWait {
  const char* name;
  uint32_t entry;
  GlobalView<1> request, state;
};
// Both waits must leave the same state, so one test covers them. The last test picks the got sign
// by its index 0.
const SignWait kSignWaits[] = {
    {"wait_got_sign", wait_got_sign_start, got_sign_request, got_sign_state},
    {"wait_rubies_sign", wait_rubies_sign_start, rubies_sign_request, rubies_sign_state},
};

// The built button wait with its callees: a press at field 3, let go at field 5. The display
// calls of its dimmer are only recorded.
void press_at_field_3(const SignWait& w, uint32_t buttons_before) {
  kit::record_display_calls();
  kit::pointer_script({{0, {384, 240, 0}}, {3, {384, 240, 1}}, {5, {384, 240, 0}}});
  // Request and state start opposite to what the wait should leave, so a wait that writes neither
  // of them fails the test.
  w.request.set(1);
  w.state.set(0);
  input_buttons.set(buttons_before);
  kit::call(w.entry);
}

// The press alone does not end the wait, which lasts until the button is let go at field 5. Button
// values from before, even with all bits set, neither shorten the wait nor survive it.
TEST_F(SignsTest, ASignWaitsForAPressAndLeavesNoButtons) {
  for (const SignWait& w : kSignWaits)
    for (uint32_t before : {0u, 2u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << w.name << ", buttons " << before);
      kit::reset();
      press_at_field_3(w, before);
      EXPECT_EQ(kit::fields(), 5) << "the press at field 3, once it is let go";
      EXPECT_EQ(w.state.get(), 1u);
      EXPECT_EQ(w.request.get(), 0u);
      EXPECT_EQ(input_buttons.get(), 0u);
    }
}

TEST_F(SignsTest, AGotSignsWaitMatchesWithYields) {
  kit::replay([] { press_at_field_3(kSignWaits[0], 1); });
}

}  // namespace
