// The standard layout: what the display set-up leaves, each buffer in its own test memory.
#include "game/globals.h"
#include "game/records.h"
#include "game/testkit/kit_state.h"
#include "game/testkit/layout.h"
#include "runtime/cdrtos/os_memory.h"

namespace kit {
namespace {

// Exactly what plane A's three buffers take: 99,872 + 99,840 + 92,160 = 291,872. Whatever is
// carved out of plane_a_buffer2 must therefore fit in 92,160 bytes.
constexpr uint32_t kPlaneAMemory = 291872;
constexpr uint32_t kPlaneBMemory = 317440;
constexpr uint32_t kDataMemory = 130048;
constexpr uint32_t kWideBuffer = 99840;  // 416 x 240
constexpr uint32_t kPlaneBuffer = 92160;  // 384 x 240

// Kept between resets and handed out by reference through layout_areas, so a reference held across
// a reset shows the new machine's areas.
std::vector<LayoutArea>& areas() {
  static std::vector<LayoutArea> list;
  return list;
}

// Records an area for layout_areas and nothing else: it allocates no memory and sets no pointer.
// The offsets and sizes passed here must be kept in step by hand with the pointers set beside
// them.
void area(const char* name, uint32_t address, uint32_t size) { areas().push_back({name, address, size}); }

}  // namespace

const std::vector<LayoutArea>& layout_areas() { return areas(); }

namespace detail {

// Allocates three blocks, cuts them up at fixed offsets and stores each address in its global.
// Reset calls it after os_init and after A5 is set, since it needs both OS memory and the game's
// data area.
void apply_standard_layout() {
  // Without this the list would still hold the areas of the previous reset, with addresses from
  // that machine.
  areas().clear();
  video_path.set(kVideoPath);
  fct_a.set(kFctA);
  fct_b.set(kFctB);
  lct_a0.set(kLctA0);
  lct_a1.set(kLctA1);
  lct_b0.set(kLctB0);
  lct_b1.set(kLctB1);
  lct_a_4.set(kLctA4);
  lct_b_4.set(kLctB4);
  lct_a_40.set(kLctA40);
  lct_b_40.set(kLctB40);
  display_variant_flag.set(0);
  plane_a_selector.set(0);
  frame_alarm_id.set(0xFFFFFFFFu);

  // The three blocks of colour memory.
  const uint32_t a = alloc_os_memory(kPlaneAMemory);
  const uint32_t b = alloc_os_memory(kPlaneBMemory);
  const uint32_t d = alloc_os_memory(kDataMemory);
  plane_a_memory.set(a);
  plane_a_buffer0.set(a);
  plane_a_buffer1.set(a + 99872);
  plane_a_buffer2.set(a + 99872 + kWideBuffer);
  plane_b_memory.set(b);
  plane_b_buffer.set(b);
  plane_b_buffer1.set(b + kPlaneBuffer);
  plane_b_buffer2.set(b + 2 * kPlaneBuffer);
  plane_b_buffer3.set(b + 3 * kPlaneBuffer);
  data_memory.set(d);
  // plane_a_buffer2, plane_b_buffer3 and data_memory are not listed as wholes, because the pieces
  // cut from them are listed below and would overlap them.
  area("plane_a_buffer0", a, 99872);
  area("plane_a_buffer1", a + 99872, kWideBuffer);
  area("plane_b_buffer", b, kPlaneBuffer);
  area("plane_b_buffer1", b + kPlaneBuffer, kPlaneBuffer);
  area("plane_b_buffer2", b + 2 * kPlaneBuffer, kPlaneBuffer);

  // data_memory.
  macro_block.set(d);
  map_picture_area.set(d + 2048);
  playfield_picture_area.set(d + 2048 + 81920);
  data_record_area.set(d + 2048 + 93184);
  effects_area.set(d + 2048 + 93184 + 2048);
  area("macro_block", d, 2048);
  area("map_picture_area", d + 2048, 81920);
  area("playfield_picture_area", d + 83968, 11264);
  area("data_record_area", d + 95232, 2048);
  // Ends the block exactly: 97,280 + 32,768 = 130,048, so no area before it can grow without
  // taking bytes from this one.
  area("effects_area", d + 97280, 32768);

  // plane_a_buffer2: the real-time records, the line tables, the palette and the data areas.
  const uint32_t p = plane_a_buffer2.get();
  rt_record_area.set(p);
  line_offset_table.set(p + 514);
  line_starts_a.set(p + 514 + 960);
  line_starts_b.set(p + 514 + 1920);
  palette_instructions.set(p + 514 + 1920 + 2880);
  const uint32_t initial = p + 514 + 1920 + 2880 + 520;
  initial_data_area.set(initial);
  playfield_data_area.set(initial + 23552);
  // Shares its address with playfield_data_area, so it gets no entry of its own in the area list.
  label_area.set(initial + 23552);
  cmap_area4.set(initial + 23552 + 20480);
  // Must follow cmap_area4 by exactly 1,392 bytes, because cmap_addresses[5] is computed below as
  // cmap_area4 + 1,392 and has to land here.
  projectile_area.set(cmap_area4.get() + 1392);
  hero_image_area.set(projectile_area.get() + 3072);
  cmap_area0.set(hero_image_area.get() + 24576);
  effects_area2.set(cmap_area0.get() + 1392);
  area("rt_record_area", p, rt_layout::size);
  area("line_offset_table", p + 514, 960);
  area("line_starts_a", p + 1474, 960);
  area("line_starts_b", p + 2434, 2880);
  area("palette_instructions", p + 5314, 520);
  area("initial_data_area", p + 5834, 23552);
  area("playfield_data_area", p + 29386, 20480);
  area("cmap_area4", p + 49866, 1392);
  area("projectile_area", p + 51258, 3072);
  area("hero_image_area", p + 54330, 24576);
  area("cmap_area0", p + 78906, 1392);
  // Takes what is left of plane_a_buffer2: 80,298 + 11,862 = 92,160.
  area("effects_area2", p + 80298, 11862);

  // plane_b_buffer3: the collision map, cmaps 1-3, the sprite records and the enemy areas.
  const uint32_t q = plane_b_buffer3.get();
  collision_map.set(q);
  cmap_area1.set(q + 18432);
  playfield_table_area.set(q + 18432 + 4176);
  sprite_record_area.set(q + 18432 + 4176 + 2048);
  enemy_data_area.set(sprite_record_area.get() + 4096);
  // Points 32 bytes into enemy_data_area, so it too has no entry in the list.
  enemy_definition_base.set(enemy_data_area.get() + 32);
  riding_path_area.set(enemy_data_area.get() + 4096);
  riding_path_area2.set(riding_path_area.get() + 378);
  enemy_list_area.set(riding_path_area2.get() + 378);
  enemy_list_area2.set(enemy_list_area.get() + 504);
  area("collision_map", q, 18432);
  area("cmap_area1", q + 18432, 4176);
  area("playfield_table_area", q + 22608, 2048);
  area("sprite_record_area", q + 24656, 4096);
  area("enemy_data_area", q + 28752, 4096);
  area("riding_path_area", q + 32848, 378);
  area("riding_path_area2", q + 33226, 378);
  area("enemy_list_area", q + 33604, 504);
  // Takes what is left of plane_b_buffer3: 34,108 + 6,852 = 40,960.
  area("enemy_list_area2", q + 34108, 6852);

  // The real-time records as init_rtr leaves them.
  rt_pcb.set(p + rt_layout::pcb);
  rt_video_cil.set(p + rt_layout::video_cil);
  rt_audio_cil.set(p + rt_layout::audio_cil);
  rt_data_cil.set(p + rt_layout::data_cil);
  for (uint32_t i = 0; i < rt_layout::pcl_count; ++i) rt_pcl.at(i).set(p + rt_layout::pcl(i));
  // Built on p and not on rt_pcb, so the two agree only while rt_layout::pcb is 0.
  const Record pcb_record{p};
  pcb_record.set(pcb::status, 0);
  pcb_record.set(pcb::signal, 501);
  pcb_record.set(pcb::record_count, 0);
  pcb_record.set(pcb::channel_mask, 0);
  pcb_record.set(pcb::audio_channel_mask, 0);
  // The CIL pointers are read back from the globals, so those must be set first. Nothing here
  // writes the contents of the CILs or PCLs.
  pcb_record.set(pcb::video_cil, rt_video_cil.get());
  pcb_record.set(pcb::audio_cil, rt_audio_cil.get());
  pcb_record.set(pcb::data_cil, rt_data_cil.get());

  for (uint32_t y = 0; y < 240; ++y) write32(line_offset_table.get() + 4 * y, y * 416);
  write32(palette_instructions.get(), 0xC3000000);
  write32(palette_instructions.get() + 4 * 65, 0xC3000001);

  // cmap_addresses: six entries, not contiguous.
  cmap_addresses.at(0).set(cmap_area0.get());
  // Gives cmap_area1 + 0, + 1,392 and + 2,784; the three maps fill its 4,176 bytes.
  for (uint32_t k = 0; k < 3; ++k) cmap_addresses.at(1 + k).set(cmap_area1.get() + k * 1392);
  for (uint32_t k = 0; k < 2; ++k) cmap_addresses.at(4 + k).set(cmap_area4.get() + k * 1392);

  // The per-slot record pointers: slot 0 the hero's records in the globals.
  const uint32_t s = sprite_record_area.get();
  motion_records.at(0).set(hero_motion_record.address());
  sprite_records.at(0).set(hero_sprite_record.address());
  position_records.at(0).set(hero_position_record.address());
  // Slots count from 1, so slot 1 sits at the start of each record array. The arrays adjoin: 20
  // records of 32 bytes end at 640, 20 of 48 at 1,600 and 20 of 16 at 1,920, where
  // image_pointer_tables begins.
  for (uint32_t n = sprite_area_layout::first_slot; n <= sprite_area_layout::last_slot; ++n) {
    motion_records.at(n).set(s + sprite_area_layout::motion_record_offset(n));
    sprite_records.at(n).set(s + sprite_area_layout::sprite_record_offset(n));
    position_records.at(n).set(s + sprite_area_layout::position_record_offset(n));
  }
  image_pointer_tables.set(s + sprite_area_layout::image_pointer_tables);
}

}  // namespace detail
}  // namespace kit
