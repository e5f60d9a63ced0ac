/*
 * Boots a fixture disc on the real runtime, steps it field by field and flattens the live machine
 * into named byte sections, so that two moments can be compared. Boot installs host port hooks
 * that count presented frames and start run-ahead passes; the field runner loops on that count.
 * Captures read the runtime's globals directly, so they describe whatever moment they are called
 * at. Boot comes first, and the shutdown call undoes its port and option settings.
 */
#include "runtime/core/machine_harness.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/cdfm_state.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/host_switches.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/run_options.h"
#include "runtime/core/runahead.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace harness {

// A null p gives an empty section whatever n says, so a missing buffer still holds its place in
// the list.
void MachineState::add(const std::string& name, const void* p, size_t n) {
  const uint8_t* b = static_cast<const uint8_t*>(p);
  sections.push_back({name, std::vector<uint8_t>(b, b + (p ? n : 0))});
}

// Sections are matched by position, so the order here must be the same on every call. Structs go
// in as raw bytes, hence host pointers are cleared in copies first.
MachineState machine_state() {
  MachineState m;
  m.add("memory", emu_memory, kMemorySize);
  m.add("cpu", cpu);
  m.add("counter", timebase.counter);
  m.add("deadline", timebase.deadline);
  m.add("event flag", timebase.event_flag);
  // Reads four int64_t values in a row starting at next_field_time, so it relies on those members
  // staying adjacent in timebase.
  m.add("scheduler", &timebase.next_field_time, 4 * sizeof(int64_t));
  // OS
  m.add("processes", process_table);
  m.add("current process", current_slot);
  m.add("fork record", &fork_record, sizeof fork_record);
  m.add("alarms", alarm_table);
  m.add("next alarm id", next_alarm_id);
  PathEntry paths[kPathSlots];
  std::memcpy(paths, path_table, sizeof paths);
  // The pointer becomes 0 or 1: whether a file is open is compared, its address is not.
  for (PathEntry& p : paths) p.host_file = reinterpret_cast<FILE*>(p.host_file != nullptr);
  m.add("paths", paths);
  // Only open files add a section, so a different number of them shows up as a differing section
  // count, not under this name.
  for (int i = 0; i < kPathSlots; ++i)
    if (path_table[i].host_file) m.add("host file position", std::ftell(path_table[i].host_file));
  m.add("modules", module_table);
  m.add("module count", module_count);
  m.add("next pid", next_pid);
  // Walks the list in link order: the same blocks linked differently count as a difference.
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
    // One frame beyond the voice's count is included; with 100 frames, 101 are compared.
    m.add("voice frames", v->decoded, v->decoded ? size_t(v->frames + 1) * sizeof(StereoFrame) : 0);
  }
  m.add("sound-map decoder", sm_decoder);
  m.add("sound-map chain", sm_chain);
  m.add("attenuation", attenuation_matrix);
  m.add("audio output", audio_output);
  // video and pointer
  static VideoDriverState tables;
  // The static copy is overwritten on each call. Its pointers are cleared, so the loops below
  // follow those in the live tables.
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
  m.add("host switches", host_switches);
  return m;
}

// Compares names as well as bytes, and stops at the first mismatch.
std::string first_difference(const MachineState& a, const MachineState& b) {
  if (a.sections.size() != b.sections.size()) return "the number of sections";
  for (size_t i = 0; i < a.sections.size(); ++i)
    if (a.sections[i] != b.sections[i]) return a.sections[i].first + " (section " + std::to_string(i) + ")";
  return "";
}

// A file that cannot be opened reads as an empty string, just like an empty one.
std::string file_bytes(const std::filesystem::path& p) {
  std::fflush(nullptr);  // the runtime's NVRAM host files are buffered
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

namespace {
int presented;
// A held run-ahead frame is shown again, not a field of its own.
void count_field(const uint32_t*, int, int) {
  if (!runahead_frame.presenting) ++presented;
}
void pass_when_outermost(bool outermost) {
  if (outermost) run_ahead_pass();
}
}  // namespace

int fields_presented() { return presented; }

bool boot_busy_machine(const std::filesystem::path& saves) {
  reset();
  run_options.interpreter_only = true;
  // Deletes everything under the folder, so callers must pass one kept for the test.
  std::filesystem::remove_all(saves);
  std::filesystem::create_directories(saves);
  run_options.save_folder = saves.string();
  if (disc_open((std::string(VSK_BINARY_DIR) + "/fixtures/runahead_disc.bin").c_str()) != 0) return false;
  host_port.present_frame = count_field;
  host_port.after_event_step = pass_when_outermost;
  host_port.before_sleep = run_ahead_pass_in_sleep;
  log_held = 1;  // start-up's lines are not what these tests look at
  os_init();
  video_init();
  audio_init();
  cdfm_init();
  timer_init();
  const DiscFile* main_file = disc_lookup("cdi_mirvo");
  uint8_t* image = nullptr;
  uint32_t size = 0;
  if (!main_file || disc_read_file(main_file, &image, &size) != 0) {
    log_held = 0;
    return false;
  }
  load_main_module(image, size);
  std::free(image);
  timer_init();
  log_held = 0;
  // Start-up frames are dropped from the count, so the 40 fields below are counted from zero.
  presented = 0;
  run_fields(40);
  return true;
}

// The target is relative: with 40 presented, n = 5 runs until 45. Held run-ahead frames do not
// move the count, and n of zero or less runs nothing.
void run_fields(int n) {
  static volatile int never = 0;
  const int until = presented + n;
  // Entered from depth 0, this makes the loop the outermost one, which the run-ahead hook
  // requires.
  ++loop_depth;
  while (presented < until) run_loop_cycle(&never);
  --loop_depth;
}

// Options return to their defaults, not to the values they had before the boot.
void shut_busy_machine() {
  init_paths();  // closes the NVRAM host file
  reset_host_port();
  run_options = RunOptions{};
}

}  // namespace harness
