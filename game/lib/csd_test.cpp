// The CSD readers on the CSD file the runtime writes at start.
#include <gtest/gtest.h>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/cdrtos/os_test_fixture.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
constexpr uint32_t kFileName = 0x9000, kKey = 0x9100, kText = 0x9200;

class CsdReaders : public OsTest {
 protected:
  void SetUp() override {
    OsTest::SetUp();
    cpu.a[5] = expected_a5 = kA5;
    harness::put_string(kFileName, "/nvr/csd");
    // The global holds a pointer to the name, not the name itself, so a test can switch files by
    // storing another address.
    write32(csd_file_name.address(), kFileName);
    // An empty heap: the sentinel leads to the arena.
    write32(heap_sentinel.address(), heap_static_arena.address());
    write32(heap_release_threshold.address(), 0x7FFFFFFF);
    write32(heap_segment_cursor.address(), heap_segment_table.address(31));
    for (int c = 'a'; c <= 'z'; ++c) write8(char_class_table.address() + c, 0x04);
    for (int c = '0'; c <= '9'; ++c) write8(char_class_table.address() + c, 0x08);
  }
  // Reads up to the NUL, so a terminator put in the wrong place shows up as missing or extra text.
  std::string text(uint32_t at) {
    std::string s;
    while (read8(at)) s += char(read8(at++));
    return s;
  }
};
}  // namespace

TEST_F(CsdReaders, FindDeviceByType) {
  const uint32_t ap = harness::call(csd_find_device_start, {2, 1});
  ASSERT_NE(ap, 0u);
  // 0 means no matching line and -1 an exhausted heap, so both are ruled out before the text is
  // read.
  ASSERT_NE(ap, 0xFFFFFFFFu);
  EXPECT_EQ(text(ap), "/ap");
  EXPECT_EQ(text(harness::call(csd_find_device_start, {3, 1})), "/vid");
  // The file has a single type 3 line, so the second occurrence runs to the end of the file.
  EXPECT_EQ(harness::call(csd_find_device_start, {3, 2}), 0u);
  EXPECT_EQ(harness::call(csd_find_device_start, {7, 1}), 0u);
  // The occurrence counter starts at 1 and only rises, so 0 finds nothing.
  EXPECT_EQ(harness::call(csd_find_device_start, {2, 0}), 0u);
  // Every search closed its path: the next open takes slot 3 again.
  EXPECT_EQ(harness::call(os9_open_start, {kFileName, 1}), 3u);
}

TEST_F(CsdReaders, DeviceParameters) {
  for (const char* name : {"/vid", "/VID"}) {
    harness::put_string(kKey, name);
    const uint32_t p = harness::call(csd_device_param_start, {kKey});
    ASSERT_NE(p, 0u) << name;
    // The inner colons stay; only the CR at the end of the line is cut off.
    EXPECT_EQ(text(p), "PL#2:LI=\"525\":TV:") << name;
  }
  // A mere prefix must fail: the key ends while the text field still has its d.
  harness::put_string(kKey, "/vi");
  EXPECT_EQ(harness::call(csd_device_param_start, {kKey}), 0u);
  EXPECT_EQ(harness::call(csd_device_param_start, {0}), 0u);
  // The key buffer still holds "/vi", which now serves as the file name.
  write32(csd_file_name.address(), kKey);  // a file that cannot be opened
  EXPECT_EQ(harness::call(csd_device_param_start, {kKey}), 0u);
}

TEST_F(CsdReaders, FieldLookup) {
  // The cases cover either terminator on either side, a key shorter or longer than the field, and
  // an empty key against an empty field.
  struct Case { const char* key; const char* text; uint32_t result; } cases[] = {
      {"ab", "AB:x", 1}, {"ab:z", "Ab", 1}, {"ab", "abc:", 0}, {"abc", "ab:", 0}, {"", ":", 1},
  };
  for (const Case& c : cases) {
    harness::put_string(kKey, c.key);
    harness::put_string(kText, c.text);
    EXPECT_EQ(harness::call(csd_field_lookup_start, {kKey, kText}), c.result) << c.key << " " << c.text;
  }
}

TEST_F(CsdReaders, FieldScans) {
  harness::put_string(kText, "3:/vid:PL#2:X\r");
  EXPECT_EQ(harness::call(csd_skip_field_start, {kText}), kText + 2);
  EXPECT_EQ(harness::call(csd_next_field_start, {kText}), kText + 2);
  EXPECT_EQ(text(kText + 2), "/vid");
  // The text is written again because csd_next_field replaced its second colon with a NUL.
  harness::put_string(kText, "3:/vid:PL#2:X\r");
  // Starting at the slash, offset 2, the first colon is at offset 6, so the result is offset 7.
  EXPECT_EQ(harness::call(csd_scan_field_start, {kText + 2}), kText + 7);
  EXPECT_EQ(text(kText + 7), "PL#2:X");
  harness::put_string(kText, "::a:");  // an empty field: its closing colon starts the result
  EXPECT_EQ(text(harness::call(csd_next_field_start, {kText})), ":a");
}
