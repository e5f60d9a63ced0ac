/*
 * Checks the sorted list routines on hand-built nodes in scratch memory, then play_sound and
 * stopsound on the real effect table and queue. A request goes one of three ways: played at once
 * on map 0 during the help, queued while audio_flags has 0x0020, or dropped. The tests tell these
 * apart by the sound globals, the recorded SM_Out calls and the order of the signal mask calls.
 * Each way must end with the mask undone.
 */
#include <gtest/gtest.h>

#include <vector>

#include "game/sound/sound_test_util.h"

namespace {

using namespace soundtest;
using SoundQueueTest = kit::Test;

constexpr uint32_t kMinus1 = 0xFFFFFFFFu;

// The head long lies below the nodes, which are 0x20 bytes apart, so they cannot overlap. A node
// uses two longs: next at 0 and key at 4.
uint32_t head_long() { return scratch(0x3F00); }
uint32_t node(uint32_t i) { return scratch(0x4000 + 0x20 * i); }

// Builds a list of nodes 0 .. keys-1 with these keys, in this order.
void build_list(const std::vector<uint32_t>& keys) {
  write32(head_long(), keys.empty() ? 0 : node(0));
  for (uint32_t i = 0; i < keys.size(); ++i) {
    write32(node(i), i + 1 < keys.size() ? node(i + 1) : 0);
    write32(node(i) + 4, keys[i]);
  }
}

// The list from its head, as node numbers.
std::vector<uint32_t> walk() {
  // The limit of 20 ends the walk if a wrong insert links the list into a ring; the comparison
  // then fails instead of hanging.
  std::vector<uint32_t> out;
  for (uint32_t at = read32(head_long()); at != 0 && out.size() < 20; at = read32(at))
    out.push_back((at - node(0)) / 0x20);
  return out;
}

std::vector<uint8_t> bytes(uint32_t address, uint32_t size) {
  std::vector<uint8_t> out(size);
  for (uint32_t i = 0; i < size; ++i) out[i] = uint8_t(read8(address + i));
  return out;
}

// The sound globals from music_file_name to sound_pid, and map 0's descriptor.
std::vector<uint8_t> sound_state() {
  // Adding 4 includes the long sound_pid. Map 0's descriptor is appended because the help path of
  // play_sound writes there.
  std::vector<uint8_t> s = bytes(music_file_name.address(), sound_pid.address() + 4 - music_file_name.address());
  std::vector<uint8_t> d = bytes(descriptor(0), 0x40);
  s.insert(s.end(), d.begin(), d.end());
  return s;
}

void record_masks_and_output() {
  // The spy records the mask calls while they still take effect; SM_Out is only recorded.
  kit::spy(os9_sigmask_start).args(1);
  kit::stand_in(sm_output_start).args(3);
}

TEST_F(SoundQueueTest, InsertAndPopKeepTheKeyOrder) {
  struct Case {
    // Nodes are numbered in list order and the new one comes last. With {3, 5, 8} and key 5, the
    // differences 2 and 0 let the walk pass nodes 0 and 1, and -3 stops it at node 2. Node 3 goes
    // between them: 0, 1, 3, 2.
    const char* name;
    std::vector<uint32_t> keys;  // the list before
    uint32_t key;                // of the new node, number keys.size()
    std::vector<uint32_t> after;
  } cases[] = {
      {"into an empty list", {}, 7, {0}},
      {"key 0 before other zero keys", {0, 0}, 0, {2, 0, 1}},
      {"key 5 after the queued 5, before 8", {3, 5, 8}, 5, {0, 1, 3, 2}},
      {"a small key first", {3, 5}, 1, {2, 0, 1}},
      {"a large key last", {3, 5, 8}, 9, {0, 1, 2, 3}},
      {"key 0 into a list of non-zero keys", {4}, 0, {1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    build_list(c.keys);
    const uint32_t n = uint32_t(c.keys.size());
    write32(node(n), 0x5A5A5A5A);  // a stale next field
    write32(node(n) + 4, c.key);
    // The wrapper loads D0 with its first argument and the core never touches it, so the head
    // address comes back.
    EXPECT_EQ(kit::call(list_insert_sorted_start, {head_long(), node(n)}), head_long()) << "D0 keeps the head";
    EXPECT_EQ(walk(), c.after);
    EXPECT_EQ(read32(node(c.after.back())), 0u) << "the last node ends the list";
  }

  // Popping an empty list returns 0 and leaves the head at 0.
  kit::reset();
  build_list({});
  EXPECT_EQ(kit::call(list_pop_head_start, {head_long()}), 0u);
  EXPECT_EQ(read32(head_long()), 0u);
  build_list({2, 9});
  EXPECT_EQ(kit::call(list_pop_head_start, {head_long()}), node(0));
  EXPECT_EQ(walk(), (std::vector<uint32_t>{1}));
  EXPECT_EQ(read32(node(0)), node(1)) << "the node taken off keeps its next field";
}

TEST_F(SoundQueueTest, TheWalkResumesWhereItYielded) {
  kit::replay([] {
    build_list({10, 20, 30, 40, 50, 60});
    // Key 45 passes 10, 20, 30 and 40 and stops at 50, so the walk takes four back edges, each a
    // place where it can yield and resume.
    write32(node(6) + 4, 45);
    kit::call(list_insert_sorted_start, {head_long(), node(6)});
    EXPECT_EQ(walk(), (std::vector<uint32_t>{0, 1, 2, 3, 6, 4, 5}));
  });
}

TEST_F(SoundQueueTest, WithoutMusicOrHelpARequestChangesNothing) {
  maps_ready();
  record_masks_and_output();
  // Neither help_active nor bit 0x0020 is set, so play_sound goes straight from its checks to the
  // unmasking.
  const std::vector<uint8_t> before = sound_state();
  EXPECT_EQ(kit::call(play_sound_start, {3}), 0u);
  EXPECT_EQ(sound_state(), before);
  EXPECT_EQ(kit::call_count(sm_output_start), 0);
  EXPECT_EQ(first_args(os9_sigmask_start), (std::vector<uint32_t>{1, kMinus1}));
}

TEST_F(SoundQueueTest, QueuedRequests) {
  maps_ready();
  record_masks_and_output();
  audio_flags.set(0x0024);

  // Two requests before the next map: only the second waits.
  kit::call(play_sound_start, {1});
  // The masks nest: play_sound masks, stopsound masks and unmasks inside it, and play_sound
  // unmasks last. The insert after stopsound is therefore still covered.
  EXPECT_EQ(first_args(os9_sigmask_start), (std::vector<uint32_t>{1, 1, kMinus1, kMinus1}));
  kit::call(play_sound_start, {2});
  // The second request called stopsound first, which popped effect 1 and cleared its flags. So
  // entry 2 stands alone, with no next.
  EXPECT_EQ(sound_request_queue.get(), entry(2).address);
  EXPECT_EQ(entry(2).get(fx::next), 0u);
  EXPECT_EQ(entry(2).get(fx::flags), fx::flag_queued);
  EXPECT_EQ(entry(1).get(fx::flags), 0u);
  EXPECT_EQ(current_effect.get(), 0u);

  // The effect being mixed, asked for again: it waits to start from its first sector.
  kit::call(stopsound_start, {kMinus1});
  // stopsound finds this entry by address, table start + 22 * 3, and clears current_effect but not
  // the entry's flags. That is why the mixing flag survives next to the queued one.
  current_effect.set(entry(3).address);
  entry(3).set(fx::flags, fx::flag_mixing);
  kit::call(play_sound_start, {9});  // sound 9 plays effect 3
  EXPECT_EQ(current_effect.get(), 0u);
  EXPECT_EQ(sound_request_queue.get(), entry(3).address);
  EXPECT_EQ(entry(3).get(fx::flags), fx::flag_queued | fx::flag_mixing);
  EXPECT_EQ(kit::call_count(sm_output_start), 0);

  // stopsound(-1) clears what is current and empties the queue.
  current_effect.set(entry(0).address);
  // Effect 0 is only current and effect 3 only queued, so the two are cleared by different steps
  // of stopsound.
  entry(0).set(fx::flags, fx::flag_mixing);
  kit::call(stopsound_start, {kMinus1});
  EXPECT_EQ(current_effect.get(), 0u);
  EXPECT_EQ(sound_request_queue.get(), 0u);
  EXPECT_EQ(entry(0).get(fx::flags) | entry(3).get(fx::flags), 0u);
}

TEST_F(SoundQueueTest, DuringTheHelpTheWholeEffectPlaysAtOnceOnMapZero) {
  maps_ready();
  record_masks_and_output();
  help_active.set(1);
  audio_flags.set(0x0024);  // the music flag does not matter
  // A non-zero word, so that the clearing of word_28 can be seen.
  write16(descriptor(0) + 28, 0x7777);
  EXPECT_EQ(kit::call(play_sound_start, {2}), 0u);
  const Record d{descriptor(0)};
  EXPECT_EQ(d.get(desc::buffer), entry(2).get(fx::data));
  // Effect 2 has three sectors: 3 * 2304 = 6912 bytes and 3 * 18 = 54 sound groups.
  EXPECT_EQ(d.get(desc::byte_size), 3 * kSector);
  EXPECT_EQ(d.get(desc::groups), 3 * 18u);
  EXPECT_EQ(d.get(desc::word_28), 0u);
  EXPECT_EQ(smap_status.at(0).get(smap_status_block::status), 0u);
  EXPECT_EQ(smap_status.at(0).get(smap_status_block::signal), 0u) << "map 0 ends without a signal";
  ASSERT_EQ(kit::call_count(sm_output_start), 1);
  EXPECT_EQ(kit::calls_to(sm_output_start)[0].args, (std::vector<uint32_t>{kAudioPath, kMapId[0], smap_status.address(0)}));
  // The help path goes round stopsound and the insert, so the queue stays empty and there is just
  // one pair of mask calls.
  EXPECT_EQ(sound_request_queue.get(), 0u);
  EXPECT_EQ(first_args(os9_sigmask_start), (std::vector<uint32_t>{1, kMinus1}));

  // A failing SM_Out is not looked at; an effect of 15 sectors has its 32-bit size.
  kit::stand_in(sm_output_start).args(3).returns(kMinus1);
  // 15 * 2304 = 34560, more than a signed 16-bit value holds, so a size cut to a word and
  // sign-extended would show. The result is 0 whatever SM_Out returns.
  effect_sector_counts.at(2).set(15);
  EXPECT_EQ(kit::call(play_sound_start, {2}), 0u);
  EXPECT_EQ(d.get(desc::byte_size), 15 * kSector);
}

TEST_F(SoundQueueTest, ANumberOutsideTheTablesChangesNothing) {
  // The first two cases fail the check on the number; -1 counts as 0xFFFFFFFF in the unsigned
  // comparison. The last two pass it and fail the check on the index, where 6 is the first value
  // past the effects 0 to 5.
  struct Case {
    const char* name;
    uint32_t n;
    uint8_t index;  // what the table holds for sound 5
  } cases[] = {
      {"sound 16", 16, 5},
      {"sound -1", kMinus1, 5},
      {"an index of 6", 5, 6},
      {"an index of 255", 5, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kit::reset();
    maps_ready();
    record_masks_and_output();
    sound_effect_index.at(5).set(c.index);
    // With the help and the music flag both on, a request that got past the range checks would
    // leave a trace.
    help_active.set(1);
    audio_flags.set(0x0024);
    const std::vector<uint8_t> before = sound_state();
    EXPECT_EQ(kit::call(play_sound_start, {c.n}), 0u);
    EXPECT_EQ(sound_state(), before);
    EXPECT_EQ(kit::call_count(sm_output_start), 0);
    EXPECT_EQ(first_args(os9_sigmask_start), (std::vector<uint32_t>{1, kMinus1}));
  }
}

TEST_F(SoundQueueTest, RequestsReplayWithYields) {
  // Requests 1 and 4 take the queue path, the second popping the first; request 5 takes the help
  // path. Both ways are thus replayed.
  kit::replay([] {
    maps_ready();
    kit::stand_in(sm_output_start).args(3);
    audio_flags.set(0x0024);
    kit::call(play_sound_start, {1});
    kit::call(play_sound_start, {4});
    help_active.set(1);
    kit::call(play_sound_start, {5});
  });
}

}  // namespace
