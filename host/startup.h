// Program start-up: the command line, the folders, the log, the disc, every subsystem in
// order, the main module and the main loop.
#pragma once
#include <string>

#include "host/build_identity.h"

// The program's main function. Returns 0 when the main loop returns; every other end of the
// program (F$Exit of process 1, a quit, the field limit, a fatal error, a restart by the
// updater, a bad command line) exits from deeper down.
int start_runtime(const BuildIdentity& build, int argc, char** argv);

// Asked for the program's own file, whose folder holds the save folder. Default:
// platform_program_file. A start-up test that runs in the test program points it at a file in
// a folder of the test's own, so that no two tests share a save folder.
extern std::string (*program_file_source)();
// Asked whether the update step would run its script, and the step itself. Defaults:
// update_step_due and run_updater. A start-up test stands in a step (the Linux build has none),
// to see the save folder as the script would.
extern bool (*update_step_due_source)();
extern void (*update_step_source)();

// Everything before the last backslash (slash on Linux) of the program's file name, or ".".
std::string program_folder_of(const std::string& program_file);

// The disc image path found at start-up.
extern char disc_image_path[1024];

constexpr const char* kNoDiscText =
    "Could not find the Vaskerel disc image.\n\nPut the .bin/.cue in a 'rom' folder next to the program, or pass "
    "the path to the .cue or .bin as an argument.";
