#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/runahead.h"

namespace {

constexpr uint32_t kName = 0x9000;
constexpr uint32_t kBuf = 0xA000;

class Paths : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    testing::internal::CaptureStderr();
    ASSERT_EQ(disc_open((std::string(VSK_BINARY_DIR) + "/fixtures/fixture_disc.bin").c_str()), 0);
    testing::internal::GetCapturedStderr();
    cdfm_init();
  }
  void TearDown() override {
    OsTest::TearDown();
    disc_close();
  }
  // I$Open (or I$Create) of a name; the path number, or -error.
  int open(const char* name, uint32_t mode = 1, bool create = false) {
    harness::put_string(kName, name);
    cpu.a[0] = kName;
    cpu.d[0] = mode;
    trap(create ? 0x83 : 0x84);
    return cpu.c ? -int(cpu.d[1] & 0xFFFF) : int(cpu.d[0]);
  }
  // A call on a path with D1 set; returns the error number or 0.
  uint32_t call(uint32_t code, uint32_t path, uint32_t d1, uint32_t a0 = kBuf) {
    cpu.d[0] = path;
    cpu.d[1] = d1;
    cpu.a[0] = a0;
    trap(code);
    return cpu.c ? cpu.d[1] & 0xFFFF : 0;
  }
  // A call on a path, returning where emulation goes on.
  uint32_t trap_on(uint32_t code, uint32_t path, uint32_t d1) {
    cpu.d[0] = path;
    cpu.d[1] = d1;
    cpu.a[0] = kBuf;
    return trap(code);
  }
  // A call on a name at A0 (mode 3), returning where emulation goes on.
  uint32_t trap_named(uint32_t code, const char* name) {
    harness::put_string(kName, name);
    cpu.a[0] = kName;
    cpu.d[0] = 3;
    return trap(code);
  }
  std::string text_at(uint32_t a, size_t n) {
    std::string s(n, 0);
    mem_copy_out(s.data(), a, n);
    return s;
  }
};

TEST_F(Paths, NewPathsTakeTheLowestFreeSlotFromThree) {
  EXPECT_EQ(open("/nil"), 3);
  EXPECT_EQ(open("/nil"), 4);
  EXPECT_EQ(call(0x8F, 3, 0), 0u);
  EXPECT_EQ(open("/nil"), 3);
  for (int want = 5; want < kPathSlots; ++want) EXPECT_EQ(open("/nil"), want);
  EXPECT_EQ(open("/nil"), -200);
  EXPECT_EQ(call(0x82, 0, 0), 200u);  // I$Dup
}

TEST_F(Paths, DeviceNamesMapToPathTypes) {
  write_host("nvr_save1", "x");
  struct Case {
    const char* name;
    int type;  // -216: refused
  };
  const Case cases[] = {
      {"/nvr", kPathNvram},          {"/NVR/Save1", kPathNvram},   {"/nvrsave1", kPathNvram},
      {"/vid", kPathVideo},          {"/video", kPathVideo},       {"/dev/vid", kPathVideo},
      {"/ptr", kPathPointer},        {"/cdikeys", kPathPointer},   {"/pt", kPathPointer},
      {"/ap", kPathAudio},           {"/audio", kPathAudio},       {"/adpcm", kPathAudio},
      {"/nil", kPathNull},           {"/term", kPathNull},         {"/term2", kPathNull},
      {"/t1", kPathNull},            {"/kb", kPathKeyboard},       {"/cd", kPathAudio},
      {"/CD/", kPathAudio},          {"/cd/four_k", kPathDiscFile}, {"/cdfour_k", kPathDiscFile},
      {"Four_K", kPathDiscFile},     {"/cd/missing", -216},        {"missing", -216},
      {"/h0/file", -216},            {"/nvr/absent", -216},
  };
  for (const Case& c : cases) {
    int path = open(c.name);
    if (c.type < 0) {
      EXPECT_EQ(path, c.type) << c.name;
      continue;
    }
    ASSERT_GE(path, 3) << c.name;
    EXPECT_EQ(path_table[path].type, c.type) << c.name;
    EXPECT_STREQ(path_table[path].name, c.name);
    call(0x8F, uint32_t(path), 0);
  }
  // The NVRAM names reach the host file in lower case.
  int a = open("/NVR/Save1"), b = open("/nvrsave1");
  EXPECT_EQ(call(0x89, uint32_t(a), 1), 0u);
  EXPECT_EQ(call(0x89, uint32_t(b), 1), 0u);
  EXPECT_EQ(cpu.d[1], 1u);
  EXPECT_EQ(read8(kBuf), uint32_t('x'));
  EXPECT_NE(log_text().find("I$Open of unknown device '/h0/file'"), std::string::npos);
  EXPECT_NE(log_text().find("I$Open '/term2' mode 1 -> 3"), std::string::npos);
}

TEST_F(Paths, OpenAdvancesPastTheNameAndCreateAddsTheWriteBit) {
  harness::put_string(kName, "/nvramx more");
  cpu.a[0] = kName;
  cpu.d[0] = 0x101;  // only the low byte is the mode
  trap(0x83);
  ASSERT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.d[0], 3u);
  EXPECT_EQ(cpu.a[0], kName + 7);
  EXPECT_EQ(path_table[3].mode, 3);
  EXPECT_EQ(call(0x8F, 3, 0), 0u);
  EXPECT_TRUE(std::filesystem::exists(host("nvr_amx")));
}

TEST_F(Paths, NvramFilesReadWriteSeekAndStatus) {
  int p = open("/nvr/game1", 3, true);
  ASSERT_EQ(p, 3);
  mem_copy_in(kBuf, "AB\rCD", 5);
  EXPECT_EQ(call(0x8C, 3, 100), 0u);  // I$WritLn stops after the CR
  EXPECT_EQ(cpu.d[1], 3u);
  EXPECT_EQ(call(0x8A, 3, 5), 0u);    // I$Write does not
  EXPECT_EQ(cpu.d[1], 5u);
  EXPECT_EQ(call(0x8D, 3, 2), 0u);
  EXPECT_EQ(cpu.d[2], 8u);
  EXPECT_EQ(call(0x8D, 3, 5), 0u);
  EXPECT_EQ(cpu.d[2], 8u);
  EXPECT_EQ(call(0x8D, 3, 6), 211u);

  cpu.d[2] = 0;
  EXPECT_EQ(call(0x88, 3, 3), 0u);     // I$Seek
  EXPECT_EQ(call(0x8D, 3, 6), 0u);
  mem_fill(kBuf, 0, 16);
  EXPECT_EQ(call(0x8B, 3, 10), 0u);    // I$ReadLn: A, B, CR
  EXPECT_EQ(cpu.d[1], 3u);
  EXPECT_EQ(text_at(kBuf, 4), std::string("AB\r\0", 4));
  EXPECT_EQ(call(0x89, 3, 0), 0u);     // count 0
  EXPECT_EQ(cpu.d[1], 0u);
  EXPECT_EQ(call(0x89, 3, 10), 0u);    // I$Read to the end
  EXPECT_EQ(cpu.d[1], 2u);
  EXPECT_EQ(call(0x89, 3, 10), 211u);
  mem_fill(kBuf, 0x55, 128);
  EXPECT_EQ(call(0x8D, 3, 0), 0u);     // path options: 128 zero bytes
  EXPECT_EQ(text_at(kBuf, 128), std::string(128, '\0'));
  EXPECT_EQ(call(0x8E, 3, 0), 0u);
  EXPECT_EQ(call(0x8E, 3, 0x99), 0u);
  EXPECT_EQ(call(0x8D, 3, 0x77), 208u);
  std::string log = log_text();
  EXPECT_NE(log.find("SetStt 99 on nvr path"), std::string::npos) << log;
  EXPECT_NE(log.find("GetStt 77 on nvr path"), std::string::npos) << log;

  // Opened again without the write bit, the file is read-only: the write fails, the file
  // is as it was.
  EXPECT_EQ(call(0x8F, 3, 0), 0u);
  EXPECT_EQ(read_file(host("nvr_game1")), "AB\rAB\rCD");
  EXPECT_EQ(open("/nvr/game1", 1), 3);
  EXPECT_EQ(call(0x8A, 3, 2), 203u);
  EXPECT_EQ(read_file(host("nvr_game1")), "AB\rAB\rCD");
}

TEST_F(Paths, TheBareNvramDeviceAnswersFreeSpaceOnly) {
  write_host("nvr_csd", std::string(200, 'c'));
  write_host("nvr_a", std::string(1000, 'a'));
  write_host("NVR_B", "");
  write_host("other", std::string(3000, 'o'));
  std::filesystem::create_directory(host("nvr_dir"));
  int p = open("/nvr");
  ASSERT_EQ(p, 3);
  EXPECT_EQ(call(0x8D, 3, 0x43), 0u);
  EXPECT_EQ(cpu.d[2], 7064u);
  EXPECT_EQ(call(0x89, 3, 10), 211u);
  EXPECT_EQ(call(0x8D, 3, 2), 208u);
  EXPECT_NE(log_text().find("GetStt 2 on nvr path"), std::string::npos);
  write_host("nvr_big", std::string(8000, 'b'));
  EXPECT_EQ(call(0x8D, 3, 0x43), 0u);
  EXPECT_EQ(cpu.d[2], 0u);
}

TEST_F(Paths, NvramNamesStayInTheSaveFolder) {
  std::filesystem::create_directory(host("nvr_a"));
  for (const char* name : {"/nvr/a/b", "/nvr/a\\b", "/nvr/../x"}) {
    EXPECT_EQ(open(name, 3, true), -216) << name;
    harness::put_string(kName, name);
    cpu.a[0] = kName;
    trap(0x87);
    EXPECT_EQ(cpu.c, 1) << name;
  }
  EXPECT_TRUE(std::filesystem::is_empty(host("nvr_a")));
  EXPECT_EQ(path_table[3].type, kPathFree);
}

// A host file that no save of the 8 KB device can be is not opened: a pipe (which would block
// the game at its first read, or at the open in mode 1), a folder, or more than 8,192 bytes
// (which the game would checksum a byte a call for minutes). I$Open and I$Create fail with
// 216, as for a missing file, and one line names the file and why.
TEST_F(Paths, NvramFilesThatCannotBeSavesAreNotOpened) {
  ASSERT_EQ(mkfifo(host("nvr_pipe").c_str(), 0600), 0);
  std::filesystem::create_directory(host("nvr_dir"));
  write_host("nvr_full", std::string(8192, 's'));
  write_host("nvr_over", std::string(8193, 's'));
  write_host("nvr_save", std::string(131, 's'));
  struct Row {
    const char* name;
    uint32_t mode;
    bool create;
    int result;  // -216, or an open path
    const char* line;
  } rows[] = {
      {"/nvr/pipe", 1, false, -216, "NVRAM file '.*/nvr_pipe' is not a regular file: not opened"},
      {"/nvr/pipe", 3, false, -216, "NVRAM file '.*/nvr_pipe' is not a regular file: not opened"},
      {"/nvr/pipe", 3, true, -216, "NVRAM file '.*/nvr_pipe' is not a regular file: not opened"},
      {"/nvr/dir", 1, false, -216, "NVRAM file '.*/nvr_dir' is not a regular file: not opened"},
      {"/nvr/dir", 3, true, -216, "NVRAM file '.*/nvr_dir' is not a regular file: not opened"},
      {"/nvr/over", 1, false, -216,
       "NVRAM file '.*/nvr_over' holds 8193 bytes, more than the device's 8192: not opened"},
      {"/nvr/over", 3, false, -216,
       "NVRAM file '.*/nvr_over' holds 8193 bytes, more than the device's 8192: not opened"},
      {"/nvr/full", 1, false, 3, ""},
      {"/nvr/full", 3, false, 3, ""},
      {"/nvr/save", 3, false, 3, ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " mode " + std::to_string(r.mode) + (r.create ? " create" : ""));
    // In a child of its own, so that an open or a read that blocks fails the row.
    EXPECT_EXIT(
        {
          alarm(60);
          const int path = open(r.name, r.mode, r.create);
          if (path != r.result) std::exit(2);
          // The first byte of a save opened, as the game reads it.
          if (path >= 0 && call(0x89, uint32_t(path), 1) != 0) std::exit(3);
          std::exit(0);
        },
        testing::ExitedWithCode(0), r.line);
  }
  // Emptied by I$Create, a file of any size is a save again.
  EXPECT_EQ(open("/nvr/over", 3, true), 3);
  EXPECT_EQ(call(0x8F, 3, 0), 0u);
  EXPECT_EQ(std::filesystem::file_size(host("nvr_over")), 0u);
}

TEST_F(Paths, DeleteRemovesOnlyNvramFiles) {
  write_host("nvr_old", "x");
  struct Case {
    const char* name;
    uint32_t error;
  };
  for (const Case& c : {Case{"/cd/x", 216}, Case{"/nvrold", 216}, Case{"/nvr/none", 0}, Case{"/NVR/Old", 0}}) {
    harness::put_string(kName, c.name);
    cpu.a[0] = kName;
    cpu.d[1] = 0;
    trap(0x87);
    EXPECT_EQ(cpu.c ? cpu.d[1] : 0, c.error) << c.name;
  }
  EXPECT_FALSE(std::filesystem::exists(host("nvr_old")));
  EXPECT_NE(log_text().find("I$Delete '/cd/x'"), std::string::npos);
}

TEST_F(Paths, ConsoleWritesGoToTheLog) {
  mem_copy_in(kBuf, "HELLO\rWORLD", 11);
  EXPECT_EQ(call(0x8C, 1, 100), 0u);
  EXPECT_EQ(cpu.d[1], 6u);
  EXPECT_NE(log_text().find("[console] HELLO\n\n"), std::string::npos) << log_text();
  mem_fill(kBuf, 'z', 600);
  EXPECT_EQ(call(0x8A, 2, 600), 0u);
  EXPECT_EQ(cpu.d[1], 511u);
  mem_copy_in(kBuf, "a\x01", 2);
  EXPECT_EQ(call(0x8A, 1, 2), 0u);
  EXPECT_NE(log_text().find("[console] a\\x01"), std::string::npos);
  EXPECT_EQ(call(0x89, 0, 10), 211u);  // nothing to read from the console
}

TEST_F(Paths, ConsoleAndNullStatus) {
  int nil = open("/nil");
  for (uint32_t path : {0u, uint32_t(nil)}) {
    mem_fill(kBuf, 0x55, 128);
    EXPECT_EQ(call(0x8D, path, 0), 0u);
    EXPECT_EQ(read32(kBuf + 124), 0u);
    EXPECT_EQ(call(0x8D, path, 1), 246u);
    EXPECT_EQ(call(0x8D, path, 5), 208u);
    EXPECT_EQ(call(0x8E, path, 5), 0u);
  }
  cpu.d[1] = 0x1234;
  EXPECT_EQ(call(0x8A, uint32_t(nil), 0x1234), 0u);
  EXPECT_EQ(cpu.d[1], 0x1234u);  // written nowhere
}

TEST_F(Paths, BadPathNumbersFail201AndKeepTheHighWord) {
  for (uint32_t code : {0x89u, 0x8Au, 0x8Bu, 0x8Cu, 0x8Du, 0x8Eu, 0x8Fu, 0x82u}) {
    for (uint32_t path : {5u, 32u, 0xFFFFu}) {
      EXPECT_EQ(call(code, path, 0x12340000), 201u) << code << " " << path;
      EXPECT_EQ(cpu.d[1], 0x123400C9u);
    }
  }
  EXPECT_EQ(call(0x88, 5, 0), 0u);  // I$Seek checks only the range
  EXPECT_EQ(call(0x88, 32, 0), 201u);
  EXPECT_EQ(call(0x8F, 0, 0), 0u);  // the console is never closed
  EXPECT_EQ(path_table[0].type, kPathConsole);
}

TEST_F(Paths, DiscFilesThroughTheFileManager) {
  int p = open("/cd/four_k");
  ASSERT_EQ(p, 3);
  EXPECT_EQ(call(0x8D, 3, 2), 0u);
  EXPECT_EQ(cpu.d[2], 4096u);
  EXPECT_EQ(call(0x88, 3, 1000), 0u);
  EXPECT_EQ(call(0x8D, 3, 5), 0u);
  EXPECT_EQ(cpu.d[2], 1000u);
  EXPECT_EQ(call(0x89, 3, 5000), 0u);
  EXPECT_EQ(cpu.d[1], 3096u);
  EXPECT_EQ(call(0x8D, 3, 6), 211u);
  EXPECT_EQ(call(0x89, 3, 10), 211u);
  EXPECT_EQ(call(0x8A, 3, 0x777), 0u);  // writes to the disc go nowhere
  EXPECT_EQ(cpu.d[1], 0x777u);
  EXPECT_EQ(call(0x88, 3, 0), 0u);
  EXPECT_EQ(call(0x8D, 3, 6), 0u);
  EXPECT_EQ(cpu.d[1], 0u);
  EXPECT_EQ(call(0x8F, 3, 0), 0u);
  EXPECT_EQ(path_table[3].type, kPathFree);
}

TEST_F(Paths, ClosingADuplicateKeepsTheSharedFileOpen) {
  int p = open("/nvr/dup", 3, true);
  ASSERT_EQ(p, 3);
  EXPECT_EQ(call(0x82, 3, 0), 0u);
  EXPECT_EQ(cpu.d[0], 4u);
  EXPECT_EQ(path_table[4].host_file, path_table[3].host_file);
  EXPECT_EQ(call(0x8F, 3, 0), 0u);
  mem_copy_in(kBuf, "ok", 2);
  EXPECT_EQ(call(0x8A, 4, 2), 0u);
  EXPECT_EQ(call(0x8F, 4, 0), 0u);
  EXPECT_EQ(read_file(host("nvr_dup")), "ok");
  int d = open("/cd/four_k");
  EXPECT_EQ(call(0x82, uint32_t(d), 0), 0u);
  uint32_t copy = cpu.d[0];
  EXPECT_EQ(call(0x8F, uint32_t(d), 0), 0u);
  EXPECT_EQ(call(0x89, copy, 10), 0u);
  EXPECT_EQ(cpu.d[1], 10u);
}

TEST_F(Paths, SetStatusOnADiscFileDeliversAQueuedSignalAtOnce) {
  cpu.a[0] = 0x123450;
  trap(0x09);  // F$Icpt
  int disc = open("/cd/four_k"), nvr = open("/nvr");
  queue_signal(1, 9);
  cpu.d[2] = 100;
  EXPECT_EQ(call(0x8E, uint32_t(nvr), 0), 0u);
  EXPECT_EQ(cpu.pc, 0u);  // other paths leave it to the main loop
  EXPECT_EQ(call(0x8E, uint32_t(disc), 0x7777), 208u);  // a failed request delivers nothing
  cpu.d[0] = uint32_t(disc);
  cpu.d[1] = 0x30;  // position = D2
  cpu.d[2] = 100;
  EXPECT_EQ(trap(0x8E), 0x123450u);
  EXPECT_EQ(cpu.d[1], 9u);
  EXPECT_EQ(trap(0x1E), kPc);  // F$RTE: right after the set-status call
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cdfm_tell(path_table[disc].handle), 100u);
}

TEST_F(Paths, StartUpWritesTheCsdFile) {
  const std::string expected =
      "0::RV=\"1.1\":\r1:/cd:SP#27:\r2:/ap:AD#27:\r3:/vid:PL#2:LI=\"525\":TV:\r4:/nvr:SZ#8:\r"
      "5:/ptr:CL=\"d\":\r6:CDDRIVE:SK#3:\r8:MONITOR:LI=\"525\":\r";
  EXPECT_EQ(expected.size(), 128u);
  EXPECT_EQ(read_file(host("nvr_csd")), expected);
  int p = open("/nvr/CSD");
  ASSERT_EQ(p, 3);
  EXPECT_EQ(call(0x8B, 3, 200), 0u);
  EXPECT_EQ(text_at(kBuf, cpu.d[1]), "0::RV=\"1.1\":\r");
  for (int i = 0; i < 3; ++i) EXPECT_EQ(path_table[i].type, kPathConsole);
}

}  // namespace

namespace {

// NVRAM names become host file names: the OS-9 name characters (letters, digits, '.', '_',
// '$') and '-' are taken; the empty name, "..", separators of either system, a drive colon
// and control characters are refused with 216 and leave nothing behind on the host.
TEST_F(Paths, NvramNamesTakeTheOs9NameCharacters) {
  auto listing = [&] {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder_)) names.insert(e.path().filename().string());
    return names;
  };
  struct Case {
    const char* name;
    bool taken;
  };
  const Case cases[] = {
      {"save$1.nvri", true}, {"a_b-c.d", true}, {"Save-1_a.nvri", true}, {"", false},
      {"..", false},         {"a/b", false},    {"a\\b", false},         {"c:x", false},
      {"a\x01" "b", false},  {"tab\there", false}, {"a..b", false},      {"x*y", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(nvram_host_path(c.name).empty(), !c.taken);
    const std::string device_name = std::string("/nvr/") + c.name;
    const std::set<std::string> before = listing();
    // I$Delete of the bare device's empty name is a refused name too.
    harness::put_string(kName, device_name.c_str());
    cpu.a[0] = kName;
    cpu.d[1] = 0;
    trap(0x87);
    EXPECT_EQ(cpu.c ? cpu.d[1] & 0xFFFF : 0, c.taken ? 0u : 216u);
    if (!*c.name) continue;  // I$Open and I$Create of "/nvr/" open the bare device
    const int created = open(device_name.c_str(), 3, true);
    if (!c.taken) {
      EXPECT_EQ(created, -216);
      EXPECT_EQ(open(device_name.c_str(), 1), -216);
      EXPECT_EQ(listing(), before);
      continue;
    }
    ASSERT_GE(created, 3);
    std::string lower = c.name;
    for (char& ch : lower) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_EQ(call(0x8F, uint32_t(created), 0), 0u);  // I$Close
    EXPECT_TRUE(std::filesystem::exists(host("nvr_" + lower)));
    const int opened = open(device_name.c_str(), 1);
    EXPECT_GE(opened, 3);
    EXPECT_EQ(call(0x8F, uint32_t(opened), 0), 0u);
  }
}

}  // namespace

namespace {

// Inside a run-ahead pass nothing reaches the host: console lines are held back, and a call
// that would create, write, delete or name an NVRAM file ends the pass before it touches the
// file (the live run makes the change when it gets there). Reads and the bare device go on.
TEST_F(Paths, ARunAheadPassLeavesTheHostFilesAndTheLogAlone) {
  write_host("nvr_keep", "kept");
  const int keep = open("/nvr/keep", 3);
  ASSERT_EQ(keep, 3);
  // A new file made by the live run, which takes its name at its close.
  ASSERT_EQ(open("/nvr/made", 3, true), 4);
  const std::string log_before = log_text();
  const struct Step {
    const char* what;
    bool ends_pass;
  } steps[] = {
      {"console line", false}, {"NVRAM read", false},        {"bare device status", false},
      {"NVRAM write", true},   {"I$Create", true},           {"I$Create over a file", true},
      {"I$Delete", true},          {"I$Close of a new file", true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    set_runahead_pass(1);
    runahead_stop_flag = 0;
    const std::string what = s.what;
    uint32_t r = 0;
    if (what == "console line") {
      mem_copy_in(kBuf, "ahead\r", 6);
      r = trap_on(0x8C, 1, 6);
    } else if (what == "NVRAM read") {
      r = trap_on(0x89, 3, 2);
    } else if (what == "bare device status") {
      r = trap_on(0x8D, 3, 0x43);
    } else if (what == "NVRAM write") {
      mem_copy_in(kBuf, "XX", 2);
      r = trap_on(0x8A, 3, 2);
    } else if (what == "I$Create") {
      r = trap_named(0x83, "/nvr/new");
    } else if (what == "I$Create over a file") {
      r = trap_named(0x83, "/nvr/keep");
    } else if (what == "I$Delete") {
      r = trap_named(0x87, "/nvr/keep");
    } else {
      r = trap_on(0x8F, 4, 0);
    }
    const int stopped = runahead_stop_flag;
    set_runahead_pass(0);
    runahead_stop_flag = 0;
    EXPECT_EQ(stopped, s.ends_pass ? 1 : 0);
    EXPECT_EQ(r, s.ends_pass ? kPassEndPc : uint32_t(kPc));
  }
  std::fflush(nullptr);
  EXPECT_EQ(read_file(host("nvr_keep")), "kept");
  EXPECT_FALSE(std::filesystem::exists(host("nvr_new")));
  EXPECT_FALSE(std::filesystem::exists(host("nvr_made")));
  EXPECT_NE(path_table[4].host_file, nullptr);
  EXPECT_EQ(log_text(), log_before);
  // The live run makes the same write.
  cpu.d[0] = 3;
  cpu.d[1] = 0;
  trap(0x88);  // I$Seek to 0
  mem_copy_in(kBuf, "XX", 2);
  EXPECT_EQ(call(0x8A, 3, 2), 0u);
  std::fflush(nullptr);
  EXPECT_EQ(read_file(host("nvr_keep")), "XXpt");
}

}  // namespace
