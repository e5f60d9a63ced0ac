// The scripted disc: files and only the sectors that matter, played by the real CD file
// manager one sector per sector period, with no image file.
//
//   auto& movie = kit::disc_file("movie", 1, kit::sectors(100000));
//   movie.sector(88500).video(0).end_of_record().fill(0x5A);
//   kit::open_game_paths("world", "movie", "music");
//
// The disc reader's test seam hands these sectors to disc_read_sector; the disc file table is
// filled from the script. Every sector not described reads as zeros, which real-time play
// skips as another file's sector. Audio sectors of a selected audio channel reach the audio
// driver's ring as in a real run.
#pragma once
#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "game/testkit/stand_ins.h"

namespace kit {

constexpr uint32_t sectors(uint32_t n) { return n * 2048; }

class SectorScript {
 public:
  // Kind and channel (video and audio default to Form 2, data to Form 1).
  SectorScript& video(uint8_t channel);
  SectorScript& audio(uint8_t channel);
  SectorScript& data(uint8_t channel);
  // Submode bits.
  SectorScript& end_of_record();
  SectorScript& end_of_file();
  SectorScript& trigger();
  SectorScript& form1();
  SectorScript& form2();
  SectorScript& coding(uint8_t coding);
  // User data: a fill byte, a pattern (byte k = seed + k) or given bytes (the rest zeros).
  SectorScript& fill(uint8_t byte);
  SectorScript& pattern(uint8_t seed);
  SectorScript& bytes(const std::vector<uint8_t>& data);
  // Another file's number in the subheader (default: the file's own).
  SectorScript& file_number(uint8_t number);
  // A sector the drive cannot read, its next `reads` times (a dirty disc): each such read
  // fails, and a real-time play that reaches it ends with the read error.
  SectorScript& unreadable(uint32_t reads = kEveryRead);
  static constexpr uint32_t kEveryRead = 0xFFFFFFFFu;

  struct SectorText;
  explicit SectorScript(SectorText* text) : text_(text) {}

 private:
  SectorText* text_;
};

class FileScript {
 public:
  // The sector at `index` from the file's start (described once; later calls change it).
  SectorScript& sector(uint32_t index);
  uint32_t first_lsn() const;

  struct Contents;
  explicit FileScript(Contents* contents) : contents_(contents) {}

 private:
  Contents* contents_;
};

// A file of `size` bytes whose real-time sectors carry `file_number`.
FileScript& disc_file(const std::string& name, uint8_t file_number, uint32_t size);
// A Form 1 file made of given bytes (a module file for F$Load, a data file for I$Read).
FileScript& disc_file_bytes(const std::string& name, const std::vector<uint8_t>& bytes, uint8_t file_number = 0);

// Writes the three names at world_data_file_name, animation_file_name and music_file_name and
// opens the game's paths on them: world_data_path, animation_path, music_path (-1 when the
// file is not on the disc, as the binding leaves it).
void open_game_paths(const std::string& world, const std::string& animation, const std::string& music);

// One call of cdfm_play as the spy saw it.
struct Play {
  int64_t time = 0;
  uint32_t path = 0;
  uint32_t pcb_address = 0;
  MemoryCopy pcb;                        // the PCB, 26 bytes
  MemoryCopy video_cil, audio_cil, data_cil;  // the three CILs it names (empty when 0)
  std::array<MemoryCopy, 6> pcl;         // rt_pcl[0..5], 28 bytes each
};
// A spy on cdfm_play (0x11FCC0) that copies the PCB, the three CILs and the six PCLs as they
// stood at each call; calls of os9_seek (0x11F5F8) and cdfm_abort (0x11FCD6) go into the log
// too. All three still run.
void spy_plays();
std::vector<Play> plays();

// The fields of a play's PCB that say what it plays, to compare in one check:
//   EXPECT_EQ(kit::pcb_fields(p), (kit::PcbFields{501, 1, 2, 0, rt_video_cil.get(), 0, 0}));
struct PcbFields {
  uint32_t signal, record_count, channel_mask, audio_channel_mask, video_cil, audio_cil, data_cil;
  bool operator==(const PcbFields&) const = default;
};
PcbFields pcb_fields(const Play& play);
std::ostream& operator<<(std::ostream& out, const PcbFields& f);

}  // namespace kit
