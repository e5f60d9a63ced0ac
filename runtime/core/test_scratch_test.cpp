#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>

// Outside ctest a run gets a scratch folder of its own. The ctest entry test_scratch_folder
// runs this twice without TEST_TMPDIR and checks that the two folders differ and are gone
// once each run has ended; under ctest it writes into the build's folder.
TEST(TestScratch, TheFolderIsThereAndWritable) {
  const std::filesystem::path folder = ::testing::TempDir();
  ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
  const std::filesystem::path file = folder / "test_scratch_probe.txt";
  std::ofstream(file) << "probe";
  EXPECT_TRUE(std::filesystem::exists(file));
  std::filesystem::remove(file);
  std::cout << "scratch folder: " << folder.string() << "\n";
}
