// Shared set-up of the sound tests: the module's sound tables, and the two sound maps as the
// audio set-up leaves them, in scratch memory of the test machine.
#pragma once
#include <cstdint>
#include <vector>

#include "game/testkit/kit.h"
#include "game/testkit/record_writers.h"

namespace soundtest {

namespace fx = sound_effect_entry;
namespace desc = sound_map_descriptor;

constexpr uint32_t kSector = 2304;
constexpr uint32_t kAudioPath = 8;
constexpr uint32_t kMapId[2] = {11, 12};

// Scratch memory: plane A's second buffer, which no sound routine touches.
inline uint32_t scratch(uint32_t offset) { return plane_a_buffer1.get() + offset; }
inline uint32_t map_buffer(uint32_t k) { return scratch(k * kSector); }
inline uint32_t descriptor(uint32_t k) { return scratch(0x2000 + k * 0x40); }
// Where effect 4 lies; the others follow each other in effects_area.
inline uint32_t area2() { return scratch(0x3000); }

inline Record entry(uint32_t e) { return sound_effect_table.at(e); }

// The module's tables: sound number n plays effect n mod 6; the sector counts given; the
// sector offsets k x 2,304; bit i of the channel mask for channel i.
inline void module_tables(const std::vector<uint8_t>& counts = {2, 1, 3, 1, 4, 2}) {
  std::vector<uint8_t> index;
  for (uint8_t n = 0; n < 16; ++n) index.push_back(uint8_t(n % 6));
  kit::put_bytes(sound_effect_index.address(), index);
  kit::put_bytes(effect_sector_counts.address(), counts);
  for (uint32_t k = 0; k < 7; ++k) effect_sector_offsets.at(k).set(k * kSector);
  for (uint32_t i = 0; i < 16; ++i) bit_mask_table.at(i).set(1u << i);
  kit::put_string(music_file_name, "vsk_music");
  effects_area2.set(area2());
}

// The set-up's result without running it: both maps made, effects loaded and idle.
inline void maps_ready() {
  module_tables();
  audio_path.set(kAudioPath);
  sound_path.set(kAudioPath);
  audio_flags.set(0x0004);
  smap_signal.set(307);
  sound_pid.set(1);
  for (uint32_t k = 0; k < 2; ++k) {
    smap_id.at(k).set(kMapId[k]);
    smap_buffer.at(k).set(map_buffer(k));
    smap_saved_buffer.at(k).set(map_buffer(k));
    smap_descriptor.at(k).set(descriptor(k));
    Record d{descriptor(k)};
    d.set(desc::buffer, map_buffer(k));
    d.set(desc::byte_size, kSector);
    d.set(desc::groups, 18);
    smap_status.at(k).set(smap_status_block::status, 0);
    smap_status.at(k).set(smap_status_block::signal, 307);
  }
  uint32_t at = effects_area.get();
  for (uint32_t e = 0; e < 6; ++e) {
    const uint32_t count = effect_sector_counts.at(e).get();
    entry(e).set(fx::sector_count, count);
    entry(e).set(fx::data, e == 4 ? area2() : at);
    if (e != 4) at += count * kSector;
  }
}

// Stand-ins for the disc code's record writers, filling the records as those routines do:
// the kit's set_pcb and set_pcl, and init_error_buffer record k.
inline void stand_in_record_writers() {
  kit::stand_in_record_writers();
  kit::stand_in(init_error_buffer_start).args(1).answers([](const kit::Call& c) {
    const uint32_t at = error_buffer_table.address(c.args[0]);
    for (uint32_t i = 0; i < error_buffer_record::size; ++i) write8(at + i, 0);
    Record{at}.set(error_buffer_record::value_0, error_buffer_record::first_value);
    return at;
  });
}

// Both maps as a failed SM_Creat leaves them: no buffer learned.
inline void maps_without_buffers() {
  for (uint32_t k = 0; k < 2; ++k) {
    smap_buffer.at(k).set(0);
    smap_saved_buffer.at(k).set(0);
  }
}

// Emulated memory below the module, filled with a pattern, to show that nothing lands there.
constexpr uint32_t kLowMemoryEnd = 0x100000;
inline uint8_t low_pattern(uint32_t a) { return uint8_t(0x5A ^ (a >> 3) ^ a); }
inline void fill_low_memory() {
  std::vector<uint8_t> low(kLowMemoryEnd);
  for (uint32_t a = 0; a < kLowMemoryEnd; ++a) low[a] = low_pattern(a);
  kit::put_bytes(0, low);
}
// The first byte below the module that differs from the pattern, or kLowMemoryEnd.
inline uint32_t first_low_change() {
  for (uint32_t a = 0; a < kLowMemoryEnd; ++a)
    if (read8(a) != low_pattern(a)) return a;
  return kLowMemoryEnd;
}

// The calls' first arguments, in order.
inline std::vector<uint32_t> first_args(uint32_t entry) {
  std::vector<uint32_t> out;
  for (const kit::Call& c : kit::calls_to(entry)) out.push_back(c.args.empty() ? 0 : c.args[0]);
  return out;
}

}  // namespace soundtest
