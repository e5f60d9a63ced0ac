// The game's one volume control: a level of 0-255 becomes one attenuation in decibels for all
// four paths of the audio device. A level of 255 or more goes to the device undivided, which
// silences it. Also called from the signal handler.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr int32_t kUndivided = 255;

// The SC_Atten value: v in each of the four bytes.
uint32_t all_four_paths(uint32_t v) { return v << 24 | v << 16 | v << 8 | v; }

// The level kept for the music's fade-out and the menu, then the divided value in D0.
void scale_level(int32_t divisor) {
  const int32_t level = int32_t(frame_arg(0));
  attenuation_level.set(uint32_t(level));
  cpu.d[0] = uint32_t(level >= kUndivided ? level : level / divisor);
}
}  // namespace

// attenuation(level): D0 the level, then the attenuation in decibels.
ROUTINE(attenuation, 0x10376E, 0x1037C6) {
  BEGIN(attenuation)
    COUNT(14);
    link(6, 0);
    scale_level(10);
    push_long(all_four_paths(cpu.d[0]));
    push_long(audio_path.get());
    CALL_ADDR(sc_attenuate_start, 0x1037BA)
    COUNT(3);
    cpu.a[7] += 8;
    tested(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(attenuation, 0x1037BA);

// sattenuation(level): D0 the level, then the attenuation in decibels.
ROUTINE(sattenuation, 0x1037C6, 0x103826) {
  BEGIN(sattenuation)
    COUNT(14);
    link(6, 0);
    scale_level(12);
    push_long(all_four_paths(cpu.d[0]));
    push_long(audio_path.get());
    CALL_ADDR(sc_attenuate_start, 0x103812)
    COUNT(3);
    cpu.a[7] += 8;
    tested(cpu.d[0]);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(sattenuation, 0x103812);
