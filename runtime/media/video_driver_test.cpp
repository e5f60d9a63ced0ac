/*
 * Exercises display control, graphics cursor and pointer calls by function number, then compares
 * the result code, D0, the video tables and guest memory. The calls act on the globals cpu, video,
 * pointer_state and pointer_input, so each step sees what earlier steps in its test left behind.
 * Table ids are handed out from 1 upwards, which makes the order of creations and deletions decide
 * the literal ids used later. Pointer motion and signals take effect only when a test runs
 * pointer_field_update.
 */
#include <cstdlib>
#include <string>

#include "runtime/media/video_fixture.h"

namespace {

struct VideoCalls : VideoFixture {};

// Takes the place of video_alloc to simulate exhausted host memory. The signature must match
// std::malloc, which goes back into the same hook.
void* failing_alloc(size_t) { return nullptr; }

TEST_F(VideoCalls, FctCreationFillsReusesAndRunsOut) {
  ASSERT_EQ(dc(0, 1, 5), 0);
  EXPECT_EQ(cpu.d[0], 1u);
  EXPECT_EQ(video.fct[1].plane, 1);
  EXPECT_EQ(video.fct[1].length, 5);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(video.fct[1].instructions[i], 0x10000000u);
  // Entry 7 of a 5-instruction table reads as 0.
  cpu.d[0] = 99;
  EXPECT_EQ(dc(3, 1, 7), 0);
  EXPECT_EQ(cpu.d[0], 0u);
  EXPECT_EQ(dc(4, 1, 7, 0x12345678), 0);  // outside: nothing written

  // Id 1 is already taken, so ids 2 to 31 fill the remaining slots and the next creation fails
  // with 189. Id 0 is not handed out.
  for (int id = 2; id <= 31; ++id) {
    ASSERT_EQ(dc(0, 0, 0), 0);
    EXPECT_EQ(cpu.d[0], uint32_t(id));
  }
  EXPECT_EQ(dc(0, 0, 3), 189);
  EXPECT_EQ(dc(5, 5), 0);
  EXPECT_FALSE(video.fct[5].in_use);
  EXPECT_EQ(dc(5, 99), 0);  // bad ids are ignored by delete
  // Slot 5 is the only free one at this point, so the new table has to reuse that id.
  ASSERT_EQ(dc(0, 0, 2), 0);
  EXPECT_EQ(cpu.d[0], 5u);
}

TEST_F(VideoCalls, LengthsFromTheGameAndFailedAllocations) {
  // A negative count makes a table without entries.
  ASSERT_EQ(dc(0, 0, 0xFFFF), 0);
  EXPECT_EQ(video.fct[1].length, 0);
  EXPECT_EQ(video.fct[1].instructions, nullptr);
  // Counts are signed 16-bit words: 0xFFF0 is -16 and gives zero rows, not 65520.
  ASSERT_EQ(dc(6, 0, 0xFFF0, 1), 0);
  EXPECT_EQ(video.lct[1].rows, 0);
  // Host memory gone: 207, and the slot stays free for the next creation.
  video_alloc = failing_alloc;
  EXPECT_EQ(dc(0, 0, 10), 207);
  EXPECT_EQ(dc(6, 0, 10, 1), 207);
  // The hook is global, so it must be restored before the creation below can succeed.
  video_alloc = std::malloc;
  EXPECT_FALSE(video.fct[2].in_use);
  EXPECT_FALSE(video.lct[2].in_use);
  ASSERT_EQ(dc(0, 0, 10), 0);
  EXPECT_EQ(cpu.d[0], 2u);
}

TEST_F(VideoCalls, LctRowsFollowTheResolutionFlag) {
  EXPECT_EQ(make_lct(0, 5, 0), 1);
  // With flag 0 one row serves two lines, rounded up: 5 lines need 3 rows. Flag 1 gives one row
  // per line, hence 5 rows for the second table.
  EXPECT_EQ(video.lct[1].rows, 3);
  EXPECT_EQ(make_lct(1, 5, 1), 2);
  EXPECT_EQ(video.lct[2].rows, 5);
  EXPECT_EQ(video.lct[2].plane, 1);
  // Rows are stored one after another with 8 cells each, so index 39 is the last cell of 5 rows.
  // It shows that the fill reaches the end.
  EXPECT_EQ(video.lct[2].cells[5 * 8 - 1], 0x10000000u);
  for (int id = 3; id <= 63; ++id) ASSERT_EQ(dc(6, 0, 1, 1), 0);
  EXPECT_EQ(dc(6, 0, 1, 1), 189);
}

TEST_F(VideoCalls, BadOrFreeIdsFailWithoutChanges) {
  make_fct(0, {0x40001000});
  make_lct(0, 4, 1);
  dc(5, 1);  // FCT 1 and LCT 2 free, LCT 1 in use
  make_lct(0, 2, 1);
  dc(11, 2);
  write32(0x2000, 0xAABBCCDD);
  struct Case {
    uint32_t fn, d3, d4, d5;
  } cases[] = {
      {1, 1, 0, 1},  {2, 0, 0, 1},  {3, 32, 0, 0}, {4, 0xFFFF, 0, 0}, {7, 2, 0, 0},  {8, 64, 0, 0},
      {9, 0, 0, 0},  {10, 2, 0, 0}, {12, 1, 1, 0}, {12, 2, 1, 0},     {13, 1, 0, 2}, {13, 2, 0, 1},
      {0x1B, 64, 0, 0}, {0x1C, 0, 0, 0},
  };
  // Functions 12 and 13 take two ids, so their cases spoil one side at a time: LCT 1 is valid
  // while the other table is free.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "fn " << c.fn << " d3 " << c.d3);
    cpu.d[0] = 0x55;
    // The remaining arguments describe a plausible transfer of 1 line by 8 columns at 0x2000. A
    // missed id check would therefore show up as changed guest memory or changed cells.
    EXPECT_EQ(dc(c.fn, c.d3, c.d4, c.d5, 1, 8, 0x2000), 188);
    EXPECT_EQ(cpu.d[0], 0x55u);
  }
  EXPECT_EQ(read32(0x2000), 0xAABBCCDDu);
  EXPECT_EQ(video.lct[1].cells[0], 0x10000000u);
}

TEST_F(VideoCalls, FctBlockTransfers) {
  int32_t id = make_fct(0, {1, 2, 3, 4});
  write32(0x3000, 0xC0000001);
  write32(0x3004, 0xC1000002);
  write32(0x3008, 0xC2000003);
  // From index 2, three longs: only indices 2 and 3 exist.
  ASSERT_EQ(dc(2, uint32_t(id), 2, 3, 0, 0, 0x3000), 0);
  EXPECT_EQ(video.fct[id].instructions[1], 2u);
  EXPECT_EQ(video.fct[id].instructions[2], 0xC0000001u);
  EXPECT_EQ(video.fct[id].instructions[3], 0xC1000002u);
  // The FCT block read leaves D0 alone, whereas the LCT block read, function 7, returns a count
  // there.
  cpu.d[0] = 7;
  ASSERT_EQ(dc(1, uint32_t(id), 0xFFFF, 3, 0, 0, 0x4000), 0);  // from -1: slots 0 and 1 land at +4, +8
  EXPECT_EQ(cpu.d[0], 7u);
  EXPECT_EQ(read32(0x4000), 0u);
  EXPECT_EQ(read32(0x4004), 1u);
  EXPECT_EQ(read32(0x4008), 2u);
  cpu.d[0] = 0;
  // Get-status function 3 reads an entry too.
  cpu.d[2] = 3; cpu.d[3] = uint32_t(id); cpu.d[4] = 2;
  ASSERT_EQ(ucm_getstat(0x56), 0);
  EXPECT_EQ(cpu.d[0], 0xC0000001u);
}

TEST_F(VideoCalls, LctBlocksHalveLinesExceptByRow) {
  int32_t half = make_lct(0, 40, 0);
  for (int i = 0; i < 16; ++i) write32(0x5000 + 4 * i, 0x80000000u + i);
  cpu.d[0] = 0x77;
  ASSERT_EQ(dc(8, uint32_t(half), 10, 0, 2, 8, 0x5000), 0);
  EXPECT_EQ(cpu.d[0], 0x77u);
  for (int c = 0; c < 8; ++c) EXPECT_EQ(video.lct[half].cells[5 * 8 + c], 0x80000008u + c);
  EXPECT_EQ(video.lct[half].cells[6 * 8], 0x10000000u);
  ASSERT_EQ(dc(7, uint32_t(half), 10, 0, 2, 8, 0x6000), 0);
  // The count covers requested lines, not distinct rows: 2 lines of 8 columns give 16.
  EXPECT_EQ(cpu.d[0], 16u);
  EXPECT_EQ(read32(0x6000), 0x80000008u);
  EXPECT_EQ(read32(0x6020), 0x80000008u);  // the same row twice

  // By row: line 10 is row 10. Columns 6-9 from column 6: only 6 and 7 exist.
  ASSERT_EQ(dc(0x1C, uint32_t(half), 10, 6, 1, 4, 0x5000), 0);
  EXPECT_EQ(video.lct[half].cells[10 * 8 + 6], 0x80000000u);
  EXPECT_EQ(video.lct[half].cells[10 * 8 + 7], 0x80000001u);
  ASSERT_EQ(dc(0x1B, uint32_t(half), 19, 6, 3, 4, 0x7000), 0);  // rows 19 only (20 rows)
  // One existing row times the two existing columns, 6 and 7.
  EXPECT_EQ(cpu.d[0], 2u);
  // Huge counts from the game cost nothing beyond the table: 40 lines of 8 columns.
  ASSERT_EQ(dc(7, uint32_t(half), 0, 0, 0x7FFF, 0x7FFF, 0x100000), 0);
  EXPECT_EQ(cpu.d[0], 320u);

  // Single entries: line 11 is row 5 on the half table.
  ASSERT_EQ(dc(10, uint32_t(half), 11, 3, 0xC3000002), 0);
  EXPECT_EQ(video.lct[half].cells[5 * 8 + 3], 0xC3000002u);
  ASSERT_EQ(dc(9, uint32_t(half), 10, 3), 0);
  EXPECT_EQ(cpu.d[0], 0xC3000002u);
  // Column 8 is just past the last column. The read succeeds and gives 0, rather than running on
  // into the next row.
  ASSERT_EQ(dc(9, uint32_t(half), 10, 8), 0);
  EXPECT_EQ(cpu.d[0], 0u);
  ASSERT_EQ(dc(10, uint32_t(half), 100, 0, 1), 0);  // outside: ignored
}

TEST_F(VideoCalls, LinksAndJumps) {
  int32_t f = make_fct(0, {});
  int32_t half = make_lct(0, 20, 0);
  int32_t full = make_lct(0, 20, 1);
  ASSERT_EQ(dc(12, uint32_t(f), uint32_t(half), 9), 0);
  EXPECT_EQ(video.fct[f].lct, half);
  // The line is converted with the resolution of the target table: 9 / 2 = 4 on the half table.
  EXPECT_EQ(video.fct[f].start_row, 4);
  ASSERT_EQ(dc(13, uint32_t(half), 7, uint32_t(full), 9), 0);
  EXPECT_EQ(video.lct[half].cells[3 * 8 + 7], 0x20000000u | uint32_t(full) << 12 | 9);
  ASSERT_EQ(dc(13, uint32_t(full), 2, uint32_t(half), 9), 0);
  EXPECT_EQ(video.lct[full].cells[2 * 8 + 7], 0x20000000u | uint32_t(half) << 12 | 4);
  // Beyond the source rows: success, nothing written.
  ASSERT_EQ(dc(13, uint32_t(full), 25, uint32_t(half), 0), 0);
  // A target line outside 12 bits stays in its field instead of changing the opcode.
  ASSERT_EQ(dc(13, uint32_t(full), 0, uint32_t(full), 0xFFFF), 0);
  EXPECT_EQ(video.lct[full].cells[7], 0x20000000u | uint32_t(full) << 12 | 0xFFF);
}

TEST_F(VideoCalls, SelectionSignalAndAcceptedFunctions) {
  ASSERT_EQ(dc(14, 7, 0xFFFF), 0);
  EXPECT_EQ(video.selection.fct_a, 7);
  // FCT ids are sign-extended words, so 0xFFFF becomes -1. The signal number below is not: 0x8001
  // stays positive.
  EXPECT_EQ(video.selection.fct_b, -1);
  EXPECT_EQ(video.line_signal.countdown, -1);
  ASSERT_EQ(dc(17, 0x8001, 3), 0);
  EXPECT_EQ(video.line_signal.signal, 0x8001);
  EXPECT_EQ(video.line_signal.countdown, 3);
  EXPECT_EQ(video.line_signal.pid, 1);
  ASSERT_EQ(dc(18), 0);
  // A countdown of -1 means that no line signal is armed.
  EXPECT_EQ(video.line_signal.countdown, -1);
  cpu.d[0] = 5;
  ASSERT_EQ(dc(15), 0);
  EXPECT_EQ(cpu.d[0], 5u);
  ASSERT_EQ(dc(19), 0);
  EXPECT_EQ(cpu.d[0], 0u);
  // These functions do nothing here but still return 0, unlike unknown status codes, which return
  // 208.
  for (uint32_t fn : {0x14u, 0x1Au, 0x1Du, 0x7FFFu}) EXPECT_EQ(dc(fn), 0);
}

TEST_F(VideoCalls, StatusCodesOutsideTheDriver) {
  cpu.d[2] = 0;
  EXPECT_EQ(ucm_setstat(0x40), 208);
  EXPECT_EQ(ucm_getstat(0x56), 208);  // only function 3 is a get-status
  cpu.d[2] = 1;
  EXPECT_EQ(ucm_getstat(0x59), 208);
  cpu.d[2] = 0;
  EXPECT_EQ(ucm_getstat(0x52), 208);
  // The pointer functions answer on the video path too.
  cpu.d[2] = 3;
  cpu.d[3] = 0x00640032;
  ASSERT_EQ(ucm_setstat(0x59), 0);
  cpu.d[2] = 0;
  ASSERT_EQ(ucm_getstat(0x59), 0);
  EXPECT_EQ(cpu.d[1], 0x00640032u);
  // Bit 15 is set even with no button pressed; the buttons use bits 0 and 1.
  EXPECT_EQ(cpu.d[0], 0x8000u);
}

TEST_F(VideoCalls, UnservedRequestsAreLogged) {
  struct Case {
    bool get;
    uint32_t code, fn;
    int result;
    const char* line;
  } cases[] = {
      {false, 0x40, 2, 208, "UCM setstat 40 fn 2 not implemented"},
      {true, 0x56, 0, 208, "UCM getstat 56 fn 0 not implemented"},
      {true, 0x59, 1, 208, "PTR getstat 59 fn 1"},
      {false, 0x59, 0, 208, "PTR setstat 59 fn 0"},
      {false, 0x56, 0x14, 0, "DC function 14 not implemented (d3=-1 d4=2 d5=0 d6=0 d7=0)"},
  };
  // D3 is loaded with 0xFFFF because the display control message prints it as a signed word, -1.
  for (const Case& c : cases) {
    cpu.d[2] = c.fn;
    cpu.d[3] = 0xFFFF;
    cpu.d[4] = 2;
    cpu.d[5] = cpu.d[6] = cpu.d[7] = 0;
    testing::internal::CaptureStderr();
    int r = c.get ? ucm_getstat(c.code) : ucm_setstat(c.code);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, c.result) << c.line;
    // A substring match, so whatever else the logger writes around the message does not matter.
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
  }
}

TEST_F(VideoCalls, GraphicsCursorCalls) {
  const GraphicsCursor& c = video.cursor;
  ASSERT_EQ(gc(0, 0xFFF60014), 0);
  // The position packs two signed words, x high and y low: 0xFFF6 is -10 and 0x0014 is 20.
  EXPECT_EQ(c.x, -10);
  EXPECT_EQ(c.y, 20);
  gc(1);
  EXPECT_EQ(c.on, 1);
  gc(2);
  EXPECT_EQ(c.on, 0);
  gc(4, 0x80808080);
  EXPECT_EQ(c.colour, 0x80808080u);
  gc(5, 0x00030004);
  EXPECT_EQ(c.origin_x, 3);
  EXPECT_EQ(c.origin_y, 4);
  gc(6, 0x12348405);
  // Only the low word is kept, so the 0x1234 above it is dropped.
  EXPECT_EQ(c.flash, 0x8405);
  EXPECT_EQ(gc(7, 1), 0);

  // 17 wide: two words per row, only the first is kept. 40 high keeps 32 rows.
  for (int i = 0; i < 40; ++i) {
    write16(0x8000 + 4 * i, 0x1000 + i);
    write16(0x8002 + 4 * i, 0xFFFF);
  }
  ASSERT_EQ(gc(3, 0x00020003, 0x00110028, 0xFFFF, 0x8000), 0);
  EXPECT_EQ(c.hotspot_x, 2);
  EXPECT_EQ(c.hotspot_y, 3);
  EXPECT_EQ(c.resolution, 0xFFFF);
  EXPECT_EQ(c.width, 17);
  EXPECT_EQ(c.height, 32);
  EXPECT_EQ(c.pattern[0], 0x1000);
  EXPECT_EQ(c.pattern[31], 0x1000 + 31);
  ASSERT_EQ(gc(3, 0, 0x00000004, 0, 0x8000), 0);
  // Width 0 has no words to read, so rows 0 to 3 are cleared even though guest memory still holds
  // the earlier pattern.
  EXPECT_EQ(c.pattern[0], 0);
  EXPECT_EQ(c.pattern[3], 0);
  EXPECT_EQ(c.pattern[4], 0x1000 + 4);  // rows past the height are left alone
}

// ---- pointer ----------------------------------------------------------------------------

struct Pointer : VideoFixture {
  // Loads the registers that ptr_setstat reads. D2 keeps the function number afterwards, so a test
  // must set it again before a get-status call.
  static int set(uint32_t fn, uint32_t d3 = 0) {
    cpu.d[2] = fn;
    cpu.d[3] = d3;
    return ptr_setstat(0x59);
  }
};

TEST_F(Pointer, ClampsAndSignalsMotionAtTheEdge) {
  ASSERT_EQ(set(1, 0x10190), 0);  // signal 0x190
  pointer_state.x = 767;
  pointer_input = PointerInput{6, 0, 0, 0};
  pointer_field_update();
  // 767 + 6 is clamped back to 767, yet the signal is still sent: the motion counts, not the
  // change of position.
  EXPECT_EQ(pointer_state.x, 767);
  ASSERT_EQ(signals.size(), 1u);
  EXPECT_EQ(signals[0], std::make_pair(1, 0x190));
  pointer_input = PointerInput{-2000, 2000, 0, 0};
  pointer_field_update();
  EXPECT_EQ(pointer_state.x, 0);
  EXPECT_EQ(pointer_state.y, 479);
  pointer_input = PointerInput{};
  pointer_field_update();
  EXPECT_EQ(signals.size(), 2u);  // no motion, no change: no signal
}

TEST_F(Pointer, ButtonHeldSignalsOnPressAndRelease) {
  set(1, 7);
  pointer_input.button1 = 1;
  for (int i = 0; i < 5; ++i) pointer_field_update();
  pointer_input.button1 = 0;
  for (int i = 0; i < 5; ++i) pointer_field_update();
  // Five fields with the button held and five with it released give just two signals, one for each
  // change.
  EXPECT_EQ(signals.size(), 2u);
  // Disarmed: the last buttons still follow, so re-arming does not report an old change.
  set(2);
  pointer_input.button2 = 1;
  pointer_field_update();
  set(1, 7);
  pointer_field_update();
  EXPECT_EQ(signals.size(), 2u);
}

TEST_F(Pointer, StatusCalls) {
  ASSERT_EQ(set(3, (uint32_t(900) << 16) | 0xFFFB), 0);
  cpu.d[2] = 0;
  pointer_input = PointerInput{0, 0, 1, 1};
  ASSERT_EQ(ptr_getstat(0x59), 0);
  // The buttons come straight from the current input, before any field update has run.
  EXPECT_EQ(cpu.d[0], 0x8003u);
  EXPECT_EQ(cpu.d[1], 0x0384FFFBu);  // unclamped until the next field
  pointer_field_update();
  EXPECT_EQ(pointer_state.x, 767);
  EXPECT_EQ(pointer_state.y, 0);
  PointerState before = pointer_state;
  // Function 4 is accepted but leaves position and signal alone, while 0 and 5 are refused.
  EXPECT_EQ(set(4, 0x12345678), 0);
  EXPECT_EQ(pointer_state.x, before.x);
  EXPECT_EQ(pointer_state.signal, before.signal);
  EXPECT_EQ(set(0), 208);
  EXPECT_EQ(set(5), 208);
  cpu.d[2] = 1;
  EXPECT_EQ(ptr_getstat(0x59), 208);
  cpu.d[2] = 1;
  // Function 1 is valid, so the refusal here comes from the status code alone.
  EXPECT_EQ(ptr_setstat(0x58), 208);
  cpu.d[2] = 0;
  EXPECT_EQ(ptr_getstat(0x58), 208);
}

}  // namespace
