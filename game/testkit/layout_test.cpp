/*
 * Checks the layout that a fresh kit machine starts with, before any game routine runs. The
 * fixture's reset builds it, and the tests only read the globals, the emulated memory and the area
 * list. One compares pointers and table entries with expected relations; the other checks that the
 * listed areas overlap neither each other nor the game's data area.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using LayoutTest = kit::Test;

TEST_F(LayoutTest, TheStandardLayoutHoldsTheDisplaySetUpsRelations) {
  struct Relation {
    const char* name;
    // The expected offsets are written as plain numbers, so a changed constant in the layout code
    // shows up here as a failure.
    uint32_t got, want;
  } relations[] = {
      {"plane_a_buffer1", plane_a_buffer1.get(), plane_a_buffer0.get() + 99872},
      {"plane_a_buffer2", plane_a_buffer2.get(), plane_a_buffer1.get() + 99840},
      {"plane_b_buffer3", plane_b_buffer3.get(), plane_b_memory.get() + 276480},
      {"rt_record_area", rt_record_area.get(), plane_a_buffer2.get()},
      {"line_offset_table", line_offset_table.get(), rt_record_area.get() + 514},
      {"line_offset_table[239]", read32(line_offset_table.get() + 4 * 239), 99424},
      {"rt_pcl[5]", rt_pcl.at(5).get(), rt_record_area.get() + 486},
      {"PCB signal", read16(rt_pcb.get() + 2), 501},
      {"PCB audio CIL", read32(rt_pcb.get() + 18), rt_record_area.get() + 154},
      {"cmap_addresses[3]", cmap_addresses.at(3).get(), cmap_area1.get() + 2784},
      {"cmap_addresses[5]", cmap_addresses.at(5).get(), projectile_area.get()},
      {"label_area", label_area.get(), playfield_data_area.get()},
      {"enemy_definition_base", enemy_definition_base.get(), enemy_data_area.get() + 32},
      {"sprite_records[20]", sprite_records.at(20).get(), sprite_record_area.get() + 640 + 48 * 19},
      {"position_records[0]", position_records.at(0).get(), hero_position_record.address()},
      {"image_pointer_tables", image_pointer_tables.get(), sprite_record_area.get() + 1920},
      {"palette entry 65", read32(palette_instructions.get() + 4 * 65), 0xC3000001},
      {"frame_alarm_id", frame_alarm_id.get(), 0xFFFFFFFF},
      {"lib_signal_handler", lib_signal_handler.get(), signal_handler_start},
  };
  for (const Relation& r : relations) EXPECT_EQ(r.got, r.want) << r.name;
}

TEST_F(LayoutTest, TheAreasLieApartInsideTheirBlocksAndApartFromTheGlobals) {
  // A copy, because sorting must not reorder the kit's own list.
  std::vector<kit::LayoutArea> a = kit::layout_areas();
  std::sort(a.begin(), a.end(), [](const auto& x, const auto& y) { return x.address < y.address; });
  for (size_t i = 1; i < a.size(); ++i)
    EXPECT_LE(a[i - 1].address + a[i - 1].size, a[i].address) << a[i - 1].name << " runs into " << a[i].name;
  // Holds only while data_memory is the highest of the three blocks and effects_area runs to its
  // end.
  EXPECT_EQ(a.back().address + a.back().size, data_memory.get() + 130048) << "the last area ends its block";
  // No call is running, so A7 still marks the top of the stack.
  const uint32_t globals_low = cpu.a[5] - 14376, stack_top = cpu.a[7];
  for (const auto& x : a) EXPECT_TRUE(x.address >= stack_top || x.address + x.size <= globals_low) << x.name;
}

}  // namespace
