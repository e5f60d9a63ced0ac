// The test world of the sprite slots: builders over the kit's standard layout.
#include "game/testkit/slot_world.h"

#include <gtest/gtest.h>

#include "game/playfield/collision_map.h"
#include "game/testkit/kit.h"

namespace world {
namespace {

constexpr uint32_t kMapBytes = collision::buffer_bytes;
constexpr uint32_t kHeroImageBytes = 1000;
// 64 lists of 64 bytes take the last 4,096 bytes of the picture area, from offset 77,824. Sprite
// sets grow from its front in steps of 924 bytes, so entries 0-83 end at 77,616 and stay clear of
// the lists; entry 84 would run into them.
constexpr uint32_t kScratchLists = 64, kScratchListBytes = 64;
constexpr uint32_t kMacroBlockBytes = 2048;
constexpr uint32_t kMacroData = 16 + 4 * 50;  // after room for 50 offsets
constexpr uint32_t kMapPictureBytes = 81920;

// The hero's action codes in table order, each sequence's place in hero_action_sequences
// (bytes from its start) and its room in words.
struct HeroSequence {
  uint32_t code, offset, room;
};
// The sequences lie back to back in reverse table order: code 2 starts at 76 and its 5 words end
// at 86, where code 0 starts. A list longer than its room would therefore run into a neighbour.
// Codes 4 and 5 name the same place.
constexpr HeroSequence kHeroSequences[] = {
    {0, 86, 2},  {2, 76, 5},  {4, 70, 3},  {5, 70, 3},  {6, 62, 4},  {7, 54, 4},  {8, 50, 2},  {9, 40, 5},
    {10, 32, 4}, {11, 26, 3}, {12, 20, 3}, {13, 14, 3}, {14, 8, 3}, {15, 4, 2}, {16, 0, 2},
};
const HeroSequence* find_hero_sequence(uint32_t code) {
  for (const HeroSequence& s : kHeroSequences)
    if (s.code == code) return &s;
  // The failure does not stop the test, so callers must cope with the null result.
  ADD_FAILURE() << "no hero action has code " << code;
  return nullptr;
}

// Writes the whole list or, when it is too long, nothing. No end marker is added and words after a
// short list keep their old contents, so a caller that needs 999 must pass it.
void put_word_list(uint32_t address, uint32_t room, std::initializer_list<uint16_t> words, const char* what) {
  if (words.size() > room) {
    ADD_FAILURE() << what << ": " << words.size() << " words, room for " << room;
    return;
  }
  uint32_t a = address;
  for (uint16_t w : words) {
    write16(a, w);
    a += 2;
  }
}

// map() scans to the end of the table, so if a symbol were listed twice its last code would count.
const Glyph kLegend[] = {
    {'.', 0},  {'#', 57}, {'=', 1},  {'-', 28}, {'_', 3},  {'L', 74}, {'5', 5},  {'8', 8},
    {'n', 14}, {'t', 31}, {'H', 48}, {'|', 25}, {'/', 37}, {'\\', 86}, {'E', 12}, {'a', 53},
    {'b', 93}, {'c', 20}, {'R', 82}, {'D', 77},
};

// Clears the whole buffer for a map of width x rows; false (and a failure) when it is too large.
bool clear_map(uint32_t width, uint32_t rows) {
  // The product is taken in 64 bits because 65,536 x 65,536 would wrap to 0 in 32 bits and pass
  // the check. On failure the buffer and the map's dimensions stay as they were.
  if (uint64_t(width) * rows > kMapBytes) {
    ADD_FAILURE() << "a map of " << width << " x " << rows << " blocks is larger than the buffer";
    return false;
  }
  // Clearing past the new map's own blocks keeps the cells of an earlier, larger map from staying
  // behind.
  for (uint32_t i = 0; i < kMapBytes; ++i) write8(collision_map.get() + i, 0);
  return true;
}

}  // namespace

// ---- the collision map ------------------------------------------------------------------------

const std::vector<Glyph>& legend() {
  static const std::vector<Glyph> list(std::begin(kLegend), std::end(kLegend));
  return list;
}

void map(std::initializer_list<std::string> rows, std::initializer_list<Glyph> extra) {
  const uint32_t height = uint32_t(rows.size());
  // The first row sets the width the others are held to. An empty list has no first row to look
  // at, so it gives a map of 0 x 0.
  const uint32_t width = height == 0 ? 0 : uint32_t(rows.begin()->size());
  if (!clear_map(width, height)) return;
  const uint32_t base = collision_map.get();
  uint32_t y = 0;
  for (const std::string& row : rows) {
    // A row of the wrong width is reported but still drawn: extra characters are cut off and
    // missing blocks keep the 0 from clear_map. The loop goes on, so one run reports each bad row.
    if (row.size() != width) ADD_FAILURE() << "map row " << y << " is " << row.size() << " wide, not " << width;
    for (uint32_t x = 0; x < row.size() && x < width; ++x) {
      // -1 marks a symbol not found, since 0 is a real code. The extra glyphs are scanned second,
      // so their match replaces the legend's.
      int code = -1;
      for (const Glyph& g : legend())
        if (g.symbol == row[x]) code = g.code;
      for (const Glyph& g : extra)
        if (g.symbol == row[x]) code = g.code;
      if (code < 0) {
        ADD_FAILURE() << "map row " << y << ": no glyph '" << row[x] << "'";
        code = 0;
      }
      write8(base + y * width + x, uint32_t(code));
    }
    ++y;
  }
  map_row_width.set(width);
  map_rows.set(height);
}

void open_map(uint32_t width, uint32_t rows) {
  if (!clear_map(width, rows)) return;
  map_row_width.set(width);
  map_rows.set(rows);
}

uint32_t block(int32_t x, int32_t y) {
  // Only the combined index reaches the game's rule. With a width of 10, block(-1, 0) gives index
  // 0xFFFFFFFF, but block(-1, 1) gives index 9, the last block of row 0.
  return collision::read_block(uint32_t(y) * map_row_width.get() + uint32_t(x));
}
void set_block(int32_t x, int32_t y, uint8_t code) {
  collision::write_block(uint32_t(y) * map_row_width.get() + uint32_t(x), code);
}

// ---- module and disc data ---------------------------------------------------------------------

void module_data() {
  hero_images();
  hero_sequences();
  walker_sequences();
  jump_rows();
  rope_switch_table();
  init_type_switch_table();
}

void hero_images() {
  const Record block{hero_image_area.get()};
  for (uint32_t n = 0; n < hero_image_layout::images; ++n) {
    // With 24 images, image 0 gets offset 23,000 and image 23 gets offset 0.
    const uint32_t offset = (hero_image_layout::images - 1 - n) * kHeroImageBytes;
    block.set(hero_image_layout::image_offset(n), offset);
    // n + 1 keeps the mark of image 0 apart from cleared memory; the image's other bytes are not
    // written.
    write8(block.address + hero_image_layout::data + offset, n + 1);
  }
}
uint32_t hero_image(uint32_t n) {
  const Record block{hero_image_area.get()};
  return block.address + hero_image_layout::data + uint32_t(block.get(hero_image_layout::image_offset(n)));
}

void hero_sequences() {
  // The count runs on from one sequence to the next instead of restarting, so neighbouring
  // sequences hold different numbers and a wrong address shows.
  uint32_t image = 0;
  for (const HeroSequence& s : kHeroSequences) {
    // Writing it again would replace code 4's [5 6] with [7 8] and shift the numbers of the
    // sequences after it.
    if (s.code == 5) continue;  // shares code 4's
    uint32_t a = hero_action_sequences.address() + s.offset;
    // Stops one word short of the room to leave space for the end marker: a room of 5 takes 4
    // image numbers.
    for (uint32_t i = 0; i + 1 < s.room; ++i) {
      write16(a, image);
      a += 2;
      image = (image + 1) % hero_image_layout::images;
    }
    write16(a, image_sequence::end);
  }
}
uint32_t hero_sequence(uint32_t code) {
  const HeroSequence* s = find_hero_sequence(code);
  // An unknown code fails the test and yields address 0.
  return s ? hero_action_sequences.address() + s->offset : 0;
}
uint32_t hero_sequence_room(uint32_t code) {
  const HeroSequence* s = find_hero_sequence(code);
  return s ? s->room : 0;
}
void put_hero_sequence(uint32_t code, std::initializer_list<uint16_t> words) {
  // As codes 4 and 5 share their words, a sequence put for one of them also replaces the other's.
  if (const HeroSequence* s = find_hero_sequence(code))
    put_word_list(hero_action_sequences.address() + s->offset, s->room, words, "hero sequence");
}

void walker_sequences(std::initializer_list<uint16_t> left, std::initializer_list<uint16_t> right) {
  // The two lists are checked separately, so a left list that is too long is dropped while the
  // right one is still written.
  put_word_list(walker_sequence_left.address(), walker_sequence_left.count, left, "walker_sequence_left");
  put_word_list(walker_sequence_right.address(), walker_sequence_right.count, right, "walker_sequence_right");
}

void jump_rows(std::array<int32_t, 4> rows) {
  // The leading :: is needed: inside this namespace the plain name jump_rows means this function,
  // not the game's table.
  for (uint32_t i = 0; i < rows.size(); ++i) ::jump_rows.at(i).set(uint32_t(rows[i]));
}

void riding_boxes(Box facing_left, Box facing_right) {
  auto put = [](auto box, const Box& b) {
    // The cast widens with the sign, so -8 becomes 0xFFFFFFF8, whose low word is still -8.
    box.at(0).set(uint32_t(b.left));
    box.at(1).set(uint32_t(b.top));
    box.at(2).set(uint32_t(b.right));
    box.at(3).set(uint32_t(b.bottom));
  };
  put(riding_box_left, facing_left);
  put(riding_box_right, facing_right);
}

uint32_t sequence(uint32_t n, std::initializer_list<uint16_t> words) {
  if (n >= kScratchLists) {
    ADD_FAILURE() << "scratch list " << n << " of " << kScratchLists;
    return 0;
  }
  // Counted back from the end of the area: list 63 takes the last 64 bytes and list 0 starts 4,096
  // bytes before the end. A word list that is too long fails the test, yet the address is still
  // returned.
  const uint32_t address = map_picture_area.get() + kMapPictureBytes - (kScratchLists - n) * kScratchListBytes;
  put_word_list(address, kScratchListBytes / 2, words, "scratch list");
  return address;
}

// ---- macros ------------------------------------------------------------------------------------

void macros(const std::vector<std::vector<uint16_t>>& list) {
  if (list.size() > macro_table.count) {
    ADD_FAILURE() << list.size() << " macros, room for " << macro_table.count;
    return;
  }
  const Record block{macro_block.get()};
  block.set(macro_block_layout::data_offset, kMacroData);
  block.set(macro_block_layout::count, uint32_t(list.size()));
  // Counts words over all macros so far, because the block's offsets are in words from the start
  // of the data, not in bytes.
  uint32_t words = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    // Checked before a macro is written, so nothing lands past the block: after the 216 bytes of
    // header, 916 words fit. Leaving here keeps macro_table as it was, though the count and the
    // earlier macros are already in the block.
    if (kMacroData + 2 * (words + list[i].size()) > kMacroBlockBytes) {
      ADD_FAILURE() << "the macros overrun the 2,048-byte macro block";
      return;
    }
    block.set(macro_block_layout::offset(i), words);
    // The first word goes where the offset just stored points. If macro 1 has 2 words, macro 2
    // gets offset 2 and starts at byte 216 + 4 = 220.
    for (uint16_t w : list[i]) write16(block.address + kMacroData + 2 * words++, w);
  }
  // Entries past the list are set to 0, so pointers from an earlier, longer list do not survive.
  for (uint32_t i = 0; i < macro_table.count; ++i)
    macro_table.at(i).set(i < list.size() ? block.address + kMacroData + 2 * block.get(macro_block_layout::offset(i)) : 0);
}
// Macros are numbered from 1; n = 0 would index before the first entry.
uint32_t macro(uint32_t n) { return macro_table.at(n - 1).get(); }

// ---- switch tables -------------------------------------------------------------------------------

void rope_switch_table() {
  kit::put_switch_table(kRopeTable, kRopeBase,
                        {kRopeIdle, kRopeRising, kRopeCaught, kRopeFalling, kRopeClimbing, kRopeOverTop, kRopeFinish});
}
void init_type_switch_table() {
  // The cases go in by type, not by address: type 6's case at 0x111A50 lies after those of types 7
  // and 8.
  kit::put_switch_table(kInitTypeTable, kInitTypeBase,
                        {kInitType1, kInitType2, kInitType3, kInitType4, kInitType5, kInitType6, kInitType7,
                         kInitType8});
}
void item_switch_table(const std::array<uint32_t, 14>& cases) {
  // An entry is the distance from the base to its case, as one word: kItemRope gives 0x10A9E0 -
  // 0x10A9C2 = 0x1E.
  for (uint32_t i = 0; i < cases.size(); ++i) write16(kItemTable + 2 * i, cases[i] - kItemBase);
}

// ---- the hero ------------------------------------------------------------------------------------

uint32_t start_hero(int32_t x, int32_t y) {
  // The real routine runs first, so the two slot values below are written over whatever it leaves
  // there.
  const uint32_t result = kit::call(init_tovi_start, {uint32_t(x), uint32_t(y)});
  slot_action_index.at(0).set(result & 0xFF);
  slot_frame_counter.at(0).set(0);
  return result;
}

void place_hero(int32_t x, int32_t y, int32_t facing) {
  const Record pos = hero_position_record.at(0);
  pos.set(position_record::x, uint32_t(x));
  pos.set(position_record::y, uint32_t(y));
  // The scroll is read once, here, so a test must set it before placing the hero; a later change
  // does not move these fields.
  pos.set(position_record::screen_x, uint32_t(x) - scroll_x.get());
  pos.set(position_record::screen_y, uint32_t(y) - scroll_y.get());
  hero_sprite_record.at(0).set(sprite_record::facing, uint32_t(facing));
  // The hero's slot position comes from the screen position, unlike an enemy's in place_enemy.
  // With x 40, scroll_x 30 and facing 2, screen_x is 10 and slot_x 2; facing 6 gives 1.
  slot_x.at(0).set(uint32_t(pos.get(position_record::screen_x) - (facing == 6 ? 9 : 8)));
  slot_y.at(0).set(uint32_t(pos.get(position_record::screen_y) - 14));
  // Equal previous and current positions make the hero look as if he had not moved since the last
  // frame.
  slot_previous_x.at(0).set(slot_x.at(0).get());
  slot_previous_y.at(0).set(slot_y.at(0).get());
  slot_active.at(0).set(1);
}

// ---- enemies ------------------------------------------------------------------------------------

Record definition(uint32_t slot) { return {enemy_definition_base.get() + (slot - 1) * enemy_definition::size}; }

Record define_enemy(uint32_t slot, const Definition& d) {
  // Slots count from 1, so slot 0 would address the bytes before enemy_definition_base.
  const Record def = definition(slot);
  // The clearing wipes fields set earlier, so type-specific fields must be set after this call,
  // through the returned record.
  for (uint32_t i = 0; i < enemy_definition::size; ++i) write8(def.address + i, 0);
  def.set(enemy_definition::type, d.type);
  def.set(enemy_definition::set_key, uint32_t(d.set_key));
  def.set(enemy_definition::start_x, uint32_t(d.x));
  def.set(enemy_definition::start_y, uint32_t(d.y));
  def.set(enemy_definition::layer, d.layer);
  def.set(enemy_definition::delay, d.delay);
  def.set(enemy_definition::presence, d.presence);
  return def;
}

uint32_t sprite_set(uint32_t entry, uint32_t key) {
  const Record block{map_picture_area.get() + entry * kSpriteSetBytes};
  for (uint32_t i = 0; i < kSpriteSetBytes; ++i) write8(block.address + i, 0);
  // The two lengths, 156 and 768, add up to the 924 bytes between entries, so stepping from a
  // block by its lengths reaches the next one.
  block.set(loaded_block::first_length, loaded_block::data);
  block.set(loaded_block::second_length, kSpriteSetBytes - loaded_block::data);
  for (uint32_t j = 0; j < loaded_block::entries; ++j) {
    block.set(loaded_block::entry_offset(j), j * kSpriteImageBytes);
    block.set(loaded_block::clear_word(j), sprite_set_clear_word(j));
    // The mark tells both the set and the image: entry 1, image 2 gets 0x43. One byte keeps the
    // marks distinct for entries 0-3; entry 4 would repeat those of entry 0.
    write8(block.address + loaded_block::data + j * kSpriteImageBytes, 0x40 * entry + j + 1);
  }
  image_set_index.at(entry).set(image_set_entry::set_number, key);
  image_set_index.at(entry).set(image_set_entry::block, block.address);
  return block.address;
}
uint32_t sprite_image(uint32_t entry, uint32_t j) {
  // Goes through image_set_index, so sprite_set must have filled the entry first.
  const Record block{image_set_index.at(entry).get(image_set_entry::block)};
  return block.address + loaded_block::data + block.get(loaded_block::entry_offset(j));
}

void place_enemy(uint32_t slot, const Enemy& e) {
  const Record s{sprite_records.at(slot).get()};
  const Record pos{position_records.at(slot).get()};
  for (uint32_t i = 0; i < sprite_record::size; ++i) write8(s.address + i, 0);
  for (uint32_t i = 0; i < position_record::size; ++i) write8(pos.address + i, 0);
  s.set(sprite_record::facing, uint32_t(e.facing));
  // The key is copied from the index entry now, so sprite_set has to come before place_enemy.
  s.set(sprite_record::set_key, image_set_index.at(e.set).get(image_set_entry::set_number));
  s.set(sprite_record::move_type, e.move_type);
  s.set(sprite_record::draw_layer, e.layer);
  s.set(sprite_record::delay, e.delay);
  s.set(sprite_record::delay_count, e.delay);
  s.set(sprite_record::image_changed, 1);
  s.set(sprite_record::alternate_delay, 1);
  pos.set(position_record::x, uint32_t(e.x));
  pos.set(position_record::y, uint32_t(e.y));
  // slot_x and slot_y are in playfield blocks here, and just the previous copies below take off
  // the scroll. With x 6, facing 6 and scroll_x 2, slot_x is -3 and slot_previous_x is -5.
  slot_x.at(slot).set(uint32_t(e.x - (e.facing == 6 ? 9 : 8)));
  slot_y.at(slot).set(uint32_t(e.y - 14));
  slot_previous_x.at(slot).set(uint32_t(slot_x.at(slot).get()) - scroll_x.get());
  slot_previous_y.at(slot).set(uint32_t(slot_y.at(slot).get()) - scroll_y.get());
  slot_active.at(slot).set(e.active ? 1 : 0);
  slot_sleeping.at(slot).set(0);
  slot_drawn.at(slot).set(0);
  slot_set_number.at(slot).set(e.set + 1);
  slot_frame_counter.at(slot).set(0);
  // With no block in the entry the enemy is placed all the same, but its image pointers and clear
  // bytes keep their old contents.
  if (image_set_index.at(e.set).get(image_set_entry::block) == 0) return;
  const Record block{image_set_index.at(e.set).get(image_set_entry::block)};
  for (uint32_t j = 0; j < loaded_block::entries; ++j) {
    write32(image_pointer_tables.get() + (slot * sprite_area_layout::image_pointers_per_slot + j) * 4,
            sprite_image(e.set, j));
    const uint32_t w = block.get(loaded_block::clear_word(j));
    // The clear word is split over two lists, high byte in the first and low byte in the second.
    // Image 0's word 0x0102 gives 1 and 2, so a mix-up of the lists shows.
    write8(enemy_list_area.get() + slot * loaded_block::entries + j, w >> 8);
    write8(enemy_list_area2.get() + slot * loaded_block::entries + j, w & 0xFF);
  }
}

void enemy_actions(uint32_t slot, Action first, Action second, uint32_t current) {
  const uint32_t base = slot_action_records.address(slot);
  // The two records lie next to each other, and current picks between them: 0 the first, 1 the
  // second. It is stored unchecked.
  const Record one{base}, two{base + action_record::size};
  one.set(action_record::action_code, first.code);
  one.set(action_record::image_sequence, first.sequence);
  two.set(action_record::action_code, second.code);
  two.set(action_record::image_sequence, second.sequence);
  slot_action_index.at(slot).set(current);
}

// ---- pictures ------------------------------------------------------------------------------------

namespace {
constexpr uint32_t kPictureEntries = kit::kImageSpace;      // 24 entries of 8 bytes
constexpr uint32_t kPictureBody = kPictureEntries + 24 * 8;
constexpr uint32_t kPictureLog = kit::kImageSpace + 0x200;  // the next record's address, then records
constexpr uint32_t kPictureRecord = 20;
constexpr uint32_t kPictureLogEnd = kPictureLog + 4 + kPictureLogRoom * kPictureRecord;
static_assert(kPictureLogEnd <= 0xE0000, "the picture log stays inside the image space");
using kit::high_word;
using kit::low_word;
}  // namespace

void picture_stub() {
  for (uint32_t k = 0; k < 24; ++k) {
    const uint32_t at = picture_entry(k);
    // An entry fills exactly 8 bytes, the nop being padding, so picture_entry can multiply. The
    // branch counts from its own extension word at at + 4: entry 0 needs 192 - 4 = 188, entry 23
    // needs 192 - 188 = 4.
    kit::place_image(at, {
        uint16_t(0x7000 | k),                          // moveq #k,d0
        0x6000, uint16_t(kPictureBody - (at + 4)),     // bra.w body
        0x4E71,                                        // nop (never run)
    });
  }
  // The entries branch here rather than call, so the return address alone lies on top of the
  // arguments and x is at 4(a7). When the log is full, bcc.s skips the 20 bytes up to moveq #8, so
  // the counted loop runs either way.
  kit::place_image(kPictureBody, {
      0x41F9, high_word(kPictureLog), low_word(kPictureLog),      // lea log,a0
      0x2250,                                           // movea.l (a0),a1     the next record
      0xB3FC, high_word(kPictureLogEnd), low_word(kPictureLogEnd),  // cmpa.l #end,a1
      0x6414,                                           // bcc.s loop          full: not logged
      0x22C0,                                           // move.l d0,(a1)+     the entry
      0x22EF, 0x0004,                                   // move.l 4(a7),(a1)+  x
      0x22EF, 0x0008,                                   // move.l 8(a7),(a1)+  y
      0x22EF, 0x000C,                                   // move.l 12(a7),(a1)+ the buffer
      0x22EF, 0x0010,                                   // move.l 16(a7),(a1)+ the line table
      0x2089,                                           // move.l a1,(a0)
      0x7208,                                           // moveq #8,d1
      0x5381,                                           // loop: subq.l #1,d1
      0x66FC,                                           //       bne.s loop
      0x4E75,                                           // rts
  });
  // Pointing the next record at the first one empties the log without clearing old records.
  write32(kPictureLog, kPictureLog + 4);
}

uint32_t picture_entry(uint32_t k) { return kPictureEntries + 8 * k; }
// The loop starts after 19 words of the body, 38 bytes; a change to the code before it must change
// this number too.
uint32_t picture_loop_head() { return kPictureBody + 38; }

void tool_pictures() {
  picture_stub();
  // The stub has entries 0-23 only, so the table must not be longer than that.
  for (uint32_t k = 0; k < uint32_t(tool_image_routines.count); ++k) tool_image_routines.at(k).set(picture_entry(k));
}

std::vector<PictureCall> picture_calls() {
  std::vector<PictureCall> out;
  // The first long of the log holds the next free address, which ends the reading; an empty log
  // gives no calls. The casts bring back negative pixel positions, 0xFFFFFFF8 as -8.
  for (uint32_t a = kPictureLog + 4; a < read32(kPictureLog) && a < kPictureLogEnd; a += kPictureRecord)
    out.push_back({read32(a), int32_t(read32(a + 4)), int32_t(read32(a + 8)), read32(a + 12), read32(a + 16)});
  return out;
}

}  // namespace world
