/*
 * Checks open_up_area, which opens the map area belonging to a tool and can show its hotspot, and
 * pick_up_perm_tool, which jumps to a handler chosen by the id's word in a table. The tests write
 * that word through route, so each one picks its handler whatever the table held before.
 * stand_in_callees has to run before the routine under test, and again after each kit::reset. The
 * recorded calls, the returned value and the game's state are then compared, and globals_copy
 * serves where nothing may change.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/items/items_test_util.h"
#include "game/testkit/kit.h"

namespace {
using PermToolsTest = kit::Test;

// A table word is a displacement from kToolBase, two bytes before the table. The 55 words for ids
// 0 to 54 end at 0x10115E + 110 = 0x1011CC, the very address that word 112 leads to.
constexpr uint32_t kToolTable = 0x10115E, kToolBase = 0x10115C;
constexpr uint32_t kShield = 27;

// The handler word for one id in the module's table.
void route(uint32_t id, uint16_t word) { kit::put_words(kToolTable + 2 * id, {word}); }

// Hotspot a's rectangle, with high bits set so a sign extension would show.
void put_hotspot(uint32_t a) {
  // Area 14 gets 0x8E01 to 0x8E04. Values that differ by area and by field expose a wrong record
  // or swapped arguments.
  const uint16_t base = uint16_t(0x8000 + 0x100 * a);
  kit::put_words(world_hotspots.address(a) + 8, {uint16_t(base + 1), uint16_t(base + 2), uint16_t(base + 3),
                                                 uint16_t(base + 4)});
}
std::vector<uint32_t> hotspot_args(uint32_t a) {
  // Must follow the same formula as put_hotspot, but in 32 bits, because the routine passes the
  // words on zero-extended.
  const uint32_t base = 0x8000 + 0x100 * a;
  return {base + 1, base + 2, base + 3, base + 4};
}
void close_all_areas() {
  for (uint32_t a = 0; a < 15; ++a) area_states.at(a).set(0);
}
std::vector<std::string> call_names() {
  std::vector<std::string> out;
  // A call without arguments keeps the trailing space, so restore_life is expected as
  // "restore_life ".
  for (const kit::Call& c : kit::calls()) out.push_back(c.name + " " + (c.args.empty() ? "" : std::to_string(c.args[0])));
  return out;
}
// The game's globals (below A5), to show that nothing was written.
std::vector<uint8_t> globals_copy() {
  std::vector<uint8_t> out;
  for (uint32_t a = cpu.a[5] - 0x4000; a != cpu.a[5]; ++a) out.push_back(uint8_t(read8(a)));
  return out;
}
size_t count_of(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

void stand_in_callees() {
  items_test::stand_in_flags({});
  kit::stand_in(tell_what_got_start).args(1);
  kit::stand_in(restore_life_start);
  kit::spy(set_new_map_start).args(4);
}

// ---- open_up_area ---------------------------------------------------------------------------

TEST_F(PermToolsTest, EachAreaToolOpensItsAreaAndShowsItsHotspot) {
  // Indexed by tool - 18: tool 18 opens area 1, tool 19 area 14, tool 29 area 7.
  const uint32_t area_of_tool[] = {1, 14, 13, 4, 3, 2, 9, 10, 5, 8, 6, 7};
  for (uint32_t t = 18; t <= 29; ++t)
    for (uint32_t show : {1u, 0u, 0x100u}) {
      SCOPED_TRACE("tool " + std::to_string(t) + ", show " + std::to_string(show));
      kit::reset();
      stand_in_callees();
      close_all_areas();
      for (uint32_t a = 0; a < 15; ++a) put_hotspot(a);
      kit::call(open_up_area_start, {t, show});
      const uint32_t a = area_of_tool[t - 18];
      for (uint32_t b = 0; b < 15; ++b) EXPECT_EQ(area_states.at(b).get(), b == a ? 1u : 0u) << "area " << b;
      const std::vector<kit::Call> maps = kit::calls_to(set_new_map_start);
      ASSERT_EQ(maps.size(), show ? 1u : 0u);
      if (show) {
        EXPECT_EQ(maps[0].args, hotspot_args(a));
      }
    }
}

TEST_F(PermToolsTest, AnOpenAreaIsNotShownAgain) {
  stand_in_callees();
  put_hotspot(14);
  close_all_areas();
  area_states.at(14).set(1);
  // Tool 19 belongs to area 14. Since that area already holds 1, the map stays away even though
  // show is 1.
  kit::call(open_up_area_start, {19, 1});
  EXPECT_TRUE(kit::calls().empty());
  EXPECT_EQ(area_states.at(14).get(), 1u);
  // Any other value than 1 counts as closed, and becomes 1.
  area_states.at(14).set(2);
  kit::call(open_up_area_start, {19, 1});
  EXPECT_EQ(kit::call_count(set_new_map_start), 1);
  EXPECT_EQ(area_states.at(14).get(), 1u);
}

TEST_F(PermToolsTest, AToolThatOpensNoAreaChangesNothingAndSaysSo) {
  stand_in_callees();
  for (uint32_t a = 0; a < 15; ++a) put_hotspot(a);
  close_all_areas();
  // Taken after the setup, so that only writes by the routine itself can make the copies differ.
  const std::vector<uint8_t> before = globals_copy();
  // 17 and 30 lie just outside the valid range 18-29. 0x80000012 is 18 with the top bit set, so it
  // is refused only if the whole 32-bit value is compared.
  const uint32_t tools[] = {17, 30, 0, 255, 0xFFFFFFFF, 0x80000012};
  for (uint32_t t : tools) {
    SCOPED_TRACE(t);
    kit::call(open_up_area_start, {t, 1});
  }
  EXPECT_TRUE(kit::calls().empty());
  EXPECT_TRUE(globals_copy() == before);
  const std::string log = kit::log_text();
  // One message per refused tool, six in all; the id is printed signed, which turns 0xFFFFFFFF
  // into -1.
  EXPECT_EQ(count_of(log, "opens no area"), std::size(tools));
  EXPECT_NE(log.find("open_up_area: tool 17 opens no area"), std::string::npos);
  EXPECT_NE(log.find("open_up_area: tool -1 opens no area"), std::string::npos);
}

// ---- pick_up_perm_tool ----------------------------------------------------------------------

TEST_F(PermToolsTest, AKeyMarksItsExperience) {
  stand_in_callees();
  // The flag is 129 + id: 134 for id 5 here, and 148 for id 19 in the area tool test.
  route(5, 112);
  EXPECT_EQ(kit::call(pick_up_perm_tool_start, {5}), 1u);
  EXPECT_EQ(call_names(), (std::vector<std::string>{"mark_experience 134"}));
  EXPECT_TRUE(items_test::flag_set(134));
  // Only the low byte is the id; taking it again marks the same flag.
  EXPECT_EQ(kit::call(pick_up_perm_tool_start, {0x7705}), 1u);
  EXPECT_EQ(items_test::first_args(mark_experience_start), (std::vector<uint32_t>{134, 134}));
  EXPECT_EQ(playfield_stop_flag.get(), 0u);
}

TEST_F(PermToolsTest, AnAreaToolOpensTheAreaShowsItAndLeavesThePlayfield) {
  stand_in_callees();
  close_all_areas();
  put_hotspot(14);
  route(19, 134);
  playfield_stop_flag.set(0);
  EXPECT_EQ(kit::call(pick_up_perm_tool_start, {19}), 0u);
  // The order matters: the map is shown before the experience is marked. 0x8E01 is the first word
  // of area 14's hotspot.
  EXPECT_EQ(call_names(), (std::vector<std::string>{"set_new_map " + std::to_string(0x8E01), "mark_experience 148"}));
  EXPECT_EQ(kit::calls_to(set_new_map_start)[0].args, hotspot_args(14));
  EXPECT_EQ(area_states.at(14).get(), 1u);
  EXPECT_EQ(playfield_stop_flag.get(), 1u);
}

TEST_F(PermToolsTest, TheLeaveHandlerAnswersD0AsLoaded) {
  stand_in_callees();
  route(0x23, 180);
  playfield_stop_flag.set(0);
  // The handler sets no answer of its own, and loading the id replaces just the low byte of D0.
  // From 0xABCDEF00 and argument 0x5523 comes 0xABCDEF23.
  cpu.d[0] = 0xABCDEF00;
  EXPECT_EQ(kit::call(pick_up_perm_tool_start, {0x5523}), 0xABCDEF23u);
  EXPECT_EQ(playfield_stop_flag.get(), 1u);
  EXPECT_TRUE(kit::calls().empty());
}

TEST_F(PermToolsTest, TheLifeItemRefillsLifeOnlyWhileTheHeroLives) {
  for (uint32_t killed : {0u, 1u}) {
    SCOPED_TRACE(killed);
    kit::reset();
    stand_in_callees();
    route(47, 192);
    hero_killed.set(killed);
    // Starting from 7 shows that the quantity is set to 1 and not counted up.
    item_quantities.at(25).set(7);
    EXPECT_EQ(kit::call(pick_up_perm_tool_start, {47}), 1u);
    EXPECT_EQ(item_quantities.at(25).get(), 1u);
    std::vector<std::string> want = {"restore_life ", "tell_what_got 25"};
    // A killed hero loses only the refill; the item and its sign still come.
    if (killed) want.erase(want.begin());
    EXPECT_EQ(call_names(), want);
  }
}

TEST_F(PermToolsTest, EachItemHandlerSetsItsItemToOneAndShowsTheGotSign) {
  const struct {
    uint16_t word;
    uint32_t item;
  } cases[] = {{220, kShield}, {238, 19}, {256, 14}, {274, 15}, {292, 17}, {310, 0}, {328, 10}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.word);
    kit::reset();
    stand_in_callees();
    route(50, c.word);
    // The filler is never 1 and has a nonzero high byte, so adding one, writing only the low byte
    // or touching a neighbouring item would all show.
    for (uint32_t i = 0; i < 28; ++i) item_quantities.at(i).set(0x300 + i);
    EXPECT_EQ(kit::call(pick_up_perm_tool_start, {50}), 1u);
    for (uint32_t i = 0; i < 28; ++i) EXPECT_EQ(item_quantities.at(i).get(), i == c.item ? 1u : 0x300 + i) << i;
    EXPECT_EQ(call_names(), (std::vector<std::string>{"tell_what_got " + std::to_string(c.item)}));
  }
}

TEST_F(PermToolsTest, IdsPastTheTableAndTheEmptyHandlerAnswerOneAndDoNothing) {
  stand_in_callees();
  route(55, 112);  // a word past the table, that a read would follow
  route(255, 134);
  route(40, 344);
  const std::vector<uint8_t> before = globals_copy();
  // 55 is the first id past the table, and 0x1237 comes down to it as well, since its low byte is
  // 0x37. Id 40 is inside the table but routed to the handler that does nothing.
  for (uint32_t id : {55u, 255u, 0x1237u, 40u}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(kit::call(pick_up_perm_tool_start, {id}), 1u);
  }
  EXPECT_TRUE(kit::calls().empty());
  EXPECT_TRUE(globals_copy() == before);
}

TEST_F(PermToolsTest, AnUnknownWordGoesOnAtItsComputedAddress) {
  stand_in_callees();
  // Into open_up_area's code, which is no handler of this table.
  const uint32_t target = open_up_area_start;
  route(9, uint16_t(target - kToolBase));
  // Control does not come back from the target, so the test uses kit::run and reads from its
  // outcome where execution ended.
  kit::stand_in(target).never_returns();
  const kit::Outcome end = kit::run(pick_up_perm_tool_start, {9});
  EXPECT_TRUE(end.ended);
  EXPECT_EQ(end.ended_in, target);
}

TEST_F(PermToolsTest, PickUpsMatchWithYields) {
  kit::replay([] {
    stand_in_callees();
    close_all_areas();
    for (uint32_t a = 0; a < 15; ++a) put_hotspot(a);
    route(3, 112);
    route(24, 134);
    route(47, 192);
    route(48, 220);
    // One id for each kind of handler: 3 a key, 24 an area tool (area 9), 47 the life item, 48 the
    // shield. The direct call with tool 28 then opens area 6. All the setup is inside the lambda,
    // so the scenario relies on nothing outside it.
    for (uint32_t id : {3u, 24u, 47u, 48u}) kit::call(pick_up_perm_tool_start, {id});
    kit::call(open_up_area_start, {28, 1});
  });
}

}  // namespace
