// Writers of module data into emulated memory.
#include <gtest/gtest.h>

#include "game/testkit/module_data.h"
#include "runtime/core/memory.h"

namespace kit {

// The length counts the NUL that c_str() keeps after the text.
void put_string(uint32_t address, const std::string& text) { mem_copy_in(address, text.c_str(), text.size() + 1); }

void put_string_within(uint32_t address, uint32_t capacity, const std::string& text) {
  // The NUL counts too: "wd_file" takes 8 bytes and fits an area of 10, while "a_long_name" takes
  // 12 and fails the test.
  if (text.size() + 1 > capacity)
    ADD_FAILURE() << "\"" << text << "\" and its NUL do not fit the " << capacity << " bytes of its place";
  put_string(address, text);
}

void put_bytes(uint32_t address, const std::vector<uint8_t>& bytes) { mem_copy_in(address, bytes.data(), bytes.size()); }

void put_words(uint32_t address, std::initializer_list<uint16_t> words) {
  for (uint16_t w : words) {
    write16(address, w);
    address += 2;
  }
}

void put_longs(uint32_t address, std::initializer_list<uint32_t> longs) {
  for (uint32_t v : longs) {
    write32(address, v);
    address += 4;
  }
}

void put_switch_table(uint32_t table, uint32_t base, std::initializer_list<uint32_t> targets) {
  for (uint32_t t : targets) {
    // Taken in 64 signed bits, so a target below the base gives a negative distance instead of a
    // huge unsigned one.
    const int64_t d = int64_t(t) - int64_t(base);
    if (d < -32768 || d > 32767) ADD_FAILURE() << "a switch target lies out of a word's reach of its base";
    // The low 16 bits are the two's complement word: 30 bytes ahead is stored as 0x001E, 2 bytes
    // back as 0xFFFE.
    write16(table, uint32_t(d) & 0xFFFF);
    table += 2;
  }
}

}  // namespace kit
