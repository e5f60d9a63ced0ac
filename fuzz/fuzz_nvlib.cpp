// A save file as the user may leave it: opened, read, checked and closed through the game's
// save-file library, and a file of its own made from the same bytes and opened again. No
// input may crash the host, write outside the buffers the library was given, leak a handle
// or a path, or lose a file the library made itself.
//
// Input: byte 0 chooses (bit 0: the check word is made to match, so that the header and the
// strings are reached; bits 1-3: how often the routines yield to the main loop), the rest is
// the file.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "game/lib/nvlib.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/time_base.h"

namespace {
constexpr uint32_t kA5 = 0x200000;
constexpr uint32_t kStackTop = 0xF00000, kSentinel = 0xFFFF00;
constexpr uint32_t kAlphabet = 0x7000, kUnchecked = 0x7100;
constexpr uint32_t kName = 0x9000, kOwnName = 0x9080, kIdentity = 0x9100, kOwnIdentity = 0x9200,
                   kSecond = 0x9300;
constexpr uint32_t kOut = 0xA000, kBuf = 0x10000, kReadCount = 8192;
constexpr uint32_t kGuard = 64;
constexpr uint8_t kFill = 0x5A;
constexpr uint32_t kType = 0x81;
constexpr uint32_t kFailed = 0xFFFFFFFFu;
// Globals the library may change: lib_errno and the block of the last colour-memory request.
constexpr int32_t kGlobalsLow = -2800, kGlobalsHigh = 64;
const char* const kId = "VASKEREL SAVE 001";

[[noreturn]] void fault(const char* what) {
  std::fprintf(stdout, "nvlib fuzz: %s\n", what);
  std::fflush(stdout);
  std::abort();
}
void expect(bool ok, const char* what) {
  if (!ok) fault(what);
}

void zero_dirty_pages() {
  for (size_t p = 0; p < kPageCount; ++p)
    if (mem_dirty[p]) std::memset(emu_memory + (p << kPageShift), 0, size_t(1) << kPageShift);
  mem_clear_dirty();
}

void put_string(uint32_t at, const std::string& s) { mem_copy_in(at, s.c_str(), s.size() + 1); }
void fill(uint32_t at, uint32_t n) { mem_fill(at, kFill, n); }
bool filled(uint32_t at, uint32_t n) {
  for (uint32_t i = 0; i < n; ++i)
    if (read8(at + i) != kFill) return false;
  return true;
}

std::vector<uint8_t> globals_before;
void snapshot_globals() {
  globals_before.resize(size_t(kGlobalsHigh - kGlobalsLow));
  mem_copy_out(globals_before.data(), kA5 + uint32_t(kGlobalsLow), globals_before.size());
}
bool globals_intact() {
  std::vector<uint8_t> now(globals_before.size());
  mem_copy_out(now.data(), kA5 + uint32_t(kGlobalsLow), now.size());
  for (size_t i = 0; i < now.size(); ++i) {
    const int32_t off = kGlobalsLow + int32_t(i);
    const bool may_change = (off >= lib_errno.offset && off < lib_errno.offset + 4) ||
                            (off >= lib_colour_block.offset && off < lib_colour_block.offset + 4);
    if (!may_change && now[i] != globals_before[i]) return false;
  }
  return true;
}

// One library call through the main loop, as the game makes it, with every promise to the
// caller checked: its return, its stack, its kept registers, its frame and its globals.
uint32_t call(uint32_t start, std::initializer_list<uint32_t> args) {
  for (int i = 3; i < 8; ++i) cpu.d[i] = 0xD0D0D000 + uint32_t(i);
  for (int i = 2; i < 5; ++i) cpu.a[i] = 0xA0A0A000 + uint32_t(i);
  cpu.a[6] = 0xA6A6A6A6;
  cpu.a[5] = kA5;
  cpu.a[7] = kStackTop;
  fill(kStackTop, kGuard);
  snapshot_globals();
  for (auto it = args.end(); it != args.begin();) push_long(*--it);
  push_long(kSentinel);
  cpu.pc = start;
  static volatile int never = 0;
  ++loop_depth;
  for (int n = 0; cpu.pc != kSentinel; ++n) {
    if (n > 2000000) fault("a library call did not return");
    run_loop_cycle(&never);
  }
  --loop_depth;
  cpu.a[7] += 4 * uint32_t(args.size());
  expect(cpu.a[7] == kStackTop, "stack pointer not restored");
  for (int i = 3; i < 8; ++i) expect(cpu.d[i] == 0xD0D0D000 + uint32_t(i), "a kept data register changed");
  for (int i = 2; i < 5; ++i) expect(cpu.a[i] == 0xA0A0A000 + uint32_t(i), "a kept address register changed");
  expect(cpu.a[6] == 0xA6A6A6A6 && cpu.a[5] == kA5, "A5 or A6 changed");
  expect(filled(kStackTop, kGuard), "the caller's frame was written");
  expect(globals_intact(), "a global other than lib_errno was written");
  expect(std::strcmp(reinterpret_cast<const char*>(mem_ptr(kAlphabet)), "ETAOINSRHLDU") == 0 &&
             std::strcmp(reinterpret_cast<const char*>(mem_ptr(kUnchecked)), "*") == 0,
         "the library's constant strings were written");
  return cpu.d[0];
}

// Reads through a handle into a guarded buffer; the position moves by what was read only.
void read_all(uint32_t h, uint32_t count) {
  fill(kBuf, count + kGuard);
  const uint32_t at = Record{h}.get(nv_handle::position);
  const uint32_t r = call(nv_read_start, {h, kBuf, count});
  expect(filled(kBuf + count, kGuard), "a read went past its buffer");
  if (r == kFailed) {
    expect(Record{h}.get(nv_handle::position) == at, "a failed read moved the position");
    return;
  }
  expect(r <= count, "a read gave more than asked");
  expect(Record{h}.get(nv_handle::position) == at + r, "the position did not move by the bytes read");
}
// The stored identity through the header reader, when it can be read.
bool read_header(uint32_t h, std::string& identity) {
  fill(kOut, 32 + kGuard);
  const uint32_t r = call(nv_read_header_start, {h, kOut});
  expect(filled(kOut + 32, kGuard), "the identity went past its 32-byte area");
  if (r != 0) {
    expect(r == kFailed && read8(kOut) == 0, "a failed header read left an identity");
    return false;
  }
  identity = reinterpret_cast<const char*>(mem_ptr(kOut));
  return true;
}

void expect_nothing_held() {
  expect(free_list_head && free_list_head->start == kArenaStart && free_list_head->size == kArenaSize &&
             !free_list_head->next,
         "system memory was not all given back");
  for (int p = kFirstUserPath; p < kPathSlots; ++p) expect(path_table[p].type == kPathFree, "a path stayed open");
}

// The characters of a string that the library stores and reads back whole.
bool reads_back(const std::string& id) {
  mem_copy_in(kOwnIdentity, id.data(), id.size());
  return id.size() <= 31 && nv_packed_length(kOwnIdentity, uint32_t(id.size()), kAlphabet) <= 31;
}

void new_machine(int yield_period) {
  zero_dirty_pages();
  cpu = CpuState{};
  timebase = TimeBase{};
  reset_scheduler_hooks();
  if (yield_period) {
    timebase.field_period = yield_period;
    timebase.next_field_time = yield_period;
    timebase.sector_period = kNoTime / 4;
    timebase.next_sector_time = kNoTime / 4;
    timebase.deadline = yield_period;
  } else {
    timebase.deadline = kNoTime;
  }
  loop_depth = 0;
  os_init();
  expected_a5 = kA5;
  cpu.a[5] = kA5;
  put_string(kAlphabet, "ETAOINSRHLDU");
  put_string(kUnchecked, "*");
  symbol_alphabet.set(kAlphabet);
  nv_unchecked_id.set(kUnchecked);
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = [] {
    fuzz_catch_fatal_errors();
    // The NVRAM files live in the scratch folder; a fatal report is a fault of its own here.
    run_options.save_folder = fuzz_folder();
    run_options.headless = true;
    run_options.runahead = false;
    run_options.interpreter_only = false;
    if (!memory_alloc()) std::abort();
    build_entry_table();
    mem_mark_all_dirty();
    return true;
  }();
  (void)once;
  // The opens' lines would only slow the fuzzing (a fatal report of an input clears it).
  log_held = 1;
  if (size == 0) return 0;
  if (size > 16384) size = 16384;  // the whole NVRAM device holds 8,192 bytes
  const uint8_t control = data[0];
  std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  if ((control & 1) && bytes.size() >= 2) {
    uint32_t sum = 0;
    for (size_t i = 8; i < bytes.size(); ++i) sum += uint8_t(bytes[i]);
    const uint32_t w = (uint8_t(bytes[0]) << 8 & 0xC000) | (sum & 0x3FFF);
    bytes[0] = char(w >> 8);
    bytes[1] = char(w);
  }
  const int periods[] = {0, 0, 0, 0, 5, 13, 61, 397};
  try {
    new_machine(periods[(control >> 1) & 7]);
    fuzz_write_file("nvr_save1.nvri", reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    put_string(kName, "/nvr/save1.nvri");
    put_string(kIdentity, kId);

    // The game's load: the expected identity, a read of up to 8,192 bytes, a close.
    uint32_t h = call(nv_open_start, {kName, kIdentity, kType});
    std::string identity;
    if (h) {
      read_header(h, identity);
      read_all(h, kReadCount);
      read_all(h, 16);
      mem_copy_in(kBuf, "abcd", 4);
      call(nv_write_start, {h, kBuf, 4});
      expect(call(nv_close_start, {h}) == 0, "a close failed");
    }
    expect_nothing_held();
    // The start-up check and a look at whatever identity the file holds.
    h = call(nv_open_start, {kName, kUnchecked, kType});
    bool readable = false;
    if (h) {
      call(nv_checksum_start, {h});
      readable = read_header(h, identity);
      read_all(h, kReadCount);
      expect(call(nv_close_start, {h}) == 0, "a close failed");
    }
    expect_nothing_held();
    // Whatever identity the file holds, when it reads back it is also what opens the file.
    if (readable) {
      put_string(kIdentity, identity);
      h = call(nv_open_start, {kName, kIdentity, kType});
      expect(h != 0, "a file did not open with the identity it holds");
      read_all(h, kReadCount);
      expect(call(nv_close_start, {h}) == 0, "a close failed");
    }
    expect_nothing_held();

    // A file of the library's own, with strings from the input: it must open again with its
    // identity and give back its data.
    const size_t id_len = bytes.empty() ? 0 : uint8_t(bytes[0]) % 41;
    std::string id = bytes.substr(bytes.empty() ? 0 : 1, id_len);
    std::string second = bytes.size() > 1 + id_len ? bytes.substr(1 + id_len, 50) : std::string();
    for (char& c : id) c = c ? c : '0';
    for (char& c : second) c = c ? c : '0';
    put_string(kOwnName, "/nvr/own.nvri");
    put_string(kOwnIdentity, id);
    put_string(kSecond, second);
    h = call(nv_create_start, {kOwnName, kOwnIdentity, kSecond, 16, kType});
    if (h) {
      mem_copy_in(kBuf, "0123456789abcdef", 16);
      expect(call(nv_write_start, {h, kBuf, 16}) == 16, "a write failed");
      expect(call(nv_close_start, {h}) == 0, "a close failed");
      put_string(kOwnIdentity, id);
      h = call(nv_open_start, {kOwnName, kOwnIdentity, kType});
      const std::string stored = id.substr(0, 32);
      if (reads_back(stored) && stored == id) {
        expect(h != 0, "a file the library made did not open again");
      }
      if (h) {
        read_all(h, 64);
        expect(std::memcmp(mem_ptr(kBuf), "0123456789abcdef", 16) == 0, "the data did not come back");
        expect(call(nv_close_start, {h}) == 0, "a close failed");
      }
    } else {
      expect(!reads_back(id.substr(0, 32)), "a create failed for an identity that fits");
    }
    expect(call(nv_delete_start, {kOwnName}) == 0, "a delete failed");
    expect_nothing_held();
  } catch (const FuzzFatal&) {
    fault("a fatal report");
  }
  init_paths();  // closes the host files
  return 0;
}
