// The intro's driver bindings against the runtime's own video, pointer and file drivers and its
// colour memory: results, bumper_errno and the registers every binding keeps.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/time_base.h"
#include "runtime/media/pointer.h"

namespace {
using namespace introtest;
using DriverBindings = IntroTest;

constexpr uint32_t kOut = 0x0D8000;  // the pointer's three longs
constexpr uint32_t kPcb = 0x00C91234;
constexpr uint32_t kErrnoBefore = 0x00005555;

// Marks every register but D0, D1 and A6, calls with D0/D1 and the stack longs, and names each
// register but D0 that changed.
uint32_t call_binding(uint32_t entry, uint32_t d0, uint32_t d1, std::initializer_list<uint32_t> stack) {
  for (int i = 2; i < 8; ++i) cpu.d[i] = 0xD0D0D000u + uint32_t(i);
  for (int i = 0; i < 6; ++i) cpu.a[i] = 0x00A0A000u + uint32_t(i);
  cpu.d[0] = d0;
  cpu.d[1] = d1;
  CpuState before = cpu;
  const uint32_t result = kit::call(entry, stack);
  for (int i = 1; i < 8; ++i) EXPECT_EQ(cpu.d[i], before.d[i]) << "D" << i << " not kept";
  for (int i = 0; i < 8; ++i) EXPECT_EQ(cpu.a[i], before.a[i]) << "A" << i << " not kept";
  return result;
}

TEST_F(DriverBindings, AgainstTheRealDrivers) {
  use_data_area();
  const IntroDisplay d = make_display();
  constexpr uint32_t kInstr = 0x12345678, kNoTable = 63, kClosedPath = 30;
  reset_pointer();
  pointer_state.x = 700;
  pointer_state.y = 10;
  pointer_input = {0, 0, 0, 1};

  struct Case {
    const char* what;
    uint32_t entry, d0, d1;
    std::initializer_list<uint32_t> stack;
    uint32_t result, errno_low;  // errno_low: 0 = bumper_errno left as it was
    std::map<std::string, uint32_t> written;
  } cases[] = {
      {"an FCT entry", bumper_dc_write_fct_instr_start, d.path, d.fct_a, {5, kInstr}, 0, 0, {{"fct_a 5", kInstr}}},
      {"an FCT entry past the table's end", bumper_dc_write_fct_instr_start, d.path, d.fct_a, {200, kInstr}, 0, 0, {}},
      {"an FCT of no such id", bumper_dc_write_fct_instr_start, d.path, kNoTable, {5, kInstr}, 0xFFFFFFFF, 188, {}},
      {"line 478 of a half-resolution LCT is row 239", bumper_dc_write_lct_instr_start, d.path, d.lct_a,
       {478, 1, kInstr}, 0, 0, {{"lct_a 239/1", kInstr}}},
      {"line 40, column 7", bumper_dc_write_lct_instr_start, d.path, d.lct_b, {40, 7, kInstr}, 0, 0,
       {{"lct_b 20/7", kInstr}}},
      {"an LCT of no such id", bumper_dc_write_lct_instr_start, d.path, kNoTable, {0, 1, kInstr}, 0xFFFFFFFF, 188, {}},
      {"a block of FCT entries", bumper_dc_write_fct_block_start, d.path, d.fct_b, {148, 3, 0x0D0000}, 0, 0,
       {{"fct_b 148", 0x11111111}, {"fct_b 149", 0x22222222}}},
      {"the ids' upper halves are not read", bumper_dc_write_fct_instr_start, d.path, 0xABCD0000 | d.fct_a,
       {0x00070009, kInstr}, 0, 0, {{"fct_a 9", kInstr}}},
  };
  kit::put_longs(0x0D0000, {0x11111111, 0x22222222, 0x33333333});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mark_display(d);
    bumper_errno.set(kErrnoBefore);
    EXPECT_EQ(call_binding(c.entry, c.d0, c.d1, c.stack), c.result);
    EXPECT_EQ(bumper_errno.get() & 0xFFFF, c.errno_low ? c.errno_low : kErrnoBefore & 0xFFFF);
    EXPECT_EQ(display_changes(d), c.written);
  }

  SCOPED_TRACE("the pointer");
  kit::put_longs(kOut, {1, 2, 3});
  EXPECT_EQ(call_binding(bumper_pt_status_start, d.path, kOut, {kOut + 4, kOut + 8}), 0u);
  EXPECT_EQ(read32(kOut), 0x8002u);
  EXPECT_EQ(read32(kOut + 4), 700u);
  EXPECT_EQ(read32(kOut + 8), 10u);
  kit::put_longs(kOut, {1, 2, 3});
  EXPECT_EQ(call_binding(bumper_pt_status_start, kClosedPath, kOut, {kOut + 4, kOut + 8}), 0xFFFFFFFFu);
  EXPECT_EQ(bumper_errno.get(), 201u);  // D1 was the whole 0x59
  EXPECT_EQ(read32(kOut), 1u);
  EXPECT_EQ(read32(kOut + 4), 2u);
  EXPECT_EQ(read32(kOut + 8), 3u);
  EXPECT_EQ(call_binding(bumper_pt_signal_start, d.path, 400, {}), 0u);
  EXPECT_EQ(pointer_state.signal, 400);

  SCOPED_TRACE("real-time play on a closed path");
  EXPECT_EQ(call_binding(bumper_cdfm_play_start, kClosedPath, kPcb, {}), 0xFFFFFFFFu);
  EXPECT_EQ(bumper_errno.get(), (kPcb & 0xFFFF0000u) | 201u);
  EXPECT_EQ(call_binding(bumper_cdfm_abort_start, kClosedPath, 0x00420000, {}), 0xFFFFFFFFu);
  EXPECT_EQ(bumper_errno.get(), 0x004200C9u);
  EXPECT_EQ(call_binding(bumper_cdfm_position_start, kClosedPath, 0, {}), 0xFFFFFFFFu);
  EXPECT_EQ(bumper_errno.get() & 0xFFFF, 201u);
}

TEST_F(DriverBindings, ColourMemoryIsZeroFilledIn16ByteGranules) {
  use_data_area();
  // Leave dirt where the arena hands out its first blocks.
  const uint32_t probe = alloc_os_memory(256);
  for (uint32_t i = 0; i < 256; ++i) write8(probe + i, 0xEE);
  free_os_memory(probe, 256);
  const uint32_t block = call_binding(bumper_colour_mem_request_start, 100, 129, {});
  ASSERT_NE(block, 0xFFFFFFFFu);
  for (uint32_t i = 0; i < 112; ++i) ASSERT_EQ(read8(block + i), 0u) << i;
  // 112 bytes were taken: the next first-fit block follows at once.
  const uint32_t next = call_binding(bumper_colour_mem_request_start, 16, 129, {});
  EXPECT_EQ(next, block + 112);
  SCOPED_TRACE("exhausted");
  EXPECT_EQ(call_binding(bumper_colour_mem_request_start, 0x7FFFFFF0, 0x00AB0080, {}), 0xFFFFFFFFu);
  EXPECT_EQ(bumper_errno.get(), 0x00AB00CFu);  // 207, D1's high word as the caller left it
}

// The display writes reach their call sequence through a branch back: a signal waiting there
// runs the intro's handler on a saved register set, and the binding goes on as it would have.
TEST_F(DriverBindings, ASignalAtTheBranchBackLeavesTheWriteAsItWas) {
  use_data_area();
  const IntroDisplay d = make_display();
  kit::stand_in(bumper_signal_handler_start).answers([](const kit::Call&) {
    cpu.d[2] = cpu.d[3] = cpu.a[2] = 0xBAD;  // the interrupted binding must not see this
    return 0xBADu;
  });
  cpu.d[0] = bumper_signal_handler_start;
  kit::call(bumper_os9_intercept_start);
  struct Case {
    const char* what;
    uint32_t entry, d1;
    std::initializer_list<uint32_t> stack;
    uint32_t result;
  } cases[] = {
      {"FCT entry", bumper_dc_write_fct_instr_start, d.fct_a, {7, 0x0BADCAFE}, 0},
      {"LCT entry", bumper_dc_write_lct_instr_start, d.lct_a, {100, 2, 0x0BADCAFE}, 0},
      {"FCT block", bumper_dc_write_fct_block_start, d.fct_b, {0, 2, 0x0D0000}, 0},
      {"a failure's branch back too", bumper_dc_write_fct_instr_start, 63, {7, 0x0BADCAFE}, 0xFFFFFFFF},
      {"position", bumper_cdfm_position_start, 0, {}, 0xFFFFFFFF},
  };
  int handled = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<std::string, uint32_t> without;
    for (bool with_signal : {false, true}) {
      mark_display(d);
      if (with_signal) kit::at_time(timebase.counter).signal(77);  // due at the first branch back
      const uint32_t path = c.entry == bumper_cdfm_position_start ? 30 : d.path;
      EXPECT_EQ(call_binding(c.entry, path, c.d1, c.stack), c.result);
      if (!with_signal)
        without = display_changes(d);
      else
        EXPECT_EQ(display_changes(d), without);
    }
    EXPECT_EQ(kit::call_count(bumper_signal_handler_start), ++handled);
  }
}

}  // namespace
