// A flying projectile against the playfield's blocks under its weapon line: it stops at a
// wall, turns back once, comes to rest on a floor, or, as the bomb or the bread, becomes one
// lying on the playfield.
#include "game/combat/projectiles.h"
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace pr = projectile_record;
namespace pt = projectile_type;
namespace mask = image_mask_record;
namespace probe = motion_record;

constexpr uint16_t kSaved = regs_d(2, 7) | regs_a(3, 4);
constexpr int kIndex = 0, kImage = 1;  // the arguments after LINK A6
// The frame: the probe record the block test fills, and the turn flag of this call.
constexpr int32_t kProbe = -32, kTurned = -34, kFrameBytes = 34;

constexpr uint32_t kImageColumns = 18;  // a weapon point is row * 18 + column
constexpr uint32_t kBread = 6, kThrownBomb = 25;
constexpr uint32_t kFallingRows = 4;  // the bomb and the bread look for the floor this deep
constexpr uint32_t kSoundHeroShotStops = 7, kSoundEnemyShotStops = 14;

Record shot() { return {cpu.a[4]}; }
Record type() { return {cpu.a[3]}; }
Record cell() { return {frame_address(kProbe)}; }
int32_t d(int n) { return int32_t(cpu.d[n]); }
}  // namespace

// check_map(index, image): D7 the row offset, D6 the column offset, D5 the line's length less one, D4 and D3 its start, D2 the rows; A4 the shot, A3 its type.
ROUTINE(check_map, 0x1186A0, 0x118A9C) {
  BEGIN(check_map)
    COUNT(5);
    link(6, -kFrameBytes);
    movem_push(kSaved);
    cpu.a[4] = projectile_table.get() + pr::size * frame_arg(kIndex);
    cpu.a[3] = projectile_type_table.get() + pt::size * shot().get(pr::type);
    if (!projectiles::image_in_tables(frame_arg(kImage) & 0xFFFF, projectiles::ImageUser::check_map))
      GOTO(0x118A90);
    cpu.a[0] = projectile_image_masks.at(frame_arg(kImage) & 0xFFFF).get();
    if (Record{cpu.a[0]}.get(mask::weapon_length) == 0) GOTO(0x118A90);
    COUNT(16);
    cpu.d[5] = Record{cpu.a[0]}.get(mask::weapon_length) - 1;
    cpu.d[0] = Record{cpu.a[0]}.get(mask::weapon_point);
    cpu.d[4] = uint32_t(shot().get(pr::screen_x) + int32_t(cpu.d[0] % kImageColumns));
    cpu.d[3] = uint32_t(shot().get(pr::screen_y) + int32_t(cpu.d[0] / kImageColumns));
    cpu.d[2] = shot().get(pr::type) == kThrownBomb || shot().get(pr::type) == kBread ? kFallingRows : 1;
    local<2>(kTurned).set(0);
    cpu.d[7] = 0;
  LABEL(0x118732)
    COUNT(2);
    if (cpu.d[7] >= cpu.d[2]) GOTO(0x118A90);
    COUNT(1);
    cpu.d[6] = 0;
  LABEL(0x11873A)
    COUNT(2);
    if (d(6) > d(5)) GOTO(0x118A88);
    COUNT(9);
    push_args({d(4) + d(6) + scroll_x.get(), d(3) + d(7) + scroll_y.get(), frame_address(kProbe)});
    CALL_ADDR(get_sprite_block_start, 0x118766)
    COUNT(3);
    cpu.a[7] += 12;
    if (type().get(pt::stops_at_walls) != 0 &&
        (cell().get(probe::block_37_57_86) != 0 || cell().get(probe::block_37) != 0 ||
         cell().get(probe::block_86) != 0))
      GOTO(0x1189F8);
    COUNT(2);
    if (type().get(pt::lands) == 0) GOTO(0x118A84);
    COUNT(6);
    if ((cell().get(probe::block_37) != 0 && shot().get(pr::speed_x) > 0) ||
        (cell().get(probe::block_86) != 0 && shot().get(pr::speed_x) < 0)) {
      // A wall facing the flight turns it back, once a call; the cell is then done.
      COUNT(2);
      if (local<2>(kTurned).get() == 0) {
        COUNT(3);
        shot().set(pr::speed_x, uint32_t(-shot().get(pr::speed_x)));
        local<2>(kTurned).set(1);
      }
      GOTO(0x118A84);
    }
    COUNT(4);
    if (cell().get(probe::block_77_94) == 0 || shot().get(pr::speed_y) < 0) GOTO(0x118A84);
    // On the floor: the bomb and the bread are laid where the shot is, one cell right and
    // one above the floor's row; anything else rests there still in flight.
    COUNT(2);
    if (shot().get(pr::type) != kThrownBomb) GOTO(0x118934);
    COUNT(8);
    push_args({shot().get(pr::screen_x) + scroll_x.get() + 1, shot().get(pr::screen_y) + d(7) + scroll_y.get() - 1});
    CALL_ADDR(init_bomb_start, 0x118926)
    COUNT(2);
    cpu.a[7] += 8;
    shot().set(pr::state, pr::state_removal);
    GOTO(0x118A90);
  LABEL(0x118934)
    COUNT(2);
    if (shot().get(pr::type) != kBread) GOTO(0x1189E4);
    COUNT(8);
    push_args({shot().get(pr::screen_x) + scroll_x.get() + 1, shot().get(pr::screen_y) + d(7) + scroll_y.get() - 1});
    CALL_ADDR(init_bread_start, 0x1189D6)
    COUNT(2);
    cpu.a[7] += 8;
    shot().set(pr::state, pr::state_removal);
    GOTO(0x118A90);
  LABEL(0x1189E4)
    COUNT(3);
    shot().set(pr::speed_x, 0);
    shot().set(pr::speed_y, 0);
    GOTO(0x118A90);
  LABEL(0x1189F8)
    // Stopped: the miss where the cell is, and the sound of the shooter's side.
    COUNT(6);
    shot().set(pr::state, pr::state_removal);
    push_args({d(4) + d(6), d(3) + d(7)});
    CALL_ADDR(init_miss_start, 0x118A12)
    COUNT(3);
    cpu.a[7] += 8;
    if (type().get(pt::slot_group) == 0) {
      COUNT(2);
      push_long(kSoundHeroShotStops);
      CALL_ADDR(play_sound_start, 0x118A34)
      COUNT(2);
      cpu.a[7] += 4;
      GOTO(0x118A90);
    }
    COUNT(2);
    if (type().get(pt::slot_group) != 1) GOTO(0x118A90);
    COUNT(2);
    push_long(kSoundEnemyShotStops);
    CALL_ADDR(play_sound_start, 0x118A5C)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x118A90);
  LABEL(0x118A84)
    COUNT(1);
    cpu.d[6] += 1;
    BACK_EDGE(0x11873A);
  LABEL(0x118A88)
    COUNT(1);
    cpu.d[7] += 1;
    BACK_EDGE(0x118732);
  LABEL(0x118A90)
    COUNT(3);
    movem_pop(kSaved);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(check_map, 0x118732, 0x11873A, 0x118766, 0x118926, 0x118934, 0x1189D6, 0x1189E4, 0x1189F8,
                 0x118A12, 0x118A34, 0x118A5C, 0x118A84, 0x118A88, 0x118A90);
