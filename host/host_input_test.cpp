/*
 * Checks the keyboard, gamepad, script and random steps one at a time on a local PointerInput,
 * then the snapshot block against the globals. The steps share the key table, the script entries,
 * the random state and the hotkey queue, so the fixture clears them before and after each test.
 */
#include "host/host_input.h"

#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "host/hotkeys.h"
#include "host/presentation.h"
#include "host/savestate.h"

namespace {

struct HostInput : testing::Test {
  void SetUp() override {
    reset_host_input();
    clear_hotkey_queue();
  }
  void TearDown() override {
    reset_host_input();
    clear_hotkey_queue();
  }
  // Presses exactly the keys listed. The 99s would show through if keyboard_to_pointer added to p,
  // or left a value alone, instead of assigning all four.
  PointerInput keys(std::initializer_list<int> down) {
    for (int32_t& k : KeyState) k = 0;
    for (int k : down) KeyState[k] = 1;
    PointerInput p{99, 99, 99, 99};
    keyboard_to_pointer(p);
    return p;
  }
};

bool same(const PointerInput& a, const PointerInput& b) {
  return std::tie(a.dx, a.dy, a.button1, a.button2) == std::tie(b.dx, b.dy, b.button1, b.button2);
}

TEST_F(HostInput, Keyboard) {
  struct Case {
    std::initializer_list<int> down;
    PointerInput want;
  } cases[] = {
      {{}, {0, 0, 0, 0}},
      {{kKeyRight, kKeyLeft}, {0, 0, 0, 0}},
      {{kKeyRight, kKeyShift}, {12, 0, 0, 0}},
      {{kKeyUp, kKeyLeft}, {-6, -6, 0, 0}},
      {{kKeyDown}, {0, 6, 0, 0}},
      {{'C'}, {0, 0, 1, 1}},
      {{kKeyReturn}, {0, 0, 1, 1}},
      {{'Z'}, {0, 0, 1, 0}}, {{'A'}, {0, 0, 1, 0}}, {{kKeySpace}, {0, 0, 1, 0}},
      {{'X'}, {0, 0, 0, 1}}, {{'S'}, {0, 0, 0, 1}}, {{kKeyControl}, {0, 0, 0, 1}},
  };
  for (const Case& c : cases) {
    PointerInput p = keys(c.down);
    EXPECT_TRUE(same(p, c.want)) << p.dx << " " << p.dy << " " << p.button1 << " " << p.button2;
  }
}

TEST_F(HostInput, GamepadAddsToTheKeyboard) {
  // A reading of -20000 lies 12000 outside the dead zone, and 10 * -12000 / 24767 truncates to -4.
  // Y moves down by 6 as well as pressing button 2.
  struct Case {
    int16_t x, y;
    uint16_t buttons;
    PointerInput want;
  } cases[] = {
      {8000, -8000, 0, {0, 0, 0, 0}},
      {8001, 0, 0, {0, 0, 0, 0}},  // rounding toward zero
      {32767, 32767, 0, {10, -10, 0, 0}},
      {-32768, -32768, 0, {-10, 10, 0, 0}},
      {-20000, 0, 0, {-4, 0, 0, 0}},
      {0, 0, kPadUp | kPadLeft, {-6, -6, 0, 0}},
      {0, 0, kPadDown | kPadRight, {6, 6, 0, 0}},
      {0, 0, kPadA, {0, 0, 1, 0}},
      {0, 0, kPadB, {0, 0, 0, 1}},
      {0, 0, kPadX, {0, 0, 1, 1}},
      {0, 0, kPadStart, {0, 0, 1, 1}},
      {0, 0, kPadY, {0, 6, 0, 1}},
  };
  for (const Case& c : cases) {
    PointerInput p{0, 0, 0, 0};
    apply_gamepad_reading(GamepadReading{c.x, c.y, c.buttons}, p);
    EXPECT_TRUE(same(p, c.want)) << c.x << "," << c.y << " " << c.buttons << ": " << p.dx << " " << p.dy;
  }
  PointerInput p = keys({kKeyRight, kKeyShift});
  apply_gamepad_reading(GamepadReading{32767, 0, kPadRight}, p);
  EXPECT_EQ(p.dx, 28);  // no clamping
}

TEST_F(HostInput, ScriptParsing) {
  // The colon before the action may be left out, as in 0R:120. A missing start reads as 0, a
  // missing action as '1' and a missing duration as 6; a negative duration is kept as written.
  parse_input_script("100:S,0R:120,7:2:-3,x,50");
  ASSERT_EQ(input_script_count, 5);
  struct E {
    int32_t start;
    char action;
    int32_t duration;
  } want[] = {{100, 'S', 6}, {0, 'R', 120}, {7, '2', -3}, {0, 'x', 6}, {50, '1', 6}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(input_script[i].start, want[i].start) << i;
    EXPECT_EQ(input_script[i].action, want[i].action) << i;
    EXPECT_EQ(input_script[i].duration, want[i].duration) << i;
  }
  // Empty text, a trailing comma and junk after an entry end the parse.
  parse_input_script("");
  parse_input_script("5L,");
  parse_input_script("6R;7U");
  // The empty text adds nothing and the two others add one entry each, 5L and 6R, so 5 becomes 7;
  // 7U is not reached past the semicolon.
  EXPECT_EQ(input_script_count, 7);
  // A number right before a comma is a button-1 entry; the parse goes on after it.
  parse_input_script("8,9U");
  ASSERT_EQ(input_script_count, 9);
  EXPECT_EQ(input_script[7].action, '1');
  EXPECT_EQ(input_script[8].action, 'U');
  // At most 256 entries in all.
  std::string many;
  for (int i = 0; i < 300; ++i) many += std::to_string(i) + "U,";
  parse_input_script(many.c_str());
  EXPECT_EQ(input_script_count, kInputScriptEntries);
  // Nine entries were there already, so 247 of the 300 fit, and the last slot holds number 246.
  EXPECT_EQ(input_script[255].start, 255 - 9);

  reset_host_input();
  // An entry with neither a start field nor an action names nothing: the parse stops at it,
  // and the entries before it stay.
  const struct {
    const char* text;
    size_t stopped_at;
    int32_t taken;
  } empty[] = {{",", 0, 0}, {"5L,,6R", 3, 1}, {"5L,:,6R", 3, 1}, {":", 0, 0}, {"5L,:", 3, 1}};
  for (const auto& e : empty) {
    const int32_t before = input_script_count;
    const char* left = parse_input_script(e.text);
    ASSERT_NE(left, nullptr) << e.text;
    // The stop is the start of the empty entry: in "5L,:,6R" that is offset 3, the colon, though
    // the parse had already stepped over it.
    EXPECT_EQ(size_t(left - e.text), e.stopped_at) << e.text;
    EXPECT_EQ(input_script_count - before, e.taken) << e.text;
  }
  EXPECT_EQ(input_script[input_script_count - 1].action, 'L');
}

TEST_F(HostInput, ScriptWindowsAndActions) {
  parse_input_script("100:S,0R:120,50,10:D:0,10:I:0,3:L:2,3:2:1");
  struct Case {
    uint64_t field;
    PointerInput want;
    int queued;
  } cases[] = {
      {0, {6, 0, 0, 0}, 0},   {3, {-6, 0, 0, 1}, 0}, {4, {-6, 0, 0, 0}, 0}, {10, {6, 0, 0, 0}, 0},
      {50, {6, 0, 1, 0}, 0},  {55, {6, 0, 1, 0}, 0}, {56, {6, 0, 0, 0}, 0}, {100, {6, 0, 0, 0}, 1},
      {101, {6, 0, 0, 0}, 0}, {120, {0, 0, 0, 0}, 0},
  };
  for (const Case& c : cases) {
    clear_hotkey_queue();
    PointerInput p{0, 0, 0, 0};
    apply_input_script(c.field, p);
    EXPECT_TRUE(same(p, c.want)) << "field " << c.field << ": " << p.dx << " " << p.dy << " " << p.button1 << " "
                                 << p.button2;
    EXPECT_EQ(hotkey_queue.count, c.queued) << "field " << c.field;
  }
  clear_hotkey_queue();
  PointerInput p{0, 0, 0, 0};
  apply_input_script(100, p);
  EXPECT_EQ(hotkey_queue.ring[0], kActionSaveSlot);
}

TEST_F(HostInput, RandomInputIsRepeatableAndHeld) {
  auto run = [](uint32_t seed, int fields) {
    random_input = RandomInput{};
    std::vector<std::tuple<int, int, int, int>> out;
    for (int i = 0; i < fields; ++i) {
      PointerInput p{50, 50, 1, 1};  // replaced whole
      random_input_step(seed, p);
      out.emplace_back(p.dx, p.dy, p.button1, p.button2);
    }
    return out;
  };
  auto a = run(1234, 2000);
  EXPECT_EQ(a, run(1234, 2000));
  EXPECT_NE(a, run(1235, 2000));
  // The first draw, worked by hand: state = 1 + 1234 * 0x9E3779B1, then one LCG step.
  uint32_t s = 1u + 1234u * 0x9E3779B1u;
  s = s * 1103515245u + 12345u;
  uint32_t v = (s >> 14) % 9;
  EXPECT_EQ(std::get<0>(a[0]), int(v % 3) * 6 - 6);
  EXPECT_EQ(std::get<1>(a[0]), int(v / 3) * 6 - 6);
  EXPECT_EQ(std::get<2>(a[0]), (s & (3u << 18)) == 0 ? 1 : 0);
  EXPECT_EQ(std::get<3>(a[0]), (s >> 21) % 6 == 0 ? 1 : 0);
  int hold = int((s >> 8) % 40) + 2;
  // The drawing field counts toward the hold, so entries 1 to hold - 1 repeat entry 0; the next
  // one may equal it by chance and is left out.
  for (int i = 1; i < hold; ++i) EXPECT_EQ(a[i], a[0]) << i;
  // Every motion is one of the nine combinations, and all nine come up.
  std::set<int> motions;
  for (size_t i = 0; i < a.size(); ++i) {
    auto [dx, dy, b1, b2] = a[i];
    EXPECT_LE(b1 + b2, 2);
    EXPECT_TRUE(dx == -6 || dx == 0 || dx == 6);
    EXPECT_TRUE(dy == -6 || dy == 0 || dy == 6);
    // dx * 100 + dy gives each pair its own number, such as -594 for -6 and 6.
    motions.insert(dx * 100 + dy);
  }
  EXPECT_EQ(motions.size(), 9u);
}

TEST_F(HostInput, SnapshotBlockHoldsPointerAndQuit) {
  pointer_input = {1, -2, 1, 0};
  quit_request = 1;
  std::vector<uint8_t> block(host_input_block_size());
  save_host_input_block(block.data());
  // Both globals are cleared so that the values compared below can come only from the block.
  pointer_input = {};
  quit_request = 0;
  load_host_input_block(block.data());
  EXPECT_TRUE(same(pointer_input, PointerInput{1, -2, 1, 0}));
  EXPECT_EQ(quit_request, 1);
  // reset_host_input leaves quit_request alone, so it is cleared here before other tests run.
  quit_request = 0;
}

}  // namespace
