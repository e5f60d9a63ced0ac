// The generated names against a few places known from the module's layout, the routine list
// against its rules, and the record views' arithmetic.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/routine_harness.h"

namespace {

TEST(Layout, GlobalsSitWhereTheModuleHasThem) {
  static_assert(lib_errno.offset == -2724);
  static_assert(heap_granted_size.offset == -340);
  static_assert(video_path.offset == -8784);
  static_assert(rt_pcl.offset == -11270 && rt_pcl.count == 6);
  static_assert(item_quantities.offset == -11230 && item_quantities.count == 28);
  static_assert(stream_table.offset == -2684 && stream_table.size == 28);
  static_assert(heap_segment_table.offset == -616);
  harness::reset();
  cpu.a[5] = 0x200000;
  EXPECT_EQ(lib_errno.address(), 0x200000u - 2724);
  EXPECT_EQ(rt_pcl.address(5), 0x200000u - 11250);          // rt_pcl_5
  EXPECT_EQ(item_quantities.address(27), 0x200000u - 11176); // the shield
  EXPECT_EQ(heap_segment_table.address(31), 0x200000u - 368);
}

TEST(Layout, EveryGlobalOnceAndInAddressOrder) {
  std::set<std::string> names;
  for (size_t i = 0; i < std::size(kGameGlobalTable); ++i) {
    const GlobalInfo& g = kGameGlobalTable[i];
    EXPECT_TRUE(names.insert(g.name).second) << g.name;
    if (i > 0) {
      EXPECT_LT(kGameGlobalTable[i - 1].offset, g.offset) << g.name;
    }
  }
}

// The routine list is in strictly rising address order, so no address appears twice; a name
// given twice, or shared with a global, does not compile.
constexpr bool routine_list_in_order() {
  for (size_t i = 1; i < std::size(kGameRoutines); ++i)
    if (kGameRoutines[i - 1].entry >= kGameRoutines[i].entry) return false;
  return true;
}
static_assert(routine_list_in_order(), "the routine list is not in rising address order");

TEST(Layout, RoutineNamesAreNoGlobalNames) {
  std::set<std::string> globals;
  for (const GlobalInfo& g : kGameGlobalTable) globals.insert(g.name);
  for (const GameRoutineName& r : kGameRoutines) EXPECT_FALSE(globals.count(r.name)) << r.name;
}

TEST(Layout, ViewsReadBigEndianWithTheirSign) {
  harness::reset();
  cpu.a[5] = 0x200000;
  write32(0x300000, 0xFFFE8001u);
  const Record r{0x300000};
  EXPECT_EQ(r.get(Field<2, true>{0}), -2);
  EXPECT_EQ(r.get(Field<2, false>{2}), 0x8001u);
  EXPECT_EQ(r.get(Field<1, true>{3}), 1);
  EXPECT_EQ(r.get(Field<1, true>{2}), -128);
  r.set(Field<2, false>{0}, 0x12345678u);  // only the low word is stored
  EXPECT_EQ(read32(0x300000), 0x56788001u);
  EXPECT_EQ(r.at(sprite_record::set_key), 0x300004u);
  // A record array: record i at offset + i * size.
  EXPECT_EQ(world_hotspots.at(2).address, 0x200000u - 13850 + 36);
}

}  // namespace
