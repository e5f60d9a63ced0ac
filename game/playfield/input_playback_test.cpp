// Recorded input through check_stick: the help script with its counts, waits, actions and
// end, the market demo's stream, and a real press that ends either.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using PlaybackTest = kit::Test;

// No playback step can produce this value, as a direction is at most 31 and the buttons at most 7.
// Finding it afterwards means that the output was not written.
constexpr uint32_t kUntouched = 0xDDDD;

// One step of the stick as check_stick leaves it: the direction and the buttons.
using Step = std::pair<uint32_t, uint32_t>;
// Both outputs are marked afresh before each call, so a step that writes zeros can be told from
// one that writes nothing. The call goes through check_stick, so the choice between help and demo
// is tested too.
Step stick_step() {
  stick_record.at(0).set(stick_record_fields::direction, kUntouched);
  input_buttons.set(kUntouched);
  kit::call(check_stick_start, {stick_record.address()});
  return {uint32_t(stick_record.at(0).get(stick_record_fields::direction)), input_buttons.get()};
}

// The help demonstration playing `script` from its start, the pointer still and released.
void start_help(const std::vector<uint8_t>& script) {
  kit::put_bytes(help_input_stream.address(), script);
  help_script.set(help_input_stream.address());
  help_active.set(1);
  // Buttons 0 from field 0 on: any press would end the playback before a script byte is read.
  kit::pointer_script({{0, {384, 240, 0}}});
  kit::stand_in_all({set_help_off_start});
  kit::stand_in(start_music_start).args(1);
  kit::stand_in(attenuation_start).args(1);
}

TEST_F(PlaybackTest, AHelpScriptRepeatsItsInputActsAndEnds) {
  kit::replay([] {
    // A count of 3 with the byte it repeats, then action 0, then the end byte. 0x22 splits into
    // direction 0x22 & 0x1F = 2 and buttons 0x22 >> 5 = 1.
    start_help({3, 0x22, 0x80, 255});
    // With the voice-over already over, action 0 asks for the next one at once and does not start
    // a wait.
    play_ended_flag.set(1);
    current_music.set(7);
    input_x.set(150);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stick_step(), Step(2, 1)) << "call " << i + 1;
    EXPECT_EQ(stick_step(), Step(0, 0)) << "action 0";
    EXPECT_EQ(help_voice_due.get(), 1u) << "the voice-over had ended: ask for the next";
    ASSERT_EQ(kit::call_count(attenuation_start), 1);
    EXPECT_EQ(kit::calls_to(attenuation_start)[0].args[0], 0u);
    EXPECT_EQ(kit::call_count(set_help_off_start), 0);
    EXPECT_EQ(stick_step(), Step(0, 0)) << "the end";
    // The request lasts for one call: the next call that is not waiting clears it before it reads
    // the script.
    EXPECT_EQ(help_voice_due.get(), 0u);
    EXPECT_EQ(pf_help_repeat_count.get(), 0);
    EXPECT_EQ(kit::call_count(set_help_off_start), 1);
    ASSERT_EQ(kit::call_count(start_music_start), 1);
    EXPECT_EQ(kit::calls_to(start_music_start)[0].args[0], 7u);
    // All four bytes are consumed, the end byte included.
    EXPECT_EQ(help_script.get(), help_input_stream.address() + 4);
    EXPECT_EQ(input_x.get(), 150u) << "the pointer's position is not taken";
    EXPECT_EQ(kit::call_count(pt_set_position_start), 0);
  });
}

// Reading a count also delivers its first step, and later calls decrement before they test. Counts
// 0 and 1 become -1 and 0, so both move on to the next byte, while 2 becomes 1 and gives a second
// step.
TEST_F(PlaybackTest, ACountOfZeroOrOneGivesItsInputForOneCall) {
  start_help({0, 0x44, 1, 0x26, 2, 0x61});
  const Step want[] = {{4, 2}, {6, 1}, {1, 3}, {1, 3}};
  for (const Step& w : want) EXPECT_EQ(stick_step(), w);
  EXPECT_EQ(help_input_byte.get(), 0x61u);
  EXPECT_EQ(help_script.get(), help_input_stream.address() + 6);
}

TEST_F(PlaybackTest, AWaitLeavesTheOutputsUntilTheVoiceOverEnds) {
  for (uint32_t hold : {0u, 1u}) {
    SCOPED_TRACE(hold);
    kit::reset();
    start_help({1, 0x22});
    help_voice_wait.set(1);
    help_voice_hold.set(hold);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(stick_step(), Step(kUntouched, kUntouched));
    EXPECT_EQ(kit::call_count(attenuation_start), 0);
    play_ended_flag.set(1);
    // The call that sees the voice-over end only clears the wait and calls attenuation; the script
    // resumes one call later.
    EXPECT_EQ(stick_step(), Step(kUntouched, kUntouched));
    EXPECT_EQ(help_voice_wait.get(), 0u);
    // Under a hold the next voice-over is not requested here. Action byte 0x82 is what releases
    // the hold and makes the request.
    EXPECT_EQ(help_voice_due.get(), hold ? 0u : 1u);
    ASSERT_EQ(kit::call_count(attenuation_start), 1);
    EXPECT_EQ(kit::calls_to(attenuation_start)[0].args[0], 0u);
    EXPECT_EQ(help_script.get(), help_input_stream.address()) << "no byte is read while waiting";
    EXPECT_EQ(stick_step(), Step(2, 1));
  }
}

// What the actions change, before and after one action byte.
struct ActionState {
  // The order matters: the case table and action_state fill these fields by position.
  uint32_t wait, hold, due, item25, damage, facing, rubies, kind;
  int attenuations;
  // Comparing every field makes an action fail if it changes anything besides its own target.
  bool operator==(const ActionState&) const = default;
};
// This must address the byte the last action writes: slot 8 is the seventh definition after the
// base, and 80 has to agree with the offset of combat_kind.
uint32_t kind_byte_address() { return enemy_definition_base.get() + 7 * enemy_definition::size + 80; }
ActionState action_state() {
  return {help_voice_wait.get(),
          help_voice_hold.get(),
          help_voice_due.get(),
          item_quantities.at(25).get(),
          damage_counters.at(0).get(),
          uint32_t(hero_sprite_record.at(0).get(sprite_record::facing)),
          rubies_sign_request.get(),
          read8(kind_byte_address()),
          kit::call_count(attenuation_start)};
}
// The attenuation count is left out because it comes from the call log and not from a global.
void put_action_state(const ActionState& s) {
  help_voice_wait.set(s.wait);
  help_voice_hold.set(s.hold);
  help_voice_due.set(s.due);
  item_quantities.at(25).set(s.item25);
  damage_counters.at(0).set(s.damage);
  hero_sprite_record.at(0).set(sprite_record::facing, s.facing);
  rubies_sign_request.set(s.rubies);
  write8(kind_byte_address(), s.kind);
}
void print_to(const ActionState& s, std::ostream* os) {
  *os << "wait " << s.wait << " hold " << s.hold << " due " << s.due << " item25 " << s.item25 << " damage "
      << s.damage << " facing " << s.facing << " rubies " << s.rubies << " kind " << s.kind << " attenuations "
      << s.attenuations;
}
// GoogleTest prints values through this operator, so a failed comparison shows the fields by name.
std::ostream& operator<<(std::ostream& os, const ActionState& s) {
  print_to(s, &os);
  return os;
}

TEST_F(PlaybackTest, EachActionByteDoesItsOneThing) {
  // The starting values differ from what the actions write, 9 against 1 for the item, 5 against 0
  // for the damage and 4 against 2 for the kind, so that each write shows.
  const ActionState base{0, 0, 0, 9, 5, 2, 0, 4, 0};
  struct Case {
    uint8_t byte;
    uint32_t ended;
    uint32_t hold_before;
    uint32_t facing_before;
    ActionState want;
  } cases[] = {
      {0x80, 1, 0, 2, {0, 0, 1, 9, 5, 2, 0, 4, 1}},  // voice-over over: the next one
      {0x80, 0, 0, 2, {1, 0, 0, 9, 5, 2, 0, 4, 0}},  // still playing: wait for it
      {0x81, 1, 0, 2, {0, 1, 0, 9, 5, 2, 0, 4, 1}},  // over: hold the next
      {0x81, 0, 0, 2, {1, 1, 0, 9, 5, 2, 0, 4, 0}},
      {0x82, 0, 1, 2, {0, 0, 1, 9, 5, 2, 0, 4, 0}},  // release the hold
      {0x83, 0, 0, 2, {0, 0, 0, 1, 0, 2, 0, 4, 0}},  // item 25 and the hero's damage
      {0x84, 0, 0, 2, {0, 0, 0, 9, 5, 6, 0, 4, 0}},  // turned about
      {0x84, 0, 0, 6, {0, 0, 0, 9, 5, 2, 0, 4, 0}},
      {0x84, 0, 0, 3, {0, 0, 0, 9, 5, 3, 0, 4, 0}},  // another facing stays
      {0x85, 0, 0, 2, {0, 0, 0, 9, 5, 2, 1, 4, 0}},  // the rubies sign
      {0x86, 0, 0, 2, {0, 0, 0, 9, 5, 2, 0, 2, 0}},  // slot 8's enemy kind
      {0x87, 1, 0, 2, base},                          // past the actions: nothing
      {0x90, 1, 0, 2, base},
      {0xFE, 1, 0, 2, base},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.byte) << " ended " << c.ended);
    kit::reset();
    // The pair after the action byte must remain unread, which the script position checks at the
    // end of each case.
    start_help({c.byte, 1, 0x22});
    ActionState before = base;
    before.hold = c.hold_before;
    before.facing = c.facing_before;
    put_action_state(before);
    play_ended_flag.set(c.ended);
    // Holds for the bytes past the last action too: 0x87 less 0x80 is 7, above the limit of 6, but
    // the outputs are zeroed before that test.
    EXPECT_EQ(stick_step(), Step(0, 0));
    EXPECT_EQ(action_state(), c.want);
    EXPECT_EQ(help_script.get(), help_input_stream.address() + 1) << "an action byte is one step";
  }
}

TEST_F(PlaybackTest, APressEndsTheHelpAndTheMapAndPlayfieldSeeTheStop) {
  kit::replay([] {
    start_help({5, 0x22, 255});
    EXPECT_EQ(stick_step(), Step(2, 1));
    // The user presses at field 1 and lets go at field 4.
    kit::pointer_script({{1, {384, 240, 1}}, {4, {384, 240, 0}}});
    // Lets the press take effect first; a call at field 0 would still find the pointer released
    // and play another step.
    kit::idle_until([] { return kit::fields() >= 1; });
    EXPECT_EQ(stick_step(), Step(0, 0));
    // The call came back only at field 4, when the button was let go.
    EXPECT_EQ(kit::fields(), 4);
    EXPECT_EQ(pf_help_repeat_count.get(), 0);
    // The script now points at the stop stream, so its own end byte is never reached and
    // set_help_off is not called from here.
    EXPECT_EQ(help_script.get(), help_stream_stop.address());
    EXPECT_EQ(help_ended.get(), 1u);
    EXPECT_EQ(playfield_stop_flag.get(), 1u);
    EXPECT_EQ(kit::call_count(set_help_off_start), 0);
  });
}

// ---- the market demo ----------------------------------------------------------------------

void start_demo(const std::vector<uint8_t>& stream) {
  kit::put_bytes(demo_input_stream.address(), stream);
  mkt_demo_pos.set(demo_input_stream.address());
  market_demo.set(1);
  kit::pointer_script({{0, {384, 240, 0}}});
}

// Here a set top bit is just a button: 0xE6 is 7 * 32 + 6, giving direction 6 and buttons 7, where
// the help script would take it for an action. There are no counts either, so each byte is one
// step.
TEST_F(PlaybackTest, TheDemoTakesOneByteOfItsStreamPerCall) {
  start_demo({0xE6, 0x00, 0x1F, 0x23});
  const Step want[] = {{6, 7}, {0, 0}, {31, 0}, {3, 1}};
  for (const Step& w : want) EXPECT_EQ(stick_step(), w);
  EXPECT_EQ(demo_input_byte.get(), 0x23u);
  EXPECT_EQ(mkt_demo_pos.get(), demo_input_stream.address() + 4);
  EXPECT_EQ(mkt_demo_stop_flag.get(), 0u);
}

TEST_F(PlaybackTest, TheStreamIsReadPastItsGlobalWithNoBoundOfItsOwn) {
  start_demo({});
  const uint32_t past = demo_input_stream.address() + demo_input_stream.size;
  mkt_demo_pos.set(past);
  write8(past, 0x42);
  EXPECT_EQ(stick_step(), Step(2, 2));
  EXPECT_EQ(mkt_demo_pos.get(), past + 1);
}

TEST_F(PlaybackTest, APressStopsTheDemoWhereItStands) {
  kit::replay([] {
    start_demo({0xE6, 0x41});
    kit::pointer_script({{0, {384, 240, 2}}, {2, {384, 240, 0}}});
    // A marker that must survive, showing that the press is handled before any stream byte is
    // fetched.
    demo_input_byte.set(0x99);
    EXPECT_EQ(stick_step(), Step(0, 0));
    EXPECT_EQ(mkt_demo_stop_flag.get(), 1u);
    EXPECT_EQ(mkt_demo_pos.get(), demo_input_stream.address());
    EXPECT_EQ(demo_input_byte.get(), 0x99u);
  });
}

// Both playbacks are active at once. The help's step comes out, 0x25 being direction 5 with button
// 1, and the demo's position does not move.
TEST_F(PlaybackTest, TheHelpComesBeforeTheDemo) {
  start_help({1, 0x25});
  start_demo({0xE6});
  EXPECT_EQ(stick_step(), Step(5, 1));
  EXPECT_EQ(mkt_demo_pos.get(), demo_input_stream.address());
}

}  // namespace
