#include "host/wav_dump.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "host/message_text.h"
#include "host/platform.h"
#include "runtime/core/log.h"

WavDump wav_dump;

namespace {
void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }

int last_error() { return errno ? errno : EIO; }

// The 44 zero bytes that stand for the header until the end, pushed to the file: 0, or the
// system's error number.
int write_placeholder(std::FILE* f) {
  static const uint8_t zeros[kWavHeaderBytes] = {};
  errno = 0;
  return std::fwrite(zeros, 1, sizeof zeros, f) == sizeof zeros && std::fflush(f) == 0 ? 0 : last_error();
}

// The file a "--wav" name leads to (through its links, so that a run writes where the link
// points and the link itself stays), and what is there: 0, ENOENT when nothing is, or the
// system's error number.
int ask_wav_target(const char* name, std::string& target, FileInfo& info) {
  target = platform_link_end(name);
  return platform_file_info(target.c_str(), &info);
}

// Cuts the file to the whole frames it holds and writes the header that gives their size over
// the placeholder: 0, or the system's error number. Neither needs room that the file did not
// have.
int write_true_header(const char* name, uint64_t frames) {
  if (const int error = platform_resize_file(name, kWavHeaderBytes + frames * 4)) return error;
  errno = 0;
  std::FILE* f = std::fopen(name, "r+b");
  if (!f) return last_error();
  uint8_t header[kWavHeaderBytes];
  build_wav_header(header, uint32_t(frames));
  errno = 0;
  int error = std::fwrite(header, 1, sizeof header, f) == sizeof header ? 0 : last_error();
  if (std::fclose(f) != 0 && !error) error = last_error();
  return error;
}

// A write, flush or close of the recording failed: the recording stops, and the file keeps the
// whole frames that reached it, with a header that says so. The run goes on.
void stop_after_failure(int error) {
  if (wav_dump.file) std::fclose(wav_dump.file);
  wav_dump.file = nullptr;
  wav_dump.failed = 1;
  const char* name = wav_dump.name.c_str();
  uint64_t frames = wav_dump.frames;
  int header_error = 0;
  FileInfo info;
  if (platform_file_info(name, &info) == 0 && info.kind == FileKind::kRegular && info.size >= kWavHeaderBytes) {
    frames = std::min<uint64_t>((info.size - kWavHeaderBytes) / 4, kWavMaxFrames);
    header_error = write_true_header(name, frames);
  }
  log_line(1, "wav dump '%s' could not be written after %.2f s of sound (%s); recording stopped",
           shown(wav_dump.name, kShownPath).c_str(), double(frames) / 44100.0, std::strerror(error));
  if (header_error)
    log_line(1, "wav dump '%s': its header could not be set to the sound it holds (%s)",
             shown(wav_dump.name, kShownPath).c_str(), std::strerror(header_error));
}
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
  std::string target;
  FileInfo info;
  const int asked = ask_wav_target(name, target, info);
  if (asked != 0 && asked != ENOENT) return asked;
  // An existing file is opened for appending, which writes and cuts nothing; a new one is
  // made exclusively, so that only the file made here is removed again.
  errno = 0;
  std::FILE* f = asked == 0 ? platform_append_to_file(target.c_str()) : platform_create_new_file(target.c_str());
  if (!f) return last_error();
  std::fclose(f);
  if (asked == ENOENT) std::remove(target.c_str());
  return 0;
}

int open_wav_dump(const char* name) {
  if (wav_dump.file) finish_wav_dump();  // an open dump is completed first
  wav_dump.frames = 0;
  wav_dump.full = 0;
  wav_dump.failed = 0;
  if (!name) return 0;
  wav_dump.name = name;
  std::string target;
  FileInfo info;
  const int asked = ask_wav_target(name, target, info);
  if (asked != 0 && asked != ENOENT) return asked;
  errno = 0;
  std::FILE* f = nullptr;
  if (asked == ENOENT) {
    f = platform_create_new_file(target.c_str());
    if (!f) return last_error();
    if (const int error = write_placeholder(f)) {
      std::fclose(f);
      std::remove(target.c_str());  // made here, just now
      return error;
    }
    wav_dump.file = f;
    return 0;
  }
  if (info.kind == FileKind::kRegular) {
    // The user's file is cut only once the placeholder is known to fit: it is tried at the
    // file's end first, where a full disk or a size limit refuses it too, and taken off again.
    std::FILE* end = platform_append_to_file(target.c_str());
    if (!end) return last_error();
    int error = write_placeholder(end);
    if (std::fclose(end) != 0 && !error) error = last_error();
    if (error) {
      if (const int cut = platform_resize_file(target.c_str(), info.size))
        log_line(1, "wav dump '%s': could not cut it back to its %llu bytes (%s)", shown(name, kShownPath).c_str(),
                 static_cast<unsigned long long>(info.size), std::strerror(cut));
      return error;
    }
  }
  // Replaced (a pipe waits here for its reader, as a pipe does).
  errno = 0;
  f = std::fopen(target.c_str(), "wb");
  if (!f) return last_error();
  if (const int error = write_placeholder(f)) {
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
    errno = 0;
    if (std::fwrite(chunk, 4, size_t(k), wav_dump.file) != size_t(k)) return stop_after_failure(last_error());
    done += k;
    wav_dump.frames += k;
  }
}

void finish_wav_dump() {
  std::FILE* f = wav_dump.file;
  if (!f) return;
  errno = 0;
  if (std::fflush(f) != 0) return stop_after_failure(last_error());
  // A pipe cannot go back to its start: what it carried stays as it was sent.
  if (std::fseek(f, 0, SEEK_SET) == 0) {
    uint8_t header[kWavHeaderBytes];
    build_wav_header(header, uint32_t(wav_dump.frames));
    if (std::fwrite(header, 1, sizeof header, f) != sizeof header || std::fflush(f) != 0)
      return stop_after_failure(last_error());
  }
  wav_dump.file = nullptr;
  if (std::fclose(f) != 0) stop_after_failure(last_error());
}
