/*
 * Loads a fixture image into memory, finds places in it by the disc's own structure, patches bytes
 * there and writes the result out for a test to open. The path runs from the label at sector 16 to
 * the path table, the root directory and its records. Lookups walk the current bytes, so a patch
 * to a directory changes what later lookups find.
 */
#include "runtime/cdrtos/damaged_disc.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "runtime/cdrtos/disc.h"

namespace {
constexpr uint32_t kLabelSector = 16;
constexpr size_t kLabelPathTable = 148;
constexpr size_t kNotFound = ~size_t(0);

// Depth first through the directory at lsn (size bytes), as the reader walks it.
size_t find_record(const DiscCopy& d, uint32_t lsn, uint32_t size, const std::string& name, int depth) {
  if (depth > 8) return kNotFound;
  for (uint32_t i = 0; i < disc_sector_count(size); ++i) {
    const size_t sector = DiscCopy::data_of(lsn + i);
    if (sector + kForm1DataSize > d.bytes.size()) return kNotFound;
    for (size_t off = 0; off < kForm1DataSize && d.bytes[sector + off] != 0;) {
      const size_t at = sector + off, len = d.bytes[at];
      // Also keeps the reads of bytes 32 and 33 below inside the sector.
      if (len < 34 || off + len > kForm1DataSize) break;
      const size_t n = d.bytes[at + 32];
      const std::string found(reinterpret_cast<const char*>(&d.bytes[at + 33]), n);
      if (found == name) return at;
      // A pad byte follows a name of even length: 4 characters give 38, 3 give 36.
      const size_t s = 33 + n + ((n & 1) == 0 ? 1 : 0);
      const bool directory = s + 6 <= len && (d.bytes[at + s + 4] & 0x80);
      // One-byte names 0 and 1 are the directory itself and its parent; following them would
      // circle until the depth limit.
      const bool self_or_parent = n == 1 && d.bytes[at + 33] <= 1;
      if (directory && !self_or_parent) {
        const size_t inner = find_record(d, d.get32(at + 6), d.get32(at + 14), name, depth + 1);
        if (inner != kNotFound) return inner;
      }
      off += len;
    }
  }
  return kNotFound;
}
}  // namespace

DiscCopy DiscCopy::of_fixture(const char* name) {
  std::ifstream in(std::string(VSK_BINARY_DIR) + "/fixtures/" + name, std::ios::binary);
  DiscCopy d;
  d.bytes.assign(std::istreambuf_iterator<char>(in), {});
  // Sector 20's user data starts at 20 * 2352 + 24 = 47,064, so the image must be longer than
  // that.
  EXPECT_GT(d.bytes.size(), data_of(kLabelSector + 4)) << "fixture disc " << name;
  return d;
}

size_t DiscCopy::data_of(uint32_t lsn) { return size_t(lsn) * kRawSectorSize + kUserDataOffset; }

uint32_t DiscCopy::lsn_of_root() const {
  const uint32_t path_table = get32(data_of(kLabelSector) + kLabelPathTable);
  return get32(data_of(path_table) + 2);
}

size_t DiscCopy::record_of(const std::string& name) const {
  const uint32_t root = lsn_of_root();
  const size_t at = find_record(*this, root, get32(data_of(root) + 14), name, 0);
  EXPECT_NE(at, kNotFound) << "no record of " << name;
  // Offset 0 stands in after the failure, as kNotFound would index far outside the bytes.
  return at == kNotFound ? 0 : at;
}

size_t DiscCopy::file_of(const std::string& name) const { return data_of(get32(record_of(name) + 6)); }

uint32_t DiscCopy::get32(size_t at) const {
  if (at + 4 > bytes.size()) return 0;
  return uint32_t(bytes[at]) << 24 | uint32_t(bytes[at + 1]) << 16 | uint32_t(bytes[at + 2]) << 8 | bytes[at + 3];
}

void DiscCopy::put32(size_t at, uint32_t value) {
  // High half first: 0xFFFFF0 is stored as 00 FF FF F0.
  put16(at, value >> 16);
  put16(at + 2, value & 0xFFFF);
}

void DiscCopy::put16(size_t at, uint32_t value) {
  ASSERT_LE(at + 2, bytes.size());
  bytes[at] = uint8_t(value >> 8);
  bytes[at + 1] = uint8_t(value);
}

// The folder must already exist, since ofstream creates no directories.
std::string DiscCopy::write(const std::filesystem::path& folder, const std::string& name) const {
  const std::string path = (folder / name).string();
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  EXPECT_TRUE(out.good()) << path;
  return path;
}
