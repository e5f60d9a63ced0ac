// The playfield's tool table as the tests write and read it: slots by their fields, and the
// whole table's bytes for "nothing changed".
#pragma once
#include <cstdint>
#include <vector>

#include "game/testkit/kit.h"

namespace tools_test {

inline constexpr uint32_t kSpare = 0x5A;  // byte +17 of every slot: no routine may touch it

struct Tool {
  int16_t x = 0, y = 0;
  uint8_t kind = 0;
  uint8_t id = 255;
  uint16_t timer = 0;
  uint8_t shown = 0, shown_before = 0, erase_state = 0;
  uint16_t screen_x = 0, screen_y = 0, old_screen_x = 0, old_screen_y = 0;
};

inline Record slot(uint32_t n) { return playfield_tools.at(n); }
inline uint32_t spare(uint32_t n) { return read8(slot(n).address + 17); }

inline void put(uint32_t n, const Tool& t) {
  const Record s = slot(n);
  s.set(tool_slot::x, uint16_t(t.x));
  s.set(tool_slot::y, uint16_t(t.y));
  s.set(tool_slot::screen_x, t.screen_x);
  s.set(tool_slot::screen_y, t.screen_y);
  s.set(tool_slot::old_screen_x, t.old_screen_x);
  s.set(tool_slot::old_screen_y, t.old_screen_y);
  s.set(tool_slot::kind, t.kind);
  s.set(tool_slot::id, t.id);
  s.set(tool_slot::shown, t.shown);
  s.set(tool_slot::shown_before, t.shown_before);
  s.set(tool_slot::erase_state, t.erase_state);
  write8(s.address + 17, kSpare);
  s.set(tool_slot::timer, t.timer);
}
// Every slot free (id 255, the rest 0) with the spare byte set.
inline void free_all() {
  for (uint32_t n = 0; n < 20; ++n) put(n, {});
}
// Every slot in use by a plain dropped item (id 118, no timer).
inline void fill_all() {
  for (uint32_t n = 0; n < 20; ++n) put(n, {.x = int16_t(n), .y = 3, .kind = 18, .id = 118});
}

inline std::vector<uint8_t> table_bytes() {
  std::vector<uint8_t> out;
  for (uint32_t a = playfield_tools.address(); a < playfield_tools.address(20); ++a) out.push_back(uint8_t(read8(a)));
  return out;
}

}  // namespace tools_test
