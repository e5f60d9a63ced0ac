/*
 * Runs program_start on a prepared set of registers and memory and checks what main receives.
 * prepare lays out the module header, storage block and parameter bytes and registers
 * stand_in_main at game_main_start; run_start then executes up to the exit trap. stand_in_main
 * copies argc, argv and the environment pointer into seen, and the tests check that record
 * together with the globals left in memory. Every run needs a new prepare, since run_start
 * unregisters the main routine again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/lib/bindings_test_util.h"
#include "game/common/steps.h"
#include "game/game_routines.h"
#include "runtime/core/routine_harness.h"

namespace {
constexpr uint32_t kHeader = 0x100000;
constexpr uint32_t kStorage = 0x300000;
constexpr uint32_t kS = 0x4000;
// setup_data_pointer skips the two longs at the front of the storage and adds the distance stored
// in the second: 0x300000 + 8 + 0x4000 = 0x304008.
constexpr uint32_t kA5 = kStorage + 8 + kS;
constexpr uint32_t kParams = 0x310000;

struct MainSeen {
  bool called = false;
  std::vector<std::string> argv;
  uint32_t argc = 0, env = 0, a5 = 0;
  uint32_t stdin_flags = 0;
} seen;

std::string c_string(uint32_t at) {
  std::string s;
  while (read8(at)) s += char(read8(at++));
  return s;
}
// Entered with the return address on top of the stack, so argc, argv and the environment sit at A7
// + 4, + 8 and + 12. Popping that address as the return value resumes program_start.
uint32_t stand_in_main(uint32_t) {
  seen.called = true;
  seen.argc = read32(cpu.a[7] + 4);
  const uint32_t argv = read32(cpu.a[7] + 8);
  seen.env = read32(cpu.a[7] + 12);
  seen.a5 = cpu.a[5];
  seen.stdin_flags = read16(stream_table.address() + 12);
  for (uint32_t i = 0; read32(argv + 4 * i); ++i) seen.argv.push_back(c_string(read32(argv + 4 * i)));
  cpu.d[0] = 55;  // ignored: the exit status is 0
  return pop_long();
}

// The module, its storage and the parameter bytes as process creation leaves them.
void prepare(const std::vector<uint8_t>& params, uint32_t t = 40) {
  harness::reset();
  harness::put_string(kHeader + 0x80, "cdi_mirvo");
  write32(kHeader + 0x0C, 0x80);
  write32(kStorage, t);
  write32(kStorage + 4, kS);
  for (uint32_t i = 0; i < 8; ++i) write8(kStorage + 8 + i, 0xC0 + i);  // positive-offset data
  write32(kInitDataTable, 0);                                           // no initialised data
  write32(kA5 + uint32_t(environment_list.offset), 0xEEEE);  // environment_list before
  if (!params.empty()) mem_copy_in(kParams, params.data(), params.size());
  cpu.a[3] = kHeader;
  // The nonzero high word would show up if more than the low word, 3, were stored in
  // inherited_path_count.
  cpu.d[3] = 0x10003;
  cpu.d[5] = uint32_t(params.size());
  cpu.d[6] = 0x20000;
  // The stack grows down from the parameter start, while A6 carries the 0x8000 bias that
  // setup_data_pointer subtracts.
  cpu.a[5] = cpu.a[7] = kParams;
  cpu.a[6] = kStorage + 0x8000;
  seen = MainSeen{};
  expected_a5 = kA5;
  register_entry(game_main_start, stand_in_main);
}
uint32_t exit_status;
// Trap 0x06 ends the run by sending the program counter to the sentinel; other traps continue at
// their return address. The return type must stay void for the ASSERT macros, which leave this
// function but not the calling test.
void run_start() {
  libtest::TrapDouble dbl;
  dbl.answer = [](uint32_t code, uint32_t pc) {
    if (code != 0x06) return pc;
    exit_status = cpu.d[1];
    return harness::kSentinel;
  };
  exit_status = 0xFFFF;
  cpu.pc = program_start_start;
  ASSERT_TRUE(harness::run_until(harness::kSentinel));
  unregister_entry(game_main_start);
  ASSERT_TRUE(seen.called);
  EXPECT_EQ(exit_status, 0u);
  EXPECT_EQ(seen.argc, seen.argv.size());
}
std::vector<uint8_t> bytes(const std::string& s) { return {s.begin(), s.end()}; }

// A parameter block laid out as exec_module builds it.
std::vector<uint8_t> exec_block(const std::string& name, const std::vector<std::string>& args,
                                const std::vector<std::string>& env) {
  std::string arg_text, env_text;
  for (size_t i = 0; i < args.size(); ++i) arg_text += (i ? " " : "") + args[i];
  arg_text += args.empty() ? std::string("\r") : std::string("\0\r", 2);
  for (size_t i = 0; i < env.size(); ++i) env_text += env[i] + (i + 1 < env.size() ? " " : std::string(1, '\0'));
  // The pad goes before the environment, not after it, because program_start looks for 0xFC
  // directly behind the NUL of the last environment string.
  const bool pad = (arg_text.size() + env_text.size()) & 1;
  std::vector<uint8_t> b(arg_text.begin(), arg_text.end());
  if (pad) b.push_back(0);
  const uint32_t env_at = uint32_t(b.size());
  b.insert(b.end(), env_text.begin(), env_text.end());
  const uint32_t name_at = uint32_t(b.size()) + 6;
  b.push_back(0xFC);
  b.push_back(0x01);
  for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(name_at >> s));
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  if ((name.size() + 1) & 1) b.push_back(0);
  b.push_back(0);
  b.push_back('\r');
  auto put_long = [&](uint32_t v) { for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s)); };
  // With the argument "one" and the environment "A=1", "BB=22" the longs are 0, 0, 0, 6, 10, 0.
  // program_start reads them from the end: 10 and 6 become pointers, the next zero ends that list,
  // and the zero before it stands for the first argument. Without arguments the word in front of
  // the zero it stops at is 0x000D instead of 0, which gives argc 1.
  put_long(0);  // argv[0] slot
  uint32_t off = 0;
  for (const std::string& a : args) { put_long(off); off += uint32_t(a.size()) + 1; }
  put_long(0);
  off = env_at;
  for (const std::string& e : env) { put_long(off); off += uint32_t(e.size()) + 1; }
  put_long(0);
  return b;
}
}  // namespace

TEST(Startup, AsTheRuntimeStartsTheMainModule) {
  prepare({});
  run_start();
  EXPECT_EQ(seen.argv, std::vector<std::string>{"cdi_mirvo"});
  EXPECT_EQ(seen.env, 0xEEEEu);
  EXPECT_EQ(seen.a5, kA5);
  // The globals the start-up records.
  EXPECT_EQ(read32(module_header.address()), kHeader);
  EXPECT_EQ(read32(process_memory_size.address()), 0x20000u);
  EXPECT_EQ(read32(process_memory_size_copy.address()), 0x20000u);
  EXPECT_EQ(read16(inherited_path_count.address()), 3u);
  // T = 40 is stored first as an offset, then stack_check_init adds A5. The copied data starts at
  // A5 + 32, which leaves 8.
  EXPECT_EQ(stack_limit.get(), positive_data.address() + 8);  // stack_limit as an address
  for (uint32_t i = 0; i < 8; ++i) EXPECT_EQ(read8(positive_data.address() + i), 0xC0u + i);
  // Standard streams are set up before main and closed at the exit.
  EXPECT_EQ(seen.stdin_flags, 0x41u);
  EXPECT_EQ(read16(stream_table.address() + 12), 0u);
  EXPECT_EQ(read16(stream_table.address() + 28 + 14), 1u);
}

TEST(Startup, SystemStateValueOnlyWithTheAttributeBit) {
  prepare({});
  write8(kHeader + 0x14, 0x20);
  cpu.a[4] = 0x1234;
  run_start();
  EXPECT_EQ(read32(system_state_value.address()), 0x1234u);
  prepare({});
  write8(kHeader + 0x14, 0x20);
  write32(0, 0x5678);
  cpu.a[4] = 0;
  run_start();
  EXPECT_EQ(read32(system_state_value.address()), 0x5678u);
}

// program_start overwrites the last byte with a NUL before splitting. Separators in a row produce
// no empty words, a quote counts only at the start of a word, and a closing quote ends the word
// even without a separator.
TEST(Startup, PlainParameterStrings) {
  struct Case { std::string text; std::vector<std::string> words; } cases[] = {
      {"a b\r", {"a", "b"}},
      {"x \"y z\" 'w'\r", {"x", "y z", "w"}},
      {"a\"b\r", {"a\"b"}},
      {"\"a\"b\r", {"a", "b"}},
      {"a,,b\r", {"a", "b"}},
      {"  \t\r", {}},
      {"a", {}},  // the only byte becomes the terminator
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    prepare(bytes(c.text));
    run_start();
    std::vector<std::string> expect = {"cdi_mirvo"};
    expect.insert(expect.end(), c.words.begin(), c.words.end());
    EXPECT_EQ(seen.argv, expect) << c.text;
    EXPECT_EQ(seen.env, 0xEEEEu);
  }
}

TEST(Startup, ExecParameterBlocks) {
  struct Case {
    std::vector<std::string> args, env, argv;
  } cases[] = {
      {{}, {}, {"child"}},
      {{"one", "two"}, {"PATH=/cd"}, {"child", "one", "two"}},
      {{"one"}, {"A=1", "BB=22"}, {"child", "one"}},
      {{"one", "three"}, {}, {"cdi_mirvo", "one", "three"}},  // no marker at offset 2: the module's name
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> block = exec_block("child", c.args, c.env);
    ASSERT_EQ(block.size() % 2, 0u);
    prepare(block);
    run_start();
    EXPECT_EQ(seen.argv, c.argv) << c.args.size() << " " << c.env.size();
    std::vector<std::string> env;
    for (uint32_t i = 0; read32(seen.env + 4 * i); ++i) env.push_back(c_string(read32(seen.env + 4 * i)));
    EXPECT_EQ(env, c.env);
  }
}

// With T = 20 the copy count is 20 - 32 = -12, so setup_data_pointer skips the copy and the 0xC0
// byte does not arrive.
TEST(Startup, NoPositiveDataBelowThirtyTwo) {
  prepare({}, 20);
  run_start();
  EXPECT_EQ(read8(positive_data.address()), 0u);
}

TEST(Startup, StackOverflowWritesTheMessageAndExits) {
  prepare({});
  // The limit becomes 0x304008 + 40 = 0x304030, and stack_check_init asks for 252 bytes below a
  // stack pointer near 0x2F0000, so stack_check ends the run before main.
  cpu.a[5] = cpu.a[7] = 0x2F0000;  // a stack below the globals: under the stack limit
  harness::put_string(kStackOverflowMessage, "stack overflow\r");
  libtest::TrapDouble dbl;
  dbl.answer = [](uint32_t code, uint32_t pc) {
    if (code != 0x06) return pc;
    exit_status = cpu.d[1];
    return harness::kSentinel;
  };
  cpu.pc = program_start_start;
  ASSERT_TRUE(harness::run_until(harness::kSentinel));
  unregister_entry(game_main_start);
  EXPECT_FALSE(seen.called);
  ASSERT_EQ(dbl.traps.size(), 2u);
  EXPECT_EQ(dbl.traps[0].code, 0x8Cu);
  EXPECT_EQ(dbl.traps[0].regs.d[0], 2u);
  EXPECT_EQ(dbl.traps[0].regs.d[1], 100u);
  EXPECT_EQ(dbl.traps[0].regs.a[0], kStackOverflowMessage);
  EXPECT_EQ(exit_status, 0x101u);
}

TEST(Startup, CopyString) {
  harness::reset();
  harness::put_string(0x5000, "hello");
  cpu.a[0] = 0x5000;
  cpu.a[1] = 0x6000;
  harness::call(copy_string_start);
  EXPECT_EQ(c_string(0x6000), "hello");
  // Both pointers end one past the NUL: five letters and the terminator make 6.
  EXPECT_EQ(cpu.a[0], 0x5006u);
  EXPECT_EQ(cpu.a[1], 0x6006u);
}
