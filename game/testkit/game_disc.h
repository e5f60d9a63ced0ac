// The scenario disc of the whole game: what a run from game_main needs on the scripted disc
// and in the game module's memory, built once for every end-to-end scenario.
//
//   kit::game_disc::build();                 // files, module data, the intro module
//   kit::run(game_main_start);
//
// The game's files lie under the names its globals hold: the world data (the world record,
// the initial data, the playfields of two places, the sound effects), the animation file (the
// title's two slots), the music file (the map's and the places' tracks), the intro's module
// files and its real-time logo file. Only the sectors a scenario reaches are described.
// The module data is written where the module holds it: the file names, the tables the code
// reads (switch tables, texts, the place table and the world's hotspots) and the initial
// values the routines rely on.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "game/testkit/disc_script.h"
#include "runtime/media/pointer.h"

namespace kit::game_disc {

// The two places of the map: their hotspots' centres in world-map coordinates, the rooms
// they lead to.
struct Place {
  uint32_t number;   // the place the map gives (index into place_table)
  uint32_t room;     // its playfield
  int32_t x, y;      // the hotspot's centre on the map
};
inline constexpr Place kPlaces[2] = {{0, 0, 200, 110}, {1, 1, 300, 150}};
inline constexpr int32_t kHotspotHalf = 8;  // a hotspot is 16 x 16
// The map's graphics cursor, cursor_shape's 16 rows (the most significant bit the leftmost
// pixel): an arrow with its tip at the top left, the hot spot, 8 pixels wide and 14 rows high.
inline constexpr uint16_t kCursorRows[16] = {0x8000, 0xC000, 0xE000, 0xF000, 0xF800, 0xFC00, 0xFE00, 0xFF00,
                                             0xF800, 0xD800, 0x8C00, 0x0C00, 0x0600, 0x0600, 0x0000, 0x0000};

// The rooms of the two places: one screen each (96 x 60 blocks of 4 pixels), the hero entering
// at the place record's position, a walker (move type 1, image set kWalkerSet) patrolling the
// floor to the right of it.
struct Room {
  uint32_t number;
  std::vector<std::string> map;  // rows of the test world's legend (world::legend())
  int32_t walker_x, floor_row;
};
inline constexpr int32_t kHeroX = 30, kHeroY = 40;  // the places' entry, in blocks
inline constexpr uint32_t kWalkerSet = 7;
inline constexpr uint8_t kHeroColour = 0x2A, kWalkerColour = 0x35, kPictureColour = 0x05;
// The walker's images are drawing routines (as every enemy's): each puts a box of
// kWalkerColour at these pixels and lines of its 72 x 56 frame, and nothing else.
inline constexpr uint32_t kWalkerLeft = 30, kWalkerWidth = 12, kWalkerTop = 40, kWalkerHeight = 16;
// The last image of the walker's set is the shooters' shot: the one image a shot-image word of 1
// takes, which no walker's sequence or macro shows. Its picture puts a box of
// kShooterShotColour at these pixels and lines of its 32 x 32 area; its mask record has empty
// masks and a one-row weapon line over the cells the box covers (its point row and column in
// the image's 18-column grid, and its length). The shooters' shot-image word is kShooterShots.
inline constexpr uint32_t kShooterShotImage = 23, kShooterShots = 1;
inline constexpr uint8_t kShooterShotColour = 0x3A;
inline constexpr uint32_t kShooterShotLeft = 8, kShooterShotWidth = 12, kShooterShotTop = 16, kShooterShotHeight = 4;
inline constexpr uint32_t kShooterShotRow = 4, kShooterShotColumn = 2, kShooterShotLength = 3;
static_assert(kShooterShotLeft / 4 == kShooterShotColumn && (kShooterShotLeft + kShooterShotWidth) / 4 ==
                                                                  kShooterShotColumn + kShooterShotLength);
static_assert(kShooterShotTop / 4 == kShooterShotRow && kShooterShotHeight == 4);
static_assert(kShooterShotLeft + kShooterShotWidth <= 32 && kShooterShotTop + kShooterShotHeight <= 32);
// The colour of the boxes the projectiles' pictures draw.
inline constexpr uint8_t kProjectileColour = 0x3C;
// The colours (0xRRGGBB, studio levels) of the title's first picture, its left and right
// halves, and of the world map: its sea and the stripes of the band along its top.
inline constexpr uint32_t kPictureBlack = 0x101010;
inline constexpr uint32_t kTitleLeft = 0xEB1010, kTitleRight = 0xEBEB10;
inline constexpr uint32_t kMapSea = 0x1040C8, kMapLand = 0x10B410, kMapSand = 0xDCC878;
extern const std::vector<Room> kRooms;
// Room 1's ways up and out (in blocks): a ledge of floor over the floor row, reached by a jump
// from the floor; a column (block 48) from the ledge up to a higher floor at its top row; on
// that floor the exit block, exit 1's code (79) above it.
struct Ledge {
  int32_t left, right, row;
};
inline constexpr Ledge kLedge = {44, 64, 38};
struct Column {
  int32_t x, top;
};
inline constexpr Column kColumn = {62, 18};
struct Exit {
  int32_t x;
  uint32_t code;
  uint32_t to_room;  // the room of the place record the exit leads to
};
inline constexpr Exit kExit = {86, 1, 0};
// Room 1's breakable block on the higher floor, between the column and the exit: its foot
// point; the walls it stands between (block 37 two blocks left of it, 86 two blocks right,
// 14 rows up from its row) bar the way to the exit until a bomb breaks it: a block of combat
// kind F whose class only the bomb hurts.
struct Breakable {
  int32_t x, y;
};
inline constexpr Breakable kBreakable = {78, 18};
inline constexpr uint32_t kBreakableKind = 6, kBreakableHitPoints = 5;
// Its image set (the room's second) and its box in its 72 x 56 frame (the frame's left edge 8
// blocks left of the foot point), from the left wall's column to the right wall's. Its masks'
// body is the box: a thrown bomb, which turns back at the left wall, meets the block's body no
// later than that wall and goes off there.
inline constexpr uint32_t kBlockSet = 8;
inline constexpr uint8_t kBlockColour = 0x1E;
inline constexpr uint32_t kBlockLeft = 24, kBlockWidth = 20, kBlockTop = 4, kBlockHeight = 52;
static_assert(kBlockLeft / 4 == 8 - 2 && (kBlockLeft + kBlockWidth) / 4 - 1 == 8 + 2);
// The hero's sword in its masks: the cell it reaches from, in the image's 18-column grid, and
// how many cells to the right (mirrored when the hero faces left). The thrust shows its
// pictures four cells on, so the sword then reaches just past the box's side.
inline constexpr uint32_t kSwordRow = 11, kSwordColumn = 8, kSwordLength = 5;
// A room's map as the collision map holds it: 96 x 60 block codes, row by row; and as the set-up
// of its enemies leaves it (room 1's block stamps its two walls).
std::vector<uint8_t> map_bytes(const std::vector<std::string>& rows);
std::vector<uint8_t> map_in_play(const Room& room);
// Room 0's walker sleeps for `sleep` frames of the playfield (16 a second), then paces beside
// the hero's entry (from x - 2 to x + 2) and lunges at the hero while it stands near: `power`
// half hearts a lunge, `every` frames apart. It is drawn on its own layer behind the hero. One
// touch of the sword removes it; it leaves its drop and comes back, awake, where it began.
struct Lunger {
  int32_t x;
  uint32_t power, every, sleep;
};
inline constexpr Lunger kLunger = {kHeroX + 4, 2, 6, 160};
// Room 0's second walker (combat kind 1, a melee walker) wakes with the lunger, to the right of
// it, then walks up to the hero and strikes beside it without harm, backing off after each
// strike.
struct Stalker {
  int32_t x;
};
inline constexpr Stalker kStalker = {kHeroX + 24};
// Its attack box reaches this far either side of its image's middle column (12 rows up and
// down); a strike plays this macro, its repeats and its frame delay.
inline constexpr int32_t kStalkerReach = 6;
struct Strike {
  uint32_t macro, repeat, delay;
};
inline constexpr Strike kStalkerStrike = {1, 1, 1};
// Room 0's third walker wakes with the others and stands far to the right, a shooter (combat
// kind 2), shooting at the hero bursts of one shot that flies up out of the room and harms
// nothing.
inline constexpr Stalker kShooter = {kHeroX + 50};
// The death screen's text (the font's glyphs), under the hero in its box.
inline constexpr char kDeathText[] = "Abbi";
// Room 0's door, one row above the floor where the hero enters: block 84, which in place 0
// only key 132 opens (a new game has none), so button 2 there brings up the locked sign.
struct Door {
  int32_t x;
  uint32_t code;
};
inline constexpr Door kLockedDoor = {kHeroX, 84};
inline constexpr char kLockedText[] = "bbi";
// Room 0's heart container: permanent tool `id` (of kind 0), lying to the right of the entry
// where the hero's sword reaches it at once; it gives item `item` (the got sign names it by
// these two texts), refills the hearts and adds one.
struct HeartContainer {
  uint32_t id;
  int32_t x, y;
  uint32_t item;
};
inline constexpr HeartContainer kHeartContainer = {40, kHeroX + 6, 36, 25};
inline constexpr const char* kGotTexts[2] = {"Ab", "bi"};
// What a room's playfield record gives after its trigger sector, as build() writes it: in the
// first record the image sets (a loaded_block for each number of the enemy data's list, back to
// back) and the three colour-map tables (the sets' masks, 24 image_mask_records a set); in the
// second the area's data (its table, its two blocks, the tool imagery). Every room gives the
// same area data, so a room entered by an exit (without them) has what it would load.
struct PlayfieldData {
  std::vector<uint8_t> image_sets, tables;
  std::vector<uint8_t> area_table, area_blocks, tool_imagery;
};
PlayfieldData playfield_data(const Room& room);
// The macros of the macro block (macro n is entry n - 1).
extern const std::vector<std::vector<uint16_t>> kMacros;

// A new game's item counts (the module's initial quantities): item n starts with n % 4, the
// rubies (21) with this many.
inline constexpr uint32_t kStartingRubies = 25;
constexpr uint32_t new_game_count(uint32_t item) { return item == 21 ? kStartingRubies : item % 4; }

// The data module the game hands the intro its display through (its record at the offset the
// module header's long at +48 gives).
inline constexpr char kIntroDataModule[] = "bumper_dm";

// Room 0's additions that only the reach scenarios ask for (the other scenarios, the disc tool
// and the benchmark build without them): from slot 4 on, awake walkers of the other move types
// (2 to 5 and 8) far right of the entry, then in slot kKindCSlot a walker of combat kind C that
// patrols towards the hero, attacks it twice and flies off (kind C's state table with it).
// With dark_first_place, place 0 is one of the dark places (the lantern's light only).
// With slope_and_column, room 0 has a slope and a column left of the entry (below).
// With glove_target, room 0 has in slot kGloveTargetSlot an awake stand of combat kind 7 (no
// combat of its own, always hurt by the glove's blast) just left of the entry, behind a hero
// who has walked a few steps left, and kGloveTargetRise rows over the floor, above the line of
// the hero's sword (not with more_enemies, whose walkers have that slot).
// With area_tool, room 1 holds a tool that opens a closed area of the map (game_disc_areas.h).
// With scenes, the animation file's cut-scenes, the ending and the rooms and map choices that
// ask for them (game_disc_scenes.h).
// With shopping, a new game has the purse of game_disc_shop.h for the shop's goods.
// With boss_place, the map has the boss place, room 45 (game_disc_boss_place.h; not with
// scenes, whose spring is room 45 too).
// With help_and_demo, the help's script, its opening scene and voice-overs, and the market
// demo's recorded input (game_disc_help.h).
// With bread_ground and shield_room, the projectile additions of game_disc_projectiles.h (the
// projectile images' masks, the overlap masks and the image lists are on the disc without them).
// With disc_failure, place 1's load cannot be read (game_disc_failure.h).
struct Additions {
  bool more_enemies = false;
  bool dark_first_place = false;
  bool slope_and_column = false;
  bool glove_target = false;
  bool area_tool = false;
  bool scenes = false;
  bool shopping = false;
  bool boss_place = false;
  bool help_and_demo = false;
  bool bread_ground = false;
  bool shield_room = false;
  bool disc_failure = false;
};
inline constexpr uint32_t kGloveTargetSlot = 4;
inline constexpr int32_t kGloveTargetX = 28, kGloveTargetRise = 4;
inline constexpr uint32_t kOtherTypes[] = {2, 3, 4, 5, 8};
inline constexpr int32_t kOtherTypesX = kHeroX + 40;
inline constexpr uint32_t kFirstOtherSlot = 4;
inline constexpr uint32_t kKindCSlot = 9;
inline constexpr int32_t kKindCX = kHeroX + 16;
// What the other move types' walkers have to go by (with more_enemies). The macro block gains
// a stride (macro 2: one column a word, images 0, 1, 2, 1) and a still frame (macro 3: image 0
// where it stands). The type-2 walker strides and turns back at the end of every pass. The
// type-4 walker's course ends at the block 74 at kCourseEndX, to its left on the floor. The
// path rider (type 5) starts on a track of blocks 53 in the floor between its turning columns
// and shows the still frame; the type-8 stand shows macro 1's word.
extern const std::vector<std::vector<uint16_t>> kMoreEnemiesMacros;
inline constexpr uint32_t kStrideMacro = 2, kStillMacro = 3;
inline constexpr int32_t kCourseEndX = kOtherTypesX - 10;
struct Track {
  int32_t left, right, start;
};
inline constexpr Track kRiderTrack = {kOtherTypesX + 14, kOtherTypesX + 17, kOtherTypesX + 16};

// Room 0's slope and column (game_disc_moves_harness.cpp): the entry's floor gives way to a
// slope (block 37, down to the left) of kSlope.length blocks, one row lower each, from under
// the entry down to a lower floor that runs to the room's left edge; on that floor a column
// (block 48) rises from its foot on the floor row to its top.
struct Slope {
  int32_t top_x, top_y, length;
};
inline constexpr Slope kSlope = {kHeroX, 44, 4};
inline constexpr int32_t kLowFloorRow = 48;
inline constexpr Column kLowColumn = {4, 20};
inline constexpr uint8_t kSlopeCode = 37, kFloorCode = 28, kColumnCode = 48;
// The room's collision map with the additions' blocks.
void add_to_room_map(const Room& room, const Additions& with, std::vector<uint8_t>& map);

// The six sound effects in the world data (one channel each, from the effects' sector on) and
// the module's tables of them: effect e has kEffectSectors[e] sectors, sector k of it holds
// effect_sector(e, k) (a right-channel sound: the left channel's parameters and samples 0);
// sound number n plays effect kSoundEffect(n): the sword beam's sound 4 plays effect 4, the
// bomb's sound 9 effect 3.
inline constexpr uint32_t kEffectSectorBytes = 2304;
inline constexpr uint8_t kEffectSectors[6] = {1, 1, 1, 2, 3, 1};
constexpr uint32_t kSoundEffect(uint32_t n) { return n % 6; }
std::vector<uint8_t> effect_sector(uint32_t effect, uint32_t k);
void script_effects(FileScript& world, uint32_t first);
void effect_tables();
// The music: every sector of a track sounds unlike the others, so that a sector heard twice,
// skipped or out of turn shows in the output. Sector k of a track with seed s holds
// music_sector(s, k): coding 5, both channels at filter 0, the left channel's wave and level
// the sector's own and its wave's slope the seed's high four bits, the right channel's wave the
// seed's low four bits; so no two sectors of the disc sound alike. Room n's track,
// kTrackSectors of them, has seed kRoomMusicSeed + n (room_music_sector).
inline constexpr uint32_t kMusicSectorBytes = 2304, kTrackSectors = 40;
inline constexpr uint8_t kRoomMusicSeed = 0x40;
std::vector<uint8_t> music_sector(uint8_t seed, uint32_t k);
std::vector<uint8_t> room_music_sector(uint32_t room, uint32_t k);

// Builds it all on the kit's fresh machine (after kit::reset), and takes over the field tick:
// from here every field runs the video driver's real tick (the display programs, the pointer
// moved, the display line signal counted) after the host's input for it. The picture itself is
// decoded only for the fields field_now() takes.
void build(const Additions& additions = {});

// The title's slots 59 and 60 in the animation file, as build() writes them: the title's five
// blocks in one record, then its sound, its twelve frames of seven sectors from sector 200 of
// slot 60 and the records after them.
void script_title(FileScript& anim);

// The host's input: asked once per field, before its tick, for the pointer's motion and the
// buttons of that field (as a player at the keyboard would give them, watching the game).
using HostInput = std::function<PointerInput(int64_t field)>;
void host_input(HostInput input);

// The field the video driver would decode at this instant (768 x 240, 0xRRGGBB), taken
// without a trace: its tick queues no signal and draws into a frame of its own, and the
// driver's and the pointer's state are put back after it, so a run that looks goes on as one
// that does not.
std::vector<uint32_t> field_now();

// Hooks run after every field's tick (the test looks at the decoded field there).
void after_each_field(std::function<void()> look);

}  // namespace kit::game_disc
