// The disc image reader: a raw CD-i image of 2,352-byte sectors, its label and its file
// table. The image stays open, read-only, for the whole run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kRawSectorSize = 2352;
constexpr size_t kUserDataOffset = 24;   // after sync, header and subheader
constexpr size_t kForm1DataSize = 2048;
constexpr size_t kForm2DataSize = 2324;
constexpr int kDiscFileSlots = 64;

// Raw sector subheader bytes and submode bits.
constexpr size_t kSubFileNumber = 16;
constexpr size_t kSubChannel = 17;
constexpr size_t kSubSubmode = 18;
constexpr size_t kSubCoding = 19;
constexpr uint8_t kSmEndOfRecord = 0x01;
constexpr uint8_t kSmVideo = 0x02;
constexpr uint8_t kSmAudio = 0x04;
constexpr uint8_t kSmData = 0x08;
constexpr uint8_t kSmTrigger = 0x10;
constexpr uint8_t kSmForm2 = 0x20;
constexpr uint8_t kSmEndOfFile = 0x80;

struct DiscFile {
  char name[32];          // as on the disc, at most 31 characters and a NUL
  uint32_t lsn;           // first logical sector
  uint32_t size;          // bytes
  uint8_t file_number;    // carried by its real-time sectors in subheader byte 16
  uint16_t attributes;    // bit 15 = directory
};

extern DiscFile disc_files[kDiscFileSlots];
extern int disc_file_count;

// Opens the image, checks the label and fills the file table; 0, or -1 on failure.
int disc_open(const char* path);
// Closes the image and empties the table (a later disc_open starts afresh).
void disc_close();
// What the last open's directory walk made of the tree, for a report of a file it did not
// find: the first damage it met ("root directory at lsn 19 has size 0"; empty after a clean
// walk), and how many files the full table left out.
const std::string& disc_walk_damage();
int disc_files_left_out();
// The first entry whose name equals `name` without regard to case, or null.
const DiscFile* disc_lookup(const char* name);
// Reads the whole file (Form 1 user data) into a new buffer of sectors x 2,048 + 1 bytes
// that the caller frees with std::free; 0, or -1 when the buffer cannot be allocated.
int disc_read_file(const DiscFile* entry, uint8_t** buffer, uint32_t* size);
// True when the image ends before the file's first sector begins: none of the file is in it.
bool disc_file_past_image(const DiscFile* entry);
// False when the image ends before the file's last sector (a cut image), whose missing
// sectors disc_read_file gives as zeros.
bool disc_file_in_image(const DiscFile* entry);
// One raw sector; all zeros when it cannot be read whole (beyond the end of the image), which
// the first such read since the open logs. False only for a sector the test seam says cannot
// be read (then zeros too).
bool disc_read_sector(uint64_t lsn, uint8_t* buffer);
// Walks one directory and, through it, its subdirectories into the file table.
void disc_walk_directory(uint32_t lsn, uint32_t size);
// Sectors a file of `size` bytes occupies.
inline uint32_t disc_sector_count(uint32_t size) { return uint32_t((uint64_t(size) + 2047) / 2048); }

// Big-endian numbers as the disc and module headers hold them.
inline uint16_t read_be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }
inline uint32_t read_be32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
