// The scenario disc of the whole game (game_disc.h).
#include "game/testkit/game_disc.h"

#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "game/combat/enemy_combat_frame.h"
#include "game/display/font_fixture.h"
#include "game/testkit/game_disc_areas.h"
#include "game/testkit/game_disc_boss_place.h"
#include "game/testkit/game_disc_failure.h"
#include "game/testkit/game_disc_help.h"
#include "game/testkit/game_disc_pictures.h"
#include "game/testkit/game_disc_builders.h"
#include "game/testkit/game_disc_projectiles.h"
#include "game/testkit/game_disc_scenes.h"
#include "game/testkit/game_disc_scroll_rooms.h"
#include "game/testkit/game_disc_shop.h"
#include "game/testkit/init_data_table.h"
#include "game/testkit/kit.h"
#include "game/testkit/slot_world.h"
#include "intro/intro_fixture.h"
#include "runtime/cdrtos/modules.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/core/host_port.h"
#include "runtime/core/snapshot_parts.h"
#include "runtime/core/test_seams.h"
#include "runtime/core/time_base.h"
#include "runtime/media/video_state.h"

namespace kit::game_disc {

namespace {
// A room's map: open above the floor row, floor on it, wall below.
std::vector<std::string> room_map(int32_t floor_row) {
  std::vector<std::string> rows;
  for (int32_t y = 0; y < 60; ++y)
    rows.push_back(std::string(96, y < floor_row ? '.' : y == floor_row ? '-' : '#'));
  return rows;
}

// Room 1, the playfield scenario's: a ledge over the floor to jump onto, a column from the
// ledge up to a higher floor, and on that floor an exit (block 12 with the exit's code above).
std::vector<std::string> room_1_map() {
  std::vector<std::string> rows = room_map(44);
  auto put = [&rows](int32_t x, int32_t y, char c) { rows[size_t(y)][size_t(x)] = c; };
  for (int32_t x = kLedge.left; x <= kLedge.right; ++x) put(x, kLedge.row, '-');
  for (int32_t y = kColumn.top; y <= kLedge.row; ++y) put(kColumn.x, y, 'H');
  for (int32_t x = kColumn.x + 1; x < 96; ++x) put(x, kColumn.top, '-');
  put(kExit.x, kColumn.top, 'E');
  put(kExit.x, kColumn.top - 1, 'O');
  return rows;
}
}  // namespace

const std::vector<Room> kRooms = {{0, room_map(44), kLunger.x, 44}, {1, room_1_map(), 60, 44}};
const std::vector<std::vector<uint16_t>> kMacros = {{0x1001, 0xFFFF}};
const std::vector<std::vector<uint16_t>> kMoreEnemiesMacros = {
    kMacros[0], {0x0100, 0x0101, 0x0102, 0x0101, 0xFFFF}, {0x0000, 0xFFFF}};

std::vector<uint8_t> map_bytes(const std::vector<std::string>& rows) {
  // The test world's legend, and the code of exit 1 (79), which stands above an exit block.
  static const world::Glyph kExitCode{'O', 79};
  std::vector<uint8_t> m(96 * 60, 0);
  for (uint32_t y = 0; y < rows.size() && y < 60; ++y)
    for (uint32_t x = 0; x < rows[y].size() && x < 96; ++x) {
      const char c = rows[y][x];
      if (c == kExitCode.symbol) m[y * 96 + x] = kExitCode.code;
      for (const world::Glyph& g : world::legend())
        if (g.symbol == c) m[y * 96 + x] = g.code;
    }
  return m;
}

std::vector<uint8_t> map_in_play(const Room& room) {
  std::vector<uint8_t> m = map_bytes(room.map);
  if (room.number != 1) return m;
  for (int32_t y = kBreakable.y - 13; y <= kBreakable.y; ++y) {
    m[size_t(y * 96 + kBreakable.x - 2)] = 37;
    m[size_t(y * 96 + kBreakable.x + 2)] = 86;
  }
  return m;
}

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint8_t kWorldNumber = 1, kAnimationNumber = 2, kMusicNumber = 3, kLogoNumber = 1;
// The intro's modules, as prepare_mod_dir and play_bumper load them by name.
constexpr char kSecondModule[] = "vsk_dm2";
// The logo: six frames of three sectors, then a pause long enough for the cross-fade.
constexpr uint32_t kLogoFrames = 6, kLogoFrameSectors = 3;
constexpr uint32_t kLogoSectors = 40 + 2 + kLogoFrames * (kLogoFrameSectors + 1) + 260 + 1;

void put32(Bytes& b, size_t at, uint32_t v) {
  if (b.size() < at + 4) b.resize(at + 4, 0);
  for (int s = 0; s < 4; ++s) b[at + s] = uint8_t(v >> (24 - 8 * s));
}
void put16(Bytes& b, size_t at, uint16_t v) {
  if (b.size() < at + 2) b.resize(at + 2, 0);
  b[at] = uint8_t(v >> 8);
  b[at + 1] = uint8_t(v);
}
Bytes longs(std::initializer_list<uint32_t> values) {
  Bytes b;
  for (uint32_t v : values) put32(b, b.size(), v);
  return b;
}

// ---- the intro's modules and its logo file ---------------------------------------------------

// A data module that carries the record the game and the intro share, at its data offset.
Bytes data_module(const std::string& name) {
  constexpr uint32_t kRecordAt = 0x40;
  Bytes m(kRecordAt + bumper_params::size, 0);
  put16(m, kModSync, kModSyncCode);
  put16(m, 0x12, 0x0400);
  put32(m, bumper_params::module_header_field, kRecordAt);
  put32(m, kModName, uint32_t(m.size()));
  for (char c : name) m.push_back(uint8_t(c));
  m.push_back(0);
  while (m.size() % 4) m.push_back(0);
  put32(m, kModSize, uint32_t(m.size()));
  return m;
}

// The keyed table of the logo's first record: its four items by name.
Bytes logo_table(uint32_t frames, uint32_t frame_sectors) {
  Bytes t = longs({0xBABEFACE, 4, 0, 1});
  const char* names[4] = {introtest::kFctBlockItem, introtest::kFctCountItem, introtest::kFrameCountItem,
                          introtest::kFrameSizesItem};
  const size_t index = t.size();
  t.resize(index + 4 * 10, 0);
  std::vector<uint32_t> name_at, data_at;
  for (const char* n : names) {
    name_at.push_back(uint32_t(t.size()));
    for (const char* c = n; *c; ++c) t.push_back(uint8_t(*c));
    t.push_back(0);
  }
  while (t.size() % 4) t.push_back(0);
  // fblk: plane A's colours, 70 instructions; fcnt; frames; fsizes.
  data_at.push_back(uint32_t(t.size()));
  for (uint32_t i = 0; i < 70; ++i) put32(t, t.size(), 0xA0000000u + i * 0x030201u);
  data_at.push_back(uint32_t(t.size()));
  put32(t, t.size(), 70);
  data_at.push_back(uint32_t(t.size()));
  put32(t, t.size(), frames);
  data_at.push_back(uint32_t(t.size()));
  for (uint32_t f = 0; f < frames; ++f) put32(t, t.size(), frame_sectors);
  for (uint32_t i = 0; i < 4; ++i) {
    put32(t, index + 10 * i, name_at[i]);
    put32(t, index + 10 * i + 4, data_at[i]);
  }
  return t;
}

void script_intro() {
  disc_file_bytes("vev_orored", introtest::standard_module().image());
  disc_file_bytes(kIntroDataModule, data_module(kIntroDataModule));
  disc_file_bytes(kSecondModule, data_module(kSecondModule));
  // The logo: the picture (40 video sectors, channel 16), the keyed table, a sound sector
  // that ends the first record; the frames on video 15, each with a sound sector; a pause for
  // the cross-fade, the last sector.
  auto& logo = disc_file(introtest::kLogoFileName, kLogoNumber, sectors(kLogoSectors));
  uint32_t s = 0;
  for (; s < 40; ++s) logo.sector(s).video(16).fill(uint8_t(0x10 + s % 8));
  logo.sector(s++).data(16).form1().bytes(logo_table(kLogoFrames, kLogoFrameSectors));
  logo.sector(s++).audio(15).coding(0x05).pattern(0x08).end_of_record();
  for (uint32_t f = 0; f < kLogoFrames; ++f) {
    for (uint32_t k = 0; k < kLogoFrameSectors; ++k) logo.sector(s++).video(15).fill(uint8_t(0x40 + f));
    logo.sector(s++).audio(15).coding(0x05).pattern(0x18);
  }
  logo.sector(kLogoSectors - 1).video(0).end_of_file();
}

// ---- the world data, the animation and the music ------------------------------------------------

constexpr uint32_t kInitialData = 175;
constexpr uint32_t kEffects = 15588;
constexpr uint32_t kTitleLoad = 87000;  // the title's slots 59 and 60
constexpr uint32_t kTitlePlay = 88500;
constexpr uint32_t kTitleFirstFrame = 200;
constexpr uint32_t kTitleFrames = 12, kFrameSectors = 7;
// The world map's music: one record on channel 0, mastered as a disc is, one audio sector in
// eight (coding 5, C stereo, plays 2016 frames at 18,900 Hz: 75 x 2016 / 18900 = 8 sector
// periods), 40 of them, 4.27 s, longer than the title menu's and the world map's stays in the
// scenario's runs, so that the game restarts it only where a run stays longer.
constexpr uint32_t kMapMusic = 90000;
constexpr uint32_t kMapMusicSectors = 40, kMapMusicInterleave = 8;
constexpr uint8_t kMapMusicSeed = 0x30;
constexpr uint32_t kMusicFileSectors = kMapMusic + kMapMusicInterleave * kMapMusicSectors;

// A colour record: bank 0, colours 0-63, bank 1, colours 64-127, each a distinct colour.
Bytes colour_record() {
  Bytes b;
  put32(b, b.size(), 0xC3000000);
  for (uint32_t n = 0; n < 64; ++n) put32(b, b.size(), (0x80 + n) << 24 | (n * 4) << 16 | (255 - n * 4) << 8 | 0x40);
  put32(b, b.size(), 0xC3000001);
  for (uint32_t n = 0; n < 64; ++n) put32(b, b.size(), (0x80 + n) << 24 | 0x40 << 16 | (n * 4) << 8 | (255 - n * 4));
  return b;
}

// A palette record's data: a 4-byte header, then 128 RGB triples.
Bytes palette_record(uint8_t seed) {
  Bytes b(4 + 384, 0);
  for (uint32_t k = 0; k < 384; ++k) b[4 + k] = uint8_t(seed + 3 * k);
  return b;
}

// ---- the title's and the world map's pictures ----------------------------------------------------
// Each has colours of its own, so that a frame dump tells which one is on screen: the title's
// first picture red on the left half and yellow on the right, the map a blue sea with a band of
// green and sand stripes along its top.

// A palette record whose first colours are the given 0xRRGGBB values, the rest black.
Bytes palette_of(std::initializer_list<uint32_t> colours) {
  Bytes b(4 + 384, 0);
  for (uint32_t n = 0; n < 128; ++n) {
    const uint32_t c = n < colours.size() ? colours.begin()[n] : kPictureBlack;
    for (uint32_t k = 0; k < 3; ++k) b[4 + 3 * n + k] = uint8_t(c >> (16 - 8 * k));
  }
  return b;
}

// The title's first picture, run-length coded: every line colour 1 for half its 384 pixels,
// colour 2 to its end.
Bytes title_picture() {
  Bytes b;
  for (uint32_t line = 0; line < 240; ++line)
    for (uint8_t code : {0x81, 192, 0x82, 0x00}) b.push_back(code);
  return b;
}

// The map picture's first sector (its 704-pixel lines from the top, one byte a pixel): stripes
// of 32 pixels in colours 1 and 2. The rest of the map stays colour 0, the sea.
Bytes map_band() {
  Bytes b(2324);
  for (uint32_t k = 0; k < b.size(); ++k) b[k] = uint8_t(1 + k % 704 / 32 % 2);
  return b;
}

// ---- the playfields -----------------------------------------------------------------------------

// A slot image (72 x 56, run-length rows): the top rows clear, then a box of `width` pixels of
// colour `colour` centred in the frame down to the bottom row.
Bytes slot_image(uint32_t top, uint32_t width, uint8_t colour) {
  Bytes b;
  const uint32_t side = (72 - width) / 2;
  for (uint32_t row = 0; row < 56; ++row) {
    if (row < top) {
      b.push_back(uint8_t(0x80 + 72));
      continue;
    }
    b.push_back(uint8_t(0x80 + side));
    b.push_back(uint8_t(width - 1));
    for (uint32_t k = 0; k < width; ++k) b.push_back(colour);
    b.push_back(uint8_t(0x80 + 72 - side - width));
  }
  return b;
}

// A loaded_block of 24 entries from the images given (the last repeated), each with the clear
// word given (high byte the first line to clear, low byte the lines less one).
Bytes image_block(const std::vector<Bytes>& images, uint16_t clear) {
  Bytes b(loaded_block::data, 0);
  for (uint32_t j = 0; j < loaded_block::entries; ++j) {
    const Bytes& image = images[std::min<size_t>(j, images.size() - 1)];
    put32(b, loaded_block::entry_offset(j).offset, uint32_t(b.size() - loaded_block::data));
    put16(b, loaded_block::clear_word(j).offset, clear);
    b.insert(b.end(), image.begin(), image.end());
    while (b.size() % 2) b.push_back(0);
  }
  put32(b, loaded_block::first_length.offset, loaded_block::data);
  put32(b, loaded_block::second_length.offset, uint32_t(b.size() - loaded_block::data));
  return b;
}

// The hero's images at hero_image_area: 24 offsets from the data at +108, image n a box of
// colour kHeroColour (a little narrower with every image number).
Bytes hero_images() {
  Bytes b(hero_image_layout::data, 0);
  for (uint32_t n = 0; n < hero_image_layout::images; ++n) {
    put32(b, hero_image_layout::image_offset(n).offset, uint32_t(b.size() - hero_image_layout::data));
    const Bytes image = slot_image(20, 24 - n % 4 * 2, kHeroColour);
    b.insert(b.end(), image.begin(), image.end());
  }
  return b;
}

// A picture of the area blocks: a small 68000 drawing routine, called as (x, y, page, line
// table) with x from -32 to 380 and y from 0 to 204, that puts a 4 x 4 box of
// kProjectileColour at the middle of its 32 x 32 area and returns; it changes only D0, D1, A0
// and A1. The page lies 32 bytes into its 416-byte lines, so the box stays inside the page.
Bytes area_picture() {
  const uint16_t c = kProjectileColour;
  const uint16_t words[] = {
      0x202F, 0x0004,          // move.l 4(a7),d0        x
      0x222F, 0x0008,          // move.l 8(a7),d1        y
      0x206F, 0x0010,          // movea.l 16(a7),a0      the line table
      0xE589,                  // lsl.l #2,d1
      0x41F0, 0x1838,          // lea 56(a0,d1.l),a0     line y + 14
      0x7203,                  // moveq #3,d1            four lines
      0x2258,                  // loop: movea.l (a0)+,a1 the line's offset
      0xD3EF, 0x000C,          //   adda.l 12(a7),a1     in the page
      0xD3C0,                  //   adda.l d0,a1
      0x137C, c, 0x000E,       //   move.b #c,14(a1)
      0x137C, c, 0x000F,       //   move.b #c,15(a1)
      0x137C, c, 0x0010,       //   move.b #c,16(a1)
      0x137C, c, 0x0011,       //   move.b #c,17(a1)
      0x51C9, 0xFFDE,          //   dbra d1,loop
      0x4E75,                  // rts
  };
  Bytes b;
  for (uint16_t w : words) put16(b, b.size(), w);
  return b;
}

// An enemy's image: a small 68000 drawing routine of the image routines' contract, called as
// (x, y, page, line table) with x in pixels and y in lines of its 72 x 56 frame's top left
// corner, that puts a box of `colour`, `width` wide and `height` high (at most 128), at `left`
// and `top` of the frame and returns; it changes only D0, D1, A0 and A1.
Bytes box_picture(uint8_t colour, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  const uint16_t c = colour;
  std::vector<uint16_t> words = {
      0x202F, 0x0004,                          // move.l 4(a7),d0        x
      0x222F, 0x0008,                          // move.l 8(a7),d1        y
      0x206F, 0x0010,                          // movea.l 16(a7),a0      the line table
      0x0681, 0x0000, uint16_t(top),           // addi.l #top,d1         the box's first line
      0xE589,                                  // lsl.l #2,d1
      0xD1C1,                                  // adda.l d1,a0
      uint16_t(0x7200 + height - 1),           // moveq #height-1,d1
  };
  const size_t loop = words.size();
  words.insert(words.end(), {
                                0x2258,          // loop: movea.l (a0)+,a1 the line's offset
                                0xD3EF, 0x000C,  //   adda.l 12(a7),a1     in the page
                                0xD3C0,          //   adda.l d0,a1
                            });
  for (uint32_t k = 0; k < width; ++k)
    words.insert(words.end(), {0x137C, c, uint16_t(left + k)});  // move.b #c,left+k(a1)
  const size_t dbra = words.size();
  words.insert(words.end(), {0x51C9, uint16_t(2 * (int32_t(loop) - int32_t(dbra) - 1))});  // dbra d1,loop
  words.push_back(0x4E75);  // rts
  Bytes b;
  for (uint16_t w : words) put16(b, b.size(), w);
  return b;
}

// The walker's: its box at the bottom of the frame's middle.
Bytes walker_picture() { return box_picture(kWalkerColour, kWalkerLeft, kWalkerTop, kWalkerWidth, kWalkerHeight); }

// The walker's image set: the walker's picture in every image but the last, which is the
// shooters' shot, its box in its 32 x 32 area. Every image is cleared over the walker box's
// lines (the shot's is never a slot's image).
static_assert(kShooterShotImage + 1 == loaded_block::entries);
Bytes walker_image_set() {
  std::vector<Bytes> images(kShooterShotImage, walker_picture());
  images.push_back(box_picture(kShooterShotColour, kShooterShotLeft, kShooterShotTop, kShooterShotWidth,
                               kShooterShotHeight));
  return image_block(images, uint16_t(kWalkerTop << 8 | (kWalkerHeight - 1)));
}

// The macro block: the offsets of its macros (counted in words), then their words from +216.
Bytes macro_block_bytes(const std::vector<std::vector<uint16_t>>& macros) {
  constexpr uint32_t kData = 216;
  Bytes b(kData, 0);
  put32(b, macro_block_layout::data_offset.offset, kData);
  put32(b, macro_block_layout::count.offset, uint32_t(macros.size()));
  for (uint32_t i = 0; i < macros.size(); ++i) {
    put32(b, macro_block_layout::offset(i).offset, uint32_t(b.size() - kData) / 2);
    for (uint16_t w : macros[i]) put16(b, b.size(), w);
  }
  return b;
}

// Bytes split into sectors of one channel from `first` on; the last ends the record when asked.
uint32_t data_sectors(FileScript& file, uint32_t first, uint8_t channel, const Bytes& bytes, bool end_record = false) {
  const uint32_t n = uint32_t((bytes.size() + 2047) / 2048);
  for (uint32_t k = 0; k < n; ++k) {
    const size_t from = 2048 * k, to = std::min(bytes.size(), from + 2048);
    file.sector(first + k).data(channel).bytes(Bytes(bytes.begin() + long(from), bytes.begin() + long(to)));
  }
  if (end_record) file.sector(first + n - 1).end_of_record();
  return first + n;
}

// The collision map of a room: rows of ASCII, by the block codes of the test world's legend,
// 96 blocks wide (one screen) and 60 rows.
Bytes collision_map(const std::vector<std::string>& rows) { return map_bytes(rows); }

// An image's body in mask cells (columns 0-15 of the mask, rows 0-13), and its weapon.
struct MaskShape {
  uint32_t first_column, last_column, first_row, weapon_point, weapon_length;
};
// 24 image_mask_records of one shape.
Bytes masks(const MaskShape& m) {
  Bytes b(24 * image_mask_record::size, 0);
  for (uint32_t i = 0; i < 24; ++i) {
    const size_t r = i * image_mask_record::size;
    uint16_t row = 0;
    for (uint32_t c = m.first_column; c <= m.last_column; ++c) row |= uint16_t(0x8000u >> c);
    for (uint32_t y = m.first_row; y < image_mask_record::mask_rows; ++y) put16(b, r + image_mask_record::body_mask(y).offset, row);
    b[r + image_mask_record::weapon_point.offset] = uint8_t(m.weapon_point);
    b[r + image_mask_record::weapon_length.offset] = uint8_t(m.weapon_length);
  }
  return b;
}

// The hero's masks: its box (image lines 20-55, the middle six cells) is body, and every image
// has the sword (a live weapon only while a thrust has made it so).
Bytes hero_masks() { return masks({5, 10, 5, kSwordRow * 18 + kSwordColumn, kSwordLength}); }

// The last record of a walker set's masks, the shooters' shot's: no body, no second mask, and
// its weapon line.
Bytes with_shot_record(Bytes m) {
  const size_t r = kShooterShotImage * image_mask_record::size;
  std::fill(m.begin() + long(r), m.begin() + long(r + image_mask_record::size), 0);
  m[r + image_mask_record::weapon_point.offset] = uint8_t(kShooterShotRow * 18 + kShooterShotColumn);
  m[r + image_mask_record::weapon_length.offset] = uint8_t(kShooterShotLength);
  return m;
}

// The three colour-map tables a room's load takes, from its sets' masks (the rest zeros).
Bytes three_tables(std::initializer_list<Bytes> sets) {
  Bytes m;
  for (const Bytes& set : sets) m.insert(m.end(), set.begin(), set.end());
  m.resize(3 * 24 * image_mask_record::size, 0);
  return m;
}

// The walker's set's masks in the rooms of one walker: the walker's box (lines 40-55, four
// cells) is body and it carries no weapon; the last record is the shooters' shot's.
Bytes walker_set_masks() { return with_shot_record(masks({6, 9, 10, 0, 0})); }

// Room 1's image sets' masks: the walker's, then the block's, whose box is its body (mask
// column c is the frame's cell c + 1) and which carries no weapon.
Bytes room_1_masks() {
  return three_tables(
      {walker_set_masks(), masks({kBlockLeft / 4 - 1, (kBlockLeft + kBlockWidth) / 4 - 2, kBlockTop / 4, 0, 0})});
}

// An enemy's head: its move type, image set and start, one frame between moves, drawn on layer
// 4 (before the hero's layer, so behind it), present in the room.
void enemy_head(Bytes& b, size_t d, uint32_t type, uint32_t set, int32_t x, int32_t y) {
  namespace ed = enemy_definition;
  b[d + ed::type.offset] = uint8_t(type);
  put16(b, d + ed::set_key.offset, uint16_t(set));
  put16(b, d + ed::start_x.offset, uint16_t(x));
  put16(b, d + ed::start_y.offset, uint16_t(y));
  b[d + ed::delay.offset] = 1;
  b[d + ed::layer.offset] = 4;
  put16(b, d + ed::presence.offset, 1);
}

// Room 1's breakable block, in slot 2: a type-7 stand between its two sloped columns (walls
// to the hero) on the higher floor, of a class only the bomb hurts; removed, it gives the map
// its blocks back.
void breakable_block(Bytes& b, size_t d) {
  namespace ed = enemy_definition;
  enemy_head(b, d, 7, kBlockSet, kBreakable.x, kBreakable.y);
  b[d + ed::type_7_8::macro_number.offset] = 1;
  b[d + ed::sleep_mode.offset] = 3;  // awake
  b[d + ed::combat_kind.offset] = uint8_t(kBreakableKind);
  put16(b, d + ed::kind_f::hit_points.offset, uint16_t(kBreakableHitPoints));
  put16(b, d + ed::kind_f::shape.offset, 1);  // two columns
}

// The classes' vulnerabilities (by set key): the walkers' to the sword (with either sword item),
// the block's to the bomb alone.
void vulnerabilities() {
  vulnerability_table.at(kWalkerSet - 1).set(8 | 16);
  vulnerability_table.at(kBlockSet - 1).set(2);
}

// What enemies leave and what it gives: drop kind n takes the module's n-th handler (1 the
// small tool of kind 2); a small tool of kind 2 lying on the playfield is one ruby, 3 a heart,
// 4 five rubies, 9 oil, 10 the canteen's refill; the others give nothing.
void drops() {
  put_switch_table(0x10172C, 0x10172A,
                   {0x10175A, 0x101762, 0x10176A, 0x101772, 0x10178E, 0x1017AA, 0x1017DA, 0x1017EE, 0x101802, 0x101816,
                    0x10182A, 0x10183E, 0x101852, 0x101866, 0x10187A, 0x10188E, 0x1018A2, 0x1018B4, 0x1018C6, 0x1018D8,
                    0x1018EA, 0x1018FC, 0x10190E});
  constexpr uint32_t none = 0x11B60A, ruby = 0x11B58E, heart = 0x11B5E6, five_rubies = 0x11B5A4, oil = 0x11B5D0,
                     refill = 0x11B5F8;
  put_switch_table(0x11B578, 0x11B576, {none, none, ruby, heart, five_rubies, none, none, none, none, oil, refill});
}

// Room 0's walker: it sleeps kLunger.sleep frames, then paces a few blocks beside the hero's
// entry and lunges at the hero while the hero is in its box, kLunger.power half hearts a
// lunge, kLunger.every frames apart.
void lunger(Bytes& b, size_t d) {
  put16(b, d + enemy_definition::type_1_3::left_turn_x.offset, uint16_t(kLunger.x - 2));
  put16(b, d + enemy_definition::type_1_3::right_turn_x.offset, uint16_t(kLunger.x + 2));
  b[d + enemy_definition::delay.offset] = 8;
  // Asleep for a while first, so that a short visit (the disc's scripted run) never meets it.
  b[d + enemy_definition::sleep_mode.offset] = 0;
  put16(b, d + enemy_definition::sleep_timer.offset, uint16_t(kLunger.sleep));
  b[d + enemy_definition::wake_chance.offset] = 10;  // wakes at its first test
  b[d + enemy_definition::combat_kind.offset] = 4;
  b[d + enemy_definition::combat_box_mode.offset] = 1;  // around the walker
  const int16_t box[4] = {-24, -12, 24, 12};
  for (uint32_t k = 0; k < 4; ++k) put16(b, d + enemy_definition::combat_box + 2 * k, uint16_t(box[k]));
  b[d + enemy_definition::kind_d::lunge_power.offset] = uint8_t(kLunger.power);
  put16(b, d + enemy_definition::kind_d::first_delay.offset, 0);
  put16(b, d + enemy_definition::kind_d::lunge_delay.offset, uint16_t(kLunger.every));
  // One touch of the sword removes it (with its flash and its drop); it comes back at once.
  put16(b, d + enemy_definition::kind_d::hit_points.offset, 0);
  b[d + enemy_definition::gate_kind.offset] = 3;
  b[d + enemy_definition::restart_sleep_mode.offset] = 3;  // awake
  put16(b, d + enemy_definition::kind_d::lunge_macro.offset, 1);
  put16(b, d + enemy_definition::kind_d::lunge_frame_delay.offset, 1);
  put16(b, d + enemy_definition::kind_d::lunge_repeats.offset, 1);
  put16(b, d + enemy_definition::kind_d::knockback.offset, 0);
}

// Room 0's second walker, in slot 2: asleep as long as the lunger, then it walks up to the hero
// and strikes beside it, harmlessly (no power, no knockback), and backs off again.
void stalker(Bytes& b, size_t d) {
  namespace ed = enemy_definition;
  enemy_head(b, d, 1, kWalkerSet, kStalker.x, kRooms[0].floor_row);
  put16(b, d + ed::type_1_3::facing.offset, 6);
  put16(b, d + ed::type_1_3::left_turn_x.offset, uint16_t(kHeroX - 10));
  put16(b, d + ed::type_1_3::right_turn_x.offset, uint16_t(kStalker.x + 8));
  b[d + ed::sleep_mode.offset] = 0;
  put16(b, d + ed::sleep_timer.offset, uint16_t(kLunger.sleep));
  b[d + ed::wake_chance.offset] = 10;
  b[d + ed::combat_kind.offset] = 1;
  // The combat box around the walker, its sides also how far ahead it walks (the offsets from
  // its own column); the attack box close around it.
  b[d + ed::combat_box_mode.offset] = 1;
  b[d + ed::second_box_mode.offset] = 1;
  const int16_t box[4] = {-40, -12, 40, 12}, attack[4] = {-kStalkerReach, -12, kStalkerReach, 12};
  for (uint32_t k = 0; k < 4; ++k) {
    put16(b, d + ed::combat_box + 2 * k, uint16_t(box[k]));
    put16(b, d + ed::second_box + 2 * k, uint16_t(attack[k]));
  }
  b[d + ed::kind_b::strike_power.offset] = 0;
  put16(b, d + ed::kind_b::first_delay.offset, 2);
  put16(b, d + ed::kind_b::back_off_time.offset, 4);
  put16(b, d + ed::kind_b::hit_points.offset, 10);
  put16(b, d + ed::kind_b::strike_macro.offset, uint16_t(kStalkerStrike.macro));
  put16(b, d + ed::kind_b::strike_delay.offset, uint16_t(kStalkerStrike.delay));
  put16(b, d + ed::kind_b::strike_repeat.offset, uint16_t(kStalkerStrike.repeat));
  put16(b, d + ed::kind_b::knockback.offset, 0);
}

// Room 0's third walker, in slot 3: asleep as long as the others, then it stands far to the
// right and shoots bursts of one harmless shot (no damage) that flies up out of the room. A
// shooter: its shots take its set's last image.
void shooter(Bytes& b, size_t d) {
  namespace ed = enemy_definition;
  namespace ka = enemy_definition::kind_a;
  enemy_head(b, d, 1, kWalkerSet, kShooter.x, kRooms[0].floor_row);
  b[d + ed::delay.offset] = 8;
  put16(b, d + ed::type_1_3::facing.offset, 6);
  put16(b, d + ed::type_1_3::left_turn_x.offset, uint16_t(kShooter.x - 1));
  put16(b, d + ed::type_1_3::right_turn_x.offset, uint16_t(kShooter.x + 1));
  b[d + ed::sleep_mode.offset] = 0;
  put16(b, d + ed::sleep_timer.offset, uint16_t(kLunger.sleep));
  b[d + ed::wake_chance.offset] = 10;
  b[d + ed::combat_kind.offset] = 2;
  put16(b, d + ed::kind_2::shot_images.offset, uint16_t(kShooterShots));
  b[d + ed::combat_box_mode.offset] = 1;
  const int16_t box[4] = {-60, -12, 60, 12};
  for (uint32_t k = 0; k < 4; ++k) put16(b, d + ed::combat_box + 2 * k, uint16_t(box[k]));
  const std::pair<Field<2, true>, int16_t> fields[] = {
      {ka::shots, 1},        {ka::muzzle_x, 4},       {ka::muzzle_y, 2},      {ka::shot_speed, 1},
      {ka::shot_mode, 40},   {ka::shot_gravity, 0},   {ka::shot_flight_time, 0}, {ka::shot_damage, 0},
      {ka::first_delay, 2},  {ka::shot_delay, 2},     {ka::pause, 8},         {ka::hit_points, 10},
      {ka::wind_up_macro, 1}, {ka::shot_macro, 1},    {ka::recovery_macro, 1}, {ka::wind_up_frame_delay, 1},
      {ka::shot_frame_delay, 1}, {ka::recovery_frame_delay, 1}, {ka::wind_up_repeats, 1}, {ka::shot_repeats, 1},
      {ka::recovery_repeats, 1}};
  for (const auto& [f, v] : fields) put16(b, d + f.offset, uint16_t(v));
}

// The masks of room 0's image sets (24 image_mask_records each; the walker's set first): the
// walker's whole frame is body, and every image it shows carries its attack across the frame's
// middle row; the last record is the shooters' shot's.
Bytes lunger_masks() { return three_tables({with_shot_record(masks({0, 15, 0, 7 * 18, 18}))}); }

Additions additions;

// Room 0's walkers of the other move types (Additions): each asleep for longer than any run,
// with the one macro the block holds wherever its type takes one.
void other_move_types(Bytes& b) {
  namespace ed = enemy_definition;
  for (size_t k = 0; k < std::size(kOtherTypes); ++k) {
    const size_t d = 32 + (kFirstOtherSlot - 1 + k) * ed::size;
    const uint32_t type = kOtherTypes[k];
    enemy_head(b, d, type, kWalkerSet, kOtherTypesX + 2 * int32_t(k), kRooms[0].floor_row);
    b[d + ed::sleep_mode.offset] = 3;  // awake
    switch (type) {
      case 2:
        b[d + ed::type_2::macro_number.offset] = uint8_t(kStrideMacro);
        b[d + ed::type_2::passes.offset] = 1;
        b[d + ed::type_2::macro_direction.offset] = 10;
        break;
      case 3:
        put16(b, d + ed::type_1_3::facing.offset, 6);
        put16(b, d + ed::type_1_3::left_turn_x.offset, uint16_t(kOtherTypesX - 4));
        put16(b, d + ed::type_1_3::right_turn_x.offset, uint16_t(kOtherTypesX + 12));
        b[d + ed::type_1_3::alt_macro_number.offset] = 1;
        b[d + ed::type_1_3::alt_repeat.offset] = 1;
        b[d + ed::type_1_3::alt_direction.offset] = 6;
        b[d + ed::type_1_3::alt_delay.offset] = 1;
        break;
      case 4:
        put16(b, d + ed::type_4::pattern.offset, 1);
        break;
      case 5:
        put16(b, d + ed::start_x.offset, uint16_t(kRiderTrack.start));
        put16(b, d + ed::type_5::facing.offset, 6);
        put16(b, d + ed::type_5::left_turn_x.offset, uint16_t(kRiderTrack.left));
        put16(b, d + ed::type_5::right_turn_x.offset, uint16_t(kRiderTrack.right));
        b[d + ed::type_5::default_macro.offset] = uint8_t(kStillMacro);
        b[d + ed::type_5::delay.offset] = 1;
        break;
      case 8:
        b[d + ed::type_7_8::macro_number.offset] = 1;
        break;
    }
  }
}

// Room 0's floor for the other move types (Additions): the type-4 walker's course end and the
// path rider's track.
void more_enemies_ground(Bytes& map, const Room& room) {
  const size_t row = size_t(room.floor_row) * 96;
  map[row + size_t(kCourseEndX)] = 74;
  for (int32_t x = kRiderTrack.left; x <= kRiderTrack.right; ++x) map[row + size_t(x)] = 53;
}

// Room 0's watcher of combat kind C (Additions), in slot kKindCSlot: a walker between the hero
// and the stalker that grows alert at once, patrols towards the hero until it stands in its
// engagement box, attacks in place (twice, with a patrol between; which attack, by chance) and
// then flies off.
void kind_c_walker(Bytes& b) {
  namespace ed = enemy_definition;
  namespace kc = enemy_definition::kind_c;
  const size_t d = 32 + (kKindCSlot - 1) * ed::size;
  enemy_head(b, d, 1, kWalkerSet, kKindCX, kRooms[0].floor_row);
  put16(b, d + ed::type_1_3::facing.offset, 6);
  put16(b, d + ed::type_1_3::left_turn_x.offset, uint16_t(kHeroX - 10));
  put16(b, d + ed::type_1_3::right_turn_x.offset, uint16_t(kKindCX + 4));
  b[d + ed::sleep_mode.offset] = 3;  // awake
  b[d + ed::combat_kind.offset] = 3;
  b[d + kc::engage_box_mode.offset] = 1;
  const int16_t engage[4] = {-10, -10, 10, 10};
  for (uint32_t k = 0; k < 4; ++k) put16(b, d + kc::engage_box + 2 * k, uint16_t(engage[k]));
  const std::pair<Field<2, true>, int16_t> fields[] = {
      {kc::alert_delay, 2},    {kc::hit_points, 5},      {kc::movement_mode, 2}, {kc::walk_macro, 1},
      {kc::walk_delay, 1},     {kc::walk_repeat, 50},    {kc::attack_mode, 1},   {kc::attack1_macro, 1},
      {kc::attack1_delay, 1},  {kc::attack1_repeat, 1},  {kc::attack2_macro, 1}, {kc::attack2_delay, 2},
      {kc::attack2_repeat, 1}, {kc::patrol_repeats, 1}, {kc::departure_mode, 2},
      {kc::departure_macro, 1}, {kc::departure_delay, 1}, {kc::departure_repeat, 1}, {kc::speed, 8}};
  for (const auto& [f, v] : fields) put16(b, d + f.offset, uint16_t(v));
  // On the bread's ground it walks with the still frame, so that it keeps the row it climbs to.
  if (additions.bread_ground) put16(b, d + kc::walk_macro.offset, uint16_t(kStillMacro));
}

// Room 0's glove target (Additions): a stand that does nothing in combat and has no attack.
void glove_target(Bytes& b) {
  namespace ed = enemy_definition;
  const size_t d = 32 + (kGloveTargetSlot - 1) * ed::size;
  enemy_head(b, d, 8, kWalkerSet, kGloveTargetX, kRooms[0].floor_row - kGloveTargetRise);
  b[d + ed::sleep_mode.offset] = 3;  // awake
  b[d + ed::type_7_8::macro_number.offset] = 1;
  b[d + ed::combat_kind.offset] = 7;
}

// The room's enemies: the image-set list, then from +32 a walker in slot 1.
Bytes enemy_data(const Room& room) {
  Bytes b(32 + 20 * enemy_definition::size, 0);
  put32(b, 0, kWalkerSet);
  put32(b, 4, 0xFFFFFFFFu);
  if (room.number == 1) {
    put32(b, 4, kBlockSet);
    put32(b, 8, 0xFFFFFFFFu);
  }
  const size_t d = 32;
  enemy_head(b, d, 1, kWalkerSet, room.walker_x, room.floor_row);
  put16(b, d + enemy_definition::type_1_3::facing.offset, 6);
  put16(b, d + enemy_definition::type_1_3::left_turn_x.offset, uint16_t(room.walker_x - 40));
  put16(b, d + enemy_definition::type_1_3::right_turn_x.offset, uint16_t(room.walker_x + 8));
  b[d + enemy_definition::sleep_mode.offset] = 3;  // awake
  b[d + enemy_definition::drop_kind.offset] = 1;
  if (room.number == 0) {
    lunger(b, d);
    stalker(b, d + enemy_definition::size);
    shooter(b, d + 2 * enemy_definition::size);
    if (additions.more_enemies) {
      other_move_types(b);
      kind_c_walker(b);
    }
    if (additions.glove_target) glove_target(b);
  }
  if (room.number == 1) {
    // Room 1's walker: a silent target that one touch of the sword removes; it leaves its drop.
    b[d + enemy_definition::combat_kind.offset] = 5;
    put16(b, d + enemy_definition::kind_e::hit_points.offset, 0);
    breakable_block(b, 32 + enemy_definition::size);
  }
  return b;
}

}  // namespace

PlayfieldData playfield_data(const Room& room) {
  PlayfieldData p;
  p.image_sets = walker_image_set();
  if (room.number == 1) {
    // Room 1's breakable block: a tall box of its own colour.
    const Bytes block = image_block({box_picture(kBlockColour, kBlockLeft, kBlockTop, kBlockWidth, kBlockHeight)},
                                    uint16_t(kBlockTop << 8 | (kBlockHeight - 1)));
    p.image_sets.insert(p.image_sets.end(), block.begin(), block.end());
  }
  p.tables = room.number == 0 ? lunger_masks() : room_1_masks();
  // The area's: its table (the projectile images' masks); the pictures of the projectiles (and
  // of a removal's flash), each a drawing routine the game runs by its address; the tool
  // imagery, every picture routine an RTS.
  p.area_table = projectile_area_table();
  p.area_blocks = image_block({area_picture()}, 1);
  const Bytes second = image_block({area_picture()}, 1);
  p.area_blocks.insert(p.area_blocks.end(), second.begin(), second.end());
  p.tool_imagery.assign(2048, 0);
  p.tool_imagery[loaded_block::data] = 0x4E;
  p.tool_imagery[loaded_block::data + 1] = 0x75;
  return p;
}

namespace {

// A playfield's record from sector 201 + 192n. Phase 1 (the enemies, the environment, the
// colour cycles, the collision map, the picture, the palette) ends at a trigger sector: the
// load then points its lists at phase 2's buffers. The first record goes on with the image sets
// and the colour-map tables, which every load takes; the second holds the area's data, which
// only a load with the area reads (one without it ends after the first record).
void script_playfield(FileScript& world, const Room& room) {
  Bytes map = collision_map(room.map);
  add_to_room_map(room, additions, map);
  add_bread_ground(room, additions, map);
  if (room.number == 0) map[size_t(room.floor_row - 1) * 96 + size_t(kLockedDoor.x)] = uint8_t(kLockedDoor.code);
  if (room.number == 0 && additions.more_enemies) more_enemies_ground(map, room);
  // The environment: an empty record (no projectile of the place's own).
  uint32_t s = builders::room_phase_1(world, room.number, enemy_data(room), Bytes(14 * 4, 0), map);
  // Phase 2.
  const PlayfieldData p = playfield_data(room);
  s = data_sectors(world, s, 0, p.image_sets);
  s = data_sectors(world, s, 1, p.tables, true);
  s = data_sectors(world, s, 2, p.area_table);
  s = data_sectors(world, s, 3, p.area_blocks);
  s = data_sectors(world, s, 4, p.tool_imagery);
  world.sector(s).video(4).end_of_record().fill(kPictureColour);
}

void script_world(FileScript& world) {
  // The world record: palette, map picture, labels.
  world.sector(0).data(0).bytes(palette_of({kMapSea, kMapLand, kMapSand}));
  world.sector(1).video(0).bytes(map_band());
  world.sector(2).video(1).fill(0x22);
  world.sector(5).video(1).end_of_record().fill(0x23);
  // The initial data, channels 0-5.
  const uint32_t i = kInitialData;
  world.sector(i + 0).data(0).bytes(colour_record());
  world.sector(i + 1).data(1).bytes(colour_record());
  uint32_t at = i + 2;
  const bool more_macros = additions.more_enemies || additions.shield_room;
  at = data_sectors(world, at, 3, macro_block_bytes(more_macros ? kMoreEnemiesMacros : kMacros));
  at = data_sectors(world, at, 4, hero_images());
  Bytes hero = hero_masks();
  if (additions.shield_room) add_shield(hero);
  at = data_sectors(world, at, 5, hero);
  at = data_sectors(world, at, 2, menu_graphics(), true);
  for (const Room& room : kRooms) script_playfield(world, room);
  script_effects(world, kEffects);
}

// Frames of data sectors on channel 1 from `first`, with a sound sector on audio 0 after each.
void script_frames(FileScript& anim, uint32_t first, uint32_t frames, uint8_t seed) {
  for (uint32_t f = 0; f < frames; ++f) {
    const uint32_t at = first + f * (kFrameSectors + 1);
    for (uint32_t k = 0; k < kFrameSectors; ++k) anim.sector(at + k).data(1).fill(uint8_t(seed + f));
    anim.sector(at + kFrameSectors).audio(0).coding(0x05).pattern(0x10);
  }
}

}  // namespace

void script_title(FileScript& anim) {
  // Slot 59: the title's five blocks in one record.
  const uint32_t t = kTitleLoad;
  // Plane B's first palette (the second, four bytes into the next sector, a pattern) and first
  // picture.
  anim.sector(t + 0).data(0).bytes(palette_of({kPictureBlack, kTitleLeft, kTitleRight}));
  anim.sector(t + 1).data(0).pattern(0x02);
  anim.sector(t + 2).video(0).bytes(title_picture());
  anim.sector(t + 3).data(1).pattern(0x04);
  anim.sector(t + 4).video(1).fill(0x05);
  anim.sector(t + 5).data(2).pattern(0x06).end_of_record();
  // Slot 60: the title's sound to the end of its first record, then the animation while the
  // picture fades, and the records after it.
  const uint32_t s = kTitlePlay;
  for (uint32_t k = 0; k < 8; ++k) anim.sector(s + k).audio(0).coding(0x05).pattern(0x10);
  anim.sector(s + 7).end_of_record();
  script_frames(anim, s + kTitleFirstFrame, kTitleFrames, 0x40);
  for (uint32_t end : {300u, 400u, 500u}) anim.sector(s + end).audio(0).coding(0x05).end_of_record();
}

namespace {

// The new game's background sequence: its pictures (slot 57, run-length lines of single
// pixels on data channel 1) and its animation (slot 51: frames with their sound, a record end
// after every second frame).
constexpr uint32_t kIntroPictures = 56 * 1500, kIntroPictureSectors = 4;
constexpr uint32_t kIntroAnimation = 50 * 1500, kIntroFrames = 24;
void script_background(FileScript& anim) {
  for (uint32_t k = 0; k < kIntroPictureSectors; ++k) anim.sector(kIntroPictures + k).data(1).fill(uint8_t(0x08 + k));
  anim.sector(kIntroPictures + kIntroPictureSectors - 1).end_of_record();
  script_frames(anim, kIntroAnimation, kIntroFrames, 0x70);
  for (uint32_t f = 1; f < kIntroFrames; f += 2) anim.sector(kIntroAnimation + f * (kFrameSectors + 1) + kFrameSectors).end_of_record();
  // Its pictures by their sector in the slot: one per two sectors.
  for (uint32_t i = 0; i < background_offsets_0.count; ++i) background_offsets_0.at(i).set(i % 2);
}

// Slots 61 and 65 (the display variants' own): the notice screen in the first record (the
// picture's video sectors and its palette), the credits from sector 41: the palette record, a
// record of the first page, then sixteen short records of picture and soundtrack.
void script_credits(FileScript& anim, uint32_t slot) {
  const uint32_t n = (slot - 1) * 1500;
  anim.sector(n + 0).data(1).bytes(palette_record(0x31));
  for (uint32_t k = 1; k < 4; ++k) anim.sector(n + k).video(1).fill(uint8_t(0x30 + k));
  anim.sector(n + 3).end_of_record();
  const uint32_t c = n + 41;
  anim.sector(c).data(1).bytes(palette_record(0x51)).end_of_record();
  for (uint32_t k = 1; k <= 4; ++k) anim.sector(c + k).video(1).fill(uint8_t(0x50 + k));
  anim.sector(c + 4).end_of_record();
  for (uint32_t r = 0; r < 16; ++r) {
    const uint32_t at = c + 5 + 6 * r;
    for (uint32_t k = 0; k < 4; ++k) anim.sector(at + k).video(1).fill(uint8_t(0x60 + r));
    anim.sector(at + 4).audio(0).coding(0x05).pattern(0x10);
    anim.sector(at + 5).audio(0).coding(0x05).pattern(0x20).end_of_record();
  }
}

void script_music(FileScript& music) {
  // Each room's track (its number): channel n % 8 of the block of eight tracks n / 8.
  for (const Room& room : kRooms) builders::room_track(music, room.number);
  for (uint32_t k = 0; k < kMapMusicSectors; ++k)
    music.sector(kMapMusic + kMapMusicInterleave * k).audio(0).coding(0x05).bytes(music_sector(kMapMusicSeed, k));
  music.sector(kMapMusic + kMapMusicInterleave * (kMapMusicSectors - 1)).end_of_record();
}

void script_game_files() {
  FileScript& world = disc_file("vsk_world", kWorldNumber, sectors(16000));
  script_world(world);
  auto& anim = disc_file("vsk_anim", kAnimationNumber, sectors(96200));
  script_title(anim);
  script_background(anim);
  script_credits(anim, 61);
  script_credits(anim, 65);
  FileScript& music = disc_file("vsk_music", kMusicNumber, sectors(kMusicFileSectors));
  script_music(music);
  script_scroll_rooms(world, music);
  if (additions.scenes) script_scenes(world, anim, music);
  script_shop(world, music);
  if (additions.boss_place) script_boss_place(world, anim, music);
  if (additions.help_and_demo) script_help(world, anim);
  if (additions.shield_room) script_shield_room(world, music);
  if (additions.disc_failure) script_disc_failure(world);
}

// ---- the game module's data ---------------------------------------------------------------------

void module_names() {
  put_string(world_data_file_name, "vsk_world");
  put_string(animation_file_name, "vsk_anim");
  put_string(music_file_name, "vsk_music");
  put_string(retry_file_name_0, "VSK_WORLD");
  put_string(retry_file_name_1, "Vsk_World");
  put_string(retry_file_name_2, "vsk_world");
  put_string(bumper_load_name, "vev_orored");
  put_string(bumper_data_name, kIntroDataModule);
  put_string(bumper_release_item, kIntroDataModule);
  put_string(mod_dir_name_1, kIntroDataModule);
  put_string(mod_dir_name_2, kSecondModule);
  // The save slots: the NVRAM device, and the names of a slot's file (its digit at index 10,
  // ending in nvri) and of its host (the digit at index 16).
  put_string(nvr_device_name, "/nvr");
  put_string(save_file_name, "/nvr/vsksv1nvri");
  put_string(save_host_name, "Vaskerel player 1");
  put_string(save_header_text, "VSK01");
  put_string(display_text_variant, "TV");
  put_string(display_text_other, "PL");
  put_string(cd_device_name, "/cd");
  // The intro's argument vector: its name and the data module's; no environment.
  const uint32_t strings = alloc_os_memory(64);
  put_string(strings, "vev_orored");
  put_string(strings + 16, kIntroDataModule);
  put_longs(strings + 32, {0});
  put_longs(bumper_argv.address(), {strings, strings + 16, 0});
  environment_list.set(strings + 32);
  // The fork procedure: a jump to the library's chained fork.
  put_words(fork_procedure.address(),
            {0x4EF9, uint16_t(os9_fork_chain_start >> 16), uint16_t(os9_fork_chain_start & 0xFFFF)});
}

// The menu's texts: its titles, the page titles and the options.
void menu_texts() {
  const uint32_t base = alloc_os_memory(1024);
  uint32_t at = base;
  auto text = [&at](const std::string& t) {
    put_string(at, t);
    const uint32_t was = at;
    at += uint32_t(t.size() + 2) & ~1u;
    return was;
  };
  mmenu_normal_title.set(text("AAbbi"));
  mmenu_warning_title.set(text("bbbb"));
  mmenu_new_game_text.set(text("Abbib"));
  constexpr uint8_t kPageSizes[7] = {6, 4, 4, 2, 3, 2, 2};
  for (uint32_t p = 0; p < 7; ++p) {
    mmenu_page_sizes.at(p).set(kPageSizes[p]);
    mmenu_page_titles.at(p).set(text("Ab" + std::string(p + 1, 'i')));
    for (uint32_t o = 0; o < 6; ++o) mmenu_option_texts.at(p * 6 + o).set(text(std::string(o + 1, 'A') + "i"));
  }
}

// The world map's two places: a hotspot each, with its label in the labels buffer's slot, the
// place's record and its area open from the start; every other hotspot empty and closed. And
// the map's graphics cursor: its pattern of kCursorRows.
void world_places() {
  for (uint32_t n = 0; n < 2; ++n) builders::place_on_map(kPlaces[n], n);
  for (uint32_t row = 0; row < cursor_shape.count; ++row) cursor_shape.at(row).set(kCursorRows[row]);
}

// Room 1's exits: exit n leads to place record 15 + n (exit_base 0), the hero entering the room
// it names where a place's hero enters.
void room_1_exits() {
  exit_base.at(1).set(0);
  const Record r = place_table.at(place_record::first_exit + kExit.code);
  r.set(place_record::room, kExit.to_room);
  r.set(place_record::hero_x, uint32_t(kHeroX));
  r.set(place_record::hero_y, uint32_t(kHeroY));
}

// The subscreen's tables in the module's code: the counted items' case (both to the count's
// drawing), the border's side pieces by remainder, and the highlight's moves by stick
// direction (up 8, down 4, left 6, right 2; the diagonals and rest none).
void subscreen_tables() {
  put_switch_table(0x11A742, 0x11A740, {0x11A746, 0x11A746});
  put_switch_table(0x11A994, 0x11A992, {0x11A9A4, 0x11A9B8, 0x11A9CC, 0x11A9E0, 0x11A9A4, 0x11A9B8, 0x11A9CC, 0x11A9E0});
  put_switch_table(0x11AA12, 0x11AA10, {0x11AA22, 0x11AA3A, 0x11AA52, 0x11AA6A, 0x11AA22, 0x11AA3A, 0x11AA52, 0x11AA6A});
  constexpr uint32_t up = 0x119DEE, down = 0x119E30, left = 0x119E66, right = 0x119E8E, none = 0x119EB0;
  put_switch_table(0x119DDC, 0x119DDA, {none, none, right, none, down, none, left, none, up});
}

// The use of the selected item by item number (the cases of init_weapon's table): the lamps
// 0-2, the thrown items, the glove 5, bombs 7, ropes 8, the ruby uses, the canteens 11 and 12,
// the big jump 13.
void item_table() {
  world::item_switch_table({world::kItemLamp, world::kItemLampOil, world::kItemLampOil, world::kItemThrown5,
                            world::kItemThrown7, world::kItemGlove, world::kItemThrown6, world::kItemBombs,
                            world::kItemRope, world::kItemProtection, world::kItemFreeze, world::kItemCanteen,
                            world::kItemNothing, world::kItemBigJump});
}

// The combat code's kind table (kind 1 to handler B, the melee walkers; kind 2 to A, the
// shooters, the one kind whose shots the playfield's set-up prepares; kinds 3-6 to C to F, 7 to
// the end of a slot) and get_abs_x's table, the removal flash (two pictures of the area
// blocks), the death screen's and the locked sign's texts.
void combat_tables() {
  namespace ec = enemy_combat;
  put_switch_table(ec::kKindTable, ec::kKindTableBase,
                   {ec::kKindBEntry, ec::kKindAEntry, ec::kKindCEntry, ec::kKindDEntry, ec::kKindEEntry, ec::kKindFEntry,
                    ec::kEndOfSlot});
  // Kind A's states: idle (the end of the slot), waiting, firing, between shots, pausing.
  put_switch_table(0x105666, 0x105664, {ec::kEndOfSlot, 0x105674, 0x1056EE, 0x1059FC, 0x105A9E});
  // get_abs_x's rules by code: absolute, relative, mirrored when facing left or right.
  put_switch_table(0x10500A, 0x105008, {0x105012, 0x105016, 0x105020, 0x10503C});
  put_words(kill_flash_sequence.address(), {24, 25, 999});
  put_string(death_text, kDeathText);
  put_string(locked_sign_text, kLockedText);
}

// The permanent tools: one, room 0's heart container, lies in place 0; every other entry in no
// place. Picking it up takes the module's case of its id that gives item 25 and refills the
// hearts, with the got sign naming the item.
void perm_tools() {
  constexpr uint32_t kNowhere = 0xFF;
  constexpr uint32_t kSwitchBase = 0x10115C, kSwitchTable = 0x10115E, kGiveItem25 = 0x10121C;
  for (uint32_t n = 0; n < perm_tool_table.count; ++n) perm_tool_table.at(n).set(perm_tool_entry::place, kNowhere);
  const Record t = perm_tool_table.at(kHeartContainer.id);
  t.set(perm_tool_entry::kind, 0);
  t.set(perm_tool_entry::place, kPlaces[0].number);
  t.set(perm_tool_entry::x, uint32_t(kHeartContainer.x));
  t.set(perm_tool_entry::y, uint32_t(kHeartContainer.y));
  write16(kSwitchTable + 2 * kHeartContainer.id, uint16_t(kGiveItem25 - kSwitchBase));
  const uint32_t texts = alloc_os_memory(16);
  put_string(texts, kGotTexts[0]);
  put_string(texts + 8, kGotTexts[1]);
  put_longs(item_name_table.address() + 8 * kHeartContainer.item, {texts, texts + 8});
}

void module_tables() {
  // The hero's and the walkers' sequences, the jump rows, the rope's and the set-up's tables.
  world::module_data();
  world_places();
  combat_tables();
  perm_tools();
  room_1_exits();
  subscreen_tables();
  item_table();
  vulnerabilities();
  drops();
  effect_tables();
  for (const Room& room : kRooms) {
    pf_width_table.at(room.number).set(1);
    pf_height_table.at(room.number).set(1);
  }
  current_anim.set(0xFFFFFFFFu);  // no scene pending
  for (uint32_t n = 0; n < initial_quantities.count; ++n) initial_quantities.at(n).set(new_game_count(n));
  // The menu: page bodies and their options, the clearing of page 0, the pointer's directions.
  put_switch_table(0x10772C, 0x10772A, {0x10773A, 0x1077EA, 0x10783E, 0x1078CC, 0x107908, 0x10796C, 0x1079A0});
  put_switch_table(0x107754, 0x107752, {0x107760, 0x107776, 0x107784, 0x107792, 0x1077A0, 0x1077DA});
  put_switch_table(0x107802, 0x107800, {0x10780A, 0x10780A, 0x10780A, 0x107810});
  put_switch_table(0x107856, 0x107854, {0x10785E, 0x10785E, 0x10785E, 0x107864});
  put_switch_table(0x1078E6, 0x1078E4, {0x1078EA, 0x1078FA});
  put_switch_table(0x107922, 0x107920, {0x107928, 0x10793C, 0x10795E});
  put_switch_table(0x107982, 0x107980, {0x107986, 0x107994});
  put_switch_table(0x1079B6, 0x1079B4, {0x1079BA, 0x1079E2});
  put_switch_table(0x107A30, 0x107A2E, {0x107A32});
  constexpr uint32_t up = 0x1087B8, down = 0x1087E2, none = 0x108810;
  put_switch_table(0x1087A6, 0x1087A4, {none, up, none, down, down, down, none, up, up});
  menu_texts();
  for (uint32_t c = 0; c < 16; ++c) bit_mask_table.at(c).set(1u << c);
  // The planes' general instructions: both planes CLUT7 (plane B in the upper banks), plane A
  // in front, transparent where it shows its clear colour (colour 0 of the colour record,
  // 0x00FF40), so that the playfield's picture shows around the sprites; plane B opaque;
  // no-operations after them.
  const uint32_t general[12] = {0xC0000303, 0xC1000801, 0xC2000000, 0xC400FF40, 0x10000000, 0x10000000,
                                0x10000000, 0x10000000, 0x10000000, 0x10000000, 0x10000000, 0x10000000};
  for (uint32_t k = 0; k < 12; ++k)
    for (auto table : {pre_fct_a_entries, pre_fct_b_entries, fct_a_entries, fct_b_entries}) table.at(k).set(general[k]);
  for (uint32_t k = 0; k < 8; ++k) fct_tail_entries.at(k).set(0x10000000);
}

// The library's part of the initialised data: the device description's file, an empty heap,
// the character classes.
void library_data() {
  const uint32_t name = alloc_os_memory(16);
  put_string(name, "/nvr/csd");
  csd_file_name.set(name);
  write32(heap_sentinel.address(), heap_static_arena.address());
  heap_release_threshold.set(0x7FFFFFFF);
  heap_segment_cursor.set(heap_segment_table.address(31));
  for (int c = 'a'; c <= 'z'; ++c) write8(char_class_table.address() + c, 0x04);
  for (int c = 'A'; c <= 'Z'; ++c) write8(char_class_table.address() + c, 0x02);
  for (int c = '0'; c <= '9'; ++c) write8(char_class_table.address() + c, 0x08);
  write8(char_class_table.address() + ' ', 0x10);
}

// ---- the field tick ------------------------------------------------------------------------------

struct Host {
  void (*kit_step)() = nullptr;
  bool picture = false;
  HostInput input;
  std::vector<std::function<void()>> looks;
};
Host& host() {
  static Host h;
  return h;
}

void field_tick_with_host() {
  Host& h = host();
  pointer_input = h.input ? h.input(fields() + 1) : PointerInput{};
  field_tick();
  h.kit_step();
  for (const auto& look : h.looks) look();
}

void take_over_field_tick() {
  Host& h = host();
  h = Host{};
  h.kit_step = scheduler_hooks.field_tick;
  // Only the fields a test looks at are decoded (field_now); the display programs run in
  // every field all the same.
  host().picture = false;
  host_port.picture_wanted = [] { return host().picture; };
  video_init();
  scheduler_hooks.field_tick = field_tick_with_host;
  field_clock(false);  // the display line signal comes from the driver
}

}  // namespace

std::vector<uint32_t> field_now() {
  // The extra tick draws into a frame of its own and queues nothing (the display line's and
  // the pointer's signals would reach the game); the driver and the pointer are put back.
  const VideoDriverState video_before = video;
  const ::PointerState pointer_before = pointer_state;
  void (*const queue)(int32_t, int32_t) = media_queue_signal;
  media_queue_signal = [](int32_t, int32_t) {};
  std::vector<uint32_t> frame(kFramePixels);
  uint32_t* const live = swap_video_frame(frame.data());
  host().picture = true;
  field_tick();
  host().picture = false;
  swap_video_frame(live);
  media_queue_signal = queue;
  video = video_before;
  pointer_state = pointer_before;
  for (uint32_t& p : frame) p &= 0xFFFFFF;
  return frame;
}

void host_input(HostInput input) { host().input = std::move(input); }
void after_each_field(std::function<void()> look) { host().looks.push_back(std::move(look)); }

void build(const Additions& with) {
  additions = with;
  take_over_field_tick();
  script_intro();
  script_game_files();
  module_names();
  module_tables();
  library_data();
  scroll_rooms_module_data();
  if (additions.scenes) scenes_module_data();
  shop_module_data(with);
  if (additions.help_and_demo) help_module_data();
  if (additions.dark_first_place) dark_room_table.at(0).set(kPlaces[0].number + 1);
  if (additions.area_tool) area_tool_module_data();
  if (additions.boss_place) boss_place_module_data();
  overlap_masks();
  initial_image_lists();
  if (additions.shield_room) shield_room_module_data();
  if (additions.disc_failure) disc_failure_module_data();
  // Kind C's states: idle and alert in its head, then the patrol, the attack and the departure.
  if (additions.more_enemies)
    put_switch_table(0x105F9C, 0x105F9A,
                     {0x105FA6, 0x105FB4, combat_kind_c_patrol_start, combat_kind_c_attack_start,
                      combat_kind_c_departure_start});
  // Last: a process started from the module's entry unpacks the globals as they stand now.
  write_init_data_table();
}

namespace builders {
// The builders above that the rooms of the additions and the scrolling rooms share.
void enemy_head(Bytes& b, size_t d, uint32_t type, uint32_t set, int32_t x, int32_t y) {
  game_disc::enemy_head(b, d, type, set, x, y);
}
Bytes walker_image_set() { return game_disc::walker_image_set(); }
Bytes walker_masks() { return three_tables({walker_set_masks()}); }
Bytes palette_record(uint8_t seed) { return game_disc::palette_record(seed); }
Bytes area_blocks() {
  Bytes area = image_block({area_picture()}, 1);
  const Bytes second = image_block({area_picture()}, 1);
  area.insert(area.end(), second.begin(), second.end());
  return area;
}
Bytes tool_imagery() {
  Bytes tools(2048, 0);
  tools[loaded_block::data] = 0x4E;  // every picture routine an RTS
  tools[loaded_block::data + 1] = 0x75;
  return tools;
}
uint32_t data_sectors(FileScript& file, uint32_t first, uint8_t channel, const Bytes& bytes) {
  return game_disc::data_sectors(file, first, channel, bytes);
}
Bytes box_picture(uint8_t colour, uint32_t left, uint32_t top, uint32_t width, uint32_t height) {
  return game_disc::box_picture(colour, left, top, width, height);
}
Bytes colour_cycles() {
  Bytes cycles;
  for (uint32_t base : {1u, 11u, 21u})
    for (uint32_t i = 0; i < 6; ++i) put16(cycles, cycles.size(), uint16_t(base + i));
  return cycles;
}
uint32_t room_phase_1(FileScript& world, uint32_t room, const Bytes& enemies, const Bytes& environment,
                      const Bytes& map) {
  uint32_t s = 201 + 192 * room;
  s = data_sectors(world, s, 0, enemies);
  world.sector(s++).data(1).bytes(environment);
  world.sector(s++).data(2).bytes(colour_cycles());
  s = data_sectors(world, s, 3, map);
  for (uint32_t k = 0; k < 40; ++k) world.sector(s++).video(4).fill(kPictureColour);
  world.sector(s++).data(4).bytes(palette_record(0x11)).trigger();
  return s;
}
uint32_t walker_images(FileScript& world, uint32_t s) {
  s = data_sectors(world, s, 0, walker_image_set());
  s = data_sectors(world, s, 1, walker_masks());
  world.sector(s - 1).end_of_record();
  return s;
}
void room_track(FileScript& music, uint32_t room) {
  const uint32_t first = room / 8 * 9000 + room % 8;
  for (uint32_t k = 0; k < kTrackSectors; ++k)
    music.sector(first + 8 * k).audio(uint8_t(room % 8)).coding(0x05).bytes(room_music_sector(room, k));
  music.sector(first + 8 * (kTrackSectors - 1)).end_of_record();
}
void hotspot_on_map(const Place& p, uint32_t hotspot) {
  const Record h = world_hotspots.at(hotspot);
  h.set(hotspot_record::label_x, uint32_t(p.x - 16));
  h.set(hotspot_record::label_y, uint32_t(p.y - 20));
  h.set(hotspot_record::label_width, 32);
  h.set(hotspot_record::label_height, 8);
  h.set(hotspot_record::hotspot_x, uint32_t(p.x - kHotspotHalf));
  h.set(hotspot_record::hotspot_y, uint32_t(p.y - kHotspotHalf));
  h.set(hotspot_record::hotspot_width, 2 * kHotspotHalf);
  h.set(hotspot_record::hotspot_height, 2 * kHotspotHalf);
  h.set(hotspot_record::place, p.number);
  initial_area_states.at(hotspot).set(1);
}
void place_on_map(const Place& p, uint32_t hotspot) {
  hotspot_on_map(p, hotspot);
  const Record r = place_table.at(p.number);
  r.set(place_record::room, p.room);
  r.set(place_record::hero_x, uint32_t(kHeroX));
  r.set(place_record::hero_y, uint32_t(kHeroY));
  r.set(place_record::scroll_x, 0);
  r.set(place_record::scroll_y, 0);
}
}  // namespace builders

}  // namespace kit::game_disc
