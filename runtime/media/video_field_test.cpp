#include <cstring>

#include "runtime/core/entry_table.h"
#include "runtime/core/runahead.h"
#include "runtime/media/video_fixture.h"

namespace {

// Studio levels 16, 126 and 235 come out as 0, 128 and 255.
constexpr uint32_t kRed = 0xEB1010, kGreen = 0x10EB10, kBlue = 0x1010EB, kWhite = 0xEBEBEB, kGrey = 0x7E7E7E;

struct Field : VideoFixture {
  // Plane A's program: coding, transparency, address, parameters and CLUT loads (bank 0).
  static std::vector<uint32_t> program(uint32_t icm, uint32_t tc, uint32_t address, uint32_t params,
                                       std::vector<std::pair<int, uint32_t>> clut = {}) {
    std::vector<uint32_t> p = {0xC0000000 | icm, 0xC1000000 | tc, 0x40000000 | address, 0x78000000 | params};
    for (auto [i, c] : clut) p.push_back(uint32_t(0x80 + i) << 24 | c);
    return p;
  }
  static void run() { field_tick(); }
};

TEST_F(Field, NoSelectionIsBlackUnderTheCursor) {
  std::memset(host_frame, 0x5A, 768 * 240 * 4);
  gc(0, (10u << 16) | 20);
  write16(0x100, 0x8000);
  gc(3, 0, 0x00100001, 0, 0x100);  // 16 x 1, full-width pixels (resolution 0)
  gc(4, 0x80808080);
  gc(1);
  run();
  EXPECT_EQ(presented, 1);
  EXPECT_EQ(polled, 1);
  EXPECT_EQ(px(10, 10), 0xFFFFFFu);
  EXPECT_EQ(px(10, 11), 0xFFFFFFu);
  EXPECT_EQ(px(10, 12), 0u);
  EXPECT_EQ(px(0, 0), 0u);
  EXPECT_EQ(px(239, 767), 0u);
  EXPECT_EQ(video.field_counter, 1u);
}

TEST_F(Field, Clut8OnAAndClut7OnB) {
  for (int i = 0; i < 384; ++i) write8(0x10000 + i, i & 1 ? 2 : 1);
  write8(0x10000 + 384, 3);  // the first byte of line 1
  select(make_fct(0, program(0x01, 0x07, 0x10000, 0, {{1, kRed}, {2, kGreen}, {3, kBlue}})), 0);
  run();
  EXPECT_EQ(px(0, 0), 0xFF0000u);
  EXPECT_EQ(px(0, 1), 0xFF0000u);
  EXPECT_EQ(px(0, 2), 0x00FF00u);
  EXPECT_EQ(px(0, 767), 0x00FF00u);
  EXPECT_EQ(px(1, 0), 0x0000FFu);
  EXPECT_EQ(video.plane[0].address, 0x10000u + 240 * 384);

  // CLUT7 on plane B reads the upper half of the CLUT; plane A off is transparent.
  reset_video_tables();
  video_init();
  for (int i = 0; i < 384; ++i) write8(0x20000 + i, 0x85);
  int32_t a = make_fct(0, {0xC0000300, 0xC1000700, 0xC3000002, 0x85000000 | kGrey});
  int32_t b = make_fct(1, {0x40020000, 0xC3000002, 0x85000000 | kWhite});
  select(a, b);
  run();
  EXPECT_EQ(video.clut[133], kWhite);
  EXPECT_EQ(px(0, 100), 0xFFFFFFu);
}

TEST_F(Field, RunLengthLines) {
  // RL7 through any coding but 11: one pixel pair of CLUT[1], then CLUT[5] to the end.
  const uint8_t rl7[] = {0x01, 0x85, 0x00};
  mem_copy_in(0x10000, rl7, sizeof rl7);
  select(make_fct(0, program(0x03, 0x07, 0x10000, 2, {{1, kRed}, {5, kGreen}})), 0);
  run();
  EXPECT_EQ(px(0, 0), 0xFF0000u);
  EXPECT_EQ(px(0, 1), 0xFF0000u);
  EXPECT_EQ(px(0, 2), 0x00FF00u);
  EXPECT_EQ(px(0, 767), 0x00FF00u);

  // On plane B the same codes take CLUT7's upper half: CLUT[133].
  reset_video_tables();
  video_init();
  int32_t a = make_fct(0, {0xC0000300, 0xC1000700, 0xC3000002, 0x85000000 | kBlue});
  int32_t b = make_fct(1, {0x40010000, 0x78000002});
  select(a, b);
  run();
  EXPECT_EQ(px(0, 10), 0x0000FFu);

  // RL3 (coding 11): each code gives the pair two colours; a run of three pairs.
  reset_video_tables();
  video_init();
  const uint8_t rl3[] = {0x12, 0xB4, 0x03, 0x80, 0x00};
  mem_copy_in(0x30000, rl3, sizeof rl3);
  select(make_fct(0, program(0x0B, 0x07, 0x30000, 2, {{0, kWhite}, {1, kRed}, {2, kGreen}, {3, kBlue}, {4, kGrey}})), 0);
  run();
  const uint32_t want[] = {0xFF0000, 0x00FF00, 0x0000FF, 0x808080, 0x0000FF, 0x808080, 0x0000FF, 0x808080, 0xFFFFFF};
  for (int x = 0; x < 9; ++x) EXPECT_EQ(px(0, x), want[x]) << x;
  EXPECT_EQ(px(0, 767), 0xFFFFFFu);
  // Later lines read zero bytes: 384 one-pair codes each.
  EXPECT_EQ(video.plane[0].address, 0x30000u + 5 + 239 * 384);
}

TEST_F(Field, Clut4HalfAndFullWidth) {
  for (int i = 0; i < 384; ++i) write8(0x10000 + i, 0x12);
  std::vector<std::pair<int, uint32_t>> clut = {{1, kRed}, {2, kGreen}};
  select(make_fct(0, program(0x0B, 0x07, 0x10000, 0, clut)), 0);
  run();
  const uint32_t doubled[] = {0xFF0000, 0xFF0000, 0x00FF00, 0x00FF00, 0xFF0000};
  for (int x = 0; x < 5; ++x) EXPECT_EQ(px(0, x), doubled[x]) << x;
  EXPECT_EQ(video.plane[0].address, 0x10000u + 240 * 192);

  reset_video_tables();
  video_init();
  select(make_fct(0, program(0x0B, 0x07, 0x10000, 0x100, clut)), 0);
  run();
  const uint32_t single[] = {0xFF0000, 0x00FF00, 0xFF0000, 0x00FF00};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(px(0, x), single[x]) << x;
  EXPECT_EQ(px(0, 767), 0x00FF00u);
  EXPECT_EQ(video.plane[0].address, 0x10000u + 240 * 384);
}

TEST_F(Field, DyuvAndYuvConversion) {
  EXPECT_EQ(yuv_to_rgb(0, 255, 0), 0x002EDCu);  // red from -175 clamped, green from the unclamped red
  EXPECT_EQ(yuv_to_rgb(144, 128, 130), 0x928E90u);
  EXPECT_EQ(yuv_to_rgb(16, 128, 128), 0x101010u);

  // All-zero data from the start value 16/128/128 stays (16, 16, 16): black.
  select(make_fct(0, {0xC0000005, 0xC1000007, 0x40010000, 0xCA108080}), 0);
  run();
  EXPECT_EQ(px(0, 0), 0u);
  EXPECT_EQ(px(239, 767), 0u);
  EXPECT_EQ(video.line[0].colours[0], 0x101010u);

  // One pair: U +1, Y +128, V +4, then Y +0. The first pixel takes the mean U and V.
  write8(0x20000, 0x18);
  write8(0x20001, 0x20);
  video.plane[0].address = 0x20000;
  video.selection = {};
  decode_plane_line(0);
  EXPECT_EQ(video.line[0].colours[0], yuv_to_rgb(144, 128, 130));
  EXPECT_EQ(video.line[0].colours[1], yuv_to_rgb(144, 128, 130));
  EXPECT_EQ(video.line[0].colours[2], yuv_to_rgb(144, 129, 132));
  EXPECT_EQ(video.line[0].colours[4], yuv_to_rgb(144, 129, 132));  // zeros keep the values
}

TEST_F(Field, Rgb555TakesItsHighBytesFromPlaneA) {
  // Plane A is CLUT8 at 0x10000; when B is decoded A has moved on by one line, to 0x10180.
  for (int i = 0; i < 384; ++i) {
    write8(0x10180 + i, i == 0 ? 0xFC : 0x7C);
    write8(0x20000 + i, i == 0 ? 0x1F : 0x00);
  }
  int32_t a = make_fct(0, {0xC0000101, 0xC1000200, 0x40010000});  // A always transparent
  int32_t b = make_fct(1, {0x40020000});                            // B: T = 1 is transparent
  select(a, b);
  video.regs.backdrop = 0xC;  // bright red behind
  run();
  EXPECT_EQ(video.line[1].coding, 1);
  EXPECT_EQ(px(0, 0), 0xFF0000u);  // bit 15 set: transparent, backdrop
  EXPECT_EQ(px(0, 1), 0xFF0000u);
  // 0x7C00: opaque red 31 -> 248, above the studio white: full red.
  EXPECT_EQ(px(0, 2), 0xFF0000u);
  EXPECT_EQ(video.plane[1].address, 0x20000u + 240 * 384);
}

TEST_F(Field, CodinglessPlanesAndOffPlanes) {
  int32_t a = make_fct(0, program(0x02, 0x07, 0x10000, 0, {{0, kWhite}}));
  select(a, 0);
  run();
  EXPECT_EQ(px(0, 5), 0u);  // colour 0 shown opaque: (0 - 16) clamps to black
  EXPECT_EQ(video.plane[0].address, 0x10000u);
  // Coding 0: transparent and the address stays.
  reset_video_tables();
  video_init();
  select(make_fct(0, {0xC0000000, 0xC1000007, 0x40010000, 0xD800000F}), 0);
  run();
  EXPECT_EQ(px(3, 3), 0xFFFFFFu);  // the backdrop
  EXPECT_EQ(video.plane[0].address, 0x10000u);
}

// Mixing rules on one line, with plane A CLUT8 from zero bytes (CLUT[0]) and plane B CLUT7
// from 0x85 bytes (CLUT[133]).
struct Mix : Field {
  void SetUp() override {
    Field::SetUp();
    for (int i = 0; i < 384 * 240; ++i) write8(0x40000 + i, 0x85);
  }
  void show(uint32_t a_colour, uint32_t b_colour, std::vector<uint32_t> extra_a) {
    std::vector<uint32_t> pa = {0xC0000301, 0x40010000, 0xC3000002, 0x85000000 | b_colour,
                                0xC3000000, 0x80000000 | a_colour};
    pa.insert(pa.end(), extra_a.begin(), extra_a.end());
    select(make_fct(0, pa), make_fct(1, {0x40040000}));
    run();
  }
};

TEST_F(Mix, MixingAndOverlay) {
  struct Case {
    const char* what;
    uint32_t a, b;
    std::vector<uint32_t> regs;
    uint32_t want;
  } cases[] = {
      {"A opaque, B transparent", kWhite, kRed, {0xC1000007}, 0xFFFFFF},
      {"sum of both", kRed, kGreen, {0xC1000707}, 0xFFFF00},
      {"both transparent: backdrop", kRed, kGreen, {0xC1000000, 0xD8000004}, 0x800000},
      {"weight 0 on A", kWhite, kRed, {0xC1000007, 0xDB000000}, 0x000000},
      {"overlay PO 1 shows B", kRed, kGreen, {0xC1800707, 0xC2000001}, 0x00FF00},
      {"overlay PO 0 shows A", kRed, kGreen, {0xC1800707, 0xC2000000}, 0xFF0000},
      {"overlay PO 2 shows A", kRed, kGreen, {0xC1800707, 0xC2000002}, 0xFF0000},
      {"overlay front transparent", kRed, kGreen, {0xC1800007, 0xC2000001}, 0xFF0000},
      {"key within the low bits", 0xE8E8E8, kGreen, {0xC1800701, 0xC4EBEBEB}, 0x00FF00},
      {"key off by a high bit", 0xE8E8E8, kGreen, {0xC1800701, 0xC4EBEB6B}, 0xFBFBFB},
      {"masked bits ignored", 0xE8E8E8, kGreen, {0xC1800701, 0xC4EB0000, 0xC700FFFF}, 0x00FF00},
      {"not key", kRed, kGreen, {0xC1800709, 0xC4EB1010}, 0xFF0000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset_video_tables();
    video_init();
    show(c.a, c.b, c.regs);
    EXPECT_EQ(px(0, 0), c.want);
    EXPECT_EQ(px(239, 767), c.want);
  }
}

TEST_F(Mix, RegionsAndMosaic) {
  // Operation 9 at column 64 sets flag 0; mechanism 3 makes A transparent from there.
  show(kRed, kGreen, {0xC1000703, 0xD0900040});
  EXPECT_EQ(px(0, 63), 0xFFFF00u);
  EXPECT_EQ(px(0, 64), 0x00FF00u);
  EXPECT_EQ(px(0, 767), 0x00FF00u);
  // A position inside a pixel pair splits the pair.
  reset_video_tables();
  video_init();
  // Mechanism 13 with the key on A's colour: transparent until flag 0 rises at 65.
  show(kRed, kGreen, {0xC100070D, 0xC4EB1010, 0xD0900041});
  EXPECT_EQ(px(0, 64), 0x00FF00u);
  EXPECT_EQ(px(0, 65), 0xFFFF00u);
  EXPECT_EQ(px(0, 66), 0xFFFF00u);
  show(kRed, kGreen, {0xC1000703, 0xD0900041});
  EXPECT_EQ(px(0, 64), 0xFFFF00u);
  EXPECT_EQ(px(0, 65), 0x00FF00u);
  EXPECT_EQ(px(0, 66), 0x00FF00u);

  // Split lists: register 4 works on flag 1 (mechanism 4 on B), register 0 sets A's weight.
  reset_video_tables();
  video_init();
  show(kRed, kGreen, {0xC1000407, 0xC0080301, 0xD0400064, 0xD4900080});
  EXPECT_EQ(px(0, 99), 0xFFFF00u);
  EXPECT_EQ(px(0, 100), 0x00FF00u);   // weight 0 on A from 100
  EXPECT_EQ(px(0, 128), 0x000000u);   // B transparent from 128, A dark
  // Without the split, register 4's bit 16 would pick flag 0; here it is flag 1 regardless.

  // Mosaic 4 on plane A: columns 0, 8, 16, ... held over 8 columns.
  reset_video_tables();
  video_init();
  // Bytes 0, 4, 8, ... alternate CLUT[0] and CLUT[1]; the bytes between them are CLUT[2].
  for (int i = 0; i < 384; ++i) write8(0x10000 + i, i % 4 == 0 ? (i / 4) % 2 : 2);
  select(make_fct(0, {0xC0000001, 0xC1000007, 0x40010000, 0x80000000 | kRed, 0x81000000 | kGreen,
                      0x82000000 | kBlue, 0xD9800004}),
         0);
  run();
  for (int x = 0; x < 768; ++x) ASSERT_EQ(px(0, x), (x / 8) % 2 ? 0x00FF00u : 0xFF0000u) << x;
  // Without mosaic the pairs alternate.
  video.plane[0].mosaic_enable = 0;
  video.plane[0].address = 0x10000;
  video.selection = {};
  decode_plane_line(0);
  mix_line(0);
  EXPECT_EQ(px(0, 2), 0x0000FFu);
}

TEST_F(Field, DisplayInstructionTargets) {
  exec_display_instruction(1, 0xC0000101);  // ICM from plane B: ignored
  EXPECT_EQ(video.regs.icm, 0u);
  exec_display_instruction(1, 0xC4123456);
  EXPECT_EQ(video.plane[0].transparent_colour, 0x123456u);
  exec_display_instruction(0, 0xC6654321);
  EXPECT_EQ(video.plane[1].transparent_colour, 0x654321u);
  exec_display_instruction(1, 0xC3000006);
  EXPECT_EQ(video.plane[1].clut_bank, 2u);
  exec_display_instruction(1, 0x85ABCDEF);
  EXPECT_EQ(video.clut[133], 0xABCDEFu);
  exec_display_instruction(0, 0xBF000001);
  EXPECT_EQ(video.clut[63], 1u);
  exec_display_instruction(1, 0x4F123456);
  EXPECT_EQ(video.plane[1].address, 0x123456u);
  exec_display_instruction(0, 0x7B000102);
  EXPECT_EQ(video.plane[0].parameters, 0x102u);
  exec_display_instruction(0, 0xC7000011);
  exec_display_instruction(0, 0xC9000022);
  exec_display_instruction(0, 0xCA000033);
  exec_display_instruction(0, 0xCB000044);
  EXPECT_EQ(video.plane[0].mask_colour, 0x11u);
  EXPECT_EQ(video.plane[1].mask_colour, 0x22u);
  EXPECT_EQ(video.plane[0].dyuv_start, 0x33u);
  EXPECT_EQ(video.plane[1].dyuv_start, 0x44u);
  exec_display_instruction(1, 0xD7000555);
  EXPECT_EQ(video.regs.region[7], 0x555u);
  exec_display_instruction(1, 0xD80000FF);
  EXPECT_EQ(video.regs.backdrop, 0xFu);
  exec_display_instruction(0, 0xDA800105);
  EXPECT_EQ(video.plane[1].mosaic_enable, 1u);
  exec_display_instruction(0, 0xDC0000FF);
  EXPECT_EQ(video.plane[1].weight, 63u);
  exec_display_instruction(0, 0xDB000041);
  EXPECT_EQ(video.plane[0].weight, 1u);
  EXPECT_EQ(video.plane[1].mosaic_factor, 5u);
  exec_display_instruction(0, 0x63000000);
  exec_display_instruction(0, 0x5F000000);
  exec_display_instruction(0, 0xFF000000);
  EXPECT_EQ(video.display_signals, 1);
  EXPECT_EQ(video.regs.tc, 0u);
}

TEST_F(Field, LineProgramsJumpAndRunOut) {
  // Plane A shows CLUT[0] everywhere; each LCT row loads CLUT[0] for its line.
  int32_t f = make_fct(0, {0xC0000001, 0xC1000007, 0x40010000});
  int32_t main_lct = make_lct(0, 100, 1);
  int32_t other = make_lct(0, 10, 1);
  for (int r = 0; r < 100; ++r) write_lct_entry(main_lct, r, 0, 0x80000000 | kRed);
  write_lct_entry(main_lct, 99, 0, 0x80000000 | kGrey);
  // Row 0 jumps in column 3; column 4 still runs on the same line.
  write_lct_entry(main_lct, 0, 3, 0x20000000 | uint32_t(other) << 12 | 5);
  write_lct_entry(main_lct, 0, 4, 0x80000000 | kGreen);
  write_lct_entry(other, 5, 0, 0x80000000 | kBlue);
  write_lct_entry(other, 6, 7, 0x20000000 | uint32_t(main_lct) << 12 | 1);
  dc(12, uint32_t(f), uint32_t(main_lct), 0);
  select(f, 0);
  run();
  EXPECT_EQ(px(0, 0), 0x00FF00u);
  EXPECT_EQ(px(1, 0), 0x0000FFu);
  EXPECT_EQ(px(2, 0), 0x0000FFu);  // row 6 of the other table loads nothing
  EXPECT_EQ(px(3, 0), 0xFF0000u);  // back at row 1
  EXPECT_EQ(px(100, 0), 0xFF0000u);
  EXPECT_EQ(px(101, 0), 0x808080u);  // row 99: two lines were spent on the other table
  EXPECT_EQ(px(239, 0), 0x808080u);  // past the table nothing runs
}

TEST_F(Field, DeletedSelectionKeepsRegisters) {
  int32_t f = make_fct(0, {0xC0000001, 0xC1000007, 0x40010000, 0x80000000 | kRed});
  select(f, 0);
  run();
  EXPECT_EQ(px(0, 0), 0xFF0000u);
  dc(5, uint32_t(f));
  write8(0x10000 + 240 * 384, 1);  // the next field continues from where decoding stopped
  run();
  EXPECT_EQ(px(0, 0), 0x000000u);  // CLUT[1] is 0: the field is active, the registers stayed
  EXPECT_EQ(video.regs.icm, 1u);
  EXPECT_EQ(video.plane[0].address, 0x10000u + 2 * 240 * 384);
}

TEST_F(Field, LineSignalCountsAcrossFields) {
  select(make_fct(0, {0x60000000}), 0);
  dc(17, 0x1F5, 2);
  run();
  run();
  EXPECT_TRUE(signals.empty());
  run();
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0], std::make_pair(1, 0x1F5));
  EXPECT_EQ(video.line_signal.countdown, -1);
  run();
  EXPECT_EQ(signals.size(), 1u);
}

TEST_F(Field, PointerMovesEachField) {
  cpu.d[2] = 1;
  cpu.d[3] = 9;
  ptr_setstat(0x59);
  host_port.poll_input = [] { pointer_input = PointerInput{6, -6, 0, 0}; };
  run();
  EXPECT_EQ(pointer_state.x, 390);
  EXPECT_EQ(pointer_state.y, 234);
  EXPECT_EQ(signals.size(), 1u);
}

// Under a run-ahead pass's port the field neither polls nor presents: it keeps the frame and
// ends the pass.
TEST_F(Field, RunAheadPassKeepsTheFrame) {
  set_runahead_pass(1);
  runahead_stop_flag = 0;
  pointer_input = PointerInput{1, 0, 0, 0};
  run();
  const int32_t captured = runahead_frame.captured, stopped = runahead_stop_flag;
  set_runahead_pass(0);
  runahead_stop_flag = 0;
  EXPECT_EQ(polled, 0);
  EXPECT_EQ(presented, 0);
  EXPECT_EQ(captured, 1);
  EXPECT_EQ(stopped, 1);
  EXPECT_EQ(pointer_state.x, 385);  // the previous field's input is replayed
  // Out of the pass, the recorders are back.
  run();
  EXPECT_EQ(polled, 1);
  EXPECT_EQ(presented, 1);
}

TEST_F(Field, CursorClipsAndFlashes) {
  write16(0x100, 0xC000);
  write16(0x102, 0xC000);
  gc(3, 0, 0x00100002, 1, 0x100);  // two rows, single-width pixels, row step 2
  gc(0, (766u << 16) | 479);
  gc(4, 0x00800000);  // dim red
  gc(1);
  run();
  EXPECT_EQ(px(239, 766), 0x7F0000u);
  EXPECT_EQ(px(239, 767), 0x7F0000u);
  EXPECT_EQ(px(238, 766), 0u);

  // Resolution 2 steps one half-line per row: both rows land on line 0 from y = 0.
  gc(3, 0, 0x00100002, 2, 0x100);
  gc(0, 0);
  gc(6, 0x0101);  // one period of 24 fields, shown in the first 12
  run();          // field counter 2
  EXPECT_EQ(px(0, 0), 0x7F0000u);
  for (int i = 0; i < 10; ++i) run();  // counter 12: hidden
  EXPECT_EQ(px(0, 0), 0u);
  gc(6, 0x8101);  // bit 15 keeps it shown
  run();
  EXPECT_EQ(px(0, 0), 0x7F0000u);
}

}  // namespace
