// What the host shell needs of the operating system; host/win32 and host/posix provide it.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#ifdef _WIN32
constexpr char kPathSeparator = '\\';
#else
constexpr char kPathSeparator = '/';
#endif

// Puts the null device on each of the standard descriptors 0 to 2 that is closed, so that the
// first files opened never take their numbers and the console's text goes into nothing.
// Called first in main, before anything is opened.
void platform_fill_closed_streams();
// The program's own file name, whole however long it is; empty when it cannot be had.
std::string platform_program_file();
// A name read from a text file, in the form the file calls take: `utf8` says that the text is
// well-formed UTF-8, else it is in the system's ANSI code page. Windows converts between the
// two as its code page needs; Linux takes names as the bytes they are.
std::string platform_name_from_text(const std::string& text, bool utf8);
// Why this system cannot take a name the program was given (its own file name, an argument):
// the line that says so, or "" when every name fits.
std::string platform_names_problem();
// A path longer than the system's file calls take here: the line that says so and what to do,
// or "" when it fits (always on Linux, which has no such limit). Counted as the system counts
// it: on Windows the full path (a relative one from the current folder) in UTF-16 units, at
// most 259 for a file, and for a folder that the program makes, 248 and room for a name of up
// to `longest_name` characters in it.
std::string platform_file_path_too_long(const std::string& path);
std::string platform_folder_path_too_long(const std::string& path, size_t longest_name);
// Creates one folder: "", also when the folder is there already, or the system's reason ("File
// exists" for a name that is there and no folder).
std::string platform_make_folder(const char* path);
// The names of the folder's entries that begin with prefix and end in suffix (both matched
// without regard to case), in listing order; false when the folder cannot be listed.
bool platform_list_files(const char* folder, const char* prefix, const char* suffix, std::vector<std::string>& names);

// What a path names, asked without opening it (opening a pipe can wait for ever): 0 with its
// kind and size, or the system's error number. Symbolic links are followed.
enum class FileKind { kRegular, kFolder, kOther };
struct FileInfo {
  FileKind kind;
  uint64_t size;
};
int platform_file_info(const char* path, FileInfo* out);
// Whether two paths name one file (a hard link, another spelling of a path); false when
// either cannot be asked.
bool platform_same_file(const char* a, const char* b);
// Where a name leads: the name itself when it names a file (a pipe named "/dev/fd/N" too),
// else the end of its chain of symbolic links, which need not exist.
std::string platform_link_end(const char* path);
// Holds a file for this process alone by a lock on it, made empty when it is not there: the
// system lets go of the lock when the process ends, however it ends. The one descriptor is
// kept to the process's end and never opened again: asked for the same file once more, the
// answer is kHeld at once (asked for another, the first is let go). kInUse: another process
// holds it. kNotLocked: it cannot be locked (a read-only folder without the file, a file
// system without locks, a name that is no regular file), and `why` says why.
enum class FileLock { kHeld, kInUse, kNotLocked };
FileLock platform_hold_lock_file(const char* path, std::string* why);
// Lets go of the lock that platform_hold_lock_file holds, by closing its file, so that another
// process can take it; nothing when none is held. The next hold opens the file anew.
void platform_let_go_lock_file();
// What standard error is, when the path names it: "file" (a regular one) or "pipe"; null when
// the path names anything else, or standard error is a terminal or another device (and always
// on Windows, where that cannot be asked).
const char* platform_standard_error_at(const char* path);
// Opens a file for writing raw bytes: a new one by exclusive creation (refused when the name
// exists), or an existing one with the access that writing it over needs, cutting nothing
// (never made; an append-only or read-only file is refused). Null, with errno set, when not.
std::FILE* platform_create_new_file(const char* path);
std::FILE* platform_open_for_replacing(const char* path);
// Cuts a file to a length, by its name or through an open stream: 0, or the system's error
// number.
int platform_resize_file(const char* path, uint64_t size);
int platform_resize_open_file(std::FILE* f, uint64_t size);
// Writes bytes at an offset of an open file, leaving its write position where it was, and asks
// for its size. Both are safe in a signal handler. 0, or the system's error number.
int platform_write_at(int descriptor, uint64_t offset, const void* data, size_t size);
int platform_descriptor_size(int descriptor, uint64_t* size);

// Writes that the system would answer with a signal that ends the process (a pipe whose reader
// has gone, a file past the size limit) fail with their error instead, so that the run reports
// them and goes on: on Linux SIGPIPE and SIGXFSZ are ignored. Called first in start-up.
void platform_fail_writes_instead_of_ending();

// Requests from outside to stop the run: SIGINT, SIGTERM and SIGHUP on Linux (one the program
// was started to ignore stays ignored); Ctrl+C, Ctrl+Break, closing the console and the end of
// the session on Windows. The first is only noted, for the next field's input poll to end the
// run in order. A second, or no end within about a second, ends the run at once: `at_once`
// runs first (in a signal handler, or on the console's thread with the main thread held).
void platform_catch_stop_requests(void (*at_once)());
// The request noted, or 0; the words that name it ("SIGTERM", "Ctrl+C").
int platform_stop_request();
const char* platform_stop_name(int request);
// A line that could not reach standard error because its reader has gone. On Linux the request
// SIGPIPE is noted, unless one is noted already, as a first stop signal is (without its alarm):
// the run ends in order at the next field's input poll and then by SIGPIPE, as such a write
// would have ended it; a stop signal that comes before the end takes its place as a first one.
// Nothing on Windows, where closing the console is a request of its own. Safe in a signal
// handler, and before platform_catch_stop_requests.
void platform_note_console_gone();
// Whether the request is that one, not one from outside.
bool platform_console_gone_request(int request);
// Ends the process as the request would have ended it without the program's handling (the
// signal's own default action, so that the shell sees it), after the run's files are done.
[[noreturn]] void platform_end_by_stop(int request);

// The high-resolution counter and its ticks per second.
int64_t platform_counter();
int64_t platform_counter_frequency();
void platform_sleep_ms(int ms);
// Asks for 1 ms timer resolution (sleeps then wake close to their time).
void platform_timer_resolution();

// The message box of a fatal report or a bad command line; callers have put the text on
// standard error already, so Linux shows nothing more.
void platform_fatal_box(const char* title, const char* text);

// The game window (none on Linux).
bool platform_window_exists();
void platform_set_window_title(const char* title);
// Removes and dispatches every pending message of the thread.
void platform_pump_messages();
// Shows one frame in the window: through the GPU presenter while it is active, else by GDI.
void platform_show_frame(const uint32_t* pixels, int width, int height);
#ifndef _WIN32
// Linux has no window; a benchmark can stand one in: from then on a window exists and every
// frame it would show goes to `show`.
void platform_offscreen_window(void (*show)(const uint32_t* pixels, int width, int height));
#endif

// One gamepad reading; false when no pad answers (or there is no gamepad library).
struct GamepadReading {
  int16_t thumb_lx, thumb_ly;
  uint16_t buttons;  // the kPad* bits of host/host_input.h
};
bool platform_read_gamepad(GamepadReading* out);
