// The whole game on the scenario disc: the sword's sound mixed into the room's music. Each
// scenario runs straight and with yields and must end the same way.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "game/flow/whole_game_run.h"
#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"

namespace {

using namespace whole_game;
using WholeGameMoves = kit::Test;

// ---- the sword's sound in the sound maps -----------------------------------------------------------

// A map as the sound service output it with an effect mixed in: the effect, its sector, the
// map's bytes.
struct Mixed {
  uint32_t effect = 0, sector = 0;
  std::vector<uint8_t> bytes;
  bool operator==(const Mixed&) const = default;
};
struct SoundSeen {
  std::vector<uint32_t> sounds;  // play_sound's numbers
  bool beam = false;             // a sword that fires the beam (item 24, or 25 unhurt)
  std::vector<Mixed> mixed;
  bool operator==(const SoundSeen&) const = default;
};
SoundSeen sound;

std::vector<uint8_t> bytes_at(uint32_t at, uint32_t n) {
  std::vector<uint8_t> b(n);
  for (uint32_t k = 0; k < n; ++k) b[k] = uint8_t(read8(at + k));
  return b;
}

constexpr int kSwordFrame = 10, kSoundFrames = 40;
constexpr uint32_t kBeamSword = 24, kSecondSword = 25;

// Room 0: a few steps left from the entry (away from the heart container the sword would take
// there, and from the door), then one thrust of the sword.
PointerInput one_thrust(int64_t, int64_t) {
  PointerInput in{};
  const int frame = kit::call_count(update_tools_start);
  if (frame >= 2 && frame < 8) in.dx = -4;
  in.button1 = frame >= kSwordFrame && frame < kSwordFrame + 2;
  return in;
}

kit::Outcome the_swords_sound() {
  sound = SoundSeen{};
  const kit::Outcome o = run_game_until(update_tools_start, [] {
    player.goal = disc::kPlaces[0];
    player.in_place = one_thrust;
    kit::spy(play_sound_start).args(1).copies([](const kit::Call&) {
      sound.beam = item_quantities.at(kBeamSword).get() != 0 ||
                   (item_quantities.at(kSecondSword).get() != 0 && damage_counters.at(0).get() == 0);
      return none();
    });
    // The service outputs the map it has mixed the current effect's sector into.
    kit::spy(sm_output_start).copies([](const kit::Call&) {
      const uint32_t entry = current_effect.get();
      if (entry == 0) return none();
      const uint32_t map = smap_last_output.get();
      sound.mixed.push_back(Mixed{(entry - sound_effect_table.address()) / sound_effect_entry::size,
                                  effect_sector.get(), bytes_at(smap_buffer.at(map).get(), disc::kEffectSectorBytes)});
      return none();
    });
  }, kSoundFrames);
  for (const kit::Call& c : kit::calls_to(play_sound_start)) sound.sounds.push_back(c.args[0]);
  return o;
}

// A music sector of room 0's track (every one of them the same pattern) with an effect's sector
// mixed in: the map keeps the music's left-channel parameters (bytes 0 and 2 of each of a sound
// group's first four longs) and takes the effect's right-channel ones; the samples are ORed.
std::vector<uint8_t> mixed_into_music(const std::vector<uint8_t>& effect) {
  std::vector<uint8_t> m(effect.size());
  for (size_t k = 0; k < m.size(); ++k) {
    const uint8_t music = uint8_t(disc::kRoomMusicSeed + k);
    m[k] = k % 128 < 16 ? (k % 2 ? effect[k] : music) : uint8_t(music | effect[k]);
  }
  return m;
}

void expect_sword_heard(const SoundSeen& s) {
  // The thrust asked for the sword's sound (the beam's, with the beam sword).
  ASSERT_FALSE(s.sounds.empty());
  EXPECT_EQ(s.sounds[0], s.beam ? 4u : 0u);
  // Its effect's sectors went into the maps that followed, one a map, each the disc's sector.
  const uint32_t e = disc::kSoundEffect(s.sounds[0]);
  ASSERT_GE(s.mixed.size(), size_t(disc::kEffectSectors[e]));
  for (uint32_t k = 0; k < disc::kEffectSectors[e]; ++k) {
    const Mixed& m = s.mixed[k];
    SCOPED_TRACE(k);
    EXPECT_EQ(m.effect, e);
    EXPECT_EQ(m.sector, k);
    EXPECT_TRUE(m.bytes == mixed_into_music(disc::effect_sector(e, k))) << "the music's sector with the effect's";
  }
}

TEST_F(WholeGameMoves, TheSwordsSoundIsMixedIntoTheMaps) {
  expect_whole(the_swords_sound(), update_tools_start);
  expect_sword_heard(sound);
}

TEST_F(WholeGameMoves, TheSwordsSoundIsMixedIntoTheMapsReplay) {
  expect_same_replayed<SoundSeen>(the_swords_sound, update_tools_start, sound, expect_sword_heard);
}

const Scenario kReached[] = {Scenario([] { the_swords_sound(); })};

}  // namespace
