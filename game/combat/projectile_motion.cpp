// The projectiles' step of a frame: flights ended, relaunched or freed, launch timers, the
// move with gravity, the screen position and what is on the screen. It draws nothing and
// tests no collisions; the drawing, erasing and collision passes read what it leaves.
#include "game/combat/projectiles.h"
#include "game/game_routines.h"

namespace {
using namespace projectiles;
namespace pr = projectile_record;
namespace pt = projectile_type;

constexpr uint16_t kSaved = regs_d(7, 7) | regs_a(2, 3);
// The thrown bomb and the shot that lands as bread fall no faster than this.
constexpr uint32_t kBombType = 25, kBreadType = 6;
constexpr int32_t kFallLimit = 24;
// On the screen, in cells: an image is up to 8 cells wide, so x from -8 shows in part.
constexpr int32_t kScreenLeft = -8, kScreenRight = 95, kScreenTop = 0, kScreenBottom = 51;

Record rec() { return {cpu.a[3]}; }
Record type() { return {cpu.a[2]}; }

bool on_screen() {
  const int32_t x = rec().get(pr::screen_x), y = rec().get(pr::screen_y);
  return x >= kScreenLeft && x <= kScreenRight && y >= kScreenTop && y <= kScreenBottom;
}
bool out_of_bounds() {
  const int32_t x = rec().get(pr::fine_x), y = rec().get(pr::fine_y);
  return x < int32_t(projectile_min_x.get()) || x > int32_t(projectile_max_x.get()) ||
         y < int32_t(projectile_min_y.get()) || y > int32_t(projectile_max_y.get());
}
}  // namespace

// update_projectiles(): D7 the record's index, A3 the record, A2 its type, A0 the image list,
// D1 the search for its last image, D0 the position divided.
ROUTINE(update_projectiles, 0x117166, 0x117B46) {
  BEGIN(update_projectiles)
    COUNT(3);
    movem_push(kSaved);
    cpu.d[7] = 0;
  LABEL(0x117170)
    COUNT(9);
    cpu.a[3] = record(cpu.d[7]).address;
    cpu.a[2] = type_entry(rec().get(pr::type)).address;
    if (rec().get(pr::state) == pr::state_over) {
      // A flight over: the next one, the last one done, or again without end.
      COUNT(5);
      if (rec().get(pr::launches) >= 2) {
        rec().set(pr::launches, rec().get(pr::launches) - 1);
        rec().set(pr::state, pr::state_waiting);
      } else if (rec().get(pr::launches) == 1) {
        rec().set(pr::state, pr::state_free);
      } else {
        rec().set(pr::state, pr::state_waiting);
      }
    }
    COUNT(2);
    if (rec().get(pr::state) == pr::state_free) GOTO(0x117B2C);
    // The launch timer runs in every state, in flight too, so launches keep their period.
    COUNT(3);
    if (rec().get(pr::launch_timer) != 0) rec().set(pr::launch_timer, rec().get(pr::launch_timer) - 1);
    COUNT(2);
    if (rec().get(pr::state) != pr::state_waiting) GOTO(0x117304);
    COUNT(2);
    if (rec().get(pr::launch_timer) != 0) GOTO(0x117B2C);
    // The launch: from the launch point with the creation speeds, whatever the last flight did.
    COUNT(28);
    rec().set(pr::launch_timer, rec().get(pr::launch_period));
    rec().set(pr::state, pr::state_flying);
    rec().set(pr::screen_x, uint32_t(rec().get(pr::start_x)) - scroll_x.get());
    rec().set(pr::old_screen_x, rec().get(pr::screen_x));
    rec().set(pr::screen_y, uint32_t(rec().get(pr::start_y)) - scroll_y.get());
    rec().set(pr::old_screen_y, rec().get(pr::screen_y));
    rec().set(pr::fine_x, uint32_t(rec().get(pr::start_x)) << 3);
    rec().set(pr::fine_y, uint32_t(rec().get(pr::start_y)) << 3);
    rec().set(pr::speed_x, rec().get(pr::launch_speed_x));
    rec().set(pr::speed_y, rec().get(pr::launch_speed_y));
    cpu.a[0] = list_for(type(), rec().get(pr::speed_x));
    rec().set(pr::image_list, cpu.a[0]);
    cpu.d[1] = 0;
  LABEL(0x117290)
    COUNT(4);
    if (last_image_step()) BACK_EDGE(0x117290);
    COUNT(8);
    rec().set(pr::frame, cpu.d[1]);
    rec().set(pr::was_visible, 0);
    rec().set(pr::visible, 0);
    rec().set(pr::flight_left, rec().get(pr::flight_time));
  LABEL(0x117304)
    // A removal ends the flight after one last move; that move does not count flight time.
    COUNT(2);
    if (rec().get(pr::state) == pr::state_removal) {
      COUNT(1);
      rec().set(pr::state, pr::state_over);
    }
    COUNT(3);
    if (rec().get(pr::state) == pr::state_flying && rec().get(pr::flight_time) != 0) {
      // flight_time f makes f + 1 moves, the last with the flight over.
      COUNT(6);
      cpu.d[0] = rec().get(pr::flight_left);
      rec().set(pr::flight_left, cpu.d[0] - 1);
      if (cpu.d[0] == 0) rec().set(pr::state, pr::state_over);
    }
    // The move, in 16 bits on the record's words: it wraps.
    COUNT(16);
    rec().set(pr::old_screen_x, rec().get(pr::screen_x));
    rec().set(pr::old_screen_y, rec().get(pr::screen_y));
    rec().set(pr::fine_x, uint32_t(rec().get(pr::fine_x) + rec().get(pr::speed_x)));
    rec().set(pr::fine_y, uint32_t(rec().get(pr::fine_y) + rec().get(pr::speed_y)));
    rec().set(pr::speed_y, uint32_t(rec().get(pr::speed_y)) + rec().get(pr::gravity));
    if (rec().get(pr::speed_y) > kFallLimit &&
        (rec().get(pr::type) == kBombType || rec().get(pr::type) == kBreadType)) {
      COUNT(1);
      rec().set(pr::speed_y, kFallLimit);
    }
    COUNT(3);
    cpu.d[0] = uint32_t(rec().get(pr::fine_x));
    cpu.d[1] = 8;
    CALL_ADDR(sdiv32_start, 0x1173A6)
    COUNT(5);
    rec().set(pr::screen_x, cpu.d[0] - scroll_x.get());
    cpu.d[0] = uint32_t(rec().get(pr::fine_y));
    cpu.d[1] = 8;
    CALL_ADDR(sdiv32_start, 0x1173C6)
    COUNT(12);
    rec().set(pr::screen_y, cpu.d[0] - scroll_y.get());
    rec().set(pr::was_visible, rec().get(pr::visible));
    if (on_screen()) {
      COUNT(1);
      rec().set(pr::visible, 1);
    } else {
      COUNT(3);
      if (type().get(pt::outlives_screen) == 0) rec().set(pr::state, pr::state_over);
      rec().set(pr::visible, 0);
    }
    COUNT(2);
    if (rec().get(pr::visible) == 0) {
      // Off the screen it flies on to the bounds, which it may touch.
      COUNT(12);
      if (out_of_bounds()) {
        COUNT(3);
        rec().set(pr::state, pr::state_over);
        if (rec().get(pr::type) == kBombType) bomb_active.set(0);
      }
    } else {
      // The next image; the drawing and the checks turn the 255 into image 0.
      COUNT(2);
      rec().set(pr::frame, rec().get(pr::frame) + 1);
    }
  LABEL(0x117B2C)
    COUNT(3);
    cpu.d[7] += 1;
    if (cpu.d[7] < pr::count) BACK_EDGE(0x117170);
    COUNT(2);
    movem_pop(kSaved);
    RTS();
  END
}
REGISTER_ROUTINE(update_projectiles, 0x117170, 0x117290, 0x117304, 0x1173A6, 0x1173C6, 0x117B2C);
