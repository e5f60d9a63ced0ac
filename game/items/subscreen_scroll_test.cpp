/*
 * Drives both scroll routines and checks what they put on the display at each step. The spies are
 * arranged first, then a routine is called; afterwards the recorded instruction words are turned
 * back into buffer lines and compared with the picture expected for that step's boundary. The
 * alternation of the two line tables, the order of the calls, the sound levels and the fields
 * taken come from the same recording.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {
using SubscreenScrollTest = kit::Test;

// 240 lines of 416 bytes, the size of one plane-A buffer.
constexpr uint32_t kBufferBytes = 99840;

uint32_t subscreen() { return plane_a_memory.get() + 32; }
uint32_t playfield() { return plane_a_memory.get() + 32 + kBufferBytes; }

// A display line's source: 'S' a subscreen line, 'P' a playfield line.
struct Source {
  char buffer;
  int line;
  bool operator==(const Source&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Source& s) { return os << s.buffer << s.line; }

// What the display lines of a written block show, read back from the instruction words.
std::vector<Source> sources(const kit::DisplayBlock& b) {
  // The subtractions are unsigned, so an address below a buffer wraps to a huge value and one
  // comparison checks both ends. An opcode other than 0x40, or an address that is not the start of
  // a line, gives '?', which no expected picture holds.
  std::vector<Source> out;
  for (uint32_t w : b.words) {
    const uint32_t address = w & 0xFFFFFF;
    if (w >> 24 != 0x40) out.push_back({'?', int(w >> 24)});
    else if (address - subscreen() < kBufferBytes && (address - subscreen()) % 416 == 0)
      out.push_back({'S', int((address - subscreen()) / 416)});
    else if (address - playfield() < kBufferBytes && (address - playfield()) % 416 == 0)
      out.push_back({'P', int((address - playfield()) / 416)});
    else out.push_back({'?', int(address)});
  }
  return out;
}
// The display with the subscreen's bottom k lines at the top and the playfield below them.
std::vector<Source> boundary(int k) {
  std::vector<Source> out;
  for (int n = 0; n < 240; ++n) out.push_back(n < k ? Source{'S', 240 - k + n} : Source{'P', n});
  return out;
}

// clear_wide_buffer is spied on and not stood in for, because the scroll-off test looks at the
// memory it clears.
void arrange() {
  kit::record_display_calls();
  kit::spy(attenuation_start).args(1);
  kit::stand_in(sc_attenuate_start).args(2);
  kit::spy(wait_for_line_event_start);
  kit::spy(clear_wide_buffer_start).args(1);
}

std::vector<uint32_t> levels() {
  std::vector<uint32_t> out;
  for (const kit::Call& c : kit::calls_to(attenuation_start)) out.push_back(c.args[0]);
  return out;
}
// The order of the steps' calls, by name.
std::vector<std::string> order() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls())
    if (c.entry != sc_attenuate_start) out.push_back(c.name);
  return out;
}
std::vector<std::string> steps(int count, bool sound) {
  std::vector<std::string> out;
  for (int i = 0; i < count; ++i) {
    if (sound) out.push_back("attenuation");
    for (const char* n : {"dc_write_lct_block", "dc_lct_to_lct", "wait_for_line_event"}) out.push_back(n);
  }
  return out;
}

// Each step writes the whole column of the table the selector picks, then chains it in.
void expect_tables(uint32_t selector) {
  const auto& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 30u);
  ASSERT_EQ(d.joins.size(), 30u);
  for (size_t i = 0; i < 30; ++i) {
    SCOPED_TRACE(testing::Message() << "step " << i);
    // Selector 1 means the other table is on display, so A0 is the one to write. The local copy
    // flips along with the routine's, so the tables must alternate.
    const uint32_t lct = selector == 1 ? kit::kLctA0 : kit::kLctA1;
    EXPECT_EQ(d.blocks[i].table, lct);
    EXPECT_EQ(d.blocks[i].first, 0);
    EXPECT_EQ(d.blocks[i].column, 0);
    EXPECT_EQ(d.blocks[i].rows, 240);
    EXPECT_EQ(d.blocks[i].columns, 1);
    EXPECT_EQ(d.joins[i].lct, kit::kLctA4);
    EXPECT_EQ(d.joins[i].line, 2);
    EXPECT_EQ(d.joins[i].target, lct);
    EXPECT_EQ(d.joins[i].target_line, 0);
    selector = 1 - selector;
  }
  for (const kit::Call& c : kit::calls_to(dc_write_lct_block_start)) {
    EXPECT_EQ(c.args[0], kit::kVideoPath);
    EXPECT_EQ(c.args[6], line_starts_a.get());
  }
  // An even number of flips brings the selector back to the value the scroll began with.
  EXPECT_EQ(plane_a_selector.get(), selector) << "thirty flips";
}
}  // namespace

TEST_F(SubscreenScrollTest, TheScrollOnSlidesTheSubscreenDownInThirtyFields) {
  struct Case {
    const char* what;
    uint32_t help, selector;
    std::vector<uint32_t> levels;
  };
  std::vector<uint32_t> sinking;
  for (uint32_t k = 0; k < 240; k += 8) sinking.push_back(k / 2);
  sinking.push_back(127);
  const Case cases[] = {
      {"in play", 0, 0, sinking},
      {"the other table first", 0, 1, sinking},
      {"during the help", 1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    arrange();
    help_active.set(c.help);
    plane_a_selector.set(c.selector);
    const int64_t fields = kit::fields();
    kit::call(scroll_on_subscreen_start, {subscreen(), playfield()});
    EXPECT_EQ(kit::fields() - fields, 30);
    EXPECT_EQ(levels(), c.levels);
    std::vector<std::string> expect = steps(30, c.help == 0);
    if (c.help == 0) expect.push_back("attenuation");
    EXPECT_EQ(order(), expect);
    expect_tables(c.selector);
    const auto& blocks = kit::display_calls().blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "boundary " << 8 * i);
      // The boundary is raised after the table goes out, so step 0 still shows the playfield alone
      // and step 29 has boundary 232.
      EXPECT_EQ(sources(blocks[i]), boundary(int(8 * i)));
    }
  }
}

TEST_F(SubscreenScrollTest, TheScrollOffSlidesItBackAndClearsIt) {
  struct Case {
    const char* what;
    uint32_t help;
    std::vector<uint32_t> levels;
  };
  std::vector<uint32_t> rising;
  // Runs from 120 at boundary 240 down to 4 at boundary 8; k is unsigned, but the loop stops on
  // reaching 0, before it could wrap. The closing 0 comes from the call after the last step, made
  // during the help too.
  for (uint32_t k = 240; k > 0; k -= 8) rising.push_back(k / 2);
  rising.push_back(0);
  const Case cases[] = {
      {"in play", 0, rising},
      {"during the help", 1, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    arrange();
    help_active.set(c.help);
    // No byte of the pattern is zero, so a zero found later was written by the routine. The fill
    // runs on through the playfield, which has to keep it.
    for (uint32_t i = 0; i < 2 * kBufferBytes; i += 4) write32(subscreen() + i, 0x1234ABCD);
    const int64_t fields = kit::fields();
    kit::call(scroll_off_subscreen_start, {subscreen(), playfield()});
    EXPECT_EQ(kit::fields() - fields, 30);
    EXPECT_EQ(levels(), c.levels);
    std::vector<std::string> expect = steps(30, c.help == 0);
    expect.push_back("clear_wide_buffer");
    expect.push_back("attenuation");
    EXPECT_EQ(order(), expect);
    // Nothing here sets the selector, so this counts on it being 0 after the reset.
    expect_tables(0);
    const auto& blocks = kit::display_calls().blocks;
    for (size_t i = 0; i < blocks.size(); ++i) {
      SCOPED_TRACE(testing::Message() << "boundary " << 240 - 8 * i);
      EXPECT_EQ(sources(blocks[i]), boundary(int(240 - 8 * i)));
    }
    EXPECT_EQ(kit::calls_to(clear_wide_buffer_start).at(0).args[0], subscreen());
    int left = 0;
    for (uint32_t i = 0; i < kBufferBytes; ++i) left += read8(subscreen() + i) != 0;
    EXPECT_EQ(left, 0) << "subscreen bytes not cleared";
    for (uint32_t i = 0; i < kBufferBytes; i += 4) left += read32(playfield() + i) != 0x1234ABCD;
    EXPECT_EQ(left, 0) << "playfield bytes changed";
  }
}

TEST_F(SubscreenScrollTest, AnAddressGivesItsLow24BitsAndTheLineOffsetsComeAfterTheOpcode) {
  arrange();
  // Addresses with top bytes set, and one so near the top of the space that its lines'
  // offsets carry into the instruction's top byte.
  const uint32_t sub = 0xA5FF0000, play = 0x5A000420;
  kit::call(scroll_on_subscreen_start, {sub, play});
  const auto& blocks = kit::display_calls().blocks;
  ASSERT_EQ(blocks.size(), 30u);
  for (uint32_t n = 0; n < 240; ++n) EXPECT_EQ(blocks[0].words[n], 0x40000420u + 416 * n) << "line " << n;
  const kit::DisplayBlock& last = blocks[29];  // boundary 232
  for (uint32_t n = 0; n < 232; ++n) EXPECT_EQ(last.words[n], 0x40FF0000u + 416 * 8 + 416 * n) << "line " << n;
  EXPECT_EQ(last.words[231], 0x41008460u);
  for (uint32_t n = 232; n < 240; ++n) EXPECT_EQ(last.words[n], 0x40000420u + 416 * n) << "line " << n;
}

TEST_F(SubscreenScrollTest, BothScrollsMatchWhenTheyYield) {
  for (uint32_t help : {0u, 1u}) {
    SCOPED_TRACE(help);
    // The setup stands inside the callback, so a run begins with its own spies and help flag. The
    // scroll off starts from the selector and line starts the scroll on left.
    kit::replay([help] {
      arrange();
      help_active.set(help);
      kit::call(scroll_on_subscreen_start, {subscreen(), playfield()});
      kit::call(scroll_off_subscreen_start, {subscreen(), playfield()});
    });
  }
}
