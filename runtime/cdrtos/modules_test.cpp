/*
 * These tests build small program modules in host memory, or damage copies of a fixture disc
 * image, and drive module placing, lookup, loading and process creation with them. A test either
 * calls the functions directly or writes a name into emulated memory, points a0 at it and raises
 * the call with trap. The results are then read from the cpu registers, the module directory,
 * emulated memory and the log text. The directory and the free list are shared state, so the tests
 * that go through a table of disc images empty both before each row. Fatal reports end the process
 * and are therefore checked in a child process.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "runtime/cdrtos/damaged_disc.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"

namespace {

// Stores a long high byte first, the order in which emulated memory is read: 0x12345678 becomes 12
// 34 56 78. Writing at the vector's end makes it grow, and this is how make_module appends; a gap
// before `at` would be filled with zeros.
void put32(std::vector<uint8_t>& m, size_t at, uint32_t v) {
  if (m.size() < at + 4) m.resize(at + 4);
  for (int i = 0; i < 4; ++i) m[at + i] = uint8_t(v >> (24 - 8 * i));
}
void put16(std::vector<uint8_t>& m, size_t at, uint32_t v) {
  if (m.size() < at + 2) m.resize(at + 2);
  m[at] = uint8_t(v >> 8);
  m[at + 1] = uint8_t(v);
}

// The defaults give a sound module of 0x98 bytes. The execution offset 0x60 falls in the zero
// bytes below 0x80, which is enough because the tests check where pc points and run nothing there.
struct ModuleSpec {
  std::string name = "testmod";
  uint32_t data_size = 0x100, stack_size = 0x200, exec = 0x60;
  std::vector<uint8_t> init{};  // initialised data placed at data + init_dest
  uint32_t init_dest = 0;
  std::vector<uint16_t> code_relocs{}, data_relocs{};  // offsets in the data area, high part 0
};

// A program module: header, initialised data, relocation lists, the name; size a multiple of 4.
std::vector<uint8_t> make_module(const ModuleSpec& s) {
  std::vector<uint8_t> m(0x80, 0);
  put16(m, kModSync, kModSyncCode);
  put16(m, kModTypeLang, 0x0101);
  put16(m, kModAttrRev, 0x8001);
  put32(m, kModExec, s.exec);
  put32(m, kModDataSize, s.data_size);
  put32(m, kModStackSize, s.stack_size);
  // The data block starts where the fixed 0x80 bytes end: first the destination offset in the data
  // area, then the byte count, then the bytes. With no initialised data the count is 0 and the
  // block is 8 bytes long.
  size_t at = m.size();
  put32(m, kModInitData, uint32_t(at));
  put32(m, at, s.init_dest);
  put32(m, at + 4, uint32_t(s.init.size()));
  m.insert(m.end(), s.init.begin(), s.init.end());
  while (m.size() % 2) m.push_back(0);
  put32(m, kModRelocation, uint32_t(m.size()));
  // The code list comes first, then the data list, and each has its own end marker even when it is
  // empty. A group is a high part, a count and that many low offsets, so code_relocs {8} is
  // written as the words 0, 1, 8 and then a zero long.
  for (const auto* list : {&s.code_relocs, &s.data_relocs}) {
    if (!list->empty()) {
      put16(m, m.size(), 0);
      put16(m, m.size(), uint32_t(list->size()));
      for (uint16_t o : *list) put16(m, m.size(), o);
    }
    put32(m, m.size(), 0);  // high 0, count 0: end of list
  }
  put32(m, kModName, uint32_t(m.size()));
  m.insert(m.end(), s.name.begin(), s.name.end());
  m.push_back(0);
  while (m.size() % 4) m.push_back(0);
  // Written last, because the size field has to count the name and the padding. The later checks
  // compare this field with the number of bytes in the file.
  put32(m, kModSize, uint32_t(m.size()));
  return m;
}

using Modules = OsTest;

// Follows one start-up through data copying, relocation and the register set-up. A wrong order
// shows here: the relocated longs are part of the initialised data, so they must be copied before
// the bases are added.
TEST_F(Modules, MainModuleBecomesProcessOneWithItsDataSetUp) {
  ModuleSpec s;
  s.name = "cdi_mirvo";
  // The long at data + 4 gives the global data pointer's offset; two longs get relocated.
  s.init = {0, 0, 0, 0, 0, 0, 0x12, 0x34, 0, 0, 0, 0x10, 0, 0, 0, 0x20};
  // The long at data + 8 holds 0x10 and gets the module's address added, which gives 0x100010. The
  // one at data + 12 holds 0x20 and gets the data area's address, which gives 0x140020.
  s.code_relocs = {8};
  s.data_relocs = {12};
  std::vector<uint8_t> image = make_module(s);
  // A leftover value in a register that must read 0 afterwards: the whole register set is
  // replaced, not just the registers that carry something.
  cpu.d[4] = 0xFFFF;
  load_main_module(image.data(), uint32_t(image.size()));

  ASSERT_EQ(module_count, 1);
  EXPECT_STREQ(module_table[0].name, "cdi_mirvo");
  EXPECT_EQ(module_table[0].address, kMainModuleAddress);
  EXPECT_EQ(module_table[0].size, image.size());
  const uint32_t data = kArenaStart;
  // Data size, stack size and 256 bytes on top come to 0x400. No parameters are passed, so nothing
  // is added for them, and a5 and a7 both stand 16 bytes below the top, at data + 0x3F0.
  const uint32_t size = 0x100 + 0x200 + 256;
  EXPECT_EQ(expected_a5, data + 8 + 0x1234);
  EXPECT_EQ(read32(data + 8), 0x10u + kMainModuleAddress);
  EXPECT_EQ(read32(data + 12), 0x20u + data);

  EXPECT_EQ(cpu.pc, kMainModuleAddress + 0x60);
  EXPECT_EQ(cpu.d[0], 1u);
  EXPECT_EQ(cpu.d[2], 128u);
  EXPECT_EQ(cpu.d[3], 3u);
  EXPECT_EQ(cpu.d[4], 0u);
  EXPECT_EQ(cpu.d[6], size);
  EXPECT_EQ(cpu.a[1], data + size);
  EXPECT_EQ(cpu.a[3], kMainModuleAddress);
  EXPECT_EQ(cpu.a[5], data + size - 16);
  EXPECT_EQ(cpu.a[7], data + size - 16);
  EXPECT_EQ(cpu.a[6], data + 0x8000);
  EXPECT_EQ(alloc_os_memory(1), data + size);  // the data area came from the free list
}

// Without the test for zero, the module's own start would be read as a data block: its first long,
// 0x4AFC0000, as the destination and its size field as the count.
TEST_F(Modules, OffsetsOfZeroMeanNoDataBlockAndNoRelocation) {
  std::vector<uint8_t> image = make_module(ModuleSpec{});
  put32(image, kModInitData, 0);
  put32(image, kModRelocation, 0);
  load_main_module(image.data(), uint32_t(image.size()));
  std::vector<uint8_t> placed(image.size());
  // The whole placed module is compared, so a relocation that went astray into the module itself
  // would show as well.
  mem_copy_out(placed.data(), kMainModuleAddress, placed.size());
  EXPECT_EQ(placed, image);  // the header is not taken for a data block or a list
  EXPECT_EQ(read32(kArenaStart + 4), 0u);
}

// Five parameter bytes take up 16 in the data area, so that the addresses above and below them
// stay aligned. The size is 0x40 extra + 0x100 data + 0x200 stack + 256 + 16 = 0x450, and the copy
// starts at data + 0x430, below the 16 bytes kept at the top.
TEST_F(Modules, CreateProcessCopiesParametersBelowTheTop) {
  std::vector<uint8_t> image = make_module(ModuleSpec{});
  ModuleEntry* e = place_module_file("testmod", image.data(), uint32_t(image.size()));
  ASSERT_NE(e, nullptr);
  harness::put_string(0x9000, "argsX");
  // Set beforehand so that the check below proves that creating a process clears it.
  timebase.event_flag = 1;
  uint32_t data = create_process(e->address, 2, 0x9000, 5, 0x40, 7);
  const uint32_t size = 0x40 + 0x100 + 0x200 + 256 + 16;
  const uint32_t p = data + size - 16 - 16;
  EXPECT_EQ(timebase.event_flag, 0u);
  EXPECT_EQ(cpu.d[0], 2u);
  EXPECT_EQ(cpu.d[3], 7u);
  EXPECT_EQ(cpu.d[5], 5u);
  EXPECT_EQ(cpu.d[6], size);
  EXPECT_EQ(cpu.a[5], p);
  EXPECT_EQ(read32(p), 0x61726773u);  // "args"
  EXPECT_EQ(read8(p + 4), uint32_t('X'));
  EXPECT_EQ(read8(p + 5), 0u);
}

// Placing a module counts as its first link, so F$Link brings the count to 2 and F$Load of the
// same module to 3. The name for F$Link ends at the space, and F$Load looks for what follows the
// last slash.
TEST_F(Modules, LinkAndLoadFindModulesWithoutRegardToCase) {
  std::vector<uint8_t> image = make_module(ModuleSpec{});
  ModuleEntry* e = place_module_file("testmod", image.data(), uint32_t(image.size()));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->address, kArenaStart);
  harness::put_string(0x9000, "TestMod rest");
  cpu.a[0] = 0x9000;
  EXPECT_EQ(trap(0x00), kPc);  // F$Link
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.d[0], 0x0101u);
  EXPECT_EQ(cpu.d[1], 0x8001u);
  EXPECT_EQ(cpu.a[1], kArenaStart + 0x60);
  EXPECT_EQ(cpu.a[2], kArenaStart);
  EXPECT_EQ(cpu.a[0], 0x9000u);  // not advanced
  EXPECT_EQ(e->link_count, 2u);

  harness::put_string(0x9000, "/dd/TESTMOD");
  trap(0x01);  // F$Load: already in the directory, not read again
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.a[2], kArenaStart);
  EXPECT_EQ(e->link_count, 3u);
  EXPECT_EQ(module_count, 1);

  harness::put_string(0x9000, "nothing");
  // The high half of d1 has to survive a failing call, because the error code goes into the low
  // word alone.
  cpu.d[1] = 0xABCD0000;
  trap(0x00);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1], 0xABCD0000u | 221);
  trap(0x01);
  // The low word is replaced, not merged: 221 left by the failed link, or-ed with 216, would still
  // read 221.
  EXPECT_EQ(cpu.d[1], 0xABCD0000u | 216);
  std::string log = log_text();
  EXPECT_NE(log.find("F$Link 'TestMod' -> 140000"), std::string::npos) << log;
  EXPECT_NE(log.find("F$Load '/dd/TESTMOD' -> 140000"), std::string::npos) << log;
  EXPECT_NE(log.find("F$Link 'nothing' failed"), std::string::npos) << log;
  EXPECT_NE(log.find("F$Load 'nothing' failed"), std::string::npos) << log;
}

TEST_F(Modules, TheIntroModuleGoesToItsFixedAddress) {
  // Moves the start of free memory, so that the allocation further down can tell whether the
  // placing took anything from the list.
  alloc_os_memory(0x1000);
  std::vector<uint8_t> image = make_module(ModuleSpec{.name = "vev_orored"});
  ModuleEntry* e = place_module_file("VEV_ORORED", image.data(), uint32_t(image.size()));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->address, 0xE0000u);
  EXPECT_EQ(alloc_os_memory(16), kArenaStart + 0x1000);  // nothing taken from the free list
  // Loading by name finds the entry that was placed and adds a link to it; no disc is needed for a
  // module already in the directory.
  EXPECT_EQ(load_module_file("vev_orored"), e);
  EXPECT_EQ(e->link_count, 2u);
}

// The place runs from 0xE0000 up to the main module at 0x100000, which is 0x20000 bytes. This file
// is one byte longer, and copying it would overwrite the first byte of the main module.
TEST_F(Modules, AnIntroTooLargeForItsPlaceIsRefused) {
  write32(kMainModuleAddress, 0x4AFC1234);  // what lies after the intro's place
  std::vector<uint8_t> image = make_module(ModuleSpec{.name = "vev_orored"});
  // The size field keeps its small value, so the refusal has to go by the length of the file and
  // not by what the header says.
  image.resize(0x20001);
  EXPECT_EQ(place_module_file("vev_orored", image.data(), uint32_t(image.size())), nullptr);
  EXPECT_EQ(read32(kMainModuleAddress), 0x4AFC1234u);
  EXPECT_NE(log_text().find("does not fit at 0e0000"), std::string::npos) << log_text();
}

// One file can hold modules back to back. Each gets an entry of its own with its own address, and
// the caller gets the entry of the first one.
TEST_F(Modules, AFileWithSeveralModulesRegistersEach) {
  std::vector<uint8_t> file = make_module(ModuleSpec{.name = "first"});
  std::vector<uint8_t> second = make_module(ModuleSpec{.name = "second_with_a_name_longer_than_31"});
  put32(second, kModSize, uint32_t(second.size() - 2));  // advanced by the size rounded up to 4
  file.insert(file.end(), second.begin(), second.end());
  // Bytes that do not begin with the sync code end the search for further modules. The same 40
  // bytes placed as a file of their own give null, since there is no first entry to return.
  file.resize(file.size() + 40, 0xEE);  // a tail without a sync code
  ModuleEntry* e = place_module_file("pair", file.data(), uint32_t(file.size()));
  ASSERT_EQ(module_count, 2);
  EXPECT_EQ(e, &module_table[0]);
  EXPECT_STREQ(module_table[0].name, "first");
  EXPECT_STREQ(module_table[1].name, "second_with_a_name_longer_than_");
  EXPECT_EQ(std::strlen(module_table[1].name), 31u);
  // The expression comes to the size of the first module, because the second one begins right
  // where the first one ends.
  EXPECT_EQ(module_table[1].address, kArenaStart + file.size() - second.size() - 40);
  EXPECT_EQ(place_module_file("junk", file.data() + file.size() - 40, 40), nullptr);
}

// The names run from m0 to m16. The first 16 fill the directory, and the last one gets null and a
// line in the log instead of overwriting an entry.
TEST_F(Modules, ASeventeenthModuleStaysUnregistered) {
  for (int i = 0; i < 17; ++i) {
    std::vector<uint8_t> image = make_module(ModuleSpec{.name = "m" + std::to_string(i)});
    ModuleEntry* e = place_module_file("m", image.data(), uint32_t(image.size()));
    EXPECT_EQ(e != nullptr, i < 16) << i;
  }
  EXPECT_EQ(module_count, kModuleSlots);
  EXPECT_EQ(find_module("m16"), nullptr);
  EXPECT_NE(log_text().find("module directory full: 'm16'"), std::string::npos);
}

// Reads a real file from the fixture disc and shows that the name is matched there without regard
// to case too. A file that exists but holds no module fails with 216, the same code as a file that
// is not there.
TEST_F(Modules, LoadReadsTheModuleFileFromTheDisc) {
  testing::internal::CaptureStderr();
  ASSERT_EQ(disc_open((std::string(VSK_BINARY_DIR) + "/fixtures/fixture_disc.bin").c_str()), 0);
  testing::internal::GetCapturedStderr();
  harness::put_string(0x9000, "/cd/CDI_MIRVO");
  cpu.a[0] = 0x9000;
  trap(0x01);
  EXPECT_EQ(cpu.c, 0);
  EXPECT_EQ(cpu.a[2], kArenaStart);
  EXPECT_EQ(read16(kArenaStart), kModSyncCode);
  ASSERT_NE(find_module("cdi_mirvo"), nullptr);
  EXPECT_EQ(cpu.a[1], kArenaStart + read32(kArenaStart + kModExec));
  harness::put_string(0x9000, "/cd/four_k");  // a file, but no module in it
  trap(0x01);
  EXPECT_EQ(cpu.c, 1);
  EXPECT_EQ(cpu.d[1] & 0xFFFF, 216u);
  disc_close();
}

// A directory size that no module file can have is refused before anything is read: every
// sector read is counted through the disc's seam, which reads the damaged copy itself.
std::FILE* counted_image;
// Set to 0 after the disc has been opened, so the reads that opening needs are not counted against
// the call.
uint32_t sector_reads;
bool counted_sector(uint32_t lsn, uint8_t* raw) {
  ++sector_reads;
  // Cleared first, so that a sector past the end of the copy reads as zeros instead of what the
  // buffer held before. Together with the constant true this gives a disc without an end.
  std::memset(raw, 0, kRawSectorSize);
  if (std::fseek(counted_image, long(lsn) * long(kRawSectorSize), SEEK_SET) == 0)
    (void)!std::fread(raw, 1, kRawSectorSize, counted_image);
  return true;
}

TEST_F(Modules, AModuleFileThatCannotFitIsRefusedBeforeItIsRead) {
  DiscCopy disc = DiscCopy::of_fixture("fixture_disc.bin");
  const size_t record = disc.record_of("cdi_mirvo");
  // The size the directory record gives for the file, kept so that the last row can show that an
  // honest size still loads and costs exactly the sectors it covers.
  const uint32_t good = disc.get32(record + 14);
  struct Row {
    const char* what;
    uint32_t size;
    uint32_t call;  // F$Load or F$Fork
    bool seam;      // the reads counted (the seam's disc has no end to check against)
    uint32_t error;
    uint32_t reads;
  } rows[] = {
      {"all ones, F$Load", 0xFFFFFFFF, 0x01, true, 216, 0},
      {"all ones, F$Fork", 0xFFFFFFFF, 0x03, true, 221, 0},
      {"one byte more than the memory", uint32_t(kMemorySize) + 1, 0x01, true, 216, 0},
      {"below the memory, past the image's end", 0x100000, 0x01, false, 216, 0},
      {"its own size", good, 0x01, true, 0, disc_sector_count(good)},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    // A module left in the directory by another row would satisfy the call without a look at the
    // disc, and the size under test would not be used.
    clear_modules();
    init_free_list();
    disc.put32(record + 14, r.size);
    const std::string image = disc.write(folder_, "sizes.bin");
    testing::internal::CaptureStderr();
    ASSERT_EQ(disc_open(image.c_str()), 0);
    testing::internal::GetCapturedStderr();
    counted_image = std::fopen(image.c_str(), "rb");
    ASSERT_NE(counted_image, nullptr);
    sector_reads = 0;
    // Installed after disc_open and taken out before the file it reads from is closed, so nothing
    // can reach a closed handle.
    if (r.seam) disc_sector_source = counted_sector;
    // F$Load takes the name after the last '/', F$Fork the name as it stands.
    harness::put_string(0x9000, r.call == 0x01 ? "/cd/cdi_mirvo" : "cdi_mirvo");
    cpu.a[0] = 0x9000;
    cpu.d[1] = 0;
    trap(r.call);
    disc_sector_source = nullptr;
    std::fclose(counted_image);
    // A cleared carry counts as error 0, because d1 holds an error code only when the call failed.
    EXPECT_EQ(cpu.c ? cpu.d[1] & 0xFFFF : 0, r.error);
    if (r.seam) {
      EXPECT_EQ(sector_reads, r.reads);
    }
    EXPECT_EQ(find_module("cdi_mirvo") != nullptr, r.error == 0);
    disc_close();
  }
  const std::string log = log_text();
  EXPECT_EQ(count_of(log, "F$Load '/cd/cdi_mirvo' failed"), 3u) << log;
  EXPECT_EQ(count_of(log, "F$Fork 'cdi_mirvo': module not found"), 1u) << log;
  // Each refusal names the file, its size and why.
  EXPECT_EQ(count_of(log, "module file 'cdi_mirvo' holds 4294967295 bytes, more than the emulated memory's 16777216: "
                          "not loaded\n"),
            2u)
      << log;
  EXPECT_EQ(count_of(log, "module file 'cdi_mirvo' holds 16777217 bytes, more than the emulated memory's 16777216: "
                          "not loaded\n"),
            1u)
      << log;
  EXPECT_EQ(count_of(log, "module file 'cdi_mirvo' of 1048576 bytes at lsn " + std::to_string(disc.get32(record + 6)) +
                              " runs past the end of the disc image: not loaded\n"),
            1u)
      << log;
}

// F$Load and F$Fork check every module file's header as the main module's is checked: a
// damaged one fails the call with its own line, and nothing of it is placed or registered.
TEST_F(Modules, ADamagedModuleFileFailsItsCall) {
  const DiscCopy good = DiscCopy::of_fixture("fixture_disc.bin");
  const size_t module = good.file_of("cdi_mirvo");
  const uint32_t size = good.get32(good.record_of("cdi_mirvo") + 14);
  // Taken from the fixture and not written out, since the line about the sizes shows the module's
  // own stack size beside the damaged data size.
  const uint32_t stack = good.get32(module + kModStackSize);
  char stack_hex[16];
  std::snprintf(stack_hex, sizeof stack_hex, "0x%X", stack);
  struct Damage {
    const char* what;
    uint32_t at, value;
    std::string line;
  } damages[] = {
      {"an execution offset past its end", kModExec, 0x7FFFFFF0,
       "its execution offset 0x7FFFFFF0 lies past its end (" + std::to_string(size) + " bytes)"},
      {"a data size beyond the memory", kModDataSize, 0x7FFFFFF0,
       "its data and stack sizes (0x7FFFFFF0 and " + std::string(stack_hex) +
           " bytes) exceed the emulated memory (0x1000000 bytes)"},
      {"a bad sync word", kModSync, 0x12340000, "its sync word reads 0x1234, not 0x4AFC"},
  };
  for (const Damage& d : damages) {
    for (const uint32_t call : {0x01u, 0x03u}) {
      SCOPED_TRACE(std::string(d.what) + (call == 0x01 ? ", F$Load" : ", F$Fork"));
      clear_modules();
      init_free_list();
      // A fresh copy for each call, so that one damage does not hide behind the one before it.
      DiscCopy copy = good;
      copy.put32(module + d.at, d.value);
      const std::string image = copy.write(folder_, "damaged.bin");
      testing::internal::CaptureStderr();
      ASSERT_EQ(disc_open(image.c_str()), 0);
      // The log is cumulative. Comparing everything added after this point with a single line
      // proves that the call wrote that line and no second one about the failure.
      const std::string before = log_text();
      harness::put_string(0x9000, call == 0x01 ? "/cd/cdi_mirvo" : "cdi_mirvo");
      cpu.a[0] = 0x9000;
      cpu.d[1] = 0;
      trap(call);
      testing::internal::GetCapturedStderr();
      EXPECT_EQ(cpu.c, 1);
      EXPECT_EQ(cpu.d[1] & 0xFFFF, call == 0x01 ? 216u : 221u);
      EXPECT_EQ(log_text().substr(before.size()), "module 'cdi_mirvo' is damaged: " + d.line + "\n");
      EXPECT_EQ(module_count, 0);
      // An allocation that returns the very start of the arena shows that the check came before
      // any memory was taken for the file.
      EXPECT_EQ(alloc_os_memory(16), kArenaStart) << "no memory taken";
      disc_close();
    }
  }
}

// A module already in the directory is checked each time a call takes it. A data module's
// header holds its own bytes where a program's data and stack sizes stand: it is linked and
// loaded as it is, but cannot be made a process of.
TEST_F(Modules, AModuleInTheDirectoryIsCheckedAtEveryCall) {
  std::vector<uint8_t> program = make_module(ModuleSpec{.name = "prog"});
  ModuleEntry* p = place_module_file("prog", program.data(), uint32_t(program.size()));
  // Read as a program's sizes, 0xFFFFFFFF plus the 0x200 stack would wrap to 0x1FF in 32 bits and
  // look small. The refusal of F$Fork below therefore also shows that the sum is taken without
  // wrapping.
  std::vector<uint8_t> data = make_module(ModuleSpec{.name = "data", .data_size = 0xFFFFFFFF});
  put16(data, kModTypeLang, 0x0400);
  ModuleEntry* d = place_module_file("data", data.data(), uint32_t(data.size()));
  ASSERT_NE(p, nullptr);
  ASSERT_NE(d, nullptr);
  // Changes the placed copy in emulated memory. The entry was sound when it was registered, so a
  // check made at placing time alone would miss this.
  write32(p->address + kModExec, 0x7FFFFFF0);  // damaged after it was placed
  const std::string program_line = "module 'prog' is damaged: its execution offset 0x7FFFFFF0 lies past its end (" +
                                   std::to_string(program.size()) + " bytes)\n";
  const std::string data_line =
      "module 'data' is damaged: its data and stack sizes (0xFFFFFFFF and 0x200 bytes) exceed the emulated memory "
      "(0x1000000 bytes)\n";
  struct Row {
    const char* name;
    uint32_t call;
    uint32_t error;
    std::string line;
  } rows[] = {
      {"prog", 0x00, 221, program_line}, {"prog", 0x01, 216, program_line}, {"prog", 0x03, 221, program_line},
      {"data", 0x00, 0, "F$Link 'data' -> "}, {"data", 0x01, 0, "F$Load 'data' -> "},
      {"data", 0x03, 221, data_line},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.name) + " call " + std::to_string(r.call));
    const ModuleEntry* e = find_module(r.name);
    const uint32_t links = e->link_count;
    const std::string before = log_text();
    harness::put_string(0x9000, r.name);
    cpu.a[0] = 0x9000;
    cpu.d[1] = 0;
    trap(r.call);
    EXPECT_EQ(cpu.c ? cpu.d[1] & 0xFFFF : 0, r.error);
    // Just the beginning is compared, because a successful call goes on with the address after the
    // arrow.
    EXPECT_EQ(log_text().substr(before.size(), r.line.size()), r.line);
    // A refused call must leave the link count as it was; otherwise the module would carry a link
    // that nobody holds.
    EXPECT_EQ(e->link_count, links + (r.error ? 0 : 1));
  }
  EXPECT_EQ(module_count, 2);
}

TEST_F(Modules, ReadNameStringEndsAtSeparatorsAndCapacity) {
  harness::put_string(0x9000, "abc\rdef");
  char buf[8];
  read_name_string(0x9000, buf, sizeof buf);
  EXPECT_STREQ(buf, "abc");
  harness::put_string(0x9000, "abcdefghij");
  // A capacity of 4 leaves room for three characters and the NUL. With a capacity of 1 the buffer
  // must still become an empty string, which the x put there beforehand makes visible.
  read_name_string(0x9000, buf, 4);
  EXPECT_STREQ(buf, "abc");
  buf[0] = 'x';
  read_name_string(0x9000, buf, 1);
  EXPECT_STREQ(buf, "");
}

}  // namespace

namespace {

using ModulesDeath = OsTest;

// The place is 0x40000 bytes, from 0x100000 up to the arena at 0x140000. The image is all zeros
// and has no sync word either, so the message also shows that the length is checked before the
// header.
TEST_F(ModulesDeath, AMainModuleTooLargeForItsPlaceIsFatal) {
  std::vector<uint8_t> image(0x40001);
  EXPECT_EXIT(load_main_module(image.data(), uint32_t(image.size())), testing::ExitedWithCode(1),
              "main module 'cdi_mirvo' is too large for its place");
}

TEST_F(ModulesDeath, AProcessTooBigForTheFreeListIsFatal) {
  // With the 0x200 of extra memory, the 0x200 stack and the 256 bytes on top, the true sum is
  // 0x100000400. Cut to 32 bits it would be 0x400, which the free list could easily supply.
  std::vector<uint8_t> image = make_module(ModuleSpec{.data_size = 0xFFFFFF00});  // wraps in 32 bits
  ModuleEntry* e = place_module_file("big", image.data(), uint32_t(image.size()));
  ASSERT_NE(e, nullptr);
  // Called directly, without the header check that F$Fork makes first, so that create_process has
  // to catch the size by itself.
  EXPECT_EXIT(create_process(e->address, 2, 0, 0, 0x200, 0), testing::ExitedWithCode(1),
              "out of memory creating process");
}

}  // namespace

namespace {

// The main module's header is checked before it runs: each damage is a fatal report that
// names the module and what is wrong. A module that the walk did not find because of damage,
// or for want of room in the file table, is not called the wrong game's: the report says
// why, after the line that named the damage.
TEST_F(ModulesDeath, ADamagedMainModuleIsNamedAsDamaged) {
  const DiscCopy good = DiscCopy::of_fixture("fixture_disc.bin");
  const DiscCopy many_files = DiscCopy::of_fixture("many_files_disc.bin");
  const size_t record = good.record_of("cdi_mirvo");
  const size_t module = good.file_of("cdi_mirvo");
  const uint32_t size = good.get32(record + 14);
  const uint32_t root = good.lsn_of_root();
  const std::string not_found = "FATAL: program module 'cdi_mirvo' not found on the disc";
  // Each damage changes a disc copy of its own, or swaps it for another disc. The expected text is
  // a regular expression searched for in the error output, so literal brackets are escaped, and a
  // group that also matches line ends spans whatever is printed between two lines.
  struct Row {
    const char* what;
    std::function<void(DiscCopy&)> damage;
    std::string expected;
  } rows[] = {
      {"an empty file", [&](DiscCopy& d) { d.put32(record + 14, 0); },
       "FATAL: program module 'cdi_mirvo' is damaged: the file holds 0 bytes, less than a module header's 48\n"},
      {"a sync word of 0", [&](DiscCopy& d) { d.put16(module + kModSync, 0); },
       "FATAL: program module 'cdi_mirvo' is damaged: its sync word reads 0x0000, not 0x4AFC\n"},
      {"a size field of 0", [&](DiscCopy& d) { d.put32(module + kModSize, 0); },
       "FATAL: program module 'cdi_mirvo' is damaged: its size field reads 0\n"},
      {"a size field past the file", [&](DiscCopy& d) { d.put32(module + kModSize, size + 4); },
       "FATAL: program module 'cdi_mirvo' is damaged: its size field reads " + std::to_string(size + 4) +
           ", more than the file's " + std::to_string(size) + " bytes\n"},
      {"an execution offset past its end", [&](DiscCopy& d) { d.put32(module + kModExec, 0x80000000); },
       "FATAL: program module 'cdi_mirvo' is damaged: its execution offset 0x80000000 lies past its end \\(" +
           std::to_string(size) + " bytes\\)\n"},
      {"a data size beyond the memory", [&](DiscCopy& d) { d.put32(module + kModDataSize, 0x7FFFFFF0); },
       "FATAL: program module 'cdi_mirvo' is damaged: its data and stack sizes \\(0x7FFFFFF0 and 0x400 bytes\\) "
       "exceed the emulated memory \\(0x1000000 bytes\\)\n"},
      {"a cut root directory", [&](DiscCopy& d) { d.bytes.resize(size_t(root) * kRawSectorSize + 1000); },
       "disc: root directory at lsn " + std::to_string(root) + " runs past the end of the image \\(" +
           std::to_string(root) + " sectors\\); the image looks cut or damaged\n(.|\n)*" + not_found +
           ": its directory is damaged \\(root directory at lsn " + std::to_string(root) +
           " runs past the end of the image \\(" + std::to_string(root) + " sectors\\)\\)\n"},
      {"a root of size 0", [&](DiscCopy& d) { d.put32(DiscCopy::data_of(root) + 14, 0); },
       "disc: root directory at lsn " + std::to_string(root) + " has size 0; the image looks damaged\n(.|\n)*" +
           not_found + ": its directory is damaged \\(root directory at lsn " + std::to_string(root) +
           " has size 0\\)\n"},
      {"70 files and no room for the last 6", [&](DiscCopy& d) { d = many_files; },
       "disc: the file table holds only 64 files: 'f64' is left out, and 5 more after it\n(.|\n)*" + not_found +
           ": the file table holds only 64 files, and it may be among the 6 left out\n"},
      // A disc whose tree is whole but holds no such module is another disc.
      {"a disc without the module", [&](DiscCopy& d) { d.bytes[record + 33 + 8] = 'x'; },
       "^(.|\n)*" + not_found + " \\(is this the right game\\?\\)\n"},
      // A file past the image's end is named once the tree is read: it kept the walk from
      // nothing, and the disc is still another one.
      {"a disc without the module, and a file past the image's end",
       [&](DiscCopy& d) {
         // The name starts 33 bytes into the directory record, so this changes its ninth character
         // and cdi_mirvo becomes cdi_mirvx. The tree itself stays whole.
         d.bytes[record + 33 + 8] = 'x';
         d.put32(good.record_of("data5000") + 6, 0xFFFFFF);
       },
       "disc: file 'data5000' at lsn 16777215 runs past the end of the image \\(" +
           std::to_string(good.bytes.size() / kRawSectorSize) + " sectors\\); the image looks cut or damaged\n(.|\n)*" +
           not_found + " \\(is this the right game\\?\\)\n"},
      {"the module past the image's end", [&](DiscCopy& d) { d.put32(record + 6, 0xFFFFFF); },
       "FATAL: could not read program module 'cdi_mirvo': it lies past the end of the disc image "
       "\\(truncated image\\?\\)\n"},
      {"the module cut by the image's end", [&](DiscCopy& d) { d.bytes.resize(module + 1000); },
       "FATAL: could not read program module 'cdi_mirvo': the disc image ends inside it \\(truncated image\\?\\)\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DiscCopy d = good;
    r.damage(d);
    const std::string image = d.write(folder_, "damaged.bin");
    // The statement runs in a child process, which leaves the parent's directory, memory and open
    // disc untouched. Reaching the exit with code 0, because the disc did not open or the module
    // loaded after all, fails the row.
    EXPECT_EXIT(
        {
          // No memory dump: the save folder does not exist.
          run_options.save_folder = (folder_ / "none").string();
          if (disc_open(image.c_str()) == 0) load_main_module_from_disc();
          std::exit(0);
        },
        testing::ExitedWithCode(1), r.expected);
  }
  // The undamaged copy starts.
  const std::string image = good.write(folder_, "good.bin");
  // Runs in the test's own process, since a good disc must come back from the call. It shows that
  // the reports above stem from the damages and not from the fixture or from writing the copy.
  testing::internal::CaptureStderr();
  ASSERT_EQ(disc_open(image.c_str()), 0);
  load_main_module_from_disc();
  testing::internal::GetCapturedStderr();
  EXPECT_EQ(cpu.pc, kMainModuleAddress + read32(kMainModuleAddress + kModExec));
  disc_close();
}

}  // namespace
