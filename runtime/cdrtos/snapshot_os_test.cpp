#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "runtime/cdrtos/syscall.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "runtime/cdrtos/cdfm_state.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/core/test_scratch.h"
#include "runtime/core/time_base.h"

namespace {

namespace fs = std::filesystem;

FreeBlock* make_list(std::initializer_list<std::pair<uint32_t, uint32_t>> blocks) {
  FreeBlock* head = nullptr;
  FreeBlock** tail = &head;
  for (auto [start, size] : blocks) {
    *tail = static_cast<FreeBlock*>(std::malloc(sizeof(FreeBlock)));
    **tail = {start, size, nullptr};
    tail = &(*tail)->next;
  }
  return head;
}

std::string list_text(const FreeBlock* b) {
  std::string s;
  for (; b; b = b->next) s += std::to_string(b->start) + "+" + std::to_string(b->size) + " ";
  return s;
}

void write_file(const fs::path& p, const std::string& text) {
  FILE* f = std::fopen(p.string().c_str(), "wb");
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

std::string read_file(const fs::path& p) {
  std::string s;
  FILE* f = std::fopen(p.string().c_str(), "rb");
  for (int c; f && (c = std::fgetc(f)) != EOF;) s += char(c);
  if (f) std::fclose(f);
  return s;
}

class OsSnapshot : public ::testing::Test {
 protected:
  fs::path folder;
  void SetUp() override {
    harness::reset();
    process_init();
    timer_init();
    folder = make_test_folder("os_snapshot");
    run_options.save_folder = folder.string();
    release_free_list(free_list_head);
    free_list_head = nullptr;
    std::memset(path_table, 0, sizeof path_table);
    for (int i = 0; i < 3; ++i) path_table[i].type = kPathConsole;
    std::memset(module_table, 0, sizeof module_table);
    module_count = 0;
  }
  void TearDown() override {
    for (PathEntry& p : path_table)
      if (p.host_file) std::fclose(p.host_file);
    std::memset(path_table, 0, sizeof path_table);
    release_free_list(free_list_head);
    free_list_head = nullptr;
    run_options.save_folder = ".";
    fs::remove_all(folder);
  }
  // Path n on the NVRAM file name (as the program spelled it), opened for update. These
  // helpers stand in for the path calls, so they count as host file work as those do.
  void open_nvram(int n, const char* name, const char* file, long position) {
    ++nvram_host_io;
    PathEntry& p = path_table[n];
    p = PathEntry{};
    p.type = kPathNvram;
    p.mode = 3;
    std::snprintf(p.name, sizeof p.name, "%s", name);
    p.host_file = std::fopen((folder / file).string().c_str(), "r+b");
    ASSERT_NE(p.host_file, nullptr);
    std::fseek(p.host_file, position, SEEK_SET);
  }
  void move_file(FILE* f, long position) {
    ++nvram_host_io;
    std::fseek(f, position, SEEK_SET);
  }
  void close_path(int n) {
    ++nvram_host_io;
    std::fclose(path_table[n].host_file);
    path_table[n] = PathEntry{};
  }
};

TEST_F(OsSnapshot, RoundTripRestoresExactlyAndTwice) {
  free_list_head = make_list({{0x140000, 0x100}, {0x150000, 0xDB0000}});
  ProcessEntry& p1 = process_table[0];
  p1.intercept_routine = 0x101000;
  p1.intercept_data = 0x8000;
  p1.queued = 2;
  p1.signal_queue[0] = 500;
  p1.signal_queue[1] = 501;
  p1.signal_mask = 1;
  p1.context_depth = 1;
  p1.contexts[0].pc = 0x104000;
  p1.contexts[0].d[1] = 7;
  process_table[1].in_use = 1;
  process_table[1].pid = 2;
  current_slot = 1;
  fork_record.state = 2;
  fork_record.child_pid = 2;
  fork_record.child_module = 0xE0000;
  fork_record.parent_pc = 0x104444;
  fork_record.exit_status = 9;
  alarm_table[3] = {1, 2, 5, 600, 123456, 40000};
  next_alarm_id = 6;
  next_pid = 3;
  timebase.next_field_time = 66666 * 5;
  timebase.next_sector_time = 53333 * 7;
  path_table[4] = PathEntry{kPathDiscFile, 2, 1, nullptr, "intro.rtf", 0, 0, 0};
  std::snprintf(module_table[0].name, 32, "cdi_mirvo");
  module_table[0].address = 0x100000;
  module_table[0].link_count = 2;
  module_count = 1;

  ProcessEntry procs[kProcessSlots];
  std::memcpy(procs, process_table, sizeof procs);
  AlarmEntry alarms[kAlarmSlots];
  std::memcpy(alarms, alarm_table, sizeof alarms);
  PathEntry paths[kPathSlots];
  std::memcpy(paths, path_table, sizeof paths);
  ModuleEntry modules[kModuleSlots];
  std::memcpy(modules, module_table, sizeof modules);
  const std::string list = list_text(free_list_head);
  const TimeBase times = timebase;

  OsState* part = capture_os_state();
  ASSERT_NE(part, nullptr);
  for (int round = 0; round < 2; ++round) {
    // Change everything the part holds.
    process_init();
    std::memset(path_table, 0, sizeof path_table);
    std::memset(module_table, 0, sizeof module_table);
    module_count = 0;
    release_free_list(free_list_head);
    free_list_head = make_list({{0x200000, 0x10}});
    timebase.next_field_time = timebase.next_sector_time = 1;
    timebase.field_period = timebase.sector_period = 2;
    run_options.save_folder = "elsewhere";

    ASSERT_EQ(restore_os_state(part), 0);
    EXPECT_EQ(0, std::memcmp(process_table, procs, sizeof procs));
    EXPECT_EQ(0, std::memcmp(alarm_table, alarms, sizeof alarms));
    EXPECT_EQ(0, std::memcmp(path_table, paths, sizeof paths));
    EXPECT_EQ(0, std::memcmp(module_table, modules, sizeof modules));
    EXPECT_EQ(module_count, 1);
    EXPECT_EQ(list_text(free_list_head), list);
    EXPECT_EQ(current_slot, 1);
    EXPECT_EQ(fork_record.state, 2);
    EXPECT_EQ(fork_record.parent_pc, 0x104444u);
    EXPECT_EQ(fork_record.exit_status, 9u);
    EXPECT_EQ(next_alarm_id, 6);
    EXPECT_EQ(next_pid, 3);
    EXPECT_EQ(timebase.next_field_time, times.next_field_time);
    EXPECT_EQ(timebase.next_sector_time, times.next_sector_time);
    EXPECT_EQ(timebase.field_period, kFieldPeriod);
    EXPECT_EQ(timebase.sector_period, kSectorPeriod);
    EXPECT_EQ(run_options.save_folder, folder.string());
    // The live list is a copy: changing it leaves the part alone for the next round.
    free_list_head->size = 0x20;
  }
  free_os_state(part);
  free_os_state(nullptr);
  EXPECT_EQ(restore_os_state(nullptr), -1);
}

TEST_F(OsSnapshot, ClosedNvramPathIsReopenedAtItsPositionWithNewerContents) {
  write_file(folder / "nvr_save1", std::string(200, 'a'));
  open_nvram(3, "/NVR/Save1", "nvr_save1", 100);
  OsState* part = capture_os_state();
  ASSERT_NE(part, nullptr);
  close_path(3);
  write_file(folder / "nvr_save1", std::string(150, 'b'));  // the game saved since

  ASSERT_EQ(restore_os_state(part), 0);
  ASSERT_NE(path_table[3].host_file, nullptr);
  EXPECT_EQ(path_table[3].type, kPathNvram);
  EXPECT_EQ(std::ftell(path_table[3].host_file), 100);
  EXPECT_EQ(std::fgetc(path_table[3].host_file), 'b');
  // Opened for update, not emptied.
  std::fputc('c', path_table[3].host_file);
  std::fflush(path_table[3].host_file);
  EXPECT_EQ(read_file(folder / "nvr_save1"), std::string(101, 'b') + "c" + std::string(48, 'b'));
  free_os_state(part);
}

TEST_F(OsSnapshot, OpenNvramPathKeepsItsFileAndMoves) {
  write_file(folder / "nvr_slot", std::string(64, 'x'));
  open_nvram(5, "/nvrslot", "nvr_slot", 10);
  FILE* before = path_table[5].host_file;
  OsState* part = capture_os_state();
  move_file(before, 50);
  ASSERT_EQ(restore_os_state(part), 0);
  EXPECT_EQ(path_table[5].host_file, before);
  EXPECT_EQ(std::ftell(before), 10);
  free_os_state(part);
}

// Captures one after the other (as run-ahead takes them) see every move the path calls
// make, and a restore with nothing moved since leaves the file where it is.
TEST_F(OsSnapshot, PositionsFollowThePathCallsBetweenCaptures) {
  write_file(folder / "nvr_slot", std::string(64, 'x'));
  open_nvram(5, "/nvrslot", "nvr_slot", 10);
  FILE* f = path_table[5].host_file;
  OsState* at10 = capture_os_state();
  OsState* again = capture_os_state();
  cpu.d[0] = 5;
  cpu.d[1] = 30;
  sys_i_seek(0x1000);
  OsState* at30 = capture_os_state();
  cpu.d[0] = 5;
  cpu.d[1] = 4;
  cpu.a[0] = 0x2000;
  sys_i_read(0x1000, false);
  EXPECT_EQ(std::ftell(f), 34);
  OsState* at34 = capture_os_state();
  ASSERT_EQ(restore_os_state(at34), 0);
  EXPECT_EQ(std::ftell(f), 34);
  ASSERT_EQ(restore_os_state(at30), 0);
  EXPECT_EQ(std::ftell(f), 30);
  ASSERT_EQ(restore_os_state(again), 0);
  EXPECT_EQ(std::ftell(f), 10);
  ASSERT_EQ(restore_os_state(at34), 0);
  EXPECT_EQ(std::ftell(f), 34);
  ASSERT_EQ(restore_os_state(at10), 0);
  EXPECT_EQ(std::ftell(f), 10);
  for (OsState* s : {at10, again, at30, at34}) free_os_state(s);
}

TEST_F(OsSnapshot, LiveFilesThePartDoesNotHaveAreReplaced) {
  write_file(folder / "nvr_a", "aaaa");
  write_file(folder / "nvr_b", "bbbb");
  OsState* part = capture_os_state();  // no NVRAM paths
  open_nvram(3, "/nvr/a", "nvr_a", 0);
  // Path 4 shares path 3's file (as I$Dup makes it); it must be closed only once.
  path_table[4] = path_table[3];
  open_nvram(6, "/nvr/b", "nvr_b", 0);
  ASSERT_EQ(restore_os_state(part), 0);
  for (int i = 3; i < kPathSlots; ++i) {
    EXPECT_EQ(path_table[i].type, kPathFree);
    EXPECT_EQ(path_table[i].host_file, nullptr);
  }
  free_os_state(part);
}

TEST_F(OsSnapshot, DeletedFileLeavesItsPathWithoutAFile) {
  write_file(folder / "nvr_one", "1111");
  write_file(folder / "nvr_two", "2222");
  open_nvram(3, "/nvr/one", "nvr_one", 2);
  open_nvram(4, "/nvr/two", "nvr_two", 1);
  module_count = 1;
  OsState* part = capture_os_state();
  close_path(3);
  fs::remove(folder / "nvr_one");
  module_count = 0;
  // Loading a state never fails over a save file the game has deleted since.
  EXPECT_EQ(restore_os_state(part), 0);
  EXPECT_EQ(path_table[3].type, kPathNvram);
  EXPECT_EQ(path_table[3].host_file, nullptr);
  EXPECT_NE(path_table[4].host_file, nullptr);
  EXPECT_EQ(module_count, 1);
  EXPECT_FALSE(fs::exists(folder / "nvr_one"));  // nothing is made again behind the game's back
  // Reads give end of file, writes fail.
  cpu.d[0] = 3;
  cpu.d[1] = 4;
  cpu.a[0] = 0x2000;
  os9_syscall(0x89, 0x1000);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1] & 0xFFFF, 211u);
  cpu.d[0] = 3;
  cpu.d[1] = 4;
  os9_syscall(0x8A, 0x1000);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1] & 0xFFFF, 245u);
  free_os_state(part);
}

// A restore reopens a closed NVRAM path's file as I$Open does, with the same refusals: a
// file that has become a pipe or grown past the device's 8 KB is not opened (the path stays
// open without a file, as for a deleted one), and a pipe never blocks the restore.
TEST_F(OsSnapshot, AReopenedFileThatCannotBeASaveIsNotOpened) {
  struct Row {
    const char* what;
    int mode;
    void (*make)(const fs::path&);
    const char* line;
  } rows[] = {
      {"a pipe, for reading", 1, [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "NVRAM file '.*/nvr_one' is not a regular file: not opened"},
      {"a pipe, for update", 3, [](const fs::path& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); },
       "NVRAM file '.*/nvr_one' is not a regular file: not opened"},
      {"8,193 bytes", 3, [](const fs::path& p) { write_file(p, std::string(8193, 'x')); },
       "NVRAM file '.*/nvr_one' holds 8193 bytes, more than the device's 8192: not opened"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    write_file(folder / "nvr_one", "1111");
    open_nvram(3, "/nvr/one", "nvr_one", 2);
    path_table[3].mode = r.mode;
    OsState* part = capture_os_state();
    close_path(3);
    fs::remove(folder / "nvr_one");
    r.make(folder / "nvr_one");
    EXPECT_EXIT(
        {
          alarm(60);
          const int result = restore_os_state(part);
          std::exit(result == 0 && path_table[3].type == kPathNvram && !path_table[3].host_file ? 0 : 2);
        },
        testing::ExitedWithCode(0), r.line);
    free_os_state(part);
    fs::remove(folder / "nvr_one");
  }
}

// A path that an I$Create opened writes into its new file until its close, so a restore reopens
// it on that file: the save goes on there and takes the name at the close. Restored after that
// close, the path finds no new file: it is never reopened on the file's name, whose complete
// save its writes would change in place.
TEST_F(OsSnapshot, ACreatedPathIsReopenedOnItsNewFile) {
  write_file(folder / "nvr_game", "old save");
  const uint32_t name = 0x9000, bytes = 0xA000;
  harness::put_string(name, "/nvr/game");
  auto call = [&](uint32_t code, uint32_t d0, uint32_t d1, const char* text = "") {
    mem_copy_in(bytes, text, uint32_t(std::strlen(text)));
    cpu.a[0] = code == 0x83 ? name : bytes;
    cpu.d[0] = d0;
    cpu.d[1] = d1;
    os9_syscall(code, 0x1000);
    return cpu.c ? cpu.d[1] & 0xFFFF : 0;
  };
  OsState* before = capture_os_state();  // no NVRAM path
  ASSERT_EQ(call(0x83, 3, 0), 0u);       // I$Create
  ASSERT_EQ(cpu.d[0], 3u);
  ASSERT_EQ(call(0x8A, 3, 3, "abc"), 0u);
  OsState* writing = capture_os_state();
  ASSERT_EQ(restore_os_state(before), 0);  // the live path goes, its new file stays
  EXPECT_EQ(read_file(folder / "nvr_game"), "old save");
  ASSERT_EQ(restore_os_state(writing), 0);
  ASSERT_NE(path_table[3].host_file, nullptr);
  EXPECT_EQ(call(0x8A, 3, 3, "def"), 0u);
  EXPECT_EQ(call(0x8F, 3, 0), 0u);  // I$Close
  EXPECT_EQ(read_file(folder / "nvr_game"), "abcdef");

  ASSERT_EQ(restore_os_state(writing), 0);
  EXPECT_EQ(path_table[3].host_file, nullptr);
  EXPECT_EQ(call(0x8A, 3, 3, "XYZ"), 245u);
  EXPECT_EQ(call(0x8F, 3, 0), 245u);
  EXPECT_EQ(read_file(folder / "nvr_game"), "abcdef");
  free_os_state(before);
  free_os_state(writing);
}

TEST(CdfmSnapshot, OpenFilesAndPlayStateComeBack) {
  std::memset(open_files, 0, sizeof open_files);
  open_files[2] = {1, nullptr, 4096};
  play_state = {1, 2, 0x8000, 17, 40, 1};
  CdfmState* part = capture_cdfm_state();
  ASSERT_NE(part, nullptr);
  open_files[2].position = 0;
  play_state = {};
  EXPECT_EQ(restore_cdfm_state(part), 0);
  EXPECT_EQ(open_files[2].in_use, 1);
  EXPECT_EQ(open_files[2].position, 4096u);
  EXPECT_EQ(play_state.active, 1);
  EXPECT_EQ(play_state.pcb, 0x8000u);
  EXPECT_EQ(play_state.next_index, 17u);
  free_cdfm_state(part);
  free_cdfm_state(nullptr);
  EXPECT_EQ(restore_cdfm_state(nullptr), -1);
  std::memset(open_files, 0, sizeof open_files);
  play_state = {};
}

}  // namespace
