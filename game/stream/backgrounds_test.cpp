// The background sequences on the scripted animation file, through the real file manager and
// the game's signal handler.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <utility>
#include <vector>

#include "game/stream/sequence_fixture.h"

namespace {

using seqtest::line_start;
using seqtest::slot_sector;
using Backgrounds = kit::Test;
using PointerSteps = std::initializer_list<std::pair<int64_t, kit::PointerState>>;

constexpr uint32_t kFrameBytes = 14336;
constexpr uint32_t kSpareBytes = 114688;
constexpr kit::PointerState kUp{384, 240, 0}, kDown{384, 240, 1};

// `count` pictures of one sector each on channel 1 (video or data), sector i filled with
// 0x40 + i; the last one ends the record.
void pictures(kit::FileScript& f, uint32_t first, uint32_t count, bool video = false) {
  for (uint32_t i = 0; i < count; ++i) {
    kit::SectorScript& s = f.sector(first + i);
    (video ? s.video(1) : s.data(1)).fill(uint8_t(0x40 + i));
    if (i + 1 == count) s.end_of_record();
  }
}

// An animation of `records` records of `frames` frames each, 7 data sectors on channel 1 a
// frame (frame j of the stream filled with 1 + j), each record ended by its last sector. A
// sector of no channel follows each record end: the runtime delivers one signal per event
// step, so the end's signal 501 comes after the frame's 504, and the handler must still find
// the record end in the control block's status when it does.
void animation(kit::FileScript& f, uint32_t first, int records, int frames) {
  uint32_t at = first;
  for (int r = 0; r < records; ++r) {
    for (int j = 0; j < frames; ++j)
      for (int k = 0; k < 7; ++k) {
        kit::SectorScript& s = f.sector(at++);
        s.data(1).fill(uint8_t(1 + r * frames + j));
        if (j + 1 == frames && k == 6) s.end_of_record();
      }
    ++at;
  }
}

// What a sequence showed, in order: pictures on plane B ('P', the table and the line start)
// and frames on plane A ('F', the table and the ring buffer's line start).
struct Shown {
  char kind;
  uint32_t lct;
  uint32_t address;
  bool operator==(const Shown&) const = default;
};
void PrintTo(const Shown& s, std::ostream* os) { *os << s.kind << s.lct << "@" << std::hex << s.address; }

std::vector<Shown> shown() {
  std::vector<Shown> out;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry != dc_write_lct_instr_start || c.args[2] != 0 || c.args[3] != 0) continue;
    const bool plane_a = c.args[1] == kit::kLctA0 || c.args[1] == kit::kLctA1;
    out.push_back({plane_a ? 'F' : 'P', c.args[1], c.args[4]});
  }
  return out;
}

// The sequence as it should be seen: picture 0 before play; after each record end, the second
// frame shown switches to the next picture, up to element `last`; the frame whose sector ends
// the last record is not shown, since the record count reads 0 at the next pass.
std::vector<Shown> expected(int records, int frames, uint32_t table, uint32_t last) {
  std::vector<Shown> out;
  uint32_t picture_lct = kit::kLctB0, picture = 0;
  auto show_picture = [&] {
    out.push_back({'P', picture_lct, line_start(plane_b_buffer2.get() + (read32(table + 4 * picture) << 11))});
    picture_lct = picture_lct == kit::kLctB0 ? kit::kLctB1 : kit::kLctB0;
    ++picture;
  };
  show_picture();
  int record_end = 0, ring = 0;
  uint32_t frame_lct = kit::kLctA1;
  for (int j = 0; j < records * frames - 1; ++j) {
    out.push_back({'F', frame_lct, line_start(plane_a_buffer0.get() + kFrameBytes * uint32_t(ring))});
    frame_lct = frame_lct == kit::kLctA1 ? kit::kLctA0 : kit::kLctA1;
    ring = (ring + 1) % 3;
    if (record_end == 2 && picture <= last) {
      show_picture();
      record_end = 0;
    }
    if (record_end == 1) record_end = 2;
    if ((j + 1) % frames == 0) record_end = 1;
  }
  return out;
}

void put_tables() {
  kit::put_longs(background_offsets_0.address(), {0, 1, 2, 3, 4, 5, 0, 1, 2, 3, 4, 5, 0, 1, 2});
  kit::put_longs(background_offsets_1.address(), {5, 4, 3, 2, 1, 0, 5, 4, 3, 2, 1, 0, 5});
}

// The calls at `entry` made by play_background_animation itself (not by its callees).
std::vector<kit::Call> own_calls(uint32_t entry) {
  std::vector<kit::Call> out;
  for (const kit::Call& c : kit::calls_to(entry))
    if (c.return_address >= play_background_animation_start && c.return_address < flip_backgrounds_start)
      out.push_back(c);
  return out;
}
// Index in the call log of the n-th frame shown (0 = first), or -1.
int nth_frame(int n) {
  const auto& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i) {
    const kit::Call& c = log[i];
    if (c.entry == dc_write_lct_instr_start && c.args[2] == 0 && c.args[3] == 0 &&
        (c.args[1] == kit::kLctA0 || c.args[1] == kit::kLctA1) && n-- == 0)
      return int(i);
  }
  return -1;
}
// Index in the call log of the n-th call (0 = first) at `entry`, or -1.
int nth_call(uint32_t entry, int n) {
  const auto& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].entry == entry && n-- == 0) return int(i);
  return -1;
}

// A sequence on the scripted disc: six pictures for it and an animation of `records` records
// of two frames, the pointer as scripted, the callees that other work builds stood in for,
// and spies on what the checks look at.
void arrange_sequence(uint32_t n, int records, PointerSteps pointer = {{0, kUp}}) {
  kit::set_time_limit(kit::seconds(60));
  kit::FileScript& f = seqtest::animation_file();
  pictures(f, slot_sector(n == 1 ? 58 : 57), 6);
  animation(f, slot_sector(n == 1 ? 55 : 51), records, 2);
  seqtest::open_paths();
  put_tables();
  seqtest::stand_in_display_routines();
  kit::pointer_script(pointer);
  kit::spy_plays();
  kit::spy(abort_rtrs_start);
  kit::spy(set_icf_start).args(3);
  kit::spy(fade_out_plane_AB_start);
  kit::spy(fade_up_plane_B_start);
  kit::spy(plane_A_over_B_start);
  kit::spy(plane_B_over_A_start);
  kit::spy(init_map_start);
  kit::spy(attenuation_start).args(1);
  kit::spy(sattenuation_start).args(1);
  kit::spy(lib_memset_start).args(3);
  kit::spy(lib_memmove_start).args(3);
  // The world map's place as the game left it, and the spare area's contents.
  world_cursor_x.set(11), world_prev_cursor_x.set(12), world_cursor_y.set(13), world_prev_cursor_y.set(14);
  world_scroll_x.set(15), world_prev_scroll_x.set(16), world_scroll_y.set(17), world_prev_scroll_y.set(18);
  for (uint32_t k = 0; k < kSpareBytes; k += 4) write32(plane_b_buffer2.get() + k, 0xA5000000u | k);
  mkt_demo_stop_flag.set(0);
  // Three colour sources told apart.
  for (uint32_t i = 0; i < 130; ++i) {
    clut_block_a.at(i).set(0x80A00000u | i);
    clut_block_b.at(i).set(0x80B00000u | i);
    write32(palette_instructions.get() + 4 * i, 0x80C00000u | i);
  }
}

bool spare_area_is_back() {
  for (uint32_t k = 0; k < kSpareBytes; k += 4)
    if (read32(plane_b_buffer2.get() + k) != (0xA5000000u | k)) return false;
  return true;
}

TEST_F(Backgrounds, FlipShowsThePictureThroughTheTableOffScreen) {
  struct Case {
    uint32_t select, table, result;
  } cases[] = {{1, kit::kLctB0, 0}, {0, kit::kLctB1, 1}, {2, kit::kLctB1, 0xFFFFFFFFu}, {0xFFFFFFFFu, kit::kLctB1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int32_t(c.select));
    kit::reset();
    kit::record_display_calls();
    world_lct_select.set(c.select);
    EXPECT_EQ(kit::call(flip_backgrounds_start, {3 * 2048}), c.result);
    EXPECT_EQ(world_lct_select.get(), c.result);
    const kit::DisplayCalls& d = kit::display_calls();
    EXPECT_EQ(d.lct(c.table, 0, 0), line_start(plane_b_buffer2.get() + 3 * 2048));
    EXPECT_EQ(d.lct_cells.size(), 1u) << "one table written";
    ASSERT_TRUE(d.join(kit::kLctB4, 2).has_value());
    EXPECT_EQ(d.join(kit::kLctB4, 2)->target, c.table);
    EXPECT_EQ(d.join(kit::kLctB4, 2)->target_line, 0);
  }
}

TEST_F(Backgrounds, LoadTakesTheSequencesPictures) {
  struct Case {
    uint32_t n, first_sector, size;
    bool video;
  } cases[] = {{0, 84000, 56, false}, {1, 85500, 49, false}, {2, 88500, 255, true}, {7, 88500, 255, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    kit::replay([&c] {
      pictures(seqtest::animation_file(), c.first_sector, 3, c.video);
      seqtest::open_paths();
      kit::spy_plays();
      kit::spy(abort_rtrs_start);
      mem_fill(rt_video_cil.get(), 0xFF, 128);
      mem_fill(rt_data_cil.get(), 0xFF, 128);
      play_ended_flag.set(1);  // left over: the wait must not end on it
      play_error_flag.set(1);
      kit::call(load_backgrounds_start, {c.n});

      const auto plays = kit::plays();
      ASSERT_EQ(plays.size(), 1u);
      const kit::Play& p = plays[0];
      EXPECT_LT(seqtest::next_call(abort_rtrs_start), seqtest::next_call(cdfm_play_start)) << "the music stops first";
      EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], kit::sectors(c.first_sector));
      EXPECT_EQ(p.path, animation_path.get());
      EXPECT_EQ(kit::pcb_fields(p),
                (kit::PcbFields{501, 1, 2, 0, rt_video_cil.get(), 0, rt_data_cil.get()}));
      for (uint32_t ch = 0; ch < 32; ++ch) {
        EXPECT_EQ(p.video_cil.get(cil::entry(ch)), ch == 1 && c.video ? rt_pcl.at(0).get() : 0u) << ch;
        EXPECT_EQ(p.data_cil.get(cil::entry(ch)), ch == 1 && !c.video ? rt_pcl.at(0).get() : 0u) << ch;
      }
      EXPECT_EQ(p.pcl[0].get(pcl::control), 0u);
      EXPECT_EQ(p.pcl[0].get(pcl::signal), 503u);
      EXPECT_EQ(p.pcl[0].get(pcl::next), 0u);
      EXPECT_EQ(p.pcl[0].get(pcl::buffer), plane_b_buffer2.get());
      EXPECT_EQ(p.pcl[0].get(pcl::buffer_size), c.size);
      EXPECT_EQ(p.pcl[0].get(pcl::error_buffer), 0u);
      EXPECT_EQ(p.pcl[0].get(pcl::count), 0u);
      const uint32_t sector = c.video ? 2324 : 2048;
      for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(read8(plane_b_buffer2.get() + sector * i), 0x40 + i) << i;
      EXPECT_EQ(play_ended_flag.get(), 1u);
      EXPECT_EQ(play_error_flag.get(), 0u);
    });
  }
}

TEST_F(Backgrounds, LoadReturnsWhenThePlayCannotStart) {
  kit::replay([] {
    animation_path.set(0xFFFFFFFFu);
    kit::call(load_backgrounds_start, {0});
    EXPECT_EQ(play_error_flag.get(), 1u);
    EXPECT_EQ(play_ended_flag.get(), 1u);
  });
}

TEST_F(Backgrounds, EndingShowsFramesAndChangesPicturesAtRecordEnds) {
  kit::replay([] {
    arrange_sequence(1, 13);
    kit::call(play_background_animation_start, {1});
    // 25 frames through the ring, tables alternating; 12 pictures, each switched at the
    // second frame after a record end; the frame that ends record 13 is not shown.
    EXPECT_EQ(shown(), expected(13, 2, background_offsets_1.address(), 12));
    // Plane A's first table and plane B's first picture stay dark until the first frame, then
    // both come up, once; plane A is at full in both tables at the end.
    const auto icf = own_calls(set_icf_start);
    std::vector<std::vector<uint32_t>> levels;
    for (const kit::Call& c : icf) levels.push_back(c.args);
    const std::vector<std::vector<uint32_t>> want = {
        {kit::kLctA0, 0, 0},  {kit::kLctB0, 1, 0},  {kit::kLctA1, 0, 63}, {kit::kLctB1, 1, 63},
        {kit::kLctA0, 0, 63}, {kit::kLctB0, 1, 63}, {kit::kLctA0, 0, 63}, {kit::kLctA1, 0, 63}};
    EXPECT_EQ(levels, want);
    ASSERT_EQ(icf.size(), want.size());
    EXPECT_GE(icf[4].time, kit::calls()[size_t(nth_frame(0))].time) << "after the first frame";
    EXPECT_LT(icf[5].time, kit::calls()[size_t(nth_frame(1))].time) << "before the second frame";
    EXPECT_EQ(kit::call_count(clean_disc_start), 0) << "every list re-armed in time: no overrun";
    EXPECT_EQ(play_error_flag.get(), 0u);
  });
}

TEST_F(Backgrounds, EndingSetsUpThePlayAndRestoresTheDisplay) {
  arrange_sequence(1, 13);
  kit::call(play_background_animation_start, {1});
  const auto plays = kit::plays();
  ASSERT_EQ(plays.size(), 2u) << "the pictures, then the animation";
  const kit::Play& p = plays[1];
  EXPECT_EQ(kit::calls_to(os9_seek_start)[1].args[1], 165888000u);
  EXPECT_EQ(p.pcb.get(pcb::record_count), 13u);
  EXPECT_EQ(p.pcb.get(pcb::channel_mask), 3u);
  EXPECT_EQ(p.pcb.get(pcb::audio_channel_mask), 1u);
  EXPECT_EQ(p.pcb.get(pcb::video_cil), 0u);
  EXPECT_EQ(p.pcb.get(pcb::audio_cil), 0u);
  EXPECT_EQ(p.pcb.get(pcb::data_cil), rt_data_cil.get());
  for (uint32_t ch = 0; ch < 32; ++ch) EXPECT_EQ(p.data_cil.get(cil::entry(ch)), ch == 1 ? rt_pcl.at(0).get() : 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.pcl[i].get(pcl::control), 0u);
    EXPECT_EQ(p.pcl[i].get(pcl::signal), 504u);
    EXPECT_EQ(p.pcl[i].get(pcl::next), rt_pcl.at((i + 1) % 3).get());
    EXPECT_EQ(p.pcl[i].get(pcl::buffer), plane_a_buffer0.get() + kFrameBytes * i);
    EXPECT_EQ(p.pcl[i].get(pcl::buffer_size), 7u);
    EXPECT_EQ(p.pcl[i].get(pcl::error_buffer), error_buffer_table.address(i));
    EXPECT_EQ(p.pcl[i].get(pcl::count), 0u);
  }
  int abort_before_play = 0;
  for (const kit::Call& c : kit::calls()) {
    if (c.entry == abort_rtrs_start) ++abort_before_play;
    if (c.entry == cdfm_play_start) break;
  }
  EXPECT_EQ(abort_before_play, 2) << "the music is stopped before the first play";
  const auto clear = kit::calls_to(lib_memset_start);
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(clear[0].args, (std::vector<uint32_t>{plane_a_buffer0.get(), 0, 43008}));
  EXPECT_EQ(kit::call_count(lib_memmove_start), 0) << "the ending's pictures stay in the spare area";

  // Both planes took the animation's colours; plane A has its colours for play back.
  const kit::DisplayCalls& d = kit::display_calls();
  EXPECT_EQ(d.fct(kit::kFctB, 13), clut_block_a.at(1).get());
  EXPECT_EQ(d.fct(kit::kFctB, 141), clut_block_a.at(129).get());
  EXPECT_EQ(d.fct(kit::kFctA, 13), read32(palette_instructions.get() + 4));
  EXPECT_EQ(d.fct(kit::kFctA, 78), read32(palette_instructions.get() + 264));
  EXPECT_EQ(d.fct(kit::kFctB, 6), 0x78000400u);

  // The end: silence, the play stopped, the picture faded, plane B in front, plane A at full.
  EXPECT_EQ(own_calls(attenuation_start).back().args[0], 255u);
  EXPECT_EQ(kit::calls_to(cdfm_abort_start).back().args[0], animation_path.get());
  EXPECT_EQ(play_ended_flag.get(), 1u);
  EXPECT_EQ(kit::call_count(fade_out_plane_AB_start), 2);
  EXPECT_LT(nth_call(fade_out_plane_AB_start, 1), nth_call(set_fctA_clut7_start, 0));
  EXPECT_LT(nth_call(plane_B_over_A_start, 0), nth_call(set_fctA_clut7_start, 0));
  EXPECT_EQ(d.lct(kit::kLctA0, 0, 1), 0xDB00003Fu);
  EXPECT_EQ(d.lct(kit::kLctA1, 0, 1), 0xDB00003Fu);
  EXPECT_EQ(kit::call_count(init_map_start), 0);
  EXPECT_EQ(kit::call_count(sattenuation_start), 0);
  EXPECT_EQ(kit::call_count(clean_disc_start), 0);
  EXPECT_EQ(mkt_demo_stop_flag.get(), 0u) << "not written at the normal end";
}

TEST_F(Backgrounds, IntroEndsOverTheWorldMap) {
  kit::replay([] {
    arrange_sequence(0, 16);
    kit::call(play_background_animation_start, {0});
    EXPECT_EQ(shown(), expected(16, 2, background_offsets_0.address(), 14));
    // The map comes in the pass that shows element 14, in the map's colours and coding.
    ASSERT_EQ(kit::call_count(init_map_start), 1) << "no second init_map at the end";
    const int map = nth_call(init_map_start, 0);
    int pictures_before = 0;
    for (int i = 0; i < map; ++i) {
      const kit::Call& c = kit::calls()[size_t(i)];
      if (c.entry == dc_write_lct_instr_start && c.args[2] == 0 && c.args[3] == 0 &&
          (c.args[1] == kit::kLctB0 || c.args[1] == kit::kLctB1))
        ++pictures_before;
    }
    EXPECT_EQ(pictures_before, 15);
    const kit::DisplayCalls& d = kit::display_calls();
    EXPECT_EQ(d.fct(kit::kFctB, 13), clut_block_b.at(1).get());
    EXPECT_EQ(d.fct(kit::kFctB, 141), clut_block_b.at(129).get());
    EXPECT_EQ(d.fct(kit::kFctB, 6), 0x78000400u);
    EXPECT_EQ(world_cursor_x.get(), 256u);
    EXPECT_EQ(world_prev_cursor_x.get(), 256u);
    EXPECT_EQ(world_cursor_y.get(), 80u);
    EXPECT_EQ(world_prev_cursor_y.get(), 80u);
    for (auto g : {world_scroll_x, world_prev_scroll_x, world_scroll_y, world_prev_scroll_y}) EXPECT_EQ(g.get(), 0u);
    // No fade-out over the map at the end, nor a second fade-in; the sound comes back.
    EXPECT_EQ(kit::call_count(fade_out_plane_AB_start), 1) << "only the one before the sequence";
    EXPECT_EQ(kit::call_count(fade_up_plane_B_start), 0);
    EXPECT_EQ(kit::calls_to(sattenuation_start).back().args[0], 0u);
    // The spare area holds again what it held, and its copy stays behind the frame buffers.
    EXPECT_TRUE(spare_area_is_back());
    EXPECT_EQ(read32(plane_a_buffer0.get() + 43008 + 400), 0xA5000000u | 400);
  });
}

TEST_F(Backgrounds, IntroSkippedBeforeTheMapStillEndsOverIt) {
  kit::replay([] {
    // The button goes down at field 60 (a few frames in) and comes up at field 90.
    arrange_sequence(0, 16, {{0, kUp}, {60, kDown}, {90, kUp}});
    kit::call(play_background_animation_start, {0});
    EXPECT_EQ(mkt_demo_stop_flag.get(), 1u);
    // Silence and the abort at once; no frame after the skip; the fade-out only after the
    // release.
    const int silence = nth_call(attenuation_start, int(kit::calls_to(attenuation_start).size()) - 1);
    EXPECT_EQ(kit::calls()[size_t(silence)].args[0], 255u);
    EXPECT_GE(kit::calls()[size_t(silence)].time, kit::field_time(60));
    EXPECT_LT(kit::calls()[size_t(silence)].time, kit::field_time(62));
    const int frames = int(std::count_if(kit::calls().begin(), kit::calls().end(), [](const kit::Call& c) {
      return c.entry == dc_write_lct_instr_start && c.args[2] == 0 && c.args[3] == 0 &&
             (c.args[1] == kit::kLctA0 || c.args[1] == kit::kLctA1);
    }));
    ASSERT_GT(frames, 0);
    EXPECT_LT(frames, 31) << "the sequence was cut short";
    EXPECT_LT(nth_frame(frames - 1), silence) << "no frame after the skip";
    const int fade = nth_call(fade_out_plane_AB_start, 1);
    ASSERT_GT(fade, 0);
    EXPECT_GE(kit::calls()[size_t(fade)].time, kit::field_time(90));
    // The map is put up at the end, faded in, at the place the game had.
    const kit::DisplayCalls& d = kit::display_calls();
    EXPECT_EQ(d.fct(kit::kFctB, 13), clut_block_b.at(1).get());
    EXPECT_EQ(d.fct(kit::kFctB, 78), clut_block_b.at(66).get());
    EXPECT_EQ(d.fct(kit::kFctB, 6), 0x78000400u);
    ASSERT_EQ(kit::call_count(init_map_start), 1);
    ASSERT_EQ(kit::call_count(fade_up_plane_B_start), 1);
    EXPECT_LT(nth_call(init_map_start, 0), nth_call(fade_up_plane_B_start, 0));
    EXPECT_EQ(world_cursor_x.get(), 11u);
    EXPECT_EQ(world_prev_cursor_x.get(), 12u);
    EXPECT_EQ(world_cursor_y.get(), 13u);
    EXPECT_EQ(world_prev_cursor_y.get(), 14u);
    EXPECT_EQ(world_scroll_x.get(), 15u);
    EXPECT_EQ(world_prev_scroll_x.get(), 16u);
    EXPECT_EQ(world_scroll_y.get(), 17u);
    EXPECT_EQ(world_prev_scroll_y.get(), 18u);
    EXPECT_TRUE(spare_area_is_back());
    EXPECT_EQ(kit::call_count(clean_disc_start), 0);
    EXPECT_EQ(kit::calls_to(sattenuation_start).back().args[0], 0u);
  });
}

TEST_F(Backgrounds, AButtonHeldAtTheStartDoesNotSkip) {
  kit::replay([] {
    arrange_sequence(1, 13, {{0, kDown}, {30, kUp}});
    kit::call(play_background_animation_start, {1});
    const auto plays = kit::plays();
    ASSERT_EQ(plays.size(), 2u);
    EXPECT_GE(plays[1].time, kit::field_time(30)) << "the animation starts after the release";
    EXPECT_EQ(shown(), expected(13, 2, background_offsets_1.address(), 12));
    EXPECT_EQ(mkt_demo_stop_flag.get(), 0u);
  });
}

TEST_F(Backgrounds, PlayErrors) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool skip;
    int clean_disc;
  } cases[] = {
      {"a play that cannot start ends the sequence with the clean-disc sign",
       [] { animation_path.set(0xFFFFFFFFu); }, false, 1},
      {"a list not re-armed in time overruns, and the sign follows",
       [] {
         // The fourth flip (the third frame's) holds the routine up for 30 sectors.
         auto flips = std::make_shared<int>(0);
         auto until = std::make_shared<int64_t>(0);
         kit::stand_in(animation_flip_A_start)
             .waits_until([until] { return timebase.counter >= *until; },
                          [flips, until] { *until = ++*flips == 4 ? timebase.counter + 30 * kSectorPeriod : 0; })
             .answers([](const kit::Call&) {
               anim_a_selector.set(1 - anim_a_selector.get());
               return anim_a_selector.get();
             });
       },
       false, 1},
      {"a play error after a skip shows no sign",
       [] { kit::at_time(kit::field_time(70)).set(play_error_flag, 1); }, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] {
      if (c.skip) arrange_sequence(1, 13, {{0, kUp}, {60, kDown}, {90, kUp}});
      else arrange_sequence(1, 13);
      c.arrange();
      kit::call(play_background_animation_start, {1});
      EXPECT_EQ(play_error_flag.get(), 1u);
      ASSERT_EQ(kit::call_count(clean_disc_start), c.clean_disc);
      if (c.clean_disc) {
        const int sign = nth_call(clean_disc_start, 0);
        EXPECT_EQ(nth_call(plane_B_over_A_start, 1), sign + 1) << "plane B in front again after the sign";
      }
      EXPECT_EQ(play_ended_flag.get(), 1u);
    });
  }
}

}  // namespace
