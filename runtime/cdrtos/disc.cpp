#include "runtime/cdrtos/disc.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include "runtime/core/log.h"
#include "runtime/core/test_seams.h"

DiscFile disc_files[kDiscFileSlots];
int disc_file_count;

namespace {

constexpr uint32_t kLabelSector = 16;
constexpr size_t kLabelPathTable = 148;
// Deeper trees than this are not followed: the image, not the walk, is at fault then.
constexpr int kMaxDirectoryDepth = 32;
// A damaged image would otherwise name every garbage record it holds; the rest is counted.
constexpr int kDamageLinesShown = 8;
// A disc's tree is a few directories of a few sectors each; a crafted one of many thousands
// would hold up the start for nothing, for the file table is full long before.
constexpr int kMaxDirectories = 4096;
constexpr uint64_t kMaxDirectorySectors = 65536;

// How a damage line ends: what the image looks like, when the line shows it.
enum class Looks { kNothing, kDamaged, kCutOrDamaged };

std::FILE* image;
uint64_t image_bytes;
uint64_t image_sectors;  // whole sectors in the image
// Directories already walked, so a record that points back up cannot loop the walk.
std::unordered_set<uint32_t> walked;
// What the walk has read, against its bounds; once one is passed it reads nothing more.
uint64_t directory_sectors_read;
bool walk_bounded;
// Damage named since the image was opened; lines past the first few are only counted.
int damage_seen;
// The first damage the directory walk met, without "disc: " and what the image looks like;
// empty after a clean walk. The damage named after the walk (a file past the end) is not kept.
std::string walk_damage;
bool walk_done;
// Files the table had no room for: the first one's name and how many in all.
std::string first_left_out;
int left_out;
uint8_t said_read_past_end;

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

// Whether `sectors` sectors from lsn reach past the image's last whole sector.
bool runs_past_end(uint64_t lsn, uint64_t sectors) { return lsn + sectors > image_sectors; }

// One line of damage, while few have been said; every one is counted.
void damage(Looks looks, const char* format, ...) __attribute__((format(printf, 2, 3)));
void damage(Looks looks, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_line(format, args);
  va_end(args);
  if (!walk_done && walk_damage.empty()) walk_damage = text;
  if (++damage_seen > kDamageLinesShown) return;
  const char* ending = looks == Looks::kDamaged        ? "; the image looks damaged"
                       : looks == Looks::kCutOrDamaged ? "; the image looks cut or damaged"
                                                       : "";
  log_line(1, "disc: %s%s", text.c_str(), ending);
}

// A record the walk passes over: one line, so that a file missing after it has its cause.
void damaged_record(uint32_t lsn, size_t offset, const char* what) {
  damage(Looks::kDamaged, "directory record at lsn %u byte %u %s", lsn, unsigned(offset), what);
}

// A structure that the image ends before: the image is cut, or the number naming it is bad.
void past_the_end(const std::string& what, uint64_t lsn) {
  damage(Looks::kCutOrDamaged, "%s at lsn %llu runs past the end of the image (%llu sectors)", what.c_str(),
         static_cast<unsigned long long>(lsn), static_cast<unsigned long long>(image_sectors));
}

// A directory that begins inside the image but whose size reaches past its end.
void size_past_the_end(const char* what, uint32_t lsn, uint32_t size) {
  damage(Looks::kCutOrDamaged,
         "%s at lsn %u has a size of %u bytes, which runs past the end of the image (%llu sectors)", what, lsn, size,
         static_cast<unsigned long long>(image_sectors));
}

// Whether the walk may go on to one more directory (`entering`) or one more of its sectors:
// false once it has passed one of its bounds, which one line says.
bool within_bounds(bool entering) {
  if (walk_bounded) return false;
  if (entering && int(walked.size()) >= kMaxDirectories)
    damage(Looks::kDamaged, "the directory tree holds more than %d directories: the rest of it is not read",
           kMaxDirectories);
  else if (directory_sectors_read >= kMaxDirectorySectors)
    damage(Looks::kDamaged, "the directory tree runs to more than %llu sectors: the rest of it is not read",
           static_cast<unsigned long long>(kMaxDirectorySectors));
  else
    return true;
  walk_bounded = true;
  return false;
}

// One directory sector's records, entered into the table; returns how many were whole.
// Every field is checked against the record and the sector's 2,048 bytes: lengths on the
// disc are not trusted.
int walk_sector(const uint8_t* data, uint32_t lsn, int depth);

bool was_walked(uint64_t lsn) { return lsn <= UINT32_MAX && walked.count(uint32_t(lsn)) != 0; }

// The directory's records; returns how many were whole. It ends at the image's end, at its
// first sector that holds none, or at one where a directory walked already begins: a size
// that a damaged record gives must not make every sector after it a directory.
int walk(uint32_t lsn, uint32_t size, int depth, const char* what) {
  if (!within_bounds(true)) return 0;
  if (depth > kMaxDirectoryDepth) {
    damage(Looks::kNothing, "directory at lsn %u nested too deep, not read", lsn);
    return 0;
  }
  if (was_walked(lsn)) {
    damage(Looks::kNothing, "directory at lsn %u listed twice, walked once", lsn);
    return 0;
  }
  walked.insert(lsn);
  uint8_t sector[kRawSectorSize];
  const uint32_t sectors = disc_sector_count(size);
  if (runs_past_end(lsn, 1))
    past_the_end(what, lsn);
  else if (runs_past_end(lsn, sectors))
    size_past_the_end(what, lsn, size);
  int whole = 0;
  for (uint32_t i = 0; i < sectors; ++i) {
    const uint64_t at = uint64_t(lsn) + i;
    if (runs_past_end(at, 1) || (i > 0 && was_walked(at)) || !within_bounds(false)) break;
    ++directory_sectors_read;
    disc_read_sector(at, sector);
    const int here = walk_sector(sector + kUserDataOffset, lsn + i, depth);
    if (here == 0) break;
    whole += here;
  }
  return whole;
}

int walk_sector(const uint8_t* data, uint32_t lsn, int depth) {
  int whole = 0;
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
    ++whole;
    if (n == 1 && (rec[33] == 0 || rec[33] == 1)) continue;  // itself and its parent
    size_t s = 33 + n + ((n & 1) == 0 ? 1 : 0);
    uint16_t attributes = s + 6 <= len ? read_be16(rec + s + 4) : 0;
    uint8_t file_number = s + 9 <= len ? rec[s + 8] : 0;
    uint32_t first = read_be32(rec + 6);
    uint32_t size = read_be32(rec + 14);
    if (attributes & 0x8000) {
      walk(first, size, depth + 1, "directory");
      continue;
    }
    size_t keep = n < sizeof(DiscFile::name) - 1 ? n : sizeof(DiscFile::name) - 1;
    if (disc_file_count >= kDiscFileSlots) {
      if (left_out++ == 0) first_left_out = escape_text(reinterpret_cast<const char*>(rec + 33), keep);
      continue;
    }
    DiscFile& f = disc_files[disc_file_count++];
    std::memset(&f, 0, sizeof f);
    std::memcpy(f.name, rec + 33, keep);
    f.lsn = first;
    f.size = size;
    f.file_number = file_number;
    f.attributes = attributes;
  }
  return whole;
}

// The root directory from the label through the path table, walked; what keeps it from being
// found or read is named.
void walk_from_label(const uint8_t* label) {
  uint8_t sector[kRawSectorSize];
  const uint32_t path_table = read_be32(label + kLabelPathTable);
  if (runs_past_end(path_table, 1)) return past_the_end("path table", path_table);
  disc_read_sector(path_table, sector);
  const uint32_t root = read_be32(sector + kUserDataOffset + 2);
  if (runs_past_end(root, 1)) return past_the_end("root directory", root);
  disc_read_sector(root, sector);
  const uint32_t root_size = read_be32(sector + kUserDataOffset + 14);
  if (root_size == 0) return damage(Looks::kDamaged, "root directory at lsn %u has size 0", root);
  if (walk(root, root_size, 0, "root directory") == 0)
    damage(Looks::kDamaged, "root directory at lsn %u holds no valid directory record", root);
}

}  // namespace

void disc_close() {
  if (image) std::fclose(image);
  image = nullptr;
  image_bytes = 0;
  image_sectors = 0;
  disc_file_count = 0;
  std::memset(disc_files, 0, sizeof disc_files);
}

bool disc_read_sector(uint64_t lsn, uint8_t* buffer) {
  if (disc_sector_source) {
    if (lsn <= UINT32_MAX && disc_sector_source(uint32_t(lsn), buffer)) return true;
    std::memset(buffer, 0, kRawSectorSize);
    return lsn > UINT32_MAX;  // no such sector: zeros, as past an image's end
  }
  if (image && !runs_past_end(lsn, 1) && seek_to(lsn * kRawSectorSize) &&
      std::fread(buffer, 1, kRawSectorSize, image) == kRawSectorSize)
    return true;
  std::memset(buffer, 0, kRawSectorSize);
  // Said once: the image was cut, before the start or while it runs (then its length now
  // tells), or a file's number is bad.
  if (image && first_time(said_read_past_end)) {
    const uint64_t now = std::min<uint64_t>(image_sectors, file_length() / kRawSectorSize);
    if (lsn >= now)
      log_line(1, "disc: sector %llu lies past the end of the image (%llu sectors): read as zeros",
               static_cast<unsigned long long>(lsn), static_cast<unsigned long long>(now));
    else
      log_line(1, "disc: sector %llu could not be read from the image: read as zeros",
               static_cast<unsigned long long>(lsn));
  }
  return true;
}

void disc_walk_directory(uint32_t lsn, uint32_t size) { walk(lsn, size, 0, "directory"); }

int disc_open(const char* path) {
  disc_close();
  walked.clear();
  directory_sectors_read = 0;
  walk_bounded = false;
  damage_seen = 0;
  walk_damage.clear();
  walk_done = false;
  first_left_out.clear();
  left_out = 0;
  said_read_past_end = 0;
  image = std::fopen(path, "rb");
  if (!image) return -1;
  uint64_t length = file_length();
  image_bytes = length;
  image_sectors = length / kRawSectorSize;

  // The open reads nothing past the image's end: what lies there is named as damage.
  uint8_t sector[kRawSectorSize] = {};
  const bool has_label = image_sectors > kLabelSector;
  if (has_label) disc_read_sector(kLabelSector, sector);
  const uint8_t* label = sector + kUserDataOffset;
  if (!has_label || std::memcmp(label + 1, "CD-I ", 5) != 0) {
    if (!has_label)
      log_line(1, "disc image holds only %llu bytes, too short for a disc label",
               static_cast<unsigned long long>(length));
    log_line(1, "not a CD-i disc");
    disc_close();
    return -1;
  }
  walk_from_label(label);
  walked = {};
  walk_done = true;

  for (int i = 0; i < disc_file_count; ++i) {
    const DiscFile& f = disc_files[i];
    std::string name = escape_text(f.name, std::strlen(f.name));
    log_line(1, "disc: %-14s lsn %6u size %9u fnum %u", name.c_str(), f.lsn, f.size, f.file_number);
    if (!disc_file_in_image(&f)) past_the_end("file '" + name + "'", f.lsn);
  }
  if (left_out == 1)
    log_line(1, "disc: the file table holds only %d files: '%s' is left out", kDiscFileSlots, first_left_out.c_str());
  else if (left_out > 1)
    log_line(1, "disc: the file table holds only %d files: '%s' is left out, and %d more after it", kDiscFileSlots,
             first_left_out.c_str(), left_out - 1);
  if (damage_seen > kDamageLinesShown)
    log_line(1, "disc: %d more damaged or cut structures not listed", damage_seen - kDamageLinesShown);
  return 0;
}

const std::string& disc_walk_damage() { return walk_damage; }

int disc_files_left_out() { return left_out; }

const DiscFile* disc_lookup(const char* name) {
  for (int i = 0; i < disc_file_count; ++i) {
    const char* a = disc_files[i].name;
    const char* b = name;
    while (*a && std::tolower(static_cast<unsigned char>(*a)) == std::tolower(static_cast<unsigned char>(*b))) ++a, ++b;
    if (*a == 0 && *b == 0) return &disc_files[i];
  }
  return nullptr;
}

bool disc_file_past_image(const DiscFile* entry) {
  return !disc_sector_source && uint64_t(entry->lsn) * kRawSectorSize >= image_bytes;
}

bool disc_file_in_image(const DiscFile* entry) {
  return disc_sector_source || !runs_past_end(entry->lsn, disc_sector_count(entry->size));
}

int disc_read_file(const DiscFile* entry, uint8_t** buffer, uint32_t* size) {
  uint32_t sectors = disc_sector_count(entry->size);
  size_t bytes = size_t(sectors) * kForm1DataSize + 1;
  uint8_t* out = static_cast<uint8_t*>(std::calloc(bytes, 1));
  if (!out) return -1;
  uint8_t sector[kRawSectorSize];
  for (uint32_t i = 0; i < sectors; ++i) {
    // Past the end of the image the sectors read as zeros, which calloc already gave.
    if (!disc_sector_source && runs_past_end(uint64_t(entry->lsn) + i, 1)) break;
    disc_read_sector(entry->lsn + i, sector);
    std::memcpy(out + size_t(i) * kForm1DataSize, sector + kUserDataOffset, kForm1DataSize);
  }
  *buffer = out;
  *size = entry->size;
  return 0;
}
