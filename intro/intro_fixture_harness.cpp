#include <algorithm>
#include <fstream>
#include <sstream>

#include "game/game_routines.h"
#include "game/lib/lib_test_util.h"
#include "intro/intro_fixture.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/process.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/log.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/time_base.h"

namespace introtest {

namespace {
// The module file's layout: code and texts up to the stubs, then the header's tables.
constexpr uint32_t kInitDataAt = 0x2C00;
constexpr uint32_t kExecOffset = 0x54;

void put16(Bytes& m, size_t at, uint32_t v) {
  if (m.size() < at + 2) m.resize(at + 2);
  m[at] = uint8_t(v >> 8);
  m[at + 1] = uint8_t(v);
}
void put32(Bytes& m, size_t at, uint32_t v) {
  put16(m, at, v >> 16);
  put16(m, at + 2, v);
}
// One relocation list: a group per 64K of offsets, then the zero group that ends it.
void put_relocations(Bytes& m, std::vector<uint32_t> offsets) {
  std::sort(offsets.begin(), offsets.end());
  for (size_t i = 0; i < offsets.size();) {
    const uint32_t high = offsets[i] >> 16;
    size_t j = i;
    while (j < offsets.size() && offsets[j] >> 16 == high) ++j;
    put16(m, m.size(), high);
    put16(m, m.size(), uint32_t(j - i));
    for (; i < j; ++i) put16(m, m.size(), offsets[i] & 0xFFFF);
  }
  put32(m, m.size(), 0);
}

// The game-side strings exec_module is given.
constexpr uint32_t kParentStrings = 0x0C8000, kParentArgv = 0x0CC000, kParentEnvp = 0x0CD000;
constexpr uint32_t kParentName = 0x0CE000, kParentParameters = 0x0CF000;
constexpr uint32_t kParentPc = 0x11E5F0;  // any address after a trap: the parent never runs on

MainStandIn* current_main = nullptr;

uint32_t main_entry(uint32_t entry) {
  MainStandIn* m = current_main;
  if (!m || entry != bumper_main_start) report_bad_entry(entry, bumper_main_start);
  MainSeen& s = m->seen;
  ++s.entries;
  s.argc = cpu.d[0];
  s.argv = cpu.d[1];
  s.a5 = cpu.a[5];
  s.a6 = cpu.a[6];
  s.a7 = cpu.a[7];
  s.envp_argument = read32(cpu.a[7] + 4);
  s.environ = bumper_environ.get();
  s.args.clear();
  for (uint32_t i = 0; i < s.argc && i < 64; ++i) s.args.push_back(c_string(read32(s.argv + 4 * i)));
  s.argv_end = s.argc < 64 ? read32(s.argv + 4 * s.argc) : 0xFFFFFFFFu;
  s.environment.clear();
  if (s.environ)
    for (uint32_t i = 0; i < 64 && read32(s.environ + 4 * i) != 0; ++i)
      s.environment.push_back(c_string(read32(s.environ + 4 * i)));
  if (m->action) return m->action(s);
  return pop_long();
}

uint32_t place_strings(uint32_t at, uint32_t& next, const std::vector<std::string>& items) {
  for (const std::string& s : items) {
    harness::put_string(next, s.c_str());
    write32(at, next);
    at += 4;
    next += uint32_t(s.size()) + 1;
  }
  write32(at, 0);
  return at;
}
}  // namespace

uint32_t ccr_byte_of(const CpuState& r) { return uint32_t(r.x << 4 | r.n << 3 | r.z << 2 | r.v << 1 | r.c); }

std::string c_string(uint32_t address) {
  std::string s;
  for (uint32_t i = 0; i < 4096 && read8(address + i) != 0; ++i) s += char(read8(address + i));
  return s;
}

// ---- the module ------------------------------------------------------------------------------

IntroModule& IntroModule::bytes(int32_t a6_offset, const Bytes& values) {
  for (size_t i = 0; i < values.size(); ++i) init_[data_offset(a6_offset) + uint32_t(i)] = values[i];
  return *this;
}
IntroModule& IntroModule::longword(int32_t a6_offset, uint32_t value) {
  return bytes(a6_offset, {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}
IntroModule& IntroModule::data_address(int32_t a6_offset, int32_t target_a6_offset) {
  data_relocs_.push_back(data_offset(a6_offset));
  return longword(a6_offset, data_offset(target_a6_offset));
}
IntroModule& IntroModule::code_address(int32_t a6_offset, uint32_t module_offset) {
  code_relocs_.push_back(data_offset(a6_offset));
  return longword(a6_offset, module_offset);
}
IntroModule& IntroModule::text(uint32_t address, const std::string& value) {
  Bytes b(value.begin(), value.end());
  b.push_back(0);
  return code_bytes(address, b);
}
IntroModule& IntroModule::code_bytes(uint32_t address, const Bytes& values) {
  for (size_t i = 0; i < values.size(); ++i) code_[address - kIntroModuleAddress + uint32_t(i)] = values[i];
  return *this;
}

Bytes IntroModule::image() const {
  Bytes m(kInitDataAt, 0);
  put16(m, kModSync, kModSyncCode);
  put16(m, kModTypeLang, 0x0101);
  put16(m, kModAttrRev, 0x8001);
  put32(m, kModExec, kExecOffset);
  put32(m, kModDataSize, data_size);
  put32(m, kModStackSize, stack_size);
  for (const auto& [at, b] : code_) m.at(at) = b;
  // The initialised data: one block from its lowest byte to its highest.
  put32(m, kModInitData, uint32_t(m.size()));
  const uint32_t first = init_.empty() ? 0 : init_.begin()->first;
  const uint32_t count = init_.empty() ? 0 : init_.rbegin()->first + 1 - first;
  put32(m, m.size(), first);
  put32(m, m.size(), count);
  const size_t block = m.size();
  m.resize(block + count, 0);
  for (const auto& [at, b] : init_) m[block + at - first] = b;
  while (m.size() % 2) m.push_back(0);
  put32(m, kModRelocation, uint32_t(m.size()));
  put_relocations(m, code_relocs_);
  put_relocations(m, data_relocs_);
  put32(m, kModName, uint32_t(m.size()));
  for (const char* c = kModuleName; *c; ++c) m.push_back(uint8_t(*c));
  m.push_back(0);
  while (m.size() % 4) m.push_back(0);
  put32(m, kModSize, uint32_t(m.size()));
  return m;
}

void IntroModule::place() const {
  const Bytes m = image();
  ASSERT_NE(place_module_file(kModuleName, m.data(), uint32_t(m.size())), nullptr);
}

Bytes class_table() {
  Bytes t(128, 0);
  for (int c = '0'; c <= '9'; ++c) t[c] = 0x08;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = 0x02;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = 0x04;
  t[' '] = 0x10;
  return t;
}

IntroModule standard_module() {
  IntroModule m;
  m.text(kBumperOverflowText, kOverflowLine)
      .text(kBumperTrapReportText, kTrapReportLine)
      .text(kBumperTrapQuoteText, kTrapQuote)
      .text(kBumperTrapHandlerName, kTrapHandlerName);
  // The heap's sentinel (next = itself, size 0) and its default threshold.
  m.data_address(bumper_heap_base.offset, bumper_heap_base.offset)
      .longword(bumper_heap_base.offset + 4, 0)
      .longword(bumper_heap_units.offset, kDefaultHeapUnits);
  m.bytes(bumper_char_class.offset, class_table());
  return m;
}

// ---- the fixture -----------------------------------------------------------------------------

void IntroTest::SetUp() {
  harness::reset();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  folder_ = std::filesystem::path(::testing::TempDir()) /
            ("intro_" + std::string(info->test_suite_name()) + "_" + info->name());
  std::filesystem::remove_all(folder_);
  std::filesystem::create_directories(folder_);
  run_options.save_folder = folder_.string();
  saved_level_ = LogLevel;
  log_open((folder_ / "log.txt").string());
  os_init();
  timer_init();
  standard_module().place();
  cpu.a[5] = expected_a5 = kGameA5;
}

void IntroTest::TearDown() {
  init_paths();
  log_close();
  LogLevel = saved_level_;
  run_options.save_folder = ".";
  std::filesystem::remove_all(folder_);
}

std::string IntroTest::log_text() const {
  std::ifstream in(folder_ / "log.txt", std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> IntroTest::console_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(log_text());
  const std::string mark = "[console] ";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(mark);
    if (at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
  }
  return lines;
}

void IntroTest::place_module(const IntroModule& module) {
  clear_modules();
  module.place();
}

uint32_t IntroTest::use_data_area() {
  const uint32_t data = create_process(kIntroModuleAddress, 2, 0, 0, 0, 3);
  cpu.a[5] = expected_a5 = kGameA5;
  return data;
}

namespace {
int field_events = 0;
void count_field() { ++field_events; }
}  // namespace

void IntroTest::same_both_ways(const std::function<void()>& scenario, int64_t period) {
  std::vector<uint8_t> memory[2];
  CpuState regs[2];
  for (int run = 0; run < 2; ++run) {
    fresh();
    field_events = 0;
    if (run == 1) {
      libtest::yield_every(period);
      scheduler_hooks.field_tick = count_field;
    }
    scenario();
    if (::testing::Test::HasFatalFailure()) return;
    memory[run].resize(kMemorySize);
    mem_copy_out(memory[run].data(), 0, kMemorySize);
    regs[run] = cpu;
  }
  EXPECT_GT(field_events, 0) << "the run with deadlines never yielded";
  for (uint32_t at = 0; at < kMemorySize; ++at)
    if (memory[0][at] != memory[1][at]) {
      ADD_FAILURE() << "memory differs first at " << std::hex << at << ": " << int(memory[0][at]) << " straight, "
                    << int(memory[1][at]) << " with yields";
      break;
    }
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(regs[0].d[i], regs[1].d[i]) << "D" << i;
    EXPECT_EQ(regs[0].a[i], regs[1].a[i]) << "A" << i;
  }
  EXPECT_EQ(ccr_byte_of(regs[0]), ccr_byte_of(regs[1]));
}

// ---- the parent ------------------------------------------------------------------------------

uint32_t fork_chained(const std::vector<std::string>& argv, const std::vector<std::string>& envp) {
  uint32_t next = kParentStrings;
  place_strings(kParentArgv, next, argv);
  place_strings(kParentEnvp, next, envp);
  harness::put_string(kParentName, argv[0].c_str());
  cpu.a[5] = expected_a5 = kGameA5;
  const uint32_t pid =
      harness::call(exec_module_start, {os9_fork_chain_start, kParentName, kParentArgv, kParentEnvp, 0, 0x80, 3});
  return pid == 0xFFFFFFFFu ? 0 : pid;
}

uint32_t fork_plain(const Bytes& parameters) {
  harness::put_string(kParentName, kModuleName);
  mem_copy_in(kParentParameters, parameters.data(), uint32_t(parameters.size()));
  cpu.a[0] = kParentName;
  cpu.a[1] = kParentParameters;
  cpu.d[1] = 0;
  cpu.d[2] = uint32_t(parameters.size());
  cpu.d[3] = 3;
  os9_syscall(0x03, kParentPc);
  return cpu.c ? 0 : cpu.d[0];
}

WaitResult wait_child() {
  os9_syscall(0x04, kParentPc);
  return {cpu.d[0], cpu.d[1]};
}

MainStandIn::MainStandIn(std::function<uint32_t(MainSeen&)> a) : action(std::move(a)) {
  current_main = this;
  register_entry(bumper_main_start, main_entry);
}
MainStandIn::~MainStandIn() {
  unregister_entry(bumper_main_start);
  current_main = nullptr;
}

}  // namespace introtest
