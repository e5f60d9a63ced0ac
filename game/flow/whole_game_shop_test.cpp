// The whole game on the scenario disc: the shop. A new game with the disc's purse (40 rubies,
// oil three short of its maximum of 99) chooses the shop on the map. The hero walks left and
// buys the bombs with the sword, climbs the column, buys the ropes on the right and the oil on
// the left, waits for the oil to come back on sale and touches it again at its maximum, then
// touches the ropes again with too few rubies left. The run ends where the playfield loop
// plays the scene that refusal asked for; it runs straight and with yields and must end the
// same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_shop.h"
#include "game/testkit/kit.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/video_state.h"

namespace {

using namespace whole_game;
using WholeGameShop = kit::Test;

constexpr uint32_t kRubies = 21, kMaximum = 99, kAddedPerPurchase = 3;
constexpr uint32_t kTouchSound = 3, kRefusedScene = 3;
constexpr uint32_t kBought = 2, kAtMaximum = 3, kTooFewRubies = 4;
constexpr uint32_t kSoldOutTimer = 16;  // a placeholder's: its good back in the 15th frame after

int32_t hero_x() { return hero_position_record.at(0).get(position_record::x); }
int32_t hero_y() { return hero_position_record.at(0).get(position_record::y); }
bool hero_flag(Field<1, false> f) { return hero_sprite_record.at(0).get(f) != 0; }
bool hero_airborne() {
  return hero_flag(sprite_record::jumping_up) || hero_flag(sprite_record::jumping_down) ||
         hero_flag(sprite_record::climb_a) || hero_flag(sprite_record::climb_b);
}
int frame() { return kit::call_count(update_tools_start); }

// A tool in the table.
struct Tool {
  uint32_t slot = 0, id = 0, kind = 0, timer = 0;
  int32_t x = 0, y = 0;
  bool operator==(const Tool&) const = default;
};
Tool tool_in(uint32_t n) {
  const Record t = playfield_tools.at(n);
  return Tool{n, t.get(tool_slot::id), t.get(tool_slot::kind), t.get(tool_slot::timer), t.get(tool_slot::x),
              t.get(tool_slot::y)};
}
std::vector<Tool> tools_in_use() {
  std::vector<Tool> in_use;
  for (uint32_t n = 0; n < playfield_tools.count; ++n)
    if (playfield_tools.at(n).get(tool_slot::id) != tool_slot::free_id) in_use.push_back(tool_in(n));
  return in_use;
}

// A touch of the sword on a tool: the tool, the purchase it made and the state around it, the
// sound after it.
struct Touch {
  int frame = 0;
  Tool tool;
  std::vector<uint32_t> buy;  // buy_item's arguments
  uint32_t result = 0;
  uint32_t rubies_before = 0, rubies_after = 0, count_before = 0, count_after = 0;
  uint32_t id_after = 0, erase_after = 0;
  uint32_t sound = 0, sign_request = 0;
  int32_t scene_after = 0;
  bool operator==(const Touch&) const = default;
};

// A call of a stock routine: which good, and whether it is a placeholder; in which frame and
// by whom (entering the place, a purchase, a placeholder running out).
enum class By { entry, purchase, restock, other };
struct Stocked {
  uint32_t kind = 0;
  int frame = 0;
  By by = By::other;
  bool operator==(const Stocked&) const = default;
};

// A frame's field after its page flip: the goods on sale in the table, and those whose pictures
// it shows (any pixel of the good's colour inside its box), by kind.
struct Shown {
  int frame = 0;
  std::vector<uint32_t> on_sale, seen;
  bool operator==(const Shown&) const = default;
};

struct ShopSeen {
  std::vector<std::vector<Tool>> frames;  // the table at the start of every frame (1 the first)
  std::vector<Shown> shown;
  // The goods' boxes in the first frame: the colour at each one's middle (bombs, oil, ropes),
  // and whether the box is whole in it, unlike the pixels around it.
  std::vector<uint32_t> colours;
  std::vector<bool> whole;
  std::vector<Touch> touches;
  std::vector<Stocked> stocked;
  uint32_t scene = 0;  // the scene the playfield loop played where the run ended
  int rubies_signs = 0;
  uint32_t place = 0;
  bool operator==(const ShopSeen&) const = default;
};
ShopSeen shop;

constexpr const disc::Good* kGoods[] = {&disc::kShopBombs, &disc::kShopOil, &disc::kShopRopes};
// The good a tool of this kind is, on sale or as its placeholder; none for any other kind.
const disc::Good* good_of_kind(uint32_t kind) {
  for (const disc::Good* g : kGoods)
    if (g->kind == kind || g->placeholder == kind) return g;
  return nullptr;
}

// ---- the field ----------------------------------------------------------------------------------

uint32_t field_at(const std::vector<uint32_t>& f, int32_t x, int32_t line) {
  return f[size_t(kHeadLines + line) * kFrameWidth + size_t(2 * x)];
}
// The box a good's picture puts inside its 16 x 16 area, where its place less the window puts it.
struct Box {
  int32_t left, top, size;
};
Box box_of(const disc::Good& g) {
  const int32_t inset = int32_t(disc::kGoodBoxInset);
  return {4 * (g.x - int32_t(scroll_x.get())) + inset, 4 * (g.y - int32_t(scroll_y.get())) + inset,
          int32_t(disc::kGoodBoxSize)};
}
int pixels_of(const std::vector<uint32_t>& f, const Box& b, uint32_t colour) {
  int n = 0;
  for (int32_t y = b.top; y < b.top + b.size; ++y)
    for (int32_t x = b.left; x < b.left + b.size; ++x) n += field_at(f, x, y) == colour;
  return n;
}

void look_at_goods() {
  const std::vector<uint32_t> f = disc::field_now();
  if (shop.colours.empty())
    for (const disc::Good* g : kGoods) {
      const Box b = box_of(*g);
      const uint32_t c = field_at(f, b.left + b.size / 2, b.top + b.size / 2);
      shop.colours.push_back(c);
      bool around = true;
      for (int32_t k = 0; k < b.size; ++k)
        around = around && field_at(f, b.left - 1, b.top + k) != c && field_at(f, b.left + b.size, b.top + k) != c &&
                 field_at(f, b.left + k, b.top - 1) != c && field_at(f, b.left + k, b.top + b.size) != c;
      shop.whole.push_back(around && pixels_of(f, b, c) == b.size * b.size);
    }
  Shown s;
  s.frame = frame();
  for (const Tool& t : tools_in_use())
    if (good_of_kind(t.kind) && good_of_kind(t.kind)->kind == t.kind) s.on_sale.push_back(t.kind);
  for (size_t k = 0; k < std::size(kGoods); ++k)
    if (pixels_of(f, box_of(*kGoods[k]), shop.colours[k]) > 0) s.seen.push_back(kGoods[k]->kind);
  std::sort(s.on_sale.begin(), s.on_sale.end());
  std::sort(s.seen.begin(), s.seen.end());
  shop.shown.push_back(s);
}

// ---- the player ---------------------------------------------------------------------------------

enum class Stage { arrive, to_bombs, bombs, to_column, climb, to_ropes, ropes, to_oil, oil, oil_back, oil_again,
                   to_ropes_again, ropes_again };
struct Walk {
  Stage stage = Stage::arrive;
  int64_t since = 0;
  int purchases = 0;  // the purchases tried when the stage began
  bool climbed = false;
};
Walk walk;

void next(Stage s) {
  walk.stage = s;
  walk.since = kit::fields();
  walk.purchases = kit::call_count(buy_item_start);
}

// Where the player stands to thrust at each good: the sword's reach (its cell in the hero's
// masks, four cells on while the thrust shows) over the good's four columns.
constexpr int32_t kBombsStand = 27, kRopesStand = 56, kOilStand = 47;

PointerInput in_the_shop(int64_t field, int64_t) {
  PointerInput in{};
  if (!slot_active.at(0).get()) return in;
  const int64_t t = field - walk.since;
  // The player sees a touch go through (the good gone, or the refusal heard).
  const bool touched = kit::call_count(buy_item_start) > walk.purchases;
  auto thrust = [&](Stage then) {
    if (touched) next(then);
    else in.button1 = t % 12 < 4;
  };
  switch (walk.stage) {
    case Stage::arrive:
      if (hero_y() == disc::kShopFloor && !hero_airborne()) next(Stage::to_bombs);
      break;
    case Stage::to_bombs:
      if (hero_x() > kBombsStand) in.dx = -4;
      else next(Stage::bombs);
      break;
    case Stage::bombs:
      thrust(Stage::to_column);
      break;
    case Stage::to_column:
      if (hero_x() < disc::kShopColumn.x) in.dx = 4;
      else next(Stage::climb);
      break;
    case Stage::climb:  // up until the climb has begun and ended at the top
      walk.climbed = walk.climbed || hero_flag(sprite_record::climb_a);
      if (walk.climbed && !hero_airborne()) next(Stage::to_ropes);
      else in.dy = -4;
      break;
    case Stage::to_ropes:
    case Stage::to_ropes_again:
      if (hero_x() < kRopesStand) in.dx = 4;
      else next(walk.stage == Stage::to_ropes ? Stage::ropes : Stage::ropes_again);
      break;
    case Stage::ropes:
      thrust(Stage::to_oil);
      break;
    case Stage::to_oil:
      if (hero_x() > kOilStand) in.dx = -4;
      else next(Stage::oil);
      break;
    case Stage::oil:
      thrust(Stage::oil_back);
      break;
    case Stage::oil_back:  // until the oil is on sale again
      for (const Tool& tool : tools_in_use())
        if (tool.kind == disc::kShopOil.kind) next(Stage::oil_again);
      break;
    case Stage::oil_again:
      thrust(Stage::to_ropes_again);
      break;
    case Stage::ropes_again:
      thrust(Stage::ropes_again);
      break;
  }
  return in;
}

// ---- the run ------------------------------------------------------------------------------------

By by_caller(uint32_t return_address) {
  if (return_address >= create_playfield_tools_start && return_address < add_bombs_to_buy_start) return By::entry;
  if (return_address >= buy_item_start && return_address < more_items_start) return By::purchase;
  if (return_address >= update_tools_start && return_address < delete_tool_start) return By::restock;
  return By::other;
}

// The routines joined to their callers, as the routine-entry seam sees them entered at their
// starts (the return address on the stack): the stock routines and the touch.
void note_entry(uint32_t start, uint32_t entry) {
  if (entry != start) return;
  const uint32_t kinds[][2] = {{add_bombs_to_buy_start, disc::kShopBombs.kind},
                               {add_fake_bombs_start, disc::kShopBombs.placeholder},
                               {add_ropes_to_buy_start, disc::kShopRopes.kind},
                               {add_fake_ropes_start, disc::kShopRopes.placeholder},
                               {add_oil_to_buy_start, disc::kShopOil.kind},
                               {add_fake_oil_start, disc::kShopOil.placeholder}};
  for (const auto& [routine, kind] : kinds)
    if (start == routine) shop.stocked.push_back({kind, frame(), by_caller(read32(cpu.a[7]))});
  if (start != sprite_hits_tool_start) return;
  Touch t;
  t.frame = frame();
  t.tool = tool_in(read32(cpu.a[7] + 4) & 0xFF);
  t.rubies_before = item_quantities.at(kRubies).get();
  if (const disc::Good* g = good_of_kind(t.tool.kind)) t.count_before = item_quantities.at(g->item).get();
  shop.touches.push_back(t);
}

kit::Outcome through_the_shop() {
  shop = ShopSeen{};
  walk = Walk{};
  const kit::Outcome o = run_game_until(play_animation_start, [] {
    additions.shopping = true;
    player.goal = disc::kShopPlace;
    player.in_place = in_the_shop;
    kit::spy(play_animation_start).args(1);
    kit::spy(update_tools_start).copies([](const kit::Call&) {
      shop.frames.push_back(tools_in_use());
      return none();
    });
    routine_entry_watch = note_entry;
    // After the page flip of a frame: what it shows.
    kit::spy(check_projectiles_start).copies([](const kit::Call&) {
      if (player.phase == Phase::place) look_at_goods();
      return none();
    });
    kit::spy(buy_item_start).args(3);
    kit::spy(display_rubies_sign_start).args(1);
    // The sound after the touch, and what the touch left.
    kit::spy(play_sound_start).args(1).copies([](const kit::Call& c) {
      if (shop.touches.empty() || shop.touches.back().sound != 0) return none();
      Touch& t = shop.touches.back();
      t.sound = c.args[0];
      t.rubies_after = item_quantities.at(kRubies).get();
      if (const disc::Good* g = good_of_kind(t.tool.kind)) t.count_after = item_quantities.at(g->item).get();
      t.id_after = playfield_tools.at(t.tool.slot).get(tool_slot::id);
      t.erase_after = playfield_tools.at(t.tool.slot).get(tool_slot::erase_state);
      t.scene_after = current_anim.get();
      t.sign_request = rubies_sign_request.get();
      return none();
    });
  });
  routine_entry_watch = nullptr;
  // Each purchase with its touch, in turn.
  const std::vector<kit::Call> buys = kit::calls_to(buy_item_start);
  for (size_t k = 0; k < buys.size() && k < shop.touches.size(); ++k) {
    shop.touches[k].buy = buys[k].args;
    shop.touches[k].result = buys[k].d0;
  }
  if (!o.end_args.empty()) shop.scene = o.end_args[0];
  shop.rubies_signs = kit::call_count(display_rubies_sign_start);
  shop.place = place_number.get();
  return o;
}

// ---- what the shop does -------------------------------------------------------------------------

// A good on sale, and its placeholder, as the stock routines put them in the table.
bool on_sale(const std::vector<Tool>& tools, const disc::Good& g, uint32_t kind, uint32_t timer) {
  for (const Tool& t : tools)
    if (t.kind == kind && t.id == 100 + kind && t.x == g.x && t.y == g.y && t.timer == timer) return true;
  return false;
}
uint32_t slot_of(const std::vector<Tool>& tools, uint32_t kind) {
  for (const Tool& t : tools)
    if (t.kind == kind) return t.slot;
  return playfield_tools.count;
}
bool lying(const std::vector<Tool>& tools, uint32_t kind) {
  for (const Tool& t : tools)
    if (t.kind == kind) return true;
  return false;
}

void expect_shop(const ShopSeen& s) {
  EXPECT_EQ(s.place, disc::kShopPlace.room) << "the hotspot's place record led to the shop";
  // Entering the shop put the three goods in slots 0, 1 and 2, and nothing else in the table.
  ASSERT_GE(s.frames.size(), 2u);
  const std::vector<Tool> at_entry = {
      {0, 100 + disc::kShopBombs.kind, disc::kShopBombs.kind, 0, disc::kShopBombs.x, disc::kShopBombs.y},
      {1, 100 + disc::kShopRopes.kind, disc::kShopRopes.kind, 0, disc::kShopRopes.x, disc::kShopRopes.y},
      {2, 100 + disc::kShopOil.kind, disc::kShopOil.kind, 0, disc::kShopOil.x, disc::kShopOil.y}};
  EXPECT_EQ(s.frames[0], at_entry);
  const std::vector<Stocked> entry = {{disc::kShopBombs.kind, 0, By::entry},
                                      {disc::kShopRopes.kind, 0, By::entry},
                                      {disc::kShopOil.kind, 0, By::entry}};
  ASSERT_GE(s.stocked.size(), 3u);
  EXPECT_EQ(std::vector<Stocked>(s.stocked.begin(), s.stocked.begin() + 3), entry);

  // The touches, in turn: what each good's touch should have made of it (the results of
  // buy_item: 2 bought, 3 at its maximum, 4 too few rubies).
  struct Want {
    const disc::Good* good;
    uint32_t result;
  };
  const Want wants[] = {{&disc::kShopBombs, kBought},    {&disc::kShopRopes, kBought}, {&disc::kShopOil, kBought},
                        {&disc::kShopOil, kAtMaximum},   {&disc::kShopRopes, kTooFewRubies}};
  ASSERT_EQ(s.touches.size(), std::size(wants));
  EXPECT_EQ(s.touches[0].rubies_before, disc::kShoppingRubies) << "the disc's purse";
  for (size_t k = 0; k < std::size(wants); ++k) {
    const Touch& t = s.touches[k];
    const disc::Good& g = *wants[k].good;
    SCOPED_TRACE(testing::Message() << "touch " << k << " of kind " << t.tool.kind);
    EXPECT_EQ(t.tool.kind, g.kind);
    EXPECT_EQ(t.tool.id, 100 + g.kind);
    EXPECT_EQ(t.buy, (std::vector<uint32_t>{g.item, g.price, kMaximum})) << "the purchase of the good's item";
    EXPECT_EQ(t.result, wants[k].result);
    EXPECT_EQ(t.sound, kTouchSound) << "every touch is heard";
    EXPECT_EQ(t.sign_request, 0u) << "the shop does not ask for the rubies sign";
    if (k > 0) {
      EXPECT_EQ(t.rubies_before, s.touches[k - 1].rubies_after);
    }
    if (t.result == kBought) {
      // The price paid, three more (no more than the maximum), the good gone from the table.
      EXPECT_EQ(t.rubies_after, t.rubies_before - g.price);
      EXPECT_EQ(t.count_after, std::min(t.count_before + kAddedPerPurchase, kMaximum));
      EXPECT_EQ(t.id_after, tool_slot::free_id);
      EXPECT_EQ(t.erase_after, 1u);
      EXPECT_EQ(t.scene_after, -1);
    } else {
      // Nothing paid, nothing added, the good still on sale; too few rubies ask for scene 3.
      EXPECT_EQ(t.rubies_after, t.rubies_before);
      EXPECT_EQ(t.count_after, t.count_before);
      EXPECT_EQ(t.id_after, t.tool.id);
      EXPECT_EQ(t.erase_after, 0u);
      EXPECT_EQ(t.scene_after, t.result == kTooFewRubies ? int32_t(kRefusedScene) : -1);
    }
  }
  EXPECT_EQ(s.touches[2].count_before, disc::kShoppingOil);
  EXPECT_EQ(s.touches[2].count_after, kMaximum) << "97 and three, held at the maximum";
  EXPECT_EQ(s.touches[3].count_before, kMaximum);
  EXPECT_LT(s.touches[4].rubies_before, disc::kShopRopes.price);
  // No rubies sign was drawn; the refusal's scene is the one the loop played.
  EXPECT_EQ(s.rubies_signs, 0);
  EXPECT_EQ(s.scene, kRefusedScene);

  // Each purchase put the good's placeholder where the good lay, with its timer, and only that;
  // the placeholder ran out in the 15th frame after and put the good back on sale there.
  std::vector<Stocked> want_stocked = entry;
  for (const Touch& t : s.touches) {
    if (t.result != kBought) continue;
    const disc::Good& g = *good_of_kind(t.tool.kind);
    SCOPED_TRACE(testing::Message() << "the purchase of kind " << g.kind);
    want_stocked.push_back({g.placeholder, t.frame, By::purchase});
    const size_t after = size_t(t.frame), back = after + kSoldOutTimer - 1;
    ASSERT_LT(back + 1, s.frames.size()) << "the run went on until the good was back";
    EXPECT_TRUE(on_sale(s.frames[after], g, g.placeholder, kSoldOutTimer));
    EXPECT_FALSE(lying(s.frames[after], g.kind));
    for (size_t f = after; f < back; ++f) EXPECT_FALSE(lying(s.frames[f], g.kind)) << "sold out in frame " << f + 1;
    EXPECT_TRUE(on_sale(s.frames[back], g, g.kind, 0)) << "on sale again from frame " << back + 1;
    EXPECT_NE(slot_of(s.frames[back], g.kind), slot_of(s.frames[after], g.placeholder))
        << "in the lowest free slot, taken before the placeholder's was freed";
    EXPECT_FALSE(lying(s.frames[back], g.placeholder));
  }
  // In the frames the purchases and the placeholders' runs came in: every call of a stock
  // routine after the entry.
  for (const Touch& t : s.touches) {
    if (t.result != kBought) continue;
    const disc::Good& g = *good_of_kind(t.tool.kind);
    want_stocked.push_back({g.kind, t.frame + int(kSoldOutTimer) - 1, By::restock});
  }
  // The goods drawn where they lie: at the first frame all three, each its box of its own
  // colour; in every frame only goods on sale (a placeholder draws nothing, and a good bought is
  // wiped from both pages); and each good bought drawn again once it was back.
  ASSERT_EQ(s.colours.size(), std::size(kGoods));
  EXPECT_EQ(s.whole, std::vector<bool>(std::size(kGoods), true));
  EXPECT_NE(s.colours[0], s.colours[1]);
  EXPECT_NE(s.colours[1], s.colours[2]);
  EXPECT_NE(s.colours[0], s.colours[2]);
  ASSERT_FALSE(s.shown.empty());
  const std::vector<uint32_t> all = {disc::kShopBombs.kind, disc::kShopOil.kind, disc::kShopRopes.kind};
  EXPECT_EQ(s.shown[0].on_sale, all);
  EXPECT_EQ(s.shown[0].seen, all);
  for (const Shown& f : s.shown)
    EXPECT_TRUE(std::includes(f.on_sale.begin(), f.on_sale.end(), f.seen.begin(), f.seen.end()))
        << "frame " << f.frame << ": a good drawn that is not on sale";
  for (const Touch& t : s.touches) {
    if (t.result != kBought) continue;
    const uint32_t kind = t.tool.kind;
    const int back = t.frame + int(kSoldOutTimer) - 1;
    EXPECT_TRUE(std::any_of(s.shown.begin(), s.shown.end(), [&](const Shown& f) {
      return f.frame >= back && std::count(f.seen.begin(), f.seen.end(), kind) == 1;
    })) << "kind " << kind << " drawn again once back";
  }

  std::vector<Stocked> got = s.stocked;
  auto order = [](const Stocked& a, const Stocked& b) {
    return a.frame != b.frame ? a.frame < b.frame : int(a.by) != int(b.by) ? int(a.by) < int(b.by) : a.kind < b.kind;
  };
  std::stable_sort(got.begin(), got.end(), order);
  std::stable_sort(want_stocked.begin(), want_stocked.end(), order);
  EXPECT_EQ(got, want_stocked);
}

TEST_F(WholeGameShop, BuyingTheGoods) {
  expect_whole(through_the_shop(), play_animation_start);
  expect_shop(shop);
}

TEST_F(WholeGameShop, BuyingTheGoodsReplay) {
  expect_same_replayed<ShopSeen>(through_the_shop, play_animation_start, shop, expect_shop);
}

const Scenario kReached([] { through_the_shop(); });

}  // namespace
