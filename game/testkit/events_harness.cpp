// Events on cue and the scripted pointer. Timed events are a scheduler source of their own:
// the kit chains them behind the sound-map end, so the deadline falls on them and F$Sleep
// wakes for them, straight or with yields alike.
#include "game/game_routines.h"
#include "game/testkit/kit_state.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/memory.h"

namespace kit {
namespace detail {
namespace {

void install_pointer();

// The timed events are ordered by time, so the first one is the only candidate against the audio
// end: with audio due at 500 and events at 300 and 400, the answer is 300.
int64_t kit_end_time() {
  State& s = state();
  int64_t t = s.audio_end_time();
  if (!s.timed.empty() && s.timed.begin()->first < t) t = s.timed.begin()->first;
  return t;
}

// Either source may have set the deadline, so each is tested against the counter on its own. The
// loop then runs every timed event already due, not just the first.
void kit_end_event() {
  State& s = state();
  if (timebase.counter >= s.audio_end_time()) s.audio_end_event();
  while (!s.timed.empty() && timebase.counter >= s.timed.begin()->first) {
    // The slot is moved out before the erase, which would otherwise destroy the actions about to
    // run.
    std::unique_ptr<EventSlot> slot = std::move(s.timed.begin()->second);
    s.timed.erase(s.timed.begin());
    run_actions(slot->actions);
  }
}

uint32_t pt_status_answer(const Call& c) {
  const PointerState& p = state().pointer;
  if (p.fails) return 0xFFFFFFFFu;
  write32(c.args[1], 0x8000u | (p.buttons & 0xFFFF));
  // Only the low word counts, then its sign is spread over the long: -5 is written as 0xFFFFFFFB.
  write32(c.args[2], uint32_t(int32_t(int16_t(p.x))));
  write32(c.args[3], uint32_t(int32_t(int16_t(p.y))));
  return 0;
}

uint32_t pt_set_position_answer(const Call& c) {
  PointerState& p = state().pointer;
  p.x = int16_t(c.args[1]);
  p.y = int16_t(c.args[2]);
  return 0;
}

void install_pointer() {
  State& s = state();
  if (s.pointer_installed) return;
  s.pointer_installed = true;
  stand_in(pt_status_start).args(4).answers(pt_status_answer);
  stand_in(pt_set_position_start).args(3).answers(pt_set_position_answer);
}

}  // namespace

void run_actions(const Event::Actions& actions) {
  for (const Event::Actions::Action& a : actions.list) {
    switch (a.kind) {
      case Event::Actions::Action::signal:
        queue_signal(1, int32_t(a.value));
        break;
      case Event::Actions::Action::memory:
        if (a.width == 1) write8(a.address, a.value);
        else if (a.width == 2) write16(a.address, a.value);
        else write32(a.address, a.value);
        break;
      case Event::Actions::Action::pointer:
        state().pointer.x = a.x;
        state().pointer.y = a.y;
        // A move or a button change also ends a scripted failure, so pt_status answers again.
        state().pointer.fails = false;
        break;
      case Event::Actions::Action::buttons:
        state().pointer.buttons = a.value;
        state().pointer.fails = false;
        break;
    }
  }
}

// An event fires once: its slot leaves the table before its actions run.
void fire_call_events(uint32_t entry, int number) {
  State& s = state();
  auto it = s.on_call.find({entry, number});
  if (it == s.on_call.end()) return;
  std::unique_ptr<EventSlot> slot = std::move(it->second);
  s.on_call.erase(it);
  run_actions(slot->actions);
}

// A field without a step of its own leaves the pointer alone, so the last step or pt_set_position
// holds on. A step replaces the whole state, buttons and failure included.
void pointer_field_step() {
  State& s = state();
  auto it = s.pointer_steps.find(s.fields);
  if (it != s.pointer_steps.end()) s.pointer = it->second;
}

void clear_events() {
  State& s = state();
  s.timed.clear();
  s.on_call.clear();
  s.pointer_installed = false;
  s.pointer = PointerState{};
  s.pointer_steps.clear();
}

// Must run after the audio driver has set its hooks, and once per setting: a second run would save
// kit_end_time as the audio's own hook, and it would then call itself without end.
void install_event_source() {
  // Chained behind the sound-map end that the audio driver installed.
  State& s = state();
  s.audio_end_time = scheduler_hooks.sound_map_end_time;
  s.audio_end_event = scheduler_hooks.sound_map_end_event;
  scheduler_hooks.sound_map_end_time = kit_end_time;
  scheduler_hooks.sound_map_end_event = kit_end_event;
}

}  // namespace detail

using namespace detail;

Event& Event::signal(uint32_t code) {
  actions_->list.push_back({Actions::Action::signal, 0, 0, code});
  return *this;
}
Event& Event::set_memory(uint32_t address, int width, uint32_t value) {
  actions_->list.push_back({Actions::Action::memory, address, width, value});
  return *this;
}
Event& Event::pointer(int32_t x, int32_t y) {
  install_pointer();
  Actions::Action a{Actions::Action::pointer};
  a.x = x;
  a.y = y;
  actions_->list.push_back(a);
  return *this;
}
Event& Event::buttons(uint32_t bits) {
  install_pointer();
  actions_->list.push_back({Actions::Action::buttons, 0, 0, bits});
  return *this;
}

Event& at_time(int64_t time) {
  auto it = state().timed.emplace(time, std::make_unique<EventSlot>());
  // The current deadline may lie beyond the new event, so it is brought forward to it.
  lower_event_deadline(time);
  return it->second->handle;
}

Event& at_call(uint32_t entry, int n) {
  // The same entry and number share one slot, so a second at_call adds its actions to the first's
  // list, while at_time makes a new slot at each call.
  auto& slot = state().on_call[{entry, n}];
  if (!slot) slot = std::make_unique<EventSlot>();
  return slot->handle;
}

void pointer_script(std::initializer_list<std::pair<int64_t, PointerState>> steps) {
  State& s = state();
  install_pointer();
  for (const auto& [field, step] : steps) s.pointer_steps[field] = step;
  // Applies a step for the current field at once, since otherwise a step for field 0 would wait
  // for a tick that has no such number.
  pointer_field_step();
}

PointerState pointer_now() { return state().pointer; }

}  // namespace kit
