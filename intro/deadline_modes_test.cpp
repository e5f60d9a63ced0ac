// Routines with loops end the same whether they run through or yield at every back-edge (the
// kit's replay): no state is kept outside the emulated machine, and every loop head and
// return point is an entry.
#include <gtest/gtest.h>

#include "intro/intro_fixture.h"

namespace {
using namespace introtest;
using DeadlineModes = IntroTest;
using Strings = std::vector<std::string>;

// The start-up entered in the current process with these parameters: main (the fixture's
// stand-in) checks argv and returns, and the exit after it is caught.
void start_up(const Bytes& parameters, const Strings& args) {
  enter_process(parameters);
  MainStandIn main([args](MainSeen& s) {
    EXPECT_EQ(s.args, args);
    EXPECT_EQ(s.argv_end, 0u);
    // Plays main's RTS: the return address comes off the emulated stack and execution goes on
    // there.
    return pop_long();
  });
  const ProcessEnd end = run_to_exit();
  EXPECT_TRUE(end.exited);
  EXPECT_EQ(end.status, 0u);
  EXPECT_EQ(main.seen.entries, 1);
}

TEST_F(DeadlineModes, StartUpTables) {
  kit::replay([] {
    prepare_intro();
    start_up(chained_block({kModuleName, "bumper_dm", "x y"}, {"PATH=/cd", "TERM=none"}),
             {kModuleName, "bumper_dm", "x y"});
  });
  kit::replay([] {
    prepare_intro();
    // Blank, comma and tab separate arguments, either kind of quote keeps the separators inside it
    // (e,f stays one argument), and the carriage return ends the area.
    const std::string area = " ab,\"c d\" 'e,f'\tg\r";
    start_up(Bytes(area.begin(), area.end()), {kModuleName, "ab", "c d", "e,f", "g"});
  });
}

TEST_F(DeadlineModes, StringCopy) {
  kit::replay([] {
    prepare_intro();
    use_data_area();
    const std::string text(200, 'q');
    kit::put_string(0x0D0000, text);
    cpu.a[0] = 0x0D0000;
    // An even source with an odd destination, so the two are never word-aligned together.
    cpu.a[1] = 0x0D1001;
    kit::call(bumper_strcpy_start);
    EXPECT_EQ(c_string(0x0D1001), text);
    // Both pointers end one past the terminator: 200 characters and the zero make 201.
    EXPECT_EQ(cpu.a[0], 0x0D0000u + 201);
    EXPECT_EQ(cpu.a[1], 0x0D1001u + 201);
  });
}

TEST_F(DeadlineModes, Divide) {
  kit::replay([] {
    prepare_intro();
    use_data_area();
    // Unsigned division: 0xFFFFFFFF / 7 is 613566756 remainder 3, and 9 / 10 gives 0 with the
    // dividend as remainder.
    const uint32_t cases[][2] = {{1000, 3}, {0xFFFFFFFF, 7}, {0x80000000, 0x10}, {12345678, 1234}, {9, 10}};
    uint32_t at = 0x0D0000;
    for (const auto& c : cases) {
      cpu.d[0] = c[0];
      cpu.d[1] = c[1];
      kit::call(bumper_div32_start);
      EXPECT_EQ(cpu.d[0], c[0] / c[1]);
      EXPECT_EQ(cpu.d[1], c[0] % c[1]);
      write32(at, cpu.d[0]);
      write32(at + 4, cpu.d[1]);
      at += 8;
    }
  });
}

TEST_F(DeadlineModes, Compare) {
  kit::replay([] {
    prepare_intro();
    use_data_area();
    // a is a prefix of b, so they first differ at offset 61, a's terminator against 'n': a is the
    // lesser and the result is -1.
    const std::string a(61, 'm'), b = a + "n";
    uint32_t out = 0x0D8000;
    for (uint32_t odd1 : {0u, 1u})
      for (uint32_t odd2 : {0u, 1u}) {
        kit::put_string(0x0D0000 + odd1, a);
        kit::put_string(0x0D1000 + odd2, b);
        cpu.d[0] = 0x0D0000 + odd1;
        cpu.d[1] = 0x0D1000 + odd2;
        write32(out, kit::call(bumper_strcmp_start));
        EXPECT_EQ(read32(out), 0xFFFFFFFFu);
        out += 4;
      }
  });
}

TEST_F(DeadlineModes, Digits) {
  kit::replay([] {
    prepare_intro();
    use_data_area();
    // The first text gives 0x80005433, its negative in 32 bits; the third is too large for 32 bits
    // and gives 0xFFFFFFFF.
    const char* texts[] = {"   -0x7fffABCD", "   123456789", "99999999999999999999", "0777", "zzzz"};
    const uint32_t bases[] = {0, 10, 10, 0, 36};
    uint32_t out = 0x0D8000;
    for (int i = 0; i < 5; ++i) {
      kit::put_string(0x0D0000, texts[i]);
      cpu.d[0] = 0x0D0000;
      // Slots are eight bytes, the result and then the long D1 points at, so the third result is
      // at 0x0D8010.
      cpu.d[1] = out + 4;
      write32(out, kit::call(bumper_digits_start, {bases[i]}));
      out += 8;
    }
    EXPECT_EQ(read32(0x0D8000), uint32_t(-0x7FFFABCD));
    EXPECT_EQ(read32(0x0D8010), 0xFFFFFFFFu);
  });
}

TEST_F(DeadlineModes, HeapMerges) {
  kit::replay([] {
    prepare_intro();
    use_data_area();
    bumper_heap_units.set(4);
    uint32_t blocks[12];
    for (uint32_t i = 0; i < 12; ++i) {
      cpu.d[0] = 8 * (i % 4) + 1;
      blocks[i] = kit::call(bumper_malloc_start);
      ASSERT_NE(blocks[i], 0u);
    }
    // Block 2 goes back after 1 and 3, 4 after 3 and 5, 10 after 9 and 11, so both neighbours in
    // allocation order are already free; 6, 7 and 8 stay allocated.
    for (uint32_t i : {1u, 3u, 5u, 2u, 0u, 11u, 4u, 9u, 10u}) {
      cpu.d[0] = blocks[i];
      kit::call(bumper_free_start);
    }
    cpu.d[0] = 40;
    write32(0x0D8000, kit::call(bumper_malloc_start));
  });
}

}  // namespace
