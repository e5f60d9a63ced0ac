#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using FadeTest = kit::Test;

using Icf = std::tuple<uint32_t, uint32_t, uint32_t>;  // (lct, plane, factor)

std::vector<Icf> icf_calls() {
  std::vector<Icf> v;
  for (const kit::Call& c : kit::calls_to(set_icf_start)) v.emplace_back(c.args[0], c.args[1], c.args[2]);
  return v;
}

// The calls a fade makes, step by step: for each factor the (lct, plane) pairs in order.
std::vector<Icf> steps(bool up, std::initializer_list<std::pair<uint32_t, uint32_t>> order) {
  std::vector<Icf> v;
  // For example, steps(false, {{b0, 1}, {b1, 1}}) gives (b0, 1, 63), (b1, 1, 63), (b0, 1, 62) and
  // so on to (b1, 1, 0), 128 entries.
  for (int i = 0; i < 64; ++i) {
    const uint32_t f = up ? uint32_t(i) : uint32_t(63 - i);
    for (auto [lct, plane] : order) v.emplace_back(lct, plane, f);
  }
  return v;
}

// The real video path and four real line control tables, known to the game's globals.
void real_display() {
  kit::put_string(0x7F00, "/vid");
  video_path.set(kit::call(os9_open_start, {0x7F00, 3}));
  // The comparison is unsigned, so a result of 0xFFFFFFFF fails it as well.
  ASSERT_LT(video_path.get(), 32u);
  for (auto [lct, plane] : {std::pair{lct_a0, 0u}, {lct_a1, 0u}, {lct_b0, 1u}, {lct_b1, 1u}}) {
    lct.set(kit::call(dc_create_lct_start, {video_path.get(), plane, 480, 0}));
    ASSERT_LT(lct.get(), 64u);
  }
}
// Plane B's ICF instruction as the driver holds it.
uint32_t plane_b_icf() {
  constexpr uint32_t kBuf = 0x7F10;
  // Cleared first, so that a read that stores nothing yields 0, which lacks the 0xDC opcode and
  // cannot pass for factor 0.
  write32(kBuf, 0);
  kit::call(dc_read_lct_block_start, {video_path.get(), lct_b0.get(), 0, 1, 1, 1, kBuf});
  return read32(kBuf);
}
}  // namespace

TEST_F(FadeTest, EachFadeMakesSixtyFourStepsInItsOrder) {
  const uint32_t a0 = kit::kLctA0, a1 = kit::kLctA1, b0 = kit::kLctB0, b1 = kit::kLctB1;
  struct Case {
    const char* what;
    uint32_t entry;
    std::vector<Icf> want;
  };
  const Case cases[] = {
      {"fade_up_plane_AB", fade_up_plane_AB_start, steps(true, {{a0, 0}, {a1, 0}, {b0, 1}, {b1, 1}})},
      {"fade_up_plane_B", fade_up_plane_B_start, steps(true, {{b0, 1}, {b1, 1}})},
      {"fade_up_plane_A", fade_up_plane_A_start, steps(true, {{a0, 0}, {a1, 0}})},
      {"fade_out_plane_A", fade_out_plane_A_start, steps(false, {{a0, 0}, {a1, 0}})},
      {"fade_out_plane_B", fade_out_plane_B_start, steps(false, {{b0, 1}, {b1, 1}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    kit::stand_in(set_icf_start).args(3);
    kit::call(c.entry);
    EXPECT_EQ(icf_calls(), c.want);
    EXPECT_EQ(kit::call_count(dc_read_lct_block_start), 0);
  }
}

TEST_F(FadeTest, FadeOutABLetsPlaneBFollowPlaneAOnceBelowIt) {
  // The read answers with the last factor written to plane B, which starts at 63.
  uint32_t b = 63;
  kit::stand_in(set_icf_start).args(3).answers([&b](const kit::Call& c) {
    if (c.args[1] != 0) b = c.args[2];
    return 0u;
  });
  kit::stand_in(dc_read_lct_block_start).args(7).answers([&b](const kit::Call& c) {
    EXPECT_EQ(c.args[0], kit::kVideoPath);
    EXPECT_EQ(c.args[1], kit::kLctB0);
    EXPECT_EQ(std::vector<uint32_t>(c.args.begin() + 2, c.args.begin() + 6), (std::vector<uint32_t>{0, 1, 1, 1}));
    write32(c.args[6], 0xDC000000 | b);
    return 0u;
  });
  kit::call(fade_out_plane_AB_start);
  std::vector<Icf> want;
  for (int v = 63; v >= 0; --v) {
    want.emplace_back(kit::kLctA0, 0, v);
    want.emplace_back(kit::kLctA1, 0, v);
    // At 63 the instruction read back equals the one about to be written, so plane B is skipped;
    // at 62 it is lower, and from then on each step is one below the last write.
    if (v < 63) {
      want.emplace_back(kit::kLctB0, 1, v);
      want.emplace_back(kit::kLctB1, 1, v);
    }
  }
  EXPECT_EQ(icf_calls(), want);
  EXPECT_EQ(kit::call_count(dc_read_lct_block_start), 64);
}

TEST_F(FadeTest, AFailedReadLetsPlaneBFollowFromSixtyTwo) {
  kit::stand_in(set_icf_start).args(3);
  mem_fill(cpu.a[7] - 256, 0x7F, 256);  // stale stack bytes that would hold plane B at 0x7F7F7F7F
  // Nothing is stored through the buffer argument, so the fade compares with its own initial
  // 0xDC00003F. The stale bytes would compare as a positive number, above any 0xDC instruction,
  // and plane B's writes would begin at 63.
  kit::stand_in(dc_read_lct_block_start).args(7).returns(0xFFFFFFFF);
  kit::call(fade_out_plane_AB_start);
  std::vector<uint32_t> b;
  for (const Icf& c : icf_calls())
    if (std::get<0>(c) == kit::kLctB0) b.push_back(std::get<2>(c));
  std::vector<uint32_t> want;
  // After 0 the unsigned v wraps to 0xFFFFFFFF, v + 1 becomes 0 and the loop ends, so 0 is still
  // included.
  for (uint32_t v = 62; v + 1 > 0; --v) want.push_back(v);
  EXPECT_EQ(b, want);
}

TEST_F(FadeTest, FadeOutABAgainstTheRealDriver) {
  struct Case {
    uint32_t plane_b;     // plane B's factor before the fade
    uint32_t first_write; // the first factor the fade writes to plane B
  };
  // From 30, plane B is left alone while plane A goes from 63 to 30, and its first write is 29.
  // From 0 plane A never falls below it, so no write is expected: 64 fails the v < 64 test below
  // at once and leaves the list empty.
  for (const Case& c : {Case{30, 29}, Case{63, 62}, Case{0, 64}}) {
    SCOPED_TRACE(c.plane_b);
    kit::reset();
    real_display();
    kit::call(set_icf_start, {lct_b0.get(), 1, c.plane_b});
    kit::call(set_icf_start, {lct_b1.get(), 1, c.plane_b});
    kit::spy(set_icf_start).args(3);
    kit::call(fade_out_plane_AB_start);
    std::vector<uint32_t> b;
    for (const Icf& x : icf_calls())
      if (std::get<1>(x) != 0) b.push_back(std::get<2>(x));
    std::vector<uint32_t> want;  // each step from the first write down to 0, both tables
    for (uint32_t v = c.first_write; v < 64 && v + 1 > 0; --v) want.insert(want.end(), {v, v});
    EXPECT_EQ(b, want);
    EXPECT_EQ(plane_b_icf(), 0xDC000000u);
  }
}

TEST_F(FadeTest, AFadeUpStartsAtZeroWhateverThePlaneShows) {
  real_display();
  kit::call(set_icf_start, {lct_a0.get(), 0, 63});
  kit::spy(set_icf_start).args(3);
  kit::call(fade_up_plane_A_start);
  const auto calls = icf_calls();
  ASSERT_EQ(calls.size(), 128u);
  EXPECT_EQ(std::get<2>(calls[0]), 0u);
  EXPECT_EQ(std::get<2>(calls.back()), 63u);
}

TEST_F(FadeTest, FadesMatchWithYields) {
  kit::replay([] {
    kit::stand_in(set_icf_start).args(3);
    // The answer stays at 40 whatever is written, so plane B is skipped from 63 to 40 and written
    // from 39 to 0, which takes the fade through both branches.
    kit::stand_in(dc_read_lct_block_start).args(7).answers([](const kit::Call& c) {
      write32(c.args[6], 0xDC000000 | 40);
      return 0u;
    });
    for (uint32_t e : {fade_up_plane_AB_start, fade_out_plane_AB_start, fade_up_plane_B_start,
                       fade_up_plane_A_start, fade_out_plane_A_start, fade_out_plane_B_start})
      kit::call(e);
  });
}
