#include "host/startup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "host/command_line.h"
#include "host/disc_discovery.h"
#include "host/display_settings.h"
#include "host/message_text.h"
#include "host/platform.h"
#include "host/player_files.h"
#include "host/presentation.h"
#include "host/shell_port.h"
#include "host/updater.h"
#include "host/wav_dump.h"
#include "host/window.h"
#include "runtime/cdrtos/cdfm.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/log.h"
#include "runtime/core/memory.h"
#include "runtime/core/run_options.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio.h"
#include "runtime/media/video_state.h"

char disc_image_path[1024];
std::string (*program_file_source)() = platform_program_file;
bool (*update_step_due_source)() = update_step_due;
void (*update_step_source)() = run_updater;

std::string program_folder_of(const std::string& program_file) {
  if (program_file.empty()) return ".";
  size_t sep = program_file.rfind(kPathSeparator);
  if (sep == std::string::npos) return ".";
  return program_file.substr(0, sep);
}

namespace {
// A refused run: its one message on standard error and in the log (when the start has
// opened it already), in a box unless headless, and its status (2 unless said).
int refuse(const std::string& text, int status = 2) {
  log_line(1, "%s", text.c_str());
  if (!run_options.headless) platform_fatal_box("Vaskerel", text.c_str());
  return status;
}

std::string quoted(const std::string& path) {
  // Appended piece by piece: "'" + a temporary draws a false -Wrestrict from g++ 12.
  std::string text(1, '\'');
  text += shown(path, kShownPath);
  text += '\'';
  return text;
}

// What a "--wav" file is when the run reads, keeps or makes it: the disc image, its cue sheet,
// the list beside the program that names the image, or one of the player's own files in the
// save folder; "" when it is none of them. Files that are there are compared by identity, so
// that a hard link or another spelling of a path is caught too; a name that is not there yet,
// by the name the file system would make of it.
std::string wav_clash(const std::string& wav, const std::string& cue_sheet) {
  const char* name = wav.c_str();
  if (platform_same_file(name, disc_image_path)) return "the disc image " + quoted(disc_image_path);
  if (!cue_sheet.empty() && platform_same_file(name, cue_sheet.c_str()))
    return "the disc image's cue sheet " + quoted(cue_sheet);
  const std::string list = rom_list_path();
  const std::string list_text = "the file that names the disc image, " + quoted(list);
  if (platform_same_file(name, list.c_str())) return list_text;
  const std::string& saves = run_options.save_folder;
  const auto own = [&](const std::string& leaf, OwnName kind) {
    std::string text = "the player's own file " + quoted(join_path(saves, leaf));
    // The NVRAM's free space counts every such name: a recording there would shrink it.
    if (kind == OwnName::kSave) text += ": such names are kept for the game's saves";
    return text;
  };
  std::vector<std::string> names;
  platform_list_files(saves.c_str(), "", "", names);
  for (const std::string& file : names) {
    const OwnName kind = own_name(file);
    if (kind != OwnName::kNone && platform_same_file(name, join_path(saves, file).c_str())) return own(file, kind);
  }
  // One of those names that is not there yet (a save the game has still to write, the
  // settings before the first key, the list the next start would read): the player would
  // write over the recording, or read it, or the recording's header would go over its file.
  const std::string end = platform_link_end(name);
  const size_t sep = kPathSeparator == '/' ? end.rfind('/') : end.find_last_of("/\\");
  const std::string leaf = sep == std::string::npos ? end : end.substr(sep + 1);
  const std::string parent = sep == std::string::npos ? "." : sep == 0 ? end.substr(0, 1) : end.substr(0, sep);
  if (same_name(leaf, kRomListFileName) && platform_same_file(parent.c_str(), run_options.program_folder.c_str()))
    return list_text;
  const OwnName kind = own_name(leaf);
  if (kind != OwnName::kNone && platform_same_file(parent.c_str(), saves.c_str())) return own(leaf, kind);
  return "";
}
// The paths the start makes or opens that it knows before it makes anything, measured against
// what this system takes: the save folder with the longest name made in it, and the image and
// the recording that the command line names. "" when all fit.
std::string path_too_long(const CommandLine& line) {
  std::string why = platform_folder_path_too_long(run_options.save_folder, longest_save_folder_name());
  if (why.empty() && line.has_image) why = platform_file_path_too_long(line.image);
  if (why.empty() && line.has_wav) why = platform_file_path_too_long(line.wav);
  return why;
}
}  // namespace

int start_runtime(const BuildIdentity& build, int argc, char** argv) {
  // Before anything writes: a console or a recording whose reader has gone, or a size limit,
  // fails that write with a line instead of ending the run without one.
  platform_fail_writes_instead_of_ending();
  build_identity = &build;
  reset_display_settings();
  // The runtime reaches this shell only through its port: filled before anything can ask
  // (a fatal report's message box included).
  install_shell_port();

  // The command line first: a bad one ends the run before anything is opened.
  CommandLine line;
  if (!parse_command_line(argc, argv, line)) return refuse(line.error);
  // Then a name this Windows cannot pass whole: the save folder, the "--wav" file and the image
  // would be looked for, and made, under the names its code page changed.
  if (const std::string why = platform_names_problem(); !why.empty()) return refuse(why);
  // And a path longer than it takes, before anything is made: the calls would fail on it one by
  // one, leaving a save folder, a log or half a save behind.
  run_options.program_folder = program_folder_of(program_file_source());
  run_options.save_folder = save_folder_path(run_options.program_folder, build.save_folder);
  if (const std::string why = path_too_long(line); !why.empty()) return refuse(why);

  // Then the updater, which may replace the program before it opens anything but the save
  // folder's lock (its text reaches standard error only).
  const std::string in_use = "the save folder " + quoted(run_options.save_folder) + " is in use by another player";
  if (!line.no_update && !run_options.headless && update_step_due_source()) {
    // Not under a player that holds the save folder: the script may replace the program that
    // plays there. The lock is only tried, and let go before the script starts, so that the
    // program it restarts takes it while this one waits; one that cannot be had is no bar.
    platform_make_folder(run_options.save_folder.c_str());
    std::string unlocked;
    if (platform_hold_lock_file(lock_file_path().c_str(), &unlocked) == FileLock::kInUse) return refuse(in_use, 1);
    platform_let_go_lock_file();
    update_step_source();
  }

  // The save folder, held for this player alone from here to the process's end: a second
  // player there would undo this one's saves and write into its log. Found in use, the start
  // ends having opened nothing there but the lock (and before the log, which is the other's).
  if (const std::string why = platform_make_folder(run_options.save_folder.c_str()); !why.empty())
    log_line(1, "cannot make the save folder %s: %s", quoted(run_options.save_folder).c_str(), why.c_str());
  log_close();  // an earlier start's in this process
  std::string unlocked;
  const FileLock lock = platform_hold_lock_file(lock_file_path().c_str(), &unlocked);
  if (lock == FileLock::kInUse) return refuse(in_use, 1);
  // A recording asked for and not made must not pass for a run that recorded, so the last
  // "--wav" file is tried now, once no other player can be writing where it may lie; it is made
  // (or replaced) only when the run begins.
  if (line.has_wav)
    if (const WavRefusal refusal = check_wav_dump(line.wav.c_str()); refusal.error)
      return refuse(wav_refusal(line.wav, refusal));

  // The log file, best effort like the folder: a run without them still plays.
  log_open(log_file_path());
  if (lock == FileLock::kNotLocked)
    log_line(1, "cannot lock %s (%s): another player could use the save folder at the same time",
             quoted(lock_file_path()).c_str(), unlocked.c_str());
  else
    remove_unfinished_writes();

  // The disc image: the one the command line names, else the one "rom_path.txt" names or one
  // found beside the program.
  std::string cue_sheet, too_long;
  if (find_disc_image(line.has_image ? line.image.c_str() : nullptr, disc_image_path, sizeof disc_image_path,
                      &cue_sheet, &too_long) != 0) {
    if (!too_long.empty()) return refuse(too_long);
    fatal_error("%s", kNoDiscText);
  }
  log_line(1, "disc image: %s", shown(disc_image_path, kShownPath).c_str());

  // Open the image and read its file table.
  if (disc_open(disc_image_path) != 0)
    fatal_error("failed to open disc image %s", shown(disc_image_path, kShownPath).c_str());

  // The emulated memory, and the table of translated entry points that the dispatcher looks
  // calls up in.
  if (!memory_alloc()) fatal_error("could not allocate the emulated memory");
  build_entry_table();

  // The OS: free list, the "csd" NVRAM file, console paths 0-2.
  os_init();

  // The window, the settings and the presenter (none on Linux, where the run goes on without).
  window_init();

  // Video, after the presenter: its field tick polls the host input and hands each frame to
  // the presenter.
  video_init();
  // Audio and the sound output at 44,100 Hz, then the CD file manager.
  audio_init();
  cdfm_init();

  // The scheduler's periods and first due times.
  timer_init();

  // The main program module, read whole, placed at 0x100000 and made process 1.
  load_main_module_from_disc();

  // The scheduler's due times set back to their start values: no 68000 code has run yet, so
  // the first field and sector fall where a fresh start puts them, whatever the set-up moved.
  timer_init();

  // The WAV dump, now that the run begins: a start that ended above left the user's file as
  // it was. It was tried once the save folder was held; should it fail now, or name a file
  // that the run reads or keeps, the run is refused all the same.
  if (line.has_wav) {
    const std::string clash = wav_clash(line.wav, cue_sheet);
    if (!clash.empty()) return refuse("cannot use " + quoted(line.wav) + " for --wav: it is " + clash);
    if (const WavRefusal refusal = open_wav_dump(line.wav.c_str()); refusal.error)
      return refuse(wav_refusal(line.wav, refusal));
  }
  // From here a stop signal ends the run at a field's end, its recording and saves whole.
  platform_catch_stop_requests(wav_dump_header_at_once);

  // The main loop, until the program exits.
  run_main_loop();
  return 0;
}
