// Test fixtures of the intro module, on the game test kit (tests only; the code is in
// intro_fixture_harness.cpp):
//
// - IntroModule: the "vev_orored" module as the disc would hold it, in the parts its routines
//   read: the header (name, execution offset 0x54, data and stack sizes), the initialised data
//   with its two relocation lists, and the module's texts at their 0xE.... addresses.
//   standard_module() is the module every intro test starts from; a test that needs more
//   module data adds it there (its texts, its initialised values).
// - IntroTest: a kit machine (kit::Test) with the standard module placed at 0xE0000 and in
//   the module directory (prepare_intro, which a kit::replay scenario calls first as well).
// - A data area: an intro process's data as its creation leaves it (A6 = data + 0x8000), for
//   a routine called on its own with kit::call; the game's A5 stays as the kit has it.
// - The parent's side: fork the module with a plain parameter area or with the chained block
//   that the library's exec_module builds, then wait with the library's os9_wait, whose
//   F$Wait runs the child on the runtime's nested run loop until its F$Exit. A test that
//   reaches an exit must run in such a child: F$Exit of process 1 ends the whole program.
//   (That nested loop runs straight in either mode of the kit; a replay of the start-up enters
//   it in the current process instead and catches its F$Exit: run_to_exit.)
// - MainStandIn: a stand-in at bumper_main (0xE0294) that records what the start-up hands it,
//   then does what the test says: return, or go on at another address (the stack check, the
//   trap entry, an exit), which a kit stand-in cannot.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "intro/intro_steps.h"

namespace introtest {

using Bytes = std::vector<uint8_t>;

// The module's texts as this fixture holds them.
inline constexpr char kOverflowLine[] = "*** stack overflow ***\r";
inline constexpr char kTrapReportLine[] = "cannot install the trap handler\r";
inline constexpr char kTrapQuote[] = "\"";
inline constexpr char kTrapHandlerName[] = "trap15";
inline constexpr char kModuleName[] = "vev_orored";
// The logo play's texts: the real-time file, and the keyed table's four item names (each
// within its room up to the next text).
inline constexpr char kLogoFileName[] = "logo.rtf";
inline constexpr char kFctCountItem[] = "fcnt", kFctBlockItem[] = "fblk";
inline constexpr char kFrameSizesItem[] = "fsizes", kFrameCountItem[] = "frames";
// The fades that bumper_fct_update restarts, by play state 2-5, as the module's table at
// 0xE0B10 gives them here: both planes from the cross-fade's level in states 2, 3 and 4 (at
// the logo's full level 63 plane A is done at once and plane B fades from 63), plane B alone
// in 5, where the play's own fade-out ends the wait. State 4 must not take plane B alone: its
// plane A would never be done, and a press on the held logo would hang the intro. (The third
// body, plane A alone, is reached by a test that changes a word.)
inline constexpr uint32_t kFadeTable = 0xE0B10;
inline constexpr uint32_t kFadePlaneA = 0xE0AAC, kFadeBoth = 0xE0ABE, kFadePlaneB = 0xE0AEE;
inline constexpr uint32_t kFadeTargets[4] = {kFadeBoth, kFadeBoth, kFadeBoth, kFadePlaneB};
// The data module's default name and the CSD file's path, texts of the initialised data.
inline constexpr char kDefaultParamsName[] = "bumper_dm";
inline constexpr char kCsdPath[] = "/nvr/csd";
inline constexpr int32_t kDefaultParamsNameAt = -31700, kCsdPathAt = -31680;
// Its initialised data: the heap's default threshold, and the character classes (digits
// 0x08, capitals 0x02, small letters 0x04, the blank 0x10, nothing else).
inline constexpr uint32_t kDefaultHeapUnits = 64;
Bytes class_table();

// The data area's start is A6 - 0x8000: an A6 offset as an offset into the data area.
constexpr uint32_t data_offset(int32_t a6_offset) { return uint32_t(0x8000 + a6_offset); }

class IntroModule {
 public:
  // Initialised data, by its offset from A6.
  IntroModule& bytes(int32_t a6_offset, const Bytes& values);
  IntroModule& longword(int32_t a6_offset, uint32_t value);
  // A long that holds the address of another place of the data area (relocated by the data
  // area's address at process creation), or of a place in the module (relocated by the
  // module's address).
  IntroModule& data_address(int32_t a6_offset, int32_t target_a6_offset);
  IntroModule& code_address(int32_t a6_offset, uint32_t module_offset);
  // Module data at its address in the module (0xE....): a NUL-terminated text, or bytes.
  IntroModule& text(uint32_t address, const std::string& value);
  IntroModule& code_bytes(uint32_t address, const Bytes& values);

  // The module file's bytes.
  Bytes image() const;
  // Into emulated memory at 0xE0000 and into the module directory, in place of any other.
  void place() const;

  uint32_t data_size = 0x600;   // the 1,480 bytes of static data, rounded up
  uint32_t stack_size = 0x1000;

 private:
  std::map<uint32_t, uint8_t> init_;            // data offset -> byte
  std::vector<uint32_t> code_relocs_, data_relocs_;
  std::map<uint32_t, uint8_t> code_;            // module offset -> byte
};

// The module every intro test starts from: its texts and its initialised data.
IntroModule standard_module();
// The standard module placed (after kit::reset).
void prepare_intro();

class IntroTest : public kit::Test {
 protected:
  void SetUp() override {
    kit::Test::SetUp();
    prepare_intro();
  }
  // A fresh start, for a test that runs a table of cases each on its own machine.
  void fresh() {
    TearDown();
    SetUp();
  }
};

// The "[console] ..." lines of the test's log, in order.
std::vector<std::string> console_lines();

// An intro data area made from the placed module's header (its initialised data copied in and
// relocated): A6 = its start + 0x8000, A7 at its top; A5 and the rest as they were.
uint32_t use_data_area();
// The registers at the intro's process entry for these parameter bytes (a data area made as
// F$Fork makes it), in the current process.
void enter_process(const Bytes& parameters);

// Runs the process entered in the current process from `entry` to its F$Exit, which a trap
// double takes: the run ends there, as kit::run's does in a never-returning stand-in (named
// "F$Exit", at kExitCatcher), and D1's low word is the status. For a replay of code that
// ends in an exit.
inline constexpr uint32_t kExitCatcher = 0xF8000;
struct ProcessEnd {
  bool exited = false;
  uint32_t status = 0;
};
ProcessEnd run_to_exit(uint32_t entry = bumper_cstart_start);

// The chained block exec_module(os9_fork_chain, argv[0], argv, envp, 0, 0x80, 3) builds, as
// the F$Fork it makes receives it (a trap double takes that call; the rest run).
Bytes chained_block(const std::vector<std::string>& argv, const std::vector<std::string>& envp);
// The parent's calls. Each fork returns the child's pid (or 0 when F$Fork failed).
uint32_t fork_chained(const std::vector<std::string>& argv, const std::vector<std::string>& envp);
uint32_t fork_plain(const Bytes& parameters);
struct WaitResult {
  uint32_t pid = 0;
  uint32_t status = 0;
};
// os9_wait: the child runs to its exit.
WaitResult wait_child();

// What bumper_main was entered with.
struct MainSeen {
  int entries = 0;
  uint32_t argc = 0, argv = 0, a5 = 0, a7 = 0, a6 = 0;
  uint32_t envp_argument = 0;  // the long pushed as the third argument
  uint32_t environ = 0;        // bumper_environ
  std::vector<std::string> args;     // argv[0 .. argc-1]
  uint32_t argv_end = 0xFFFFFFFFu;   // argv[argc], which must be 0
  std::vector<std::string> environment;  // the strings of the environment vector, if any
};
// Reads what the start-up hands bumper_main, from the registers at its entry.
MainSeen seen_at_main();
// The stand-in at 0xE0294. Its action runs at each entry and gives the next address; the
// default returns to the caller (RTS).
struct MainStandIn {
  explicit MainStandIn(std::function<uint32_t(MainSeen&)> action = {});
  ~MainStandIn();
  MainSeen seen;
  std::function<uint32_t(MainSeen&)> action;
};

std::string c_string(uint32_t address);

// ---- the game's display tables ----------------------------------------------------------------

// The tables the game hands the intro, made through the runtime's video driver as the game
// makes them: the video device opened, FCT A (plane A) and FCT B (plane B) of 150 entries,
// LCT A and LCT B of 480 lines at half resolution (240 rows).
struct IntroDisplay {
  uint32_t path = 0, fct_a = 0, fct_b = 0, lct_a = 0, lct_b = 0;
};
IntroDisplay make_display();
// The ids array the intro reads: FCT A, FCT B, LCT A, LCT B as longs from `at`.
void put_ids(uint32_t at, const IntroDisplay& d);
// Every entry and cell of the four tables set to kDisplayMark, so that display_changes names
// exactly what was written since ("fct_a 20", "lct_a 239/1" -> the instruction; LCT cells by
// row and column).
inline constexpr uint32_t kDisplayMark = 0x7E7E7E7E;
void mark_display(const IntroDisplay& d);
std::map<std::string, uint32_t> display_changes(const IntroDisplay& d);
// One entry or cell as the driver holds it now.
uint32_t fct_entry(uint32_t fct, int index);
uint32_t lct_cell(uint32_t lct, int row, int column);
// ---- the game's side of the intro: the data module with bumper_params ------------------------

// The record's longs +0 .. +36, in order.
using ParamLongs = std::array<uint32_t, 10>;
// What the game's play_bumper puts there: the kit's display ids for planes A and B, 480, the
// display variant, the PCB (with its CILs), 0 and the two pools.
ParamLongs game_params();
// A data module of that name (placed in the directory beside the intro) whose record holds the
// longs and the device name (its 12 bytes, or more running on over the status, which holds
// kStatusUnwritten otherwise); the record's address.
inline constexpr uint32_t kStatusUnwritten = 0xA5A5A5A5u;
uint32_t place_params_module(const std::string& name, const ParamLongs& longs, const Bytes& device_name = Bytes(12, 0));
// A host file served as "/nvr/<name>" (the runtime's NVRAM folder).
void write_nvram_file(const std::string& name, const std::string& contents);

}  // namespace introtest
