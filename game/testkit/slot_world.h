// The one test world of the hero, the enemies, combat and items: the sprite slots over the
// kit's standard layout, and builders for what the disc and the module hold. Include it beside
// kit.h. Every test starts on the kit's fresh machine, so the world holds nothing until a
// builder writes it; builders write emulated memory only (no host copies, no state of their
// own), so they work the same inside kit::replay.
//
// The standard layout already places what the buffer set-up places: the records of slots 1-20
// and the image pointer tables in sprite_record_area, entry 0 of each pointer table at the
// hero's globals, enemy_definition_base, riding_path_area(2), enemy_list_area(2),
// collision_map, macro_block and hero_image_area. The world lays out nothing a second time.
// The map routines (get_sprite_block, old_get_sprite_block, write_/restore_sprite_blocks,
// write_/restore_vert_blocks) and randomize are the game's own: stand in (kit::stand_in) only
// for callees that are not built yet.
//
//   world::map({"..........",
//               "....H.....",
//               "==========",
//               "##########"});                  // map_row_width 10, map_rows 4
//   world::module_data();                        // hero images and sequences, jump rows, ...
//   world::start_hero(4, 2);                     // the real init_tovi, as the playfield loop
//   world::sprite_set(0, 7);                     // set key 7 in image_set_index entry 0
//   world::place_enemy(1, {.move_type = 1, .x = 6, .y = 2, .facing = 6});  // as set-up leaves it
//   world::enemy_actions(1, {2, world::sequence(0, {4, 5, 999})}, {6, world::sequence(1, {7, 999})});
//   Record def = world::define_enemy(1, {.type = 1, .set_key = 7, .x = 6, .y = 2});
//   def.set(enemy_definition::type_1_3::left_turn_x, 2);
//   world::macros({{0x1001, 0xFFFF}, {0x0105, 0x2005, 0xFFFF}});  // macro 1 and macro 2
//   world::tool_pictures();                       // the picture stub in every tool_image_routines
//   EXPECT_EQ(world::picture_calls()[0].x, 40);   // what it was called with
//
// Extending it: add a builder here (documented with what it writes and where) and in
// slot_world_harness.cpp; keep each builder to one kind of data, and write through the floor's
// names and records.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/common/views.h"

namespace world {

// ---- the collision map ------------------------------------------------------------------------

// One character of an ASCII map and the block code it stands for.
struct Glyph {
  char symbol;
  uint8_t code;
};
// The standard legend:
//   .  0  open          #  57 wall          =  1  floor (a step up)   -  28 floor
//   _  3  the riders' path (floor for the hero only)                  L  74 floor
//   5  5  floor         8  8  floor         n  14 floor               t  31 floor
//   H  48 climbable (climb_a)               |  25 climbable (climb_b)
//   /  37 slope, slides left                \  86 slope, slides right
//   E  12 exit          a  53               b  93                     c  20
//   R  82               D  77 door
const std::vector<Glyph>& legend();
// The map from rows of equal width, row 0 first: sets map_row_width and map_rows, writes the
// blocks by the legend (and the extra glyphs, which win over it) and clears the rest of the
// 18,432-byte buffer. A row of another width, an unknown symbol or a map too large fails the
// test.
void map(std::initializer_list<std::string> rows, std::initializer_list<Glyph> extra = {});
// An open map (every block 0) of width x rows, for maps too large to draw: sets map_row_width
// and map_rows and clears the buffer. A map larger than the buffer fails the test.
void open_map(uint32_t width, uint32_t rows);
// A block through the game's rule for blocks off the map (reads 57 there; writes dropped).
uint32_t block(int32_t x, int32_t y);
void set_block(int32_t x, int32_t y, uint8_t code);

// ---- module and disc data ---------------------------------------------------------------------

// Everything below that has a standard form: hero_images(), hero_sequences(),
// walker_sequences() with its defaults, jump_rows() with its defaults, rope_switch_table() and
// init_type_switch_table(). The item switch table has no standard form: item_switch_table().
void module_data();

// The hero's image block at hero_image_area: 24 offsets at +12, image n at +108 + (23 - n) x
// 1,000 (the offsets run backwards, so an image found by its number alone shows), whose first
// byte is n + 1.
void hero_images();
// The address init_tovi takes for hero image n (from the offsets in memory).
uint32_t hero_image(uint32_t n);

// The 14 hero image sequences in hero_action_sequences, each at the place the hero's action
// table names and filling its room: image numbers counting 0, 1, ... 23, 0, ... in table
// order (code 0 first), then 999. So: code 0 [0], 2 [1 2 3 4], 4 and 5 [5 6], 6 [7 8 9],
// 7 [10 11 12], 8 [13], 9 [14 15 16 17], 10 [18 19 20], 11 [21 22], 12 [23 0], 13 [1 2],
// 14 [3 4], 15 [5], 16 [6].
void hero_sequences();
// The address of the sequence of hero action `code` (0, 2, 4-16), and the room there in words
// (999 included).
uint32_t hero_sequence(uint32_t code);
uint32_t hero_sequence_room(uint32_t code);
// One hero sequence of the test's own; more words than its room fails the test.
void put_hero_sequence(uint32_t code, std::initializer_list<uint16_t> words);

// The walkers' two sequences (5 words of room each, 999 included). Defaults: left [0 1 2 999],
// right [3 4 5 999].
void walker_sequences(std::initializer_list<uint16_t> left = {0, 1, 2, 999},
                      std::initializer_list<uint16_t> right = {3, 4, 5, 999});
// jump_rows: the blocks a jump rises or falls per frame in phases 0-3. Defaults 3 2 1 1.
void jump_rows(std::array<int32_t, 4> rows = {3, 2, 1, 1});

// The riders' two boxes (left, top, right, bottom), relative to the rider's image.
struct Box {
  int16_t left, top, right, bottom;
};
void riding_boxes(Box facing_left, Box facing_right);

// An image sequence (or macro, or any word list) of the test's own, in the world's scratch
// area: list n (0-63) at the end of map_picture_area, 32 words of room each. Returns its address.
uint32_t sequence(uint32_t n, std::initializer_list<uint16_t> words);

// ---- macros ------------------------------------------------------------------------------------

// The macro_block as the initial load leaves it (word data at +216, after room for 50 offsets;
// the macros one after another) and macro_table as init_sprite_macros leaves it: macro n is
// list n - 1. More than 50 macros or more than the block's 2,048 bytes fails the test.
void macros(const std::vector<std::vector<uint16_t>>& list);
// The address of macro n's first word (macro_table entry n - 1).
uint32_t macro(uint32_t n);

// ---- switch tables in the module's code --------------------------------------------------------

// using_rope's table at 0x10E9DC (base 0x10E9DA): rope_state 0-6.
inline constexpr uint32_t kRopeTable = 0x10E9DC, kRopeBase = 0x10E9DA;
inline constexpr uint32_t kRopeIdle = 0x10EC10, kRopeRising = 0x10E9EE, kRopeCaught = 0x10EA5C,
                          kRopeFalling = 0x10EA80, kRopeClimbing = 0x10EB34, kRopeOverTop = 0x10EBA4,
                          kRopeFinish = 0x10EC0C;
void rope_switch_table();

// main_init's table at 0x1119EE (base 0x1119EC): types 1-8.
inline constexpr uint32_t kInitTypeTable = 0x1119EE, kInitTypeBase = 0x1119EC;
inline constexpr uint32_t kInitType1 = 0x1119FE, kInitType2 = 0x111A0A, kInitType3 = 0x111A16,
                          kInitType4 = 0x111A22, kInitType5 = 0x111A2E, kInitType6 = 0x111A50,
                          kInitType7 = 0x111A3A, kInitType8 = 0x111A46;
void init_type_switch_table();

// init_weapon's table at 0x10A9C4 (base 0x10A9C2): one case per selected_item 0-13. Which item
// takes which case is the module's data; a test names all 14.
inline constexpr uint32_t kItemTable = 0x10A9C4, kItemBase = 0x10A9C2;
inline constexpr uint32_t kItemRope = 0x10A9E0, kItemBombs = 0x10AA22, kItemGlove = 0x10AA66,
                          kItemLamp = 0x10AABA, kItemLampOil = 0x10AAE8, kItemCanteen = 0x10AB2E,
                          kItemThrown6 = 0x10AB5E, kItemThrown5 = 0x10ABC6, kItemThrown7 = 0x10AC10,
                          kItemProtection = 0x10AC5A, kItemFreeze = 0x10ACBC, kItemBigJump = 0x10AD10,
                          kItemNothing = 0x10AD76;
void item_switch_table(const std::array<uint32_t, 14>& cases);

// ---- the hero ------------------------------------------------------------------------------------

// The hero as init_tovi and the playfield loop leave it: the real init_tovi(x, y), then its
// result's low byte in slot_action_index[0] and slot_frame_counter[0] = 0. Needs
// hero_images() and hero_sequences() (module_data()). Returns init_tovi's result.
uint32_t start_hero(int32_t x, int32_t y);
// The hero's position alone, written directly: x, y, screen_x and screen_y from the scroll,
// slot_x / slot_y (and the previous copies) from the facing, the facing, slot_active[0] = 1.
void place_hero(int32_t x, int32_t y, int32_t facing = 2);

// ---- enemies ------------------------------------------------------------------------------------

// The enemy_definition of slot s (1-20).
Record definition(uint32_t slot);
// The common fields of an enemy_definition.
struct Definition {
  uint8_t type = 1;
  int16_t set_key = 0;
  int16_t x = 0, y = 0;
  uint8_t layer = 0;
  uint8_t delay = 1;
  uint16_t presence = 1;  // 0: no enemy in the slot
};
// Clears the slot's 176 bytes and writes the common fields; the test sets the rest through
// enemy_definition's fields (type_1_3, type_2, type_4, type_5, type_7_8, the sleep and wake
// fields).
Record define_enemy(uint32_t slot, const Definition& d);

// A sprite set as the playfield load leaves it: the block in map_picture_area (entry i at
// map_picture_area + i x kSpriteSetBytes, so blocks follow one another by their two lengths)
// and image_set_index entry i = {key, block}. Image j lies at data + j x 32 (its first byte
// 0x40 x i + j + 1) with the clear word sprite_set_clear_word(j).
inline constexpr uint32_t kSpriteImageBytes = 32;
inline constexpr uint32_t kSpriteSetBytes = 156 + 24 * kSpriteImageBytes;
uint32_t sprite_set(uint32_t entry, uint32_t key);
uint32_t sprite_image(uint32_t entry, uint32_t j);
constexpr uint32_t sprite_set_clear_word(uint32_t j) { return ((j + 1) << 8) | (j + 2); }

// An enemy in a slot as set-up leaves it, written directly. The sprite_record and
// position_record are cleared first.
struct Enemy {
  uint8_t move_type = 1;
  int32_t x = 0, y = 0;       // the foot point, playfield blocks
  int32_t facing = 2;
  uint32_t set = 0;           // image_set_index entry: the slot's images and set key
  uint8_t delay = 1;
  bool active = true;
  uint8_t layer = 0;
};
// Writes: facing, set_key (the entry's key), move_type, draw_layer, delay and delay_count,
// image_changed 1, alternate_delay 1; x, y; slot_x = x - 8 (facing 2) or x - 9, slot_y =
// y - 14; slot_previous_x / _y = those minus the scroll; slot_active, slot_sleeping 0,
// slot_drawn 0, slot_set_number = set + 1, slot_frame_counter 0; the slot's 24 image
// pointers and clear bytes from the sprite set (when the entry has a block).
void place_enemy(uint32_t slot, const Enemy& e);
// The slot's two action_records ({code, sequence address}) and which one is current.
struct Action {
  uint8_t code;
  uint32_t sequence;
};
void enemy_actions(uint32_t slot, Action first, Action second, uint32_t current = 0);


// ---- pictures ------------------------------------------------------------------------------------

// The picture stub: 68000 code at kit::kImageSpace, run by the interpreter, standing in for the
// picture routines a playfield's data brings (tool_image_routines: the tools, the hearts, the
// rope). Entry k (0-23) loads D0 = k and goes on into the common body, which appends {k, its
// four stack longs} to the picture log in emulated memory and then runs a counted loop of 8
// passes, so that a deadline can fall inside it, and returns. It changes only D0, D1, A0 and
// A1. The log has room for kPictureLogRoom calls; later calls run but are not logged.
inline constexpr uint32_t kPictureLogRoom = 1000;
// Places the stub and empties its log.
void picture_stub();
// The address of the stub's entry k, and the head of its counted loop.
uint32_t picture_entry(uint32_t k);
uint32_t picture_loop_head();
// picture_stub(), then tool_image_routines[k] = picture_entry(k) for every k.
void tool_pictures();
// One logged call: the entry and the four arguments in C order.
struct PictureCall {
  uint32_t entry;
  int32_t x, y;  // pixels
  uint32_t buffer, line_table;
  bool operator==(const PictureCall&) const = default;
};
// The log, oldest first.
std::vector<PictureCall> picture_calls();

}  // namespace world
