/*
 * Runs the emulated install_palette and check_buttons through the test kit and checks what they
 * leave in memory, in the display tables and in the call log. The palette tests place 384 bytes in
 * test memory, call the routine with a table, that palette and a record, then compare the packed
 * instructions and the blocks sent on. The button tests script the pointer reads by time and judge
 * the routine by its result and by the order of its calls. Loops that run several cases call
 * kit::reset first, so that counts and logs start afresh.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using TitlePaletteTest = kit::Test;

// A 384-byte palette in test memory; colour n is (n, 2n, 255 - n) unless zero.
uint32_t put_palette(bool zero) {
  const uint32_t at = data_record_area.get();
  std::vector<uint8_t> bytes(384, 0);
  if (!zero)
    for (int n = 0; n < 128; ++n) {
      bytes[3 * n] = uint8_t(n);
      bytes[3 * n + 1] = uint8_t(2 * n);
      bytes[3 * n + 2] = uint8_t(255 - n);
    }
  kit::put_bytes(at, bytes);
  return at;
}

TEST_F(TitlePaletteTest, AZeroPaletteGivesBothBlocksTheOpcodes80ToBF) {
  for (auto record : {clut_block_a, clut_block_b}) {
    kit::reset();
    kit::record_display_calls();
    const uint32_t palette = put_palette(true);
    // Longs 0 and 65 lie at +0 and +260, just before each block of 64. The markers must be in
    // place before the call, or an unwanted write there could not be told from old contents.
    write32(record.address(0), 0x11111111);
    write32(record.address(65), 0x22222222);
    EXPECT_EQ(kit::call(install_palette_start, {kit::kFctA, palette, record.address()}), 0u);
    for (uint32_t i = 0; i < 64; ++i) {
      // With zero RGB only the top byte remains, so colour 5 and colour 69 both give 0x85000000.
      EXPECT_EQ(record.at(1 + i).get(), (0x80u + i) << 24);
      EXPECT_EQ(record.at(66 + i).get(), (0x80u + i) << 24);
    }
    EXPECT_EQ(record.at(0).get(), 0x11111111u) << "+0 is never written";
    EXPECT_EQ(record.at(65).get(), 0x22222222u) << "+260 is never written";
  }
}

TEST_F(TitlePaletteTest, TheTwoBlocksGoToFctEntries13To76And78To141) {
  kit::record_display_calls();
  const uint32_t palette = put_palette(false);
  kit::call(install_palette_start, {kit::kFctB, palette, clut_block_b.address()});
  const kit::DisplayCalls& d = kit::display_calls();
  ASSERT_EQ(d.blocks.size(), 2u);
  EXPECT_EQ(d.blocks[0].first, 13);
  EXPECT_EQ(d.blocks[0].rows, 64);
  EXPECT_EQ(d.blocks[1].first, 78);
  EXPECT_EQ(d.blocks[1].rows, 64);
  EXPECT_EQ(d.fct(kit::kFctB, 13), 0x800000FFu);
  // Colour 63 is (63, 126, 192), or 3F 7E C0, under the opcode 0x80 + 63 = 0xBF.
  EXPECT_EQ(d.fct(kit::kFctB, 76), 0xBF3F7EC0u) << "colour 63";
  EXPECT_EQ(d.fct(kit::kFctB, 78), 0x804080BFu) << "colour 64 starts the second block at 0x80";
  EXPECT_EQ(d.fct(kit::kFctB, 141), 0xBF7FFE80u) << "colour 127";
  // Entries 12, 77 and 142 border the two blocks, so a block sent one entry off or one too long
  // shows here.
  EXPECT_FALSE(d.fct(kit::kFctB, 12).has_value());
  EXPECT_FALSE(d.fct(kit::kFctB, 77).has_value());
  EXPECT_FALSE(d.fct(kit::kFctB, 142).has_value());
  EXPECT_FALSE(d.fct(kit::kFctA, 13).has_value());
}

TEST_F(TitlePaletteTest, TheResultIsThatOfTheSecondWrite) {
  for (uint32_t failing : {1, 2}) {
    SCOPED_TRACE(failing);
    kit::reset();
    // A failure of the first write alone must give 0, because the second call's result replaces it
    // in D0.
    kit::stand_in(dc_write_fct_block_start).args(5).answers([failing](const kit::Call& c) {
      return c.number == int(failing) ? 0xFFFFFFFFu : 0u;
    });
    const uint32_t want = failing == 2 ? 0xFFFFFFFFu : 0u;
    EXPECT_EQ(kit::call(install_palette_start, {kit::kFctA, put_palette(true), clut_block_a.address()}), want);
  }
}

TEST_F(TitlePaletteTest, InstallPaletteAgreesWithYields) {
  kit::replay([] {
    kit::record_display_calls();
    kit::call(install_palette_start, {kit::kFctA, put_palette(false), clut_block_a.address()});
  });
}

void stand_in_for_the_skip() {
  kit::stand_in(cdfm_abort_start).args(1);
  kit::stand_in(attenuation_start).args(1);
}

TEST_F(TitlePaletteTest, NoButtonMeansOneReadAndNothingElse) {
  // Only the two low bits are the buttons: a value with bit 2 alone is no press.
  for (uint32_t bits : {0, 4}) {
    SCOPED_TRACE(bits);
    kit::reset();
    stand_in_for_the_skip();
    kit::pointer_script({{0, {100, 100, bits}}});
    EXPECT_EQ(kit::call(check_buttons_start), 0u);
    EXPECT_EQ(kit::call_count(pt_status_start), 1);
    EXPECT_EQ(kit::calls().size(), 1u);
  }
}

TEST_F(TitlePaletteTest, AFailedFirstReadCountsAsNoPress) {
  stand_in_for_the_skip();
  // The failed read supplies no buttons, so the result rests on the local that check_buttons
  // clears beforehand. The press that follows would show up if the routine read again.
  kit::pointer_script({{0, kit::pointer_failure()}, {1, {384, 240, 1}}});
  // Whatever the stack held before, a press if read.
  for (uint32_t a = cpu.a[7] - 256; a < cpu.a[7]; a += 4) write32(a, 0xFFFFFFFF);
  EXPECT_EQ(kit::call(check_buttons_start), 0u);
  EXPECT_EQ(kit::calls().size(), 1u);
}

void held_button(uint32_t bits) {
  stand_in_for_the_skip();
  animation_path.set(6);
  // The failure at 2 comes while the button is held. The local then keeps its last value, so the
  // wait goes on until the zero at 5.
  kit::pointer_script({{0, {384, 240, bits}}, {2, kit::pointer_failure()}, {3, {384, 240, bits}}, {5, {384, 240, 0}}});
  EXPECT_EQ(kit::call(check_buttons_start), 1u);
  EXPECT_GE(kit::fields(), 5);
  const std::vector<kit::Call> aborts = kit::calls_to(cdfm_abort_start);
  ASSERT_EQ(aborts.size(), 1u);
  EXPECT_EQ(aborts[0].args[0], 6u);
  const std::vector<kit::Call> att = kit::calls_to(attenuation_start);
  ASSERT_EQ(att.size(), 1u);
  EXPECT_EQ(att[0].args[0], 255u);
  // The abort follows the first read, the silence the last.
  const std::vector<kit::Call>& log = kit::calls();
  // Entry 0 is the first pt_status, so the abort comes before the reads that wait for the release.
  EXPECT_EQ(log[1].name, "cdfm_abort");
  EXPECT_EQ(log.back().name, "attenuation");
  EXPECT_EQ(log[log.size() - 2].name, "pt_status");
  EXPECT_GT(kit::call_count(pt_status_start), 2);
}

TEST_F(TitlePaletteTest, AHeldButtonAbortsOnceAndWaitsForTheRelease) {
  // Either button alone or both together must count, since the routine tests the value against the
  // mask 3.
  for (uint32_t bits : {1, 2, 3}) {
    SCOPED_TRACE(bits);
    kit::reset();
    held_button(bits);
  }
}

TEST_F(TitlePaletteTest, TheReleaseWaitAgreesWithYields) {
  kit::replay([] { held_button(1); });
  kit::replay([] { held_button(2); }, 500);
}

}  // namespace
