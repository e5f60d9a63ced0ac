#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using SubscreenBorderTest = kit::Test;

constexpr uint32_t kBufferBytes = 99840;
constexpr uint32_t kBackdrop = 0xEE;

uint32_t buffer() { return plane_a_memory.get() + 32; }
// Each frame tile's picture, told apart by its address (draw_icon_block is stood in).
uint32_t tile_picture(uint32_t tile) { return 0x00ED0000 + 0x100 * tile; }

// The side tables of the fixture: a piece per remainder 0..7, each of the four once in the
// first half and again in another order in the second.
constexpr uint32_t kLeftTargets[8] = {0x11A9CC, 0x11A9A4, 0x11A9E0, 0x11A9B8,
                                      0x11A9B8, 0x11A9E0, 0x11A9A4, 0x11A9CC};
constexpr uint32_t kLeftTiles[8] = {9, 6, 7, 8, 8, 7, 6, 9};
constexpr uint32_t kRightTargets[8] = {0x11AA6A, 0x11AA52, 0x11AA22, 0x11AA3A,
                                       0x11AA22, 0x11AA3A, 0x11AA6A, 0x11AA52};
constexpr uint32_t kRightTiles[8] = {11, 13, 10, 12, 10, 12, 11, 13};

void put_tables() {
  const auto& l = kLeftTargets;
  const auto& r = kRightTargets;
  kit::put_switch_table(0x11A994, 0x11A992, {l[0], l[1], l[2], l[3], l[4], l[5], l[6], l[7]});
  kit::put_switch_table(0x11AA12, 0x11AA10, {r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7]});
}

// The scripted random numbers, left and right of each row in turn; a remainder outside 0..7
// (including a negative one) gives the usual piece.
const std::vector<uint32_t> kRandom = {
    0, 1,  2, 3,  3, 2,  1, 0,  8, 31,  16383, 32 + 5,  64 + 4, 7,  0xFFFFFFFD, 9,
    6, 40, 100, 200, 33, 65, 71, 39, 12, 24, 5, 6, 7, 4, 30, 31};
uint32_t side_tile(uint32_t random, const uint32_t (&tiles)[8], uint32_t usual) {
  const int32_t r = int32_t(random) % 32;
  return r >= 0 && r <= 7 ? tiles[r] : usual;
}

void arrange() {
  for (uint32_t t = 0; t < 24; ++t) edge_tile_table.at(t).set(tile_picture(t));
  put_tables();
  kit::stand_in(randomize_start).answers([](const kit::Call& c) { return kRandom[size_t(c.number - 1) % 32]; });
  // The first tile sees the panel as the fill left it, and draw_buffer as it is then.
  kit::stand_in(draw_icon_block_start).args(4).copies([](const kit::Call& c) {
    if (c.number != 1) return std::vector<kit::Area>{};
    return std::vector<kit::Area>{{buffer(), kBufferBytes}, {draw_buffer.address(), 4}};
  });
  kit::stand_in(draw_outlined_box_start).args(7);
}

struct Drawn {
  std::string what;
  std::vector<uint32_t> args;
  bool operator==(const Drawn&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Drawn& d) {
  os << d.what;
  for (uint32_t a : d.args) os << " " << a;
  return os;
}
Drawn tile(uint32_t t, uint32_t x, uint32_t y) { return {"tile", {buffer(), x, y, tile_picture(t)}}; }
Drawn box(uint32_t l, uint32_t t, uint32_t r, uint32_t b, uint32_t fill) {
  return {"box", {buffer(), l, t, r, b, fill, 24}};
}

std::vector<Drawn> drawn() {
  std::vector<Drawn> out;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry == randomize_start) out.push_back({"random", {}});
    if (c.entry == draw_icon_block_start) out.push_back({"tile", c.args});
    if (c.entry == draw_outlined_box_start) out.push_back({"box", c.args});
  }
  return out;
}
}  // namespace

TEST_F(SubscreenBorderTest, DrawsThePanelTheTilesAndTheBoxesInOrder) {
  arrange();
  for (uint32_t i = 0; i < kBufferBytes; ++i) write8(buffer() + i, kBackdrop);
  draw_buffer.set(0x00123456);
  kit::call(draw_border_start, {buffer()});

  std::vector<Drawn> expected;
  for (uint32_t k = 0; k < 16; ++k) {
    const uint32_t y = 40 + 12 * k;
    expected.push_back({"random", {}});
    expected.push_back(tile(side_tile(kRandom[2 * k], kLeftTiles, 7), 24, y));
    expected.push_back({"random", {}});
    expected.push_back(tile(side_tile(kRandom[2 * k + 1], kRightTiles, 11), 124, y));
  }
  for (uint32_t k = 0; k <= 12; ++k) {
    expected.push_back(tile(1, 32 + 8 * k, 28));
    expected.push_back(tile(4, 32 + 8 * k, 221));
  }
  for (const Drawn& d : {tile(0, 12, 28), tile(1, 124, 28), tile(2, 132, 28), tile(3, 24, 221), tile(5, 124, 221)})
    expected.push_back(d);
  for (const Drawn& d : {box(176, 28, 316, 80, 12), box(176, 84, 258, 165, 20), box(264, 84, 316, 165, 20),
                         box(176, 169, 316, 227, 12)})
    expected.push_back(d);
  EXPECT_EQ(drawn(), expected);
  EXPECT_EQ(kit::call_count(randomize_start), 32);
  // The script reaches all eight pieces through the tables, not only the usual two.
  for (uint32_t t = 6; t <= 13; ++t)
    EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                            [t](const Drawn& d) { return d.what == "tile" && d.args[3] == tile_picture(t); }))
        << "tile " << t;

  // The panel: colour 20 over x 27..124, y 28..221, both ends, before the first tile; and
  // draw_buffer back before it too.
  const kit::Call first = kit::calls_to(draw_icon_block_start).at(0);
  const kit::MemoryCopy& picture = first.copies.at(0);
  int wrong = 0;
  for (uint32_t y = 0; y < 240 && wrong < 5; ++y)
    for (uint32_t x = 0; x < 416 && wrong < 5; ++x) {
      const bool inside = x >= 27 && x <= 124 && y >= 28 && y <= 221;
      const uint32_t got = picture.byte(y * 416 + x);
      if (got != (inside ? 20u : kBackdrop)) {
        ++wrong;
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << got;
      }
    }
  EXPECT_EQ(first.copies.at(1).longword(0), 0x00123456u);
  EXPECT_EQ(draw_buffer.get(), 0x00123456u);
}

TEST_F(SubscreenBorderTest, AWordNamingNoPieceLeavesForTheAddressItNames) {
  struct Case {
    const char* side;
    uint32_t table, base;
    uint32_t random_left, random_right;
    int randoms;  // numbers taken before it leaves
  };
  const Case cases[] = {
      {"left", 0x11A994, 0x11A992, 3, 40, 1},
      {"right", 0x11AA12, 0x11AA10, 40, 32 + 3, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.side);
    kit::reset();
    arrange();
    // Remainder 3 of this side names an address inside the routine that is none of its cases.
    write16(c.table + 6, uint16_t(0x11AA92 - c.base));
    const uint32_t left = c.random_left, right = c.random_right;
    kit::stand_in(randomize_start).answers([left, right](const kit::Call& call) { return call.number % 2 ? left : right; });
    kit::stand_in(0x11AA92).never_returns();
    const kit::Outcome end = kit::run(draw_border_start, {buffer()});
    EXPECT_TRUE(end.ended);
    EXPECT_EQ(end.ended_in, 0x11AA92u);
    EXPECT_EQ(kit::call_count(randomize_start), c.randoms);
  }
}

TEST_F(SubscreenBorderTest, DrawEdgeTakesTheTileAsAWord) {
  for (uint32_t t = 0; t < 24; ++t) edge_tile_table.at(t).set(tile_picture(t));
  kit::stand_in(draw_icon_block_start).args(4);
  kit::call(draw_edge_start, {0x00070009, 40, 0x00010064, buffer()});
  const auto calls = kit::calls_to(draw_icon_block_start);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].args, (std::vector<uint32_t>{buffer(), 40, 0x00010064, tile_picture(9)}));
}

TEST_F(SubscreenBorderTest, TheLoopsMatchWhenTheyYield) {
  kit::replay([] {
    arrange();
    kit::call(draw_border_start, {buffer()});
  });
}
