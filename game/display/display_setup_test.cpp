#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "game/display/display_program.h"
#include "game/display/video_tables_test_util.h"
#include "game/testkit/kit.h"
#include "game/testkit/kit_test_util.h"

namespace {

using namespace vtables;
using display_program::display_start;
using DisplaySetupTest = kit::Test;

constexpr uint32_t kName = 0x7E00;    // the video device name the device description gives
constexpr uint32_t kParams = 0x7E40;  // its parameter text
constexpr uint8_t kFill = 0xA5;       // what colour memory holds before the set-up
constexpr uint32_t kIntroWord = 0x15EEEEEE;  // what the intro leaves in the FCTs

// The set-up's callees outside the display, and what they answer.
struct Callees {
  const char* params = "PL#2:";  // nullptr: the device has no parameters
  const char* device = "/vid";   // nullptr: the description names no video device
  uint32_t fail_size = 0;        // the colour-memory request of this size fails
};

struct Seen {
  uint32_t rt_area_at_init = 0;
  uint32_t a = 0, b = 0, data = 0;  // the blocks granted
};
Seen seen;

// Module data the set-up reads: the two texts, the disc device, and FCT instructions that
// the driver ignores but that are told apart from each other and from the fill.
void put_module_data() {
  kit::put_string(display_text_variant, "TV");
  kit::put_string(display_text_other, "PL");
  kit::put_string(cd_device_name, "/cd");
  for (uint32_t i = 0; i < 12; ++i) {
    pre_fct_a_entries.at(i).set(0x11000000 + i);
    pre_fct_b_entries.at(i).set(0x12000000 + i);
    fct_a_entries.at(i).set(0x13000000 + i);
    fct_b_entries.at(i).set(0x14000000 + i);
  }
  for (uint32_t i = 0; i < 8; ++i) fct_tail_entries.at(i).set(0x16000000 + i);
}

void prepare(const Callees& s) {
  // The standard layout's blocks stand for the colour memory the system grants.
  seen = Seen{};
  seen.a = plane_a_memory.get();
  seen.b = plane_b_memory.get();
  seen.data = data_memory.get();
  mem_fill(seen.a, kFill, 291872);
  mem_fill(seen.b, kFill, 317440);
  for (auto g : {plane_a_memory, plane_a_buffer0, plane_a_buffer1, plane_a_buffer2, plane_b_memory,
                 plane_b_buffer, plane_b_buffer1, plane_b_buffer2, plane_b_buffer3, data_memory, rt_record_area,
                 video_path, video_device_name, fct_a, fct_b, lct_a0, lct_a1, lct_b0, lct_b1, lct_a_4, lct_b_4})
    g.set(0);
  display_variant_flag.set(7);
  lct_a_40.set(0x5A5A0040);  // the module's values, kept without the display variant
  lct_b_40.set(0x5A5A0041);
  put_module_data();

  if (s.device) kit::put_string(kName, s.device);
  if (s.params) kit::put_string(kParams, s.params);
  kit::stand_in(csd_find_device_start).args(2).returns(s.device ? kName : 0);
  kit::stand_in(csd_device_param_start).args(1).returns(s.params ? kParams : 0);
  kit::stand_in(lib_free_start).args(1);
  kit::stand_in(prepare_mod_dir_start);
  kit::stand_in(os9_colour_mem_request_start).args(2).answers([s](const kit::Call& c) {
    if (c.args[0] == s.fail_size) return 0xFFFFFFFFu;
    return c.args[0] == 291872 ? seen.a : c.args[0] == 317440 ? seen.b : seen.data;
  });
  kit::stand_in(init_rtr_start).answers([](const kit::Call&) {
    seen.rt_area_at_init = rt_record_area.get();
    return 0u;
  });
  for (uint32_t e : {os9_open_start, cdfm_setstat_39_start, os9_close_start, dc_fn19_start, find_substring_pos_start,
                     clear_wide_buffer_start, dc_execute_start})
    kit::spy(e).args(e == find_substring_pos_start ? 3 : 2);
}

// What the intro module leaves: words of its own in every FCT entry and one LCT cell.
void intro_writes() {
  for (uint32_t f : {fct_a.get(), fct_b.get()})
    for (int i = 0; i < fct_length(f); ++i) video.fct[f].instructions[i] = kIntroWord;
  set_cell(lct_a0.get(), 100, 2, 0x15ABCDEF);
}

bool all_bytes(uint32_t address, uint32_t count, uint8_t value) {
  for (uint32_t i = 0; i < count; ++i)
    if (read8(address + i) != value) return false;
  return true;
}

int index_of(uint32_t entry, int number = 1) {
  const std::vector<kit::Call>& log = kit::calls();
  for (size_t i = 0; i < log.size(); ++i)
    if (log[i].entry == entry && log[i].number == number) return int(i);
  return -1;
}

}  // namespace

// ---- before the intro ----------------------------------------------------------------------

TEST_F(DisplaySetupTest, TheDeviceParametersChooseTheVariant) {
  struct Case {
    const char* what;
    const char* params;
    uint32_t flag, fn19;
    int lcts, searches, frees;
  };
  const Case cases[] = {
      {"both texts: the first test wins", "PL#2:TV:", 1, 0, 8, 1, 1},
      {"only the other text", "PL#2:LI=\"525\":", 0, 0, 6, 2, 1},
      {"neither text", "SZ#8:", 0, 1, 6, 2, 1},
      {"no parameters at all: nothing searched or freed", nullptr, 0, 1, 6, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    Callees s;
    s.params = c.params;
    prepare(s);
    kit::call(pre_bumper_video_init_start);
    EXPECT_EQ(display_variant_flag.get(), c.flag);
    ASSERT_EQ(kit::call_count(dc_fn19_start), 1);
    EXPECT_EQ(kit::calls_to(dc_fn19_start)[0].args, (std::vector<uint32_t>{video_path.get(), c.fn19}));
    EXPECT_EQ(kit::call_count(find_substring_pos_start), c.searches);
    ASSERT_EQ(kit::call_count(lib_free_start), c.frees);
    if (c.frees) {
      EXPECT_EQ(kit::calls_to(lib_free_start)[0].args[0], kParams);
    }
    EXPECT_EQ(lcts_in_use(), c.lcts);
    if (c.flag) {
      for (auto [lct, plane] : {std::pair{lct_a_40.get(), 0}, {lct_b_40.get(), 1}}) {
        ASSERT_LT(lct, 64u);
        EXPECT_EQ(rows(lct), 20);
        EXPECT_EQ(video.lct[lct].plane, plane);
      }
    } else {
      EXPECT_EQ(lct_a_40.get(), 0x5A5A0040u);
      EXPECT_EQ(lct_b_40.get(), 0x5A5A0041u);
    }
  }
}

TEST_F(DisplaySetupTest, BeforeTheIntroAMinimalProgramRunsOnClearedBuffers) {
  prepare(Callees{});
  kit::call(pre_bumper_video_init_start);

  // The buffers inside the two blocks; buffer 0 is 32 bytes longer than buffer 1.
  EXPECT_EQ(plane_a_memory.get(), seen.a);
  EXPECT_EQ(plane_a_buffer0.get(), seen.a);
  EXPECT_EQ(plane_a_buffer1.get() - plane_a_buffer0.get(), 99872u);
  EXPECT_EQ(plane_a_buffer2.get() - plane_a_buffer1.get(), 99840u);
  EXPECT_EQ(plane_b_memory.get(), seen.b);
  EXPECT_EQ(plane_b_buffer.get(), seen.b);
  EXPECT_EQ(plane_b_buffer1.get(), seen.b + 92160);
  EXPECT_EQ(plane_b_buffer2.get(), seen.b + 184320);
  EXPECT_EQ(plane_b_buffer3.get(), seen.b + 276480);
  EXPECT_TRUE(all_bytes(plane_a_buffer0.get(), 99872, 0));
  EXPECT_TRUE(all_bytes(plane_a_buffer1.get(), 99840, 0));
  for (uint32_t b : {plane_a_buffer2.get(), plane_b_buffer.get(), plane_b_buffer1.get(), plane_b_buffer2.get()})
    EXPECT_TRUE(all_bytes(b, 92160, 0));
  EXPECT_TRUE(all_bytes(plane_b_buffer3.get(), 40960, kFill));
  EXPECT_EQ(seen.rt_area_at_init, plane_a_buffer2.get());

  // The tables: 150-entry FCTs with their 12 instructions, each on line 0 of an empty
  // 480-line LCT whose last line jumps to itself; both run from the next field.
  const uint32_t fa = fct_a.get(), fb = fct_b.get(), a0 = lct_a0.get(), b0 = lct_b0.get();
  for (auto [f, lct, plane, first] : {std::tuple{fa, a0, 0, 0x11000000u}, {fb, b0, 1, 0x12000000u}}) {
    ASSERT_LT(f, 32u);
    EXPECT_EQ(video.fct[f].plane, plane);
    ASSERT_EQ(fct_length(f), 150);
    for (int i = 0; i < 150; ++i)
      EXPECT_EQ(fct_entry(f, i), i < 12 ? first + uint32_t(i) : 0x10000000u) << "entry " << i;
    EXPECT_EQ(video.fct[f].lct, int32_t(lct));
    EXPECT_EQ(video.fct[f].start_row, 0);
    ASSERT_EQ(rows(lct), 240);
    for (int r = 0; r < 240; ++r)
      for (int col = 0; col < 8; ++col)
        EXPECT_EQ(cell(lct, r, col), r == 239 && col == 7 ? jump(lct, 239) : 0x10000000u);
  }
  EXPECT_EQ(video.selection.fct_a, int32_t(fa));
  EXPECT_EQ(video.selection.fct_b, int32_t(fb));
  for (auto [lct, r, plane] : {std::tuple{lct_a1.get(), 240, 0}, {lct_b1.get(), 240, 1}, {lct_a_4.get(), 2, 0},
                               {lct_b_4.get(), 2, 1}}) {
    EXPECT_EQ(rows(lct), r);
    EXPECT_EQ(video.lct[lct].plane, plane);
  }

  // The video device opened read-write; the disc device opened for its set-status and closed.
  std::vector<kit::Call> opens = kit::calls_to(os9_open_start);
  ASSERT_EQ(opens.size(), 2u);
  EXPECT_EQ(opens[0].args, (std::vector<uint32_t>{kName, 3}));
  EXPECT_EQ(video_device_name.get(), kName);
  EXPECT_EQ(video_path.get(), opens[0].d0);
  EXPECT_EQ(opens[1].args, (std::vector<uint32_t>{cd_device_name.address(), 0xC3}));
  EXPECT_EQ(kit::calls_to(cdfm_setstat_39_start).at(0).args[0], opens[1].d0);
  EXPECT_EQ(kit::calls_to(os9_close_start).at(0).args[0], opens[1].d0);
  EXPECT_LT(index_of(prepare_mod_dir_start), index_of(os9_open_start, 2));
  EXPECT_EQ(kit::calls().back().entry, init_rtr_start);
}

TEST_F(DisplaySetupTest, NoDisplayOrNoColourMemoryEndsTheRunBeforeAnythingIsCleared) {
  struct Case {
    const char* what;
    Callees callees;
    const char* text;
  };
  const Case cases[] = {
      {"plane A's block refused", {"PL#2:", "/vid", 291872}, "colour memory request failed"},
      {"plane B's block refused", {"PL#2:", "/vid", 317440}, "colour memory request failed"},
      {"no video device in the description", {"PL#2:", nullptr, 0}, "video device open failed"},
      {"the video device does not open", {"PL#2:", "/novideo", 0}, "video device open failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    prepare(c.callees);
    const std::vector<std::string> failures =
        kittest::failures_of([] { kit::call(pre_bumper_video_init_start); });
    EXPECT_TRUE(kittest::any_contains(failures, std::string("fatal error: ") + c.text)) << failures.size();
    EXPECT_TRUE(all_bytes(seen.a, 291872, kFill));
    EXPECT_TRUE(all_bytes(seen.b, 317440, kFill));
    EXPECT_EQ(kit::call_count(clear_wide_buffer_start), 0);
    EXPECT_EQ(kit::call_count(init_rtr_start), 0);
  }
}

// ---- after the intro -----------------------------------------------------------------------

namespace {
// The whole set-up on the real driver, with the intro's traces between the two halves.
void set_up_display(const char* params) {
  Callees s;
  s.params = params;
  prepare(s);
  for (uint32_t e : {dc_write_fct_block_start, dc_write_lct_instr_start, dc_lct_to_lct_start, dc_fct_to_lct_start,
                     dc_line_signal_start})
    kit::spy(e).args(3);
  kit::call(pre_bumper_video_init_start);
  intro_writes();
  plane_a_selector.set(1);
  cpu.d[0] = 0x77;
  EXPECT_EQ(kit::call(post_bumper_video_init_start), 0u);
}
}  // namespace

TEST_F(DisplaySetupTest, AfterTheIntroTheGamesProgramsStandForBothVariants) {
  for (uint32_t flag : {0u, 1u}) {
    SCOPED_TRACE(flag ? "display variant" : "plain display");
    kit::reset();
    set_up_display(flag ? "TV" : "PL");
    ASSERT_EQ(display_variant_flag.get(), flag);
    EXPECT_EQ(data_memory.get(), seen.data);
    const uint32_t fa = fct_a.get(), fb = fct_b.get();
    const uint32_t a0 = lct_a0.get(), a1 = lct_a1.get(), b0 = lct_b0.get(), b1 = lct_b1.get();
    const uint32_t a4 = lct_a_4.get(), b4 = lct_b_4.get(), a40 = lct_a_40.get(), b40 = lct_b_40.get();
    const uint32_t palette = palette_instructions.get();

    // Every FCT entry is the game's now: the general ones (plane B in front), two banks per
    // plane around the palette's colour loads, and the closing ones.
    for (auto [f, general, bank] : {std::tuple{fa, 0x13000000u, 0u}, {fb, 0x14000000u, 2u}}) {
      for (int i = 0; i < 150; ++i) {
        uint32_t want;
        if (i < 12) {
          want = f == fa && i == 5 ? 0xC2000001u : general + uint32_t(i);
        } else if (i == 12) {
          want = 0xC3000000u + bank;
        } else if (i == 77) {
          want = 0xC3000001u + bank;
        } else if (i < 142) {
          want = read32(palette + 4 * uint32_t(i - 12));
        } else {
          want = 0x16000000u + uint32_t(i - 142);
        }
        EXPECT_EQ(fct_entry(f, i), want) << "FCT " << f << " entry " << i;
      }
    }
    EXPECT_EQ(read32(palette), 0xC3000000u);
    EXPECT_EQ(read32(palette + 260), 0xC3000001u);

    // Display starts and contribution factors in line 0; the line-event signal at line 406.
    struct Head {
      uint32_t lct, start, icf;
    };
    std::vector<Head> heads = {{a0, display_start(plane_a_buffer0.get()), 0xDB00003F},
                               {a1, display_start(plane_a_buffer1.get()), 0xDB00003F},
                               {b0, display_start(plane_b_buffer.get()), 0xDC000000},
                               {b1, display_start(plane_b_buffer.get()), 0xDC00003F},
                               {a4, display_start(plane_a_buffer0.get()), 0xDB000000},
                               {b4, display_start(plane_b_buffer.get()), 0xDC000000}};
    if (flag) {
      heads.push_back({a40, display_start(plane_a_buffer0.get()), 0xDB000000});
      heads.push_back({b40, display_start(plane_b_buffer.get()), 0xDC000000});
    }
    for (const Head& h : heads) {
      EXPECT_EQ(cell(h.lct, 0, 0), h.start) << "LCT " << h.lct;
      EXPECT_EQ(cell(h.lct, 0, 1), h.icf) << "LCT " << h.lct;
    }
    EXPECT_EQ(cell(a0, 203, 1), 0x60000000u);
    EXPECT_EQ(cell(a1, 203, 1), 0x60000000u);
    EXPECT_EQ(cell(b0, 203, 1), 0x10000000u);
    EXPECT_EQ(cell(a0, 100, 2), 0x15ABCDEFu);  // the intro's LCT entries survive elsewhere

    // The chains.
    EXPECT_EQ(cell(a4, 1, 7), jump(a0, 0));
    EXPECT_EQ(cell(b4, 1, 7), jump(b0, 0));
    if (flag) {
      EXPECT_EQ(video.fct[fa].lct, int32_t(a40));
      EXPECT_EQ(video.fct[fb].lct, int32_t(b40));
      EXPECT_EQ(cell(a40, 19, 7), jump(a4, 0));
      EXPECT_EQ(cell(b40, 19, 7), jump(b4, 0));
      for (uint32_t x : {a0, a1}) EXPECT_EQ(cell(x, 239, 7), jump(a40, 0));
      for (uint32_t x : {b0, b1}) EXPECT_EQ(cell(x, 239, 7), jump(b40, 0));
    } else {
      EXPECT_EQ(video.fct[fa].lct, int32_t(a4));
      EXPECT_EQ(video.fct[fb].lct, int32_t(b4));
      EXPECT_EQ(cell(a0, 239, 7), jump(a0, 239));
      EXPECT_EQ(cell(b0, 239, 7), jump(b0, 239));
      EXPECT_EQ(cell(a1, 239, 7), 0x10000000u);
      EXPECT_EQ(cell(b1, 239, 7), 0x10000000u);
    }
    EXPECT_EQ(video.fct[fa].start_row, 0);
    EXPECT_EQ(video.fct[fb].start_row, 0);

    // The line signal is the last display call; nothing is executed anew.
    const kit::Call& last = kit::calls().back();
    EXPECT_EQ(last.entry, dc_line_signal_start);
    EXPECT_EQ(last.args, (std::vector<uint32_t>{video_path.get(), 500, 0}));
    EXPECT_EQ(kit::call_count(dc_execute_start), 1);
    EXPECT_EQ(plane_a_selector.get(), 0u);
  }
}

TEST_F(DisplaySetupTest, TheNextFieldRaisesTheLineEventAndTheHandlerRenewsIt) {
  set_up_display("PL");
  // From here the real field tick runs the display program instead of the kit's field clock.
  video_init();
  line_event_flag.set(0);
  const int requests = kit::call_count(dc_line_signal_start);
  ASSERT_TRUE(kit::idle_until([] { return line_event_flag.get() != 0; }));
  EXPECT_EQ(video.field_counter, 1u);
  EXPECT_EQ(kit::call_count(dc_line_signal_start), requests + 1);
}

TEST_F(DisplaySetupTest, BothHalvesResumeAtTheirEntriesWhenEveryLoopYields) {
  kit::replay([] {
    Callees s;
    s.params = "TV";
    prepare(s);
    kit::call(pre_bumper_video_init_start);
    kit::call(post_bumper_video_init_start);
  });
}
