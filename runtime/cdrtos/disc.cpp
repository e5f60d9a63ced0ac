#include "runtime/cdrtos/disc.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/core/log.h"
#include "runtime/core/test_seams.h"

DiscFile disc_files[kDiscFileSlots];
int disc_file_count;

namespace {

constexpr uint32_t kLabelSector = 16;
constexpr size_t kLabelPathTable = 148;
// Deeper trees than this are not followed: the image, not the walk, is at fault then.
constexpr int kMaxDirectoryDepth = 32;

std::FILE* image;
uint64_t image_sectors;  // whole sectors in the image
// Directories already walked, so a record that points back up cannot loop the walk.
std::vector<uint32_t> walked;

bool seek_to(uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(image, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(image, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

uint64_t file_length() {
#ifdef _WIN32
  if (_fseeki64(image, 0, SEEK_END) != 0) return 0;
  long long n = _ftelli64(image);
#else
  if (fseeko(image, 0, SEEK_END) != 0) return 0;
  off_t n = ftello(image);
#endif
  return n > 0 ? uint64_t(n) : 0;
}

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }
uint16_t be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// One directory sector's records. Every field is checked against the record and the
// sector's 2,048 bytes: lengths on the disc are not trusted.
void walk_sector(const uint8_t* data, uint32_t lsn, int depth);

// A record the walk passes over: one line, so that a file missing after it has its cause.
void damaged_record(uint32_t lsn, size_t offset, const char* what) {
  log_line(1, "disc: directory record at lsn %u byte %u %s; the image looks damaged", lsn, unsigned(offset), what);
}

// A structure that the image ends before: the image is cut, or the number naming it is bad.
void past_the_end(const char* what, uint32_t lsn) {
  log_line(1, "disc: %s at lsn %u runs past the end of the image (%llu sectors); the image looks cut or damaged", what,
           lsn, static_cast<unsigned long long>(image_sectors));
}

void walk(uint32_t lsn, uint32_t size, int depth) {
  if (depth > kMaxDirectoryDepth) {
    log_line(1, "disc: directory at lsn %u nested too deep, not read", lsn);
    return;
  }
  for (uint32_t w : walked)
    if (w == lsn) {
      log_line(1, "disc: directory at lsn %u listed twice, walked once", lsn);
      return;
    }
  walked.push_back(lsn);
  uint8_t sector[kRawSectorSize];
  uint32_t sectors = disc_sector_count(size);
  if (uint64_t(lsn) + sectors > image_sectors) past_the_end("directory", lsn);
  for (uint32_t i = 0; i < sectors; ++i) {
    // Sectors past the end read as zeros, which hold no records: stop there.
    if (uint64_t(lsn) + i >= image_sectors) break;
    disc_read_sector(lsn + i, sector);
    walk_sector(sector + kUserDataOffset, lsn + i, depth);
  }
}

void walk_sector(const uint8_t* data, uint32_t lsn, int depth) {
  size_t off = 0;
  while (off < kForm1DataSize && data[off] != 0) {
    size_t len = data[off];
    if (off + len > kForm1DataSize) {
      damaged_record(lsn, off, "runs past the end of its sector");
      break;
    }
    const uint8_t* rec = data + off;
    const size_t at = off;
    off += len;
    if (len < 33) {
      damaged_record(lsn, at, "is shorter than its 33 fixed bytes");
      continue;
    }
    size_t n = rec[32];
    if (33 + n > len) {
      damaged_record(lsn, at, "has a name that runs past the record");
      continue;
    }
    if (n == 0) {
      damaged_record(lsn, at, "has an empty name");
      continue;
    }
    if (n == 1 && (rec[33] == 0 || rec[33] == 1)) continue;  // itself and its parent
    size_t s = 33 + n + ((n & 1) == 0 ? 1 : 0);
    uint16_t attributes = s + 6 <= len ? be16(rec + s + 4) : 0;
    uint8_t file_number = s + 9 <= len ? rec[s + 8] : 0;
    uint32_t first = be32(rec + 6);
    uint32_t size = be32(rec + 14);
    if (attributes & 0x8000) {
      walk(first, size, depth + 1);
      continue;
    }
    if (disc_file_count >= kDiscFileSlots) continue;
    DiscFile& f = disc_files[disc_file_count++];
    std::memset(&f, 0, sizeof f);
    size_t keep = n < sizeof f.name - 1 ? n : sizeof f.name - 1;
    std::memcpy(f.name, rec + 33, keep);
    f.lsn = first;
    f.size = size;
    f.file_number = file_number;
    f.attributes = attributes;
  }
}

}  // namespace

void disc_close() {
  if (image) std::fclose(image);
  image = nullptr;
  image_sectors = 0;
  disc_file_count = 0;
  std::memset(disc_files, 0, sizeof disc_files);
}

bool disc_read_sector(uint32_t lsn, uint8_t* buffer) {
  if (disc_sector_source) {
    if (disc_sector_source(lsn, buffer)) return true;
    std::memset(buffer, 0, kRawSectorSize);
    return false;
  }
  if (!image || !seek_to(uint64_t(lsn) * kRawSectorSize) ||
      std::fread(buffer, 1, kRawSectorSize, image) != kRawSectorSize)
    std::memset(buffer, 0, kRawSectorSize);
  return true;
}

void disc_walk_directory(uint32_t lsn, uint32_t size) { walk(lsn, size, 0); }

int disc_open(const char* path) {
  disc_close();
  walked.clear();
  image = std::fopen(path, "rb");
  if (!image) return -1;
  uint64_t length = file_length();
  image_sectors = length / kRawSectorSize;

  uint8_t sector[kRawSectorSize];
  disc_read_sector(kLabelSector, sector);
  const uint8_t* label = sector + kUserDataOffset;
  if (std::memcmp(label + 1, "CD-I ", 5) != 0) {
    if (image_sectors <= kLabelSector)
      log_line(1, "disc image holds only %llu bytes, too short for a disc label",
               static_cast<unsigned long long>(length));
    log_line(1, "not a CD-i disc");
    disc_close();
    return -1;
  }
  uint32_t path_table = be32(label + kLabelPathTable);
  if (path_table >= image_sectors) past_the_end("path table", path_table);
  disc_read_sector(path_table, sector);
  uint32_t root = be32(sector + kUserDataOffset + 2);
  if (root >= image_sectors) past_the_end("root directory", root);
  disc_read_sector(root, sector);
  uint32_t root_size = be32(sector + kUserDataOffset + 14);
  disc_walk_directory(root, root_size);
  walked.clear();

  for (int i = 0; i < disc_file_count; ++i) {
    const DiscFile& f = disc_files[i];
    std::string name = escape_text(f.name, std::strlen(f.name));
    log_line(1, "disc: %-14s lsn %6u size %9u fnum %u", name.c_str(), f.lsn, f.size, f.file_number);
    if (uint64_t(f.lsn) + disc_sector_count(f.size) > image_sectors)
      log_line(1, "disc: %s runs past the end of the image (truncated image?)", name.c_str());
  }
  return 0;
}

const DiscFile* disc_lookup(const char* name) {
  for (int i = 0; i < disc_file_count; ++i) {
    const char* a = disc_files[i].name;
    const char* b = name;
    while (*a && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b))) ++a, ++b;
    if (*a == 0 && *b == 0) return &disc_files[i];
  }
  return nullptr;
}

bool disc_file_in_image(const DiscFile* entry) {
  return disc_sector_source || uint64_t(entry->lsn) + disc_sector_count(entry->size) <= image_sectors;
}

int disc_read_file(const DiscFile* entry, uint8_t** buffer, uint32_t* size) {
  uint32_t sectors = disc_sector_count(entry->size);
  size_t bytes = size_t(sectors) * kForm1DataSize + 1;
  uint8_t* out = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!out) return -1;
  uint8_t sector[kRawSectorSize];
  for (uint32_t i = 0; i < sectors; ++i) {
    // Past the end of the image the sectors read as zeros, which calloc already gave.
    if (!disc_sector_source && uint64_t(entry->lsn) + i >= image_sectors) break;
    disc_read_sector(entry->lsn + i, sector);
    std::memcpy(out + size_t(i) * kForm1DataSize, sector + kUserDataOffset, kForm1DataSize);
  }
  *buffer = out;
  *size = entry->size;
  return 0;
}
