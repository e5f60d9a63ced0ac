// Capturing into an earlier record (once per run-ahead pass): buffers whose sizes changed
// since are made again, the others reused, and the record restores what was live at the
// recapture.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "runtime/cdrtos/drivers.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/media/audio_test_util.h"
#include "runtime/media/video_fixture.h"

namespace {

// Plays a map of `groups` mono 8-bit groups of the byte value (130 output frames a group).
void play_map(int groups, uint8_t value) {
  cpu.d[2] = 0;
  cpu.d[3] = 0x10;
  cpu.d[4] = uint32_t(groups);
  ASSERT_EQ(audio_setstat(0x3B), 0);
  const uint32_t id = cpu.d[0];
  for (int g = 0; g < groups; ++g) mem_fill(cpu.a[0] + uint32_t(g) * 128 + 16, value, 112);
  cpu.d[2] = 1;
  cpu.d[3] = id;
  cpu.a[0] = 0;
  ASSERT_EQ(audio_setstat(0x3B), 0);
}

std::vector<StereoFrame> voice_frames(const Voice& v) {
  return v.decoded ? std::vector<StereoFrame>(v.decoded, v.decoded + v.frames + 1) : std::vector<StereoFrame>{};
}

bool same(const std::vector<StereoFrame>& a, const std::vector<StereoFrame>& b) {
  return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(StereoFrame)) == 0);
}

TEST(Recapture, AudioRecordFollowsAVoiceOfAnotherLength) {
  audio_test::reset();
  play_map(1, 0x10);
  AudioState* rec = recapture_audio_state(nullptr);  // a first capture
  ASSERT_NE(rec, nullptr);
  stop_sound_maps();
  play_map(3, 0x30);  // a longer voice: the record's copy must grow
  play_audio_sector(audio_test::sector(0x10, 0x20).data());
  const Voice voice = playing_voice;
  const std::vector<StereoFrame> frames = voice_frames(playing_voice);
  const std::vector<StereoFrame> ring(audio_ring.frames, audio_ring.frames + audio_ring.size);
  ASSERT_EQ(recapture_audio_state(rec), rec);

  stop_sound_maps();
  play_audio_sector(audio_test::sector(0x10, 0x50).data());
  ASSERT_EQ(restore_audio_state(rec), 0);
  EXPECT_EQ(playing_voice.frames, voice.frames);
  EXPECT_EQ(playing_voice.start, voice.start);
  EXPECT_TRUE(same(voice_frames(playing_voice), frames));
  EXPECT_TRUE(same(std::vector<StereoFrame>(audio_ring.frames, audio_ring.frames + audio_ring.size), ring));

  // Recaptured after the play was stopped: the stopped voice comes back as it was, not the
  // one played after the recapture.
  stop_sound_maps();
  const Voice stopped = playing_voice;
  const std::vector<StereoFrame> stopped_frames = voice_frames(playing_voice);
  ASSERT_EQ(recapture_audio_state(rec), rec);
  play_map(1, 0x40);
  ASSERT_EQ(restore_audio_state(rec), 0);
  EXPECT_EQ(playing_voice.active, 0);
  EXPECT_EQ(playing_voice.frames, stopped.frames);
  EXPECT_TRUE(same(voice_frames(playing_voice), stopped_frames));
  free_audio_state(rec);
}

// The run-ahead record copies only the ring's stretches written since it last matched: over
// passes that write across the ring's end, with the live run writing between them, and with
// a restore of another record in between (after which it copies the whole ring again), every
// restore gives back the ring exactly as it was at the recapture.
TEST(Recapture, JournaledRecordRestoresTheRingAsCaptured) {
  audio_test::reset();
  AudioState* other = capture_audio_state();
  ASSERT_NE(other, nullptr);
  AudioState* rec = nullptr;
  audio_ring.write = audio_ring.read = audio_ring.size - 2000;  // passes write across the end
  using Ring = std::vector<StereoFrame>;
  auto live_ring = [] { return Ring(audio_ring.frames, audio_ring.frames + audio_ring.size); };
  for (int pass = 0; pass < 6; ++pass) {
    play_audio_sector(audio_test::sector(0x10, uint8_t(0x20 + pass)).data());  // the live run
    audio_ring.read = audio_ring.write;  // played out, so that the ring never fills
    if (pass == 3) {
      ASSERT_EQ(restore_audio_state(other), 0);  // a loaded state
    }
    rec = recapture_audio_state(rec, true);
    ASSERT_NE(rec, nullptr);
    const Ring want = live_ring();
    const int32_t write = audio_ring.write;
    for (int s = 0; s < 3; ++s) play_audio_sector(audio_test::sector(0x10, uint8_t(0x60 + 8 * pass + s)).data());
    ASSERT_EQ(restore_audio_state(rec), 0);
    EXPECT_EQ(audio_ring.write, write) << pass;
    EXPECT_TRUE(same(live_ring(), want)) << pass;
  }
  free_audio_state(rec);
  free_audio_state(other);
}

struct RecaptureVideo : VideoFixture {};

TEST_F(RecaptureVideo, RecordFollowsTablesThatCameWentOrChangedLength) {
  const int32_t kept = make_fct(0, {0xC0000001, 0x80EB1010});
  const int32_t gone = make_fct(1, {0x80101010});
  field_tick();
  VideoState* rec = recapture_video_state(nullptr);
  ASSERT_NE(rec, nullptr);

  dc(5, uint32_t(gone));                                  // deleted since
  const int32_t lct = make_lct(0, 8, 0);                  // made since
  dc(4, uint32_t(kept), 1, 0x80202020);                   // same length, new contents
  const int32_t longer = make_fct(1, {1, 2, 3, 4, 5});    // the deleted slot again, longer
  const VideoDriverState want = video;
  std::vector<std::vector<uint32_t>> arrays;
  for (const FctEntry& t : video.fct) arrays.emplace_back(t.instructions, t.instructions + (t.instructions ? t.length : 0));
  ASSERT_EQ(recapture_video_state(rec), rec);

  reset_video_tables();
  ASSERT_EQ(restore_video_state(rec), 0);
  for (int i = 0; i < kFctSlots; ++i) {
    EXPECT_EQ(video.fct[i].length, want.fct[i].length) << i;
    EXPECT_EQ(std::vector<uint32_t>(video.fct[i].instructions,
                                    video.fct[i].instructions + (video.fct[i].instructions ? video.fct[i].length : 0)),
              arrays[size_t(i)])
        << i;
  }
  EXPECT_EQ(video.lct[lct].rows, want.lct[lct].rows);
  EXPECT_NE(video.lct[lct].cells, nullptr);
  EXPECT_EQ(video.fct[longer].length, 5);
  free_video_state(rec);
}

}  // namespace
