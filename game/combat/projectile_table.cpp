// The projectile table and its 30 types: placed and typed once at start-up, and the one
// routine that brings a projectile into being.
#include <iterator>

#include "game/combat/projectiles.h"
#include "game/game_routines.h"

namespace {
using namespace projectiles;
namespace pr = projectile_record;
namespace pt = projectile_type;

constexpr uint32_t kTypeTableBytes = pt::size * pt::count;  // the records follow the types

// A type as the set-up writes it. The lists are offsets into projectile_image_lists, where
// they lie back to back: four bytes each for types 4, 3, 2 (left, right), 28 and 26, then two
// bytes each for types 24 down to 9, 7, 6, 5 (left, right), 25 and 0 (left, right).
struct TypeValues {
  uint32_t type;
  int32_t left, right;  // -1: the long is written as 0
  uint8_t group, stops_at_walls, lands, outlives_screen;
};
constexpr TypeValues kBeforeEnemyShots[] = {
    {0, 74, 76, 0, 1, 0, 0},  // the hero's straight shot
    {1, -1, -1, 0, 1, 0, 0},  // a reflected shot: its lists come with each reflection
    {2, 16, 20, 1, 1, 0, 1},  {3, 8, 12, 1, 1, 0, 1}, {4, 0, 4, 1, 1, 0, 1},
    {5, 68, 70, 0, 1, 0, 0},  {6, 66, 66, 0, 0, 1, 1}, {7, 64, 64, 0, 1, 0, 0},
};
constexpr TypeValues kAfterEnemyShots[] = {
    {25, 72, 72, 0, 0, 1, 1},  // the bomb
    {26, 28, 28, 3, 0, 0, 1},  // the hit effect
    {28, 24, 24, 3, 0, 0, 1},  // the miss effect
};
// Types 9-24 pass through walls with one two-byte list each, type 9's last.
constexpr uint32_t kFirstPassingType = 9, kEndPassingTypes = 25, kType9List = 62;

uint32_t list_address(int32_t offset) { return offset < 0 ? 0 : projectile_image_lists.address(uint32_t(offset)); }

void write_type(const TypeValues& v) {
  const Record t = type_entry(v.type);
  t.set(pt::left_images, list_address(v.left));
  t.set(pt::right_images, list_address(v.right));
  t.set(pt::slot_group, v.group);
  t.set(pt::stops_at_walls, v.stops_at_walls);
  t.set(pt::lands, v.lands);
  t.set(pt::outlives_screen, v.outlives_screen);
}

// init_projectile's arguments after LINK A6.
enum Arg { kType, kX, kY, kSpeedX, kSpeedY, kGravity, kLaunches, kDelay, kPeriod, kFlight, kDamage };
constexpr uint16_t kSaved = regs_d(6, 7) | regs_a(2, 3);
}  // namespace

// setup_projectile_types(): A0 the type, D0 the type's number.
ROUTINE(setup_projectile_types, 0x118D9E, 0x118E46) {
  BEGIN(setup_projectile_types)
    COUNT(6);
    projectile_type_table.set(projectile_area.get());
    projectile_table.set(projectile_area.get() + kTypeTableBytes);
    environment_projectile_table.set(playfield_table_area.get());
    cpu.d[0] = 0;
  LABEL(0x118DBE)
    // The defaults: the enemies' group, through walls, no landing, flying on off the screen.
    COUNT(8);
    cpu.a[0] = type_entry(cpu.d[0]).address;
    Record{cpu.a[0]}.set(pt::slot_group, 2);
    Record{cpu.a[0]}.set(pt::stops_at_walls, 0);
    Record{cpu.a[0]}.set(pt::lands, 0);
    Record{cpu.a[0]}.set(pt::outlives_screen, 1);
    cpu.d[0] += 1;
    if (cpu.d[0] < pt::count) BACK_EDGE(0x118DBE);
    COUNT(6 * std::size(kBeforeEnemyShots));
    for (const TypeValues& v : kBeforeEnemyShots) write_type(v);
    cpu.d[0] = kFirstPassingType;
  LABEL(0x118E0C)
    COUNT(7);
    cpu.a[0] = type_entry(cpu.d[0]).address;
    Record{cpu.a[0]}.set(pt::left_images, list_address(int32_t(kType9List - 2 * (cpu.d[0] - kFirstPassingType))));
    Record{cpu.a[0]}.set(pt::right_images, Record{cpu.a[0]}.get(pt::left_images));
    cpu.d[0] += 1;
    if (cpu.d[0] < kEndPassingTypes) BACK_EDGE(0x118E0C);
    // Types 8, 27 and 29 keep the defaults and whatever list longs the block held.
    COUNT(6 * std::size(kAfterEnemyShots) + 1);
    for (const TypeValues& v : kAfterEnemyShots) write_type(v);
    RTS();
  END
}
REGISTER_ROUTINE(setup_projectile_types, 0x118DBE, 0x118E0C);

// init_projectile(type, x, y, speed x, speed y, gravity, launches, delay, period, flight,
// damage): D7 the record's index, D6 the group's end, A3 the record, A2 the type, A0 the list,
// D1 the search for its last image.
ROUTINE(init_projectile, 0x116BB8, 0x1170A2) {
  BEGIN(init_projectile)
    COUNT(9);
    link(6, 0);
    movem_push(kSaved);
    cpu.a[2] = projectile_type_table.get() + pt::size * frame_arg(kType);
    {
      const Group g = group_of(Record{cpu.a[2]}.get(pt::slot_group));
      cpu.d[7] = g.first;
      cpu.d[6] = g.end;
    }
  LABEL(0x116C0E)
    // The first free record of the group; a full group creates nothing.
    COUNT(6);
    cpu.a[3] = record(cpu.d[7]).address;
    if (Record{cpu.a[3]}.get(pr::state) == pr::state_free) GOTO(0x116C3A);
    COUNT(3);
    if (cpu.d[7] + 1 < cpu.d[6]) {
      cpu.d[7] += 1;
      BACK_EDGE(0x116C0E);
    }
    COUNT(2);
    GOTO(0x117090);
  LABEL(0x116C3A)
    COUNT(14);
    Record{cpu.a[3]}.set(pr::type, frame_arg(kType));
    if (frame_arg(kDelay) == 0) {
      Record{cpu.a[3]}.set(pr::state, pr::state_flying);
      Record{cpu.a[3]}.set(pr::launch_timer, frame_arg(kPeriod));
    } else {
      Record{cpu.a[3]}.set(pr::state, pr::state_waiting);
      Record{cpu.a[3]}.set(pr::launch_timer, frame_arg(kDelay));
    }
    Record{cpu.a[3]}.set(pr::screen_x, frame_arg(kX) - scroll_x.get());
    Record{cpu.a[3]}.set(pr::old_screen_x, frame_arg(kX) - scroll_x.get());
    Record{cpu.a[3]}.set(pr::screen_y, frame_arg(kY) - scroll_y.get());
    Record{cpu.a[3]}.set(pr::old_screen_y, frame_arg(kY) - scroll_y.get());
    // The launch point lies one move back, so that the first move brings it to (x, y).
    cpu.d[0] = frame_arg(kSpeedX);
    cpu.d[1] = 8;
    CALL_ADDR(sdiv32_start, 0x116CC2)
    COUNT(5);
    Record{cpu.a[3]}.set(pr::start_x, frame_arg(kX) - cpu.d[0]);
    cpu.d[0] = frame_arg(kSpeedY);
    cpu.d[1] = 8;
    CALL_ADDR(sdiv32_start, 0x116CE0)
    COUNT(22);
    Record{cpu.a[3]}.set(pr::start_y, frame_arg(kY) - cpu.d[0]);
    Record{cpu.a[3]}.set(pr::fine_x, uint32_t(Record{cpu.a[3]}.get(pr::start_x)) << 3);
    Record{cpu.a[3]}.set(pr::fine_y, uint32_t(Record{cpu.a[3]}.get(pr::start_y)) << 3);
    Record{cpu.a[3]}.set(pr::speed_x, frame_arg(kSpeedX));
    Record{cpu.a[3]}.set(pr::launch_speed_x, frame_arg(kSpeedX));
    Record{cpu.a[3]}.set(pr::speed_y, frame_arg(kSpeedY));
    Record{cpu.a[3]}.set(pr::launch_speed_y, frame_arg(kSpeedY));
    Record{cpu.a[3]}.set(pr::gravity, frame_arg(kGravity));
    cpu.a[0] = list_for(Record{cpu.a[2]}, frame_arg(kSpeedX));
    Record{cpu.a[3]}.set(pr::image_list, cpu.a[0]);
    cpu.d[1] = 0;
  LABEL(0x116D6A)
    // The last image before the 255: the first update then steps past it, and the drawing
    // turns that into image 0.
    COUNT(4);
    if (last_image_step()) BACK_EDGE(0x116D6A);
    COUNT(16);
    Record{cpu.a[3]}.set(pr::frame, cpu.d[1]);
    Record{cpu.a[3]}.set(pr::visible, 0);
    Record{cpu.a[3]}.set(pr::was_visible, 0);
    Record{cpu.a[3]}.set(pr::launches, frame_arg(kLaunches));
    Record{cpu.a[3]}.set(pr::launch_period, frame_arg(kPeriod));
    Record{cpu.a[3]}.set(pr::flight_time, frame_arg(kFlight));
    Record{cpu.a[3]}.set(pr::flight_left, frame_arg(kFlight));
    Record{cpu.a[3]}.set(pr::damage, frame_arg(kDamage));
  LABEL(0x117090)
    // D0: the offset of the last record looked at.
    COUNT(5);
    set_d0(pr::size * cpu.d[7]);
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_projectile, 0x116C0E, 0x116C3A, 0x116CC2, 0x116CE0, 0x116D6A, 0x117090);
