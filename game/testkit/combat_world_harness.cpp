// The combat part of the test world: builders over the kit's standard layout.
#include "game/testkit/combat_world.h"

#include <gtest/gtest.h>

#include "game/combat/enemy_combat_frame.h"
#include "game/testkit/kit.h"

namespace world {
namespace {

namespace pr = projectile_record;
namespace pt = projectile_type;
namespace env = environment_projectile_record;
namespace mask = image_mask_record;

// The lists' places in projectile_image_lists, as setup_projectile_types gives them.
struct ListPlace {
  // Offsets into projectile_image_lists and the bytes available at each. Where left and right are
  // equal, both sides share one list.
  uint32_t type;
  uint32_t left, right, room;
};
// Together with types 9-24 at offsets 32-63, these places fill offsets 0-77 without a gap or an
// overlap. A wider room for one type would therefore run into its neighbour's list.
constexpr ListPlace kListPlaces[] = {
    {0, 74, 76, 2},  {2, 16, 20, 4},  {3, 8, 12, 4},  {4, 0, 4, 4},   {5, 68, 70, 2},
    {6, 66, 66, 2},  {7, 64, 64, 2},  {25, 72, 72, 2}, {26, 28, 28, 4}, {28, 24, 24, 4},
};
// Types 9-24 lie in descending order, two bytes apart: type 9 at 62, type 10 at 60, and so on down
// to type 24 at 32.
constexpr uint32_t kFirstPassingType = 9, kLastPassingType = 24, kType9List = 62;

// Finds a type's place by formula for types 9-24 and in the table for the others. An unknown type
// fails the test and gives a null pointer, which callers have to check.
const ListPlace* find_list_place(uint32_t type) {
  // One static entry serves all the computed types, so a result for types 9-24 holds only until
  // the next call for such a type. Callers read it at once and keep no pointer.
  static ListPlace passing;
  if (type >= kFirstPassingType && type <= kLastPassingType) {
    const uint32_t at = kType9List - 2 * (type - kFirstPassingType);
    passing = {type, at, at, 2};
    return &passing;
  }
  for (const ListPlace& p : kListPlaces)
    if (p.type == type) return &p;
  ADD_FAILURE() << "projectile type " << type << " has no image lists of its own";
  return nullptr;
}

constexpr uint32_t kLooseLists = 16, kLooseListBytes = 512;
constexpr uint32_t kMaskRows = mask::mask_rows;
constexpr uint32_t kCmapEntries = 6;
constexpr uint32_t kLoadedProjectileImages = 24;
constexpr uint32_t kProjectileImages = 66;

// The drawing routines and their log, in the kit's free image space.
constexpr uint32_t kImageRoutines = 0xD9000;  // 64 bytes per image
// A routine takes 56 bytes, so it fits its 64. The 66 routines end at 0xDA080, below the log at
// 0xDB000.
constexpr uint32_t kImageRoutineBytes = 64;
// This must equal the byte length of the code placed before the loop in projectile_image. Adding
// or removing a word there moves the loop head.
constexpr uint32_t kImageLoopHead = 50;       // offset of the counted loop in each routine
constexpr uint32_t kImageLog = 0xDB000;       // the count, then six longs per call
constexpr uint32_t kImageLogEntry = 24;
// The space up to 0xE0000, less the count long, holds 853 whole entries.
constexpr uint32_t kImageLogCalls = (0xE0000 - kImageLog - 4) / kImageLogEntry;

using kit::high_word;
using kit::low_word;

}  // namespace

// ---- projectile types and image lists ----------------------------------------------------------

void projectile_types() { kit::call(setup_projectile_types_start); }

// Writes all six fields of one type, so any that the caller leaves out get the struct's defaults
// and not what the table held before.
Record projectile_type(uint32_t type, const ProjectileType& t) {
  if (type >= pt::count) ADD_FAILURE() << "projectile type " << type << " of " << pt::count;
  const Record r{projectile_type_table.get() + pt::size * type};
  r.set(pt::left_images, t.left_images);
  r.set(pt::right_images, t.right_images);
  r.set(pt::slot_group, t.slot_group);
  r.set(pt::stops_at_walls, t.stops_at_walls);
  r.set(pt::lands, t.lands);
  r.set(pt::outlives_screen, t.outlives_screen);
  return r;
}

// The slot group and the three flags keep their values, unlike with projectile_type.
void type_lists(uint32_t type, uint32_t left_images, uint32_t right_images) {
  if (type >= pt::count) ADD_FAILURE() << "projectile type " << type << " of " << pt::count;
  const Record r{projectile_type_table.get() + pt::size * type};
  r.set(pt::left_images, left_images);
  r.set(pt::right_images, right_images);
}

// An address of 0 tells the caller that the type has no place; the failure is already reported by
// then.
uint32_t image_list_address(uint32_t type, Side side) {
  const ListPlace* p = find_list_place(type);
  if (!p) return 0;
  return projectile_image_lists.address(side == Side::left ? p->left : p->right);
}

uint32_t image_list_room(uint32_t type) {
  const ListPlace* p = find_list_place(type);
  return p ? p->room : 0;
}

uint32_t image_list(uint32_t type, Side side, std::initializer_list<uint8_t> images) {
  const uint32_t at = image_list_address(type, side);
  if (at == 0) return 0;
  // The closing 255 counts too: type 2 has room for 4 bytes, so three images fit and a fourth is
  // refused. A refused list writes nothing, but its address is still returned.
  if (images.size() + 1 > image_list_room(type)) {
    ADD_FAILURE() << "type " << type << "'s list: " << images.size() << " images and the 255, room for "
                  << image_list_room(type);
    return at;
  }
  std::vector<uint8_t> bytes(images);
  bytes.push_back(uint8_t(pt::list_end));
  kit::put_bytes(at, bytes);
  return at;
}

// Types whose sides share one place, such as 6 or 26, simply get the same bytes written twice.
void image_lists(uint32_t type, std::initializer_list<uint8_t> images) {
  image_list(type, Side::left, images);
  image_list(type, Side::right, images);
}

uint32_t loose_image_list(uint32_t n, const std::vector<uint8_t>& bytes) {
  if (n >= kLooseLists || bytes.size() > kLooseListBytes) {
    ADD_FAILURE() << "loose list " << n << " of " << kLooseLists << ", " << bytes.size() << " bytes of "
                  << kLooseListBytes;
    return 0;
  }
  // List 15 starts at 7,680 and may run to 8,192. The bytes go in exactly as given, so a test that
  // wants an end mark must include it.
  const uint32_t at = playfield_picture_area.get() + kLooseListBytes * n;
  kit::put_bytes(at, bytes);
  return at;
}

// ---- projectile records --------------------------------------------------------------------------

Record projectile_record_at(uint32_t n) {
  if (n >= pr::count) ADD_FAILURE() << "projectile record " << n << " of " << pr::count;
  return {projectile_table.get() + pr::size * n};
}

// Each field is written, so nothing of the record's earlier contents survives. Signed values are
// sign-extended to 32 bits on the way in, and read_projectile gets them back by narrowing to 16
// bits.
Record projectile(uint32_t n, const Projectile& p) {
  const Record r = projectile_record_at(n);
  r.set(pr::type, p.type);
  r.set(pr::state, p.state);
  r.set(pr::screen_x, uint32_t(p.screen_x));
  r.set(pr::screen_y, uint32_t(p.screen_y));
  r.set(pr::old_screen_x, uint32_t(p.old_screen_x));
  r.set(pr::old_screen_y, uint32_t(p.old_screen_y));
  r.set(pr::start_x, uint32_t(p.start_x));
  r.set(pr::start_y, uint32_t(p.start_y));
  r.set(pr::fine_x, uint32_t(p.fine_x));
  r.set(pr::fine_y, uint32_t(p.fine_y));
  r.set(pr::speed_x, uint32_t(p.speed_x));
  r.set(pr::speed_y, uint32_t(p.speed_y));
  r.set(pr::launch_speed_x, uint32_t(p.launch_speed_x));
  r.set(pr::launch_speed_y, uint32_t(p.launch_speed_y));
  r.set(pr::gravity, p.gravity);
  r.set(pr::frame, p.frame);
  r.set(pr::image_list, p.image_list);
  r.set(pr::visible, p.visible);
  r.set(pr::was_visible, p.was_visible);
  r.set(pr::launches, p.launches);
  r.set(pr::launch_period, p.launch_period);
  r.set(pr::launch_timer, p.launch_timer);
  r.set(pr::flight_time, p.flight_time);
  r.set(pr::flight_left, p.flight_left);
  r.set(pr::damage, p.damage);
  return r;
}

// The cast to int16_t restores the sign: a low word of 0xFFFF reads back as -1. A field added to
// Projectile has to be added here and in projectile() alike, or a comparison of written and read
// records fails.
Projectile read_projectile(uint32_t n) {
  const Record r = projectile_record_at(n);
  Projectile p;
  p.type = uint8_t(r.get(pr::type));
  p.state = uint8_t(r.get(pr::state));
  p.screen_x = int16_t(r.get(pr::screen_x));
  p.screen_y = int16_t(r.get(pr::screen_y));
  p.old_screen_x = int16_t(r.get(pr::old_screen_x));
  p.old_screen_y = int16_t(r.get(pr::old_screen_y));
  p.start_x = int16_t(r.get(pr::start_x));
  p.start_y = int16_t(r.get(pr::start_y));
  p.fine_x = int16_t(r.get(pr::fine_x));
  p.fine_y = int16_t(r.get(pr::fine_y));
  p.speed_x = int16_t(r.get(pr::speed_x));
  p.speed_y = int16_t(r.get(pr::speed_y));
  p.launch_speed_x = int16_t(r.get(pr::launch_speed_x));
  p.launch_speed_y = int16_t(r.get(pr::launch_speed_y));
  p.gravity = uint8_t(r.get(pr::gravity));
  p.frame = uint8_t(r.get(pr::frame));
  p.image_list = r.get(pr::image_list);
  p.visible = uint8_t(r.get(pr::visible));
  p.was_visible = uint8_t(r.get(pr::was_visible));
  p.launches = uint8_t(r.get(pr::launches));
  p.launch_period = uint8_t(r.get(pr::launch_period));
  p.launch_timer = uint8_t(r.get(pr::launch_timer));
  p.flight_time = uint8_t(r.get(pr::flight_time));
  p.flight_left = uint8_t(r.get(pr::flight_left));
  p.damage = uint8_t(r.get(pr::damage));
  return p;
}

// The byte fields are turned into int because a stream would print a uint8_t as a character. The
// switch back to decimal after the list address keeps the later numbers readable.
void PrintTo(const Projectile& p, std::ostream* os) {
  *os << "{type " << int(p.type) << " state " << int(p.state) << " screen (" << p.screen_x << ", " << p.screen_y
      << ") old (" << p.old_screen_x << ", " << p.old_screen_y << ") start (" << p.start_x << ", " << p.start_y
      << ") fine (" << p.fine_x << ", " << p.fine_y << ") speed (" << p.speed_x << ", " << p.speed_y << ") launch speed ("
      << p.launch_speed_x << ", " << p.launch_speed_y << ") gravity " << int(p.gravity) << " frame " << int(p.frame)
      << " list 0x" << std::hex << p.image_list << std::dec << " visible " << int(p.visible) << "/"
      << int(p.was_visible) << " launches " << int(p.launches) << " period " << int(p.launch_period) << " timer "
      << int(p.launch_timer) << " flight " << int(p.flight_time) << "/" << int(p.flight_left) << " damage "
      << int(p.damage) << "}";
}

void free_projectiles() {
  // The empty braces give the struct's defaults: state 4, launches 1 and the other fields zero.
  for (uint32_t n = 0; n < pr::count; ++n) projectile(n, {});
}

// ---- the playfield's own projectiles --------------------------------------------------------------

Record environment_projectile(uint32_t r, const EnvironmentProjectile& e) {
  if (r >= env::count) ADD_FAILURE() << "environment record " << r << " of " << env::count;
  // Once the table pointer is set, the records go where it points. While it is still 0 they go to
  // the standard area, so a test can place them before the playfield is set up.
  const uint32_t at = environment_projectile_table.get() != 0 ? environment_projectile_table.get()
                                                              : playfield_table_area.get();
  const Record rec{at + env::size * r};
  // The longs follow the record's order, and the last three are its zero tail. Negative speeds go
  // in as two's complement.
  kit::put_longs(rec.address, {uint32_t(e.type), uint32_t(e.x), uint32_t(e.y), uint32_t(e.speed_x),
                               uint32_t(e.speed_y), uint32_t(e.gravity), uint32_t(e.launches), uint32_t(e.delay),
                               uint32_t(e.launch_period), uint32_t(e.flight_time), uint32_t(e.damage_less_one), 0, 0,
                               0});
  return rec;
}

void no_environment_projectiles() {
  // Type 0 is what marks a record as empty; its launches field still holds the default 1.
  for (uint32_t r = 0; r < env::count; ++r) environment_projectile(r, {});
}

// ---- image masks -----------------------------------------------------------------------------------

std::array<uint16_t, 14> mask_rows(std::initializer_list<std::string> rows) {
  // Rows and columns that the text leaves out stay clear, so a short picture occupies the top left
  // corner.
  std::array<uint16_t, 14> out{};
  if (rows.size() > kMaskRows) ADD_FAILURE() << rows.size() << " mask rows of " << kMaskRows;
  uint32_t r = 0;
  for (const std::string& row : rows) {
    // Surplus rows are reported once above and then ignored, which keeps the writes inside the
    // 14-row array.
    if (r >= kMaskRows) break;
    if (row.size() > 16) ADD_FAILURE() << "mask row " << r << " has " << row.size() << " columns of 16";
    for (size_t c = 0; c < row.size() && c < 16; ++c) {
      // Column 0 is the top bit: "..##" sets 0x2000 and 0x1000, giving 0x3000, and ".###" gives
      // 0x7000.
      if (row[c] == '#') out[r] |= uint16_t(0x8000u >> c);
      else if (row[c] != '.') ADD_FAILURE() << "mask row " << r << ": '" << row[c] << "' is neither '#' nor '.'";
    }
    ++r;
  }
  return out;
}

namespace {
// Shared by both mask builders, which differ only in how they find the address. It overwrites both
// masks and both weapon bytes.
Record write_mask(uint32_t at, const ImageMask& m) {
  const Record rec{at};
  for (uint32_t row = 0; row < kMaskRows; ++row) {
    rec.set(mask::body_mask(row), m.body[row]);
    rec.set(mask::second_mask(row), m.second[row]);
  }
  rec.set(mask::weapon_point, m.weapon_point);
  rec.set(mask::weapon_length, m.weapon_length);
  return rec;
}
}  // namespace

Record image_mask(uint32_t set, uint32_t image, const ImageMask& m) {
  if (set >= kCmapEntries || image >= 24) {
    ADD_FAILURE() << "image mask of set " << set << " (0-5), image " << image << " (0-23)";
    return {0};
  }
  // With 58 bytes a record, image 23 starts at 1,334 and ends at 1,392, the size that the start-up
  // load copies into set 0.
  return write_mask(cmap_addresses.at(set).get() + mask::size * image, m);
}

Record projectile_image_mask(uint32_t image, const ImageMask& m) {
  if (image >= kLoadedProjectileImages) {
    ADD_FAILURE() << "projectile image mask " << image << ": the playfield loads 0-23";
    return {0};
  }
  const uint32_t at = cmap_area4.get() + mask::size * image;
  // The pointer entry is set along with the mask, so a lookup through projectile_image_masks finds
  // it without a playfield load. Image 2, for instance, points to cmap_area4 + 116.
  projectile_image_masks.at(image).set(at);
  return write_mask(at, m);
}

// ---- the enemies' combat fields ---------------------------------------------------------------------

Record combat(uint32_t slot, uint8_t kind) {
  // The definition is found through the slot, so the slot must have one first. Only the kind byte
  // changes here.
  const Record def = definition(slot);
  def.set(enemy_definition::combat_kind, kind);
  return def;
}

void combat_words(uint32_t slot, uint32_t offset, std::initializer_list<int16_t> words) {
  // The end is exclusive: from +156 two words fit, ending at +160, while a third would reach the
  // words used at run time.
  if (offset < enemy_definition::kind_parameters || offset + 2 * words.size() > enemy_definition::run_time_words)
    ADD_FAILURE() << "combat words from +" << offset << ": the kind's fields are +81 to +159";
  uint32_t at = definition(slot).address + offset;
  for (int16_t w : words) {
    // Words are stored one after another, two bytes apart, and negative ones keep their 16-bit
    // pattern.
    write16(at, uint16_t(w));
    at += 2;
  }
}

// ---- the sections of check_enemy_combat --------------------------------------------------------------

void PrintTo(const SectionEntry& e, std::ostream* os) {
  *os << std::hex << "{slot " << e.slot << ", A3 " << e.kind_base << ", A4 " << e.combat_states << ", definition "
      << e.definition << ", kind " << e.kind_address << ", box mode " << e.box_mode_address << ", box "
      << e.box_address << std::dec << ", hero " << e.saved_hero_x << "," << e.saved_hero_y << ", protection "
      << e.saved_protection << "}";
}

kit::StandIn& section(uint32_t entry, std::function<void(const SectionEntry&)> act) {
  namespace ec = enemy_combat;
  // The ten recorded values must stay in the order of SectionEntry's fields, because section_entry
  // reads them back by position. They are taken from the registers and the frame while the
  // section's entry state is still in place.
  return kit::stand_in(entry)
      .records([] {
        return std::vector<uint32_t>{cpu.d[ec::kSlotD],           cpu.a[ec::kKindBaseA],
                                     cpu.a[ec::kCombatStateA],    ec::local(ec::kDefinition),
                                     ec::local(ec::kKindAddress), ec::local(ec::kBoxModeAddress),
                                     ec::local(ec::kBoxAddress),  ec::local(ec::kSavedHeroX),
                                     ec::local(ec::kSavedHeroY),  ec::local(ec::kSavedProtection)};
      })
      .answers([act = std::move(act)](const kit::Call& c) {
        // The callback gets the entry rebuilt from the log and may be empty, as it is by default.
        if (act) act(section_entry(c));
        return 0u;
      })
      .jumps_to(ec::kEndOfSlot);
}

SectionEntry section_entry(const kit::Call& call) {
  if (call.args.size() != 10) {
    ADD_FAILURE() << call.name << " is not a section stand-in's entry";
    return {};
  }
  const std::vector<uint32_t>& a = call.args;
  // The hero's two coordinates are logged as unsigned longs and turned back into signed values
  // here.
  return {a[0], a[1], a[2], a[3], a[4], a[5], a[6], int32_t(a[7]), int32_t(a[8]), a[9]};
}

// Keeps the order of the calls, so a test can match the entries with the slots in the order they
// were visited.
std::vector<SectionEntry> section_entries(uint32_t entry) {
  std::vector<SectionEntry> out;
  for (const kit::Call& c : kit::calls_to(entry)) out.push_back(section_entry(c));
  return out;
}

SectionEntry expected_section_entry(uint32_t slot, int32_t hero_x, int32_t hero_y, uint32_t protection) {
  // The expected addresses are all worked out from the slot's definition, independently of the
  // frame, so a wrong frame local shows up as a difference.
  const uint32_t d = definition(slot).address;
  return {slot,
          d + enemy_definition::kind_base,
          combat_state.address(),
          d,
          d + enemy_combat::kKindByte,
          d + enemy_combat::kBoxModeByte,
          d + enemy_combat::kBox,
          hero_x,
          hero_y,
          protection};
}

// ---- drawing routines of projectile images ----------------------------------------------------------

uint32_t projectile_image(uint32_t image, uint32_t passes) {
  if (image >= kProjectileImages) {
    ADD_FAILURE() << "projectile image " << image << " of " << kProjectileImages;
    return 0;
  }
  const uint32_t at = kImageRoutines + kImageRoutineBytes * image;
  // The old count picks the entry: D0 takes it before the increment, and 24 times D0 plus 4 skips
  // the count long and the earlier entries. At entry the return address is at 0(a7), so the four
  // arguments start at 4(a7). Loading the pass count sets the zero flag, so 0 passes skip the
  // loop, which would otherwise count down through the whole 32-bit range. A0 and D0 are
  // overwritten.
  kit::place_image(at, {
                           0x207C, high_word(kImageLog), low_word(kImageLog),  // movea.l #log,a0
                           0x2010,                                // move.l (a0),d0
                           0x5290,                                // addq.l #1,(a0)
                           0xC0FC, uint16_t(kImageLogEntry),      // mulu.w #24,d0
                           0x41F0, 0x0804,                        // lea 4(a0,d0.l),a0
                           0x20FC, high_word(image), low_word(image),          // move.l #image,(a0)+
                           0x20D7,                                // move.l (a7),(a0)+    the return address
                           0x20EF, 0x0004,                        // move.l 4(a7),(a0)+   x
                           0x20EF, 0x0008,                        // move.l 8(a7),(a0)+   y
                           0x20EF, 0x000C,                        // move.l 12(a7),(a0)+  buffer
                           0x20EF, 0x0010,                        // move.l 16(a7),(a0)+  line table
                           0x203C, high_word(passes), low_word(passes),        // move.l #passes,d0
                           0x6704,                                // beq.s done
                           0x5380,                                // loop: subq.l #1,d0
                           0x66FC,                                //       bne.s loop
                           0x4E75,                                // done: rts
                       });
  // The table entry is what lets the game reach the routine. Building the same image again
  // replaces the routine in place, for instance with another number of passes.
  projectile_images.at(image).set(at);
  return at;
}

// For image 0 this is 0xD9032, and each further image adds 64.
uint32_t projectile_image_loop(uint32_t image) { return kImageRoutines + kImageRoutineBytes * image + kImageLoopHead; }

std::vector<ImageCall> image_calls() {
  std::vector<ImageCall> calls;
  const uint32_t n = read32(kImageLog);
  // The placed routines count calls without a limit, so the count is checked here before any entry
  // is read.
  if (n > kImageLogCalls) {
    ADD_FAILURE() << n << " image calls: the log holds " << kImageLogCalls;
    return calls;
  }
  for (uint32_t i = 0; i < n; ++i) {
    // Entry 0 starts at offset 4, behind the count, and entry 1 at offset 28. The six longs are
    // read in the order in which the routine stored them.
    const uint32_t e = kImageLog + 4 + kImageLogEntry * i;
    calls.push_back({read32(e), read32(e + 4), int32_t(read32(e + 8)), int32_t(read32(e + 12)), read32(e + 16),
                     read32(e + 20)});
  }
  return calls;
}

}  // namespace world
