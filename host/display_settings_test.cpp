#include "host/display_settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "host/build_identity.h"
#include "runtime/core/run_options.h"

namespace fs = std::filesystem;

namespace {

struct Settings : testing::Test {
  fs::path dir;
  void SetUp() override {
    dir = fs::temp_directory_path() / ("vsk_settings_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    run_options = RunOptions{};
    run_options.save_folder = dir.string();
    use(kHdBuild);
  }
  void TearDown() override {
    fs::remove_all(dir);
    run_options = RunOptions{};
    use(kHdBuild);
  }
  void use(const BuildIdentity& b) {
    build_identity = &b;
    reset_display_settings();
  }
  void file(const std::string& s) { std::ofstream(dir / "settings.ini") << s; }
  std::string read_file() {
    std::ifstream in(dir / "settings.ini");
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
};

TEST_F(Settings, TheFileAndTheCommandLine) {
  struct Case {
    const BuildIdentity* build;
    const char* file;
    std::vector<std::pair<const char*, const char*>> options;
    int32_t aspect, filter, fullscreen;
  } cases[] = {
      {&kHdBuild, "filter=2\n", {}, 0, 2, 0},
      {&kHdBuild, "filter=2\n", {{"--filter", "5"}}, 0, 5, 0},
      {&kHdBuild, "filter=2\n", {{"--filter", "4"}}, 0, 2, 0},  // the default never overrides
      {&kStandardBuild, "aspect=3\n", {{"--aspect", "0"}}, 3, 0, 0},
      {&kStandardBuild, "aspect=1\n", {{"--aspect", "2"}}, 2, 0, 0},
      {&kHdBuild, "fullscreen=1\n", {{"--windowed", nullptr}}, 0, 4, 1},
      {&kHdBuild, "fullscreen=0\n", {{"--fullscreen", nullptr}}, 0, 4, 1},
      // Later lines win, other lines are ignored, numbers are brought into range.
      {&kHdBuild, "aspect=1\nnoise\n filter=1\naspect=-1\nfilter=13\n", {}, 3, 1, 0},
      {&kStandardBuild, "filter=5\n", {}, 0, 1, 0},
      {&kHdBuild, nullptr, {}, 0, 4, 0},
  };
  for (const Case& c : cases) {
    use(*c.build);
    fs::remove(dir / "settings.ini");
    if (c.file) file(c.file);
    for (auto& [opt, value] : c.options) ASSERT_EQ(apply_display_option(opt, value), 0);
    load_settings();
    EXPECT_EQ(display_settings.aspect_mode, c.aspect) << (c.file ? c.file : "no file");
    EXPECT_EQ(display_settings.filter, c.filter) << (c.file ? c.file : "no file");
    EXPECT_EQ(display_settings.fullscreen_requested, c.fullscreen) << (c.file ? c.file : "no file");
  }
}

TEST_F(Settings, SaveWritesTheCurrentValues) {
  display_settings.aspect_mode = 2;
  display_settings.filter = 5;
  display_settings.fullscreen_now = 1;
  display_settings.fullscreen_requested = 0;
  save_settings();
  EXPECT_EQ(read_file(), "aspect=2\nfilter=5\nfullscreen=1\n");
  reset_display_settings();
  load_settings();
  EXPECT_EQ(display_settings.aspect_mode, 2);
  EXPECT_EQ(display_settings.filter, 5);
  EXPECT_EQ(display_settings.fullscreen_requested, 1);

  run_options.save_folder = (dir / "missing" / "deeper").string();
  testing::internal::CaptureStderr();
  save_settings();  // skipped, with a line that says why
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "settings not saved in '" +
                                                        (dir / "missing" / "deeper" / "settings.ini").string() +
                                                        "': " + std::strerror(ENOENT) + "\n");
  EXPECT_FALSE(fs::exists(dir / "missing"));
}

// A settings file that cannot be written over whole is left as it was, and the log says why:
// one the user made read-only, and one on a disk that takes only a few bytes (a file-size
// limit in a child, where a write past it fails).
TEST_F(Settings, AFailedSaveLeavesTheFileAsItWas) {
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must meet this folder, not one of its own
  display_settings.aspect_mode = 2;
  display_settings.filter = 5;
  const std::string path = (dir / "settings.ini").string();
  file("aspect=3\n");
  fs::permissions(dir / "settings.ini", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  testing::internal::CaptureStderr();
  save_settings();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "settings not saved in '" + path + "': it is read-only\n");
  EXPECT_EQ(read_file(), "aspect=3\n");

  fs::permissions(dir / "settings.ini", fs::perms::owner_read | fs::perms::owner_write);
  // The child's line comes back through a pipe, which no limit touches; the death test's own
  // capture of it is a file.
  const std::string expected = "settings not saved in '" + path + "': " + std::strerror(EFBIG) + "\n";
  EXPECT_EXIT(
      {
        std::signal(SIGXFSZ, SIG_IGN);
        int ends[2];
        if (pipe(ends) != 0) std::exit(126);
        const int console = dup(2);
        dup2(ends[1], 2);
        rlimit was;
        getrlimit(RLIMIT_FSIZE, &was);
        rlimit small = was;
        small.rlim_cur = 12;
        setrlimit(RLIMIT_FSIZE, &small);
        save_settings();
        setrlimit(RLIMIT_FSIZE, &was);
        dup2(console, 2);
        close(ends[1]);
        char text[1024];
        const ssize_t got = read(ends[0], text, sizeof text);
        const std::string logged(text, got > 0 ? size_t(got) : 0);
        std::fprintf(stderr, "%s", logged.c_str());
        std::exit(logged == expected ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(), "aspect=3\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1) << "a file left beside it";
}

// Lines are read whole: the part of a long line past what is read is no line of its own. And
// only a regular file is read: a pipe there would hold up the start (a child that an alarm
// ends, so that a read that blocks fails).
TEST_F(Settings, ReadLineByLineAndOnlyFromAFile) {
  const struct {
    std::string text;
    int32_t aspect, filter;
  } cases[] = {
      {std::string(127, 'x') + "filter=2\n", 0, 4},
      {"aspect=1" + std::string(300, ' ') + "\nfilter=2\n", 1, 2},
      // As an editor saves it: a UTF-8 byte-order mark and Windows line ends.
      {"\xEF\xBB\xBF" "aspect=3\r\nfilter=1\r\n", 3, 1},
  };
  for (const auto& c : cases) {
    reset_display_settings();
    file(c.text);
    load_settings();
    EXPECT_EQ(display_settings.aspect_mode, c.aspect) << c.text.size();
    EXPECT_EQ(display_settings.filter, c.filter) << c.text.size();
  }
  fs::remove(dir / "settings.ini");
  ASSERT_EQ(mkfifo((dir / "settings.ini").c_str(), 0600), 0);
  GTEST_FLAG_SET(death_test_style, "fast");  // the child must meet this folder, not one of its own
  EXPECT_EXIT(
      {
        alarm(60);
        reset_display_settings();
        load_settings();
        std::exit(display_settings.filter == 4 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST_F(Settings, FilterStepsCycleThroughTheBuildsFilters) {
  for (const BuildIdentity* b : {&kHdBuild, &kStandardBuild}) {
    use(*b);
    int32_t f = display_settings.filter;
    for (int i = 0; i < b->filter_count; ++i) {
      f = wrap_filter(f + 1);
      if (i + 1 < b->filter_count) {
        EXPECT_NE(f, display_settings.filter);
      }
    }
    EXPECT_EQ(f, display_settings.filter);
  }
  use(kHdBuild);
  EXPECT_STREQ(filter_name(4), "Cartoon HD");
  EXPECT_STREQ(filter_name(-1), "Cartoon HD+");
  EXPECT_STREQ(aspect_mode_name(7), "zoom to fill width");
  use(kStandardBuild);
  EXPECT_STREQ(filter_name(5), "smooth");
}

TEST_F(Settings, ClientSize) {
  int w, h;
  initial_client_size(1080, &w, &h);
  EXPECT_EQ(w, 1440);
  EXPECT_EQ(h, 810);
  apply_display_option("--size", "1000");
  initial_client_size(1080, &w, &h);
  EXPECT_EQ(w, 1000);
  EXPECT_EQ(h, 720);
  apply_display_option("--size", "1x1");
  initial_client_size(1080, &w, &h);
  EXPECT_EQ(w, 1);
  EXPECT_EQ(h, 1);
}

TEST_F(Settings, WindowTitle) {
  EXPECT_EQ(window_title_text(), "Vaskerel  (GDI)");
  display_settings.gpu_active = 1;
  display_settings.aspect_mode = 1;
  display_settings.filter = 2;
  EXPECT_EQ(window_title_text(), "Vaskerel  [4:3, CRT]");
  set_status_text("Snapshot 3 saved");
  EXPECT_EQ(window_title_text(), "Vaskerel  [4:3, CRT]  |  Snapshot 3 saved");
  set_status_text(std::string(200, 'x').c_str());
  EXPECT_EQ(std::string(StatusText).size(), 95u);
}

}  // namespace
