// The whole game on the scenario disc: the subscreen opened and closed at a place's entry. In
// the first place, while its walkers still sleep, the hero stands by the entry, crouches, opens
// the subscreen, closes it at once and is stood up again by the game. The subscreen draws
// inside its page: behind it and behind plane A's page 1 nothing changes but line_starts_a and
// the plays' records, line_offset_table holds 416 x y, and the playfield's field with the hero
// standing by the entry is the same, pixel for pixel, before and after. The run ends as the
// player opens the subscreen a second time; it runs straight and with yields.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameSubscreen = kit::Test;

constexpr uint32_t kPageBytes = 240 * 416;
// Behind a page, as far as an icon put on its last line would reach.
constexpr uint32_t kBehind = 56 * 416;
// Left out behind the pages: line_starts_a, which the subscreen's scrolls and reinit_lct_A
// write, and the real-time records, which every play refills (the room's music restarts while
// the subscreen is up).
constexpr uint32_t kLineStarts = 960, kRealTimeRecords = 514;
// Frames the hero stands still before the player crouches (and until it shows its action's
// first image), and after the subscreen closed before the field is taken again (both pages
// drawn since).
constexpr int kStill = 4;

enum class Step { arrive, walk, stand, crouch, open, close, stood, again };
// Where the hero stands: a few blocks left of the entry, off the locked door's column (button 2
// there is the door's).
constexpr int32_t kStandX = disc::kHeroX - 4;

struct EntrySeen {
  std::vector<Step> steps;
  int32_t x_before = -1, y_before = -1, x_after = -2, y_after = -2;
  uint32_t behind_changed = 0xFFFFFFFFu, offsets_wrong = 0xFFFFFFFFu, field_changed = 0xFFFFFFFFu;
  bool standing_before = false, standing_after = false;
  bool operator==(const EntrySeen&) const = default;
};
EntrySeen entry;

struct Before {
  std::vector<uint32_t> behind;
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> field;
};
Before before;
Step step = Step::arrive;
int frames_in_step = 0;

void to(Step s) {
  step = s;
  frames_in_step = 0;
  entry.steps.push_back(s);
}

int32_t hero_x() { return hero_position_record.at(0).get(position_record::x); }
int32_t hero_y() { return hero_position_record.at(0).get(position_record::y); }
uint32_t hero_flag(Field<1, false> f) { return hero_sprite_record.at(0).get(f); }
bool hero_standing() {
  for (auto f : {sprite_record::jumping_up, sprite_record::jumping_down, sprite_record::climb_a, sprite_record::climb_b,
                 sprite_record::crouching})
    if (hero_flag(f)) return false;
  return hero_y() == disc::kRooms[0].floor_row;
}

// The first image of the hero's present action, which the game gives it as the subscreen closes.
uint32_t first_image() {
  const uint32_t sequence = hero_action_table.at(slot_action_index.at(0).get()).get(action_record::image_sequence);
  return read32(image_pointer_tables.get() + 4 * sext16(read16(sequence)));
}

void take_before() {
  std::set<uint32_t> behind;
  for (uint32_t page : {plane_a_buffer0.get(), plane_a_buffer1.get()})
    for (uint32_t a = page + kPageBytes; a < page + kPageBytes + kBehind; ++a) behind.insert(a);
  before.behind.assign(behind.begin(), behind.end());
  before.bytes.clear();
  for (uint32_t a : before.behind) before.bytes.push_back(uint8_t(read8(a)));
  before.field = disc::field_now();
  entry.x_before = hero_x();
  entry.y_before = hero_y();
  entry.standing_before = hero_standing();
}

void look_after() {
  auto in = [](uint32_t a, uint32_t from, uint32_t size) { return a >= from && a < from + size; };
  entry.behind_changed = 0;
  for (size_t k = 0; k < before.behind.size(); ++k)
    entry.behind_changed += read8(before.behind[k]) != before.bytes[k] &&
                            !in(before.behind[k], line_starts_a.get(), kLineStarts) &&
                            !in(before.behind[k], rt_record_area.get(), kRealTimeRecords);
  entry.offsets_wrong = 0;
  for (uint32_t y = 0; y < 240; ++y) entry.offsets_wrong += read32(line_offset_table.get() + 4 * y) != 416 * y;
  const std::vector<uint32_t> f = disc::field_now();
  entry.field_changed = 0;
  for (size_t k = 0; k < f.size(); ++k) entry.field_changed += f[k] != before.field[k];
  entry.x_after = hero_x();
  entry.y_after = hero_y();
  entry.standing_after = hero_standing();
}

// The player's hand: down until the hero crouches, then button 2 until the subscreen opens;
// once it is down, button 1 until it closes; after it, down and button 2 once more.
PointerInput at_the_entry(int64_t field, int64_t) {
  PointerInput in{};
  switch (step) {
    case Step::walk:
      if (hero_x() > kStandX) in.dx = -4;
      break;
    case Step::crouch:
    case Step::again:
      if (!hero_flag(sprite_record::crouching)) in.dy = 4;
      else in.button2 = 1;
      break;
    case Step::close:
      in.button1 = field % 8 < 3;
      break;
    default:
      break;
  }
  return in;
}

// After each frame's page flip: the hero's steps as the player sees them.
void after_flip() {
  ++frames_in_step;
  switch (step) {
    case Step::arrive:
      if (hero_standing()) to(Step::walk);
      break;
    case Step::walk:
      if (hero_x() <= kStandX && hero_standing()) to(Step::stand);
      break;
    case Step::stand:
      if (frames_in_step < kStill || slot_image_pointer.at(0).get() != first_image()) break;
      take_before();
      to(Step::crouch);
      break;
    case Step::stood:
      if (frames_in_step < kStill) break;
      look_after();
      to(Step::again);
      break;
    default:
      break;
  }
}

kit::Outcome subscreen_at_the_entry() {
  entry = EntrySeen{};
  before = Before{};
  step = Step::arrive;
  frames_in_step = 0;
  return run_game_until(
      call_subscreen_start,
      [] {
        player.goal = disc::kPlaces[0];
        player.in_place = at_the_entry;
        kit::spy(check_projectiles_start).copies([](const kit::Call&) {
          after_flip();
          return none();
        });
        kit::spy(draw_initial_subscreen_start).copies([](const kit::Call&) {
          if (step == Step::crouch) to(Step::open);
          return none();
        });
        kit::spy(debounce_stick_start).copies([](const kit::Call&) {
          if (step == Step::open) to(Step::close);
          return none();
        });
        kit::spy(reinit_lct_A_start).copies([](const kit::Call&) {
          if (step == Step::close) to(Step::stood);
          return none();
        });
      },
      2);
}

void expect_entry(const EntrySeen& e) {
  EXPECT_EQ(e.steps, (std::vector<Step>{Step::walk, Step::stand, Step::crouch, Step::open, Step::close, Step::stood, Step::again}));
  EXPECT_TRUE(e.standing_before);
  EXPECT_TRUE(e.standing_after);
  EXPECT_EQ(e.x_before, kStandX) << "beside the entry";
  EXPECT_EQ(e.x_after, e.x_before);
  EXPECT_EQ(e.y_after, e.y_before);
  EXPECT_EQ(e.behind_changed, 0u) << "the memory behind plane A's pages";
  EXPECT_EQ(e.offsets_wrong, 0u) << "line_offset_table holds 416 x y";
  EXPECT_EQ(e.field_changed, 0u) << "the playfield's field before the subscreen opened and after it closed";
}

TEST_F(WholeGameSubscreen, OpenedAndClosedAtTheEntry) {
  expect_whole(subscreen_at_the_entry(), call_subscreen_start);
  expect_entry(entry);
}

TEST_F(WholeGameSubscreen, OpenedAndClosedAtTheEntryReplay) {
  expect_same_replayed<EntrySeen>(subscreen_at_the_entry, call_subscreen_start, entry, expect_entry);
}

}  // namespace
