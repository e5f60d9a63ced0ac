// Placeholder snapshot part until its owner lands: an empty record that restores nothing.
#include "runtime/core/snapshot_parts.h"

static char placeholder_audio;
AudioState* capture_audio_state() { return reinterpret_cast<AudioState*>(&placeholder_audio); }
void free_audio_state(AudioState*) {}
int restore_audio_state(const AudioState* part) { return part ? 0 : -1; }
