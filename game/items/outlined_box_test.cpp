#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {
using OutlinedBoxTest = kit::Test;

constexpr uint32_t kLine = 416;
constexpr uint8_t kAround = 0xEE;
constexpr uint32_t kKeptBuffer = 0x00C0FFEE & ~1u;  // what draw_buffer held before

struct Box {
  uint32_t left, top, right, bottom, fill, outline;
};

uint32_t buffer() { return plane_a_memory.get() + 32; }
uint32_t pixel(uint32_t x, uint32_t y) { return read8(buffer() + y * kLine + x); }

// Draws the box through the built draw_line on a buffer marked around it.
void draw(const Box& b) {
  for (uint32_t y = b.top - 2; y <= b.bottom + 2; ++y)
    for (uint32_t x = b.left - 2; x <= b.right + 2; ++x) write8(buffer() + y * kLine + x, kAround);
  draw_buffer.set(kKeptBuffer);
  kit::call(draw_outlined_box_start, {buffer(), b.left, b.top, b.right, b.bottom, b.fill, b.outline});
  EXPECT_EQ(draw_buffer.get(), kKeptBuffer);
}

// The colour each pixel of the box should have; outside the box the marks stay.
uint32_t expected(const Box& b, uint32_t x, uint32_t y) {
  if (x < b.left || x > b.right || y < b.top || y > b.bottom) return kAround;
  const bool outline = x < b.left + 2 || x > b.right - 2 || y < b.top + 2 || y > b.bottom - 2;
  return outline ? b.outline : b.fill;
}

void check(const Box& b) {
  int wrong = 0;
  for (uint32_t y = b.top - 2; y <= b.bottom + 2; ++y)
    for (uint32_t x = b.left - 2; x <= b.right + 2; ++x)
      if (pixel(x, y) != expected(b, x, y) && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << pixel(x, y) << ", not " << expected(b, x, y);
  EXPECT_EQ(wrong, 0);
}

void sign_box_scenario() {
  const Box sign{60, 100, 300, 138, 1, 3};
  draw(sign);
  check(sign);
}
}  // namespace

TEST_F(OutlinedBoxTest, ASignBoxHasADoubleOutlineAndAFilledInside) {
  sign_box_scenario();
  // Spelled out for the sign's rows: 100, 101, 137, 138 outline; 102-136 filled inside.
  for (uint32_t y : {100u, 101u, 137u, 138u}) EXPECT_EQ(pixel(180, y), 3u) << y;
  for (uint32_t y = 102; y <= 136; ++y) {
    EXPECT_EQ(pixel(61, y), 3u);
    EXPECT_EQ(pixel(62, y), 1u);
    EXPECT_EQ(pixel(298, y), 1u);
    EXPECT_EQ(pixel(299, y), 3u);
  }
}

TEST_F(OutlinedBoxTest, ColoursZeroWipeTheWholeRectangle) {
  const Box wipe{20, 30, 90, 70, 0, 0};
  draw(wipe);
  check(wipe);
}

TEST_F(OutlinedBoxTest, ALowBoxGetsItsOutlineOnly) {
  kit::spy(draw_line_start).args(5);
  const Box low{10, 40, 50, 43, 7, 2};  // bottom - top = 3: no row is filled
  draw(low);
  check(low);
  EXPECT_EQ(kit::call_count(draw_line_start), 8);
  for (uint32_t y = 40; y <= 43; ++y)
    for (uint32_t x = 10; x <= 50; ++x) ASSERT_NE(pixel(x, y), 7u) << x << ", " << y;
}

TEST_F(OutlinedBoxTest, TheOutlineRunsStayPushedUntilTheLast) {
  // Each call logs its own arguments and those of every earlier call still on the stack, and
  // where the stack stood.
  std::vector<uint32_t> stack;
  kit::stand_in(draw_line_start).args(40).answers([&stack](const kit::Call&) {
    stack.push_back(cpu.a[7]);
    return 0u;
  });
  kit::call(draw_outlined_box_start, {buffer(), 10, 20, 30, 26, 5, 9});
  const std::vector<kit::Call> log = kit::calls_to(draw_line_start);
  ASSERT_EQ(log.size(), 8u + 3u);
  const std::vector<std::vector<uint32_t>> runs = {
      {10, 20, 30, 20, 9}, {30, 20, 30, 26, 9}, {30, 26, 10, 26, 9}, {10, 26, 10, 20, 9},
      {11, 21, 29, 21, 9}, {29, 21, 29, 25, 9}, {29, 25, 11, 25, 9}, {11, 25, 11, 21, 9},
  };
  for (size_t k = 0; k < 8; ++k) {
    SCOPED_TRACE(testing::Message() << "run " << k);
    EXPECT_EQ(stack[k], stack[0] - 20 * uint32_t(k));
    for (size_t earlier = 0; earlier <= k; ++earlier) {
      const auto first = log[k].args.begin() + std::ptrdiff_t(5 * (k - earlier));
      EXPECT_EQ(std::vector<uint32_t>(first, first + 5), runs[earlier]);
    }
  }
  // Then one row at a time, rows 22-24 from column 12 to 28, each popped before the next.
  for (uint32_t r = 0; r < 3; ++r) {
    const std::vector<uint32_t>& a = log[8 + r].args;
    EXPECT_EQ(std::vector<uint32_t>(a.begin(), a.begin() + 5), (std::vector<uint32_t>{12, 22 + r, 28, 22 + r, 5}));
    EXPECT_EQ(stack[8 + r], stack[0]) << "the runs are gone";
  }
}

TEST_F(OutlinedBoxTest, AgreesWithYields) { kit::replay(sign_box_scenario); }
