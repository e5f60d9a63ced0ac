// Every live enemy acts once a frame: the freeze timer runs down, then slots 1-20 each get the
// follow-up of a removal without the flash and, while live, their kind's handler. The kind
// handlers are sections of this routine, entered by a jump and left by a jump to the end of
// slot, which puts back the hero's values a handler may have borrowed.
#include "game/combat/enemy_combat_frame.h"

#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace ec = enemy_combat;
namespace ed = enemy_definition;

constexpr uint32_t kRestarts = 3;  // gate kind: the enemy may come back
constexpr uint32_t kFirstMarking = 1, kLastMarking = 2;

Record slot_definition() { return Record{ec::local(ec::kDefinition)}; }
}  // namespace

// check_enemy_combat(): D7 the slot, A3 the definition + 108, A4 combat_state; D0 the kind
// less one, then the dispatch target.
ROUTINE(check_enemy_combat, 0x1053A0, 0x106F7E) {
  BEGIN(check_enemy_combat)
    COUNT(6);
    link(ec::kFrameA, ec::kFrameSize);
    movem_push(ec::kSavedRegisters);
    cpu.a[ec::kCombatStateA] = combat_state.address();
    if (enemy_freeze_timer.get() != 0) enemy_freeze_timer.set(enemy_freeze_timer.get() - 1);
    COUNT(1);
    cpu.d[ec::kSlotD] = ec::kFirstSlot;
  LABEL(0x1053BC)
    // The slot's definition; record n - 1 for slot n.
    COUNT(6);
    ec::set_local(ec::kDefinition, enemy_definition_base.get() + (cpu.d[ec::kSlotD] - 1) * ed::size);
    if (removed_noflash.at(cpu.d[ec::kSlotD]).get() == 0) GOTO(0x105460);
    // Removed without the flash since the last call: its drop, restart or experience now,
    // while the slot is out of play.
    COUNT(3);
    if (slot_definition().get(ed::drop_kind) == 0) GOTO(0x1053FA);
    COUNT(5);
    push_args({slot_definition().get(ed::drop_kind), slot_x.at(cpu.d[ec::kSlotD]).get(),
               slot_y.at(cpu.d[ec::kSlotD]).get()});
    CALL_ADDR(leave_item_start, 0x1053F4)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x1053FA)
    COUNT(3);
    if (slot_definition().get(ed::gate_kind) != kRestarts) GOTO(0x105418);
    COUNT(2);
    push_long(cpu.d[ec::kSlotD]);
    CALL_ADDR(check_for_restart_start, 0x105410)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x105450);
  LABEL(0x105418)
    COUNT(4);
    cpu.d[0] = slot_definition().get(ed::gate_kind);
    if (cpu.d[0] < kFirstMarking || cpu.d[0] > kLastMarking) GOTO(0x105450);
    COUNT(3);
    push_long(slot_definition().get(ed::experience_flag));
    CALL_ADDR(mark_experience_start, 0x10544A)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x105450)
    COUNT(1);
    removed_noflash.at(cpu.d[ec::kSlotD]).set(0);
  LABEL(0x105460)
    COUNT(2);
    if (slot_active.at(cpu.d[ec::kSlotD]).get() == 0) GOTO(0x106F76);
    // A live slot: the locals every handler finds, and the hero's values as they stand.
    COUNT(10);
    ec::set_local(ec::kKindAddress, ec::local(ec::kDefinition) + ec::kKindByte);
    ec::set_local(ec::kBoxModeAddress, ec::local(ec::kDefinition) + ec::kBoxModeByte);
    ec::set_local(ec::kBoxAddress, ec::local(ec::kDefinition) + ec::kBox);
    cpu.a[ec::kKindBaseA] = ec::local(ec::kDefinition) + ed::kind_base;
    ec::set_local(ec::kSavedHeroX, slot_x.at(0).get());
    ec::set_local(ec::kSavedHeroY, slot_y.at(0).get());
    ec::set_local(ec::kSavedProtection, protection_flag.get());
    // The kind dispatch: the module's table says which handler takes which kind.
    COUNT(3);
    cpu.d[0] = read8(ec::local(ec::kKindAddress)) - 1;
    if (cpu.d[0] >= ec::kKindCount) GOTO(0x106F62);
    COUNT(4);
    cpu.d[0] = ec::kKindTableBase + uint32_t(int16_t(read16(ec::kKindTable + 2 * cpu.d[0])));
    if (cpu.d[0] == ec::kEndOfSlot) GOTO(0x106F62);
    JUMP(cpu.d[0]);
  LABEL(0x106F62)
    // End of slot: the hero's real values for the next slot and for the routines after this.
    COUNT(4);
    slot_x.at(0).set(ec::local(ec::kSavedHeroX));
    slot_y.at(0).set(ec::local(ec::kSavedHeroY));
    protection_flag.set(ec::local(ec::kSavedProtection) & 0xFF);
  LABEL(0x106F76)
    COUNT(3);
    cpu.d[ec::kSlotD] += 1;
    if (int32_t(cpu.d[ec::kSlotD]) <= int32_t(ec::kLastSlot)) BACK_EDGE(0x1053BC);
    COUNT(3);
    movem_pop(ec::kSavedRegisters);
    unlk(ec::kFrameA);
    RTS();
  END
}
static_assert(check_enemy_combat_start == ec::kFrame.start && check_enemy_combat_end == ec::kFrame.end);
REGISTER_ROUTINE(check_enemy_combat, 0x1053BC, 0x1053F4, 0x1053FA, 0x105410, 0x105418, 0x10544A, 0x105450,
                 0x105460, 0x106F62, 0x106F76);
