#include "host/text_names.h"

#include <cstdint>

#include "host/platform.h"

bool is_utf8(const std::string& text) {
  const size_t n = text.size();
  for (size_t i = 0; i < n;) {
    const uint8_t lead = uint8_t(text[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length a lead byte gives, and the range its first continuation byte must fall in:
    // narrower after E0, ED, F0 and F4, which shuts out overlong forms, surrogates and
    // values past U+10FFFF.
    size_t length;
    uint8_t low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (n - i < length) return false;
    const uint8_t first = uint8_t(text[i + 1]);
    if (first < low || first > high) return false;
    for (size_t k = 2; k < length; ++k)
      if ((uint8_t(text[i + k]) & 0xC0) != 0x80) return false;
    i += length;
  }
  return true;
}

std::string name_from_text(const std::string& line) { return platform_name_from_text(line, is_utf8(line)); }
