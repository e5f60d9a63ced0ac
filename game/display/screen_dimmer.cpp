// The idle dimmer of the waiting loops. A loop calls it once per pass and says whether it saw
// input; after T idle calls it dims plane A (and plane B and the sound, as asked) from 63 to
// 21 in 22 steps, one per line event, and the next call with input brightens them again. The
// count of idle calls is shared by every caller, whatever threshold each passes.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kPlaneA = 0;
constexpr uint32_t kPlaneB = 1;
constexpr uint32_t kBright = 63;
constexpr uint32_t kDim = 21;
constexpr uint32_t kStep = 2;
// The graphics cursor's colour: drawn black while the screen is dimmed.
constexpr uint32_t kCursorDimmed = 0x80000000;
constexpr uint32_t kCursorNormal = 0x80008080;
// Plane-B modes: 1 follows plane A; 2 only while at most the lantern's brightness.
constexpr uint32_t kFollow = 1;
constexpr uint32_t kLanternLimited = 2;

// The arguments, in the routine's frame.
uint32_t activity() { return frame_arg(0); }
int32_t threshold() { return int32_t(frame_arg(1)); }
uint32_t plane_b_mode() { return frame_arg(2); }
uint32_t sound() { return frame_arg(3); }
uint32_t choice() { return frame_arg(4); }

void push_icf(uint32_t lct, uint32_t plane, uint32_t factor) {
  push_args({lct, plane, factor});
}
void push_cursor_colour(uint32_t colour) {
  push_long(colour);
  push_long(video_path.get());
}
// Whether this step writes plane B at factor v.
bool plane_b_follows(uint32_t v) {
  return plane_b_mode() == kFollow ||
         (plane_b_mode() == kLanternLimited && int32_t(v) <= lantern_brightness_level.get());
}
// The sound level of a step: 0 at full brightness, 84 when dimmed.
uint32_t sound_level(uint32_t v) { return 2 * (kBright - v); }
}  // namespace

// screen_dimmer(activity, T, mode, sound, choice): D0 the count, D7 the factor.
ROUTINE(screen_dimmer, 0x1035D2, 0x10376E) {
  BEGIN(screen_dimmer)
    COUNT(6);
    link(6, 0);
    movem_push(kD7);
    cpu.d[0] = dimmer_count.get();
    if (activity() != 0) {
      // Input: counting starts again, or a dimmed (or about to dim) screen wakes.
      COUNT(3);
      if (int32_t(cpu.d[0]) >= threshold()) GOTO(0x1036B8);
      COUNT(2);
      dimmer_count.set(0);
      GOTO(0x103764);
    }
    COUNT(2);
    if (int32_t(cpu.d[0]) != threshold()) {
      COUNT(3);
      if (int32_t(cpu.d[0]) < threshold()) dimmer_count.set(cpu.d[0] + 1);
      GOTO(0x103764);
    }
    COUNT(1);
    cpu.d[7] = kBright;
  LABEL(0x103600)
    // Dimming, one step per line event.
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x103606)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x103616)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x103628)
    COUNT(5);
    cpu.a[7] += 12;
    if (!plane_b_follows(cpu.d[7])) GOTO(0x10366A);
    COUNT(4);
    push_icf(lct_b0.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10364E)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x103660)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x10366A)
    COUNT(2);
    if (sound() == 0) GOTO(0x103694);
    COUNT(2);
    if (choice() == 0) GOTO(0x103686);
    COUNT(3);
    push_long(sound_level(cpu.d[7]));
    CALL_ADDR(sattenuation_start, 0x103680)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x103694);
  LABEL(0x103686)
    COUNT(3);
    push_long(sound_level(cpu.d[7]));
    CALL_ADDR(attenuation_start, 0x10368E)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x103694)
    COUNT(2);
    cpu.d[7] -= kStep;
    if (int32_t(cpu.d[7]) >= int32_t(kDim)) BACK_EDGE(0x103600);
    COUNT(3);
    push_cursor_colour(kCursorDimmed);
    CALL_ADDR(gc_set_colour_start, 0x1036AA)
    COUNT(4);
    cpu.a[7] += 8;
    dimmer_count.set(uint32_t(threshold() + 1));
    GOTO(0x103764);
  LABEL(0x1036B8)
    COUNT(3);
    push_cursor_colour(kCursorNormal);
    CALL_ADDR(gc_set_colour_start, 0x1036C4)
    COUNT(2);
    cpu.a[7] += 8;
    cpu.d[7] = kDim;
  LABEL(0x1036CC)
    // Waking, one step per line event.
    COUNT(1);
    CALL_ADDR(wait_for_line_event_start, 0x1036D2)
    COUNT(4);
    push_icf(lct_a0.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x1036E2)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_a1.get(), kPlaneA, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x1036F4)
    COUNT(5);
    cpu.a[7] += 12;
    if (!plane_b_follows(cpu.d[7])) GOTO(0x103736);
    COUNT(4);
    push_icf(lct_b0.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10371A)
    COUNT(5);
    cpu.a[7] += 12;
    push_icf(lct_b1.get(), kPlaneB, cpu.d[7]);
    CALL_ADDR(set_icf_start, 0x10372C)
    COUNT(1);
    cpu.a[7] += 12;
  LABEL(0x103736)
    COUNT(2);
    if (sound() == 0) GOTO(0x10375C);
    COUNT(2);
    if (choice() == 0) GOTO(0x103750);
    COUNT(3);
    push_long(sound_level(cpu.d[7]));
    CALL_ADDR(sattenuation_start, 0x10374A)
    COUNT(2);
    cpu.a[7] += 4;
    GOTO(0x10375C);
  LABEL(0x103750)
    COUNT(3);
    push_long(sound_level(cpu.d[7]));
    CALL_ADDR(attenuation_start, 0x103756)
    COUNT(1);
    cpu.a[7] += 4;
  LABEL(0x10375C)
    COUNT(2);
    cpu.d[7] += kStep;
    if (int32_t(cpu.d[7]) <= int32_t(kBright)) BACK_EDGE(0x1036CC);
    COUNT(1);
    dimmer_count.set(0);
  LABEL(0x103764)
    COUNT(3);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(screen_dimmer, 0x103600, 0x103606, 0x103616, 0x103628, 0x10364E, 0x103660, 0x10366A, 0x103680,
                 0x103686, 0x10368E, 0x103694, 0x1036AA, 0x1036B8, 0x1036C4, 0x1036CC, 0x1036D2, 0x1036E2,
                 0x1036F4, 0x10371A, 0x10372C, 0x103736, 0x10374A, 0x103750, 0x103756, 0x10375C, 0x103764);
