// The host's fatal box: a fatal report's text, and above it the line that said why the run
// could not go on (a disc image refused), which a program without a console would not show.
#pragma once
#include <string>

// Logs a level-1 line that says why a fatal report is coming, and keeps it for the box.
void log_reason(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The box's text for a report's text: the kept line, a blank line, then the text unchanged;
// the text alone when no line was kept.
std::string fatal_box_text(const char* text);
// The runtime port's box.
void shell_fatal_box(const char* title, const char* text);
// Drops the kept line.
void forget_reason();
