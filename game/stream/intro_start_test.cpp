// Starting the intro: the record written into the data module, the failures that end the
// start early, the name field's bound, and a whole run through the system calls with the
// module files on the scripted disc and a stand-in child.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/entry_table.h"

namespace {

using IntroStartTest = kit::Test;

// What a failed load, attach or release leaves in d0; play_bumper and prepare_mod_dir compare with
// this value and then return lib_errno instead.
constexpr uint32_t kFailed = 0xFFFFFFFFu;
// Not zero, so that a zero written by mistake shows up as clearly as another value does; four
// untouched bytes read back as 0xA5A5A5A5.
constexpr uint32_t kFill = 0xA5;
constexpr uint32_t kRecordOffset = 0x60;  // the data module's data area

// A data module in test memory: its header's long at +48 names the record, the rest is fill.
uint32_t data_module() { return data_record_area.get(); }
// The same sum play_bumper makes: the module's address plus the offset held in its header.
uint32_t record() { return data_module() + kRecordOffset; }
void place_data_module() {
  // The fill goes 8 bytes beyond the record, so that a write past its end can be detected.
  for (uint32_t i = 0; i < kRecordOffset + bumper_params::size + 8; ++i) write8(data_module() + i, kFill);
  // Written after the fill, which covers the header as well; in the other order the offset would
  // be lost.
  write32(data_module() + bumper_params::module_header_field, kRecordOffset);
}
void put_device_name(const std::string& name) {
  const uint32_t at = data_record_area.get() + 1024;
  kit::put_string(at, name);
  // play_bumper reads the name through this pointer, so setting the string alone would not be
  // enough.
  video_device_name.set(at);
}

// A failing binding: lib_errno and -1, as the library's bindings leave them.
kit::Answer fails_with(uint32_t error) {
  // The error is captured by value, because the answer is called after fails_with has returned.
  return [error](const kit::Call&) {
    lib_errno.set(error);
    return kFailed;
  };
}

// Stand-ins for every call of the start; the attach finds the data module.
void stand_in_start_calls(uint32_t exit_status = 0) {
  // The address is arbitrary as long as it isn't kFailed: play_bumper overwrites the load's result
  // with the attach's before using it.
  kit::stand_in(os9_load_start).args(3).returns(0xE0000);
  kit::stand_in(os9_attach_module_start).args(2).returns(data_module());
  kit::stand_in(exec_module_start).args(7).returns(2);
  kit::stand_in(os9_wait_start).args(1).answers([exit_status](const kit::Call& c) {
    write32(c.args[0], exit_status);
    return 2u;
  });
  // F$UnLink gives its argument back.
  kit::stand_in(os9_detach_module_start).args(1).answers([](const kit::Call& c) { return c.args[0]; });
}

bool record_untouched() {
  for (uint32_t i = 0; i < bumper_params::size; ++i)
    if (read8(record() + i) != kFill) return false;
  return true;
}

TEST_F(IntroStartTest, TheRecordTakesTheDisplayAndPlayHandles) {
  place_data_module();
  put_device_name("/video");
  // The top and bottom bits are both set, so a copy of one byte or one word, or a flag reduced to
  // 0 or 1, would fail the comparison below.
  display_variant_flag.set(0x80000001);
  stand_in_start_calls();
  EXPECT_EQ(kit::call(play_bumper_start), bumper_release_item.address()) << "the last release's result";
  const Record p{record()};
  EXPECT_EQ(p.get(bumper_params::bp_fct_a), kit::kFctA);
  EXPECT_EQ(p.get(bumper_params::bp_fct_b), kit::kFctB);
  EXPECT_EQ(p.get(bumper_params::bp_lct_a), kit::kLctA0);
  EXPECT_EQ(p.get(bumper_params::bp_lct_b), kit::kLctB0);
  EXPECT_EQ(p.get(bumper_params::bp_lct_lines), 480u);
  EXPECT_EQ(p.get(bumper_params::bp_display_variant), 0x80000001u) << "the whole long";
  EXPECT_EQ(p.get(bumper_params::bp_pcb), rt_pcb.get());
  EXPECT_EQ(p.get(bumper_params::bp_zero), 0u);
  EXPECT_EQ(p.get(bumper_params::bp_buffer_a), plane_a_buffer0.get());
  EXPECT_EQ(p.get(bumper_params::bp_buffer_b), plane_b_buffer.get());
  EXPECT_STREQ(reinterpret_cast<const char*>(mem_ptr(record() + bumper_params::bp_device_name)), "/video");
  // "/video" fills bytes 0 to 5 and its NUL byte 6, so byte 7 is the first one the copy must leave
  // alone; a copy that padded the field with zeros would fail here.
  EXPECT_EQ(read8(record() + bumper_params::bp_device_name + 7), kFill) << "past the NUL as the plain copy leaves it";
  EXPECT_EQ(p.get(bumper_params::bp_status), 0xA5A5A5A5u) << "the intro's to write";

  // The calls, with their arguments.
  EXPECT_EQ(kit::calls_to(os9_load_start)[0].args, (std::vector<uint32_t>{bumper_load_name.address(), 0, 128}));
  EXPECT_EQ(kit::calls_to(os9_attach_module_start)[0].args, (std::vector<uint32_t>{bumper_data_name.address(), 0}));
  EXPECT_EQ(kit::calls_to(exec_module_start)[0].args,
            (std::vector<uint32_t>{fork_procedure.address(), bumper_argv.at(0).get(), bumper_argv.address(),
                                   environment_list.get(), 0, 0, 4}));
  const std::vector<kit::Call> releases = kit::calls_to(os9_detach_module_start);
  ASSERT_EQ(releases.size(), 2u);
  EXPECT_EQ(releases[0].args[0], data_module());
  EXPECT_EQ(releases[1].args[0], bumper_release_item.address());
  const std::vector<kit::Call>& log = kit::calls();
  // Load, attach, exec, wait and two releases. The wait at index 3 comes before both releases, so
  // the data module stays attached for as long as the intro runs.
  ASSERT_EQ(log.size(), 6u);
  EXPECT_EQ(log[3].entry, os9_wait_start);
}

TEST_F(IntroStartTest, AFailedLoadOrAttachEndsTheStartWithTheErrorAndTheRecordUnwritten) {
  struct Case {
    const char* name;
    bool load_fails;
    uint32_t error;
  } cases[] = {{"no intro module", true, 216}, {"no data module", false, 221}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The counts below are exact, so calls from the previous case must not be carried over.
    kit::reset();
    place_data_module();
    put_device_name("/video");
    stand_in_start_calls();
    // Set after stand_in_start_calls, which gives the same entry a succeeding answer.
    if (c.load_fails) kit::stand_in(os9_load_start).answers(fails_with(c.error));
    else kit::stand_in(os9_attach_module_start).answers(fails_with(c.error));
    EXPECT_EQ(kit::call(play_bumper_start), c.error);
    EXPECT_EQ(kit::call_count(os9_load_start), 1);
    EXPECT_EQ(kit::call_count(os9_attach_module_start), c.load_fails ? 0 : 1);
    EXPECT_EQ(kit::call_count(exec_module_start), 0);
    // Both failures jump straight to the exit, so there is no release even when the load before a
    // failed attach succeeded.
    EXPECT_EQ(kit::call_count(os9_detach_module_start), 0);
    EXPECT_TRUE(record_untouched());
  }
}

// The copy starts with room for 11 characters and writes the NUL itself once that reaches 0.
// "/video_device_15" has 16 characters: 11 are copied, giving "/video_devi", and the NUL goes into
// the field's twelfth and last byte.
TEST_F(IntroStartTest, TheDeviceNameIsCutToTheFieldAndNeverReachesTheStatus) {
  struct Case {
    std::string name;
    std::string stored;
  } cases[] = {
      {"/v", "/v"},
      {"/video_dev_", "/video_dev_"},                   // 11 characters: the NUL at +51
      {"/video_device_15", "/video_devi"},              // cut to 11
      {std::string(40, 'x'), std::string(11, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    place_data_module();
    put_device_name(c.name);
    stand_in_start_calls();
    kit::call(play_bumper_start);
    const uint32_t field = record() + bumper_params::bp_device_name;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem_ptr(field))), c.stored);
    // From the byte after the NUL to the field's end: for "/v" that is bytes 3 to 11, for an
    // 11-character name none.
    for (uint32_t i = uint32_t(c.stored.size()) + 1; i < bumper_params::bp_device_name_size; ++i)
      EXPECT_EQ(read8(field + i), kFill) << "byte " << i << " as the plain copy leaves it";
    // Covers the status, which follows the name, and the 8 guard bytes after the record; an uncut
    // 40-character name would run into them.
    for (uint32_t i = bumper_params::bp_status.offset; i < bumper_params::size + 8; ++i)
      EXPECT_EQ(read8(record() + i), kFill) << "byte " << i;
  }
}

TEST_F(IntroStartTest, TheIntrosExitStatusChangesNothing) {
  std::vector<std::vector<uint32_t>> args_seen;
  std::vector<uint32_t> results;
  for (uint32_t status : {0u, 1u, 0xFFFFu}) {
    kit::reset();
    place_data_module();
    put_device_name("/video");
    stand_in_start_calls(status);
    results.push_back(kit::call(play_bumper_start));
    std::vector<uint32_t> all;
    // Entries and arguments are flattened into one list per run, so a call added, dropped,
    // reordered or given another argument makes the lists differ. The wait's argument is a stack
    // address, so the runs must also start at the same stack depth.
    for (const kit::Call& c : kit::calls()) {
      all.push_back(c.entry);
      all.insert(all.end(), c.args.begin(), c.args.end());
    }
    args_seen.push_back(all);
  }
  EXPECT_EQ(results[0], results[1]);
  EXPECT_EQ(results[0], results[2]);
  EXPECT_EQ(args_seen[0], args_seen[1]);
  EXPECT_EQ(args_seen[0], args_seen[2]);
}

// On success the result is what the second release left in d0; on a failure it is lib_errno, and
// the calls after the failing one are not made.
TEST_F(IntroStartTest, PrepareModDirLoadsBothAndReleasesThemOrStopsAtTheFirstFailure) {
  struct Case {
    const char* name;
    int failing_call;  // 1, 2 the loads, 3, 4 the releases; 0 none
    uint32_t result;
    int loads, releases;
  } cases[] = {
      {"both", 0, 0x150000, 2, 2},  // the second release's result: its argument back
      {"first missing", 1, 216, 1, 0},
      {"second missing", 2, 216, 2, 0},
      {"first release fails", 3, 237, 2, 1},
      {"second release fails", 4, 237, 2, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    const int failing = c.failing_call;
    kit::stand_in(os9_load_start).args(3).answers([failing](const kit::Call& call) {
      // Calls are numbered from 1 for this entry, so a failing_call of 0 matches none of them.
      if (call.number == failing) return fails_with(216)(call);
      // Two different addresses, so that the checks at the end can tell which module each release
      // was given.
      return call.number == 1 ? 0x140000u : 0x150000u;
    });
    kit::stand_in(os9_detach_module_start).args(1).answers([failing](const kit::Call& call) {
      // The releases are counted separately from the loads, hence the 2: with failing_call 4, the
      // second release gives 2 + 2 = 4 and fails.
      if (call.number + 2 == failing) return fails_with(237)(call);
      return call.args[0];
    });
    EXPECT_EQ(kit::call(prepare_mod_dir_start), c.result);
    EXPECT_EQ(kit::call_count(os9_load_start), c.loads);
    EXPECT_EQ(kit::call_count(os9_detach_module_start), c.releases);
    const std::vector<kit::Call> loads = kit::calls_to(os9_load_start);
    EXPECT_EQ(loads[0].args, (std::vector<uint32_t>{mod_dir_name_1.address(), 0, 128}));
    if (c.loads == 2) {
      EXPECT_EQ(loads[1].args, (std::vector<uint32_t>{mod_dir_name_2.address(), 0, 128}));
    }
    if (c.releases == 2) {
      EXPECT_EQ(kit::calls_to(os9_detach_module_start)[0].args[0], 0x140000u);
      EXPECT_EQ(kit::calls_to(os9_detach_module_start)[1].args[0], 0x150000u);
    }
  }
}

// ---- the whole start through the system ------------------------------------------------------

constexpr uint32_t kIntroExec = 0x100;
// Differs from the exit status 7 below, so the value found in the record can't have come from the
// exit.
constexpr uint32_t kIntroStatus = 0x1234;
// What the stand-in child saw.
std::vector<uint8_t> child_params;
// Kept outside the test, since the child is entered through the system and has no other way to
// hand back what it saw.
int child_runs = 0;

// The intro's stand-in: keeps its parameter block, writes its status into the record of the
// data module it finds by name, and exits.
uint32_t intro_child(uint32_t entry) {
  // The entry must be the module's address plus the exec offset in its header, which shows that
  // the fork started the loaded module.
  if (entry != kIntroModuleAddress + kIntroExec) report_bad_entry(entry, kIntroModuleAddress + kIntroExec);
  ++child_runs;
  // At its start a process has its parameter block's address in a5 and the block's size in d5. The
  // bytes are copied because the test examines them after the child has ended.
  child_params.assign(mem_ptr(cpu.a[5]), mem_ptr(cpu.a[5]) + cpu.d[5]);
  if (const ModuleEntry* m = find_module("bp_data")) {
    const uint32_t p = m->address + read32(m->address + bumper_params::module_header_field);
    Record{p}.set(bumper_params::bp_status, kIntroStatus);
  }
  // F$Exit takes the status in d1. This 7 reaches play_bumper's result long through the wait and
  // is then overwritten by the releases' results.
  cpu.d[1] = 7;
  return os9_syscall(0x06, entry + 4);
}

// A module file: header, name, and room for data after it.
std::vector<uint8_t> module_file(const std::string& name, uint16_t type_language, uint32_t exec, uint32_t size) {
  // Header fields not set below stay zero.
  std::vector<uint8_t> m(size, 0);
  auto put32 = [&m](uint32_t at, uint32_t v) {
    // Most significant byte first, as the 68000 reads a long: 0x50 is stored as 00 00 00 50.
    for (int i = 0; i < 4; ++i) m[at + uint32_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  m[0] = 0x4A, m[1] = 0xFC;
  put32(0x04, size);
  // Offset of the name, which must agree with the copy below. With the record at 0x60, a data
  // module's name has 16 bytes, its NUL included.
  put32(0x0C, 0x50);
  // Type in the high byte, language in the low one: 0x0101 is a program in machine code, 0x0400 a
  // data module.
  m[0x12] = uint8_t(type_language >> 8), m[0x13] = uint8_t(type_language);
  // The long at 0x30, or +48, is the one play_bumper reads to find the record. A program gives its
  // entry point here, a data module the offset of its data.
  put32(0x30, exec);
  put32(0x38, 0x100);
  put32(0x3C, 0x400);
  std::memcpy(&m[0x50], name.c_str(), name.size() + 1);
  return m;
}

// The C strings of a parameter block between two offsets, split at NULs and spaces.
std::vector<std::string> words_in(const std::vector<uint8_t>& b, size_t from, size_t to) {
  std::vector<std::string> out;
  std::string w;
  for (size_t i = from; i < to; ++i) {
    if (b[i] == 0 || b[i] == ' ') {
      // Empty words are dropped, so several separators in a row count as one.
      if (!w.empty()) out.push_back(w);
      w.clear();
    } else {
      w += char(b[i]);
    }
  }
  // A last word that runs up to the end of the range has no separator after it to store it.
  if (!w.empty()) out.push_back(w);
  return out;
}

TEST_F(IntroStartTest, TheIntroRunsAsAChildOfTheGameThroughTheSystemCalls) {
  kit::replay([] {
    // Cleared inside the lambda, so that a further run of it would not add to an earlier count.
    child_params.clear();
    child_runs = 0;
    // The module files on the disc: the intro, its data module and one more module.
    kit::disc_file_bytes("vev_orored", module_file("vev_orored", 0x0101, kIntroExec, 0x400));
    kit::disc_file_bytes("bp_data", module_file("bp_data", 0x0400, kRecordOffset, 0x200));
    kit::disc_file_bytes("bp_more", module_file("bp_more", 0x0400, kRecordOffset, 0x100));
    // The module's data: names, the argument vector, the environment, the fork entry.
    kit::put_string(mod_dir_name_1, "bp_data");
    kit::put_string(mod_dir_name_2, "bp_more");
    kit::put_string(bumper_load_name, "vev_orored");
    kit::put_string(bumper_data_name, "bp_data");
    const uint32_t strings = data_record_area.get();
    kit::put_string(strings, "vev_orored");
    kit::put_string(strings + 16, "bp_data");
    kit::put_string(strings + 32, "LANG=fr");
    // The first string is the program's own name, the second the argument it receives; the zero
    // ends the vector.
    kit::put_longs(bumper_argv.address(), {strings, strings + 16, 0});
    kit::put_longs(strings + 48, {strings + 32, 0});
    environment_list.set(strings + 48);
    // 0x4EF9 is the 68000's jump to an absolute long address, followed by that address as two
    // words, high word first.
    kit::put_words(fork_procedure.address(), {0x4EF9, uint16_t(os9_fork_chain_start >> 16), uint16_t(os9_fork_chain_start)});
    put_device_name("/video");
    // The child is registered at a fixed address, so the run depends on the intro's module being
    // loaded at kIntroModuleAddress; the last check confirms it.
    register_entry(kIntroModuleAddress + kIntroExec, intro_child);

    // Must come before play_bumper, which attaches bp_data by name but loads only the intro's own
    // module.
    const uint32_t prepared = kit::call(prepare_mod_dir_start);
    // The module is still in the directory after prepare_mod_dir has released it, which
    // play_bumper relies on for bp_data.
    ASSERT_NE(find_module("bp_more"), nullptr);
    EXPECT_EQ(prepared, find_module("bp_more")->address) << "the second release's result";
    const uint32_t result = kit::call(play_bumper_start);
    EXPECT_EQ(result, bumper_release_item.address()) << "the game goes on after the wait";
    EXPECT_EQ(child_runs, 1);
    // The child's arguments are bumper_argv's strings after its name, and its environment.
    const std::vector<uint8_t>& b = child_params;
    ASSERT_FALSE(b.empty());
    // The block holds the arguments up to a carriage return, then the environment, then the bytes
    // FC 01 and a four-byte offset to the program's name.
    size_t cr = 0;
    while (cr < b.size() && b[cr] != '\r') ++cr;
    size_t marker = cr;
    while (marker + 1 < b.size() && !(b[marker] == 0xFC && b[marker + 1] == 0x01)) ++marker;
    // Guards the four offset bytes read below, and also fails if the marker is missing, since the
    // search then stops at the block's last byte.
    ASSERT_LT(marker + 6, b.size());
    EXPECT_EQ(words_in(b, 0, cr), (std::vector<std::string>{"bp_data"}));
    EXPECT_EQ(words_in(b, cr + 1, marker), (std::vector<std::string>{"LANG=fr"}));
    // The offset counts from the start of the block, high byte first: 00 00 00 2A would put the
    // name at index 42.
    const uint32_t name_at = uint32_t(b[marker + 2]) << 24 | b[marker + 3] << 16 | b[marker + 4] << 8 | b[marker + 5];
    ASSERT_LT(name_at, b.size());
    EXPECT_STREQ(reinterpret_cast<const char*>(&b[name_at]), "vev_orored");
    // The record in the data module, with the status the intro wrote.
    const ModuleEntry* data = find_module("bp_data");
    ASSERT_NE(data, nullptr);
    const Record p{data->address + kRecordOffset};
    EXPECT_EQ(p.get(bumper_params::bp_lct_lines), 480u);
    // The child wrote this into the module it found by name, so both sides worked on the same
    // copy, and it is still there after play_bumper's release.
    EXPECT_EQ(p.get(bumper_params::bp_status), kIntroStatus);
    EXPECT_EQ(find_module("vev_orored")->address, kIntroModuleAddress);
  });
}

}  // namespace
