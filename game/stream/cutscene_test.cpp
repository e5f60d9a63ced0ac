#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/stream/stream_stand_ins.h"
#include "game/testkit/kit.h"

namespace {

using CutSceneTest = kit::Test;

constexpr uint32_t kSlotSectors = 1500;
constexpr uint32_t kFrameBytes = 0x3800;

uint32_t frame_buffer(uint32_t i) { return plane_a_buffer0.get() + i * kFrameBytes; }
uint32_t line_start(uint32_t address) { return 0x40000000u | (address & 0xFFFFFF); }

// Slot n of the animation file: `frames` pictures of 7 data sectors of channel 1, the k-th
// filled with k + 1, each followed by a sound sector of channel 0; then the record's end on a
// sound sector, and after it the start of a picture that must never be shown.
void cutscene_disc(uint32_t n, int frames, const std::string& opened_as = "anim") {
  kit::FileScript& f = kit::disc_file("anim", 1, kit::sectors(66 * kSlotSectors));
  uint32_t s = (n - 1) * kSlotSectors;
  for (int k = 0; k < frames; ++k) {
    for (int j = 0; j < 7; ++j) f.sector(s++).data(1).fill(uint8_t(k + 1));
    f.sector(s++).audio(0).fill(0x11);
  }
  f.sector(s++).audio(0).end_of_record().fill(0x11);
  for (int j = 0; j < 7; ++j) f.sector(s++).data(1).fill(0xEE);
  kit::disc_file("world", 2, kit::sectors(1));
  kit::disc_file("music", 3, kit::sectors(1));
  kit::open_game_paths("world", opened_as, "music");
}

// Everything a cut-scene needs, with the pointer's buttons up unless a test scripts them.
void arrange(uint32_t n, int frames, const std::string& opened_as = "anim") {
  streamtest::stand_in_all_callees();
  kit::pointer_script({{0, {384, 240, 0}}});
  cutscene_disc(n, frames, opened_as);
}

// The pictures put on screen: (table, instruction) of every line-start write into line 0.
struct Shown {
  uint32_t lct;
  uint32_t instruction;
  uint32_t first_byte;  // of the picture at that moment
  size_t at;            // index in the call log
};
std::vector<Shown> pictures_shown() {
  std::vector<Shown> out;
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i) {
    const kit::Call& c = log[i];
    if (c.entry != dc_write_lct_instr_start || c.args[3] != 0 || (c.args[4] >> 24) != 0x40) continue;
    out.push_back({c.args[1], c.args[4], c.copies.empty() ? 0u : c.copies[0].byte(0), i});
  }
  return out;
}
void copy_each_picture() {
  kit::stand_in(dc_write_lct_instr_start).copies([](const kit::Call& c) {
    std::vector<kit::Area> a;
    if ((c.args[4] >> 24) == 0x40) a.push_back({c.args[4] & 0xFFFFFF, 1});
    return a;
  });
}

size_t first_index(uint32_t entry) {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].entry == entry) return i;
  return log.size();
}
size_t last_index(uint32_t entry) {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = log.size(); i-- > 0;)
    if (log[i].entry == entry) return i;
  return log.size();
}

void a_scene_to_its_end() {
  arrange(3, 4);
  copy_each_picture();
  write32(palette_instructions.get() + 4, 0x80102030);
  write32(clut_block_a.address() + 4, 0x80AABBCC);
  EXPECT_EQ(kit::call(play_animation_start, {3}), 0u);

  // The play: slot 3 of the animation file, one record of channels 0 and 1, the sound to the
  // output, the pictures into the ring of lists 0, 1, 2 with signal 504.
  ASSERT_EQ(kit::plays().size(), 1u);
  const kit::Play p = kit::plays()[0];
  EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], kit::sectors(2 * kSlotSectors));
  EXPECT_EQ(p.pcb.get(pcb::record_count), 1u);
  EXPECT_EQ(p.pcb.get(pcb::channel_mask), 3u);
  EXPECT_EQ(p.pcb.get(pcb::audio_channel_mask), 1u);
  EXPECT_EQ(p.pcb.get(pcb::signal), 501u);
  EXPECT_EQ(p.pcb.get(pcb::video_cil), 0u);
  EXPECT_EQ(p.pcb.get(pcb::data_cil), rt_data_cil.get());
  EXPECT_EQ(p.data_cil.get(cil::entry(1)), rt_pcl.at(0).get());
  EXPECT_EQ(p.data_cil.get(cil::entry(0)), 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.pcl[i].get(pcl::signal), 504u);
    EXPECT_EQ(p.pcl[i].get(pcl::next), rt_pcl.at((i + 1) % 3).get());
    EXPECT_EQ(p.pcl[i].get(pcl::buffer), frame_buffer(i));
    EXPECT_EQ(p.pcl[i].get(pcl::buffer_size), 7u);
    EXPECT_EQ(p.pcl[i].get(pcl::error_buffer), error_buffer_table.address(i));
    EXPECT_EQ(p.pcl[i].get(pcl::count), 0u);
    EXPECT_EQ(kit::calls_to(init_error_buffer_start)[i].args[1], 0u) << "the second long";
  }
  // The music stops before the play is set up.
  EXPECT_LT(first_index(abort_rtrs_start), first_index(set_pcb_start));
  EXPECT_LT(first_index(abort_rtrs_start), first_index(cdfm_play_start));

  // The ring: 0, 1, 2, 0, each picture into the table off screen, the oldest finished first.
  const std::vector<Shown> shown = pictures_shown();
  ASSERT_EQ(shown.size(), 4u);
  const uint32_t tables[] = {kit::kLctA1, kit::kLctA0, kit::kLctA1, kit::kLctA0};
  const uint32_t lists[] = {0, 1, 2, 0};
  for (uint32_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(shown[k].lct, tables[k]);
    EXPECT_EQ(shown[k].instruction, line_start(frame_buffer(lists[k])));
    EXPECT_EQ(shown[k].first_byte, k + 1);
  }
  // Plane A comes in front once, with the first picture.
  ASSERT_EQ(kit::call_count(plane_A_over_B_start), 1);
  EXPECT_GT(first_index(plane_A_over_B_start), shown[0].at);
  EXPECT_LT(first_index(plane_A_over_B_start), shown[1].at);

  // Afterwards: silence, then the stop; plane A in colour lookup with the game's colours,
  // behind plane B, the sound back on.
  const std::vector<kit::Call> att = kit::calls_to(attenuation_start);
  ASSERT_EQ(att.size(), 3u);
  EXPECT_EQ(att[0].args[0], 0u);
  EXPECT_EQ(att[1].args[0], 255u);
  EXPECT_EQ(att[2].args[0], 0u);
  EXPECT_LE(att[1].time, kit::calls_to(cdfm_abort_start).back().time);
  EXPECT_LT(last_index(attenuation_start), kit::calls().size());
  EXPECT_GT(last_index(set_fctA_clut7_start), last_index(cdfm_abort_start));
  const kit::DisplayCalls& d = kit::display_calls();
  std::vector<kit::DisplayBlock> colours;
  for (const kit::DisplayBlock& b : d.blocks)
    if (b.entry == dc_write_fct_block_start) colours.push_back(b);
  ASSERT_EQ(colours.size(), 4u);
  EXPECT_EQ(colours[0].words[0], 0x80AABBCCu) << "the scene's colours first";
  EXPECT_EQ(colours[0].first, 13);
  EXPECT_EQ(colours[1].first, 78);
  EXPECT_EQ(d.fct(kit::kFctA, 13), 0x80102030u) << "the game's colours after";
  EXPECT_EQ(d.fct(kit::kFctA, 5), 0xC2000001u) << "plane B in front";
  EXPECT_EQ(d.lct(kit::kLctA0, 0, 1), 0xDB00003Fu);
  EXPECT_EQ(d.lct(kit::kLctA1, 0, 1), 0xDB00003Fu);
  EXPECT_EQ(kit::call_count(clean_disc_start), 0);
  EXPECT_EQ(kit::call_count(convert_palette_start), 0);
  EXPECT_EQ(play_ended_flag.get(), 1u);
}

TEST_F(CutSceneTest, ASceneRunsItsRingToTheEndOfItsRecord) { a_scene_to_its_end(); }
TEST_F(CutSceneTest, ASceneAgreesWithYields) { kit::replay(a_scene_to_its_end); }

// How a scene begins and ends: a held button, a skip, a failure, a play that cannot start.
struct EndCase {
  const char* name;
  std::function<void()> arrange;
  uint32_t result;
  bool clean_disc;
  std::function<void()> check;
};

const std::vector<EndCase>& end_cases() {
  static const std::vector<EndCase> cases = {
      {"a button held on entry is let go after the seek and before the clears",
       [] {
         arrange(5, 3);
         kit::pointer_script({{0, {384, 240, 1}}, {9, {384, 240, 0}}});
       },
       0, false,
       [] {
         EXPECT_LT(first_index(os9_seek_start), first_index(debounce_trig_start));
         EXPECT_LT(first_index(debounce_trig_start), first_index(clear_wide_buffer_start));
         ASSERT_EQ(kit::calls_to(cdfm_play_start).size(), 1u);
         EXPECT_GE(kit::calls_to(cdfm_play_start)[0].time, kit::field_time(9)) << "the play waits for the release";
         EXPECT_EQ(pictures_shown().size(), 3u) << "the released button skips nothing";
       }},
      {"a skip: silence, the stop, the release; no sign even with the error flag set",
       [] {
         arrange(5, 6);
         kit::pointer_script({{0, {384, 240, 0}}, {15, {384, 240, 2}}, {22, {384, 240, 0}}});
         kit::at_time(kit::field_time(15)).set(play_error_flag, 1);
       },
       1, false,
       [] {
         const std::vector<kit::Call>& log = kit::calls();
         size_t mute = log.size();
         for (size_t i = 0; i < log.size(); ++i)
           if (log[i].entry == attenuation_start && log[i].args[0] == 255) mute = i;
         const size_t stop = last_index(cdfm_abort_start);  // the scene's own, after abort_rtrs's
         ASSERT_LT(mute, stop);
         ASSERT_LT(stop, last_index(pt_status_start)) << "the release is awaited after the stop";
         EXPECT_GE(kit::calls_to(pt_status_start).back().time, kit::field_time(22));
         EXPECT_GT(kit::calls_to(pt_status_start).back().time, kit::calls_to(cdfm_abort_start).back().time);
         EXPECT_LT(pictures_shown().size(), 6u);
         EXPECT_GE(pictures_shown().size(), 1u);
       }},
      {"a play that fails on the disc shows the clean-disc sign",
       [] {
         arrange(5, 3);
         // List 1 is still full when the stream comes to it: an overrun.
         kit::at_call(cdfm_play_start, 1).set_memory(rt_pcl.at(1).get() + pcl::control.offset, 1, pcl::control_full);
       },
       0, true,
       [] {
         EXPECT_EQ(pictures_shown().size(), 1u);
         EXPECT_EQ(play_error_flag.get(), 1u);
         EXPECT_GT(first_index(clean_disc_start), last_index(set_fctA_clut7_start));
         EXPECT_GT(last_index(plane_B_over_A_start), first_index(clean_disc_start));
         EXPECT_EQ(kit::calls_to(clear_wide_buffer_start).back().args[0], plane_a_buffer1.get());
         EXPECT_GT(last_index(clear_wide_buffer_start), first_index(clean_disc_start));
       }},
      {"a play that cannot start ends at once with the sign",
       [] { arrange(5, 3, "missing"); },
       0, true,
       [] {
         EXPECT_EQ(animation_path.get(), 0xFFFFFFFFu);
         EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].d0, 0xFFFFFFFFu);
         EXPECT_EQ(pictures_shown().size(), 0u);
         EXPECT_EQ(kit::call_count(plane_A_over_B_start), 0);
         EXPECT_LT(kit::fields(), 10);
       }},
      {"a record that ends before any picture never brings plane A in front",
       [] { arrange(5, 0); },
       0, false,
       [] {
         EXPECT_EQ(pictures_shown().size(), 0u);
         EXPECT_EQ(kit::call_count(plane_A_over_B_start), 0);
         EXPECT_EQ(kit::call_count(set_fctA_clut7_start), 1) << "the restore steps run as usual";
       }},
  };
  return cases;
}

void run_end_case(const EndCase& c) {
  c.arrange();
  EXPECT_EQ(kit::call(play_animation_start, {5}), c.result);
  EXPECT_EQ(kit::call_count(clean_disc_start), c.clean_disc ? 1 : 0);
  EXPECT_EQ(play_ended_flag.get(), 1u);
  EXPECT_EQ(kit::calls_to(attenuation_start).back().args[0], 0u) << "the sound back on";
  EXPECT_EQ(kit::display_calls().fct(kit::kFctA, 5), 0xC2000001u) << "plane B in front";
  c.check();
}

TEST_F(CutSceneTest, EntryAndEnd) {
  for (const EndCase& c : end_cases()) {
    SCOPED_TRACE(c.name);
    kit::reset();
    run_end_case(c);
  }
}

TEST_F(CutSceneTest, EntryAndEndAgreeWithYields) {
  for (const EndCase& c : end_cases()) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] { run_end_case(c); });
  }
}

// The ended flag and the frame flag both set when the loop tests them: the loop ends and the
// waiting picture is not shown.
void ended_with_a_picture_waiting() {
  arrange(5, 4);
  // The third field wait is the one after the first picture.
  kit::at_call(wait_for_line_event_start, 3).set(anim_frame_flag, 1).set(play_ended_flag, 1);
  EXPECT_EQ(kit::call(play_animation_start, {5}), 0u);
  EXPECT_EQ(pictures_shown().size(), 1u);
  EXPECT_EQ(anim_frame_flag.get(), 1u) << "left for no one";
  EXPECT_EQ(kit::call_count(plane_A_over_B_start), 1);
}

TEST_F(CutSceneTest, APictureWaitingWhenTheRecordEndsIsNotShown) { ended_with_a_picture_waiting(); }
TEST_F(CutSceneTest, APictureWaitingAgreesWithYields) { kit::replay(ended_with_a_picture_waiting); }

// The lantern burns down only after scene 25 played on a playfield; a playfield scene also
// shows the place's colours on plane B first and leaves plane A in front.
TEST_F(CutSceneTest, TheLanternAfterScene25OnAPlayfield) {
  struct Case {
    uint32_t scene;
    uint32_t on_playfield;
    bool lantern;
  } cases[] = {{25, 1, true}, {25, 0, false}, {7, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "scene " << c.scene << " on the playfield " << c.on_playfield);
    kit::reset();
    arrange(c.scene, 1);
    place_active.set(c.on_playfield);
    EXPECT_EQ(kit::call(play_animation_start, {c.scene}), 0u);
    EXPECT_EQ(pictures_shown().size(), 1u);
    if (c.lantern) {
      ASSERT_EQ(kit::call_count(dim_lantern_start), 1);
      ASSERT_EQ(kit::call_count(lantern_brightness_start), 1);
      const size_t dim = first_index(dim_lantern_start);
      EXPECT_LT(dim, first_index(lantern_brightness_start));
      EXPECT_GT(dim, last_index(cdfm_abort_start)) << "never while the scene plays";
      EXPECT_LT(first_index(lantern_brightness_start), last_index(set_fctA_clut7_start));
    } else {
      EXPECT_EQ(kit::call_count(dim_lantern_start), 0);
      EXPECT_EQ(kit::call_count(lantern_brightness_start), 0);
    }
    EXPECT_EQ(kit::call_count(convert_palette_start), int(c.on_playfield));
    if (c.on_playfield) {
      EXPECT_LT(first_index(convert_palette_start), first_index(abort_rtrs_start));
    }
    EXPECT_EQ(kit::display_calls().fct(kit::kFctA, 5), c.on_playfield ? 0xC2000000u : 0xC2000001u);
  }
}

}  // namespace
