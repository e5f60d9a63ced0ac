// The audio driver's entry points for the rest of the runtime (the get/set-status calls are
// in runtime/cdrtos/drivers.h).
#pragma once
#include <cstdint>

// Start-up: allocates the streamed-audio ring, opens the host sound output at 44,100 Hz and
// installs the sound-map and per-field handlers into the scheduler. Resets all audio state.
void audio_init();

// One raw 2,352-byte real-time audio sector from the CD file manager: decoded and resampled
// into the streamed-audio ring at once.
void play_audio_sector(const uint8_t* raw_sector);

// Produces output frames up to, not including, the target sample position.
void render_audio(int64_t target);
// The per-field step: sound-map ends, the ring's backlog cut, rendering up to now, and the
// staged frames to the host sound output.
void audio_field_output();

// Scheduler handlers of the playing sound map.
int64_t sound_map_end_time();
void sound_map_end_event();
// Stops the queued and the playing sound map and completes both.
void stop_sound_maps();
// Sets bit 0 of the status word at the address (0 = none) and sends its signal, if any.
void complete_async(uint32_t status_block, int32_t pid);
