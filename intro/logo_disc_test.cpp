// The whole logo play on the fixture discs, with the runtime's own CD file manager, video and
// pointer drivers, signals and scheduler: the first play brings the picture and the keyed
// table, the frames come through the ring, the cross-fade, the fade-out, and the early end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "intro/intro_fixture.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/pointer.h"

namespace {
using namespace introtest;
using LogoDisc = IntroTest;

constexpr uint32_t kIds = 0x0D7000;
constexpr uint32_t kFrames = 6;

// The fixture discs (tools/fixtures/logo): the logo file as the game's disc has it; without the
// end-of-file bit on its last sector; with frames of 5 sectors and 5 in the table.
struct DiscVariant {
  const char* image = "logo_disc.bin";
};
constexpr DiscVariant kNoEndOfFile{"logo_disc_no_eof.bin"}, kBigFrames{"logo_disc_big_frames.bin"};

void open_disc(const DiscVariant& v) {
  const std::string path = std::string(VSK_BINARY_DIR) + "/fixtures/" + v.image;
  ASSERT_EQ(disc_open(path.c_str()), 0) << path;
}

struct LogoRun {
  uint32_t result = 0;
  std::vector<uint32_t> states;               // bumper_play_state at each sleep, changes only
  std::vector<uint32_t> weights_a, weights_b;  // FCT entry 4 as written
  IntroDisplay d;
};

// A press of button 1 (the host's side of the machine): it goes down at the first entry at `at`
// (a routine's start, or a re-entry point of one) where `when` holds; the pointer driver's
// field update (which the kit's field tick leaves out) sees it and signals.
struct Press {
  uint32_t at = 0;
  bool (*when)(const IntroDisplay&) = nullptr;
};
const Press* pending_press = nullptr;
const IntroDisplay* press_display = nullptr;

void watch_for_press(uint32_t, uint32_t entry) {
  if (!pending_press || entry != pending_press->at || !pending_press->when(*press_display)) return;
  pending_press = nullptr;
  pointer_input.button1 = 1;
  pointer_field_update();
}

LogoRun run_logo(const DiscVariant& v, const Press* press = nullptr) {
  LogoRun r;
  use_data_area();
  open_disc(v);
  r.d = make_display();
  // The logo file's 327 to 339 sectors take at most 4.6 s at 75 a second, the fade-out 32
  // turns of 40 ms after them: a play that runs past 10 s hangs.
  kit::set_time_limit(kit::seconds(10));
  pending_press = press;
  press_display = &r.d;
  if (press) routine_entry_watch = watch_for_press;
  kit::spy(bumper_os9_sleep_start).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{bumper_play_state.address(), 4}};
  });
  kit::spy(bumper_dc_write_fct_instr_start).args(2);
  cpu.d[0] = r.d.path;
  cpu.d[1] = r.d.fct_a;
  r.result = kit::call(bumper_play_start, {r.d.fct_b, r.d.lct_a, r.d.lct_b, 480, 0, 0, 0, 0, 0});
  routine_entry_watch = nullptr;
  EXPECT_EQ(pending_press, nullptr) << "the button never went down";
  pending_press = nullptr;
  disc_close();
  for (const kit::Call& c : kit::calls_to(bumper_os9_sleep_start)) {
    const uint32_t state = c.copies[0].longword(0);
    if (r.states.empty() || r.states.back() != state) r.states.push_back(state);
  }
  for (const kit::Call& c : kit::calls_to(bumper_dc_write_fct_instr_start)) {
    if (c.args[0] != 4) continue;
    const uint32_t instruction = c.args[1];
    if ((instruction >> 24) == 0xDB) r.weights_a.push_back(instruction & 0xFF);
    if ((instruction >> 24) == 0xDC) r.weights_b.push_back(instruction & 0xFF);
  }
  return r;
}

TEST_F(LogoDisc, PlaysToItsEnd) {
  const LogoRun r = run_logo({});
  EXPECT_EQ(r.result, 0u);
  // 1 (the set-up's first play), 2 (frames), 3 (cross-fade), 4 (spinning: no sleeps), 5
  // (fade-out).
  EXPECT_EQ(r.states, (std::vector<uint32_t>{1, 2, 3, 5}));
  EXPECT_EQ(bumper_frames_shown.get(), kFrames);
  // Plane A: full at the first frame, then down while plane B comes up; then plane B goes.
  ASSERT_EQ(r.weights_a.size(), 1u + 64);
  ASSERT_EQ(r.weights_b.size(), 64u + 32 + 1);
  EXPECT_EQ(r.weights_a[0], 63u);
  for (uint32_t i = 0; i < 64; ++i) {
    EXPECT_EQ(r.weights_b[i], i);
    EXPECT_EQ(r.weights_a[1 + i], 63 - i);
  }
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(r.weights_b[64 + i], 63 - 2 * i);
  EXPECT_EQ(r.weights_b.back(), 0u);
  // The fillers are back in the line tables, the sound reached the audio driver.
  EXPECT_EQ(lct_cell(r.d.lct_a, 0, 0), 0x10000000u);
  EXPECT_EQ(lct_cell(r.d.lct_b, 0, 0), 0x10000000u);
  EXPECT_EQ(lct_cell(r.d.lct_a, 0, 1), 0x10000000u);
  EXPECT_EQ(lct_cell(r.d.lct_a, 239, 1), 0x10000000u);
  EXPECT_NE(audio_ring.write, 0);
  // Plane A's colours from the table.
  EXPECT_EQ(fct_entry(r.d.fct_a, 21), 0xA0000000u);
  EXPECT_EQ(fct_entry(r.d.fct_a, 85), 0xC3000001u);
  EXPECT_EQ(fct_entry(r.d.fct_a, 86), 0xA0000040u);
}

// The sound of audio channel 15 starts in the first play and goes on in the main play: one
// stream, decoded on from sector to sector across the two plays, with no fresh start at the
// second SS_Play. The ring (never wrapped here) holds all of it as that one stream.
TEST_F(LogoDisc, TheTwoPlaysSoundAsOneStream) {
  const LogoRun r = run_logo({});
  EXPECT_EQ(r.result, 0u);
  const std::vector<StereoFrame> heard(audio_ring.frames, audio_ring.frames + audio_ring.write);
  open_disc({});
  const DiscFile* file = disc_lookup(kLogoFileName);
  ASSERT_NE(file, nullptr);
  std::vector<std::vector<uint8_t>> sectors;
  for (uint32_t i = 0; i < disc_sector_count(file->size); ++i) {
    std::vector<uint8_t> raw(kRawSectorSize);
    disc_read_sector(file->lsn + i, raw.data());
    if (raw[kSubChannel] == 15 && (raw[kSubSubmode] & kSmAudio)) sectors.push_back(raw);
  }
  disc_close();
  ASSERT_EQ(sectors.size(), 7u);  // the first record's, and one after each frame
  // The same sectors as one stream from rest, into an empty ring.
  audio_ring.read = audio_ring.write = 0;
  audio_ring.decoder = DecoderState{};
  audio_ring.position = 0;
  audio_ring.last = StereoFrame{0, 0};
  int32_t first_end = 0;
  for (const std::vector<uint8_t>& raw : sectors) {
    play_audio_sector(raw.data());
    if (!first_end) first_end = audio_ring.write;
  }
  ASSERT_EQ(heard.size(), size_t(audio_ring.write));
  ASSERT_GT(heard.size(), size_t(first_end));
  for (size_t i = 0; i < heard.size(); ++i) {
    ASSERT_EQ(heard[i].left, audio_ring.frames[i].left) << i << (i < size_t(first_end) ? " (first play)" : " (main play)");
    ASSERT_EQ(heard[i].right, audio_ring.frames[i].right) << i;
  }
}

TEST_F(LogoDisc, FramesTooBigForTheirListsAreHeldToThree) {
  const LogoRun r = run_logo(kBigFrames);
  EXPECT_EQ(r.result, 0u);  // no overrun: the play did not end in error
  EXPECT_EQ(Record{bumper_pcb.get()}.get(pcb::status) & 0x8000, 0u);
}

TEST_F(LogoDisc, APlayWithoutTheEndOfFileBitEndsAllTheSame) {
  const LogoRun r = run_logo(kNoEndOfFile);
  EXPECT_EQ(r.result, 0u);
  EXPECT_EQ(r.states.back(), 5u);
  EXPECT_EQ(r.weights_b.back(), 0u);
}

// Levels from `from` to `to` by `step`, both included.
std::vector<uint32_t> levels(int from, int to, int step) {
  std::vector<uint32_t> v;
  for (int l = from; step > 0 ? l <= to : l >= to; l += step) v.push_back(uint32_t(l));
  return v;
}
std::vector<uint32_t> operator+(std::vector<uint32_t> a, const std::vector<uint32_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
uint32_t weight_b(const IntroDisplay& d) { return fct_entry(d.fct_b, 4) & 0x3F; }
std::vector<uint32_t> zeros(size_t n) { return std::vector<uint32_t>(n, 0); }

// When the presses of the table come.
bool two_frames_shown(const IntroDisplay&) { return bumper_play_state.get() == 2 && bumper_frames_shown.get() >= 2; }
bool cross_fade_at_20(const IntroDisplay& d) { return bumper_play_state.get() == 3 && weight_b(d) == 20; }
bool logo_held(const IntroDisplay&) { return bumper_play_state.get() == 4; }
bool fade_out_at_41(const IntroDisplay& d) { return bumper_play_state.get() == 5 && weight_b(d) == 41; }

// A press in each state ends the play with 2458 once the fades after it are done: plane A's
// level and plane B's fall by 6 a call of the fade routine from where the module's table
// restarts them for that state (states 2 to 4: both from the cross-fade's level, plane A from
// 63 - level and plane B from the level; state 5: plane B from the level, while the play's own
// fade-out goes on by 2 a turn and ends the wait).
TEST_F(LogoDisc, AButtonEndsItEarlyInEachState) {
  constexpr uint32_t kWaitLoop = 0xE0766;  // the head of bumper_play's wait loop
  // Before any press: plane A full at the first frame, then the cross-fade's 64 steps, plane B
  // up 0..63 and plane A down 63..0.
  const std::vector<uint32_t> cross_a = std::vector<uint32_t>{63} + levels(63, 0, -1), cross_b = levels(0, 63, 1);
  // The fade-out pressed at its sleep after 41: each turn writes its level (39, 37, ...), then
  // the fade routine plane B from 37 down by 6 (31, 25, ... 1, then 0); the turn whose level
  // falls to 0 or below writes 1, then 0, and ends the wait. Plane A is written 0 by each call.
  std::vector<uint32_t> fade_out_b;
  for (int k = 0; k <= 18; ++k) {
    fade_out_b.push_back(uint32_t(39 - 2 * k));
    fade_out_b.push_back(uint32_t(std::max(0, 31 - 6 * k)));
  }
  fade_out_b.insert(fade_out_b.end(), {1, 0, 0});
  struct Case {
    const char* what;
    Press press;
    std::vector<uint32_t> a, b;  // the weights of FCT A and B entry 4, in the order written
    uint32_t ended;              // bumper_play_ended at the end: 0, the play was stopped
  } cases[] = {
      // Level 0: plane A from 63 (57 in the first call ... 0 in the eleventh), plane B 0 and
      // done at once.
      {"during the frames (state 2)", {bumper_os9_sleep_start, two_frames_shown},
       std::vector<uint32_t>{63} + levels(57, 3, -6) + zeros(1), zeros(11), 0},
      // Pressed at the sleep after plane B's 20 (plane A's 43): the turn makes no step and the
      // fades start at level 21, plane A from 42 (36 ... 0, seven calls), plane B from 21
      // (15, 9, 3, 0, then 0 until plane A is done).
      {"during the cross-fade (state 3)", {bumper_os9_sleep_start, cross_fade_at_20},
       std::vector<uint32_t>{63} + levels(63, 43, -1) + levels(36, 0, -6),
       levels(0, 20, 1) + std::vector<uint32_t>{15, 9, 3, 0, 0, 0, 0}, 0},
      // The logo held at level 63: plane A at 0 and done at once, plane B 57 ... 3, 0.
      {"while the logo is fully shown (state 4)", {kWaitLoop, logo_held}, cross_a + zeros(11),
       cross_b + levels(57, 3, -6) + zeros(1), 0},
      // After the fade-out's 63, 61, ... 41 (the play has ended).
      {"during the fade-out (state 5)", {bumper_os9_sleep_start, fade_out_at_41}, cross_a + zeros(20),
       cross_b + levels(63, 41, -2) + fade_out_b, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const LogoRun r = run_logo({}, &c.press);
    EXPECT_EQ(r.result, 2458u);
    EXPECT_EQ(r.weights_a, c.a);
    EXPECT_EQ(r.weights_b, c.b);
    EXPECT_EQ(bumper_play_ended.get(), c.ended);
    EXPECT_EQ(bumper_done.get(), 1u);
    EXPECT_EQ(bumper_button_pressed.get(), 1u);
    EXPECT_EQ(Record{bumper_pcb.get()}.get(pcb::audio_channel_mask), 0u);
  }
}

}  // namespace
