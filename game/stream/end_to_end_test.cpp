// The disc code end to end: the game's loads and players on a scripted disc, with the real CD
// file manager, signals and alarms, the video driver's field tick and the audio ring, after the
// game's own display set-up, records and sound set-up. Every scenario runs straight and with
// yields and must end the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/game_disc.h"
#include "game/testkit/kit.h"
#include "runtime/cdrtos/os_memory.h"
#include "runtime/core/entry_table.h"
#include "runtime/core/host_port.h"
#include "runtime/core/time_base.h"
#include "runtime/media/audio_state.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

namespace {

using EndToEnd = kit::Test;

// ---- the disc ----------------------------------------------------------------------------------

constexpr uint8_t kWorldNumber = 1, kAnimationNumber = 2, kMusicNumber = 3;
constexpr uint32_t kInitialData = 175;
constexpr uint32_t kEffects = 15588;
constexpr uint32_t kVoice26 = 15172;     // the clean-disc voice, channel 10
constexpr uint32_t kVoiceChannel = 10;
constexpr uint32_t kVoiceSectors = 24;
constexpr uint32_t kEndOfList = 0xFFFFFFFFu;
constexpr uint32_t kMusicTrack9 = 9001;  // its first sector in the music file
constexpr uint32_t kMusicSectors = 40;
constexpr uint32_t kSectorFrames = 4704;  // one level-C stereo sector at the output rate

uint32_t playfield_sector(uint32_t n) { return 201 + 192 * n; }

// Whether another part of the game has built the routine at `entry`.
bool built(uint32_t entry) { return entry_table[(entry - kTranslatedStart) / 2] != nullptr; }

std::vector<uint8_t> longs(std::initializer_list<uint32_t> values) {
  std::vector<uint8_t> b;
  for (uint32_t v : values)
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  return b;
}
void put_long(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (int s = 0; s < 4; ++s) b[at + s] = uint8_t(v >> (24 - 8 * s));
}
// A loaded_block of the given lengths whose entry i lies at offset step x i, and its data.
std::vector<uint8_t> block(uint32_t first, uint32_t second, uint32_t step, uint8_t seed) {
  std::vector<uint8_t> b(first + second, 0);
  put_long(b, 4, first);
  put_long(b, 8, second);
  for (uint32_t i = 0; i < 24; ++i) put_long(b, 12 + 4 * i, step * i);
  for (size_t k = 156; k < b.size(); ++k) b[k] = uint8_t(seed + k);
  return b;
}
std::vector<uint8_t> join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
// Byte k of a pattern sector.
uint8_t patterned(uint8_t seed, uint32_t k) { return uint8_t(seed + k); }

// A colour record: bank 0, colours 0-63, bank 1, colours 64-127, each a distinct colour.
std::vector<uint8_t> colour_record() {
  std::vector<uint8_t> b;
  auto add = [&b](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) b.push_back(uint8_t(v >> s));
  };
  add(0xC3000000);
  for (uint32_t n = 0; n < 64; ++n) add((0x80 + n) << 24 | (n * 4) << 16 | (255 - n * 4) << 8 | 0x40);
  add(0xC3000001);
  for (uint32_t n = 0; n < 64; ++n) add((0x80 + n) << 24 | 0x40 << 16 | (n * 4) << 8 | (255 - n * 4));
  return b;
}

// The playfield records: phase 1 (enemy list 3, 7; environment; colour cycles; collision map;
// picture; palette) ends at the end of the first record, or at a trigger without the area data;
// phase 2 brings the image sets, the colour-map staging and, with the area data, the area
// table, the area blocks and the tool imagery. `stray` adds a data-2 sector to phase 2 of a
// load without area data, which finds no buffer: the load fails.
struct PlayfieldData {
  std::vector<uint8_t> enemies = longs({3, 7, kEndOfList});
  // An empty record, then one projectile waiting long for its launch (type 9, damage 1).
  std::vector<uint8_t> environment =
      join(longs({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), longs({9, 30, 40, 8, 0, 0, 1, 200, 0, 0, 0, 0, 0, 0}));
  std::vector<uint8_t> image_sets = join(block(100, 60, 2, 0x11), block(140, 36, 3, 0x22));
  std::vector<uint8_t> area_blocks = join(block(200, 56, 4, 0x33), block(100, 56, 8, 0x44));
  std::vector<uint8_t> cycles;
  // The tool imagery: 0x77 throughout, but every picture routine an RTS at +156, so that the
  // tools the playfield places are drawn and return at once.
  std::vector<uint8_t> tool_imagery = std::vector<uint8_t>(2048, 0x77);
  PlayfieldData() {
    for (uint32_t k = 0; k < 24; ++k) put_long(tool_imagery, 12 + 4 * k, 0);
    tool_imagery[156] = 0x4E;
    tool_imagery[157] = 0x75;
    for (uint32_t base : {1u, 11u, 21u})
      for (uint32_t i = 0; i < 6; ++i) {
        cycles.push_back(0);
        cycles.push_back(uint8_t(base + i));
      }
  }
};
const PlayfieldData playfield_data;
constexpr uint8_t kCollisionSeed = 0x63, kPaletteSeed = 0x40, kStagingSeed = 0x70, kAreaTableSeed = 0x30;

void script_playfield(kit::FileScript& world, uint32_t n, bool area, bool stray) {
  const uint32_t s = playfield_sector(n);
  world.sector(s + 0).data(0).bytes(playfield_data.enemies);
  world.sector(s + 1).data(1).bytes(playfield_data.environment);
  world.sector(s + 2).data(2).bytes(playfield_data.cycles);
  for (uint32_t k = 0; k < 9; ++k) world.sector(s + 3 + k).data(3).pattern(uint8_t(kCollisionSeed + k));
  world.sector(s + 12).video(4).fill(0x64);
  world.sector(s + 13).data(4).pattern(kPaletteSeed);
  if (area) world.sector(s + 13).end_of_record();
  else world.sector(s + 13).trigger();
  if (stray) world.sector(s + 14).data(2).fill(0x99);
  world.sector(s + 15).data(0).bytes(playfield_data.image_sets);
  for (uint32_t k = 0; k < 3; ++k) world.sector(s + 16 + k).data(1).pattern(uint8_t(kStagingSeed + k));
  if (area) {
    world.sector(s + 19).data(2).pattern(kAreaTableSeed);
    world.sector(s + 20).data(3).bytes(playfield_data.area_blocks);
    world.sector(s + 21).data(4).bytes(playfield_data.tool_imagery);
  }
  world.sector(s + 22).video(4).end_of_record().fill(0x66);
}

struct DiscPlan {
  bool area = true;          // the playfield's record carries the area data
  bool stray = false;        // and a sector that fails its load
  const char* retry_names[3] = {"VSK_WORLD", "Vsk_World", "vsk_world"};
};

kit::FileScript* animation_script = nullptr;

void script_disc(const DiscPlan& plan) {
  auto& world = kit::disc_file("vsk_world", kWorldNumber, kit::sectors(16000));
  // The world record: palette, map picture, labels.
  world.sector(0).data(0).pattern(0x20);
  world.sector(1).video(0).fill(0x21);
  world.sector(2).video(1).fill(0x22);
  world.sector(3).data(1).fill(0xEE);    // dropped: no list
  world.sector(4).video(2).fill(0xEE);   // dropped
  world.sector(5).video(1).end_of_record().fill(0x23);
  // The initial data, channels 0-5; channel 6 and video are dropped.
  const uint32_t i = kInitialData;
  world.sector(i + 0).data(0).bytes(colour_record());
  world.sector(i + 1).data(1).bytes(colour_record());
  world.sector(i + 2).data(2).fill(0x52);
  world.sector(i + 3).data(3).fill(0x53);
  world.sector(i + 4).data(4).fill(0x54);
  world.sector(i + 5).data(5).pattern(0x55);
  world.sector(i + 6).data(6).fill(0xEE);
  world.sector(i + 7).video(0).end_of_record().fill(0xEE);
  script_playfield(world, 0, plan.area, plan.stray);
  // The clean-disc voice: audio sectors on its channel, the last ending the record.
  for (uint32_t k = 0; k < kVoiceSectors; ++k) world.sector(kVoice26 + k).audio(kVoiceChannel).coding(0x05).pattern(0x10);
  world.sector(kVoice26 + kVoiceSectors - 1).end_of_record();
  // The six sound effects, one sector each on channels 0-5.
  for (uint32_t e = 0; e < 6; ++e) world.sector(kEffects + e).audio(uint8_t(e)).coding(0x05).fill(uint8_t(e));
  world.sector(kEffects + 5).end_of_record();
  animation_script = &kit::disc_file("vsk_anim", kAnimationNumber, kit::sectors(96100));
  auto& music = kit::disc_file("vsk_music", kMusicNumber, kit::sectors(90100));
  // The playfield's music (track 9: channel 1 of the second block of eight tracks).
  for (uint32_t k = 0; k < kMusicSectors; ++k) music.sector(kMusicTrack9 + 8 * k).audio(1).coding(0x05).pattern(0x30);
  music.sector(kMusicTrack9 + 8 * (kMusicSectors - 1)).end_of_record();

  kit::put_string(world_data_file_name, "vsk_world");
  kit::put_string(animation_file_name, "vsk_anim");
  kit::put_string(music_file_name, "vsk_music");
  kit::put_string(retry_file_name_0, plan.retry_names[0]);
  kit::put_string(retry_file_name_1, plan.retry_names[1]);
  kit::put_string(retry_file_name_2, plan.retry_names[2]);
}

// The rest of the module's data the routines read.
void module_data() {
  for (uint32_t c = 0; c < 16; ++c) bit_mask_table.at(c).set(1u << c);
  std::vector<uint8_t> index;
  for (uint8_t n = 0; n < 16; ++n) index.push_back(uint8_t(n % 6));
  kit::put_bytes(sound_effect_index.address(), index);
  kit::put_bytes(effect_sector_counts.address(), {1, 1, 1, 1, 1, 1});
  for (uint32_t k = 0; k < 7; ++k) effect_sector_offsets.at(k).set(k * 2304);
  kit::put_string(display_text_variant, "TV");
  kit::put_string(display_text_other, "PL");
  kit::put_string(cd_device_name, "/cd");
  // The planes' general instructions: both planes CLUT7 (plane B in the upper banks), both
  // opaque, plane A in front; no-operations after them.
  const uint32_t general[12] = {0xC0000303, 0xC1000808, 0xC2000000, 0x10000000, 0x10000000, 0x10000000,
                                0x10000000, 0x10000000, 0x10000000, 0x10000000, 0x10000000, 0x10000000};
  for (uint32_t k = 0; k < 12; ++k)
    for (auto table : {pre_fct_a_entries, pre_fct_b_entries, fct_a_entries, fct_b_entries}) table.at(k).set(general[k]);
  for (uint32_t k = 0; k < 8; ++k) fct_tail_entries.at(k).set(0x10000000);
  // The library's part: the device description's file, an empty heap, the character classes.
  const uint32_t name = alloc_os_memory(16);
  kit::put_string(name, "/nvr/csd");
  csd_file_name.set(name);
  write32(heap_sentinel.address(), heap_static_arena.address());
  heap_release_threshold.set(0x7FFFFFFF);
  heap_segment_cursor.set(heap_segment_table.address(31));
  for (int c = 'a'; c <= 'z'; ++c) write8(char_class_table.address() + c, 0x04);
  for (int c = '0'; c <= '9'; ++c) write8(char_class_table.address() + c, 0x08);
}

// ---- what the run shows: the decoded field and the audio ring -----------------------------------

// The clean-disc sign as the stand-in for its drawing routine puts it into plane A's memory:
// an edge colour around a filled box.
constexpr uint32_t kSignTop = 96, kSignBottom = 144, kSignLeft = 96, kSignRight = 288, kSignEdge = 4;
constexpr uint8_t kSignFill = 9, kSignEdgeColour = 40;

struct Seen {
  int sign_fields = 0;       // fields whose decoded frame shows the sign
  int64_t first_sign = -1;
  int32_t sign_line = -1;    // the display line of the page's first line
  bool sign_now = false;     // in the last field
  int32_t sign_at_quit = -1; // the sign's line in the field decoded as quit_game is entered
  uint64_t ring_frames = 0;  // frames the real-time audio put into the ring
  int32_t ring_write = 0;
};
Seen seen_now;
std::vector<Seen> seen_runs;

// The host's buttons: button 1 held from field `press` up to (not including) field `release`,
// as a host input script would hold it; the real pointer driver reads it.
struct HostButtons {
  int64_t press = -1, release = -1;
};
HostButtons host_buttons;

// Frame pixel of plane A's column x on display line y (each source pixel is two frame pixels).
uint32_t frame_at(uint32_t x, uint32_t y) { return host_frame[y * kFrameWidth + 2 * x] & 0xFFFFFF; }

// Whether the field shows the sign: the box's two colours in its shape, the fill different from
// the edge and from what lies around it, `top` lines down from the page's first line (the display
// programs may place the page lower on the screen than line 0).
bool frame_shows_sign_at(uint32_t top) {
  auto at = [top](uint32_t x, uint32_t y) { return frame_at(x, y + top); };
  const uint32_t fill = at((kSignLeft + kSignRight) / 2, (kSignTop + kSignBottom) / 2);
  const uint32_t edge = at(kSignLeft, kSignTop);
  const uint32_t around = at(kSignLeft - 2, kSignTop - 2);
  if (fill == edge || fill == around || edge == around) return false;
  for (uint32_t y = kSignTop; y < kSignBottom; ++y)
    for (uint32_t x = kSignLeft; x < kSignRight; ++x) {
      const bool inside = y >= kSignTop + kSignEdge && y < kSignBottom - kSignEdge && x >= kSignLeft + kSignEdge &&
                          x < kSignRight - kSignEdge;
      if (at(x, y) != (inside ? fill : edge)) return false;
    }
  return true;
}
int32_t frame_sign_line() {
  for (uint32_t top = 0; top + kSignBottom < kFrameHeight; ++top)
    if (frame_shows_sign_at(top)) return int32_t(top);
  return -1;
}

void (*kit_field_step)() = nullptr;
void scenario_field_tick() {
  const int64_t next = kit::fields() + 1;
  pointer_input = PointerInput{};
  pointer_input.button1 = next >= host_buttons.press && next < host_buttons.release;
  field_tick();
  kit_field_step();
  Seen& s = seen_now;
  if (const int32_t top = frame_sign_line(); top >= 0) {
    if (s.first_sign < 0) s.first_sign = kit::fields();
    s.sign_line = top;
    ++s.sign_fields;
    s.sign_now = true;
  } else {
    s.sign_now = false;
  }
  const int32_t w = audio_ring.write;
  if (audio_ring.size > 0) s.ring_frames += uint32_t((w - s.ring_write + audio_ring.size) % audio_ring.size);
  s.ring_write = w;
}

// The field the video driver would decode at this instant, without a trace: the driver's state
// and the pointer are put back after it, so the run goes on as if it had not been looked at.
int32_t sign_line_now() {
  const VideoDriverState video_before = video;
  const PointerState pointer_before = pointer_state;
  field_tick();
  const int32_t top = frame_sign_line();
  video = video_before;
  pointer_state = pointer_before;
  return top;
}

// display_clean_disc_sign belongs to the items code, which is not here yet; the stand-in draws a
// box of two colours that the test can find in the decoded field.
void stand_in_sign_drawing() {
  kit::stand_in(display_clean_disc_sign_start).args(1).answers([](const kit::Call& c) {
    const uint32_t page = plane_a_memory.get() + c.args[0];
    for (uint32_t y = kSignTop; y < kSignBottom; ++y)
      for (uint32_t x = kSignLeft; x < kSignRight; ++x) {
        const bool inside = y >= kSignTop + kSignEdge && y < kSignBottom - kSignEdge &&
                            x >= kSignLeft + kSignEdge && x < kSignRight - kSignEdge;
        write8(page + y * 416 + x, inside ? kSignFill : kSignEdgeColour);
      }
    return 0u;
  });
}

// ---- the start-up -------------------------------------------------------------------------------

// The machine as the game's main routine has it before its title: the audio device open, the
// display set up before and after the intro, the two disc paths and the real-time records, the
// sound maps and effects. The field ticks of the video driver decode every field from here on and
// send the display line signal the set-up arms.
void start_up(const DiscPlan& plan = DiscPlan{}) {
  seen_now = Seen{};
  host_buttons = HostButtons{};
  pointer_input = PointerInput{};
  script_disc(plan);
  module_data();
  kit_field_step = scheduler_hooks.field_tick;
  host_port.picture_wanted = [] { return true; };  // the test reads every field's picture
  video_init();
  scheduler_hooks.field_tick = scenario_field_tick;
  kit::field_clock(false);
  seen_now.ring_write = audio_ring.write;

  const uint32_t audio_name = kit::call(csd_find_device_start, {2, 1});
  ASSERT_NE(audio_name, 0u);
  audio_path.set(kit::call(os9_open_start, {audio_name, 2}));
  ASSERT_NE(audio_path.get(), kEndOfList);
  kit::call(pre_bumper_video_init_start);
  kit::call(post_bumper_video_init_start);
  play_retries.set(0);
  kit::call(open_rtrs_start);
  ASSERT_NE(world_data_path.get(), kEndOfList);
  ASSERT_NE(animation_path.get(), kEndOfList);
  kit::call(init_audio_start);
  ASSERT_NE(music_path.get(), kEndOfList);
}

// The initial load as the main routine makes it: then plane A's colours from the sprite colours it
// brought, in its two runs of 64 colour loads.
void initial_load() {
  kit::call(initial_load_start);
  kit::call(dc_write_fct_block_start, {video_path.get(), fct_a.get(), 13, 64, palette_instructions.get() + 4});
  kit::call(dc_write_fct_block_start, {video_path.get(), fct_a.get(), 78, 64, palette_instructions.get() + 264});
}

// A scenario straight and with yields; what each run showed goes into seen_runs.
void replay(const std::function<void()>& scenario, int64_t period) {
  seen_runs.clear();
  kit::replay(
      [&scenario] {
        scenario();
        seen_runs.push_back(seen_now);
      },
      period);
  ASSERT_EQ(seen_runs.size(), 2u);
}

// ---- scenario 1: the start-up loads and a playfield ---------------------------------------------

void expect_initial_data() {
  const std::vector<uint8_t> colours = colour_record();
  for (uint32_t k = 0; k < 520; ++k) {
    const uint8_t want = k >= 5 && k <= 7 ? 0 : colours[k];
    ASSERT_EQ(read8(clut_block_a.address() + k), want) << "clut_block_a+" << k;
    ASSERT_EQ(read8(palette_instructions.get() + k), colours[k]) << "sprite colours+" << k;
  }
  for (uint32_t k = 0; k < 1392; ++k)
    ASSERT_EQ(read8(cmap_addresses.at(0).get() + k), patterned(0x55, k)) << "first colour map+" << k;
  EXPECT_EQ(read8(initial_data_area.get()), 0x52u);
  EXPECT_EQ(read8(macro_block.get() + 2047), 0x53u);
  EXPECT_EQ(read8(hero_image_area.get() + 2047), 0x54u);
  EXPECT_EQ(read8(hero_image_area.get() + 2048), 0x00u) << "one sector of hero data";
}

void expect_playfield(bool area) {
  // The collision map, sector by sector as it arrived.
  for (uint32_t s = 0; s < 9; ++s)
    for (uint32_t k = 0; k < 2048; ++k)
      ASSERT_EQ(read8(collision_map.get() + 2048 * s + k), patterned(uint8_t(kCollisionSeed + s), k))
          << "collision map sector " << s << " byte " << k;
  // The playfield's palette from phase 1, before phase 2 overwrote the record.
  for (uint32_t k = 0; k < 384; ++k)
    ASSERT_EQ(current_palette.at(k).get(), patterned(kPaletteSeed, 4 + k)) << "palette " << k;
  for (uint32_t g = 0; g < 6; ++g) {
    EXPECT_EQ(bg_cycle_start.at(g).get(), 1 + g);
    EXPECT_EQ(bg_cycle_length.at(g).get(), 11 + g);
    EXPECT_EQ(bg_cycle_delay.at(g).get(), 21 + g);
  }
  // The image sets 3 and 7 with their blocks in the labels buffer; the other pairs untouched.
  const uint32_t labels = map_picture_area.get();
  EXPECT_EQ(image_set_index.at(0).get(image_set_entry::set_number), 3u);
  EXPECT_EQ(image_set_index.at(0).get(image_set_entry::block), labels);
  EXPECT_EQ(image_set_index.at(1).get(image_set_entry::set_number), 7u);
  EXPECT_EQ(image_set_index.at(1).get(image_set_entry::block), labels + 160);
  EXPECT_EQ(image_set_index.at(2).get(image_set_entry::set_number), 0u);
  for (uint32_t k = 0; k < playfield_data.image_sets.size(); ++k)
    ASSERT_EQ(read8(labels + k), playfield_data.image_sets[k]) << "image sets+" << k;
  // The three colour maps from the staging.
  for (uint32_t t = 0; t < 3; ++t)
    for (uint32_t k = 0; k < 1392; ++k) {
      const uint32_t at = 1392 * t + k;
      ASSERT_EQ(read8(cmap_addresses.at(1 + t).get() + k), patterned(uint8_t(kStagingSeed + at / 2048), at % 2048))
          << "colour map " << 1 + t << " byte " << k;
    }
  if (!area) return;
  // The area tables.
  for (uint32_t k = 0; k < 1392; ++k)
    ASSERT_EQ(read8(cmap_area4.get() + k), patterned(kAreaTableSeed, k)) << "area records+" << k;
  const uint32_t a = playfield_data_area.get(), b = a + 256;
  for (uint32_t k = 0; k < playfield_data.area_blocks.size(); ++k)
    ASSERT_EQ(read8(a + k), playfield_data.area_blocks[k]) << "area blocks+" << k;
  for (uint32_t e = 0; e < 24; ++e) {
    EXPECT_EQ(projectile_images.at(e).get(), a + 156 + 4 * e) << e;
    EXPECT_EQ(projectile_images.at(24 + e).get(), b + 156 + 8 * e) << e;
    EXPECT_EQ(projectile_image_masks.at(e).get(), cmap_area4.get() + 58 * e) << e;
  }
  EXPECT_EQ(read8(playfield_picture_area.get()), 0x77u);
}

void loads_scenario() {
  start_up();
  // The items code takes the tool imagery; until it is built, a stand-in records the call.
  if (built(load_tool_imagery_start)) kit::spy(load_tool_imagery_start).args(1);
  else kit::stand_in(load_tool_imagery_start).args(1);
  initial_load();
  EXPECT_EQ(play_mode.get(), 0u);
  expect_initial_data();
  // The projectile table, placed as the main routine places it after the initial load.
  kit::call(setup_projectile_types_start);
  kit::call(load_world_start);
  for (uint32_t k = 0; k < 384; ++k)
    ASSERT_EQ(current_palette.at(k).get(), patterned(0x20, 4 + k)) << "world palette " << k;
  EXPECT_EQ(read8(plane_b_buffer.get()), 0x21u);
  EXPECT_EQ(read8(map_picture_area.get() + 2324), 0x23u) << "the labels' second sector";
  EXPECT_NE(read8(map_picture_area.get() + 2 * 2324), 0xEEu);
  kit::call(load_playfield_start, {0, 1});
  EXPECT_EQ(play_mode.get(), 0u);
  EXPECT_EQ(play_error_flag.get(), 0u);
  expect_playfield(true);
  ASSERT_EQ(kit::call_count(load_tool_imagery_start), 1);
  EXPECT_EQ(kit::calls_to(load_tool_imagery_start)[0].args[0], playfield_picture_area.get());
}

TEST_F(EndToEnd, StartUpLoadsFillEveryBuffer) {
  loads_scenario();
}

TEST_F(EndToEnd, StartUpLoadsReplay) {
  for (int64_t period : {0, 1000, 37000}) {
    SCOPED_TRACE(period);
    replay(loads_scenario, period);
  }
}

// ---- scenario 1, continued: the playfield played to an exit -------------------------------------

constexpr uint8_t kExitBlock = 84;   // the block code of exit 2
constexpr uint32_t kExitByte = 30;   // the hero's probe byte that holds the exit block code
constexpr uint32_t kMusic = 9, kStartX = 30, kStartY = 40;
constexpr uint32_t kHeroAction = 3;  // the index init_tovi answers

// The playfield loop's callees that other parts of the game build and that are not here yet
// stand in, answering as the loop's own tests have them; every one that is built runs. The
// hero's motion is always a stand-in: on its first frame it puts the hero on an exit block.
void stand_in_missing_callees() {
  struct Callee {
    uint32_t entry;
    int args;
  };
  const Callee callees[] = {
      {init_sprites_start, 0}, {init_tovi_start, 2}, {init_enemies_start, 0},
      {init_environment_projectiles_start, 1}, {create_playfield_tools_start, 1}, {start_boss_first_anim_start, 1},
      {back_on_playfield_start, 1}, {draw_tools_start, 1}, {start_music_start, 1}, {draw_slot_image_start, 3},
      {draw_slot_image_mirrored_start, 3}, {draw_slot_flash_start, 3}, {draw_slot_flash_mirrored_start, 3},
      {check_if_on_screen_start, 1}, {check_if_was_on_screen_start, 1}, {draw_life_hearts_start, 1},
      {read_bg_cycle_colors_start, 0}, {read_sprite_cycle_colors2_start, 0}, {init_combat_start, 0},
      {get_sprite_block_start, 3}, {old_get_sprite_block_start, 2}, {kill_sprite_start, 1}, {play_sound_start, 1},
      {check_for_animations_start, 1}, {init_death_start, 0}, {erase_riding_paths_start, 0},
      {restart_music_start, 0}, {check_stick_start, 1}, {init_sword_thrust_start, 0}, {can_open_door_start, 2},
      {call_subscreen_start, 7}, {go_find_hero_action_start, 1}, {check_screen_edges_start, 0},
      {check_enemy_motion_start, 0}, {check_enemy_combat_start, 0}, {update_tools_start, 0}, {draw_rope_start, 1},
      {start_anim_start, 3}, {power_glove_blast_start, 0}, {power_glove_effect_start, 0},
      {update_projectiles_start, 0}, {draw_projectiles_start, 1}, {display_rubies_sign_start, 1},
      {display_got_sign_start, 1}, {dim_lantern_start, 0}, {lantern_brightness_start, 1},
      {wait_rubies_sign_start, 0}, {wait_got_sign_start, 0}, {check_projectiles_start, 0},
      {check_sprite_collisions_start, 0}, {check_tool_collision_start, 0}, {init_weapon_start, 0},
      {win_game_start, 0}, {clear_projectiles_start, 0}, {end_thrust_after_anim_start, 0},
      {restore_life_start, 0}, {take_out_locked_sign_start, 1}, {take_out_rubies_sign_start, 1},
      {take_out_got_sign_start, 1}, {erase_projectiles_start, 1}, {erase_rope_start, 1}, {erase_tools_start, 1},
      {erase_life_hearts_start, 1}, {clear_area_experiences_start, 0}, {stop_music_start, 0},
  };
  for (const Callee& c : callees) {
    if (built(c.entry)) continue;
    kit::StandIn& s = kit::stand_in(c.entry).args(c.args);
    if (c.entry == check_if_on_screen_start || c.entry == check_if_was_on_screen_start) s.returns(1);
    if (c.entry == init_death_start) s.returns(22);
  }
  // The hero's set-up puts the hero in play, as init_tovi does for its slot.
  kit::stand_in(init_tovi_start).args(2).answers([](const kit::Call&) {
    slot_active.at(0).set(1);
    return kHeroAction;
  });
  kit::stand_in(move_tovi_start).answers([](const kit::Call& c) {
    if (c.number == 1) write8(hero_motion_record.address() + kExitByte, kExitBlock);
    return 0u;
  });
}

struct PlayRun {
  uint32_t result = 0;
  int64_t frames = 0;      // move_tovi calls: frames played
  int alarms = 0;          // frame signals delivered
};
PlayRun play_run;

// The loads, then playfield 0 from the world map until the hero takes exit 2.
void playfield_scenario() {
  loads_scenario();
  stand_in_missing_callees();
  slot_active.at(0).set(1);
  hero_sprite_record.at(0).set(sprite_record::facing, 2);
  locked_sign_clear.set(1);
  kit::put_words(kill_flash_sequence.address(), {999});
  current_anim.set(0xFFFFFFFFu);  // no scene pending
  play_run = PlayRun{};
  play_run.result = kit::call(playfield_start, {0, kMusic, 0, 0, kStartX, kStartY, 0, 0, 0, 0});
  play_run.frames = kit::call_count(move_tovi_start);
}

TEST_F(EndToEnd, PlayfieldRunsToItsExit) {
  playfield_scenario();
  EXPECT_EQ(play_run.result, 2u) << "exit 2";
  EXPECT_GE(play_run.frames, 1);
  EXPECT_LE(play_run.frames, 2);
  // The playfield's own projectile, set up from its environment records, still waits.
  const Record p{projectile_table.get() + 20 * projectile_record::size};
  EXPECT_EQ(p.get(projectile_record::type), 9u);
  EXPECT_EQ(p.get(projectile_record::state), projectile_record::state_waiting);
  EXPECT_EQ(p.get(projectile_record::damage), 1u);
  EXPECT_GE(p.get(projectile_record::launch_timer), 198u);
}

TEST_F(EndToEnd, PlayfieldRunsToItsExitReplay) {
  std::vector<PlayRun> runs;
  kit::replay(
      [&runs] {
        playfield_scenario();
        runs.push_back(play_run);
      },
      30000);
  ASSERT_EQ(runs.size(), 2u);
  for (const PlayRun& r : runs) EXPECT_EQ(r.result, 2u);
  EXPECT_EQ(runs[0].frames, runs[1].frames);
}

// ---- scenario 2: the title skipped during its animation, then a cut-scene ------------------------

constexpr uint32_t kTitleFrames = 12;
constexpr uint32_t kFrameSectors = 7;
constexpr uint32_t kFrameBytes = kFrameSectors * 2048;
constexpr uint32_t kCutScene = 2;         // slot 2, from sector 1,500
constexpr uint32_t kCutSceneFrames = 6;

// Frames of 7 data sectors on channel 1 from `first`, with a sound sector on audio 0 after each.
void script_frames(kit::FileScript& anim, uint32_t first, uint32_t frames, uint8_t seed) {
  for (uint32_t f = 0; f < frames; ++f) {
    const uint32_t at = first + f * (kFrameSectors + 1);
    for (uint32_t k = 0; k < kFrameSectors; ++k) anim.sector(at + k).data(1).fill(uint8_t(seed + f));
    anim.sector(at + kFrameSectors).audio(0).coding(0x05).pattern(0x10);
  }
}

void script_title_and_cut_scene(kit::FileScript& anim) {
  // Slots 59 and 60 as the whole game's disc has them: the title's five blocks in one record,
  // then its sound to the end of its first record, the animation (its second record) while the
  // picture fades, and two more records.
  kit::game_disc::script_title(anim);
  // The cut-scene: its frames and sound, the record ending with the last sound sector.
  const uint32_t c = (kCutScene - 1) * 1500;
  script_frames(anim, c + 4, kCutSceneFrames, 0x60);
  anim.sector(c + 4 + kCutSceneFrames * (kFrameSectors + 1) - 1).end_of_record();
}

// The frames the players put on screen: the line-start instructions they write into plane A's
// tables, as offsets of the ring's buffers.
std::vector<uint32_t> frames_shown(size_t from = 0) {
  std::vector<uint32_t> out;
  const std::vector<kit::Call> writes = kit::calls_to(dc_write_lct_instr_start);
  for (size_t i = from; i < writes.size(); ++i) {
    const kit::Call& c = writes[i];
    if ((c.args[1] != lct_a0.get() && c.args[1] != lct_a1.get()) || c.args[2] != 0 || c.args[3] != 0) continue;
    const uint32_t address = c.args[4] & 0xFFFFFF;
    if ((c.args[4] >> 24) == 0x40 && address >= plane_a_buffer0.get() && address < plane_a_buffer0.get() + 3 * kFrameBytes)
      out.push_back(address - plane_a_buffer0.get());
  }
  return out;
}

struct TitleRun {
  std::vector<uint32_t> title_frames, scene_frames;
  uint64_t title_sound = 0, scene_sound = 0;  // frames that reached the audio ring
  uint32_t scene_result = 0xFFFFFFFFu;
};
TitleRun title_run;

// The start-up as far as the title, the title with the host's button pressed while its animation
// runs (read through the real pointer driver),
// then cut-scene 2 played to the end of its record.
void title_scenario() {
  start_up();
  script_title_and_cut_scene(*animation_script);
  title_run = TitleRun{};
  kit::spy(dc_write_lct_instr_start).args(5);
  kit::spy(cdfm_abort_start).args(1);
  // Slot 60 starts some 6 fields from here; its animation's frames arrive from about field 166.
  const int64_t f0 = kit::fields();
  host_buttons = {f0 + 190, f0 + 200};
  kit::call(play_title_start);
  title_run.title_frames = frames_shown();
  title_run.title_sound = seen_now.ring_frames;
  EXPECT_EQ(attenuation_level.get(), 255u) << "silenced by the skip";
  EXPECT_EQ(video.regs.po & 7, 1u) << "plane B in front";
  const size_t writes = kit::calls_to(dc_write_lct_instr_start).size();
  place_active.set(0);
  title_run.scene_result = kit::call(play_animation_start, {kCutScene});
  title_run.scene_frames = frames_shown(writes);
  title_run.scene_sound = seen_now.ring_frames - title_run.title_sound;
  EXPECT_EQ(play_ended_flag.get(), 1u);
  EXPECT_EQ(play_error_flag.get(), 0u);
  EXPECT_EQ(kit::call_count(display_clean_disc_sign_start), 0);
}

void expect_title_run() {
  // The ring's buffers in turn from the first; the skip came before the last frame.
  const std::vector<uint32_t>& t = title_run.title_frames;
  ASSERT_GE(t.size(), 2u);
  EXPECT_LT(t.size(), kTitleFrames);
  for (size_t i = 0; i < t.size(); ++i) EXPECT_EQ(t[i], (i % 3) * kFrameBytes) << "title frame " << i;
  // The cut-scene's every frame, in ring order, and the end of its record: no skip.
  EXPECT_EQ(title_run.scene_result, 0u);
  const std::vector<uint32_t>& s = title_run.scene_frames;
  ASSERT_EQ(s.size(), kCutSceneFrames);
  for (size_t i = 0; i < s.size(); ++i) EXPECT_EQ(s[i], (i % 3) * kFrameBytes) << "scene frame " << i;
  // The title's sound up to the skip (its first record and a sector after each frame that
  // arrived), and every sound sector of the cut-scene.
  EXPECT_GE(title_run.title_sound, uint64_t(8 + t.size()) * kSectorFrames - 2);
  EXPECT_NEAR(double(title_run.scene_sound), double(kCutSceneFrames * kSectorFrames), 2.0);
}

TEST_F(EndToEnd, TitleSkippedThenACutScene) {
  title_scenario();
  expect_title_run();
}

TEST_F(EndToEnd, TitleSkippedThenACutSceneReplay) {
  std::vector<TitleRun> runs;
  kit::replay(
      [&runs] {
        title_scenario();
        runs.push_back(title_run);
      },
      20000);
  ASSERT_EQ(runs.size(), 2u);
  for (const TitleRun& r : runs) {
    title_run = r;
    expect_title_run();
  }
  EXPECT_EQ(runs[0].title_frames, runs[1].title_frames);
}

// ---- scenarios 3 and 4: disc failure ------------------------------------------------------------


// The load state at every start of real-time play, and what cdfm_play answered.
struct Attempt {
  uint32_t path, mode, result;
};
std::vector<Attempt> attempts() {
  std::vector<Attempt> out;
  for (const kit::Call& c : kit::calls_to(cdfm_play_start)) out.push_back({c.args[0], c.copies.at(0).longword(0), c.d0});
  return out;
}
std::vector<std::string> opened_names() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls_to(os9_open_start)) {
    std::string s;
    for (uint32_t a = c.args[0]; read8(a); ++a) s += char(read8(a));
    out.push_back(s);
  }
  return out;
}

// The start-up, the initial load and the world, then playfield 0 whose every attempt fails; the
// run ends where quit_game leaves the process.
kit::Outcome failing_playfield(const DiscPlan& plan) {
  start_up(plan);
  stand_in_sign_drawing();
  kit::stand_in(os9_exit_start).args(1).never_returns();
  kit::spy(cdfm_play_start).args(2).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{play_mode.address(), 4}};
  });
  kit::spy(os9_open_start).args(2);
  kit::spy(quit_game_start).args(1).copies([](const kit::Call&) {
    seen_now.sign_at_quit = sign_line_now();
    return std::vector<kit::Area>{};
  });
  initial_load();
  kit::call(load_world_start);
  mmenu_request.set(0);
  return kit::run(load_playfield_start, {0, 0});
}

void expect_disc_failure(const kit::Outcome& end) {
  EXPECT_TRUE(end.ended) << "the run ends in os9_exit";
  ASSERT_EQ(end.end_args.size(), 1u);
  EXPECT_EQ(end.end_args[0], 0u) << "exit status";
  EXPECT_EQ(play_mode.get(), 3u);
  ASSERT_EQ(kit::call_count(display_clean_disc_sign_start), 1);
  EXPECT_EQ(kit::calls_to(display_clean_disc_sign_start)[0].args[0], 99872u);
  EXPECT_EQ(seen_now.sign_at_quit, 22) << "the sign on plane A's page, under the display's head lines";
  EXPECT_FALSE(seen_now.sign_now) << "quit_game fades plane A out before it ends";
}

// A playfield record whose phase 2 brings a sector its list has no buffer for fails every
// attempt: two re-opens (play_mode 1, 2), then the sign, its voice and quit_game(0).
void read_error_scenario() {
  DiscPlan plan;
  plan.area = false;
  plan.stray = true;
  const kit::Outcome end = failing_playfield(plan);
  expect_disc_failure(end);
  const std::vector<Attempt> a = attempts();
  // the initial data, the world, three attempts at the playfield, the voice
  ASSERT_EQ(a.size(), 6u);
  for (size_t i = 0; i < a.size(); ++i) EXPECT_EQ(a[i].result, 0u) << "play " << i;
  EXPECT_EQ(a[2].mode, 0u);
  EXPECT_EQ(a[3].mode, 1u);
  EXPECT_EQ(a[4].mode, 2u);
  EXPECT_EQ(a[5].mode, 3u) << "the clean-disc voice";
  EXPECT_EQ(a[5].path, world_data_path.get());
  const std::vector<std::string> names = opened_names();
  ASSERT_GE(names.size(), 2u);
  EXPECT_EQ(names[names.size() - 2], "Vsk_World");
  EXPECT_EQ(names.back(), "vsk_world");
  EXPECT_EQ(play_retries.get(), 2u);
  // Every frame of the voice's sectors reached the audio ring; the sound ends silenced.
  // The sign stays on while the voice plays.
  EXPECT_GT(seen_now.sign_fields, 15);
  EXPECT_EQ(seen_now.sign_line, 22);
  EXPECT_NEAR(double(seen_now.ring_frames), double(kVoiceSectors * kSectorFrames), 2.0);
  EXPECT_EQ(attenuation_level.get(), 255u);
}

TEST_F(EndToEnd, ReadErrorEndsInTheDiscFailureStateAndQuits) { read_error_scenario(); }

// Re-opened under names the disc does not have: the path is -1, the next attempts and the voice
// fail at cdfm_play, and the run still reaches the disc-failure state and quits.
void missing_name_scenario() {
  DiscPlan plan;
  plan.area = false;
  plan.stray = true;
  plan.retry_names[0] = "nothere0";
  plan.retry_names[1] = "nothere1";
  plan.retry_names[2] = "nothere2";
  const kit::Outcome end = failing_playfield(plan);
  expect_disc_failure(end);
  EXPECT_EQ(world_data_path.get(), kEndOfList);
  const std::vector<Attempt> a = attempts();
  ASSERT_EQ(a.size(), 6u);
  EXPECT_EQ(a[2].result, 0u);
  for (size_t i = 3; i < 6; ++i) {
    EXPECT_EQ(a[i].path, kEndOfList) << "play " << i;
    EXPECT_EQ(a[i].result, kEndOfList) << "play " << i;
    EXPECT_EQ(a[i].mode, uint32_t(i - 2)) << "play " << i;
  }
  EXPECT_EQ(seen_now.ring_frames, 0u) << "no voice";
  // With no voice to wait for, the sign is held for its five seconds of fields before
  // quit_game fades it out.
  EXPECT_GE(seen_now.sign_fields, 245);
  EXPECT_LE(seen_now.sign_fields, 252);
  EXPECT_EQ(seen_now.sign_line, 22);
}

TEST_F(EndToEnd, MissingNameEndsInTheDiscFailureState) { missing_name_scenario(); }

TEST_F(EndToEnd, DiscFailuresReplay) {
  for (auto scenario : {read_error_scenario, missing_name_scenario})
    for (int64_t period : {0, 5000, 60000}) {
      SCOPED_TRACE(period);
      replay(scenario, period);
      EXPECT_EQ(seen_runs[0].sign_fields, seen_runs[1].sign_fields);
      EXPECT_EQ(seen_runs[0].first_sign, seen_runs[1].first_sign);
      EXPECT_EQ(seen_runs[0].sign_at_quit, seen_runs[1].sign_at_quit);
      EXPECT_EQ(seen_runs[0].ring_frames, seen_runs[1].ring_frames);
    }
}

}  // namespace
