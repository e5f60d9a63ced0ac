// The frame's collision pass over the projectile table: each flying projectile meets the
// sprites it can hurt, then the map when its type reacts to walls or floors. What a contact
// does is up to the two callees; their effect is read back from the record's state.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace pr = projectile_record;
namespace pt = projectile_type;

constexpr uint16_t kSaved = regs_d(5, 7) | regs_a(3, 4);
constexpr uint32_t kLastSlot = 20;
constexpr uint32_t kHeroShots = 0, kEffects = 3;  // slot groups

Record record() { return {cpu.a[4]}; }
Record type() { return {cpu.a[3]}; }
bool flying() { return record().get(pr::state) == pr::state_flying; }
}  // namespace

// check_projectiles(): D7 the record, D6 the slot, D5 the image; A4 the record, A3 its type.
ROUTINE(check_projectiles, 0x117B46, 0x117D4E) {
  BEGIN(check_projectiles)
    COUNT(3);
    link(6, 0);
    movem_push(kSaved);
    cpu.d[7] = 0;
  LABEL(0x117B56)
    COUNT(2);
    if (cpu.d[7] >= pr::count) GOTO(0x117D42);
    COUNT(6);
    cpu.a[4] = projectile_table.get() + pr::size * cpu.d[7];
    if (!flying()) GOTO(0x117D2E);
    // The current image; the 255 at the list's end wraps it to the first.
    COUNT(8);
    cpu.a[0] = record().get(pr::image_list);
    cpu.d[5] = read8(cpu.a[0] + record().get(pr::frame));
    if (cpu.d[5] == pt::list_end) {
      COUNT(3);
      record().set(pr::frame, 0);
      cpu.d[5] = read8(cpu.a[0]);
    }
    COUNT(6);
    cpu.a[3] = projectile_type_table.get() + pt::size * record().get(pr::type);
    if (!flying() || record().get(pr::visible) == 0) GOTO(0x117CF4);
    COUNT(2);
    if (type().get(pt::slot_group) != kHeroShots) GOTO(0x117CCE);
    // The hero's shots against the active enemies, until one contact ends the shot.
    COUNT(1);
    cpu.d[6] = 0;
  LABEL(0x117C7C)
    COUNT(2);
    if (cpu.d[6] > kLastSlot || !flying()) GOTO(0x117CF4);
    COUNT(4);
    if (slot_active.at(cpu.d[6]).get() == 0 || cpu.d[6] == 0) GOTO(0x117CC8);
    COUNT(5);
    push_args({cpu.d[6], slot_set_number.at(cpu.d[6]).get(), cpu.d[7], cpu.d[5]});
    CALL_ADDR(check_collisions_start, 0x117CC2)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x117CC8)
    COUNT(1);
    cpu.d[6] += 1;
    BACK_EDGE(0x117C7C);
  LABEL(0x117CCE)
    // Every other shot against the hero, but the effects meet nothing.
    COUNT(4);
    if (slot_active.at(0).get() == 0 || type().get(pt::slot_group) == kEffects) GOTO(0x117CF4);
    COUNT(5);
    push_args({0u, 0u, cpu.d[7], cpu.d[5]});
    CALL_ADDR(check_collisions_start, 0x117CEC)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x117CF4)
    // The map, visible or not, for a shot still flying whose type meets walls or floors.
    COUNT(4);
    if (!flying()) GOTO(0x117D2E);
    COUNT(4);
    if (type().get(pt::stops_at_walls) == 0 && type().get(pt::lands) == 0) GOTO(0x117D2E);
    COUNT(3);
    push_args({cpu.d[7], cpu.d[5]});
    CALL_ADDR(check_map_start, 0x117D24)
    COUNT(1);
    cpu.a[7] += 8;
  LABEL(0x117D2E)
    COUNT(1);
    cpu.d[7] += 1;
    BACK_EDGE(0x117B56);
  LABEL(0x117D42)
    COUNT(3);
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_projectiles, 0x117B56, 0x117C7C, 0x117CC2, 0x117CC8, 0x117CCE, 0x117CEC, 0x117CF4,
                 0x117D24, 0x117D2E, 0x117D42);
