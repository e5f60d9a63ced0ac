#include "host/display_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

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
  save_settings();  // skipped silently
  EXPECT_FALSE(fs::exists(dir / "missing"));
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
