// The scenario disc's share of a disc that fails (game_disc_failure.h).
#include "game/testkit/game_disc_failure.h"

#include "game/globals.h"
#include "game/testkit/module_data.h"

namespace kit::game_disc {

// Runs after script_world, which has already filled both failing sectors: 0 with the map's
// palette, 393 (201 + 192) with the start of room 1's enemy data.
void script_disc_failure(FileScript& world) {
  world.sector(kWorldRecordSector).unreadable(1);
  world.sector(kUnreadableSector).unreadable(kFailedReads);
  for (uint32_t k = 0; k < kCleanDiscVoiceSectors; ++k)
    world.sector(kCleanDiscVoiceSector + k).audio(kCleanDiscVoiceChannel).coding(0x05).pattern(kCleanDiscVoiceSeed);
  // The voice's record ends at sector 15172 + 12 - 1 = 15183.
  world.sector(kCleanDiscVoiceSector + kCleanDiscVoiceSectors - 1).end_of_record();
}

void disc_failure_module_data() {
  // With their ends the texts take 6 of 14 bytes and 4 of 10; longer ones must still fit.
  put_string(clean_disc_text_1, kCleanDiscTexts[0]);
  put_string(clean_disc_text_2, kCleanDiscTexts[1]);
}

}  // namespace kit::game_disc
