/*
 * Calls the driver bindings with a trap double in place of the real dispatcher, so the checks
 * cover the registers each trap receives and what the binding makes of the answer. A table drives
 * most of it: run() fills the registers with patterns, pushes the arguments and calls the entry,
 * once with success and once with an error for each row. Further tests look at output variables,
 * the D1 left behind and a yield at a shared block. run() clears the double's record, so checks
 * after a call see that call alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "game/lib/bindings_test_util.h"
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
constexpr uint32_t kP = 0xA000;

// One call and what it must look like at the trap. regs and answer may be empty, and both are
// tested before they are called.
struct Row {
  const char* name;
  uint32_t start;
  std::vector<uint32_t> args;
  uint32_t trap;                    // 0x8E set-status or 0x8D get-status
  uint32_t status;                  // D1.w at the trap
  int32_t function;                 // D2 at the trap, -1: not looked at
  std::function<void(const CpuState&)> regs;  // further registers at the trap
  std::function<void()> answer;     // results the driver leaves
  uint32_t result;
};

uint32_t run(uint32_t start, const std::vector<uint32_t>& args, std::function<void()> answer, uint16_t error,
             libtest::TrapDouble& dbl) {
  harness::reset();
  cpu.a[5] = kA5;
  lib_errno.set(0x5555);
  dbl.traps.clear();
  // The row's answer sets the result registers first, then os_ok or os_fail settles success or
  // error. Returning pc lets the binding continue after the trap.
  dbl.answer = [&](uint32_t, uint32_t pc) {
    if (answer) answer();
    if (error) os_fail(error); else os_ok();
    return pc;
  };
  // D1 is not compared below, because a binding with a second argument returns that argument in
  // it. The other registers get a pattern with their own number, so a wrong or partial restore
  // shows.
  cpu.d[1] = 0xCAFE0011;
  for (int i = 2; i < 8; ++i) cpu.d[i] = 0xD0D00000 + i;
  for (int i = 0; i < 5; ++i) cpu.a[i] = 0xA0A00000 + i;
  // Pushed from last to first, so the first argument lies just above the return address.
  for (auto it = args.rbegin(); it != args.rend(); ++it) push_long(*it);
  const uint32_t r = harness::call(start);
  // The caller removes the arguments; only then must A7 be back at the top.
  cpu.a[7] += 4 * uint32_t(args.size());
  EXPECT_EQ(cpu.a[7], harness::kStackTop);
  for (int i = 2; i < 8; ++i) EXPECT_EQ(cpu.d[i], 0xD0D00000u + i) << "D" << i;
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cpu.a[i], 0xA0A00000u + i) << "A" << i;
  return r;
}
#define REGS [](const CpuState& r)
}  // namespace

TEST(DriverBindings, RegistersAtTheTrapAndResults) {
  // Some arguments have bits above the low word, such as 0x10005, to tell a word load from a long
  // one: D3 goes from 0xD0D00003 to 0xD0D00005 and keeps its high half. A long load shows the full
  // value, as 0x30003 in D5 for dc_fct_to_lct.
  const Row rows[] = {
      {"cdfm_play", cdfm_play_start, {3, kP}, 0x8E, 0x2D, -1, REGS { EXPECT_EQ(r.a[0], kP); }, nullptr, 0},
      {"cdfm_abort", cdfm_abort_start, {3}, 0x8E, 0x31, -1, REGS { EXPECT_EQ(r.a[0], 0xA0A00000u); }, nullptr, 0},
      {"cdfm_setstat_39", cdfm_setstat_39_start, {3}, 0x8E, 0x39, -1, nullptr, nullptr, 0},
      {"sm_create", sm_create_start, {4, 0x10005, 0x20007, kP}, 0x8E, 0x3B, 0,
       REGS { EXPECT_EQ(r.d[3], 0xD0D00005u); EXPECT_EQ(r.d[4], 0xD0D00007u); EXPECT_EQ(r.a[1], kP); },
       [] { cpu.d[0] = 2; cpu.a[0] = 0x123456; }, 2},
      {"sm_output", sm_output_start, {4, 0x30002, kP}, 0x8E, 0x3B, 1,
       REGS { EXPECT_EQ(r.d[3], 0xD0D00002u); EXPECT_EQ(r.a[0], kP); }, nullptr, 0},
      {"sm_stop", sm_stop_start, {4}, 0x8E, 0x3B, 2,
       REGS { EXPECT_EQ(r.d[3], 0xD0D00011u); EXPECT_EQ(r.a[0], 0xA0A00000u); }, nullptr, 0},
      {"sm_descriptor_address", sm_descriptor_address_start, {4, 3}, 0x8D, 0x3B, 0,
       REGS { EXPECT_EQ(r.d[3], 0xD0D00003u); }, [] { cpu.a[0] = 0x4000; }, 0x4000},
      {"sc_attenuate", sc_attenuate_start, {4, 0x10203040}, 0x8E, 0x3D, 0,
       REGS { EXPECT_EQ(r.d[3], 0x10203040u); }, nullptr, 0},
      {"dc_create_fct", dc_create_fct_start, {5, 1, 0x10, 0x20}, 0x8E, 0x56, 0,
       REGS { EXPECT_EQ(r.d[3], 0xD0D00001u); EXPECT_EQ(r.d[4], 0xD0D00010u); EXPECT_EQ(r.d[5], 0xD0D00020u); },
       [] { cpu.d[0] = 7; }, 7},
      {"dc_create_lct", dc_create_lct_start, {5, 0, 240, 1}, 0x8E, 0x56, 6,
       REGS { EXPECT_EQ(r.d[4], 0xD0D000F0u); }, [] { cpu.d[0] = 8; }, 8},
      {"dc_fn15", dc_fn15_start, {5, 0x12}, 0x8E, 0x56, 15, REGS { EXPECT_EQ(r.d[3], 0xD0D00012u); }, nullptr, 0},
      {"dc_fn19", dc_fn19_start, {5, 0x13}, 0x8E, 0x56, 19, REGS { EXPECT_EQ(r.d[3], 0xD0D00013u); },
       [] { cpu.d[0] = 0; }, 0},
      {"dc_fct_to_lct", dc_fct_to_lct_start, {5, 1, 2, 0x30003}, 0x8E, 0x56, 12,
       REGS { EXPECT_EQ(r.d[3], 0xD0D00001u); EXPECT_EQ(r.d[4], 0xD0D00002u); EXPECT_EQ(r.d[5], 0x30003u); },
       nullptr, 0},
      {"dc_lct_to_lct", dc_lct_to_lct_start, {5, 1, 2, 0x40004, 0x50005}, 0x8E, 0x56, 13,
       REGS { EXPECT_EQ(r.d[5], 0x40004u); EXPECT_EQ(r.d[6], 0xD0D00005u); }, nullptr, 0},
      {"dc_write_lct_instr", dc_write_lct_instr_start, {5, 1, 2, 0x40004, 0x80123456}, 0x8E, 0x56, 10,
       REGS { EXPECT_EQ(r.d[5], 0x40004u); EXPECT_EQ(r.d[6], 0x80123456u); }, nullptr, 0},
      {"dc_write_fct_instr", dc_write_fct_instr_start, {5, 1, 2, 0x80654321}, 0x8E, 0x56, 4,
       REGS { EXPECT_EQ(r.d[5], 0x80654321u); }, nullptr, 0},
      {"dc_line_signal", dc_line_signal_start, {5, 1, 2}, 0x8E, 0x56, 17,
       REGS { EXPECT_EQ(r.d[3], 0xD0D00001u); EXPECT_EQ(r.d[4], 0xD0D00002u); }, nullptr, 0},
      {"dc_execute", dc_execute_start, {5, 1, 2}, 0x8E, 0x56, 14, nullptr, nullptr, 0},
      {"dc_read_lct_block", dc_read_lct_block_start, {5, 1, 2, 3, 4, 5, kP}, 0x8E, 0x56, 7,
       REGS {
         EXPECT_EQ(r.d[3], 0xD0D00001u); EXPECT_EQ(r.d[5], 0xD0D00003u); EXPECT_EQ(r.d[6], 0xD0D00004u);
         EXPECT_EQ(r.d[7], 0xD0D00005u); EXPECT_EQ(r.a[0], kP);
       }, nullptr, 0},
      {"dc_write_lct_block", dc_write_lct_block_start, {5, 1, 2, 3, 4, 5, kP}, 0x8E, 0x56, 28,
       REGS { EXPECT_EQ(r.d[7], 0xD0D00005u); EXPECT_EQ(r.a[0], kP); }, nullptr, 0},
      {"dc_write_fct_block", dc_write_fct_block_start, {5, 1, 2, 3, kP}, 0x8E, 0x56, 2,
       REGS { EXPECT_EQ(r.d[5], 0xD0D00003u); EXPECT_EQ(r.a[0], kP); }, nullptr, 0},
      {"pt_set_position", pt_set_position_start, {6, 0x10064, 0x20032}, 0x8E, 0x59, 3,
       REGS { EXPECT_EQ(r.d[3], 0x00640032u); }, nullptr, 0},
      {"pt_fn4", pt_fn4_start, {6, 1, 2}, 0x8E, 0x59, 4, REGS { EXPECT_EQ(r.d[3], 0x00010002u); }, nullptr, 0},
      {"gc_set_position", gc_set_position_start, {7, 0x12345, 7}, 0x8E, 0x52, 0,
       REGS { EXPECT_EQ(r.d[3], 0x23450007u); }, nullptr, 0},
      {"gc_show", gc_show_start, {7}, 0x8E, 0x52, 1, REGS { EXPECT_EQ(r.d[3], 0xD0D00003u); }, nullptr, 0},
      {"gc_hide", gc_hide_start, {7}, 0x8E, 0x52, 2, nullptr, nullptr, 0},
      {"gc_set_shape", gc_set_shape_start, {7, 1, 2, 16, 18, 0x10001, kP}, 0x8E, 0x52, 3,
       REGS {
         EXPECT_EQ(r.d[3], 0x00010002u); EXPECT_EQ(r.d[4], 0x00100012u); EXPECT_EQ(r.d[5], 0xD0D00001u);
         EXPECT_EQ(r.a[0], kP);
       }, nullptr, 0},
      {"gc_set_colour", gc_set_colour_start, {7, 0x00FF00FF}, 0x8E, 0x52, 4,
       REGS { EXPECT_EQ(r.d[3], 0x00FF00FFu); }, nullptr, 0},
      {"gc_set_origin", gc_set_origin_start, {7, 0x00100020}, 0x8E, 0x52, 5,
       REGS { EXPECT_EQ(r.d[3], 0x00100020u); }, nullptr, 0},
      {"gc_set_blink", gc_set_blink_start, {7, 3, 4}, 0x8E, 0x52, 6, REGS { EXPECT_EQ(r.d[3], 0x00030004u); },
       nullptr, 0},
  };
  libtest::TrapDouble dbl;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(run(row.start, row.args, row.answer, 0, dbl), row.result);
    ASSERT_EQ(dbl.traps.size(), 1u);
    const CpuState& r = dbl.traps[0].regs;
    EXPECT_EQ(dbl.traps[0].code, row.trap);
    EXPECT_EQ(r.d[0], row.args[0]);
    EXPECT_EQ(r.d[1] & 0xFFFF, row.status);
    if (row.function >= 0) {
      EXPECT_EQ(r.d[2], uint32_t(row.function));
    }
    if (row.regs) row.regs(r);
    // Success must not touch lib_errno, so the marker from run() is still there.
    EXPECT_EQ(lib_errno.get(), 0x5555u);
    // Failure: -1 (0 for the descriptor address) and the whole D1 in lib_errno.
    const uint32_t fail = run(row.start, row.args, nullptr, E_BTyp, dbl);
    EXPECT_EQ(fail, row.start == sm_descriptor_address_start ? 0u : 0xFFFFFFFFu);
    EXPECT_EQ(lib_errno.get() & 0xFFFF, uint32_t(E_BTyp));
    // The error fills the low word of D1 alone, so the high word must match the one D1 had at the
    // trap.
    EXPECT_EQ(lib_errno.get() >> 16, dbl.traps[0].regs.d[1] >> 16);
  }
}

TEST(DriverBindings, OutputsAndTheD1TheyReturn) {
  libtest::TrapDouble dbl;
  run(cdfm_play_start, {3, kP}, nullptr, 0, dbl);
  EXPECT_EQ(cpu.d[1], kP);  // the saved D1 is the second argument
  run(cdfm_abort_start, {3}, nullptr, 0, dbl);
  EXPECT_EQ(cpu.d[1], 0xCAFE0011u);

  run(sm_create_start, {4, 1, 1, kP}, [] { cpu.d[0] = 2; cpu.a[0] = 0x123456; }, 0, dbl);
  EXPECT_EQ(read32(kP), 0x123456u);
  write32(kP, 0);
  // The variable was cleared first, so a write on the failure path would show, as the double still
  // sets A0.
  run(sm_create_start, {4, 1, 1, kP}, [] { cpu.a[0] = 0x123456; }, E_Full, dbl);
  EXPECT_EQ(read32(kP), 0u);

  // The high word 7 of the argument survives beside the error 0xBC.
  EXPECT_EQ(run(sm_descriptor_address_start, {4, 0x70009}, nullptr, E_BTyp, dbl), 0u);
  EXPECT_EQ(lib_errno.get(), 0x000700BCu);

  // The second case has extra bits above the button word and a negative y: 0xFFFF0001 must give 1,
  // and 0x0005FFFB must give x 5 and y -5.
  struct PointerCase { uint32_t d0, d1; int32_t buttons, x, y; } cases[] = {
      {0x8003, 700u << 16 | 10, 0x8003, 700, 10}, {0xFFFF0001, 5u << 16 | 0xFFFB, 1, 5, -5},
  };
  for (const PointerCase& c : cases) {
    std::function<void()> answer = [&] { cpu.d[0] = c.d0; cpu.d[1] = c.d1; };
    EXPECT_EQ(run(pt_status_start, {6, kP, kP + 4, kP + 8}, answer, 0, dbl), 0u);
    // All of D1 is compared: this binding must not let the high word of its second argument
    // through.
    EXPECT_EQ(dbl.traps[0].regs.d[1], 0x59u);
    EXPECT_EQ(int32_t(read32(kP)), c.buttons);
    EXPECT_EQ(int32_t(read32(kP + 4)), c.x);
    EXPECT_EQ(int32_t(read32(kP + 8)), c.y);
  }
}

TEST(DriverBindings, YieldAtTheSharedBlockResumesWithTheSameStack) {
  harness::reset();
  cpu.a[5] = kA5;
  libtest::TrapDouble dbl;
  dbl.answer = [](uint32_t, uint32_t pc) { cpu.d[0] = 9; os_ok(); return pc; };
  // A deadline of 0 counts as reached at the backward branch, so the binding returns instead of
  // going on.
  timebase.deadline = 0;
  for (uint32_t v : {1u, 240u, 0u, 5u}) push_long(v);  // path 5, plane 0, 240 lines, flag 1
  // The routines are called as plain functions here, without harness::call, so the test pushes the
  // return address itself.
  push_long(harness::kSentinel);
  // The result is the address of the shared block, and no trap has happened yet. The saved
  // registers stay on the stack and the function number in D2.
  EXPECT_EQ(dc_create_lct(dc_create_lct_start), 0x11FFB2u);
  EXPECT_TRUE(dbl.traps.empty());
  // Resuming means calling the routine that owns the label. It reads the arguments from the
  // untouched stack, and its RTS gives back the pushed sentinel.
  EXPECT_EQ(dc_create_fct(0x11FFB2), harness::kSentinel);
  ASSERT_EQ(dbl.traps.size(), 1u);
  EXPECT_EQ(dbl.traps[0].regs.d[2], 6u);
  EXPECT_EQ(dbl.traps[0].regs.d[4] & 0xFFFF, 240u);
  EXPECT_EQ(cpu.d[0], 9u);
}
