// Stand-ins: one shared native function for every stand-in, found by the address it is entered
// at; the call log; spies that call through and catch the D0 their routine returns.
#include <gtest/gtest.h>

#include <cstdio>

#include "game/game_routines.h"
#include "game/testkit/kit_state.h"
#include "runtime/core/flags.h"
#include "runtime/core/routine.h"

namespace kit {

using namespace detail;

// An offset past the end of the copy reads as 0, so a word or longword that straddles the end gets
// zeros for the missing bytes.
uint32_t MemoryCopy::byte(uint32_t offset) const { return offset < bytes.size() ? bytes[offset] : 0; }
// Big-endian, as in emulated memory: bytes 0x12, 0x34 give 0x1234.
uint32_t MemoryCopy::word(uint32_t offset) const { return byte(offset) << 8 | byte(offset + 1); }
uint32_t MemoryCopy::longword(uint32_t offset) const { return word(offset) << 16 | word(offset + 2); }

std::string routine_name(uint32_t entry) {
  for (const GameRoutineName& r : kGameRoutines)
    if (r.entry == entry) return r.name;
  char text[16];
  std::snprintf(text, sizeof text, "sub_%06X", entry);
  return text;
}

namespace {

MemoryCopy copy_of(const Area& area) {
  MemoryCopy c;
  c.address = area.address;
  c.bytes.resize(area.size);
  for (uint32_t i = 0; i < area.size; ++i) c.bytes[i] = uint8_t(read8(area.address + i));
  return c;
}

// The answer of a stand-in, with the markers in the scratch registers it does not set.
uint32_t answer(StandIn::Rules& r, size_t index) {
  State& s = state();
  if (r.spy) {
    // The routine returns to the catcher, which logs its D0 and goes on at the real return.
    s.spied[cpu.a[7] + 4] = {index, read32(cpu.a[7])};
    write32(cpu.a[7], kSpyCatcher);
    return r.previous(r.entry);
  }
  // The markers go in before the answer runs, so an answer that sets D1, A0 or A1 itself keeps its
  // own values.
  cpu.d[1] = kMarkerD1;
  cpu.a[0] = kMarkerA0;
  cpu.a[1] = kMarkerA1;
  const uint32_t d0 = r.answer ? r.answer(s.log[index]) : r.d0;
  s.log[index].d0 = d0;
  cpu.d[0] = d0;
  // The condition flags follow the answered D0, for a caller that branches on them right after the
  // call.
  flags_logic<4>(d0);
  // A section entered by a jump has no return address on the stack, so nothing is popped;
  // otherwise the popped long is where execution goes on.
  if (r.jump != 0) return r.jump;
  return pop_long();
}

// Returns the address to go on at. Returning its own entry means "come back here": a call that
// yields or waits is entered several times, but only the first entry logs it, counts it and fires
// its events.
uint32_t stand_in_function(uint32_t entry) {
  State& s = state();
  auto found = s.stand_ins.find(entry);
  if (found == s.stand_ins.end()) fatal_error("kit: no stand-in at %06x", entry);
  StandIn::Rules& r = found->second->rules;
  // A call that is entered again has the same stack pointer as before, so entry and A7 together
  // tell a resumed call from a new one.
  const std::pair<uint32_t, uint32_t> key{entry, cpu.a[7]};
  size_t index;
  auto waiting = s.pending.find(key);
  if (waiting == s.pending.end()) {
    Call c;
    c.entry = entry;
    c.name = r.name;
    if (r.record) {
      c.args = r.record();
    } else {
      for (int i = 0; i < r.args; ++i) c.args.push_back(read32(cpu.a[7] + 4 + 4 * uint32_t(i)));
    }
    if (r.jump == 0) c.return_address = read32(cpu.a[7]);
    c.time = timebase.counter;
    c.number = ++r.calls;
    if (r.areas)
      for (const Area& a : r.areas(c)) c.copies.push_back(copy_of(a));
    index = s.log.size();
    s.log.push_back(std::move(c));
    fire_call_events(entry, s.log[index].number);
    if (r.never && s.log[index].number >= r.never_from) {
      s.ended = true;
      s.outcome.ended = true;
      s.outcome.ended_in = entry;
      s.outcome.end_args = s.log[index].args;
      return entry;
    }
    if (r.waits && r.start) r.start();
    const bool yield = r.yield || (s.running && s.mode == Mode::yields);
    // Filed before any return to the main loop; without it the next entry would be logged as a
    // second call.
    if (yield || r.waits) s.pending[key] = index;
    if (yield) {
      ++s.yields[entry];
      return entry;
    }
  } else {
    index = waiting->second;
  }
  if (r.waits) {
    for (;;) {
      COUNT(2);
      if (r.ready()) break;
      if (deadline_reached()) {
        timebase.event_flag = 1;
        return entry;
      }
    }
  }
  // A later call from the same stack depth must count as new. For a call that neither yielded nor
  // waited there is nothing to erase, which does no harm.
  s.pending.erase(key);
  return answer(r, index);
}

// Entered by the RTS of a spied routine.
uint32_t spy_catcher(uint32_t) {
  State& s = state();
  auto it = s.spied.find(cpu.a[7]);
  // The lookup only works if the routine left the stack balanced; any other A7 has no entry.
  if (it == s.spied.end()) fatal_error("kit: a spied routine returned with A7 at %06x, not where it was called", cpu.a[7]);
  s.log[it->second.first].d0 = cpu.d[0];
  const uint32_t back = it->second.second;
  s.spied.erase(it);
  return back;
}

StandIn::Rules* add(uint32_t entry, bool spy) {
  State& s = state();
  if (!in_translated_range(entry) || (entry & 1)) {
    // A refused address is reported as a test failure, and the caller gets rules that belong to no
    // entry, so the test can go on.
    ADD_FAILURE() << "a stand-in needs an even address of the translated range, not " << std::hex << entry;
    static StandInSlot nowhere;
    nowhere.rules = StandIn::Rules{};
    return &nowhere.rules;
  }
  auto it = s.stand_ins.find(entry);
  if (it != s.stand_ins.end()) {
    if (it->second->rules.spy != spy) ADD_FAILURE() << routine_name(entry) << " is a stand-in and a spy at once";
    return &it->second->rules;
  }
  auto slot = std::make_unique<StandInSlot>();
  StandIn::Rules& r = slot->rules;
  r.entry = entry;
  r.name = routine_name(entry);
  r.spy = spy;
  if (spy) {
    // The table has one place for each even address. It must be read before register_entry below
    // replaces the routine, or the spy would call itself.
    r.previous = entry_table[(entry - kTranslatedStart) / 2];
    if (!r.previous) ADD_FAILURE() << "spy at " << r.name << ": no routine there to call through to";
  }
  register_entry(entry, stand_in_function);
  return &s.stand_ins.emplace(entry, std::move(slot)).first->second->rules;
}

StandIn& handle_of(uint32_t entry) {
  State& s = state();
  auto it = s.stand_ins.find(entry);
  if (it != s.stand_ins.end()) return it->second->handle;
  // No slot exists for an entry that add refused; this handle lets the chained setters still run.
  static StandInSlot nowhere;
  return nowhere.handle;
}

}  // namespace

namespace detail {
void install_stand_in_entries() { register_entry(kSpyCatcher, spy_catcher); }
}  // namespace detail

StandIn& StandIn::args(int count) {
  rules_->args = count;
  return *this;
}
StandIn& StandIn::name(const std::string& text) {
  rules_->name = text;
  return *this;
}
StandIn& StandIn::returns(uint32_t d0) {
  rules_->d0 = d0;
  // Of returns and answers, the one called last decides: a function left here would win over the
  // fixed D0.
  rules_->answer = nullptr;
  return *this;
}
StandIn& StandIn::answers(Answer a) {
  rules_->answer = std::move(a);
  return *this;
}
StandIn& StandIn::yield_once() {
  rules_->yield = true;
  return *this;
}
StandIn& StandIn::waits_until(std::function<bool()> ready, std::function<void()> start) {
  rules_->waits = true;
  rules_->ready = std::move(ready);
  rules_->start = std::move(start);
  return *this;
}
StandIn& StandIn::never_returns(int from_call) {
  rules_->never = true;
  rules_->never_from = from_call;
  return *this;
}
StandIn& StandIn::records(std::function<std::vector<uint32_t>()> values) {
  rules_->record = std::move(values);
  return *this;
}
StandIn& StandIn::jumps_to(uint32_t target) {
  rules_->jump = target;
  return *this;
}
StandIn& StandIn::copies(std::function<std::vector<Area>(const Call&)> areas) {
  rules_->areas = std::move(areas);
  return *this;
}

StandIn& stand_in(uint32_t entry) {
  add(entry, false);
  return handle_of(entry);
}

StandIn& spy(uint32_t entry) {
  add(entry, true);
  return handle_of(entry);
}

void stand_in_all(std::initializer_list<uint32_t> entries, int args) {
  for (uint32_t e : entries) stand_in(e).args(args);
}

std::vector<std::string> stand_ins_in_place() {
  std::vector<std::string> out;
  for (const auto& [entry, slot] : state().stand_ins)
    if (!slot->rules.spy) out.push_back(slot->rules.name);
  return out;
}

const std::vector<Call>& calls() { return state().log; }

std::vector<Call> calls_to(uint32_t entry) {
  std::vector<Call> out;
  for (const Call& c : state().log)
    if (c.entry == entry) out.push_back(c);
  return out;
}

int call_count(uint32_t entry) {
  int n = 0;
  for (const Call& c : state().log) n += c.entry == entry;
  return n;
}

}  // namespace kit
