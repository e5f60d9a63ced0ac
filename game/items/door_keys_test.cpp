/*
 * Checks check_for_key against a separate copy of its rule table, going through the check helper.
 * Most tests replace the experience flags with a chosen set of held keys, then compare both the
 * answer (1 opens, 0 stays shut) and the list of flags that were asked. One test leaves
 * check_experience in place and sets the flag bytes directly. Doors without a rule must open
 * without a question.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/items/items_test_util.h"
#include "game/testkit/kit.h"

namespace {
using DoorKeysTest = kit::Test;
using items_test::FlagAnswer;

// The order here is place, then code, the reverse of the routine's arguments.
struct Rule {
  uint32_t place, code, key;
};
// The game's rules: a door of this code in this place opens only with this key.
constexpr Rule kRules[] = {
    {23, 89, 129}, {14, 79, 130}, {30, 79, 131}, {0, 84, 132},  {47, 84, 133}, {17, 84, 134}, {54, 79, 135},
    {68, 79, 136}, {23, 77, 137}, {39, 79, 138}, {7, 79, 139},  {8, 79, 140},  {52, 79, 141}, {56, 84, 142},
    {70, 79, 143}, {71, 84, 144}, {74, 79, 145}, {53, 91, 146}, {53, 89, 146},
};

// The key flags 129-146, all but one.
std::vector<uint32_t> keys_but(uint32_t missing) {
  // A number outside 129 to 146 leaves nothing out, so keys_but(0) is the full set of 18 keys.
  std::vector<uint32_t> keys;
  for (uint32_t k = 129; k <= 146; ++k)
    if (k != missing) keys.push_back(k);
  return keys;
}

uint32_t check(uint32_t code, uint32_t place) { return kit::call(check_for_key_start, {code, place}); }

TEST_F(DoorKeysTest, EachRuleAsksItsOwnKeyOnce) {
  for (FlagAnswer how : {FlagAnswer::bit, FlagAnswer::eight})
    for (const Rule& r : kRules) {
      SCOPED_TRACE(testing::Message() << "code " << r.code << " in place " << r.place << ", set flag answers "
                                      << items_test::name(how));
      // Every other key held: only this rule's key decides.
      kit::reset();
      // The door must stay shut with 17 wrong keys and, further down, open with the right one
      // alone. Together these rule out a rule that asks for another door's key.
      items_test::stand_in_flags(keys_but(r.key), how);
      EXPECT_EQ(check(r.code, r.place), 0u);
      EXPECT_EQ(items_test::first_args(check_experience_start), (std::vector<uint32_t>{r.key}));

      kit::reset();
      items_test::stand_in_flags({r.key}, how);
      EXPECT_EQ(check(r.code, r.place), 1u);
      EXPECT_EQ(items_test::first_args(check_experience_start), (std::vector<uint32_t>{r.key}));
      // Opening a door only asks for the flag and never marks one.
      EXPECT_TRUE(kit::calls_to(mark_experience_start).empty());
    }
}

TEST_F(DoorKeysTest, DoorsWithoutARuleOpenWithoutAsking) {
  struct Case {
    const char* what;
    uint32_t code, place;
  } cases[] = {
      {"79 in place 23 locks nothing there", 79, 23},
      {"84 is locked in place 0, not in 14", 84, 14},
      {"89 is locked in 23 and 53 only", 89, 14},
      {"a block that is no door", 12, 14},
      {"a block that is no door, place 53", 12, 53},
      {"code 0 in place 0", 0, 0},
      {"the low byte of 79 is not 79", 0x14F, 14},
      {"the low word of place 14 is not 14", 79, 0x1000E},
      {"place -1", 84, 0xFFFFFFFF},
      {"code 91 outside place 53", 91, 52},
  };
  // Place and code are compared as whole longs, so 0x14F is not taken for 79 although its low byte
  // is 0x4F. Each case runs with no keys and with all of them, as the answer may not depend on
  // them.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (bool keys : {false, true}) {
      kit::reset();
      items_test::stand_in_flags(keys ? keys_but(0) : std::vector<uint32_t>{});
      EXPECT_EQ(check(c.code, c.place), 1u);
      EXPECT_TRUE(kit::calls().empty());
    }
  }
}

TEST_F(DoorKeysTest, OnlyTheDoorsOwnKeyCounts) {
  // Place 23 has two kinds of door with different keys; place 53 two kinds with one key.
  items_test::stand_in_flags({129});
  EXPECT_EQ(check(89, 23), 1u);
  EXPECT_EQ(check(77, 23), 0u);
  items_test::stand_in_flags({137});
  EXPECT_EQ(check(89, 23), 0u);
  EXPECT_EQ(check(77, 23), 1u);
  items_test::stand_in_flags(keys_but(146));
  EXPECT_EQ(check(91, 53), 0u);
  EXPECT_EQ(check(89, 53), 0u);
  // There is no reset between the three sets of flags, so the list holds all six questions in call
  // order.
  EXPECT_EQ(items_test::first_args(check_experience_start), (std::vector<uint32_t>{129, 137, 129, 137, 146, 146}));
}

TEST_F(DoorKeysTest, TheGamesOwnFlagsOpenTheDoors) {
  // check_experience itself, answering the flag's bit (132 is bit 4 of byte 16).
  for (uint32_t i = 0; i < 32; ++i) experiences.at(i).set(0);
  EXPECT_EQ(check(84, 0), 0u);
  // 0xEF is every bit of the byte except bit 4, so the neighbouring flags must not open the door;
  // 0x10 is that bit alone.
  experiences.at(16).set(0xEF);
  EXPECT_EQ(check(84, 0), 0u);
  experiences.at(16).set(0x10);
  EXPECT_EQ(check(84, 0), 1u);
  EXPECT_EQ(check(91, 53), 0u);
  // 146 = 18 * 8 + 2, hence bit 2 of byte 18, and this one flag opens both doors of place 53.
  experiences.at(18).set(0x04);  // 146
  EXPECT_EQ(check(91, 53), 1u);
  EXPECT_EQ(check(89, 53), 1u);
}

TEST_F(DoorKeysTest, AnswersAgreeWithYields) {
  kit::replay([] {
    // Two held keys take the replay through opened and refused doors alike; the last call reaches
    // the shared-key test and passes without a question.
    items_test::stand_in_flags({132, 146});
    for (const Rule& r : kRules) kit::call(check_for_key_start, {r.code, r.place});
    kit::call(check_for_key_start, {12, 53});
  });
}

}  // namespace
