// The way into a place's playfield from the main routine: plane A cleared, the playfield
// sized and shown at its start view, plane A brought in front, then the playfield loop; the
// music stops afterwards unless the game was won.
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/playfield/line_tables.h"

namespace {
// playfield and demo_playfield(place, music, with_enemies, reserved, start_x, start_y,
// view_x, view_y, resumed, last), after LINK A6.
constexpr int kPlace = 0, kMusic = 1, kWithEnemies = 2, kStartX = 4, kStartY = 5, kViewX = 6, kViewY = 7,
              kResumed = 8, kLast = 9;
constexpr uint32_t kArgs = 10;
constexpr uint32_t kHeaderLongs = 8;  // plane A's first 32 bytes, before the first page
constexpr uint32_t kWon = 0xFFFFFFFE;  // -2: the game is over, its ending has its own music

// The low byte of argument n (MOVEQ #0 then MOVE.B of the long's last byte).
uint32_t low_byte(int n) { return read8(cpu.a[6] + 8 + 4 * uint32_t(n) + 3); }
int32_t sl(uint32_t v) { return int32_t(v); }
}  // namespace

// playfield(place, music, with_enemies, reserved, start_x, start_y, view_x, view_y, resumed,
// last): no registers kept; the arguments are handed on from the frame.
ROUTINE(playfield, 0x108EAC, 0x108EF4) {
  BEGIN(playfield)
    COUNT(20);
    link(6, 0);
    push_long(low_byte(kLast));
    push_long(low_byte(kResumed));
    for (int n = kViewY; n >= kPlace; --n) push_long(frame_arg(n));
    CALL(demo_playfield, 0x108EE4)
    COUNT(3);
    cpu.a[7] += 4 * kArgs;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(playfield, 0x108EE4);

// demo_playfield(place, music, with_enemies, reserved, start_x, start_y, view_x, view_y,
// resumed, last): D7 the loop's result; D0 the header long being cleared.
ROUTINE(demo_playfield, 0x108EF4, 0x108FFC) {
  BEGIN(demo_playfield)
    COUNT(3);
    link(6, 0);
    movem_push(kD7);
    CALL_ADDR(clear_area_experiences_start, 0x108F00)
    COUNT(4);
    place_number.set(frame_arg(kPlace));
    push_long(plane_a_buffer0.get() + line_tables::plane_a_page_offset);
    CALL_ADDR(clear_wide_buffer_start, 0x108F16)
    COUNT(2);
    cpu.a[7] += 4;
    cpu.d[0] = 0;
  // Plane A's header longs, which neither page clear reaches.
  LABEL(0x108F1A)
    COUNT(4);
    write32(plane_a_buffer0.get() + 4 * cpu.d[0], 0);
    cpu.d[0] += 1;
    if (cpu.d[0] < kHeaderLongs) BACK_EDGE(0x108F1A);
    COUNT(2);
    push_long(plane_a_buffer1.get());
    CALL_ADDR(clear_wide_buffer_start, 0x108F36)
    COUNT(4);
    cpu.a[7] += 4;
    draw_buffer.set(plane_b_buffer.get());
    push_long(frame_arg(kPlace));
    CALL_ADDR(init_playfield_size_start, 0x108F4C)
    // The start view, held inside the playfield on its far sides only.
    COUNT(11);
    cpu.a[7] += 4;
    pf_lct_select.set(0);
    pf_x_offset.set(frame_arg(kViewX) << 2);
    pf_y_offset.set(frame_arg(kViewY) << 2);
    if (sl(pf_x_offset.get()) > sl(pf_max_x_offset.get())) pf_x_offset.set(pf_max_x_offset.get());
    if (sl(pf_y_offset.get()) > sl(pf_max_y_offset.get())) pf_y_offset.set(pf_max_y_offset.get());
    cpu.d[0] = pf_x_offset.get();
    cpu.d[1] = 4;
    CALL_ADDR(sdiv32_start, 0x108F90)
    COUNT(4);
    scroll_x.set(cpu.d[0]);
    cpu.d[0] = pf_y_offset.get();
    cpu.d[1] = 4;
    CALL_ADDR(sdiv32_start, 0x108FA2)
    COUNT(2);
    scroll_y.set(cpu.d[0]);
    CALL_ADDR(init_playfield_start, 0x108FAC)
    COUNT(1);
    CALL_ADDR(plane_A_over_B_start, 0x108FB2)
    COUNT(12);
    push_args({frame_arg(kMusic), frame_arg(kWithEnemies), frame_arg(kStartX), frame_arg(kStartY),
               low_byte(kResumed), low_byte(kLast)});
    CALL(drop_sprite, 0x108FDA)
    COUNT(4);
    cpu.a[7] += 24;
    cpu.d[7] = cpu.d[0];
    if (cpu.d[7] != kWon) {
      COUNT(1);
      CALL_ADDR(stop_music_start, 0x108FE6);
    }
    COUNT(5);
    pf_lct_select.set(1);
    set_d0(cpu.d[7]);
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(demo_playfield, 0x108F00, 0x108F16, 0x108F1A, 0x108F36, 0x108F4C, 0x108F90, 0x108FA2, 0x108FAC,
                 0x108FB2, 0x108FDA, 0x108FE6);
