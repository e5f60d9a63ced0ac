// The scenario disc's shots: the shooters' shot is the walker set's last image, which no walker
// shows by its sequences or macros; and every image list the module gives (the hero's shots,
// the thrown things, the bomb, the hit and miss effects) holds an image the tables have and its
// end mark within its room.
#include <gtest/gtest.h>

#include <vector>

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

TEST_F(DiscShots, EveryListTheModuleGivesHoldsALoadedImage) {
  disc::build();
  world::projectile_types();
  for (uint32_t type : disc::kAreaShotTypes)
    for (const auto side : {pt::left_images, pt::right_images}) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", the list at +" << side.offset);
      const uint32_t list = Record{projectile_type_table.get() + pt::size * type}.get(side);
      const uint32_t room = world::image_list_room(type);
      uint32_t n = 0;
      while (n < room && read8(list + n) != pt::list_end) {
        EXPECT_LT(read8(list + n), uint32_t(projectile_images.count));
        ++n;
      }
      EXPECT_GE(n, 1u) << "an image before the end mark";
      EXPECT_LT(n, room) << "the end mark within the list's room";
      EXPECT_EQ(read8(list), disc::kAreaShotImage);
    }
}

}  // namespace
