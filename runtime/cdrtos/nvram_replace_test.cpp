// A save replaced whole or not at all: the game's save calls on the NVRAM files under a full
// disk, a failed write or close, a refusal for lack of room, a kill after any call, and a
// read-only save; and what the next start makes of what they left.
#include <signal.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/core/runahead.h"
#include "runtime/core/test_seams.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kName = 0x9000, kBuf = 0xA000;
constexpr char kSlot[] = "/nvr/vsksv1nvri";
constexpr char kSlotFile[] = "nvr_vsksv1nvri";
constexpr char kNone[] = "(no file)";

// A save of the game's size (131 bytes): the old one in the slot, and the one the run writes.
std::string save_bytes(char seed) {
  std::string s(131, '\0');
  for (size_t i = 0; i < s.size(); ++i) s[i] = char(seed + i * 7);
  return s;
}
const std::string kOld = save_bytes('o'), kNew = save_bytes('n');

// The game's calls of one save, in order, each a step a kill can fall after: the old save read
// and its check word rewritten in place, the delete, the free space asked of the device, the
// new file created and written in the pieces the library writes, its check word, the close.
enum Step {
  kOpenOld, kReadHeader, kChecksumReads, kSeekOld, kCheckWordOld, kCloseOld,
  kDelete,
  kOpenDevice, kFreeSpace, kCloseDevice,
  kCreate, kWriteHeader, kWriteFirstString, kWriteSecondString, kWriteData,
  kChecksumReadsNew, kSeekNew, kCheckWordNew, kCloseNew,
  kSteps,
};
constexpr const char* kStepNames[kSteps] = {
    "I$Open of the old save, mode 3", "I$Read of its header", "its checksum's reads", "I$Seek 0",
    "I$Write of its check word", "I$Close",
    "I$Delete",
    "I$Open '/nvr' mode 0x81", "I$GetStt 0x43", "I$Close of the device",
    "I$Create mode 3", "I$Write of 8 bytes", "I$Write of 18 bytes", "I$Write of 6 bytes", "I$Write of 99 bytes",
    "the new file's checksum reads", "I$Seek 0 on the new file", "I$Write of the new check word",
    "I$Close of the new file",
};

// A file size limit for the rest of a death test's child (SIGXFSZ ignored, so that a write past
// it fails with EFBIG as on a full disk). Standard error, which the test reads from a file, goes
// to a pipe meanwhile, which no limit reaches; lines_kept_end() lifts the limit and hands on what
// the pipe holds.
int kept_stderr = -1, lines_pipe = -1;
void lines_kept_under(rlim_t limit) {
  int ends[2];
  if (pipe(ends) != 0) std::_Exit(5);
  std::fflush(stderr);
  kept_stderr = dup(2);
  dup2(ends[1], 2);
  close(ends[1]);
  lines_pipe = ends[0];
  signal(SIGXFSZ, SIG_IGN);
  const rlimit r = {limit, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &r);
}
void lines_kept_end() {
  const rlimit any = {RLIM_INFINITY, RLIM_INFINITY};
  setrlimit(RLIMIT_FSIZE, &any);
  std::fflush(stderr);
  dup2(kept_stderr, 2);
  char text[4096];
  for (ssize_t n; (n = read(lines_pipe, text, sizeof text)) > 0;) (void)!write(2, text, size_t(n));
}

// The close of a replacement fails after a good flush, as no file system here does by itself.
int close_and_fail(std::FILE* f) {
  std::fclose(f);
  errno = EIO;
  return EOF;
}
// The sync of a replacement before its rename fails, as a failing disk's does.
bool sync_and_fail(std::FILE*) {
  errno = EIO;
  return false;
}
// Every write fails as on a full disk.
size_t full_disk(const void*, size_t, size_t, std::FILE*) {
  errno = ENOSPC;
  return 0;
}

class Saves : public OsTest {
 protected:
  void TearDown() override {
    reset_test_seams();
    OsTest::TearDown();
  }
  // A save folder of the row's own, started as the player starts.
  void start_in(const std::string& row) {
    const fs::path saves = folder_ / row;
    fs::create_directory(saves);
    run_options.save_folder = saves.string();
    os_init();
  }
  fs::path saves() const { return run_options.save_folder; }
  // The slot's bytes as the folder holds them, read without the player: or kNone.
  std::string on_disk() const { return fs::exists(saves() / kSlotFile) ? read_file(saves() / kSlotFile) : kNone; }
  void put_save(const std::string& bytes) const { std::ofstream(saves() / kSlotFile, std::ios::binary) << bytes; }
  // The next start after this run: the run's end, then start-up.
  void next_start() {
    end_nvram_files();
    os_init();
  }
  // What the next I$Open of the slot finds: its bytes, or kNone.
  std::string slot_bytes() {
    const int p = open(kSlot, 1);
    if (p < 0) return kNone;
    std::string bytes;
    while (call(0x89, uint32_t(p), 64) == 0)
      for (uint32_t i = 0; i < cpu.d[1]; ++i) bytes += char(read8(kBuf + i));
    call(0x8F, uint32_t(p), 0);
    return bytes;
  }
  // The files a save leaves beside the slot's: none once it is settled.
  std::set<std::string> left_over() const {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(saves()))
      if (e.is_regular_file() && e.path().filename().string().compare(0, 4, "nvr_") != 0)
        names.insert(e.path().filename().string());
    return names;
  }

  int open(const char* name, uint32_t mode, bool create = false) {
    harness::put_string(kName, name);
    cpu.a[0] = kName;
    cpu.d[0] = mode;
    trap(create ? 0x83 : 0x84);
    return cpu.c ? -int(cpu.d[1] & 0xFFFF) : int(cpu.d[0]);
  }
  uint32_t call(uint32_t code, uint32_t path, uint32_t d1) {
    cpu.d[0] = path;
    cpu.d[1] = d1;
    cpu.a[0] = kBuf;
    trap(code);
    return cpu.c ? cpu.d[1] & 0xFFFF : 0;
  }
  uint32_t write(uint32_t path, const std::string& bytes) {
    mem_copy_in(kBuf, bytes.data(), uint32_t(bytes.size()));
    return call(0x8A, path, uint32_t(bytes.size()));
  }
  uint32_t remove_slot() {
    harness::put_string(kName, kSlot);
    cpu.a[0] = kName;
    cpu.d[1] = 0;
    trap(0x87);
    return cpu.c ? cpu.d[1] & 0xFFFF : 0;
  }
  // Opens a path, the error as a number: 0 and the path in `path`, or the error.
  uint32_t opened(int result) {
    if (result < 0) return uint32_t(-result);
    path_ = uint32_t(result);
    return 0;
  }

  // One step of the save: 0, or the error it failed with.
  uint32_t step(Step s) {
    switch (s) {
      case kOpenOld: return opened(open(kSlot, 3));
      case kReadHeader: return call(0x89, path_, 8);
      case kChecksumReads:
      case kChecksumReadsNew:
        if (uint32_t e = call(0x88, path_, 8)) return e;
        for (int i = 0; i < 3; ++i)
          if (uint32_t e = call(0x89, path_, 1)) return e;
        return 0;
      case kSeekOld:
      case kSeekNew: return call(0x88, path_, 0);
      case kCheckWordOld: return write(path_, kOld.substr(0, 2));
      case kCloseOld:
      case kCloseDevice:
      case kCloseNew: return call(0x8F, path_, 0);
      case kDelete: return remove_slot();
      case kOpenDevice: return opened(open("/nvr", 0x81));
      case kFreeSpace:
        if (uint32_t e = call(0x8D, path_, 0x43)) return e;
        free_ = cpu.d[2];
        return 0;
      case kCreate: return opened(open(kSlot, 3, true));
      case kWriteHeader: return write(path_, kNew.substr(0, 8));
      case kWriteFirstString: return write(path_, kNew.substr(8, 18));
      case kWriteSecondString: return write(path_, kNew.substr(26, 6));
      case kWriteData: return write(path_, kNew.substr(32));
      case kCheckWordNew: return write(path_, kNew.substr(0, 2));
      case kSteps: break;
    }
    return 0;
  }
  // The save's steps before `end`, each of which must succeed. The old save's steps are left
  // out for a slot that holds none, as the game's open finds nothing to read.
  bool steps_before(Step end, bool old_there = true) {
    for (int s = old_there ? 0 : kDelete; s < end; ++s) {
      const uint32_t e = step(Step(s));
      EXPECT_EQ(e, 0u) << kStepNames[s];
      if (e) return false;
    }
    return true;
  }

  uint32_t path_ = 0;
  uint32_t free_ = 0;
};

// A kill after any call of the save: the next start finds the complete old save, or once the
// new one's close has returned, the complete new one; and nothing beside it.
TEST_F(Saves, AKillAfterAnyCallLeavesTheOldOrTheNewSave) {
  for (int k = 0; k <= kSteps; ++k) {
    SCOPED_TRACE(k == 0 ? "before the first call" : kStepNames[k - 1]);
    start_in("kill_after_" + std::to_string(k));
    put_save(kOld);
    EXPECT_EXIT(
        {
          if (!steps_before(Step(k))) std::_Exit(2);
          kill(getpid(), SIGKILL);
        },
        testing::KilledBySignal(SIGKILL), "");
    next_start();
    EXPECT_EQ(slot_bytes(), k == kSteps ? kNew : kOld);
    EXPECT_EQ(left_over(), std::set<std::string>{});
  }
}

// A create, a write or a close that fails: the call fails (I$Create with E$FNA, a write and the
// close of its path with E$Write) and one line names the file, the system's reason and whether a
// save was there. The slot then holds the old save or no file; from the run's end (a normal
// exit) on the old save again, and nothing is left beside it.
TEST_F(Saves, AFailedCreateWriteOrCloseKeepsTheOldSave) {
  struct Row {
    const char* what;
    bool old_there;
    Step failing;
    uint32_t error;
    std::function<void(const fs::path& saves)> arrange;  // in the test, before the run
    rlim_t size_limit;                                    // 0: none
    const char* line;
  } rows[] = {
      {"the create fails", true, kCreate, E_FNA,
       [](const fs::path& s) { fs::create_directories(s / "new.nvr_vsksv1nvri" / "in_the_way"); }, 0,
       "cannot create NVRAM file '.*/nvr_vsksv1nvri' as '.*/new.nvr_vsksv1nvri': Directory not empty; "
       "the old save is kept"},
      {"the create fails, no save there", false, kCreate, E_FNA,
       [](const fs::path& s) { fs::create_directories(s / "new.nvr_vsksv1nvri" / "in_the_way"); }, 0,
       "cannot create NVRAM file '.*/nvr_vsksv1nvri' as '.*/new.nvr_vsksv1nvri': Directory not empty; "
       "no save was there"},
      {"the data write passes a file size limit", true, kWriteData, E_Write, [](const fs::path&) {}, 40,
       "write to NVRAM path 3 \\('/nvr/vsksv1nvri'\\) failed: File too large; the old save is kept"},
      {"the data write passes a file size limit, no save there", false, kWriteData, E_Write,
       [](const fs::path&) {}, 40,
       "write to NVRAM path 3 \\('/nvr/vsksv1nvri'\\) failed: File too large; no save was there"},
      {"the close fails", true, kCloseNew, E_Write, [](const fs::path&) { nvram_host_close = close_and_fail; }, 0,
       "NVRAM file '.*/nvr_vsksv1nvri' not written: cannot close '.*/new.nvr_vsksv1nvri': Input/output error; "
       "the old save is kept"},
      {"the sync fails", true, kCloseNew, E_Write, [](const fs::path&) { nvram_host_sync = sync_and_fail; }, 0,
       "NVRAM file '.*/nvr_vsksv1nvri' not written: cannot sync '.*/new.nvr_vsksv1nvri': Input/output error; "
       "the old save is kept"},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    start_in("failure_" + std::to_string(n++));
    if (r.old_there) put_save(kOld);
    r.arrange(saves());
    EXPECT_EXIT(
        {
          if (r.size_limit) lines_kept_under(r.size_limit);
          if (!steps_before(r.failing, r.old_there)) std::_Exit(2);
          if (step(r.failing) != r.error) std::_Exit(3);
          // The game closes a path whose write failed; the close discards the new file.
          if (r.failing > kCreate && r.failing < kCloseNew && step(kCloseNew) != E_Write) std::_Exit(4);
          if (r.size_limit) lines_kept_end();
          // Its failure path deletes what it made: there is nothing at the name.
          if (remove_slot() != 0) std::_Exit(5);
          const std::string found = slot_bytes();
          if (found != kNone && found != kOld) std::_Exit(6);
          std::exit(0);  // the run's end settles the slot
        },
        testing::ExitedWithCode(0), r.line);
    reset_test_seams();
    // The exit's own settling, before any start: the old save back under its name, nothing beside.
    EXPECT_EQ(on_disk(), r.old_there ? kOld : kNone);
    EXPECT_EQ(left_over(), std::set<std::string>{});
    os_init();
    EXPECT_EQ(slot_bytes(), r.old_there ? kOld : kNone);
    std::set<std::string> left = left_over();
    EXPECT_EQ(left, std::set<std::string>{});
  }
}

// The free space the game asks for after its delete counts the old save as gone: with 227 bytes
// free then the save goes on and replaces it; with 226 the game refuses, deletes again and
// writes nothing, and the old save is back from the run's end on.
TEST_F(Saves, TheFreeSpaceAfterTheDeleteCountsTheOldSaveAsGone) {
  for (uint32_t free : {227u, 226u}) {
    SCOPED_TRACE(free);
    start_in("free_" + std::to_string(free));
    put_save(kOld);
    // A filler beside the save leaves `free` bytes once the save's 131 + 64 are gone.
    std::ofstream(saves() / "nvr_filler", std::ios::binary) << std::string(8192 - 64 - free, 'f');
    ASSERT_TRUE(steps_before(kCloseDevice));
    EXPECT_EQ(free_, free);
    ASSERT_EQ(step(kCloseDevice), 0u);
    if (free == 227) {
      for (int s = kCreate; s < kSteps; ++s) EXPECT_EQ(step(Step(s)), 0u) << kStepNames[s];
      EXPECT_EQ(slot_bytes(), kNew);
    } else {
      EXPECT_EQ(remove_slot(), 0u);  // finds no file: the aside copy stays as it is
      EXPECT_EQ(slot_bytes(), kNone);
    }
    EXPECT_EQ(left_over(), free == 227 ? std::set<std::string>{} : std::set<std::string>{"old.nvr_vsksv1nvri"});
    next_start();
    EXPECT_EQ(slot_bytes(), free == 227 ? kNew : kOld);
    EXPECT_EQ(left_over(), std::set<std::string>{});
  }
}

// A read-only save (no owner write bit; the tests run as root, whose opens pass over the bits)
// is kept and seen: opened for writing it is opened for reading, with a line, and its writes
// fail, but for one of the bytes it holds already; I$Delete and I$Create leave it alone and fail with E$FNA and a line. A delete that the
// system refuses, or of what is no regular file, fails the same way.
TEST_F(Saves, AReadOnlySaveIsKeptAndSeen) {
  const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  struct Row {
    const char* what;
    std::function<void(const fs::path& saves)> arrange;
    std::function<void()> calls;
    std::vector<std::string> lines;  // '@' the save folder
  } rows[] = {
      {"I$Open mode 1", [&](const fs::path& s) { fs::permissions(s / kSlotFile, read_only); },
       [&] {
         EXPECT_EQ(open(kSlot, 1), 3);
         EXPECT_EQ(call(0x89, 3, 200), 0u);
         EXPECT_EQ(cpu.d[1], 131u);
         EXPECT_EQ(call(0x8F, 3, 0), 0u);
       },
       {}},
      {"I$Open mode 3, a read and writes", [&](const fs::path& s) { fs::permissions(s / kSlotFile, read_only); },
       [&] {
         EXPECT_EQ(open(kSlot, 3), 3);
         EXPECT_EQ(call(0x89, 3, 8), 0u);
         // The check word as it stands, as the game's close writes it: nothing changes.
         EXPECT_EQ(call(0x88, 3, 0), 0u);
         EXPECT_EQ(write(3, kOld.substr(0, 2)), 0u);
         EXPECT_EQ(cpu.d[1], 2u);
         EXPECT_EQ(call(0x8D, 3, 5), 0u);
         EXPECT_EQ(cpu.d[2], 2u) << "the position moves past the bytes";
         // Other bytes, and the same bytes and more than the file holds, fail.
         EXPECT_EQ(call(0x88, 3, 0), 0u);
         EXPECT_EQ(write(3, "XX"), 245u);
         EXPECT_EQ(call(0x8D, 3, 5), 0u);
         EXPECT_EQ(cpu.d[2], 0u) << "a failed write moves nothing";
         EXPECT_EQ(call(0x88, 3, uint32_t(kOld.size()) - 1), 0u);
         EXPECT_EQ(write(3, kOld.substr(kOld.size() - 1) + "X"), 245u);
         EXPECT_EQ(call(0x8F, 3, 0), 0u);
       },
       {"NVRAM file '@/nvr_vsksv1nvri' is read-only: opened for reading",
        "write to NVRAM path 3 ('/nvr/vsksv1nvri') failed: the file is read-only",
        "write to NVRAM path 3 ('/nvr/vsksv1nvri') failed: the file is read-only"}},
      {"I$Delete", [&](const fs::path& s) { fs::permissions(s / kSlotFile, read_only); },
       [&] { EXPECT_EQ(remove_slot(), 214u); },
       {"NVRAM file '@/nvr_vsksv1nvri' is read-only: not deleted"}},
      {"I$Create", [&](const fs::path& s) { fs::permissions(s / kSlotFile, read_only); },
       [&] { EXPECT_EQ(open(kSlot, 3, true), -214); },
       {"NVRAM file '@/nvr_vsksv1nvri' is read-only: not replaced"}},
      {"I$Delete that the system refuses",
       [&](const fs::path& s) { fs::create_directories(s / "old.nvr_vsksv1nvri" / "in_the_way"); },
       [&] { EXPECT_EQ(remove_slot(), 214u); },
       {"cannot delete NVRAM file '@/nvr_vsksv1nvri': cannot rename it to '@/old.nvr_vsksv1nvri': Is a directory"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    start_in("read_only");
    put_save(kOld);
    r.arrange(saves());
    const fs::perms mode = fs::status(saves() / kSlotFile).permissions();
    const size_t log_before = log_text().size();
    r.calls();
    const std::string lines = log_text().substr(log_before);
    // Each line as often as the row lists it.
    for (const std::string& listed : r.lines) {
      std::string line = listed;
      for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, saves().string());
      EXPECT_EQ(count_of(lines, line + "\n"), size_t(std::count(r.lines.begin(), r.lines.end(), listed))) << lines;
    }
    if (r.lines.empty()) {
      EXPECT_EQ(lines.find("read-only"), std::string::npos) << lines;
    }
    EXPECT_EQ(slot_bytes(), kOld);
    EXPECT_EQ(fs::status(saves() / kSlotFile).permissions(), mode);
    EXPECT_EQ(left_over(), std::set<std::string>{});
    fs::remove_all(saves());
  }
  // A folder under a save's name is the user's: I$Delete leaves it.
  start_in("folder");
  fs::create_directory(saves() / kSlotFile);
  EXPECT_EQ(remove_slot(), 214u);
  EXPECT_TRUE(fs::is_directory(saves() / kSlotFile));
  EXPECT_NE(log_text().find("NVRAM file '" + run_options.save_folder + "/nvr_vsksv1nvri' is not a regular file: not deleted"),
            std::string::npos);
}

// What a save cut short left, the next start settles: an aside copy goes back where the slot
// has no file and goes where it has one; a new file that never took the name goes; a line names
// each. The user's own files that only look alike stay.
TEST_F(Saves, TheNextStartSettlesWhatASaveLeft) {
  const std::string put_back = "put the old save '@/old.nvr_vsksv1nvri' back as '@/nvr_vsksv1nvri'";
  const std::string aside_gone = "removed '@/old.nvr_vsksv1nvri', an old copy of '@/nvr_vsksv1nvri', which stands";
  const std::string new_gone = "removed '@/new.nvr_vsksv1nvri', a new NVRAM file that never took its name";
  struct Row {
    const char* what;
    std::string slot, aside, made;  // "" for none
    std::string found;
    std::vector<std::string> lines;  // '@' the save folder
  } rows[] = {
      {"an aside copy alone", "", kOld, "", kOld, {put_back}},
      {"an aside copy beside the new save", kNew, kOld, "", kNew, {aside_gone}},
      {"a new file alone", "", "", kNew.substr(0, 40), kNone, {new_gone}},
      {"a new file beside the old save", kOld, "", kNew.substr(0, 40), kOld, {new_gone}},
      {"an aside copy and a new file", "", kOld, kNew.substr(0, 40), kOld, {new_gone, put_back}},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    start_in("settle_" + std::to_string(n++));
    const auto put = [&](const char* leaf, const std::string& bytes) {
      if (!bytes.empty()) std::ofstream(saves() / leaf, std::ios::binary) << bytes;
    };
    put(kSlotFile, r.slot);
    put("old.nvr_vsksv1nvri", r.aside);
    put("new.nvr_vsksv1nvri", r.made);
    put("OLD.nvr_mine", "mine");
    put("old.mine", "mine");
    const size_t log_before = log_text().size();
    os_init();
    std::istringstream log(log_text().substr(log_before));
    EXPECT_EQ(slot_bytes(), r.found);
    EXPECT_EQ(left_over(), (std::set<std::string>{"OLD.nvr_mine", "old.mine"}));
    std::vector<std::string> expected, named;
    for (std::string line : r.lines) {
      for (size_t at; (at = line.find('@')) != std::string::npos;) line.replace(at, 1, saves().string());
      expected.push_back(line);
    }
    for (std::string line; std::getline(log, line);)
      if (line.find("vsksv1nvri") != std::string::npos || line.find("mine") != std::string::npos)
        named.push_back(line);
    EXPECT_EQ(named, expected);
  }
}

// Many left-overs give a few lines: 8 name files, one counts the rest.
TEST_F(Saves, TheStartNamesAFewLeftOversAndCountsTheRest) {
  start_in("many");
  for (int i = 0; i < 20; ++i) {
    std::ofstream(saves() / ("new.nvr_n" + std::to_string(i)), std::ios::binary) << "half";
    std::ofstream(saves() / ("old.nvr_o" + std::to_string(i)), std::ios::binary) << kOld;
  }
  const size_t log_before = log_text().size();
  os_init();
  const std::string lines = log_text().substr(log_before);
  EXPECT_EQ(count_of(lines, "removed '") + count_of(lines, "put the old save '"), 8u) << lines;
  EXPECT_EQ(count_of(lines, "32 more left-over NVRAM files, not named one by one\n"), 1u) << lines;
  EXPECT_EQ(left_over(), std::set<std::string>{});
  for (int i = 0; i < 20; ++i) EXPECT_EQ(read_file(saves() / ("nvr_o" + std::to_string(i))), kOld);
}

// The run's end settles what the run made: a replacement still open is closed without taking
// the name, an aside copy goes back; called again it finds nothing to do.
TEST_F(Saves, TheRunsEndClosesAReplacementWithoutCompletingIt) {
  start_in("end");
  put_save(kOld);
  ASSERT_TRUE(steps_before(kCheckWordNew));
  end_nvram_files();
  EXPECT_EQ(path_table[path_].host_file, nullptr);
  EXPECT_EQ(slot_bytes(), kOld);
  EXPECT_EQ(left_over(), std::set<std::string>{});
  end_nvram_files();
  EXPECT_EQ(slot_bytes(), kOld);
  // A new save that was closed stays.
  ASSERT_TRUE(steps_before(kSteps));
  end_nvram_files();
  EXPECT_EQ(slot_bytes(), kNew);
  EXPECT_EQ(left_over(), std::set<std::string>{});
}

// A write of a replacement that fails, through a path that I$Dup copied: the replacement lost
// it all the same, so the last close discards it and fails; the old save stays.
TEST_F(Saves, AFailedWriteThroughADuplicatedPathDiscardsTheReplacement) {
  start_in("dup");
  put_save(kOld);
  ASSERT_TRUE(steps_before(kWriteData));
  const uint32_t first = path_;
  ASSERT_EQ(call(0x82, first, 0), 0u);
  const uint32_t second = cpu.d[0];
  nvram_host_write = full_disk;
  EXPECT_EQ(step(kWriteData), E_Write);
  nvram_host_write = std::fwrite;
  EXPECT_EQ(call(0x8F, first, 0), 0u) << "the replacement is still open through the other path";
  EXPECT_EQ(call(0x8F, second, 0), E_Write);
  EXPECT_EQ(slot_bytes(), kNone);
  next_start();
  EXPECT_EQ(slot_bytes(), kOld);
  EXPECT_EQ(left_over(), std::set<std::string>{});
}

// A slot file made read-only between the create and the close of its replacement is kept as the
// user made it: the close fails with a line.
TEST_F(Saves, ASlotMadeReadOnlyBeforeTheCloseIsKept) {
  start_in("read_only_at_close");
  put_save(kOld);
  ASSERT_EQ(opened(open(kSlot, 3, true)), 0u);
  ASSERT_EQ(write(path_, kNew), 0u);
  fs::permissions(saves() / kSlotFile, fs::perms::owner_read);
  EXPECT_EQ(call(0x8F, path_, 0), E_Write);
  EXPECT_NE(log_text().find("NVRAM file '" + saves().string() +
                            "/nvr_vsksv1nvri' not written: it is read-only now; the old save is kept\n"),
            std::string::npos)
      << log_text();
  EXPECT_EQ(on_disk(), kOld);
  EXPECT_EQ(fs::status(saves() / kSlotFile).permissions(), fs::perms::owner_read);
  EXPECT_EQ(left_over(), std::set<std::string>{});
}

// Once a new save has its name, the folder is pushed to the disk too, else a power loss could
// bring back the old one; a folder that does not get there is named, and the save stands.
std::string synced_folder, slot_when_synced;
bool watch_folder_sync(const std::string& folder) {
  synced_folder = folder;
  std::ifstream in(fs::path(folder) / kSlotFile, std::ios::binary);
  slot_when_synced.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}
bool fail_folder_sync(const std::string&) {
  errno = EIO;
  return false;
}
TEST_F(Saves, ANewSaveTakesItsFolderToTheDisk) {
  start_in("folder_sync");
  put_save(kOld);
  nvram_folder_sync = watch_folder_sync;
  ASSERT_TRUE(steps_before(kSteps));
  EXPECT_EQ(synced_folder, saves().string());
  EXPECT_EQ(slot_when_synced, kNew);
  nvram_folder_sync = fail_folder_sync;
  ASSERT_TRUE(steps_before(kSteps));
  EXPECT_NE(log_text().find("NVRAM file '" + saves().string() +
                            "/nvr_vsksv1nvri' saved, but the save folder did not reach the disk: Input/output error; "
                            "a power loss may undo the save\n"),
            std::string::npos)
      << log_text();
  EXPECT_EQ(on_disk(), kNew);
  EXPECT_EQ(left_over(), std::set<std::string>{});
}

// A slot file of root's, seen by a player that is another user: the system's reason in every
// line, "read-only" in none (the bits allow the owner to write). One it may read is opened for
// reading; one it may not read at all gets one line. Each row runs in a child that drops to
// uid 65534.
TEST_F(Saves, ASlotThePlayerMayNotWriteIsNamedWithTheSystemsReason) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root, to own the file and drop to another user";
  struct Row {
    const char* what;
    fs::perms mode;
    std::function<int()> calls;  // 0 when each answers as it should
    const char* line;            // '@' the save folder
  } rows[] = {
      {"I$Open mode 3 of a 0644 file", fs::perms(0644),
       [&] { return open(kSlot, 3) == 3 && call(0x89, 3, 200) == 0 && cpu.d[1] == 131 ? 0 : 1; },
       "NVRAM file '@/nvr_vsksv1nvri' cannot be written (Permission denied): opened for reading"},
      {"I$Delete of a 0644 file", fs::perms(0644), [&] { return remove_slot() == E_FNA ? 0 : 1; },
       "NVRAM file '@/nvr_vsksv1nvri' cannot be written (Permission denied): not deleted"},
      {"I$Create of a 0644 file", fs::perms(0644), [&] { return open(kSlot, 3, true) == -int(E_FNA) ? 0 : 1; },
       "NVRAM file '@/nvr_vsksv1nvri' cannot be written (Permission denied): not replaced"},
      {"I$Open mode 3 of a 0600 file", fs::perms(0600), [&] { return open(kSlot, 3) == -int(E_PNNF) ? 0 : 1; },
       "NVRAM file '@/nvr_vsksv1nvri' cannot be opened: Permission denied"},
      {"I$Open mode 1 of a 0600 file", fs::perms(0600), [&] { return open(kSlot, 1) == -int(E_PNNF) ? 0 : 1; },
       "NVRAM file '@/nvr_vsksv1nvri' cannot be opened: Permission denied"},
  };
  // The other user may look into the scratch folders, not write them.
  std::vector<std::pair<fs::path, fs::perms>> opened_up;
  for (fs::path f = folder_; f != f.root_path(); f = f.parent_path()) {
    const fs::perms was = fs::status(f).permissions();
    if ((was & fs::perms::others_exec) != fs::perms::none) continue;
    opened_up.emplace_back(f, was);
    fs::permissions(f, was | fs::perms::group_exec | fs::perms::others_exec);
  }
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    start_in("other_user_" + std::to_string(n++));
    put_save(kOld);
    fs::permissions(saves() / kSlotFile, r.mode);
    fs::permissions(saves(), fs::perms(0755));
    std::string line = r.line;
    line.replace(line.find('@'), 1, saves().string());
    const size_t log_before = log_text().size();
    EXPECT_EXIT(
        {
          if (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0) std::_Exit(2);
          std::_Exit(r.calls() == 0 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    const std::string lines = log_text().substr(log_before);
    EXPECT_EQ(count_of(lines, line + "\n"), 1u) << lines;
    EXPECT_EQ(lines.find("read-only"), std::string::npos) << lines;
    EXPECT_EQ(on_disk(), kOld);
    EXPECT_EQ(fs::status(saves() / kSlotFile).permissions(), r.mode);
  }
  for (const auto& [f, was] : opened_up) fs::permissions(f, was);
}

}  // namespace
