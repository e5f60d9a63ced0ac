// The player of a start-up test: a hard link to the build's player_hd (a copy where no link
// can be made) in a folder of the test's own, so that its save folder is the test's own too.
// Its CSD file is put there whole, so that no start under a limit needs to write it.
#pragma once
#include <filesystem>

std::filesystem::path player_in(const std::filesystem::path& folder);
