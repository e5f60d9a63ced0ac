#include <gtest/gtest.h>

#include <vector>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;

// size, base, records as raw bytes.
void put_table(int32_t size, uint32_t base, uint16_t records, const std::vector<uint8_t>& body) {
  std::vector<uint8_t> t = {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size),
                            uint8_t(base >> 24), uint8_t(base >> 16), uint8_t(base >> 8), uint8_t(base),
                            uint8_t(records >> 8), uint8_t(records), 0xEE, 0xEE};
  t.insert(t.end(), body.begin(), body.end());
  mem_copy_in(kInitDataTable, t.data(), t.size());
}
void run_unpacker() {
  cpu.a[5] = kA5;
  for (int i = 0; i < 8; ++i) cpu.d[i] = 0xD0 + i;
  for (int i = 0; i < 4; ++i) cpu.a[i] = 0xA0 + i;
  harness::call(unpack_init_data_start);
  ASSERT_EQ(cpu.pc, harness::kSentinel);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cpu.d[i], 0xD0u + i);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(cpu.a[i], 0xA0u + i);
}
}  // namespace

TEST(Unpacker, ClearsTheAreaBelowA5Only) {
  harness::reset();
  mem_fill(kA5 - 0x110, 0x55, 0x120);
  put_table(0x100, 0, 0, {});
  run_unpacker();
  EXPECT_EQ(read8(kA5 - 0x101), 0x55u);
  for (uint32_t a = kA5 - 0x100; a < kA5; ++a) ASSERT_EQ(read8(a), 0u) << std::hex << a;
  EXPECT_EQ(read8(kA5), 0x55u);

  harness::reset();  // size 0 or negative does nothing at all
  mem_fill(kA5 - 0x10, 0x55, 0x10);
  put_table(-4, 0, 0, {});
  run_unpacker();
  EXPECT_EQ(read8(kA5 - 1), 0x55u);
}

TEST(Unpacker, RecordKinds) {
  harness::reset();
  mem_fill(0x300000, 0x77, 0x30010);
  put_table(0x30000, 0x300000, 8,
            {
                0x03, 0x00, 0x10, 'a', 'b', 'c',         // copy 3 at 0x10
                0x22, 0x00, 0x20, 0x00, 0x10,            // add 16 to the word at 0x20
                0x24, 0x00, 0x31, 0x00, 0x00, 0x01, 0x02,  // add to the long at odd 0x31
                0x21, 0x00, 0x40, 0xFF,                  // add -1 to the byte at 0x40
                0x44, 0x00, 0x50, 0x00, 0x00, 0x00, 0x08,  // copy a long, then relocate by A5
                0x60, 0x00, 0x50,                        // relocate again (add of L = 0)
                0x81, 0x85, 0x00, 0x00, 0x60, 'z',       // count field of two bytes, applied once
                0x01, 0x81, 0x23, 0x45, 'q',             // 23-bit offset 0x12345
            });
  write16(0x300020, 0x1234);  // cleared first: the add sees 0
  run_unpacker();
  EXPECT_EQ(read8(0x300010), 'a');
  EXPECT_EQ(read8(0x300012), 'c');
  EXPECT_EQ(read16(0x300020), 0x10u);
  EXPECT_EQ(read32(0x300031), 0x102u);
  EXPECT_EQ(read8(0x300040), 0xFFu);
  EXPECT_EQ(read32(0x300050), 2 * kA5 + 8);
  EXPECT_EQ(read8(0x300060), 'z');
  EXPECT_EQ(read8(0x300061), 0u);
  EXPECT_EQ(read8(0x312345), 'q');
  EXPECT_EQ(read8(0x330000), 0x77u);
}

TEST(Unpacker, LongLengthsAndYields) {
  // 0x13 0x34 is L = 0x334; 0x1A 0x12 0x34 is L = 0x21234 (bit 11 is cleared).
  harness::reset();
  std::vector<uint8_t> body = {0x13, 0x34, 0x00, 0x00};
  for (int i = 0; i < 0x334; ++i) body.push_back(uint8_t(i * 7));
  body.insert(body.end(), {0x1A, 0x12, 0x34, 0x10, 0x00});
  for (int i = 0; i < 0x21234; ++i) body.push_back(uint8_t(i * 13 + 1));
  put_table(0x40000, 0x400000, 2, body);
  libtest::yield_every(1000);
  run_unpacker();
  for (int i = 0; i < 0x334; ++i) ASSERT_EQ(read8(0x400000 + i), uint8_t(i * 7)) << i;
  EXPECT_EQ(read8(0x400334), 0u);
  for (int i = 0; i < 0x21234; ++i) ASSERT_EQ(read8(0x401000 + i), uint8_t(i * 13 + 1)) << i;
  EXPECT_EQ(read8(0x401000 + 0x21234), 0u);
}

TEST(Unpacker, ZeroFillExact) {
  harness::reset();
  mem_fill(0x1000, 0xAA, 0x10);
  cpu.a[2] = 0x1001;
  cpu.d[1] = 9;
  harness::call(zero_fill_start);
  EXPECT_EQ(read8(0x1000), 0xAAu);
  for (uint32_t a = 0x1001; a <= 0x1009; ++a) EXPECT_EQ(read8(a), 0u);
  EXPECT_EQ(read8(0x100A), 0xAAu);
  EXPECT_EQ(cpu.a[2], 0x100Au);
}
