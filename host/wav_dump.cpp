#include "host/wav_dump.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "runtime/core/log.h"

WavDump wav_dump;

namespace {
void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }
}  // namespace

void build_wav_header(uint8_t out[kWavHeaderBytes], uint32_t frames) {
  std::memcpy(out, "RIFF", 4);
  put32(out + 4, frames * 4 + 36);
  std::memcpy(out + 8, "WAVE", 4);
  std::memcpy(out + 12, "fmt ", 4);
  put32(out + 16, 16);
  put16(out + 20, 1);  // PCM
  put16(out + 22, 2);
  put32(out + 24, 44100);
  put32(out + 28, 176400);
  put16(out + 32, 4);
  put16(out + 34, 16);
  std::memcpy(out + 36, "data", 4);
  put32(out + 40, frames * 4);
}

int check_wav_dump(const char* name) {
  struct stat info;
  const bool existed = stat(name, &info) == 0;
  errno = 0;
  // Appending writes nothing and truncates nothing.
  FILE* f = std::fopen(name, "ab");
  if (!f) return errno ? errno : EIO;
  std::fclose(f);
  if (!existed) std::remove(name);
  return 0;
}

int open_wav_dump(const char* name) {
  if (wav_dump.file) finish_wav_dump();  // an open dump is completed first
  wav_dump.frames = 0;
  wav_dump.full = 0;
  if (!name) return 0;
  errno = 0;
  FILE* f = std::fopen(name, "wb");
  if (!f) return errno ? errno : EIO;
  static const uint8_t zeros[kWavHeaderBytes] = {};
  if (std::fwrite(zeros, 1, sizeof zeros, f) != sizeof zeros || std::fflush(f) != 0) {
    const int error = errno ? errno : EIO;
    std::fclose(f);
    return error;
  }
  wav_dump.file = f;
  return 0;
}

void wav_dump_append(const int16_t* frames, int count) {
  if (!wav_dump.file || wav_dump.full || count <= 0 || !frames) return;
  // Past kWavMaxFrames the header could not describe the file: stop before that.
  uint64_t room = kWavMaxFrames - wav_dump.frames;
  uint64_t n = uint64_t(count);
  if (n > room) {
    n = room;
    wav_dump.full = 1;
    log_line(1, "wav dump reached the largest size a WAV header can hold; recording stopped");
  }
  if (!wav_dump.hook_registered && n > 0) {
    wav_dump.hook_registered = 1;
    std::atexit(finish_wav_dump);
  }
  uint8_t chunk[1024 * 4];
  uint64_t done = 0;
  while (done < n) {
    uint64_t k = n - done < 1024 ? n - done : 1024;
    for (uint64_t i = 0; i < k * 2; ++i) {
      uint16_t v = uint16_t(frames[(done * 2) + i]);
      chunk[2 * i] = uint8_t(v);
      chunk[2 * i + 1] = uint8_t(v >> 8);
    }
    std::fwrite(chunk, 4, size_t(k), wav_dump.file);
    done += k;
  }
  wav_dump.frames += n;
}

void finish_wav_dump() {
  if (!wav_dump.file) return;
  uint8_t header[kWavHeaderBytes];
  build_wav_header(header, uint32_t(wav_dump.frames));
  std::fseek(wav_dump.file, 0, SEEK_SET);
  std::fwrite(header, 1, sizeof header, wav_dump.file);
  std::fclose(wav_dump.file);
  wav_dump.file = nullptr;
}
