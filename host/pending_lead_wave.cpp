// Placeholder until the sound output lands.
#include "host/savestate.h"

void wave_reset() {}
