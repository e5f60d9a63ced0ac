/*
 * Drives the bindings with a trap double in place of the operating system. Most cases are table
 * rows holding arguments, scripted trap replies and the expected D0 and lib_errno; run_row sets up
 * the machine, calls the routine and checks registers and stack as well. The remaining tests call
 * routines directly to cover what a row cannot express: yielding at a backward branch, a signal
 * delivered inside a trap, the signal trampoline, process exit and the stubs.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/lib/bindings_test_util.h"
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
// Recognisable value placed in lib_errno before a call; finding it afterwards proves that the
// binding did not write there.
constexpr uint32_t kErrnoBefore = 0x5555;
// These addresses all lie below 0x10000, so their upper half is 0 and a mode merged into such an
// address reads as the plain mode. Rows that check the merging use larger addresses.
constexpr uint32_t kBuf = 0x8000, kName = 0x9000, kP = 0xA000;
constexpr uint32_t kHandler = 0x101CDA;

// What the stand-in does for one trap: an error number (0 = success) and register results.
struct Reply {
  uint32_t code;
  uint16_t error;
  // Runs before carry is set or cleared. For a second trap it also carries the register checks,
  // since at_trap sees only the first.
  std::function<void()> results;
};

// One call and its expected outcome. Rows are filled by position, so the order of the fields
// matters.
struct Row {
  const char* name;
  uint32_t start;
  // In C order, first argument first.
  std::vector<uint32_t> args;
  std::vector<Reply> replies;                    // one per expected trap, in order
  // May be null when the row has nothing to check at the trap.
  std::function<void(const CpuState&)> at_trap;  // registers the first trap must see
  uint32_t result;
  // Compared over all 32 bits, which brings out the upper half of D1 that stays above an error
  // number.
  uint32_t errno_after;
};

// Every row starts from here, so its result does not depend on the row before it.
void machine() {
  harness::reset();
  cpu.a[5] = kA5;
  lib_errno.set(kErrnoBefore);
}

// Plays the replies in order, one per trap, and fails on a trap too many as well as on one too
// few. The machine is left as the call ended, so a test can read globals and memory afterwards.
void run_row(const Row& row) {
  machine();
  libtest::TrapDouble dbl;
  size_t next = 0;
  dbl.answer = [&](uint32_t code, uint32_t pc) {
    EXPECT_LT(next, row.replies.size()) << row.name << ": unexpected trap " << code;
    // Returning here keeps the index inside the replies after an unexpected trap; the routine then
    // runs on behind it.
    if (next >= row.replies.size()) return pc;
    const Reply& r = row.replies[next++];
    EXPECT_EQ(code, r.code) << row.name;
    // Results come first, so that an error number set next is not overwritten by them.
    if (r.results) r.results();
    if (r.error) os_fail(r.error); else os_ok();
    // Handing back pc lets the binding continue right behind its trap.
    return pc;
  };
  // A binding that does not load D1 shows this value's upper half in lib_errno: a failing delete
  // gives 0x111100D8.
  cpu.d[1] = 0x11111111;
  // Each register gets a value of its own, so a lost or swapped one is caught below.
  for (int i = 2; i < 8; ++i) cpu.d[i] = 0xD0D0D000 + i;
  for (int i = 0; i < 5; ++i) cpu.a[i] = 0xA0A0A000 + i;
  cpu.a[6] = 0xA6A6A6A6;
  const std::initializer_list<uint32_t> none;
  std::vector<uint32_t> args = row.args;
  // harness::call takes an initializer list: push by hand for any count.
  for (auto it = args.rbegin(); it != args.rend(); ++it) push_long(*it);
  const uint32_t result = harness::call(row.start, none);
  // The callee leaves its arguments on the stack, so they are dropped here before A7 is compared.
  cpu.a[7] += 4 * uint32_t(args.size());
  (void)result;
  // Reaching the sentinel shows that the routine returned to its caller and did not stop at an
  // intermediate address.
  EXPECT_EQ(cpu.pc, harness::kSentinel) << row.name;
  EXPECT_EQ(cpu.d[0], row.result) << row.name;
  EXPECT_EQ(lib_errno.get(), row.errno_after) << row.name;
  EXPECT_EQ(next, row.replies.size()) << row.name << ": traps made";
  if (row.at_trap && !dbl.traps.empty()) row.at_trap(dbl.traps[0].regs);
  // D0, D1 and A0 are left out of these checks: D0 is the result, and os9_sysmem_request, for one,
  // does not give D1 back.
  for (int i = 2; i < 8; ++i) EXPECT_EQ(cpu.d[i], 0xD0D0D000u + i) << row.name << " D" << i;
  for (int i = 1; i < 5; ++i) EXPECT_EQ(cpu.a[i], 0xA0A0A000u + i) << row.name << " A" << i;
  EXPECT_EQ(cpu.a[6], 0xA6A6A6A6u) << row.name;
  // Catches a binding that leaves its frame or a pushed register behind.
  EXPECT_EQ(cpu.a[7], harness::kStackTop) << row.name;
}

// Starts an at_trap check; the row supplies the body, where r holds the registers as the first
// trap saw them.
#define REGS [](const CpuState& r)
}  // namespace

// Covers the calls on paths and files. End of file gives 0 for the two reads but -1 for a write,
// and a failing read with a count of 0x10000 leaves 0x000100C9 in lib_errno.
TEST(Os9Bindings, PathCalls) {
  const Row rows[] = {
      {"read", os9_read_start, {3, kBuf, 100}, {{0x89, 0, [] { cpu.d[1] = 40; }}},
       REGS { EXPECT_EQ(r.d[0], 3u); EXPECT_EQ(r.a[0], kBuf); EXPECT_EQ(r.d[1], 100u); }, 40, kErrnoBefore},
      {"read at end of file", os9_read_start, {3, kBuf, 100}, {{0x89, E_EOF, nullptr}}, nullptr, 0, kErrnoBefore},
      // The count's high word stays in D1 above the error number.
      {"read at end of file, count 0x10000", os9_read_start, {3, kBuf, 0x10000}, {{0x89, E_EOF, nullptr}}, nullptr, 0,
       kErrnoBefore},
      {"read failing", os9_read_start, {9, kBuf, 0x10000}, {{0x89, E_BPNum, nullptr}}, nullptr, 0xFFFFFFFF,
       0x000100C9},
      {"readln", os9_readln_start, {3, kBuf, 80}, {{0x8B, 0, [] { cpu.d[1] = 12; }}},
       REGS { EXPECT_EQ(r.d[1], 80u); }, 12, kErrnoBefore},
      {"readln at end of file", os9_readln_start, {3, kBuf, 80}, {{0x8B, E_EOF, nullptr}}, nullptr, 0,
       kErrnoBefore},
      {"readln at end of file, count 0x12345", os9_readln_start, {3, kBuf, 0x12345}, {{0x8B, E_EOF, nullptr}}, nullptr,
       0, kErrnoBefore},
      {"readln failing", os9_readln_start, {3, kBuf, 80}, {{0x8B, E_Read, nullptr}}, nullptr, 0xFFFFFFFF, E_Read},
      {"write", os9_write_start, {1, kBuf, 7}, {{0x8A, 0, [] { cpu.d[1] = 7; }}},
       REGS { EXPECT_EQ(r.d[0], 1u); EXPECT_EQ(r.a[0], kBuf); EXPECT_EQ(r.d[1], 7u); }, 7, kErrnoBefore},
      {"write failing, end of file is no exception", os9_write_start, {1, kBuf, 7}, {{0x8A, E_EOF, nullptr}},
       nullptr, 0xFFFFFFFF, E_EOF},
      {"writeln", os9_writeln_start, {2, kBuf, 9}, {{0x8C, 0, [] { cpu.d[1] = 5; }}}, nullptr, 5, kErrnoBefore},
      {"writeln failing", os9_writeln_start, {2, kBuf, 9}, {{0x8C, E_BPNum, nullptr}}, nullptr, 0xFFFFFFFF,
       E_BPNum},
      {"open", os9_open_start, {0x12349000, 0x10001}, {{0x84, 0, [] { cpu.d[0] = 4; }}},
       REGS {
         EXPECT_EQ(r.a[0], 0x12349000u); EXPECT_EQ(r.d[1], 0x10001u);
         EXPECT_EQ(r.d[0], 0x12340001u); EXPECT_EQ(r.d[2], 0u);
       }, 4, kErrnoBefore},
      {"open failing", os9_open_start, {kName, 1}, {{0x84, E_PNNF, nullptr}}, nullptr, 0xFFFFFFFF, E_PNNF},
      {"close returns its path", os9_close_start, {5}, {{0x8F, 0, nullptr}}, REGS { EXPECT_EQ(r.d[0], 5u); }, 5,
       kErrnoBefore},
      {"create", os9_create_start, {kName, 3, 0x1B, 4096}, {{0x83, 0, [] { cpu.d[0] = 6; }}},
       REGS {
         EXPECT_EQ(r.a[0], kName); EXPECT_EQ(r.d[0], 3u); EXPECT_EQ(r.d[1], 0x1Bu); EXPECT_EQ(r.d[2], 4096u);
       }, 6, kErrnoBefore},
      {"delete", os9_delete_start, {kName}, {{0x87, 0, nullptr}},
       REGS { EXPECT_EQ(r.a[0], kName); EXPECT_EQ(r.d[0], 2u); }, 0, kErrnoBefore},
      {"delete failing keeps the high word of D1", os9_delete_start, {kName}, {{0x87, E_PNNF, nullptr}}, nullptr,
       0xFFFFFFFF, 0x111100D8},
  };
  for (const Row& row : rows) run_row(row);
}

// A relative seek is scripted as two traps, the query and then the seek: position 100 plus 10
// gives 110, and size 50 minus 4 gives 46. Rows with an empty reply list prove that a bad whence
// or status code fails before any trap.
TEST(Os9Bindings, SeekAndGetStatus) {
  const Row rows[] = {
      {"seek from the position", os9_seek_start, {3, 10, 1},
       {{0x8D, 0, [] { EXPECT_EQ(cpu.d[1], 5u); cpu.d[2] = 100; }},
        {0x88, 0, [] { EXPECT_EQ(cpu.d[1], 110u); EXPECT_EQ(cpu.d[0], 3u); }}},
       nullptr, 110, kErrnoBefore},
      {"seek whence 0x101 is whence 1", os9_seek_start, {3, 10, 0x101},
       {{0x8D, 0, [] { EXPECT_EQ(cpu.d[1], 5u); cpu.d[2] = 100; }}, {0x88, 0, nullptr}}, nullptr, 110,
       kErrnoBefore},
      {"seek from the end", os9_seek_start, {3, uint32_t(-4), 2},
       {{0x8D, 0, [] { EXPECT_EQ(cpu.d[1], 2u); cpu.d[2] = 50; }}, {0x88, 0, nullptr}}, nullptr, 46,
       kErrnoBefore},
      {"seek absolute", os9_seek_start, {3, 77, 0}, {{0x88, 0, [] { EXPECT_EQ(cpu.d[1], 77u); }}}, nullptr, 77,
       kErrnoBefore},
      {"seek with an unknown whence", os9_seek_start, {3, 77, 3}, {}, nullptr, 0xFFFFFFFF, 203},
      {"seek failing at the size", os9_seek_start, {3, 0, 2}, {{0x8D, E_BPNum, nullptr}}, nullptr, 0xFFFFFFFF,
       E_BPNum},
      {"seek failing", os9_seek_start, {3, 0, 0}, {{0x88, E_BPNum, nullptr}}, nullptr, 0xFFFFFFFF, E_BPNum},
      {"getstat unknown code", os9_getstat_start, {3, 4, kP}, {}, nullptr, 0xFFFFFFFF, 208},
      {"getstat 0x100 is no code 0", os9_getstat_start, {0x100, 4, kP}, {}, nullptr, 0xFFFFFFFF, 208},
      {"getstat size", os9_getstat_start, {2, 4, kP}, {{0x8D, 0, [] { cpu.d[2] = 0x12345; }}},
       REGS { EXPECT_EQ(r.d[1], 2u); EXPECT_EQ(r.d[0], 4u); }, 0, kErrnoBefore},
      {"getstat position", os9_getstat_start, {5, 4, kP}, {{0x8D, 0, [] { cpu.d[2] = 0x12345; }}}, nullptr, 0,
       kErrnoBefore},
      {"getstat ready", os9_getstat_start, {1, 4, kP}, {{0x8D, 0, [] { cpu.d[1] = 3; }}}, nullptr, 3,
       kErrnoBefore},
      {"getstat end of file", os9_getstat_start, {6, 4, kP}, {{0x8D, E_EOF, nullptr}}, nullptr, 0xFFFFFFFF,
       E_EOF},
      {"getstat not at end", os9_getstat_start, {6, 4, kP}, {{0x8D, 0, nullptr}}, nullptr, 4, kErrnoBefore},
      {"getstat options", os9_getstat_start, {0, 4, kP}, {{0x8D, 0, nullptr}},
       REGS { EXPECT_EQ(r.a[0], kP); EXPECT_EQ(r.d[1], 0u); }, 4, kErrnoBefore},
  };
  for (const Row& row : rows) run_row(row);
  // Index 9 is the row named getstat size, so a row inserted above it means changing this number.
  run_row(rows[9]);  // the size goes to the third argument's address
  EXPECT_EQ(read32(kP), 0x12345u);
}

// Covers modules, memory, alarms, signals, processes and time. The failing rows show where the
// upper half of lib_errno comes from: the block address 0x50000 gives 0x000500CF, and wait, which
// does not load D1, shows 0x1111.
TEST(Os9Bindings, ProcessAndMemoryCalls) {
  const Row rows[] = {
      {"get id", os9_get_id_start, {}, {{0x0C, 0, [] { cpu.d[0] = 1; }}}, nullptr, 1, kErrnoBefore},
      {"send returns its process id", os9_send_start, {2, 500}, {{0x08, 0, nullptr}},
       REGS { EXPECT_EQ(r.d[0], 2u); EXPECT_EQ(r.d[1], 500u); }, 2, kErrnoBefore},
      {"send failing", os9_send_start, {9, 500}, {{0x08, E_IPrcID, nullptr}}, nullptr, 0xFFFFFFFF, E_IPrcID},
      {"sigmask", os9_sigmask_start, {1}, {{0x57, 0, nullptr}},
       REGS { EXPECT_EQ(r.d[0], 0u); EXPECT_EQ(r.d[1], 1u); }, 0, kErrnoBefore},
      {"alarm delete", os9_alarm_delete_start, {7}, {{0x56, 0, nullptr}},
       REGS { EXPECT_EQ(r.d[0], 7u); EXPECT_EQ(r.d[1], 0u); }, 0, kErrnoBefore},
      {"alarm cycle", os9_alarm_cycle_start, {0x123401F4, 0x80000100}, {{0x56, 0, [] { cpu.d[0] = 9; }}},
       REGS {
         EXPECT_EQ(r.d[0], 0u); EXPECT_EQ(r.d[1], 2u); EXPECT_EQ(r.d[2] & 0xFFFF, 0x01F4u);
         EXPECT_EQ(r.d[3], 0x80000100u);
       }, 9, kErrnoBefore},
      {"alarm cycle failing", os9_alarm_cycle_start, {500, 10}, {{0x56, E_NoRAM, nullptr}}, nullptr, 0xFFFFFFFF,
       E_NoRAM},
      {"sysmem request", os9_sysmem_request_start, {1000, kP},
       {{0x28, 0, [] { cpu.d[0] = 1024; cpu.a[2] = 0x40000; }}},
       REGS { EXPECT_EQ(r.d[0], 1000u); EXPECT_EQ(r.d[1], kP); }, 0x40000, kErrnoBefore},
      {"sysmem request failing", os9_sysmem_request_start, {1000, kP}, {{0x28, E_NoRAM, nullptr}}, nullptr,
       0xFFFFFFFF, (kP & 0xFFFF0000) | E_NoRAM},
      {"sysmem return never fails", os9_sysmem_return_start, {1024, 0x40000}, {{0x29, E_NoRAM, nullptr}},
       REGS { EXPECT_EQ(r.a[2], 0x40000u); EXPECT_EQ(r.d[0], 1024u); }, 1024, kErrnoBefore},
      {"heap request", heap_sysmem_request_start, {4000},
       {{0x28, 0, [] { cpu.d[0] = 4096; cpu.a[2] = 0x50000; }}}, nullptr, 0x50000, kErrnoBefore},
      {"heap return", heap_sysmem_return_start, {4096, 0x50000}, {{0x29, 0, nullptr}},
       REGS { EXPECT_EQ(r.d[1], 0x50000u); EXPECT_EQ(r.a[2], 0x50000u); }, 4096, kErrnoBefore},
      {"heap return failing", heap_sysmem_return_start, {4096, 0x50000}, {{0x29, E_NoRAM, nullptr}}, nullptr,
       0xFFFFFFFF, 0x000500CF},
      {"colour memory", os9_colour_mem_request_start, {0x2000, 1},
       {{0x5C, 0, [] { cpu.a[2] = 0x60000; }}}, REGS { EXPECT_EQ(r.d[1], 1u); }, 0x60000, kErrnoBefore},
      {"load", os9_load_start, {0x00129000, 5, 0}, {{0x01, 0, [] { cpu.a[2] = 0xE0000; }}},
       REGS { EXPECT_EQ(r.a[0], 0x129000u); EXPECT_EQ(r.d[0], 0x00129085u); EXPECT_EQ(r.d[1], 0u); }, 0xE0000,
       kErrnoBefore},
      {"load failing", os9_load_start, {kName, 5, 0}, {{0x01, E_MNF, nullptr}}, nullptr, 0xFFFFFFFF, E_MNF},
      {"attach", os9_attach_module_start, {0x00129000, 0x0401}, {{0x00, 0, [] { cpu.a[2] = 0x70000; }}},
       REGS { EXPECT_EQ(r.d[0], 0x00120401u); EXPECT_EQ(r.d[1], 0x0401u); }, 0x70000, kErrnoBefore},
      {"attach failing", os9_attach_module_start, {kName, 0x0401}, {{0x00, E_MNF, nullptr}}, nullptr,
       0xFFFFFFFF, E_MNF},
      {"load 2", os9_load_2_start, {kName, 0}, {{0x01, 0, [] { cpu.a[2] = 0x70000; }}}, nullptr, 0x70000,
       kErrnoBefore},
      {"load 2 failing", os9_load_2_start, {kName, 0}, {{0x01, E_MNF, nullptr}}, nullptr, 0xFFFFFFFF, E_MNF},
      {"detach", os9_detach_module_start, {0x70000}, {{0x02, 0, nullptr}},
       REGS { EXPECT_EQ(r.d[0], 0x70000u); EXPECT_EQ(r.a[2], 0x70000u); }, 0x70000, kErrnoBefore},
      {"wait without status", os9_wait_start, {0}, {{0x04, 0, [] { cpu.d[0] = 2; cpu.d[1] = 0x1234; }}},
       REGS { EXPECT_EQ(r.d[0], 0u); EXPECT_EQ(r.a[0], 0u); }, 2, kErrnoBefore},
      {"wait", os9_wait_start, {kP}, {{0x04, 0, [] { cpu.d[0] = 2; cpu.d[1] = 0xABCD1234; }}}, nullptr, 2,
       kErrnoBefore},
      {"wait failing", os9_wait_start, {kP}, {{0x04, E_NoChld, nullptr}}, nullptr, 0xFFFFFFFF,
       0x11110000 | E_NoChld},
      {"fork", os9_fork_chain_start, {kName, 12, kBuf, 0x0101, 0x8001, 0x4000, 128, 3},
       {{0x03, 0, [] { cpu.d[0] = 2; }}},
       REGS {
         EXPECT_EQ(r.a[0], kName); EXPECT_EQ(r.d[2], 12u); EXPECT_EQ(r.a[1], kBuf);
         EXPECT_EQ(r.d[0], 0x80010101u); EXPECT_EQ(r.d[1], 0x4000u); EXPECT_EQ(r.d[4], 128u);
         EXPECT_EQ(r.d[3], 3u); EXPECT_EQ(r.d[5], 2u);
       }, 2, kErrnoBefore},
      {"time", os9_time_start, {3, kP, kP + 4, kP + 8, kP + 12},
       {{0x15, 0, [] { cpu.d[0] = 0x11; cpu.d[1] = 0x22; cpu.d[2] = 0xFFFF0033; cpu.d[3] = 0x44; }}},
       REGS { EXPECT_EQ(r.d[0], 3u); EXPECT_EQ(r.d[1], kP); EXPECT_EQ(r.d[2], 0u); }, 0, kErrnoBefore},
  };
  for (const Row& row : rows) run_row(row);
  // The time row has to stay last in the table, because the sysmem and wait rows write to kP as
  // well.
  EXPECT_EQ(read32(kP), 0x11u);
  EXPECT_EQ(read32(kP + 4), 0x22u);
  // The reply put 0xFFFF0033 into D2, and only its low word may be stored.
  EXPECT_EQ(read16(kP + 8), 0x33u);
  EXPECT_EQ(read32(kP + 12), 0x44u);
}

// Checks what the calls leave in memory besides their result. Each read must follow its own
// run_row, since the next one sets the machine up afresh.
TEST(Os9Bindings, GlobalsSetOnSuccess) {
  run_row({"heap request", heap_sysmem_request_start, {4000},
           {{0x28, 0, [] { cpu.d[0] = 4096; cpu.a[2] = 0x50000; }}}, nullptr, 0x50000, kErrnoBefore});
  // The size granted, 4096, is what counts here and not the 4000 asked for.
  EXPECT_EQ(heap_granted_size.get(), 4096u);
  run_row({"sysmem request", os9_sysmem_request_start, {1000, kP},
           {{0x28, 0, [] { cpu.d[0] = 1024; cpu.a[2] = 0x40000; }}}, nullptr, 0x40000, kErrnoBefore});
  // Here the granted size goes to the caller's address: 1000 requested, 1024 granted.
  EXPECT_EQ(read32(kP), 1024u);
  run_row({"colour", os9_colour_mem_request_start, {0x2000, 1}, {{0x5C, 0, [] { cpu.a[2] = 0x60000; }}},
           nullptr, 0x60000, kErrnoBefore});
  EXPECT_EQ(lib_colour_block.get(), 0x60000u);
  run_row({"wait", os9_wait_start, {kP}, {{0x04, 0, [] { cpu.d[0] = 2; cpu.d[1] = 0xABCD1234; }}}, nullptr, 2,
           kErrnoBefore});
  // Only the low word of the status survives, under a zero upper half.
  EXPECT_EQ(read32(kP), 0x00001234u);

  // At the trap A0 must be the trampoline and A6 the data pointer, while run_row also checks that
  // A6 is the caller's again afterwards. The call returns the handler it was given.
  run_row({"intercept", os9_intercept_start, {kHandler}, {{0x09, 0, nullptr}},
           REGS {
             EXPECT_EQ(r.a[0], signal_trampoline_start); EXPECT_EQ(r.d[0], kHandler); EXPECT_EQ(r.a[6], kA5);
           }, kHandler, kErrnoBefore});
  EXPECT_EQ(lib_signal_handler.get(), kHandler);
  // Removal passes 0 as the entry address, not the trampoline, and clears the stored handler.
  run_row({"intercept removed", os9_intercept_start, {0}, {{0x09, 0, nullptr}},
           REGS { EXPECT_EQ(r.a[0], 0u); }, 0, kErrnoBefore});
  EXPECT_EQ(lib_signal_handler.get(), 0u);
}

// With the deadline passed, a backward branch returns its target address instead of jumping. The
// test then enters the routine at that address and expects the same outcome as an unbroken run.
TEST(Os9Bindings, YieldAtTheErrorBranchResumesThere) {
  machine();
  libtest::TrapDouble dbl;
  dbl.answer = [](uint32_t, uint32_t pc) { os_fail(E_IPrcID); return pc; };
  timebase.deadline = 0;  // already passed
  // Argument first, then return address, as a call instruction would leave the stack.
  push_long(7);
  push_long(harness::kSentinel);
  // The error block ends in the backward branch to the exit at 0x11F32E.
  EXPECT_EQ(os9_alarm_delete(os9_alarm_delete_start), 0x11F32Eu);
  // The result and lib_errno are already in place when the routine yields; only the exit remains.
  EXPECT_EQ(cpu.d[0], 0xFFFFFFFFu);
  EXPECT_EQ(lib_errno.get(), E_IPrcID);
  // Finishes although the deadline is still in the past, because the exit block has no backward
  // branch.
  EXPECT_EQ(os9_alarm_delete(0x11F32E), harness::kSentinel);
  EXPECT_EQ(cpu.d[0], 0xFFFFFFFFu);

  // The shared exit's back-edge: a delete failing past the deadline yields at 0x11F996,
  // which the shared exit finishes.
  machine();
  // Set again because machine() has just run in between.
  timebase.deadline = 0;
  dbl.answer = [](uint32_t, uint32_t pc) { os_fail(E_PNNF); return pc; };
  cpu.d[1] = 0x1111;
  push_long(kName);
  push_long(harness::kSentinel);
  // Failure takes the shared exit from 0x11F99E back to 0x11F996, so the address that os9_delete
  // returns belongs to another routine.
  EXPECT_EQ(os9_delete(os9_delete_start), 0x11F996u);
  // That other routine has to be called to resume; the frame made by os9_delete is still on the
  // stack for it.
  EXPECT_EQ(frame_binding_exit(0x11F996), harness::kSentinel);
  EXPECT_EQ(cpu.d[0], 0xFFFFFFFFu);
  EXPECT_EQ(lib_errno.get(), E_PNNF);
  // D1 held the error number in between, so this shows it was restored from the frame.
  EXPECT_EQ(cpu.d[1], 0x1111u);
}

// A signal can divert control before the trap returns. The binding then has to hand the
// trampoline's address to its caller and remain enterable behind the trap.
TEST(Os9Bindings, SignalDeliveredInsideTheTrap) {
  machine();
  libtest::TrapDouble dbl;
  dbl.answer = [](uint32_t, uint32_t) { return signal_trampoline_start; };
  push_long(0);
  push_long(harness::kSentinel);
  // The trap answered with an address other than the one behind it, and the routine passes that on
  // at once.
  EXPECT_EQ(os9_sigmask(os9_sigmask_start), signal_trampoline_start);
  // After the handler's F$RTE the binding is entered after its trap with C clear.
  cpu.c = 0;
  // 0x11F8E8 is the point right behind the trap; carry clear there means success.
  EXPECT_EQ(os9_sigmask(0x11F8E8), harness::kSentinel);
  EXPECT_EQ(cpu.d[0], 0u);
}

namespace {
uint32_t handler_seen;
// Records what a C handler would see. The return address lies on top of the stack, so the argument
// is 4 bytes above A7, and popping that address and returning it acts as the RTS.
uint32_t stand_in_handler(uint32_t) {
  handler_seen = read32(cpu.a[7] + 4);
  write32(0x7000, cpu.a[5]);
  cpu.d[0] = 99;
  return pop_long();
}
}  // namespace

TEST(Os9Bindings, TrampolineCallsTheHandlerThenReturnsFromTheSignal) {
  machine();
  // The trampoline reaches its handler through a code pointer, so the address has to be registered
  // for the length of this test.
  register_entry(0x101CDA, stand_in_handler);
  lib_signal_handler.set(0x101CDA);
  libtest::TrapDouble dbl;
  dbl.answer = [](uint32_t, uint32_t) { return 0x3000u; };  // F$RTE continues elsewhere
  // Cleared so that the handler can see the right A5 only if the trampoline copied it from A6.
  cpu.a[5] = 0;
  cpu.a[6] = kA5;
  cpu.d[1] = 503;
  const uint32_t sp = cpu.a[7];
  EXPECT_EQ(signal_trampoline(signal_trampoline_start), 0x3000u);
  unregister_entry(0x101CDA);
  EXPECT_EQ(handler_seen, 503u);
  // The handler stored its A5 at this address.
  EXPECT_EQ(read32(0x7000), kA5);
  ASSERT_EQ(dbl.traps.size(), 1u);
  EXPECT_EQ(dbl.traps[0].code, 0x1Eu);
  // The pushed signal number is gone again by the time of the returning trap.
  EXPECT_EQ(cpu.a[7], sp);
}

// Runs both exits with status 7 on freshly initialised standard streams and compares the traps
// they make.
TEST(Os9Bindings, ExitClosesStreamsExitNowDoesNot) {
  for (bool now : {false, true}) {
    machine();
    harness::call(init_std_streams_start);
    libtest::TrapDouble dbl;
    // Trap 0x06 does not come back, so the double answers it with the sentinel to end the run; the
    // close traps continue normally.
    dbl.answer = [](uint32_t code, uint32_t pc) { return code == 0x06 ? harness::kSentinel : pc; };
    harness::call(now ? os9_exit_now_start : os9_exit_start, {7});
    // Three closes and the exit trap for os9_exit, the exit trap alone for os9_exit_now.
    ASSERT_EQ(dbl.traps.size(), now ? 1u : 4u);
    // Looks at all traps but the last, which must be closes of paths 0, 1 and 2 in that order.
    for (size_t i = 0; i + 1 < dbl.traps.size(); ++i) {
      EXPECT_EQ(dbl.traps[i].code, 0x8Fu);
      EXPECT_EQ(dbl.traps[i].regs.d[0], i);
    }
    EXPECT_EQ(dbl.traps.back().code, 0x06u);
    // The status must arrive in D1, by way of the stack in one exit and directly in the other.
    EXPECT_EQ(dbl.traps.back().regs.d[1], 7u);
    if (!now) {
      // Entries are 28 bytes apart, and the word at offset 12 must be 0 in each of the three once
      // it is closed.
      for (uint32_t n = 0; n < 3; ++n) EXPECT_EQ(read16(stream_table.address() + 28 * n + 12), 0u) << n;
    }
  }
}

TEST(Os9Bindings, Stubs) {
  machine();
  // Carry starts clear, so 0x1A turning into 0x1B shows that carry was added and X, N and V were
  // kept.
  set_ccr_byte(0x1A);  // X, N, V
  harness::call(error_return_stub_start);
  EXPECT_EQ(ccr_byte(), 0x1Bu);
  const int64_t t = timebase.counter;
  harness::call(return_stub_start);
  // The stub is a single counted instruction, its return.
  EXPECT_EQ(timebase.counter - t, 1);
}
