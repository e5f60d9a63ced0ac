/*
 * Checks how enemy slots are filled from definitions, restarted and dispatched by type, by running
 * the routines on emulated memory and reading the slot tables back. A test builds a world with
 * standard_world, writes definitions, calls init_enemies, reinit_sprite or main_init, then
 * compares fields or whole byte snapshots. Memory is shared between the cases of a test, so the
 * loops over cases call kit::reset and build the world again before each one. fill_slot and
 * slot_state work as a pair: the first plants recognisable bytes, the second shows which of them
 * survived.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"

namespace {
using EnemySetupTest = kit::Test;
namespace def = enemy_definition;
namespace spr = sprite_record;

// The table entry is the record's address in emulated memory, so setting a field through the
// result changes what the routines see.
Record sprite(uint32_t slot) { return {sprite_records.at(slot).get()}; }
Record position(uint32_t slot) { return {position_records.at(slot).get()}; }

// Flags are packed eight to an entry, lowest bit first: flag 203 is bit 3 of entry 25, since 25 *
// 8 + 3 = 203. The OR keeps flags marked earlier, which matters for 16 and 17, both in entry 2.
void mark_experience(uint32_t flag) {
  experiences.at(flag / 8).set(experiences.at(flag / 8).get() | (1u << (flag % 8)));
}

// Everything of a slot the set-up may write, as bytes: its records, image tables, clear bytes
// and every per-slot table.
std::vector<uint8_t> slot_state(uint32_t slot) {
  // The order of the takes fixes the offsets in the result. The sprite record comes first, so an
  // offset in the record is also an index here, and the long tables begin with active, sleeping
  // and drawn. The test of a key no set holds counts on both.
  std::vector<uint8_t> out;
  auto take = [&out](uint32_t address, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) out.push_back(uint8_t(read8(address + i)));
  };
  take(sprite(slot).address, spr::size);
  take(position(slot).address, position_record::size);
  // A slot has 24 images: 24 pointers of 4 bytes make the 96, and each of the two clear areas
  // holds one byte per image.
  take(image_pointer_tables.get() + slot * 96, 96);
  take(enemy_list_area.get() + slot * 24, 24);
  take(enemy_list_area2.get() + slot * 24, 24);
  for (auto table : {slot_active, slot_sleeping, slot_drawn, slot_set_number, damage_counters, slot_frame_counter,
                     slot_previous_image, slot_previous_x, slot_previous_y, slot_image_index})
    take(table.address(slot), 4);
  return out;
}
// A slot filled with a pattern, so what the set-up leaves alone shows.
void fill_slot(uint32_t slot) {
  // Mixing the slot into the byte makes neighbours differ: byte 0 is 0xA1 in slot 1 and 0xA2 in
  // slot 2, so a write that lands in the wrong slot shows. The active, sleeping and drawn tables
  // are left out, and tests that depend on their earlier values set them by hand.
  auto fill = [slot](uint32_t address, uint32_t bytes) {
    for (uint32_t i = 0; i < bytes; ++i) write8(address + i, 0xA0 + ((slot + i) & 0xF));
  };
  fill(sprite(slot).address, spr::size);
  fill(position(slot).address, position_record::size);
  fill(image_pointer_tables.get() + slot * 96, 96);
  fill(enemy_list_area.get() + slot * 24, 24);
  fill(enemy_list_area2.get() + slot * 24, 24);
  for (auto table : {slot_set_number, damage_counters, slot_frame_counter, slot_previous_image, slot_previous_x,
                     slot_previous_y, slot_image_index})
    table.at(slot).set(0x5A5A0000 + slot);
}

// Four sprite sets with keys 7, 9, -3 and 9 again; the world's type table.
void standard_world() {
  world::module_data();
  world::sprite_set(0, 7);
  world::sprite_set(1, 9);
  // This is -3 as a 32-bit long. A definition holds its key as a signed word, which init_enemies
  // widens before comparing, so the upper half must be all ones for the two to match.
  world::sprite_set(2, 0xFFFFFFFD);
  world::sprite_set(3, 9);
}

TEST_F(EnemySetupTest, EachSlotTakesItsOwnRecordWhateverHappensToTheOneBefore) {
  standard_world();
  for (uint32_t slot = 1; slot <= 20; ++slot) fill_slot(slot);
  // Slot 2 will have a definition whose presence is 0, while slot 5 gets none at all. Both
  // snapshots are taken before the call, so a single byte written to either slot fails the test.
  const std::vector<uint8_t> before2 = slot_state(2), before5 = slot_state(5);
  // Type 6 runs no type routine, so what the slot holds afterwards comes from the common set-up
  // alone.
  world::define_enemy(1, {.type = 6, .set_key = 7, .x = 11, .y = 21, .layer = 3});
  world::define_enemy(2, {.type = 6, .set_key = 7, .x = 12, .y = 22, .presence = 0});
  world::define_enemy(3, {.type = 6, .set_key = 9, .x = 13, .y = 23, .layer = 4});
  world::define_enemy(4, {.type = 6, .set_key = 5, .x = 14, .y = 24});  // a key no set holds
  world::define_enemy(6, {.type = 6, .set_key = 7, .x = 16, .y = 26, .layer = 5});
  // Slot 20 is the last one. It is set up only if the definition pointer moved on by one record
  // for the absent and rejected slots too.
  world::define_enemy(20, {.type = 6, .set_key = 7, .x = 30, .y = 40, .layer = 6});
  // What lies after the 20 records is no slot's: a gate there would be asked.
  const Record after{enemy_definition_base.get() + 20 * def::size};
  // Presence and gate kind 1 make this a bait: a loop that ran one slot too far would call
  // check_experience_start, and the count of 0 expected below would fail.
  after.set(def::presence, 1);
  after.set(def::gate_kind, 1);
  kit::spy(check_experience_start).args(1);
  kit::call(init_enemies_start);
  EXPECT_EQ(kit::call_count(check_experience_start), 0);
  // No enemy in slots 2 and 5: nothing of theirs written.
  EXPECT_EQ(slot_state(2), before2);
  EXPECT_EQ(slot_state(5), before5);
  // Each slot has its own x, y and layer, so a slot that read its neighbour's definition would be
  // caught by the values themselves.
  for (auto [slot, x, y, layer] : {std::tuple{1u, 11, 21, 3u}, {3u, 13, 23, 4u}, {6u, 16, 26, 5u}, {20u, 30, 40, 6u}}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(position(slot).get(position_record::x), x);
    EXPECT_EQ(position(slot).get(position_record::y), y);
    EXPECT_EQ(sprite(slot).get(spr::draw_layer), layer);
    EXPECT_EQ(slot_active.at(slot).get(), 1u);
  }
}

TEST_F(EnemySetupTest, TheCommonFieldsAndTheDelayClamp) {
  // The delay is held to 1 through 8. The cases sit on both edges: 0 rises to 1, 1 and 8 stay, 9
  // falls to 8, and 200 and 255 check that a byte with its top bit set is taken as large and not
  // as negative.
  const struct {
    uint8_t delay, want;
  } cases[] = {{0, 1}, {1, 1}, {5, 5}, {8, 8}, {9, 8}, {200, 8}, {255, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.delay));
    kit::reset();
    standard_world();
    fill_slot(1);
    const Record d = world::define_enemy(1, {.type = 6, .set_key = 9, .x = -2, .y = 30, .layer = 2, .delay = c.delay});
    d.set(def::restarts, 3);
    damage_counters.at(1).set(17);
    kit::call(init_enemies_start);
    const Record s = sprite(1);
    EXPECT_EQ(s.get(spr::move_type), 6u);
    EXPECT_EQ(s.get(spr::set_key), 9u);
    EXPECT_EQ(s.get(spr::draw_layer), 2u);
    EXPECT_EQ(s.get(spr::delay), c.want);
    // main_init loads the count from the sprite's delay, already clamped, and not from the
    // definition. With a delay of 200 both fields must therefore read 8, which also needs the
    // common fields to be written before main_init runs.
    EXPECT_EQ(s.get(spr::delay_count), c.want);
    EXPECT_EQ(s.get(spr::alternate_active), 0u);
    EXPECT_EQ(s.get(spr::alternate_delay), 1u);
    EXPECT_EQ(s.get(spr::sleep_timer), 0u);
    EXPECT_EQ(s.get(spr::box_triggered), 0u);
    EXPECT_EQ(s.get(spr::box_latch), 0u);
    EXPECT_EQ(s.get(spr::restart_count), 3u);
    EXPECT_EQ(s.get(spr::restarted), 0u);
    EXPECT_EQ(s.get(spr::image_changed), 1u);
    // A negative start shows that the position keeps its sign when the definition's word is
    // widened.
    EXPECT_EQ(position(1).get(position_record::x), -2);
    EXPECT_EQ(damage_counters.at(1).get(), 0u);
    EXPECT_EQ(slot_frame_counter.at(1).get(), 0u);
    EXPECT_EQ(d.get(def::delay), c.delay) << "the definition keeps its own delay";
  }
}

TEST_F(EnemySetupTest, AGateWithItsFlagMarkedLeavesTheSlotOutAndAllElseAlone) {
  // Only kinds 1 and 2 ask about the flag. For kinds 0 and 3 the flag is marked as well, so being
  // set up there proves that the kind is looked at before the flag.
  const struct {
    const char* what;
    uint8_t kind;
    bool marked, set_up;
  } cases[] = {
      {"kind 1, marked", 1, true, false},
      {"kind 2, marked", 2, true, false},
      {"kind 1, unmarked", 1, false, true},
      {"kind 3 is no gate", 3, true, true},
      {"kind 0 is no gate", 0, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    standard_world();
    fill_slot(1);
    // All three start at 1 because a gated slot has just two of them cleared: active and drawn go
    // to 0, while sleeping keeps what it had.
    slot_active.at(1).set(1);
    slot_drawn.at(1).set(1);
    slot_sleeping.at(1).set(1);
    const Record d = world::define_enemy(1, {.type = 6, .set_key = 7, .x = 12, .y = 22});
    d.set(def::gate_kind, c.kind);
    d.set(def::experience_flag, 203);
    // Mode 3 means awake, so a slot that passes the gate ends with slot_active at 1 and can be
    // told from one left out.
    d.set(def::sleep_mode, 3);
    if (c.marked) mark_experience(203);
    // The spy records the one argument of each call while the routine still gives its real answer;
    // the marked cases depend on that answer.
    kit::spy(check_experience_start).args(1);
    std::vector<uint8_t> want = slot_state(1);
    kit::call(init_enemies_start);
    EXPECT_EQ(kit::call_count(check_experience_start), c.kind == 1 || c.kind == 2 ? 1 : 0);
    if (c.kind == 1 || c.kind == 2) {
      EXPECT_EQ(kit::calls_to(check_experience_start)[0].args[0], 203u);
    }
    if (c.set_up) {
      EXPECT_EQ(slot_active.at(1).get(), 1u);
      EXPECT_EQ(position(1).get(position_record::x), 12);
      continue;
    }
    EXPECT_EQ(slot_active.at(1).get(), 0u);
    EXPECT_EQ(slot_drawn.at(1).get(), 0u);
    EXPECT_EQ(slot_sleeping.at(1).get(), 1u);
    // Only the two longs changed.
    slot_active.at(1).set(1);
    slot_drawn.at(1).set(1);
    EXPECT_EQ(slot_state(1), want);
  }
}

TEST_F(EnemySetupTest, TheSleepModeDecidesAsleepOrAwake) {
  // Modes 0 and 2 differ when the timer is 0: mode 0 is then awake, mode 2 still sleeps with a
  // timer of 0. Mode 1 does not copy the timer, so its 5 in the definition leaves 0 in the sprite.
  const struct {
    const char* what;
    uint8_t mode;
    uint16_t timer;
    uint32_t sleeping, active, sleep_timer;
  } cases[] = {
      {"timed with a timer", 0, 5, 1, 0, 5},
      {"timed without a timer is awake", 0, 0, 0, 1, 0},
      {"box", 1, 5, 1, 0, 0},
      {"box then timed", 2, 7, 1, 0, 7},
      {"box then timed without a timer", 2, 0, 1, 0, 0},
      {"mode 3 is awake", 3, 5, 0, 1, 0},
      {"mode 255 is awake", 255, 5, 0, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    standard_world();
    slot_drawn.at(1).set(1);
    const Record d = world::define_enemy(1, {.type = 6, .set_key = 7, .x = 12, .y = 22});
    d.set(def::sleep_mode, c.mode);
    d.set(def::sleep_timer, c.timer);
    kit::call(init_enemies_start);
    EXPECT_EQ(slot_sleeping.at(1).get(), c.sleeping);
    // init_enemies does not write slot_active for a sleeper; the 0 expected there is the one the
    // fresh world already held.
    EXPECT_EQ(slot_active.at(1).get(), c.active);
    EXPECT_EQ(sprite(1).get(spr::sleep_timer), c.sleep_timer);
    // An awake enemy starts undrawn; a sleeper's slot_drawn is not its concern.
    EXPECT_EQ(slot_drawn.at(1).get(), c.active ? 0u : 1u);
  }
}

TEST_F(EnemySetupTest, TheSpriteSetIsTheFirstWhoseKeyMatchesTheSignExtendedWord) {
  const struct {
    const char* what;
    int16_t key;
    uint32_t set;  // image_set_index entry
  } cases[] = {{"key 7", 7, 0}, {"key 9 is in entries 1 and 3", 9, 1}, {"key -3", -3, 2}};
  // Key 9 is in entries 1 and 3 and the search stops at the first match, so the set must be entry
  // 1. A search that kept the last match would give 3.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    standard_world();
    scroll_x.set(4);
    scroll_y.set(uint32_t(-2));
    // Type 1 is used here because its routine picks an image and a drawing position. init_enemies
    // copies these to the previous drawing only after main_init returns, so the order of the two
    // steps is tested as well.
    world::define_enemy(7, {.type = 1, .set_key = c.key, .x = 40, .y = 30});
    world::walker_sequences({5, 1, 999}, {6, 2, 999});
    kit::call(init_enemies_start);
    // The set number counts from 1 while the index entries count from 0: entry 1 is stored as 2.
    EXPECT_EQ(slot_set_number.at(7).get(), c.set + 1);
    for (uint32_t j = 0; j < 24; ++j) {
      SCOPED_TRACE(j);
      // The table is indexed by slot * 24 + image, 4 bytes an entry, so slot 7 starts at byte 672.
      // The entries are full addresses, the block's own address having been added to its offsets.
      EXPECT_EQ(read32(image_pointer_tables.get() + (7 * 24 + j) * 4), world::sprite_image(c.set, j));
      // The set's clear word is split between two areas at the same index: the high byte goes
      // here, the low byte to enemy_list_area2.
      EXPECT_EQ(read8(enemy_list_area.get() + 7 * 24 + j), world::sprite_set_clear_word(j) >> 8);
      EXPECT_EQ(read8(enemy_list_area2.get() + 7 * 24 + j), world::sprite_set_clear_word(j) & 0xFF);
    }
    // The walker faces left (facing 0): image 5 at x - 9; the previous drawing is where it shows.
    EXPECT_EQ(slot_image_pointer.at(7).get(), world::sprite_image(c.set, 5));
    EXPECT_EQ(slot_previous_image.at(7).get(), 5u);
    // The previous drawing is kept relative to the scroll: 40 - 9 = 31, less the scroll of 4, is
    // 27. For y, 30 - 14 = 16, less a scroll of -2, is 18.
    EXPECT_EQ(slot_previous_x.at(7).get(), 40u - 9 - 4);
    EXPECT_EQ(slot_previous_y.at(7).get(), 30u - 14 + 2);
  }
}

TEST_F(EnemySetupTest, AKeyNoSetHoldsTakesTheSlotOutWithItsTablesUntouched) {
  standard_world();
  fill_slot(3);
  // Unlike a gated slot, one without a set has all three cleared, slot_sleeping included, so each
  // must start at 1 for the change to show.
  slot_active.at(3).set(1);
  slot_sleeping.at(3).set(1);
  slot_drawn.at(3).set(1);
  world::define_enemy(3, {.type = 1, .set_key = 8, .x = 40, .y = 30});
  world::define_enemy(4, {.type = 6, .set_key = 7, .x = 41, .y = 31});
  std::vector<uint8_t> want = slot_state(3);
  kit::call(init_enemies_start);
  EXPECT_EQ(slot_active.at(3).get(), 0u);
  EXPECT_EQ(slot_sleeping.at(3).get(), 0u);
  EXPECT_EQ(slot_drawn.at(3).get(), 0u);
  // Beyond the common fields of the sprite_record nothing is written: no set number, images,
  // position, type fields or previous drawing.
  std::vector<uint8_t> now = slot_state(3);
  // These are byte offsets in the sprite record that the common set-up writes before it looks for
  // the set. They are excused from the comparison by copying the new bytes into the expected ones;
  // every other byte of the slot must be unchanged.
  const std::vector<uint32_t> common = {4, 5, 22, 23, 24, 27, 28, 29, 30, 31, 32, 33};
  for (uint32_t offset : common) now[offset] = want[offset];
  // 48 is the two clear areas of 24 bytes. The sum is where slot_state begins its long tables, and
  // the next 12 bytes are the three longs already checked above. Changing the order in slot_state
  // means changing this too.
  const uint32_t tables = spr::size + position_record::size + 96 + 48;
  for (uint32_t i = 0; i < 12; ++i) now[tables + i] = want[tables + i];  // active, sleeping, drawn
  EXPECT_EQ(now, want);
  EXPECT_EQ(position(4).get(position_record::x), 41) << "the next slot is set up";
  EXPECT_EQ(slot_set_number.at(4).get(), 1u);
}

// Slots 4, 5, 8 and 10 on a place, each awake or asleep as its definition says.
void place_world(uint32_t place, bool help) {
  standard_world();
  place_number.set(place);
  help_active.set(help ? 1 : 0);
  for (uint32_t slot : {4u, 5u, 8u, 10u}) {
    const Record d = world::define_enemy(slot, {.type = 6, .set_key = 7, .x = 20, .y = 20});
    // Each slot starts in the state opposite to the one a special case gives it: slot 10 awake so
    // that hiding clears slot_active, slots 4 and 5 asleep so that waking sets it.
    d.set(def::sleep_mode, slot == 10 ? 3 : 1);  // slot 10 awake, the others asleep
  }
}

TEST_F(EnemySetupTest, TheHelpOnPlace17HidesSlots5And10AndMarksDefinition8) {
  const struct {
    const char* what;
    uint32_t place;
    bool help, hidden;
  } cases[] = {
      {"help on place 17", 17, true, true},
      {"place 17 without help", 17, false, false},
      {"help on place 18", 18, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    place_world(c.place, c.help);
    // Slot 5 sleeps, and the set-up leaves a sleeper's slot_drawn alone, so a 0 here afterwards
    // can only come from the hiding.
    slot_drawn.at(5).set(1);
    kit::call(init_enemies_start);
    EXPECT_EQ(slot_sleeping.at(5).get(), c.hidden ? 0u : 1u);
    EXPECT_EQ(slot_drawn.at(5).get(), c.hidden ? 0u : 1u);
    EXPECT_EQ(slot_active.at(10).get(), c.hidden ? 0u : 1u);
    EXPECT_EQ(slot_sleeping.at(10).get(), 0u);
    EXPECT_EQ(slot_active.at(5).get(), 0u);
    // The mark is written into definition 8 itself, seven records past the base, and not into slot
    // 8, which stays asleep in every case.
    EXPECT_EQ(world::definition(8).get(def::combat_kind), c.hidden ? 1u : 0u);
    EXPECT_EQ(slot_sleeping.at(4).get(), 1u) << "slot 4 is not one of them";
    EXPECT_EQ(slot_sleeping.at(8).get(), 1u);
  }
}

TEST_F(EnemySetupTest, Place45WakesSlots4And5OnlyWithFlags16_17And15Marked) {
  const struct {
    const char* what;
    std::vector<uint32_t> marked;
    // The flags are asked in the order 16, 17, 15, and the first unmarked one ends the questions:
    // without 17 only 16 and 17 are asked. No definition here is gated, so neither the main loop
    // nor the second look at slots 4 and 5 adds a call.
    std::vector<uint32_t> asked;
    bool woken;
  } cases[] = {
      {"all three", {15, 16, 17}, {16, 17, 15}, true},
      {"16 unmarked", {15, 17}, {16}, false},
      {"17 unmarked", {15, 16}, {16, 17}, false},
      {"15 unmarked", {16, 17}, {16, 17, 15}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    place_world(45, false);
    for (uint32_t f : c.marked) mark_experience(f);
    kit::spy(check_experience_start).args(1);
    kit::call(init_enemies_start);
    std::vector<uint32_t> asked;
    for (const kit::Call& call : kit::calls_to(check_experience_start)) asked.push_back(call.args[0]);
    EXPECT_EQ(asked, c.asked);
    for (uint32_t slot : {4u, 5u}) {
      EXPECT_EQ(slot_active.at(slot).get(), c.woken ? 1u : 0u) << slot;
      EXPECT_EQ(slot_sleeping.at(slot).get(), c.woken ? 0u : 1u) << slot;
    }
    EXPECT_EQ(slot_sleeping.at(8).get(), 1u);
  }
  // With the help on place 45, the help's own case does not apply and the wake still does.
  kit::reset();
  place_world(45, true);
  for (uint32_t f : {15u, 16u, 17u}) mark_experience(f);
  kit::call(init_enemies_start);
  EXPECT_EQ(slot_active.at(5).get(), 1u);
  EXPECT_EQ(world::definition(8).get(def::combat_kind), 0u);
  // Slot 4 with a key no set holds is out of play, and the wake leaves it there: its image
  // pointers are an earlier playfield's. Slot 5 still wakes.
  kit::reset();
  place_world(45, false);
  // Mode 1 first puts the slot to sleep, then the failed search for key 5 takes it out of play.
  // The 0 expected in slot_sleeping is thus a real clearing, and the wake must not turn
  // slot_active back to 1.
  world::define_enemy(4, {.type = 6, .set_key = 5, .x = 20, .y = 20}).set(def::sleep_mode, 1);
  slot_active.at(4).set(1);
  slot_drawn.at(4).set(1);
  for (uint32_t f : {15u, 16u, 17u}) mark_experience(f);
  kit::call(init_enemies_start);
  EXPECT_EQ(slot_active.at(4).get(), 0u);
  EXPECT_EQ(slot_sleeping.at(4).get(), 0u);
  EXPECT_EQ(slot_drawn.at(4).get(), 0u);
  EXPECT_EQ(slot_active.at(5).get(), 1u);
  EXPECT_EQ(slot_sleeping.at(5).get(), 0u);
}

// Slot 2 a type-1 walker after a first set-up, then changed as play and the combat code change
// it.
void restarted_walker(uint8_t mode, uint16_t timer) {
  standard_world();
  const Record d = world::define_enemy(2, {.type = 1, .set_key = 9, .x = 40, .y = 30, .layer = 2, .delay = 3});
  d.set(enemy_definition::type_1_3::facing, 2);
  d.set(def::restarts, 4);
  // The first set-up is awake whatever the case, because the restart has its own mode and timer.
  // Reading the wrong pair in reinit_sprite would leave the slot awake in the sleeping cases.
  d.set(def::sleep_mode, 3);
  d.set(def::restart_sleep_mode, mode);
  d.set(def::restart_sleep_timer, timer);
  kit::call(init_enemies_start);
  const Record s = sprite(2);
  // From here each field gets a value the first set-up would not leave. A field that must be kept
  // then shows this value, and one that must be set afresh shows the definition's.
  s.set(spr::restart_count, 2);  // counted down by the combat code
  s.set(spr::delay_count, 0);
  s.set(spr::alternate_active, 1);
  s.set(spr::box_triggered, 1);
  s.set(spr::box_latch, 1);
  s.set(spr::sleep_timer, 99);
  s.set(spr::alternate_delay, 6);
  position(2).set(position_record::x, 55);
  slot_drawn.at(2).set(1);
  slot_previous_x.at(2).set(70);
  slot_previous_y.at(2).set(71);
  slot_previous_image.at(2).set(4);
  slot_frame_counter.at(2).set(3);
  damage_counters.at(2).set(6);
  slot_set_number.at(2).set(2);
}

TEST_F(EnemySetupTest, ReinitSpriteRestartsTheSlotAndKeepsWhatOnlyTheFirstSetUpWrites) {
  // Only the timed branch clears the box latch, so the other cases keep the 1 set before. The
  // timer stood at 99 and is zeroed before the mode is looked at, which is why box and awake end
  // at 0. An awake restart does not touch slot_sleeping, so it is tried with both values.
  const struct {
    const char* what;
    uint8_t mode;
    uint16_t timer;
    uint32_t sleeping_before;
    uint32_t sleeping, active, sleep_timer, box_latch;
  } cases[] = {
      {"timed", 0, 5, 0, 1, 0, 5, 0},
      {"box", 1, 5, 0, 1, 0, 0, 1},
      {"box then timed", 2, 7, 0, 1, 0, 7, 1},
      {"awake keeps slot_sleeping set", 0, 0, 1, 1, 1, 0, 1},
      {"awake keeps slot_sleeping clear", 4, 9, 0, 0, 1, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    restarted_walker(c.mode, c.timer);
    slot_sleeping.at(2).set(c.sleeping_before);
    const Record s = sprite(2);
    const uint32_t images = read32(image_pointer_tables.get() + (2 * 24 + 7) * 4);
    kit::call(reinit_sprite_start, {2});
    EXPECT_EQ(slot_sleeping.at(2).get(), c.sleeping);
    EXPECT_EQ(slot_active.at(2).get(), c.active);
    EXPECT_EQ(s.get(spr::sleep_timer), c.sleep_timer);
    EXPECT_EQ(s.get(spr::box_latch), c.box_latch);
    EXPECT_EQ(s.get(spr::restarted), 1u);
    EXPECT_EQ(s.get(spr::box_triggered), 0u);
    // Set afresh by main_init and the type's routine.
    EXPECT_EQ(s.get(spr::delay_count), 3u);
    EXPECT_EQ(s.get(spr::alternate_active), 0u);
    EXPECT_EQ(position(2).get(position_record::x), 40);
    // The type routine works this out from the restored position: 40 - 8 = 32. Had main_init not
    // put x back first, the 55 left by play would have given 47.
    EXPECT_EQ(slot_x.at(2).get(), 32);
    EXPECT_EQ(slot_frame_counter.at(2).get(), 0u);
    EXPECT_EQ(damage_counters.at(2).get(), 0u);
    // Kept.
    EXPECT_EQ(s.get(spr::restart_count), 2u);
    EXPECT_EQ(s.get(spr::alternate_delay), 6u);
    EXPECT_EQ(s.get(spr::move_type), 1u);
    EXPECT_EQ(s.get(spr::draw_layer), 2u);
    EXPECT_EQ(s.get(spr::delay), 3u);
    EXPECT_EQ(s.get(spr::set_key), 9u);
    EXPECT_EQ(slot_set_number.at(2).get(), 2u);
    EXPECT_EQ(slot_drawn.at(2).get(), 1u);
    EXPECT_EQ(slot_previous_x.at(2).get(), 70u);
    EXPECT_EQ(slot_previous_y.at(2).get(), 71u);
    EXPECT_EQ(slot_previous_image.at(2).get(), 4u);
    EXPECT_EQ(read32(image_pointer_tables.get() + (2 * 24 + 7) * 4), images);
  }
  // The next playfield's set-up starts the slot afresh.
  kit::call(init_enemies_start);
  // reinit_sprite left this flag at 1, and a full set-up must clear it.
  EXPECT_EQ(sprite(2).get(spr::restarted), 0u);
}

TEST_F(EnemySetupTest, MainInitRunsNoTypeRoutineOutsideTypes1To8) {
  // The table index is the type less 1, taken as a byte: 0 becomes 255, 9 becomes 8, 129 becomes
  // 128, all past the last index of 7. Type 6 is within the table, but its entry leads straight to
  // the end.
  for (uint8_t type : {0, 6, 9, 128, 129, 255}) {
    SCOPED_TRACE(int(type));
    kit::reset();
    standard_world();
    world::place_enemy(3, {.move_type = 1, .x = 1, .y = 1, .facing = 6});
    const Record d = world::define_enemy(3, {.type = type, .set_key = 7, .x = 40, .y = 30});
    d.set(enemy_definition::type_1_3::facing, 2);
    // The 77 here, the 0x1234 below and the facing of 6 are marks that survive only if nothing
    // beyond main_init's common part ran. The definition's facing of 2 differs from the sprite's
    // on purpose.
    slot_x.at(3).set(77);
    const Record s = sprite(3);
    s.set(spr::move_1_3::walk_left_x, 0x1234);
    kit::call(main_init_start, {3, d.address});
    EXPECT_EQ(position(3).get(position_record::x), 40);
    EXPECT_EQ(s.get(spr::image_changed), 1u);
    EXPECT_EQ(s.get(spr::facing), 6) << "no type routine ran";
    EXPECT_EQ(slot_x.at(3).get(), 77);
    EXPECT_EQ(s.get(spr::move_1_3::walk_left_x), 0x1234);
  }
}

TEST_F(EnemySetupTest, MainInitDispatchesThroughTheTableInTheModule) {
  // Type 1 sent to type 4's routine and type 4 to the end: the words are read when the jump
  // is made.
  standard_world();
  // An entry is a signed word added to the base, so the case at 0x111A22 is stored as 0x36 from
  // the base 0x1119EC.
  kit::put_switch_table(world::kInitTypeTable, world::kInitTypeBase,
                        {world::kInitType4, world::kInitType2, world::kInitType3, world::kInitType6,
                         world::kInitType5, world::kInitType6, world::kInitType7, world::kInitType8});
  const Record d = world::define_enemy(3, {.type = 1, .set_key = 7, .x = 40, .y = 30});
  d.set(enemy_definition::type_4::pattern, 1);
  kit::call(main_init_start, {3, d.address});
  EXPECT_EQ(sprite(3).get(spr::move_4::pattern_mask), 2u) << "type 4's routine ran";
  EXPECT_EQ(sprite(3).get(spr::facing), 6);
  d.set(def::type, 4);
  // The earlier call left 2 here. The 7 is a fresh mark that a second run of type 4's routine
  // would overwrite.
  sprite(3).set(spr::move_4::pattern_mask, 7);
  kit::call(main_init_start, {3, d.address});
  EXPECT_EQ(sprite(3).get(spr::move_4::pattern_mask), 7u) << "no routine ran";
  // A word that names no case of main_init goes to the dispatcher as the next address.
  kit::put_switch_table(world::kInitTypeTable, world::kInitTypeBase,
                        {0x111A80, world::kInitType2, world::kInitType3, world::kInitType4, world::kInitType5,
                         world::kInitType6, world::kInitType7, world::kInitType8});
  kit::stand_in(0x111A80).never_returns();
  d.set(def::type, 1);
  EXPECT_TRUE(kit::run(main_init_start, {3, d.address}).ended);
}

// One enemy of every type, a gated one and one without a set, set up and one restarted, straight
// and with yields at every loop head (the slots, the set search, the images, type 8's row and the
// block writers').
TEST_F(EnemySetupTest, TheSetUpMatchesWithYields) {
  // The whole world is built inside the lambda, so a run with yields starts from the same memory
  // as the straight one.
  kit::replay([] {
    standard_world();
    world::open_map(60, 40);
    for (int32_t x = 28; x < 52; ++x) world::set_block(x, 19, x % 2 ? 94 : 20);
    // This column crosses the row written just before: at x 38, y 19 the 20 is replaced by 19.
    for (int32_t y = 15; y < 32; ++y) world::set_block(38, y, uint8_t(y));
    world::macros({{0x0001, 0xFFFF}, {0x0002, 0xFFFF}, {0x0003, 0xFFFF}});
    for (uint8_t type = 1; type <= 8; ++type) {
      const int16_t y = type == 8 ? 20 : 30;
      // Odd types take key 9 and even types key -3, so the set search stops at its second or third
      // entry. The delays 1 to 8 all pass the clamp unchanged.
      const Record d = world::define_enemy(type, {.type = type, .set_key = int16_t(type % 2 ? 9 : -3),
                                                  .x = int16_t(10 + 5 * type), .y = y, .delay = type});
      d.set(enemy_definition::type_1_3::facing, type % 3 == 0 ? 6 : 2);
      d.set(enemy_definition::type_2::macro_number, 2);
      d.set(enemy_definition::type_2::passes, 3);
      d.set(enemy_definition::type_5::default_macro, 3);
      d.set(def::sleep_mode, type == 4 ? 1 : 3);
      d.set(def::restart_sleep_mode, 2);
      d.set(def::restart_sleep_timer, 40);
    }
    // No flag is marked in this scenario, so the gate makes its call and the slot is then set up
    // like the others.
    world::define_enemy(9, {.type = 1, .set_key = 7, .x = 20, .y = 20}).set(def::gate_kind, 1);
    world::define_enemy(10, {.type = 1, .set_key = 4, .x = 20, .y = 20});
    kit::call(init_enemies_start);
    // The restart mode is 2 with a timer of 40, so both slots, awake after the first set-up, go to
    // sleep and run their type routines a second time.
    kit::call(reinit_sprite_start, {5});
    kit::call(reinit_sprite_start, {8});
  });
}

}  // namespace
