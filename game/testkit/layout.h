// The standard layout: every buffer pointer and table that the display set-up leaves, each in
// its own test memory with the sizes and relations the display set-up gives, so that a test
// states only what differs. Reset applies it:
//
//   plane A memory (291,872 bytes): plane_a_buffer0 99,872 bytes, plane_a_buffer1 =
//     plane_a_buffer0 + 99,872 (99,840 bytes), plane_a_buffer2 = plane_a_buffer1 + 99,840;
//   plane B memory (317,440 bytes): plane_b_buffer, plane_b_buffer1 (+ 92,160),
//     plane_b_buffer2 (+ 184,320), plane_b_buffer3 (+ 276,480, 40,960 bytes);
//   data_memory (130,048 bytes) with macro_block, map_picture_area, playfield_picture_area,
//     data_record_area and effects_area;
//   in plane_a_buffer2: the 514-byte real-time records at rt_record_area, laid out as
//     init_rtr lays them out (PCB status 0, signal 501, record count and masks 0, the three
//     CILs named; CILs and PCLs zero; rt_pcb, rt_video_cil, rt_audio_cil, rt_data_cil and
//     rt_pcl[0..5] pointing at them), then line_offset_table (entry y = y x 416),
//     line_starts_a (240 longs), line_starts_b (720 longs), palette_instructions (130 longs,
//     entries 0 and 65 = 0xC3000000 and 0xC3000001) and the data areas after them;
//   in plane_b_buffer3: collision_map (18,432 bytes), cmap_area1, playfield_table_area,
//     sprite_record_area and the enemy areas;
//   cmap_addresses: [0] cmap_area0, [1]-[3] cmap_area1 + 0, + 1,392, + 2,784, [4] cmap_area4,
//     [5] projectile_area;
//   motion_records, sprite_records, position_records: entry 0 at the hero's records in the
//     globals; slot n (1-20) in sprite_record_area at 32 (n - 1), 640 + 48 (n - 1) and
//     1,600 + 16 (n - 1); image_pointer_tables = sprite_record_area + 1,920;
//   the display ids and video_path: the distinct test values below; display_variant_flag and
//     plane_a_selector 0;
//   frame_alarm_id = -1, as the module's data has it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

inline constexpr uint32_t kVideoPath = 29;
inline constexpr uint32_t kFctA = 1, kFctB = 2;
inline constexpr uint32_t kLctA0 = 3, kLctA1 = 4, kLctB0 = 5, kLctB1 = 6;
inline constexpr uint32_t kLctA4 = 7, kLctB4 = 8, kLctA40 = 9, kLctB40 = 10;

// One buffer or area of the layout.
struct LayoutArea {
  std::string name;
  uint32_t address;
  uint32_t size;
};
// Every buffer and area of the layout, as it stands after reset.
const std::vector<LayoutArea>& layout_areas();

}  // namespace kit
