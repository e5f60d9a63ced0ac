#include "host/presentation.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "host/display_settings.h"
#include "host/host_input.h"
#include "host/hotkeys.h"
#include "host/platform.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"

namespace fs = std::filesystem;

namespace {

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}
uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }

std::vector<uint8_t> slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct Presentation : testing::Test {
  fs::path dir;
  std::vector<uint32_t> frame = std::vector<uint32_t>(768 * 240);
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vsk_present_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    run_options = RunOptions{};
    run_options.headless = true;
    run_options.save_folder = dir.string();
    reset_presentation();
    for (size_t i = 0; i < frame.size(); ++i) frame[i] = uint32_t(i * 2654435761u);
  }
  void TearDown() override {
    fs::remove_all(dir);
    run_options = RunOptions{};
    reset_presentation();
  }
};

TEST_F(Presentation, FrameDumpIsA32BitTopDownBmp) {
  ASSERT_TRUE(write_frame_dump((dir / "f.bmp").c_str(), frame.data(), 768, 240));
  std::vector<uint8_t> b = slurp(dir / "f.bmp");
  ASSERT_EQ(b.size(), 768u * 240 * 4 + 54);
  EXPECT_EQ(b[0], 'B');
  EXPECT_EQ(b[1], 'M');
  EXPECT_EQ(le32(b, 2), 768u * 240 * 4 + 54);
  EXPECT_EQ(le32(b, 6), 0u);
  EXPECT_EQ(le32(b, 10), 54u);
  EXPECT_EQ(le32(b, 14), 40u);
  EXPECT_EQ(le32(b, 18), 768u);
  EXPECT_EQ(int32_t(le32(b, 22)), -240);
  EXPECT_EQ(le16(b, 26), 1u);
  EXPECT_EQ(le16(b, 28), 32u);
  for (size_t at = 30; at < 54; at += 4) EXPECT_EQ(le32(b, at), 0u) << at;
  // Pixels unchanged, top row first, each B, G, R, X.
  for (size_t i : {size_t(0), size_t(1), size_t(767), size_t(768), frame.size() - 1})
    EXPECT_EQ(le32(b, 54 + 4 * i), frame[i]) << i;
  EXPECT_FALSE(write_frame_dump((dir / "no" / "f.bmp").c_str(), frame.data(), 768, 240));
}

// A dump that cannot be written (here a read-only older one of its name) leaves that file as it
// was, and the first such failure is named once in the log.
TEST_F(Presentation, ADumpThatCannotBeWrittenKeepsTheOlderFileAndIsNamedOnce) {
  const fs::path older = dir / "frame_000001.bmp";
  std::ofstream(older, std::ios::binary) << "older";
  fs::permissions(older, fs::perms::owner_read);
  run_options.dump_interval = 1;
  testing::internal::CaptureStderr();
  present_frame(frame.data(), 768, 240);
  field_counter = 0;
  present_frame(frame.data(), 768, 240);
  const std::string said = testing::internal::GetCapturedStderr();
  fs::permissions(older, fs::perms::owner_all);
  EXPECT_EQ(slurp(older), (std::vector<uint8_t>{'o', 'l', 'd', 'e', 'r'}));
  EXPECT_EQ(said, "frame dump '" + older.string() +
                     "' not written: it is read-only; later dumps that fail are not named\n");
  EXPECT_FALSE(fs::exists(dir / "new.frame_000001.bmp"));
}

TEST_F(Presentation, DumpsAreNumberedByTheFieldCounter) {
  run_options.dump_interval = 60;
  for (int i = 0; i < 130; ++i) present_frame(frame.data(), 768, 240);
  EXPECT_EQ(field_counter, 130u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"frame_000060.bmp", "frame_000120.bmp"}));

  // A held run-ahead frame is neither counted nor dumped.
  run_options.dump_interval = 1;
  runahead_frame.presenting = 1;
  present_frame(frame.data(), 768, 240);
  runahead_frame.presenting = 0;
  EXPECT_EQ(field_counter, 130u);
  EXPECT_FALSE(fs::exists(dir / "frame_000131.bmp"));
  present_frame(frame.data(), 768, 240);
  EXPECT_TRUE(fs::exists(dir / "frame_000131.bmp"));
}

// A save folder as long as a folder may be: the dump keeps its whole name, which a cut would
// turn into another file's.
TEST_F(Presentation, ADumpInALongSaveFolderKeepsItsName) {
  const fs::path deep = dir / std::string(250, 'd');
  fs::create_directories(deep);
  run_options.save_folder = deep.string();
  run_options.dump_interval = 1;
  present_frame(frame.data(), 768, 240);
  std::vector<std::string> names;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file()) names.push_back(fs::relative(e.path(), dir).string());
  EXPECT_EQ(names, std::vector<std::string>{(fs::path(std::string(250, 'd')) / "frame_000001.bmp").string()});
}

// Who uses the coming field's picture: a dump due on it, a saved state waiting in the queue,
// or a window, unless the last run-ahead pass has shown that field's picture already.
TEST_F(Presentation, APictureIsWantedOnlyWhereItIsUsed) {
  struct Case {
    const char* what;
    uint32_t dump_interval;
    bool save_queued, window, runahead;
    int depth;
    bool shown_ahead, wanted;
  };
  const Case cases[] = {
      {"headless", 0, false, false, false, 1, false, false},
      {"headless, a dump on the next field", 3, false, false, false, 1, false, true},
      {"headless, no dump on the next field", 4, false, false, false, 1, false, false},
      {"headless, a saved state queued", 0, true, false, false, 1, false, true},
      {"a window", 0, false, true, false, 1, false, true},
      {"a window, a pass has shown the field", 0, false, true, true, 1, true, false},
      {"a window, run-ahead, no pass (or one that ended early) since the last field", 0, false, true, true, 1, false,
       true},
      {"a window, run-ahead inside a nested loop", 0, false, true, true, 2, false, true},
      {"a window, a pass has shown the field, a saved state queued", 0, true, true, true, 1, true, true},
      {"a pass has shown the field, a dump due", 3, false, true, true, 1, true, true},
  };
  static int shown;
  void (*window)(const uint32_t*, int, int) = [](const uint32_t*, int, int) { ++shown; };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_presentation();
    field_counter = 5;
    clear_hotkey_queue();
    run_options.dump_interval = c.dump_interval;
    run_options.runahead = c.runahead;
    if (c.save_queued) queue_hotkey_action(kActionSaveSlot);
    queue_hotkey_action(kActionNextSlot);
    platform_offscreen_window(c.window ? window : nullptr);
    loop_depth = c.depth;
    // As the field tick asks: the next field already scheduled.
    timer_init();
    timebase.next_field_time += timebase.field_period;
    runahead_frame.shown_for = c.shown_ahead ? timebase.next_field_time - timebase.field_period : -1;
    EXPECT_EQ(field_picture_wanted(), c.wanted);
    // A picture shown for an earlier field does not stand for this one.
    runahead_frame.shown_for = timebase.next_field_time - 2 * timebase.field_period;
    EXPECT_EQ(field_picture_wanted(), c.wanted || c.window);
    runahead_frame.shown_for = -1;
    loop_depth = 0;
    // A field whose picture was not made is counted, but not shown and not dumped.
    shown = 0;
    present_frame(nullptr, 768, 240);
    EXPECT_EQ(field_counter, 6u);
    EXPECT_EQ(shown, 0);
    present_frame(frame.data(), 768, 240);
    EXPECT_EQ(shown, c.window ? 1 : 0);
  }
  platform_offscreen_window(nullptr);
  clear_hotkey_queue();
  EXPECT_FALSE(fs::exists(dir / "frame_000006.bmp"));
}

TEST_F(Presentation, FieldLimitEndsTheRunWithStatusZero) {
  run_options.frame_limit = 1;
  run_options.dump_interval = 1;
  EXPECT_EXIT(present_frame(frame.data(), 768, 240), testing::ExitedWithCode(0), "reached 1 fields, exiting");
  run_options.frame_limit = 3;
  present_frame(frame.data(), 768, 240);
  present_frame(frame.data(), 768, 240);
  EXPECT_EXIT(present_frame(frame.data(), 768, 240), testing::ExitedWithCode(0), "reached 3 fields, exiting");
}

TEST_F(Presentation, PacingHoldsSixtyFieldsPerSecond) {
  run_options.headless = false;  // no window on Linux: only the pacing runs
  start_clock();
  double t0 = seconds_since_start();
  for (int i = 0; i < 6; ++i) present_frame(frame.data(), 768, 240);
  double took = seconds_since_start() - t0;
  // The first field only sets the schedule; five more wait 1/60 s each.
  EXPECT_GE(took, 5.0 / 60.0 - 0.002);
  // Fast-forward skips the wait.
  fast_forward = 1;
  t0 = seconds_since_start();
  for (int i = 0; i < 30; ++i) present_frame(frame.data(), 768, 240);
  EXPECT_LT(seconds_since_start() - t0, 0.25);
  fast_forward = 0;
}

TEST_F(Presentation, LateFieldsSwitchRunAheadOff) {
  run_options.runahead = true;
  start_clock();
  usleep(50000);  // a negative deadline would mean "not yet synchronised"
  // Two fields each more than half a period behind their target.
  frame_pacer.deadline = seconds_since_start() - 0.02;
  testing::internal::CaptureStderr();
  pace_field();
  EXPECT_EQ(frame_pacer.late_count, 1);
  frame_pacer.deadline = seconds_since_start() - 0.02;
  pace_field();
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_FALSE(run_options.runahead);
  EXPECT_EQ(frame_pacer.late_count, 0);
  EXPECT_NE(log.find("run-ahead disabled after repeated missed 60 Hz frame deadlines; press F6 to re-enable"),
            std::string::npos);
  EXPECT_STREQ(StatusText, "Run-ahead OFF (slow frame pacing; F6 to enable)");
  // A stall of more than a quarter second restarts the schedule: not late, no catching up.
  run_options.runahead = true;
  frame_pacer.deadline = seconds_since_start() - 2.0;
  pace_field();
  EXPECT_EQ(frame_pacer.late_count, 0);
  EXPECT_GT(frame_pacer.deadline, seconds_since_start() - 0.02);
}

TEST(GdiBox, CentredFourByThree) {
  struct Case {
    int cw, ch, left, top, w, h;
  } cases[] = {{1000, 600, 100, 0, 800, 600}, {640, 1000, 0, 260, 640, 480}, {800, 600, 0, 0, 800, 600},
               {1, 1, 0, 0, 1, 0}};
  for (const Case& c : cases) {
    GdiBox b = gdi_box(c.cw, c.ch);
    EXPECT_EQ(b.left, c.left) << c.cw << "x" << c.ch;
    EXPECT_EQ(b.top, c.top) << c.cw << "x" << c.ch;
    EXPECT_EQ(b.width, c.w) << c.cw << "x" << c.ch;
    EXPECT_EQ(b.height, c.h) << c.cw << "x" << c.ch;
  }
}

}  // namespace
