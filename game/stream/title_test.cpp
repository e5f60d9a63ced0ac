#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/stream/stream_stand_ins.h"
#include "game/testkit/kit.h"

namespace {

using TitleTest = kit::Test;

constexpr uint32_t kPictures = 87000, kAnimation = 88500;
constexpr uint32_t kFrameBytes = 0x3800;

uint32_t frame_buffer(uint32_t i) { return plane_a_buffer0.get() + i * kFrameBytes; }
uint32_t line_start(uint32_t address) { return 0x40000000u | (address & 0xFFFFFF); }

// A sector whose first colour, at `at`, is the RGB triple rgb.
std::vector<uint8_t> palette_sector(uint32_t at, uint32_t rgb) {
  std::vector<uint8_t> b(at + 3, 0);
  b[at] = uint8_t(rgb >> 16);
  b[at + 1] = uint8_t(rgb >> 8);
  b[at + 2] = uint8_t(rgb);
  return b;
}

constexpr uint32_t kFirstB = 0x123456, kSecondB = 0x654321, kClosingA = 0xABCDEF, kAnimationA = 0x0F0E0D;

// The two slots. Slot 59: the five blocks in one record. Slot 60: four records ending on
// sound sectors at the given sectors from the slot's start, the pictures of the second record
// from `frames_at` on (7 data sectors of channel 1 each, the k-th filled with k + 1).
struct TitleDisc {
  uint32_t first = 100, second = 205, third = 300, fourth = 400;
  uint32_t frames_at = 180;
  int frames = 3;
  std::string opened_as = "anim";
  bool overrun_in_first = false;  // pictures in the first record, with nothing to show them
};

void title_disc(const TitleDisc& t) {
  kit::FileScript& f = kit::disc_file("anim", 1, kit::sectors(66 * 1500));
  uint32_t s = kPictures;
  f.sector(s++).data(0).bytes(palette_sector(4, kFirstB));
  f.sector(s++).data(0).bytes(palette_sector(4, kSecondB));
  f.sector(s++).video(0).fill(0x21);
  f.sector(s++).data(1).bytes(palette_sector(4, kClosingA));
  f.sector(s++).video(1).fill(0x43);
  f.sector(s++).data(2).bytes(palette_sector(0, kAnimationA)).end_of_record();
  const uint32_t a = kAnimation;
  for (uint32_t r = 0; r < t.first; r += 10) f.sector(a + r).audio(0).fill(0x11);
  if (t.overrun_in_first)
    for (uint32_t r = 0; r < 22; ++r) f.sector(a + 20 + r).data(1).fill(0x77);
  for (int k = 0; k < t.frames; ++k)
    for (uint32_t j = 0; j < 7; ++j) f.sector(a + t.frames_at + 8 * uint32_t(k) + j).data(1).fill(uint8_t(k + 1));
  for (uint32_t end : {t.first, t.second, t.third, t.fourth}) f.sector(a + end).audio(0).end_of_record().fill(0x11);
  kit::disc_file("world", 2, kit::sectors(1));
  kit::disc_file("music", 3, kit::sectors(1));
  kit::open_game_paths("world", t.opened_as, "music");
}

void arrange(const TitleDisc& t = {}) {
  streamtest::stand_in_all_callees();
  kit::spy(lib_memset_start).args(3);
  kit::pointer_script({{0, {384, 240, 0}}});
  kit::set_time_limit(kit::seconds(30));
  title_disc(t);
}

size_t first_index(uint32_t entry, size_t from = 0) {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = from; i < log.size(); ++i)
    if (log[i].entry == entry) return i;
  return log.size();
}
size_t last_index(uint32_t entry) {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = log.size(); i-- > 0;)
    if (log[i].entry == entry) return i;
  return log.size();
}
int count_between(uint32_t entry, size_t from, size_t to) {
  int n = 0;
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = from; i < to && i < log.size(); ++i) n += log[i].entry == entry;
  return n;
}
// The closing steps begin with the transparency written into FCT A entry 1.
size_t closing_index() {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].entry == dc_write_fct_instr_start && log[i].args[3] == 0xC1800801) return i;
  return log.size();
}

// The animation's pictures put on screen: line-start writes into lct_a0 or lct_a1 that name
// one of the ring's buffers.
struct Shown {
  uint32_t lct;
  uint32_t instruction;
  size_t at;
};
std::vector<Shown> pictures_shown() {
  std::vector<Shown> out;
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i) {
    const kit::Call& c = log[i];
    if (c.entry != dc_write_lct_instr_start || c.args[3] != 0) continue;
    for (uint32_t k = 0; k < 3; ++k)
      if (c.args[4] == line_start(frame_buffer(k))) out.push_back({c.args[1], c.args[4], i});
  }
  return out;
}
size_t second_picture_index() {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].entry == dc_write_lct_instr_start && log[i].args[1] == kit::kLctB0 &&
        log[i].args[4] == line_start(plane_b_buffer.get() + 6972))
      return i;
  return log.size();
}
bool second_picture_shown() { return second_picture_index() < kit::calls().size(); }
size_t last_index_before(uint32_t entry, size_t before) {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = before; i-- > 0;)
    if (log[i].entry == entry) return i;
  return log.size();
}

// The title's image contribution factors, run by run. A run is a stretch of the title's own
// set_icf calls with at most one field wait from one to the next: the passes of a fade, or the
// calls of one setting. Any other call of the title ends it. Per run and table: the plane, the
// first and last factor and the count of calls.
std::vector<std::string> factor_runs() {
  struct Table {
    uint32_t lct, plane, first, last;
    int count;
  };
  std::vector<std::string> out;
  std::vector<Table> run;
  int runs = 0, waits = 0;
  bool broken = true;
  auto name = [](uint32_t lct) -> std::string {
    const char* names[] = {"lct_a0", "lct_a1", "lct_b0", "lct_b1"};
    return lct >= kit::kLctA0 && lct <= kit::kLctB1 ? names[lct - kit::kLctA0] : "lct " + std::to_string(lct);
  };
  auto close = [&] {
    for (const Table& t : run)
      out.push_back("run " + std::to_string(runs) + ", " + name(t.lct) + ", plane " + std::to_string(t.plane) + ": " +
                    std::to_string(t.first) + " to " + std::to_string(t.last) + " in " + std::to_string(t.count));
    run.clear();
  };
  for (const kit::Call& c : kit::calls()) {
    if (c.return_address < play_title_start || c.return_address >= install_palette_start) continue;
    if (c.entry == wait_for_line_event_start) {
      ++waits;
      continue;
    }
    if (c.entry != set_icf_start) {
      broken = true;
      continue;
    }
    if (broken || waits > 1) {
      close();
      ++runs;
    }
    broken = false;
    waits = 0;
    Table* t = nullptr;
    for (Table& r : run)
      if (r.lct == c.args[0]) t = &r;
    if (!t) t = &run.emplace_back(Table{c.args[0], c.args[1], c.args[2], 0, 0});
    EXPECT_EQ(c.args[1], t->plane) << "one plane per table in a run";
    t->last = c.args[2];
    ++t->count;
  }
  close();
  return out;
}

// What every path leaves.
void expect_end_state() {
  const kit::DisplayCalls& d = kit::display_calls();
  EXPECT_EQ(d.fct(kit::kFctA, 1), 0xC1800801u);
  EXPECT_EQ(d.fct(kit::kFctB, 6), 0x78000400u);
  EXPECT_EQ(d.lct(kit::kLctA0, 0, 1), 0xDB00003Fu);
  EXPECT_EQ(d.lct(kit::kLctA1, 0, 1), 0xDB00003Fu);
  EXPECT_EQ(d.lct(kit::kLctB0, 0, 1), 0xDC000000u);
  EXPECT_EQ(d.lct(kit::kLctB1, 0, 1), 0xDC000000u);
  EXPECT_EQ(d.fct(kit::kFctA, 5), 0xC2000001u) << "plane B in front";
  ASSERT_LT(closing_index(), kit::calls().size());
  EXPECT_EQ(count_between(set_fctA_clut7_start, closing_index(), kit::calls().size()), 1);
  EXPECT_EQ(kit::call_count(set_fctA_clut7_start), 1);
  // The music was stopped before either play.
  EXPECT_LT(first_index(abort_rtrs_start), first_index(cdfm_play_start));
}

void the_whole_title() {
  arrange();
  kit::spy(set_icf_start).args(3);
  kit::call(play_title_start);
  expect_end_state();

  const std::vector<kit::Play> plays = kit::plays();
  ASSERT_EQ(plays.size(), 2u);
  const std::vector<kit::Call> seeks = kit::calls_to(os9_seek_start);
  ASSERT_EQ(seeks.size(), 2u);
  EXPECT_EQ(seeks[0].args[1], 178176000u);
  EXPECT_EQ(seeks[1].args[1], 181248000u);
  // Slot 59: one record of channels 0-2 by kind into five lists of 255 sectors, signal 0.
  const kit::Play& p = plays[0];
  EXPECT_EQ(p.pcb.get(pcb::record_count), 1u);
  EXPECT_EQ(p.pcb.get(pcb::channel_mask), 7u);
  EXPECT_EQ(p.pcb.get(pcb::audio_channel_mask), 0u);
  EXPECT_EQ(p.pcb.get(pcb::video_cil), rt_video_cil.get());
  EXPECT_EQ(p.pcb.get(pcb::data_cil), rt_data_cil.get());
  EXPECT_EQ(p.data_cil.get(cil::entry(0)), rt_pcl.at(0).get());
  EXPECT_EQ(p.video_cil.get(cil::entry(0)), rt_pcl.at(1).get());
  EXPECT_EQ(p.data_cil.get(cil::entry(1)), rt_pcl.at(2).get());
  EXPECT_EQ(p.video_cil.get(cil::entry(1)), rt_pcl.at(3).get());
  EXPECT_EQ(p.data_cil.get(cil::entry(2)), rt_pcl.at(4).get());
  const uint32_t buffers[] = {plane_b_buffer1.get(), plane_b_buffer.get(), plane_a_buffer1.get(),
                              plane_a_buffer1.get() + 2048, plane_b_buffer2.get()};
  for (uint32_t i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(p.pcl[i].get(pcl::buffer), buffers[i]);
    EXPECT_EQ(p.pcl[i].get(pcl::buffer_size), 255u);
    EXPECT_EQ(p.pcl[i].get(pcl::signal), 0u);
    EXPECT_EQ(p.pcl[i].get(pcl::next), 0u);
  }
  // Slot 60: four records, the sound to the output, the pictures through the ring.
  const kit::Play& q = plays[1];
  EXPECT_EQ(q.pcb.get(pcb::record_count), 4u);
  EXPECT_EQ(q.pcb.get(pcb::channel_mask), 3u);
  EXPECT_EQ(q.pcb.get(pcb::audio_channel_mask), 1u);
  EXPECT_EQ(q.pcb.get(pcb::video_cil), 0u);
  EXPECT_EQ(q.data_cil.get(cil::entry(1)), rt_pcl.at(0).get());
  EXPECT_EQ(q.data_cil.get(cil::entry(0)), 0u);
  for (uint32_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(q.pcl[i].get(pcl::buffer), frame_buffer(i));
    EXPECT_EQ(q.pcl[i].get(pcl::next), rt_pcl.at((i + 1) % 3).get());
    EXPECT_EQ(q.pcl[i].get(pcl::signal), 504u);
    EXPECT_EQ(q.pcl[i].get(pcl::buffer_size), 7u);
    EXPECT_EQ(q.pcl[i].get(pcl::error_buffer), 0u);
  }
  const std::vector<kit::Call> clear = kit::calls_to(lib_memset_start);
  ASSERT_EQ(clear.size(), 1u);
  EXPECT_EQ(clear[0].args[0], plane_a_buffer0.get());
  EXPECT_EQ(clear[0].args[2], 43008u);

  // The palettes from their places in the loaded blocks; the last ones stay.
  const std::vector<kit::Call> palettes = kit::calls_to(install_palette_start);
  ASSERT_EQ(palettes.size(), 4u);
  EXPECT_EQ(palettes[0].args[1], plane_b_buffer2.get());
  EXPECT_EQ(palettes[1].args[1], plane_b_buffer1.get() + 4);
  EXPECT_EQ(palettes[2].args[1], plane_b_buffer1.get() + 2052);
  EXPECT_EQ(palettes[3].args[1], plane_a_buffer1.get() + 4);
  const kit::DisplayCalls& d = kit::display_calls();
  EXPECT_EQ(d.fct(kit::kFctB, 13), 0x80000000u | kSecondB);
  EXPECT_EQ(d.fct(kit::kFctA, 13), 0x80000000u | kClosingA);
  EXPECT_EQ(d.lct(kit::kLctB0, 0, 0), line_start(plane_b_buffer.get() + 6972));
  // The closing picture goes into both plane-A tables before the closing steps, which put
  // plane A back on its own buffers.
  for (uint32_t lct : {kit::kLctA0, kit::kLctA1}) {
    SCOPED_TRACE(lct);
    size_t at = kit::calls().size();
    for (size_t i = 0; i < kit::calls().size(); ++i) {
      const kit::Call& c = kit::calls()[i];
      if (c.entry == dc_write_lct_instr_start && c.args[1] == lct &&
          c.args[4] == line_start(plane_a_buffer1.get() + 2048))
        at = i;
    }
    EXPECT_GT(at, last_index(install_palette_start)) << "after the closing picture's palette";
    EXPECT_LT(at, closing_index());
  }
  ASSERT_TRUE(d.join(kit::kLctB4, 2).has_value());
  EXPECT_EQ(d.join(kit::kLctB4, 2)->target, kit::kLctB0);

  // The animation: 0, 1, 2 into the table off screen, the first into lct_a1; plane A comes in
  // front with the first picture, once.
  const std::vector<Shown> shown = pictures_shown();
  ASSERT_EQ(shown.size(), 3u);
  const uint32_t tables[] = {kit::kLctA1, kit::kLctA0, kit::kLctA1};
  for (uint32_t k = 0; k < 3; ++k) {
    EXPECT_EQ(shown[k].lct, tables[k]);
    EXPECT_EQ(shown[k].instruction, line_start(frame_buffer(k)));
  }
  ASSERT_EQ(kit::call_count(plane_A_over_B_start), 1);
  EXPECT_GT(first_index(plane_A_over_B_start), shown[0].at);
  EXPECT_LT(first_index(plane_A_over_B_start), shown[1].at);
  EXPECT_TRUE(second_picture_shown());
  EXPECT_EQ(kit::call_count(fade_out_plane_A_start), 0);
  EXPECT_EQ(kit::call_count(fade_out_plane_B_start), 0);
  // The fades and the hold: 54 + 54 + 54 + 54 + 120 + 54 fields, and the two of the closing.
  EXPECT_EQ(kit::call_count(wait_for_line_event_start), 54 * 5 + 120 + 3 + 2);

  // The seven fades at the title's full level of 53, between plane A's setting before the
  // second play and its 63 at the close.
  const std::vector<std::string> want = {
      "run 1, lct_a0, plane 0: 53 to 53 in 1",
      "run 1, lct_a1, plane 0: 53 to 53 in 1",
      "run 2, lct_b0, plane 1: 0 to 53 in 54",  // the title picture fades in
      "run 2, lct_b1, plane 1: 0 to 53 in 54",
      "run 3, lct_b0, plane 1: 53 to 0 in 54",  // and out
      "run 3, lct_b1, plane 1: 53 to 0 in 54",
      "run 4, lct_a0, plane 0: 53 to 0 in 54",  // the crossfade to plane B
      "run 4, lct_a1, plane 0: 53 to 0 in 54",
      "run 4, lct_b0, plane 1: 0 to 53 in 54",
      "run 4, lct_b1, plane 1: 0 to 53 in 54",
      "run 5, lct_a0, plane 0: 0 to 53 in 54",  // the crossfade to the closing picture
      "run 5, lct_a1, plane 0: 0 to 53 in 54",
      "run 5, lct_b0, plane 1: 53 to 0 in 54",
      "run 5, lct_b1, plane 1: 53 to 0 in 54",
      "run 6, lct_a0, plane 0: 53 to 0 in 54",  // which fades out
      "run 6, lct_a1, plane 0: 53 to 0 in 54",
      "run 7, lct_a0, plane 0: 63 to 63 in 1",
      "run 7, lct_a1, plane 0: 63 to 63 in 1",
  };
  const std::vector<std::string> runs = factor_runs();
  EXPECT_EQ(runs.size(), want.size());
  for (size_t i = 0; i < runs.size() && i < want.size(); ++i) EXPECT_EQ(runs[i], want[i]);
}

TEST_F(TitleTest, TheWholeTitle) { the_whole_title(); }
TEST_F(TitleTest, TheWholeTitleAgreesWithYields) { kit::replay(the_whole_title); }

// The paths that skip or fail, with what each must show.
struct PathCase {
  const char* name;
  std::function<void()> arrange;
  std::function<void()> check;
};

const std::vector<PathCase>& path_cases() {
  static const std::vector<PathCase> cases = {
      {"a button at the first test of the first record: plane B fades out, then the close",
       [] {
         arrange();
         kit::pointer_script({{0, {384, 240, 1}}, {120, {384, 240, 0}}});
       },
       [] {
         ASSERT_EQ(kit::call_count(check_buttons_start), 1);
         EXPECT_EQ(kit::calls_to(check_buttons_start)[0].d0, 1u);
         const size_t skip = first_index(check_buttons_start);
         EXPECT_EQ(count_between(wait_for_line_event_start, skip, closing_index()), 54);
         EXPECT_EQ(pictures_shown().size(), 0u);
         EXPECT_FALSE(second_picture_shown());
         EXPECT_EQ(kit::call_count(install_palette_start), 2);
         EXPECT_EQ(kit::call_count(fade_out_plane_A_start) + kit::call_count(fade_out_plane_B_start), 0);
       }},
      {"a skip during the animation: plane A goes dark with no field waits",
       [] {
         arrange();
         kit::at_call(animation_flip_A_start, 2).buttons(1);
         kit::at_call(cdfm_abort_start, 4).buttons(0);  // check_buttons' stop, after abort_rtrs's three
       },
       [] {
         ASSERT_EQ(kit::call_count(fade_out_plane_A_start), 1);
         const size_t fade = first_index(fade_out_plane_A_start);
         EXPECT_EQ(count_between(wait_for_line_event_start, fade, closing_index()), 0);
         EXPECT_EQ(pictures_shown().size(), 1u);
         EXPECT_EQ(kit::call_count(plane_A_over_B_start), 1);
         EXPECT_FALSE(second_picture_shown());
         EXPECT_EQ(kit::call_count(fade_out_plane_B_start), 0);
       }},
      {"a skip while the second plane-B picture shows: plane B goes dark at once",
       [] {
         arrange();
         kit::at_call(install_palette_start, 4).buttons(2);
         kit::at_call(cdfm_abort_start, 4).buttons(0);  // check_buttons' stop, after abort_rtrs's three
       },
       [] {
         ASSERT_EQ(kit::call_count(fade_out_plane_B_start), 1);
         EXPECT_EQ(count_between(wait_for_line_event_start, first_index(fade_out_plane_B_start), closing_index()), 0);
         EXPECT_TRUE(second_picture_shown());
         EXPECT_EQ(kit::call_count(fade_out_plane_A_start), 0);
         EXPECT_EQ(pictures_shown().size(), 3u);
       }},
      {"a record that ends during the fade-out skips the animation",
       [] {
         TitleDisc t;
         t.second = 130;
         t.frames = 0;
         arrange(t);
       },
       [] {
         EXPECT_EQ(pictures_shown().size(), 0u);
         EXPECT_EQ(kit::call_count(plane_A_over_B_start), 0);
         // The second picture follows the fade-out's last field at once.
         const size_t second = second_picture_index();
         EXPECT_EQ(count_between(wait_for_line_event_start, last_index_before(check_buttons_start, second), second), 54);
         EXPECT_TRUE(second_picture_shown());
       }},
      {"a title whose plays cannot start runs to its close by itself",
       [] {
         TitleDisc t;
         t.opened_as = "missing";
         arrange(t);
       },
       [] {
         EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].d0, 0xFFFFFFFFu);
         EXPECT_EQ(kit::call_count(check_buttons_start), 0);
         EXPECT_EQ(pictures_shown().size(), 0u);
         EXPECT_TRUE(second_picture_shown());
         EXPECT_EQ(kit::call_count(wait_for_line_event_start), 54 * 5 + 120 + 2);
       }},
      {"a play that fails in its first record does not wait for a button later",
       [] {
         TitleDisc t;
         t.overrun_in_first = true;
         arrange(t);
       },
       [] {
         EXPECT_EQ(play_error_flag.get(), 1u);
         EXPECT_EQ(pictures_shown().size(), 0u);
         EXPECT_TRUE(second_picture_shown());
         EXPECT_EQ(kit::call_count(fade_out_plane_A_start) + kit::call_count(fade_out_plane_B_start), 0);
       }},
  };
  return cases;
}

void run_path(const PathCase& c) {
  c.arrange();
  kit::call(play_title_start);
  expect_end_state();
  c.check();
}

TEST_F(TitleTest, EveryPathEndsTheSame) {
  for (const PathCase& c : path_cases()) {
    SCOPED_TRACE(c.name);
    kit::reset();
    run_path(c);
  }
}

TEST_F(TitleTest, EveryPathAgreesWithYields) {
  for (const PathCase& c : path_cases()) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] { run_path(c); });
  }
}

}  // namespace
