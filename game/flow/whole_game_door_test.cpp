// The whole game on the scenario disc: a locked door. In the first place the hero stands at
// the entry under a door that no key of a new game opens; the player presses button 2 there,
// the locked sign comes up on the page on show until the player presses button 1, the door
// stays shut and the play goes on, the sign wiped in the same frame. The run ends where the
// next frame updates its tools; it runs straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <iterator>
#include <limits>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameDoor = kit::Test;

// The locked sign's panel on plane A: its corners' outline (colour 3) and its inside (1).
constexpr uint32_t kSignLeft = 128, kSignTop = 100, kSignRight = 256, kSignBottom = 138;
// Where its one line of text starts.
constexpr struct {
  int32_t x, y;
} kText = {160, 104};

uint32_t page_byte(uint32_t page, uint32_t x, uint32_t y) { return read8(page + y * 416 + x); }
uint32_t shown_page() { return plane_a_memory.get() + plane_a_selector.get() * 99840 + 32; }

struct DoorSeen {
  int64_t play_field = -1;  // the field of the play's first frame
  std::vector<uint32_t> key_args;
  uint32_t key = 0xFFFFFFFFu, opened = 0xFFFFFFFFu;
  // The sign on the page on show while the game waited for the press, and that page after.
  uint32_t corner = 0, far_corner = 0, inside = 0;
  GlyphsSeen text, text_wanted;  // its text, and the disc's text as the font lays it out
  uint32_t corner_after = 0xFF, sign_off = 0;
  uint32_t hero_active = 0, place = 0xFFFFFFFFu;
  int plays = 0;
  bool operator==(const DoorSeen&) const = default;
};
DoorSeen door;
uint32_t sign_page = 0;

// Button 2 a second into the play, button 1 a second after it.
PointerInput at_the_door(int64_t field, int64_t) {
  PointerInput in{};
  if (door.play_field < 0) return in;
  const int64_t t = field - door.play_field;
  in.button2 = t >= 60 && t < 64;
  in.button1 = t >= 120 && t < 124;
  return in;
}

kit::Outcome locked_door() {
  door = DoorSeen{};
  sign_page = 0;
  kit::spy(update_tools_start).copies([](const kit::Call& c) {
    if (c.number == 1) door.play_field = kit::fields();
    return none();
  });
  kit::spy(check_for_key_start).args(2);
  kit::spy(can_open_door_start).args(2).copies([](const kit::Call&) {
    // The frame after the door's: its update of the tools (the door's own frame updates them
    // after the door, before it wipes the sign).
    kit::spy(update_tools_start).never_returns(kit::call_count(update_tools_start) + 2);
    return none();
  });
  kit::spy(wait_for_button_press_music_start).copies([](const kit::Call&) {
    sign_page = shown_page();
    door.corner = page_byte(sign_page, kSignLeft, kSignTop);
    door.far_corner = page_byte(sign_page, kSignRight, kSignBottom);
    door.inside = page_byte(sign_page, kSignLeft + 8, kSignBottom - 4);
    door.text = glyphs_at(sign_page, kSignLeft + 2, kSignRight - 1, kText.y, uint8_t(door.inside));
    door.text_wanted = text_layout(kText.x, disc::kLockedText);
    return none();
  });
  kit::spy(playfield_start);
  const kit::Outcome o = run_game_until(
      update_tools_start,
      [] {
        player.goal = disc::kPlaces[0];
        player.in_place = at_the_door;
      },
      std::numeric_limits<int>::max());
  for (const kit::Call& c : kit::calls_to(check_for_key_start)) {
    door.key_args = c.args;
    door.key = c.d0;
  }
  for (const kit::Call& c : kit::calls_to(can_open_door_start)) door.opened = c.d0;
  door.corner_after = sign_page ? page_byte(sign_page, kSignLeft, kSignTop) : 0xFF;
  door.sign_off = locked_sign_clear.get();
  door.hero_active = slot_active.at(0).get();
  door.place = place_number.get();
  door.plays = kit::call_count(playfield_start);
  return o;
}

void expect_locked(const DoorSeen& d) {
  // The door's block and the place went to the key rules, which hold no key for it.
  EXPECT_EQ(d.key_args, (std::vector<uint32_t>{disc::kLockedDoor.code, disc::kPlaces[0].number}));
  EXPECT_EQ(d.key, 0u);
  EXPECT_EQ(d.opened, 0u);
  // The sign on show while the game waited: its outline, its inside and its text.
  EXPECT_EQ(d.corner, 3u);
  EXPECT_EQ(d.far_corner, 3u);
  EXPECT_EQ(d.inside, 1u);
  EXPECT_EQ(d.text, d.text_wanted) << "the disc's text, glyph by glyph";
  EXPECT_EQ(d.text_wanted.size(), std::size(disc::kLockedText) - 1);
  // Wiped in the same frame; the hero still in the one play of the place.
  EXPECT_EQ(d.corner_after, 0u);
  EXPECT_EQ(d.sign_off, 1u);
  EXPECT_EQ(d.hero_active, 1u);
  EXPECT_EQ(d.place, disc::kPlaces[0].room);
  EXPECT_EQ(d.plays, 1);
}

TEST_F(WholeGameDoor, ALockedDoorStaysShut) {
  expect_whole(locked_door(), update_tools_start);
  expect_locked(door);
}

TEST_F(WholeGameDoor, ALockedDoorStaysShutReplay) {
  expect_same_replayed<DoorSeen>(locked_door, update_tools_start, door, expect_locked);
}

const Scenario kReached([] { locked_door(); });

}  // namespace
