// The command line: options into RunOptions, LogLevel and DisplaySettings; any other
// argument names the disc image (the last one wins), "./--name" one that begins with "--".
#pragma once
#include <string>

#include "host/wav_dump.h"

struct CommandLine {
  bool has_image = false;
  std::string image;
  bool no_update = false;
  bool has_wav = false;
  std::string wav;  // the last "--wav" file, opened only when the run begins
  std::string error;  // set when parsing failed: what was wrong, for the user
};

// Parses argv[1..argc-1]. "--script" appends its entries at once. The last "--wav" file is
// only named here: start-up tries it once the save folder is held, and opens it just before
// the run. Returns false with out.error set at the first bad option value or unknown option
// ("--" and a name that is no option, or one dash before an option's name or the start of
// one), or when that WAV file is where standard error goes.
bool parse_command_line(int argc, char** argv, CommandLine& out);

// The refusal of a "--wav" file that cannot be made or written over, saying what became of a
// file that was there.
std::string wav_refusal(const std::string& file, const WavRefusal& refusal);

// Reads a signed decimal number in the C library's way: white space, a sign, digits up to
// the first other character; none give 0. Values beyond int32 are held at its limits.
// *end (when given) is left after the digits.
int32_t read_decimal(const char* text, const char** end);
