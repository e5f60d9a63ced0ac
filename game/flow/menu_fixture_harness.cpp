// The main menu's test fixture (menu_fixture.h).
#include "game/flow/menu_fixture.h"

#include <gtest/gtest.h>

#include <memory>

#include "game/display/font_fixture.h"
#include "game/testkit/kit.h"

namespace menu {
namespace {

// put_module_data copies these into mmenu_page_sizes and open_on takes the option count from here,
// so a page opened directly has the same size as one new_mmenu opens.
constexpr uint32_t kPageSizes[7] = {6, 4, 4, 2, 3, 2, 2};
// Where the fixture keeps its texts and the font: a picture buffer the menu never draws into.
constexpr uint32_t kTextOffset = 4096;
// The texts end at 4096 + 256 + 16 * 42 = 5024, so they stay below the font; longer slots or more
// pages must keep that gap.
constexpr uint32_t kFontOffset = 8192;

struct StickState {
  std::vector<Stick> steps;
  bool close = true;
};

uint32_t text_base() { return plane_b_buffer2.get() + kTextOffset; }

}  // namespace

// Page 0 gives "Abi" and page 6 the longest title, nine characters, which with its terminator fits
// the 16-byte slot.
std::string page_title(uint32_t page) { return "Ab" + std::string(page + 1, 'i'); }
std::string option_text(uint32_t page, uint32_t option) {
  return std::string(option + 1, 'A') + std::string(page + 1, 'i');
}

// The first 256 bytes hold the titles and the new-game text. Page 1, option 2 lies at 256 + 16 * 8
// = 384 past the base. The longest text, page 6 option 5, is 13 characters, so it fits its slot.
uint32_t option_text_address(uint32_t page, uint32_t option) { return text_base() + 256 + 16 * (page * 6 + option); }

uint32_t text_width(const std::string& text) {
  uint32_t w = 0;
  for (char c : text) w += font_fixture::width(c) + 1;
  return w;
}

std::set<uint32_t> text_pixels(const std::string& text, uint32_t x, uint32_t y) {
  std::set<uint32_t> out;
  for (char ch : text) {
    const uint32_t w = font_fixture::width(ch);
    // A character of width 0 adds no pixels and leaves x as it is, without even the gap.
    if (w == 0) continue;
    for (uint32_t row = 0; row < font_fixture::kRows; ++row)
      for (uint32_t col = 0; col < w; ++col)
        if (font_fixture::opaque(ch, col, row)) out.insert((y + row) * kLineBytes + x + col);
    x += w + 1;
  }
  return out;
}

std::string text_at(uint32_t address) {
  std::string s;
  // The bound ends the reading when the address holds no terminated text.
  for (uint32_t i = 0; i < 256; ++i) {
    const uint8_t c = uint8_t(read8(address + i));
    if (c == 0) break;
    s += char(c);
  }
  return s;
}

uint32_t pixel(uint32_t x, uint32_t y) { return read8(plane_a_buffer0.get() + y * kLineBytes + x); }

// Every call of check_stick uses up a step, including the one wait_for_menu_option makes after a
// highlight has moved. A script therefore needs an extra step after each move, as in {{4, 0}, {0,
// 0}, {4, 0}}.
void stick_script(std::vector<Stick> steps, bool close) {
  auto state = std::make_shared<StickState>();
  state->steps = std::move(steps);
  state->close = close;
  kit::stand_in(check_stick_start).args(1).answers([state](const kit::Call& c) {
    const size_t n = size_t(c.number);
    Stick s;
    // Calls are numbered from 1, so call 1 takes steps[0]. Past the end the zeroed reading stands,
    // and mmenu_done is seen at the top of the next pass.
    if (n <= state->steps.size()) s = state->steps[n - 1];
    else if (state->close) mmenu_done.set(1);
    write32(c.args[0], s.direction);
    input_buttons.set(s.buttons);
    return 0u;
  });
}

void put_module_data() {
  // The page bodies and their options, as the game's tables send them.
  kit::put_switch_table(0x10772C, 0x10772A, {0x10773A, 0x1077EA, 0x10783E, 0x1078CC, 0x107908, 0x10796C, 0x1079A0});
  // Each target is stored as a word relative to the base, the second argument. Options that share
  // a body repeat its address, as the three slots of the load and save pages do.
  kit::put_switch_table(0x107754, 0x107752, {0x107760, 0x107776, 0x107784, 0x107792, 0x1077A0, 0x1077DA});
  kit::put_switch_table(0x107802, 0x107800, {0x10780A, 0x10780A, 0x10780A, 0x107810});
  kit::put_switch_table(0x107856, 0x107854, {0x10785E, 0x10785E, 0x10785E, 0x107864});
  kit::put_switch_table(0x1078E6, 0x1078E4, {0x1078EA, 0x1078FA});
  kit::put_switch_table(0x107922, 0x107920, {0x107928, 0x10793C, 0x10795E});
  kit::put_switch_table(0x107982, 0x107980, {0x107986, 0x107994});
  kit::put_switch_table(0x1079B6, 0x1079B4, {0x1079BA, 0x1079E2});
  kit::put_switch_table(0x107A30, 0x107A2E, {0x107A32});
  constexpr uint32_t up = 0x1087B8, down = 0x1087E2, none = 0x108810;
  // The index is the direction code, 0 to 8; the loop rejects larger codes before it reads the
  // table.
  kit::put_switch_table(0x1087A6, 0x1087A4, {none, up, none, down, down, down, none, up, up});

  for (uint32_t p = 0; p < 7; ++p) mmenu_page_sizes.at(p).set(kPageSizes[p]);
  const uint32_t base = text_base();
  kit::put_string(base, kNormalTitle);
  mmenu_normal_title.set(base);
  kit::put_string(base + 16, kWarningTitle);
  mmenu_warning_title.set(base + 16);
  kit::put_string(base + 32, kNewGameText);
  mmenu_new_game_text.set(base + 32);
  for (uint32_t p = 0; p < 7; ++p) {
    kit::put_string(base + 64 + 16 * p, page_title(p));
    mmenu_page_titles.at(p).set(base + 64 + 16 * p);
    // The text table has six places for every page, so shorter pages get texts beyond their last
    // option too.
    for (uint32_t i = 0; i < 6; ++i) {
      kit::put_string(option_text_address(p, i), option_text(p, i));
      mmenu_option_texts.at(p * 6 + i).set(option_text_address(p, i));
    }
  }
  kit::call(load_font_start, {font_fixture::put(plane_b_buffer2.get() + kFontOffset)});
}

void stand_in_callees() {
  kit::spy(font_string_width_start).args(1);
  kit::spy(color_font_draw_start).args(5);
  kit::spy(draw_line_start).args(5);
  kit::stand_in(draw_edge_start).args(4);
  kit::stand_in(randomize_start).answers([](const kit::Call& c) { return uint32_t(c.number) * 7; });
  kit::stand_in(wait_for_line_event_start);
  kit::spy(flip_A_start);
  kit::record_display_calls();
  kit::stand_in_all({plane_A_over_B_start, plane_B_over_A_start, debounce_trig_start, debounce_stick_start,
                     play_overworld_music_start, set_life_hearts_start});
  kit::stand_in(set_icf_start).args(3);
  kit::stand_in(sattenuation_start).args(1);
  kit::stand_in(screen_dimmer_start).args(5);
  kit::stand_in(gc_hide_start).args(1);
  kit::stand_in(load_game_from_NVR_start).args(1);
  kit::stand_in(save_game_to_NVR_start).args(1);
  kit::stand_in(quit_game_start).args(1).never_returns();
  // This script leaves the loop open, so a test that runs the loop needs its own script or another
  // way to end it.
  stick_script({}, false);
}

void setup() {
  put_module_data();
  stand_in_callees();
  mmenu_request.set(1);
  mmenu_shown.set(0);
  mmenu_full.set(0);
  // The fourth entry belongs to no slot: can_save_restore reads it for option 3, the way back, and
  // these values keep that option reachable.
  for (uint32_t i = 0; i < 4; ++i) {
    save_slot_empty.at(i).set(0);
    save_slot_usable.at(i).set(1);
  }
  // These are the colours mmenu_init sets, put here for tests that enter the loop without it.
  mmenu_title_colour.set(77);
  mmenu_page_title_colour.set(78);
  mmenu_option_colour.set(79);
  mmenu_highlight_colour.set(82);
  mmenu_disabled_colour.set(19);
}

// Sets the state directly and draws nothing. mmenu_done must be 0, or the loop would return before
// its first pass.
void open_on(uint32_t page) {
  mmenu_page.set(page);
  mmenu_option_count.set(kPageSizes[page]);
  mmenu_option.set(0);
  mmenu_highlighted.set(0);
  mmenu_shown.set(1);
  mmenu_full.set(1);
  mmenu_done.set(0);
}

std::vector<std::vector<uint32_t>> args_of(uint32_t entry, size_t from) {
  std::vector<std::vector<uint32_t>> out;
  const auto& log = kit::calls();
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].entry == entry) out.push_back(log[i].args);
  return out;
}

}  // namespace menu
