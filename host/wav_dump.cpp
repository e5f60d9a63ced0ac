#include "host/wav_dump.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "host/message_text.h"
#include "host/platform.h"
#include "runtime/core/log.h"
#include "runtime/core/own_files.h"

WavDump wav_dump;

namespace {
// The open dump's descriptor while its header may be rewritten in place, for the header that a
// signal handler writes; -1 when there is none (no dump, or a pipe).
volatile std::sig_atomic_t at_once_descriptor = -1;

void put16(uint8_t* p, uint32_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
void put32(uint8_t* p, uint32_t v) { put16(p, v); put16(p + 2, v >> 16); }

int last_error() { return errno ? errno : EIO; }

WavRefusal refused(int error, WavFileLeft left) { return WavRefusal{error, system_reason(error), left}; }

// Pushes the bytes buffered so far to the file and writes the header for `frames` over the one
// at its start, leaving the write position where it was: 0, or the system's error number.
int rewrite_header(uint64_t frames) {
  errno = 0;
  if (std::fflush(wav_dump.file) != 0) return last_error();
  uint8_t header[kWavHeaderBytes];
  build_wav_header(header, uint32_t(frames));
  if (const int error = platform_write_at(fileno(wav_dump.file), 0, header, sizeof header)) return error;
  wav_dump.frames_in_header = frames;
  return 0;
}

// The header of a stream, whose length is not known when it is sent: the largest sizes.
void build_stream_header(uint8_t out[kWavHeaderBytes]) {
  build_wav_header(out, 0);
  put32(out + 4, 0xFFFFFFFFu);
  put32(out + 40, 0xFFFFFFFFu);
}

// The first header, through stdio at the file's start: 0, or the system's error number.
int write_first_header(std::FILE* f, bool streamed) {
  uint8_t header[kWavHeaderBytes];
  if (streamed) build_stream_header(header);
  else build_wav_header(header, 0);
  errno = 0;
  return std::fwrite(header, 1, sizeof header, f) == sizeof header && std::fflush(f) == 0 ? 0 : last_error();
}

// The file a "--wav" name leads to (through its links, so that a run writes where the link
// points and the link itself stays), and what is there: 0, ENOENT when nothing is, or the
// system's error number.
int ask_wav_target(const char* name, std::string& target, FileInfo& info) {
  target = platform_link_end(name);
  return platform_file_info(target.c_str(), &info);
}

// A file the user made read-only is kept from the recording, also where the system would let
// the open through (as it does for root): judged by its bits. A name that cannot be converted
// to be asked is refused with why.
bool read_only(const std::string& target, WavRefusal& why) {
  std::error_code name_error;
  const bool kept = without_write_bit(target, name_error);
  if (name_error) {
    why = refused(name_error.value(), WavFileLeft::kAsItWas);
    return true;
  }
  if (!kept) return false;
  why = WavRefusal{EACCES, "it is read-only", WavFileLeft::kAsItWas};
  return true;
}

// Makes a new file by exclusive creation. Nothing is there, yet the name is taken: on Windows,
// where links are not followed here, a link that leads to no file.
std::FILE* create_new(const std::string& target, WavRefusal& why) {
  errno = 0;
  std::FILE* f = platform_create_new_file(target.c_str());
  if (f) return f;
  why = refused(last_error(), WavFileLeft::kNoFile);
  if (why.error == EEXIST) why.reason = "it is a link that leads to no file";
  return nullptr;
}

// Cuts the file to the whole frames it holds and writes the header that gives their size over
// the one at its start: 0, or the system's error number. Neither needs room that the file did
// not have.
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
  at_once_descriptor = -1;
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

// Replaces the user's file in place, through one handle opened with the access that needs: the
// header's room is tried at the file's end first, where a full disk or a size limit refuses it
// too, and taken off again on every failure. Then the header of 0 frames goes over the file's
// start and the file is cut after it: at each step the file is either the user's or a WAV.
std::FILE* replace_existing(const std::string& target, uint64_t size, const char* name, WavRefusal& why) {
  errno = 0;
  std::FILE* f = platform_open_for_replacing(target.c_str());
  if (!f) {
    why = refused(last_error(), WavFileLeft::kAsItWas);
    return nullptr;
  }
  static const uint8_t zeros[kWavHeaderBytes] = {};
  if (const int error = platform_write_at(fileno(f), size, zeros, sizeof zeros)) {
    why = refused(error, WavFileLeft::kAsItWas);
    if (const int cut = platform_resize_open_file(f, size)) {
      log_line(1, "wav dump '%s': could not cut it back to its %llu bytes (%s)", shown(name, kShownPath).c_str(),
               static_cast<unsigned long long>(size), std::strerror(cut));
      why.left = WavFileLeft::kTrialLeft;
    }
    std::fclose(f);
    return nullptr;
  }
  int error = write_first_header(f, false);
  if (!error) error = platform_resize_open_file(f, kWavHeaderBytes);
  if (error) {
    // Its start is written over already: it is not left half the user's and half a header.
    platform_resize_open_file(f, 0);
    std::fclose(f);
    why = refused(error, WavFileLeft::kEmptied);
    return nullptr;
  }
  return f;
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

WavRefusal check_wav_dump(const char* name) {
  std::string target;
  FileInfo info;
  const int asked = ask_wav_target(name, target, info);
  if (asked != 0 && asked != ENOENT) return refused(asked, WavFileLeft::kNoFile);
  WavRefusal why;
  if (asked == ENOENT) {
    // Made exclusively, so that only the file made here is removed again.
    std::FILE* f = create_new(target, why);
    if (!f) return why;
    std::fclose(f);
    std::remove(target.c_str());
    return why;
  }
  if (info.kind == FileKind::kFolder) return refused(EISDIR, WavFileLeft::kNoFile);
  // A pipe would wait here for a reader: it is opened when the run begins.
  if (info.kind == FileKind::kOther) return why;
  if (read_only(target, why)) return why;
  errno = 0;
  std::FILE* f = platform_open_for_replacing(target.c_str());
  if (!f) return refused(last_error(), WavFileLeft::kAsItWas);
  std::fclose(f);
  return why;
}

WavRefusal open_wav_dump(const char* name) {
  if (wav_dump.file) finish_wav_dump();  // an open dump is completed first
  wav_dump.frames = 0;
  wav_dump.frames_in_header = 0;
  wav_dump.full = 0;
  wav_dump.failed = 0;
  wav_dump.streamed = 0;
  WavRefusal why;
  if (!name) return why;
  wav_dump.name = name;
  std::string target;
  FileInfo info;
  const int asked = ask_wav_target(name, target, info);
  if (asked != 0 && asked != ENOENT) return refused(asked, WavFileLeft::kNoFile);
  if (asked == 0 && info.kind == FileKind::kFolder) return refused(EISDIR, WavFileLeft::kNoFile);
  std::FILE* f = nullptr;
  if (asked == ENOENT) {
    f = create_new(target, why);
    if (!f) return why;
    if (const int error = write_first_header(f, false)) {
      std::fclose(f);
      std::remove(target.c_str());  // made here, just now
      return refused(error, WavFileLeft::kNoFile);
    }
  } else if (info.kind == FileKind::kOther) {
    // A pipe or a device: it waits here for its reader, as a pipe does, and is never rewound.
    errno = 0;
    f = platform_open_for_replacing(target.c_str());
    if (!f) return refused(last_error(), WavFileLeft::kAsItWas);
    if (const int error = write_first_header(f, true)) {
      std::fclose(f);
      return refused(error, WavFileLeft::kAsItWas);
    }
    wav_dump.streamed = 1;
  } else {
    if (read_only(target, why)) return why;
    f = replace_existing(target, info.size, name, why);
    if (!f) return why;
  }
  wav_dump.file = f;
  if (!wav_dump.streamed) at_once_descriptor = fileno(f);
  // From here on every end of the run that runs exit hooks completes the header.
  if (!wav_dump.hook_registered) {
    wav_dump.hook_registered = 1;
    std::atexit(finish_wav_dump);
  }
  return why;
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
  // Once a second of sound the header catches up, so that a run that ends without its exit
  // hook leaves a file that plays, at most that much short.
  if (!wav_dump.streamed && wav_dump.frames - wav_dump.frames_in_header >= kWavHeaderPeriod)
    if (const int error = rewrite_header(wav_dump.frames)) stop_after_failure(error);
}

void finish_wav_dump() {
  std::FILE* f = wav_dump.file;
  if (!f) return;
  if (!wav_dump.streamed) {
    if (const int error = rewrite_header(wav_dump.frames)) return stop_after_failure(error);
  } else {
    errno = 0;
    if (std::fflush(f) != 0) return stop_after_failure(last_error());
  }
  at_once_descriptor = -1;
  wav_dump.file = nullptr;
  errno = 0;
  if (std::fclose(f) != 0) stop_after_failure(last_error());
}

void wav_dump_header_at_once() {
  const int descriptor = at_once_descriptor;
  if (descriptor < 0) return;
  uint64_t size = 0;
  if (platform_descriptor_size(descriptor, &size) != 0 || size < kWavHeaderBytes) return;
  uint8_t header[kWavHeaderBytes];
  build_wav_header(header, uint32_t(std::min<uint64_t>((size - kWavHeaderBytes) / 4, kWavMaxFrames)));
  platform_write_at(descriptor, 0, header, sizeof header);
}
