// The whole game on the scenario disc: a heart container. In the first place the hero thrusts
// the sword at the container lying beside the entry; it is taken, the hearts are refilled one
// by one and one more is added, the got sign names what was got until the player presses
// button 1, and the sign is wiped in the next frame. The run ends there; it runs straight and
// with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameHeart = kit::Test;

constexpr uint32_t kSignTop = 100, kSignBottom = 138, kSignCentre = 192;
constexpr int32_t kTextTop = 104;
constexpr uint32_t kRefillSound = 3;  // a heart refilled, and a tool taken

uint32_t page_byte(uint32_t page, uint32_t x, uint32_t y) { return read8(page + y * 416 + x); }
uint32_t shown_offset() { return plane_a_selector.get() * 99840 + 32; }
uint32_t shown_page() { return plane_a_memory.get() + shown_offset(); }

struct HeartSeen {
  int64_t play_field = -1, sign_field = -1;
  std::vector<uint32_t> picked;  // the ids pick_up_perm_tool was given
  uint32_t hearts_before = 0;
  int refills = 0, refill_sounds = 0;
  std::vector<uint32_t> got;  // the items the got sign was asked to name
  // The sign on the page on show while the game waited for the press.
  uint32_t corner = 0, inside = 0, sign_page = 0;
  int32_t left = 0, left_wanted = 0;  // its left edge, and where the texts' widths centre it
  GlyphsSeen text, text_wanted;        // its texts, and the disc's texts as the font lays them out
  // At the sign's wiping.
  uint32_t hearts = 0, damage = 0xFFFFFFFFu, item = 0, tool_id = 0, wiped_page = 0;
  bool operator==(const HeartSeen&) const = default;
};
HeartSeen heart;

// Button 1 half a second into the play; again a second after the sign came up.
PointerInput at_the_heart(int64_t field, int64_t) {
  PointerInput in{};
  if (heart.play_field >= 0 && field - heart.play_field >= 30 && field - heart.play_field < 34) in.button1 = 1;
  if (heart.sign_field >= 0 && field - heart.sign_field >= 60 && field - heart.sign_field < 64) in.button1 = 1;
  return in;
}

// The slot of the tool table the container took at the play's start.
uint32_t container_slot() {
  for (uint32_t n = 0; n < playfield_tools.count; ++n)
    if (playfield_tools.at(n).get(tool_slot::id) == disc::kHeartContainer.id) return n;
  return playfield_tools.count;
}

kit::Outcome heart_container() {
  heart = HeartSeen{};
  kit::spy(update_tools_start).copies([](const kit::Call& c) {
    if (c.number == 1) {
      heart.play_field = kit::fields();
      heart.tool_id = container_slot() < playfield_tools.count ? disc::kHeartContainer.id : 0xFF;
      heart.hearts_before = life_hearts.get();
    }
    return none();
  });
  kit::spy(pick_up_perm_tool_start).args(1);
  kit::spy(restore_life_start);
  kit::spy(play_sound_start).args(1);
  kit::spy(tell_what_got_start).args(1);
  kit::spy(wait_got_sign_start).copies([](const kit::Call&) {
    heart.sign_field = kit::fields();
    const uint32_t page = shown_page();
    heart.sign_page = shown_offset();
    const uint32_t left = got_sign_left.get();
    heart.corner = page_byte(page, left, kSignTop);
    heart.inside = page_byte(page, kSignCentre, kSignBottom - 4);
    // The two texts on one line: 20 columns in from the left edge, 4 between them.
    const int32_t w1 = text_width(disc::kGotTexts[0]), w2 = text_width(disc::kGotTexts[1]);
    heart.left = int32_t(left);
    heart.left_wanted = int32_t(kSignCentre) - (w1 + w2 + 44) / 2;
    heart.text = glyphs_at(page, int32_t(left) + 2, int32_t(got_sign_right.get()) - 1, kTextTop, uint8_t(heart.inside));
    heart.text_wanted = text_layout(int32_t(left) + 20, disc::kGotTexts[0]);
    for (const GlyphSeen& g : text_layout(int32_t(left) + w1 + 24, disc::kGotTexts[1])) heart.text_wanted.push_back(g);
    return none();
  });
  kit::spy(take_out_got_sign_start).args(1);
  const kit::Outcome o = run_game_until(take_out_got_sign_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = at_the_heart;
  });
  for (const kit::Call& c : kit::calls_to(pick_up_perm_tool_start)) heart.picked.push_back(c.args[0]);
  heart.refills = kit::call_count(restore_life_start);
  for (const kit::Call& c : kit::calls_to(play_sound_start)) heart.refill_sounds += c.args[0] == kRefillSound;
  for (const kit::Call& c : kit::calls_to(tell_what_got_start)) heart.got.push_back(c.args[0]);
  heart.hearts = life_hearts.get();
  heart.damage = damage_counters.at(0).get();
  heart.item = item_quantities.at(disc::kHeartContainer.item).get();
  heart.wiped_page = o.end_args.empty() ? 0 : o.end_args[0];
  if (container_slot() < playfield_tools.count) heart.tool_id = 0xFE;  // still lying there
  return o;
}

void expect_heart_taken(const HeartSeen& h) {
  // The container lay in the place and the sword's first thrust took it.
  EXPECT_EQ(h.picked, std::vector<uint32_t>{disc::kHeartContainer.id});
  EXPECT_EQ(h.tool_id, disc::kHeartContainer.id) << "placed at the start, gone from the table after";
  // Every heart refilled, one by one with its sound (the pick-up has one too), and one more.
  EXPECT_EQ(h.refills, 1);
  EXPECT_EQ(h.refill_sounds, int(h.hearts_before) + 1);
  EXPECT_EQ(h.hearts, h.hearts_before + 1);
  EXPECT_EQ(h.damage, 0u);
  EXPECT_EQ(h.item, 1u);
  // The got sign named the item, on show with its outline, inside and texts while the game
  // waited; then wiped from the page it was on.
  EXPECT_EQ(h.got, std::vector<uint32_t>{disc::kHeartContainer.item});
  EXPECT_EQ(h.corner, 3u);
  EXPECT_EQ(h.inside, 1u);
  EXPECT_EQ(h.left, h.left_wanted) << "centred on its texts";
  EXPECT_EQ(h.text, h.text_wanted) << "the disc's texts, glyph by glyph";
  EXPECT_EQ(h.text_wanted.size(), std::string(disc::kGotTexts[0]).size() + std::string(disc::kGotTexts[1]).size());
  EXPECT_EQ(h.wiped_page, h.sign_page);
}

TEST_F(WholeGameHeart, TheSwordTakesAHeartContainer) {
  expect_whole(heart_container(), take_out_got_sign_start);
  expect_heart_taken(heart);
}

TEST_F(WholeGameHeart, TheSwordTakesAHeartContainerReplay) {
  expect_same_replayed<HeartSeen>(heart_container, take_out_got_sign_start, heart, expect_heart_taken);
}

const Scenario kReached([] { heart_container(); });

}  // namespace
