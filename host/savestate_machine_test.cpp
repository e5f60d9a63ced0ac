// Save states on the whole runtime: the busy-field-loop fixture module running as start-up
// runs it (both planes moving, two sound maps playing in turn, an NVRAM file it appends to),
// saved, changed and loaded through the hotkey actions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "host/hotkeys.h"
#include "host/runahead.h"
#include "host/savestate.h"
#include "host/display_settings.h"
#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/cdfm_state.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/drivers.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace fs = std::filesystem;

namespace {

int presented;
void count_field(const uint32_t*, int, int) { ++presented; }
void no_input() {}

// The live machine as named sections of bytes; host buffers are followed into and their
// addresses left out (a restore may give a buffer a new place).
struct MachineState {
  std::vector<std::pair<std::string, std::vector<uint8_t>>> sections;
  void add(const std::string& name, const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    sections.push_back({name, std::vector<uint8_t>(b, b + (p ? n : 0))});
  }
  template <class T>
  void add(const std::string& name, const T& value) {
    add(name, &value, sizeof value);
  }
};

MachineState machine_state() {
  MachineState m;
  m.add("memory", emu_memory, kMemorySize);
  m.add("cpu", cpu);
  m.add("counter", timebase.counter);
  m.add("deadline", timebase.deadline);
  m.add("event flag", timebase.event_flag);
  m.add("scheduler", &timebase.next_field_time, 4 * sizeof(int64_t));
  // OS
  m.add("processes", process_table);
  m.add("current process", current_slot);
  m.add("fork record", &fork_record, sizeof fork_record);
  m.add("alarms", alarm_table);
  m.add("next alarm id", next_alarm_id);
  PathEntry paths[kPathSlots];
  std::memcpy(paths, path_table, sizeof paths);
  for (PathEntry& p : paths) p.host_file = reinterpret_cast<FILE*>(p.host_file != nullptr);
  m.add("paths", paths);
  for (int i = 0; i < kPathSlots; ++i)
    if (path_table[i].host_file) m.add("host file position", std::ftell(path_table[i].host_file));
  m.add("modules", module_table);
  m.add("module count", module_count);
  m.add("next pid", next_pid);
  for (const FreeBlock* f = free_list_head; f; f = f->next) {
    m.add("free block start", f->start);
    m.add("free block size", f->size);
  }
  // file manager
  m.add("open files", open_files);
  m.add("play state", play_state);
  // audio
  AudioRing ring = audio_ring;
  ring.frames = nullptr;
  m.add("ring", ring);
  m.add("ring frames", audio_ring.frames, size_t(audio_ring.size) * sizeof(StereoFrame));
  m.add("sound maps", sound_maps);
  for (const Voice* v : {&playing_voice, &queued_voice}) {
    Voice voice = *v;
    voice.decoded = nullptr;
    m.add("voice", voice);
    m.add("voice frames", v->decoded, v->decoded ? size_t(v->frames + 1) * sizeof(StereoFrame) : 0);
  }
  m.add("sound-map decoder", sm_decoder);
  m.add("attenuation", attenuation_matrix);
  m.add("audio output", audio_output);
  // video and pointer
  static VideoDriverState tables;
  std::memcpy(&tables, &video, sizeof video);
  for (FctEntry& t : tables.fct) t.instructions = nullptr;
  for (LctEntry& t : tables.lct) t.cells = nullptr;
  m.add("video", tables);
  for (const FctEntry& t : video.fct)
    m.add("fct instructions", t.instructions, size_t(t.length) * sizeof(DisplayInstruction));
  for (const LctEntry& t : video.lct)
    m.add("lct cells", t.cells, size_t(t.rows) * kLctColumns * sizeof(DisplayInstruction));
  m.add("pointer state", pointer_state);
  m.add("pointer input", pointer_input);
  m.add("frame", host_frame, kFramePixels * sizeof(uint32_t));
  m.add("invincible", get_invincible());
  return m;
}

// The name of the first section that differs, or "" when the two are the same.
std::string first_difference(const MachineState& a, const MachineState& b) {
  if (a.sections.size() != b.sections.size()) return "the number of sections";
  for (size_t i = 0; i < a.sections.size(); ++i)
    if (a.sections[i] != b.sections[i]) return a.sections[i].first + " (section " + std::to_string(i) + ")";
  return "";
}

std::string file_bytes(const fs::path& p) {
  std::fflush(nullptr);  // the runtime's NVRAM host files are buffered
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

int video_call(uint32_t fn, uint32_t d3, uint32_t d4 = 0) {
  cpu.d[2] = fn;
  cpu.d[3] = d3;
  cpu.d[4] = d4;
  return ucm_setstat(0x56);
}

std::string hotkey(int32_t action) {
  queue_hotkey_action(action);
  testing::internal::CaptureStderr();
  run_hotkey_actions();
  testing::internal::GetCapturedStderr();
  return StatusText;
}

struct BusyMachine : testing::Test {
  fs::path saves;

  void SetUp() override {
    // A folder per test: CTest runs the tests side by side.
    saves = fs::path(VSK_BINARY_DIR) / "savestate-machine" /
            testing::UnitTest::GetInstance()->current_test_info()->name();
    harness::reset();
    clear_state_slots();
    clear_hotkey_queue();
    set_invincible(0);
    run_options.interpreter_only = true;
    fs::remove_all(saves);
    fs::create_directories(saves);
    run_options.save_folder = saves.string();
    ASSERT_EQ(disc_open((std::string(VSK_BINARY_DIR) + "/fixtures/runahead_disc.bin").c_str()), 0);
    os_init();
    video_init();
    video_hooks.poll_input = no_input;
    video_hooks.present = count_field;
    audio_init();
    cdfm_init();
    timer_init();
    const DiscFile* main_file = disc_lookup("cdi_mirvo");
    ASSERT_NE(main_file, nullptr);
    uint8_t* image = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(disc_read_file(main_file, &image, &size), 0);
    testing::internal::CaptureStderr();
    load_main_module(image, size);
    std::free(image);
    timer_init();
    presented = 0;
    run_fields(40);
    testing::internal::GetCapturedStderr();
  }
  void TearDown() override {
    clear_state_slots();
    clear_hotkey_queue();
    init_paths();  // closes the NVRAM host file
    reset_video_hooks();
    run_options = RunOptions{};
  }

  // The outermost loop until n more fields were presented.
  static void run_fields(int n) {
    static volatile int never = 0;
    const int until = presented + n;
    ++loop_depth;
    while (presented < until) run_loop_cycle(&never);
    --loop_depth;
  }
};

TEST_F(BusyMachine, SaveAndLoadWithNothingChangedGiveBackTheSameMachine) {
  ASSERT_TRUE(playing_voice.active);  // the state is a busy one
  ASSERT_NE(path_table[5].host_file, nullptr);
  const MachineState saved = machine_state();
  EXPECT_EQ(hotkey(kActionSaveSlot), "Snapshot 1 saved");
  EXPECT_EQ(first_difference(saved, machine_state()), "") << "saving changed the machine";
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 1 restored");
  EXPECT_EQ(first_difference(saved, machine_state()), "");
  EXPECT_TRUE(state_slot_filled(0));

  // An empty slot changes nothing.
  hotkey(kActionNextSlot);
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 2: no saved state");
  EXPECT_EQ(first_difference(saved, machine_state()), "");
}

// After a load the machine runs on exactly as it did after the save: the playing sound map
// resumes where it was, with the frames it had decoded.
TEST_F(BusyMachine, LoadedMachineRunsOnAsAfterTheSave) {
  ASSERT_EQ(save_state_slot(0), 0);
  const Voice voice = playing_voice;
  const int64_t rendered = audio_output.rendered;
  run_fields(6);
  const MachineState six_fields_on = machine_state();
  run_fields(30);  // long enough for both maps to end and be queued again
  EXPECT_NE(playing_voice.start, voice.start);
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(playing_voice.id, voice.id);
  EXPECT_EQ(playing_voice.start, voice.start);
  EXPECT_EQ(playing_voice.frames, voice.frames);
  EXPECT_EQ(audio_output.rendered, rendered);
  run_fields(6);
  EXPECT_EQ(first_difference(six_fields_on, machine_state()), "");
}

TEST_F(BusyMachine, NvramWrittenAfterASaveIsKeptByTheLoad) {
  const fs::path nvr = saves / "nvr_busy";
  const std::string at_save = file_bytes(nvr);
  ASSERT_EQ(save_state_slot(0), 0);
  run_fields(40);
  const std::string later = file_bytes(nvr);
  ASSERT_GT(later.size(), at_save.size());
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(file_bytes(nvr), later);
  // The file is back at the saved position: running on writes the same records again.
  run_fields(40);
  EXPECT_EQ(file_bytes(nvr), later);
}

TEST_F(BusyMachine, LoadFromBeforeATableWasCreatedFreesIt) {
  ASSERT_EQ(save_state_slot(0), 0);
  ASSERT_EQ(video_call(0, 1, 9), 0);  // a new field control table for plane B
  const int id = int(cpu.d[0]);
  ASSERT_NE(video.fct[id].instructions, nullptr);
  ASSERT_EQ(load_state_slot(0), 0);
  EXPECT_EQ(video.fct[id].in_use, 0);
  EXPECT_EQ(video.fct[id].instructions, nullptr);
}

// A load that fails part-way (here the video part cannot allocate a table it must bring back)
// puts the machine back as it was before the load.
constexpr size_t kDoomedBytes = 77 * sizeof(DisplayInstruction);
void* refuse_doomed(size_t bytes) { return bytes == kDoomedBytes ? nullptr : std::malloc(bytes); }

TEST_F(BusyMachine, FailedLoadLeavesTheMachineAsItWas) {
  ASSERT_EQ(video_call(0, 1, 77), 0);
  const uint32_t id = cpu.d[0];
  ASSERT_EQ(save_state_slot(0), 0);
  ASSERT_EQ(video_call(5, id), 0);  // deleted: a load must allocate it again
  run_fields(3);
  const MachineState live = machine_state();
  video_alloc = refuse_doomed;
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 1: load failed");
  video_alloc = std::malloc;
  EXPECT_EQ(first_difference(live, machine_state()), "");
  EXPECT_TRUE(state_slot_filled(0));
  EXPECT_EQ(hotkey(kActionLoadSlot), "Snapshot 1 restored");
  EXPECT_NE(video.fct[id].instructions, nullptr);
}

// Run-ahead passes leave no trace in the machine: the same fields run with and without them
// end in the same state, also while tables come and go between the passes (the next pass's
// capture then cannot reuse all of the last pass's buffers).
TEST_F(BusyMachine, RunAheadLeavesTheMachineAsARunWithoutIt) {
  auto run = [] {
    run_fields(8);
    ASSERT_EQ(video_call(0, 1, 9), 0);
    const uint32_t id = cpu.d[0];
    run_fields(4);
    ASSERT_EQ(video_call(5, id), 0);
    ASSERT_EQ(video_call(0, 1, 12), 0);
    run_fields(4);
  };
  ASSERT_EQ(save_state_slot(0), 0);
  run();
  const MachineState without = machine_state();
  ASSERT_EQ(load_state_slot(0), 0);
  run_options.runahead = true;
  const uint64_t passes = runahead_pass_count;
  run();
  run_options.runahead = false;
  EXPECT_GT(runahead_pass_count - passes, 8u);
  EXPECT_EQ(first_difference(without, machine_state()), "");
}

}  // namespace
