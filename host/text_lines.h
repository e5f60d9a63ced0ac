// The lines of the small text files that users and their tools write for the player
// ("rom_path.txt", .cue sheets, "settings.ini"), read whole: the part of a long line past the
// length read is passed over, never taken for a line of its own.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

struct TextLine {
  std::string text;  // the line's first bytes, at most the length asked for, without its end
  bool cut = false;  // the line went on past them
  bool nul = false;  // it holds a NUL byte, in the bytes kept or in those passed over
};

// Reads the next line: up to the first byte that is one of `ends` (consumed with it) or the
// end of the file. False when the file had ended already.
bool read_text_line(std::FILE* f, size_t most, const char* ends, TextLine& line);

// Passes over the byte-order mark at the start of a file: "" when there is none or it is
// UTF-8's, else why the file cannot be read as text (a UTF-16 one, left after its mark).
std::string pass_byte_order_mark(std::FILE* f);
