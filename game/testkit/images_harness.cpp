// Image routines: 68000 code placed outside the translated range, run by the interpreter.
#include <fstream>
#include <iterator>
#include <vector>

#include "game/testkit/images.h"
#include "game/testkit/kit_state.h"
#include "runtime/core/memory.h"

namespace kit {

uint32_t place_image(uint32_t address, std::initializer_list<uint16_t> words) {
  uint32_t at = address;
  for (uint16_t w : words) {
    write16(at, w);
    at += 2;
  }
  return address;
}

uint32_t place_image_file(uint32_t address, const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return 0;
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  mem_copy_in(address, bytes.data(), bytes.size());
  return address;
}

std::array<uint32_t, 4> image_results() {
  return {read32(kImageResults), read32(kImageResults + 4), read32(kImageResults + 8), read32(kImageResults + 12)};
}

namespace detail {

void place_canned_images() {
  place_image(kImageRts, {0x4E75});  // rts
  place_image(kImagePageWriter, {
      0x206F, 0x0004,                            // movea.l 4(a7),a0     the page
      0x10AF, 0x000B,                            // move.b 11(a7),(a0)   the second argument's low byte
      0x43F9, uint16_t(kImageResults >> 16), uint16_t(kImageResults),  // lea results,a1
      0x22EF, 0x0004,                            // move.l 4(a7),(a1)+
      0x22EF, 0x0008,                            // move.l 8(a7),(a1)+
      0x22EF, 0x000C,                            // move.l 12(a7),(a1)+
      0x22EF, 0x0010,                            // move.l 16(a7),(a1)+
      0x4E75,                                    // rts
  });
  place_image(kImageCountedLoop, {
      0x202F, 0x0004,  // move.l 4(a7),d0   the count
      0x7200,          // moveq #0,d1
      0x5281,          // loop: addq.l #1,d1
      0x5380,          //       subq.l #1,d0
      0x66FA,          //       bne.s loop
      0x2001,          // move.l d1,d0
      0x4E75,          // rts
  });
}

}  // namespace detail
}  // namespace kit
