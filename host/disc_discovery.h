// Turns what the user gave (an image or .cue on the command line, "rom_path.txt" next to the
// program, or nothing) into the path of a raw CD-i disc image.
#pragma once
#include <cstddef>
#include <string>

constexpr long kDiscLabelOffset = 37657;  // sector 16, byte 25 of the raw sector

// 0 and the path in out when an image was found, -1 otherwise, after a level-1 line that says
// which path was refused and why (or where the search looked). image_arg may be null. Only
// regular files are opened, and a path that out cannot hold is refused, never cut. cue_sheet,
// when given, gets the .cue sheet that led to the image ("" for none). too_long, when given,
// gets the line for the first path met that is longer than the system takes, when no image was
// found: such a start ends with that line, not with "no image" (and nothing more is logged).
int find_disc_image(const char* image_arg, char* out, size_t out_size, std::string* cue_sheet = nullptr,
                    std::string* too_long = nullptr);
// The image a .cue sheet names in its first FILE line, joined to the sheet's folder unless
// the name is absolute; the .cue path itself when it names none or cannot be read. A leading
// UTF-8 byte-order mark is passed over, here and in "rom_path.txt"; a UTF-16 file, or a line
// read that holds a NUL byte, names none.
void read_cue_sheet(const char* cue_path, char* out, size_t out_size);
// 1 when the path is a regular file that carries the CD-i disc label "CD-I " at
// kDiscLabelOffset, else 0.
int is_cdi_image(const char* path);
// 0 and the first labelled ".bin" of the folder, -1 when there is none.
int find_bin_in_folder(const char* folder, char* out, size_t out_size);
