// The audio driver's live state, shared by its parts (sound maps, decoding, mixing and
// snapshots). Nothing outside runtime/media/audio* should need it except tests.
#pragma once
#include <cstdint>

struct StereoFrame {
  int16_t left;
  int16_t right;
};

// The two previous output samples of each channel.
struct DecoderState {
  int32_t s1_left, s1_right, s2_left, s2_right;
};

constexpr int32_t kRingFrames = 176400;  // 4 s at 44,100 Hz
constexpr int32_t kRingBacklog = 22050;  // at most 0.5 s waits at a field
// A stream's frames are played from one field after its first sector came: sectors that
// come at exactly their coding's rate then never leave the ring dry, and the sector event's
// lateness at a loop back-edge is covered.
constexpr int64_t kStreamCushion = 735;
constexpr int32_t kStagingFrames = 8192;
constexpr int32_t kOutputRate = 44100;
constexpr int kSoundMapSlots = 32;  // slot 0 unused, ids 1-31
constexpr uint32_t kDescriptorBytes = 48;
constexpr uint32_t kGroupBytes = 128;

// Streamed audio from real-time sectors, already at 44,100 Hz.
struct AudioRing {
  StereoFrame* frames;  // null until audio_init
  int32_t size;
  int32_t read;
  int32_t write;
  double position;       // resampling position carried from sector to sector
  StereoFrame last;      // the previous sector's last decoded frame
  DecoderState decoder;  // the real-time stream's decoder
  // The output position from which the current stream's frames are played: set when a
  // sector comes into the empty ring. Only the sound depends on it.
  int64_t stream_start;
};

struct SoundMapEntry {
  int32_t in_use;
  int32_t coding;
  int32_t groups;
  uint32_t descriptor;
  uint32_t buffer;
};

struct Voice {
  int32_t active;  // for the queued record: pending
  int32_t id;
  uint32_t status_block;
  StereoFrame* decoded;  // owned; room for frames + 1
  int32_t frames;
  int64_t start;  // output sample position of the first frame
  int32_t owner;
  // The data the map's descriptor named at its SM_Out: the game may repoint a descriptor
  // at other sound groups before playing it.
  uint32_t buffer;
  int32_t groups;
};

// Decibels of attenuation per path; 128 or more mutes it.
struct AttenuationMatrix {
  int32_t left_to_left, left_to_right, right_to_right, right_to_left;
};

struct AudioOutput {
  int64_t rendered;  // next output sample position not yet produced
  int32_t staged;
  StereoFrame staging[kStagingFrames];
};

extern AudioRing audio_ring;

// The ring's write journal, for the run-ahead record: the chunks of the ring written since
// that record last matched the live ring. Its capture and restore copy only those chunks,
// not the whole 4 s. ring_shadow is the record's copy of the ring (null when none matches).
constexpr int32_t kRingChunkShift = 10;
constexpr int32_t kRingChunks = (kRingFrames + (1 << kRingChunkShift) - 1) >> kRingChunkShift;
extern uint8_t ring_written[kRingChunks];
extern const StereoFrame* ring_shadow;
extern SoundMapEntry sound_maps[kSoundMapSlots];
extern Voice playing_voice;
extern Voice queued_voice;
extern DecoderState sm_decoder;
extern AttenuationMatrix attenuation_matrix;
extern AudioOutput audio_output;

// The game keeps its sound going as a chain of maps, each started from the end signal of the
// one before. end: the sample where the last map ended with none queued behind it, while no
// map has started and none was stopped since; -1 when there is none.
struct SoundMapChain {
  int64_t end;
};
extern SoundMapChain sm_chain;
// True while a map started now follows the last one at its end: output has not passed that
// end, and at most one field has gone by since it.
bool sound_map_follows_now();

// The output sample clock: frames of 44,100 Hz since start-up.
int64_t audio_now();

// Coding byte fields.
inline bool coding_stereo(int coding) { return (coding & 3) == 1; }
inline int32_t coding_rate(int coding) { return ((coding >> 2) & 3) == 1 ? 18900 : 37800; }
inline bool coding_8bit(int coding) { return ((coding >> 4) & 3) == 1; }

// Decodes sound map `id` (its coding, and the voice's buffer and groups) into the voice at
// 44,100 Hz; cont = 0 resets the sound-map decoder first, 1 carries it on from the previous map.
void sm_decode(Voice& voice, int id, int cont);
