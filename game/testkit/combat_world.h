// The combat part of the one test world: projectiles, their types and image lists, the
// playfield's own projectiles, image masks, the enemies' combat fields and the drawing
// routines of projectile images. Include it beside kit.h (it includes slot_world.h). Like the
// rest of the world, builders write emulated memory only and keep no state of their own.
//
// The kit's standard layout already holds the places: projectile_area (the type table, then
// the records), playfield_table_area (the environment records), the six cmap_addresses,
// image_pointer_tables and enemy_definition_base. The module data among them
// (projectile_image_lists) is written here through the kit's module-data writers.
//
//   world::projectile_types();                           // the real setup_projectile_types
//   world::image_list(2, world::Side::right, {48, 49});  // at type 2's place, 255 added
//   world::free_projectiles();                           // every record free (state 4)
//   Record p = world::projectile(10, {.type = 2, .state = 1, .screen_x = 20, .visible = 1});
//   world::environment_projectile(0, {.type = 2, .x = 150, .y = 40, .launches = 1});
//   world::image_mask(1, 22, {.body = world::mask_rows({"..##", ".###"}), .weapon_length = 3});
//   world::combat(3, 2).set(enemy_definition::kind_2::shot_images, 5);
//   world::projectile_image(48, 20);                     // logs its call, then 20 loop passes
//   world::image_calls();                                // what the drawing routines received
//   world::section(0x105B20, [](const world::SectionEntry& e) { ... });  // kind B stood in for
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "game/common/views.h"
#include "game/testkit/stand_ins.h"
#include "game/testkit/slot_world.h"

namespace world {

// ---- projectile types and image lists ----------------------------------------------------------

// The type table as start-up leaves it: the real setup_projectile_types (pointers and types).
void projectile_types();

// One type written directly (the table's pointer must be set: projectile_types() or
// kit::call(setup_projectile_types_start)).
struct ProjectileType {
  uint32_t left_images = 0, right_images = 0;
  uint8_t slot_group = 2, stops_at_walls = 0, lands = 0, outlives_screen = 1;
};
Record projectile_type(uint32_t type, const ProjectileType& t);
// Only a type's two list longs, as a reflection sets type 1's.
void type_lists(uint32_t type, uint32_t left_images, uint32_t right_images);

enum class Side { left, right };
// Where setup_projectile_types puts a type's list in projectile_image_lists, and the room
// there in bytes (the 255 included): 4 for types 2, 3, 4, 26 and 28, else 2. Types with no
// place (1, 8, 27, 29, 30 on) fail the test and give 0.
uint32_t image_list_address(uint32_t type, Side side);
uint32_t image_list_room(uint32_t type);
// Writes images and the 255 at a type's place; more than its room fails the test. Returns the
// address.
uint32_t image_list(uint32_t type, Side side, std::initializer_list<uint8_t> images);
// The same list on both sides.
void image_lists(uint32_t type, std::initializer_list<uint8_t> images);
// Raw bytes of a list anywhere else (no 255 added), for lists the game data never has: list n
// (0-15) at playfield_picture_area + 512 n. Returns the address.
uint32_t loose_image_list(uint32_t n, const std::vector<uint8_t>& bytes);

// ---- projectile records --------------------------------------------------------------------------

// A record by its fields; the record is written whole. Records and types are found through
// the table's pointers, which projectile_types() sets.
struct Projectile {
  uint8_t type = 0;
  uint8_t state = 4;
  int16_t screen_x = 0, screen_y = 0, old_screen_x = 0, old_screen_y = 0;
  int16_t start_x = 0, start_y = 0, fine_x = 0, fine_y = 0;
  int16_t speed_x = 0, speed_y = 0, launch_speed_x = 0, launch_speed_y = 0;
  uint8_t gravity = 0, frame = 0;
  uint32_t image_list = 0;
  uint8_t visible = 0, was_visible = 0;
  uint8_t launches = 1, launch_period = 0, launch_timer = 0, flight_time = 0, flight_left = 0, damage = 0;
  bool operator==(const Projectile&) const = default;
};
Record projectile(uint32_t n, const Projectile& p);
// Record n read back field by field, and printed so (for gtest).
Projectile read_projectile(uint32_t n);
void PrintTo(const Projectile& p, std::ostream* os);
// Record n (0-49) of projectile_table.
Record projectile_record_at(uint32_t n);
// Every record zero but its state 4 (free), as a playfield's start leaves the table.
void free_projectiles();

// ---- the playfield's own projectiles --------------------------------------------------------------

// An environment_projectile_record: longs 0-10 (the damage stored less one); 11-13 zero.
struct EnvironmentProjectile {
  int32_t type = 0;  // 0: an empty record
  int32_t x = 0, y = 0, speed_x = 0, speed_y = 0, gravity = 0;
  int32_t launches = 1, delay = 0, launch_period = 0, flight_time = 0, damage_less_one = 0;
};
// Record r (0-29) at playfield_table_area.
Record environment_projectile(uint32_t r, const EnvironmentProjectile& e);
// All 30 records empty.
void no_environment_projectiles();

// ---- image masks -----------------------------------------------------------------------------------

// An image_mask_record: 14 rows of 16 columns (bit 15 = column 0) for the body and the second
// mask, the weapon point (row * 18 + column) and length (0: no weapon).
struct ImageMask {
  std::array<uint16_t, 14> body{}, second{};
  uint8_t weapon_point = 0, weapon_length = 0;
};
// Mask rows from text, row 0 first: '#' a set column, '.' a clear one; at most 14 rows of 16.
std::array<uint16_t, 14> mask_rows(std::initializer_list<std::string> rows);
// A slot's image mask: the record of image `image` (0-23) through cmap_addresses[set] (0-5).
Record image_mask(uint32_t set, uint32_t image, const ImageMask& m);
// A playfield projectile image's mask where the playfield load puts it (cmap_area4 + 58 image,
// images 0-23), with its projectile_image_masks entry.
Record projectile_image_mask(uint32_t image, const ImageMask& m);

// ---- the enemies' combat fields ---------------------------------------------------------------------

// The combat kind (byte +80) on the slot's definition (define_enemy first); the test sets the
// kind's fields from +81 through the returned record (enemy_definition::kind_2, ...).
Record combat(uint32_t slot, uint8_t kind);
// Words of the kind's block from definition + offset (+81 to +159).
void combat_words(uint32_t slot, uint32_t offset, std::initializer_list<int16_t> words);

// ---- the sections of check_enemy_combat --------------------------------------------------------------

// What a section of check_enemy_combat found as the frame's kind dispatch entered it: the
// routine's registers and the slot's frame locals (game/combat/enemy_combat_frame.h).
struct SectionEntry {
  uint32_t slot = 0;           // D7
  uint32_t kind_base = 0;      // A3: the definition + 108
  uint32_t combat_states = 0;  // A4: A5-14376
  uint32_t definition = 0, kind_address = 0, box_mode_address = 0, box_address = 0;
  int32_t saved_hero_x = 0, saved_hero_y = 0;
  uint32_t saved_protection = 0;
  bool operator==(const SectionEntry&) const = default;
};
void PrintTo(const SectionEntry& e, std::ostream* os);
// A stand-in for the section entered at `entry` (kind B at 0x105B20, ...), which a kit stand-in
// cannot be: it is entered by a jump and must not return. It logs its entry in the call log
// (the args: D7, A3, A4, then the frame locals in the order above), runs `act` (which may
// write memory and registers), and leaves by a jump to the end of slot at 0x106F62. The
// handle takes name() and yield_once(); answers() would replace `act`.
kit::StandIn& section(uint32_t entry, std::function<void(const SectionEntry&)> act = {});
// A section's logged entry read back; the entries at `entry`, in order.
SectionEntry section_entry(const kit::Call& call);
std::vector<SectionEntry> section_entries(uint32_t entry);
// The entry as the frame sets it up for `slot`, with the hero's values it saved: what a section
// must find.
SectionEntry expected_section_entry(uint32_t slot, int32_t hero_x, int32_t hero_y, uint32_t protection);

// ---- drawing routines of projectile images ----------------------------------------------------------

// A drawing routine for projectile image `image` (0-65), placed with kit::place_image and
// entered in projectile_images: it appends (image, return address, x, y, buffer, line table)
// to the image log, keeps its four stack longs, then runs a counted loop of `passes` passes
// (two instructions each, so a deadline can fall inside) and returns. Returns its address.
uint32_t projectile_image(uint32_t image, uint32_t passes = 1);
// The loop head of that routine, where its yields resume (kit::yield_count).
uint32_t projectile_image_loop(uint32_t image);
struct ImageCall {
  uint32_t image;
  uint32_t return_address;
  int32_t x, y;
  uint32_t buffer, line_table;
};
// The image log since reset.
std::vector<ImageCall> image_calls();

}  // namespace world
