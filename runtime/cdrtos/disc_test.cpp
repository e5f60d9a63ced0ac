#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "runtime/cdrtos/damaged_disc.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/core/test_scratch.h"
#include "runtime/core/test_seams.h"

namespace {

std::string fixture(const char* name) { return std::string(VSK_BINARY_DIR) + "/fixtures/" + name; }

std::vector<uint8_t> slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The Form 1 pattern make_disc writes: byte k = k + 7 * (k / 2048) + seed.
uint8_t pattern_byte(uint32_t k, uint32_t seed) { return uint8_t(k + 7 * (k / 2048) + seed); }

std::string temp_image(const char* name, const std::vector<uint8_t>& bytes) {
  auto dir = std::filesystem::temp_directory_path() / ("vsk_disc_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::string path = (dir / name).string();
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return path;
}

// disc_open without its table listing on the test output.
int open_quietly(const char* image) {
  testing::internal::CaptureStderr();
  int r = disc_open(fixture(image).c_str());
  testing::internal::GetCapturedStderr();
  return r;
}

size_t count_of_lines_with(const std::string& log, const std::string& what) {
  size_t n = 0;
  for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
  return n;
}

std::vector<std::string> table_names() {
  std::vector<std::string> names;
  for (int i = 0; i < disc_file_count; ++i) names.push_back(disc_files[i].name);
  return names;
}

}  // namespace

TEST(DiscReader, FileTableOfTheFixtureDisc) {
  ASSERT_EQ(open_quietly("fixture_disc.bin"), 0);
  // Flat and depth first: the subdirectory's files come where the directory stands.
  std::vector<std::string> expected = {"cdi_mirvo", "data5000", "four_k", "Empty", "MixedCase.Dat",
                                       "abcdefghijklmnopqrstuvwxyz01234", "even", "odd", "short_su",
                                       "inner", "deepest", "movie"};
  EXPECT_EQ(table_names(), expected);
  EXPECT_TRUE(disc_file_in_image(disc_lookup("cdi_mirvo")));

  const DiscFile* f = disc_lookup("data5000");
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->size, 5000u);
  EXPECT_EQ(f->attributes, 0x0555);
  // Even and odd name lengths put the system-use area at different offsets.
  EXPECT_EQ(disc_lookup("even")->file_number, 7);
  EXPECT_EQ(disc_lookup("even")->attributes, 0x0555);
  EXPECT_EQ(disc_lookup("odd")->file_number, 9);
  // A system-use area cut before its attributes: a file with attributes 0 and file number 0.
  const DiscFile* cut = disc_lookup("short_su");
  ASSERT_NE(cut, nullptr);
  EXPECT_EQ(cut->attributes, 0);
  EXPECT_EQ(cut->file_number, 0);
  const DiscFile* rt = disc_lookup("movie");
  EXPECT_EQ(rt->file_number, 1);
  EXPECT_EQ(rt->size, 9u * 2048);
  disc_close();
}

TEST(DiscReader, LookupIgnoresCaseAndKnowsOnlyFiles) {
  ASSERT_EQ(open_quietly("fixture_disc.bin"), 0);
  EXPECT_EQ(disc_lookup("DATA5000"), disc_lookup("data5000"));
  EXPECT_STREQ(disc_lookup("mixedcase.DAT")->name, "MixedCase.Dat");
  EXPECT_NE(disc_lookup("ABCDEFGHIJKLMNOPQRSTUVWXYZ01234"), nullptr);
  EXPECT_EQ(disc_lookup("abcdefghijklmnopqrstuvwxyz0123456789ABCD"), nullptr);  // only 31 are kept
  EXPECT_EQ(disc_lookup("sub"), nullptr);
  EXPECT_EQ(disc_lookup("data"), nullptr);
  EXPECT_EQ(disc_lookup("data50000"), nullptr);
  disc_close();
}

TEST(DiscReader, ReadsWholeFilesAndSectors) {
  ASSERT_EQ(open_quietly("fixture_disc.bin"), 0);
  uint8_t* buf = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(disc_read_file(disc_lookup("data5000"), &buf, &size), 0);
  EXPECT_EQ(size, 5000u);
  int wrong = 0;
  for (uint32_t k = 0; k < size; ++k) wrong += buf[k] != pattern_byte(k, 3);
  EXPECT_EQ(wrong, 0);
  std::free(buf);

  ASSERT_EQ(disc_read_file(disc_lookup("cdi_mirvo"), &buf, &size), 0);
  std::vector<uint8_t> module = slurp(fixture("hello_module.mod"));
  ASSERT_EQ(size, module.size());
  EXPECT_EQ(std::memcmp(buf, module.data(), size), 0);
  std::free(buf);

  buf = nullptr;
  ASSERT_EQ(disc_read_file(disc_lookup("empty"), &buf, &size), 0);
  EXPECT_EQ(size, 0u);
  EXPECT_NE(buf, nullptr);
  std::free(buf);

  uint8_t raw[kRawSectorSize];
  const DiscFile* rt = disc_lookup("movie");
  disc_read_sector(rt->lsn + 5, raw);
  EXPECT_EQ(raw[kSubFileNumber], 2);
  EXPECT_EQ(raw[kSubSubmode], kSmVideo | kSmForm2 | kSmEndOfFile);
  std::memset(raw, 0x55, sizeof raw);
  disc_read_sector(100000, raw);  // beyond the end
  EXPECT_EQ(std::count(raw, raw + kRawSectorSize, 0), long(kRawSectorSize));
  disc_close();
}

TEST(DiscReader, RefusesImagesThatAreNotCdi) {
  struct Case {
    const char* image;
    const char* log;
  } cases[] = {
      {"bad_label_disc.bin", "not a CD-i disc"},
      {"short_disc.bin", "too short for a disc label"},
      {"no_such_image.bin", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image);
    testing::internal::CaptureStderr();
    EXPECT_EQ(disc_open(fixture(c.image).c_str()), -1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(c.log), std::string::npos) << log;
    EXPECT_EQ(log.find("lies past the end"), std::string::npos) << "no sector read past the end: " << log;
    EXPECT_EQ(disc_file_count, 0);
    EXPECT_EQ(disc_lookup("a"), nullptr);
  }
}

TEST(DiscReader, TruncatedImageListsWhatItHoldsAndReadsZerosBeyond) {
  // Cut inside the subdirectory's sector: the root's files stand, the subdirectory's are gone.
  testing::internal::CaptureStderr();
  ASSERT_EQ(disc_open(fixture("truncated_disc.bin").c_str()), 0);
  std::string log = testing::internal::GetCapturedStderr();
  EXPECT_NE(disc_lookup("movie"), nullptr);
  EXPECT_EQ(disc_lookup("inner"), nullptr);
  const DiscFile* cut = disc_lookup("data5000");
  ASSERT_NE(cut, nullptr);
  EXPECT_NE(log.find("disc: file 'data5000' at lsn " + std::to_string(cut->lsn) +
                     " runs past the end of the image (20 sectors); the image looks cut or damaged\n"),
            std::string::npos)
      << log;
  EXPECT_FALSE(disc_file_in_image(disc_lookup("data5000")));
  uint8_t* buf = nullptr;
  uint32_t size = 0;
  ASSERT_EQ(disc_read_file(disc_lookup("data5000"), &buf, &size), 0);
  EXPECT_EQ(size, 5000u);
  EXPECT_EQ(std::count(buf, buf + 3 * 2048 + 1, 0), 3 * 2048 + 1);
  std::free(buf);
  // A sector read past the end (the game's, during play) is said once; the open reads none,
  // and names what lies past the end instead.
  EXPECT_EQ(log.find("lies past the end"), std::string::npos) << log;
  uint8_t raw[kRawSectorSize];
  testing::internal::CaptureStderr();
  disc_read_sector(cut->lsn, raw);
  disc_read_sector(uint64_t(1) << 40, raw);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "disc: sector " + std::to_string(cut->lsn) + " lies past the end of the image (20 sectors): read as zeros\n");
  EXPECT_EQ(std::count(raw, raw + kRawSectorSize, 0), long(kRawSectorSize));
  disc_close();

  // An image cut while it runs: its length now names the end.
  const std::filesystem::path folder = make_test_folder("disc_cut");
  const std::string copy = DiscCopy::of_fixture("fixture_disc.bin").write(folder, "cut.bin");
  testing::internal::CaptureStderr();
  ASSERT_EQ(disc_open(copy.c_str()), 0);
  testing::internal::GetCapturedStderr();
  const uint32_t movie = disc_lookup("movie")->lsn;
  std::filesystem::resize_file(copy, 20 * kRawSectorSize);
  testing::internal::CaptureStderr();
  disc_read_sector(movie, raw);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "disc: sector " + std::to_string(movie) + " lies past the end of the image (20 sectors): read as zeros\n");
  EXPECT_EQ(std::count(raw, raw + kRawSectorSize, 0), long(kRawSectorSize));
  disc_close();
  std::filesystem::remove_all(folder);
}

TEST(DiscReader, TableHoldsSixtyFourFiles) {
  testing::internal::CaptureStderr();
  ASSERT_EQ(disc_open(fixture("many_files_disc.bin").c_str()), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  // The files left out are named, so that a lookup that fails for one of them has its cause.
  EXPECT_NE(log.find("disc: the file table holds only 64 files: 'f64' is left out, and 5 more after it\n"),
            std::string::npos)
      << log;
  EXPECT_EQ(disc_file_count, 64);
  EXPECT_NE(disc_lookup("f63"), nullptr);
  EXPECT_EQ(disc_lookup("f64"), nullptr);
  disc_close();
}

TEST(DiscReader, DirectoryRecordsPointingBackAreWalkedOnce) {
  ASSERT_EQ(open_quietly("loop_disc.bin"), 0);
  EXPECT_EQ(table_names(), (std::vector<std::string>{"a", "b"}));
  disc_close();
}

// Garbage in the root directory's sector (record lengths, name lengths, sector numbers and
// sizes from the image) must never make the reader step outside its buffers.
TEST(DiscReader, GarbageDirectorySectorsStayInBounds) {
  std::vector<uint8_t> good = slurp(fixture("fixture_disc.bin"));
  ASSERT_GT(good.size(), 20u * kRawSectorSize);
  std::mt19937 rng(12345);
  for (int round = 0; round < 40; ++round) {
    std::vector<uint8_t> bad = good;
    uint8_t* root = &bad[19 * kRawSectorSize + kUserDataOffset];
    // Keep the self record (it gives the root's size); scramble from a random record on.
    size_t from = 44 + rng() % 400;
    for (size_t k = from; k < kForm1DataSize; ++k) root[k] = uint8_t(rng());
    if (round % 2) root[from] = uint8_t(2048 - from > 255 ? 255 : 2048 - from + 1);
    std::string path = temp_image("garbage.bin", bad);
    testing::internal::CaptureStderr();
    ASSERT_EQ(disc_open(path.c_str()), 0);
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < disc_file_count; ++i) EXPECT_LT(std::strlen(disc_files[i].name), 32u);
    disc_close();
  }
  std::filesystem::remove_all(std::filesystem::path(temp_image("x", {})).parent_path());
}

// Each piece of damage the directory walk passes over gets one line that names its sector and
// says the image looks damaged or cut, so that a file missing after it has a cause in the
// log; past the first eight they are counted in one line. The files before it stand.
TEST(DiscReader, DamageTheWalkPassesOverIsNamed) {
  const std::filesystem::path folder = make_test_folder("disc_damage");
  const DiscCopy good = DiscCopy::of_fixture("fixture_disc.bin");
  const uint32_t root = good.lsn_of_root();
  const size_t root_data = DiscCopy::data_of(root);
  const size_t mirvo = good.record_of("cdi_mirvo");
  const std::string at = "lsn " + std::to_string(root) + " byte " + std::to_string(mirvo - root_data) + " ";
  // The end of the root sector's records, where a record cut by the sector's end is put
  // after self records that fill the space up to it.
  size_t end = 0;
  while (good.bytes[root_data + end] != 0) end += good.bytes[root_data + end];
  const std::string image_end = " runs past the end of the image (" + std::to_string(good.bytes.size() / kRawSectorSize) +
                                " sectors); the image looks cut or damaged";
  size_t cut_at = end;
  while (cut_at + 255 <= kForm1DataSize) cut_at += 254;
  const std::string root_at = "disc: root directory at lsn " + std::to_string(root);
  testing::internal::CaptureStderr();
  ASSERT_EQ(disc_open(good.write(folder, "good.bin").c_str()), 0);
  testing::internal::GetCapturedStderr();
  const std::vector<std::string> good_names = table_names();
  disc_close();
  struct Row {
    const char* what;
    std::function<void(DiscCopy&)> damage;
    std::string line;
    const char* lost;  // a file that the damage drops
    size_t lines = 1;  // lines that say the image looks damaged
    bool whole_table = false;  // every file of the good copy stands, each once
  } rows[] = {
      {"a cut root directory", [&](DiscCopy& d) { d.bytes.resize(size_t(root) * kRawSectorSize + 1000); },
       "disc: root directory at lsn " + std::to_string(root) + " runs past the end of the image (" +
           std::to_string(root) + " sectors); the image looks cut or damaged",
       "cdi_mirvo"},
      {"a path table past the end", [&](DiscCopy& d) { d.put32(DiscCopy::data_of(16) + 148, 0xFFFFFF); },
       "disc: path table at lsn 16777215" + image_end, "cdi_mirvo"},
      {"a subdirectory past the end", [&](DiscCopy& d) { d.put32(d.record_of("sub") + 6, 0xFFFFF0); },
       "disc: directory at lsn 16777200" + image_end, "inner"},
      {"a record of length 1", [&](DiscCopy& d) { d.bytes[mirvo] = 1; },
       "disc: directory record at " + at + "is shorter than its 33 fixed bytes; the image looks damaged", "cdi_mirvo"},
      {"a name length of 255", [&](DiscCopy& d) { d.bytes[mirvo + 32] = 255; },
       "disc: directory record at " + at + "has a name that runs past the record; the image looks damaged",
       "cdi_mirvo"},
      {"an empty name", [&](DiscCopy& d) { d.bytes[mirvo + 32] = 0; },
       "disc: directory record at " + at + "has an empty name; the image looks damaged", "cdi_mirvo"},
      {"a record cut by its sector's end",
       [&](DiscCopy& d) {
         for (size_t off = end; off < cut_at; off += 254) {
           d.bytes[root_data + off] = 254;  // a record of the directory itself, passed over
           d.bytes[root_data + off + 32] = 1;
           d.bytes[root_data + off + 33] = 0;
         }
         d.bytes[root_data + cut_at] = 255;
       },
       "disc: directory record at lsn " + std::to_string(root) + " byte " + std::to_string(cut_at) +
           " runs past the end of its sector; the image looks damaged",
       nullptr},
      // The root's size, in its record of itself: every sector after it would be taken for
      // the root. The walk ends at the first sector that holds no whole record.
      {"a root of size 0xFFFFFFFF", [&](DiscCopy& d) { d.put32(root_data + 14, 0xFFFFFFFF); },
       root_at + " has a size of 4294967295 bytes, which" + image_end, nullptr, 1, true},
      {"a subdirectory of size 0xFFFFFFFF", [&](DiscCopy& d) { d.put32(d.record_of("deeper") + 14, 0xFFFFFFFF); },
       "disc: directory at lsn " + std::to_string(good.get32(good.record_of("deeper") + 6)) +
           " has a size of 4294967295 bytes, which" + image_end,
       nullptr, 2, true},
      {"a root of size 0", [&](DiscCopy& d) { d.put32(root_data + 14, 0); }, root_at + " has size 0; the image looks damaged",
       "cdi_mirvo"},
      {"a root at the label's sector",
       [&](DiscCopy& d) { d.put32(DiscCopy::data_of(good.get32(DiscCopy::data_of(16) + 148)) + 2, 16); },
       "disc: root directory at lsn 16 holds no valid directory record; the image looks damaged", "cdi_mirvo", 4},
      // Many pieces of damage: the first few are named and the rest counted.
      {"twenty records of length 1", [&](DiscCopy& d) { std::memset(&d.bytes[root_data + end], 1, 20); },
       "disc: 12 more damaged or cut structures not listed", nullptr, 8},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    DiscCopy d = good;
    r.damage(d);
    const std::string image = d.write(folder, "damaged.bin");
    testing::internal::CaptureStderr();
    ASSERT_EQ(disc_open(image.c_str()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find(r.line + "\n"), std::string::npos) << log;
    EXPECT_EQ(count_of_lines_with(log, "the image looks"), r.lines) << log;
    if (r.lost) {
      EXPECT_EQ(disc_lookup(r.lost), nullptr);
    }
    if (r.whole_table) {
      EXPECT_EQ(table_names(), good_names);
    }
    EXPECT_EQ(disc_lookup(""), nullptr);
    for (int i = 0; i < disc_file_count; ++i) EXPECT_NE(disc_files[i].name[0], 0);
    disc_close();
  }
  std::filesystem::remove_all(folder);
  // The discs the tests and the game play give no such line.
  for (const char* image : {"fixture_disc.bin", "game_disc.bin", "many_files_disc.bin", "loop_disc.bin",
                            "demo_disc.bin", "runahead_disc.bin"}) {
    SCOPED_TRACE(image);
    testing::internal::CaptureStderr();
    ASSERT_EQ(disc_open(fixture(image).c_str()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("the image looks"), std::string::npos) << log;
    disc_close();
  }
}

namespace {
// A crafted tree served sector by sector: the root, at lsn 18 and of size 0xFFFFFFFF, holds in
// its sector k "." and "..", and, in a tree of directories, the record of a one-sector
// directory of its own, which holds "." and "..". No record is damaged: nothing but a bound
// ends the walk before the image does.
constexpr uint32_t kCraftedRoot = 18;
uint32_t crafted_root_sectors;
bool crafted_directories;
uint32_t crafted_reads;

void put_be32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
}

// A directory record at `p` of a directory: its length, sector, size and name.
size_t put_directory_record(uint8_t* p, uint32_t lsn, uint32_t size, const std::string& name) {
  const size_t n = name.size(), s = 33 + n + ((n & 1) == 0 ? 1 : 0), len = (s + 10 + 1) & ~size_t(1);
  p[0] = uint8_t(len);
  put_be32(p + 6, lsn);
  put_be32(p + 14, size);
  p[32] = uint8_t(n);
  std::memcpy(p + 33, name.data(), n);
  p[s + 4] = 0x80;  // a directory
  return len;
}

bool crafted_sector(uint32_t lsn, uint8_t* raw) {
  ++crafted_reads;
  std::memset(raw, 0, kRawSectorSize);
  uint8_t* data = raw + kUserDataOffset;
  const uint32_t first_directory = kCraftedRoot + crafted_root_sectors;
  const uint32_t end = first_directory + (crafted_directories ? crafted_root_sectors : 0);
  if (lsn == 16) {
    std::memcpy(data + 1, "CD-I ", 5);
    put_be32(data + 148, 17);
  } else if (lsn == 17) {
    put_be32(data + 2, kCraftedRoot);
  } else if (lsn >= kCraftedRoot && lsn < end) {
    const bool root = lsn < first_directory;
    const uint32_t k = lsn - (root ? kCraftedRoot : first_directory);
    size_t at = put_directory_record(data, root ? kCraftedRoot : lsn, root ? 0xFFFFFFFF : 2048, std::string(1, '\0'));
    at += put_directory_record(data + at, kCraftedRoot, 0xFFFFFFFF, std::string(1, '\1'));
    if (root && crafted_directories)
      put_directory_record(data + at, first_directory + k, 2048, "d" + std::to_string(k));
  }
  return true;
}
}  // namespace

// A tree of many thousands of directories, or a root of many thousands of sectors, is read to
// a bound, which one line names: the start reads what the bound allows, not the whole tree
// (the image is sparse, as long as the tree).
TEST(DiscReader, ACraftedTreeIsReadToItsBound) {
  const std::filesystem::path folder = make_test_folder("disc_crafted");
  const std::filesystem::path image = folder / "crafted.bin";
  struct Row {
    const char* what;
    bool directories;
    uint32_t root_sectors;
    uint32_t most_reads;
    const char* bound;
  } rows[] = {
      // 4,096 directories: the root's 4,096 sectors and 4,095 of its directories; and the
      // label, the path table and the root's first sector read to find it.
      {"20,000 directories", true, 20000, 2 * 4096 + 3,
       "disc: the directory tree holds more than 4096 directories: the rest of it is not read; the image looks "
       "damaged\n"},
      {"a root of 70,000 sectors", false, 70000, 65536 + 3,
       "disc: the directory tree runs to more than 65536 sectors: the rest of it is not read; the image looks "
       "damaged\n"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    crafted_directories = r.directories;
    crafted_root_sectors = r.root_sectors;
    const uint64_t sectors = kCraftedRoot + uint64_t(r.root_sectors) * (r.directories ? 2 : 1);
    std::ofstream(image, std::ios::binary).put(0);
    std::filesystem::resize_file(image, sectors * kRawSectorSize);
    disc_sector_source = crafted_sector;
    crafted_reads = 0;
    testing::internal::CaptureStderr();
    ASSERT_EQ(disc_open(image.string().c_str()), 0);
    const std::string log = testing::internal::GetCapturedStderr();
    disc_sector_source = nullptr;
    EXPECT_LE(crafted_reads, r.most_reads) << log;
    const std::string root_size = "root directory at lsn 18 has a size of 4294967295 bytes, which runs past the end of "
                                  "the image (" + std::to_string(sectors) + " sectors)";
    EXPECT_EQ(log, "disc: " + root_size + "; the image looks cut or damaged\n" + r.bound);
    EXPECT_EQ(disc_walk_damage(), root_size);
    EXPECT_EQ(disc_file_count, 0);
    disc_close();
  }
  std::filesystem::remove_all(folder);
}

// The module tool's output carries a header the OS-9 way: sync code, size, name offset,
// type and language, header parity and the module CRC.
TEST(FixtureModule, HeaderParityAndCrcAreRight) {
  std::vector<uint8_t> m = slurp(fixture("hello_module.mod"));
  ASSERT_GE(m.size(), 0x54u);
  auto be16 = [&](size_t at) { return uint32_t(m[at] << 8 | m[at + 1]); };
  auto be32 = [&](size_t at) { return be16(at) << 16 | be16(at + 2); };
  EXPECT_EQ(be16(0x00), 0x4AFCu);
  EXPECT_EQ(be32(0x04), m.size());
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&m[be32(0x0C)])), "cdi_mirvo");
  EXPECT_EQ(be16(0x12), 0x0101u);  // program, 68000 code
  EXPECT_EQ(be32(0x30), 0x50u);    // execution offset: the body's first instruction
  EXPECT_EQ(be16(0x50), 0x7001u);  // moveq #1,d0
  EXPECT_EQ(be32(0x38), 256u);
  uint32_t parity = 0;
  for (size_t at = 0; at <= 0x2E; at += 2) parity ^= be16(at);
  EXPECT_EQ(parity, 0xFFFFu);
  uint32_t crc = 0xFFFFFF;
  for (uint8_t b : m) {
    crc ^= uint32_t(b) << 16;
    for (int i = 0; i < 8; ++i) {
      crc <<= 1;
      if (crc & 0x1000000) crc ^= 0x1800063;
    }
  }
  EXPECT_EQ(crc & 0xFFFFFF, 0x800FE3u);
}
