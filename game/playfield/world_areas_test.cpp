#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/testkit/kit.h"

namespace {

using WorldAreasTest = kit::Test;

// The label rectangle and the hit rectangle are independent: the first says where the name is
// drawn, the second where the cursor counts. Hotspots with equal place values share one label.
struct Hotspot {
  uint16_t label_x, label_y, label_width, label_height;
  uint16_t x, y, width, height, place;
};
// Writes the record as nine consecutive 16-bit words, so the order of this list must match the
// record's layout.
void put_hotspot(uint32_t i, const Hotspot& h) {
  kit::put_words(world_hotspots.address(i), {h.label_x, h.label_y, h.label_width, h.label_height, h.x,
                                             h.y, h.width, h.height, h.place});
}
// Hotspots 0 and 1 are two rectangles of place 3; 2 is place 5, overlapping 1's right half;
// 4 is closed; all have labels of their own.
void put_map() {
  put_hotspot(0, {100, 40, 16, 8, 100, 50, 20, 10, 3});
  put_hotspot(1, {100, 40, 16, 8, 120, 50, 20, 10, 3});
  put_hotspot(2, {200, 80, 24, 6, 130, 50, 40, 10, 5});
  put_hotspot(4, {300, 90, 8, 4, 300, 200, 10, 10, 7});
  // Slot n for hotspot n, so a label's image offset is simply n * 2324.
  kit::put_longs(label_slot_table.address(), {0, 1, 2, 3, 4});
  for (uint32_t i = 0; i < 15; ++i) area_states.at(i).set(i == 4 ? 0 : 1);
  open_doors_flag.set(0);
  current_hotspot.set(0xFFFFFFFF);
  kit::stand_in(save_label_area_start).args(5);
  kit::stand_in(restore_label_area_start).args(4);
}
// The cursor at a map point, the map scrolled by (10, 6).
void cursor_at(int32_t mx, int32_t my) {
  // The scroll is non-zero so that a check using the cursor alone would miss: map point (100, 50)
  // is stored as cursor (90, 44).
  world_scroll_x.set(10);
  world_scroll_y.set(6);
  world_cursor_x.set(uint32_t(mx - 10));
  world_cursor_y.set(uint32_t(my - 6));
}
// Argument 3 differs between the two routines: for save_label_area it is the label's width, for
// restore_label_area, which takes no image address, its height. Hotspot 0 thus gives 16 when saved
// and 8 when restored.
std::vector<std::string> copies() {
  std::vector<std::string> out;
  for (const kit::Call& c : kit::calls()) out.push_back(c.name + " " + std::to_string(c.args[3]));
  return out;
}

TEST_F(WorldAreasTest, AHotspotHoldsItsLeftAndTopEdgesButNotItsRightAndBottom) {
  struct {
    int32_t mx, my;
    // Hotspot 0 spans x 100 to 119 and y 50 to 59, so x 120 already belongs to hotspot 1. Hotspot
    // 2 ends at 130 + 40 = 170, which makes 169 its last column.
    int32_t hotspot;
  } cases[] = {{100, 50, 0}, {119, 59, 0}, {99, 50, -1}, {100, 49, -1},
               {120, 50, 1}, {100, 60, -1}, {169, 55, 2}, {170, 55, -1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.mx) + ", " + std::to_string(c.my));
    kit::reset();
    // Also puts current_hotspot back to -1; otherwise a hit could count as the same place and save
    // nothing.
    put_map();
    cursor_at(c.mx, c.my);
    kit::call(check_world_hotspots_start);
    EXPECT_EQ(current_hotspot.get(), c.hotspot);
    EXPECT_EQ(kit::call_count(save_label_area_start), c.hotspot == -1 ? 0 : 1);
  }
}

TEST_F(WorldAreasTest, ShowingALabelSavesTheMapUnderItAndDrawsTheImage) {
  put_map();
  cursor_at(135, 55);  // hotspots 1 and 2 overlap here: the lower index wins
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), 1);
  const std::vector<kit::Call> saves = kit::calls_to(save_label_area_start);
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0].args[0], map_picture_area.get() + 1 * 2324) << "the hotspot's label slot";
  EXPECT_EQ(saves[0].args[1], plane_b_buffer.get() + 40 * 704 + 100);
  EXPECT_EQ(saves[0].args[2], label_area.get());
  EXPECT_EQ(saves[0].args[3], 16u);
  EXPECT_EQ(saves[0].args[4], 8u);
}

TEST_F(WorldAreasTest, MovingAboutTheMapKeepsOrSwapsTheLabel) {
  put_map();
  cursor_at(105, 55);
  kit::call(check_world_hotspots_start);
  cursor_at(125, 55);  // another hotspot of the same place
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), 0) << "the label and the index stay";
  cursor_at(150, 55);  // another place: restore, then show
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), 2);
  cursor_at(150, 55);  // standing still
  kit::call(check_world_hotspots_start);
  cursor_at(90, 55);  // off every hotspot
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), -1);
  cursor_at(80, 55);
  kit::call(check_world_hotspots_start);
  // Six checks give only four copies: the move within place 3, the one standing still and the
  // second one off the hotspots copy nothing.
  EXPECT_EQ(copies(), (std::vector<std::string>{"save_label_area 16", "restore_label_area 8",
                                                "save_label_area 24", "restore_label_area 6"}));
  const std::vector<kit::Call> restores = kit::calls_to(restore_label_area_start);
  EXPECT_EQ(restores[0].args[0], plane_b_buffer.get() + 40 * 704 + 100);
  EXPECT_EQ(restores[1].args[0], plane_b_buffer.get() + 80 * 704 + 200);
  EXPECT_EQ(restores[1].args[1], label_area.get());
}

TEST_F(WorldAreasTest, AClosedAreaCountsOnlyWhileEveryDoorIsOpen) {
  put_map();
  // Inside hotspot 4, whose area state is 0, so the search passes over it until the flag is set.
  cursor_at(305, 205);
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), -1);
  open_doors_flag.set(1);
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), 4);
  EXPECT_EQ(open_doors_flag.get(), 1u) << "read, never written here";
}

TEST_F(WorldAreasTest, LabelsTheCopiesCannotTakeAndIndicesOfNoHotspotDoNothing) {
  put_map();
  put_hotspot(5, {10, 10, 2, 8, 400, 300, 10, 10, 9});  // width below 4
  put_hotspot(6, {10, 10, 16, 0, 420, 300, 10, 10, 10});  // height 0
  // The index is compared unsigned, so -1 and 0x80000000 fail the same upper limit as 15 and 16.
  for (uint32_t n : {5u, 6u, 15u, 16u, 0xFFFFFFFFu, 0x80000000u}) {
    SCOPED_TRACE(n);
    kit::call(show_label_start, {n});
    kit::call(restore_label_start, {n});
  }
  current_hotspot.set(0xFFFFFFFF);
  kit::call(noshow_label_start);
  EXPECT_TRUE(kit::calls().empty());
  // The hotspot is still chosen; only its label is skipped.
  cursor_at(405, 305);
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), 5);
  // Places 9 and 10 differ, so this move goes through both restore_label and show_label, and each
  // skips its copy.
  cursor_at(425, 305);
  kit::call(check_world_hotspots_start);
  EXPECT_EQ(current_hotspot.get(), 6);
  EXPECT_TRUE(kit::calls().empty());
}

TEST_F(WorldAreasTest, NoshowRemovesTheCurrentLabelAndKeepsTheIndex) {
  put_map();
  current_hotspot.set(2);
  kit::call(noshow_label_start);
  EXPECT_EQ(copies(), (std::vector<std::string>{"restore_label_area 6"}));
  // With the index kept, a later check on the same place would not draw the label again.
  EXPECT_EQ(current_hotspot.get(), 2);
}

TEST_F(WorldAreasTest, InitialAreasAreTheModulesOwn) {
  std::vector<uint8_t> initial;
  for (uint8_t i = 0; i < 15; ++i) initial.push_back(uint8_t(i % 3 == 0));
  kit::put_bytes(initial_area_states.address(), initial);
  // A filler that is neither 0 nor 1 shows that the zeros are copied too.
  for (uint32_t i = 0; i < 15; ++i) area_states.at(i).set(0x77);
  // A guard byte just past the table: the copy must stop after 15 entries.
  write8(area_states.address() + 15, 0x99);
  kit::call(initial_areas_start);
  for (uint32_t i = 0; i < 15; ++i) EXPECT_EQ(area_states.at(i).get(), initial[i]);
  EXPECT_EQ(read8(area_states.address() + 15), 0x99u);
}

TEST_F(WorldAreasTest, ANewMapViewCentresTheRectangle) {
  // A centre of 600 gives scroll 408 and cursor 192; the scroll is capped at 320 and the rest
  // moves to the cursor, 192 + 408 - 320 = 280. In the last case 0xFFFE / 2 = 32767 leaves the
  // cursor at 32447, made even as 32446.
  struct {
    const char* what;
    uint32_t x, y, w, h;
    uint32_t cursor_x, cursor_y, scroll_x, scroll_y;
  } cases[] = {
      {"centre at map x 600", 590, 30, 20, 20, 280, 40, 320, 0},
      {"an odd centre of 101 becomes 100", 91, 41, 20, 20, 100, 50, 0, 0},
      {"centred where the map scrolls", 300, 150, 16, 10, 192, 120, 116, 34},
      {"odd scrolls lose one", 301, 151, 0, 0, 192, 120, 108, 30},
      {"past the bottom", 0, 400, 0, 0, 0, 200, 0, 200},
      {"only the low words count, x signed", 0xFFFF, 0x10032, 4, 0x10000, 0, 50, 0, 0},
      {"w and h are unsigned", 0, 0, 0xFFFE, 0, 32446, 0, 320, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    kit::reset();
    // Stale scrolls, so the cases expecting 0 prove that the routine clears them first.
    world_scroll_x.set(11);
    world_scroll_y.set(11);
    kit::call(set_new_map_start, {c.x, c.y, c.w, c.h});
    EXPECT_EQ(world_cursor_x.get(), c.cursor_x);
    EXPECT_EQ(world_cursor_y.get(), c.cursor_y);
    EXPECT_EQ(world_scroll_x.get(), c.scroll_x);
    EXPECT_EQ(world_scroll_y.get(), c.scroll_y);
    EXPECT_EQ(world_prev_cursor_x.get(), c.cursor_x);
    EXPECT_EQ(world_prev_cursor_y.get(), c.cursor_y);
    EXPECT_EQ(world_prev_scroll_x.get(), c.scroll_x);
    EXPECT_EQ(world_prev_scroll_y.get(), c.scroll_y);
  }
}

TEST_F(WorldAreasTest, HotspotsAgreeWithYields) {
  kit::replay([] {
    put_map();
    // At y 55 these show hotspot 0, keep it, swap to 2, remove the label and then find nothing,
    // since hotspot 4 starts at y 200.
    for (int32_t mx : {105, 125, 150, 90, 305}) {
      cursor_at(mx, 55);
      kit::call(check_world_hotspots_start);
    }
    kit::call(set_new_map_start, {590, 30, 20, 20});
    kit::call(initial_areas_start);
  });
}

}  // namespace
