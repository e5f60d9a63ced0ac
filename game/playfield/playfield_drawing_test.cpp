/*
 * Plays the playfield loop with its callees stood in and checks what a frame draws, erases and
 * leaves in the slot tables. A test stands in the callees, prepares the world, fills slots and
 * plays until a stop flag set from inside check_screen_edges ends the run. The recorded calls,
 * read afterwards, show the order, page and position of the draws and clears. Drawing alternates
 * between two pages, and a frame's clears go to the page the frame before it drew in, so the
 * expected pages depend on the frame number.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/playfield/playfield_loop_fixture.h"
#include "game/testkit/kit.h"

namespace {
using PlayfieldDrawingTest = kit::Test;
using play_fixture::frame_of_call;
using play_fixture::ImageCall;
using play_fixture::kFirstPage;
using play_fixture::kImage;
using play_fixture::kSecondPage;
using Names = std::vector<std::string>;
using Longs = std::vector<uint32_t>;

constexpr uint32_t kStopped = 0xFFFFFFFF;
constexpr uint32_t kPlace = 6;
constexpr uint32_t kFlashA = 4, kFlashB = 5;  // image numbers of the removal flash

// The play stops (-1) in the frame after the n-th check_screen_edges, before its drawing.
void stop_after_frame(int n) { kit::at_call(check_screen_edges_start, n).set(playfield_stop_flag, 1); }

// The layer goes into the slot's sprite record, which is reached through a pointer, so call this
// after prepare, when the pointers are in place. One slot unit is four units of the view offset:
// an x of 50 becomes 200 before the offset is taken away.
void put_slot(uint32_t slot, uint32_t active, uint32_t layer, int32_t x, int32_t y) {
  slot_active.at(slot).set(active);
  Record{sprite_records.at(slot).get()}.set(sprite_record::draw_layer, layer);
  slot_x.at(slot).set(uint32_t(x));
  slot_y.at(slot).set(uint32_t(y));
  slot_image_pointer.at(slot).set(kImage);
}
// A removal flash of two images, both the recording image routine.
void two_step_flash() {
  // The sequence is a list of image numbers as words, and 999 ends it, so this flash draws in two
  // frames and is over in the third.
  kit::put_words(kill_flash_sequence.address(), {kFlashA, kFlashB, 999});
  projectile_images.at(kFlashA).set(kImage);
  projectile_images.at(kFlashB).set(kImage);
}
// Offsets count from the start of plane A: the first page is at 32 and the second at 32 + 240 *
// 416 = 99,872. The image routines take the full address, draw_rope the bare offset.
uint32_t page(uint32_t offset) { return plane_a_memory.get() + offset; }
std::vector<Longs> args_of(uint32_t entry) {
  std::vector<Longs> v;
  for (const kit::Call& c : kit::calls_to(entry)) v.push_back(c.args);
  return v;
}
Names hero_draws() {
  Names v;
  for (const kit::Call& c : kit::calls())
    if (c.entry == draw_slot_image_start || c.entry == draw_slot_image_mirrored_start ||
        c.entry == draw_slot_flash_start || c.entry == draw_slot_flash_mirrored_start)
      v.push_back(c.name);
  return v;
}

TEST_F(PlayfieldDrawingTest, AnImageRoutineGetsThePositionLessTheViewAndDrawsIntoTheBackPage) {
  kit::replay([] {
    play_fixture::stand_in_callees();
    play_fixture::prepare();
    put_slot(1, 1, 2, 50, 20);
    // The view offsets are four times the scroll position, 4 * 10 = 40 and 4 * 2 = 8, and the two
    // pairs have to agree: the image is placed by the offsets, the stored previous position by the
    // scroll.
    pf_x_offset.set(40);
    pf_y_offset.set(8);
    scroll_x.set(10);
    scroll_y.set(2);
    stop_after_frame(2);
    EXPECT_EQ(play_fixture::play(), kStopped);
    // The initial pass into the first page, then frames 1 and 2 into their back pages.
    const uint32_t x = 50 * 4 - 40, y = 20 * 4 - 8, lines = line_offset_table.get();
    // x is 200 - 40 = 160 and y is 80 - 8 = 72. Frame 3 stops before it draws, hence three calls.
    EXPECT_EQ(play_fixture::image_calls(), (std::vector<ImageCall>{{x, y, page(kFirstPage), lines},
                                                                   {x, y, page(kSecondPage), lines},
                                                                   {x, y, page(kFirstPage), lines}}));
    EXPECT_EQ(read8(page(kSecondPage)), play_fixture::kImageMark);
    EXPECT_EQ(slot_previous_x.at(1).get(), 40u) << "on the screen: slot_x less scroll_x";
    EXPECT_EQ(slot_previous_y.at(1).get(), 18u);
    EXPECT_EQ(slot_drawn.at(1).get(), 1u);
  });
}

TEST_F(PlayfieldDrawingTest, LayerThreeHoldsOnlyTheRopeAndTheHero) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  two_step_flash();
  put_slot(1, 1, 3, 50, 20);
  put_slot(2, 0, 3, 50, 20);
  // On layer 2 the same state runs the flash to its end, as the removal test below shows; on layer
  // 3 the mark just stays at 1.
  removed_flash.at(2).set(1);
  stop_after_frame(2);
  EXPECT_EQ(play_fixture::play(), kStopped);
  EXPECT_TRUE(play_fixture::image_calls().empty());
  EXPECT_EQ(removed_flash.at(2).get(), 1u) << "its flash never advances";
  EXPECT_EQ(kit::call_count(start_anim_start), 0);
  EXPECT_EQ(args_of(draw_rope_start), (std::vector<Longs>{{kSecondPage}, {kFirstPage}}));
  EXPECT_EQ(args_of(draw_slot_image_start),
            (std::vector<Longs>{{page(kFirstPage), 0, 416}, {page(kSecondPage), 0, 416}, {page(kFirstPage), 0, 416}}));
  EXPECT_EQ(play_fixture::call_names_from(draw_rope_start, 1).at(1), "draw_slot_image") << "the rope under the hero";
}

TEST_F(PlayfieldDrawingTest, ASlotNeitherEmptyNorActiveIsDrawnOnlyAtTheStartButErasedAsActive) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  put_slot(1, 2, 4, 30, 12);
  slot_image_index.at(1).set(3);
  slot_previous_image.at(1).set(3);
  // Each slot has 24 bytes in either table, indexed by image number: slot 1 with image 3 reads
  // offset 24 + 3 = 27. The two bytes, 5 and 30, come out as the last two arguments of the clear.
  write8(enemy_list_area.get() + 1 * 24 + 3, 5);
  write8(enemy_list_area2.get() + 1 * 24 + 3, 30);
  stop_after_frame(2);
  EXPECT_EQ(play_fixture::play(), kStopped);
  ASSERT_EQ(play_fixture::image_calls().size(), 1u);
  EXPECT_EQ(play_fixture::image_calls()[0][2], page(kFirstPage));
  // Each frame clears the hero, then the slot by its image's lines in the erase tables.
  const auto clears = args_of(clear_sprite_area_start);
  ASSERT_EQ(clears.size(), 4u);
  EXPECT_EQ(clears[1], (Longs{30, 12, page(kFirstPage), 5, 30}));
  EXPECT_EQ(clears[3], (Longs{30, 12, page(kSecondPage), 5, 30}));
  EXPECT_EQ(slot_drawn.at(1).get(), 1u);
}

TEST_F(PlayfieldDrawingTest, ARemovalFlashGoesOnOnScreenOrOffAndEndsInTheRemovalScene) {
  for (const bool on_screen : {true, false}) {
    SCOPED_TRACE(on_screen ? "on screen" : "off screen");
    kit::reset();
    play_fixture::stand_in_callees();
    play_fixture::prepare();
    place_number.set(kPlace);
    two_step_flash();
    put_slot(3, 0, 2, 40, 16);
    removed_flash.at(3).set(1);
    slot_drawn.at(3).set(1);
    slot_previous_x.at(3).set(40);
    slot_previous_y.at(3).set(16);
    // Only slot 3 is ever reported off the screen. Its images are then skipped, but the sequence
    // still steps, so both runs reach the 999 in frame 3.
    kit::stand_in(check_if_on_screen_start).args(1).answers([on_screen](const kit::Call& c) {
      return c.args[0] == 3 && !on_screen ? 0u : 1u;
    });
    stop_after_frame(4);
    EXPECT_EQ(play_fixture::play(), kStopped);
    EXPECT_EQ(play_fixture::image_calls().size(), on_screen ? 2u : 0u);
    ASSERT_EQ(kit::call_count(start_anim_start), 1);
    EXPECT_EQ(kit::calls_to(start_anim_start)[0].args, (Longs{kPlace, 3, 99}));
    EXPECT_EQ(frame_of_call(start_anim_start), 3);
    EXPECT_EQ(removed_flash.at(3).get(), 0u);
    EXPECT_EQ(removed_noflash.at(3).get(), 1u);
    // Cleared as a whole image frame in frames 1 to 3; after that the slot is off the pages.
    int slot_clears = 0;
    for (const auto& a : args_of(clear_sprite_area_start))
      if (a[0] == 40 && a[1] == 16) {
        EXPECT_EQ(a[3], 0u);
        EXPECT_EQ(a[4], 55u);
        ++slot_clears;
      }
    EXPECT_EQ(slot_clears, 3);
    EXPECT_EQ(slot_drawn.at(3).get(), 0u);
  }
}

TEST_F(PlayfieldDrawingTest, ASlotLeftWithoutFlashIsClearedOnceMore) {
  play_fixture::stand_in_callees();
  play_fixture::prepare();
  put_slot(1, 1, 2, 40, 16);
  write8(enemy_list_area2.get() + 24, 20);
  // The slot goes inactive in frame 2 with no flash set. Frame 1 had drawn it into the second
  // page, which frame 2 clears; the first page was already cleared in frame 1, so frame 3 has
  // nothing left to erase.
  kit::at_call(check_screen_edges_start, 2).set_memory(slot_active.at(1).address(), 4, 0);
  stop_after_frame(3);
  EXPECT_EQ(play_fixture::play(), kStopped);
  int slot_clears = 0;
  for (const auto& a : args_of(clear_sprite_area_start)) slot_clears += a[0] == 40 ? 1 : 0;
  EXPECT_EQ(slot_clears, 2) << "frame 1 as drawn, frame 2 where the last frame drew it";
  EXPECT_EQ(slot_drawn.at(1).get(), 0u);
  EXPECT_EQ(play_fixture::image_calls().size(), 2u) << "the initial pass and frame 1";
}

TEST_F(PlayfieldDrawingTest, TheHeroIsErasedEveryFrameWhereTheLastFrameLeftIt) {
  kit::replay([] {
    play_fixture::stand_in_callees();
    play_fixture::prepare();
    kit::put_words(kill_flash_sequence.address(), {kFlashA, 999});
    projectile_images.at(kFlashA).set(kImage);
    pf_x_offset.set(40);
    pf_y_offset.set(8);
    // This previous position differs from slot_x on purpose, so the first clear shows that the
    // stored one is used: 7, then 10 where frame 1 left the hero, then 12 from frame 2.
    slot_previous_x.at(0).set(7);
    slot_previous_y.at(0).set(5);
    slot_x.at(0).set(10);
    slot_y.at(0).set(5);
    // Frame 2: the hero has moved and is removed; its flash lasts one frame.
    kit::at_call(check_screen_edges_start, 2).set_memory(slot_x.at(0).address(), 4, 12);
    // Frame 2 draws the flash at 12 * 4 = 48 and 5 * 4 = 20; frame 3 meets the 999 and clears the
    // mark.
    kit::at_call(check_screen_edges_start, 2).set_memory(removed_flash.at(0).address(), 1, 1);
    stop_after_frame(3);
    EXPECT_EQ(play_fixture::play(), kStopped);
    EXPECT_EQ(args_of(clear_sprite_area_start),
              (std::vector<Longs>{{7, 5, page(kFirstPage), 0, 55},
                                  {10, 5, page(kSecondPage), 0, 55},
                                  {12, 5, page(kFirstPage), 0, 55}}));
    // The flash at the hero's own screen position, without the view's offsets.
    EXPECT_EQ(play_fixture::image_calls(),
              (std::vector<ImageCall>{{48, 20, page(kFirstPage), line_offset_table.get()}}));
    EXPECT_EQ(removed_flash.at(0).get(), 0u);
    EXPECT_EQ(hero_draws(), (Names{"draw_slot_image", "draw_slot_image"})) << "not drawn while removed";
  });
}

TEST_F(PlayfieldDrawingTest, TheProtectionFlashEndsAtSixtyFourFacingEitherWay) {
  struct Case {
    int32_t facing;
    const char* flash;
    const char* image;
  };
  const Case cases[] = {{2, "draw_slot_flash", "draw_slot_image"},
                        {6, "draw_slot_flash_mirrored", "draw_slot_image_mirrored"},
                        {0, "draw_slot_flash_mirrored", "draw_slot_image_mirrored"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.facing);
    kit::reset();
    play_fixture::stand_in_callees();
    play_fixture::prepare();
    hero_sprite_record.at(0).set(sprite_record::facing, uint32_t(c.facing));
    // The count goes from 62 to 63 in frame 1 and to 64 in frame 2, both of them flashing.
    // Reaching 64 clears the flag, and frame 3 draws the plain image again.
    protection_count.set(62);
    kit::at_call(check_screen_edges_start, 1).set(protection_flag, 1);
    // flash_phase changes from frame to frame, so it is copied at the call; read after the run it
    // would show just the last value.
    for (uint32_t e : {draw_slot_flash_start, draw_slot_flash_mirrored_start})
      kit::stand_in(e).copies([](const kit::Call&) { return std::vector<kit::Area>{{flash_phase.address(), 4}}; });
    stop_after_frame(3);
    EXPECT_EQ(play_fixture::play(), kStopped);
    EXPECT_EQ(hero_draws(), (Names{"draw_slot_image", c.flash, c.flash, c.image})) << "the first always as stored";
    const uint32_t flash = std::string(c.flash) == "draw_slot_flash" ? draw_slot_flash_start : draw_slot_flash_mirrored_start;
    const auto flashes = kit::calls_to(flash);
    ASSERT_EQ(flashes.size(), 2u);
    EXPECT_EQ(flashes[0].args, (Longs{page(kSecondPage), 0, 416}));
    EXPECT_EQ(flashes[0].copies[0].longword(0), 63u);
    EXPECT_EQ(flashes[1].copies[0].longword(0), 64u);
    EXPECT_EQ(protection_count.get(), 64u);
    EXPECT_EQ(protection_flag.get(), 0u);
  }
}

}  // namespace
