// Writers of module data: put it where the module's initialised data holds it, in emulated
// memory (never host copies), so the routine under test reads it as it reads the real one.
//
//   kit::put_string(world_data_file_name, "world");
//   kit::put_words(demo_input_stream.address(), {0x0102, 0xFFFF});
//   kit::put_switch_table(0x101D04, 0x101D02, {0x101D10, 0x101D96, ...});
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "game/common/views.h"

namespace kit {

// A NUL-terminated string.
void put_string(uint32_t address, const std::string& text);
// The same into a global area; fails the test when the text and its NUL do not fit.
void put_string_within(uint32_t address, uint32_t capacity, const std::string& text);
template <int B>
void put_string(GlobalArea<B> area, const std::string& text) {
  put_string_within(area.address(), area.size, text);
}

// Byte, word and long tables and streams, big-endian.
void put_bytes(uint32_t address, const std::vector<uint8_t>& bytes);
void put_words(uint32_t address, std::initializer_list<uint16_t> words);
void put_longs(uint32_t address, std::initializer_list<uint32_t> longs);

// A switch table at its code address: one signed displacement word per listed target, each
// from `base` (the table's base address).
void put_switch_table(uint32_t table, uint32_t base, std::initializer_list<uint32_t> targets);

}  // namespace kit
