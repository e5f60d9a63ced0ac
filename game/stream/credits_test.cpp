// The credits on the scripted animation file, through the real file manager and the game's
// signal handler: the stream and its line table, the scroll, the fade-out and the notice.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

#include "game/stream/sequence_fixture.h"

namespace {

using seqtest::line_start;
using seqtest::slot_sector;
using Credits = kit::Test;
using PointerSteps = std::initializer_list<std::pair<int64_t, kit::PointerState>>;

constexpr uint32_t kVideoSector = 2324;
constexpr kit::PointerState kUp{384, 240, 0}, kDown{384, 240, 1};

// Entry k of the line table: line k mod 240 of page 0, 1, 2 and page 0 again, run by run; the
// first entry of every run shows line 1 of page 0.
uint32_t table_entry(uint32_t k) {
  static constexpr uint32_t pages[] = {0, 92960, 185920, 0};
  const uint32_t line = k % 240;
  if (line == 0) return line_start(plane_b_buffer.get() + 384);
  return line_start(plane_b_buffer.get() + pages[k / 240] + 384 * line);
}
uint32_t table() { return plane_a_buffer1.get(); }

// The palette record's data: 128 RGB triples at byte 4.
std::vector<uint8_t> palette_record() {
  std::vector<uint8_t> bytes(4 + 384);
  for (uint32_t i = 0; i < 384; ++i) bytes[4 + i] = uint8_t(7 * i + 3);
  return bytes;
}

// The credits stream from sector 41 of its slot: record 1 is the palette sector at relative
// sector `palette_at`; every later record ends at a sector of `ends` (an empty sector of data
// channel 0, which no list takes). Page 0's first video sector comes at sector 1.
void credits_stream(kit::FileScript& f, uint32_t base, const std::vector<uint32_t>& ends, uint32_t palette_at) {
  f.sector(base + palette_at).data(1).bytes(palette_record()).end_of_record();
  f.sector(base + 1).video(1).fill(0x11);
  for (uint32_t at : ends) f.sector(base + at).data(0).end_of_record();
}
// 17 record ends after the palette's: the scroll starts at sector 2 and runs until the last
// record begins at `last_begins`; the last ends at `last_ends`.
std::vector<uint32_t> ends_with_last(uint32_t last_begins, uint32_t last_ends) {
  std::vector<uint32_t> ends{2};
  for (uint32_t i = 0; i < 14; ++i) ends.push_back(10 + 10 * i);
  ends.push_back(last_begins);
  ends.push_back(last_ends);
  return ends;
}

// The routine's own calls at `entry` (not its callees').
std::vector<kit::Call> own(uint32_t entry) {
  std::vector<kit::Call> out;
  for (const kit::Call& c : kit::calls_to(entry))
    if (c.return_address >= roll_credits_start && c.return_address < play_background_animation_start)
      out.push_back(c);
  return out;
}
std::vector<kit::Call> between(const std::vector<kit::Call>& calls, int64_t from, int64_t to) {
  std::vector<kit::Call> out;
  for (const kit::Call& c : calls)
    if (c.time >= from && c.time < to) out.push_back(c);
  return out;
}

// The credits on the scripted disc, with the pointer as scripted; the display calls recorded;
// convert_palette and load_piracy stood in for; spies on what the checks look at, the waits
// keeping copies of the control block and of list 0.
// `more` adds sectors to the stream (given its first sector).
void arrange_credits(const std::vector<uint32_t>& ends, PointerSteps pointer = {{0, kUp}}, uint32_t palette_at = 0,
                     const std::function<void(kit::FileScript&, uint32_t)>& more = {}) {
  kit::set_time_limit(kit::seconds(60));
  display_variant_flag.set(0);
  kit::FileScript& f = seqtest::animation_file();
  credits_stream(f, slot_sector(61, 41), ends, palette_at);
  if (more) more(f, slot_sector(61, 41));
  seqtest::open_paths();
  kit::record_display_calls();
  kit::pointer_script(pointer);
  kit::spy_plays();
  kit::stand_in(gc_hide_start).args(1);
  kit::stand_in(convert_palette_start).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{current_palette.address(), 384}};
  });
  kit::stand_in(load_piracy_start);
  kit::spy(abort_rtrs_start);
  kit::spy(set_icf_start).args(3);
  kit::spy(sattenuation_start).args(1);
  kit::spy(fade_up_plane_B_start);
  kit::spy(fade_out_plane_B_start);
  kit::spy(wait_for_line_event_start).copies([](const kit::Call&) {
    return std::vector<kit::Area>{{rt_pcb.get(), pcb::size}, {rt_pcl.at(0).get(), pcl::size}};
  });
}

// The scroll windows: the blocks roll_credits writes between the first (page 0 before play)
// and the last (page 0 again for the notice).
std::vector<kit::Call> windows() {
  std::vector<kit::Call> blocks = own(dc_write_lct_block_start);
  if (blocks.size() < 2) return {};
  return {blocks.begin() + 1, blocks.end() - 1};
}

TEST_F(Credits, StartPlaysTheStreamFromSector41OfItsSlot) {
  struct Case {
    uint32_t variant, sector;
  } cases[] = {{0, 90041}, {1, 96041}, {0x80000000u, 96041}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.variant);
    kit::replay([&c] {
      seqtest::animation_file();
      seqtest::open_paths();
      kit::spy_plays();
      kit::spy(abort_rtrs_start);
      display_variant_flag.set(c.variant);
      mem_fill(rt_video_cil.get(), 0xFF, 128);
      mem_fill(rt_data_cil.get(), 0xFF, 128);
      play_ended_flag.set(1), play_trigger_flag.set(1), play_error_flag.set(1);
      EXPECT_EQ(kit::call(start_playing_credits_start), 0u);

      const auto plays = kit::plays();
      ASSERT_EQ(plays.size(), 1u);
      const kit::Play& p = plays[0];
      EXPECT_LT(seqtest::next_call(abort_rtrs_start), seqtest::next_call(cdfm_play_start));
      EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], kit::sectors(c.sector));
      EXPECT_EQ(p.path, animation_path.get());
      EXPECT_EQ(kit::pcb_fields(p),
                (kit::PcbFields{501, 18, 3, 1, rt_video_cil.get(), 0, rt_data_cil.get()}));
      for (uint32_t ch = 0; ch < 32; ++ch) {
        EXPECT_EQ(p.video_cil.get(cil::entry(ch)), ch == 1 ? rt_pcl.at(0).get() : 0u) << ch;
        EXPECT_EQ(p.data_cil.get(cil::entry(ch)), ch == 1 ? rt_pcl.at(1).get() : 0u) << ch;
      }
      const std::pair<uint32_t, uint32_t> lists[] = {{plane_b_buffer.get(), 1000}, {data_record_area.get(), 255}};
      for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(p.pcl[i].get(pcl::control), 0u);
        EXPECT_EQ(p.pcl[i].get(pcl::signal), 0u);
        EXPECT_EQ(p.pcl[i].get(pcl::next), 0u);
        EXPECT_EQ(p.pcl[i].get(pcl::buffer), lists[i].first);
        EXPECT_EQ(p.pcl[i].get(pcl::buffer_size), lists[i].second);
        EXPECT_EQ(p.pcl[i].get(pcl::error_buffer), 0u);
        EXPECT_EQ(p.pcl[i].get(pcl::count), 0u);
      }
      EXPECT_EQ(play_ended_flag.get(), 0u);
      EXPECT_EQ(play_trigger_flag.get(), 0u);
      EXPECT_EQ(play_error_flag.get(), 0u);
    });
  }
}

TEST_F(Credits, StartThatCannotPlayIsRecordedAsAFailedPlay) {
  kit::replay([] {
    seqtest::animation_file();
    seqtest::open_paths();
    animation_path.set(0xFFFFFFFFu);
    EXPECT_EQ(kit::call(start_playing_credits_start), 0xFFFFFFFFu) << "cdfm_play's result";
    EXPECT_EQ(play_error_flag.get(), 1u);
    EXPECT_EQ(play_ended_flag.get(), 1u);
  });
}

// A whole run: the scroll goes on through 17 records, past a wrap of the ring, then stands
// while the last record plays out.
TEST_F(Credits, ScrollsTheRingUntilThePlayEndsThenShowsTheNotice) {
  kit::replay([] {
    // Picture sectors on channel 1: two more for page 0 before the refill, two after it.
    arrange_credits(ends_with_last(800, 1150), {{0, kUp}}, 0, [](kit::FileScript& f, uint32_t base) {
      f.sector(base + 5).video(1).fill(0x21);
      f.sector(base + 6).video(1).fill(0x22);
      f.sector(base + 400).video(1).fill(0x33);
      f.sector(base + 410).video(1).fill(0x44);
    });
    kit::call(roll_credits_start);
    const kit::DisplayCalls& d = kit::display_calls();

    // Plane A's line signal moved from line 406 to line 20 of both tables; plane B in front.
    for (uint32_t lct : {kit::kLctA0, kit::kLctA1}) {
      EXPECT_EQ(d.lct_line(lct, 406, 1), 0x10000000u) << lct;
      EXPECT_EQ(d.lct_line(lct, 20, 1), 0x60000000u) << lct;
    }
    EXPECT_EQ(d.fct(kit::kFctA, 5), 0xC2000001u);
    EXPECT_EQ(kit::call_count(gc_hide_start), 1);

    // The stream from sector 41 of slot 61.
    EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], kit::sectors(90041));

    // The line table, and page 0 on plane B before play.
    for (uint32_t k = 0; k < 960; ++k) ASSERT_EQ(read32(table() + 4 * k), table_entry(k)) << "entry " << k;
    const std::vector<kit::Call> blocks = own(dc_write_lct_block_start);
    ASSERT_GE(blocks.size(), 3u);
    EXPECT_EQ(blocks[0].args, (std::vector<uint32_t>{video_path.get(), kit::kLctB0, 0, 0, 240, 1, table()}));
    EXPECT_LT(blocks[0].time, kit::plays()[0].time);
    ASSERT_FALSE(d.joins.empty());
    EXPECT_EQ(d.joins[0].lct, kit::kLctB4);
    EXPECT_EQ(d.joins[0].line, 2);
    EXPECT_EQ(d.joins[0].target, kit::kLctB0);

    // The palette record's colours, then the sound and plane B come up, before the scroll.
    const auto convert = kit::calls_to(convert_palette_start);
    ASSERT_EQ(convert.size(), 1u);
    const std::vector<uint8_t> palette = palette_record();
    for (uint32_t i = 0; i < 384; ++i) ASSERT_EQ(convert[0].copies[0].byte(i), palette[4 + i]) << i;
    const auto wins = windows();
    ASSERT_FALSE(wins.empty());
    EXPECT_EQ(own(sattenuation_start)[0].args[0], 0u);
    EXPECT_LT(convert[0].time, own(sattenuation_start)[0].time);
    EXPECT_LT(own(sattenuation_start)[0].time, kit::calls_to(fade_up_plane_B_start)[0].time);
    EXPECT_LT(kit::calls_to(fade_up_plane_B_start)[0].time, wins[0].time);

    // Window i shows entries i mod 720 on into the plane-B table off screen, and the head
    // table is joined to it.
    const auto icf = own(set_icf_start);
    ASSERT_EQ(icf.size(), 33u);
    const auto passes = between(own(wait_for_line_event_start), 0, icf[0].time);
    ASSERT_GT(wins.size(), 722u) << "past a wrap";
    for (size_t i = 0; i < wins.size(); ++i) {
      SCOPED_TRACE(i);
      const uint32_t lct = i % 2 == 0 ? kit::kLctB1 : kit::kLctB0;
      ASSERT_EQ(wins[i].args, (std::vector<uint32_t>{video_path.get(), lct, 0, 0, 240, 1,
                                                     uint32_t(table() + 4 * (i % 720))}));
      ASSERT_EQ(d.joins[i + 1].target, lct);
    }
    // s = 719: the last window before the wrap is entries 719 to 958.
    const kit::DisplayBlock& last_before_wrap = d.blocks[1 + 719];
    ASSERT_EQ(last_before_wrap.words.size(), 240u);
    for (uint32_t j = 0; j < 240; ++j) ASSERT_EQ(last_before_wrap.words[j], table_entry(719 + j)) << j;

    // While the last record plays, 239 more windows and then the picture stands, the loop
    // waiting field by field until the play ends (the last wait may see the count at 0).
    int fuller = 0, last = 0;
    for (const kit::Call& w : passes) (w.copies[0].get(pcb::record_count) >= 2 ? fuller : last) += 1;
    EXPECT_GT(last, 239 + 30) << "a long last record";
    EXPECT_EQ(int(wins.size()), fuller + 239);
    EXPECT_LT(wins.back().time, passes[size_t(fuller + 239)].time);

    // The refill from s = 250: list 0's count is reset in the pass that reaches it, and the
    // sectors after it land in page 0 again.
    EXPECT_EQ(passes[248].copies[1].get(pcl::count), 3 * kVideoSector);
    EXPECT_EQ(passes[249].copies[1].get(pcl::count), 0u);
    EXPECT_EQ(read8(plane_b_buffer.get()), 0x33u);
    EXPECT_EQ(read8(plane_b_buffer.get() + kVideoSector), 0x44u);
    EXPECT_EQ(read8(plane_b_buffer.get() + 2 * kVideoSector), 0x22u);
    EXPECT_EQ(read8(plane_b_buffer.get() + 3 * kVideoSector), 0u);

    // The fade-out of the table on screen, with the sound; then page 0 for the notice.
    const uint32_t on_screen = wins.back().args[1];
    for (uint32_t v = 0; v < 32; ++v) {
      EXPECT_EQ(icf[v].args, (std::vector<uint32_t>{on_screen, 1, 63 - 2 * v})) << v;
      EXPECT_EQ(own(sattenuation_start)[1 + v].args[0], 8 * v) << v;
    }
    EXPECT_EQ(icf[32].args, (std::vector<uint32_t>{on_screen, 1, 0}));
    EXPECT_EQ(own(sattenuation_start).back().args[0], 255u);
    EXPECT_EQ(blocks.back().args, (std::vector<uint32_t>{video_path.get(), on_screen, 0, 0, 240, 1, table()}));
    EXPECT_LT(blocks.back().time, kit::calls_to(load_piracy_start)[0].time);

    // The notice: 160 polls three fields apart, the fade, and ten polls more.
    const auto fade_in = kit::calls_to(fade_up_plane_B_start);
    const auto fade_out = kit::calls_to(fade_out_plane_B_start);
    ASSERT_EQ(fade_in.size(), 2u);
    ASSERT_EQ(fade_out.size(), 1u);
    EXPECT_EQ(between(own(pt_status_start), fade_in[1].time, fade_out[0].time).size(), 160u);
    EXPECT_EQ(between(own(wait_for_line_event_start), fade_in[1].time, fade_out[0].time).size(), 480u);
    EXPECT_EQ(between(own(pt_status_start), fade_out[0].time, kit::seconds(60)).size(), 10u);
    EXPECT_EQ(between(own(wait_for_line_event_start), fade_out[0].time, kit::seconds(60)).size(), 30u);
  });
}

TEST_F(Credits, AButtonDuringTheScrollEndsItAfterThatPass) {
  kit::replay([] {
    // Down at field 100 and held to the end: neither the fade nor the notice waits on it.
    arrange_credits(ends_with_last(800, 1150), {{0, kUp}, {100, kDown}});
    kit::call(roll_credits_start);
    const auto polls = own(pt_status_start);
    const auto seen = std::find_if(polls.begin(), polls.end(),
                                   [](const kit::Call& c) { return c.time >= kit::field_time(100); });
    ASSERT_NE(seen, polls.end());
    const auto wins = windows();
    ASSERT_FALSE(wins.empty());
    EXPECT_LT(wins.back().time, seen->time) << "no window after the pass that saw the button";
    const auto icf = own(set_icf_start);
    ASSERT_FALSE(icf.empty());
    EXPECT_LT(icf[0].time - seen->time, kit::field_time(2)) << "the fade-out follows at once";
    const auto fade_waits = between(own(wait_for_line_event_start), seen->time + 1, kit::seconds(60));
    ASSERT_FALSE(fade_waits.empty());
    EXPECT_EQ(fade_waits[0].copies[0].get(pcb::record_count), 0u) << "the button ended the records";
    // The held button ends the notice at its first poll, three fields on.
    const auto fade_in = kit::calls_to(fade_up_plane_B_start);
    ASSERT_EQ(fade_in.size(), 2u);
    const auto fade_out = kit::calls_to(fade_out_plane_B_start);
    ASSERT_EQ(fade_out.size(), 1u);
    EXPECT_EQ(between(own(pt_status_start), fade_in[1].time, fade_out[0].time).size(), 1u);
    EXPECT_EQ(between(own(wait_for_line_event_start), fade_in[1].time, fade_out[0].time).size(), 3u);
  });
}

TEST_F(Credits, ANoticeButtonEndsTheNoticeThreeFieldsAfterThePollThatSeesIt) {
  kit::replay([] {
    // A short stream: the notice comes up by field 150; the button goes down at field 300.
    std::vector<uint32_t> ends{2};
    for (uint32_t i = 3; i <= 18; ++i) ends.push_back(i);
    arrange_credits(ends, {{0, kUp}, {300, kDown}, {310, kUp}});
    kit::call(roll_credits_start);
    const auto fade_in = kit::calls_to(fade_up_plane_B_start);
    ASSERT_EQ(fade_in.size(), 2u);
    ASSERT_LT(fade_in[1].time, kit::field_time(300)) << "the button comes during the notice";
    const auto fade_out = kit::calls_to(fade_out_plane_B_start);
    ASSERT_EQ(fade_out.size(), 1u);
    const auto polls = between(own(pt_status_start), fade_in[1].time, fade_out[0].time);
    ASSERT_FALSE(polls.empty());
    EXPECT_LT(polls.size(), 160u);
    EXPECT_GE(polls.back().time, kit::field_time(300)) << "the last poll saw the button";
    EXPECT_LT(polls[polls.size() - 2].time, kit::field_time(300));
    EXPECT_EQ(between(own(wait_for_line_event_start), polls.back().time, fade_out[0].time).size(), 3u);
  });
}

TEST_F(Credits, AFailedPlayEndsBothWaitsAndTheCreditsGoOn) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
  } cases[] = {
      {"a play that cannot start", [] { animation_path.set(0xFFFFFFFFu); }},
      {"a failure during the palette record",
       [] {
         // The play fails at field 20, before the palette's sector, and the handler sets both
         // flags.
         kit::at_time(kit::field_time(20))
             .set_memory(rt_pcb.get() + pcb::status.offset, 2, pcb::status_error | pcb::status_finished)
             .signal(501);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::replay([&c] {
      std::vector<uint32_t> ends{400};
      for (uint32_t i = 1; i <= 16; ++i) ends.push_back(400 + i);
      arrange_credits(ends, {{0, kUp}}, 300);
      c.arrange();
      kit::call(roll_credits_start);
      EXPECT_EQ(play_error_flag.get(), 1u);
      EXPECT_EQ(kit::call_count(convert_palette_start), 1);
      EXPECT_TRUE(windows().empty()) << "the scroll loop ends at its first test";
      EXPECT_EQ(own(set_icf_start).size(), 33u) << "the fade-out";
      EXPECT_EQ(kit::call_count(load_piracy_start), 1);
      EXPECT_EQ(kit::call_count(fade_out_plane_B_start), 1);
    });
  }
}

}  // namespace
