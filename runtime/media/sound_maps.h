// The sound-map operations behind the audio driver's status calls. Each returns 0 or an
// OS-9 error number.
#pragma once
#include <cstdint>

// Creates a map of `groups` 128-byte sound groups; D0 = id, A0 = buffer address.
int sm_create(uint32_t coding, uint32_t groups);
// Plays the map, or queues it behind the playing one (pushing out an earlier queued one).
int sm_out(uint32_t id, uint32_t status_block);
// Frees the map; stops playing first when it is the playing or the queued one.
void sm_release(uint32_t id);
// The descriptor's address, 0 when the id is not a map in use.
uint32_t sm_descriptor(uint32_t id);
// Writes elapsed and total length in 1/75 s and a 0 word at address.
int sm_play_position(uint32_t address);
void set_attenuation(uint32_t value);
