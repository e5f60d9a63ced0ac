/*
 * Both functions work through the stream's position, and the mark check seeks from the file's
 * start, so it has to come before the first line is read.
 */
#include "host/text_lines.h"

#include <cstring>

bool read_text_line(std::FILE* f, size_t most, const char* ends, TextLine& line) {
  line = TextLine{};
  int c = std::getc(f);
  if (c == EOF) return false;
  for (; c != EOF; c = std::getc(f)) {
    // strchr also matches the terminator of `ends`, so without the first test a NUL byte would end
    // the line.
    if (c != '\0' && std::strchr(ends, c)) break;
    line.nul = line.nul || c == '\0';
    if (line.text.size() < most)
      line.text += char(c);
    else
      line.cut = true;
  }
  // With `ends` "\r\n", "a\r\nb" gives "a", "" and "b".
  return true;
}

std::string pass_byte_order_mark(std::FILE* f) {
  unsigned char start[3] = {0, 0, 0};
  const size_t got = std::fread(start, 1, sizeof start, f);
  // Notepad's "Unicode" and "Unicode big endian": every other byte of a path would be a NUL.
  if (got >= 2 && ((start[0] == 0xFF && start[1] == 0xFE) || (start[0] == 0xFE && start[1] == 0xFF))) {
    std::fseek(f, 2, SEEK_SET);
    return "it is UTF-16: save it as UTF-8 or ANSI";
  }
  // Going back also clears the end-of-file state that a file under three bytes has set.
  if (got < 3 || start[0] != 0xEF || start[1] != 0xBB || start[2] != 0xBF) std::fseek(f, 0, SEEK_SET);
  return "";
}
