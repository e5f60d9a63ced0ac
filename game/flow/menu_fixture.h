// The main menu's test fixture: the module data the menu reads (its jump tables, page sizes,
// titles and option texts), a small font, and stand-ins for every callee the menu reaches in
// other parts of the game, so that a test runs the menu's own routines for real down to the
// drawing and display calls.
//
//   menu::setup();                       // on a fresh kit machine
//   menu::stick_script({{4, 0}, {0, 1}}); // down, then button 1; then the loop is closed
//   kit::call(mmenu_loop_start);
//
// The font is the drawing tests' three-glyph font ('A', 'b', 'i') under the game's own font
// routines, and the texts are made of those glyphs; font_string_width counts one gap pixel
// after each character.
#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace menu {

inline constexpr uint32_t kLineBytes = 416;

// The texts as the fixture puts them.
std::string page_title(uint32_t page);
std::string option_text(uint32_t page, uint32_t option);
inline const std::string kNormalTitle = "AAAAAAAAAAbbbi";  // width 101
inline const std::string kWarningTitle = "bbbb";
inline const std::string kNewGameText = "bbbbbbbbbbbb";  // wider than any of page 0's own
// Address of the fixture's copy of option `option` of page `page` (as mmenu_option_texts
// holds it) and of the new-game text.
uint32_t option_text_address(uint32_t page, uint32_t option);

// Width of a text as font_string_width measures it; the pixels the font draws for it at (x, y).
uint32_t text_width(const std::string& text);
std::set<uint32_t> text_pixels(const std::string& text, uint32_t x, uint32_t y);  // buffer offsets
// The text a font call drew (its third argument, read back from memory).
std::string text_at(uint32_t address);

// A pixel of plane_a_buffer0.
uint32_t pixel(uint32_t x, uint32_t y);

// One field's reading of the pointer: the direction code and the buttons long check_stick leaves.
struct Stick {
  uint32_t direction = 0;
  uint32_t buttons = 0;
};
// check_stick answers the steps in order, one per call; after the last one it reports no input
// and, when `close` holds, sets mmenu_done, so that the loop ends after that pass.
void stick_script(std::vector<Stick> steps, bool close = true);

// The module's data: the jump tables with the game's words (the direction table sends 8, 1, 7
// up, 4, 3, 5 down and 0, 2, 6 nowhere), mmenu_page_sizes 6, 4, 4, 2, 3, 2, 2, the titles and
// option texts; the font, loaded with load_font (height 27, stride 416).
void put_module_data();
// Spies on the font routines, draw_line and flip_A, which then run; stand-ins for the other
// callees of other parts: draw_edge and randomize recording (randomize answers the call
// number × 7), wait_for_line_event at once, the display bindings through the kit's recorder, plane order, set_icf, sattenuation, screen_dimmer, gc_hide,
// check_stick (no input), debounce_trig, debounce_stick, play_overworld_music,
// set_life_hearts, load_game_from_NVR and save_game_to_NVR (answering 0), and quit_game,
// which ends the run.
void stand_in_callees();
// Both, and the menu as the game finds it before an opening: rolled away, in a game
// (mmenu_request 1), every slot holding a save and usable.
void setup();

// The menu rolled down on a page, as new_mmenu leaves it (option and highlight 0).
void open_on(uint32_t page);

// The arguments of the calls to `entry` since the call log's `from`-th entry.
std::vector<std::vector<uint32_t>> args_of(uint32_t entry, size_t from = 0);

}  // namespace menu
