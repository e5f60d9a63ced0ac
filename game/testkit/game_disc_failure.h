// The scenario disc's share of a disc that fails (Additions::disc_failure): sectors the drive
// cannot read for their first few reads, as a dirty disc would fail them. The world record's
// first sector fails once, so that the world's load on the way to the map is tried again once;
// the first sector of place 1's playfield record fails kFailedReads times, every attempt the
// game makes at the place's load. And what the clean-disc sign shows then: its two lines of text
// in the module data and the clean-disc voice (voice-over 26) in the world data.
//
//   whole_game::additions.disc_failure = true;   // place 1's load fails, the sign comes up
#pragma once
#include <cstdint>

#include "game/testkit/disc_script.h"

namespace kit::game_disc {

// The unreadable sectors: the world record starts the world data; place 1's record starts at
// 201 + 192 × its room.
inline constexpr uint32_t kWorldRecordSector = 0;
inline constexpr uint32_t kUnreadableSector = 201 + 192 * 1;
inline constexpr uint32_t kFailedReads = 3;
// The clean-disc voice: one record of audio sectors on channel 26 mod 16 from sector 15,172.
inline constexpr uint32_t kCleanDiscVoiceSector = 15172;
inline constexpr uint8_t kCleanDiscVoiceChannel = 10;
inline constexpr uint32_t kCleanDiscVoiceSectors = 12;
inline constexpr uint8_t kCleanDiscVoiceSeed = 0x50;
// The sign's two lines (the font's glyphs; 14 and 10 bytes of room with their ends).
inline constexpr const char* kCleanDiscTexts[2] = {"AbibA", "biA"};

void script_disc_failure(FileScript& world);
void disc_failure_module_data();

}  // namespace kit::game_disc
