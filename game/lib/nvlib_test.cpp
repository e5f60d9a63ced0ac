#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/lib/lib_test_util.h"
#include "game/lib/nvlib.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/test_seams.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
constexpr uint32_t kAlphabet = 0x7000, kUnchecked = 0x7100;
constexpr uint32_t kName = 0x9000, kIdentity = 0x9100, kSecond = 0x9200, kOut = 0xA000;
constexpr uint32_t kBuf = 0x10000;
constexpr uint32_t kType = 0x81;
constexpr uint32_t kErrnoBefore = 0x1234;
const char* const kSlot = "/nvr/save1.nvri";
const char* const kId = "VASKEREL SAVE 001";  // 17 characters, like the game's
constexpr uint32_t kGuard = 64;               // bytes above the stack top that must survive

class NvLib : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    log_held = 1;  // the opens' log lines are not what these tests look at
    cpu.a[5] = kA5;
    expected_a5 = kA5;
    harness::put_string(kAlphabet, "ABCDEFGHIJKLMN");
    harness::put_string(kUnchecked, "*");
    symbol_alphabet.set(kAlphabet);
    nv_unchecked_id.set(kUnchecked);
    lib_errno.set(kErrnoBefore);
    mem_fill(harness::kStackTop, 0x5A, kGuard);
    trap0_handler = &NvLib::trap;
    self() = this;
  }
  void TearDown() override {
    trap0_handler = os9_syscall;
    self() = nullptr;
    OsTest::TearDown();
  }

  // Every system call goes to the real OS, counted; fail_write makes the n-th I$Write from
  // now fail as a full host disc would.
  static NvLib*& self() {
    static NvLib* p = nullptr;
    return p;
  }
  static uint32_t trap(uint32_t code, uint32_t pc) {
    NvLib* t = self();
    t->calls.push_back(code);
    if (code == 0x8A && t->fail_write > 0 && --t->fail_write == 0) {
      os_fail(E_Write);
      return pc;
    }
    return os9_syscall(code, pc);
  }
  size_t count(uint32_t code) const {
    size_t n = 0;
    for (uint32_t c : calls) n += c == code;
    return n;
  }

  // Calls a library routine and checks what every caller relies on: the return, the stack,
  // the kept registers and the caller's frame above the stack.
  uint32_t call(uint32_t start, std::vector<uint32_t> args) {
    for (int i = 3; i < 8; ++i) cpu.d[i] = 0xD0D0D000 + i;
    for (int i = 2; i < 5; ++i) cpu.a[i] = 0xA0A0A000 + i;
    cpu.a[6] = 0xA6A6A6A6;
    for (auto it = args.rbegin(); it != args.rend(); ++it) push_long(*it);
    harness::call(start, {});
    cpu.a[7] += 4 * uint32_t(args.size());
    EXPECT_EQ(cpu.pc, harness::kSentinel);
    EXPECT_EQ(cpu.a[7], harness::kStackTop);
    for (int i = 3; i < 8; ++i) EXPECT_EQ(cpu.d[i], 0xD0D0D000u + i) << "D" << i;
    for (int i = 2; i < 5; ++i) EXPECT_EQ(cpu.a[i], 0xA0A0A000u + i) << "A" << i;
    EXPECT_EQ(cpu.a[6], 0xA6A6A6A6u);
    EXPECT_EQ(cpu.a[5], kA5);
    for (uint32_t i = 0; i < kGuard; ++i) EXPECT_EQ(read8(harness::kStackTop + i), 0x5Au) << "caller frame +" << i;
    return cpu.d[0];
  }

  uint32_t create(const std::string& name, const std::string& id, const std::string& second, uint32_t size) {
    harness::put_string(kName, name.c_str());
    harness::put_string(kIdentity, id.c_str());
    harness::put_string(kSecond, second.c_str());
    return call(nv_create_start, {kName, kIdentity, kSecond, size, kType});
  }
  uint32_t open(const std::string& name, const std::string& id) {
    harness::put_string(kName, name.c_str());
    harness::put_string(kIdentity, id.c_str());
    return call(nv_open_start, {kName, kIdentity, kType});
  }
  uint32_t open_unchecked(const std::string& name) {
    harness::put_string(kName, name.c_str());
    return call(nv_open_start, {kName, kUnchecked, kType});
  }
  uint32_t write(uint32_t h, const std::string& bytes) {
    mem_copy_in(kBuf, bytes.data(), bytes.size());
    return call(nv_write_start, {h, kBuf, uint32_t(bytes.size())});
  }
  uint32_t read(uint32_t h, uint32_t n) {
    mem_fill(kBuf, 0xEE, n + kGuard);
    return call(nv_read_start, {h, kBuf, n});
  }
  uint32_t close(uint32_t h) { return call(nv_close_start, {h}); }
  static uint32_t position(uint32_t h) { return Record{h}.get(nv_handle::position); }
  static uint32_t data_offset(uint32_t h) { return Record{h}.get(nv_handle::data_offset); }

  // A saved game as the game makes it: created, 99 bytes written, closed.
  std::string save(const std::string& id = kId, const std::string& data = std::string(99, 'd')) {
    uint32_t h = create(kSlot, id, "SECOND", uint32_t(data.size()));
    EXPECT_NE(h, 0u);
    EXPECT_EQ(write(h, data), data.size());
    EXPECT_EQ(close(h), 0u);
    return file();
  }
  std::string file() const { return read_file(host("nvr_save1.nvri")); }
  void put_file(const std::string& bytes) const { write_host("nvr_save1.nvri", bytes); }
  static uint32_t word(const std::string& f, size_t at) { return uint8_t(f[at]) << 8 | uint8_t(f[at + 1]); }
  static uint32_t byte_sum(const std::string& f, size_t from = 8) {
    uint32_t s = 0;
    for (size_t i = from; i < f.size(); ++i) s += uint8_t(f[i]);
    return s;
  }
  // A file with a check word that matches whatever the rest holds.
  static std::string sealed(std::string f, uint32_t kept = 0) {
    const uint32_t w = kept | (byte_sum(f) & save_file::kChecksumMask);
    f[0] = char(w >> 8);
    f[1] = char(w);
    return f;
  }
  static std::string header(uint32_t id_off, uint32_t second_off, uint32_t data_off) {
    return std::string{0, 0, char(id_off >> 8), char(id_off), char(second_off >> 8), char(second_off),
                       char(data_off >> 8), char(data_off)};
  }

  // Nothing left over: every handle given back, every path closed.
  void expect_nothing_held() {
    ASSERT_NE(free_list_head, nullptr);
    EXPECT_EQ(free_list_head->start, kArenaStart);
    EXPECT_EQ(free_list_head->size, kArenaSize);
    EXPECT_EQ(free_list_head->next, nullptr);
    for (int p = kFirstUserPath; p < kPathSlots; ++p) EXPECT_EQ(path_table[p].type, kPathFree) << "path " << p;
  }

  std::vector<uint32_t> calls;
  int fail_write = 0;
};
}  // namespace

TEST_F(NvLib, SaveThenLoadGivesBackTheData) {
  for (int64_t period : {int64_t(0), int64_t(7)}) {  // 7: every loop yields and resumes
    if (period) libtest::yield_every(period);
    std::string data(99, '\0');
    for (size_t i = 0; i < data.size(); ++i) data[i] = char(i * 7 + 1);
    const std::string f = save(kId, data);
    // The layout: header offsets, the two packed strings, the data, the check word.
    EXPECT_EQ(word(f, 2), 8u);
    const uint32_t second = word(f, 4), data_at = word(f, 6);
    EXPECT_GT(second, 8u);
    EXPECT_GT(data_at, second);
    EXPECT_EQ(f.size(), data_at + 99u);
    EXPECT_EQ(f.substr(data_at), data);
    EXPECT_EQ(word(f, 0), byte_sum(f) & 0x3FFF);

    const uint32_t h = open(kSlot, kId);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(position(h), data_at);
    EXPECT_EQ(read(h, 8192), 99u);
    std::string got(99, '\0');
    mem_copy_out(got.data(), kBuf, 99);
    EXPECT_EQ(got, data);
    EXPECT_EQ(read8(kBuf + 99), 0xEEu);
    // At the end of the file a read gives 0 and moves nothing.
    EXPECT_EQ(read(h, 10), 0u);
    EXPECT_EQ(position(h), data_at + 99);
    EXPECT_EQ(close(h), 0u);
    EXPECT_EQ(file(), f);  // a close after reading stores the same check word
    EXPECT_EQ(lib_errno.get(), kErrnoBefore);
    expect_nothing_held();
  }
}

TEST_F(NvLib, WritesAndReadsContinueAtThePosition) {
  const uint32_t h = create(kSlot, kId, "", 20);
  ASSERT_NE(h, 0u);
  const uint32_t at = data_offset(h);
  EXPECT_EQ(position(h), at);
  EXPECT_EQ(write(h, std::string(10, 'a')), 10u);
  EXPECT_EQ(write(h, std::string(10, 'b')), 10u);
  EXPECT_EQ(position(h), at + 20);
  EXPECT_EQ(close(h), 0u);
  EXPECT_EQ(file().substr(at), std::string(10, 'a') + std::string(10, 'b'));

  const uint32_t r = open(kSlot, kId);
  ASSERT_NE(r, 0u);
  EXPECT_EQ(read(r, 10), 10u);
  EXPECT_EQ(read8(kBuf), 'a');
  EXPECT_EQ(read(r, 10), 10u);
  EXPECT_EQ(read8(kBuf), 'b');
  EXPECT_EQ(close(r), 0u);
  expect_nothing_held();
}

TEST_F(NvLib, NamesMustEndInLowerCaseNvri) {
  save();
  const std::string f = file();
  calls.clear();
  for (const char* name : {"/nvr/save1.NVRI", "/nvr/save1.nvr", "/nvr/save1.vri", "/nvr/save1.nvrx", "vri", "i", ""}) {
    lib_errno.set(kErrnoBefore);
    harness::put_string(kName, name);
    EXPECT_EQ(call(nv_check_name_start, {kName}), 0u) << name;
    EXPECT_EQ(lib_errno.get(), 0x3000u) << name;
    EXPECT_EQ(create(name, kId, "", 10), 0u) << name;
    EXPECT_EQ(lib_errno.get(), 0x3000u) << name;
    EXPECT_EQ(open(name, kId), 0u) << name;
    EXPECT_EQ(lib_errno.get(), 0x3005u) << name;
    harness::put_string(kName, name);
    EXPECT_EQ(call(nv_delete_start, {kName}), 0xFFFFFFFFu) << name;
    EXPECT_EQ(lib_errno.get(), 0x3006u) << name;
  }
  EXPECT_EQ(count(0x83), 0u);  // nothing was created, opened or deleted
  EXPECT_EQ(count(0x84), 0u);
  EXPECT_EQ(count(0x87), 0u);
  harness::put_string(kName, "nvri");
  EXPECT_EQ(call(nv_check_name_start, {kName}), 1u);
  EXPECT_EQ(file(), f);
  expect_nothing_held();

  harness::put_string(kName, kSlot);
  EXPECT_EQ(call(nv_delete_start, {kName}), 0u);
  EXPECT_FALSE(std::filesystem::exists(host("nvr_save1.nvri")));
  harness::put_string(kName, "/cd/save1.nvri");  // the delete itself refused
  EXPECT_EQ(call(nv_delete_start, {kName}), 0xFFFFFFFFu);
  EXPECT_EQ(lib_errno.get(), 0x3006u);
}

TEST_F(NvLib, TheIdentityIsCheckedUnlessTheUncheckedOneIsExpected) {
  save();
  const uint32_t h = open_unchecked(kSlot);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(close(h), 0u);

  calls.clear();
  EXPECT_EQ(open(kSlot, "VASKEREL SAVE 002"), 0u);
  EXPECT_EQ(lib_errno.get(), 0x3001u);
  EXPECT_EQ(count(0x5C), 1u);
  EXPECT_EQ(count(0x29), 1u);  // the handle went back exactly once
  expect_nothing_held();

  // Also when lib_errno already held 0x3001 and the next failure is a checksum mismatch.
  std::string f = file();
  f.back() = char(f.back() + 1);
  put_file(f);
  calls.clear();
  EXPECT_EQ(open(kSlot, kId), 0u);
  EXPECT_EQ(lib_errno.get(), 0x3001u);
  EXPECT_EQ(count(0x29), 1u);
  expect_nothing_held();
}

TEST_F(NvLib, ATamperedFileDoesNotOpenButASumOffBy16384Does) {
  const std::string f = save(kId, std::string(200, '\0'));
  const size_t at = word(f, 6);
  std::string tampered = f;
  tampered[at + 5] = 1;
  put_file(tampered);
  for (const std::string& id : {std::string(kId), std::string("*")}) {
    EXPECT_EQ(open(kSlot, id), 0u);
    EXPECT_EQ(lib_errno.get(), kErrnoBefore);  // a mismatch stores no code
    expect_nothing_held();
  }
  // 128 bytes raised by 128 each change the sum by 16,384: the check word cannot tell.
  std::string shifted = f;
  for (size_t i = 0; i < 128; ++i) shifted[at + i] = char(0x80);
  put_file(shifted);
  const uint32_t h = open(kSlot, kId);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(close(h), 0u);
  expect_nothing_held();
}

TEST_F(NvLib, BitsFourteenAndFifteenSurviveAClose) {
  std::string f = save();
  const uint32_t sum = word(f, 0);
  f[0] = char(f[0] | 0xC0);
  put_file(f);
  const uint32_t h = open(kSlot, kId);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(write(h, "x"), 1u);  // the data changes, the checksum with it
  EXPECT_EQ(close(h), 0u);
  const std::string after = file();
  EXPECT_EQ(word(after, 0) & 0xC000, 0xC000u);
  EXPECT_EQ(word(after, 0) & 0x3FFF, byte_sum(after) & 0x3FFF);
  EXPECT_NE(word(after, 0) & 0x3FFF, sum);
}

TEST_F(NvLib, LongStringsAreCutToTheirAreas) {
  // Alphabet characters pack to four bits each: 32 and 40 of them fit their areas.
  const std::string id40(40, 'A'), second50(50, 'B');
  uint32_t h = create(kSlot, id40, second50, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(close(h), 0u);
  std::string f = file();
  EXPECT_EQ(word(f, 4) - 8, 17u);             // 32 codes: 128 bits, 17 bytes
  EXPECT_EQ(word(f, 6) - word(f, 4), 21u);    // 40 codes: 160 bits, 21 bytes
  EXPECT_EQ(f.size(), 8u + 17 + 21);
  EXPECT_EQ(uint8_t(f[8]), 0x22u);

  // Forty lower-case letters pack to 41 bytes: the second string keeps what fits.
  h = create(kSlot, kId, std::string(40, 'x'), 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(close(h), 0u);
  f = file();
  EXPECT_LE(word(f, 6) - word(f, 4), 40u);
  h = open(kSlot, kId);
  EXPECT_NE(h, 0u);
  EXPECT_EQ(close(h), 0u);
  std::filesystem::remove(host("nvr_save1.nvri"));

  // An identity that cannot fit its area is refused before anything is created.
  EXPECT_EQ(create(kSlot, std::string(32, 'x'), "", 0), 0u);
  EXPECT_EQ(lib_errno.get(), 0x3004u);
  EXPECT_FALSE(std::filesystem::exists(host("nvr_save1.nvri")));
  // An empty identity packs to one zero byte and opens again.
  h = create(kSlot, "", "", 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(close(h), 0u);
  EXPECT_EQ(file().substr(8), std::string(2, '\0'));
  h = open(kSlot, "");
  EXPECT_NE(h, 0u);
  EXPECT_EQ(close(h), 0u);
  expect_nothing_held();
}

TEST_F(NvLib, DamagedHeadersFailSafely) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::string packed31(31, char(0x22));  // 62 alphabet codes: more than the area takes
  const Case cases[] = {
      {"string length beyond the area", sealed(header(8, 48, 48) + std::string(40, char(0x22)))},
      {"string length of 31 bytes, 62 characters", sealed(header(8, 39, 39) + packed31)},
      {"huge string length", sealed(header(8, 0xFFF0, 0xFFF0) + std::string(100, char(0x11)))},
      {"offsets backwards", sealed(header(20, 8, 8) + std::string(30, 'q'))},
      {"no string", sealed(header(8, 8, 8) + "data")},
      {"file ends inside the string", sealed(header(8, 30, 30) + "\x22\x22")},
      {"file shorter than the header", std::string("\x00\x00\x00\x08", 4)},
      {"empty file", ""},
  };
  for (const Case& c : cases) {
    put_file(c.bytes);
    calls.clear();
    lib_errno.set(kErrnoBefore);
    EXPECT_EQ(open(kSlot, kId), 0u) << c.what;
    EXPECT_EQ(lib_errno.get(), 0x3001u) << c.what;
    EXPECT_EQ(count(0x29), count(0x5C)) << c.what;
    expect_nothing_held();
  }
  // The header reader itself, on a handle over a file whose string does not fit: the
  // output stays within its 32 bytes and ends empty.
  for (const Case& c : {cases[0], cases[1], cases[2]}) {
    put_file(c.bytes);
    const uint32_t h = open_unchecked(kSlot);
    ASSERT_NE(h, 0u) << c.what;
    mem_fill(kOut, 0x77, 64);
    EXPECT_EQ(call(nv_read_header_start, {h, kOut}), 0xFFFFFFFFu) << c.what;
    EXPECT_EQ(read8(kOut), 0u);
    for (uint32_t i = 1; i < 64; ++i) EXPECT_EQ(read8(kOut + i), 0x77u) << c.what << " +" << i;
    EXPECT_EQ(close(h), 0u);
  }
  // A short file opens with the unchecked identity no more than with the real one.
  put_file(std::string("\x00\x00\x00\x08\x00", 5));
  EXPECT_EQ(open_unchecked(kSlot), 0u);
  expect_nothing_held();
}

TEST_F(NvLib, TheHeaderReaderGivesTheIdentity) {
  save();
  const uint32_t h = open_unchecked(kSlot);
  ASSERT_NE(h, 0u);
  mem_fill(kOut, 0x77, 64);
  EXPECT_EQ(call(nv_read_header_start, {h, kOut}), 0u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem_ptr(kOut))), kId);
  EXPECT_EQ(read8(kOut + 18), 0x77u);
  // The checksum routine sums from the identity offset to the end.
  const std::string f = file();
  EXPECT_EQ(call(nv_checksum_start, {h}), byte_sum(f));
  EXPECT_EQ(close(h), 0u);
}

TEST_F(NvLib, NullHandles) {
  const uint32_t starts[] = {nv_write_start, nv_read_start, nv_close_file_start, nv_read_header_start};
  for (uint32_t s : starts) {
    lib_errno.set(kErrnoBefore);
    EXPECT_EQ(call(s, {0, kOut, 10}), 0xFFFFFFFFu);
    EXPECT_EQ(lib_errno.get(), 0x3002u);
  }
  EXPECT_EQ(call(nv_close_start, {0}), 0xFFFFFFFFu);
  EXPECT_TRUE(calls.empty());
}

TEST_F(NvLib, FailedTransfersMoveNothing) {
  save();
  const uint32_t h = open(kSlot, kId);
  ASSERT_NE(h, 0u);
  const uint32_t at = position(h);
  fail_write = 1;
  EXPECT_EQ(write(h, "abc"), 0xFFFFFFFFu);
  EXPECT_EQ(lib_errno.get(), 0x3003u);
  EXPECT_EQ(position(h), at);
  // A read that fails (the path closed behind the library's back) leaves the position.
  const uint32_t path = Record{h}.get(nv_handle::path);
  ASSERT_EQ(harness::call(os9_close_start, {path}), path);
  lib_errno.set(kErrnoBefore);
  EXPECT_EQ(read(h, 10), 0xFFFFFFFFu);
  EXPECT_EQ(lib_errno.get(), 0x3003u);
  EXPECT_EQ(position(h), at);
  EXPECT_EQ(read8(kBuf), 0xEEu);
  EXPECT_EQ(close(h), 0xFFFFFFFFu);  // the path is gone: the handle stays
  EXPECT_EQ(call(nv_free_buffer_start, {nv_handle::size, h}), nv_handle::size);
  expect_nothing_held();
}

TEST_F(NvLib, ACheckWordTheHostDidNotTakeFailsTheClose) {
  save();
  std::string f = file();
  const uint32_t h = open(kSlot, kId);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(write(h, "zz"), 2u);
  fail_write = 1;
  EXPECT_EQ(close(h), 0xFFFFFFFFu);
  EXPECT_EQ(lib_errno.get(), uint32_t(E_Write));
  EXPECT_NE(path_table[Record{h}.get(nv_handle::path)].type, kPathFree);  // still open, still held
  EXPECT_EQ(close(h), 0u);  // closing again stores it
  f = file();
  EXPECT_EQ(word(f, 0), byte_sum(f) & 0x3FFF);
  expect_nothing_held();
}

TEST_F(NvLib, ACreateThatCannotWriteItsHeaderFails) {
  for (int nth : {1, 2, 3}) {  // header, identity, second string
    fail_write = nth;
    calls.clear();
    EXPECT_EQ(create(kSlot, kId, "SECOND", 99), 0u) << nth;
    EXPECT_EQ(lib_errno.get(), 0x3004u) << nth;
    EXPECT_EQ(count(0x29), 1u) << nth;
    EXPECT_TRUE(std::filesystem::exists(host("nvr_save1.nvri")));  // what was written stays
    expect_nothing_held();
  }
}

TEST_F(NvLib, PackedLengthMatchesThePacker) {
  const std::string samples[] = {"", "A", "ABC", "a", "Aa", "abc", "HELLO", "x\xE9", "\xE9\xE9", "a\xE9" "b",
                                 std::string(32, 'z'), std::string(40, '\xC0'), "AbCdEfGhIjKlMnOp", "ab\x01" "A\x7F"};
  for (const std::string& s : samples) {
    mem_copy_in(kIdentity, s.data(), s.size());
    mem_fill(kOut, 0, 128);
    const uint32_t packed =
        call(pack_symbols_start, {kIdentity, kOut, uint32_t(s.size()), kAlphabet, save_file::kPackWidth});
    EXPECT_EQ(nv_packed_length(kIdentity, uint32_t(s.size()), kAlphabet), packed) << s;
  }
}
