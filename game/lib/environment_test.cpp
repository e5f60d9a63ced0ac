/*
 * Checks the environment lookup and the copy helpers by placing strings and a pointer list in
 * emulated memory, calling each routine through the harness and comparing the returned address or
 * the bytes left behind.
 */
#include <gtest/gtest.h>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000, kList = 0x8000, kName = 0x9000, kDst = 0xA000;
std::string text(uint32_t at) {
  std::string s;
  while (read8(at)) s += char(read8(at++));
  return s;
}
}  // namespace

TEST(Environment, GetenvMatchesWholeNames) {
  harness::reset();
  cpu.a[5] = kA5;
  EXPECT_EQ(harness::call(lib_getenv_start, {kName}), 0u);  // no list at all
  harness::put_string(0x8100, "PATH=x");
  harness::put_string(0x8200, "HOME=/h");
  write32(kList, 0x8100);
  write32(kList + 4, 0x8200);
  write32(kList + 8, 0);
  write32(environment_list.address(), kList);
  // A hit gives the address after the '=': PATH is 0x8100 + 5 = 0x8105. A name that brings its own
  // '=' gives the same address.
  struct Case { const char* name; uint32_t result; } cases[] = {
      {"PAT", 0}, {"PATH", 0x8105}, {"HOME", 0x8205}, {"HOMER", 0}, {"PATH=", 0x8105}, {"", 0},
  };
  for (const Case& c : cases) {
    harness::put_string(kName, c.name);
    EXPECT_EQ(harness::call(lib_getenv_start, {kName}), c.result) << c.name;
  }
  harness::put_string(kName, "A=");
  harness::put_string(0x8300, "A");
  EXPECT_EQ(harness::call(match_env_entry_start, {kName, 0x8300}), 0u);  // the entry ends without '='
}

TEST(Environment, Copies) {
  harness::reset();
  harness::put_string(kName, "abc");
  EXPECT_EQ(harness::call(copy_arg_with_space_start, {kDst, kName}), kDst + 4);
  // The copy ends in a space, and the result lies just past it.
  EXPECT_EQ(read32(kDst), 0x61626320u);
  mem_fill(kDst, 0, 16);
  EXPECT_EQ(harness::call(copy_bytes_start, {kDst, kName, 0x10002}), kDst + 2);  // the low word counts
  EXPECT_EQ(text(kDst), "ab");
  EXPECT_EQ(harness::call(copy_bytes_start, {kDst + 8, kName, 0x8000}), kDst + 8);  // negative: nothing
  EXPECT_EQ(harness::call(copy_bytes_start, {kDst + 8, kName, 0}), kDst + 8);
  // The fill cleared this byte, so a zero shows that neither call wrote an 'a' here.
  EXPECT_EQ(read8(kDst + 8), 0u);
}
