// Tools touched by the sword: the reach in the hero's picture, which tool is touched, and what
// each kind of tool gives, on the playfield and in the shop.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using ToolPickupTest = kit::Test;

// Each base lies 2 bytes below its table, so the words placed by these tests are offsets from the
// base and not from the table.
constexpr uint32_t kLyingTable = 0x11B578, kLyingBase = 0x11B576;
constexpr uint32_t kShopTable = 0x11B506, kShopBase = 0x11B504;
constexpr uint32_t kShop = 18;
constexpr uint32_t kPicture = 3;  // the hero's current picture

// Clears erase_state as well, so that a 1 found there later comes from the routine.
Record put_tool(uint32_t n, int32_t x, int32_t y, uint32_t kind, uint32_t id) {
  Record t = playfield_tools.at(n);
  t.set(tool_slot::x, uint32_t(x));
  t.set(tool_slot::y, uint32_t(y));
  t.set(tool_slot::kind, kind);
  t.set(tool_slot::id, id);
  t.set(tool_slot::erase_state, 0);
  return t;
}
void clear_tools() {
  // The id 255 makes a slot free, and that is what the collision loop checks first.
  for (uint32_t n = 0; n < 20; ++n) put_tool(n, 0, 0, 0, 255);
}
// Kinds 6, 7 and 8 lead to 0x11B50C, 0x11B526 and 0x11B540: bombs, ropes and oil, in that order.
void shop_table() { kit::put_words(kShopTable, {8, 34, 60}); }

// ---- sprite_hits_tool --------------------------------------------------------------------------

struct Outcome {
  bool removed;
  uint32_t anim;  // current_anim after, starting at -1
};
// Runs one touch and reports what came of it. Starting current_anim at -1 tells a refusal, which
// sets 3, from no change. Removal is read from the id, so the slot must hold a tool with an id
// other than 255 beforehand.
Outcome touch(uint32_t slot, uint32_t sprite = 0) {
  current_anim.set(uint32_t(-1));
  kit::call(sprite_hits_tool_start, {slot, sprite});
  Record t = playfield_tools.at(slot & 0xFF);
  if (t.get(tool_slot::id) == 255) {
    EXPECT_EQ(t.get(tool_slot::erase_state), 1u);
  }
  return {t.get(tool_slot::id) == 255, uint32_t(current_anim.get())};
}

TEST_F(ToolPickupTest, ALyingItemGivesWhatItsSwitchWordSays) {
  struct Case {
    uint16_t word;
    std::vector<uint32_t> more;  // more_items' arguments, none when empty
    uint32_t damage_before, damage_after;
    uint32_t item12, item11_after;
  };
  // Each word selects one branch: 24, 46 and 68 give 1, 5 and 10 rubies, 90 gives oil, 112 heals a
  // heart, 130 heals fully and 148 gives nothing. Damage 1 with word 112 checks that healing stops
  // at 0.
  const Case cases[] = {
      {24, {21, 1, 999}, 3, 3, 0, 0},  {46, {21, 5, 999}, 3, 3, 0, 0}, {68, {21, 10, 999}, 3, 3, 0, 0},
      {90, {22, 1, 99}, 3, 3, 0, 0},   {112, {}, 5, 3, 0, 0},         {112, {}, 1, 0, 0, 0},
      {130, {}, 5, 0, 1, 1},           {130, {}, 5, 0, 0, 0},         {148, {}, 4, 4, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "word " << c.word << " damage " << c.damage_before);
    kit::reset();
    kit::stand_in(more_items_start).args(3);
    place_number.set(4);
    // Only the entry for kind 9 is written, and the tool below has that kind, so one slot can
    // exercise every branch by changing the word.
    kit::put_words(kLyingTable + 2 * 9, {c.word});
    put_tool(5, 0, 0, 9, 109);
    damage_counters.at(0).set(c.damage_before);
    item_quantities.at(12).set(c.item12);
    item_quantities.at(11).set(0);
    const Outcome o = touch(0x305);  // the low byte is the slot
    EXPECT_TRUE(o.removed);
    EXPECT_EQ(o.anim, uint32_t(-1));
    const std::vector<kit::Call> more = kit::calls_to(more_items_start);
    // Branches that do not add items must not call more_items at all.
    ASSERT_EQ(more.size(), c.more.empty() ? 0u : 1u);
    if (!c.more.empty()) {
      EXPECT_EQ(more[0].args, c.more);
    }
    EXPECT_EQ(damage_counters.at(0).get(), c.damage_after);
    EXPECT_EQ(item_quantities.at(11).get(), c.item11_after);
  }
  // A kind past the table is taken with nothing given, whatever lies after the table.
  kit::reset();
  // This word sits just after the entry of kind 10, the last one. If the routine read it for kind
  // 11, it would give a ruby, and the call would be recorded.
  kit::put_words(kLyingTable + 2 * 11, {24});
  put_tool(2, 0, 0, 11, 140);
  damage_counters.at(0).set(3);
  EXPECT_TRUE(touch(2).removed);
  EXPECT_TRUE(kit::calls().empty());
  EXPECT_EQ(damage_counters.at(0).get(), 3u);
}

TEST_F(ToolPickupTest, AnUnknownSwitchWordGoesOnAtItsTarget) {
  for (bool shop : {false, true}) {
    SCOPED_TRACE(shop);
    kit::reset();
    const uint32_t base = shop ? kShopBase : kLyingBase;
    // Kind 7 suits both tables: it is entry 7 of the lying table and entry 1, two bytes in, of the
    // shop table.
    kit::put_words(shop ? kShopTable + 2 : kLyingTable + 2 * 7, {200});
    put_tool(1, 0, 0, 7, 120);
    place_number.set(shop ? kShop : 0);
    kit::stand_in(base + 200).never_returns();
    EXPECT_TRUE(kit::run(sprite_hits_tool_start, {1, 0}).ended);
  }
}

TEST_F(ToolPickupTest, InTheShopAGoodIsBoughtAndStaysWhenRefused) {
  struct Case {
    uint32_t kind;
    std::vector<uint32_t> buy;  // buy_item's arguments
    uint32_t result;
    bool removed;
    uint32_t anim;
  };
  // Answers 1 and 2 remove the good, 3 leaves it silently and 4 leaves it with the refusal
  // animation. Kinds 5 and 9 lie just outside the range of goods and must not reach buy_item.
  const Case cases[] = {
      {6, {7, 20, 99}, 1, true, uint32_t(-1)}, {7, {8, 10, 99}, 2, true, uint32_t(-1)},
      {8, {22, 5, 99}, 3, false, uint32_t(-1)}, {8, {22, 5, 99}, 4, false, 3},
      {5, {}, 0, false, uint32_t(-1)},          {9, {}, 0, false, uint32_t(-1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " result " << c.result);
    kit::reset();
    shop_table();
    kit::stand_in(buy_item_start).args(3).returns(c.result);
    place_number.set(kShop);
    // Adding 100 to the kind keeps the id out of the permanent range, which would bypass the shop.
    put_tool(4, 0, 0, c.kind, 100 + c.kind);
    const Outcome o = touch(4);
    EXPECT_EQ(o.removed, c.removed);
    EXPECT_EQ(o.anim, c.anim);
    const std::vector<kit::Call> buys = kit::calls_to(buy_item_start);
    ASSERT_EQ(buys.size(), c.buy.empty() ? 0u : 1u);
    if (!c.buy.empty()) {
      EXPECT_EQ(buys[0].args, c.buy);
    }
  }
}

// The goods as the stock routines put them on sale, bought through the real buy_item, with the
// table pairing each stock kind with its purchase (bombs 6, oil 7, ropes 8).
TEST_F(ToolPickupTest, TheShopsGoodsAreBoughtForRubiesUpToTheirMaximum) {
  // Here kind 7 leads to 0x11B504 + 60 = 0x11B540, the oil, and kind 8 to 0x11B526, the ropes. The
  // other shop tests use the reverse pairing from shop_table.
  kit::put_words(kShopTable, {8, 60, 34});
  clear_tools();
  place_number.set(kShop);
  kit::call(add_bombs_to_buy_start);
  kit::call(add_ropes_to_buy_start);
  kit::call(add_oil_to_buy_start);
  // Looks slots up by id, so the test does not depend on where the stock routines place their
  // goods. A missing id is reported as a failure and gives slot 0.
  auto slot_of = [](uint32_t id) {
    for (uint32_t n = 0; n < 20; ++n)
      if (playfield_tools.at(n).get(tool_slot::id) == id) return n;
    ADD_FAILURE() << "no tool " << id;
    return 0u;
  };
  const uint32_t bombs = slot_of(106), oil = slot_of(107), ropes = slot_of(108);
  // Chosen so that the bombs leave 24 - 20 = 4 rubies, one short of the price of oil.
  item_quantities.at(21).set(24);  // rubies
  item_quantities.at(7).set(0);    // bombs
  item_quantities.at(8).set(99);   // ropes, at their maximum
  item_quantities.at(22).set(0);   // oil

  const Outcome bought = touch(bombs);  // 20 rubies
  EXPECT_TRUE(bought.removed);
  EXPECT_EQ(bought.anim, uint32_t(-1));
  EXPECT_EQ(item_quantities.at(7).get(), 3u);
  EXPECT_EQ(item_quantities.at(21).get(), 4u);
  const Record placeholder = playfield_tools.at(slot_of(125));  // sold out for 16 updates
  EXPECT_EQ(placeholder.get(tool_slot::kind), 25u);
  EXPECT_EQ(placeholder.get(tool_slot::timer), 16u);

  const Outcome too_dear = touch(oil);  // 5 rubies, 4 held
  EXPECT_FALSE(too_dear.removed);
  EXPECT_EQ(too_dear.anim, 3u);
  EXPECT_EQ(item_quantities.at(22).get(), 0u);
  EXPECT_EQ(item_quantities.at(21).get(), 4u);

  // Enough for the ropes at 10 rubies, so only the maximum of 99 can stop this purchase.
  item_quantities.at(21).set(50);
  const Outcome full = touch(ropes);
  EXPECT_FALSE(full.removed);
  EXPECT_EQ(full.anim, uint32_t(-1));
  EXPECT_EQ(item_quantities.at(8).get(), 99u);
  EXPECT_EQ(item_quantities.at(21).get(), 50u);
}

TEST_F(ToolPickupTest, APermanentToolIsTakenByWhatThePickUpAnswers) {
  struct Case {
    uint32_t kind, result;
    bool removed;
    uint32_t anim;
  };
  // Kind 3 stands for an ordinary tool and kind 0 for the heart container. An answer of 99 equals
  // the id already in D0, as if the pick-up had left that register alone, and must neither remove
  // the tool nor refuse it.
  const Case cases[] = {{3, 0, false, uint32_t(-1)}, {3, 1, true, uint32_t(-1)}, {3, 2, true, uint32_t(-1)},
                        {3, 4, false, 3},            {3, 99, false, uint32_t(-1)}, {0, 0, false, uint32_t(-1)},
                        {0, 1, true, uint32_t(-1)}};
  // The shop must make no difference, because the id is tested before the place.
  for (uint32_t place : {0u, kShop}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << " result " << c.result << " place " << place);
      kit::reset();
      kit::stand_in(pick_up_perm_tool_start).args(1).answers([&c](const kit::Call&) {
        EXPECT_EQ(cpu.d[0], 99u) << "D0 holds the id";
        return c.result;
      });
      place_number.set(place);
      life_hearts.set(4);
      damage_counters.at(0).set(5);
      // 99 is the highest permanent id, so this also pins the edge of the range.
      put_tool(6, 0, 0, c.kind, 99);
      const Outcome o = touch(6);
      EXPECT_EQ(o.removed, c.removed);
      EXPECT_EQ(o.anim, c.anim);
      ASSERT_EQ(kit::call_count(pick_up_perm_tool_start), 1);
      EXPECT_EQ(kit::calls_to(pick_up_perm_tool_start)[0].args[0], 99u);
      EXPECT_EQ(life_hearts.get(), c.kind == 0 ? 5u : 4u) << "a heart container, whatever the answer";
      EXPECT_EQ(damage_counters.at(0).get(), c.kind == 0 ? 0u : 5u);
    }
  }
}

TEST_F(ToolPickupTest, OnlyTheHeroCollects) {
  kit::stand_in(more_items_start).args(3);
  kit::stand_in(pick_up_perm_tool_start).args(1).returns(1);
  // Kind 0 would give a ruby here, so an empty call record shows that the sprite test came first.
  kit::put_words(kLyingTable, {24});
  put_tool(2, 0, 0, 0, 150);
  put_tool(3, 0, 0, 0, 10);
  // One temporary and one permanent tool, so both ways into the routine are covered.
  for (uint32_t slot : {2u, 3u}) {
    const Outcome o = touch(slot, 0x101);
    EXPECT_FALSE(o.removed);
    EXPECT_EQ(o.anim, uint32_t(-1));
  }
  EXPECT_TRUE(kit::calls().empty());
  // 0x100 has low byte 0, which is the hero, while the 0x101 used above has low byte 1.
  EXPECT_TRUE(touch(2, 0x100).removed) << "the low byte is the sprite";
}

// ---- check_tool_collision -----------------------------------------------------------------------

// The hero's picture with its sword cell, the hero at screen (20, 10) over a scroll of
// (100, 50), and a thrust under way.
void sword(uint32_t point, uint32_t length, int32_t facing = 2) {
  kit::stand_in(get_image_number_start).args(1).returns(kPicture);
  Record pic{cmap_addresses.at(0).get() + image_mask_record::size * kPicture};
  pic.set(image_mask_record::weapon_point, point);
  pic.set(image_mask_record::weapon_length, length);
  hero_sprite_record.at(0).set(sprite_record::facing, uint32_t(facing));
  scroll_x.set(100);
  scroll_y.set(50);
  slot_x.at(0).set(20);
  slot_y.at(0).set(10);
  attack_power.at(0).set(1);
  // With action 1 a touch ends the thrust, so tests that want it kept must change this after
  // calling sword.
  action_request.set(1);
}
// Permanent tools answer 0 (they stay); the touched slots by their ids.
std::vector<uint32_t> touched() {
  // Collects ids from the recorded pick-up calls. Temporary tools do not go through that call, so
  // they are missing from the result even when touched.
  std::vector<uint32_t> out;
  for (const kit::Call& c : kit::calls_to(pick_up_perm_tool_start)) out.push_back(c.args[0]);
  return out;
}
void pick_up_stand_ins() {
  kit::stand_in(pick_up_perm_tool_start).args(1);
  kit::stand_in(play_sound_start).args(1);
}

TEST_F(ToolPickupTest, TheSwordReachesThreeColumnsOfOneRow) {
  // Point 40, length 3: column 4, row 2. Facing right X = 4 + 100 + 20 = 124, facing left the
  // column is 11 and X = 131; Y = 2 + 10 + 50 = 62 either way.
  struct Case {
    int32_t facing, x, y;
    bool touched;
  };
  // Each pair straddles one edge of the reach. Facing right, x from 121 to 126 is touched. Facing
  // left, the same length starts at 131 and touches 128 to 133. The rows run from 57 to 64.
  const Case cases[] = {
      {2, 121, 62, true},  {2, 120, 62, false}, {2, 126, 62, true},  {2, 127, 62, false},
      {2, 124, 64, true},  {2, 124, 65, false}, {2, 124, 57, true},  {2, 124, 56, false},
      {6, 128, 62, true},  {6, 127, 62, false}, {6, 133, 62, true},  {6, 134, 62, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "facing " << c.facing << " tool at " << c.x << ", " << c.y);
    kit::reset();
    pick_up_stand_ins();
    clear_tools();
    sword(40, 3, c.facing);
    put_tool(9, c.x, c.y, 1, 42);
    kit::call(check_tool_collision_start);
    EXPECT_EQ(touched(), c.touched ? std::vector<uint32_t>{42} : std::vector<uint32_t>{});
    ASSERT_EQ(kit::call_count(play_sound_start), c.touched ? 1 : 0);
    if (c.touched) {
      EXPECT_EQ(kit::calls_to(play_sound_start)[0].args[0], 3u);
    }
    // A touch clears attack_power and a miss leaves it at 1, so a thrust that hits nothing stays
    // under way.
    EXPECT_EQ(attack_power.at(0).get(), c.touched ? 0u : 1u);
  }
}

TEST_F(ToolPickupTest, NoThrustOrNoSwordTouchesNothing) {
  pick_up_stand_ins();
  clear_tools();
  put_tool(0, 124, 62, 1, 42);
  // A picture without a sword: the image number is still fetched, since the length comes from its
  // record.
  sword(40, 0);
  kit::call(check_tool_collision_start);
  EXPECT_EQ(kit::call_count(get_image_number_start), 1);
  sword(40, 3);
  // Must follow sword, which sets attack_power to 1. The tool at (124, 62) lies in the reach, so
  // only the missing thrust keeps it untouched.
  attack_power.at(0).set(0);
  kit::call(check_tool_collision_start);
  EXPECT_EQ(kit::call_count(get_image_number_start), 1) << "no thrust: not even the picture";
  EXPECT_TRUE(touched().empty());
}

TEST_F(ToolPickupTest, OneToolPerThrustAndTheShopsOwnRules) {
  struct Tool {
    uint32_t kind, id;
  };
  struct Case {
    const char* what;
    uint32_t place, action;
    std::vector<Tool> tools;  // slots 0, 1, ... all under the sword
    std::vector<uint32_t> touched, bought;
    uint32_t sounds, flag;
  };
  // In each row flag is attack_power afterwards: 0 when the thrust was used up, 1 when it goes on.
  // Bread in the shop makes a sound and ends the thrust although nothing is bought, and the tool
  // in the slot after it is not reached.
  const Case cases[] = {
      {"the lower slot first", 0, 1, {{255, 255}, {1, 42}, {2, 43}}, {42}, {}, 1, 0},
      {"free slots are passed over", 0, 1, {{1, 255}, {1, 255}}, {}, {}, 0, 1},
      {"bombs and bread lie outside the shop", 0, 1, {{6, 106}, {18, 118}, {1, 44}}, {44}, {}, 1, 0},
      {"placeholders are never touched", kShop, 1, {{25, 125}, {26, 126}, {27, 127}, {1, 45}}, {45}, {}, 1, 0},
      {"a bomb is bought in the shop", kShop, 1, {{6, 106}, {1, 46}}, {}, {7}, 1, 0},
      {"bread is touched, not taken, in the shop", kShop, 1, {{18, 118}, {1, 47}}, {}, {}, 1, 0},
      {"another action keeps the thrust", 0, 2, {{1, 48}, {1, 49}}, {48}, {}, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    pick_up_stand_ins();
    // Answer 3 leaves the good in its slot without a refusal, so the ids can be compared unchanged
    // at the end.
    kit::stand_in(buy_item_start).args(3).returns(3);
    shop_table();
    clear_tools();
    sword(40, 3);
    action_request.set(c.action);
    place_number.set(c.place);
    // All tools share one spot, so the slot number alone decides which is touched.
    for (uint32_t n = 0; n < c.tools.size(); ++n) put_tool(n, 124, 62, c.tools[n].kind, c.tools[n].id);
    kit::call(check_tool_collision_start);
    EXPECT_EQ(touched(), c.touched);
    std::vector<uint32_t> bought;
    // The first argument is the item number, so a bomb of kind 6 shows up as 7.
    for (const kit::Call& b : kit::calls_to(buy_item_start)) bought.push_back(b.args[0]);
    EXPECT_EQ(bought, c.bought);
    EXPECT_EQ(uint32_t(kit::call_count(play_sound_start)), c.sounds);
    EXPECT_EQ(attack_power.at(0).get(), c.flag);
    for (uint32_t n = 0; n < c.tools.size(); ++n) EXPECT_EQ(playfield_tools.at(n).get(tool_slot::id), c.tools[n].id);
  }
}

TEST_F(ToolPickupTest, TheToolLoopGivesTheSameResultWithYields) {
  kit::replay([] {
    kit::stand_in(pick_up_perm_tool_start).args(1).returns(1).yield_once();
    kit::stand_in(play_sound_start).args(1).yield_once();
    clear_tools();
    // Cell 58 is column 4 in row 3. Facing left with length 2 the column becomes 17 - 1 - 4 = 12,
    // so the reach starts at X = 12 + 100 + 20 = 132 and Y = 3 + 10 + 50 = 63.
    sword(58, 2, 6);
    // Slot 17 makes the loop go round many times before the hit. A permanent tool of kind 0 also
    // changes life_hearts after the first yielding call, so a step lost or repeated there would
    // alter the result.
    put_tool(17, 130, 63, 0, 30);
    life_hearts.set(3);
    kit::call(check_tool_collision_start);
  });
}

}  // namespace
