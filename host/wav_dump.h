// The "--wav" dump: a RIFF/WAVE PCM file of every frame sent to the sound output. Its header is
// true from the open on: written for 0 frames, rewritten after each second of sound and at the
// end, so that a run ended by anything (a kill, a power loss) leaves a file that plays.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

struct WavDump {
  FILE* file;               // null: no dump
  uint64_t frames;          // frames written so far
  uint64_t frames_in_header;  // the frames the header in the file gives
  int32_t hook_registered;  // the exit hook, registered at the first open
  int32_t full;             // the size limit was reached; nothing more is appended
  int32_t failed;           // a write failed: the recording stopped short of the run
  int32_t streamed;         // a pipe or device: its header gives the largest sizes, once
  std::string name;         // the file as the command line named it
};
extern WavDump wav_dump;

// The most frames whose RIFF sizes (frames x 4 + 36) still fit in 32 bits.
constexpr uint64_t kWavMaxFrames = (0xFFFFFFFFull - 36) / 4;
constexpr int kWavHeaderBytes = 44;
// The header is rewritten after this many frames: a second of sound.
constexpr uint64_t kWavHeaderPeriod = 44100;

// Why a "--wav" file cannot be used, and what became of a file that stood at its name.
// kTrialLeft: the trial's 44 bytes could not be taken off the file's end again.
enum class WavFileLeft { kNoFile, kAsItWas, kEmptied, kTrialLeft };
struct WavRefusal {
  int error = 0;       // 0: the file can be (or was) used; else the system's error number
  std::string reason;  // the text for the user, when error is not 0
  WavFileLeft left = WavFileLeft::kNoFile;
};

// Whether the file could be made, leaving the disk as it was: an existing file is opened with
// the access that replacing it needs, and nothing is written; a file made by the check is
// removed again; a pipe is not opened. A symbolic link is left as it is; the file it leads to
// is the one tried.
WavRefusal check_wav_dump(const char* name);
// Creates the file, or replaces an existing one once 44 more bytes are known to fit at its end
// (a trial taken off again on every failure), with the header of 0 frames; a pipe gets the
// header of a stream. Registers the exit hook. On a refusal there is no dump, and `left` says
// what became of a file that was there.
WavRefusal open_wav_dump(const char* name);
// Appends interleaved 16-bit stereo frames to an open dump. When a write fails, the recording
// stops with one log line, and the file keeps the whole frames written, under a true header.
void wav_dump_append(const int16_t* frames, int count);
// The exit hook: writes the final header and closes the dump.
void finish_wav_dump();
// From a signal handler, when the run ends at once: the header for the whole frames that the
// file holds, with calls that are safe there. Nothing for a pipe or when no dump is open.
void wav_dump_header_at_once();
// The 44-byte header for a given number of frames.
void build_wav_header(uint8_t out[kWavHeaderBytes], uint32_t frames);
