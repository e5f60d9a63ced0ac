#include <gtest/gtest.h>

#include <cstring>

#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/runahead.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"

namespace {

constexpr uint32_t kModule = 0xE0000;
constexpr uint32_t kChildEntry = kModule + 0x1000;
constexpr uint32_t kAfterFork = 0x104010;
constexpr uint32_t kAfterWait = 0x104020;
constexpr uint32_t kSeen = 0x9800;  // where the child reports what it found

// A small program module: header, name, an empty initialised-data block and two empty
// relocation lists; its entry is a stand-in routine.
void place_module() {
  write16(kModule + 0x00, 0x4AFC);
  write32(kModule + 0x04, 0x2000);
  write32(kModule + 0x0C, 0x80);
  write32(kModule + 0x30, 0x1000);
  write32(kModule + 0x38, 0x100);
  write32(kModule + 0x3C, 0x400);
  write32(kModule + 0x40, 0x90);
  write32(kModule + 0x44, 0xA0);
  harness::put_string(kModule + 0x80, "vev_orored");
  std::memset(&module_table[0], 0, sizeof module_table[0]);
  std::strcpy(module_table[0].name, "vev_orored");
  module_table[0].address = kModule;
  module_table[0].size = 0x2000;
  module_table[0].link_count = 1;
  module_count = 1;
}

// The child: reports its pid and first parameter byte, then exits with status 0x2A.
uint32_t child(uint32_t entry) {
  if (entry != kChildEntry) report_bad_entry(entry, kChildEntry);
  write32(kSeen, cpu.d[0]);
  write8(kSeen + 4, read8(cpu.a[5]));
  timebase.counter += 100;
  cpu.d[1] = 0x2A;
  return sys_f_exit(kChildEntry + 4);
}

TEST(Fork, ForkBuildsTheChildAndWaitRunsIt) {
  harness::reset();
  clear_modules();
  init_free_list();
  process_init();
  timer_init();
  place_module();
  register_entry(kChildEntry, child);

  harness::put_string(0x9000, "vev_orored\rrest");
  harness::put_string(0x9100, "XYZ");
  cpu.a[0] = 0x9000;
  cpu.a[1] = 0x9100;
  cpu.d[1] = 0;
  cpu.d[2] = 4;
  cpu.d[3] = 3;
  cpu.a[4] = 0x4444;
  cpu.a[7] = 0x8000;
  timebase.event_flag = 0;
  EXPECT_EQ(sys_f_fork(kAfterFork), kAfterFork);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.d[0], 2u);
  EXPECT_EQ(cpu.a[0], 0x900Au);  // past the name
  EXPECT_EQ(cpu.a[4], 0x4444u);  // the caller's registers are back
  EXPECT_EQ(cpu.a[7], 0x8000u);
  EXPECT_EQ(fork_record.state, 1);
  EXPECT_EQ(fork_record.child.cpu.pc, kChildEntry);
  EXPECT_EQ(process_table[1].pid, 2);
  EXPECT_EQ(read32(kSeen), 0u);  // the child has not run

  uint32_t a0 = cpu.a[0];
  cpu.a[0] = 0x9000;
  cpu.d[1] = 0;
  sys_f_fork(kAfterFork);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 229u);
  cpu.a[0] = a0;

  EXPECT_EQ(sys_f_wait(kAfterWait), kAfterWait);
  EXPECT_EQ(read32(kSeen), 2u);
  EXPECT_EQ(read8(kSeen + 4), uint32_t('X'));
  EXPECT_EQ(cpu.d[0], 2u);
  EXPECT_EQ(cpu.d[1], 0x2Au);
  EXPECT_EQ(cpu.a[4], 0x4444u);
  EXPECT_EQ(current_pid(), 1);
  EXPECT_EQ(next_pid, 3);
  unregister_entry(kChildEntry);
}

// The main module's F$Exit ends the program, except inside a run-ahead pass: that exit lies in
// a future about to be put back, so it only ends the pass.
TEST(Fork, MainExitInsideARunAheadPassEndsOnlyThePass) {
  harness::reset();
  process_init();
  cpu.d[1] = 7;
  set_runahead_pass(1);
  runahead_stop_flag = 0;
  EXPECT_EQ(sys_f_exit(0x104000), kPassEndPc);
  EXPECT_EQ(runahead_stop_flag, 1);
  set_runahead_pass(0);
  runahead_stop_flag = 0;
  EXPECT_EXIT(sys_f_exit(0x104000), testing::ExitedWithCode(7), "");
}

// F$Wait runs the child on a nested loop to its end, which a pass must not do: the pass ends
// at the wait, and the child is still waiting for the live run to enter it.
TEST(Fork, WaitInsideARunAheadPassEndsThePassBeforeTheChild) {
  harness::reset();
  clear_modules();
  init_free_list();
  process_init();
  timer_init();
  place_module();
  register_entry(kChildEntry, child);
  harness::put_string(0x9000, "vev_orored");
  cpu.a[0] = 0x9000;
  cpu.a[1] = 0x9100;
  cpu.d[1] = cpu.d[2] = cpu.d[3] = 0;
  cpu.a[7] = 0x8000;
  ASSERT_EQ(sys_f_fork(kAfterFork), kAfterFork);
  const CpuState parent = cpu;
  set_runahead_pass(1);
  runahead_stop_flag = 0;
  EXPECT_EQ(sys_f_wait(kAfterWait), kPassEndPc);
  EXPECT_EQ(runahead_stop_flag, 1);
  set_runahead_pass(0);
  runahead_stop_flag = 0;
  EXPECT_EQ(read32(kSeen), 0u);  // the child has not run
  EXPECT_EQ(fork_record.state, 1);
  EXPECT_EQ(current_pid(), 1);
  EXPECT_EQ(std::memcmp(&cpu, &parent, sizeof cpu), 0);
  // Outside the pass the same wait runs the child.
  EXPECT_EQ(sys_f_wait(kAfterWait), kAfterWait);
  EXPECT_EQ(read32(kSeen), 2u);
  EXPECT_EQ(cpu.d[1], 0x2Au);
  unregister_entry(kChildEntry);
}


// A module file on a scripted disc, read by F$Fork: a subroutine module's header with the
// given data size.
constexpr uint32_t kForkedLsn = 50;
uint32_t forked_data_size;

bool forked_module_sector(uint32_t lsn, uint8_t* raw) {
  std::memset(raw, 0, kRawSectorSize);
  if (lsn != kForkedLsn) return true;
  uint8_t* m = raw + kUserDataOffset;
  const auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) m[at + i] = uint8_t(v >> (24 - 8 * i));
  };
  m[0] = 0x4A, m[1] = 0xFC;
  put32(0x04, 0x100);
  put32(0x0C, 0x80);
  // Not a program module: its sizes are checked only when it is to run.
  m[0x12] = 0x02, m[0x13] = 0x01;
  put32(0x30, 0x60);
  put32(0x38, forked_data_size);
  put32(0x3C, 0x400);
  std::memcpy(m + 0x80, "forkme", 7);
  return true;
}

// A fork refused after it read its module from the disc lets go of the link that the read
// gave the module; one that starts the child keeps it.
TEST(Fork, ARefusedForkLetsGoOfTheModuleItRead) {
  struct Row {
    const char* what;
    uint32_t data_size;
    bool child_waiting;  // a child forked already, not yet run
    uint32_t error;
    uint32_t links;
  } rows[] = {
      {"a module that cannot run", 0x7FFFFFF0, false, 221, 0},
      {"a child already forked", 0x100, true, 229, 0},
      {"a child started", 0x100, false, 0, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    harness::reset();
    clear_modules();
    init_free_list();
    process_init();
    timer_init();
    disc_close();
    std::memset(&disc_files[0], 0, sizeof disc_files[0]);
    std::strcpy(disc_files[0].name, "forkme");
    disc_files[0].lsn = kForkedLsn;
    disc_files[0].size = 0x100;
    disc_file_count = 1;
    forked_data_size = r.data_size;
    disc_sector_source = forked_module_sector;
    if (r.child_waiting) fork_record.state = 1;
    harness::put_string(0x9000, "forkme");
    cpu.a[0] = 0x9000;
    cpu.a[7] = 0x8000;
    cpu.d[1] = cpu.d[2] = cpu.d[3] = 0;
    sys_f_fork(kAfterFork);
    EXPECT_EQ(cpu.c ? cpu.d[1] & 0xFFFF : 0, r.error);
    const ModuleEntry* e = find_module("forkme");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->link_count, r.links);
    // Found in the directory, it is not read again, and no link was taken to let go.
    if (r.error) {
      cpu.a[0] = 0x9000;
      sys_f_fork(kAfterFork);
      EXPECT_EQ(cpu.d[1] & 0xFFFF, r.error);
      EXPECT_EQ(e->link_count, r.links);
    }
    disc_sector_source = nullptr;
    disc_close();
    process_init();
  }
}

}  // namespace
