// The files the player keeps in its save folder, named in one place: for the code that makes
// them, and for the host's check that a "--wav" name is none of them. And the one way the
// player writes over a file of its own: whole or not at all.
#pragma once
#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

// "nvr_" and an NVRAM file's name in lower case: one host file per NVRAM file.
inline constexpr char kNvramFilePrefix[] = "nvr_";
// The CSD device descriptions, the NVRAM file "csd".
inline constexpr char kCsdFileName[] = "nvr_csd";
inline constexpr char kSettingsFileName[] = "settings.ini";
inline constexpr char kLogFileName[] = "quarnel.log";
inline constexpr char kRamDumpFileName[] = "ramdump.bin";
// Frame dumps: "frame_%06llu.bmp" with the field number.
inline constexpr char kFrameDumpPrefix[] = "frame_";
inline constexpr char kFrameDumpSuffix[] = ".bmp";
// A save that I$Delete moved aside while a new one is written in its place: "old." and its
// host name. Neither prefix begins with "nvr_", so neither copy counts as NVRAM space.
inline constexpr char kAsidePrefix[] = "old.";
// A file still being written, before it takes its name: "new." and that name.
inline constexpr char kNewPrefix[] = "new.";

// `name` in lower case, byte by byte (the C locale's): the NVRAM's names are told apart so.
std::string lower_case(std::string name);

// The name of a frame dump of the given field.
std::string frame_dump_name(unsigned long long field);

// The system's text for an errno value ("No space left on device"). On Windows EILSEQ, which
// fs_path and fs_name give a name they cannot convert, says which code page the name misses.
std::string system_reason(int error);
// Why the open or rename that has just failed failed, from the errno it left: the system's
// text, but on Windows a file that another program holds open is "in use by another program"
// (errno says EACCES, as for a want of rights). Asked straight after the failed call.
std::string failure_reason(int error);
#ifdef _WIN32
// The errno value for a Windows system error (GetLastError), for system_reason.
int errno_for_system_error(unsigned long error);
#endif

// A file name as the runtime holds it, for std::filesystem. On Windows names are in the code
// page the C library's char calls take (UTF-8 where the program's manifest is honoured, the
// ANSI code page on a Windows before version 1903), and MinGW's libstdc++ would read a char
// path in the C locale and miss every name outside it; POSIX takes the bytes as they stand.
// Neither throws: a name that cannot be converted gives `error` EILSEQ (and an empty result),
// which its caller takes as a failure of that file, never as a file that is not there.
std::filesystem::path fs_path(const std::string& name, std::error_code& error);
// A std::filesystem path back in the runtime's form: a folder entry whose name the code page
// lacks a character of gives EILSEQ, for the char calls would reach another file or none.
std::string fs_name(const std::filesystem::path& path, std::error_code& error);
// Such a name for a line that says it was passed over: as near as the code page comes ('?' for
// what it lacks).
std::string fs_shown_name(const std::filesystem::path& path);

// `path` with `prefix` put before its last name: "saves/old.nvr_x" for "saves/nvr_x".
std::string name_beside(const std::string& path, const char* prefix);

// A regular file whose owner may not write it, by its mode bits: the player keeps such a file
// as the user made it, also where the system's open would pass over the bits (for root).
// False, with `error` set, for a name fs_path cannot convert.
bool without_write_bit(const std::string& path, std::error_code& error);
// Whether an open for writing was refused for the file's own sake (EACCES, EPERM, EROFS: its
// rights, or a read-only mount), not for want of room or of the file.
bool refused_for_writing(int error);

// Pushes a file's buffered bytes to the disk itself (fflush, then fsync or _commit), so that
// a rename after it never puts a name on a file whose bytes a power loss could take. False,
// with errno set, when the system refuses.
bool flush_to_disk(std::FILE* f);

// Pushes a folder's names to the disk (fsync of the folder on POSIX), so that a rename into it
// survives a power loss. Windows: true at once, its renames are written through. False, with
// errno set, when the system refuses; a file system that cannot sync a folder counts as done.
bool sync_folder(const std::string& folder);

// Gives the file `from` the name `to`, in one step that takes an existing `to` away with it
// (rename on POSIX, MoveFileEx with MOVEFILE_REPLACE_EXISTING on Windows). False, with errno
// set, when the system refuses.
bool rename_over(const std::string& from, const std::string& to);

// Writes `size` bytes to `path` whole or not at all: into "new." and the name beside it,
// pushed to the disk, then renamed over the name. "" when done, else why not, and the file
// that stood at `path` is then left as it was. A link at `path` (symbolic, or one of several
// names of a file) is replaced by a file of its own, and what it led to is left as it was; a
// read-only file of its own, a folder or anything else that is no regular file is refused.
// Without `push_to_disk` the file is still whole however the run ends (the rename is one
// step), only not after a power loss: for files written many times a second.
std::string replace_file_whole(const std::string& path, const void* data, size_t size, bool push_to_disk = true);
