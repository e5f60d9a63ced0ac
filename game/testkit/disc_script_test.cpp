/*
 * Checks the scripted disc at two levels. The first test runs a table of cases, each scripting one
 * file, setting up the PCB and PCLs in emulated memory, playing through the real binding and then
 * examining the memory, flags and audio ring left behind. The other two read files and raw sectors
 * directly, without a play. In a play case the file is scripted before the paths open, and the
 * spies are set before the play starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "game/testkit/kit.h"
#include "runtime/cdrtos/cdfm_state.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/media/audio_state.h"

namespace {

using DiscScriptTest = kit::Test;

// User data bytes per sector in each form; the expected PCL counts are multiples of these.
constexpr uint32_t kVideoForm2 = 2324, kForm1 = 2048;

// Buffers lie 0x4000 (16,384) bytes apart. That holds eight Form 1 sectors exactly, or seven Form
// 2 sectors (16,268 bytes); more would run into the next list's buffer.
uint32_t buffer(int i) { return effects_area.get() + uint32_t(i) * 0x4000; }
Record pcb_record() { return Record{rt_pcb.get()}; }
Record list(int i) { return Record{rt_pcl.at(uint32_t(i)).get()}; }

// The PCB of a play: its status set to a mark the file manager overwrites.
void play_control(uint32_t channels, uint32_t records, uint32_t audio_channels = 0) {
  // The mark also shows when the spy took its copy: a copy still holding 0x1234 was made before
  // the file manager wrote to the PCB.
  pcb_record().set(pcb::status, 0x1234);
  pcb_record().set(pcb::channel_mask, channels);
  pcb_record().set(pcb::record_count, records);
  pcb_record().set(pcb::audio_channel_mask, audio_channels);
}

// PCL i on `channel` of a CIL, with a buffer of `sectors`.
void play_list(int i, uint32_t cil, uint32_t channel, uint32_t sectors, uint32_t signal, uint32_t next = 0) {
  // Control and count are not set here, so a case relies on the state kit::reset leaves. A `next`
  // of 0 ends the chain.
  list(i).set(pcl::buffer, buffer(i));
  list(i).set(pcl::buffer_size, sectors);
  list(i).set(pcl::signal, signal);
  list(i).set(pcl::next, next);
  // A CIL is an array of 4-byte PCL addresses indexed by channel, so channel 2 is at +8.
  write32(cil + 4 * channel, list(i).address);
}

// Mirrors SectorScript::pattern, including the wrap at 256. As 2048 is a multiple of 256, each
// Form 1 sector starts again at its own seed, so different seeds tell sectors apart and show their
// order.
bool pattern_at(uint32_t address, uint8_t seed, uint32_t size) {
  for (uint32_t k = 0; k < size; ++k)
    if (read8(address + k) != uint8_t(seed + k)) return false;
  return true;
}

// Plays the animation file from `position` through the real binding and waits for the end.
void play_from(uint32_t position = 0) {
  // The seek is skipped at position 0, so only a case that sets a position logs a call of
  // os9_seek. The position is in bytes, not sectors.
  if (position) kit::call(os9_seek_start, {animation_path.get(), position});
  // A result of 0 only says that the play was accepted; the sectors arrive while time passes in
  // idle_until. A failed ASSERT leaves just this helper, and the caller's check still runs.
  ASSERT_EQ(kit::call(cdfm_play_start, {animation_path.get(), rt_pcb.get()}), 0u);
  ASSERT_TRUE(kit::idle_until([] { return !play_state.active; }));
  kit::idle(kSectorPeriod);  // the last signal's delivery
}

TEST_F(DiscScriptTest, TheRealFileManagerPlaysTheScript) {
  struct Case {
    const char* name;
    uint32_t size;
    std::function<void(kit::FileScript&)> arrange;
    std::function<void()> check;
    uint32_t position = 0;
  } cases[] = {
      {"a list of 2 sectors with signal 503 fills, moves its CIL entry on and fails the play", kit::sectors(8),
       [](kit::FileScript& f) {
         f.sector(0).data(0).pattern(1);
         f.sector(1).data(0).pattern(2);
         // No sector here ends a record, so the count of 5 cannot finish the play; it is the full
         // list that ends it.
         play_control(1, 5);
         play_list(0, rt_data_cil.get(), 0, 2, 503);
       },
       [] {
         EXPECT_EQ(list(0).get(pcl::control) & pcl::control_full, 1u);
         // Two Form 1 sectors: 2 * 2048 = 4096 bytes.
         EXPECT_EQ(list(0).get(pcl::count), 2 * kForm1);
         EXPECT_EQ(read32(rt_data_cil.get()), 0u) << "moved on to the list's next, none";
         EXPECT_TRUE(pattern_at(buffer(0), 1, kForm1));
         EXPECT_TRUE(pattern_at(buffer(0) + kForm1, 2, kForm1));
         EXPECT_EQ(play_error_flag.get(), 1u);
         EXPECT_EQ(play_ended_flag.get(), 1u);
       }},
      {"an end-of-record sector with record count 1 finishes play", kit::sectors(8),
       [](kit::FileScript& f) {
         f.sector(0).video(0).end_of_record();
         play_control(1, 1);
         play_list(0, rt_video_cil.get(), 0, 4, 0);
       },
       [] {
         // The status combines the finished bit with the submode of the last sector. Form 2
         // appears although the script did not ask for it, since it is the default for video.
         EXPECT_EQ(pcb_record().get(pcb::status), pcb::status_finished | kSmVideo | kSmForm2 | kSmEndOfRecord);
         EXPECT_EQ(list(0).get(pcl::count), kVideoForm2);
         EXPECT_EQ(play_ended_flag.get(), 1u);
         EXPECT_EQ(play_error_flag.get(), 0u);
       }},
      {"a record count of 0 ends play after the first selected sector", kit::sectors(8),
       [](kit::FileScript& f) {
         f.sector(0).video(1);  // channel 1 is not selected
         f.sector(1).video(0);
         f.sector(2).video(0);
         play_control(1, 0);
         play_list(0, rt_video_cil.get(), 0, 4, 0);
       },
       [] {
         // One sector's 2324 bytes prove two things: channel 1 was passed over, and the second
         // sector of channel 0 came after the end.
         EXPECT_EQ(list(0).get(pcl::count), kVideoForm2);
         EXPECT_EQ(pcb_record().get(pcb::status) & pcb::status_finished, pcb::status_finished);
         EXPECT_EQ(play_ended_flag.get(), 0u) << "no end of record";
       }},
      {"PCL +24 counts bytes", kit::sectors(8),
       [](kit::FileScript& f) {
         f.sector(0).video(0);
         f.sector(1).video(0);
         f.sector(2).data(0);
         f.sector(3).video(0).end_of_record();
         play_control(1, 1);
         play_list(0, rt_video_cil.get(), 0, 8, 0);
         play_list(1, rt_data_cil.get(), 0, 8, 0);
       },
       [] {
         // Video and data share channel 0 but go through separate CILs, so each list counts its
         // own kind: 3 * 2324 = 6972 bytes of video and 2048 of data.
         EXPECT_EQ(list(0).get(pcl::count), 3 * kVideoForm2);
         EXPECT_EQ(list(1).get(pcl::count), kForm1);
       }},
      {"a second sector for a full list ends play with error 244", kit::sectors(8),
       [](kit::FileScript& f) {
         f.sector(0).video(0);
         f.sector(1).video(0);
         play_control(1, 3);
         // With a next of 0 the CIL entry would be cleared once the list filled, as in the first
         // case. Linked to itself, the full list stays in the entry and the second sector runs
         // into it.
         play_list(0, rt_video_cil.get(), 0, 1, 0, rt_pcl.at(0).get());  // its own next: still full
       },
       [] {
         EXPECT_EQ(pcb_record().get(pcb::status) & pcb::status_error, pcb::status_error);
         EXPECT_EQ(pcb_record().get(pcb::signal), 244u);
         EXPECT_EQ(play_error_flag.get(), 1u);
         EXPECT_EQ(play_ended_flag.get(), 1u);
       }},
      {"a play from sector 88,500 of a 100,000-sector file needs no image", kit::sectors(100000),
       [](kit::FileScript& f) {
         // The file would be 204,800,000 bytes long, yet just this one sector is stored; the
         // others are made when read.
         f.sector(88500).data(0).end_of_record().pattern(7);
         play_control(1, 1);
         play_list(0, rt_data_cil.get(), 0, 1, 0);
         kit::spy_plays();
       },
       [] {
         EXPECT_TRUE(pattern_at(buffer(0), 7, kForm1));
         EXPECT_EQ(play_ended_flag.get(), 1u);
         ASSERT_EQ(kit::call_count(os9_seek_start), 1);
         // The seek takes bytes: 88,500 * 2048 = 181,248,000.
         EXPECT_EQ(kit::calls_to(os9_seek_start)[0].args[1], kit::sectors(88500));
         // The play must begin at the sought sector. The bound of three periods includes the one
         // play_from idles after the end.
         EXPECT_LT(timebase.counter - kit::plays()[0].time, 3 * kSectorPeriod);
       },
       kit::sectors(88500)},
      {"the cdfm_play spy holds the PCB and the lists as they stood at the call", kit::sectors(8),
       [](kit::FileScript& f) {
         f.sector(0).video(0).end_of_record();
         play_control(1, 1);
         play_list(0, rt_video_cil.get(), 0, 4, 0);
         kit::spy_plays();
       },
       [] {
         ASSERT_EQ(kit::plays().size(), 1u);
         const kit::Play p = kit::plays()[0];
         EXPECT_EQ(p.pcb_address, rt_pcb.get());
         // This and the count of 0 below are values from before the play; by now the same fields
         // in memory have changed.
         EXPECT_EQ(p.pcb.get(pcb::status), 0x1234u);
         EXPECT_EQ(p.pcb.get(pcb::record_count), 1u);
         EXPECT_EQ(p.pcb.get(pcb::signal), 501u);
         EXPECT_EQ(p.video_cil.get(cil::entry(0)), rt_pcl.at(0).get());
         EXPECT_EQ(p.pcl[0].get(pcl::count), 0u);
         EXPECT_EQ(p.pcl[0].get(pcl::buffer_size), 4u);
         EXPECT_EQ(kit::calls_to(cdfm_play_start)[0].d0, 0u) << "the binding ran";
         EXPECT_EQ(pcb_record().get(pcb::record_count), 0u) << "while the play went on in memory";
       }},
      {"an audio sector of a selected audio channel reaches the audio ring", kit::sectors(8),
       [](kit::FileScript& f) {
         f.sector(0).audio(2).coding(0x00).fill(0x11);
         f.sector(1).video(0).end_of_record();
         // The channel mask is 5 (channels 0 and 2) and the audio mask 4 (channel 2). The case
         // sets up no PCL, as the audio goes to the driver's ring; the video sector is there to
         // end the record.
         play_control(1u << 2 | 1u, 1, 1u << 2);
       },
       [] { EXPECT_GT(audio_ring.write - audio_ring.read, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case scripts "anim" anew, so the reset comes first. `arrange` needs the file's handle
    // and runs before the paths open and the play starts.
    kit::reset();
    kit::field_clock(false);
    kit::FileScript& f = kit::disc_file("anim", 1, c.size);
    c.arrange(f);
    kit::open_game_paths("world", "anim", "music");
    play_from(c.position);
    c.check();
  }
}

TEST_F(DiscScriptTest, FilesComeFromTheScriptAndOtherSectorsReadAsZeros) {
  std::vector<uint8_t> module(5000);
  // 5000 bytes end inside a third sector (2 * 2048 + 904), so the read below also covers a partly
  // filled last sector.
  for (size_t i = 0; i < module.size(); ++i) module[i] = uint8_t(i * 7);
  kit::disc_file_bytes("cdi_thing", module);
  kit::FileScript& anim = kit::disc_file("anim", 3, kit::sectors(10));
  // form1() overrides the Form 2 default of video, which is why the submode expected below has no
  // Form 2 bit.
  anim.sector(4).video(5).trigger().form1().coding(9).bytes({1, 2, 3});
  kit::open_game_paths("world", "anim", "music");
  EXPECT_EQ(world_data_path.get(), 0xFFFFFFFFu) << "not on the disc";
  EXPECT_NE(animation_path.get(), 0xFFFFFFFFu);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(mem_ptr(animation_file_name.address()))), "anim");

  uint8_t* bytes = nullptr;
  uint32_t size = 0;
  // The name was scripted in lower case, so this also checks that the lookup ignores case.
  ASSERT_EQ(disc_read_file(disc_lookup("CDI_THING"), &bytes, &size), 0);
  EXPECT_EQ(size, 5000u);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + size), module);
  // disc_read_file hands over an allocated buffer that the caller must free.
  std::free(bytes);

  uint8_t raw[kRawSectorSize];
  disc_read_sector(anim.first_lsn() + 4, raw);
  EXPECT_EQ(raw[kSubFileNumber], 3);
  EXPECT_EQ(raw[kSubChannel], 5);
  EXPECT_EQ(raw[kSubSubmode], kSmVideo | kSmTrigger);
  EXPECT_EQ(raw[kSubCoding], 9);
  EXPECT_EQ(raw[kUserDataOffset + 2], 3);
  disc_read_sector(anim.first_lsn() + 5, raw);
  // An undescribed sector inside the file does not even carry the file's number 3. Joining the
  // bytes with OR checks all three for zero at once.
  EXPECT_EQ(raw[kSubFileNumber] | raw[kSubSubmode] | raw[kUserDataOffset], 0);
}

}  // namespace

// A dirty sector fails as many reads as scripted, then reads as described; one scripted for
// every read never comes back.
TEST_F(DiscScriptTest, AnUnreadableSectorFailsItsScriptedReads) {
  kit::FileScript& world = kit::disc_file("world", 1, kit::sectors(10));
  world.sector(2).data(3).fill(0x5A).unreadable(2);
  world.sector(3).data(3).fill(0x5B).unreadable();
  uint8_t raw[kRawSectorSize];
  struct Read {
    uint32_t index;
    bool read;
    // Sector 1 is read between the two failures of sector 2 and succeeds, which shows that
    // failures are counted per sector. After its two failures sector 2 stays readable, while
    // sector 3 keeps failing.
    uint8_t first;
  } const reads[] = {{2, false, 0}, {1, true, 0}, {2, false, 0}, {2, true, 0x5A}, {2, true, 0x5A},
                     {3, false, 0}, {3, false, 0}};
  for (const Read& r : reads) {
    // Filling the buffer with 0xEE first makes sure that the zeros expected after a failed read
    // were written by that read and are not left over.
    std::memset(raw, 0xEE, sizeof raw);
    EXPECT_EQ(disc_read_sector(world.first_lsn() + r.index, raw), r.read) << "sector " << r.index;
    EXPECT_EQ(raw[kUserDataOffset], r.first) << "sector " << r.index << ": zeros when unread";
  }
}
