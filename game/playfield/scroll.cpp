// Playfield scrolling: the window over plane B's picture moves only by rewriting the
// load-display-address words of the line tables, never by moving pixels. The step routines
// move it one block; check_screen_edges decides each frame whether it follows the hero or
// the hero is held at the picture's edge; update_pf_lct shows the moved window through the
// hidden one of plane B's two line control tables.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/line_tables.h"

using namespace line_tables;

namespace {
// The hero's screen and playfield position, read and stepped in memory every time.
int32_t hero(Field<4, true> f) { return hero_position_record.at(0).get(f); }
void add_hero(Field<4, true> f, uint32_t d) {
  const Record r = hero_position_record.at(0);
  r.set(f, uint32_t(r.get(f)) + d);
}
void add(MemView<4, true> v, uint32_t d) { v.set(uint32_t(v.get()) + d); }
int32_t sl(uint32_t v) { return int32_t(v); }
// |a - b| as the 68000 forms it: a 32-bit difference, negated when negative.
uint32_t distance(uint32_t a, uint32_t b) {
  const uint32_t d = a - b;
  return sl(d) < 0 ? 0u - d : d;
}
// Entries of the playfield line table that a horizontal step moves: all the picture's lines,
// but never past the table's room.
uint32_t stepped_entries() {
  const int32_t lines = sl(pf_lines.get());
  return lines > int32_t(pf_entries) ? pf_entries : uint32_t(lines);
}
// The playfield line table from the window's first line on.
uint32_t window_entries() { return line_starts_b.get() + 4 * pf_y_offset.get(); }
}  // namespace

// update_pf_lct(): D7 the table written.
ROUTINE(update_pf_lct, 0x10AD92, 0x10AE46) {
  BEGIN(update_pf_lct)
    COUNT(12);
    movem_push(kD7);
    cpu.d[7] = pf_lct_select.get() == 1 ? lct_b0.get() : lct_b1.get();
    push_lct_block(cpu.d[7], window_entries());
    CALL_ADDR(dc_write_lct_block_start, 0x10ADCE)
    COUNT(7);
    cpu.a[7] += 28;
    push_head_join(lct_b_4.get(), cpu.d[7]);
    CALL_ADDR(dc_lct_to_lct_start, 0x10ADF2)
    COUNT(6);
    cpu.a[7] += 20;
    pf_lct_select.set(1 - pf_lct_select.get());
    set_d0(pf_lct_select.get());
    movem_pop(kD7);
    RTS();
  END
}
REGISTER_ROUTINE(update_pf_lct, 0x10ADCE, 0x10ADF2);

// check_screen_edges(): D7 passes left, D6 changed.
ROUTINE(check_screen_edges, 0x10AE46, 0x10AFB8) {
  BEGIN(check_screen_edges)
    COUNT(6);
    movem_push(kD6D7);
    cpu.d[6] = 0;
    cpu.d[7] = distance(hero_prev_screen_y.get(), uint32_t(hero(position_record::screen_y)));
  // Vertical pass: one block per pass, as many passes as the hero moved.
  LABEL(0x10AE5E)
    COUNT(2);
    if (sl(cpu.d[7]) <= 0) GOTO(0x10AF16);
    COUNT(5);
    if (!(hero(position_record::screen_y) > 45 &&
          sl(pf_y_offset.get()) < sl(pf_max_y_offset.get() - 3)))
      GOTO(0x10AE8A);
    COUNT(2);
    add_hero(position_record::screen_y, uint32_t(-1));
    add(slot_y.at(0), uint32_t(-1));
    CALL(inc_pf_y, 0x10AE84)
    COUNT(2);
    cpu.d[6] = 1;
    GOTO(0x10AF0A);
  LABEL(0x10AE8A)
    COUNT(2);
    if (hero(position_record::screen_y) > 59) {
      COUNT(5);
      add_hero(position_record::y, uint32_t(-1));
      add_hero(position_record::screen_y, uint32_t(-1));
      add(slot_y.at(0), uint32_t(-1));
      cpu.d[6] = 1;
      GOTO(0x10AF0A);
    }
    COUNT(5);
    if (!(hero(position_record::screen_y) < 22 && sl(pf_y_offset.get()) > 3)) GOTO(0x10AECA);
    COUNT(2);
    add_hero(position_record::screen_y, 1);
    add(slot_y.at(0), 1);
    CALL(dec_pf_y, 0x10AEC2)
    COUNT(2);
    cpu.d[6] = 1;
    GOTO(0x10AF0A);
  LABEL(0x10AECA)
    COUNT(2);
    if (hero(position_record::screen_y) < 14) {
      // Above the top limit: put the hero back where the previous check left it.
      COUNT(12);
      {
        const uint32_t dx = hero_prev_screen_x.get() - uint32_t(hero(position_record::screen_x));
        add_hero(position_record::x, dx);
        add_hero(position_record::screen_x, dx);
        add(slot_x.at(0), dx);
      }
      {
        const uint32_t dy = hero_prev_screen_y.get() - uint32_t(hero(position_record::screen_y));
        add_hero(position_record::y, dy);
        add_hero(position_record::screen_y, dy);
        add(slot_y.at(0), dy);
      }
    }
  LABEL(0x10AF0A)
    COUNT(2);
    cpu.d[7] -= 1;
    BACK_EDGE(0x10AE5E);
  // Horizontal pass, its distance taken after the vertical one.
  LABEL(0x10AF16)
    COUNT(3);
    cpu.d[7] = distance(hero_prev_screen_x.get(), uint32_t(hero(position_record::screen_x)));
  LABEL(0x10AF22)
    COUNT(2);
    if (sl(cpu.d[7]) <= 0) GOTO(0x10AFAA);
    COUNT(5);
    if (!(hero(position_record::screen_x) > 52 &&
          sl(pf_x_offset.get()) < sl(pf_max_x_offset.get() - 3)))
      GOTO(0x10AF4E);
    COUNT(2);
    add_hero(position_record::screen_x, uint32_t(-1));
    add(slot_x.at(0), uint32_t(-1));
    CALL(inc_pf_x, 0x10AF46)
    COUNT(2);
    cpu.d[6] = 1;
    GOTO(0x10AFA0);
  LABEL(0x10AF4E)
    COUNT(3);
    if (sl(uint32_t(hero(position_record::screen_x)) + 9) > 103) {
      COUNT(5);
      add_hero(position_record::x, uint32_t(-1));
      add_hero(position_record::screen_x, uint32_t(-1));
      add(slot_x.at(0), uint32_t(-1));
      cpu.d[6] = 1;
      GOTO(0x10AFA0);
    }
    COUNT(5);
    if (!(hero(position_record::screen_x) < 44 && sl(pf_x_offset.get()) > 3)) GOTO(0x10AF88);
    COUNT(2);
    add_hero(position_record::screen_x, 1);
    add(slot_x.at(0), 1);
    CALL(dec_pf_x, 0x10AF80)
    COUNT(2);
    cpu.d[6] = 1;
    GOTO(0x10AFA0);
  LABEL(0x10AF88)
    COUNT(3);
    if (sl(uint32_t(hero(position_record::screen_x)) - 9) < -8) {
      COUNT(5);
      add_hero(position_record::x, 1);
      add_hero(position_record::screen_x, 1);
      add(slot_x.at(0), 1);
      cpu.d[6] = 1;
    }
  LABEL(0x10AFA0)
    COUNT(2);
    cpu.d[7] -= 1;
    BACK_EDGE(0x10AF22);
  LABEL(0x10AFAA)
    COUNT(3);
    set_d0(cpu.d[6]);
    movem_pop(kD6D7);
    RTS();
  END
}
REGISTER_ROUTINE(check_screen_edges, 0x10AE5E, 0x10AE84, 0x10AE8A, 0x10AEC2, 0x10AECA, 0x10AF0A,
                 0x10AF16, 0x10AF22, 0x10AF46, 0x10AF4E, 0x10AF80, 0x10AF88, 0x10AFA0, 0x10AFAA);

// reinit_lct_A(): D7 lines left, D6 the instruction, A3 the entry.
ROUTINE(reinit_lct_A, 0x10B5D8, 0x10B6A8) {
  BEGIN(reinit_lct_A)
    COUNT(6);
    movem_push(kD6D7A3);
    cpu.d[6] = load_display_start(plane_a_buffer0.get() + plane_a_page_offset);
    cpu.a[3] = line_starts_a.get();
    cpu.d[7] = screen_lines;
  LABEL(0x10B5F4)
    COUNT(5);
    write32(cpu.a[3], cpu.d[6]);
    cpu.a[3] += 4;
    cpu.d[6] += plane_a_line_bytes;
    cpu.d[7] -= 1;
    if (cpu.d[7] != 0) BACK_EDGE(0x10B5F4);
    COUNT(8);
    push_lct_block(lct_a0.get(), line_starts_a.get());
    CALL_ADDR(dc_write_lct_block_start, 0x10B626)
    COUNT(5);
    cpu.a[7] += 28;
    // The second page starts at plane_a_buffer1 itself.
    cpu.d[6] = load_display_start(plane_a_buffer1.get());
    cpu.a[3] = line_starts_a.get();
    cpu.d[7] = screen_lines;
  LABEL(0x10B63E)
    COUNT(5);
    write32(cpu.a[3], cpu.d[6]);
    cpu.a[3] += 4;
    cpu.d[6] += plane_a_line_bytes;
    cpu.d[7] -= 1;
    if (cpu.d[7] != 0) BACK_EDGE(0x10B63E);
    COUNT(8);
    push_lct_block(lct_a1.get(), line_starts_a.get());
    CALL_ADDR(dc_write_lct_block_start, 0x10B690)
    COUNT(3);
    cpu.a[7] += 28;
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(reinit_lct_A, 0x10B5F4, 0x10B626, 0x10B63E, 0x10B690);

// reinit_lct_B(): D7 the entry number, D6 the instruction, A3 the entry.
ROUTINE(reinit_lct_B, 0x10B6A8, 0x10B750) {
  BEGIN(reinit_lct_B)
    COUNT(7);
    movem_push(kD6D7A3);
    cpu.d[6] = load_display_start(plane_b_buffer.get()) + pf_x_offset.get();
    cpu.a[3] = line_starts_b.get();
    cpu.d[7] = 0;
  // Every line of the picture, but no further than the table's room.
  LABEL(0x10B6CE)
    COUNT(4);
    if (!(sl(cpu.d[7]) < sl(pf_lines.get()) && cpu.d[7] < pf_entries)) GOTO(0x10B6F0);
    COUNT(5);
    write32(cpu.a[3], cpu.d[6]);
    cpu.a[3] += 4;
    cpu.d[6] += pf_line_bytes.get();
    cpu.d[7] += 1;
    BACK_EDGE(0x10B6CE);
  LABEL(0x10B6F0)
    COUNT(9);
    push_lct_block(lct_b0.get(), window_entries());
    CALL_ADDR(dc_write_lct_block_start, 0x10B710)
    COUNT(9);
    cpu.a[7] += 28;
    push_lct_block(lct_b1.get(), window_entries());
    CALL_ADDR(dc_write_lct_block_start, 0x10B73A)
    COUNT(3);
    cpu.a[7] += 28;
    movem_pop(kD6D7A3);
    RTS();
  END
}
REGISTER_ROUTINE(reinit_lct_B, 0x10B6CE, 0x10B6F0, 0x10B710, 0x10B73A);

// inc_pf_x(): D1 entries left, A0 the entry.
ROUTINE(inc_pf_x, 0x10B750, 0x10B790) {
  BEGIN(inc_pf_x)
    COUNT(5);
    pf_x_offset.set(pf_x_offset.get() + 4);
    scroll_x.set(scroll_x.get() + 1);
    cpu.a[0] = line_starts_b.get();
    cpu.d[1] = stepped_entries();
  LABEL(0x10B76E)
    COUNT(2);
    if (sl(cpu.d[1]) <= 0) RTS();
    COUNT(3);
    write32(cpu.a[0], read32(cpu.a[0]) + 4);
    cpu.a[0] += 4;
    cpu.d[1] -= 1;
    BACK_EDGE(0x10B76E);
  END
}
REGISTER_ROUTINE(inc_pf_x, 0x10B76E);

// inc_pf_y(): no registers.
ROUTINE(inc_pf_y, 0x10B790, 0x10B7AC) {
  BEGIN(inc_pf_y)
    COUNT(3);
    scroll_y.set(scroll_y.get() + 1);
    pf_y_offset.set(pf_y_offset.get() + 4);
    RTS();
  END
}
REGISTER_ROUTINE(inc_pf_y);

// dec_pf_x(): D1 entries left, A0 the entry.
ROUTINE(dec_pf_x, 0x10B7AC, 0x10B7EC) {
  BEGIN(dec_pf_x)
    COUNT(5);
    scroll_x.set(scroll_x.get() - 1);
    pf_x_offset.set(pf_x_offset.get() - 4);
    cpu.a[0] = line_starts_b.get();
    cpu.d[1] = stepped_entries();
  LABEL(0x10B7CA)
    COUNT(2);
    if (sl(cpu.d[1]) <= 0) RTS();
    COUNT(3);
    write32(cpu.a[0], read32(cpu.a[0]) - 4);
    cpu.a[0] += 4;
    cpu.d[1] -= 1;
    BACK_EDGE(0x10B7CA);
  END
}
REGISTER_ROUTINE(dec_pf_x, 0x10B7CA);

// dec_pf_y(): no registers.
ROUTINE(dec_pf_y, 0x10B7EC, 0x10B808) {
  BEGIN(dec_pf_y)
    COUNT(3);
    scroll_y.set(scroll_y.get() - 1);
    pf_y_offset.set(pf_y_offset.get() - 4);
    RTS();
  END
}
REGISTER_ROUTINE(dec_pf_y);
