#include <gtest/gtest.h>

#include <set>

#include "runtime/core/routine.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"

// ---- memory ----------------------------------------------------------------------------

TEST(Memory, AccessRules) {
  harness::reset();
  emu_memory[0xFFFFFE] = 0x12;
  emu_memory[0xFFFFFF] = 0x34;
  emu_memory[0] = 0x99;  // must not be reached by an access at the top
  EXPECT_EQ(read32(0xFFFFFE), 0x12340000u);

  write8(0x100001, 0xAB);
  write8(0x100002, 0xCD);
  EXPECT_EQ(read16(0x100001), 0xABCDu);

  write32(0xAB000010, 0x11223344);
  EXPECT_EQ(emu_memory[0x10], 0x11);
  EXPECT_EQ(emu_memory[0x13], 0x44);
  EXPECT_EQ(read32(0x10), 0x11223344u);
  EXPECT_EQ(read16(0xFF000011), 0x2233u);
}

TEST(Memory, BulkCopiesWrapAtTheTop) {
  harness::reset();
  const uint8_t data[4] = {1, 2, 3, 4};
  mem_copy_in(0xFFFFFE, data, 4);
  EXPECT_EQ(emu_memory[0xFFFFFF], 2);
  EXPECT_EQ(emu_memory[0], 3);
  EXPECT_EQ(emu_memory[0x1000000], 0);  // spare bytes untouched by bulk copies
  uint8_t back[4] = {};
  mem_copy_out(back, 0x01FFFFFE, 4);  // upper bits ignored
  EXPECT_EQ(0, memcmp(back, data, 4));
  mem_fill(0xFFFFFF, 0x55, 2);
  EXPECT_EQ(emu_memory[0], 0x55);
  mem_move(0x1000, 0xFFFFFE, 4);
  EXPECT_EQ(read32(0x1000), 0x01555504u);
  EXPECT_TRUE(mem_range_ok(0xFFFFF0, 0x10));
  EXPECT_FALSE(mem_range_ok(0xFFFFF0, 0x11));
  EXPECT_FALSE(mem_range_ok(0x1000000, 1));
}

TEST(CpuState, StatusRegister) {
  cpu = CpuState{};
  set_sr_word(0xFFFF);
  EXPECT_EQ(cpu.sys_byte, 0xA7);
  EXPECT_EQ(cpu.x + cpu.n + cpu.z + cpu.v + cpu.c, 5);
  cpu.x = 1; cpu.n = 0; cpu.z = 1; cpu.v = 0; cpu.c = 1;
  EXPECT_EQ(ccr_byte(), 0x15);
}

// Add and subtract flags at every size against wide arithmetic: carries out of the top,
// signed overflow both ways, operands with stray upper bits, and the X-keeping compare.
TEST(Flags, AddAndSubtractAtEverySize) {
  struct Row {
    uint32_t dst, src;
  };
  const Row rows[] = {{0, 0},          {1, 0xFFFFFFFF}, {0x7F, 1},       {0x80, 0x80},     {0xFF, 1},
                      {0x7FFF, 1},     {0x8000, 0xFFFF}, {0x7FFFFFFF, 1}, {0x80000000, 0x80000000},
                      {0x12345678, 0x9ABCDEF0}, {0xABCD0080, 0x1234FF80}, {5, 7}};
  auto check = [](int bytes, uint32_t dst, uint32_t src, bool subtract) {
    const uint64_t m = bytes == 4 ? 0xFFFFFFFFull : (1ull << (8 * bytes)) - 1;
    const int64_t sign = int64_t(1) << (8 * bytes - 1);
    const uint64_t a = dst & m, b = src & m;
    auto as_signed = [&](uint64_t v) { return int64_t(v ^ uint64_t(sign)) - sign; };
    const uint64_t wide = subtract ? a - b : a + b;
    const uint32_t r = uint32_t(wide & m);
    const int64_t exact = subtract ? as_signed(a) - as_signed(b) : as_signed(a) + as_signed(b);
    const uint8_t c = subtract ? b > a : wide > m;
    const uint8_t v = exact != as_signed(r);
    SCOPED_TRACE(testing::Message() << bytes << (subtract ? " sub " : " add ") << std::hex << dst << "," << src);
    cpu.x = 1 - c;
    uint32_t got = 0;
    if (bytes == 1) got = subtract ? flags_sub<1>(dst, src) : flags_add<1>(dst, src);
    if (bytes == 2) got = subtract ? flags_sub<2>(dst, src) : flags_add<2>(dst, src);
    if (bytes == 4) got = subtract ? flags_sub<4>(dst, src) : flags_add<4>(dst, src);
    EXPECT_EQ(got, r);
    EXPECT_EQ(cpu.c, c);
    EXPECT_EQ(cpu.x, c);
    EXPECT_EQ(cpu.v, v);
    EXPECT_EQ(cpu.n, (r & sign) != 0);
    EXPECT_EQ(cpu.z, r == 0);
    if (subtract) {  // CMP leaves X alone
      cpu.x = 1 - c;
      if (bytes == 1) flags_cmp<1>(dst, src);
      if (bytes == 2) flags_cmp<2>(dst, src);
      if (bytes == 4) flags_cmp<4>(dst, src);
      EXPECT_EQ(cpu.x, 1 - c);
      EXPECT_EQ(cpu.c, c);
    }
  };
  for (const Row& row : rows)
    for (int bytes : {1, 2, 4})
      for (bool subtract : {false, true}) {
        check(bytes, row.dst, row.src, subtract);
        check(bytes, row.src, row.dst, subtract);
      }
}

// ---- test routines -----------------------------------------------------------------------
// A small program in the translated range between the two modules, where no routine of the
// game lies (so that it never clashes with one):
//   outer (0xF0100): calls middle, then D0 += 1000, RTS
//   middle (0xF0200): calls loop, then writes D0 to 0x2000, RTS
//   loop (0xF0300): D1 = 5; head: D0 += D1; DBRA-like count down D1; back-edge to head

DECLARE_ROUTINE(test_outer, 0xF0100);
DECLARE_ROUTINE(test_middle, 0xF0200);
DECLARE_ROUTINE(test_loop, 0xF0300);
DECLARE_ROUTINE(test_leaf_far, 0xF0400);
DECLARE_ROUTINE(test_cross_group, 0xF0500);
// A routine of the first group, stood in for by the tests that call it.
constexpr uint32_t kGroupRoutine = 0x100052;
uint32_t group_stand_in(uint32_t) { return pop_long(); }

ROUTINE(test_outer, 0xF0100, 0xF0110) {
  BEGIN(test_outer)
    COUNT(2);
    cpu.d[0] = 0;
    CALL(test_middle, 0xF0104)
    COUNT(2);
    cpu.d[0] += 1000;
    RTS();
  END
}
REGISTER_ROUTINE(test_outer, 0xF0104);

ROUTINE(test_middle, 0xF0200, 0xF0210) {
  BEGIN(test_middle)
    COUNT(1);
    CALL(test_loop, 0xF0204)
    COUNT(2);
    write32(0x2000, cpu.d[0]);
    RTS();
  END
}
REGISTER_ROUTINE(test_middle, 0xF0204);

ROUTINE(test_loop, 0xF0300, 0xF0310) {
  BEGIN(test_loop)
    COUNT(1);
    cpu.d[1] = 5;
  LABEL(0xF0302)
    COUNT(2);
    cpu.d[0] += cpu.d[1];
    if (--cpu.d[1] != 0) BACK_EDGE(0xF0302);
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(test_loop, 0xF0302);

// A call from no group into the first group (checked) and one into no group (not).
ROUTINE(test_cross_group, 0xF0500, 0xF0510) {
  BEGIN(test_cross_group)
    COUNT(1);
    CALL(test_leaf_far, 0xF0504)
    COUNT(1);
    CALL_ADDR(kGroupRoutine, 0xF0508)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(test_cross_group, 0xF0504, 0xF0508);

ROUTINE(test_leaf_far, 0xF0400, 0xF0402) {
  BEGIN(test_leaf_far)
    COUNT(1);
    RTS();
  END
}
REGISTER_ROUTINE(test_leaf_far);

// ---- yield and resume --------------------------------------------------------------------

TEST(Routines, RunToCompletionWithoutDeadline) {
  harness::reset();
  EXPECT_EQ(harness::call(test_outer_start), 1015u);
  EXPECT_EQ(read32(0x2000), 15u);
  // outer 2+2, middle 1+2, loop 1 + 5*2 + 1
  EXPECT_EQ(timebase.counter, 4 + 3 + 12);
}

TEST(Routines, YieldAtBackEdgePassesLoopHeadUpAndResumes) {
  harness::reset();
  // outer(2) + middle(1) + loop start(1) + first iteration(2) = 6: the deadline at 6 is
  // reached at the first back-edge, not before.
  timebase.deadline = 6;
  int events = 0;
  scheduler_hooks.sound_map_end_time = [] { return kNoTime; };
  static int* counter_ptr;
  counter_ptr = &events;
  scheduler_hooks.field_tick = [] { ++*counter_ptr; };
  timebase.next_field_time = 6;
  timebase.next_sector_time = kNoTime / 2;
  timebase.field_period = 1000000;

  push_long(harness::kSentinel);
  cpu.pc = test_outer_start;
  cpu.d[0] = 0;
  // One dispatch: outer runs, nested natively down to the loop, which yields.
  ++loop_depth;
  static volatile int never = 0;
  run_loop_cycle(&never);
  --loop_depth;
  EXPECT_EQ(cpu.pc, 0xF0302u);
  EXPECT_EQ(timebase.counter, 6);
  EXPECT_EQ(events, 1);  // the event step ran the field
  EXPECT_EQ(timebase.event_flag, 0u);
  // The return addresses of middle and outer are still on the emulated stack.
  EXPECT_EQ(read32(cpu.a[7]), 0xF0204u);
  EXPECT_EQ(read32(cpu.a[7] + 4), 0xF0104u);

  ASSERT_TRUE(harness::run_until(harness::kSentinel));
  EXPECT_EQ(cpu.d[0], 1015u);
  EXPECT_EQ(read32(0x2000), 15u);
  EXPECT_EQ(timebase.counter, 19);
}

TEST(Routines, RegistryIsConsistent) {
  std::set<uint32_t> seen;
  for (const RoutineInfo& r : routine_registry()) {
    EXPECT_LT(r.start, r.end) << r.name;
    for (uint32_t e : r.entries) {
      EXPECT_TRUE(seen.insert(e).second) << "duplicate entry " << std::hex << e << " in " << r.name;
      EXPECT_EQ(e & 1, 0u) << r.name;
      EXPECT_TRUE(in_translated_range(e)) << r.name;
      EXPECT_GE(e, r.start) << r.name;
      EXPECT_LT(e, r.end) << r.name;
    }
  }
  // Spans of different routines do not overlap unless they share code on purpose.
  const auto& syms = symbol_records();
  for (size_t i = 1; i < syms.size(); ++i) EXPECT_LE(syms[i - 1].address, syms[i].address);
}

TEST(RoutinesDeath, BadEntry) {
  harness::reset();
  EXPECT_EXIT(test_loop(0xF0304), testing::ExitedWithCode(1), "bad entry 0f0304 into function 0f0300");
}

// ---- A5 check ---------------------------------------------------------------------------

TEST(Routines, A5CheckOnlyBetweenGroups) {
  static_assert(a5_check_needed(0x104F42, 0x100300));
  static_assert(!a5_check_needed(0x100100, 0x100300));
  static_assert(!a5_check_needed(0x104F42, 0x106F9E));
  static_assert(a5_check_needed(test_cross_group_start, kGroupRoutine));
  static_assert(!a5_check_needed(test_cross_group_start, test_leaf_far_start));
  static_assert(!a5_check_needed(0xE0054, 0xE1000));
  harness::reset();
  register_entry(kGroupRoutine, group_stand_in);
  expected_a5 = 0x8000;
  cpu.a[5] = 0x8000;
  harness::call(test_cross_group_start);
  EXPECT_EQ(cpu.pc, harness::kSentinel);
  // Between routines of no group a wrong A5 is not looked at.
  cpu.a[5] = 0x1234;
  harness::call(test_outer_start);
  EXPECT_EQ(cpu.d[0], 1015u);
}

TEST(RoutinesDeath, A5ChangedAtCrossGroupCall) {
  harness::reset();
  register_entry(kGroupRoutine, group_stand_in);
  expected_a5 = 0x8000;
  cpu.a[5] = 0x8004;
  // The unchecked call into no group goes through; the checked one stops at its call.
  EXPECT_EXIT(harness::call(test_cross_group_start), testing::ExitedWithCode(1),
              "A5 changed \\(00008004, expected 00008000\\) at 0f0504");
}

// ---- stubs and dispatch ------------------------------------------------------------------

TEST(MainLoop, StubsOutsideTheRangeAreFollowed) {
  harness::reset();
  write16(0x3000, 0x4EF9);
  write32(0x3002, test_loop_start);
  EXPECT_EQ(harness::call(0x3000), 15u);
  EXPECT_EQ(timebase.counter, 1 + 12);

  harness::reset();
  write16(0x3000, 0x4EF9);
  write32(0x3002, 0x3100);
  write16(0x3100, 0x4EF9);
  write32(0x3102, test_loop_start);
  EXPECT_EQ(harness::call(0x3000), 15u);
  EXPECT_EQ(timebase.counter, 2 + 12);

  uint32_t a = 0x3000;
  EXPECT_EQ(resolve_entry(a), &test_loop);
  EXPECT_EQ(a, test_loop_start);
  a = 0xF0306;  // an empty slot: address left as given
  EXPECT_EQ(resolve_entry(a), nullptr);
  EXPECT_EQ(a, 0xF0306u);
}

TEST(MainLoopDeath, UnrecompiledAddresses) {
  harness::reset();
  cpu.pc = 0xF0301;
  static volatile int never = 0;
  EXPECT_EXIT(run_loop_cycle(&never), testing::ExitedWithCode(1), "jump to unrecompiled code address 0f0301");
  EXPECT_EXIT(call_m68k(0xF0600), testing::ExitedWithCode(1), "call to unrecompiled code address 0f0600");
}

// ---- symbols ----------------------------------------------------------------------------

TEST(Symbols, NearestAtOrBelow) {
  const SymbolRecord list[] = {{0x1007F8, "check_for_key"}, {0x100900, "second"}, {0x11CB52, "last"}};
  struct Case { uint32_t address; const char* name; } cases[] = {
      {0x1007F7, "?"},          {0x1007F8, "check_for_key"}, {0x1008FF, "check_for_key"},
      {0x100900, "second"},     {0x11CB52, "last"},          {0xFFFFFF, "last"},
  };
  for (const Case& c : cases) EXPECT_STREQ(symbol_lookup(list, 3, c.address), c.name) << std::hex << c.address;
  const SymbolRecord tie[] = {{0x100000, "first"}, {0x100000, "later"}};
  EXPECT_STREQ(symbol_lookup(tie, 2, 0x100010), "later");
}
