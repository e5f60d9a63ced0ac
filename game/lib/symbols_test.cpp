/*
 * Checks pack_symbols and unpack_symbols by exact bytes, by round trips and by refused arguments.
 * The helpers share fixed buffers: pack fills kPacked, which packed reads back and unpack decodes,
 * so pack must run before either unless a test writes kPacked itself. Setup must come before
 * these, since it writes the alphabet and the register marks that check_saved_registers compares.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kAlphabet = 0x7000, kSrc = 0x8000, kPacked = 0x9000, kOut = 0xA000;

void setup() {
  harness::reset();
  harness::put_string(kAlphabet, "ABCDEFGHIJKLMN");  // entries 12, 13 only for the unpacker
  for (int i = 2; i < 8; ++i) cpu.d[i] = 0xD000 + i;
  cpu.a[2] = 0xA2;
}
uint32_t pack(const std::string& s, uint32_t width = 4) {
  mem_copy_in(kSrc, s.data(), s.size());
  mem_fill(kPacked, 0xEE, 128);
  return harness::call(pack_symbols_start, {kSrc, kPacked, uint32_t(s.size()), kAlphabet, width});
}
std::string unpack(uint32_t count, uint32_t width = 4) {
  mem_fill(kOut, 0xEE, 128);
  const uint32_t n = harness::call(unpack_symbols_start, {kPacked, kOut, count, kAlphabet, width});
  std::string s(n, '\0');
  if (n) mem_copy_out(s.data(), kOut, n);
  return s;
}
std::vector<uint8_t> packed(uint32_t n) {
  std::vector<uint8_t> v(n);
  mem_copy_out(v.data(), kPacked, n);
  return v;
}
void check_saved_registers() {
  for (int i = 3; i < 8; ++i) EXPECT_EQ(cpu.d[i], 0xD000u + i);
  EXPECT_EQ(cpu.a[2], 0xA2u);
}
}  // namespace

TEST(Symbols, PackedForms) {
  setup();
  // "Aa" packs as code 2, escape 0, then 0x61: 16 bits fill two bytes, and the started third byte
  // counts in the length. In "abc" one escape serves the run: the top bit set in 0x61 and 0x62
  // says another raw character follows.
  struct Case { std::string text; std::vector<uint8_t> bytes; } cases[] = {
      {"ABC", {0x23, 0x40}},
      {"a", {0x06, 0x10}},
      {"Aa", {0x20, 0x61, 0x00}},
      {"abc", {0x0E, 0x1E, 0x26, 0x30}},
      {"HELLO", {0x96, 0xDD, 0x04, 0xF0}},
      {"x\xE9", {0x07, 0x81, 0xE9, 0x00}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pack(c.text), c.bytes.size()) << c.text;
    EXPECT_EQ(packed(uint32_t(c.bytes.size())), c.bytes) << c.text;
    check_saved_registers();
    EXPECT_EQ(unpack(uint32_t(c.bytes.size())), c.text);
    check_saved_registers();
  }
}

TEST(Symbols, RoundTripOfMixedCharacters) {
  setup();
  libtest::yield_every(13);
  const std::string pool = std::string("ABCLx\x01\xE9\x80 ", 10) + std::string(1, '\0');
  uint32_t s = 7;
  for (int i = 0; i < 300; ++i) {
    std::string text;
    // Length 1 to 40, never 0, which the packer refuses.
    for (uint32_t n = 1 + (s = s * 69069 + 1) % 40; n; --n) text += pool[((s = s * 69069 + 1) >> 16) % pool.size()];
    const uint32_t len = pack(text);
    ASSERT_EQ(unpack(len), text) << i;
  }
  // A raw low character, a high one and another raw low one in a row.
  EXPECT_EQ(unpack(pack("q\xF0r")), "q\xF0r");
}

TEST(Symbols, Lengths) {
  setup();
  // 4 bits for one escape and 32 * 8 for the characters make 260 bits, so 33 bytes.
  EXPECT_EQ(pack(std::string(32, 'x')), 33u);
  // Each high character carries its own escape: 32 * 12 bits is 48 bytes, plus the started one.
  EXPECT_EQ(pack(std::string(32, '\xE9')), 49u);
  EXPECT_EQ(pack(std::string(40, '\xE9')), 61u);
  EXPECT_EQ(pack(std::string(32, 'A')), 17u);
  EXPECT_EQ(packed(17)[16], 0u);
  EXPECT_EQ(pack(std::string(1, '\0')), 2u);  // NUL goes as a raw character
  EXPECT_EQ(packed(2), (std::vector<uint8_t>{0x00, 0x00}));
}

TEST(Symbols, RefusedArguments) {
  setup();
  mem_fill(kPacked, 0xEE, 8);
  EXPECT_EQ(harness::call(pack_symbols_start, {kSrc, kPacked, 3, kAlphabet, 8}), 1u);
  EXPECT_EQ(harness::call(pack_symbols_start, {kSrc, kPacked, 0, kAlphabet, 4}), 1u);
  EXPECT_EQ(read8(kPacked), 0xEEu);
  // A negative count is refused whatever its low byte, the one the packer counts in.
  mem_copy_in(kSrc, "abc", 3);
  // 0xFFFFFF03 would pass for a count of 3 if only the low byte were checked.
  for (uint32_t count : {0xFFFFFFFFu, 0x80000000u, 0xFFFFFF03u}) {
    mem_fill(kPacked, 0xEE, 512);
    EXPECT_EQ(harness::call(pack_symbols_start, {kSrc, kPacked, count, kAlphabet, 4}), 1u) << count;
    std::vector<uint8_t> untouched(512, 0xEE), now(512);
    mem_copy_out(now.data(), kPacked, 512);
    EXPECT_EQ(now, untouched) << count;
  }
  EXPECT_EQ(harness::call(unpack_symbols_start, {kPacked, kOut, 3, kAlphabet, 8}), 0u);
  EXPECT_EQ(harness::call(unpack_symbols_start, {kPacked, kOut, 0, kAlphabet, 4}), 0u);
}

TEST(Symbols, HighCodesReadTheLastEntries) {
  setup();
  // Codes 14 and 15 select entries 12 and 13, which the packer never searches at width 4. The zero
  // byte after them starts an escape whose 8 bits run past the count, so it adds no character.
  write8(kPacked, 0xEF);
  write8(kPacked + 1, 0x00);
  EXPECT_EQ(unpack(2), "MN");
}
