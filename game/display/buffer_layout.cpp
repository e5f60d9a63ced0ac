// The layout of the game's tables and data areas in three blocks: the data block, plane A's
// buffer 2 and the rest of plane B's block. No area is padded: each starts where the one
// before it ends, so the areas of buffer 2 from the line offset table on start at 2 mod 4
// and every table in them is read and written as bytes in memory, never as aligned longs.
// Then the address tables: the sprite slots' record pointers, the collision masks' addresses
// and the line offsets of a 416-byte-wide picture.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// The data block.
constexpr uint32_t kMacroBlockBytes = 2048;
constexpr uint32_t kMapPictureBytes = 81920;
constexpr uint32_t kMapToDataRecord = 93184;  // the map picture and the playfield picture
constexpr uint32_t kDataRecordBytes = 2048;
// Plane A's buffer 2.
constexpr uint32_t kRtRecordBytes = 514;
constexpr uint32_t kLineTableBytes = 960;  // 240 longs
constexpr uint32_t kLineStartsBBytes = 2880;  // 720 longs
constexpr uint32_t kPaletteBytes = 520;    // 130 longs
constexpr uint32_t kInitialDataBytes = 23552;
constexpr uint32_t kPlayfieldDataBytes = 20480;
constexpr uint32_t kCmapBytes = 1392;
constexpr uint32_t kProjectileBytes = 3072;
constexpr uint32_t kHeroImageBytes = 24576;
// The rest of plane B's block.
constexpr uint32_t kCollisionMapBytes = 18432;
constexpr uint32_t kCmapSetBytes = 3 * kCmapBytes;  // cmaps 1, 2 and 3
constexpr uint32_t kPlayfieldTableBytes = 2048;
constexpr uint32_t kSpriteRecordBytes = 4096;
constexpr uint32_t kEnemyDataBytes = 4096;
constexpr uint32_t kEnemyDataLead = 32;
constexpr uint32_t kRidingPathBytes = 378;
constexpr uint32_t kEnemyListBytes = 504;

constexpr uint32_t kLastSlot = sprite_area_layout::last_slot;
constexpr uint32_t kCmapSets = 3;
constexpr uint32_t kCmapFourAndFive = 2;
constexpr uint32_t kLines = 240;
constexpr uint32_t kLineBytes = 416;
}  // namespace

// align_buffers_and_tables(): A0 the area just placed.
ROUTINE(align_buffers_and_tables, 0x10254E, 0x1026A4) {
  BEGIN(align_buffers_and_tables)
    COUNT(15);
    cpu.a[0] = data_memory.get();
    macro_block.set(cpu.a[0]);
    map_picture_area.set(cpu.a[0] += kMacroBlockBytes);
    playfield_picture_area.set(cpu.a[0] += kMapPictureBytes);
    data_record_area.set(cpu.a[0] = map_picture_area.get() + kMapToDataRecord);
    effects_area.set(cpu.a[0] += kDataRecordBytes);
    COUNT(30);
    cpu.a[0] = plane_a_buffer2.get();
    rt_record_area.set(cpu.a[0]);
    line_offset_table.set(cpu.a[0] += kRtRecordBytes);
    line_starts_a.set(cpu.a[0] += kLineTableBytes);
    line_starts_b.set(cpu.a[0] += kLineTableBytes);
    palette_instructions.set(cpu.a[0] += kLineStartsBBytes);
    initial_data_area.set(cpu.a[0] += kPaletteBytes);
    playfield_data_area.set(cpu.a[0] += kInitialDataBytes);
    // The world map's label images and a room's data are never needed at once.
    label_area.set(initial_data_area.get() + kInitialDataBytes);
    cmap_area4.set(cpu.a[0] = playfield_data_area.get() + kPlayfieldDataBytes);
    projectile_area.set(cpu.a[0] += kCmapBytes);
    hero_image_area.set(cpu.a[0] += kProjectileBytes);
    cmap_area0.set(cpu.a[0] += kHeroImageBytes);
    effects_area2.set(cpu.a[0] += kCmapBytes);
    COUNT(24);
    cpu.a[0] = plane_b_buffer3.get();
    collision_map.set(cpu.a[0]);
    cmap_area1.set(cpu.a[0] += kCollisionMapBytes);
    playfield_table_area.set(cpu.a[0] += kCmapSetBytes);
    sprite_record_area.set(cpu.a[0] += kPlayfieldTableBytes);
    enemy_data_area.set(cpu.a[0] += kSpriteRecordBytes);
    enemy_definition_base.set(enemy_data_area.get() + kEnemyDataLead);
    riding_path_area.set(cpu.a[0] = enemy_data_area.get() + kEnemyDataBytes);
    riding_path_area2.set(cpu.a[0] += kRidingPathBytes);
    enemy_list_area.set(cpu.a[0] += kRidingPathBytes);
    enemy_list_area2.set(cpu.a[0] += kEnemyListBytes);
    CALL(init_sprite_buffer_addresses, 0x102692)
    COUNT(1);
    CALL(init_cmap_addresses, 0x102696)
    COUNT(1);
    CALL(init_table_widths, 0x10269A)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(align_buffers_and_tables, 0x102692, 0x102696, 0x10269A);

// init_cmap_addresses(): D7 the set counted from 0.
ROUTINE(init_cmap_addresses, 0x1026A4, 0x102738) {
  BEGIN(init_cmap_addresses)
    COUNT(4);
    movem_push(kD7);
    cmap_addresses.at(0).set(cmap_area0.get());
    cpu.d[7] = 0;
  LABEL(0x1026C0)
    COUNT(6);
    cmap_addresses.at(1 + cpu.d[7]).set(cmap_area1.get() + cpu.d[7] * kCmapBytes);
    cpu.d[7] += 1;
    if (cpu.d[7] < kCmapSets) BACK_EDGE(0x1026C0);
    COUNT(1);
    cpu.d[7] = 0;
  LABEL(0x1026F8)
    // Entry 5 is cmap 4's neighbour, the projectile area.
    COUNT(6);
    cmap_addresses.at(4 + cpu.d[7]).set(cmap_area4.get() + cpu.d[7] * kCmapBytes);
    cpu.d[7] += 1;
    if (cpu.d[7] < kCmapFourAndFive) BACK_EDGE(0x1026F8);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(init_cmap_addresses, 0x1026C0, 0x1026F8);

// init_sprite_buffer_addresses(): D7 the slot, 1-20.
ROUTINE(init_sprite_buffer_addresses, 0x102738, 0x102816) {
  BEGIN(init_sprite_buffer_addresses)
    // Slot 0 is the hero, whose records lie in the global data.
    COUNT(4);
    movem_push(kD7);
    motion_records.at(0).set(hero_motion_record.address());
    cpu.d[7] = 1;
  LABEL(0x102760)
    COUNT(6);
    motion_records.at(cpu.d[7])
        .set(sprite_record_area.get() + sprite_area_layout::motion_record_offset(cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] <= kLastSlot) BACK_EDGE(0x102760);
    COUNT(2);
    sprite_records.at(0).set(hero_sprite_record.address());
    cpu.d[7] = 1;
  LABEL(0x102792)
    COUNT(6);
    sprite_records.at(cpu.d[7])
        .set(sprite_record_area.get() + sprite_area_layout::sprite_record_offset(cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] <= kLastSlot) BACK_EDGE(0x102792);
    COUNT(2);
    position_records.at(0).set(hero_position_record.address());
    cpu.d[7] = 1;
  LABEL(0x1027C4)
    COUNT(6);
    position_records.at(cpu.d[7])
        .set(sprite_record_area.get() + sprite_area_layout::position_record_offset(cpu.d[7]));
    cpu.d[7] += 1;
    if (cpu.d[7] <= kLastSlot) BACK_EDGE(0x1027C4);
    COUNT(4);
    image_pointer_tables.set(sprite_record_area.get() + sprite_area_layout::image_pointer_tables);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(init_sprite_buffer_addresses, 0x102760, 0x102792, 0x1027C4);

// init_table_widths(): D7 the line.
ROUTINE(init_table_widths, 0x102816, 0x10286A) {
  BEGIN(init_table_widths)
    COUNT(3);
    movem_push(kD7);
    cpu.d[7] = 0;
  LABEL(0x102828)
    COUNT(6);
    write32(line_offset_table.get() + 4 * cpu.d[7], cpu.d[7] * kLineBytes);
    cpu.d[7] += 1;
    if (cpu.d[7] < kLines) BACK_EDGE(0x102828);
    COUNT(2);
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(init_table_widths, 0x102828);
