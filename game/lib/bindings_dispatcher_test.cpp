// The bindings against the real system-call dispatcher, on NVRAM files.
#include <gtest/gtest.h>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
constexpr uint32_t kName = 0x9000, kBuf = 0xA000, kOut = 0xB000, kSize = 0xC000;

class BindingsOnTheDispatcher : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    cpu.a[5] = kA5;
    // A marker that no test here expects as an error, so an untouched lib_errno can be told from a
    // written one.
    lib_errno.set(0x5555);
  }
  int32_t call(uint32_t entry, std::initializer_list<uint32_t> args) {
    return int32_t(harness::call(entry, args));
  }
};
}  // namespace

TEST_F(BindingsOnTheDispatcher, FileLifeCycle) {
  harness::put_string(kName, "/nvr/game1");
  const int32_t p = call(os9_create_start, {kName, 3, 0, 0});
  // On OS-9, 0 to 2 are the standard paths, so a new one is expected from 3 up.
  ASSERT_GE(p, 3);
  mem_copy_in(kBuf, "HELLO", 5);
  EXPECT_EQ(call(os9_write_start, {uint32_t(p), kBuf, 5}), 5);
  // The third argument picks the origin: 0 the start, 1 the current position, 2 the end. The
  // offsets lead to 1, then 1 + 2 = 3, then 5 - 1 = 4.
  EXPECT_EQ(call(os9_seek_start, {uint32_t(p), 1, 0}), 1);
  EXPECT_EQ(call(os9_seek_start, {uint32_t(p), 2, 1}), 3);
  EXPECT_EQ(call(os9_seek_start, {uint32_t(p), uint32_t(-1), 2}), 4);
  EXPECT_EQ(call(os9_getstat_start, {2, uint32_t(p), kSize}), 0);
  EXPECT_EQ(read32(kSize), 5u);
  EXPECT_EQ(call(os9_seek_start, {uint32_t(p), 0, 0}), 0);
  EXPECT_EQ(call(os9_read_start, {uint32_t(p), kOut, 10}), 5);
  EXPECT_EQ(read8(kOut + 4), uint32_t('O'));

  // At the end of the file: 0, and lib_errno stays as it was.
  EXPECT_EQ(call(os9_read_start, {uint32_t(p), kOut, 10}), 0);
  EXPECT_EQ(call(os9_readln_start, {uint32_t(p), kOut, 10}), 0);
  EXPECT_EQ(lib_errno.get(), 0x5555u);
  // Unlike the reads, this request reports the end of the file as a failure, with -1 and error
  // 211.
  EXPECT_EQ(call(os9_getstat_start, {6, uint32_t(p), 0}), -1);
  EXPECT_EQ(lib_errno.get(), 211u);

  // The new file takes its name at the close.
  EXPECT_FALSE(std::filesystem::exists(host("nvr_game1")));
  EXPECT_EQ(call(os9_close_start, {uint32_t(p)}), p);
  EXPECT_EQ(read_file(host("nvr_game1")), "HELLO");
  EXPECT_EQ(call(os9_delete_start, {kName}), 0);
  EXPECT_FALSE(std::filesystem::exists(host("nvr_game1")));
}

TEST_F(BindingsOnTheDispatcher, FailureKeepsTheHighWordOfTheCount) {
  EXPECT_EQ(call(os9_read_start, {9, kBuf, 0x10000}), -1);
  // The error replaces just the low word of D1, which held the count: 0x10000 with error 0xC9
  // (201) gives 0x000100C9.
  EXPECT_EQ(lib_errno.get(), 0x000100C9u);
  EXPECT_EQ(call(os9_write_start, {9, kBuf, 0x20003}), -1);
  EXPECT_EQ(lib_errno.get(), 0x000200C9u);
  EXPECT_EQ(call(os9_seek_start, {3, 0, 7}), -1);
  EXPECT_EQ(lib_errno.get(), 203u);
}
