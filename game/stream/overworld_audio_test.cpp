// The overworld music, its fade-out and the voice-overs.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {

using OverworldAudio = kit::Test;

// Three different numbers, so that the argument checks below tell a seek or play on the wrong file
// from one on the right file.
constexpr uint32_t kWorldPath = 11, kAnimPath = 12, kMusicPath = 13;

// The module's mask table: entry i selects channel i.
void put_bit_masks() {
  // Sixteen entries cover every remainder start_voice_over can index with for n from 0 up. The
  // last one, 1 << 15 = 0x8000, still fits the 16-bit read.
  for (uint32_t i = 0; i < 16; ++i) bit_mask_table.at(i).set(1u << i);
}
void fake_paths() {
  world_data_path.set(kWorldPath);
  animation_path.set(kAnimPath);
  music_path.set(kMusicPath);
}

// What a cdfm_play stand-in saw of the flags and the control block.
struct PlaySeen {
  // Taken during the call, because start_voice_over may change the flags again once the play has
  // answered.
  uint32_t ended = 0, trigger = 0, error = 0;
  std::vector<uint8_t> pcb;
};
void stand_in_play(PlaySeen& seen, uint32_t answer) {
  // `seen` is held by reference and must outlive the routine call. `answer` becomes the routine's
  // D0, so 0 keeps start_voice_over off its failed-start branch.
  kit::stand_in(cdfm_play_start).args(2).answers([&seen, answer](const kit::Call&) {
    seen.ended = play_ended_flag.get();
    seen.trigger = play_trigger_flag.get();
    seen.error = play_error_flag.get();
    seen.pcb.resize(pcb::size);
    mem_copy_out(seen.pcb.data(), rt_pcb.get(), pcb::size);
    return answer;
  });
}
// The copy is raw big-endian memory, so the high byte comes first: 0x01, 0xF5 gives 501. `at` is a
// byte offset into the control block.
uint32_t pcb_word(const PlaySeen& s, uint32_t at) { return uint32_t(s.pcb[at]) << 8 | s.pcb[at + 1]; }
uint32_t pcb_long(const PlaySeen& s, uint32_t at) { return pcb_word(s, at) << 16 | pcb_word(s, at + 2); }

std::vector<uint32_t> log_entries() {
  std::vector<uint32_t> order;
  for (const kit::Call& c : kit::calls()) order.push_back(c.entry);
  return order;
}

TEST_F(OverworldAudio, MusicStartsFromSector90000OnChannelZero) {
  put_bit_masks();
  fake_paths();
  // The flags start at 1, so a 0 seen by the play proves that the routine cleared them first.
  play_ended_flag.set(1);
  play_error_flag.set(1);
  play_trigger_flag.set(1);
  kit::stand_in(cdfm_abort_start).args(1);
  kit::stand_in(os9_seek_start).args(3);
  PlaySeen seen;
  stand_in_play(seen, 0);
  kit::call(play_overworld_music_start);
  // The three aborts come from abort_rtrs and must precede the seek, so that no earlier play is
  // still running when the path moves.
  EXPECT_EQ(log_entries(), (std::vector<uint32_t>{cdfm_abort_start, cdfm_abort_start, cdfm_abort_start,
                                                  os9_seek_start, cdfm_play_start}));
  const auto seek = kit::calls_to(os9_seek_start)[0];
  EXPECT_EQ(seek.args, (std::vector<uint32_t>{kMusicPath, 184320000, 0}));
  EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].args, (std::vector<uint32_t>{kMusicPath, rt_pcb.get()}));
  EXPECT_EQ(seen.ended, 0u);
  EXPECT_EQ(seen.error, 0u);
  EXPECT_EQ(seen.trigger, 1u) << "the music leaves the trigger flag alone";
  // The fields follow push_audio_pcb's argument order: status 0, signal 501, one record, then the
  // mask twice, as a long at 8 and a word at 12. Entry 0 of the mask table gives 1. The last three
  // longs are the list pointers, all 0.
  EXPECT_EQ(pcb_word(seen, 0), 0u);
  EXPECT_EQ(pcb_word(seen, 2), 501u);
  EXPECT_EQ(pcb_long(seen, 4), 1u);
  EXPECT_EQ(pcb_long(seen, 8), 1u);
  EXPECT_EQ(pcb_word(seen, 12), 1u);
  EXPECT_EQ(pcb_long(seen, 14), 0u);
  EXPECT_EQ(pcb_long(seen, 18), 0u);
  EXPECT_EQ(pcb_long(seen, 22), 0u);
}

TEST_F(OverworldAudio, MusicDoesNothingInTheDiscFailureState) {
  put_bit_masks();
  fake_paths();
  play_mode.set(3);
  // Values the routine never writes itself, so that clearing or setting either flag would show.
  play_ended_flag.set(5);
  play_error_flag.set(6);
  const uint32_t status = Record{rt_pcb.get()}.get(pcb::status);
  kit::stand_in_all({cdfm_abort_start, os9_seek_start, cdfm_play_start});
  kit::call(play_overworld_music_start);
  EXPECT_TRUE(kit::calls().empty());
  EXPECT_EQ(play_ended_flag.get(), 5u);
  EXPECT_EQ(play_error_flag.get(), 6u);
  // The early return comes before set_pcb, so this 501 was in the block before the call.
  EXPECT_EQ(Record{rt_pcb.get()}.get(pcb::signal), 501u);
  EXPECT_EQ(Record{rt_pcb.get()}.get(pcb::status), status);
}

// One sattenuation step per line event, from the level last set, below 255 signed; then the
// mute and the abort of the music path.
TEST_F(OverworldAudio, FadeOutStepsByEightOnePerLineEvent) {
  struct Case {
    uint32_t level;
    int steps;
  };
  // From 250 one step is sent, as 258 ends the loop. From 0 the steps run 0, 8 ... 248, and from 3
  // they run 3, 11 ... 251: 32 each. At 255 the loop body never runs.
  for (const Case c : {Case{255, 0}, Case{250, 1}, Case{0, 32}, Case{3, 32}}) {
    SCOPED_TRACE(c.level);
    kit::replay([c] {
      fake_paths();
      attenuation_level.set(c.level);
      kit::stand_in(wait_for_line_event_start).waits_for(line_event_flag);
      kit::stand_in(sattenuation_start).args(1);
      kit::stand_in(cdfm_abort_start).args(1);
      kit::call(stop_overworld_music_start);
      const auto& log = kit::calls();
      // Two calls a step, plus the final mute and the abort: 32 steps make 66 entries.
      ASSERT_EQ(log.size(), size_t(2 * c.steps + 2));
      for (int i = 0; i < c.steps; ++i) {
        EXPECT_EQ(log[2 * i].entry, wait_for_line_event_start);
        EXPECT_EQ(log[2 * i + 1].entry, sattenuation_start);
        // The level is sent before 8 is added, so the first step repeats the current level.
        EXPECT_EQ(log[2 * i + 1].args[0], c.level + 8 * uint32_t(i));
      }
      EXPECT_EQ(log[2 * c.steps].entry, sattenuation_start);
      EXPECT_EQ(log[2 * c.steps].args[0], 255u);
      EXPECT_EQ(log[2 * c.steps + 1].entry, cdfm_abort_start);
      EXPECT_EQ(log[2 * c.steps + 1].args[0], kMusicPath);
      EXPECT_GE(kit::fields(), c.steps);
    });
  }
}

TEST_F(OverworldAudio, VoiceOverSectorAndChannel) {
  struct Case {
    uint32_t n;
    uint32_t offset;
    uint32_t channel;
  };
  // 15 and 16 lie on either side of the change of base: 14669 + 15 = 14684, but 15146 + 16 =
  // 15162. The channel is n mod 16, so 16 wraps to channel 0 and 26 gives 10, at sector 15172.
  for (const Case c : {Case{15, 14684u * 2048, 15}, Case{16, 15162u * 2048, 0}, Case{26, 31072256, 10},
                       Case{0, 30042112, 0}}) {
    SCOPED_TRACE(c.n);
    // The whole call log is compared below, so each case has to start with an empty one.
    kit::reset();
    put_bit_masks();
    fake_paths();
    play_ended_flag.set(1);
    play_trigger_flag.set(1);
    play_error_flag.set(1);
    kit::stand_in(cdfm_abort_start).args(1);
    kit::stand_in(restore_smaps_start);
    kit::stand_in(attenuation_start).args(1);
    kit::stand_in(os9_seek_start).args(3);
    PlaySeen seen;
    stand_in_play(seen, 0);
    // Nothing after cdfm_play touches D0 on this path, so the play's answer is also the routine's
    // result.
    EXPECT_EQ(kit::call(start_voice_over_start, {c.n}), 0u);
    EXPECT_EQ(log_entries(), (std::vector<uint32_t>{cdfm_abort_start, cdfm_abort_start, cdfm_abort_start,
                                                    restore_smaps_start, attenuation_start, os9_seek_start,
                                                    cdfm_play_start}));
    EXPECT_EQ(kit::calls_to(attenuation_start)[0].args[0], 0u);
    EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args, (std::vector<uint32_t>{kWorldPath, c.offset, 0}));
    EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].args, (std::vector<uint32_t>{kWorldPath, rt_pcb.get()}));
    EXPECT_EQ(pcb_long(seen, 8), 1u << c.channel);
    EXPECT_EQ(pcb_word(seen, 12), 1u << c.channel);
    EXPECT_EQ(pcb_long(seen, 4), 1u);
    EXPECT_EQ(pcb_word(seen, 2), 501u);
    EXPECT_EQ(seen.ended + seen.trigger + seen.error, 0u) << "all three flags clear before the play";
    EXPECT_EQ(play_error_flag.get(), 0u);
  }
}

// A play that cannot start raises no signal; the flags say so instead.
TEST_F(OverworldAudio, VoiceOverThatCannotStartReportsAFailedPlay) {
  put_bit_masks();
  // No play is stood in here, so the real calls run, and abort_rtrs meets the same -1 on all three
  // paths.
  world_data_path.set(0xFFFFFFFFu);
  music_path.set(0xFFFFFFFFu);
  animation_path.set(0xFFFFFFFFu);
  kit::stand_in(restore_smaps_start);
  kit::stand_in(attenuation_start).args(1);
  EXPECT_EQ(kit::call(start_voice_over_start, {3}), 0xFFFFFFFFu) << "the real binding fails on path -1";
  EXPECT_EQ(play_error_flag.get(), 1u);
  EXPECT_EQ(play_ended_flag.get(), 1u);
  // start_voice_over cleared the trigger before the play, and the failed start raises only the
  // error and ended flags.
  EXPECT_EQ(play_trigger_flag.get(), 0u);
}

}  // namespace
