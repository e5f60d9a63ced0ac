// The intro's OS-9 bindings against the runtime's own dispatcher, each call checked for its
// result, bumper_errno, the system calls it made and the registers it keeps.
#include <gtest/gtest.h>

#include <fstream>

#include "game/lib/bindings_test_util.h"
#include "intro/intro_fixture.h"
#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/run_options.h"

namespace {
using namespace introtest;
using Bindings = IntroTest;

// The strings of the first test sit 0x100 apart from kName on. The address's high word, 0x000C, is
// meant to be non-zero: it shows up again in unload's expected result, 0x000C0101, where only the
// low word is new.
constexpr uint32_t kName = 0x0CA000, kBuffer = 0x0CB000;
// A non-zero start value, so a successful call that cleared or overwrote the error would be
// noticed.
constexpr uint32_t kErrnoBefore = 0x00001234;

// Marks every register but D0, D1 and A6, calls (arguments pushed last first, popped after),
// and names each kept register that changed.
uint32_t call_kept(uint32_t entry, uint32_t d0, uint32_t d1, const std::vector<uint32_t>& stack, uint16_t kept) {
  // Each register gets a value of its own, so a swap of two registers shows as well as a lost one.
  // A6 stays out because it points at the module's data, and A7 because it is the stack in use.
  for (int i = 2; i < 8; ++i) cpu.d[i] = 0xD0D0D000u + uint32_t(i);
  for (int i = 0; i < 6; ++i) cpu.a[i] = 0x00A0A000u + uint32_t(i);
  cpu.d[0] = d0;
  cpu.d[1] = d1;
  // Taken before the arguments are pushed, so slot 15 holds the A7 that the caller must see again
  // once they are popped.
  uint32_t before[16];
  for (int i = 0; i < 8; ++i) before[i] = cpu.d[i], before[8 + i] = cpu.a[i];
  // The last argument goes first, which leaves stack[0] nearest the top of the stack.
  for (size_t i = stack.size(); i-- > 0;) push_long(stack[i]);
  const uint32_t result = kit::call(entry);
  // The binding leaves its arguments on the stack. They must come off before the comparison, or A7
  // would differ by 4 for each one.
  cpu.a[7] += 4 * uint32_t(stack.size());
  // Bits 0 to 7 of the mask are D0 to D7, bits 8 to 15 A0 to A7. D0 is passed over because it
  // carries the result.
  for (int i = 1; i < 16; ++i)
    if (kept & (1u << i)) {
      const uint32_t now = i < 8 ? cpu.d[i] : cpu.a[i - 8];
      EXPECT_EQ(now, before[i]) << (i < 8 ? "D" : "A") << (i & 7) << " not kept";
    }
  return result;
}

TEST_F(Bindings, CallsOnTheRealDispatcher) {
  // Two lines of 6 bytes with their carriage returns, 12 in all: the reads give 6 and 6, and a
  // seek of -2 from the end lands on 10.
  std::ofstream(run_options.save_folder + "/nvr_test", std::ios::binary) << "line1\rline2\r";
  use_data_area();
  bumper_errno.set(kErrnoBefore);
  kit::put_string(kName, "/nvr/test");
  kit::put_string(kName + 0x100, "/nosuchdev");
  kit::put_string(kName + 0x200, kModuleName);
  kit::put_string(kName + 0x300, "nosuchmodule");
  libtest::TrapDouble os;
  // Every trap is recorded and then passed on to the handler that was there before, so the calls
  // really take effect.
  os.answer = [&os](uint32_t code, uint32_t pc) { return os.previous(code, pc); };
  // Seven counts into the sixth tick: the system value row expects 5, so the started tick must not
  // be counted.
  timebase.counter = 5 * kOsTick + 7;
  const uint32_t no_memory = 0x7FFFFFF0;

  // The rows run in order and build on each other: path 3 comes from the first open, the file
  // position carries over (6, then 6 + 2 = 8), and errno_after stays until another row fails. A
  // failed open with D1 = 0x00120001 leaves 0x001200D8, the old high word over error 0xD8. A row
  // moved or added changes what the later ones must expect.
  struct Case {
    const char* what;
    uint32_t entry, d0, d1;
    std::vector<uint32_t> stack;
    uint32_t result, errno_after;
    std::vector<uint32_t> traps;
    // Rows name their own mask only where a register may change, as D1 does when the memory
    // request fails.
    uint16_t kept = kBindingKept;
  } cases[] = {
      {"open", bumper_os9_open_start, kName, 1, {}, 3, kErrnoBefore, {0x84}},
      {"read a line", bumper_os9_readln_start, 3, kBuffer, {100}, 6, kErrnoBefore, {0x8B}},
      {"read a count of 0", bumper_os9_readln_start, 3, kBuffer, {0}, 0, kErrnoBefore, {0x8B}},
      {"read the last line", bumper_os9_readln_start, 3, kBuffer, {100}, 6, kErrnoBefore, {0x8B}},
      {"read at the end: 0, errno left", bumper_os9_readln_start, 3, kBuffer, {100}, 0, kErrnoBefore, {0x8B}},
      {"seek from the start", bumper_os9_seek_start, 3, 6, {0}, 6, kErrnoBefore, {0x88}},
      {"seek from the position", bumper_os9_seek_start, 3, 2, {1}, 8, kErrnoBefore, {0x8D, 0x88}},
      {"mode 0x101 is mode 1", bumper_os9_seek_start, 3, 0, {0x101}, 8, kErrnoBefore, {0x8D, 0x88}},
      {"seek from the end", bumper_os9_seek_start, 3, uint32_t(-2), {2}, 10, kErrnoBefore, {0x8D, 0x88}},
      {"mode 3: no call", bumper_os9_seek_start, 3, 0, {3}, 0xFFFFFFFF, 0xFFFFFFCB, {}},
      {"close gives the path", bumper_os9_close_start, 3, 0, {}, 3, 0xFFFFFFCB, {0x8F}},
      {"a failure keeps D1's high word", bumper_os9_open_start, kName + 0x100, 0x00120001, {}, 0xFFFFFFFF, 0x001200D8,
       {0x84}},
      {"unload gives what it loaded", bumper_os9_unload_start, kName, 0x0101, {}, 0x000C0101, 0x001200D8, {0x1D}},
      {"system value", bumper_os9_getsys_start, 0x7C, 4, {}, 5, 0x001200D8, {0x27}},
      {"attach", bumper_os9_attach_module_start, kName + 0x200, 0, {}, kIntroModuleAddress, 0x001200D8, {0x00}},
      {"attach a missing one", bumper_os9_attach_module_start, kName + 0x300, 0, {}, 0xFFFFFFFF, 221, {0x00}},
      {"no intercept", bumper_os9_intercept_start, 0, 0, {}, 0, 221, {0x09}},
      {"memory", bumper_os9_sysmem_request_start, 100, 0, {}, 0, 221, {0x28}},
      {"no memory: D1 keeps the error", bumper_os9_sysmem_request_start, no_memory, 0x00AB0000, {}, 0xFFFFFFFF,
       0x00AB00CF, {0x28}, uint16_t(kBindingKept & ~regs_d(1, 1))},
  };
  uint32_t block = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os.traps.clear();
    const uint32_t result = call_kept(c.entry, c.d0, c.d1, c.stack, c.kept);
    // The block's address can't be known beforehand, so it is only checked for not being 0 and
    // saved for the return below. The request for 100 bytes is granted as 112, the next multiple
    // of 16.
    if (c.entry == bumper_os9_sysmem_request_start && c.result == 0) {
      block = result;
      EXPECT_NE(block, 0u);
      EXPECT_EQ(bumper_granted_size.get(), 112u);
    } else {
      EXPECT_EQ(result, c.result);
    }
    EXPECT_EQ(bumper_errno.get(), c.errno_after);
    std::vector<uint32_t> codes;
    // Codes are compared as a list, so an extra call or a changed order fails too.
    for (const auto& t : os.traps) codes.push_back(t.code);
    EXPECT_EQ(codes, c.traps);
  }
  // The read at the end of the file has left the previous line in the buffer.
  EXPECT_EQ(c_string(kBuffer), "line2\r");
  // 207 is 0xCF, the low word of the last row's error, so this holds only while the failing memory
  // request stays last.
  EXPECT_EQ(cpu.d[1] & 0xFFFF, 207u);  // the last failure's D1
  // The intercept with 0: no handler for the call, and none recorded.
  EXPECT_EQ(process_table[0].intercept_routine, 0u);
  EXPECT_EQ(bumper_signal_function.get(), 0u);

  SCOPED_TRACE("the block goes back");
  os.traps.clear();
  // The size handed back is the granted 112, not the 100 asked for, and it is also the result.
  EXPECT_EQ(call_kept(bumper_os9_sysmem_return_start, 112, block, {}, kBindingKept), 112u);
  ASSERT_EQ(os.traps.size(), 1u);
  EXPECT_EQ(os.traps[0].regs.a[2], block);
  EXPECT_EQ(os.traps[0].regs.d[0], 112u);
}

// The calls' registers as the binding table has them, seen by a trap double that answers
// without running anything (so the sleep does not sleep).
TEST_F(Bindings, RegistersOfTheCalls) {
  use_data_area();
  libtest::TrapDouble os;
  // The check looks at the registers as they were at the trap, not after the binding has restored
  // them. For the sleep, 3 seconds become 3 * 256 = 0x300 with the top bit set.
  struct Case {
    const char* what;
    uint32_t entry, d0, d1;
    std::vector<uint32_t> stack;
    uint32_t code;
    std::function<void(const CpuState&)> check;
  } cases[] = {
      {"sleep 0 seconds: until a signal", bumper_sleep_seconds_start, 0, 0, {}, 0x0A,
       [](const CpuState& r) { EXPECT_EQ(r.d[0], 0x80000000u); }},
      {"seconds as 1/256 s", bumper_sleep_seconds_start, 3, 0, {}, 0x0A,
       [](const CpuState& r) { EXPECT_EQ(r.d[0], 0x80000300u); }},
      {"ticks", bumper_os9_sleep_start, 25, 0, {}, 0x0A, [](const CpuState& r) { EXPECT_EQ(r.d[0], 25u); }},
      {"intercept 0", bumper_os9_intercept_start, 0, 0, {}, 0x09,
       [](const CpuState& r) { EXPECT_EQ(r.a[0], 0u); }},
      {"intercept a handler", bumper_os9_intercept_start, bumper_signal_handler_start, 0, {}, 0x09,
       [](const CpuState& r) { EXPECT_EQ(r.a[0], bumper_signal_trampoline_start); }},
      {"open: the mode in D0's low word", bumper_os9_open_start, 0x0CA000, 0x00010003, {}, 0x84,
       [](const CpuState& r) {
         EXPECT_EQ(r.a[0], 0x0CA000u);
         // D0 still has the high word of the name's address; only its low word has been replaced,
         // by the 3 from D1.
         EXPECT_EQ(r.d[0], 0x000C0003u);
         // D2 held a marker before the call, so this 0 was put there by the binding, and call_kept
         // sees the marker come back.
         EXPECT_EQ(r.d[2], 0u);
       }},
      {"read", bumper_os9_readln_start, 4, 0x0CB000, {77}, 0x8B,
       [](const CpuState& r) {
         EXPECT_EQ(r.d[0], 4u);
         EXPECT_EQ(r.a[0], 0x0CB000u);
         EXPECT_EQ(r.d[1], 77u);
       }},
      {"system value: a read", bumper_os9_getsys_start, 0x7C, 4, {}, 0x27,
       [](const CpuState& r) {
         EXPECT_EQ(r.d[0], 0x7Cu);
         EXPECT_EQ(r.d[1], 0x80000004u);
       }},
      {"mask", bumper_os9_sigmask_start, 1, 0x77, {}, 0x57,
       [](const CpuState& r) {
         // The arguments cross over: the caller's D0 arrives in D1, and D0 is cleared for the
         // call.
         EXPECT_EQ(r.d[1], 1u);
         EXPECT_EQ(r.d[0], 0u);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    os.traps.clear();
    call_kept(c.entry, c.d0, c.d1, c.stack, kBindingKept);
    // Stops the test before the first trap is read from an empty list.
    ASSERT_EQ(os.traps.size(), 1u);
    EXPECT_EQ(os.traps[0].code, c.code);
    c.check(os.traps[0].regs);
  }
  // The system was given the trampoline's address, while the real handler is remembered here for
  // the trampoline to call.
  EXPECT_EQ(bumper_signal_function.get(), bumper_signal_handler_start);
}

// A signal queued before the mask comes down is handled inside the binding: the trampoline
// gives the handler the signal in D0, and F$RTE puts every register back.
TEST_F(Bindings, ASignalWaitingForTheMaskRunsTheHandlerThroughTheTrampoline) {
  use_data_area();
  // Static, so the handler below can reach them without a capture, and therefore set back to 0 for
  // a repeated run.
  static uint32_t seen_signal, seen_a6, handled;
  seen_signal = seen_a6 = handled = 0;
  register_entry(bumper_signal_handler_start, [](uint32_t) -> uint32_t {
    seen_signal = cpu.d[0];
    seen_a6 = cpu.a[6];
    ++handled;
    cpu.d[2] = cpu.a[2] = 0xBAD;  // the interrupted code must not see this
    return pop_long();
  });
  const uint32_t a6 = cpu.a[6];
  call_kept(bumper_os9_intercept_start, bumper_signal_handler_start, 0, {}, kBindingKept);
  EXPECT_EQ(process_table[0].intercept_routine, bumper_signal_trampoline_start);
  EXPECT_EQ(process_table[0].intercept_data, a6);
  // With the mask up the signal stays queued, so the handler can't run before the binding lowers
  // the mask.
  process_table[0].signal_mask = 1;
  queue_signal(1, 42);
  // D0 = 0 lowers the mask. The register check in call_kept also proves that the handler's 0xBAD
  // in D2 and A2 was undone.
  EXPECT_EQ(call_kept(bumper_os9_sigmask_start, 0, 0x1111, {}, kBindingKept), 0u);
  EXPECT_EQ(handled, 1u);
  EXPECT_EQ(seen_signal, 42u);
  EXPECT_EQ(seen_a6, a6);
  EXPECT_EQ(process_table[0].signal_mask, 0);
  // No saved context is left over once the handler has returned.
  EXPECT_EQ(process_table[0].context_depth, 0);
  EXPECT_EQ(cpu.d[1], 0x1111u);
}

// The exits, run in the child: bumper_exit's status is D0's low word; the start-up's own
// exit after main is 0 (the other table) and the stack check's 257 (the start-up's tests).
TEST_F(Bindings, ExitEndsTheChildWithTheLowWordOfItsStatus) {
  MainStandIn main([](MainSeen&) {
    cpu.d[0] = 0x00030009;
    return bumper_exit_start;
  });
  ASSERT_NE(fork_plain({}), 0u);
  EXPECT_EQ(wait_child().status, 9u);
}

}  // namespace
