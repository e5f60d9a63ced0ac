// The projectile table around a playfield's play: emptied with the playfield's own
// projectiles and bounds, the shooters' images and lists prepared, flights ended on request,
// and the question whether a hero shot still flies.
#include "game/combat/projectiles.h"
#include "game/game_routines.h"
#include "runtime/core/runahead.h"

namespace {
using namespace projectiles;
namespace pr = projectile_record;
namespace pt = projectile_type;
namespace env = environment_projectile_record;
namespace def = enemy_definition;

constexpr uint32_t kArguments = 11;  // init_projectile's
// The bounds, in eighths of a cell: 64 eighths left of the playfield, half a screen above it,
// a screen width (96 cells) and 8 more to the right, a screen height (60 cells) below.
constexpr int32_t kMinX = -64, kMinY = -240;
constexpr uint32_t kScreenCells = 96, kScreenLines = 60, kRightMargin = 8;
constexpr uint32_t kOneScreenMaxX = (kScreenCells + kRightMargin) * 8, kOneScreenMaxY = kScreenLines * 8;

// The shooters' images: set s owns the six image numbers from 48 + 6 (s - 1), taken from the
// last of the slot's 24 images.
constexpr uint32_t kShooterKind = 2;
constexpr uint32_t kFirstShotImage = 48, kImagesPerSet = 6, kSlotImages = 24;
constexpr uint32_t kFirstSlot = 1, kEndSlots = 21;
constexpr int32_t kMaxCount = 3;
constexpr uint32_t kMaxSet = 3;

constexpr uint16_t kSetupSaved = regs_d(7, 7) | regs_a(3, 3);
constexpr uint16_t kShooterSaved = regs_d(3, 7) | regs_a(3, 3);

// The shot images a shooter's lists can hold. Sets 1-3 shoot types 2-4, whose lists have room
// for three images and the 255; more would run into the next type's lists, none would leave a
// list of the 255 alone. Set 4 would reach image 66, past the tables, and shoots type 5 with
// two-byte lists; any other set has no lists at all.
bool shots_fit(int32_t set, int32_t count) { return set >= 1 && uint32_t(set) <= kMaxSet && count >= 1 && count <= kMaxCount; }

// One shot image f: the slot's image src and its mask, at img (D6 f, D5 count, D4 offset,
// D3 the set, D7 the slot).
void copy_shot_image(uint32_t img, uint32_t src) {
  projectile_images.at(img).set(read32(image_pointer_tables.get() + (kSlotImages * cpu.d[7] + src) * 4));
  projectile_image_masks.at(img).set(cmap_addresses.at(cpu.d[3] & 0xFFFF).get() + image_mask_record::size * src);
}
}  // namespace

// init_environment_projectiles(): D7 the record's index, A3 the environment record, D0 and D1
// the bounds' products.
ROUTINE(init_environment_projectiles, 0x116938, 0x116ACC) {
  BEGIN(init_environment_projectiles)
    // A new playfield's lists may skip other images: each is logged once again. A run-ahead
    // pass leaves the live run's record as it is, as it leaves every log-once flag.
    if (!in_runahead_pass()) forget_skipped_images();
    COUNT(3);
    movem_push(kSetupSaved);
    cpu.d[7] = 0;
  LABEL(0x116944)
    COUNT(5);
    record(cpu.d[7]).set(pr::state, pr::state_free);
    cpu.d[7] += 1;
    if (cpu.d[7] < pr::count) BACK_EDGE(0x116944);
    COUNT(2);
    cpu.d[7] = 0;
    cpu.a[3] = environment_projectile_table.get();
  LABEL(0x11695E)
    // The playfield's own projectiles; type 0 marks an empty record.
    COUNT(3);
    if (Record{cpu.a[3]}.get(env::type) == 0) GOTO(0x1169F4);
    COUNT(24);
    for (uint32_t i = kArguments; i-- > 0;) {
      const uint32_t v = Record{cpu.a[3]}.get(env::argument(i));
      push_long(i == kArguments - 1 ? v + 1 : v);  // stored less one
    }
    CALL(init_projectile, 0x1169EC)
    COUNT(1);
    cpu.a[7] += 4 * kArguments;
  LABEL(0x1169F4)
    COUNT(4);
    cpu.a[3] += env::size;
    cpu.d[7] += 1;
    if (cpu.d[7] < env::count) BACK_EDGE(0x11695E);
    COUNT(6);
    projectile_min_x.set(uint32_t(kMinX));
    projectile_min_y.set(uint32_t(kMinY));
    cpu.d[0] = pf_extra_screens.get() + 1;
    if (pf_horizontal.get() != 1) GOTO(0x116A86);
    COUNT(1);
    cpu.d[1] = kScreenCells;
    CALL_ADDR(mul32_start, 0x116A62)
    COUNT(5);
    projectile_max_x.set((cpu.d[0] + kRightMargin) << 3);
    projectile_max_y.set(kOneScreenMaxY);
    GOTO(0x116AC2);
  LABEL(0x116A86)
    COUNT(2);
    projectile_max_x.set(kOneScreenMaxX);
    cpu.d[1] = kScreenLines;
    CALL_ADDR(mul32_start, 0x116AB8)
    COUNT(2);
    projectile_max_y.set(cpu.d[0] << 3);
  LABEL(0x116AC2)
    COUNT(2);
    movem_pop(kSetupSaved);
    RTS();
  END
}
REGISTER_ROUTINE(init_environment_projectiles, 0x116944, 0x11695E, 0x1169EC, 0x1169F4, 0x116A62, 0x116A86, 0x116AB8,
                 0x116AC2);

// clear_projectiles(): D0 the record's index.
ROUTINE(clear_projectiles, 0x116ACC, 0x116B3A) {
  BEGIN(clear_projectiles)
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x116AD0)
    // Flights end through the next update; a launch still to come stays.
    COUNT(5);
    if (record(cpu.d[0]).get(pr::state) == pr::state_flying) record(cpu.d[0]).set(pr::state, pr::state_removal);
    cpu.d[0] += 1;
    if (cpu.d[0] < pr::count) BACK_EDGE(0x116AD0);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(clear_projectiles, 0x116AD0);

// projectile_on_field(type): D0 the record's index, then the answer.
ROUTINE(projectile_on_field, 0x116B3A, 0x116BB8) {
  BEGIN(projectile_on_field)
    COUNT(1);
    cpu.d[0] = 0;
  LABEL(0x116B40)
    // Only the hero's group: the types it is asked about fly there.
    COUNT(6);
    if (record(cpu.d[0]).get(pr::type) == entry_arg(0) && record(cpu.d[0]).get(pr::state) == pr::state_flying) {
      COUNT(2);
      set_d0(1);
      RTS();
    }
    COUNT(2);
    cpu.d[0] += 1;
    if (cpu.d[0] < kHeroGroupEnd) BACK_EDGE(0x116B40);
    COUNT(2);
    set_d0(0);
    RTS();
  END
}
REGISTER_ROUTINE(projectile_on_field, 0x116B40);

// init_enemy_projectiles(): D7 the slot, A3 its definition, D6 the image f, D5 the count, D4
// the offset between the two lists, D3 the set, A0 and A1 the right and left lists, D0 the
// image number, D1 the image copied.
ROUTINE(init_enemy_projectiles, 0x118B34, 0x118D9E) {
  BEGIN(init_enemy_projectiles)
    COUNT(3);
    movem_push(kShooterSaved);
    cpu.d[7] = kFirstSlot;
  LABEL(0x118B40)
    COUNT(6);
    if (slot_active.at(cpu.d[7]).get() == 0 && slot_sleeping.at(cpu.d[7]).get() == 0) GOTO(0x118D88);
    COUNT(5);
    cpu.a[3] = enemy_definition_base.get() + def::size * (cpu.d[7] - 1);
    if (Record{cpu.a[3]}.get(def::combat_kind) != kShooterKind) GOTO(0x118D88);
    COUNT(6);
    cpu.d[5] = uint32_t(Record{cpu.a[3]}.get(def::kind_2::shot_images));
    cpu.d[4] = 0;
    if (int32_t(cpu.d[5]) > kMaxCount) {
      COUNT(2);
      cpu.d[5] -= kMaxCount;
      cpu.d[4] = cpu.d[5];
    }
    COUNT(3);
    cpu.d[3] = slot_set_number.at(cpu.d[7]).get();
    if (!shots_fit(int32_t(cpu.d[3]), int32_t(cpu.d[5]))) {
      if (LogLevel >= 1)
        log_line(1, "init_enemy_projectiles: slot %u (set %d, shot image word %d) has no room for its shots: skipped",
                 cpu.d[7], int32_t(cpu.d[3]), int32_t(Record{cpu.a[3]}.get(def::kind_2::shot_images)));
      GOTO(0x118D88);
    }
    COUNT(6);
    cpu.a[0] = type_entry(cpu.d[3] + 1).get(pt::right_images);
    cpu.a[1] = type_entry(cpu.d[3] + 1).get(pt::left_images);
    cpu.d[6] = 0;
  LABEL(0x118BF0)
    COUNT(20);
    cpu.d[0] = (cpu.d[3] - 1) * kImagesPerSet + kFirstShotImage + cpu.d[6];
    cpu.d[1] = kSlotImages + cpu.d[6] - cpu.d[5] - cpu.d[4];
    copy_shot_image(cpu.d[0], cpu.d[1]);
    if (int32_t(cpu.d[4]) > 0) {
      COUNT(14);
      copy_shot_image(cpu.d[0] + cpu.d[4], cpu.d[1] + cpu.d[4]);
    }
    COUNT(6);
    write8(cpu.a[0] + cpu.d[6], cpu.d[0]);
    write8(cpu.a[1] + cpu.d[6], cpu.d[0] + cpu.d[4]);
    cpu.d[6] += 1;
    if (int32_t(cpu.d[6]) < int32_t(cpu.d[5])) BACK_EDGE(0x118BF0);
    COUNT(4);
    write8(cpu.a[0] + cpu.d[5], projectile_type::list_end);
    write8(cpu.a[1] + cpu.d[5], projectile_type::list_end);
  LABEL(0x118D88)
    COUNT(3);
    cpu.d[7] += 1;
    if (cpu.d[7] < kEndSlots) BACK_EDGE(0x118B40);
    COUNT(2);
    movem_pop(kShooterSaved);
    RTS();
  END
}
REGISTER_ROUTINE(init_enemy_projectiles, 0x118B40, 0x118BF0, 0x118D88);
