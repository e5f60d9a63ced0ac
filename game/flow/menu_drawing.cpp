// The main menu's panel, drawn into the first plane-A buffer: the background and the tiled
// border once per opening, the main title with its underline, and per page its title and the
// column of options, each in the colour that tells selected, available or unavailable.
// Everything is centred on x = 192; texts and tiles are not clipped.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
constexpr uint32_t kCentre = 192;
constexpr uint32_t kBackground = 20;
constexpr uint32_t kUnderline = 65;
constexpr uint16_t kD4toD7 = regs_d(4, 7);

// The panel's frame: tile rows at top and bottom, tile columns at left and right.
constexpr int32_t kTop = 13;
constexpr int32_t kBottom = 212;
constexpr int32_t kLeft = 50;
constexpr int32_t kRight = 334;
constexpr uint32_t kTopEdge = 1, kBottomEdge = 4;
constexpr uint32_t kLeftEdge = 7, kRightEdge = 11;
// A side cell shows a variant when the random value mod 32 is 0 to 5.
constexpr uint32_t kLeftVariants[6] = {6, 8, 9, 6, 8, 9};
constexpr uint32_t kRightVariants[6] = {10, 12, 13, 10, 12, 13};

int32_t font_height() { return int32_t(font_record.at(0).get(font_record_fields::font_height)); }
int32_t half(uint32_t width) { return int32_t(width) / 2; }

// The side tile for a random value: a variant now and then, else the usual edge.
uint32_t side_tile(uint32_t random, const uint32_t (&variants)[6], uint32_t usual) {
  const int32_t r = int32_t(random) % 32;
  return r >= 0 && r <= 5 ? variants[r] : usual;
}

// draw_line's five arguments, pushed last first.
void push_line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, uint32_t colour) {
  push_args({uint32_t(x1), uint32_t(y1), uint32_t(x2), uint32_t(y2), colour});
}
// draw_edge(tile, x, y, buffer).
void push_edge(uint32_t tile, int32_t x, int32_t y) {
  push_args({tile, uint32_t(x), uint32_t(y), plane_a_buffer0.get()});
}
// color_font_draw(x, y, text, buffer, colour).
void push_text(int32_t x, int32_t y, uint32_t text, uint32_t colour) {
  push_args({uint32_t(x), uint32_t(y), text, plane_a_buffer0.get(), colour});
}

// The top row of option i.
int32_t option_row(int32_t i) {
  const int32_t h = font_height();
  return 2 * h + 27 + (h - 6) * i;
}
// The text of option i of the current page: on the title menu the first option of the main
// page starts a new game and has its own text.
uint32_t option_text(uint32_t i) {
  if (mmenu_request.get() == 0 && mmenu_page.get() == 0 && i == 0) return mmenu_new_game_text.get();
  return read32(mmenu_option_texts.address() + 4 * (mmenu_page.get() * 6 + i));
}
// Whether a slot option (0 to 2) of the load or save page can be chosen.
bool slot_blocked(uint32_t page, uint32_t i) {
  if (i >= 3) return false;
  if (page == 1) return save_slot_empty.at(i).get() != 0;
  if (page == 2) return save_slot_usable.at(i).get() == 0;
  return false;
}
}  // namespace

// mmenu_initial_clear(): D7 the row, D6 the kept draw_buffer.
ROUTINE(mmenu_initial_clear, 0x107AB0, 0x107B14) {
  BEGIN(mmenu_initial_clear)
    COUNT(3);
    movem_push(kD6D7);
    push_long(plane_a_buffer0.get());
    CALL_ADDR(clear_wide_buffer_start, 0x107ABC)
    COUNT(5);
    cpu.a[7] += 4;
    cpu.d[6] = draw_buffer.get();
    draw_buffer.set(plane_a_buffer0.get());
    cpu.d[7] = 21;
  LABEL(0x107ACE)
    COUNT(6);
    push_line(53, int32_t(cpu.d[7]), 326, int32_t(cpu.d[7]), kBackground);
    CALL_ADDR(draw_line_start, 0x107AE4)
    COUNT(4);
    cpu.a[7] += 20;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= 212) BACK_EDGE(0x107ACE);
    COUNT(3);
    draw_buffer.set(cpu.d[6]);
    movem_pop(kD6D7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_initial_clear, 0x107ABC, 0x107ACE, 0x107AE4);

// mmenu_clear_area(): D7 the row, D6 the kept draw_buffer.
ROUTINE(mmenu_clear_area, 0x107B14, 0x107B74) {
  BEGIN(mmenu_clear_area)
    COUNT(6);
    movem_push(kD6D7);
    cpu.d[6] = draw_buffer.get();
    draw_buffer.set(plane_a_buffer0.get());
    cpu.d[7] = uint32_t(font_height() + 25);
    GOTO(0x107B5A);
  LABEL(0x107B30)
    COUNT(6);
    push_line(66, int32_t(cpu.d[7]), 318, int32_t(cpu.d[7]), kBackground);
    CALL_ADDR(draw_line_start, 0x107B4A)
    COUNT(2);
    cpu.a[7] += 20;
    cpu.d[7] += 1;
  LABEL(0x107B5A)
    COUNT(2);
    if (int32_t(cpu.d[7]) <= 210) BACK_EDGE(0x107B30);
    COUNT(3);
    draw_buffer.set(cpu.d[6]);
    movem_pop(kD6D7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_clear_area, 0x107B30, 0x107B4A, 0x107B5A);

// mmenu_initial_draw(): D7 the row or column, D6 the kept draw_buffer.
ROUTINE(mmenu_initial_draw, 0x107FB4, 0x10829C) {
  BEGIN(mmenu_initial_draw)
    COUNT(3);
    movem_push(kD6D7);
    cpu.d[7] = uint32_t(kTop + 12);
  LABEL(0x107FC0)
    // The side columns, two random values per row.
    COUNT(1);
    CALL_ADDR(randomize_start, 0x107FC6)
    COUNT(8);
    push_edge(side_tile(cpu.d[0], kLeftVariants, kLeftEdge), kLeft, int32_t(cpu.d[7]));
    CALL_ADDR(draw_edge_start, 0x107FF0)
    COUNT(2);
    cpu.a[7] += 16;
    CALL_ADDR(randomize_start, 0x107FF8)
    COUNT(8);
    push_edge(side_tile(cpu.d[0], kRightVariants, kRightEdge), kRight - 8, int32_t(cpu.d[7]));
    CALL_ADDR(draw_edge_start, 0x108022)
    COUNT(4);
    cpu.a[7] += 16;
    cpu.d[7] += 12;
    if (int32_t(cpu.d[7]) <= kBottom) BACK_EDGE(0x107FC0);
    COUNT(1);
    cpu.d[7] = uint32_t(kLeft + 8);
  LABEL(0x108034)
    // The top and bottom rows.
    COUNT(5);
    push_edge(kTopEdge, int32_t(cpu.d[7]), kTop);
    CALL_ADDR(draw_edge_start, 0x108048)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(kBottomEdge, int32_t(cpu.d[7]), kBottom);
    CALL_ADDR(draw_edge_start, 0x10805E)
    COUNT(4);
    cpu.a[7] += 16;
    cpu.d[7] += 8;
    if (int32_t(cpu.d[7]) < kRight) BACK_EDGE(0x108034);
    // The corners and end pieces, in this order: later ones cover earlier ones.
    COUNT(5);
    push_edge(0, kLeft - 12, kTop);
    CALL_ADDR(draw_edge_start, 0x108080)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(1, kRight - 8, kTop);
    CALL_ADDR(draw_edge_start, 0x108098)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(2, kRight, kTop);
    CALL_ADDR(draw_edge_start, 0x1080B0)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(3, kLeft, kBottom);
    CALL_ADDR(draw_edge_start, 0x1080C8)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(5, kRight - 8, kBottom);
    CALL_ADDR(draw_edge_start, 0x1080E0)
    // The main title, centred.
    COUNT(2);
    cpu.a[7] += 16;
    push_long(mmenu_title.get());
    CALL_ADDR(font_string_width_start, 0x1080EC)
    COUNT(8);
    cpu.a[7] += 4;
    push_text(int32_t(kCentre) - half(cpu.d[0]), 25, mmenu_title.get(), mmenu_title_colour.get());
    CALL_ADDR(color_font_draw_start, 0x108112)
    // Its underline, two rows; each end measures the title again.
    COUNT(6);
    cpu.a[7] += 20;
    cpu.d[6] = draw_buffer.get();
    draw_buffer.set(plane_a_buffer0.get());
    push_args({mmenu_title.get(), uint32_t(font_height() + 24), kUnderline});
    CALL_ADDR(font_string_width_start, 0x10813A)
    COUNT(6);
    cpu.a[7] += 4;
    push_args({mmenu_title.get(), uint32_t(font_height() + 24), kCentre + uint32_t(half(cpu.d[0]))});
    CALL_ADDR(font_string_width_start, 0x108158)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(kCentre - uint32_t(half(cpu.d[0])));
    CALL_ADDR(draw_line_start, 0x108166)
    COUNT(5);
    cpu.a[7] += 20;
    push_args({mmenu_title.get(), uint32_t(font_height() + 23), kUnderline});
    CALL_ADDR(font_string_width_start, 0x108186)
    COUNT(6);
    cpu.a[7] += 4;
    push_args({mmenu_title.get(), uint32_t(font_height() + 23), kCentre + uint32_t(half(cpu.d[0]))});
    CALL_ADDR(font_string_width_start, 0x1081A4)
    COUNT(4);
    cpu.a[7] += 4;
    push_long(kCentre - uint32_t(half(cpu.d[0])));
    CALL_ADDR(draw_line_start, 0x1081B2)
    COUNT(4);
    cpu.a[7] += 20;
    draw_buffer.set(cpu.d[6]);
    movem_pop(kD6D7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_initial_draw, 0x107FC0, 0x107FC6, 0x107FF0, 0x107FF8, 0x108022, 0x108034, 0x108048,
                 0x10805E, 0x108080, 0x108098, 0x1080B0, 0x1080C8, 0x1080E0, 0x1080EC, 0x108112, 0x10813A,
                 0x108158, 0x108166, 0x108186, 0x1081A4, 0x1081B2);

// mmenu_redraw(): D7 the page title's width, then the widest option; D6 the option index or
// the moves made; D5 the kept draw_buffer; D4 the option's colour.
ROUTINE(mmenu_redraw, 0x10829C, 0x1085B8) {
  BEGIN(mmenu_redraw)
    COUNT(4);
    movem_push(kD4toD7);
    push_long(mmenu_page_titles.at(mmenu_page.get()).get());
    CALL_ADDR(font_string_width_start, 0x1082B2)
    COUNT(9);
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
    push_text(int32_t(kCentre) - half(cpu.d[7]), font_height() + 25, mmenu_page_titles.at(mmenu_page.get()).get(),
              mmenu_page_title_colour.get());
    CALL_ADDR(color_font_draw_start, 0x1082E2)
    COUNT(9);
    cpu.a[7] += 20;
    cpu.d[5] = draw_buffer.get();
    draw_buffer.set(plane_a_buffer0.get());
    push_line(int32_t(kCentre) - half(cpu.d[7]), 2 * font_height() + 21, int32_t(kCentre) + half(cpu.d[7]),
              2 * font_height() + 21, kUnderline);
    CALL_ADDR(draw_line_start, 0x108314)
    COUNT(7);
    cpu.a[7] += 20;
    push_line(int32_t(kCentre) - half(cpu.d[7]), 2 * font_height() + 22, int32_t(kCentre) + half(cpu.d[7]),
              2 * font_height() + 22, kUnderline);
    CALL_ADDR(draw_line_start, 0x108340)
    // The widest option; on the title menu the new-game text stands first.
    COUNT(6);
    cpu.a[7] += 20;
    draw_buffer.set(cpu.d[5]);
    cpu.d[7] = 0;
    cpu.d[6] = 0;
    if (mmenu_request.get() != 0 || mmenu_page.get() != 0) GOTO(0x108372);
    COUNT(2);
    push_long(mmenu_new_game_text.get());
    CALL_ADDR(font_string_width_start, 0x108368)
    COUNT(3);
    cpu.a[7] += 4;
    cpu.d[7] = cpu.d[0];
    cpu.d[6] = 1;
  LABEL(0x108372)
    COUNT(3);
    if (int32_t(cpu.d[6]) >= int32_t(mmenu_option_count.get())) GOTO(0x1083A4);
    COUNT(5);
    push_long(read32(mmenu_option_texts.address() + 4 * (mmenu_page.get() * 6 + cpu.d[6])));
    CALL_ADDR(font_string_width_start, 0x108388)
    COUNT(5);
    cpu.a[7] += 4;
    if (int32_t(cpu.d[0]) > int32_t(cpu.d[7])) cpu.d[7] = cpu.d[0];
    cpu.d[6] += 1;
    BACK_EDGE(0x108372);
  LABEL(0x1083A4)
    // The load and save pages start on the first slot that can be chosen.
    COUNT(4);
    if (mmenu_page.get() != 2 && mmenu_page.get() != 1) GOTO(0x108420);
    COUNT(1);
    cpu.d[6] = 0;
  LABEL(0x1083BC)
    COUNT(6);
    if (int32_t(cpu.d[6]) >= int32_t(mmenu_option_count.get()) - 1) GOTO(0x108420);
    if (mmenu_page.get() == 2 && save_slot_usable.at(mmenu_option.get()).get() != 0) GOTO(0x108420);
    if (mmenu_page.get() == 1 && save_slot_empty.at(mmenu_option.get()).get() == 0) GOTO(0x108420);
    COUNT(3);
    mmenu_option.set(mmenu_option.get() + 1);
    mmenu_highlighted.set(mmenu_highlighted.get() + 1);
    cpu.d[6] += 1;
    BACK_EDGE(0x1083BC);
  LABEL(0x108420)
    COUNT(1);
    cpu.d[6] = 0;
  LABEL(0x108424)
    // The options, one column left-aligned on the widest entry's centred place.
    COUNT(3);
    if (int32_t(cpu.d[6]) >= int32_t(mmenu_option_count.get())) GOTO(0x108590);
    COUNT(8);
    if (cpu.d[6] == mmenu_option.get()) cpu.d[4] = mmenu_highlight_colour.get();
    else if (slot_blocked(mmenu_page.get(), cpu.d[6])) cpu.d[4] = mmenu_disabled_colour.get();
    else cpu.d[4] = mmenu_option_colour.get();
    push_text(int32_t(kCentre) - half(cpu.d[7]), option_row(int32_t(cpu.d[6])), option_text(cpu.d[6]), cpu.d[4]);
    CALL_ADDR(color_font_draw_start, 0x108570)
    COUNT(3);
    cpu.a[7] += 20;
    cpu.d[6] += 1;
    BACK_EDGE(0x108424);
  LABEL(0x108590)
    COUNT(4);
    mmenu_option_x.set(kCentre - uint32_t(half(cpu.d[7])));
    movem_pop(kD4toD7);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_redraw, 0x1082B2, 0x1082E2, 0x108314, 0x108340, 0x108368, 0x108372, 0x108388, 0x1083A4,
                 0x1083BC, 0x108420, 0x108424, 0x108570, 0x108590);

// mmenu_highlight_option(option, colour): only the frame. The glyphs are drawn over
// themselves, so exactly the option's text pixels change colour.
ROUTINE(mmenu_highlight_option, 0x1085B8, 0x108692) {
  BEGIN(mmenu_highlight_option)
    COUNT(10);
    link(6, 0);
    push_text(int32_t(mmenu_option_x.get()), option_row(int32_t(frame_arg(0))), option_text(frame_arg(0)),
              frame_arg(1) & 0xFF);
    CALL_ADDR(color_font_draw_start, 0x108684)
    COUNT(3);
    cpu.a[7] += 20;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(mmenu_highlight_option, 0x108684);
