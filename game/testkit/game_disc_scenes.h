// The scenario disc's scenes (game_disc.h builds them with Additions::scenes): the cut-scenes of
// the animation file's slots 2 to 49 and the ending's sequence, two rooms where a touch of the
// sword asks for a scene, and the world map's hotspots of the first room and of the choices 15
// and 16, which play series of cut-scenes.
//
//   whole_game::additions.scenes = true;
//   whole_game::player.goal = kit::game_disc::kSpringPlace;
//
// The hotspots lie below and right of the cursor's new-game position, off the ways to the other
// places.
#pragma once
#include <cstdint>

#include "game/testkit/disc_script.h"
#include "game/testkit/game_disc.h"

namespace kit::game_disc {

// Cut-scene slot n, 2 to 49: scene_frames(n) frames, each seven data sectors of channel 1
// (filled with scene_frame_fill(n, f)) and a sound sector of channel 0 after it (pattern
// kSceneSoundSeed); the last sound sector ends the slot's record.
inline constexpr uint32_t kFirstScene = 2, kLastScene = 49;
constexpr uint32_t scene_frames(uint32_t n) { return 1 + n % 4; }
constexpr uint8_t scene_frame_fill(uint32_t n, uint32_t f) { return uint8_t((n + 16 * f) & 0x7F); }
inline constexpr uint8_t kSceneSoundSeed = 0x18;
inline constexpr uint32_t kSceneFrameSectors = 7;

// The module's series of scenes (animation_list): 22 scenes from 49 down by two.
constexpr uint32_t series_scene(uint32_t i) { return 49 - 2 * i; }
inline constexpr uint32_t kSeriesLength = 22;

// The world map's choices that are series: hotspot 11 gives place 15 (the series of the list),
// hotspot 12 place 16 (every scene from 2 to 49).
inline constexpr uint32_t kSeriesPlace = 15, kAllScenesPlace = 16;
inline constexpr uint32_t kSeriesHotspot = 11, kAllScenesHotspot = 12;
inline constexpr Place kSeriesChoice = {kSeriesPlace, 0, 240, 80};
inline constexpr Place kAllScenesChoice = {kAllScenesPlace, 0, 260, 120};

// The spring: place 10 on the map leads to room 45, one screen with the floor of room 0 under
// the entry. Its walker in slot kSpringSlot (slots 1 to 3 empty) comes from the right, a silent
// target of the sword; touched, it asks for scene kSpringScene, the water of life and a heart.
// On the floor at the room's right end lies exit 1, which leads to the last room.
inline constexpr Place kSpringPlace = {10, 45, 160, 120};
inline constexpr uint32_t kSpringSlot = 4, kSpringScene = 30;
inline constexpr int32_t kSceneWalkerX = 60, kSceneFloorRow = 44;
inline constexpr int32_t kSpringExitX = 86;
// The last room: room 75, entered by the spring's exit; its walker, in slot 1, touched, asks for
// scene 55, the end of the game. (Its playfield record ends before the voice-overs' sectors.)
inline constexpr uint32_t kLastRoom = 75, kLastRoomSlot = 1, kEndingScene = 55;

// The ending's sequence (background sequence 1): its pictures in slot 58 (kEndingPictureSectors
// data sectors of channel 1, one record) and its animation in slot 55: kEndingFrames frames with
// their sound, each frame's sound sector ending a record.
inline constexpr uint32_t kEndingPictureSlot = 58, kEndingAnimationSlot = 55;
inline constexpr uint32_t kEndingPictureSectors = 4, kEndingFrames = 13;

// For build(): the slots, the two rooms' playfield records and music; their module data.
void script_scenes(FileScript& world, FileScript& anim, FileScript& music);
void scenes_module_data();

}  // namespace kit::game_disc
