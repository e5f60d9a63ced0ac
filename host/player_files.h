// The player's own files as the host names them: where it makes them (the log, the settings,
// the frame dumps), where it reads the list that names the disc image, and for the check that
// a "--wav" name is none of them. The names themselves come from runtime/core/own_files.h.
#pragma once
#include <cstddef>
#include <string>

// "rom_path.txt" beside the program: the line that names the disc image.
inline constexpr char kRomListFileName[] = "rom_path.txt";
// The save folder's lock: an empty file that the running player holds locked, so that a
// second player finds the folder in use. Not a save's name, for the free space counts those.
inline constexpr char kLockFileName[] = "player.lock";

// The longest name the game gives a save on the NVRAM device: it keeps the save's path, "/nvr/"
// and the name, in 18 bytes with its NUL. (The device takes longer names; a save the host's
// paths cannot hold fails alone, with its line.)
inline constexpr size_t kLongestSaveName = 12;
// The longest name of a file the player makes in the save folder, in characters: its own
// files and the game's saves, under the names they have while they are written or moved aside.
// A save folder's path is measured with it, so that every such file fits the system's paths.
size_t longest_save_folder_name();

// A folder and a name in it, joined with the platform's separator.
std::string join_path(const std::string& folder, const std::string& name);

// The save folder of a build beside the program.
std::string save_folder_path(const std::string& program_folder, const char* build_folder);
// In the save folder (run_options.save_folder).
std::string log_file_path();
std::string lock_file_path();
std::string settings_file_path();
std::string frame_dump_path(unsigned long long field);
// In the program folder (run_options.program_folder).
std::string rom_list_path();

// How a file system compares names: exactly (POSIX), or without regard to case and to the
// dots and spaces at a name's end, which Windows drops when it makes a file.
enum class NameRules { kExact, kWindows };
#ifdef _WIN32
inline constexpr NameRules kPlatformNames = NameRules::kWindows;
#else
inline constexpr NameRules kPlatformNames = NameRules::kExact;
#endif

// Whether two names in one folder name one file.
bool same_name(const std::string& a, const std::string& b, NameRules rules = kPlatformNames);

// What a name in the save folder is to the player: none of its own; one of its files (the
// settings, the log, the memory dump, a frame dump, or one of these or a save under the name
// it has while it is written or moved aside; and the lock); or a save's name. A save's name
// begins with "nvr_" in any case on every system, for the NVRAM's free space counts every
// such file.
enum class OwnName { kNone, kFile, kSave };
OwnName own_name(const std::string& name, NameRules rules = kPlatformNames);

// A file that the player writes whole, under the name it has while it is written ("new." and
// the settings', the memory dump's or a frame dump's name): one that is still there when no
// run is writing it was left by a run that ended in the middle. Saves are not among them: the
// runtime settles those.
bool unfinished_whole_write(const std::string& name, NameRules rules = kPlatformNames);
// Removes such files from the save folder (run_options.save_folder), and a link under such a
// name as a link, each with a log line; folders and other kinds are left alone. Only for a
// player that holds the folder: no other run can be writing them then.
void remove_unfinished_writes();
