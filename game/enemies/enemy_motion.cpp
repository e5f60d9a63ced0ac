// The enemies' step of every frame: sleepers may wake, then each active enemy counts down its
// delay and, when it runs out, takes one step of its alternate macro or of its move type, and
// the walkers and move type 4 one image step; last the frame parity flips.
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {
using namespace enemy_setup;
namespace spr = sprite_record;

constexpr uint32_t kFirstEnemy = 1;
constexpr uint32_t kFrozenKind = 4;  // stopped while enemy_freeze_timer runs
}  // namespace

// check_enemy_motion(): D7 the slot, A3 its sprite_record, A4 its enemy_definition, D0 its
// move_type, then results.
ROUTINE(check_enemy_motion, 0x10EEC0, 0x10F0A2) {
  BEGIN(check_enemy_motion)
    COUNT(2);
    movem_push(kD7A3A4);
    CALL_ADDR(check_sleepers_start, 0x10EECA)
    // The hero's riding lasts one frame: a rider's box sets it again below.
    COUNT(2);
    hero_sprite_record.at(0).set(spr::riding, 0);
    cpu.d[7] = kFirstEnemy;
  LABEL(0x10EED6)
    COUNT(2);
    if (cpu.d[7] >= kSlots) GOTO(0x10F084);
    COUNT(3);
    if (slot_active.at(cpu.d[7]).get() == 0) GOTO(0x10F07C);
    // A frozen enemy keeps its delay counter where it stands.
    COUNT(4);
    cpu.a[4] = definition_of(cpu.d[7]).address;
    if (Record{cpu.a[4]}.get(enemy_definition::combat_kind) == kFrozenKind && enemy_freeze_timer.get() != 0)
      GOTO(0x10F07C);
    COUNT(3);
    cpu.a[3] = sprite_of(cpu.d[7]).address;
    if (Record{cpu.a[3]}.get(spr::alternate_active) == 0) GOTO(0x10EF40);
    COUNT(3);
    Record{cpu.a[3]}.set(spr::delay_count, Record{cpu.a[3]}.get(spr::delay_count) - 1);
    if (Record{cpu.a[3]}.get(spr::delay_count) != 0) GOTO(0x10F07C);
    COUNT(3);
    Record{cpu.a[3]}.set(spr::delay_count, Record{cpu.a[3]}.get(spr::alternate_delay));
    push_long(cpu.d[7]);
    CALL_ADDR(do_alternate_macro_start, 0x10EF36)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10F07C);
  LABEL(0x10EF40)
    COUNT(3);
    Record{cpu.a[3]}.set(spr::delay_count, Record{cpu.a[3]}.get(spr::delay_count) - 1);
    if (Record{cpu.a[3]}.get(spr::delay_count) != 0) GOTO(0x10F07C);
    COUNT(4);
    Record{cpu.a[3]}.set(spr::delay_count, Record{cpu.a[3]}.get(spr::delay));
    cpu.d[0] = Record{cpu.a[3]}.get(spr::move_type);
    if (cpu.d[0] == 1 || cpu.d[0] == 3) GOTO(0x10EF80);
    COUNT(1);
    if (cpu.d[0] == 2) GOTO(0x10EFE0);
    COUNT(1);
    if (cpu.d[0] == 4) GOTO(0x10F000);
    COUNT(1);
    if (cpu.d[0] == 5) GOTO(0x10F050);
    // Any other type only counts its delay.
    GOTO(0x10F07C);
  LABEL(0x10EF80)
    COUNT(3);
    push_args({cpu.d[7], frame_parity.get()});
    CALL_ADDR(move_types_1_and_3_start, 0x10EF96)
    COUNT(3);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) != 0) GOTO(0x10F07C);
    // A slow walker's image steps on every motion step.
    COUNT(2);
    if (Record{cpu.a[3]}.get(spr::delay) > 1) Record{cpu.a[3]}.set(spr::image_changed, 1);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(get_new_image_start, 0x10EFD4)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10F07C);
  LABEL(0x10EFE0)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(move_type_2_start, 0x10EFEE)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10F07C);
  LABEL(0x10F000)
    COUNT(3);
    push_args({cpu.d[7], frame_parity.get()});
    CALL_ADDR(move_type_4_start, 0x10F016)
    COUNT(3);
    cpu.a[7] += 8;
    if (tested(cpu.d[0]) != 0) GOTO(0x10F07C);
    COUNT(2);
    push_long(cpu.d[7]);
    CALL_ADDR(get_new_image_start, 0x10F040)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10F07C);
  LABEL(0x10F050)
    COUNT(2);
    push_long(cpu.d[7]);
    CALL(move_type_5, 0x10F05E)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10F07C)
    COUNT(1);
    cpu.d[7] += 1;
    BACK_EDGE(0x10EED6);
  LABEL(0x10F084)
    COUNT(5);
    frame_parity.set(1 - frame_parity.get());
    movem_pop(kD7A3A4);
    RTS();
  END
}
REGISTER_ROUTINE(check_enemy_motion, 0x10EECA, 0x10EED6, 0x10EF36, 0x10EF40, 0x10EF80, 0x10EF96, 0x10EFD4, 0x10EFE0,
                 0x10EFEE, 0x10F000, 0x10F016, 0x10F040, 0x10F050, 0x10F05E, 0x10F07C, 0x10F084);
