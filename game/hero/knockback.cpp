// The push an enemy's hit gives the hero: one step a frame away from the hit while the count
// runs down, the knocked-back action meanwhile, and the standing action once it ends. A
// busy hero (thrust, rope, jump, climb) is not moved, but the count still runs down; on a
// slope the push is dropped.
#include "game/game_routines.h"
#include "game/hero/hero_steps.h"

namespace {
using namespace motion_record;

using hero::kActionKnockedBack;
using hero::kActionStand;

int32_t count() { return knockback_count.at(0).get(); }
void show_first_image() {
  slot_frame_counter.at(0).set(0);
  slot_image_pointer.at(0).set(hero::image_of_entry(0));
}
}  // namespace

// handle_knockback(): D0 scratch.
ROUTINE(handle_knockback, 0x10C718, 0x10C906) {
  BEGIN(handle_knockback)
    COUNT(4);
    hero::push_hero_probe(hero::x(), hero::y());
    CALL_ADDR(get_sprite_block_start, 0x10C732)
    COUNT(4);
    cpu.a[7] += 12;
    if (hero::motion().get(block_37) || hero::motion().get(block_86)) {
      COUNT(1);
      knockback_count.at(0).set(0);
      GOTO(0x10C8FC);
    }
    COUNT(2);
    if (count() <= 0) GOTO(0x10C7D6);
    // Pushed right.
    COUNT(7);
    if (hero::busy()) GOTO(0x10C7C6);
    COUNT(4);
    if (hero::current_action_code() == kActionKnockedBack) GOTO(0x10C7A8);
    COUNT(2);
    push_long(kActionKnockedBack);
    CALL_ADDR(go_find_hero_action_start, 0x10C78A)
    COUNT(10);
    cpu.a[7] += 4;
    show_first_image();
  LABEL(0x10C7A8)
    COUNT(4);
    push_args({0u, 1u, 0u});
    CALL(move_1_block, 0x10C7B4)
    COUNT(2);
    cpu.a[7] += 12;
    knockback_moved.set(1);
  LABEL(0x10C7C6)
    COUNT(2);
    knockback_count.at(0).set(uint32_t(count() - 1));
    GOTO(0x10C8FC);
  LABEL(0x10C7D6)
    COUNT(2);
    if (count() == 0) GOTO(0x10C87A);
    // Pushed left.
    COUNT(7);
    if (hero::busy()) GOTO(0x10C86A);
    COUNT(4);
    if (hero::current_action_code() == kActionKnockedBack) GOTO(0x10C84C);
    COUNT(2);
    push_long(kActionKnockedBack);
    CALL_ADDR(go_find_hero_action_start, 0x10C82E)
    COUNT(10);
    cpu.a[7] += 4;
    show_first_image();
  LABEL(0x10C84C)
    COUNT(4);
    push_args({0u, uint32_t(-1), 0u});
    CALL(move_1_block, 0x10C858)
    COUNT(2);
    cpu.a[7] += 12;
    knockback_moved.set(1);
  LABEL(0x10C86A)
    COUNT(2);
    knockback_count.at(0).set(uint32_t(count() + 1));
    GOTO(0x10C8FC);
  LABEL(0x10C87A)
    // The frame after the push: standing again, unless the hero is busy with its own motion.
    COUNT(2);
    if (knockback_moved.get() == 0) GOTO(0x10C8FC);
    COUNT(8);
    knockback_moved.set(0);
    if (hero::busy()) GOTO(0x10C8FC);
    COUNT(2);
    push_long(kActionStand);
    CALL_ADDR(go_find_hero_action_start, 0x10C8DC)
    COUNT(10);
    cpu.a[7] += 4;
    show_first_image();
  LABEL(0x10C8FC)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(handle_knockback, 0x10C732, 0x10C78A, 0x10C7A8, 0x10C7B4, 0x10C7C6, 0x10C7D6, 0x10C82E,
                 0x10C84C, 0x10C858, 0x10C86A, 0x10C87A, 0x10C8DC, 0x10C8FC);
