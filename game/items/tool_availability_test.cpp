/*
 * Checks the answer for a tool id together with the flags asked on the way to it, so that a row
 * which asks too much, or in the wrong order, fails even when its answer is right. One table
 * covers the kinds of rows and ids without a row, a second goes through the door keys, and a last
 * test runs a mix of ids under replay.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/items/items_test_util.h"
#include "game/testkit/kit.h"

namespace {
using ToolAvailabilityTest = kit::Test;

// Items are numbered 0 to 26 and this word follows them, which is why the loops over the
// quantities run to 28.
constexpr uint32_t kShield = 27;

// An answer of 1 keeps the tool off the playfield. An empty asked list means that no flag may be
// looked up at all, as when a held item has already decided.
struct Case {
  const char* what;
  uint32_t id;
  std::set<uint32_t> flags;     // experiences set
  std::vector<uint32_t> items;  // items held (each at a value other than 1)
  uint32_t answer;
  std::vector<uint32_t> asked;  // check_experience's arguments, in order
};

// The last two rows guard the comparison of the whole long. 0xFFFFFF36 ends in 0x36 = 54 and item
// 10 is held, so a comparison of the low byte would answer 1; likewise 0x100 would be taken for
// key 0, whose flag 129 is set.
const Case kCases[] = {
    {"key 0 not taken", 0, {}, {}, 0, {129}},
    {"key 0 taken", 0, {129}, {}, 1, {129}},
    {"key 1 never dropped", 1, {}, {}, 1, {130, 164}},
    {"key 1 dropped", 1, {164}, {}, 0, {130, 164}},
    {"key 1 taken: the gate is not asked", 1, {130}, {}, 1, {130}},
    {"key 6 has no gate", 6, {}, {}, 0, {135}},
    {"key 17 dropped", 17, {176}, {}, 0, {146, 176}},
    {"key 17 taken", 17, {146, 176}, {}, 1, {146}},
    {"tool 18 due, even once taken", 18, {177, 147}, {}, 0, {177}},
    {"tool 18 not due", 18, {147}, {}, 1, {177}},
    {"tool 26 not due", 26, {}, {}, 1, {178}},
    {"tool 26 due", 26, {178}, {}, 0, {178}},
    {"52 with item 17", 52, {}, {17}, 1, {}},
    {"52 with item 24", 52, {}, {24}, 1, {}},
    {"52 due", 52, {162}, {}, 0, {162}},
    {"52 not due", 52, {}, {}, 1, {162}},
    {"53 with item 0", 53, {}, {0}, 1, {}},
    {"53 with item 1", 53, {}, {1}, 1, {}},
    {"53 with item 2", 53, {}, {2}, 1, {}},
    {"53 with none", 53, {}, {3, 4}, 0, {}},
    {"48 with the shield", 48, {}, {kShield}, 1, {}},
    {"48 without", 48, {}, {26}, 0, {}},
    {"49 with item 19", 49, {}, {19}, 1, {}},
    {"49 with item 4", 49, {}, {4}, 1, {}},
    {"49 with none", 49, {}, {15, 20}, 0, {}},
    {"50 with item 3", 50, {}, {3}, 1, {}},
    {"50 with item 14", 50, {}, {14}, 1, {}},
    {"51 with item 15", 51, {}, {15}, 1, {}},
    {"51 with item 9", 51, {}, {9}, 1, {}},
    {"51 with none", 51, {}, {14}, 0, {}},
    {"47 with item 24", 47, {}, {24}, 1, {}},
    {"47 with item 25", 47, {}, {25}, 1, {}},
    {"47 with none", 47, {}, {}, 0, {}},
    {"54 with item 10", 54, {}, {10}, 1, {}},
    {"54 due", 54, {163}, {}, 0, {163}},
    {"54 not due", 54, {}, {}, 1, {163}},
    {"19 has no row", 19, {148, 177}, {0, 10, 17, 24, 25, kShield}, 0, {}},
    {"30 has no row", 30, {159, 160}, {0, 10, 17, 24, 25, kShield}, 0, {}},
    {"an id whose low byte is 0", 0x100, {129}, {}, 0, {}},
    {"an id whose low byte is 54", 0xFFFFFF36, {}, {10}, 0, {}},
};

TEST_F(ToolAvailabilityTest, EachIdFollowsItsRowAndAsksOnlyWhatItNeeds) {
  // The real flag answers its bit; an answer of 1 or of 8 for every set flag must do the same.
  for (items_test::FlagAnswer how : {items_test::FlagAnswer::bit, items_test::FlagAnswer::one,
                                     items_test::FlagAnswer::eight})
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::string(c.what) + ", flags answering " + items_test::name(how));
      kit::reset();
      items_test::stand_in_flags(c.flags, how);
      for (uint32_t i = 0; i < 28; ++i) item_quantities.at(i).set(0);
      // 0x8002 is negative as a signed word and is not 1, so a row passes only if it counts any
      // non-zero quantity as held.
      for (uint32_t i : c.items) item_quantities.at(i).set(0x8002);
      EXPECT_EQ(kit::call(check_if_have_tool_start, {c.id}), c.answer);
      EXPECT_EQ(items_test::first_args(check_experience_start), c.asked);
      EXPECT_EQ(kit::call_count(mark_experience_start), 0);
    }
}

TEST_F(ToolAvailabilityTest, EveryKeyRowAsksItsOwnKeyThenItsOwnGate) {
  // The door keys 0-17: key experience 129 + id; the dropped keys' gates, 0 for none.
  struct Key {
    uint32_t id, key, gate;
  };
  // Gates run without a gap from 164 to 176 over the keys that have one, so they do not follow
  // from the id: key 1 has 164, key 5 has 165 and key 7 has 166.
  const Key keys[] = {{0, 129, 0},    {1, 130, 164},  {2, 131, 0},    {3, 132, 0},    {4, 133, 0},    {5, 134, 165},
                      {6, 135, 0},    {7, 136, 166},  {8, 137, 167},  {9, 138, 168},  {10, 139, 169}, {11, 140, 170},
                      {12, 141, 171}, {13, 142, 172}, {14, 143, 173}, {15, 144, 174}, {16, 145, 175}, {17, 146, 176}};
  for (const Key& k : keys) {
    struct Row {
      const char* what;
      std::set<uint32_t> flags;
      uint32_t answer;
      std::vector<uint32_t> asked;
    };
    // The gate is set as well, so the answer 1 can come only from the key's own flag; had the gate
    // decided, it would be 0.
    std::vector<Row> rows = {{"taken", {k.key, k.gate}, 1, {k.key}}};
    if (k.gate == 0) {
      rows.push_back({"not taken", {}, 0, {k.key}});
    } else {
      rows.push_back({"dropped, not taken", {k.gate}, 0, {k.key, k.gate}});
      rows.push_back({"not dropped", {}, 1, {k.key, k.gate}});
    }
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << "key " << k.id << " " << r.what);
      kit::reset();
      items_test::stand_in_flags(r.flags);
      for (uint32_t i = 0; i < 28; ++i) item_quantities.at(i).set(0x8002);  // items never decide a key
      EXPECT_EQ(kit::call(check_if_have_tool_start, {k.id}), r.answer);
      EXPECT_EQ(items_test::first_args(check_experience_start), r.asked);
    }
  }
}

TEST_F(ToolAvailabilityTest, AnswersTheSameWithYields) {
  kit::replay([] {
    items_test::stand_in_flags({130, 177, 163});
    item_quantities.at(24).set(1);
    // The ids take different ways through the routine: 1 stops at its key flag, 5 asks both flags
    // and stops at its clear gate, 18 finds its gate set and walks on to 0, 52 and 47 stop at item
    // 24, and 19 matches no row.
    for (uint32_t id : {0u, 1u, 5u, 18u, 26u, 52u, 53u, 47u, 54u, 19u}) kit::call(check_if_have_tool_start, {id});
  });
}

}  // namespace
