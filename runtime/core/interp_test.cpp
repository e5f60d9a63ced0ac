#include <gtest/gtest.h>

#include <vector>

#include "runtime/core/interp.h"
#include "runtime/core/routine.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"

namespace {

constexpr uint32_t kProg = 0x2000;         // outside the translated range
constexpr uint32_t kNative = 0x100000;     // inside it

void put_words(uint32_t at, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    write16(at, w);
    at += 2;
  }
}

class Interp : public testing::Test {
 protected:
  void SetUp() override { harness::reset(); }
  void TearDown() override { reset_test_seams(); }
};

}  // namespace

TEST_F(Interp, TranslatedAddressReturnsAtOnceWithoutCounting) {
  EXPECT_EQ(interp_run(kNative + 0x40), kNative + 0x40);
  EXPECT_EQ(timebase.counter, 0);
}

TEST_F(Interp, BranchToItselfYieldsAtTheDeadlineWithItsOwnAddress) {
  put_words(kProg, {0x4E71, 0x60FE});  // NOP; BRA.S *
  timebase.deadline = 7;
  EXPECT_EQ(interp_run(kProg), kProg + 2);
  EXPECT_EQ(timebase.counter, 7);
  EXPECT_EQ(timebase.event_flag, 1u);
}

TEST_F(Interp, ForwardBranchesAndAbsoluteJumpsNeverYield) {
  // BRA.S +2; NOP; JMP (A0) into translated code, with the deadline long past.
  put_words(kProg, {0x6002, 0x4E71, 0x4ED0});
  cpu.a[0] = kNative;
  timebase.deadline = 0;
  EXPECT_EQ(interp_run(kProg), kNative);
  EXPECT_EQ(timebase.counter, 2);
  EXPECT_EQ(timebase.event_flag, 0u);
}

TEST_F(Interp, PcRelativeJumpBackYields) {
  put_words(kProg, {0x4E71, 0x4EFA, 0xFFFC});  // NOP; JMP -4(PC) -> the NOP
  timebase.deadline = 3;
  EXPECT_EQ(interp_run(kProg), kProg);
  EXPECT_EQ(timebase.counter, 4);
  EXPECT_EQ(timebase.event_flag, 1u);
}

TEST_F(Interp, DbraYieldsOnTakenBranchesButNotOnTheFinalPass) {
  put_words(kProg, {0x51C8, 0xFFFE, 0x4EF9, 0x0010, 0x0000});  // DBRA D0,*; JMP $100000
  cpu.d[0] = 0xABCD0001;
  timebase.deadline = 0;
  EXPECT_EQ(interp_run(kProg), kProg);  // D0.w 1 -> 0, taken
  EXPECT_EQ(cpu.d[0], 0xABCD0000u);
  timebase.event_flag = 0;
  EXPECT_EQ(interp_run(kProg), kNative);  // 0 -> -1 falls through
  EXPECT_EQ(cpu.d[0], 0xABCDFFFFu);
  EXPECT_EQ(timebase.event_flag, 0u);
  EXPECT_EQ(timebase.counter, 3);
}

namespace {
uint32_t native_sets_d0(uint32_t) {
  cpu.d[0] = 42;
  return pop_long();
}
uint32_t native_yields(uint32_t) {
  timebase.event_flag = 1;
  return kNative + 0x200;  // a loop head of its own
}
}  // namespace

TEST_F(Interp, CallsIntoTranslatedCode) {
  register_entry(kNative + 0x100, native_sets_d0);
  register_entry(kNative + 0x180, native_yields);
  // JSR $100100; ADDQ.L #1,D0; JSR $100180; NOP
  put_words(kProg, {0x4EB9, 0x0010, 0x0100, 0x5280, 0x4EB9, 0x0010, 0x0180, 0x4E71});
  const uint32_t top = cpu.a[7];
  EXPECT_EQ(interp_run(kProg), kNative + 0x200);  // the yielding callee's address goes up
  EXPECT_EQ(cpu.d[0], 43u);                         // the normal return went on after the JSR
  EXPECT_EQ(cpu.a[7], top - 4);                     // the second return address is still pushed
  EXPECT_EQ(read32(cpu.a[7]), kProg + 14);
  EXPECT_EQ(timebase.counter, 3);
}

TEST_F(Interp, RtsIntoTranslatedRangeEndsTheRun) {
  put_words(kProg, {0x4E75});
  cpu.a[7] -= 4;
  write32(cpu.a[7], kNative + 0x300);
  EXPECT_EQ(interp_run(kProg), kNative + 0x300);
  EXPECT_EQ(cpu.a[7], harness::kStackTop);
}

TEST_F(Interp, StackPointerByteStepsAndMovemOfA7) {
  // MOVE.B D0,-(A7); MOVE.L A7,D2; MOVE.B (A7)+,D1; MOVEM.L D0/A7,-(A7); BRA.S *
  put_words(kProg, {0x1F00, 0x240F, 0x121F, 0x48E7, 0x8001, 0x60FE});
  cpu.d[0] = 0x12345678;
  cpu.d[1] = 0xFFFFFFFF;
  const uint32_t top = cpu.a[7];
  timebase.deadline = 5;
  interp_run(kProg);
  EXPECT_EQ(cpu.d[2], top - 2);
  EXPECT_EQ(cpu.d[1], 0xFFFFFF78u);
  EXPECT_EQ(cpu.a[7], top - 8);
  EXPECT_EQ(read32(top - 4), top);  // A7 from before the instruction
  EXPECT_EQ(read32(top - 8), 0x12345678u);
}

TEST_F(Interp, TasTakesFlagsFromTheByteBeforeSettingBit7) {
  put_words(kProg, {0x4AD0, 0x60FE});  // TAS (A0); BRA.S *
  cpu.a[0] = 0x3000;
  timebase.deadline = 0;
  interp_run(kProg);
  EXPECT_EQ(read8(0x3000), 0x80u);
  EXPECT_EQ(cpu.z, 1);
  EXPECT_EQ(cpu.n, 0);
  interp_run(kProg);
  EXPECT_EQ(read8(0x3000), 0x80u);
  EXPECT_EQ(cpu.z, 0);
  EXPECT_EQ(cpu.n, 1);
}

namespace {
std::vector<std::pair<uint32_t, uint32_t>> traps;
uint32_t trap_stub(uint32_t code, uint32_t pc) {
  traps.push_back({code, pc});
  if (code == 7) {
    cpu.d[3] = 0x77;
    return pc;
  }
  return 0x5000;  // e.g. a signal routine: the run goes there
}
uint32_t must_not_run(uint32_t entry) {
  ADD_FAILURE() << "native code called in interpreter-only mode";
  return pop_long();
}
}  // namespace

// A small program with a loop, a subroutine saving registers with MOVEM, and two system
// calls, run from a translated address in interpreter-only mode.
TEST_F(Interp, InterpreterOnlyProgram) {
  run_options.interpreter_only = true;
  trap0_handler = trap_stub;
  traps.clear();
  register_entry(kNative + 0x14, must_not_run);
  put_words(kNative, {
                         0x7000,                  // 100000 MOVEQ #0,D0
                         0x7204,                  // 100002 MOVEQ #4,D1
                         0x6100, 0x000E,          // 100004 BSR.W 100014
                         0x51C9, 0xFFFA,          // 100008 DBRA D1,100004
                         0x4E40, 0x0007,          // 10000C TRAP #0 / 7
                         0x4E40, 0x0099,          // 100010 TRAP #0 / $99
                         0x48E7, 0x3000,          // 100014 MOVEM.L D2-D3,-(A7)
                         0x7403,                  // 100018 MOVEQ #3,D2
                         0xD082,                  // 10001A ADD.L D2,D0
                         0x4CDF, 0x000C,          // 10001C MOVEM.L (A7)+,D2-D3
                         0x4E75,                  // 100020 RTS
                     });
  cpu.d[2] = 0x11111111;
  cpu.d[3] = 0x33333333;
  EXPECT_EQ(interp_run(kNative), 0x5000u);
  EXPECT_EQ(cpu.d[0], 15u);
  EXPECT_EQ(cpu.d[1], 0xFFFFu);
  EXPECT_EQ(cpu.d[2], 0x11111111u);
  EXPECT_EQ(cpu.d[3], 0x77u);
  EXPECT_EQ(cpu.a[7], harness::kStackTop);
  EXPECT_EQ(timebase.counter, 2 + 5 * 7 + 2);
  ASSERT_EQ(traps.size(), 2u);
  EXPECT_EQ(traps[0], std::make_pair(7u, kNative + 0x10));
  EXPECT_EQ(traps[1], std::make_pair(0x99u, kNative + 0x14));
}

TEST_F(Interp, NestedRunsKeepTheOuterState) {
  // The native callee interprets code of its own through call_m68k before returning.
  static auto inner = [](uint32_t) -> uint32_t {
    put_words(0x2800, {0x7063, 0x4E75});  // MOVEQ #99,D0; RTS
    cpu.a[7] -= 4;
    write32(cpu.a[7], kNative + 0x500);
    const uint32_t r = call_m68k(0x2800);  // returns to the translated address below
    EXPECT_EQ(r, kNative + 0x500);
    return pop_long();
  };
  register_entry(kNative + 0x100, +inner);
  put_words(kProg, {0x4EB9, 0x0010, 0x0100, 0x5280, 0x4EF9, 0x0010, 0x0000});
  EXPECT_EQ(interp_run(kProg), kNative);
  EXPECT_EQ(cpu.d[0], 100u);
}

// The report's pc line names the instruction that stopped, whatever the main loop last
// dispatched.
TEST_F(Interp, UnsupportedWordsAndCpuExceptionsAreFatal) {
  struct Row {
    std::initializer_list<uint16_t> code;
    const char* message;
    const char* pc = "002000";
  };
  const Row rows[] = {
      {{0x4E41}, "interpreter: unsupported opcode 4e41 at 002000"},
      {{0xA123}, "interpreter: unsupported opcode a123 at 002000"},
      {{0xF200}, "interpreter: unsupported opcode f200 at 002000"},
      {{0x4E73}, "interpreter: unsupported opcode 4e73 at 002000"},   // RTE
      {{0x4AFC}, "CPU exception 4 at 002000"},                       // ILLEGAL
      {{0x80C1}, "CPU exception 5 at 002002"},                       // DIVU.W D1,D0 by 0
      {{0x81FC, 0x0000}, "CPU exception 5 at 002004"},               // DIVS.W #0,D0
      {{0x4181}, "CPU exception 6 at 002002"},                       // CHK.W D1,D0, 5 > 3
      // After a NOP and a MOVEQ: not where the run began.
      {{0x4E71, 0x7405, 0x000E}, "interpreter: unsupported opcode 000e at 002004", "002004"},
      {{0x4E71, 0x4AFC}, "CPU exception 4 at 002002", "002002"},
      {{0x4E71, 0x81FC, 0x0000}, "CPU exception 5 at 002006", "002002"},
      {{0x4E71, 0x4181}, "CPU exception 6 at 002004", "002002"},
  };
  for (const Row& r : rows) {
    put_words(kProg, r.code);
    cpu.pc = 0x10433C;  // the module's entry, where the main loop last was
    cpu.d[0] = 5;
    cpu.d[1] = 3 << 16;  // a zero low word divides by zero
    if ((r.code.end()[-1] & 0xF1C0) == 0x4180) cpu.d[1] = 3;  // CHK bound 3 below D0
    // A CPU exception's line ends with the symbol of its address, none here.
    const std::string report = std::string(r.message) + "( \\(\\?\\))?\n  pc=" + r.pc + " d=";
    EXPECT_EXIT(interp_run(kProg), testing::ExitedWithCode(1), report) << report;
  }
}

TEST_F(Interp, ChkInBoundsChangesNothing) {
  put_words(kProg, {0x4181, 0x60FE});  // CHK.W D1,D0; BRA.S *
  cpu.d[0] = 3;
  cpu.d[1] = 3;
  set_ccr_byte(0x1F);
  timebase.deadline = 0;
  EXPECT_EQ(interp_run(kProg), kProg + 2);
  EXPECT_EQ(ccr_byte(), 0x1F);
}

TEST_F(Interp, OddWordAndLongAccessesGoByteByByte) {
  // MOVE.L (A0),D0; MOVE.W D0,(A1); BRA.S *
  put_words(kProg, {0x2010, 0x3280, 0x60FE});
  cpu.a[0] = 0x3001;
  cpu.a[1] = 0x3101;
  for (uint32_t i = 0; i < 4; ++i) write8(0x3001 + i, 0x11 * (i + 1));
  timebase.deadline = 0;
  EXPECT_EQ(interp_run(kProg), kProg + 4);
  EXPECT_EQ(cpu.d[0], 0x11223344u);
  EXPECT_EQ(read8(0x3101), 0x33u);
  EXPECT_EQ(read8(0x3102), 0x44u);
}

// Addressing and flags through single steps: each row runs one instruction at kProg from
// the state its set-up leaves and checks what the instruction must change (and keep).
TEST_F(Interp, SingleStepsAddressAndSetFlags) {
  struct Row {
    const char* what;
    std::initializer_list<uint16_t> code;
    void (*setup)();
    void (*check)();
  };
  const Row rows[] = {
      {"MOVE.B (A7)+,D1 steps A7 by 2", {0x121F},
       [] { cpu.a[7] = 0x4000; write8(0x4000, 0x5A); cpu.d[1] = 0xFFFFFFFF; },
       [] { EXPECT_EQ(cpu.a[7], 0x4002u); EXPECT_EQ(cpu.d[1], 0xFFFFFF5Au); }},
      {"MOVE.W -2(A2,D3.W),D0 with a negative word index", {0x3032, 0x30FE},
       [] { cpu.a[2] = 0x10000; cpu.d[3] = 0x0001FFFE; cpu.d[0] = 0xAAAAAAAA; write16(0xFFFC, 0xBEEF); },
       [] { EXPECT_EQ(cpu.d[0], 0xAAAABEEFu); EXPECT_EQ(cpu.n, 1); }},
      {"LEA 4(PC,A1.L),A0 from the extension word", {0x41FB, 0x9804},
       [] { cpu.a[1] = 0x100; },
       [] { EXPECT_EQ(cpu.a[0], kProg + 2 + 0x100 + 4); }},
      {"MOVE.L #$12345678,D1 takes two words", {0x223C, 0x1234, 0x5678},
       [] {},
       [] { EXPECT_EQ(cpu.d[1], 0x12345678u); EXPECT_EQ(interp_pc, kProg + 6); }},
      {"MOVE.B #$80,D2 is its word's low byte", {0x143C, 0xFF80},
       [] { cpu.d[2] = 0x11111111; },
       [] { EXPECT_EQ(cpu.d[2], 0x11111180u); EXPECT_EQ(cpu.n, 1); EXPECT_EQ(interp_pc, kProg + 4); }},
      {"MOVEA.W #$8001,A4 sign-extends", {0x387C, 0x8001},
       [] { set_ccr_byte(0x04); },
       [] { EXPECT_EQ(cpu.a[4], 0xFFFF8001u); EXPECT_EQ(ccr_byte(), 0x04); }},
      {"ADD.B D1,D0 overflows", {0xD001},
       [] { cpu.d[0] = 0x7F; cpu.d[1] = 1; },
       [] { EXPECT_EQ(cpu.d[0], 0x80u); EXPECT_EQ(ccr_byte(), 0x0A); }},  // N V
      {"CMP.W D1,D0 borrows and keeps X", {0xB041},
       [] { cpu.d[0] = 0; cpu.d[1] = 1; set_ccr_byte(0x10); },
       [] { EXPECT_EQ(cpu.d[0], 0u); EXPECT_EQ(ccr_byte(), 0x19); }},  // X N C
      {"SUBX.L D1,D0 to zero keeps Z", {0x9181},
       [] { cpu.d[0] = 5; cpu.d[1] = 4; set_ccr_byte(0x14); },
       [] { EXPECT_EQ(cpu.d[0], 0u); EXPECT_EQ(ccr_byte(), 0x04); }},
      {"SEQ D0 with Z set", {0x57C0},
       [] { cpu.d[0] = 0x12345600; set_ccr_byte(0x04); },
       [] { EXPECT_EQ(cpu.d[0], 0x123456FFu); }},
      {"SGT D1 with Z set", {0x5EC1},
       [] { cpu.d[1] = 0x123456AA; set_ccr_byte(0x04); },
       [] { EXPECT_EQ(cpu.d[1], 0x12345600u); }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    harness::reset();
    put_words(kProg, r.code);
    r.setup();
    interp_pc = kProg;
    interp_step();
    r.check();
    EXPECT_EQ(timebase.counter, 0);  // a step counts nothing; interp_run does
  }
}

namespace {
uint32_t counter_seen;
uint32_t native_counts(uint32_t) {
  counter_seen = uint32_t(timebase.counter);
  timebase.counter += 100;  // the callee's own instructions
  return pop_long();
}
}  // namespace

// Runs of register-only instructions between branches and calls: the time seen by a callee
// and by the yield test, the result, and a run split by a yield ending as the straight one.
TEST_F(Interp, RegisterLoopsCountEveryInstruction) {
  uint32_t d0 = 0;
  for (uint32_t d2 = 9;; --d2) {
    d0 += 0x01234567;
    d0 = d0 << 3 | d0 >> 29;
    d0 ^= d2;
    if (d2 == 0) break;
  }
  for (int64_t deadline : {kNoTime, int64_t(20)}) {
    SCOPED_TRACE(deadline);
    harness::reset();
    register_entry(kNative + 0x100, native_counts);
    put_words(kProg, {
                         0x7000,          // MOVEQ #0,D0
                         0x343C, 0x0009,  // MOVE.W #9,D2
                         0xD081,          // loop: ADD.L D1,D0
                         0xE798,          // ROL.L #3,D0
                         0xB580,          // EOR.L D2,D0
                         0x51CA, 0xFFF8,  // DBRA D2,loop
                         0x4EB9, 0x0010, 0x0100,  // JSR native_counts
                         0x7601,          // MOVEQ #1,D3
                         0x4EF9, 0x0010, 0x0000,  // JMP $100000
                     });
    cpu.d[1] = 0x01234567;
    cpu.d[2] = 0;
    timebase.deadline = deadline;
    uint32_t at = interp_run(kProg);
    if (deadline == 20) {
      EXPECT_EQ(at, kProg + 6);  // the first taken DBRA at or past 20: 2 + 5 * 4
      EXPECT_EQ(timebase.counter, 22);
      EXPECT_EQ(timebase.event_flag, 1u);
      timebase.deadline = kNoTime;
      at = interp_run(at);
    }
    EXPECT_EQ(at, kNative);
    EXPECT_EQ(counter_seen, 2u + 10 * 4 + 1);
    EXPECT_EQ(timebase.counter, 2 + 10 * 4 + 1 + 100 + 2);
    EXPECT_EQ(cpu.d[0], d0);
    EXPECT_EQ(cpu.d[2], 0xFFFFu);
    EXPECT_EQ(cpu.d[3], 1u);
  }
}

TEST_F(Interp, RegisterOnlyCodeFallingIntoTranslatedCodeStopsThere) {
  constexpr uint32_t kBelow = kTranslatedStart - 8;
  // MOVEQ #7,D0; ADDQ.L #1,D0; SWAP D0; EXG D0,D1
  put_words(kBelow, {0x7007, 0x5280, 0x4840, 0xC141});
  cpu.d[1] = 0x55;
  interp_pc = 0x1234;
  EXPECT_EQ(interp_run(kBelow), kTranslatedStart);
  EXPECT_EQ(interp_pc, 0x1234u);  // the caller's own state is back
  EXPECT_EQ(cpu.d[0], 0x55u);
  EXPECT_EQ(cpu.d[1], 0x00080000u);
  EXPECT_EQ(timebase.counter, 4);
  // A branch there ends the run as well, with the deadline long past and no yield.
  put_words(kBelow, {0x6006});  // BRA.S to the start of the translated range
  timebase.deadline = 0;
  EXPECT_EQ(interp_run(kBelow), kTranslatedStart);
  EXPECT_EQ(timebase.counter, 5);
  EXPECT_EQ(timebase.event_flag, 0u);
}

namespace {
int64_t time_at_trap;
uint32_t trap_counts(uint32_t, uint32_t pc) {
  time_at_trap = timebase.counter;
  timebase.counter += 50;  // the system call's own time
  return pc;
}
}  // namespace

// A system call after memory moves sees the time as it stands, and what it adds counts on.
TEST_F(Interp, SystemCallsSeeAndMoveTheTime) {
  trap0_handler = trap_counts;
  // MOVE.L (A0)+,D1; MOVE.W D1,-(A1); TRAP #0 / 1; MOVEQ #0,D0; BRA.S *
  put_words(kProg, {0x2218, 0x3301, 0x4E40, 0x0001, 0x7000, 0x60FE});
  cpu.a[0] = 0x3000;
  cpu.a[1] = 0x3100;
  write32(0x3000, 0x12345678);
  timebase.deadline = 60;
  EXPECT_EQ(interp_run(kProg), kProg + 10);
  EXPECT_EQ(time_at_trap, 3);
  EXPECT_EQ(timebase.counter, 3 + 50 + 2 + 5);  // BRA.S * runs until the deadline is passed
  EXPECT_EQ(read16(0x30FE), 0x5678u);
}

// Memory and immediate operands beside register-only neighbours, in every group whose
// register forms run without the PC: the extension words are taken and the PC steps past.
TEST_F(Interp, OperandsOfEveryFormInOneRun) {
  put_words(kProg, {
                       0x7001,                  // MOVEQ #1,D0
                       0x8058,                  // OR.W (A0)+,D0
                       0x80BC, 0x0100, 0x0000,  // OR.L #$01000000,D0
                       0xC07C, 0x0FFF,          // AND.W #$0FFF,D0
                       0xD068, 0x0002,          // ADD.W 2(A0),D0
                       0x9079, 0x0000, 0x3006,  // SUB.W $3006,D0
                       0xB0BC, 0x0000, 0x0FFF,  // CMP.L #$FFF,D0
                       0x5A48,                  // ADDQ.W #5,A0
                       0x3200,                  // MOVE.W D0,D1
                       0xE349,                  // LSL.W #1,D1
                       0x60FE,                  // BRA.S *
                   });
  cpu.a[0] = 0x3000;
  write16(0x3000, 0x0F00);  // OR.W (A0)+
  write16(0x3004, 0x0020);  // ADD.W 2(A0) after the step
  write16(0x3006, 0x0001);  // SUB.W $3006
  timebase.deadline = 0;
  EXPECT_EQ(interp_run(kProg), kProg + 36);
  EXPECT_EQ(cpu.d[0], 0x01000F20u);
  EXPECT_EQ(cpu.a[0], 0x3007u);
  EXPECT_EQ(cpu.d[1], 0x1E40u);
  EXPECT_EQ(timebase.counter, 11);
}

// Conditional branches in a run: a word displacement skipped when not taken, a DBcc whose
// condition holds (no count), a taken word branch back that yields, and taken and not taken
// word branches forward that never do.
TEST_F(Interp, ConditionalBranchesInARun) {
  put_words(kProg, {
                       0x7000,          // 2000 MOVEQ #0,D0 (Z set)
                       0x6600, 0x0010,  // 2002 BNE.W 2014 (not taken)
                       0x57C9, 0x0010,  // 2006 DBEQ D1,2018 (Z holds: falls through)
                       0x5240,          // 200A ADDQ.W #1,D0
                       0x0C40, 0x0003,  // 200C CMPI.W #3,D0
                       0x6D00, 0xFFF8,  // 2010 BLT.W 200A
                       0x6700, 0x0004,  // 2014 BEQ.W 201A
                       0x4E71,          // 2018 NOP
                       0x4EF9, 0x0010, 0x0000,  // 201A JMP $100000
                   });
  cpu.d[1] = 0x1234;
  timebase.deadline = 6;
  EXPECT_EQ(interp_run(kProg), 0x200Au);  // the first taken BLT back, at time 6
  EXPECT_EQ(timebase.counter, 6);
  EXPECT_EQ(timebase.event_flag, 1u);
  EXPECT_EQ(cpu.d[1], 0x1234u);
  timebase.event_flag = 0;
  timebase.deadline = kNoTime;
  EXPECT_EQ(interp_run(0x200A), kNative);
  EXPECT_EQ(cpu.d[0], 3u);
  EXPECT_EQ(timebase.counter, 6 + 6 + 2);  // two more rounds of three, BEQ and JMP
  EXPECT_EQ(timebase.event_flag, 0u);
}
