// The logo play's set-up: the block and lists it builds in the pools, the first play (stood in
// for, bringing the keyed table), plane B's picture, plane A's instructions and the frame ring.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/lib/bindings_test_util.h"
#include "intro/intro_fixture.h"
#include "intro/intro_records.h"
#include "runtime/cdrtos/os_memory.h"

namespace {
using namespace introtest;
using PlaySetup = IntroTest;

constexpr uint32_t kIds = 0x0D7000, kBlock = 0x0D0000;
constexpr uint32_t kFctWord = 0xA0000000;  // the table's display instructions: this | index

// A keyed table of names with the four items: m instructions, the frame sizes, their count;
// `without` leaves one item out.
Bytes logo_table(uint32_t m, const std::vector<uint32_t>& sizes, const std::string& without = "") {
  std::vector<std::pair<std::string, std::vector<uint32_t>>> items;
  std::vector<uint32_t> block;
  for (uint32_t i = 0; i < m; ++i) block.push_back(kFctWord | i);
  items.push_back({kFctBlockItem, block});
  items.push_back({kFctCountItem, {m}});
  items.push_back({kFrameCountItem, {uint32_t(sizes.size())}});
  items.push_back({kFrameSizesItem, sizes});
  std::erase_if(items, [&](const auto& it) { return it.first == without; });
  const uint32_t n = uint32_t(items.size());
  Bytes t(16 + 10 * n, 0);
  auto put = [&t](uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) t[at + uint32_t(i)] = uint8_t(v >> (24 - 8 * i));
  };
  put(0, keyed_table::magic_value);
  put(4, n);
  put(12, 1);
  for (uint32_t i = 0; i < n; ++i) {
    put(16 + 10 * i, uint32_t(t.size()));
    for (char ch : items[i].first) t.push_back(uint8_t(ch));
    t.push_back(0);
    while (t.size() % 4) t.push_back(0);
    put(16 + 10 * i + 4, uint32_t(t.size()));
    for (uint32_t v : items[i].second) {
      t.resize(t.size() + 4);
      put(uint32_t(t.size()) - 4, v);
    }
  }
  return t;
}

struct PlayWorld {
  IntroDisplay d;
  uint32_t pool1 = 0, pool2 = 0;
  std::vector<uint32_t> counts_at_play;  // the record count at each SS_Play
};

// The display, the pools and stand-ins for the first play: its SS_Play puts `table` into the
// data list's buffer.
PlayWorld& prepare(PlayWorld& s, const Bytes& table) {
  use_data_area();
  s.d = make_display();
  put_ids(kIds, s.d);
  bumper_display_ids.set(kIds);
  bumper_video_path.set(s.d.path);
  bumper_top_line.set(40);
  s.pool1 = alloc_os_memory(14352);
  s.pool2 = alloc_os_memory(95344);
  kit::stand_in_all({bumper_os9_sigmask_start, bumper_os9_sleep_start});
  kit::stand_in(bumper_os9_seek_start).args(1);
  kit::stand_in(bumper_cdfm_play_start).answers([&s, table](const kit::Call&) {
    const Record block{bumper_pcb.get()};  // D1 holds the stand-in's marker by now
    s.counts_at_play.push_back(block.get(pcb::record_count));
    const uint32_t list = read32(block.get(pcb::data_cil) + cil::entry(16).offset);
    kit::put_bytes(Record{list}.get(pcl::buffer), table);
    return 0u;
  });
  return s;
}

uint32_t setup(const PlayWorld& s, uint32_t block) {
  cpu.d[0] = 7;  // the file
  cpu.d[1] = block;
  return kit::call(bumper_play_setup_start, {s.pool1, s.pool2, 1});
}

TEST_F(PlaySetup, AHandedInBlock) {
  PlayWorld s;
  prepare(s, logo_table(70, {1, 2, 3, 3, 2, 5}));
  const Record block{kBlock};
  for (uint32_t i = 0; i < 346; ++i) write8(kBlock + i, 0);
  block.set(pcb::record_count, 4);
  block.set(pcb::channel_mask, 0x6);
  block.set(pcb::video_cil, kBlock + 26);
  block.set(pcb::data_cil, kBlock + 154);
  mark_display(s.d);
  EXPECT_EQ(setup(s, kBlock), 0u);
  EXPECT_EQ(s.counts_at_play, std::vector<uint32_t>{1});
  EXPECT_EQ(block.get(pcb::record_count), 5u);
  EXPECT_EQ(block.get(pcb::channel_mask), 0x00018007u);
  EXPECT_EQ(block.get(pcb::audio_channel_mask), 0x8000u);
  EXPECT_EQ(block.get(pcb::signal), 300u);
  EXPECT_EQ(bumper_pcb.get(), kBlock);

  // The calls around the first play, in order: mask up, seek 0, play, sleep.
  std::vector<uint32_t> order;
  for (const kit::Call& c : kit::calls()) order.push_back(c.entry);
  EXPECT_EQ(order, (std::vector<uint32_t>{bumper_os9_sigmask_start, bumper_os9_seek_start, bumper_cdfm_play_start,
                                          bumper_os9_sleep_start}));

  // The lists: the picture and the table from the second pool, the ring from the first.
  const uint32_t picture = read32(kBlock + 26 + 4 * 16), table = read32(kBlock + 154 + 4 * 16);
  const uint32_t frame0 = read32(kBlock + 26 + 4 * 15);
  EXPECT_EQ(picture, s.pool2);
  EXPECT_EQ(Record{picture}.get(pcl::buffer_size), 40u);
  EXPECT_EQ(table, s.pool2 + 28 + 40 * 2324);
  EXPECT_EQ(Record{table}.get(pcl::buffer_size), 1u);
  EXPECT_EQ(bumper_picture_pcl.get(), picture);
  EXPECT_EQ(bumper_data_pcl.get(), table);
  EXPECT_EQ(frame0, s.pool1);  // no block taken from the pool
  EXPECT_EQ(bumper_frame_pcl.get(), frame0);
  const uint32_t frame1 = Record{frame0}.get(pcl::next);
  EXPECT_EQ(frame1, s.pool1 + 28 + 3 * 2324);
  EXPECT_EQ(Record{frame1}.get(pcl::next), frame0);
  EXPECT_EQ(Record{frame0}.get(pcl::signal), 302u);
  EXPECT_EQ(Record{frame0}.get(pcl::buffer_size), 1u);
  EXPECT_EQ(Record{frame1}.get(pcl::buffer_size), 2u);
  EXPECT_EQ(bumper_frame_total.get(), 6u);
  EXPECT_EQ(bumper_picture_ready.get(), 1u);

  // Plane B's picture, and plane A's 70 instructions around the bank select at 85.
  std::map<std::string, uint32_t> want = {{"lct_b 20/0", 0x40000000u | Record{picture}.get(pcl::buffer)}};
  for (uint32_t i = 0; i < 64; ++i) want["fct_a " + std::to_string(21 + i)] = kFctWord | i;
  for (uint32_t i = 64; i < 70; ++i) want["fct_a " + std::to_string(22 + i)] = kFctWord | i;
  EXPECT_EQ(display_changes(s.d), want);
}

TEST_F(PlaySetup, ACreatedBlockAndTheEdgesOfTheTable) {
  struct Case {
    const char* what;
    uint32_t m;
    std::vector<uint32_t> sizes;
    std::string without;
    uint32_t result;
  } cases[] = {
      {"64 instructions: the second write is empty", 64, {3, 9}, "", 0},
      {"fewer than 64: the first write still takes 64", 10, {2, 2}, "", 0},
      {"no frame count: -1, the sizes kept", 64, {3, 3}, kFrameCountItem, 0xFFFFFFFF},
      {"no sizes", 64, {3, 3}, kFrameSizesItem, 0xFFFFFFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    PlayWorld s;
    prepare(s, logo_table(c.m, c.sizes, c.without));
    bumper_frame_total.set(0x77);
    mark_display(s.d);
    EXPECT_EQ(setup(s, 0), c.result);
    const uint32_t block = s.pool1;
    EXPECT_EQ(bumper_pcb.get(), block);
    EXPECT_EQ(s.counts_at_play, std::vector<uint32_t>{1});
    EXPECT_EQ(Record{block}.get(pcb::record_count), 1u);
    EXPECT_EQ(Record{block}.get(pcb::channel_mask), 0x00018001u);
    const auto changes = display_changes(s.d);
    EXPECT_EQ(changes.count("fct_a 21"), c.result == 0 ? 1u : 0u);
    EXPECT_EQ(changes.count("fct_a 84"), c.result == 0 ? 1u : 0u);
    EXPECT_EQ(changes.count("fct_a 85"), 0u);
    if (c.m == 64) {
      EXPECT_EQ(changes.count("fct_a 86"), 0u);
    }
    if (c.result == 0) {
      const uint32_t frame0 = bumper_frame_pcl.get();
      EXPECT_EQ(frame0, s.pool1 + 346);
      EXPECT_EQ(Record{frame0}.get(pcl::buffer_size), c.sizes[0]);
      EXPECT_EQ(Record{Record{frame0}.get(pcl::next)}.get(pcl::buffer_size), std::min(c.sizes[1], 3u));  // held to 3
      EXPECT_EQ(bumper_frame_total.get(), 2u);
    } else {
      EXPECT_EQ(bumper_frame_total.get(), 0x77u);
      EXPECT_EQ(bumper_frame_sizes.get() != 0, c.without != kFrameSizesItem);
    }
  }
}

TEST_F(PlaySetup, NoMemoryForTheBlock) {
  PlayWorld s;
  prepare(s, logo_table(64, {3, 3}));
  s.pool1 = 0;  // colour memory, refused
  libtest::TrapDouble os;
  os.answer = [&os](uint32_t code, uint32_t pc) {
    if (code != 0x5C) return os.previous(code, pc);
    cpu.d[1] = 207;
    cpu.c = 1;
    return pc;
  };
  EXPECT_EQ(setup(s, 0), 0xFFFFFFFFu);
  EXPECT_TRUE(s.counts_at_play.empty());
}

TEST_F(PlaySetup, EndsTheSameInBothDeadlineModes) {
  kit::replay([] {
    prepare_intro();
    PlayWorld s;
    prepare(s, logo_table(80, {1, 2, 3, 1, 2}));
    write32(0x0D8000, setup(s, 0));
  });
}

}  // namespace
