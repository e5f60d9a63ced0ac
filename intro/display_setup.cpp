// The intro's display program, written into the tables the game created: the first twelve
// instructions of both field control tables, plane A's two colour-bank selects, and the two
// line instructions that switch both planes on at the first picture line and off at 478.
#include "intro/intro_steps.h"

namespace {
constexpr uint16_t kSaved = regs_d(2, 2) | regs_a(2, 2);
constexpr int32_t kBlock = -48;  // the twelve instructions, in the frame
constexpr uint32_t kFailed = 0xFFFFFFFFu;

constexpr uint32_t kNoOperation = 0x10000000;
constexpr uint32_t kPlaneAProgram[12] = {
    0xC1000808,  // transparency: never transparent, planes mixed
    0xC2000000,  // plane order 0
    0xC0001010,  // both planes off until the first picture line
    0x78000402,  // plane A: run-length lines
    0xDB000000,  // plane A weight 0
    kNoOperation, kNoOperation, kNoOperation, kNoOperation,
    0xD9000001,  // plane A mosaic off, factor 1
    0xD0000000,  // no region controls
    0xD4000000,
};
constexpr uint32_t kPlaneBProgram[12] = {
    kNoOperation, kNoOperation, kNoOperation,
    0x78000400,  // plane B: plain lines
    0xDC000000,  // plane B weight 0
    kNoOperation, kNoOperation,
    0xCB808080,  // DYUV start values
    kNoOperation,
    0xDA000001,  // plane B mosaic off, factor 1
    kNoOperation, kNoOperation,
};
constexpr uint32_t kBankSelect0 = 0xC3000000, kBankSelect1 = 0xC3000001;
constexpr uint32_t kBankSelect0At = 20, kBankSelect1At = 85;
constexpr uint32_t kPlanesOff = 0xC0001010, kPlanesOn = 0xC0001513;  // CLUT7 on A, DYUV on B
constexpr uint32_t kLastLine = 478;

// MOVE.L #instruction,disp(A5) for each of the twelve.
void build_block(const uint32_t (&program)[12]) {
  for (uint32_t i = 0; i < 12; ++i) frame_slot(kBlock + int32_t(4 * i)).set(program[i]);
}
// The ids array's entries: FCT A, FCT B, LCT A.
uint32_t id(uint32_t index) { return read32(cpu.a[2] + 4 * index); }
// The path and table id for a display write.
void path_and(uint32_t table) {
  cpu.d[0] = cpu.d[2];
  cpu.d[1] = table;
}
}  // namespace

// bumper_display_setup(path, ids, -, -, first_line): D2 the path, A2 the ids; the block at
// -48(A5). The first failed write ends it with -1.
ROUTINE(bumper_display_setup, 0xE103E, 0xE120A) {
  BEGIN(bumper_display_setup)
    COUNT(5);
    link_a5(kBlock);
    movem_push(kSaved);
    cpu.d[2] = cpu.d[0];
    cpu.a[2] = cpu.d[1];
    cpu.d[0] = uint32_t(-128);
    CALL_ADDR(bumper_stack_check_start, 0xE1052)
    COUNT(12 + 7);
    build_block(kPlaneAProgram);
    push_long(frame_slot(kBlock).address());
    push_long(12);
    push_long(0);
    path_and(id(0));
    CALL(bumper_dc_write_fct_block, 0xE10C0)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(5);
    push_long(kBankSelect0);
    push_long(kBankSelect0At);
    path_and(id(0));
    CALL(bumper_dc_write_fct_instr, 0xE10D6)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(5);
    push_long(kBankSelect1);
    push_long(kBankSelect1At);
    path_and(id(0));
    CALL(bumper_dc_write_fct_instr, 0xE10EE)
    COUNT(3);
    cpu.a[7] += 8;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(12 + 7);
    build_block(kPlaneBProgram);
    push_long(frame_slot(kBlock).address());
    push_long(12);
    push_long(0);
    path_and(id(1));
    CALL(bumper_dc_write_fct_block, 0xE1160)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(6);
    push_long(kPlanesOff);
    push_long(1);
    push_long(kLastLine);
    path_and(id(2));
    CALL(bumper_dc_write_lct_instr, 0xE117C)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(6);
    push_long(kPlanesOn);
    push_long(1);
    push_long(frame_param(5));
    path_and(id(2));
    CALL(bumper_dc_write_lct_instr, 0xE119A)
    COUNT(3);
    cpu.a[7] += 12;
    if (cpu.d[0] == kFailed) goto out;
    COUNT(1);
    set_result(0);
  out:
    COUNT(3);
    cpu.a[7] = cpu.a[5] + uint32_t(kBlock) - 4 * uint32_t(__builtin_popcount(kSaved));
    movem_pop(kSaved);
    unlk_a5();
    RTS();
  END
}
REGISTER_ROUTINE(bumper_display_setup, 0xE1052, 0xE10C0, 0xE10D6, 0xE10EE, 0xE1160, 0xE117C, 0xE119A);
