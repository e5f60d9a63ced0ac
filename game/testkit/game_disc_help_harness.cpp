// The scenario disc's help demonstration and market demo (game_disc_help.h).
#include "game/testkit/game_disc_help.h"

#include <vector>

#include "game/testkit/kit.h"

namespace kit::game_disc {

namespace {
constexpr uint32_t kSlotSectors = 1500;
constexpr uint32_t kFrameSectors = 7;
// Voice-over n from 16 on starts at sector n + 15,146 of the world data, on channel n mod 16.
constexpr uint32_t kHighVoiceBase = 15146, kVoiceStride = 16;
constexpr uint8_t kEndOfScript = 0xFF;
// The new game's sequence (slot 51): the default disc gives its first 24 frames, a record end
// after every second, which the runs that skip it need. One that plays it through (the market
// demo's) needs all 16 records: frames 24 to 31 after them.
constexpr uint32_t kIntroSlot = 51, kIntroFramesGiven = 24, kIntroFrames = 32;

void script_frame(FileScript& anim, uint32_t at, uint8_t fill, bool record_end) {
  for (uint32_t k = 0; k < kFrameSectors; ++k) anim.sector(at + k).data(1).fill(fill);
  SectorScript& sound = anim.sector(at + kFrameSectors).audio(0).coding(0x05).pattern(0x10);
  if (record_end) sound.end_of_record();
}
}  // namespace

void script_help(FileScript& world, FileScript& anim) {
  for (const uint8_t n : kHelpVoices) {
    const uint32_t first = n + kHighVoiceBase;
    for (uint32_t k = 0; k < kVoiceSectors; ++k)
      world.sector(first + kVoiceStride * k).audio(uint8_t(n % 16)).coding(0x05).pattern(uint8_t(0x50 + n));
    world.sector(first + kVoiceStride * (kVoiceSectors - 1)).end_of_record();
  }
  script_frame(anim, (kHelpOpeningScene - 1) * kSlotSectors, 0x21, true);
  const uint32_t intro = (kIntroSlot - 1) * kSlotSectors;
  for (uint32_t f = kIntroFramesGiven; f < kIntroFrames; ++f)
    script_frame(anim, intro + f * (kFrameSectors + 1), uint8_t(0x70 + f), f % 2 == 1);
}

void help_module_data() {
  put_bytes(help_input_stream.address(), std::vector<uint8_t>(std::begin(kHelpScript), std::end(kHelpScript)));
  // After a press in a place the pointer stands here, and the map reads the end of the help.
  help_stream_stop.set(kEndOfScript);
  put_bytes(help_voice_numbers.address(), std::vector<uint8_t>(std::begin(kHelpVoices), std::end(kHelpVoices)));
  std::vector<uint8_t> demo(demo_input_stream.size, 0);
  std::copy(std::begin(kDemoInput), std::end(kDemoInput), demo.begin());
  put_bytes(demo_input_stream.address(), demo);
  // The map's voice-over steps, by the module's table: the next, the last, the chain again.
  put_switch_table(0x113966, 0x113964, {0x11396C, 0x11399E, 0x1139C0});
  world_prev_cursor_x.set(uint32_t(kFirstCursorX));
  world_prev_cursor_y.set(uint32_t(kFirstCursorY));
}

}  // namespace kit::game_disc
