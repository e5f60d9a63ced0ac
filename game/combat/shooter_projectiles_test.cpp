/*
 * Checks how init_enemy_projectiles prepares the shots of shooting enemies. Each test places
 * shooters in slots, runs the routine once and looks at the shot type's two image lists and at the
 * image and mask tables those lists index. Shooters that must be passed over are checked by
 * comparing a snapshot of all that memory, and the log tells a silent skip from a reported one.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using ShooterProjectilesTest = kit::Test;

std::vector<uint8_t> bytes(uint32_t address, uint32_t n) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = uint8_t(read8(address + i));
  return v;
}
// Everything the shots' set-up may write, and the name after the tables.
std::vector<uint8_t> shot_memory() {
  std::vector<uint8_t> v = bytes(projectile_image_lists.address(), projectile_image_lists.size);
  // Starts at the masks and spans two tables of 66 longs, 528 bytes, plus 12 bytes more, so a
  // write past the tables is caught too.
  const std::vector<uint8_t> tables = bytes(projectile_image_masks.address(), 2 * 66 * 4 + 12);
  v.insert(v.end(), tables.begin(), tables.end());
  return v;
}

// A shooter of graphics set `set` (1-4) in `slot`: its images from sprite set entry set - 1,
// combat kind 2 with the shot image word.
void shooter(uint32_t slot, uint32_t set, int16_t word, bool sleeping = false) {
  world::sprite_set(set - 1, 10 + set);
  world::place_enemy(slot, {.x = 40, .y = 30, .set = set - 1, .active = !sleeping});
  // A sleeping shooter is not active, and only this flag sets it apart from an enemy out of play.
  if (sleeping) slot_sleeping.at(slot).set(1);
  // The key must equal the one given to the sprite set above: set 1 uses entry 0 and key 11 in
  // both places.
  world::define_enemy(slot, {.set_key = int16_t(10 + set)});
  world::combat(slot, 2).set(enemy_definition::kind_2::shot_images, uint32_t(word));
}

// Each slot has 24 image pointers of four bytes, so image 22 of slot 7 is long 7 * 24 + 22 = 190.
uint32_t slot_image(uint32_t slot, uint32_t i) { return read32(image_pointer_tables.get() + (24 * slot + i) * 4); }
// A mask record is 58 bytes, so image 22 lies 1276 bytes into its set's masks.
uint32_t mask_of(uint32_t set, uint32_t i) { return cmap_addresses.at(set).get() + 58 * i; }

void start() {
  world::projectile_types();
  // The fill values 160 to 175 are neither the end mark 255 nor one of the shot images 48 to 65,
  // so untouched list bytes can be recognised.
  for (uint32_t i = 0; i < 78; ++i) write8(projectile_image_lists.address(i), 0xA0 + (i & 0x0F));
  kit::put_string(music_file_name, "music");
}

std::vector<uint8_t> list(uint32_t type, world::Side side, uint32_t n) {
  return bytes(world::image_list_address(type, side), n);
}

// Counts how often the routine's name occurs, which equals the number of lines only while each
// line names it once.
int log_lines(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("init_enemy_projectiles"); at != std::string::npos;
       at = text.find("init_enemy_projectiles", at + 1))
    ++n;
  return n;
}
}  // namespace

TEST_F(ShooterProjectilesTest, AShooterLendsItsLastImagesToItsShots) {
  struct Case {
    const char* what;
    uint32_t set;
    int16_t word;
    bool sleeping;
    std::vector<uint32_t> right_src, left_src;  // the slot's images behind each list's images
  };
  // Up to word 3 both directions share the last images. Above that the word is halved, the right
  // list coming first: word 5 gives two each, 20 and 21, then 22 and 23.
  const Case cases[] = {
      {"word 2: the last two, both ways", 1, 2, false, {22, 23}, {22, 23}},
      {"word 5: two each way, asleep", 2, 5, true, {20, 21}, {22, 23}},
      {"word 1", 3, 1, false, {23}, {23}},
      {"word 3", 3, 3, false, {21, 22, 23}, {21, 22, 23}},
      {"word 6: up to image 65", 3, 6, false, {18, 19, 20}, {21, 22, 23}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start();
    const uint32_t slot = 7;
    shooter(slot, c.set, c.word, c.sleeping);
    const std::vector<uint8_t> neighbours = bytes(projectile_image_lists.address(), 78);
    kit::call(init_enemy_projectiles_start);

    // Each set has its own type and six image numbers: set 1 is type 2 from 48, set 3 is type 4
    // from 60 to 65.
    const uint32_t type = c.set + 1, first = 48 + 6 * (c.set - 1);
    const uint32_t n = uint32_t(c.right_src.size());
    // For set 2 with word 5 the right list holds 54 and 55 and the left one 56 and 57. With a
    // shared word both lists hold the same numbers.
    const uint32_t offset = c.word > 3 ? n : 0;
    std::vector<uint8_t> right, left;
    for (uint32_t f = 0; f < n; ++f) {
      right.push_back(uint8_t(first + f));
      left.push_back(uint8_t(first + f + offset));
    }
    right.push_back(255);
    left.push_back(255);
    EXPECT_EQ(list(type, world::Side::right, n + 1), right);
    EXPECT_EQ(list(type, world::Side::left, n + 1), left);
    for (uint32_t f = 0; f < n; ++f) {
      SCOPED_TRACE(f);
      EXPECT_EQ(projectile_images.at(right[f]).get(), slot_image(slot, c.right_src[f]));
      EXPECT_EQ(projectile_image_masks.at(right[f]).get(), mask_of(c.set, c.right_src[f]));
      EXPECT_EQ(projectile_images.at(left[f]).get(), slot_image(slot, c.left_src[f]));
      EXPECT_EQ(projectile_image_masks.at(left[f]).get(), mask_of(c.set, c.left_src[f]));
    }
    // Only the type's own lists changed.
    const uint32_t right_at = world::image_list_address(type, world::Side::right) - projectile_image_lists.address();
    const uint32_t left_at = world::image_list_address(type, world::Side::left) - projectile_image_lists.address();
    std::vector<uint8_t> want = neighbours;
    // Runs to n inclusive because the closing 255 belongs to the list. Three images and the 255
    // fill its four bytes exactly.
    for (uint32_t i = 0; i <= n; ++i) {
      want[right_at + i] = right[i];
      want[left_at + i] = left[i];
    }
    EXPECT_EQ(bytes(projectile_image_lists.address(), 78), want);
    EXPECT_EQ(emu_name(music_file_name.address()), "music") << "the name after the image tables";
    EXPECT_EQ(log_lines(kit::log_text()), 0);
  }
}

TEST_F(ShooterProjectilesTest, SlotsOutOfPlayAndOtherKindsAreLeftAlone) {
  start();
  shooter(3, 1, 2);
  slot_active.at(3).set(0);  // neither active nor asleep
  shooter(4, 2, 2);
  world::combat(4, 3);  // another kind
  const auto before = shot_memory();
  kit::call(init_enemy_projectiles_start);
  EXPECT_EQ(shot_memory(), before);
  EXPECT_EQ(log_lines(kit::log_text()), 0);
}

TEST_F(ShooterProjectilesTest, ShotsWithoutRoomInTheirListsAreSkippedWithALogLine) {
  struct Case {
    const char* what;
    uint32_t set;
    int16_t word;
  };
  // Words 1 to 6 are the range that fits. Set 4 would begin at 48 + 6 * 3 = 66, one past the last
  // entry of the 66-entry tables.
  const Case cases[] = {
      {"word 0", 1, 0}, {"word -1", 1, -1}, {"word 7", 2, 7}, {"word 200", 3, 200},
      {"set 4, whose images would start at 66", 4, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    start();
    shooter(5, c.set, c.word);
    const auto before = shot_memory();
    kit::call(init_enemy_projectiles_start);
    EXPECT_EQ(shot_memory(), before);
    EXPECT_EQ(log_lines(kit::log_text()), 1);
  }
  // A set outside 1-4, and a good shooter after the bad one still prepared.
  kit::reset();
  start();
  shooter(5, 1, 2);
  // Only the slot's set number is spoilt; the rest of this shooter stays valid, so the one log
  // line must come from it.
  slot_set_number.at(5).set(9);
  shooter(6, 1, 1);
  kit::call(init_enemy_projectiles_start);
  // Slot 6 has word 1, so its list is a single image, number 48, taken from its last image, 23.
  EXPECT_EQ(list(2, world::Side::right, 2), (std::vector<uint8_t>{48, 255}));
  EXPECT_EQ(projectile_images.at(48).get(), slot_image(6, 23));
  EXPECT_EQ(log_lines(kit::log_text()), 1);
}

TEST_F(ShooterProjectilesTest, TheSetUpIsTheSameWithYields) {
  kit::replay([] {
    // The three shooters use sets 1 to 3 and cover a halved word, a sleeping enemy, shared lists
    // and the last slot, 20.
    start();
    shooter(2, 1, 5);
    shooter(9, 2, 3, true);
    shooter(20, 3, 1);
    kit::call(init_enemy_projectiles_start);
  });
}
