// The scenario disc's shots: the shooters' shot is the walker set's last image, which no walker
// shows by its sequences or macros; and every image list the module gives (the hero's shots,
// the thrown things, the bomb, the hit and miss effects) holds images that the playfield's load
// fills in, and its end mark within its room.
#include <gtest/gtest.h>

#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/kit.h"

namespace {

namespace disc = kit::game_disc;
namespace pt = projectile_type;
using DiscShots = kit::Test;

constexpr uint32_t kSequenceEnd = 999, kMacroEnd = 0xFFFF;
// The facing offsets a macro's images are shown with: facing right, facing left.
constexpr uint32_t kFacingOffsets[] = {0, 3};

TEST_F(DiscShots, NoWalkerShowsTheShootersShot) {
  disc::build({.more_enemies = true});
  for (auto sequence : {walker_sequence_left, walker_sequence_right}) {
    uint32_t k = 0;
    for (; k < sequence.count && sequence.at(k).get() != kSequenceEnd; ++k)
      EXPECT_LT(sequence.at(k).get(), disc::kShooterShotImage) << "word " << k;
    EXPECT_LT(k, sequence.count) << "the sequence ends";
  }
  for (const auto* macros : {&disc::kMacros, &disc::kMoreEnemiesMacros})
    for (const std::vector<uint16_t>& m : *macros)
      for (uint16_t w : m) {
        if (w == kMacroEnd) break;
        for (uint32_t offset : kFacingOffsets) EXPECT_LT((w & macro_word::image_offset_mask) + offset, disc::kShooterShotImage);
      }
}

// The game's own run to place 1's first frame: the module's lists as the start-up set them up,
// and the room loaded with its area data. Every image a list names has its entry in the
// projectile image tables, and the load set it to a picture of the loaded area.
TEST_F(DiscShots, EveryListTheModuleGivesHoldsALoadedImage) {
  const disc::Room& room = disc::kRooms[disc::kPlaces[1].room];
  const uint32_t area_bytes = uint32_t(disc::playfield_data(room).area_blocks.size());
  ASSERT_GT(area_bytes, 0u) << "place 1's room has area data";
  // The tables as they stood when the load began.
  kit::spy(load_playfield_start).args(2).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{projectile_images.address(0), 4 * uint32_t(projectile_images.count)}};
  });
  whole_game::expect_whole(whole_game::run_game_until(update_tools_start), update_tools_start);
  const std::vector<kit::Call> loads = kit::calls_to(load_playfield_start);
  ASSERT_EQ(loads.size(), 1u) << "the playfield was loaded once";
  ASSERT_EQ(loads[0].args[1], 1u) << "with its area data";
  const kit::MemoryCopy& before = loads[0].copies.at(0);
  const uint32_t area = playfield_data_area.get();
  for (uint32_t type : disc::kAreaShotTypes)
    for (const auto side : {pt::left_images, pt::right_images}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", the list at +" << side.offset);
      const uint32_t list = Record{projectile_type_table.get() + pt::size * type}.get(side);
      const uint32_t room_for = world::image_list_room(type);
      uint32_t n = 0;
      while (n < room_for && read8(list + n) != pt::list_end) {
        const uint32_t image = read8(list + n);
        ASSERT_LT(image, uint32_t(projectile_images.count));
        const uint32_t entry = projectile_images.at(image).get();
        EXPECT_EQ(before.longword(4 * image), 0u) << "image " << image << " not set before the load";
        EXPECT_GE(entry, area) << "image " << image << " in the loaded area";
        EXPECT_LT(entry, area + area_bytes) << "image " << image << " in the loaded area";
        ++n;
      }
      EXPECT_GE(n, 1u) << "an image before the end mark";
      EXPECT_LT(n, room_for) << "the end mark within the list's room";
      EXPECT_EQ(read8(list), disc::kAreaShotImage);
    }
}

}  // namespace
