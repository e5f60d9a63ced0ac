// Shared set-up of the help and menu-action tests.
#pragma once
#include <cstdint>
#include <vector>

#include "game/testkit/kit.h"

namespace helptest {

// The help's step table as the module's code holds it.
inline void step_table() {
  kit::put_switch_table(0x113966, 0x113964, {0x11396C, 0x11399E, 0x1139C0});
}

// Stand-ins for what ending the help and the demo calls outside this code.
inline void stand_in_help_ends() {
  kit::stand_in(attenuation_start).args(1);
  kit::stand_in(sattenuation_start).args(1);
  kit::stand_in(abort_rtrs_start);
  kit::stand_in(play_overworld_music_start);
  kit::stand_in(pt_set_position_start).args(3);
}

// The eight words the help keeps, as they stand now: items 0, 22, 8, 21, 25, 24, 7 and the
// selected item.
inline std::vector<uint32_t> kept_words() {
  std::vector<uint32_t> out;
  for (uint32_t n : {0u, 22u, 8u, 21u, 25u, 24u, 7u}) out.push_back(item_quantities.at(n).get());
  out.push_back(selected_item.get());
  return out;
}

// The calls' first arguments, in order.
inline std::vector<uint32_t> first_args(uint32_t entry) {
  std::vector<uint32_t> out;
  for (const kit::Call& c : kit::calls_to(entry)) out.push_back(c.args.empty() ? 0 : c.args[0]);
  return out;
}

}  // namespace helptest
