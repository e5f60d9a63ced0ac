// The notice screen's load from the animation file.
#include <gtest/gtest.h>

#include <vector>

#include "game/testkit/kit.h"

namespace {

using NoticeLoad = kit::Test;

constexpr uint32_t kSlot61 = 90000, kSlot65 = 96000;  // first sectors

// One record on channel 1 of the slot: the picture's video sectors and the palette's data
// sector, with sectors of other channels and kinds that the load does not keep.
void notice(kit::FileScript& f, uint32_t first) {
  f.sector(first).video(1).fill(0x31);
  f.sector(first + 1).data(1).pattern(0x50);
  f.sector(first + 2).data(0).fill(0x70);   // channel 0: not selected
  f.sector(first + 3).audio(1).fill(0x00);  // audio: mask 0 and no audio list
  f.sector(first + 5).video(1).end_of_record().fill(0x32);
}

TEST_F(NoticeLoad, SlotByDisplayVariant) {
  struct Case {
    uint32_t variant, offset;
  };
  for (const Case c : {Case{0, 184320000}, Case{1, 196608000}, Case{0xFFFFFFFFu, 196608000}}) {
    SCOPED_TRACE(c.variant);
    kit::reset();
    display_variant_flag.set(c.variant);
    animation_path.set(12);
    kit::stand_in(cdfm_abort_start).args(1);
    kit::stand_in(os9_seek_start).args(3);
    kit::stand_in(cdfm_play_start).args(2).answers([](const kit::Call&) {
      play_ended_flag.set(1);
      return 0u;
    });
    kit::stand_in(convert_palette_start);
    kit::call(load_piracy_start);
    EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args, (std::vector<uint32_t>{12, c.offset, 0}));
    const auto aborts = kit::calls_to(cdfm_abort_start);
    ASSERT_EQ(aborts.size(), 1u) << "only the animation path is aborted";
    EXPECT_EQ(aborts[0].args[0], 12u);
  }
}

TEST_F(NoticeLoad, PictureAndPaletteFromChannelOne) {
  kit::replay([] {
    notice(kit::disc_file("anim", 2, kit::sectors(100000)), kSlot61);
    kit::disc_file("world", 1, kit::sectors(10));
    kit::disc_file("music", 3, kit::sectors(10));
    kit::open_game_paths("world", "anim", "music");
    kit::spy_plays();
    mem_fill(rt_video_cil.get(), 0xFF, 128);
    mem_fill(rt_data_cil.get(), 0xFF, 128);
    kit::stand_in(convert_palette_start).copies([](const kit::Call&) {
      return std::vector<kit::Area>{{current_palette.address(), current_palette.size}};
    });
    kit::call(load_piracy_start);
    const auto plays = kit::plays();
    ASSERT_EQ(plays.size(), 1u);
    const kit::Play& p = plays[0];
    EXPECT_EQ(p.path, animation_path.get());
    EXPECT_EQ(kit::pcb_fields(p),
              (kit::PcbFields{501, 1, 2, 0, rt_video_cil.get(), 0, rt_data_cil.get()}));
    for (uint32_t ch = 0; ch < 32; ++ch) {
      EXPECT_EQ(p.video_cil.get(cil::entry(ch)), ch == 1 ? rt_pcl.at(0).get() : 0u) << ch;
      EXPECT_EQ(p.data_cil.get(cil::entry(ch)), ch == 1 ? rt_pcl.at(1).get() : 0u) << ch;
    }
    const uint32_t buffers[] = {plane_b_buffer.get(), data_record_area.get()};
    for (int i = 0; i < 2; ++i) {
      EXPECT_EQ(p.pcl[i].get(pcl::signal), 0u) << "no list signal";
      EXPECT_EQ(p.pcl[i].get(pcl::buffer), buffers[i]);
      EXPECT_EQ(p.pcl[i].get(pcl::buffer_size), 255u);
      EXPECT_EQ(p.pcl[i].get(pcl::next), 0u);
    }
    // The picture from plane B's first byte on; the palette from the fifth byte of the first
    // data sector; channel 0 nowhere.
    EXPECT_EQ(read8(plane_b_buffer.get()), 0x31u);
    EXPECT_EQ(read8(plane_b_buffer.get() + 2324), 0x32u);
    const auto convert = kit::calls_to(convert_palette_start);
    ASSERT_EQ(convert.size(), 1u);
    for (uint32_t i = 0; i < 384; ++i) ASSERT_EQ(convert[0].copies[0].byte(i), uint8_t(0x54 + i)) << i;
    EXPECT_EQ(play_ended_flag.get(), 1u);
  });
}

TEST_F(NoticeLoad, FailingPlayReturnsInsteadOfWaiting) {
  animation_path.set(0xFFFFFFFFu);
  kit::stand_in(convert_palette_start);
  kit::call(load_piracy_start);
  EXPECT_EQ(play_error_flag.get(), 1u);
  EXPECT_EQ(play_ended_flag.get(), 1u);
  EXPECT_EQ(kit::call_count(convert_palette_start), 1) << "it goes on as after any failed play";
}

}  // namespace
