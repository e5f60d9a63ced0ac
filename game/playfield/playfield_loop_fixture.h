// A playfield loop on the test machine: every callee of drop_sprite stood in, a world of one
// active hero and no other slot in play, and an interpreted image routine that records how it
// was called. The frame signal comes from the real frame alarm, the line events from the field
// clock.
//
//   play_fixture::stand_in_callees();
//   play_fixture::prepare();
//   kit::at_call(check_screen_edges_start, 3).set(playfield_stop_flag, 1);
//   EXPECT_EQ(play_fixture::play(), 0xFFFFFFFFu);   // stopped in frame 4
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace play_fixture {

inline constexpr uint32_t kMusic = 9;
inline constexpr uint32_t kStartX = 30, kStartY = 40;
inline constexpr uint32_t kHeroAction = 3;  // init_tovi's answer
inline constexpr uint32_t kFirstPage = 32, kSecondPage = 99872;

// Every callee of drop_sprite, playfield and demo_playfield that another part of the game
// builds, as a stand-in that logs its stack arguments. Answers: init_tovi kHeroAction;
// check_if_on_screen and check_if_was_on_screen 1; init_death 22; kill_sprite as the real one
// (the slot inactive, its flash at 1, hero_killed for slot 0); flip_A toggles
// plane_a_selector; wait_for_line_event waits for the line event. The arithmetic routines,
// the alarm bindings (spied, unless real_alarm is false: the test stands in for them) and the
// frame's own steps run for real.
void stand_in_callees(bool real_alarm = true);
// The world of a play: the hero active and facing right, no other slot in play, the locked
// sign off, the removal flash one step long (999 at once), the recording image routine at
// kImage.
void prepare();
// drop_sprite(kMusic, with_enemies, kStartX, kStartY, resumed, 0).
uint32_t play(uint32_t resumed = 0, uint32_t with_enemies = 1);

// The recording image routine (68000 code, run by the interpreter): it appends its four
// stack longs to a log and writes 0x5A at the page address it is given.
inline constexpr uint32_t kImage = 0xD1000;
inline constexpr uint8_t kImageMark = 0x5A;
using ImageCall = std::array<uint32_t, 4>;  // x, y, page, line table
std::vector<ImageCall> image_calls();

// The names of the logged calls, in order; from the n-th call of `entry` on when given.
std::vector<std::string> call_names();
std::vector<std::string> call_names_from(uint32_t entry, int n = 1);
// The frame of the n-th call of `entry`, counted by the idle dimmer each frame calls at its
// sixth step: 1 for a call after that step of the first frame (0 before it), and so on.
int frame_of_call(uint32_t entry, int n = 1);

}  // namespace play_fixture
