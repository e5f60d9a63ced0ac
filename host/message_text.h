// Pieces of the texts that refusals show the user.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A number with its thousands set off by commas: "37,657".
std::string grouped(int64_t n);
// A text the user gave, made safe for a message and kept short: at most `most` of its bytes,
// with "..." after a cut (plain dots: the text may reach a Windows message box).
std::string shown(const std::string& text, size_t most);
// How much of a path a message shows: enough to tell paths apart, little enough that what the
// line says after it is never cut from the log line.
constexpr size_t kShownPath = 200;
