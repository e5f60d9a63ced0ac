// The lantern in dark rooms: a light time counted down once per frame and turned into a
// brightness of 0-63, which becomes plane B's image contribution factor. Lit from out, the
// brightness rises 1, 3, ... 61, stays at 63 and falls 62, 60, ... 2 to 0 over the last 31
// frames. None of these routines reads an argument, though callers may push one.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/ops.h"

namespace {
// The lamps, best first, and the light each gives.
constexpr uint32_t kLamp0 = 0, kLamp1 = 1, kLamp2 = 2;
constexpr uint32_t kLamp0Time = 320, kLamp1Time = 640, kLamp2Time = 1280;
constexpr int32_t kRamp = 32;    // frames of the rise after lighting, about
constexpr int32_t kFull = 63;    // brightness at full light
constexpr int32_t kFading = 31;  // the last frames fade
// The weapon flash lights the plane fully on two alternate frames.
constexpr uint32_t kFlashA = 4, kFlashB = 2;
// glove_countdown counts down the weapon flash as well as the glove's.
constexpr auto weapon_flash_countdown = glove_countdown;
constexpr uint32_t kPlaneB = 1;
constexpr uint32_t kIcfArgBytes = 12;

int32_t light_time() { return lantern_light_time.get(); }
}  // namespace

// light_lantern(): D0 the full time of the best lamp held. A lantern still glowing starts its
// rise from about the level it had, not from 0.
ROUTINE(light_lantern, 0x11C930, 0x11C99A) {
  BEGIN(light_lantern)
    COUNT(3);
    link(6, 0);
    if (item_quantities.at(kLamp2).get() != 0) {
      COUNT(2);
      cpu.d[0] = kLamp2Time;
    } else {
      COUNT(2);
      cpu.d[0] = item_quantities.at(kLamp1).get() != 0 ? kLamp1Time : kLamp0Time;
    }
    COUNT(6);
    lantern_full_time.set(cpu.d[0]);
    lantern_light_time.set(cpu.d[0] + uint32_t(kRamp) - uint32_t(light_time()));
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(light_lantern);

// lantern_brightness(): D7 the factor written to both of plane B's line tables.
ROUTINE(lantern_brightness, 0x11C99A, 0x11CA12) {
  BEGIN(lantern_brightness)
    COUNT(4);
    movem_push(kD7);
    if (weapon_flash_countdown.get() == kFlashA) GOTO(0x11C9BA);
    COUNT(2);
    if (weapon_flash_countdown.get() == kFlashB) GOTO(0x11C9BA);
    COUNT(2);
    cpu.d[7] = uint32_t(lantern_brightness_level.get());
    GOTO(0x11C9CC);
  LABEL(0x11C9BA)
    COUNT(1);
    cpu.d[7] = uint32_t(kFull);
  LABEL(0x11C9CC)
    COUNT(4);
    push_args({lct_b0.get(), kPlaneB, cpu.d[7]});
    CALL_ADDR(set_icf_start, 0x11C9E8)
    COUNT(5);
    cpu.a[7] += kIcfArgBytes;
    push_args({lct_b1.get(), kPlaneB, cpu.d[7]});
    CALL_ADDR(set_icf_start, 0x11CA04)
    COUNT(2);
    cpu.a[7] += kIcfArgBytes;
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(lantern_brightness, 0x11C9BA, 0x11C9CC, 0x11C9E8, 0x11CA04);

// dim_lantern(): D0 the light time t, D1 the full time T. Signed throughout: a light time
// below zero is out.
ROUTINE(dim_lantern, 0x11CA12, 0x11CA8E) {
  BEGIN(dim_lantern)
    COUNT(4);
    link(6, 0);
    lantern_light_time.set(uint32_t(light_time()) - 1);
    if (light_time() < 0) {
      COUNT(1);
      lantern_light_time.set(0);
    }
    COUNT(4);
    cpu.d[0] = uint32_t(light_time());
    cpu.d[1] = uint32_t(lantern_full_time.get());
    if (int32_t(cpu.d[0]) > kFading) {
      COUNT(2);
      if (int32_t(cpu.d[0]) > int32_t(cpu.d[1])) {
        // Just lit: rising towards full.
        COUNT(4);
        lantern_brightness_level.set(uint32_t(kFull) - op_asl_l(cpu.d[0] - cpu.d[1], 1));
      } else {
        COUNT(2);
        lantern_brightness_level.set(uint32_t(kFull));
      }
    } else if (cpu.d[0] == 0) {
      COUNT(2);
      lantern_brightness_level.set(0);
    } else {
      // Fading; a full time below the fade's frames still rises first.
      COUNT(2);
      if (int32_t(cpu.d[0]) > int32_t(cpu.d[1])) {
        COUNT(4);
        lantern_brightness_level.set(uint32_t(kFull) - op_asl_l(cpu.d[0] - cpu.d[1], 1));
      } else {
        COUNT(3);
        lantern_brightness_level.set(op_asl_l(cpu.d[0], 1));
      }
    }
    COUNT(2);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(dim_lantern);

// blow_out_lantern(): D0 0. The brightness stands until the next dim_lantern.
ROUTINE(blow_out_lantern, 0x11CA8E, 0x11CAB0) {
  BEGIN(blow_out_lantern)
    COUNT(5);
    link(6, 0);
    set_d0(0);
    lantern_light_time.set(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(blow_out_lantern);
