// Placeholder until the audio driver's streamed-audio ring lands: real-time audio sectors
// are dropped.
#include "runtime/media/audio.h"

void play_audio_sector(const uint8_t*) {}
