#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using DeathScreenTest = kit::Test;

constexpr uint32_t kPageBytes = 99840;

// The hero's actions: 0 dying (image 3), 6 continuing (images 5, 6, 7, then the end marker).
uint32_t image(uint32_t number) { return 0x00C0DE00 + number; }
void hero_actions() {
  const uint32_t seq = data_record_area.get();
  kit::put_words(seq, {3, 999});
  kit::put_words(seq + 16, {5, 6, 7, 999});
  Record dying = hero_action_table.at(0), continuing = hero_action_table.at(1);
  dying.set(action_record::action_code, 0);
  dying.set(action_record::image_sequence, seq);
  continuing.set(action_record::action_code, 6);
  continuing.set(action_record::image_sequence, seq + 16);
  for (uint32_t w : {3, 5, 6, 7}) write32(image_pointer_tables.get() + 4 * w, image(w));
}

// The death screen's callees: the stick reads the scripted pointer's buttons; the drawing
// routines record, the number's text and the page on show with it.
void arrange() {
  hero_actions();
  kit::pointer_script({{0, {384, 240, 0}}});
  kit::stand_in(check_stick_start).args(1).answers([](const kit::Call&) {
    input_buttons.set(kit::pointer_now().buttons);
    return 0u;
  });
  kit::stand_in(go_find_hero_action_start).args(1).answers([](const kit::Call& c) {
    for (uint32_t i = 0; i < 15; ++i)
      if (hero_action_table.at(i).get(action_record::action_code) == (c.args[0] & 0xFF)) {
        slot_action_index.at(0).set(i);
        break;
      }
    return 0u;
  });
  kit::stand_in(my_sprintf_start).args(3).answers([](const kit::Call& c) {
    std::string digits = std::to_string(c.args[2]);
    while (digits.size() < c.args[1]) digits = " " + digits;
    kit::put_string(c.args[0], digits);
    return 0u;
  });
  kit::stand_in(flip_A_start).answers([](const kit::Call&) {
    plane_a_selector.set(1 - plane_a_selector.get());
    return 0u;
  });
  kit::stand_in(color_font_draw_start).args(5).copies([](const kit::Call& c) {
    return std::vector<kit::Area>{{c.args[2], 3}, {plane_a_selector.address(), 4}};
  });
  kit::stand_in(draw_slot_image_start).args(3).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{slot_image_pointer.address(0), 4}, {plane_a_selector.address(), 4}};
  });
  kit::stand_in(font_draw_start).args(4);
  kit::stand_in(draw_outlined_box_start).args(7);
  kit::stand_in(play_sound_start).args(1);
  kit::spy(wait_for_line_event_start);
  kit::frame_clock(true);
}

// The page off screen for a selector value.
uint32_t back_page(uint32_t selector) { return plane_a_memory.get() + (1 - selector) * kPageBytes + 32; }

struct Number {
  std::string text;
  uint32_t colour;
};
std::vector<Number> numbers_drawn() {
  std::vector<Number> out;
  for (const kit::Call& c : kit::calls_to(color_font_draw_start)) {
    std::string t;
    for (uint32_t i = 0; i < 3 && c.copies[0].byte(i); ++i) t += char(c.copies[0].byte(i));
    out.push_back({t, c.args[4]});
    EXPECT_EQ(c.args[0], 254u);
    EXPECT_EQ(c.args[1], 104u);
    EXPECT_EQ(c.args[3], back_page(c.copies[1].longword(0))) << "drawn on the page off screen";
  }
  return out;
}

// The number and colour shown with `count` frames left.
Number expected(uint32_t count) { return {" " + std::to_string(count / 16), (count % 16) / 2 + 1}; }

// What the screen's own flags hold when it starts: nothing on a fresh machine, both set by
// the continue that ended an earlier death.
struct Start {
  const char* name;
  uint32_t continued, pose_done;
};
constexpr Start kFresh = {"a fresh machine", 0, 0};

void no_input(const Start& start = kFresh) {
  arrange();
  for (uint32_t i = 0; i < 48; ++i) write8(hero_sprite_record.address() + i, 0xFF);
  death_continue.set(start.continued);
  death_pose_done.set(start.pose_done);
  EXPECT_EQ(kit::call(init_death_start), 22u);

  // Both pages get the screen first, each with 88; then one number per frame, 87 down to 1.
  const std::vector<Number> drawn = numbers_drawn();
  ASSERT_EQ(drawn.size(), 89u);
  std::vector<uint32_t> counts = {88, 88};
  for (uint32_t c = 87; c >= 1; --c) counts.push_back(c);
  for (size_t i = 0; i < drawn.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "count " << counts[i]);
    EXPECT_EQ(drawn[i].text, expected(counts[i]).text);
    EXPECT_EQ(drawn[i].colour, expected(counts[i]).colour);
  }
  int fives = 0, zeros = 0;
  for (const Number& n : drawn) fives += n.text == " 5", zeros += n.text == " 0";
  EXPECT_EQ(fives, 10);
  EXPECT_EQ(zeros, 15);
  // Within each second the colour runs 8 down to 1, two frames each.
  std::vector<uint32_t> second;
  for (size_t i = 10; i < 26; ++i) second.push_back(drawn[i].colour);  // 79 down to 64
  EXPECT_EQ(second, (std::vector<uint32_t>{8, 8, 7, 7, 6, 6, 5, 5, 4, 4, 3, 3, 2, 2, 1, 1}));
  EXPECT_EQ(drawn[9].colour, 1u) << "80";
  EXPECT_EQ(kit::call_count(check_stick_start), 88);
  EXPECT_EQ(kit::calls_to(check_stick_start)[0].args[0], stick_record.address());
  EXPECT_EQ(death_countdown.get(), 0u);
  EXPECT_EQ(kit::call_count(play_sound_start), 0);

  // The screen: the box, the hero at column 196, line 88, and the text, on both pages.
  const std::vector<kit::Call> boxes = kit::calls_to(draw_outlined_box_start);
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].args, (std::vector<uint32_t>{plane_a_memory.get() + 99872, 96, 80, 288, 148, 1, 3}));
  EXPECT_EQ(boxes[1].args[0], plane_a_memory.get() + 32);
  const std::vector<kit::Call> texts = kit::calls_to(font_draw_start);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0].args, (std::vector<uint32_t>{104, 104, death_text.address(), plane_a_memory.get() + 99872}));
  EXPECT_EQ(slot_x.at(0).get(), 49);
  EXPECT_EQ(slot_y.at(0).get(), 22);
  EXPECT_EQ(slot_previous_x.at(0).get(), 49u);
  EXPECT_EQ(slot_previous_y.at(0).get(), 22u);
  for (const kit::Call& c : kit::calls_to(draw_slot_image_start)) {
    EXPECT_EQ(c.args[1], 0u);
    EXPECT_EQ(c.args[2], 416u);
    EXPECT_EQ(c.copies[0].longword(0), image(3)) << "the dying image throughout";
  }
  EXPECT_EQ(kit::call_count(flip_A_start), 88);
  EXPECT_EQ(kit::calls_to(go_find_hero_action_start).size(), 1u);
  EXPECT_EQ(slot_action_index.at(0).get(), 0u);

  // The hero's motion bytes cleared, the others kept.
  const Record hero = hero_sprite_record.at(0);
  for (auto f : {sprite_record::jumping_up, sprite_record::jumping_down, sprite_record::thrusting,
                 sprite_record::crouching, sprite_record::climb_a, sprite_record::climb_b,
                 sprite_record::image_changed, sprite_record::riding})
    EXPECT_EQ(hero.get(f), 0u) << f.offset;
  for (auto f : {sprite_record::up_count, sprite_record::down_count, sprite_record::moved, sprite_record::lunge,
                 sprite_record::rope_state})
    EXPECT_EQ(hero.get(f), 0xFFu) << f.offset;
  EXPECT_EQ(hero.get(sprite_record::jump_phase), -1);

  // Each page out of view had the hero's area and the number's cleared in colour 1.
  for (uint32_t page : {32u, 99872u}) {
    const uint32_t b = plane_a_memory.get() + page;
    EXPECT_EQ(read8(b + 88 * 416 + 200), 1u);
    EXPECT_EQ(read8(b + 144 * 416 + 267), 1u);
    EXPECT_EQ(read8(b + 88 * 416 + 199), 0u);
    EXPECT_EQ(read8(b + 145 * 416 + 200), 0u);
    EXPECT_EQ(read8(b + 104 * 416 + 254), 1u);
    EXPECT_EQ(read8(b + 131 * 416 + 285), 1u);
  }
}

TEST_F(DeathScreenTest, WithNoInputTheCountRunsOutAfter88Frames) {
  for (const Start& start : {kFresh, Start{"a second death, after a continue", 1, 1}}) {
    SCOPED_TRACE(start.name);
    kit::reset();
    // The screen lasts 5.5 s; one that never ends fails at the limit.
    kit::set_time_limit(kit::seconds(8));
    no_input(start);
  }
}
TEST_F(DeathScreenTest, WithNoInputAgreesWithYields) { kit::replay([] { no_input(); }); }

// A continue: what the scripted pointer does at which frame (the n-th stick read).
struct ContinueCase {
  const char* name;
  std::vector<std::pair<int, uint32_t>> presses;  // frame, buttons from then on
  uint32_t result;
  int press_frame;  // the frame whose press continues, 0 for none
};

const std::vector<ContinueCase>& continue_cases() {
  static const std::vector<ContinueCase> cases = {
      {"both buttons give no continue", {{1, 3}}, 22, 0},
      {"a press in the last frame still continues", {{88, 1}}, 23, 88},
      {"repeated presses continue once with one sound", {{5, 2}, {6, 2}, {7, 0}, {8, 1}}, 23, 5},
  };
  return cases;
}

void run_continue(const ContinueCase& c) {
  arrange();
  for (auto [frame, bits] : c.presses) kit::at_call(check_stick_start, frame).buttons(bits);
  EXPECT_EQ(kit::call(init_death_start), c.result);
  const int continues = int(kit::calls_to(go_find_hero_action_start).size()) - 1;
  const std::vector<kit::Call> sounds = kit::calls_to(play_sound_start);
  if (!c.press_frame) {
    EXPECT_EQ(continues, 0);
    EXPECT_TRUE(sounds.empty());
    EXPECT_EQ(death_countdown.get(), 0u);
    return;
  }
  ASSERT_EQ(continues, 1);
  EXPECT_EQ(kit::calls_to(go_find_hero_action_start)[1].args[0], 6u);
  ASSERT_EQ(sounds.size(), 1u);
  EXPECT_EQ(sounds[0].args[0], 0u);
  // The count stops with the frame before the press: the number and colour stay.
  const uint32_t left = 88 - uint32_t(c.press_frame - 1);
  EXPECT_EQ(death_countdown.get(), left);
  const std::vector<Number> drawn = numbers_drawn();
  ASSERT_EQ(drawn.size(), 2u + uint32_t(c.press_frame) + 3);
  for (size_t i = 1 + size_t(c.press_frame); i < drawn.size(); ++i) {
    EXPECT_EQ(drawn[i].text, expected(left).text);
    EXPECT_EQ(drawn[i].colour, expected(left).colour);
  }
  // The continue animation, one image a frame from the press on: 5, 6, 7, and the frame that
  // meets the end marker shows the first again and ends after its page flip.
  const std::vector<kit::Call> hero = kit::calls_to(draw_slot_image_start);
  ASSERT_EQ(hero.size(), 2u + uint32_t(c.press_frame) + 3);
  const uint32_t pictures[] = {image(5), image(6), image(7), image(5)};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(hero[hero.size() - 4 + k].copies[0].longword(0), pictures[k]);
  const std::vector<kit::Call>& log = kit::calls();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2].name, "flip_A");
  EXPECT_EQ(log.back().name, "wait_for_line_event");
  EXPECT_EQ(death_pose_done.get(), 1u);
  const Record r = hero_sprite_record.at(0);
  EXPECT_EQ(r.get(sprite_record::thrusting), 1u) << "the continue runs as a thrust";
  EXPECT_EQ(r.get(sprite_record::lunge), 0u);
  EXPECT_EQ(slot_action_index.at(0).get(), 1u);
  EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
}

TEST_F(DeathScreenTest, ContinueWithTheScriptedPointer) {
  for (const ContinueCase& c : continue_cases()) {
    SCOPED_TRACE(c.name);
    kit::reset();
    run_continue(c);
  }
}

TEST_F(DeathScreenTest, ContinueAgreesWithYields) {
  for (const ContinueCase& c : continue_cases()) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] { run_continue(c); });
  }
}

// A page of 0x55 with a marked rectangle: which bytes the fill changed.
TEST_F(DeathScreenTest, FilledRectanglesCoverTheirLinesAndLongs) {
  struct Case {
    int32_t x1, y1, x2, y2;
    uint32_t colour;
    int32_t last_byte;  // of each line; below x1: nothing
  } cases[] = {
      {200, 88, 264, 144, 1, 267},   // the hero's area
      {254, 104, 282, 131, 1, 285},  // the number's
      {8, 2, 13, 2, 0x1FF, 15},      // one line whose width is not a multiple of 4
      {20, 10, 12, 12, 7, 19},       // x2 below x1: nothing
      {20, 12, 40, 10, 7, 43},       // y2 below y1: nothing
  };
  const uint32_t page = plane_a_buffer1.get();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " to " << c.x2 << "," << c.y2);
    for (uint32_t i = 0; i < 160 * 416; ++i) write8(page + i, 0x55);
    kit::call(draw_filled_rect_start, {uint32_t(c.x1), uint32_t(c.y1), uint32_t(c.x2), uint32_t(c.y2), page, c.colour});
    int wrong = 0;
    for (int32_t y = 0; y < 160; ++y)
      for (int32_t x = 0; x < 416; ++x) {
        const bool inside = y >= c.y1 && y <= c.y2 && x >= c.x1 && x <= c.last_byte && c.x2 >= c.x1;
        wrong += read8(page + uint32_t(y * 416 + x)) != (inside ? (c.colour & 0xFF) : 0x55u);
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The number's area takes in two characters drawn at column 254 (up to column 285, lines 104
// to 131 for the font's 27 lines) and stays inside the box's border, whose inner edge is 286.
TEST_F(DeathScreenTest, TheNumbersAreaStaysInsideTheBox) {
  const uint32_t b = plane_a_memory.get() + 32;
  for (uint32_t i = 0; i < 160 * 416; ++i) write8(b + i, 3);
  kit::call(erase_death_number_start, {32});
  for (uint32_t y = 100; y < 136; ++y)
    for (uint32_t x = 250; x < 292; ++x) {
      const bool inside = y >= 104 && y <= 131 && x >= 254 && x <= 285;
      ASSERT_EQ(read8(b + y * 416 + x), inside ? 1u : 3u) << x << "," << y;
    }
}

}  // namespace
