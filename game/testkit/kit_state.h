// The kit's own state, shared by its parts. Not for tests: they use kit.h.
#pragma once
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/testkit/disc_script.h"
#include "game/testkit/display_calls.h"
#include "game/testkit/events.h"
#include "game/testkit/machine.h"
#include "game/testkit/stand_ins.h"
#include "runtime/core/entry_table.h"

namespace kit {

struct StandIn::Rules {
  uint32_t entry = 0;
  std::string name;
  int args = 0;
  uint32_t d0 = 0;
  Answer answer;
  bool yield = false;
  bool waits = false;
  std::function<bool()> ready;
  std::function<void()> start;
  bool never = false;
  int never_from = 1;  // the call from which on it never returns
  bool spy = false;
  HostFunction previous = nullptr;
  std::function<std::vector<Area>(const Call&)> areas;
  std::function<std::vector<uint32_t>()> record;
  uint32_t jump = 0;  // non-zero: leaves by a jump there
  int calls = 0;
};

struct Event::Actions {
  struct Action {
    enum Kind { signal, memory, pointer, buttons } kind;
    uint32_t address = 0;
    int width = 0;
    uint32_t value = 0;
    int32_t x = 0, y = 0;
  };
  std::vector<Action> list;
};

// A sector as a test describes it: its subheader and what its user data holds.
struct SectorScript::SectorText {
  uint8_t kind = 0;  // submode kind bit
  uint8_t channel = 0;
  uint8_t flags = 0;
  int form = 0;  // 0: by kind, 1, 2
  uint8_t coding = 0;
  int file_number = -1;
  enum { zeros, fill, pattern, given } data = zeros;
  uint8_t byte = 0;
  std::vector<uint8_t> bytes;
  uint32_t failing_reads = 0;  // reads still to fail (kit::kEveryRead: all of them)
};

struct FileScript::Contents {
  std::string name;
  uint32_t lsn = 0;
  uint32_t size = 0;
  uint8_t file_number = 0;
  std::vector<uint8_t> form1_bytes;  // a file made of bytes
  std::map<uint32_t, std::unique_ptr<SectorScript::SectorText>> sectors;
  std::map<uint32_t, std::unique_ptr<SectorScript>> handles;
};

namespace detail {

// Thrown by the fatal exit hook during a kit run: the run ends, the test fails.
struct FatalStop {};

struct StandInSlot {
  StandIn::Rules rules;
  StandIn handle{&rules};
};

struct EventSlot {
  Event::Actions actions;
  Event handle{&actions};
};

struct FileSlot {
  FileScript::Contents contents;
  FileScript handle{&contents};
};

struct State {
  // the machine
  std::filesystem::path folder;
  std::string log_path;
  Mode mode = Mode::straight;
  int64_t period = 0;
  int64_t time_limit = seconds(20);
  uint32_t data_area = 0;
  // the current run
  bool running = false;
  bool ended = false;
  Outcome outcome;
  int64_t straight_deadline = 0;  // the deadline a straight run would have
  int64_t last_yield = 0;
  std::map<uint32_t, int> yields;
  // clocks
  bool field_clock = true;
  int frame_alarm = -1;  // alarm_table slot
  int64_t fields = 0;
  int64_t (*audio_end_time)() = nullptr;
  void (*audio_end_event)() = nullptr;
  // stand-ins and the log
  std::map<uint32_t, std::unique_ptr<StandInSlot>> stand_ins;
  std::map<std::pair<uint32_t, uint32_t>, size_t> pending;  // (entry, A7) -> log index
  std::map<uint32_t, std::pair<size_t, uint32_t>> spied;    // A7 after the RTS -> (log index, return)
  std::vector<Call> log;
  // events
  std::multimap<int64_t, std::unique_ptr<EventSlot>> timed;
  std::map<std::pair<uint32_t, int>, std::unique_ptr<EventSlot>> on_call;
  // the pointer
  bool pointer_installed = false;
  PointerState pointer;
  std::map<int64_t, PointerState> pointer_steps;
  // the display recorder
  DisplayCalls display;
  // the scripted disc
  std::deque<std::unique_ptr<FileSlot>> files;
  uint32_t next_lsn = 1000;
};
State& state();

// Kit addresses in 0xF0000-0xFFFFF, where no game routine lies.
inline constexpr uint32_t kIdleRoutine = 0xFFFE0;
// The return address of kit::call: inside the translated range, so that interpreted code
// returning there gives control back too; the loop stops before it would run.
inline constexpr uint32_t kReturnSentinel = 0xFFFE8;
inline constexpr uint32_t kSpyCatcher = 0xFFFF0;

// Lowers the deadline to t for an event the kit adds (inside a run with yields, the deadline a
// straight run would have).
void lower_event_deadline(int64_t t);
// In a run with yields: the deadline for the next dispatch.
void force_deadline();

// The steps of reset and finish.
void apply_standard_layout();
void install_signal_handler();
void install_clocks();
void clear_events();
void install_event_source();  // after audio_init
void install_stand_in_entries();
void place_canned_images();
void clear_disc();

// Hooks the stand-ins and the field tick call.
void fire_call_events(uint32_t entry, int number);
void pointer_field_step();
void run_actions(const Event::Actions& actions);

}  // namespace detail
}  // namespace kit
