#include "host/wave_out.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/shell_port.h"
#include "host/wav_dump.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"

namespace {

// A device that keeps every queued buffer until the test lets it finish.
struct FakeDevice {
  bool open_ok = true;
  bool busy[kWaveBuffers] = {};
  std::vector<int> queued;  // buffer indices in queue order
  std::vector<std::vector<uint8_t>> data;
  int resets = 0;
} fake;

const WaveDevice fake_device = {
    [](int rate) { return fake.open_ok && rate == 44100; },
    [](int i) { return !fake.busy[i]; },
    [](int i, const uint8_t* d, int bytes) {
      fake.busy[i] = true;
      fake.queued.push_back(i);
      fake.data.emplace_back(d, d + bytes);
    },
    [] {
      ++fake.resets;
      for (bool& b : fake.busy) b = false;
    },
};

std::vector<int16_t> ramp(int frames, int start = 0) {
  std::vector<int16_t> v(size_t(frames) * 2);
  for (int i = 0; i < frames; ++i) {
    v[2 * i] = int16_t(start + i);
    v[2 * i + 1] = int16_t(-(start + i));
  }
  return v;
}

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24;
}

std::string temp_path(const char* name) {
  return std::string(VSK_BINARY_DIR) + "/" + name;
}

struct WaveOut : testing::Test {
  void SetUp() override {
    fake = FakeDevice{};
    run_options.headless = false;
    install_shell_port();
    wave_use_device(&fake_device);
    wave_open(44100);
  }
  void TearDown() override {
    wave_use_device(nullptr);
    set_runahead_pass(0);
    reset_host_port();
    run_options.headless = false;
  }
};

TEST_F(WaveOut, FieldsFillBuffersInOrder) {
  auto f = ramp(735);
  wave_submit(f.data(), 735);
  EXPECT_TRUE(fake.queued.empty());  // half a buffer
  wave_submit(f.data(), 735);
  ASSERT_EQ(fake.queued.size(), 1u);
  EXPECT_EQ(wave_output.current, 1);
  EXPECT_EQ(wave_output.fill, 0);
  // Little-endian samples, left then right.
  const auto& b = fake.data[0];
  EXPECT_EQ(b[4], 1);
  EXPECT_EQ(b[5], 0);
  EXPECT_EQ(b[6], 0xFF);
  EXPECT_EQ(b[7], 0xFF);
}

TEST_F(WaveOut, LargeSubmitSpansBuffers) {
  auto f = ramp(3000);
  wave_submit(f.data(), 3000);
  EXPECT_EQ(fake.queued, (std::vector<int>{0, 1}));
  EXPECT_EQ(wave_output.current, 2);
  EXPECT_EQ(wave_output.fill, 60);
  // The second buffer starts with frame 1,470.
  EXPECT_EQ(fake.data[1][0] | fake.data[1][1] << 8, 1470);
}

TEST_F(WaveOut, BusyBufferDropsFramesUntilReturned) {
  auto f = ramp(kWaveBufferFrames * kWaveBuffers);
  wave_submit(f.data(), kWaveBufferFrames * kWaveBuffers);
  EXPECT_EQ(fake.queued.size(), 12u);
  EXPECT_EQ(wave_output.current, 0);
  wave_submit(f.data(), 100);  // buffer 0 still playing
  EXPECT_EQ(wave_output.fill, 0);
  EXPECT_EQ(fake.queued.size(), 12u);
  fake.busy[0] = false;
  wave_submit(f.data(), 100);
  EXPECT_EQ(wave_output.fill, 100);
}

TEST_F(WaveOut, ResetRestartsAtBufferZero) {
  auto f = ramp(2000);
  wave_submit(f.data(), 2000);
  wave_reset();
  EXPECT_EQ(fake.resets, 1);
  EXPECT_EQ(wave_output.current, 0);
  EXPECT_EQ(wave_output.fill, 0);
  wave_submit(f.data(), kWaveBufferFrames);
  EXPECT_EQ(fake.queued.back(), 0);
}

TEST_F(WaveOut, NoDeviceWhenHeadlessOrOpenFails) {
  run_options.headless = true;
  wave_open(44100);
  EXPECT_EQ(wave_output.device, nullptr);
  run_options.headless = false;
  fake.open_ok = false;
  wave_open(44100);
  EXPECT_EQ(wave_output.device, nullptr);
  auto f = ramp(3000);
  wave_submit(f.data(), 3000);
  wave_reset();
  EXPECT_TRUE(fake.queued.empty());
  EXPECT_EQ(fake.resets, 0);
}

TEST(WavDumpFile, HeaderFields) {
  uint8_t h[kWavHeaderBytes];
  build_wav_header(h, 1000);
  std::vector<uint8_t> b(h, h + kWavHeaderBytes);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le32(b, 4), 4036u);
  EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(le32(b, 16), 16u);
  EXPECT_EQ(le32(b, 20), 1u | 2u << 16);
  EXPECT_EQ(le32(b, 24), 44100u);
  EXPECT_EQ(le32(b, 28), 176400u);
  EXPECT_EQ(le32(b, 32), 4u | 16u << 16);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(le32(b, 40), 4000u);
  build_wav_header(h, uint32_t(kWavMaxFrames));
  EXPECT_EQ(h[4] | h[5] << 8 | h[6] << 16 | uint32_t(h[7]) << 24, 0xFFFFFFFCu);
}

// Through the shell's port, as the audio output submits: a run-ahead pass's frames never
// arrive (the pass's port drops them).
TEST_F(WaveOut, DumpRecordsSubmittedFramesButNotRunAhead) {
  std::string path = temp_path("wave_out_test_dump.wav");
  open_wav_dump(path.c_str());
  ASSERT_NE(wav_dump.file, nullptr);
  auto a = ramp(10, 100);
  host_port.sound_submit(a.data(), 10);
  set_runahead_pass(1);
  auto b = ramp(5, 5000);
  host_port.sound_submit(b.data(), 5);
  set_runahead_pass(0);
  EXPECT_TRUE(fake.queued.empty());
  EXPECT_EQ(wave_output.fill, 10);
  EXPECT_EQ(wav_dump.hook_registered, 1);
  finish_wav_dump();
  auto bytes = read_file(path);
  ASSERT_EQ(bytes.size(), 44u + 40u);
  EXPECT_EQ(le32(bytes, 4), 76u);
  EXPECT_EQ(le32(bytes, 40), 40u);
  EXPECT_EQ(bytes[44], 100);
  EXPECT_EQ(bytes[46], uint8_t(-100));
  EXPECT_EQ(bytes[44 + 36], 109);
  std::remove(path.c_str());
}

TEST(WavDumpFile, StopsBeforeTheSizesOverflow) {
  std::string path = temp_path("wave_out_test_full.wav");
  open_wav_dump(path.c_str());
  ASSERT_NE(wav_dump.file, nullptr);
  wav_dump.frames = kWavMaxFrames - 3;  // as if nearly 4 GB had been written
  auto f = ramp(5);
  wav_dump_append(f.data(), 5);
  EXPECT_EQ(wav_dump.frames, kWavMaxFrames);
  EXPECT_EQ(wav_dump.full, 1);
  wav_dump_append(f.data(), 5);
  EXPECT_EQ(wav_dump.frames, kWavMaxFrames);
  std::fflush(wav_dump.file);
  EXPECT_EQ(read_file(path).size(), 44u + 12u);  // only the three frames that fitted
  finish_wav_dump();
  auto bytes = read_file(path);
  EXPECT_EQ(le32(bytes, 4), 0xFFFFFFFCu);
  EXPECT_EQ(le32(bytes, 40), 0xFFFFFFD8u);
  std::remove(path.c_str());
}

// The exit hook, registered at the open, completes the header, whether frames came or not.
TEST(WavDumpFile, CompletedAtExitWithOrWithoutFrames) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  std::string with = temp_path("wave_out_test_exit.wav");
  std::string without = temp_path("wave_out_test_silent.wav");
  EXPECT_EXIT(
      {
        open_wav_dump(with.c_str());
        auto f = ramp(7);
        wav_dump_append(f.data(), 7);
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  auto bytes = read_file(with);
  ASSERT_EQ(bytes.size(), 44u + 28u);
  EXPECT_EQ(le32(bytes, 4), 64u);
  EXPECT_EQ(le32(bytes, 40), 28u);
  EXPECT_EXIT(
      {
        open_wav_dump(without.c_str());
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
  uint8_t none[kWavHeaderBytes];
  build_wav_header(none, 0);
  EXPECT_EQ(read_file(without), std::vector<uint8_t>(none, none + kWavHeaderBytes));
  std::remove(with.c_str());
  std::remove(without.c_str());
}

// The file's header is true from the open on, and catches up once a second of sound has come:
// a run that ends without its exit hook leaves a file that plays, at most that much short.
TEST(WavDumpFile, TheHeaderIsTrueFromTheOpenAndCatchesUpEachSecond) {
  const std::string path = temp_path("wave_out_test_second.wav");
  std::ofstream(path, std::ios::binary) << std::string(3000, 'x');  // replaced
  ASSERT_EQ(open_wav_dump(path.c_str()).error, 0);
  const auto header_frames = [&] {
    const auto b = read_file(path);
    EXPECT_GE(b.size(), 44u);
    EXPECT_EQ(le32(b, 4), le32(b, 40) + 36);
    return b.size() >= 44 ? le32(b, 40) / 4 : 0;
  };
  EXPECT_EQ(read_file(path).size(), 44u);
  EXPECT_EQ(header_frames(), 0u);
  const auto f = ramp(int(kWavHeaderPeriod));
  wav_dump_append(f.data(), int(kWavHeaderPeriod) - 1);
  EXPECT_EQ(header_frames(), 0u) << "within the first second";
  wav_dump_append(f.data(), 1);
  EXPECT_EQ(header_frames(), kWavHeaderPeriod);
  EXPECT_EQ(read_file(path).size(), 44 + kWavHeaderPeriod * 4) << "the frames pushed to the file first";
  wav_dump_append(f.data(), 10);
  EXPECT_EQ(header_frames(), kWavHeaderPeriod);
  finish_wav_dump();
  EXPECT_EQ(header_frames(), kWavHeaderPeriod + 10);
  EXPECT_EQ(read_file(path).size(), 44 + (kWavHeaderPeriod + 10) * 4);
  std::remove(path.c_str());
}

// When the run must end at once, from a signal handler, the header gives the whole frames
// that reached the file; a pipe's, or a closed dump's file, is left alone.
TEST(WavDumpFile, AtOnceTheHeaderGivesTheWholeFramesInTheFile) {
  const std::string path = temp_path("wave_out_test_at_once.wav");
  ASSERT_EQ(open_wav_dump(path.c_str()).error, 0);
  const auto f = ramp(1000);
  wav_dump_append(f.data(), 1000);
  std::fflush(wav_dump.file);
  std::fwrite("\x01\x02", 1, 2, wav_dump.file);  // half a frame
  std::fflush(wav_dump.file);
  wav_dump_header_at_once();
  auto b = read_file(path);
  ASSERT_EQ(b.size(), 44u + 4000u + 2u);
  EXPECT_EQ(le32(b, 40), 4000u);
  EXPECT_EQ(le32(b, 4), 4036u);
  finish_wav_dump();
  std::ofstream(path, std::ios::binary | std::ios::app) << "more";
  wav_dump_header_at_once();
  b = read_file(path);
  EXPECT_EQ(le32(b, 40), 4000u) << "closed: not written again";
  std::remove(path.c_str());
}

// A name that cannot be a recording is refused before anything is written: a folder, or a
// file in a folder that is not there.
TEST(WavDumpFile, ANameThatCannotHoldARecordingIsRefused) {
  const std::string folder = temp_path("wave_out_test_folder.wav");
  const std::string nowhere = temp_path("wave_out_test_no_folder/x.wav");
  std::filesystem::create_directories(folder);
  const struct Row {
    std::string name, refusal;
  } rows[] = {
      {folder, "cannot create '" + folder + "' for --wav: " + std::strerror(EISDIR)},
      {nowhere, "cannot create '" + nowhere + "' for --wav: " + std::strerror(ENOENT)},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(wav_refusal(row.name, check_wav_dump(row.name.c_str())), row.refusal);
    EXPECT_EQ(wav_refusal(row.name, open_wav_dump(row.name.c_str())), row.refusal);
    EXPECT_EQ(wav_dump.file, nullptr);
  }
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  std::filesystem::remove(folder);
}

#ifndef _WIN32
// A pipe cannot go back to its start: it gets the header of a stream, with the largest sizes,
// and then the frames. The command line's check does not open it: its reader would see a
// writer come and go, and the end of the stream, before the run.
TEST(WavDumpFile, APipeGetsTheLargestSizes) {
  const std::string path = temp_path("wave_out_test_pipe.wav");
  std::remove(path.c_str());
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);  // so that the open need not wait
  ASSERT_GE(reader, 0);
  EXPECT_EQ(check_wav_dump(path.c_str()).error, 0);
  pollfd hung_up = {reader, POLLIN, 0};
  EXPECT_EQ(poll(&hung_up, 1, 0), 0) << "events " << hung_up.revents;
  ASSERT_EQ(open_wav_dump(path.c_str()).error, 0);
  const auto f = ramp(5, 300);
  wav_dump_append(f.data(), 5);
  finish_wav_dump();
  std::vector<uint8_t> b(200);
  const ssize_t n = read(reader, b.data(), b.size());
  close(reader);
  ASSERT_EQ(n, 44 + 20);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
  EXPECT_EQ(le32(b, 4), 0xFFFFFFFFu);
  EXPECT_EQ(le32(b, 40), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(b.begin() + 36, b.begin() + 40), "data");
  EXPECT_EQ(b[44], 300 & 0xFF);
  std::remove(path.c_str());
}
#endif

}  // namespace
