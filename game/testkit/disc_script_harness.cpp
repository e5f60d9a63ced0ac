// The scripted disc: the disc file table filled from the script, raw sectors made on demand for
// the disc reader's seam, the game's three paths, and the spy on real-time play.
#include <gtest/gtest.h>

#include <cstring>
#include <ios>

#include "game/game_routines.h"
#include "game/globals.h"
#include "game/records.h"
#include "game/testkit/kit_state.h"
#include "game/testkit/module_data.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/core/test_seams.h"

namespace kit {
namespace detail {
namespace {

// Keeps neighbouring files apart, so a read just past a file's end finds zeros instead of the next
// file's data. A file of 8 sectors at 1000 puts the next one at 1000 + 8 + 16 = 1024.
constexpr uint32_t kFileGap = 16;  // sectors between two files: zeros

// Packs two decimal digits into one byte, so 59 becomes 0x59. Holds for 0 to 99 only.
uint8_t bcd(uint32_t v) { return uint8_t((v / 10) << 4 | v % 10); }

// Writes the 16 bytes ahead of the subheader: the sync pattern, the address as minute, second and
// frame in BCD, and the mode. LSN 1000 gives 1150 frames, which is 0 minutes, 15 seconds, 25
// frames: bytes 0x00, 0x15, 0x25.
void header(uint32_t lsn, uint8_t* raw) {
  raw[0] = 0;
  std::memset(raw + 1, 0xFF, 10);
  raw[11] = 0;
  const uint32_t at = lsn + 150;  // the two-second lead-in
  raw[12] = bcd(at / 75 / 60);
  raw[13] = bcd(at / 75 % 60);
  raw[14] = bcd(at % 75);
  raw[15] = 2;
}

// A Mode 2 sector carries its four subheader bytes twice in a row, at 16 and at 20, and both
// copies must agree.
void subheader(uint8_t* raw, uint8_t file, uint8_t channel, uint8_t submode, uint8_t coding) {
  for (size_t at : {size_t(16), size_t(20)}) {
    raw[at] = file;
    raw[at + 1] = channel;
    raw[at + 2] = submode;
    raw[at + 3] = coding;
  }
}

// Builds sector `index` of a file on top of a buffer that scripted_sector has already cleared and
// given a header, so whatever is not written here stays zero. A described sector takes precedence
// over the file's given bytes. Returns false only for a scripted read failure.
bool make_sector(const FileScript::Contents& f, uint32_t index, uint8_t* raw) {
  auto it = f.sectors.find(index);
  if (it != f.sectors.end()) {
    // The file is const here but the text behind its pointer is not, which lets the failure
    // counter run down from read to read.
    SectorScript::SectorText& s = *it->second;
    if (s.failing_reads > 0) {
      // unreadable(2) fails two reads and the third succeeds; kEveryRead is never counted down, so
      // that sector stays unreadable.
      if (s.failing_reads != SectorScript::kEveryRead) --s.failing_reads;
      return false;
    }
    // Form 0 means none was asked for, and the kind decides: data is Form 1, other kinds Form 2.
    // An explicit form1() or form2() wins over the kind.
    const bool form2 = s.form == 2 || (s.form == 0 && s.kind != kSmData);
    const uint8_t submode = uint8_t(s.kind | s.flags | (form2 ? kSmForm2 : 0));
    const uint8_t file = s.file_number >= 0 ? uint8_t(s.file_number) : f.file_number;
    subheader(raw, file, s.channel, submode, s.coding);
    const size_t size = form2 ? kForm2DataSize : kForm1DataSize;
    uint8_t* data = raw + kUserDataOffset;
    switch (s.data) {
      case SectorScript::SectorText::zeros: break;
      case SectorScript::SectorText::fill: std::memset(data, s.byte, size); break;
      case SectorScript::SectorText::pattern:
        for (size_t k = 0; k < size; ++k) data[k] = uint8_t(s.byte + k);
        break;
      // Bytes beyond the form's data size are cut off; a shorter vector leaves the cleared rest as
      // zeros.
      case SectorScript::SectorText::given: std::memcpy(data, s.bytes.data(), std::min(size, s.bytes.size())); break;
    }
    return true;
  }
  const uint64_t from = uint64_t(index) * kForm1DataSize;
  if (from < f.form1_bytes.size()) {
    // The last sector is the one whose end reaches the file's size. With 5000 bytes, the sector
    // from 4096 is last (6144 >= 5000) and holds 904 bytes, while the one from 2048 ends at 4096
    // and is not.
    const bool last = from + kForm1DataSize >= f.form1_bytes.size();
    subheader(raw, f.file_number, 0, uint8_t(kSmData | (last ? kSmEndOfRecord | kSmEndOfFile : 0)), 0);
    const size_t n = std::min<size_t>(kForm1DataSize, f.form1_bytes.size() - size_t(from));
    std::memcpy(raw + kUserDataOffset, f.form1_bytes.data() + from, n);
  }
  return true;
}

// Answers each raw read of the disc reader. The buffer is cleared before anything else, so a
// failed read also leaves zeros in the user data, and an LSN outside the files reads successfully
// as an empty sector with a valid header.
bool scripted_sector(uint32_t lsn, uint8_t* raw) {
  std::memset(raw, 0, kRawSectorSize);
  header(lsn, raw);
  for (const auto& slot : state().files) {
    const FileScript::Contents& f = slot->contents;
    // The first test must come before the subtraction, which is unsigned and would wrap for an LSN
    // below the file.
    if (lsn >= f.lsn && lsn - f.lsn < disc_sector_count(f.size)) return make_sector(f, lsn - f.lsn, raw);
  }
  return true;
}

// Places a file after the previous one and enters it in the disc file table. A full table or a
// name too long is reported as a test failure without stopping, so the caller still gets a usable
// handle.
FileScript& add_file(const std::string& name, uint8_t number, uint32_t size) {
  State& s = state();
  if (disc_file_count >= kDiscFileSlots || name.size() >= sizeof disc_files[0].name) {
    ADD_FAILURE() << "the scripted disc cannot hold the file " << name;
  }
  // The first file of a script switches the reader over: the disc in use is closed, then the
  // scripted source is installed.
  if (s.files.empty()) {
    disc_close();
    disc_sector_source = scripted_sector;
  }
  // Each slot is a heap object of its own, so the returned handle stays valid while the list
  // grows, until clear_disc drops the files.
  auto slot = std::make_unique<FileSlot>();
  FileScript::Contents& c = slot->contents;
  c.name = name;
  c.lsn = s.next_lsn;
  c.size = size;
  c.file_number = number;
  s.next_lsn += disc_sector_count(size) + kFileGap;
  if (disc_file_count < kDiscFileSlots) {
    DiscFile& d = disc_files[disc_file_count++];
    std::memset(&d, 0, sizeof d);
    std::strncpy(d.name, name.c_str(), sizeof d.name - 1);
    d.lsn = c.lsn;
    d.size = size;
    d.file_number = number;
  }
  s.files.push_back(std::move(slot));
  return s.files.back()->handle;
}

int32_t open_disc_path(const std::string& name) {
  const int path = open_path(name.c_str(), 1, false);
  // Folds each negative error into -1, which open_game_paths stores as 0xFFFFFFFF.
  return path < 0 ? -1 : path;
}

}  // namespace

// Takes the script off the disc reader and forgets its files. Handles from disc_file and sector()
// are dead afterwards. A disc that does not come from the script is not closed here.
void clear_disc() {
  State& s = state();
  if (disc_sector_source == scripted_sector) disc_close();
  disc_sector_source = nullptr;
  s.files.clear();
  s.next_lsn = 1000;
}

}  // namespace detail

using namespace detail;

// Kind and channel are replaced together, while flags, form and user data are kept, so the calls
// of a chain can come in any order.
SectorScript& SectorScript::video(uint8_t channel) {
  text_->kind = kSmVideo;
  text_->channel = channel;
  return *this;
}
SectorScript& SectorScript::audio(uint8_t channel) {
  text_->kind = kSmAudio;
  text_->channel = channel;
  return *this;
}
SectorScript& SectorScript::data(uint8_t channel) {
  text_->kind = kSmData;
  text_->channel = channel;
  return *this;
}
// Flags add up over the calls; there is no call that clears one.
SectorScript& SectorScript::end_of_record() {
  text_->flags |= kSmEndOfRecord;
  return *this;
}
SectorScript& SectorScript::end_of_file() {
  text_->flags |= kSmEndOfFile;
  return *this;
}
SectorScript& SectorScript::trigger() {
  text_->flags |= kSmTrigger;
  return *this;
}
SectorScript& SectorScript::form1() {
  text_->form = 1;
  return *this;
}
SectorScript& SectorScript::form2() {
  text_->form = 2;
  return *this;
}
SectorScript& SectorScript::coding(uint8_t c) {
  text_->coding = c;
  return *this;
}
// fill, pattern and bytes exclude each other: the last one called decides the user data.
SectorScript& SectorScript::fill(uint8_t byte) {
  text_->data = SectorText::fill;
  text_->byte = byte;
  return *this;
}
SectorScript& SectorScript::pattern(uint8_t seed) {
  text_->data = SectorText::pattern;
  text_->byte = seed;
  return *this;
}
SectorScript& SectorScript::bytes(const std::vector<uint8_t>& data) {
  text_->data = SectorText::given;
  text_->bytes = data;
  return *this;
}
SectorScript& SectorScript::file_number(uint8_t number) {
  text_->file_number = number;
  return *this;
}
// Sets the number of failures still to come; a second call replaces the count and does not add to
// it.
SectorScript& SectorScript::unreadable(uint32_t reads) {
  text_->failing_reads = reads;
  return *this;
}

// Creates the text and its handle on first use and returns the same handle for that index later.
// An index past the end is reported but still stored; no read reaches it, as scripted_sector
// checks the file's size.
SectorScript& FileScript::sector(uint32_t index) {
  if (index >= disc_sector_count(contents_->size))
    ADD_FAILURE() << "sector " << index << " lies past the end of " << contents_->name;
  auto& text = contents_->sectors[index];
  if (!text) text = std::make_unique<SectorScript::SectorText>();
  auto& handle = contents_->handles[index];
  if (!handle) handle = std::make_unique<SectorScript>(text.get());
  return *handle;
}

uint32_t FileScript::first_lsn() const { return contents_->lsn; }

FileScript& disc_file(const std::string& name, uint8_t file_number, uint32_t size) {
  return add_file(name, file_number, size);
}

FileScript& disc_file_bytes(const std::string& name, const std::vector<uint8_t>& bytes, uint8_t file_number) {
  FileScript& f = add_file(name, file_number, uint32_t(bytes.size()));
  // add_file has just appended this file, so the last slot is the one to receive the bytes.
  state().files.back()->contents.form1_bytes = bytes;
  return f;
}

// Files must be scripted before this call, since the paths are opened here and a name added later
// leaves its path at -1.
void open_game_paths(const std::string& world, const std::string& animation, const std::string& music) {
  put_string(world_data_file_name, world);
  put_string(animation_file_name, animation);
  put_string(music_file_name, music);
  world_data_path.set(uint32_t(open_disc_path(world)));
  animation_path.set(uint32_t(open_disc_path(animation)));
  music_path.set(uint32_t(open_disc_path(music)));
}

void spy_plays() {
  // The order of the areas is a contract with plays(): PCB at 0, the three CILs at 1 to 3, the
  // PCLs from 4 on.
  spy(cdfm_play_start).args(2).copies([](const Call& c) {
    const uint32_t at = c.args[1];
    std::vector<Area> areas{{at, pcb::size},
                            {read32(at + pcb::video_cil.offset), cil::video_entries * cil::entry_size},
                            {read32(at + pcb::audio_cil.offset), cil::audio_entries * cil::entry_size},
                            {read32(at + pcb::data_cil.offset), cil::data_entries * cil::entry_size}};
    // A CIL the PCB does not name keeps its place with size 0, so the later areas do not shift.
    for (Area& a : areas)
      if (a.address == 0) a.size = 0;
    for (uint32_t i = 0; i < rt_layout::pcl_count; ++i) areas.push_back({rt_pcl.at(i).get(), pcl::size});
    return areas;
  });
  spy(os9_seek_start).args(2);
  spy(cdfm_abort_start).args(1);
}

std::vector<Play> plays() {
  std::vector<Play> out;
  for (const Call& c : calls_to(cdfm_play_start)) {
    Play p;
    p.time = c.time;
    p.path = c.args[0];
    p.pcb_address = c.args[1];
    // The copies are taken over only when the full set is there; otherwise they stay empty and
    // just time, path and PCB address are filled.
    if (c.copies.size() == 4 + rt_layout::pcl_count) {
      p.pcb = c.copies[0];
      p.video_cil = c.copies[1];
      p.audio_cil = c.copies[2];
      p.data_cil = c.copies[3];
      for (uint32_t i = 0; i < rt_layout::pcl_count; ++i) p.pcl[i] = c.copies[4 + i];
    }
    out.push_back(std::move(p));
  }
  return out;
}

PcbFields pcb_fields(const Play& play) {
  const MemoryCopy& b = play.pcb;
  // The values must follow the order of PcbFields' members. They are all uint32_t, so the compiler
  // would not notice two swapped.
  return {b.get(pcb::signal),      b.get(pcb::record_count), b.get(pcb::channel_mask),
          b.get(pcb::audio_channel_mask), b.get(pcb::video_cil), b.get(pcb::audio_cil),
          b.get(pcb::data_cil)};
}

std::ostream& operator<<(std::ostream& out, const PcbFields& f) {
  // The CIL addresses print in hex; std::dec at the end keeps that from leaking into later output.
  return out << "{signal " << f.signal << ", records " << f.record_count << ", channels " << f.channel_mask
             << ", audio channels " << f.audio_channel_mask << ", CILs 0x" << std::hex << f.video_cil << " 0x"
             << f.audio_cil << " 0x" << f.data_cil << std::dec << "}";
}

}  // namespace kit
