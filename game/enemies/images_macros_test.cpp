/*
 * Runs the image-stepping routines and the macro table builder on small hand-built worlds, and
 * compares the returned number and the memory they leave with values worked out by hand. The
 * routines share slot state such as the frame counter and the image_changed flag, so the
 * table-driven cases reset the world before building their own. Tests also look at what must stay
 * unchanged: the macro step's counter and sprite_record, the number lookup's inputs, and the bytes
 * after the macro table. The last test repeats the steps through the kit's replay.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using ImagesMacrosTest = kit::Test;

// Not slot 0, which get_image_number treats as the hero, and high enough that a wrong per-slot
// stride would show.
constexpr uint32_t kSlot = 3;

// The record's address is read again on each use, so it follows the world built since the last
// reset.
Record sprite(uint32_t slot) { return {sprite_records.at(slot).get()}; }
Record position(uint32_t slot) { return {position_records.at(slot).get()}; }

// Slot 3 a walker with its images from sprite set 0, playing `words` as its current action.
void walker_playing(std::initializer_list<uint16_t> words, uint32_t image_changed) {
  world::sprite_set(0, 7);
  world::place_enemy(kSlot, {.move_type = 1, .x = 30, .y = 20});
  // The second action's one image, 9, is not in the first action's lists, so playing the wrong
  // record shows.
  world::enemy_actions(kSlot, {2, world::sequence(0, words)}, {6, world::sequence(1, {9, 999})});
  sprite(kSlot).set(sprite_record::image_changed, image_changed);
}

// With image_changed 0 the first call leaves the counter at 0 and gives 4. The next moves to 1 and
// gives 5. The third reaches 999 at entry 2, so the counter goes back to 0 and gives 4 in the same
// call.
TEST_F(ImagesMacrosTest, GetNewImageStepsTheSequenceAndReplacesTheEndMarkByEntryZero) {
  const struct {
    const char* what;
    uint32_t image_changed;
    std::vector<uint32_t> images, counters;
  } cases[] = {
      {"the first image first", 0, {4, 5, 4, 5, 4}, {0, 1, 0, 1, 0}},
      {"advancing first", 1, {5, 4, 5, 4}, {1, 0, 1, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    walker_playing({4, 5, 999}, c.image_changed);
    // No reset between these calls: each goes on from the counter and flag the one before left.
    for (size_t i = 0; i < c.images.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(kit::call(get_new_image_start, {kSlot}), c.images[i]);
      EXPECT_EQ(slot_image_index.at(kSlot).get(), c.images[i]);
      EXPECT_EQ(slot_image_pointer.at(kSlot).get(), world::sprite_image(0, c.images[i]));
      EXPECT_EQ(slot_frame_counter.at(kSlot).get(), c.counters[i]);
      // Set on both paths, which is what makes the next call advance.
      EXPECT_EQ(sprite(kSlot).get(sprite_record::image_changed), 1u);
    }
  }
}

TEST_F(ImagesMacrosTest, GetNewImagePlaysTheCurrentOfTheSlotsTwoActions) {
  walker_playing({4, 5, 999}, 0);
  slot_action_index.at(kSlot).set(1);
  EXPECT_EQ(kit::call(get_new_image_start, {kSlot}), 9u);
  EXPECT_EQ(slot_image_pointer.at(kSlot).get(), world::sprite_image(0, 9));
  // Another slot's images come from its own pointer table.
  world::sprite_set(1, 8);
  // Image_changed is not set for slot 4 because a one-image sequence gives 11 either way: an
  // advance from entry 0 lands on 999 and returns to entry 0.
  world::place_enemy(4, {.move_type = 1, .x = 30, .y = 20, .set = 1});
  world::enemy_actions(4, {2, world::sequence(2, {11, 999})}, {6, 0});
  EXPECT_EQ(kit::call(get_new_image_start, {4}), 11u);
  EXPECT_EQ(slot_image_pointer.at(4).get(), world::sprite_image(1, 11));
}

// In 0x3245 the low five bits give image 5, bits 8 to 11 the x step 2, bits 12 to 15 the y step 3.
// Bit 6 makes x negative and bit 7, clear here, would do so for y. Facing 3 is added to the image,
// giving 8, and turns x from -2 to 2.
TEST_F(ImagesMacrosTest, GetNewMacroImageChoosesTheImageAndMovesBySignedSteps) {
  const struct {
    const char* what;
    uint32_t facing, word;
    uint32_t image;
    int32_t dx, dy;
  } cases[] = {
      {"0x3245 facing right", 0, 0x3245, 5, -2, 3},
      {"0x3245 facing left", 3, 0x3245, 8, 2, 3},
      {"y sign with no y step", 0, 0x0381, 1, 3, 0},
      {"both negative", 0, 0x51C2, 2, -1, -5},
      {"both negative, mirrored", 3, 0x51C2, 5, 1, -5},
      {"the facing's low byte only", 0x103, 0x0400, 3, -4, 0},
      {"a facing with a zero low byte is not mirrored", 0x300, 0x0400, 0, 4, 0},
      {"the word's low word only", 0, 0xABCDF0C0, 0, 0, -15},
      {"largest steps", 0, 0xFF1F, 31, 15, 15},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::sprite_set(0, 7);
    world::place_enemy(kSlot, {.move_type = 2, .x = 30, .y = 20});
    // A counter other than 0 and a cleared flag, so that a stray advance, reset or flag write
    // would show.
    slot_frame_counter.at(kSlot).set(6);
    sprite(kSlot).set(sprite_record::image_changed, 0);
    std::vector<uint32_t> record_before;
    for (uint32_t i = 0; i < sprite_record::size; ++i) record_before.push_back(read8(sprite(kSlot).address + i));
    kit::call(get_new_macro_image_start, {kSlot, c.facing, c.word});
    EXPECT_EQ(slot_image_index.at(kSlot).get(), c.image);
    EXPECT_EQ(slot_image_pointer.at(kSlot).get(), read32(image_pointer_tables.get() + (kSlot * 24 + c.image) * 4));
    EXPECT_EQ(position(kSlot).get(position_record::x), 30 + c.dx);
    EXPECT_EQ(position(kSlot).get(position_record::y), 20 + c.dy);
    // The slot's own coordinates start at 22 and 6 and must move by the same step as the
    // position_record, or the two would drift apart.
    EXPECT_EQ(slot_x.at(kSlot).get(), 22 + c.dx);
    EXPECT_EQ(slot_y.at(kSlot).get(), 6 + c.dy);
    // Nothing else: the caller keeps its place in the macro.
    EXPECT_EQ(slot_frame_counter.at(kSlot).get(), 6u);
    for (uint32_t i = 0; i < sprite_record::size; ++i) EXPECT_EQ(read8(sprite(kSlot).address + i), record_before[i]) << i;
  }
}

// The order of the tests matters: the alternate flag wins over the move type, then slot 0 is the
// hero, and only then does the move type count. Offset 0xFF is -1 for type 2, giving 10, but 255
// for type 5, giving 266.
TEST_F(ImagesMacrosTest, GetImageNumberReadsTheAlternateMacroTheHeroOrByMoveType) {
  enum Kind { enemy, alternate, hero };
  const struct {
    const char* what;
    Kind kind;
    uint8_t move_type;
    uint8_t offset;  // the move type's facing offset byte
    uint32_t want;
  } cases[] = {
      {"alternate macro of a walker", alternate, 1, 0, 0x12 + 3},
      {"alternate macro of a type 2", alternate, 2, 0xFF, 0x12 + 3},
      {"alternate macro of a type 5", alternate, 5, 40, 0x12 + 3},
      {"the hero", hero, 0, 0, 3},
      {"type 2, offset signed", enemy, 2, 0xFF, 0x0B - 1},
      {"type 2, offset 3", enemy, 2, 3, 0x0B + 3},
      {"type 5, offset unsigned", enemy, 5, 0xFF, 0x0B + 255},
      {"type 7", enemy, 7, 3, 0x0B + 3},
      {"type 8", enemy, 8, 0x80, 0x0B + 128},
      {"type 1: the sequence", enemy, 1, 9, 17},
      {"type 3: the sequence", enemy, 3, 9, 17},
      {"type 4: the sequence", enemy, 4, 9, 17},
      {"type 6: the sequence", enemy, 6, 9, 17},
      {"type 9: the sequence", enemy, 9, 9, 17},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    world::module_data();
    world::sprite_set(0, 7);
    const uint32_t slot = c.kind == hero ? 0 : kSlot;
    if (c.kind == hero) {
      world::start_hero(40, 30);
    } else {
      world::place_enemy(slot, {.move_type = c.move_type, .x = 30, .y = 20});
    }
    // Every source set up, so that the wrong one shows: the macro (its word 2 has image
    // offset 0x0B), the sequence (entry 2 is 17), the alternate macro (its word 1, offset 0x12).
    slot_macro_pointer.at(slot).set(world::sequence(3, {0x0101, 0x1102, 0x20EB, 0xFFFF}));
    world::enemy_actions(slot, {2, world::sequence(4, {15, 16, 17, 18, 999})}, {6, 0});
    alt_macro_pointer.at(slot).set(world::sequence(5, {0x0101, 0x2132, 0xFFFF}));
    alt_step.at(slot).set(1);
    alt_image_offset.at(slot).set(3);
    // The hero's sequence comes from hero_action_table, not from the slot's action records set
    // above. The counter is set after this call, so entry 2 of the walk, image 3, is read whatever
    // the call leaves there.
    if (c.kind == hero) kit::call(go_find_hero_action_start, {2});  // the walk: 1 2 3 4
    const Record s = sprite(slot);
    s.set(sprite_record::alternate_active, c.kind == alternate ? 1 : 0);
    // Each of these move types keeps its offset in its own field. For the sequence types nothing
    // is stored, and the 9 in their cases must not affect the result.
    if (c.move_type == 2) s.set(sprite_record::move_2::image_offset, c.offset);
    if (c.move_type == 5) s.set(sprite_record::move_5::image_offset, c.offset);
    if (c.move_type == 7 || c.move_type == 8) s.set(sprite_record::move_7_8::image_offset, c.offset);
    slot_frame_counter.at(slot).set(2);
    // With this flag set get_new_image would advance; get_image_number must still read entry 2.
    s.set(sprite_record::image_changed, 1);
    slot_image_index.at(slot).set(77);
    EXPECT_EQ(kit::call(get_image_number_start, {slot}), c.want);
    // Only reads.
    EXPECT_EQ(slot_frame_counter.at(slot).get(), 2u);
    EXPECT_EQ(s.get(sprite_record::image_changed), 1u);
    EXPECT_EQ(slot_image_index.at(slot).get(), 77u);
    EXPECT_EQ(alt_step.at(slot).get(), 1u);
  }
}

// A macro block of the test's own: word data at `data`, `count`, the offsets in words.
void macro_block_with(uint32_t data, uint32_t count, std::initializer_list<uint32_t> offsets) {
  const Record block{macro_block.get()};
  // This offset is in bytes from the block's start, while the entries' offsets count two-byte
  // words from there.
  block.set(macro_block_layout::data_offset, data);
  block.set(macro_block_layout::count, count);
  uint32_t i = 0;
  for (uint32_t o : offsets) block.set(macro_block_layout::offset(i++), o);
}
// No value is zero when filled from 0xEE00, so an entry the routine failed to clear would show.
void fill_table(uint32_t value) {
  for (uint32_t i = 0; i < 50; ++i) macro_table.at(i).set(value + i);
}

// The count is compared as signed, so 0xFFFFFFFF is -1 and fills nothing, though the table is
// still cleared. Sixty is cut to 50.
TEST_F(ImagesMacrosTest, InitSpriteMacrosBuildsAtMostFiftyEntries) {
  // Read once and used after every reset, so the test relies on the block staying at the same
  // address.
  const uint32_t b = macro_block.get();
  const struct {
    const char* what;
    uint32_t count;
    uint32_t written;
  } cases[] = {{"none", 0, 0}, {"negative", 0xFFFFFFFF, 0}, {"three", 3, 3}, {"fifty", 50, 50}, {"sixty", 60, 50}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // Offsets 0, 7, 3, ... and the pointers after the table marked.
    macro_block_with(0x100, c.count, {});
    // All 60 offsets are filled whatever the count, so an entry built past the limit would hold a
    // pointer instead of 0. Entry 3 has offset 21 % 11 = 10, so it points 20 bytes into the word
    // data.
    for (uint32_t i = 0; i < 60; ++i) Record{b}.set(macro_block_layout::offset(i), (i * 7) % 11);
    fill_table(0xEE00);
    const uint32_t after = macro_table.address() + 4 * 50;  // effects_area2, effects_area, ...
    ASSERT_EQ(after, cpu.a[5] - 8952);
    std::vector<uint32_t> after_before;
    // Ten entries too many would spill over 40 bytes, well inside these 64.
    for (uint32_t i = 0; i < 64; ++i) after_before.push_back(read8(after + i));
    kit::call(init_sprite_macros_start);
    for (uint32_t i = 0; i < 50; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(macro_table.at(i).get(), i < c.written ? b + 0x100 + 2 * ((i * 7) % 11) : 0u);
    }
    for (uint32_t i = 0; i < 64; ++i) EXPECT_EQ(read8(after + i), after_before[i]) << "A5-8952 + " << i;
  }
}

TEST_F(ImagesMacrosTest, InitSpriteMacrosAgreesWithTheWorldsMacroBlock) {
  world::macros({{0x1001, 0xFFFF}, {0x0105, 0x2005, 0xFFFF}, {0xFFFF}});
  std::vector<uint32_t> world_table;
  for (uint32_t i = 0; i < 50; ++i) world_table.push_back(macro_table.at(i).get());
  // Wipes the table already saved, so a match can only come from the routine rebuilding it from
  // the block.
  fill_table(0xEE00);
  kit::call(init_sprite_macros_start);
  for (uint32_t i = 0; i < 50; ++i) EXPECT_EQ(macro_table.at(i).get(), world_table[i]) << i;
  // Macros are numbered from 1, so macro 2 is the second list and two bytes on is its second word.
  EXPECT_EQ(read16(world::macro(2) + 2), 0x2005u);
}

TEST_F(ImagesMacrosTest, TheImageAndMacroStepsWithYieldsMatchStraightRuns) {
  // One count below the table's 50 entries and one above, so both the plain and the capped fill
  // are run.
  for (uint32_t count : {3u, 60u}) {
    SCOPED_TRACE(count);
    kit::replay([count] {
      macro_block_with(0x40, count, {});
      for (uint32_t i = 0; i < 60; ++i) Record{macro_block.get()}.set(macro_block_layout::offset(i), i);
      kit::call(init_sprite_macros_start);
      walker_playing({4, 5, 999}, 0);
      // Three calls give 4, 5 and 4, enough to go through the replacement of the end mark.
      for (int i = 0; i < 3; ++i) kit::call(get_new_image_start, {kSlot});
      kit::call(get_new_macro_image_start, {kSlot, 3, 0x3245});
      kit::call(get_image_number_start, {kSlot});
    });
  }
}

}  // namespace
