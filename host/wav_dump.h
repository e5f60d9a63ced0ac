// The "--wav" dump: a RIFF/WAVE PCM file of every frame sent to the sound output, with a
// placeholder header that the exit hook fills in.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct WavDump {
  FILE* file;               // null: no dump
  uint64_t frames;          // frames written so far
  int32_t hook_registered;  // the exit hook, registered with the first frames
  int32_t full;             // the size limit was reached; nothing more is appended
  int32_t failed;           // a write failed: the recording stopped short of the run
  std::string name;         // the file as the command line named it
};
extern WavDump wav_dump;

// The most frames whose RIFF sizes (frames x 4 + 36) still fit in 32 bits.
constexpr uint64_t kWavMaxFrames = (0xFFFFFFFFull - 36) / 4;
constexpr int kWavHeaderBytes = 44;

// Whether the file could be made, leaving the disk as it was: an existing file keeps its
// bytes, and a file made by the check is removed again. A symbolic link is left as it is; the
// file it leads to is the one tried. 0, or the system's error number.
int check_wav_dump(const char* name);
// Creates the file (replacing one) with 44 zero bytes in place of the header. 0, or the
// system's error number when it cannot be made; there is no dump then, an existing file keeps
// its bytes and a new one is removed again.
int open_wav_dump(const char* name);
// Appends interleaved 16-bit stereo frames to an open dump. When a write fails, the recording
// stops with one log line, and the file keeps the whole frames written, under a true header.
void wav_dump_append(const int16_t* frames, int count);
// The exit hook: writes the final header over the placeholder and closes the dump.
void finish_wav_dump();
// The 44-byte header for a given number of frames.
void build_wav_header(uint8_t out[kWavHeaderBytes], uint32_t frames);
