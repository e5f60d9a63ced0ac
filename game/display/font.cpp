// The game's bitmap font: where its data lie, text drawn, coloured and erased into the
// 416-byte-wide work buffers, and the width of a string.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
namespace f = font_record_fields;
constexpr uint32_t kHeight = 27;
constexpr uint32_t kStride = 416;
constexpr uint32_t kWidthsAt = 192;  // the width table's offset in the font data
constexpr uint32_t kGlyphsAt = 384;  // the run data's
constexpr uint32_t kFirstCode = 32, kLastCode = 127;
constexpr uint32_t kTextPixel = 7, kErasePixel = 12;

Record font() { return font_record.at(0); }
// The font covers codes 32-127 only; any other code would index outside its tables.
bool in_font(uint32_t c) { return c >= kFirstCode && c <= kLastCode; }
// Entry c - 32 of a word table of the font, as a signed 16-bit index.
uint32_t font_word(Field<4, false> table, uint32_t c) {
  return read16(font().get(table) + 2 * sext16(c - kFirstCode));
}

// The renderers (hand-written: only D0 and D1 change). A0 the text, A1 the destination,
// A2 the glyph's runs, D1 the row's pixels left, D2 the glyph's rows left, D3 its width,
// D4 the buffer's line length, D5 the pixel written.
constexpr uint16_t kRendererSaved = regs_d(2, 5) | regs_a(0, 2);

// The set-up from (x, y, text): dest = draw_buffer + y * stride + x, 16 x 16-bit unsigned.
void renderer_setup() {
  cpu.a[0] = movem_arg(2, kRendererSaved);
  cpu.d[4] = font().get(f::font_stride) & 0xFFFF;
  cpu.a[1] = draw_buffer.get() + (movem_arg(1, kRendererSaved) & 0xFFFF) * cpu.d[4] + movem_arg(0, kRendererSaved);
}
// The next character: false at the string's end. A character outside the font, or one of
// width 0, draws nothing and leaves the destination (`glyph` false); otherwise A2, D1, D2 and
// D3 are set for its first row.
bool next_character(bool& glyph) {
  const uint32_t c = read8(cpu.a[0]);
  cpu.a[0] += 1;
  set_low8(cpu.d[0], c);
  glyph = false;
  if (c == 0) {
    COUNT(2);
    return false;
  }
  if (!in_font(c)) {
    COUNT(5);
    return true;
  }
  COUNT(8);
  cpu.d[3] = font_word(f::font_widths, c);
  if (cpu.d[3] == 0) return true;
  COUNT(5);
  cpu.a[2] = font().get(f::font_glyphs) + font_word(f::font_offsets, c);
  cpu.d[2] = font().get(f::font_height);
  cpu.d[1] = cpu.d[3];
  glyph = true;
  return true;
}
// One run byte of the glyph: a transparent run skips, any other byte is one pixel of D5. A
// run that crosses the row's end ends the row at its last pixel: the destination is taken
// back by the overshoot, so the glyph never leaves its box. True while the row goes on.
bool glyph_run() {
  const uint32_t b = read8(cpu.a[2]);
  cpu.a[2] += 1;
  set_low8(cpu.d[0], b);
  if (b & 0x80) {
    COUNT(6);
    const uint32_t n = b & 0x7F;
    cpu.a[1] += n;
    cpu.d[1] -= n;
    if (int32_t(cpu.d[1]) < 0) {
      COUNT(2);
      cpu.a[1] += cpu.d[1];
    }
  } else {
    COUNT(5);
    write8(cpu.a[1], cpu.d[5]);
    cpu.a[1] += 1;
    cpu.d[1] -= 1;
  }
  return int32_t(cpu.d[1]) > 0;
}
// A row's end: true while rows are left, A1 then at the next row's start.
bool next_glyph_row() {
  cpu.d[1] = cpu.d[3];
  cpu.d[2] -= 1;
  if (cpu.d[2] == 0) return false;
  COUNT(2);
  cpu.a[1] += cpu.d[4] - cpu.d[3];
  return true;
}
// The glyph's end: back to the top row, width + 1 right of where the glyph began.
void next_glyph_column() {
  COUNT(5);
  cpu.a[1] = cpu.a[1] - (font().get(f::font_height) & 0xFFFF) * cpu.d[4] + cpu.d[4] + 1;
}
}  // namespace

// load_font(data): A0 the data.
ROUTINE(load_font, 0x101986, 0x1019CE) {
  BEGIN(load_font)
    COUNT(10);
    link(6, 0);
    cpu.a[0] = frame_arg(0);
    font().set(f::font_height, kHeight);
    font().set(f::font_stride, kStride);
    font().set(f::font_offsets, cpu.a[0]);
    font().set(f::font_widths, cpu.a[0] + kWidthsAt);
    font().set(f::font_glyphs, cpu.a[0] + kGlyphsAt);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(load_font);

// font_draw(x, y, text, buffer): D7 the caller's draw_buffer.
ROUTINE(font_draw, 0x1019CE, 0x101A0C) {
  BEGIN(font_draw)
    COUNT(8);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = draw_buffer.get();
    draw_buffer.set(frame_arg(3));
    push_args({frame_arg(0), frame_arg(1), frame_arg(2)});
    CALL(font_draw_glyphs, 0x1019F6)
    COUNT(5);
    cpu.a[7] += 12;
    draw_buffer.set(cpu.d[7]);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(font_draw, 0x1019F6);

// color_font_draw(x, y, text, buffer, colour): D7 the caller's draw_buffer.
ROUTINE(color_font_draw, 0x101A0C, 0x101A54) {
  BEGIN(color_font_draw)
    COUNT(9);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = draw_buffer.get();
    draw_buffer.set(frame_arg(3));
    push_args({frame_arg(0), frame_arg(1), frame_arg(2), frame_arg(4)});
    CALL(color_font_draw_glyphs, 0x101A3A)
    COUNT(5);
    cpu.a[7] += 16;
    draw_buffer.set(cpu.d[7]);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(color_font_draw, 0x101A3A);

// font_erase(x, y, text, buffer): D7 the caller's draw_buffer.
ROUTINE(font_erase, 0x101A54, 0x101A94) {
  BEGIN(font_erase)
    COUNT(8);
    link(6, 0);
    movem_push(kD7);
    cpu.d[7] = draw_buffer.get();
    draw_buffer.set(frame_arg(3));
    push_args({frame_arg(0), frame_arg(1), frame_arg(2)});
    CALL(font_erase_glyphs, 0x101A7C)
    COUNT(5);
    cpu.a[7] += 12;
    draw_buffer.set(cpu.d[7]);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(font_erase, 0x101A7C);

// font_draw_glyphs(x, y, text): registers as the renderers share them; D5 = 7.
ROUTINE(font_draw_glyphs, 0x101A94, 0x101B42) {
  BEGIN(font_draw_glyphs)
    COUNT(9);
    movem_push(kRendererSaved);
    renderer_setup();
    cpu.d[5] = kTextPixel;
  LABEL(0x101AB4)
    {
      bool glyph;
      if (!next_character(glyph)) GOTO(0x101B3A);
      if (!glyph) BACK_EDGE(0x101AB4);
    }
  LABEL(0x101AE8)
    if (glyph_run()) BACK_EDGE(0x101AE8);
    if (next_glyph_row()) BACK_EDGE(0x101AE8);
    next_glyph_column();
    BACK_EDGE(0x101AB4);
  LABEL(0x101B3A)
    COUNT(2);
    movem_pop(kRendererSaved);
    RTS();
  END
}
REGISTER_ROUTINE(font_draw_glyphs, 0x101AB4, 0x101AE8, 0x101B3A);

// color_font_draw_glyphs(x, y, text, colour): registers as the renderers share them; D5 the
// colour's low byte.
ROUTINE(color_font_draw_glyphs, 0x101B42, 0x101BF4) {
  BEGIN(color_font_draw_glyphs)
    COUNT(9);
    movem_push(kRendererSaved);
    renderer_setup();
    cpu.d[5] = movem_arg(3, kRendererSaved) & 0xFF;
  LABEL(0x101B64)
    {
      bool glyph;
      if (!next_character(glyph)) GOTO(0x101BEC);
      if (!glyph) BACK_EDGE(0x101B64);
    }
  LABEL(0x101B98)
    if (glyph_run()) BACK_EDGE(0x101B98);
    if (next_glyph_row()) BACK_EDGE(0x101B98);
    next_glyph_column();
    BACK_EDGE(0x101B64);
  LABEL(0x101BEC)
    COUNT(2);
    movem_pop(kRendererSaved);
    RTS();
  END
}
REGISTER_ROUTINE(color_font_draw_glyphs, 0x101B64, 0x101B98, 0x101BEC);

// font_erase_glyphs(x, y, text): registers as the renderers share them; D5 = 12.
ROUTINE(font_erase_glyphs, 0x101BF4, 0x101CA2) {
  BEGIN(font_erase_glyphs)
    COUNT(9);
    movem_push(kRendererSaved);
    renderer_setup();
    cpu.d[5] = kErasePixel;
  LABEL(0x101C14)
    {
      bool glyph;
      if (!next_character(glyph)) GOTO(0x101C9A);
      if (!glyph) BACK_EDGE(0x101C14);
    }
  LABEL(0x101C48)
    if (glyph_run()) BACK_EDGE(0x101C48);
    if (next_glyph_row()) BACK_EDGE(0x101C48);
    next_glyph_column();
    BACK_EDGE(0x101C14);
  LABEL(0x101C9A)
    COUNT(2);
    movem_pop(kRendererSaved);
    RTS();
  END
}
REGISTER_ROUTINE(font_erase_glyphs, 0x101C14, 0x101C48, 0x101C9A);

// font_string_width(text): A0 the text, A1 the width table, D0 the sum, D1 the character.
// A character outside the font counts nothing.
ROUTINE(font_string_width, 0x101CA2, 0x101CDA) {
  constexpr uint16_t kSaved = regs_a(0, 1);
  BEGIN(font_string_width)
    COUNT(4);
    movem_push(kSaved);
    cpu.a[0] = movem_arg(0, kSaved);
    cpu.d[0] = 0;
  LABEL(0x101CAE)
    COUNT(3);
    cpu.d[1] = read8(cpu.a[0]);
    cpu.a[0] += 1;
    if (cpu.d[1] == 0) {
      COUNT(3);
      set_d0(cpu.d[0]);
      movem_pop(kSaved);
      RTS();
    }
    if (in_font(cpu.d[1])) {
      COUNT(6);
      cpu.a[1] = font().get(f::font_widths);
      cpu.d[0] += read16(cpu.a[1] + 2 * sext16(cpu.d[1] - kFirstCode)) + 1;
    }
    BACK_EDGE(0x101CAE);
  END
}
REGISTER_ROUTINE(font_string_width, 0x101CAE);
