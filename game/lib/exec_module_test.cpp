/*
 * Runs exec_module and load_module_on_path against emulated memory, first with the system calls
 * played by a scripted double and at the end through the system's own process and memory calls.
 * The double in Exec records what the traps were given, so a test scripts the answers, makes a
 * call and compares the block, the order of loads, the memory given back and the error in
 * lib_errno. Constructing an Exec resets the machine, so registers and memory have to be prepared
 * after it.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "game/lib/bindings_test_util.h"
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
// The double answers every memory request with this one address, so a test can have only one block
// live at a time.
constexpr uint32_t kBlock = 0x400000;
// Strings are handed out upwards from kStrings with no bounds check, so the texts of one Exec have
// to fit in the 0x10000 bytes below kArgv.
constexpr uint32_t kStrings = 0x300000, kArgv = 0x310000, kEnvp = 0x311000, kEnvList = 0x312000;
constexpr uint32_t kModuleName = 0x313000, kBuffer = 0x320000;
constexpr uint32_t kChildPid = 2;

std::string c_string(uint32_t at) {
  std::string s;
  while (read8(at)) s += char(read8(at++));
  return s;
}
using Bytes = std::vector<uint8_t>;
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// No NUL is added, so the expected blocks spell out each 0 byte themselves.
Bytes text(const std::string& s) { return {s.begin(), s.end()}; }
// Most significant byte first, as the emulated machine stores its longs: be32(22) is 00 00 00 16
// in hex.
Bytes be32(uint32_t v) { return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)}; }

// The machine around the routines: a trap double that grants the block, answers F$Fork from
// a script (recording the block it was given) and F$Load from a table of module files.
struct Exec {
  libtest::TrapDouble dbl;
  uint32_t next_string = kStrings;
  std::vector<uint32_t> fork_errors;     // one per F$Fork, 0 = success; then successes
  std::map<std::string, uint32_t> modules;  // F$Load name -> module address
  // The error for a name missing from modules. 216 lets the path search go on; another number ends
  // it.
  uint32_t load_error = 216;
  bool no_memory = false;
  // Copied out during the trap, because exec_module gives the block back before it returns. A
  // second start overwrites the first one's bytes.
  Bytes forked_block;
  CpuState fork_regs{};
  std::vector<std::string> loads;
  std::vector<uint32_t> unlinks;
  std::vector<std::pair<uint32_t, uint32_t>> returned;  // size, block
  int forks = 0;

  Exec() {
    harness::reset();
    cpu.a[5] = expected_a5 = kA5;
    // load_module_on_path passes this address to lib_getenv, so the variable's name has to stand
    // in memory before a search.
    harness::put_string(path_variable_name.address(), "PATH");
    // The callback holds this, so an Exec must stay where it was built and not be copied or moved.
    dbl.answer = [this](uint32_t code, uint32_t pc) { return answer(code, pc); };
  }
  // Plays one system call, with results left in the registers. A failing case returns right after
  // os_fail, since the os_ok at the end would turn it into a success; a code without a case just
  // succeeds.
  uint32_t answer(uint32_t code, uint32_t pc) {
    switch (code) {
      case 0x28:  // F$SRqMem
        if (no_memory) {
          os_fail(207);
          return pc;
        }
        // Grants whole 16-byte steps, so 34 bytes become 48. The granted size then differs from
        // the size asked, and a test can tell which of them is given back.
        cpu.d[0] = (cpu.d[0] + 15) & ~15u;
        cpu.a[2] = kBlock;
        break;
      case 0x29:  // F$SRtMem
        returned.push_back({cpu.d[0], cpu.a[2]});
        break;
      case 0x03: {  // F$Fork
        fork_regs = cpu;
        forked_block.resize(cpu.d[2]);
        mem_copy_out(forked_block.data(), cpu.a[1], cpu.d[2]);
        // With the script {216} the first start fails and the retry succeeds.
        const uint32_t error = forks < int(fork_errors.size()) ? fork_errors[forks] : 0;
        ++forks;
        if (error) {
          os_fail(error);
          return pc;
        }
        cpu.d[0] = kChildPid;
        break;
      }
      case 0x01: {  // F$Load
        const std::string name = c_string(cpu.a[0]);
        loads.push_back(name);
        auto it = modules.find(name);
        if (it == modules.end()) {
          os_fail(load_error);
          return pc;
        }
        cpu.a[2] = it->second;
        break;
      }
      case 0x02:  // F$UnLink
        unlinks.push_back(cpu.a[2]);
        break;
    }
    os_ok();
    return pc;
  }
  // Packs the strings one after another and never reuses a place, so pointers already stored in a
  // list stay valid; the extra 1 is the NUL.
  uint32_t string(const std::string& s) {
    const uint32_t at = next_string;
    harness::put_string(at, s.c_str());
    next_string += uint32_t(s.size()) + 1;
    return at;
  }
  // Writes the zero-ended pointer array that the routines walk; with no items it is the zero long
  // alone.
  void list(uint32_t at, const std::vector<std::string>& items) {
    for (const std::string& s : items) {
      write32(at, string(s));
      at += 4;
    }
    write32(at, 0);
  }
  // argv needs at least its first entry, which is stored twice: at kModuleName as the name to
  // start, and through kArgv as text for the block. The default priority has a high word that must
  // be ignored.
  uint32_t exec(const std::vector<std::string>& argv, const std::vector<std::string>& envp, uint32_t extra = 0x1000,
                uint32_t priority = 0x1FFFF, uint32_t paths = 3) {
    harness::put_string(kModuleName, argv[0].c_str());
    list(kArgv, argv);
    list(kEnvp, envp);
    return harness::call(exec_module_start,
                         {os9_fork_chain_start, kModuleName, kArgv, kEnvp, extra, priority, paths});
  }
  void environment(const std::vector<std::string>& entries) {
    list(kEnvList, entries);
    write32(environment_list.address(), kEnvList);
  }
  // The type 0x10000 has a low word of 0, so a type passed on unreduced could not be mistaken for
  // the right one. A buffer of 0 selects the one in the routine's own frame.
  uint32_t load(const std::string& name, uint32_t buffer = kBuffer) {
    harness::put_string(kModuleName, name.c_str());
    return harness::call(load_module_on_path_start, {kModuleName, 0x10000, buffer});
  }
};
}  // namespace

// The name offset counts both texts, their pad, the two marker bytes and the offset long itself.
// In the second case the argument text takes 6 bytes and the environment text 4, so it is 6 + 4 +
// 2 + 4 = 16; the environment string's own offset is 6. In the third case 5 + 10 is odd, which
// brings in the pad.
TEST(ExecModule, ParameterBlockLayouts) {
  struct Case {
    std::vector<std::string> argv, envp;
    Bytes block;
  } cases[] = {
      // A 10-character name alone: the argument text is the CR, padded to even.
      {{"abcdefghij"}, {},
       text("\r") + Bytes{0, 0xFC, 0x01} + be32(8) + text("abcdefghij") + Bytes{0, 0, 0, '\r'} + be32(0) + be32(0) +
           be32(0)},
      // Two arguments and one environment string: no pad anywhere.
      {{"kid", "ab", "c"}, {"X=1"},
       text("ab c") + Bytes{0, '\r'} + text("X=1") + Bytes{0, 0xFC, 0x01} + be32(16) + text("kid") + Bytes{0, 0, '\r'} +
           be32(0) + be32(0) + be32(3) + be32(0) + be32(6) + be32(0)},
      // An even argument text and an odd environment text: one pad byte after the arguments.
      {{"name5", "abc"}, {"A=1", "BB=22"},
       text("abc") + Bytes{0, '\r', 0} + text("A=1 BB=22") + Bytes{0, 0xFC, 0x01} + be32(22) + text("name5") +
           Bytes{0, 0, '\r'} + be32(0) + be32(0) + be32(0) + be32(6) + be32(10) + be32(0)},
  };
  for (const Case& c : cases) {
    // The second pass yields along the way and must build the very same block, so the routine's
    // state has to survive being suspended.
    for (int64_t yield : {int64_t(0), int64_t(3)}) {
      SCOPED_TRACE(c.argv[0] + (yield ? " with yields" : ""));
      Exec x;
      if (yield) libtest::yield_every(yield);
      // Marks two registers that exec_module works in; finding them unchanged after the call shows
      // that they were saved and restored.
      cpu.d[4] = 0x44444444;
      cpu.a[3] = 0x33333333;
      EXPECT_EQ(x.exec(c.argv, c.envp), kChildPid);
      EXPECT_EQ(x.forked_block, c.block);
      EXPECT_EQ(x.forked_block.size() % 2, 0u);
      // The registers of the F$Fork binding.
      EXPECT_EQ(x.fork_regs.a[0], kModuleName);
      EXPECT_EQ(x.fork_regs.a[1], kBlock);
      EXPECT_EQ(x.fork_regs.d[2], uint32_t(c.block.size()));
      EXPECT_EQ(x.fork_regs.d[0], 0u);
      EXPECT_EQ(x.fork_regs.d[1], 0x1000u);
      EXPECT_EQ(x.fork_regs.d[4], 0xFFFFFFFFu);  // the priority's low word, sign-extended
      EXPECT_EQ(x.fork_regs.d[3], 3u);
      // The block goes back at once with the size the request granted.
      ASSERT_EQ(x.returned.size(), 1u);
      EXPECT_EQ(x.returned[0].first, (uint32_t(c.block.size()) + 15) & ~15u);
      EXPECT_EQ(x.returned[0].second, kBlock);
      EXPECT_TRUE(x.loads.empty());
      EXPECT_TRUE(x.unlinks.empty());
      EXPECT_EQ(cpu.d[4], 0x44444444u);
      EXPECT_EQ(cpu.a[3], 0x33333333u);
      EXPECT_EQ(cpu.a[6], 0u);
    }
  }
  // By parts: CR 1, pad 1, marker 2, offset 4, name 10, its closing bytes 4 and three zero longs
  // 12.
  EXPECT_EQ(cases[0].block.size(), 34u);
}

// Only error 216 leads to a load, at most one load is attempted, and a granted block goes back a
// single time however the starts end.
TEST(ExecModule, FailedStarts) {
  {
    SCOPED_TRACE("module not found (221): no path search");
    Exec x;
    x.environment({"PATH=/cd"});
    x.fork_errors = {221};
    EXPECT_EQ(x.exec({"kid"}, {}, 0), 0xFFFFFFFFu);
    EXPECT_EQ(read32(lib_errno.address()), 221u);
    EXPECT_EQ(x.forks, 1);
    EXPECT_TRUE(x.loads.empty());
    EXPECT_EQ(x.returned.size(), 1u);
  }
  {
    SCOPED_TRACE("no memory for the block");
    Exec x;
    x.no_memory = true;
    EXPECT_EQ(x.exec({"kid"}, {}), 0xFFFFFFFFu);
    EXPECT_EQ(read32(lib_errno.address()) & 0xFFFF, 207u);
    EXPECT_EQ(x.forks, 0);
    EXPECT_TRUE(x.returned.empty());
  }
  {
    SCOPED_TRACE("216: loaded from the path, started again, then detached");
    Exec x;
    x.environment({"PATH=/cd"});
    x.modules["/cd/kid"] = 0x150000;
    x.fork_errors = {216};
    EXPECT_EQ(x.exec({"kid"}, {}, 0), kChildPid);
    EXPECT_EQ(x.loads, (std::vector<std::string>{"kid", "/cd/kid"}));
    EXPECT_EQ(x.forks, 2);
    EXPECT_EQ(x.unlinks, std::vector<uint32_t>{0x150000});
    EXPECT_EQ(x.returned.size(), 1u);
  }
  {
    SCOPED_TRACE("216 twice: one load only, the module detached, -1");
    Exec x;
    x.modules["kid"] = 0x150000;
    // The third 216 is a spare: a count of two forks shows that no further start was made to use
    // it up.
    x.fork_errors = {216, 216, 216};
    EXPECT_EQ(x.exec({"kid"}, {}, 0), 0xFFFFFFFFu);
    EXPECT_EQ(x.forks, 2);
    EXPECT_EQ(x.loads.size(), 1u);
    EXPECT_EQ(x.unlinks, std::vector<uint32_t>{0x150000});
    // The unlink and the memory return succeed after the failed start and must leave its error in
    // place.
    EXPECT_EQ(read32(lib_errno.address()), 216u);
  }
  {
    SCOPED_TRACE("216 and the load fails: -1 with the load's error");
    Exec x;
    x.fork_errors = {216};
    // This ends the search at the bare name. The load fails later than the start, so its number
    // replaces 216 in lib_errno.
    x.load_error = 244;
    EXPECT_EQ(x.exec({"kid"}, {}, 0), 0xFFFFFFFFu);
    EXPECT_EQ(x.forks, 1);
    EXPECT_TRUE(x.unlinks.empty());
    EXPECT_EQ(read32(lib_errno.address()), 244u);
    EXPECT_EQ(x.returned.size(), 1u);
  }
}

// The bare name is tried first, then each element with '/' and the name added. An empty element
// still gives a candidate, "/m", which is why an empty PATH makes two loads.
TEST(LoadModuleOnPath, SearchPath) {
  struct Case {
    const char* path;  // the PATH value, or null for no PATH entry
    std::string name;
    std::map<std::string, uint32_t> modules;
    uint32_t result;
    std::vector<std::string> tried;
    std::string buffer;
  } cases[] = {
      {"a::b", "m", {}, 0xFFFFFFFF, {"m", "a/m", "/m", "b/m"}, ""},
      {"a::b", "m", {{"/m", 0x150000}}, 0x150000, {"m", "a/m", "/m"}, "/m"},
      {"a:b", "m", {{"m", 0x160000}}, 0x160000, {"m"}, "m"},
      {"a:b", "/cd/m", {}, 0xFFFFFFFF, {"/cd/m"}, ""},  // a rooted name is not searched
      {nullptr, "m", {}, 0xFFFFFFFF, {"m"}, ""},
      {"", "m", {}, 0xFFFFFFFF, {"m", "/m"}, ""},
      {"dir/sub", "m", {{"dir/sub/m", 0x170000}}, 0x170000, {"m", "dir/sub/m"}, "dir/sub/m"},
  };
  for (const Case& c : cases) {
    // With the routine's own buffer the path is gone once it returns, so only the result and the
    // order of loads are compared there.
    for (uint32_t buffer : {kBuffer, 0u}) {
      SCOPED_TRACE(std::string(c.path ? c.path : "(none)") + " " + c.name + (buffer ? "" : " local buffer"));
      Exec x;
      libtest::yield_every(2);
      // PAT comes first to show that an entry whose name is just the beginning of PATH is passed
      // over.
      if (c.path) x.environment({"PAT=no", std::string("PATH=") + c.path});
      x.modules = c.modules;
      // With a 'Z' here beforehand, an empty string after a failure can only come from the routine
      // writing its NUL.
      write8(kBuffer, 'Z');
      EXPECT_EQ(x.load(c.name, buffer), c.result);
      EXPECT_EQ(x.loads, c.tried);
      if (buffer) {
        EXPECT_EQ(c_string(kBuffer), c.buffer);
      }
      // The type argument's low word reaches F$Load.
      EXPECT_EQ(x.dbl.traps.back().regs.d[0] & 0xFFFF, 0u);
    }
  }
}

// The error comes with the bare name, so neither a/m nor b/m is tried although PATH offers both.
TEST(LoadModuleOnPath, StopsAtOtherErrors) {
  Exec x;
  x.environment({"PATH=a:b"});
  x.load_error = 244;
  EXPECT_EQ(x.load("m"), 0xFFFFFFFFu);
  EXPECT_EQ(x.loads, std::vector<std::string>{"m"});
  EXPECT_EQ(read32(lib_errno.address()), 244u);
}

TEST(LoadModuleOnPath, NothingPastTheBuffer) {
  Exec x;
  // 300 + 2 + 1 bytes exceed 256, so this element is skipped without a load and the search goes on
  // to b.
  const std::string long_dir(300, 'd');
  x.environment({"PATH=" + long_dir + ":b"});
  // Guards just past the 256-byte buffer.
  write32(kBuffer + 256, 0x5A5A5A5A);
  EXPECT_EQ(x.load("m"), 0xFFFFFFFFu);
  EXPECT_EQ(x.loads, (std::vector<std::string>{"m", "b/m"}));  // the long element is passed over
  // This is the error of the last load, b/m; skipping an element sets none of its own.
  EXPECT_EQ(read32(lib_errno.address()), 216u);
  EXPECT_EQ(read32(kBuffer + 256), 0x5A5A5A5Au);
  // A long name that loads is given back cut to the buffer.
  const std::string long_name(400, 'n');
  // F$Load receives all 400 characters, since the name is passed from its own place; just the copy
  // for the caller is cut, to 255 and a NUL.
  x.modules[long_name] = 0x150000;
  x.loads.clear();
  EXPECT_EQ(x.load(long_name), 0x150000u);
  EXPECT_EQ(c_string(kBuffer), long_name.substr(0, 255));
  EXPECT_EQ(read32(kBuffer + 256), 0x5A5A5A5Au);
  // An element that just fits is tried: 253 + '/' + 'm' + NUL = 256.
  x.environment({"PATH=" + std::string(253, 'e')});
  x.loads.clear();
  EXPECT_EQ(x.load("m"), 0xFFFFFFFFu);
  ASSERT_EQ(x.loads.size(), 2u);
  EXPECT_EQ(x.loads[1].size(), 255u);
}

namespace {
constexpr uint32_t kIntro = 0xE0000, kIntroEntry = kIntro + 0x1000;
// Both are filled by child_entry while the wait runs it and compared afterwards.
Bytes child_params;
uint32_t child_pid;

// The child's code: keeps the parameter bytes process creation gave it and exits with 0x2A.
uint32_t child_entry(uint32_t entry) {
  if (entry != kIntroEntry) report_bad_entry(entry, kIntroEntry);
  child_pid = cpu.d[0];
  child_params.resize(cpu.d[5]);
  mem_copy_out(child_params.data(), cpu.a[5], cpu.d[5]);
  // The exit status, which the wait later stores at kStatus.
  cpu.d[1] = 0x2A;
  return os9_syscall(0x06, kIntroEntry + 4);
}
}  // namespace

// The whole start as the game's intro start does it, through the system calls themselves:
// the block reaches the child as written, the wait runs it, and the block is given back.
TEST(ExecModule, StartsAChildThroughTheSystem) {
  harness::reset();
  // No double answers the traps here, so the modules, the free memory, the processes and the
  // timers need their starting state before the first call.
  clear_modules();
  init_free_list();
  process_init();
  timer_init();
  cpu.a[5] = expected_a5 = kA5;
  // These fields have to agree with the rest of the setup: the long at 0x04 with the size in
  // module_table, the one at 0x0C with the place of the name, and the one at 0x30 with
  // kIntroEntry.
  write16(kIntro + 0x00, 0x4AFC);
  write32(kIntro + 0x04, 0x2000);
  write32(kIntro + 0x0C, 0x80);
  write32(kIntro + 0x30, 0x1000);
  write32(kIntro + 0x38, 0x100);
  write32(kIntro + 0x3C, 0x400);
  harness::put_string(kIntro + 0x80, "vev_orored");
  // The module is entered by hand as already present, so the start needs no F$Load.
  std::strcpy(module_table[0].name, "vev_orored");
  module_table[0].address = kIntro;
  module_table[0].size = 0x2000;
  module_table[0].link_count = 1;
  module_count = 1;
  register_entry(kIntroEntry, child_entry);

  harness::put_string(kModuleName, "vev_orored");
  harness::put_string(kStrings, "vev_orored");
  harness::put_string(kStrings + 16, "-x");
  write32(kArgv, kStrings);
  write32(kArgv + 4, kStrings + 16);
  write32(kArgv + 8, 0);
  write32(kEnvp, 0);
  const uint32_t pid = harness::call(exec_module_start, {os9_fork_chain_start, kModuleName, kArgv, kEnvp, 0, 0, 3});
  EXPECT_EQ(pid, 2u);
  // The block went back: the next request of its size gets its place again.
  const uint32_t first = alloc_os_memory(16);
  EXPECT_EQ(first, 0x140000u);
  free_os_memory(first, 16);

  constexpr uint32_t kStatus = 0x330000;
  EXPECT_EQ(harness::call(os9_wait_start, {kStatus}), 2u);
  EXPECT_EQ(read32(kStatus), 0x2Au);
  EXPECT_EQ(child_pid, 2u);
  // The name offset is 4 + 0 + 6 = 10, with no pad because 4 is even. The four zero longs are the
  // argv[0] slot, the offset of "-x", the end of the arguments and the end of the empty
  // environment.
  const Bytes expected = text("-x") + Bytes{0, '\r'} + Bytes{0xFC, 0x01} + be32(10) + text("vev_orored") +
                         Bytes{0, 0, 0, '\r'} + be32(0) + be32(0) + be32(0) + be32(0);
  EXPECT_EQ(child_params, expected);
  // Taken out again so that a later test does not meet this child at the address.
  unregister_entry(kIntroEntry);
}
