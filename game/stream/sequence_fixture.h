// What the credits and background-sequence tests share: stand-ins for the plane-A display
// routines and the button wait that other work builds, and the scripted animation file.
#pragma once
#include <cstdint>

#include "game/testkit/kit.h"

namespace seqtest {

// Line-start instruction of a picture at `address`.
inline uint32_t line_start(uint32_t address) { return 0x40000000u | (address & 0xFFFFFFu); }

// Sector n of the animation file's slot s.
constexpr uint32_t slot_sector(uint32_t slot, uint32_t n = 0) { return (slot - 1) * 1500 + n; }

// The display-call recorder; set_fctA_rl7, set_fctB_rl7, set_fctA_clut7 and gc_hide record;
// animation_flip_A turns anim_a_selector over as the real one does; debounce_trig waits until
// the scripted pointer's buttons are up; clean_disc records.
inline void stand_in_display_routines() {
  kit::record_display_calls();
  kit::stand_in_all({set_fctA_rl7_start, set_fctB_rl7_start, set_fctA_clut7_start, clean_disc_start});
  kit::stand_in(gc_hide_start).args(1);
  kit::stand_in(animation_flip_A_start).answers([](const kit::Call&) {
    anim_a_selector.set(1 - anim_a_selector.get());
    return anim_a_selector.get();
  });
  kit::stand_in(debounce_trig_start).waits_until([] { return (kit::pointer_now().buttons & 3) == 0; });
}

// The animation file, large enough for every slot, with the world-data and music files beside
// it, and the game's three paths open on them.
inline kit::FileScript& animation_file() {
  kit::FileScript& f = kit::disc_file("anim", 2, kit::sectors(100000));
  kit::disc_file("world", 1, kit::sectors(16));
  kit::disc_file("music", 3, kit::sectors(16));
  return f;
}
inline void open_paths() { kit::open_game_paths("world", "anim", "music"); }

// The index in the call log of the first call at `entry` from `from` on, or -1.
inline int next_call(uint32_t entry, size_t from = 0) {
  const auto& log = kit::calls();
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].entry == entry) return int(i);
  return -1;
}

}  // namespace seqtest
