/*
 * Checks that a captured video state can be restored exactly, and that running out of memory
 * leaves the live state as it was. Each test captures a record, changes the live tables, registers
 * or frame through the driver calls, restores, and compares the result with expected values or an
 * independent deep copy. Failures are provoked by pointing `video_alloc` at an allocator with a
 * countdown, which must be set back to `std::malloc` before normal work goes on.
 */
#include <cstdlib>
#include <cstring>

#include "runtime/core/snapshot_parts.h"
#include "runtime/media/video_fixture.h"

namespace {

struct VideoSnapshot : VideoFixture {
  static inline int allocations_left = -1;  // -1: no limit
  // With the count at 1, one call succeeds and later ones return null, since the count stays at 0
  // once it gets there.
  static void* limited_alloc(size_t n) {
    if (allocations_left == 0) return nullptr;
    if (allocations_left > 0) --allocations_left;
    return std::malloc(n);
  }
  void TearDown() override {
    // Both are static and outlive the test, so a limit left in place would reach the next one.
    video_alloc = std::malloc;
    allocations_left = -1;
    VideoFixture::TearDown();
  }
  // A state with tables in use, registers set and a frame drawn.
  static void build_scene() {
    // In a fresh state the tables get id 1, which the tests rely on when they delete or read slot
    // 1.
    int32_t f = make_fct(0, {0xC0000001, 0xC1000007, 0x40010000, 0x80EB1010});
    int32_t l = make_lct(0, 8, 0);
    dc(12, uint32_t(f), uint32_t(l), 0);
    // Row 2, column 5 is cell 2 * 8 + 5 = 21, which the round trip reads back.
    write_lct_entry(l, 2, 5, 0xDB000020);
    select(f, 0);
    dc(17, 0x1F4, 5);
    gc(0, 0x00200010);
    pointer_state.x = 100;
    field_tick();
  }
  static std::vector<uint8_t> frame_bytes() {
    return std::vector<uint8_t>(reinterpret_cast<uint8_t*>(host_frame),
                                reinterpret_cast<uint8_t*>(host_frame) + 768 * 240 * 4);
  }
  // The state minus the array addresses, for comparisons.
  static void expect_same_as(const VideoDriverState& want, const std::vector<uint8_t>& frame) {
    for (int i = 0; i < kFctSlots; ++i) {
      const FctEntry &a = video.fct[i], &b = want.fct[i];
      EXPECT_EQ(a.in_use, b.in_use) << i;
      EXPECT_EQ(a.length, b.length) << i;
      EXPECT_EQ(a.lct, b.lct) << i;
      // Addresses differ between copies, so only whether an array exists is compared, and then its
      // contents.
      EXPECT_EQ(a.instructions == nullptr, b.instructions == nullptr) << i;
      if (a.instructions && b.instructions) {
        EXPECT_EQ(0, std::memcmp(a.instructions, b.instructions, size_t(a.length) * 4)) << i;
      }
    }
    for (int i = 0; i < kLctSlots; ++i) {
      const LctEntry &a = video.lct[i], &b = want.lct[i];
      EXPECT_EQ(a.in_use, b.in_use) << i;
      EXPECT_EQ(a.rows, b.rows) << i;
      EXPECT_EQ(a.cells == nullptr, b.cells == nullptr) << i;
      if (a.cells && b.cells) {
        EXPECT_EQ(0, std::memcmp(a.cells, b.cells, size_t(a.rows) * 32)) << i;
      }
    }
    // Everything from `selection` to the end holds no pointers, so it can be compared as raw
    // bytes. This needs the two table arrays to stay ahead of it in the struct.
    size_t plain = sizeof(VideoDriverState) - offsetof(VideoDriverState, selection);
    EXPECT_EQ(0, std::memcmp(&video.selection, &want.selection, plain));
    EXPECT_TRUE(frame_bytes() == frame);
  }
  // A deep copy of the live tables' contents, to compare against later.
  struct Copy {
    VideoDriverState state;
    std::vector<std::vector<uint32_t>> arrays;
    std::vector<uint8_t> frame;
    PointerState pointer;
  };
  static Copy copy_live() {
    Copy c;
    std::memcpy(&c.state, &video, sizeof video);
    // The entry is pointed at the copied vector's storage, which stays put when `arrays` grows,
    // because the inner vectors are moved and keep their buffers.
    for (FctEntry& t : c.state.fct)
      if (t.instructions) t.instructions = c.arrays.emplace_back(t.instructions, t.instructions + t.length).data();
    for (LctEntry& t : c.state.lct)
      if (t.cells) t.cells = c.arrays.emplace_back(t.cells, t.cells + t.rows * 8).data();
    c.frame = frame_bytes();
    c.pointer = pointer_state;
    return c;
  }
};

TEST_F(VideoSnapshot, RoundTripUndoesLaterChanges) {
  build_scene();
  Copy before = copy_live();
  VideoState* rec = capture_video_state();
  ASSERT_NE(rec, nullptr);

  // Change everything: a table deleted, one created, one regrown, registers, frame, pointer.
  dc(5, 1);
  make_fct(1, {1, 2, 3});
  dc(11, 1);
  make_lct(0, 30, 1);
  video.plane[0].weight = 3;
  video.clut[7] = 9;
  gc(1);
  pointer_state.x = 5;
  field_tick();

  for (int pass = 0; pass < 2; ++pass) {  // the same record restores twice alike
    ASSERT_EQ(restore_video_state(rec), 0);
    expect_same_as(before.state, before.frame);
    EXPECT_EQ(pointer_state.x, 100);
    EXPECT_EQ(video.fct[1].instructions[3], 0x80EB1010u);
    EXPECT_EQ(video.lct[1].cells[2 * 8 + 5], 0xDB000020u);
    // Spoiling the live array must not reach the record: the second pass expects the old value
    // again.
    video.fct[1].instructions[3] = 0;  // the restored arrays are the live state's own
  }
  free_video_state(rec);
  free_video_state(nullptr);
  EXPECT_EQ(restore_video_state(nullptr), -1);
}

// The record is taken with no tables, so its arrays are null and the restore has to free the live
// ones and clear their slots.
TEST_F(VideoSnapshot, RestoreBeforeATableExistedFreesIt) {
  VideoState* rec = capture_video_state();
  ASSERT_NE(rec, nullptr);
  make_fct(0, {0x40000000});
  make_lct(0, 4, 1);
  ASSERT_EQ(restore_video_state(rec), 0);
  EXPECT_FALSE(video.fct[1].in_use);
  EXPECT_EQ(video.fct[1].instructions, nullptr);
  EXPECT_EQ(video.lct[1].cells, nullptr);
  free_video_state(rec);
}

TEST_F(VideoSnapshot, AllocationFailuresChangeNothing) {
  build_scene();
  make_lct(1, 6, 1);
  // Capture: any failed allocation gives no record.
  for (int n = 0; n < 4; ++n) {
    // A capture allocates the record, one FCT array and two LCT arrays in that order, so limits 0
    // to 3 make each of them fail in turn.
    allocations_left = n;
    video_alloc = limited_alloc;
    EXPECT_EQ(capture_video_state(), nullptr) << n;
  }
  video_alloc = std::malloc;
  VideoState* rec = capture_video_state();
  ASSERT_NE(rec, nullptr);

  // The live tables change size, so a restore needs new arrays; let the second one fail.
  dc(5, 1);
  make_fct(0, {7});
  dc(11, 1);
  dc(11, 2);
  make_lct(0, 3, 1);
  video.clut[0] = 0x123456;
  Copy live = copy_live();
  // The new four-entry FCT array is allocated, then the first LCT array fails, so the restore has
  // to give back the former and leave the live tables alone.
  allocations_left = 1;
  video_alloc = limited_alloc;
  EXPECT_EQ(restore_video_state(rec), -1);
  video_alloc = std::malloc;
  expect_same_as(live.state, live.frame);
  EXPECT_EQ(video.clut[0], 0x123456u);

  // The failed attempt must not have harmed the record, so the same one now restores in full.
  ASSERT_EQ(restore_video_state(rec), 0);
  EXPECT_EQ(video.fct[1].length, 4);
  EXPECT_EQ(video.lct[2].rows, 6);
  free_video_state(rec);
}

}  // namespace
