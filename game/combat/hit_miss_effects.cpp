// The short effects where a weapon or a projectile met something: a standing, harmless
// projectile of three frames, placed from a screen point.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kHitType = 26, kMissType = 28;
constexpr uint32_t kEffectFrames = 3;
constexpr uint32_t kArgumentBytes = 44;
// The arguments after LINK A6.
constexpr int kX = 0, kY = 1;

// init_projectile's eleven: standing still, one launch at once, no damage.
void push_effect(uint32_t type, uint32_t dx, uint32_t dy) {
  push_args({type, frame_arg(kX) + scroll_x.get() - dx, frame_arg(kY) + scroll_y.get() - dy, 0, 0, 0, 1, 0, 0,
             kEffectFrames, 0});
}
}  // namespace

// init_hit(x, y): D0 as init_projectile leaves it.
ROUTINE(init_hit, 0x118A9C, 0x118AE8) {
  BEGIN(init_hit)
    COUNT(15);
    link(6, 0);
    push_effect(kHitType, 4, 3);
    CALL(init_projectile, 0x118ADE)
    COUNT(3);
    cpu.a[7] += kArgumentBytes;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_hit, 0x118ADE);

// init_miss(x, y): D0 as init_projectile leaves it. Its offsets differ from the hit's.
ROUTINE(init_miss, 0x118AE8, 0x118B24) {
  BEGIN(init_miss)
    COUNT(15);
    link(6, 0);
    push_effect(kMissType, 3, 2);
    CALL(init_projectile, 0x118B1A)
    COUNT(3);
    cpu.a[7] += kArgumentBytes;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(init_miss, 0x118B1A);
