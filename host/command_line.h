// The command line: options into RunOptions, LogLevel and DisplaySettings; any other
// argument names the disc image (the last one wins).
#pragma once
#include <string>

struct CommandLine {
  bool has_image = false;
  std::string image;
  bool no_update = false;
  std::string error;  // set when parsing failed: what was wrong, for the user
};

// Parses argv[1..argc-1]. "--wav" opens its dump and "--script" appends its entries at
// once. Returns false with out.error set at the first bad option value or WAV file that
// cannot be made.
bool parse_command_line(int argc, char** argv, CommandLine& out);

// Reads a signed decimal number in the C library's way: white space, a sign, digits up to
// the first other character; none give 0. Values beyond int32 are held at its limits.
// *end (when given) is left after the digits.
int32_t read_decimal(const char* text, const char** end);
