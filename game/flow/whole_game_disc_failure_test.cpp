// The whole game on the scenario disc: a disc that fails (game_disc_failure.h). The player
// starts a new game; the world's load fails once, play_error opens the world-data file again
// under the next name, and the load tries again and goes well. The player chooses place 1 on
// the map, whose playfield record begins with a sector the drive cannot read. Its load fails;
// play_error re-opens the file under the next two names in turn and the load tries again each
// time; the third failure puts the game into the disc-failure state: the clean-disc sign comes
// up on plane A while the clean-disc voice plays, and the menu opens on its page that offers
// to save before quitting. The player takes the option that quits, and the run ends as the
// process exits. It runs straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_failure.h"
#include "game/testkit/kit.h"
#include "runtime/media/audio_state.h"

namespace {

using namespace whole_game;
using WholeGameDiscFailure = kit::Test;

// The clean-disc sign's panel in its page (outline colour 3, inside 1) and its two lines.
constexpr int32_t kPanelLeft = 128, kPanelTop = 85, kPanelRight = 274, kPanelBottom = 150;
constexpr int32_t kLineX[2] = {144, 156}, kLineY[2] = {90, 115};
constexpr uint32_t kPageWidth = 416, kPageLines = 240;
constexpr int32_t kFieldWidth = 768, kFieldLines = 240;  // two field pixels a page pixel
constexpr uint32_t kSignOffset = 99872;  // the page's offset in plane A's memory
constexpr uint32_t kOfferPage = 4, kQuitOption = 1;
constexpr uint32_t kVoice = 26;
constexpr uint32_t kSectorFrames = 4704;  // one level-C stereo sector at the output rate
constexpr uint32_t kReopened = 0x114018;   // the return point of play_error's os9_open

uint32_t page_byte(uint32_t page, int32_t x, int32_t y) { return read8(page + uint32_t(y) * kPageWidth + uint32_t(x)); }

std::string string_at(uint32_t address) {
  std::string s;
  for (uint32_t a = address; read8(a) != 0; ++a) s += char(read8(a));
  return s;
}

// What the disc code's state was as play_error took a load's end.
struct Asked {
  uint32_t mode, retries, error;
  bool operator==(const Asked&) const = default;
};
inline void PrintTo(const Asked& a, std::ostream* os) {
  *os << "mode " << a.mode << " retries " << a.retries << " error " << a.error;
}

struct FailureSeen {
  std::vector<uint32_t> loads;           // load_playfield's room, call after call
  int world_tries = 0, room_tries = 0;   // the seeks to the world record's and place 1's record
  std::vector<Asked> asked;              // at each play_error
  std::vector<std::string> reopened;     // the names play_error opened the world data under
  std::vector<uint32_t> reopen_modes, reopen_paths;
  uint32_t mode_at_sign = 0, sign_offset = 0;
  uint32_t voice_path = 0, voice_seek = 0;
  kit::PcbFields voice_pcb{};
  uint64_t voice_frames = 0;             // what the voice put into the audio ring
  // The page on show as clean_disc silences the sound, the voice over.
  uint32_t selector = 0, shown = 0, corner = 0, far_corner = 0, inside = 0;
  int32_t stray = -1;                    // bytes set outside the panel
  GlyphsSeen lines[2], lines_wanted[2];
  // The field as shown then: its pixels unlike the background's inside the panel's place and
  // outside it.
  int32_t lit_in_panel = 0, lit_elsewhere = 0;
  uint32_t level_after = 0;
  // The menu and the quit.
  std::vector<uint32_t> menu_modes;      // play_mode at each run of the menu's code
  uint32_t quit_page = 0, quit_option = 0;  // where the player took the quit
  uint32_t quit_status = 0xFFFFFFFFu, mode_at_quit = 0, exit_status = 0xFFFFFFFFu;
  bool operator==(const FailureSeen&) const = default;
};
FailureSeen failure;

// The voice's frames, counted field by field from its start to clean_disc's silence.
bool voice_on = false;
int32_t ring_write = 0;
void count_voice() {
  if (!voice_on || audio_ring.size <= 0) return;
  failure.voice_frames += uint32_t((audio_ring.write - ring_write + audio_ring.size) % audio_ring.size);
  ring_write = audio_ring.write;
}

void look_at_the_sign() {
  FailureSeen& f = failure;
  f.selector = plane_a_selector.get();
  f.shown = plane_a_selector.get() * 99840 + 32;
  const uint32_t page = plane_a_memory.get() + kSignOffset;
  f.corner = page_byte(page, kPanelLeft, kPanelTop);
  f.far_corner = page_byte(page, kPanelRight, kPanelBottom);
  f.inside = page_byte(page, kPanelLeft + 8, kPanelBottom - 4);
  f.stray = 0;
  for (int32_t y = 0; y < int32_t(kPageLines); ++y)
    for (int32_t x = 0; x < int32_t(kPageWidth); ++x)
      if ((x < kPanelLeft || x > kPanelRight || y < kPanelTop || y > kPanelBottom) && page_byte(page, x, y) != 0)
        ++f.stray;
  const std::vector<uint32_t> field = disc::field_now();
  const uint32_t background = field[size_t(kHeadLines) * kFieldWidth];
  for (int32_t y = kHeadLines; y < kFieldLines; ++y)
    for (int32_t x = 0; x < kFieldWidth; ++x) {
      const int32_t px = x / 2, py = y - kHeadLines;
      const bool in_panel = px >= kPanelLeft && px <= kPanelRight && py >= kPanelTop && py <= kPanelBottom;
      if (field[size_t(y) * kFieldWidth + size_t(x)] != background) ++(in_panel ? f.lit_in_panel : f.lit_elsewhere);
    }
  for (int n = 0; n < 2; ++n) {
    f.lines[n] = glyphs_at(page, kPanelLeft + 2, kPanelRight - 1, kLineY[n], uint8_t(f.inside));
    f.lines_wanted[n] = text_layout(kLineX[n], disc::kCleanDiscTexts[n]);
  }
}

kit::Outcome failing_disc() {
  failure = FailureSeen{};
  voice_on = false;
  const kit::Outcome o = run_game_until(os9_exit_start, [] {
    additions.disc_failure = true;
    player.goal = disc::kPlaces[1];
    player.menu_plan = {{{0, 0}}, {{kOfferPage, kQuitOption}}};
    kit::spy_plays();
    kit::spy(load_playfield_start).args(2).copies([](const kit::Call& c) {
      failure.loads.push_back(c.args[0]);
      return none();
    });
    kit::spy(play_error_start).copies([](const kit::Call&) {
      failure.asked.push_back({play_mode.get(), play_retries.get(), play_error_flag.get()});
      return none();
    });
    kit::spy(os9_open_start).args(2).copies([](const kit::Call& c) {
      if (c.return_address == kReopened) failure.reopened.push_back(string_at(c.args[0]));
      return none();
    });
    // (clean_disc and start_voice_over are joined to their callers directly: the spies sit on
    // the calls clean_disc makes through the table.)
    kit::spy(display_clean_disc_sign_start).args(1).copies([](const kit::Call& c) {
      failure.mode_at_sign = play_mode.get();
      failure.sign_offset = c.args[0];
      return none();
    });
    // The sign faded up, the voice starts.
    kit::spy(fade_up_plane_A_start).copies([](const kit::Call&) {
      voice_on = true;
      ring_write = audio_ring.write;
      return none();
    });
    // clean_disc's silence once the voice has ended: the sign as it stands then.
    kit::spy(attenuation_start).args(1).copies([](const kit::Call& c) {
      if (voice_on && c.args[0] == 255) {
        count_voice();
        voice_on = false;
        look_at_the_sign();
      }
      return none();
    });
    kit::spy(do_mmenu_code_start).copies([](const kit::Call&) {
      failure.menu_modes.push_back(play_mode.get());
      return none();
    });
    kit::spy(quit_game_start).args(1).copies([](const kit::Call& c) {
      failure.quit_status = c.args[0];
      failure.mode_at_quit = play_mode.get();
      failure.quit_page = mmenu_page.get();
      failure.quit_option = mmenu_option.get();
      return none();
    });
    kit::spy(os9_exit_start).args(1);
    disc::after_each_field(count_voice);
  });
  FailureSeen& f = failure;
  for (const kit::Call& c : kit::calls_to(os9_open_start))
    if (c.return_address == kReopened) {
      f.reopen_modes.push_back(c.args[1]);
      f.reopen_paths.push_back(c.d0);
    }
  const std::vector<kit::Play> plays = kit::plays();
  const std::vector<kit::Call> seeks = kit::calls_to(os9_seek_start);
  if (!plays.empty() && !seeks.empty()) {
    f.voice_path = plays.back().path;
    f.voice_pcb = kit::pcb_fields(plays.back());
    f.voice_seek = seeks.back().args[1];
  }
  for (const kit::Call& c : seeks) {
    f.world_tries += c.args[1] == disc::kWorldRecordSector * 2048;
    f.room_tries += c.args[1] == disc::kUnreadableSector * 2048;
  }
  f.level_after = attenuation_level.get();
  for (const kit::Call& c : kit::calls_to(os9_exit_start)) f.exit_status = c.args[0];
  return o;
}

void expect_disc_failure(const FailureSeen& f) {
  // The world record read twice, place 1's three times; one load of the place, never a later
  // one: the game leaves from the disc-failure state.
  EXPECT_EQ(f.world_tries, 2);
  EXPECT_EQ(f.room_tries, int(disc::kFailedReads));
  EXPECT_EQ(f.loads, (std::vector<uint32_t>{disc::kPlaces[1].room}));
  // As play_error finds the loads' ends: the world's failed attempt at play_mode 0, its good one
  // at 1; the place's load back at 0, its attempts failed at 0, 1 and 2. The retries count on
  // from the module's start across the two loads; every other load went well.
  ASSERT_GE(f.asked.size(), 5u);
  size_t world = 0;
  while (world < f.asked.size() && f.asked[world].error == 0) ++world;
  ASSERT_LT(world + 1, f.asked.size() - 3);
  const size_t place = f.asked.size() - 3;
  for (size_t k = 0; k < place; ++k) {
    if (k == world) continue;
    EXPECT_EQ(f.asked[k].error, 0u) << "load " << k;
  }
  const uint32_t r0 = f.asked[world].retries;
  EXPECT_EQ(f.asked[world], (Asked{0, r0, 1}));
  EXPECT_EQ(f.asked[world + 1], (Asked{1, (r0 + 1) % 3, 0}));
  EXPECT_EQ(f.asked[place], (Asked{0, (r0 + 1) % 3, 1}));
  EXPECT_EQ(f.asked[place + 1], (Asked{1, (r0 + 2) % 3, 1}));
  EXPECT_EQ(f.asked[place + 2], (Asked{2, r0, 1}));
  // Three re-opens, for reading, under the three names in the order the retries give them;
  // each found the file.
  const uint32_t names[3] = {retry_file_name_0.address(), retry_file_name_1.address(), retry_file_name_2.address()};
  EXPECT_EQ(f.reopened, (std::vector<std::string>{string_at(names[(r0 + 1) % 3]), string_at(names[(r0 + 2) % 3]),
                                                  string_at(names[r0])}));
  EXPECT_EQ(f.reopen_modes, (std::vector<uint32_t>{1, 1, 1}));
  ASSERT_EQ(f.reopen_paths.size(), 3u);
  for (uint32_t p : f.reopen_paths) EXPECT_NE(p, 0xFFFFFFFFu);
  // The disc-failure state: the sign drawn into the page at its offset, the clean-disc voice
  // played from the re-opened file on its channel, to its end.
  EXPECT_EQ(f.mode_at_sign, 3u);
  EXPECT_EQ(f.sign_offset, kSignOffset);
  EXPECT_EQ(f.voice_path, f.reopen_paths[2]);
  EXPECT_EQ(f.voice_seek, (kVoice + 15146) * 2048);
  const uint32_t mask = 1u << (kVoice % 16);
  EXPECT_EQ(f.voice_pcb, (kit::PcbFields{501, 1, mask, mask, 0, 0, 0}));
  EXPECT_NEAR(double(f.voice_frames), double(disc::kCleanDiscVoiceSectors * kSectorFrames), 2.0);
  // The sign, on the page plane A shows: its panel, its two lines and nothing else.
  EXPECT_EQ(f.selector, 1u);
  EXPECT_EQ(f.shown, kSignOffset);
  EXPECT_EQ(f.corner, 3u);
  EXPECT_EQ(f.far_corner, 3u);
  EXPECT_EQ(f.inside, 1u);
  EXPECT_EQ(f.stray, 0) << "the page cleared around the panel";
  for (int n = 0; n < 2; ++n) EXPECT_EQ(f.lines[n], f.lines_wanted[n]) << "line " << n << ", glyph by glyph";
  // On the screen, under the display's head lines: the panel's place lit, nothing else.
  EXPECT_EQ(f.lit_in_panel, 2 * (kPanelRight - kPanelLeft + 1) * (kPanelBottom - kPanelTop + 1));
  EXPECT_EQ(f.lit_elsewhere, 0);
  // play_mode 3 from there on: the menu opens on its offer page, whose quitting option ends
  // the program through quit_game(0).
  ASSERT_FALSE(f.menu_modes.empty());
  EXPECT_EQ(f.menu_modes.back(), 3u);
  EXPECT_EQ(f.quit_page, kOfferPage);
  EXPECT_EQ(f.quit_option, kQuitOption);
  EXPECT_EQ(f.quit_status, 0u);
  EXPECT_EQ(f.mode_at_quit, 3u);
  EXPECT_EQ(f.exit_status, 0u);
  EXPECT_EQ(f.level_after, 255u);
}

TEST_F(WholeGameDiscFailure, APlaceThatCannotBeReadShowsTheCleanDiscSignAndTheMenuQuits) {
  expect_whole(failing_disc(), os9_exit_start);
  expect_disc_failure(failure);
}

TEST_F(WholeGameDiscFailure, APlaceThatCannotBeReadReplay) {
  expect_same_replayed<FailureSeen>(failing_disc, os9_exit_start, failure, expect_disc_failure);
}

const Scenario kReached([] { failing_disc(); });

}  // namespace
