// Disc-error recovery: play_error's answers and clean_disc's sign, voice-over and wait.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using DiscError = kit::Test;

// The two path numbers differ, so a check on world_data_path can tell a path left alone (11) from
// one replaced by the re-open (17).
constexpr uint32_t kWorldPath = 11;
constexpr uint32_t kReopened = 17;
constexpr uint32_t kVoice26 = 15172;  // the clean-disc voice's first sector

// Entry i holds only bit i, so entry 10 is 1024, the channel mask the on-disc voice-over test
// expects. Tests that reach the voice-over fill the table first.
void put_bit_masks() {
  for (uint32_t i = 0; i < 16; ++i) bit_mask_table.at(i).set(1u << i);
}
// Three distinct names, so the string handed to the open shows which value of play_retries chose
// it.
void put_retry_names() {
  kit::put_string(retry_file_name_0, "world0");
  kit::put_string(retry_file_name_1, "world01");
  kit::put_string(retry_file_name_2, "world02");
}
// Reads emulated memory byte by byte up to a zero, which must be there: nothing else ends the
// loop. A zero at the first byte gives an empty string.
std::string string_at(uint32_t address) {
  std::string s;
  for (uint32_t c; (c = read8(address)) != 0; ++address) s += char(c);
  return s;
}

// Every callee of the disc-failure path but the bindings of the voice-over's play; the play
// "ends" at once through a cdfm_play stand-in that raises the end flag.
void stand_in_failure_path(bool with_flip = true) {
  kit::stand_in_all({plane_B_over_A_start, reinit_lct_A_start, fade_up_plane_A_start, plane_A_over_B_start,
                     restore_smaps_start});
  // A caller that passes false must stand in flip_A itself, as the sign test does to look at
  // plane_a_selector during the call.
  if (with_flip) kit::stand_in(flip_A_start);
  kit::stand_in(clear_wide_buffer_start).args(1);
  kit::stand_in(display_clean_disc_sign_start).args(1);
  kit::stand_in(attenuation_start).args(1);
  kit::stand_in(cdfm_abort_start).args(1);
  kit::stand_in(os9_seek_start).args(3);
  // clean_disc loops until play_ended_flag or play_trigger_flag is set. Raising the end flag
  // inside the play call gets it out of that loop without any disc data.
  kit::stand_in(cdfm_play_start).args(2).answers([](const kit::Call&) {
    play_ended_flag.set(1);
    return 0u;
  });
}

TEST_F(DiscError, PlayErrorAnswers) {
  enum class Then { nothing, reopen, menu, quit };
  struct Case {
    const char* what;
    // error_flag, mode, retries and menu are the state before the call; the two _after fields are
    // the state expected once play_error has returned or has ended in the quit.
    uint32_t error_flag, mode, retries;
    uint8_t menu;
    Then then;
    uint32_t mode_after, retries_after;
    const char* name;  // of the re-open
  };
  // play_error raises both counters before it picks a name, so retries 2 becomes 3, wraps to 0 and
  // opens "world0", while mode 0 becomes 1. From mode 2 on nothing is re-opened: retries stays and
  // mode becomes 3. The no-error row has mode 2 and the menu requested, which shows that the error
  // flag is tested before either.
  const Case cases[] = {
      {"no error", 0, 2, 1, 1, Then::nothing, 2, 1, nullptr},
      {"first failure, name 0 after 2", 1, 0, 2, 0, Then::reopen, 1, 0, "world0"},
      {"first failure, name 1", 1, 0, 0, 0, Then::reopen, 1, 1, "world01"},
      {"second failure, name 2", 1, 1, 1, 0, Then::reopen, 2, 2, "world02"},
      {"third failure, menu", 1, 2, 1, 1, Then::menu, 3, 1, nullptr},
      {"third failure, quit", 1, 2, 1, 0, Then::quit, 3, 1, nullptr},
      {"again in the failure state", 1, 3, 2, 1, Then::menu, 3, 2, nullptr},
      {"again in the failure state, quit", 1, 3, 0, 0, Then::quit, 3, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    put_bit_masks();
    put_retry_names();
    world_data_path.set(kWorldPath);
    play_error_flag.set(c.error_flag);
    play_mode.set(c.mode);
    play_retries.set(c.retries);
    mmenu_request.set(c.menu);
    kit::stand_in(os9_close_start).args(1);
    kit::stand_in(os9_open_start).args(2).returns(kReopened);
    stand_in_failure_path();
    uint32_t menu_flag_seen = 0xFF;
    kit::stand_in(do_mmenu_code_start).answers([&menu_flag_seen](const kit::Call&) {
      menu_flag_seen = mmenu_request.get();
      return 0u;  // the menu leaves D0 undefined: a 0 must not become the answer
    });
    // The quit does not come back, so play_error never reaches its own return in those rows. That
    // is why the outcome is taken from kit::run, which tells a return from an end inside a callee.
    kit::stand_in(quit_game_start).args(1).never_returns();
    const kit::Outcome end = kit::run(play_error_start);
    EXPECT_EQ(play_mode.get(), c.mode_after);
    EXPECT_EQ(play_retries.get(), c.retries_after);
    const bool failure = c.then == Then::menu || c.then == Then::quit;
    EXPECT_EQ(kit::call_count(display_clean_disc_sign_start), failure ? 1 : 0);
    EXPECT_EQ(kit::call_count(os9_close_start), c.then == Then::reopen ? 1 : 0);
    switch (c.then) {
      case Then::nothing:
        EXPECT_TRUE(end.returned);
        EXPECT_EQ(end.d0, 0u);
        // Without an error play_error answers 0 before its first call, so even the close of the
        // old path must be absent.
        EXPECT_TRUE(kit::calls().empty());
        EXPECT_EQ(world_data_path.get(), kWorldPath);
        break;
      case Then::reopen: {
        EXPECT_TRUE(end.returned);
        EXPECT_EQ(end.d0, 1u);
        // The close must get the old number, so it has to happen before the new path is stored.
        EXPECT_EQ(kit::calls_to(os9_close_start)[0].args[0], kWorldPath);
        const auto open = kit::calls_to(os9_open_start);
        ASSERT_EQ(open.size(), 1u);
        EXPECT_EQ(string_at(open[0].args[0]), c.name);
        EXPECT_EQ(open[0].args[1], 1u);
        EXPECT_EQ(world_data_path.get(), kReopened);
        break;
      }
      case Then::menu:
        EXPECT_TRUE(end.returned);
        EXPECT_EQ(end.d0, 1u) << "after the menu the load tries again";
        EXPECT_EQ(menu_flag_seen, 0u) << "cleared before the menu runs";
        EXPECT_EQ(kit::call_count(quit_game_start), 0);
        EXPECT_EQ(world_data_path.get(), kWorldPath);
        break;
      case Then::quit:
        EXPECT_TRUE(end.ended);
        EXPECT_EQ(end.ended_in, quit_game_start);
        ASSERT_EQ(end.end_args.size(), 1u);
        EXPECT_EQ(end.end_args[0], 0u);
        EXPECT_EQ(kit::call_count(do_mmenu_code_start), 0);
        EXPECT_EQ(world_data_path.get(), kWorldPath);
        break;
    }
  }
}

// A failed re-open leaves -1 in the path; the next attempt's play cannot start, and the
// voice-over of the disc-failure path still ends its wait.
TEST_F(DiscError, FailedReopenStillReachesTheDiscFailureState) {
  put_bit_masks();
  put_retry_names();
  // The disc holds only "other", so opening any retry name fails. The open and the play are not
  // stood in here and meet that failure themselves.
  kit::disc_file("other", 1, kit::sectors(10));
  kit::open_game_paths("other", "other", "other");
  kit::stand_in_all({plane_B_over_A_start, reinit_lct_A_start, flip_A_start, fade_up_plane_A_start,
                     plane_A_over_B_start, restore_smaps_start, do_mmenu_code_start});
  kit::stand_in(clear_wide_buffer_start).args(1);
  kit::stand_in(display_clean_disc_sign_start).args(1);
  kit::stand_in(attenuation_start).args(1);
  play_error_flag.set(1);
  // With mode 1 one re-open is left: the first call raises mode to 2, and the second call then
  // finds it at the limit and takes the disc-failure path.
  play_mode.set(1);
  EXPECT_EQ(kit::call(play_error_start), 1u);
  EXPECT_EQ(world_data_path.get(), 0xFFFFFFFFu) << "\"world01\" is not on the disc";
  play_error_flag.set(1);
  mmenu_request.set(1);
  EXPECT_EQ(kit::call(play_error_start), 1u);
  EXPECT_EQ(play_mode.get(), 3u);
  EXPECT_EQ(kit::call_count(do_mmenu_code_start), 1);
}

TEST_F(DiscError, CleanDiscShowsTheSignWithPlaneAInFront) {
  put_bit_masks();
  world_data_path.set(kWorldPath);
  stand_in_failure_path(false);
  // The field wait is spied on to be counted; clean_disc calls it only to hold the sign after a
  // failed voice-over.
  kit::spy(wait_for_line_event_start);
  uint32_t selector_at_first_flip = 0xFF;
  kit::stand_in(flip_A_start).answers([&selector_at_first_flip](const kit::Call& c) {
    // clean_disc flips twice, and only the first flip directly follows its write of 1 to
    // plane_a_selector.
    if (c.number == 1) selector_at_first_flip = plane_a_selector.get();
    return 0u;
  });
  kit::call(clean_disc_start);
  std::vector<uint32_t> order;
  // The aborts and the restore_smaps calls are left out so that the list shows just the order of
  // picture, sound and play; the aborts are counted in the next test.
  for (const kit::Call& c : kit::calls())
    if (c.entry != cdfm_abort_start && c.entry != restore_smaps_start) order.push_back(c.entry);
  EXPECT_EQ(order, (std::vector<uint32_t>{plane_B_over_A_start, reinit_lct_A_start, flip_A_start,
                                          clear_wide_buffer_start, display_clean_disc_sign_start,
                                          flip_A_start, fade_up_plane_A_start, plane_A_over_B_start,
                                          attenuation_start, os9_seek_start, cdfm_play_start,
                                          attenuation_start}));
  EXPECT_EQ(selector_at_first_flip, 1u);
  EXPECT_EQ(kit::call_count(wait_for_line_event_start), 0) << "a voice that plays is not held";
  EXPECT_EQ(kit::calls_to(clear_wide_buffer_start)[0].args[0], plane_a_buffer1.get());
  // The clear takes an address but the sign takes an offset into plane A's memory. Both must mean
  // the same buffer, so the next check ties 99872 to plane_a_buffer1.
  EXPECT_EQ(kit::calls_to(display_clean_disc_sign_start)[0].args[0], 99872u);
  EXPECT_EQ(plane_a_buffer1.get() - plane_a_memory.get(), 99872u);
  // The seek is in bytes, 2048 to a sector: 15172 * 2048 = 31072256.
  EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], kVoice26 * 2048);
  const auto att = kit::calls_to(attenuation_start);
  EXPECT_EQ(att.back().args[0], 255u);
}

// The voice-over plays from the scripted disc; its end-of-record sector ends the wait. The
// three paths are aborted (by clean_disc and again by the voice-over) before the play starts.
TEST_F(DiscError, CleanDiscWaitsForTheVoiceOverOnTheDisc) {
  kit::replay([] {
    put_bit_masks();
    // 16000 sectors leave room for the voice's three, 15172 to 15174.
    auto& world = kit::disc_file("world", 1, kit::sectors(16000));
    world.sector(kVoice26).audio(10).fill(0);
    world.sector(kVoice26 + 1).audio(11).fill(0);  // another voice's channel: not selected
    world.sector(kVoice26 + 2).audio(10).end_of_record().fill(0);
    kit::disc_file("anim", 2, kit::sectors(10));
    kit::disc_file("music", 3, kit::sectors(10));
    kit::open_game_paths("world", "anim", "music");
    kit::spy_plays();
    kit::stand_in_all({plane_B_over_A_start, reinit_lct_A_start, flip_A_start, fade_up_plane_A_start,
                       plane_A_over_B_start, restore_smaps_start});
    kit::stand_in(clear_wide_buffer_start).args(1);
    kit::stand_in(display_clean_disc_sign_start).args(1);
    kit::stand_in(attenuation_start).args(1);
    kit::call(clean_disc_start);
    const auto plays = kit::plays();
    ASSERT_EQ(plays.size(), 1u);
    EXPECT_EQ(plays[0].path, world_data_path.get());
    EXPECT_EQ(plays[0].pcb.get(pcb::channel_mask), 1u << 10);
    EXPECT_EQ(play_ended_flag.get(), 1u);
    // With the error flag clear, clean_disc skips the 250-field hold and goes straight to the
    // silence.
    EXPECT_EQ(play_error_flag.get(), 0u);
    const auto& log = kit::calls();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().entry, attenuation_start);
    EXPECT_EQ(log.back().args[0], 255u);
    // The third sector is delivered two sector periods after the first at the earliest.
    EXPECT_GE(log.back().time - plays[0].time, 2 * kSectorPeriod);
    int aborts_before_play = 0;
    for (const kit::Call& c : log) {
      if (c.entry == cdfm_play_start) break;
      if (c.entry == cdfm_abort_start) ++aborts_before_play;
    }
    // Two rounds of three paths make 6. The equal total over the whole log shows that nothing is
    // aborted once the play has started.
    EXPECT_EQ(aborts_before_play, 6);
    EXPECT_EQ(kit::call_count(cdfm_abort_start), 6);
  });
}

// With no voice to wait for, the sign stays up for 250 fields before the sound is silenced,
// so that it is seen before the menu or the quit.
TEST_F(DiscError, CleanDiscHoldsTheSignWhenThePlayCannotStart) {
  kit::replay([] {
    put_bit_masks();
    kit::spy(wait_for_line_event_start);
    kit::stand_in_all({plane_B_over_A_start, reinit_lct_A_start, flip_A_start, fade_up_plane_A_start,
                       plane_A_over_B_start, restore_smaps_start});
    kit::stand_in(clear_wide_buffer_start).args(1);
    kit::stand_in(display_clean_disc_sign_start).args(1);
    kit::stand_in(attenuation_start).args(1);
    // With -1 in all three paths no play can start, so the voice-over reports an error and ends at
    // once, which leads clean_disc into its hold.
    world_data_path.set(0xFFFFFFFFu);
    music_path.set(0xFFFFFFFFu);
    animation_path.set(0xFFFFFFFFu);
    const int64_t start = kit::fields();
    kit::call(clean_disc_start);
    EXPECT_EQ(play_error_flag.get(), 1u);
    EXPECT_EQ(play_ended_flag.get(), 1u);
    EXPECT_EQ(kit::calls().back().args[0], 255u);
    // The count on the stack starts at 250 and drops by one after each wait until it is 0, giving
    // exactly 250 waits. The elapsed fields are only a lower bound, as other steps may take time
    // too.
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), 250);
    EXPECT_GE(kit::fields() - start, 250);
  });
}

}  // namespace
