// The projectiles drawn into plane A and taken off again. Each image's drawing routine is
// 68000 code that comes with the playfield's graphics: the interpreter runs it.
#include "game/combat/projectiles.h"
#include "game/game_routines.h"

namespace {
using namespace projectiles;
namespace pr = projectile_record;

constexpr uint16_t kSaved = regs_d(7, 7) | regs_a(3, 3);
constexpr int32_t kOffset = 0;  // the argument of both, after LINK A6

Record rec() { return {cpu.a[3]}; }
}  // namespace

// draw_projectiles(offset): D7 the record's index, A3 the record, A0 the list and then the
// drawing routine, D0 the image.
ROUTINE(draw_projectiles, 0x117D4E, 0x117EE8) {
  BEGIN(draw_projectiles)
    COUNT(4);
    link(6, 0);
    movem_push(kSaved);
    cpu.d[7] = 0;
  LABEL(0x117D5E)
    COUNT(6);
    cpu.a[3] = record(cpu.d[7]).address;
    if (rec().get(pr::state) != pr::state_flying || rec().get(pr::visible) == 0) GOTO(0x117EC4);
    COUNT(5);
    cpu.a[0] = rec().get(pr::image_list);
    cpu.d[0] = read8(cpu.a[0] + rec().get(pr::frame));
    if (cpu.d[0] == projectile_type::list_end) {
      COUNT(2);
      rec().set(pr::frame, 0);
      cpu.d[0] = read8(cpu.a[0]);
    }
    COUNT(3);
    if (!image_in_tables(cpu.d[0], ImageUser::draw_projectiles)) GOTO(0x117EC4);
    cpu.a[0] = projectile_images.at(cpu.d[0]).get();
    // An image the playfield never loaded has no routine: nothing is drawn for it.
    if (cpu.a[0] == 0) GOTO(0x117EC4);
    COUNT(9);
    push_args({uint32_t(rec().get(pr::screen_x)) * 4, uint32_t(rec().get(pr::screen_y)) * 4,
               buffer_at(frame_arg(kOffset)), line_offset_table.get()});
    CALL_PTR(cpu.a[0], 0x117EBC)
    COUNT(1);
    cpu.a[7] += 16;
  LABEL(0x117EC4)
    COUNT(3);
    cpu.d[7] += 1;
    if (cpu.d[7] < pr::count) BACK_EDGE(0x117D5E);
    COUNT(3);
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_projectiles, 0x117D5E, 0x117EBC, 0x117EC4);

// erase_projectiles(offset): D7 the record's index, A3 the record.
ROUTINE(erase_projectiles, 0x1170A2, 0x117166) {
  BEGIN(erase_projectiles)
    COUNT(4);
    link(6, 0);
    movem_push(kSaved);
    cpu.d[7] = 0;
  LABEL(0x1170B2)
    // Whatever the state now, a record on the screen last frame leaves its square there.
    COUNT(6);
    cpu.a[3] = record(cpu.d[7]).address;
    if (rec().get(pr::state) == pr::state_free || rec().get(pr::was_visible) == 0) GOTO(0x117142);
    COUNT(7);
    push_args({rec().get(pr::old_screen_x), rec().get(pr::old_screen_y), buffer_at(frame_arg(kOffset))});
    CALL_ADDR(clear_projectile_area_start, 0x11713A)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x117142)
    COUNT(3);
    cpu.d[7] += 1;
    if (cpu.d[7] < pr::count) BACK_EDGE(0x1170B2);
    COUNT(3);
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(erase_projectiles, 0x1170B2, 0x11713A, 0x117142);
