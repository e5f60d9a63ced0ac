#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/cdrtos/cdfm_state.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"

// The fixture file "movie" (file number 1), one line per sector: channel, kind, flags.
//   0 ch0 video | 1 ch3 audio ci 04 | 2 ch1 video | 3 ch2 data form 1 | 4 ch0 video eor
//   5 ch0 video eof, file number 2 | 6 ch0 video trig | 7 ch1 video eor | 8 ch0 video eor eof
// Every real-time sector's user data starts with its index (16 bits), channel and submode.

namespace {

constexpr uint32_t kPcb = 0x10000;
constexpr uint32_t kVideoCil = 0x10100;
constexpr uint32_t kAudioCil = 0x10200;
constexpr uint32_t kDataCil = 0x10300;
constexpr uint8_t kVid = kSmVideo | kSmForm2;

class Cdfm : public testing::Test {
 protected:
  void SetUp() override {
    harness::reset();
    process_init();
    testing::internal::CaptureStderr();
    ASSERT_EQ(disc_open((std::string(VSK_BINARY_DIR) + "/fixtures/fixture_disc.bin").c_str()), 0);
    testing::internal::GetCapturedStderr();
    cdfm_init();
    LogLevel = 1;
  }
  void TearDown() override {
    disc_sector_source = nullptr;
    disc_close();
    LogLevel = 1;
  }

  std::vector<uint32_t> signals() const {
    const ProcessEntry& p = process_table[0];
    return std::vector<uint32_t>(p.signal_queue, p.signal_queue + p.queued);
  }
  // A PCB with its three CILs; the game's fields as given.
  void pcb(uint32_t channels, uint32_t records, uint32_t signal = 20, uint32_t audio_channels = 0) {
    write16(kPcb + kPcbStatus, 0xFFFF);
    write16(kPcb + kPcbSignal, signal);
    write32(kPcb + kPcbRecords, records);
    write32(kPcb + kPcbChannels, channels);
    write16(kPcb + kPcbAudioChannels, audio_channels);
    write32(kPcb + kPcbVideoCil, kVideoCil);
    write32(kPcb + kPcbAudioCil, kAudioCil);
    write32(kPcb + kPcbDataCil, kDataCil);
  }
  void pcl(uint32_t at, uint32_t cil, uint32_t channel, uint32_t buffer, uint32_t sectors, uint32_t signal,
           uint32_t next = 0) {
    write8(at + kPclControl, 0);
    write16(at + kPclSignal, signal);
    write32(at + kPclNext, next);
    write32(at + kPclBuffer, buffer);
    write32(at + kPclBufferSize, sectors);
    write32(at + kPclCount, 0);
    write32(cil + 4 * channel, at);
  }
  int32_t play(const char* file = "movie", uint32_t position = 0) {
    int32_t slot = cdfm_open(file, 1);
    EXPECT_GE(slot, 0);
    cdfm_seek(slot, position);
    cpu.a[0] = kPcb;
    EXPECT_EQ(cdfm_setstat(slot, 0x2D), 0);
    return slot;
  }
  void sectors(int n) {
    for (int i = 0; i < n; ++i) play_next_sector();
  }
  // The start of a real-time sector's user data as stored: index, channel, submode.
  static uint32_t marker(uint32_t index, uint32_t channel, uint32_t submode) {
    return index << 16 | channel << 8 | submode;
  }
};

}  // namespace

TEST_F(Cdfm, OpensByNameAndReadsAcrossSectorBoundaries) {
  EXPECT_EQ(scheduler_hooks.play_next_sector, &play_next_sector);
  testing::internal::CaptureStderr();
  EXPECT_EQ(cdfm_open("nothing", 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("cdfm: file 'nothing' not found"), std::string::npos);

  int32_t slot = cdfm_open("FOUR_K", 1);
  ASSERT_EQ(slot, 0);
  EXPECT_EQ(cdfm_file_size(slot), 4096u);
  cdfm_seek(slot, 1000);
  uint32_t got = 0;
  ASSERT_EQ(cdfm_read(slot, 0x30000, 5000, &got), 0);
  EXPECT_EQ(got, 3096u);
  EXPECT_EQ(cdfm_tell(slot), 4096u);
  int wrong = 0;
  for (uint32_t k = 0; k < got; ++k) wrong += read8(0x30000 + k) != uint8_t(1000 + k + 7 * ((1000 + k) / 2048) + 9);
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(read8(0x30000 + got), 0u);  // nothing beyond the count
  EXPECT_EQ(cdfm_read(slot, 0x30000, 10, &got), E_EOF);

  // Odd-sized pieces of a file of three sectors put together give the file.
  int32_t other = cdfm_open("data5000", 1);
  ASSERT_EQ(other, 1);
  uint32_t at = 0x40000;
  while (cdfm_read(other, at, 1500, &got) == 0) at += got;
  EXPECT_EQ(at - 0x40000, 5000u);
  wrong = 0;
  for (uint32_t k = 0; k < 5000; ++k) wrong += read8(0x40000 + k) != uint8_t(k + 7 * (k / 2048) + 3);
  EXPECT_EQ(wrong, 0);

  cdfm_close(slot);
  EXPECT_EQ(cdfm_read(slot, 0x30000, 10, &got), E_BPNum);
  for (int i = 0; i < kOpenFileSlots - 1; ++i) EXPECT_GE(cdfm_open("even", 1), 0);
  EXPECT_EQ(cdfm_open("even", 1), -1);  // every slot in use
}

TEST_F(Cdfm, PlayFillsListsAndSignalsRecordsAndEnd) {
  pcb(0x1, 100);
  pcl(0x11000, kVideoCil, 0, 0x20000, 2, 17);
  int32_t slot = play();
  EXPECT_EQ(read16(kPcb), 0u);
  sectors(1);
  EXPECT_EQ(read32(0x11000 + kPclCount), 2324u);
  EXPECT_EQ(read16(kPcb), uint32_t(kVid));
  sectors(4);  // sectors 1-3 are on other channels; 4 (end of record) fills the list
  EXPECT_EQ(read32(0x11000 + kPclCount), 4648u);
  EXPECT_EQ(read8(0x11000 + kPclControl) & 1, 1u);
  EXPECT_EQ(read8(0x11000 + kPclSubmode), uint32_t(kVid | kSmEndOfRecord));
  EXPECT_EQ(read32(kVideoCil), 0u);  // moved to the list's next
  EXPECT_EQ(read32(0x20000), marker(0, 0, kVid));
  EXPECT_EQ(read32(0x20000 + 2324), marker(4, 0, kVid | kSmEndOfRecord));
  EXPECT_EQ(read32(kPcb + kPcbRecords), 99u);
  EXPECT_EQ(signals(), (std::vector<uint32_t>{17, 20}));

  sectors(1);  // another file number with the end-of-file bit: ignored altogether
  EXPECT_TRUE(play_state.active);
  EXPECT_EQ(read16(kPcb), uint32_t(kVid | kSmEndOfRecord));
  sectors(3);  // 6 trigger (dropped, no list), 7 other channel, 8 end of record and file
  EXPECT_FALSE(play_state.active);
  EXPECT_EQ(read16(kPcb), 0x100u | kVid | kSmEndOfRecord | kSmEndOfFile);
  EXPECT_EQ(read32(kPcb + kPcbRecords), 98u);
  EXPECT_EQ(read32(0x20000 + 2 * 2324), 0u);
  EXPECT_EQ(signals(), (std::vector<uint32_t>{17, 20, 20, 20, 20}));
  EXPECT_EQ(cdfm_tell(slot), 9u * 2048);
  sectors(1);
  EXPECT_EQ(signals().size(), 5u);  // nothing while no play runs
}

TEST_F(Cdfm, OverrunOnAListStillFullEndsPlayWith244) {
  pcb(0x1, 100);
  pcl(0x11000, kVideoCil, 0, 0x20000, 2, 17, 0x11000);  // its next is itself
  play();
  testing::internal::CaptureStderr();
  sectors(7);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("play overrun on PCL 011000 (chan 0)"), std::string::npos) << log;
  EXPECT_FALSE(play_state.active);
  EXPECT_EQ(read16(kPcb), 0x8100u | kVid | kSmTrigger);
  EXPECT_EQ(read16(kPcb + kPcbSignal), 244u);
  EXPECT_EQ(signals(), (std::vector<uint32_t>{17, 20, 20}));
  EXPECT_EQ(read32(0x11000 + kPclCount), 4648u);
}

// A drive that cannot read one sector of the fixture image (the seam reads the image itself).
std::FILE* seam_image = nullptr;
uint32_t unreadable_lsn = 0;
bool read_all_but_one(uint32_t lsn, uint8_t* raw) {
  if (lsn == unreadable_lsn) return false;
  std::memset(raw, 0xEE, kRawSectorSize);  // not left as zeros: the reader must clear it
  if (std::fseek(seam_image, long(lsn) * long(kRawSectorSize), SEEK_SET) == 0 &&
      std::fread(raw, 1, kRawSectorSize, seam_image) == kRawSectorSize)
    return true;
  std::memset(raw, 0, kRawSectorSize);
  return true;
}

TEST_F(Cdfm, AnUnreadableSectorFailsThePlayAndTheRead) {
  seam_image = std::fopen((std::string(VSK_BINARY_DIR) + "/fixtures/fixture_disc.bin").c_str(), "rb");
  ASSERT_NE(seam_image, nullptr);
  disc_sector_source = read_all_but_one;
  // The play: sector 0 reaches its list; sector 4, the end of the record, cannot be read.
  unreadable_lsn = disc_lookup("movie")->lsn + 4;
  pcb(0x1, 100);
  pcl(0x11000, kVideoCil, 0, 0x20000, 2, 17);
  const int32_t slot = play();
  testing::internal::CaptureStderr();
  sectors(5);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("play read error at sector 4 of movie"), std::string::npos) << log;
  EXPECT_FALSE(play_state.active);
  EXPECT_EQ(read16(kPcb), 0x8100u | kVid) << "finished with an error after sector 0's submode";
  EXPECT_EQ(read16(kPcb + kPcbSignal), 244u);
  EXPECT_EQ(signals(), (std::vector<uint32_t>{20}));
  EXPECT_EQ(read32(0x11000 + kPclCount), 2324u) << "nothing of the unreadable sector";
  EXPECT_EQ(read32(kPcb + kPcbRecords), 100u);
  cdfm_close(slot);

  // A read: the first sector's bytes arrive, the second cannot be read.
  unreadable_lsn = disc_lookup("data5000")->lsn + 1;
  const int32_t data = cdfm_open("data5000", 1);
  ASSERT_GE(data, 0);
  uint32_t got = 0xAAAA;
  EXPECT_EQ(cdfm_read(data, 0x40000, 5000, &got), E_Read);
  EXPECT_EQ(cdfm_tell(data), 2048u);
  EXPECT_EQ(read8(0x40000 + 2047), uint8_t(2047 + 3));
  EXPECT_EQ(read8(0x40000 + 2048), 0u);
  std::fclose(seam_image);
}

// The fixture image, with the audio sector of "movie" (its sector 1) moved to channel 19.
uint32_t moved_audio_lsn = 0;
bool audio_on_channel_19(uint32_t lsn, uint8_t* raw) {
  std::memset(raw, 0, kRawSectorSize);
  if (std::fseek(seam_image, long(lsn) * long(kRawSectorSize), SEEK_SET) == 0)
    (void)!std::fread(raw, 1, kRawSectorSize, seam_image);
  if (lsn == moved_audio_lsn) raw[kSubChannel] = raw[kSubChannel + 4] = 19;
  return true;
}

TEST_F(Cdfm, ChannelsAndKindsPickTheirLists) {
  struct Case {
    uint32_t audio_mask;
    uint32_t audio_count;  // what the audio list receives
    uint32_t audio_channel = 3;
    bool streamed = false;  // the audio sector went to the audio driver
  } cases[] = {{1u << 3, 0, 3, true},
               {0, 2304},
               // Past the 16 entries of the audio list, which must not be read as one.
               {0xFFFF, 0, 19}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.audio_mask);
    SetUp();
    audio_init();
    if (c.audio_channel != 3) {
      seam_image = std::fopen((std::string(VSK_BINARY_DIR) + "/fixtures/fixture_disc.bin").c_str(), "rb");
      ASSERT_NE(seam_image, nullptr);
      moved_audio_lsn = disc_lookup("movie")->lsn + 1;
      disc_sector_source = audio_on_channel_19;
    }
    pcb(0xFFFFFFFF, 100, 0, c.audio_mask);
    pcl(0x11000, kVideoCil, 0, 0x20000, 8, 0);
    pcl(0x11100, kVideoCil, 1, 0x30000, 8, 0);
    pcl(0x11200, kAudioCil, c.audio_channel, 0x40000, 8, 0);
    pcl(0x11300, kDataCil, 2, 0x50000, 8, 0);
    play();
    sectors(9);
    EXPECT_EQ(read16(kPcb), 0x100u | kVid | kSmEndOfRecord | kSmEndOfFile);
    EXPECT_EQ(read32(0x11000 + kPclCount), 4u * 2324);  // sectors 0, 4, 6, 8
    EXPECT_EQ(read32(0x20000 + 3 * 2324), marker(8, 0, kVid | kSmEndOfRecord | kSmEndOfFile));
    EXPECT_EQ(read32(0x11100 + kPclCount), 2u * 2324);  // sectors 2 and 7
    EXPECT_EQ(read32(0x30000 + 2324), marker(7, 1, kVid | kSmEndOfRecord));
    EXPECT_EQ(read32(0x11300 + kPclCount), 2048u);  // Form 1 data
    EXPECT_EQ(read32(0x50000), marker(3, 2, kSmData));
    EXPECT_EQ(read32(0x11200 + kPclCount), c.audio_count);
    EXPECT_EQ(read8(0x11200 + kPclCoding), c.audio_count ? 0x04u : 0u);
    EXPECT_EQ(read32(0x40000), c.audio_count ? marker(1, 3, kSmAudio | kSmForm2) : 0u);
    // Mono 18,900 Hz: one sector's 4,032 frames are about 9,408 frames in the ring.
    int32_t streamed = audio_ring.write - audio_ring.read;
    if (c.streamed)
      EXPECT_NEAR(streamed, 9408, 2);
    else
      EXPECT_EQ(streamed, 0);
    TearDown();
    if (c.audio_channel != 3) std::fclose(seam_image);
  }
}

TEST_F(Cdfm, PlayEndsByRecordCountAndByUnselectedEndOfFile) {
  struct Case {
    const char* what;
    uint32_t channels, records;
    int events;           // sector events until play ends
    uint32_t status;
    std::vector<uint32_t> signals;
    uint32_t position = 0;
  } cases[] = {
      // Record count 0: the first selected sector ends play (sector 2, channel 1).
      {"records 0", 0x2, 0, 3, 0x100u | kVid, {20}},
      // The count reaching 0 at an end of record: only the end of play signals.
      {"records 1", 0x1, 1, 5, 0x100u | kVid | kSmEndOfRecord, {20}},
      // An end-of-file sector of an unselected channel (8) ends play; 5 of another file does not.
      {"unselected eof", 0x2, 100, 9, 0x100u | kVid | kSmEndOfRecord, {20, 20}},
      // An end of record with none left to count (from sector 4): play ends there, and the
      // count does not wrap.
      {"end of record at records 0", 0x1, 0, 1, 0x100u | kVid | kSmEndOfRecord, {20}, 4 * 2048},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    pcb(c.channels, c.records);
    play("movie", c.position);
    sectors(c.events - 1);
    EXPECT_TRUE(play_state.active);
    sectors(1);
    EXPECT_FALSE(play_state.active);
    EXPECT_EQ(read16(kPcb), c.status);
    EXPECT_EQ(signals(), c.signals);
    EXPECT_LE(read32(kPcb + kPcbRecords), c.records);
    TearDown();
  }
}

TEST_F(Cdfm, PlayStartsAtThePositionAndEndsPastTheLastSector) {
  pcb(0xFFFFFFFF, 100);
  pcl(0x11100, kVideoCil, 1, 0x30000, 8, 0);
  int32_t slot = play("movie", 4096);  // the third sector
  sectors(1);
  EXPECT_EQ(read32(0x30000), marker(2, 1, kVid));
  EXPECT_EQ(cdfm_tell(slot), 3u * 2048);
  cdfm_close(slot);

  SetUp();
  pcb(0xFFFFFFFF, 100);
  play("movie", 9 * 2048);
  EXPECT_EQ(read16(kPcb), 0u);
  sectors(1);
  EXPECT_FALSE(play_state.active);
  EXPECT_EQ(read16(kPcb), 0x100u);
  EXPECT_EQ(signals(), (std::vector<uint32_t>{20}));
}

TEST_F(Cdfm, AbortAndCloseStopWithoutStatusOrSignal) {
  for (int close : {0, 1}) {
    SCOPED_TRACE(close);
    SetUp();
    pcb(0xFFFFFFFF, 100);
    int32_t slot = play();
    sectors(1);
    if (close)
      cdfm_close(slot);
    else
      EXPECT_EQ(cdfm_setstat(slot, 0x31), 0);
    EXPECT_FALSE(play_state.active);
    sectors(9);
    EXPECT_EQ(read16(kPcb), uint32_t(kVid));
    EXPECT_TRUE(signals().empty());
    TearDown();
  }
}

TEST_F(Cdfm, ListBufferRunningPastMemoryFailsThePlay) {
  struct Case {
    uint32_t buffer, count;
  } cases[] = {{0xFFFC00, 0}, {0x20000, 0xFFFFFF00}, {0xFFFFF700, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.buffer);
    SetUp();
    pcb(0x1, 100);
    pcl(0x11000, kVideoCil, 0, c.buffer, 2, 17);
    write32(0x11000 + kPclCount, c.count);
    play();
    testing::internal::CaptureStderr();
    sectors(1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("runs past memory"), std::string::npos) << log;
    EXPECT_FALSE(play_state.active);
    EXPECT_EQ(read16(kPcb), 0x8100u | kVid);
    EXPECT_EQ(read16(kPcb + kPcbSignal), 244u);
    EXPECT_EQ(signals(), (std::vector<uint32_t>{20}));
    EXPECT_EQ(read32(0), 0u);  // nothing wrapped into low memory
    EXPECT_EQ(read32(0x11000 + kPclCount), c.count);
    TearDown();
  }
}

TEST_F(Cdfm, StatusCallsAndBusyReport) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(cdfm_getstat(0, 0x12), E_UnkSvc);
  EXPECT_EQ(cdfm_setstat(0, 0x77), E_UnkSvc);
  EXPECT_EQ(cdfm_setstat(0, 0x36), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("cdfm: unknown getstat 12"), std::string::npos) << log;
  EXPECT_NE(log.find("cdfm: unknown setstat 77"), std::string::npos) << log;
  EXPECT_NE(log.find("cdfm setstat 36 ignored"), std::string::npos) << log;
  EXPECT_EQ(cdfm_setstat(5, 0x2D), E_BPNum);  // no such open file

  int32_t slot = cdfm_open("movie", 1);
  cpu.d[2] = 6144;
  EXPECT_EQ(cdfm_setstat(slot, 0x30), 0);
  EXPECT_EQ(cdfm_tell(slot), 6144u);

  pcb(0x1, 100);
  cpu.a[0] = kPcb;
  ASSERT_EQ(cdfm_setstat(slot, 0x2D), 0);
  cpu.a[7] = 0x8000;
  write32(0x8000, 0x00100200);  // a return address into translated code
  write32(0x8004, 0x00100201);  // odd: not one
  write32(0x8008, 0x00012345);  // outside the range
  write32(0x800C, 0x0010ABCE);
  cpu.a[0] = 0x10400;
  testing::internal::CaptureStderr();
  ASSERT_EQ(cdfm_setstat(slot, 0x2D), 0);
  log = testing::internal::GetCapturedStderr();
  EXPECT_NE(log.find("SS_Play while busy (old pcb 010000 movie, new pcb 010400 movie): 100200"), std::string::npos)
      << log;
  EXPECT_NE(log.find(" 10abce"), std::string::npos) << log;
  EXPECT_EQ(log.find("100201"), std::string::npos) << log;
  EXPECT_EQ(play_state.pcb, 0x10400u);
}

TEST_F(Cdfm, SnapshotPartRestoresFilesAndPlay) {
  pcb(0x1, 100);
  int32_t slot = play();
  sectors(2);
  CdfmState* part = capture_cdfm_state();
  ASSERT_NE(part, nullptr);
  sectors(7);
  cdfm_close(slot);
  EXPECT_FALSE(play_state.active);
  ASSERT_EQ(restore_cdfm_state(part), 0);
  EXPECT_TRUE(play_state.active);
  EXPECT_EQ(play_state.next_index, 2u);
  EXPECT_EQ(cdfm_tell(slot), 2u * 2048);
  EXPECT_EQ(restore_cdfm_state(nullptr), -1);
  free_cdfm_state(part);
  free_cdfm_state(nullptr);
}

TEST_F(Cdfm, SchedulerStepsPlayOneSectorPerSectorPeriod) {
  timer_init();
  pcb(0x1, 100);
  play();
  timebase.counter = 4 * kSectorPeriod;
  run_due_events();
  EXPECT_EQ(play_state.next_index, 4u);
  timebase.counter = 20 * kSectorPeriod;
  run_due_events();
  EXPECT_FALSE(play_state.active);
  EXPECT_EQ(read16(kPcb), 0x100u | kVid | kSmEndOfRecord | kSmEndOfFile);
}
