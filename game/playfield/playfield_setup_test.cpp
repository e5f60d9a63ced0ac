/*
 * Runs very short plays of drop_sprite and checks what its set-up did before the frames began:
 * which callees ran, in what order and with which arguments, and what was left in the globals. A
 * test stands in the callees, prepares the world, then plants its own values and replaces single
 * answers; these must come last, or the defaults would overwrite them. Most plays end at an exit
 * block in their first frame, while the one with a failing alarm runs no frame at all. The call
 * log adds up until kit::reset, so loops over cases reset it each time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/playfield/playfield_loop_fixture.h"
#include "game/testkit/kit.h"

namespace {
using PlayfieldSetUpTest = kit::Test;
using play_fixture::call_names;

// The first entry in exit_for_block's list, so a play that ends here returns 1.
constexpr uint32_t kExitBlock = 79;  // exit 1: ends the first frame at once

// A play that leaves through an exit at its first frame, so that only the set-up differs.
void leave_at_first_frame() {
  // motion_records holds addresses, so the block is written into the record that slot 0 points to.
  // It has to be in place before play is called.
  Record{motion_records.at(0).get()}.set(motion_record::block_12, kExitBlock);
}

// Gives the zero-based place of the nth match, or -1 if there are fewer. The && lets nth fall only
// on a match: in a, b, a the second a is found at 2.
int position(const std::vector<std::string>& names, const std::string& name, int nth = 1) {
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == name && --nth == 0) return int(i);
  return -1;
}

// dark_room starts at 7, a value the set-up does not write, so a 7 at the end shows it was left
// alone. A new play at place 45 takes it to 0 for the boss scene and to 1 afterwards.
TEST_F(PlayfieldSetUpTest, ResumedAndNewPlaysAtTheDarkPlace) {
  struct Case {
    const char* what;
    uint32_t resumed;
    uint32_t place;
    bool boss_anim;     // start_boss_first_anim runs
    int line_waits;     // wait_for_line_event calls of the set-up
    uint32_t dark_after;
  };
  // The second row passes 0x100, whose low byte is 0, so it must behave just like the new play in
  // the third row.
  const Case cases[] = {
      {"resumed at 45: no boss, no dark-room change, one more line event", 1, 45, false, 2, 7},
      {"only the low byte of resumed is read", 0x100, 45, true, 1, 1},
      {"new play at 45: dark afterwards", 0, 45, true, 1, 1},
      {"new play elsewhere: the dark room left alone", 0, 12, true, 1, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    play_fixture::stand_in_callees();
    play_fixture::prepare();
    leave_at_first_frame();
    place_number.set(c.place);
    dark_room.set(7);
    current_anim.set(5);  // pending, but only a new play looks at it
    // The copy holds dark_room as it was at the moment of the call. After the play only the final
    // 1 is left, so the 0 in between could not be seen in the global.
    kit::stand_in(start_boss_first_anim_start).args(1).copies([](const kit::Call&) {
      return std::vector<kit::Area>{{dark_room.address(), 1}};
    });
    EXPECT_EQ(play_fixture::play(c.resumed), 1u);
    const auto boss = kit::calls_to(start_boss_first_anim_start);
    // An ASSERT, because boss[0] below must not be read from an empty list.
    ASSERT_EQ(boss.size(), c.boss_anim ? 1u : 0u);
    if (c.boss_anim) {
      EXPECT_EQ(boss[0].args[0], c.place);
      EXPECT_EQ(boss[0].copies[0].byte(0), c.place == 45 ? 0u : 7u) << "dark_room while the boss scene is set up";
    }
    EXPECT_EQ(kit::call_count(play_animation_start), c.boss_anim ? 1 : 0);
    // -1 stands for no scene pending: a new play uses up the 5 and clears it, a resumed one leaves
    // it.
    EXPECT_EQ(current_anim.get(), c.boss_anim ? -1 : 5);
    EXPECT_EQ(kit::call_count(wait_for_line_event_start), c.line_waits);
    EXPECT_EQ(dark_room.get(), c.dark_after);
  }
}

TEST_F(PlayfieldSetUpTest, APendingSceneComesBeforeTheFirstPictureAndReplacesItsRedraw) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  leave_at_first_frame();
  kit::stand_in(start_boss_first_anim_start).args(1).answers([](const kit::Call&) {
    current_anim.set(8);
    return 0u;
  });
  attack_power.at(0).set(1);
  action_request.set(2);
  EXPECT_EQ(play_fixture::play(), 1u);
  const auto names = call_names();
  ASSERT_EQ(kit::call_count(back_on_playfield_start), 1) << "the later redraw is skipped";
  // The second page lies one page of 99,840 bytes after the first: 32 + 99,840 = 99,872.
  EXPECT_EQ(kit::calls_to(back_on_playfield_start)[0].args[0], play_fixture::kSecondPage) << "the back page, pushed";
  EXPECT_EQ(kit::calls_to(play_animation_start)[0].args[0], 8u);
  // Each comparison shares a name with the next, so together they fix one order: picture, scene,
  // tools, music, hero.
  EXPECT_LT(position(names, "back_on_playfield"), position(names, "play_animation"));
  EXPECT_LT(position(names, "play_animation"), position(names, "draw_tools"));
  EXPECT_LT(position(names, "draw_tools"), position(names, "start_music"));
  EXPECT_LT(position(names, "start_music"), position(names, "draw_slot_image"));
  EXPECT_EQ(current_anim.get(), -1);
  EXPECT_EQ(attack_power.at(0).get(), 0u);
}

// With no scene pending, the hearts are drawn on the second page and then on the first, and only
// then does the picture come up. Asking for the second draw_life_hearts call makes sure both pages
// are done.
TEST_F(PlayfieldSetUpTest, WithoutASceneThePictureComesUpAfterTheHearts) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  leave_at_first_frame();
  current_anim.set(0xFFFFFFFF);
  play_fixture::play();
  const auto names = call_names();
  ASSERT_EQ(kit::call_count(back_on_playfield_start), 1);
  EXPECT_EQ(kit::call_count(play_animation_start), 0);
  EXPECT_LT(position(names, "draw_life_hearts", 2), position(names, "back_on_playfield"));
  EXPECT_LT(position(names, "back_on_playfield"), position(names, "wait_for_line_event"));
  const auto hearts = kit::calls_to(draw_life_hearts_start);
  EXPECT_EQ(hearts[0].args[0], play_fixture::kSecondPage);
  EXPECT_EQ(hearts[1].args[0], play_fixture::kFirstPage);
  EXPECT_EQ(kit::calls_to(draw_tools_start)[0].args[0], play_fixture::kFirstPage);
}

TEST_F(PlayfieldSetUpTest, TheSetUpStartsTheHeroEnemiesAndPlaneA) {
  for (uint32_t with_enemies : {0u, 1u}) {
    SCOPED_TRACE(with_enemies);
    kit::reset();
    play_fixture::stand_in_callees();
    play_fixture::prepare();
    leave_at_first_frame();
    place_number.set(6);
    // The colour table arguments expected below belong to a play that starts with the selector at
    // 1.
    plane_a_selector.set(1);
    slot_frame_counter.at(0).set(9);
    play_fixture::play(0, with_enemies);
    EXPECT_EQ(kit::calls_to(gc_hide_start)[0].args[0], kit::kVideoPath);
    EXPECT_EQ(kit::calls_to(init_tovi_start)[0].args, (std::vector<uint32_t>{play_fixture::kStartX, play_fixture::kStartY}));
    // The action comes from init_tovi's answer, and the counter planted as 9 must be back at 0.
    EXPECT_EQ(slot_action_index.at(0).get(), play_fixture::kHeroAction);
    EXPECT_EQ(slot_frame_counter.at(0).get(), 0u);
    // The flag serves as the expected count: 0 means no call, 1 means one.
    EXPECT_EQ(kit::call_count(init_enemies_start), int(with_enemies));
    EXPECT_EQ(kit::calls_to(dc_lct_to_lct_start)[0].args,
              (std::vector<uint32_t>{kit::kVideoPath, kit::kLctA4, 2, kit::kLctA0, 0}));
    EXPECT_EQ(kit::calls_to(init_environment_projectiles_start)[0].args[0], 6u);
    EXPECT_EQ(kit::calls_to(create_playfield_tools_start)[0].args[0], 6u);
    EXPECT_EQ(kit::calls_to(start_music_start)[0].args[0], play_fixture::kMusic);
    EXPECT_EQ(kit::call_count(read_bg_cycle_colors_start), 1);
    EXPECT_EQ(kit::call_count(read_sprite_cycle_colors2_start), 1);
    EXPECT_EQ(kit::call_count(init_combat_start), 1);
  }
}

// Every value expected to be cleared is planted as nonzero first, since a zero that was there all
// along would prove nothing.
TEST_F(PlayfieldSetUpTest, TheSetUpLeavesTheFrameStateClear) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  leave_at_first_frame();
  // The pointer answers an odd, negative x: the halving is arithmetic.
  kit::stand_in(pt_status_start).args(4).answers([](const kit::Call& c) {
    // args[0] is the video path and args[1] to args[3] are the addresses of buttons, x and y. An
    // arithmetic shift takes -3 to -2, where a logical one would give a large positive number, and
    // 201 becomes 100. The buttons are nonzero here but must read 0 after the set-up.
    write32(c.args[1], 0x8001);
    write32(c.args[2], uint32_t(-3));
    write32(c.args[3], 201);
    return 0u;
  });
  protection_flag.set(1);
  rest_count.set(40);
  stick_record.at(0).set(stick_record_fields::release_count, 5);
  hero_sprite_record.at(0).set(sprite_record::jumping_up, 1);
  // Six different delays, 10 to 15, so a counter loaded from the wrong entry would show.
  for (uint32_t i = 0; i < 6; ++i) bg_cycle_delay.at(i).set(10 + i);
  hero_position_record.at(0).set(position_record::screen_x, 111);
  hero_position_record.at(0).set(position_record::screen_y, 66);
  // A braced list in a range-for needs one pointer type for all its elements, so globals of
  // another type go in a list of their own.
  for (auto g : {&button_hold_count, &action_request, &glove_countdown, &anim_delay, &frame_counter})
    g->set(3);
  for (auto g : {&hero_killed, &playfield_stop_flag, &bomb_active, &bread_timer}) g->set(1);
  play_fixture::play();
  EXPECT_EQ(protection_flag.get(), 0u);
  EXPECT_EQ(rest_count.get(), 0u);
  EXPECT_EQ(stick_record.at(0).get(stick_record_fields::release_count), 0);
  EXPECT_EQ(hero_sprite_record.at(0).get(sprite_record::jumping_up), 0u);
  EXPECT_EQ(bg_cycling_on.get(), 1u);
  EXPECT_EQ(sprite_cycling_on.get(), 1u);
  for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(bg_cycle_counter.at(i).get(), 10 + i);
  EXPECT_EQ(hero_prev_screen_x.get(), 111u);
  EXPECT_EQ(hero_prev_screen_y.get(), 66u);
  EXPECT_EQ(int32_t(input_x.get()), -2);
  EXPECT_EQ(input_y.get(), 100u);
  EXPECT_EQ(input_prev_x.get(), input_x.get());
  EXPECT_EQ(input_prev_y.get(), 100u);
  EXPECT_EQ(input_buttons.get(), 0u);
  for (auto g : {&button_hold_count, &action_request, &glove_countdown, &anim_delay, &frame_counter})
    EXPECT_EQ(g->get(), 0u);
  for (auto g : {&hero_killed, &playfield_stop_flag, &bomb_active, &bread_timer}) EXPECT_EQ(g->get(), 0u);
}

// The id in frame_alarm_id outlives a play. The first play finds 0xFFFFFFFF and has nothing to
// delete; the second must delete the id it finds before it makes a new alarm.
TEST_F(PlayfieldSetUpTest, EachPlayReplacesTheFrameAlarm) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  leave_at_first_frame();
  ASSERT_EQ(frame_alarm_id.get(), 0xFFFFFFFFu) << "module data";
  play_fixture::play();
  EXPECT_EQ(kit::call_count(os9_alarm_delete_start), 0);
  const auto first = kit::calls_to(os9_alarm_cycle_start);
  ASSERT_EQ(first.size(), 1u);
  EXPECT_EQ(first[0].args, (std::vector<uint32_t>{505, 0x80000010}));
  const uint32_t id = frame_alarm_id.get();
  EXPECT_EQ(id, first[0].d0);
  EXPECT_NE(id, 0xFFFFFFFFu);

  // No kit::reset here, as it is the id left by the first play that matters. The log runs on too,
  // so the counts below cover both plays: one delete and two cycle calls.
  leave_at_first_frame();
  slot_active.at(0).set(1);
  play_fixture::play();
  const auto deleted = kit::calls_to(os9_alarm_delete_start);
  ASSERT_EQ(deleted.size(), 1u);
  EXPECT_EQ(deleted[0].args[0], id);
  EXPECT_EQ(deleted[0].d0, 0u) << "the old alarm was there to delete";
  // Kept in a local so that del and calls.end() belong to the same list. The ASSERT on deleted has
  // already shown that find_if will find a match, so del + 1 is valid.
  const auto calls = kit::calls();
  const auto del = std::find_if(calls.begin(), calls.end(), [](const kit::Call& c) { return c.entry == os9_alarm_delete_start; });
  ASSERT_NE(del + 1, calls.end());
  EXPECT_EQ((del + 1)->entry, os9_alarm_cycle_start) << "deleted before the new one is made";
  EXPECT_EQ(frame_alarm_id.get(), kit::calls_to(os9_alarm_cycle_start)[1].d0);
}

// Without an alarm no frame signal would arrive, so the play has to give up before its first
// frame: it returns -1, fades out and reports the error once.
TEST_F(PlayfieldSetUpTest, AFailingAlarmStopsThePlayInsteadOfWaitingForEver) {
  play_fixture::stand_in_callees(false);
  play_fixture::prepare();
  kit::stand_in(os9_alarm_cycle_start).args(2).answers([](const kit::Call&) {
    // The number is planted so that it can be looked for in the log text at the end.
    lib_errno.set(203);
    return 0xFFFFFFFFu;
  });
  EXPECT_EQ(play_fixture::play(), 0xFFFFFFFFu);
  EXPECT_EQ(frame_alarm_id.get(), 0xFFFFFFFFu) << "so the next play tries again";
  EXPECT_EQ(kit::call_count(fade_out_plane_AB_start), 1);
  EXPECT_EQ(kit::call_count(get_sprite_block_start), 0) << "no frame ran";
  EXPECT_EQ(call_names().back(), "fade_out_plane_AB");
  const std::string log = kit::log_text();
  size_t lines = 0;
  // Each search starts one character past the last match, so the loop counts every mention and
  // ends at npos. Exactly one is expected.
  for (size_t at = log.find("frame alarm"); at != std::string::npos; at = log.find("frame alarm", at + 1)) ++lines;
  EXPECT_EQ(lines, 1u) << log;
  EXPECT_NE(log.find("203"), std::string::npos) << log;

}

}  // namespace
