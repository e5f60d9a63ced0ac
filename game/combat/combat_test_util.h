// What the combat tests read back from the call log (each stand-in call as one line of its
// name and its arguments as signed numbers: "init_miss 4 1") and from the log.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace combat_test {

// The log's calls, but those of `skipped`, as lines.
inline std::vector<std::string> call_lines(uint32_t skipped = 0) {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls()) {
    if (skipped != 0 && c.entry == skipped) continue;
    std::string line = c.name;
    for (uint32_t v : c.args) line += " " + std::to_string(int32_t(v));
    out.push_back(line);
  }
  return out;
}
// The line of a call with a point: "name x y".
inline std::string at(const char* name, int32_t x, int32_t y) {
  return std::string(name) + " " + std::to_string(x) + " " + std::to_string(y);
}

// How often `text` appears in `log` (kit::log_text()).
inline int occurrences(const std::string& log, const std::string& text) {
  int n = 0;
  for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
  return n;
}

}  // namespace combat_test
