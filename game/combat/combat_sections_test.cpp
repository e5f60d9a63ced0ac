#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/combat/combat_section_fixture.h"
#include "game/combat/enemy_combat_frame.h"
#include "game/testkit/combat_world.h"
#include "game/testkit/kit.h"

namespace {
using CombatSectionsTest = kit::Test;
namespace ec = enemy_combat;

constexpr uint32_t kSlot = 6;

using combat_section::enter_as_the_frame;

TEST_F(CombatSectionsTest, ASectionStandInLogsWhatItFoundAndJumpsToTheEndOfSlot) {
  // A plain stand-in at the end of slot returns to the kit: had the section stand-in returned
  // by an RTS itself, the end of slot would never be reached.
  kit::stand_in(ec::kEndOfSlot).name("end of slot");
  world::section(ec::kKindBEntry, [](const world::SectionEntry& e) {
    attack_power.at(e.slot).set(3);
    combat_state.at(e.slot).set(2);
  });
  world::define_enemy(kSlot, {});
  // The hero's values are passed in rather than read from slot 0, so the logged entry must show
  // -4, 70 and 1 from the frame's locals.
  enter_as_the_frame(kSlot, -4, 70, 1);
  kit::call(ec::kKindBEntry);

  ASSERT_EQ(kit::calls().size(), 2u);
  EXPECT_EQ(kit::calls()[0].name, "combat_kind_b");
  EXPECT_EQ(kit::calls()[1].name, "end of slot");
  EXPECT_EQ(world::section_entries(ec::kKindBEntry),
            std::vector<world::SectionEntry>{world::expected_section_entry(kSlot, -4, 70, 1)});
  EXPECT_EQ(attack_power.at(kSlot).get(), 3u);
  EXPECT_EQ(combat_state.at(kSlot).get(), 2u);
}

TEST_F(CombatSectionsTest, ASectionStandInYieldsOnceWhenAsked) {
  kit::stand_in(ec::kEndOfSlot);
  int acted = 0;
  // The yield must not repeat the action or log a second call when the section is resumed.
  world::section(ec::kKindCEntry, [&acted](const world::SectionEntry&) { ++acted; }).yield_once();
  world::define_enemy(kSlot, {});
  enter_as_the_frame(kSlot, 0, 0, 0);
  kit::call(ec::kKindCEntry);
  EXPECT_EQ(kit::yield_count(ec::kKindCEntry), 1);
  EXPECT_EQ(acted, 1);
  EXPECT_EQ(kit::call_count(ec::kKindCEntry), 1);
  EXPECT_EQ(kit::call_count(ec::kEndOfSlot), 1);
}

}  // namespace
