// Tools collected with the tip of the sword: the playfield cell the sword reaches in the hero's
// current picture, and what touching a tool there means. A thrust touches at most one tool
// per frame.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/items/item_steps.h"

namespace {
constexpr uint32_t kHero = 0;
constexpr uint32_t kToolSlots = 20;
constexpr uint32_t kFreeId = 255;
constexpr uint32_t kFirstTempId = 100;  // ids below are permanent tools
constexpr uint32_t kShop = 18;
constexpr uint32_t kLitBomb = 6, kBread = 18;
constexpr uint32_t kFirstPlaceholder = 25, kLastPlaceholder = 27;
constexpr uint32_t kHeartContainer = 0;
constexpr uint32_t kGridColumns = 18;  // a picture's sword cells: 18 columns of 4 pixels
constexpr uint32_t kTouchSound = 3;
constexpr uint32_t kTooFewRubies = 4, kTaken = 1, kBought = 2;
constexpr uint32_t kRefusedAnim = 3;
constexpr uint32_t kRubies = 21, kOil = 22, kBombs = 7, kRopes = 8;
constexpr uint32_t kHeldItem = 12, kGivenItem = 11;

// The module's two switch tables: a target is base + the signed word.
constexpr uint32_t kLyingTable = 0x11B578, kLyingBase = 0x11B576, kLastLyingKind = 10;
constexpr uint32_t kShopTable = 0x11B506, kShopBase = 0x11B504, kFirstShopKind = 6, kLastShopKind = 8;

// Only the low byte of the slot number counts, so 0x305 means slot 5.
Record tool(uint32_t n) { return playfield_tools.at(n & 0xFF); }
using items::hero_damage;
// A 16-bit sum of the tool's bounds, sign-extended.
int32_t word_sum(uint32_t a, int32_t b) { return int16_t(uint16_t(a + uint32_t(b))); }
}  // namespace

// sprite_hits_tool(slot, sprite): D7 the outcome (1 or 2 removes the tool, 4 refuses the
// purchase), A3 the tool.
ROUTINE(sprite_hits_tool, 0x11B458, 0x11B664) {
  BEGIN(sprite_hits_tool)
    COUNT(5);
    link(6, 0);
    movem_push(kD7A3);
    // Any sprite but 0 leaves at once. D7 has no outcome yet, which does no harm because the exit
    // restores the caller's D7 from the stack.
    if ((frame_arg(1) & 0xFF) != 0) GOTO(0x11B65C);
    COUNT(5);
    cpu.d[7] = 0;
    cpu.a[3] = tool(frame_arg(0)).address;
    // Permanent tools are handled before the place is looked at, so they follow the same path in
    // the shop and outside it.
    if (Record{cpu.a[3]}.get(tool_slot::id) >= kFirstTempId) GOTO(0x11B4A8);
    COUNT(3);
    cpu.d[0] = Record{cpu.a[3]}.get(tool_slot::id);
    push_long(cpu.d[0]);
    CALL_ADDR(pick_up_perm_tool_start, 0x11B48A)
    COUNT(4);
    // Drops the one pushed long. The pick-up's answer becomes the outcome that the common tail at
    // 0x11B61C reads.
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
    if (Record{cpu.a[3]}.get(tool_slot::kind) != kHeartContainer) GOTO(0x11B61C);
    // A heart container, whatever the pick-up answered.
    COUNT(3);
    hero_damage().set(0);
    life_hearts.set(life_hearts.get() + 1);
    GOTO(0x11B61C);
  LABEL(0x11B4A8)
    COUNT(3);
    if (place_number.get() != kShop) GOTO(0x11B556);
    COUNT(4);
    // A kind outside 6 to 8 leaves D7 at 0, so it stays where it is and costs nothing.
    if (Record{cpu.a[3]}.get(tool_slot::kind) < kFirstShopKind) GOTO(0x11B61C);
    COUNT(2);
    if (Record{cpu.a[3]}.get(tool_slot::kind) > kLastShopKind) GOTO(0x11B61C);
    COUNT(4);
    cpu.d[0] = Record{cpu.a[3]}.get(tool_slot::kind) - kFirstShopKind;
    // With the word 8 for kind 6 the target is 0x11B504 + 8 = 0x11B50C, the bomb purchase. Targets
    // with a label here are reached by GOTO, and another address goes through JUMP.
    cpu.d[0] = kShopBase + uint32_t(int16_t(read16(kShopTable + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x11B50C) GOTO(0x11B50C);
    if (cpu.d[0] == 0x11B526) GOTO(0x11B526);
    if (cpu.d[0] == 0x11B540) GOTO(0x11B540);
    JUMP(cpu.d[0]);
  LABEL(0x11B50C)
    COUNT(2);
    // The arguments are the item, its price and the most that can be held.
    push_args({kBombs, 20, 99});
    CALL_ADDR(buy_item_start, 0x11B51E)
    GOTO(0x11B54C);
  LABEL(0x11B526)
    COUNT(2);
    push_args({kRopes, 10, 99});
    CALL_ADDR(buy_item_start, 0x11B538)
    GOTO(0x11B54C);
  LABEL(0x11B540)
    COUNT(1);
    push_args({kOil, 5, 99});
    CALL_ADDR(buy_item_start, 0x11B552)
  LABEL(0x11B54C)
    COUNT(3);
    // All three purchases meet here with three longs still on the stack. The answer from buy_item
    // decides whether the good is removed, refused or just left.
    cpu.a[7] += 12;
    cpu.d[7] = cpu.d[0];
    GOTO(0x11B61C);
  LABEL(0x11B556)
    // Lying outside the shop: taken, with what its kind gives.
    COUNT(3);
    // Set before the kind is examined, so a tool whose kind is above 10 is also removed, with
    // nothing given.
    cpu.d[7] = kTaken;
    if (Record{cpu.a[3]}.get(tool_slot::kind) > kLastLyingKind) GOTO(0x11B61C);
    COUNT(4);
    cpu.d[0] = Record{cpu.a[3]}.get(tool_slot::kind);
    // A word of 24 (0x18) gives 0x11B576 + 0x18 = 0x11B58E, the single ruby.
    cpu.d[0] = kLyingBase + uint32_t(int16_t(read16(kLyingTable + 2 * cpu.d[0])));
    if (cpu.d[0] == 0x11B58E) GOTO(0x11B58E);
    if (cpu.d[0] == 0x11B5A4) GOTO(0x11B5A4);
    if (cpu.d[0] == 0x11B5BA) GOTO(0x11B5BA);
    if (cpu.d[0] == 0x11B5D0) GOTO(0x11B5D0);
    if (cpu.d[0] == 0x11B5E6) GOTO(0x11B5E6);
    if (cpu.d[0] == 0x11B5F8) GOTO(0x11B5F8);
    if (cpu.d[0] == 0x11B60A) GOTO(0x11B60A);
    JUMP(cpu.d[0]);
  LABEL(0x11B58E)
    COUNT(4);
    // Item, amount and maximum. The answer of more_items is not read: D7 stays 1 and the tool is
    // removed.
    push_args({kRubies, 1, 999});
    CALL_ADDR(more_items_start, 0x11B59E)
    GOTO(0x11B612);
  LABEL(0x11B5A4)
    COUNT(4);
    push_args({kRubies, 5, 999});
    CALL_ADDR(more_items_start, 0x11B5B4)
    GOTO(0x11B612);
  LABEL(0x11B5BA)
    COUNT(4);
    push_args({kRubies, 10, 999});
    CALL_ADDR(more_items_start, 0x11B5CA)
    GOTO(0x11B612);
  LABEL(0x11B5D0)
    COUNT(4);
    push_args({kOil, 1, 99});
    CALL_ADDR(more_items_start, 0x11B5E0)
    GOTO(0x11B612);
  LABEL(0x11B5E6)
    // One heart back, not beyond full.
    COUNT(3);
    // A heart is two points of damage. Damage 5 becomes 3, while 1 becomes -1 and is raised to 0
    // below.
    hero_damage().set(hero_damage().get() - 2);
    if (int32_t(hero_damage().get()) >= 0) GOTO(0x11B61C);
    COUNT(1);
    hero_damage().set(0);
    GOTO(0x11B61C);
  LABEL(0x11B5F8)
    COUNT(3);
    // Item 11 is given only when item 12 is held. Both paths then clear the damage.
    if (item_quantities.at(kHeldItem).get() == 0) GOTO(0x11B604);
    COUNT(1);
    item_quantities.at(kGivenItem).set(1);
  LABEL(0x11B604)
    COUNT(2);
    hero_damage().set(0);
    GOTO(0x11B61C);
  LABEL(0x11B60A)
    COUNT(1);
    GOTO(0x11B61C);
  LABEL(0x11B612)
    COUNT(2);
    // Only the more_items branches come through here, to drop their three longs. The other
    // branches have nothing left to drop and go straight to 0x11B61C.
    cpu.a[7] += 12;
  LABEL(0x11B61C)
    COUNT(2);
    // Outcome 4 changes the animation and still runs into the next test, which it fails, so the
    // tool stays.
    if (cpu.d[7] != kTooFewRubies) GOTO(0x11B62C);
    COUNT(1);
    current_anim.set(kRefusedAnim);
  LABEL(0x11B62C)
    COUNT(2);
    // Outcomes such as 0 and 3 change nothing at all.
    if (cpu.d[7] != kTaken && cpu.d[7] != kBought) GOTO(0x11B65C);
    COUNT(3);
    // The id 255 marks the slot as free, so check_tool_collision passes over it from now on.
    Record{cpu.a[3]}.set(tool_slot::id, kFreeId);
    Record{cpu.a[3]}.set(tool_slot::erase_state, 1);
  LABEL(0x11B65C)
    COUNT(3);
    movem_pop(kD7A3);
    unlk(6);
    RTS();
  END
}
// Lists each label of the body and the return address of each of its calls.
REGISTER_ROUTINE(sprite_hits_tool, 0x11B48A, 0x11B4A8, 0x11B50C, 0x11B51E, 0x11B526, 0x11B538, 0x11B540,
                 0x11B54C, 0x11B552, 0x11B556, 0x11B58E, 0x11B59E, 0x11B5A4, 0x11B5B4, 0x11B5BA, 0x11B5CA,
                 0x11B5D0, 0x11B5E0, 0x11B5E6, 0x11B5F8, 0x11B604, 0x11B60A, 0x11B612, 0x11B61C, 0x11B62C,
                 0x11B65C);

// check_tool_collision(): D7 the tool slot, D6 the reach's first column X, D5 its row Y, D4 its
// length less one L, D3 the sword's column in the picture, A3 the hero's picture record.
ROUTINE(check_tool_collision, 0x11BE2A, 0x11BFE0) {
  BEGIN(check_tool_collision)
    COUNT(4);
    link(6, 0);
    movem_push(regs_d(3, 7) | regs_a(3, 3));
    // Without a thrust the routine leaves before it even asks for the picture.
    if (attack_power.at(kHero).get() == 0) GOTO(0x11BFD6);
    COUNT(2);
    push_long(kHero);
    CALL_ADDR(get_image_number_start, 0x11BE42)
    COUNT(7);
    cpu.a[7] += 4;
    // The picture record is found by its number: the table's base plus the record size times the
    // image number in D0.
    cpu.a[3] = cmap_addresses.at(0).get() + image_mask_record::size * cpu.d[0];
    cpu.d[4] = Record{cpu.a[3]}.get(image_mask_record::weapon_length);
    // Zero length means no sword in this picture. The test must come before the subtraction, which
    // would turn 0 into a huge length.
    if (cpu.d[4] == 0) GOTO(0x11BFD6);
    COUNT(3);
    cpu.d[4] -= 1;
    // The sword cell is one number counted along rows of 18. Cell 40 is column 4 (40 mod 18) in
    // row 2 (40 / 18). The point is loaded again for the division because D0 then holds the
    // remainder.
    cpu.d[0] = Record{cpu.a[3]}.get(image_mask_record::weapon_point);
    cpu.d[1] = kGridColumns;
    CALL_ADDR(smod32_start, 0x11BE6A)
    COUNT(3);
    cpu.d[3] = cpu.d[0];
    cpu.d[0] = Record{cpu.a[3]}.get(image_mask_record::weapon_point);
    cpu.d[1] = kGridColumns;
    CALL_ADDR(sdiv32_start, 0x11BE7A)
    COUNT(2);
    cpu.d[5] = cpu.d[0];
    if (hero_sprite_record.at(0).get(sprite_record::facing) != kFacingLeft) GOTO(0x11BE92);
    COUNT(3);
    // Mirrors the reach for a hero facing left, keeping D3 its leftmost column. Column 4 with
    // length 3 gives 17 - 2 - 4 = 11, so columns 4 to 6 become 11 to 13.
    cpu.d[3] = 17 - cpu.d[4] - cpu.d[3];
  LABEL(0x11BE92)
    COUNT(9);
    // Adds scroll and hero position so the reach can be compared with tool coordinates. Column 4,
    // scroll 100 and hero X 20 give 124.
    cpu.d[6] = cpu.d[3] + scroll_x.get() + slot_x.at(kHero).get();
    cpu.d[5] = cpu.d[5] + slot_y.at(kHero).get() + scroll_y.get();
    cpu.d[7] = 0;
  LABEL(0x11BEB0)
    COUNT(4);
    cpu.a[0] = tool(cpu.d[7]).address;
    if (Record{cpu.a[0]}.get(tool_slot::id) == kFreeId) GOTO(0x11BFC8);
    COUNT(2);
    // In the shop the kinds of lit bomb and bread are not passed over, so a bomb on sale can be
    // touched.
    if (place_number.get() == kShop) GOTO(0x11BEEA);
    COUNT(2);
    if (Record{cpu.a[0]}.get(tool_slot::kind) == kLitBomb) GOTO(0x11BFC8);
    COUNT(2);
    if (Record{cpu.a[0]}.get(tool_slot::kind) == kBread) GOTO(0x11BFC8);
  LABEL(0x11BEEA)
    COUNT(20);
    {
      const uint32_t x = uint32_t(Record{cpu.a[0]}.get(tool_slot::x));
      const uint32_t y = uint32_t(Record{cpu.a[0]}.get(tool_slot::y));
      // A tool at y is hit by rows y - 2 to y + 5, and it is 4 columns wide from x. For a reach of
      // 3 from (124, 62) that means x from 121 to 126 and y from 57 to 64.
      if (word_sum(y, -2) > int32_t(cpu.d[5])) GOTO(0x11BFC8);
      if (int32_t(cpu.d[5]) >= word_sum(y, 6)) GOTO(0x11BFC8);
      if (int32_t(x) > word_sum(cpu.d[6], int32_t(cpu.d[4]))) GOTO(0x11BFC8);
      if (int32_t(cpu.d[6]) >= word_sum(x, 4)) GOTO(0x11BFC8);
    }
    COUNT(4);
    if (Record{cpu.a[0]}.get(tool_slot::kind) >= kFirstPlaceholder &&
        Record{cpu.a[0]}.get(tool_slot::kind) <= kLastPlaceholder)
      GOTO(0x11BFC8);
    COUNT(3);
    push_args({cpu.d[7], kHero});
    CALL(sprite_hits_tool, 0x11BF9A)
    COUNT(3);
    cpu.a[7] += 8;
    // The sound follows any touch, even one that leaves the tool in place or refuses the purchase.
    push_long(kTouchSound);
    CALL_ADDR(play_sound_start, 0x11BFA8)
    COUNT(3);
    cpu.a[7] += 4;
    // The thrust is ended only when the action request is 1. Otherwise attack_power stays set, and
    // a later call can touch again.
    if (action_request.get() != 1) GOTO(0x11BFD6);
    COUNT(1);
    attack_power.at(kHero).set(0);
    // Leaves the loop after the first touch, so the lowest matching slot wins.
    GOTO(0x11BFD6);
  LABEL(0x11BFC8)
    COUNT(3);
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) < int32_t(kToolSlots)) BACK_EDGE(0x11BEB0);
  LABEL(0x11BFD6)
    COUNT(3);
    movem_pop(regs_d(3, 7) | regs_a(3, 3));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_tool_collision, 0x11BE42, 0x11BE6A, 0x11BE7A, 0x11BE92, 0x11BEB0, 0x11BEEA, 0x11BF9A,
                 0x11BFA8, 0x11BFC8, 0x11BFD6);
