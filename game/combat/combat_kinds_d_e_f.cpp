// Three small kinds: the lunger, which arms an attack towards its facing once the hero has
// stayed in its box long enough; the silent target, which only has hit points; and the
// breakable block, which gives the collision map back its blocks when it breaks.
#include "game/combat/enemy_combat_frame.h"
#include "game/common/steps.h"
#include "game/enemies/setup_steps.h"
#include "game/game_routines.h"

namespace {
namespace ec = enemy_combat;
namespace ed = enemy_definition;
namespace kd = enemy_definition::kind_d;
namespace kf = enemy_definition::kind_f;

constexpr uint32_t kFirstMarking = 1, kLastMarking = 2;
// A block's saved bytes: a run of 18 from (x - 9, y - 1), or two columns of 14 from y - 13
// at x - 2 and x + 2, in the slot's areas of riding_path_area and riding_path_area2: for
// these kinds they are the set-up's block save buffers, not a rider's path.
constexpr uint32_t kRunBlocks = 18, kColumnBlocks = 14;
using enemy_setup::save_area;
using enemy_setup::save_area2;
constexpr int32_t kRunX = -9, kRunY = -1, kColumnY = -13, kLeftColumnX = -2, kRightColumnX = 2;

Record def() { return ec::kind_definition(); }
uint32_t slot() { return cpu.d[ec::kSlotD]; }
Record sprite() { return Record{sprite_records.at(slot()).get()}; }
uint32_t facing() { return sprite().get(sprite_record::facing); }
bool removed(int32_t hit_points) { return int32_t(damage_counters.at(slot()).get()) > hit_points; }
}  // namespace

// combat_kinds_d_e_f: D7 the slot, A3 the definition + 108; D4, D5 the block's position;
// D0, D1 the box's answer, the knockback's product.
ROUTINE(combat_kinds_d_e_f, 0x106D08, 0x106F62) {
  BEGIN(combat_kinds_d_e_f)
    // The lunger.
    COUNT(4);
    if (!removed(def().get(kd::hit_points))) GOTO(0x106D24);
    COUNT(2);
    push_long(slot());
    CALL_ADDR(kill_sprite_start, 0x106D1C)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(ec::kEndOfSlot);
  LABEL(0x106D24)
    COUNT(5);
    push_args({ec::local(ec::kBoxAddress), read8(ec::local(ec::kBoxModeAddress)), slot(), facing()});
    CALL_ADDR(check_combat_box_start, 0x106D4A)
    COUNT(3);
    cpu.a[7] += 16;
    if (cpu.d[0] != 0) GOTO(0x106D70);
    // Out of the box: disarmed, and the first delay starts again.
    COUNT(4);
    def().set(kd::delay_count, def().get(kd::first_delay));
    attack_power.at(slot()).set(0);
    JUMP(ec::kEndOfSlot);
  LABEL(0x106D70)
    COUNT(3);
    if (def().get(kd::delay_count) <= 0) GOTO(0x106D84);
    COUNT(2);
    def().set(kd::delay_count, def().get(kd::delay_count) - 1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x106D84)
    COUNT(3);
    if (sprite().get(sprite_record::alternate_active) == 0) GOTO(0x106D92);
    COUNT(1);
    JUMP(ec::kEndOfSlot);
  LABEL(0x106D92)
    // The lunge: its animation, the next delay, and the attack armed towards the facing.
    COUNT(7);
    push_args({slot(), def().get(kd::lunge_macro), def().get(kd::lunge_repeats), facing(),
               def().get(kd::lunge_frame_delay)});
    CALL_ADDR(set_alternate_macro_start, 0x106DB6)
    COUNT(3);
    cpu.a[7] += 20;
    push_long(slot());
    CALL_ADDR(do_alternate_macro_start, 0x106DC2)
    COUNT(6);
    cpu.a[7] += 4;
    def().set(kd::delay_count, def().get(kd::lunge_delay));
    cpu.d[0] = int32_t(facing()) == kFacingLeft ? 0xFFFFFFFFu : 1u;
    cpu.d[1] = uint32_t(def().get(kd::knockback));
    CALL_ADDR(mul32_start, 0x106DE2)
    COUNT(4);
    knockback_count.at(slot()).set(cpu.d[0]);
    attack_power.at(slot()).set(def().get(kd::lunge_power));
    JUMP(ec::kEndOfSlot);
  LABEL(0x106E00)
    // The silent target: its removal is followed up by the frame in its next call.
    COUNT(4);
    if (!removed(def().get(ed::kind_e::hit_points))) JUMP(ec::kEndOfSlot);
    COUNT(2);
    push_long(slot());
    CALL_ADDR(kill_sprite_noflash_start, 0x106E16)
    COUNT(2);
    cpu.a[7] += 4;
    JUMP(ec::kEndOfSlot);
  LABEL(0x106E20)
    // The breakable block.
    COUNT(4);
    if (!removed(def().get(kf::hit_points))) JUMP(ec::kEndOfSlot);
    COUNT(2);
    push_long(slot());
    CALL_ADDR(kill_sprite_start, 0x106E36)
    COUNT(4);
    cpu.a[7] += 4;
    cpu.d[0] = def().get(ed::gate_kind);
    if (cpu.d[0] < kFirstMarking || cpu.d[0] > kLastMarking) GOTO(0x106E5A);
    COUNT(2);
    push_long(def().get(ed::experience_flag));
    CALL_ADDR(mark_experience_start, 0x106E54)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x106E5A)
    // The map gets back the blocks the set-up saved.
    COUNT(6);
    {
      const Record position{position_records.at(slot()).get()};
      cpu.d[4] = position.get(position_record::x);
      cpu.d[5] = position.get(position_record::y);
    }
    if (def().get(kf::shape) != 0) GOTO(0x106EA8);
    COUNT(6);
    push_args({int32_t(cpu.d[4]) + kRunX, int32_t(cpu.d[5]) + kRunY, kRunBlocks,
               save_area(slot())});
    CALL_ADDR(restore_sprite_blocks_start, 0x106E9E)
    COUNT(2);
    cpu.a[7] += 16;
    JUMP(ec::kEndOfSlot);
  LABEL(0x106EA8)
    COUNT(6);
    push_args({int32_t(cpu.d[4]) + kLeftColumnX, int32_t(cpu.d[5]) + kColumnY, kColumnBlocks,
               save_area(slot())});
    CALL_ADDR(restore_vert_blocks_start, 0x106EDA)
    COUNT(7);
    cpu.a[7] += 16;
    push_args({int32_t(cpu.d[4]) + kRightColumnX, int32_t(cpu.d[5]) + kColumnY, kColumnBlocks,
               save_area2(slot())});
    CALL_ADDR(restore_vert_blocks_start, 0x106F0E)
    COUNT(2);
    cpu.a[7] += 16;
    JUMP(ec::kEndOfSlot);
  END
}
static_assert(combat_kinds_d_e_f_start == ec::kKindsDEF.start && combat_kinds_d_e_f_end == ec::kKindsDEF.end);
REGISTER_ROUTINE(combat_kinds_d_e_f, 0x106D1C, 0x106D24, 0x106D4A, 0x106D70, 0x106D84, 0x106D92, 0x106DB6,
                 0x106DC2, 0x106DE2, 0x106E00, 0x106E16, 0x106E20, 0x106E36, 0x106E54, 0x106E5A, 0x106E9E, 0x106EA8,
                 0x106EDA, 0x106F0E);
