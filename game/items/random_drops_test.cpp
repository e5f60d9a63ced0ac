#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/items_test_util.h"
#include "game/testkit/kit.h"

namespace {
using RandomDropsTest = kit::Test;

// A word is the handler's address minus kDropBase: 0x10175A gives 48, the first handler, directly
// after the 23 words of the table.
constexpr uint32_t kDropTable = 0x10172C, kDropBase = 0x10172A;
// kY is -2 as an unsigned value; adding 7 wraps round to 5, so a drop above the top edge is
// covered too.
constexpr uint32_t kX = 40, kY = 0xFFFFFFFE;  // the tool lies 7 cells right of and below these
constexpr uint32_t kToolX = 47, kToolY = 5;

// The handler word for one drop kind (1-23) in the module's table.
void route(uint32_t kind, uint16_t word) { kit::put_words(kDropTable + 2 * (kind - 1), {word}); }

void stand_in_add(uint32_t answer = 0) { kit::stand_in(add_to_playfield_tools_start).args(6).returns(answer); }
// randomize answering these values in turn, leaving random_seed alone.
void stand_in_randomize(std::vector<uint32_t> values) {
  // Call numbers start at 1, hence the subtraction. One draw more than there are values makes at()
  // throw.
  kit::stand_in(randomize_start).answers([values](const kit::Call& c) { return values.at(size_t(c.number - 1)); });
}
// The kind is passed twice, as the tool and as its tool kind; the leading 1 marks a small tool and
// 80 is its timer.
std::vector<uint32_t> small_tool(uint32_t kind) { return {1, kind, kToolX, kToolY, kind, 80}; }
std::vector<std::vector<uint32_t>> adds() {
  std::vector<std::vector<uint32_t>> out;
  for (const kit::Call& c : kit::calls_to(add_to_playfield_tools_start)) out.push_back(c.args);
  return out;
}

TEST_F(RandomDropsTest, AFixedHandlerAddsItsSmallTool) {
  const struct {
    uint16_t word;
    uint32_t kind;
  } cases[] = {{48, 2}, {56, 3}, {64, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    kit::reset();
    stand_in_add();
    route(9, c.word);
    kit::call(leave_item_start, {9, kX, kY});
    EXPECT_EQ(adds(), (std::vector<std::vector<uint32_t>>{small_tool(c.kind)}));
    // The single call is the add, so a fixed drop neither draws a random value nor marks an
    // experience.
    EXPECT_EQ(kit::calls().size(), 1u);
  }
}

TEST_F(RandomDropsTest, AKindOutsideTheTableAddsKindFourWithoutReadingIt) {
  stand_in_add();
  // Every word around the table would give kind 3.
  for (uint32_t a = kDropBase - 8; a < kDropTable + 2 * 24; a += 2) kit::put_words(a, {56});
  // The routine subtracts 1 and compares unsigned, so 0 becomes 0xFFFFFFFF and is refused. Without
  // that check, doubling the index of 0x80000001 would wrap to 0 and read the first word of the
  // table, giving kind 3 instead of 4.
  for (uint32_t kind : {0u, 24u, 25u, 0xFFFFFFFFu, 0x80000000u, 0x80000001u}) {
    SCOPED_TRACE(kind);
    kit::call(leave_item_start, {kind, kX, kY});
  }
  EXPECT_EQ(adds(), (std::vector<std::vector<uint32_t>>(6, small_tool(4))));
  route(23, 48);
  kit::call(leave_item_start, {23, kX, kY});
  EXPECT_EQ(adds().back(), small_tool(2)) << "kind 23 is the table's last";
}

TEST_F(RandomDropsTest, ACarriedToolIsGatedPlacedHereAndAdded) {
  const struct {
    uint16_t word;
    uint32_t tool, kind, gate;
  } cases[] = {{176, 54, 16, 163}, {196, 52, 14, 162}, {216, 1, 5, 164},  {236, 5, 5, 165},  {256, 7, 5, 166},
               {276, 8, 5, 167},   {296, 9, 5, 168},   {316, 10, 5, 169}, {336, 11, 5, 170}, {356, 12, 5, 171},
               {376, 13, 5, 172},  {394, 14, 5, 173},  {412, 15, 5, 174}, {430, 16, 5, 175}, {448, 18, 21, 177},
               {466, 26, 21, 178}, {484, 17, 5, 176}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    kit::reset();
    items_test::stand_in_flags({});
    stand_in_add();
    route(20, c.word);
    place_number.set(0x12345617);  // place 23 in the low byte
    // The first word holds kind 0x0B in its high byte and place 9 in its low byte. Only the
    // dropped tool's place may change, to 0x17 = 23; its kind and x have to survive.
    for (uint32_t t = 0; t < 55; ++t) kit::put_words(perm_tool_table.address(t), {0x0B09, 0x0102, 0x0304});
    kit::call(leave_item_start, {20, kX, kY});
    ASSERT_EQ(kit::calls().size(), 2u);
    EXPECT_EQ(kit::calls()[0].entry, mark_experience_start) << "the gate before the add";
    EXPECT_EQ(kit::calls()[0].args[0], c.gate);
    EXPECT_EQ(kit::calls()[1].args, (std::vector<uint32_t>{0, c.tool, kToolX, kToolY, c.kind, 0}));
    for (uint32_t t = 0; t < 55; ++t) {
      const Record r = perm_tool_table.at(t);
      EXPECT_EQ(r.get(perm_tool_entry::place), t == c.tool ? 23u : 9u) << "tool " << t;
      EXPECT_EQ(r.get(perm_tool_entry::kind), 0x0Bu);
      EXPECT_EQ(r.get(perm_tool_entry::x), 0x102);
    }
  }
}

TEST_F(RandomDropsTest, ACarriedToolWithNoRoomStillLeavesItsGateAndPlace) {
  items_test::stand_in_flags({});
  // The add answers -1 here. The flag and the place are written before that call and its answer is
  // not read, so both stay.
  stand_in_add(0xFFFFFFFF);
  route(3, 484);
  place_number.set(23);
  kit::call(leave_item_start, {3, kX, kY});
  EXPECT_TRUE(items_test::flag_set(176));
  EXPECT_EQ(perm_tool_table.at(17).get(perm_tool_entry::place), 23u);
  EXPECT_EQ(kit::call_count(add_to_playfield_tools_start), 1);
}

// Words 72 and 100 take one draw: odd gives kind 2 or 3, even gives 3 or 4. Word 128 gives kind 4
// when the draw modulo 5 is 1, as with 16. Otherwise, as with 15 or 14, a second draw decides: 9
// is odd and gives 2, while 2 is even and gives 3.
TEST_F(RandomDropsTest, TheChancesTakeTheValueRandomizeAnswers) {
  // Each seed would give the other kind, taken as it stands or shifted as randomize shifts it.
  const struct {
    const char* what;
    uint16_t word;
    std::vector<uint32_t> values;  // what randomize answers, call by call
    uint32_t seed;
    uint32_t kind;
  } cases[] = {
      {"72, odd", 72, {5}, 8, 2},
      {"72, even", 72, {16382}, 7, 3},
      {"100, odd", 100, {16383}, 8, 3},
      {"100, even", 100, {0}, 7, 4},
      {"128, one in five", 128, {16}, 0, 4},
      {"128, then odd", 128, {15, 9}, 6, 2},
      {"128, then even", 128, {14, 2}, 6, 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    stand_in_add();
    stand_in_randomize(c.values);
    route(4, c.word);
    random_seed.set(c.seed);
    kit::call(leave_item_start, {4, kX, kY});
    EXPECT_EQ(kit::call_count(randomize_start), int(c.values.size()));
    EXPECT_EQ(adds(), (std::vector<std::vector<uint32_t>>{small_tool(c.kind)}));
  }
}

TEST_F(RandomDropsTest, AnUnknownWordGoesOnAtItsComputedAddress) {
  stand_in_add();
  const uint32_t target = load_font_start;
  // The jump sign-extends the word, so the target has to lie within a signed 16-bit distance of
  // kDropBase.
  route(7, uint16_t(target - kDropBase));
  kit::stand_in(target).never_returns();
  const kit::Outcome end = kit::run(leave_item_start, {7, kX, kY});
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, target);
  EXPECT_EQ(kit::call_count(add_to_playfield_tools_start), 0);
}

TEST_F(RandomDropsTest, DropsMatchWithYields) {
  kit::replay([] {
    items_test::stand_in_flags({});
    stand_in_add();
    stand_in_randomize({15, 9, 3, 6});
    route(1, 128);
    route(2, 100);
    route(3, 216);
    route(4, 56);
    place_number.set(11);
    // Kind 1 draws 15 and 9 and leaves small tool 2, kind 2 draws 3 and leaves 3. Kind 3 carries
    // permanent tool 1 to place 11, kind 4 is a fixed 3, and 30 falls outside the table and leaves
    // 4.
    for (uint32_t kind : {1u, 2u, 3u, 4u, 30u}) kit::call(leave_item_start, {kind, kX, kY});
  });
}

}  // namespace
