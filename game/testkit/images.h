// Image routines: small 68000 routines placed outside the translated range, so that
// call_m68k runs them in the interpreter. Reset places the canned ones:
//
//   kImageRts           RTS alone.
//   kImagePageWriter    (page, second, third, fourth): writes the low byte of its second
//                       argument at the page address and stores its four stack longs at
//                       kImageResults (read them with image_results()).
//   kImageCountedLoop   (count): a counted loop of three instructions per pass, count >= 1
//                       passes, so that a deadline can fall inside it; returns the passes in
//                       D0. Its loop head is kImageCountedLoopHead.
//
// Longer routines are assembled at build time with the m68k binutils, as the fixture tools
// do, and placed with place_image_file; the free image space is kImageSpace onward.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace kit {

inline constexpr uint32_t kImageRts = 0xD0000;
inline constexpr uint32_t kImagePageWriter = 0xD0010;
inline constexpr uint32_t kImageCountedLoop = 0xD0040;
inline constexpr uint32_t kImageCountedLoopHead = 0xD0046;
inline constexpr uint32_t kImageResults = 0xD0100;
inline constexpr uint32_t kImageSpace = 0xD1000;  // to 0xDFFFF

// A long's two words, for the immediates of placed code.
inline constexpr uint16_t high_word(uint32_t v) { return uint16_t(v >> 16); }
inline constexpr uint16_t low_word(uint32_t v) { return uint16_t(v); }

// Places 68000 code words at `address`; returns the address.
uint32_t place_image(uint32_t address, std::initializer_list<uint16_t> words);
// Places a flat binary (objcopy -O binary) at `address`; returns the address, 0 when the file
// cannot be read.
uint32_t place_image_file(uint32_t address, const std::string& path);
// The four longs kImagePageWriter stored.
std::array<uint32_t, 4> image_results();

}  // namespace kit
