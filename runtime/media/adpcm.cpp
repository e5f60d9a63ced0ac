/*
 * Decodes one ADPCM sound group into 16-bit samples. Each unit takes its filter and shift from its
 * parameter byte and predicts 28 samples, each from the two before it. The channel histories in
 * DecoderState carry over between calls, so groups must be decoded in order.
 */
#include "runtime/media/adpcm.h"

namespace {
constexpr int32_t kFilterK0[4] = {0, 60, 115, 98};
constexpr int32_t kFilterK1[4] = {0, 0, -52, -55};

inline int32_t clamp16(int32_t v) { return v < -32768 ? -32768 : v > 32767 ? 32767 : v; }
}  // namespace

int group_frames(int coding) {
  int samples = coding_8bit(coding) ? 4 * 28 : 8 * 28;
  return coding_stereo(coding) ? samples / 2 : samples;
}

int decode_sound_group(const uint8_t* group, int coding, DecoderState& state, int16_t* left, int16_t* right) {
  const bool eight = coding_8bit(coding);
  const bool stereo = coding_stereo(coding);
  const int units = eight ? 4 : 8;
  for (int u = 0; u < units; ++u) {
    const uint8_t param = group[4 + u];
    const int range = param & 15;
    const int filter = (param >> 4) & 3;
    const int32_t k0 = kFilterK0[filter], k1 = kFilterK1[filter];
    const bool right_channel = stereo && (u & 1);
    int32_t& s1 = right_channel ? state.s1_right : state.s1_left;
    int32_t& s2 = right_channel ? state.s2_right : state.s2_left;
    const int base = stereo ? 28 * (u / 2) : 28 * u;
    int16_t* out = right_channel ? right : left;
    for (int j = 0; j < 28; ++j) {
      int32_t d;
      if (eight) {
        d = int32_t(int8_t(group[16 + 4 * j + u])) * 256;
      } else {
        uint8_t b = group[16 + 4 * j + u / 2];
        int32_t nibble = (u & 1) ? b >> 4 : b & 15;
        // Sign-extends the nibble and scales it to 16 bits: 15 gives 7 - 8 = -1, so -4096.
        d = ((nibble ^ 8) - 8) * 4096;
      }
      d >>= range;
      // Adding 32 rounds the division by 64: filter 1 with s1 = 100 adds 6032 >> 6 = 94.
      int32_t s = clamp16(d + ((k0 * s1 + k1 * s2 + 32) >> 6));
      out[base + j] = int16_t(s);
      // Mono fills both outputs, so right needs room too.
      if (!stereo) right[base + j] = int16_t(s);
      s2 = s1;
      s1 = s;
    }
  }
  return stereo ? units / 2 * 28 : units * 28;
}
