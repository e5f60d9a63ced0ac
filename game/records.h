// The game's shared records: field offsets from the record's start, with width and sign.
// A routine reads a field through a record view: `Record r{address}; r.get(sprite_record::set_key)`.
// Offsets are big-endian bytes; a word field at +34 covers +34 and +35.
#pragma once
#include <cstdint>

#include "game/common/views.h"

// ---- sprites: one sprite_record, position_record and motion_record per slot -----------------

// Slot 0 is the hero's (hero_sprite_record); slots 1-20 lie in the sprite_record_area.
// Fields +6 to +20 are the hero's only, +22 on the enemies' only.
namespace sprite_record {
inline constexpr uint32_t size = 48;
inline constexpr Field<4, true> facing{0};         // 2 right, 6 left
inline constexpr Field<2, false> set_key{4};       // enemy: definition set key; hero 0; also the vulnerability class
inline constexpr Field<1, false> jumping_up{6};
inline constexpr Field<1, false> jumping_down{7};
inline constexpr Field<1, true> jump_phase{8};     // up while rising, down while falling; 0 -> -1 ends the fall
inline constexpr Field<1, false> up_count{9};
inline constexpr Field<1, false> thrusting{10};    // also the playfield loop's continue mark
inline constexpr Field<1, false> crouching{11};
inline constexpr Field<1, false> down_count{12};
inline constexpr Field<1, false> climb_a{13};      // climbing on block-48 ground
inline constexpr Field<1, false> climb_b{14};      // climbing on block-25 ground
inline constexpr Field<1, false> moved{15};
inline constexpr Field<1, false> image_changed{16};  // 0: show the current entry first
inline constexpr Field<1, false> lunge{17};
inline constexpr Field<1, false> rope_state{18};   // 0-6; test it only against 0 for "on a rope"
inline constexpr Field<1, false> riding{19};
inline constexpr Field<1, false> big_jump{20};
// +21 unused.
inline constexpr Field<1, false> move_type{22};    // 1-8
inline constexpr Field<1, false> draw_layer{23};   // draw pass number
inline constexpr Field<1, false> delay{24};
inline constexpr Field<1, false> delay_count{25};
inline constexpr Field<1, false> alternate_active{26};
inline constexpr Field<1, false> alternate_delay{27};
inline constexpr Field<2, false> sleep_timer{28};
inline constexpr Field<1, false> box_triggered{30};
inline constexpr Field<1, false> box_latch{31};
inline constexpr Field<1, false> restart_count{32};
inline constexpr Field<1, false> restarted{33};    // 1 after a restart: the second set of sleep parameters
// +34 to +46 belong to the move type (below); +47 unused.

// Walkers, move types 1 and 3. The alternate-macro bytes are type 3's only.
namespace move_1_3 {
inline constexpr Field<2, true> walk_left_x{34};
inline constexpr Field<2, true> walk_right_x{36};
inline constexpr Field<2, true> walk_target_x{38};
inline constexpr Field<2, true> turn_chance{40};   // per cent
inline constexpr Field<1, false> alt_macro_number{42};
inline constexpr Field<1, false> alt_repeat{43};
inline constexpr Field<1, false> alt_chance{44};
inline constexpr Field<1, false> alt_direction{45};
inline constexpr Field<1, false> alt_delay{46};
}  // namespace move_1_3

// Macro-driven enemies, move type 2.
namespace move_2 {
inline constexpr Field<1, false> macro_number{34};
inline constexpr Field<1, false> passes{35};
inline constexpr Field<1, false> passes_left{36};
inline constexpr Field<1, false> macro_direction{37};  // 2, 6 or 10
inline constexpr Field<1, true> image_offset{38};      // 0 facing 2, 3 facing 6
inline constexpr Field<1, false> alt_macro_number{39};
inline constexpr Field<1, false> alt_repeat{40};
inline constexpr Field<1, false> alt_chance{41};
inline constexpr Field<1, false> alt_direction{42};
inline constexpr Field<1, false> alt_delay{43};
}  // namespace move_2

// Move type 4: one facing bit per landing.
namespace move_4 {
inline constexpr Field<2, false> pattern{34};
inline constexpr Field<2, false> pattern_mask{36};
}  // namespace move_4

// Path riders, move type 5.
namespace move_5 {
inline constexpr Field<2, true> turn_x{34};
inline constexpr Field<1, false> set_up_byte{36};  // written by the set-up, never read
inline constexpr Field<1, false> image_offset{37};
inline constexpr Field<1, false> current_macro{38};
inline constexpr Field<1, false> chance_countdown{39};
inline constexpr Field<1, false> passes_left{40};
}  // namespace move_5

// Move types 7 and 8.
namespace move_7_8 {
inline constexpr Field<1, false> macro_number{34};
inline constexpr Field<1, false> set_up_mark{38};  // the set-up stores 2
inline constexpr Field<1, false> image_offset{39};  // always 0
}  // namespace move_7_8
}  // namespace sprite_record

// The two facings, as sprite_record::facing, the definitions' facing words and the facing
// arguments hold them (the direction codes' right and left).
inline constexpr int32_t kFacingRight = 2, kFacingLeft = 6;

// Coordinates in blocks; x, y is the foot point.
namespace position_record {
inline constexpr uint32_t size = 16;
inline constexpr Field<4, true> screen_x{0};  // hero only
inline constexpr Field<4, true> screen_y{4};
inline constexpr Field<4, true> x{8};
inline constexpr Field<4, true> y{12};
}  // namespace position_record

// One collision-map probe: each field flags the block codes named after it. The probe clears
// +0 to +30 and then sets; +31 is never written. Every probe record is the full 32 bytes.
namespace motion_record {
inline constexpr uint32_t size = 32;
inline constexpr uint32_t cleared = 31;  // bytes the probe clears
inline constexpr Field<4, false> block_37{0};        // slope, slides left
inline constexpr Field<4, false> block_86{4};        // slope, slides right
inline constexpr Field<4, false> block_48{8};        // climbable
inline constexpr Field<4, false> block_25{12};       // climbable
inline constexpr Field<1, false> block_1_28_74{16};  // and 3 for the hero
inline constexpr Field<1, false> block_37_57_86{17};
inline constexpr Field<1, false> block_14{18};
inline constexpr Field<1, false> block_31{19};
inline constexpr Field<1, false> block_8{20};
inline constexpr Field<1, false> block_5{21};
inline constexpr Field<1, false> block_77_94{22};    // the doors 77, 79, 84, 89, 91, 94
inline constexpr Field<1, false> block_82{23};
inline constexpr Field<1, false> block_other{24};    // any other code, 0 included
inline constexpr Field<1, false> block_74{25};
inline constexpr Field<1, false> block_floor{26};    // 1, 5, 8, 14, 28, 31, 74 (and 3 for the hero)
inline constexpr Field<1, false> block_53{27};
inline constexpr Field<1, false> block_93{28};
inline constexpr Field<1, false> block_20{29};
inline constexpr Field<1, false> block_12{30};
}  // namespace motion_record

// The one stick record (the global stick_record). Directions: 0 none, 1 up-right, 2 right,
// 3 down-right, 4 down, 5 down-left, 6 left, 7 up-left, 8 up.
namespace stick_record_fields {
inline constexpr uint32_t size = 16;
inline constexpr Field<4, true> direction{0};
inline constexpr Field<4, true> jump_direction{4};
inline constexpr Field<4, true> steer_direction{8};  // 1 or 7
inline constexpr Field<4, true> release_count{12};
}  // namespace stick_record_fields

// ---- actions and macros ----------------------------------------------------------------------

namespace action_record {
inline constexpr uint32_t size = 6;
inline constexpr Field<1, false> action_code{0};
// +1 unused.
inline constexpr Field<4, false> image_sequence{2};  // address of an image_sequence
}  // namespace action_record

// An image_sequence is a run of image-number words ended by 999.
namespace image_sequence {
inline constexpr uint32_t end = 999;
}  // namespace image_sequence

// One step of a macro; 0xFFFF ends a pass.
namespace macro_word {
inline constexpr uint32_t pass_end = 0xFFFF;
inline constexpr uint32_t image_offset_mask = 0x001F;
inline constexpr uint32_t x_negative = 0x0040;
inline constexpr uint32_t y_negative = 0x0080;
inline constexpr uint32_t dx_shift = 8;  // |dx| in bits 8-11
inline constexpr uint32_t dy_shift = 12; // |dy| in bits 12-15
inline constexpr uint32_t step_mask = 0xF;
}  // namespace macro_word

// The block at macro_block; macro n (1-50) is macro_table entry n - 1.
namespace macro_block_layout {
inline constexpr Field<4, false> data_offset{8};
inline constexpr Field<4, true> count{12};  // compared signed; more than 50 is bad data
constexpr Field<4, false> offset(uint32_t i) { return {16 + 4 * i}; }  // i < count
}  // namespace macro_block_layout

// ---- enemies -----------------------------------------------------------------------------------

// Slot s (1-20) at enemy_definition_base + (s - 1) * 176. The set-up normalises some fields in
// place. +14 to +30 hold values that depend on the type.
namespace enemy_definition {
inline constexpr uint32_t size = 176;
inline constexpr Field<1, false> type{0};        // 1-8: the move_type
inline constexpr Field<2, true> set_key{2};
inline constexpr Field<2, true> start_x{4};
inline constexpr Field<2, true> start_y{6};
inline constexpr Field<1, false> layer{9};       // the draw_layer
inline constexpr Field<1, false> delay{11};
inline constexpr Field<2, false> presence{12};   // 0: no enemy in this slot
inline constexpr uint32_t type_values = 14;      // first of the per-type values, to +30
inline constexpr Field<2, false> sleep_timer{44};
inline constexpr Field<1, false> sleep_mode{46};  // 0 timed, 1 box, 2 box then timed, else awake
inline constexpr Field<1, false> restarts{47};
inline constexpr Field<2, false> restart_sleep_timer{48};
inline constexpr Field<1, false> restart_sleep_mode{50};
inline constexpr Field<1, false> gate_kind{51};   // 1 or 2: only while experience_flag is unmarked
inline constexpr Field<1, false> experience_flag{52};
inline constexpr Field<1, false> wake_box_kind{53};
inline constexpr Field<1, false> restart_wake_box_kind{54};
inline constexpr uint32_t wake_box = 56;          // four signed words x0, y0, x1, y1
inline constexpr uint32_t restart_wake_box = 64;
inline constexpr Field<2, true> wake_box_x0{56};
inline constexpr Field<2, true> wake_box_y0{58};
inline constexpr Field<2, true> wake_box_x1{60};
inline constexpr Field<2, true> wake_box_y1{62};
inline constexpr Field<2, true> restart_wake_box_x0{64};
inline constexpr Field<2, true> restart_wake_box_y0{66};
inline constexpr Field<2, true> restart_wake_box_x1{68};
inline constexpr Field<2, true> restart_wake_box_y1{70};
inline constexpr Field<1, false> drop_kind{72};   // what the enemy leaves behind
inline constexpr Field<1, false> wake_chance{73};
inline constexpr Field<1, false> restart_wake_chance{74};
inline constexpr Field<1, false> combat_kind{80};  // 4: stopped by the freeze timer, hidden in the dark
inline constexpr Field<1, false> combat_box_mode{81};  // the first combat box's mode
inline constexpr Field<1, false> second_box_mode{82};
inline constexpr uint32_t combat_box = 84;         // four signed words, handed on by address
inline constexpr uint32_t second_box = 92;         // kinds B and C: the attack or engagement box
namespace kind_2 {  // shooters
// 1-3: the last that many images shoot, both ways; w of 4 or more: w - 3 images each way.
inline constexpr Field<2, true> shot_images{108};
}  // namespace kind_2
// The melee walkers of combat_kind_b: approach, strike, back off. The combat box's left and
// right are the approach point's offsets; the second box is the attack box.
namespace kind_b {
inline constexpr Field<1, false> strike_power{109};
inline constexpr Field<2, true> first_delay{110};
inline constexpr Field<2, true> back_off_time{112};
inline constexpr Field<2, true> hit_points{114};
inline constexpr Field<2, true> strike_macro{116};
inline constexpr Field<2, true> strike_delay{118};
inline constexpr Field<2, true> strike_repeat{120};
inline constexpr Field<2, true> knockback{122};
inline constexpr Field<2, true> facing{166};   // run time
inline constexpr Field<2, true> counter{172};  // run time: the delay, then the back-off
}  // namespace kind_b
// The head of combat_kind_c and what its later states share of it: the patrol (a watcher
// stands, a patroller walks), the attack run and the departure. Animations are three words:
// macro, delay, repeats.
namespace kind_c {
// Kind C's names for the two combat boxes: the first is the alert box, the second the
// engagement box (box_records).
inline constexpr Field<1, false> alert_box_mode = combat_box_mode;
inline constexpr Field<1, false> engage_box_mode = second_box_mode;  // non-zero also lifts the bread's y; 0 absolute
inline constexpr uint32_t alert_box = combat_box;
inline constexpr uint32_t engage_box = second_box;
inline constexpr Field<2, true> engage_box_top{94};
inline constexpr Field<2, true> engage_box_bottom{98};
inline constexpr Field<2, true> alert_delay{108};
inline constexpr Field<2, true> alert_box_use{110};  // > 0: the delay runs only in the box
inline constexpr Field<2, true> hit_points{112};
inline constexpr Field<2, true> movement_mode{114};  // 1 watcher, 2+ patroller, 3 also steps the walk
inline constexpr Field<2, true> walk_macro{116};
inline constexpr Field<2, true> walk_delay{118};
inline constexpr Field<2, true> walk_repeat{120};
inline constexpr Field<2, true> attack_mode{122};  // 0 harmful from the patrol on; 1 in place; else a turn point
inline constexpr Field<2, true> attack1_macro{124};
inline constexpr Field<2, true> attack1_delay{126};
inline constexpr Field<2, true> attack1_repeat{128};
inline constexpr Field<2, true> attack2_macro{130};  // 0: only the first attack
inline constexpr Field<2, true> attack2_delay{132};
inline constexpr Field<2, true> attack2_repeat{134};
inline constexpr Field<2, true> patrol_repeats{136};
inline constexpr Field<2, true> departure_mode{138};  // > 0 departs instead of restarting
inline constexpr Field<2, true> departure_macro{140};
inline constexpr Field<2, true> departure_delay{142};
inline constexpr Field<2, true> departure_repeat{144};
inline constexpr Field<2, true> speed{146};  // eighths of a cell per frame
inline constexpr Field<2, true> turn_distance{148};
inline constexpr Field<2, true> turn_range{150};
inline constexpr Field<2, true> level{160};      // run time: the playfield y the patrol follows
inline constexpr Field<2, true> turn_point{162};  // run time
inline constexpr Field<2, true> step{164};       // run time: cells, this frame
inline constexpr Field<2, true> facing{166};     // run time
inline constexpr Field<2, true> timer{170};      // run time: the state timer
inline constexpr Field<2, true> repeats_left{172};
inline constexpr Field<2, true> remainder{174};  // run time: eighths of a cell
}  // namespace kind_c
inline constexpr uint32_t kind_parameters = 81;    // to +159
inline constexpr uint32_t kind_base = 108;         // the combat code keeps definition + 108 in A3
inline constexpr uint32_t run_time_words = 160;    // to +175, written by the combat code

// The kinds' fields, by the handler the kind table leads to. Words are signed.
namespace kind_a {  // shooters: bursts of straight shots or aimed lobs
inline constexpr Field<2, true> shots{110};        // per burst
inline constexpr Field<2, true> muzzle_x{112};     // facing left: x + 10 - this; also the keep-distance width
inline constexpr Field<2, true> muzzle_y{114};
inline constexpr Field<2, true> shot_speed{116};   // straight: x speed; lobs: the speed and its limit
inline constexpr Field<2, true> shot_mode{118};    // up to 997: straight, y speed its negation
inline constexpr int32_t straight_last = 997, lob_rescaled = 998, lob_keep_distance = 999;
inline constexpr Field<2, true> shot_gravity{120};
inline constexpr Field<2, true> shot_flight_time{122};
inline constexpr Field<2, true> shot_damage{124};
inline constexpr Field<2, true> first_delay{126};  // before the first burst
inline constexpr Field<2, true> shot_delay{128};   // between shots
inline constexpr Field<2, true> pause{130};        // after a burst
inline constexpr Field<2, true> hit_points{132};
inline constexpr Field<2, true> wind_up_macro{134};
inline constexpr Field<2, true> shot_macro{136};
inline constexpr Field<2, true> recovery_macro{138};
inline constexpr Field<2, true> wind_up_frame_delay{140};
inline constexpr Field<2, true> shot_frame_delay{142};
inline constexpr Field<2, true> recovery_frame_delay{144};
inline constexpr Field<2, true> wind_up_repeats{146};
inline constexpr Field<2, true> shot_repeats{148};
inline constexpr Field<2, true> recovery_repeats{150};
inline constexpr Field<2, true> facing{166};       // of the current burst
inline constexpr Field<2, true> shots_left{170};
inline constexpr Field<2, true> delay_count{172};
inline constexpr Field<2, true> pause_count{174};
}  // namespace kind_a
namespace kind_d {  // lungers
inline constexpr Field<1, false> lunge_power{109};  // into attack_power
inline constexpr Field<2, true> first_delay{110};   // reloaded while the hero is outside the box
inline constexpr Field<2, true> lunge_delay{112};   // between lunges
inline constexpr Field<2, true> hit_points{114};
inline constexpr Field<2, true> lunge_macro{116};
inline constexpr Field<2, true> lunge_frame_delay{118};
inline constexpr Field<2, true> lunge_repeats{120};
inline constexpr Field<2, true> knockback{122};     // towards the facing
inline constexpr Field<2, true> delay_count{172};
}  // namespace kind_d
namespace kind_e {  // silent targets
inline constexpr Field<2, true> hit_points{108};
}  // namespace kind_e
namespace kind_f {  // breakable blocks
inline constexpr Field<2, true> hit_points{108};
inline constexpr Field<2, true> shape{110};         // 0: a run of 18 blocks, else two columns of 14
}  // namespace kind_f

// +14 to +30 by type. Values the set-up normalises in place are marked.
namespace type_1_3 {  // walkers; the alternate-macro bytes are type 3's only
inline constexpr Field<2, true> facing{14};
inline constexpr Field<2, true> left_turn_x{16};
inline constexpr Field<2, true> right_turn_x{18};
inline constexpr Field<2, true> turn_chance{20};   // tenths
inline constexpr Field<1, false> alt_macro_number{22};
inline constexpr Field<1, false> alt_repeat{23};
inline constexpr Field<1, false> alt_chance{24};
inline constexpr Field<1, false> alt_direction{25};  // made 6, 10 or 2 in place
inline constexpr Field<1, false> alt_delay{26};
}  // namespace type_1_3

namespace type_2 {
inline constexpr Field<1, false> macro_number{14};   // 0: the slot is taken out
inline constexpr Field<1, false> passes{15};         // 0: the slot is taken out
inline constexpr Field<1, false> macro_direction{16};  // made 6, 10 or 2 in place
inline constexpr Field<1, false> alt_macro_number{17};
inline constexpr Field<1, false> alt_delay{18};
inline constexpr Field<1, false> alt_repeat{19};
inline constexpr Field<1, false> alt_chance{20};
inline constexpr Field<1, false> alt_direction{21};  // made 6, 10 or 2 in place
}  // namespace type_2

namespace type_4 {
inline constexpr Field<2, false> pattern{14};  // one facing bit per landing
}  // namespace type_4

namespace type_5 {  // path riders
inline constexpr Field<2, true> facing{14};
inline constexpr Field<2, true> left_turn_x{16};
inline constexpr Field<2, true> right_turn_x{18};
inline constexpr Field<2, false> set_up_value{20};  // times 10, its low byte into the sprite's +36
inline constexpr Field<1, false> default_macro{22};  // 0: the slot is taken out
inline constexpr Field<1, false> chance_macro{23};   // 0 none
inline constexpr Field<1, false> chance_macro_delay{24};  // clamped to 1-8 in place
inline constexpr Field<1, false> chance_macro_passes{25};
inline constexpr Field<1, false> macro_chance{26};   // 0 never, 10 always
inline constexpr Field<1, false> chance_interval{27};  // 0: no chance tests
inline constexpr Field<1, false> block_93_macro{28};   // 0 none
inline constexpr Field<1, false> delay{29};            // clamped to 1-8 in place
inline constexpr Field<1, false> block_93_macro_passes{30};
}  // namespace type_5

namespace type_7_8 {
inline constexpr Field<1, false> macro_number{14};  // 0: the slot is taken out
inline constexpr Field<1, false> set_up_mark{15};   // the set-up stores 2
}  // namespace type_7_8
}  // namespace enemy_definition

// ---- projectiles -------------------------------------------------------------------------------

// 50 records at projectile_table; coordinates in cells, fine ones in eighths of a cell.
namespace projectile_record {
inline constexpr uint32_t size = 40;
inline constexpr Field<1, false> type{0};
inline constexpr Field<1, false> state{1};  // 0 wait, 1 fly, 4 free, 5 over, 6 remove
inline constexpr uint32_t state_waiting = 0, state_flying = 1, state_free = 4, state_over = 5, state_removal = 6;
inline constexpr uint32_t count = 50;
inline constexpr Field<2, true> screen_x{2};
inline constexpr Field<2, true> screen_y{4};
inline constexpr Field<2, true> old_screen_x{6};
inline constexpr Field<2, true> old_screen_y{8};
inline constexpr Field<2, true> start_x{10};
inline constexpr Field<2, true> start_y{12};
inline constexpr Field<2, true> fine_x{14};
inline constexpr Field<2, true> fine_y{16};
inline constexpr Field<2, true> speed_x{18};
inline constexpr Field<2, true> speed_y{20};
inline constexpr Field<2, true> launch_speed_x{22};
inline constexpr Field<2, true> launch_speed_y{24};
inline constexpr Field<1, false> gravity{26};
inline constexpr Field<1, false> frame{27};
inline constexpr Field<4, false> image_list{28};
inline constexpr Field<1, false> visible{32};
inline constexpr Field<1, false> was_visible{33};
inline constexpr Field<1, false> launches{34};  // 0 endless
inline constexpr Field<1, false> launch_period{35};
inline constexpr Field<1, false> launch_timer{36};
inline constexpr Field<1, false> flight_time{37};  // 0 no limit
inline constexpr Field<1, false> flight_left{38};
inline constexpr Field<1, false> damage{39};
}  // namespace projectile_record

// 30 types at projectile_type_table. Image lists are bytes ended by 255.
namespace projectile_type {
inline constexpr uint32_t size = 12;
inline constexpr uint32_t list_end = 255;
inline constexpr uint32_t count = 30;
inline constexpr Field<4, false> left_images{0};
inline constexpr Field<4, false> right_images{4};
inline constexpr Field<1, false> slot_group{8};  // 0: records 0-9, 1: 10-19, else 20-49
inline constexpr Field<1, false> stops_at_walls{9};
inline constexpr Field<1, false> lands{10};
inline constexpr Field<1, false> outlives_screen{11};
}  // namespace projectile_type

// Lies in the playfield_table_area; environment_projectile_table points at the first.
// 30 records, 14 longs each; longs 0-10 are init_projectile's arguments, the damage less one.
namespace environment_projectile_record {
inline constexpr uint32_t size = 56;
inline constexpr uint32_t count = 30;
inline constexpr Field<4, false> type{0};  // 0: an empty record
inline constexpr Field<4, false> x{4};
inline constexpr Field<4, false> y{8};
inline constexpr Field<4, false> speed_x{12};
inline constexpr Field<4, false> speed_y{16};
inline constexpr Field<4, false> gravity{20};
inline constexpr Field<4, false> launches{24};
inline constexpr Field<4, false> delay{28};
inline constexpr Field<4, false> launch_period{32};
inline constexpr Field<4, false> flight_time{36};
inline constexpr Field<4, false> damage_less_one{40};
constexpr Field<4, false> argument(uint32_t i) { return {4 * i}; }  // i < 11
}  // namespace environment_projectile_record

// The body and second masks: 14 rows of 16 columns, bit 15 = column 0.
namespace image_mask_record {
inline constexpr uint32_t size = 58;
inline constexpr uint32_t mask_rows = 14;
constexpr Field<2, false> body_mask(uint32_t row) { return {0 + 2 * row}; }
constexpr Field<2, false> second_mask(uint32_t row) { return {28 + 2 * row}; }
inline constexpr Field<1, false> weapon_point{56};   // row * 18 + column
inline constexpr Field<1, false> weapon_length{57};  // 0: no weapon
}  // namespace image_mask_record

// A box of the combat and riding tests: four signed words, every bound inclusive.
namespace box_record {
inline constexpr uint32_t size = 8;
inline constexpr Field<2, true> left{0};
inline constexpr Field<2, true> top{2};
inline constexpr Field<2, true> right{4};
inline constexpr Field<2, true> bottom{6};
}  // namespace box_record

// ---- items and the world map ---------------------------------------------------------------------

// 20 slots at playfield_tools. A slot is free when id is 255 and erase_state is 0.
namespace tool_slot {
inline constexpr uint32_t size = 20;
inline constexpr Field<2, true> x{0};
inline constexpr Field<2, true> y{2};
inline constexpr Field<2, false> screen_x{4};
inline constexpr Field<2, false> screen_y{6};
inline constexpr Field<2, false> old_screen_x{8};
inline constexpr Field<2, false> old_screen_y{10};
inline constexpr Field<1, false> kind{12};
inline constexpr Field<1, false> id{13};  // (a * 100 + b) mod 256; 255 free
inline constexpr uint32_t free_id = 255;
inline constexpr Field<1, false> shown{14};
inline constexpr Field<1, false> shown_before{15};
inline constexpr Field<1, false> erase_state{16};  // 0, 1 or 2
// +17 unused.
inline constexpr Field<2, false> timer{18};
}  // namespace tool_slot

// 55 entries at perm_tool_table.
namespace perm_tool_entry {
inline constexpr uint32_t size = 6;
inline constexpr Field<1, false> kind{0};
inline constexpr Field<1, false> place{1};
inline constexpr Field<2, true> x{2};
inline constexpr Field<2, true> y{4};
}  // namespace perm_tool_entry

// 15 records at world_hotspots, in map-picture pixels and lines.
namespace hotspot_record {
inline constexpr uint32_t size = 18;
inline constexpr Field<2, false> label_x{0};
inline constexpr Field<2, false> label_y{2};
inline constexpr Field<2, false> label_width{4};  // bytes, a multiple of 4
inline constexpr Field<2, false> label_height{6};
inline constexpr Field<2, false> hotspot_x{8};
inline constexpr Field<2, false> hotspot_y{10};
inline constexpr Field<2, false> hotspot_width{12};
inline constexpr Field<2, false> hotspot_height{14};
inline constexpr Field<2, false> place{16};  // the place number chosen with it
}  // namespace hotspot_record

// A record of place_table: 0-14 the world map's places, from 15 on the rooms' exits. The
// scroll is in blocks of 4; the playfield multiplies it and limits it to the room.
namespace place_record {
inline constexpr uint32_t size = 10;
inline constexpr uint32_t first_exit = 15;
inline constexpr Field<2, true> room{0};
inline constexpr Field<2, true> hero_x{2};
inline constexpr Field<2, true> hero_y{4};
inline constexpr Field<2, true> scroll_x{6};
inline constexpr Field<2, true> scroll_y{8};
}  // namespace place_record

// An entry of item_name_table (module data), by item number: the name's two lines, the
// second empty (its first byte 0) for a one-line name.
namespace item_name_entry {
inline constexpr uint32_t size = 8;
inline constexpr Field<4, false> first_line{0};
inline constexpr Field<4, false> second_line{4};
}  // namespace item_name_entry

// The 99 bytes of save_data_area. Its first 61 bytes are the save record.
namespace save_data_layout {
inline constexpr uint32_t size = 99;
inline constexpr uint32_t experiences = 0;   // 32 bytes
inline constexpr uint32_t items_0_20 = 32;   // low bytes of items 0-20
inline constexpr uint32_t item_21 = 53;      // a word, high byte first
inline constexpr uint32_t items_22_27 = 55;  // low bytes of items 22-27 (27 the shield)
inline constexpr uint32_t save_record_size = 61;
inline constexpr uint32_t save_data_length = 90;  // long
inline constexpr uint32_t menu_colours = 94;      // 5 bytes
}  // namespace save_data_layout

// ---- the menu graphics ---------------------------------------------------------------------

// A block of icons: a 12-byte header, 24 offsets, each counted from the data at +108.
namespace icon_block {
inline constexpr uint32_t entries = 24;
constexpr Field<4, false> entry_offset(uint32_t i) { return {12 + 4 * i}; }
inline constexpr uint32_t data = 108;
}  // namespace icon_block

// The menu graphics that the initial load puts at initial_data_area.
namespace menu_graphics_layout {
inline constexpr uint32_t item_icons = 0;     // an icon_block
inline constexpr uint32_t frame_icons = 8146;  // an icon_block
inline constexpr uint32_t font = 13006;        // the font data
inline constexpr uint32_t save_area = 22162;   // where a highlighted icon's background is kept
}  // namespace menu_graphics_layout

// ---- display and the intro ---------------------------------------------------------------------

// The font record (the global font_record).
namespace font_record_fields {
inline constexpr uint32_t size = 20;
inline constexpr Field<4, false> font_height{0};   // 27
inline constexpr Field<4, false> font_stride{4};   // 416
inline constexpr Field<4, false> font_offsets{8};
inline constexpr Field<4, false> font_widths{12};  // each width counts one gap pixel
inline constexpr Field<4, false> font_glyphs{16};
}  // namespace font_record_fields

// The intro's parameters, in the data module; the module header's long at +48 is the offset
// of the record from the module's start.
namespace bumper_params {
inline constexpr uint32_t size = 56;
inline constexpr uint32_t module_header_field = 48;
inline constexpr Field<4, false> bp_fct_a{0};
inline constexpr Field<4, false> bp_fct_b{4};
inline constexpr Field<4, false> bp_lct_a{8};
inline constexpr Field<4, false> bp_lct_b{12};
inline constexpr Field<4, false> bp_lct_lines{16};  // 480
inline constexpr Field<4, false> bp_display_variant{20};
inline constexpr Field<4, false> bp_pcb{24};
inline constexpr Field<4, false> bp_zero{28};
inline constexpr Field<4, false> bp_buffer_a{32};
inline constexpr Field<4, false> bp_buffer_b{36};
inline constexpr uint32_t bp_device_name = 40;  // at most 11 characters and a NUL
inline constexpr uint32_t bp_device_name_size = 12;
inline constexpr Field<4, false> bp_status{52};  // written by the intro, never read by the game
}  // namespace bumper_params

// ---- real-time play ----------------------------------------------------------------------------

// Play control block.
namespace pcb {
inline constexpr uint32_t size = 26;
inline constexpr uint32_t status_finished = 0x0100;
inline constexpr uint32_t status_error = 0x8000;
inline constexpr Field<2, false> status{0};  // high byte status bits, low byte the last submode
inline constexpr Field<2, false> signal{2};
inline constexpr Field<4, false> record_count{4};
inline constexpr Field<4, false> channel_mask{8};
inline constexpr Field<2, false> audio_channel_mask{12};
inline constexpr Field<4, false> video_cil{14};  // 0 for none
inline constexpr Field<4, false> audio_cil{18};
inline constexpr Field<4, false> data_cil{22};
}  // namespace pcb

// Play control list. +1 and +22 are not used.
namespace pcl {
inline constexpr uint32_t size = 28;
inline constexpr uint32_t control_full = 0x01;
inline constexpr uint32_t control_error = 0x80;
inline constexpr Field<1, false> control{0};
inline constexpr Field<1, false> submode{2};  // of the last sector delivered
inline constexpr Field<1, false> coding{3};
inline constexpr Field<2, false> signal{4};   // sent when the list fills
inline constexpr Field<4, false> next{6};
inline constexpr Field<4, false> buffer{10};
inline constexpr Field<4, false> buffer_size{14};   // in sectors
inline constexpr Field<4, false> error_buffer{18};  // an error_buffer_record, not read by the player
inline constexpr Field<4, false> count{24};         // bytes delivered so far
}  // namespace pcl

// Channel index list: one PCL address per channel, 0 for none. No header.
namespace cil {
inline constexpr uint32_t entry_size = 4;
inline constexpr uint32_t video_entries = 32;
inline constexpr uint32_t audio_entries = 16;
inline constexpr uint32_t data_entries = 32;
constexpr Field<4, false> entry(uint32_t channel) { return {entry_size * channel}; }
}  // namespace cil

// The game only clears these fields and hands the record to a PCL.
namespace error_buffer_record {
inline constexpr uint32_t size = 30;
inline constexpr uint32_t first_value = 27;  // what value_0 is set to
inline constexpr Field<4, false> value_0{0};
inline constexpr Field<1, false> byte_4{4};
inline constexpr Field<2, false> word_6{6};
inline constexpr Field<2, false> word_8{8};
inline constexpr Field<1, false> byte_26{26};
}  // namespace error_buffer_record

// The 514-byte block at rt_record_area; the line_offset_table follows it.
namespace rt_layout {
inline constexpr uint32_t pcb = 0;
inline constexpr uint32_t video_cil = 26;   // 32 longs
inline constexpr uint32_t audio_cil = 154;  // 16 longs
inline constexpr uint32_t data_cil = 218;   // 32 longs
inline constexpr uint32_t pcl_0 = 346;
inline constexpr uint32_t pcl_count = 6;
constexpr uint32_t pcl(uint32_t i) { return pcl_0 + 28 * i; }
inline constexpr uint32_t size = 514;
inline constexpr uint32_t line_offset_table = 514;
}  // namespace rt_layout

// A pair of image_set_index: an image-set number of the playfield's enemy list and the
// address of its loaded_block.
namespace image_set_entry {
inline constexpr uint32_t size = 8;
inline constexpr Field<4, false> set_number{0};
inline constexpr Field<4, false> block{4};
}  // namespace image_set_entry

// A block of images as a playfield load delivers it: 24 entries, each found by its offset
// from the data at +156, and for a sprite set each image's clear word. The next block follows
// after the two lengths.
namespace loaded_block {
inline constexpr Field<4, false> first_length{4};
inline constexpr Field<4, false> second_length{8};
inline constexpr uint32_t entries = 24;
constexpr Field<4, false> entry_offset(uint32_t i) { return {12 + 4 * i}; }
// High byte the clear offset, low byte the clear line count.
constexpr Field<2, false> clear_word(uint32_t i) { return {108 + 2 * i}; }
inline constexpr uint32_t data = 156;
}  // namespace loaded_block

// The hero's images at hero_image_area: a 12-byte header, 24 signed offsets, each counted from
// the data at +108.
namespace hero_image_layout {
inline constexpr uint32_t images = 24;
constexpr Field<4, true> image_offset(uint32_t n) { return {12 + 4 * n}; }
inline constexpr uint32_t data = 108;
}  // namespace hero_image_layout

// ---- sound ------------------------------------------------------------------------------------

// One of the six effects of sound_effect_table, also the node of the sound request queue.
namespace sound_effect_entry {
inline constexpr uint32_t size = 22;
inline constexpr uint32_t flag_queued = 0x20;
inline constexpr uint32_t flag_mixing = 0x10;
inline constexpr uint32_t flags_idle_mask = 0xCF;  // both bits cleared
inline constexpr Field<4, false> next{0};          // the next queued entry, 0 at the end
inline constexpr Field<4, false> key{4};           // ascending sort key of the queue
inline constexpr Field<1, false> flags{12};
inline constexpr Field<4, false> sector_count{14};  // 2,304-byte sectors
inline constexpr Field<4, false> data{18};          // the first sector in memory
}  // namespace sound_effect_entry

// The fields of a sound map's descriptor (made by the audio driver) that the game touches.
namespace sound_map_descriptor {
inline constexpr Field<4, false> buffer{10};      // data-buffer address
inline constexpr Field<4, false> byte_size{14};
inline constexpr Field<2, false> groups{26};      // 128-byte sound groups
inline constexpr Field<2, false> word_28{28};     // the game sets it to 0
}  // namespace sound_map_descriptor

// The 4-byte status block handed to SM_Out.
namespace smap_status_block {
inline constexpr uint32_t size = 4;
inline constexpr Field<2, false> status{0};
inline constexpr Field<2, false> signal{2};  // sent when the map ends; 0 for none
}  // namespace smap_status_block

// ---- the sprite record area ----------------------------------------------------------------------

// The block at sprite_record_area: the records of slots 1-20, then the image-pointer tables of
// all 21 slots (24 longs each, slot 0 first; their base is in image_pointer_tables).
namespace sprite_area_layout {
inline constexpr uint32_t first_slot = 1;
inline constexpr uint32_t last_slot = 20;
constexpr uint32_t motion_record_offset(uint32_t slot) { return (slot - 1) * 32; }
constexpr uint32_t sprite_record_offset(uint32_t slot) { return 640 + (slot - 1) * 48; }
constexpr uint32_t position_record_offset(uint32_t slot) { return 1600 + (slot - 1) * 16; }
inline constexpr uint32_t image_pointer_tables = 1920;
inline constexpr uint32_t image_pointers_per_slot = 24;
constexpr uint32_t image_pointer_table_offset(uint32_t slot) { return image_pointer_tables + 96 * slot; }
inline constexpr uint32_t size = image_pointer_tables + 96 * 21;
}  // namespace sprite_area_layout

// ---- the library's records -------------------------------------------------------------------

// A heap block's header (8 bytes): in the free list the next free block, once handed out the
// allocation mark; then the block's size in 8-byte units, header included.
namespace heap_block {
inline constexpr uint32_t size = 8;
inline constexpr Field<4, false> next{0};
inline constexpr Field<4, false> units{4};
}  // namespace heap_block

// An entry of heap_segment_table: a block of system memory the heap grew by.
namespace heap_segment {
inline constexpr uint32_t size = 8;
inline constexpr Field<4, false> start{0};
inline constexpr Field<4, false> units{4};
}  // namespace heap_segment

// An entry of stream_table: one buffered stream; a free entry has flags 0.
namespace stream_entry {
inline constexpr uint32_t size = 28;
inline constexpr Field<4, false> position{0};       // next byte to read or write
inline constexpr Field<4, false> buffer_start{4};   // 0: no buffer yet
inline constexpr Field<4, false> buffer_end{8};     // end of the data held, or of the buffer
inline constexpr Field<2, false> flags{12};
inline constexpr Field<2, true> path{14};
inline constexpr Field<2, false> inline_buffer{16}; // the one-byte buffer of an unbuffered stream
inline constexpr Field<2, true> buffer_size{18};    // 0: chosen by the device class
inline constexpr Field<4, false> reader{20};        // the read routine's jump entry
inline constexpr Field<4, false> writer{24};        // the write routine's jump entry
}  // namespace stream_entry

// The save-file library's handle (18 bytes): the open path, the memory type, the file's
// header bytes as read or written, and the position of the next transfer.
namespace nv_handle {
inline constexpr uint32_t size = 18;
inline constexpr Field<4, false> path{0};
inline constexpr Field<2, false> memory_type{4};
inline constexpr uint32_t header = 6;               // the file's 8 header bytes start here
inline constexpr Field<2, false> check_word{6};
inline constexpr Field<2, false> identity_offset{8};
inline constexpr Field<2, false> second_offset{10};
inline constexpr Field<2, false> data_offset{12};
inline constexpr Field<4, false> position{14};
}  // namespace nv_handle
