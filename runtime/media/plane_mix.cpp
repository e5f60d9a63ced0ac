// The mixer: the baseline build of its body, and the choice between it and the build for the
// wider vector unit (plane_mix_wide.cpp), made once from what the processor has; the DYUV
// conversion follows the same choice.
#define MIX_LINE mix_line_baseline
#include "runtime/media/plane_mix_body.h"

void mix_line_wide(int line, bool packed);

namespace {
int32_t wide_mixer = -1;  // not yet chosen
}  // namespace

bool wide_mixer_available() { return __builtin_cpu_supports("avx2"); }

void use_wide_mixer(bool wide) { wide_mixer = wide && wide_mixer_available() ? 1 : 0; }

bool wide_builds_chosen() {
  if (wide_mixer < 0) use_wide_mixer(true);
  return wide_mixer != 0;
}

namespace {
void mix(int line, bool packed) {
  if (wide_builds_chosen())
    mix_line_wide(line, packed);
  else
    mix_line_baseline(line, packed);
}
}  // namespace

void mix_line(int line) { mix(line, false); }
void mix_packed_line(int line) { mix(line, true); }
