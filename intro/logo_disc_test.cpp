// The whole logo play on the fixture discs, with the runtime's own CD file manager, video and
// pointer drivers, signals and scheduler: the first play brings the picture and the keyed
// table, the frames come through the ring, the cross-fade, the fade-out, and the early end.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"
#include "runtime/cdrtos/disc.h"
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

// at_sleep runs at each of the intro's sleeps (the host's side of the machine: the pointer).
LogoRun run_logo(const DiscVariant& v, std::function<void()> at_sleep = {}) {
  LogoRun r;
  use_data_area();
  open_disc(v);
  r.d = make_display();
  kit::set_time_limit(kit::seconds(60));
  kit::spy(bumper_os9_sleep_start).copies([at_sleep](const kit::Call&) {
    if (at_sleep) at_sleep();
    return std::vector<kit::Area>{{bumper_play_state.address(), 4}};
  });
  kit::spy(bumper_dc_write_fct_instr_start).args(2);
  cpu.d[0] = r.d.path;
  cpu.d[1] = r.d.fct_a;
  r.result = kit::call(bumper_play_start, {r.d.fct_b, r.d.lct_a, r.d.lct_b, 480, 0, 0, 0, 0, 0});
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

TEST_F(LogoDisc, AButtonDuringTheFramesEndsItEarly) {
  // Button 1 goes down once two frames were shown; the pointer driver's field update (which
  // the kit's field tick leaves out) sees it and signals.
  const LogoRun r = run_logo({}, [] {
    if (bumper_frames_shown.get() < 2 || pointer_input.button1) return;
    pointer_input.button1 = 1;
    pointer_field_update();
  });
  EXPECT_EQ(r.result, 2458u);
  EXPECT_EQ(bumper_play_ended.get(), 0u);  // still running when the fades were done: stopped
  EXPECT_EQ(bumper_done.get(), 1u);
  EXPECT_EQ(r.weights_b.back(), 0u);
  EXPECT_EQ(bumper_button_pressed.get(), 1u);
  EXPECT_EQ(Record{bumper_pcb.get()}.get(pcb::audio_channel_mask), 0u);
}

}  // namespace
