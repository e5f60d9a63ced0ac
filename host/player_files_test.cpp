#include "host/player_files.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "host/platform.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/own_files.h"
#include "runtime/core/run_options.h"

namespace {

// Every name the player makes in the save folder, and names near them that it never makes,
// as a POSIX file system and as Windows compare them.
TEST(PlayerFiles, OwnNamesInTheSaveFolder) {
  constexpr OwnName none = OwnName::kNone, file = OwnName::kFile, save = OwnName::kSave;
  const struct Row {
    const char* name;
    OwnName exact, windows;
  } rows[] = {
      {"settings.ini", file, file},
      {"Settings.ini", none, file},
      {"settings.ini.", none, file},
      {"settings.ini. .", none, file},
      {"quarnel.log", file, file},
      {"QUARNEL.LOG", none, file},
      {"ramdump.bin", file, file},
      {"frame_000060.bmp", file, file},
      {"frame_1234567.bmp", file, file},
      {"FRAME_000060.BMP", none, file},
      {"frame_00006.bmp", none, none},  // fewer digits than a dump's six
      {"frame_00006x.bmp", none, none},
      {"frame_000060.bmp.wav", none, none},
      // The save folder's lock; no name that the player never makes of it.
      {"player.lock", file, file},
      {"Player.LOCK", none, file},
      {"player.lock.", none, file},
      {"new.player.lock", none, none},
      {"old.player.lock", none, none},
      {"player.lock.wav", none, none},
      // Files while they are written, and saves while their replacements are.
      {"new.settings.ini", file, file},
      {"old.quarnel.log", file, file},
      {"NEW.settings.ini", none, file},
      {"new.nvr_csd", save, save},
      {"old.nvr_vsksv1nvri", save, save},
      {"Old.NVR_x", none, save},
      {"new.recording.wav", none, none},
      // A save's name in any case, everywhere.
      {"nvr_csd", save, save},
      {"NVR_rec.wav", save, save},
      {"Nvr_", save, save},
      {"nvr", none, none},
      {"my_nvr_x", none, none},
      {"settings.ini.wav", none, none},
      {"my_settings.ini", none, none},
      {"rom_path.txt", none, none},
      {"recording.wav", none, none},
      {"", none, none},
      {".", none, none},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(own_name(row.name, NameRules::kExact), row.exact);
    EXPECT_EQ(own_name(row.name, NameRules::kWindows), row.windows);
  }
}

// What a run that ended inside a whole-file write leaves: "new." and the name of a file that
// is written so. Names near them, and the saves' (which the runtime settles), are not.
TEST(PlayerFiles, UnfinishedWholeWrites) {
  const struct Row {
    const char* name;
    bool exact, windows;
  } rows[] = {
      {"new.settings.ini", true, true},
      {"new.ramdump.bin", true, true},
      {"new.frame_000060.bmp", true, true},
      {"new.frame_1234567.bmp", true, true},
      {"NEW.Settings.INI", false, true},
      {"new.ramdump.bin. ", false, true},
      {"new.frame_00006.bmp", false, false},
      {"new.frame_000060.bmp.wav", false, false},
      {"new.nvr_vsksv1nvri", false, false},
      {"old.settings.ini", false, false},
      {"new.quarnel.log", false, false},
      {"new.player.lock", false, false},
      {"new.settings.ini.bak", false, false},
      {"new.", false, false},
      {"settings.ini", false, false},
      {"frame_000060.bmp", false, false},
      {"my.new.settings.ini", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(unfinished_whole_write(row.name, NameRules::kExact), row.exact);
    EXPECT_EQ(unfinished_whole_write(row.name, NameRules::kWindows), row.windows);
  }
}

TEST(PlayerFiles, SameName) {
  const struct Row {
    const char *a, *b;
    bool exact, windows;
  } rows[] = {
      {"rom_path.txt", "rom_path.txt", true, true},
      {"ROM_Path.TXT", "rom_path.txt", false, true},
      {"rom_path.txt. ", "rom_path.txt", false, true},
      {"rom_path.tx", "rom_path.txt", false, false},
      {"rom_path.txt.bak", "rom_path.txt", false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.a);
    EXPECT_EQ(same_name(row.a, row.b, NameRules::kExact), row.exact);
    EXPECT_EQ(same_name(row.a, row.b, NameRules::kWindows), row.windows);
  }
}

// The paths where the player makes its files: whole (a program folder may have 511
// characters, and a cut would name another folder or file), and joined
// with the platform's separator.
TEST(PlayerFiles, PathsOfTheFilesThePlayerMakes) {
  const std::string sep(1, kPathSeparator);
  const RunOptions before = run_options;
  run_options.program_folder = std::string(505, 'p');
  run_options.save_folder = save_folder_path(run_options.program_folder, "saves_hd");
  EXPECT_EQ(run_options.save_folder, std::string(505, 'p') + sep + "saves_hd");
  const std::string saves = run_options.save_folder + sep;
  EXPECT_EQ(log_file_path(), saves + "quarnel.log");
  EXPECT_EQ(lock_file_path(), saves + "player.lock");
  EXPECT_EQ(settings_file_path(), saves + "settings.ini");
  EXPECT_EQ(frame_dump_path(60), saves + "frame_000060.bmp");
  EXPECT_EQ(frame_dump_path(12345678), saves + "frame_12345678.bmp");
  EXPECT_EQ(rom_list_path(), std::string(505, 'p') + sep + "rom_path.txt");
  run_options = before;
}

// Every file the player makes in the save folder, under each name it has there (while it is
// written, moved aside, or a frame dump's last with six digits), and the game's longest save:
// the start measures the save folder with the longest of them, so that none is left longer
// than the system takes.
TEST(PlayerFiles, TheLongestNameMadeInTheSaveFolder) {
  const RunOptions before = run_options;
  run_options.save_folder = "saves";
  const std::string save = nvram_host_path(std::string(kLongestSaveName, 'v'));
  const std::string paths[] = {
      log_file_path(),
      lock_file_path(),
      name_beside(settings_file_path(), kNewPrefix),
      name_beside(join_path(run_options.save_folder, kRamDumpFileName), kNewPrefix),
      name_beside(frame_dump_path(999999), kNewPrefix),
      nvram_new_path(nvram_host_path("csd")),
      nvram_new_path(save),
      nvram_aside_path(save),
  };
  size_t longest = 0;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    ASSERT_GT(path.size(), run_options.save_folder.size() + 1);
    const size_t name = path.size() - run_options.save_folder.size() - 1;
    EXPECT_LE(name, longest_save_folder_name());
    longest = std::max(longest, name);
  }
  EXPECT_EQ(longest_save_folder_name(), longest);
  run_options = before;
}

}  // namespace
