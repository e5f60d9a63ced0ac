// The inventory subscreen's frame: the tool panel on the left, filled and framed by tiles
// whose side pieces vary at random, and the four outlined boxes on the right. draw_edge draws
// one numbered frame tile; the main menu draws its own frame with it too.
#include "game/common/steps.h"
#include "game/game_routines.h"

namespace {
// The panel: its four edges, from which every place of the frame follows.
constexpr int32_t kTop = 28;
constexpr int32_t kBottom = kTop + 193;
constexpr int32_t kLeft = 24;
constexpr int32_t kRight = 132;
constexpr uint32_t kPanelColour = 20;
constexpr int32_t kSideStep = 12, kRowStep = 8;

// Frame tiles: the corners, the rows and the usual side pieces.
constexpr uint32_t kTopLeft = 0, kTopRow = 1, kTopRight = 2, kBottomLeft = 3, kBottomRow = 4, kBottomRight = 5;
constexpr uint32_t kLeftUsual = 7, kRightUsual = 11;
// A side piece is drawn from the module's table for a remainder 0 to 7, the usual one otherwise.
constexpr uint32_t kRandomRange = 32;
constexpr int32_t kVariants = 8;
constexpr uint32_t kLeftBase = 0x11A992, kLeftTable = 0x11A994;
constexpr uint32_t kRightBase = 0x11AA10, kRightTable = 0x11AA12;

constexpr int32_t kSavedBuffer = -4;  // draw_buffer as it was at entry
constexpr uint32_t kOutline = 24;

uint32_t buffer_arg() { return frame_arg(0); }
void push_edge(uint32_t tile, int32_t x, int32_t y) { push_args({tile, x, y, buffer_arg()}); }
void push_box(int32_t left, int32_t top, int32_t right, int32_t bottom, uint32_t fill) {
  push_args({buffer_arg(), left, top, right, bottom, fill, kOutline});
}
// The target of a side table's word for the remainder in D0.
uint32_t variant_target(uint32_t table, uint32_t base) {
  return base + uint32_t(int32_t(int16_t(read16(table + 2 * cpu.d[0]))));
}
bool outside_table(uint32_t r) { return int32_t(r) < 0 || int32_t(r) > kVariants - 1; }
}  // namespace

// draw_edge(tile, x, y, buffer): D0's low word the tile's offset into the table, A0 the table.
ROUTINE(draw_edge, 0x11A8CE, 0x11A906) {
  BEGIN(draw_edge)
    COUNT(9);
    link(6, 0);
    cpu.d[0] = (cpu.d[0] & 0xFFFF0000u) | ((frame_arg(0) << 2) & 0xFFFFu);
    cpu.a[0] = edge_tile_table.address();
    push_args({frame_arg(3), frame_arg(1), frame_arg(2), read32(cpu.a[0] + uint32_t(int32_t(int16_t(cpu.d[0]))))});
    CALL_ADDR(draw_icon_block_start, 0x11A8FA)
    COUNT(3);
    cpu.a[7] += 16;
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_edge, 0x11A8FA);

// draw_border(buffer): D7 the line, row or column; D0 a remainder, then the tile; the frame
// keeps draw_buffer.
ROUTINE(draw_border, 0x11A906, 0x11AC12) {
  BEGIN(draw_border)
    COUNT(6);
    link(6, kSavedBuffer);
    movem_push(kD7);
    local(kSavedBuffer).set(draw_buffer.get());
    draw_buffer.set(buffer_arg());
    cpu.d[7] = uint32_t(kTop);
  LABEL(0x11A91C)
    // The panel, one line of colour at a time, before any tile goes over it.
    COUNT(6);
    push_args({kLeft + 3, cpu.d[7], kRight - 8, cpu.d[7], kPanelColour});
    CALL_ADDR(draw_line_start, 0x11A93A)
    COUNT(4);
    cpu.a[7] += 20;
    cpu.d[7] += 1;
    if (int32_t(cpu.d[7]) <= kBottom) BACK_EDGE(0x11A91C);
    COUNT(2);
    draw_buffer.set(local(kSavedBuffer).get());
    cpu.d[7] = uint32_t(kTop + 12);
  LABEL(0x11A95A)
    // The side rows: two random numbers each, left before right.
    COUNT(1);
    CALL_ADDR(randomize_start, 0x11A960)
    COUNT(1);
    cpu.d[1] = kRandomRange;
    CALL_ADDR(smod32_start, 0x11A966)
    COUNT(3);
    if (outside_table(cpu.d[0])) GOTO(0x11A9E0);
    // The computed jump: the table's word from its base. A word that names none of the
    // four pieces goes to the dispatcher as the next address.
    COUNT(4);
    cpu.d[0] = variant_target(kLeftTable, kLeftBase);
    if (cpu.d[0] == 0x11A9A4) GOTO(0x11A9A4);
    if (cpu.d[0] == 0x11A9B8) GOTO(0x11A9B8);
    if (cpu.d[0] == 0x11A9CC) GOTO(0x11A9CC);
    if (cpu.d[0] == 0x11A9E0) GOTO(0x11A9E0);
    JUMP(cpu.d[0]);
  LABEL(0x11A9A4)
    COUNT(2);
    cpu.d[0] = 6;
    GOTO(0x11A9E4);
  LABEL(0x11A9B8)
    COUNT(2);
    cpu.d[0] = 8;
    GOTO(0x11A9E4);
  LABEL(0x11A9CC)
    COUNT(2);
    cpu.d[0] = 9;
    GOTO(0x11A9E4);
  LABEL(0x11A9E0)
    COUNT(1);
    cpu.d[0] = kLeftUsual;
  LABEL(0x11A9E4)
    COUNT(5);
    push_edge(cpu.d[0], kLeft, int32_t(cpu.d[7]));
    CALL(draw_edge, 0x11A9F2)
    COUNT(2);
    cpu.a[7] += 16;
    CALL_ADDR(randomize_start, 0x11A9FA)
    COUNT(1);
    cpu.d[1] = kRandomRange;
    CALL_ADDR(smod32_start, 0x11AA00)
    COUNT(3);
    if (outside_table(cpu.d[0])) GOTO(0x11AA6A);
    COUNT(4);
    cpu.d[0] = variant_target(kRightTable, kRightBase);
    if (cpu.d[0] == 0x11AA22) GOTO(0x11AA22);
    if (cpu.d[0] == 0x11AA3A) GOTO(0x11AA3A);
    if (cpu.d[0] == 0x11AA52) GOTO(0x11AA52);
    if (cpu.d[0] == 0x11AA6A) GOTO(0x11AA6A);
    JUMP(cpu.d[0]);
  LABEL(0x11AA22)
    COUNT(2);
    cpu.d[0] = 10;
    GOTO(0x11AA6E);
  LABEL(0x11AA3A)
    COUNT(2);
    cpu.d[0] = 12;
    GOTO(0x11AA6E);
  LABEL(0x11AA52)
    COUNT(2);
    cpu.d[0] = 13;
    GOTO(0x11AA6E);
  LABEL(0x11AA6A)
    COUNT(1);
    cpu.d[0] = kRightUsual;
  LABEL(0x11AA6E)
    COUNT(5);
    push_edge(cpu.d[0], kRight - 8, int32_t(cpu.d[7]));
    CALL(draw_edge, 0x11AA7C)
    COUNT(4);
    cpu.a[7] += 16;
    cpu.d[7] += kSideStep;
    if (int32_t(cpu.d[7]) <= kBottom) BACK_EDGE(0x11A95A);
    COUNT(1);
    cpu.d[7] = uint32_t(kLeft + 8);
  LABEL(0x11AA8A)
    // The top and bottom rows; the corners come after them and cover their ends.
    COUNT(5);
    push_edge(kTopRow, int32_t(cpu.d[7]), kTop);
    CALL(draw_edge, 0x11AA9C)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(kBottomRow, int32_t(cpu.d[7]), kBottom);
    CALL(draw_edge, 0x11AAB0)
    COUNT(4);
    cpu.a[7] += 16;
    cpu.d[7] += kRowStep;
    if (int32_t(cpu.d[7]) < kRight) BACK_EDGE(0x11AA8A);
    COUNT(5);
    push_edge(kTopLeft, kLeft - 12, kTop);
    CALL(draw_edge, 0x11AAC8)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(kTopRow, kRight - 8, kTop);
    CALL(draw_edge, 0x11AADE)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(kTopRight, kRight, kTop);
    CALL(draw_edge, 0x11AAF4)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(kBottomLeft, kLeft, kBottom);
    CALL(draw_edge, 0x11AB0A)
    COUNT(6);
    cpu.a[7] += 16;
    push_edge(kBottomRight, kRight - 8, kBottom);
    CALL(draw_edge, 0x11AB20)
    // The four boxes of the right half.
    COUNT(9);
    cpu.a[7] += 16;
    push_box(176, 28, 316, 80, 12);
    CALL_ADDR(draw_outlined_box_start, 0x11AB44)
    COUNT(9);
    cpu.a[7] += 28;
    push_box(176, 84, 258, 165, 20);
    CALL_ADDR(draw_outlined_box_start, 0x11AB6C)
    COUNT(9);
    cpu.a[7] += 28;
    push_box(264, 84, 316, 165, 20);
    CALL_ADDR(draw_outlined_box_start, 0x11AB94)
    COUNT(9);
    cpu.a[7] += 28;
    push_box(176, 169, 316, 227, 12);
    CALL_ADDR(draw_outlined_box_start, 0x11ABBC)
    COUNT(4);
    cpu.a[7] += 28;
    movem_pop(kD7);
    unlk(6);
    RTS();
  END
}
REGISTER_ROUTINE(draw_border, 0x11A91C, 0x11A93A, 0x11A95A, 0x11A960, 0x11A966, 0x11A9A4, 0x11A9B8, 0x11A9CC,
                 0x11A9E0, 0x11A9E4, 0x11A9F2, 0x11A9FA, 0x11AA00, 0x11AA22, 0x11AA3A, 0x11AA52, 0x11AA6A,
                 0x11AA6E, 0x11AA7C, 0x11AA8A, 0x11AA9C, 0x11AAB0, 0x11AAC8, 0x11AADE, 0x11AAF4, 0x11AB0A,
                 0x11AB20, 0x11AB44, 0x11AB6C, 0x11AB94, 0x11ABBC);
