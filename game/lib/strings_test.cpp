/*
 * Checks the string routines through harness::call against plain C++ models and fixed cases. Each
 * test first resets the machine and writes the class table, then places its strings in fixed
 * buffers and compares returned values and memory. The random test draws from a fixed-seed
 * generator, so its inputs come in the same order on each run, and makes the routines yield in
 * their loops. Entries outside indexes 0 to 127 are set only by the test that reads them.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
constexpr uint32_t kS1 = 0x8000, kS2 = 0x9000, kDst = 0xA000;

void reset_with_class_table() {
  harness::reset();
  cpu.a[5] = kA5;
  for (int c = 0; c < 128; ++c) {
    uint8_t cls = 0;
    if (c >= 'a' && c <= 'z') cls |= 0x04;
    if (c >= '0' && c <= '9') cls |= 0x08;
    write8(char_class_table.address() + c, cls);
  }
}
std::string read_string(uint32_t at) {
  std::string s;
  while (read8(at)) s += char(read8(at++));
  return s;
}
// The state is static and starts at a fixed seed. The low 8 bits are dropped because the low bits
// of a generator modulo 2^32 repeat after short periods.
uint32_t rnd() {
  static uint32_t s = 99;
  s = s * 1664525u + 1013904223u;
  return s >> 8;
}
// Short strings over a small alphabet so that equal prefixes are common.
std::string random_string() {
  static const char pool[] = "ab\xE9\x80 A";
  std::string s;
  // Length 0 to 5; index 6, the literal's terminator, is never drawn, so no string holds a zero
  // byte.
  for (uint32_t n = rnd() % 6; n; --n) s += pool[rnd() % 6];
  return s;
}
}  // namespace

TEST(Strings, AgainstPlainModelsOverRandomInputs) {
  reset_with_class_table();
  libtest::yield_every(5);  // every loop yields and resumes
  for (int i = 0; i < 400; ++i) {
    const std::string a = random_string(), b = random_string();
    harness::put_string(kS1, a.c_str());
    harness::put_string(kS2, b.c_str());
    EXPECT_EQ(harness::call(lib_strlen_start, {kS1}), a.size());

    int model = 0;
    for (size_t k = 0;; ++k) {
      const int x = int8_t(k < a.size() ? a[k] : 0), y = int8_t(k < b.size() ? b[k] : 0);
      if (x != y) { model = x - y; break; }
      if (x == 0) break;
    }
    EXPECT_EQ(int32_t(harness::call(lib_strcmp_start, {kS1, kS2})), model) << a << "|" << b;

    // A nonzero fill shows a missing terminator, which leftover zeros would hide.
    mem_fill(kDst, 0x77, 32);
    EXPECT_EQ(harness::call(lib_strcpy_start, {kDst, kS1}), kDst);
    EXPECT_EQ(read_string(kDst), a);
    EXPECT_EQ(harness::call(lib_strcat_start, {kDst, kS2}), kDst);
    EXPECT_EQ(read_string(kDst), a + b);

    // Gives -1 to 7 against lengths of 0 to 5, so empty copies, truncation and zero padding can
    // all occur.
    const int32_t n = int32_t(rnd() % 9) - 1;
    char model_buf[32];
    std::memset(model_buf, 0x77, sizeof model_buf);
    // Skipped for -1, which as size_t would be a huge count; the untouched buffer is then the
    // expected result.
    if (n > 0) std::strncpy(model_buf, a.c_str(), size_t(n));
    mem_fill(kDst, 0x77, 32);
    EXPECT_EQ(harness::call(lib_strncpy_start, {kDst, kS1, uint32_t(n)}), kDst);
    for (int k = 0; k < 16; ++k) ASSERT_EQ(read8(kDst + k), uint8_t(model_buf[k])) << a << " n=" << n;

    // Bit 8 is set in about half the calls to show that only the low byte is compared.
    const uint32_t ch = uint8_t("abA\xE9"[rnd() % 4]) | 0x100 * (rnd() % 2);
    const char* hit = std::strchr(a.c_str(), char(ch & 0xFF));
    EXPECT_EQ(harness::call(lib_strchr_start, {kS1, ch}), hit ? kS1 + uint32_t(hit - a.c_str()) : 0u);

    const size_t pos = a.find(b, 0);
    EXPECT_EQ(harness::call(prefix_match_start, {kS1, kS2}), a.compare(0, b.size(), b) == 0 ? 1u : 0u);
    if (!b.empty() || !a.empty()) {
      EXPECT_EQ(harness::call(find_substring_pos_start, {1, kS1, kS2}),
                pos != std::string::npos && pos < a.size() ? uint32_t(pos + 1) : 0u) << a << "|" << b;
    }
  }
}

TEST(Strings, CasesThatDifferFromIsoC) {
  reset_with_class_table();
  harness::put_string(kS1, "\xE9");
  harness::put_string(kS2, "e");
  EXPECT_EQ(int32_t(harness::call(lib_strcmp_start, {kS1, kS2})), -124);
  harness::put_string(kS1, "abc");
  EXPECT_EQ(harness::call(lib_strchr_start, {kS1, 0}), kS1 + 3);
  // The source slot steps through the string while copying.
  cpu.d[0] = 0;
  EXPECT_EQ(harness::call(lib_strcpy_start, {kDst, kS1}), kDst);
  // The second argument's slot lies just below the restored stack pointer; four bytes were read,
  // "abc" and its terminator.
  EXPECT_EQ(read32(cpu.a[7] - 4), kS1 + 4);
}

TEST(Strings, SubstringSearch) {
  reset_with_class_table();
  harness::put_string(kS1, "ABCABD");
  harness::put_string(kS2, "ABD");
  harness::put_string(kDst, "");
  // Start 5 leaves only "BD", so the match at 4 is missed; the empty pattern in kDst matches at 3
  // but not at 7, the terminator.
  struct Case { uint32_t start, pattern, result; } cases[] = {
      {1, kS2, 4}, {5, kS2, 0}, {3, kDst, 3}, {7, kDst, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(harness::call(find_substring_pos_start, {c.start, kS1, c.pattern}), c.result) << c.start;
  EXPECT_EQ(harness::call(prefix_match_start, {kS1, kDst}), 1u);
  harness::put_string(kS1, "AB");
  harness::put_string(kS2, "ABC");
  EXPECT_EQ(harness::call(prefix_match_start, {kS1, kS2}), 0u);
}

TEST(Strings, AtoiAndToupperReadTheClassTable) {
  reset_with_class_table();
  struct Case { const char* text; int32_t value; } cases[] = {
      {"  -42x", -42}, {"\t+7", 7}, {"\n5", 0}, {"", 0}, {"-", 0}, {"2147483648", INT32_MIN}, {"12\xB8", 12},
  };
  for (const Case& c : cases) {
    harness::put_string(kS1, c.text);
    EXPECT_EQ(int32_t(harness::call(lib_atoi_start, {kS1})), c.value) << c.text;
  }
  // A byte 0xB8 reads below the table: marked there as a digit, it counts as one.
  write8(char_class_table.address() - 0x48, 0x08);
  harness::put_string(kS1, "1\xB8");
  // One ten, then the byte's unsigned value 184 less 48: 146.
  EXPECT_EQ(harness::call(lib_atoi_start, {kS1}), uint32_t(10 + 0xB8 - 48));

  EXPECT_EQ(harness::call(lib_toupper_start, {'a'}), uint32_t('A'));
  EXPECT_EQ(harness::call(lib_toupper_start, {'A'}), uint32_t('A'));
  EXPECT_EQ(harness::call(lib_toupper_start, {0x161}), 0x161u);  // index 0x161 lies above the table
  write8(char_class_table.address() + 0x161, 0x04);
  // 0x161 & 0xDF is 0x41: the mask clears bit 8 as well as bit 5.
  EXPECT_EQ(harness::call(lib_toupper_start, {0x161}), 0x41u);
  write8(char_class_table.address() - 1, 0x04);  // read for byte 0xFF
  EXPECT_EQ(harness::call(lib_toupper_start, {0xFFFFFFFF}), 0xDFu);
}
