// Names that users write into text files ("rom_path.txt", a .cue sheet's FILE line), turned
// into names the system's file calls take. Editors save such files in UTF-8 or, on Windows,
// in the system's ANSI code page; nothing in the file says which.
#pragma once
#include <string>

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates, nothing past
// U+10FFFF, no sequence cut short). Plain ASCII is.
bool is_utf8(const std::string& text);

// The name a line holds: read as UTF-8 when it is well-formed UTF-8, else in the system's
// ANSI code page (Windows), and given back in the form the file calls take.
std::string name_from_text(const std::string& line);
