#include "runtime/core/own_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "runtime/core/test_scratch.h"

namespace fs = std::filesystem;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void write_file(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Each row sets up the folder around "target", replaces it with "fresh", and checks what the
// folder holds after: the target's bytes, and the bytes of the other files named.
struct ReplaceRow {
  const char* what;
  std::function<void(const fs::path& folder)> before;
  const char* refusal;        // "" when the replacement is made
  const char* target_after;   // the target's bytes after
  const char* other;          // another file of the folder, or ""
  const char* other_after;    // its bytes after
};

}  // namespace

TEST(OwnFiles, AReplacementIsWholeOrNotAtAll) {
  const ReplaceRow rows[] = {
      {"no file yet", [](const fs::path&) {}, "", "fresh", "", ""},
      {"a file of its own", [](const fs::path& d) { write_file(d / "target", "old bytes"); }, "", "fresh", "", ""},
      {"a symbolic link: the name gets a file, what it led to stays",
       [](const fs::path& d) {
         write_file(d / "notes.txt", "notes");
         fs::create_symlink(d / "notes.txt", d / "target");
       },
       "", "fresh", "notes.txt", "notes"},
      {"a read-only hard link: replaced all the same, the other name keeps its bytes",
       [](const fs::path& d) {
         write_file(d / "notes.txt", "notes");
         fs::permissions(d / "notes.txt", fs::perms::owner_read | fs::perms::group_read);
         fs::create_hard_link(d / "notes.txt", d / "target");
       },
       "", "fresh", "notes.txt", "notes"},
      {"a read-only file of its own",
       [](const fs::path& d) {
         write_file(d / "target", "kept");
         fs::permissions(d / "target", fs::perms::owner_read);
       },
       "it is read-only", "kept", "", ""},
      {"a folder", [](const fs::path& d) { fs::create_directory(d / "target"); }, "it is a folder", nullptr, "", ""},
      {"a left-over link at the new name: removed, never written through",
       [](const fs::path& d) {
         write_file(d / "target", "old bytes");
         write_file(d / "notes.txt", "notes");
         fs::create_symlink(d / "notes.txt", d / "new.target");
       },
       "", "fresh", "notes.txt", "notes"},
  };
  for (const ReplaceRow& row : rows) {
    SCOPED_TRACE(row.what);
    const fs::path folder = make_test_folder("own_files");
    row.before(folder);
    const std::string fresh = "fresh";
    EXPECT_EQ(replace_file_whole((folder / "target").string(), fresh.data(), fresh.size()), row.refusal);
    if (row.target_after) {
      EXPECT_EQ(read_file(folder / "target"), row.target_after);
    }
    if (*row.other) {
      EXPECT_EQ(read_file(folder / row.other), row.other_after);
    }
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / "new.target")));
    std::error_code ec;
    fs::permissions(folder, fs::perms::all, ec);
    for (const auto& entry : fs::directory_iterator(folder)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
    fs::remove_all(folder);
  }
}

// A write that the system cuts short (a file-size limit, as a full disk does) leaves the old
// file whole and no new one beside it, and says why.
TEST(OwnFiles, AFailedWriteLeavesTheOldFile) {
  const fs::path folder = make_test_folder("own_files");
  write_file(folder / "target", "old bytes");
  const std::string path = (folder / "target").string();
  // In a child: the limit and the ignored signal are the process's own.
  const auto write_over_the_limit = [&path] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4, 4};
    setrlimit(RLIMIT_FSIZE, &limit);
    const std::string big(4096, 'x');
    std::_Exit(replace_file_whole(path, big.data(), big.size()) == system_reason(EFBIG) ? 0 : 1);
  };
  EXPECT_EXIT(write_over_the_limit(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_file(folder / "target"), "old bytes");
  EXPECT_FALSE(fs::exists(folder / "new.target"));
  fs::remove_all(folder);
}

TEST(OwnFiles, FrameDumpNames) {
  EXPECT_EQ(frame_dump_name(60), "frame_000060.bmp");
  EXPECT_EQ(frame_dump_name(12345678), "frame_12345678.bmp");
}
