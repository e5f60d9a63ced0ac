// The scratch folder of a test program run by hand. Under ctest, TEST_TMPDIR names the build's
// own folder, and tests that write files make folders of their own under it
// (make_test_folder). A program run outside it would share the system's temporary folder with
// any other run of the same tests, so it gets a folder of its own for the run, removed when
// the tests end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "runtime/core/test_scratch.h"

namespace {

class ScratchFolder : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* given = std::getenv("TEST_TMPDIR");
    if (given && *given) return;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / "vsk_test_XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;  // TempDir() stays the system's folder
    folder_ = pattern;
    setenv("TEST_TMPDIR", (folder_.string() + "/").c_str(), 1);
  }
  void TearDown() override {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
    unsetenv("TEST_TMPDIR");
    folder_.clear();
  }

 private:
  std::filesystem::path folder_;
};

[[maybe_unused]] ::testing::Environment* const scratch_folder =
    ::testing::AddGlobalTestEnvironment(new ScratchFolder);

}  // namespace

std::filesystem::path make_test_folder(const std::string& prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  std::string name = prefix;
  if (info) name += std::string("_") + info->test_suite_name() + "_" + info->name();
  for (char& c : name)
    if (c == '/') c = '_';
  const std::filesystem::path base = ::testing::TempDir();
  std::error_code ec;
  std::filesystem::create_directories(base, ec);
  std::string folder = (base / (name + "_XXXXXX")).string();
  if (!mkdtemp(folder.data())) {
    ADD_FAILURE() << "no scratch folder " << folder << ": " << std::strerror(errno);
    return {};
  }
  return folder;
}
