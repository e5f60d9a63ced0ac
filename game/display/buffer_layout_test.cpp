/*
 * Checks the area pointers and address tables that align_buffers_and_tables writes. The first test
 * saves the pointers of the kit's own layout, wipes them, runs the routine and compares, then
 * tests single entries against offsets written out as numbers. The second replays the same wipe
 * and call to exercise the loops that fill the tables.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using LayoutTest = kit::Test;
using Long = GlobalView<4, false, kGameBase>;

// The view holds just an offset and adds A5 at each access, so a static table of these can be
// built before the base register is set.
struct Named {
  const char* name;
  Long global;
};
// Every area pointer the layout sets, in the standard layout the kit builds on its own.
const Named kAreas[] = {
    {"macro_block", macro_block},
    {"map_picture_area", map_picture_area},
    {"playfield_picture_area", playfield_picture_area},
    {"data_record_area", data_record_area},
    {"effects_area", effects_area},
    {"rt_record_area", rt_record_area},
    {"line_offset_table", line_offset_table},
    {"line_starts_a", line_starts_a},
    {"line_starts_b", line_starts_b},
    {"palette_instructions", palette_instructions},
    {"initial_data_area", initial_data_area},
    {"playfield_data_area", playfield_data_area},
    {"label_area", label_area},
    {"cmap_area4", cmap_area4},
    {"projectile_area", projectile_area},
    {"hero_image_area", hero_image_area},
    {"cmap_area0", cmap_area0},
    {"effects_area2", effects_area2},
    {"collision_map", collision_map},
    {"cmap_area1", cmap_area1},
    {"playfield_table_area", playfield_table_area},
    {"sprite_record_area", sprite_record_area},
    {"enemy_data_area", enemy_data_area},
    {"enemy_definition_base", enemy_definition_base},
    {"riding_path_area", riding_path_area},
    {"riding_path_area2", riding_path_area2},
    {"enemy_list_area", enemy_list_area},
    {"enemy_list_area2", enemy_list_area2},
};

// Wipes what the layout writes, so that every value seen afterwards was written by it.
void wipe() {
  // A pointer the routine fails to write keeps this value and no longer matches the saved one.
  for (const Named& a : kAreas) a.global.set(0xDEAD0000);
  mem_fill(cmap_addresses.address(), 0xEE, 4 * cmap_addresses.count);
  // 21 longs each: entry 0 for the hero, which the routine sets apart from its loop, and entries
  // 1-20 for the enemies.
  for (auto arr : {motion_records, sprite_records, position_records}) mem_fill(arr.address(), 0xEE, 4 * 21);
  image_pointer_tables.set(0xDEAD0000);
}

uint32_t u(int64_t v) { return uint32_t(v); }

}  // namespace

TEST_F(LayoutTest, AreasAndAddressTablesFollowTheThreeBlocks) {
  // Must be read before the wipe, as the kit's layout and the routine's result share the same
  // globals.
  std::vector<uint32_t> expected;
  for (const Named& a : kAreas) expected.push_back(a.global.get());
  wipe();
  kit::call(align_buffers_and_tables_start);
  for (size_t i = 0; i < std::size(kAreas); ++i) EXPECT_EQ(kAreas[i].global.get(), expected[i]) << kAreas[i].name;

  // Read after the call, since the wipe has overwritten both pointers.
  const uint32_t b = sprite_record_area.get();
  const uint32_t lines = line_offset_table.get();
  struct Invariant {
    const char* what;
    uint32_t actual, expected;
  };
  // The slot offsets follow from the record sizes. Motion records are 32 bytes, so slot 20 lies at
  // 19 * 32 = 608 and the sprite records begin at 20 * 32 = 640. Those are 48 bytes, which puts
  // slot 20 at 640 + 912 = 1552 and the position records at 1600. At 16 bytes each they end at
  // 1920, where the image pointer tables start. The last three rows add up whole blocks, so a
  // changed area size shows there even if the kit's layout changed with it.
  const Invariant invariants[] = {
      {"the label area is the playfield data area", label_area.get(), playfield_data_area.get()},
      {"enemy definitions after 32 bytes", enemy_definition_base.get(), enemy_data_area.get() + 32},
      {"cmap 0", cmap_addresses.at(0).get(), cmap_area0.get()},
      {"cmap 1", cmap_addresses.at(1).get(), cmap_area1.get()},
      {"cmap 2", cmap_addresses.at(2).get(), cmap_area1.get() + 1392},
      {"cmap 3", cmap_addresses.at(3).get(), cmap_area1.get() + 2784},
      {"cmap 4", cmap_addresses.at(4).get(), cmap_area4.get()},
      {"cmap 5 is the projectile area", cmap_addresses.at(5).get(), projectile_area.get()},
      {"line 0", read32(lines), 0},
      {"line 1", read32(lines + 4), 416},
      {"line 239", read32(lines + 4 * 239), 99424},
      {"the line table is not 4-byte aligned", lines % 4, 2},
      {"hero motion record", motion_records.at(0).get(), hero_motion_record.address()},
      {"hero sprite record", sprite_records.at(0).get(), hero_sprite_record.address()},
      {"hero position record", position_records.at(0).get(), hero_position_record.address()},
      {"slot 1 motion record", motion_records.at(1).get(), b},
      {"slot 1 sprite record", sprite_records.at(1).get(), b + 640},
      {"slot 1 position record", position_records.at(1).get(), b + 1600},
      {"slot 20 motion record", motion_records.at(20).get(), b + 608},
      {"slot 20 sprite record", sprite_records.at(20).get(), b + 1552},
      {"slot 20 position record", position_records.at(20).get(), b + 1904},
      {"image pointer tables", image_pointer_tables.get(), b + 1920},
      {"the data block's last area ends with it", effects_area.get() + 32768, data_memory.get() + 130048},
      {"buffer 2's last area ends with it", effects_area2.get() + 11862, plane_a_buffer2.get() + 92160},
      {"plane B's last area ends with its block", enemy_list_area2.get() + 6852, plane_b_buffer3.get() + 40960},
  };
  for (const Invariant& i : invariants) EXPECT_EQ(i.actual, i.expected) << i.what;
  // Covers the lines between the three sampled above; ASSERT stops at the first wrong one instead
  // of reporting up to 240.
  for (uint32_t y = 0; y < 240; ++y) ASSERT_EQ(read32(lines + 4 * y), u(416 * y)) << "line " << y;
}

TEST_F(LayoutTest, TheTableLoopsResumeAtTheirHeads) {
  // The wipe belongs to the replayed steps, so a run cannot pass on pointers left by an earlier
  // one. The loops keep their index in D7, which is what lets them carry on from the head with the
  // right entry.
  kit::replay([] {
    wipe();
    kit::call(align_buffers_and_tables_start);
  });
}
