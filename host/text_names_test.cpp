#include "host/text_names.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What decides whether a line of "rom_path.txt" or a cue sheet is read as UTF-8 or in the
// ANSI code page: an ANSI line taken for UTF-8 would name another file, and so would UTF-8
// taken for ANSI. Each row is a byte string and whether it is well-formed UTF-8.
TEST(TextNames, WellFormedUtf8IsToldFromAnsi) {
  struct Row {
    const char* what;
    std::string bytes;
    bool utf8;
  };
  const Row rows[] = {
      {"empty", "", true},
      {"ASCII", "rom\\game.bin", true},
      {"Cyrillic", "\xD0\xB8\xD0\xB3\xD1\x80\xD0\xB0.bin", true},
      {"Chinese", "\xE6\xB5\x8B\xE8\xAF\x95", true},
      {"four bytes, U+1F600", "\xF0\x9F\x98\x80", true},
      {"the last code point, U+10FFFF", "\xF4\x8F\xBF\xBF", true},
      {"the last before the surrogates, U+D7FF", "\xED\x9F\xBF", true},
      {"the first after them, U+E000", "\xEE\x80\x80", true},
      {"the smallest two-byte form, U+0080", "\xC2\x80", true},
      {"the smallest three-byte form, U+0800", "\xE0\xA0\x80", true},
      {"the smallest four-byte form, U+10000", "\xF0\x90\x80\x80", true},
      // "été\game.bin" as code page 1252 saves it: a lone E9 is a lead byte without its tail.
      {"code page 1252", "\xE9t\xE9\\game.bin", false},
      {"code page 1251", "\xE8\xE3\xF0\xE0.bin", false},
      {"a continuation byte alone", "a\x80z", false},
      {"a two-byte form cut by the end", "ab\xD0", false},
      {"a three-byte form cut by the end", "\xE6\xB5", false},
      {"a four-byte form cut by an ASCII byte", "\xF0\x9F\x98z", false},
      {"overlong NUL", std::string("\xC0\x80"), false},
      {"overlong slash", "\xC1\xAF", false},
      {"overlong three-byte form", "\xE0\x9F\xBF", false},
      {"overlong four-byte form", "\xF0\x8F\xBF\xBF", false},
      {"a surrogate, U+D800", "\xED\xA0\x80", false},
      {"past U+10FFFF", "\xF4\x90\x80\x80", false},
      {"a lead byte past F4", "\xF5\x80\x80\x80", false},
      {"FF", "\xFF", false},
      {"a well-formed character, then a bad one", "\xD0\xB8\xE9", false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(is_utf8(row.bytes), row.utf8);
  }
}

}  // namespace
