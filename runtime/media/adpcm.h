// ADPCM sound groups: 128 bytes, 28 samples per sound unit, four prediction filters.
#pragma once
#include <cstdint>

#include "runtime/media/audio_state.h"

constexpr int kMaxGroupFrames = 224;
constexpr int kSectorGroups = 18;
constexpr int kMaxSectorFrames = kSectorGroups * kMaxGroupFrames;  // 4,032

// Frames per group: mono 112 (8 bits) or 224 (4 bits), stereo 56 or 112.
int group_frames(int coding);

// Decodes one group with the given decoder state into left and right (mono fills both);
// returns the number of frames written.
int decode_sound_group(const uint8_t* group, int coding, DecoderState& state, int16_t* left, int16_t* right);
