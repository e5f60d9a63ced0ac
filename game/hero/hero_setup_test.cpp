/*
 * Checks the routines that set up the hero, pick its action by code and move it sideways. Each
 * test prepares the module's data or a placed hero, calls one routine through kit::call and reads
 * the records back. The set-up test first fills the records with marker bytes, so it shows both
 * what init_tovi writes and what it leaves alone. The others cover signed image offsets, yields,
 * codes no entry holds, and how facing decides where the image goes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using HeroSetupTest = kit::Test;

// Bytes are widened to 32 bits so that a failed comparison prints numbers instead of characters.
std::vector<uint32_t> bytes_at(uint32_t address, uint32_t count) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < count; ++i) out.push_back(read8(address + i));
  return out;
}
void fill(uint32_t address, uint32_t count, uint8_t value) {
  for (uint32_t i = 0; i < count; ++i) write8(address + i, value);
}

Record hero() { return hero_sprite_record.at(0); }
Record hero_pos() { return hero_position_record.at(0); }

// The table init_tovi writes: code and the sequence's place (A5 offset).
struct Row {
  uint32_t code;
  int32_t sequence;
};
// The places follow from the sequence block, which starts at -6610 with code 16: code 0 lies 86
// bytes in, and -6610 + 86 = -6524. Codes 4 and 5 share -6540, and codes 1 and 3 have no row.
constexpr Row kTable[15] = {{0, -6524},  {2, -6534},  {4, -6540},  {5, -6540},  {6, -6548},
                            {7, -6556},  {8, -6560},  {9, -6570},  {10, -6578}, {11, -6584},
                            {12, -6590}, {13, -6596}, {14, -6602}, {15, -6606}, {16, -6610}};

TEST_F(HeroSetupTest, InitToviSetsUpTheHeroAtItsStartWhateverCameBefore) {
  world::module_data();
  scroll_x.set(10);
  scroll_y.set(5);
  // Whatever the last playfield left: every byte of the records and the table marked.
  fill(hero_sprite_record.address(), sprite_record::size, 0xA5);
  // Each area gets its own marker, so a byte copied from one to another would show.
  fill(hero_motion_record.address(), motion_record::size, 0x5A);
  fill(hero_action_table.address(), 15 * action_record::size, 0x77);
  fill(stick_record.address(), stick_record_fields::size, 0x3C);
  // Left, so that the change to facing right is visible; it is set after the fill, which would
  // overwrite it.
  hero().set(sprite_record::facing, 6);
  rest_count.set(7);
  fall_count.set(2);
  // Both snapshots come after the marking and before the call, because they are the base of the
  // expected bytes.
  const std::vector<uint32_t> sprite_before = bytes_at(hero_sprite_record.address(), sprite_record::size);
  const std::vector<uint32_t> motion_before = bytes_at(hero_motion_record.address(), motion_record::size);

  // The result is the index of the standing entry, and code 0 sits in entry 0.
  EXPECT_EQ(kit::call(init_tovi_start, {40, 30}), 0u);

  // With the scroll at (10, 5), the start (40, 30) gives screen position (30, 25), and the image
  // corner, 8 left and 14 up, gives (22, 11).
  EXPECT_EQ(hero_pos().get(position_record::screen_x), 30);
  EXPECT_EQ(hero_pos().get(position_record::screen_y), 25);
  EXPECT_EQ(hero_pos().get(position_record::x), 40);
  EXPECT_EQ(hero_pos().get(position_record::y), 30);
  EXPECT_EQ(slot_x.at(0).get(), 22);
  EXPECT_EQ(slot_y.at(0).get(), 11);
  EXPECT_EQ(slot_previous_x.at(0).get(), 22u);
  EXPECT_EQ(slot_previous_y.at(0).get(), 11u);
  EXPECT_EQ(slot_active.at(0).get(), 1u);
  EXPECT_EQ(slot_drawn.at(0).get(), 1u);

  // The sprite record field by field; jump_phase, big_jump and the enemies' bytes kept.
  std::vector<uint32_t> want = sprite_before;
  // Overwrites the expected bytes from offset onward; bytes no call names keep their marker and so
  // must come through unchanged.
  auto expect_field = [&](uint32_t offset, std::initializer_list<uint32_t> bytes) {
    for (uint32_t b : bytes) want[offset++] = b;
  };
  // The facing is a four-byte field with its high byte first, so 2 stands in the last byte.
  expect_field(0, {0, 0, 0, 2});  // facing right
  expect_field(4, {0, 0});        // set_key
  expect_field(6, {0, 0});        // jumping_up, jumping_down
  // This run fills offsets 9 to 19, with 10 at 9 and 12 and the 1 of image_changed at 16. Offset 8
  // is passed over and keeps its marker.
  expect_field(9, {10, 0, 0, 10, 0, 0, 0, 1, 0, 0, 0});  // up_count .. riding
  EXPECT_EQ(bytes_at(hero_sprite_record.address(), sprite_record::size), want);
  std::vector<uint32_t> motion_want = motion_before;
  motion_want[motion_record::block_12.offset] = 0;
  EXPECT_EQ(bytes_at(hero_motion_record.address(), motion_record::size), motion_want);
  EXPECT_EQ(rest_count.get(), 7u);
  EXPECT_EQ(fall_count.get(), 2u);
  EXPECT_EQ(bytes_at(stick_record.address(), stick_record_fields::size),
            std::vector<uint32_t>(stick_record_fields::size, 0x3C));

  // The table: codes and sequences, byte +1 as it was.
  for (uint32_t i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    const Record entry = hero_action_table.at(i);
    EXPECT_EQ(entry.get(action_record::action_code), kTable[i].code);
    EXPECT_EQ(read8(entry.address + 1), 0x77u);
    EXPECT_EQ(entry.get(action_record::image_sequence), cpu.a[5] + uint32_t(kTable[i].sequence));
  }
  // The 24 pointers from the block's offsets, and the standing image shown.
  for (uint32_t n = 0; n < 24; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(read32(image_pointer_tables.get() + 4 * n), world::hero_image(n));
  }
  // The first word of the standing sequence now picks image 17. 999 is far past the 24 pointers,
  // so the test fails if the second word is used. The change survives the next call because
  // init_tovi rewrites the action table but not the sequences.
  world::put_hero_sequence(0, {17, 999});
  kit::call(init_tovi_start, {40, 30});
  EXPECT_EQ(slot_image_pointer.at(0).get(), world::hero_image(17));
  EXPECT_EQ(read8(slot_image_pointer.at(0).get()), 18u);
}

TEST_F(HeroSetupTest, InitToviTakesTheImageOffsetsAsSigned) {
  world::module_data();
  Record block{hero_image_area.get()};
  // Read as signed, the offset puts the pointer before the image data, which starts 108 bytes into
  // the block: 108 - 100 leaves it 8 bytes past the block's start.
  block.set(hero_image_layout::image_offset(0), uint32_t(-100));
  kit::call(init_tovi_start, {0, 0});
  EXPECT_EQ(read32(image_pointer_tables.get()), hero_image_area.get() + 108 - 100);
}

TEST_F(HeroSetupTest, InitToviWithYieldsMatchesAStraightRun) {
  kit::replay([] {
    world::module_data();
    scroll_x.set(3);
    kit::call(init_tovi_start, {12, 50});
  });
}

TEST_F(HeroSetupTest, GoFindHeroActionPicksTheFirstEntryWithTheCodesLowByte) {
  world::module_data();
  world::start_hero(20, 20);
  // Codes 1, 3 and 17 are in no entry and give 15, one past the table. The last two show the cut
  // to a byte: 0x304 becomes 4, at index 2, and 0xFFFFFF10 becomes 16, at index 14.
  const struct {
    uint32_t code, index;
  } cases[] = {{0, 0}, {2, 1}, {4, 2}, {5, 3}, {8, 6}, {16, 14}, {1, 15}, {3, 15}, {17, 15}, {0x304, 2}, {0xFFFFFF10, 14}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    // 9 is the answer to none of the cases, so an index left unwritten is caught.
    slot_action_index.at(0).set(9);
    slot_frame_counter.at(0).set(4);
    hero().set(sprite_record::image_changed, 1);
    kit::call(go_find_hero_action_start, {c.code});
    EXPECT_EQ(slot_action_index.at(0).get(), c.index);
    EXPECT_EQ(slot_action_index.at(1).get(), 0u);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 4u);
    EXPECT_EQ(hero().get(sprite_record::image_changed), 1u);
  }
}

TEST_F(HeroSetupTest, TheSettersMoveTheHeroAndPlaceItsImageByTheFacing) {
  const struct {
    const char* what;
    bool with_dir;
    // The facing before differs from the one expected wherever the step should turn the hero, so a
    // missing write shows.
    int32_t facing_before, dx;
    int32_t facing, offset;  // slot_x = screen_x - offset
  } cases[] = {
      {"and_dir, 0 faces right", true, 6, 0, 2, 8},
      {"and_dir, -1 faces left", true, 2, -1, 6, 9},
      {"and_dir, +3 faces right", true, 6, 3, 2, 8},
      {"and_dir, -4 stays left", true, 6, -4, 6, 9},
      {"position keeps left", false, 6, 2, 6, 9},
      {"position keeps right going left", false, 2, -3, 2, 8},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // With the scroll at 7, column 50 is screen column 43. A step of -1 with facing gives 42 and
    // an image at 42 - 9 = 33.
    scroll_x.set(7);
    world::place_hero(50, 40, c.facing_before);
    const int32_t slot_y_before = slot_y.at(0).get();
    hero().set(sprite_record::moved, 0);
    // A negative step passes as its 32-bit pattern, and the addition wraps round to the right
    // column.
    kit::call(c.with_dir ? set_tovi_position_and_dir_start : set_tovi_position_start, {uint32_t(c.dx)});
    EXPECT_EQ(hero_pos().get(position_record::x), 50 + c.dx);
    EXPECT_EQ(hero_pos().get(position_record::screen_x), 43 + c.dx);
    EXPECT_EQ(hero_pos().get(position_record::y), 40);
    EXPECT_EQ(hero().get(sprite_record::facing), c.facing);
    // set_tovi_position only adds dx to the image's old place, so its cases also rely on
    // place_hero having used the offset of the facing: 43 - 9 = 34, plus 2 is 36.
    EXPECT_EQ(slot_x.at(0).get(), 43 + c.dx - c.offset);
    EXPECT_EQ(slot_y.at(0).get(), slot_y_before);
    EXPECT_EQ(hero().get(sprite_record::moved), 1u);
  }
}

}  // namespace
