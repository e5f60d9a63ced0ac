#include <algorithm>
#include <fstream>
#include <sstream>

#include "game/game_routines.h"
#include "game/globals.h"
#include "game/records.h"
#include "game/lib/bindings_test_util.h"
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
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace introtest {

namespace {
// The module file's layout: code and texts up to the stubs, then the header's tables.
constexpr uint32_t kInitDataAt = 0x2C00;
// The start-up routine's entry, 0xE0054, less the module's address, 0xE0000.
constexpr uint32_t kExecOffset = 0x54;

// Grows the image with zeros when the write ends past it, so passing m.size() as the position
// appends. Only the low 16 bits of v are kept.
void put16(Bytes& m, size_t at, uint32_t v) {
  if (m.size() < at + 2) m.resize(at + 2);
  m[at] = uint8_t(v >> 8);
  m[at + 1] = uint8_t(v);
}
// High word first, so the long is big-endian whatever the host's byte order.
void put32(Bytes& m, size_t at, uint32_t v) {
  put16(m, at, v >> 16);
  put16(m, at + 2, v);
}
// One relocation list: a group per 64K of offsets, then the zero group that ends it.
void put_relocations(Bytes& m, std::vector<uint32_t> offsets) {
  // Grouping compares neighbours only, so offsets with the same high word must be adjacent.
  // Offsets 0x12, 0x10004 and 0x20 give the words 0, 2, 0x12, 0x20, then 1, 1, 0x0004, then the
  // closing zero long.
  std::sort(offsets.begin(), offsets.end());
  for (size_t i = 0; i < offsets.size();) {
    const uint32_t high = offsets[i] >> 16;
    size_t j = i;
    while (j < offsets.size() && offsets[j] >> 16 == high) ++j;
    put16(m, m.size(), high);
    put16(m, m.size(), uint32_t(j - i));
    for (; i < j; ++i) put16(m, m.size(), offsets[i] & 0xFFFF);
  }
  // An empty list is just this long, so a reader can still step over it to the next list.
  put32(m, m.size(), 0);
}

// The game-side strings exec_module is given.
constexpr uint32_t kParentStrings = 0x0C8000, kParentArgv = 0x0CC000, kParentEnvp = 0x0CD000;
constexpr uint32_t kParentName = 0x0CE000, kParentParameters = 0x0CF000, kParentStatus = 0x0CEF00;
constexpr uint32_t kParentPc = 0x11E5F0;  // any address after a trap: the parent never runs on

MainStandIn* current_main = nullptr;

uint32_t main_entry(uint32_t entry) {
  MainStandIn* m = current_main;
  if (!m || entry != bumper_main_start) report_bad_entry(entry, bumper_main_start);
  // The count is carried over by hand because the next line replaces the whole record. After
  // several entries, seen describes the latest one while entries holds the total.
  const int entries = m->seen.entries;
  m->seen = seen_at_main();
  m->seen.entries = entries + 1;
  // The action's result is used as the next address and nothing is popped for it here. Without an
  // action, the long on top of the stack is popped and execution goes on there, as a plain return
  // would.
  if (m->action) return m->action(m->seen);
  return pop_long();
}

// Writes a zero-ended pointer array at `at` and packs the strings from `next`, which moves on so
// that a second call continues behind the first. With next = 0xC8000, "ab" and "c" get the
// pointers 0xC8000 and 0xC8003 and leave next at 0xC8005. Returns the address of the closing zero.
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

// Must run before main's frame is set up, while the registers still hold the arguments.
MainSeen seen_at_main() {
  MainSeen s;
  s.argc = cpu.d[0];
  s.argv = cpu.d[1];
  s.a5 = cpu.a[5];
  s.a6 = cpu.a[6];
  s.a7 = cpu.a[7];
  // At entry A7 points to the return address, so the third argument lies 4 above it. It becomes
  // 8(A5) only after LINK has pushed A5.
  s.envp_argument = read32(cpu.a[7] + 4);
  s.environ = bumper_environ.get();
  // The limit of 64 keeps a wrong argc from running the loop through memory.
  for (uint32_t i = 0; i < s.argc && i < 64; ++i) s.args.push_back(c_string(read32(s.argv + 4 * i)));
  // A proper argv ends with 0. All ones stands for an argc too large to check, so it can't pass
  // for that terminator.
  s.argv_end = s.argc < 64 ? read32(s.argv + 4 * s.argc) : 0xFFFFFFFFu;
  if (s.environ)
    for (uint32_t i = 0; i < 64 && read32(s.environ + 4 * i) != 0; ++i)
      s.environment.push_back(c_string(read32(s.environ + 4 * i)));
  return s;
}

// Stops at the nul or after 4096 characters, so a bad pointer gives a long string rather than an
// endless loop.
std::string c_string(uint32_t address) {
  std::string s;
  for (uint32_t i = 0; i < 4096 && read8(address + i) != 0; ++i) s += char(read8(address + i));
  return s;
}

// ---- the module ------------------------------------------------------------------------------

IntroModule& IntroModule::bytes(int32_t a6_offset, const Bytes& values) {
  // Bytes are keyed by their data offset, so a later call for the same place replaces the earlier
  // value. This lets a test alter a module that is already filled in.
  for (size_t i = 0; i < values.size(); ++i) init_[data_offset(a6_offset) + uint32_t(i)] = values[i];
  return *this;
}
IntroModule& IntroModule::longword(int32_t a6_offset, uint32_t value) {
  return bytes(a6_offset, {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)});
}
// Stores the target's offset in the data area and lists the place for relocation, since the area's
// address is known only when a process is created. Call it once per place, as each call adds
// another list entry.
IntroModule& IntroModule::data_address(int32_t a6_offset, int32_t target_a6_offset) {
  data_relocs_.push_back(data_offset(a6_offset));
  return longword(a6_offset, data_offset(target_a6_offset));
}
// Like data_address, but the place goes into the list of code references and the value is an
// offset in the module.
IntroModule& IntroModule::code_address(int32_t a6_offset, uint32_t module_offset) {
  code_relocs_.push_back(data_offset(a6_offset));
  return longword(a6_offset, module_offset);
}
IntroModule& IntroModule::text(uint32_t address, const std::string& value) {
  Bytes b(value.begin(), value.end());
  b.push_back(0);
  return code_bytes(address, b);
}
// Takes absolute addresses: 0xE1012 is kept as module offset 0x1012. Offsets must stay below
// kInitDataAt, where the code area of the image ends.
IntroModule& IntroModule::code_bytes(uint32_t address, const Bytes& values) {
  for (size_t i = 0; i < values.size(); ++i) code_[address - kIntroModuleAddress + uint32_t(i)] = values[i];
  return *this;
}

// Appends the parts in file order and stores m.size() in a part's header field just before
// appending it, so moving a part means moving its header write too.
Bytes IntroModule::image() const {
  Bytes m(kInitDataAt, 0);
  put16(m, kModSync, kModSyncCode);
  put16(m, kModTypeLang, 0x0101);
  put16(m, kModAttrRev, 0x8001);
  put32(m, kModExec, kExecOffset);
  put32(m, kModDataSize, data_size);
  put32(m, kModStackSize, stack_size);
  // Runs after the first header fields are written, so code bytes at those offsets win over them.
  // at() throws for an offset past the code area instead of growing the image.
  for (const auto& [at, b] : code_) m.at(at) = b;
  // The initialised data: one block from its lowest byte to its highest.
  put32(m, kModInitData, uint32_t(m.size()));
  const uint32_t first = init_.empty() ? 0 : init_.begin()->first;
  // With 0x10 as the lowest offset and 0x17 as the highest, the count is 8. An empty map gives
  // offset 0 and count 0, which still makes a valid block header.
  const uint32_t count = init_.empty() ? 0 : init_.rbegin()->first + 1 - first;
  put32(m, m.size(), first);
  put32(m, m.size(), count);
  const size_t block = m.size();
  // Gaps between the values that were set become zeros, because the format holds a single
  // contiguous block.
  m.resize(block + count, 0);
  for (const auto& [at, b] : init_) m[block + at - first] = b;
  while (m.size() % 2) m.push_back(0);
  // The block may have an odd length; the padding before this keeps the relocation words on even
  // offsets.
  put32(m, kModRelocation, uint32_t(m.size()));
  // The order tells the two lists apart: code references come first, data references second, each
  // with its own zero end.
  put_relocations(m, code_relocs_);
  put_relocations(m, data_relocs_);
  put32(m, kModName, uint32_t(m.size()));
  for (const char* c = kModuleName; *c; ++c) m.push_back(uint8_t(*c));
  m.push_back(0);
  while (m.size() % 4) m.push_back(0);
  // Written last, since the length is final only after the name and its padding.
  put32(m, kModSize, uint32_t(m.size()));
  return m;
}

// Drops the modules placed earlier, so anything a test adds has to be placed after this. A failed
// ASSERT_NE returns from this function only; the caller carries on.
void IntroModule::place() const {
  clear_modules();
  const Bytes m = image();
  ASSERT_NE(place_module_file(kModuleName, m.data(), uint32_t(m.size())), nullptr);
}

// One flag byte for each 7-bit character code: digits 0x08, capitals 0x02, small letters 0x04 and
// the space 0x10. Other codes stay 0.
Bytes class_table() {
  Bytes t(128, 0);
  for (int c = '0'; c <= '9'; ++c) t[c] = 0x08;
  for (int c = 'A'; c <= 'Z'; ++c) t[c] = 0x02;
  for (int c = 'a'; c <= 'z'; ++c) t[c] = 0x04;
  t[' '] = 0x10;
  return t;
}

namespace {
Bytes bytes_with_nul(const std::string& s) {
  Bytes b(s.begin(), s.end());
  b.push_back(0);
  return b;
}
}  // namespace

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
  // The logo play: its texts, the fades' table, and the play variables' starting values.
  m.text(0xE1012, kLogoFileName)
      .text(0xE101D, kFctCountItem)
      .text(0xE1023, kFctBlockItem)
      .text(0xE1029, kFrameSizesItem)
      .text(0xE1035, kFrameCountItem);
  // An entry is a 16-bit distance from the table's start to its target, high byte first. A target
  // below the table wraps to a negative word.
  for (uint32_t i = 0; i < 4; ++i) {
    const uint16_t offset = uint16_t(kFadeTargets[i] - kFadeTable);
    m.code_bytes(kFadeTable + 2 * i, {uint8_t(offset >> 8), uint8_t(offset)});
  }
  m.longword(bumper_play_state.offset, 1).longword(bumper_fade_first_call.offset, 1);
  // The data module's default name and the CSD's path.
  m.bytes(kDefaultParamsNameAt, bytes_with_nul(kDefaultParamsName))
      .data_address(bumper_params_name.offset, kDefaultParamsNameAt)
      .bytes(kCsdPathAt, bytes_with_nul(kCsdPath))
      .data_address(bumper_csd_path.offset, kCsdPathAt);
  return m;
}

// ---- the machine -----------------------------------------------------------------------------

void prepare_intro() {
  standard_module().place();
  // The intro gets no display line signal: that is the game's.
  kit::field_clock(false);
  reset_pointer();
}

// Keeps the log lines that contain the mark, in order, and returns only what follows it.
std::vector<std::string> console_lines() {
  std::vector<std::string> lines;
  std::istringstream in(kit::log_text());
  const std::string mark = "[console] ";
  for (std::string line; std::getline(in, line);) {
    const size_t at = line.find(mark);
    if (at != std::string::npos) lines.push_back(line.substr(at + mark.size()));
  }
  return lines;
}

// Creates a process for its data area and stack alone. All registers but A6 and A7 go back to
// their earlier values, so a routine can be called directly with the module's data in reach.
uint32_t use_data_area() {
  const CpuState saved = cpu;
  const uint32_t data = create_process(kIntroModuleAddress, 2, 0, 0, 0, 3);
  const uint32_t a6 = cpu.a[6], a7 = cpu.a[7];
  cpu = saved;
  cpu.a[6] = a6;
  cpu.a[7] = a7;
  return data;
}

// Unlike use_data_area, this leaves the registers as create_process set them, ready for running
// the start-up code.
void enter_process(const Bytes& parameters) {
  mem_copy_in(kParentParameters, parameters.data(), uint32_t(parameters.size()));
  create_process(kIntroModuleAddress, 2, kParentParameters, uint32_t(parameters.size()), 0, 3);
}

ProcessEnd run_to_exit(uint32_t entry) {
  ProcessEnd end;
  libtest::TrapDouble os;
  // Only the exit call, 0x06, is answered here; the others go on to the previous handler. The exit
  // status is the low word of D1, and returning kExitCatcher sends execution there instead of back
  // to the caller.
  os.answer = [&](uint32_t code, uint32_t pc) {
    if (code != 0x06) return os.previous(code, pc);
    end.status = cpu.d[1] & 0xFFFF;
    return kExitCatcher;
  };
  kit::stand_in(kExitCatcher).name("F$Exit").never_returns();
  const kit::Outcome out = kit::run(entry);
  // Ending in any other place leaves exited false, so a test should check it before it reads the
  // status.
  end.exited = out.ended && out.ended_in == kExitCatcher;
  return end;
}

// ---- the parent ------------------------------------------------------------------------------

namespace {
// Both string lists share `next`, which puts the environment's strings right behind the
// arguments'. argv must not be empty, because argv[0] also serves as the module name.
uint32_t run_exec_module(const std::vector<std::string>& argv, const std::vector<std::string>& envp) {
  uint32_t next = kParentStrings;
  place_strings(kParentArgv, next, argv);
  place_strings(kParentEnvp, next, envp);
  harness::put_string(kParentName, argv[0].c_str());
  return kit::call(exec_module_start, {os9_fork_chain_start, kParentName, kParentArgv, kParentEnvp, 0, 0x80, 3});
}
}  // namespace

// Captures the parameter block that exec_module builds, without starting a child. At the fork
// call, 0x03, A1 holds the block's address and D2 its size.
Bytes chained_block(const std::vector<std::string>& argv, const std::vector<std::string>& envp) {
  Bytes block;
  libtest::TrapDouble os;
  os.answer = [&](uint32_t code, uint32_t pc) {
    if (code != 0x03) return os.previous(code, pc);
    block.resize(cpu.d[2]);
    mem_copy_out(block.data(), cpu.a[1], cpu.d[2]);
    // A made-up process id with a success result lets exec_module finish normally; the check below
    // expects the same 2 to come back.
    cpu.d[0] = 2;
    os_ok();
    return pc;
  };
  EXPECT_EQ(run_exec_module(argv, envp), 2u);
  return block;
}

// Turns exec_module's -1 into 0, so that both fork helpers report failure the same way.
uint32_t fork_chained(const std::vector<std::string>& argv, const std::vector<std::string>& envp) {
  const uint32_t pid = run_exec_module(argv, envp);
  return pid == 0xFFFFFFFFu ? 0 : pid;
}

// Issues the fork call directly, so the child gets these bytes as they are, with no argument block
// built around them. Carry set means the call failed.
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
  // Filled with ones first, so that a status of 0 read afterwards must have been written by the
  // wait.
  write32(kParentStatus, 0xFFFFFFFFu);
  const uint32_t pid = kit::call(os9_wait_start, {kParentStatus});
  // The status is the low word of a big-endian long, hence the offset of 2.
  return {pid, read16(kParentStatus + 2)};
}

// Keeps the object's own address, so it must stay where it was built. Use one at a time: a second
// would take over the entry, and the end of either clears it.
MainStandIn::MainStandIn(std::function<uint32_t(MainSeen&)> a) : action(std::move(a)) {
  current_main = this;
  register_entry(bumper_main_start, main_entry);
}
MainStandIn::~MainStandIn() {
  unregister_entry(bumper_main_start);
  current_main = nullptr;
}

// ---- the game's display tables ----------------------------------------------------------------

namespace {
constexpr uint32_t kVideoName = 0x0C7F00;
constexpr uint32_t kFctEntries = 150, kLctLines = 480;

const char* const kTableNames[4] = {"fct_a", "fct_b", "lct_a", "lct_b"};
// The order matters: loops elsewhere take 0 and 1 as FCTs and 2 and 3 as LCTs, and kTableNames
// runs in step.
uint32_t table_id(const IntroDisplay& d, int t) {
  const uint32_t ids[4] = {d.fct_a, d.fct_b, d.lct_a, d.lct_b};
  return ids[t];
}
}  // namespace

IntroDisplay make_display() {
  IntroDisplay d;
  kit::put_string(kVideoName, "/vid");
  d.path = kit::call(os9_open_start, {kVideoName, 3});
  // A result of -1 is a huge number when read unsigned, so the upper bound catches failures too.
  // EXPECT lets the function go on and return the display regardless.
  EXPECT_LT(d.path, 32u) << "the video device did not open";
  d.fct_a = kit::call(dc_create_fct_start, {d.path, 0, kFctEntries, 0});
  d.fct_b = kit::call(dc_create_fct_start, {d.path, 1, kFctEntries, 0});
  d.lct_a = kit::call(dc_create_lct_start, {d.path, 0, kLctLines, 0});
  d.lct_b = kit::call(dc_create_lct_start, {d.path, 1, kLctLines, 0});
  for (int t = 0; t < 4; ++t) EXPECT_LT(table_id(d, t), 64u) << kTableNames[t] << " was not made";
  return d;
}

void put_ids(uint32_t at, const IntroDisplay& d) { kit::put_longs(at, {d.fct_a, d.fct_b, d.lct_a, d.lct_b}); }

// Call this before the code under test and display_changes after it. Writing kDisplayMark itself
// would not count as a change.
void mark_display(const IntroDisplay& d) {
  for (int t = 0; t < 2; ++t) {
    FctEntry& f = video.fct[table_id(d, t)];
    for (int i = 0; i < f.length; ++i) f.instructions[i] = kDisplayMark;
  }
  for (int t = 2; t < 4; ++t) {
    LctEntry& l = video.lct[table_id(d, t)];
    for (int i = 0; i < l.rows * kLctColumns; ++i) l.cells[i] = kDisplayMark;
  }
}

// Keys read "fct_a 12" for an instruction and "lct_b 100/3" for row 100, column 3. The map sorts
// them as text, so "fct_a 10" comes before "fct_a 2".
std::map<std::string, uint32_t> display_changes(const IntroDisplay& d) {
  std::map<std::string, uint32_t> changed;
  for (int t = 0; t < 2; ++t) {
    const FctEntry& f = video.fct[table_id(d, t)];
    for (int i = 0; i < f.length; ++i)
      if (f.instructions[i] != kDisplayMark) changed[std::string(kTableNames[t]) + " " + std::to_string(i)] = f.instructions[i];
  }
  for (int t = 2; t < 4; ++t) {
    const LctEntry& l = video.lct[table_id(d, t)];
    for (int i = 0; i < l.rows * kLctColumns; ++i)
      if (l.cells[i] != kDisplayMark)
        changed[std::string(kTableNames[t]) + " " + std::to_string(i / kLctColumns) + "/" +
                std::to_string(i % kLctColumns)] = l.cells[i];
  }
  return changed;
}

// Gives 0 for a table not in use or an index out of range, the same as for an entry that holds 0.
uint32_t fct_entry(uint32_t fct, int index) {
  const FctEntry& f = video.fct[fct];
  return f.in_use && index >= 0 && index < f.length ? f.instructions[index] : 0;
}
// The row is checked but the column is not: it must be below kLctColumns, or the result comes from
// another row.
uint32_t lct_cell(uint32_t lct, int row, int column) {
  const LctEntry& l = video.lct[lct];
  return l.in_use && row >= 0 && row < l.rows ? l.cells[row * kLctColumns + column] : 0;
}

// ---- the data module -------------------------------------------------------------------------

ParamLongs game_params() {
  // The order is the record's layout, since place_params_module writes these as consecutive longs.
  // The values are read at the call, so the game's tables must exist by then.
  return {fct_a.get(), fct_b.get(), lct_a0.get(), lct_b0.get(), 480, display_variant_flag.get(),
          rt_pcb.get(), 0, plane_a_buffer0.get(), plane_b_buffer.get()};
}

// Lays out a header, the record at 0x40 and then the module name. Returns the record's address in
// memory, not the module's, or 0 if placing failed.
uint32_t place_params_module(const std::string& name, const ParamLongs& longs, const Bytes& device_name) {
  constexpr uint32_t kRecordAt = 0x40;
  Bytes m(kRecordAt + bumper_params::size, 0);
  put16(m, kModSync, kModSyncCode);
  put16(m, kModTypeLang, 0x0400);  // a data module
  put32(m, bumper_params::module_header_field, kRecordAt);
  for (size_t i = 0; i < longs.size(); ++i) put32(m, kRecordAt + 4 * i, longs[i]);
  // Comes after the longs and before the device name, so a name that is too long overwrites this
  // value and a test can see it.
  put32(m, kRecordAt + bumper_params::bp_status.offset, kStatusUnwritten);
  // A name longer than its field runs on over the status.
  for (size_t i = 0; i < device_name.size() && i < bumper_params::size - bumper_params::bp_device_name; ++i)
    m[kRecordAt + bumper_params::bp_device_name + i] = device_name[i];
  put32(m, kModName, uint32_t(m.size()));
  for (char c : name) m.push_back(uint8_t(c));
  m.push_back(0);
  while (m.size() % 4) m.push_back(0);
  put32(m, kModSize, uint32_t(m.size()));
  const ModuleEntry* e = place_module_file(name.c_str(), m.data(), uint32_t(m.size()));
  EXPECT_NE(e, nullptr);
  return e ? e->address + kRecordAt : 0;
}

void write_nvram_file(const std::string& name, const std::string& contents) {
  // Opening replaces an existing file, and binary mode keeps the bytes as given. The stream's
  // destructor flushes and closes it on return.
  std::ofstream out(nvram_host_path(name), std::ios::binary);
  out << contents;
}

}  // namespace introtest
