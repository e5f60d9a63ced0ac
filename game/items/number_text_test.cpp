#include <gtest/gtest.h>

#include <string>

#include "game/testkit/kit.h"

namespace {
using NumberTextTest = kit::Test;

constexpr uint8_t kUntouched = 0xAA;

struct Case {
  uint32_t length;
  int32_t number;
  std::string text;  // the field; its NUL follows
};
const Case kCases[] = {
    {3, 7, "  7"},    {3, 0, "  0"},   {3, 100, "100"}, {3, 105, "105"}, {3, 999, "999"},
    {3, -4, "  0"},   {3, 1000, ":00"}, {2, 5, " 5"},   {2, 45, "45"},   {2, 0, " 0"},
    {1, 8, "8"},      {0, 42, ""},
    // Wider than the game ever asks: past the third position the power is 0 and the digit 0.
    {4, 5, "  50"},   {5, 0, "    0"},
};

// Writes each case into a buffer of marked bytes and checks the field, its NUL and that
// nothing past the NUL was touched.
void write_cases() {
  const uint32_t buffer = data_record_area.get();
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "length " << c.length << ", " << c.number);
    kit::put_bytes(buffer, std::vector<uint8_t>(16, kUntouched));
    kit::call(my_sprintf_start, {buffer, c.length, uint32_t(c.number)});
    std::string got;
    for (uint32_t i = 0; i < c.length; ++i) got += char(read8(buffer + i));
    EXPECT_EQ(got, c.text);
    EXPECT_EQ(read8(buffer + c.length), 0u);
    EXPECT_EQ(read8(buffer + c.length + 1), kUntouched);
  }
}
}  // namespace

TEST_F(NumberTextTest, WritesFixedFieldsWithLeadingBlanks) { write_cases(); }

TEST_F(NumberTextTest, AgreesWithYields) { kit::replay(write_cases); }
