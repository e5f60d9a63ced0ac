// The CSD lookup on the runtime's own device descriptions and on small files of our own.
#include <gtest/gtest.h>

#include <string>

#include "intro/intro_fixture.h"
#include "intro/intro_records.h"

namespace {
using namespace introtest;

constexpr uint32_t kNoCopy = 0xFFFFFFFFu;

std::vector<uint8_t> bytes_at(uint32_t address, uint32_t count) {
  std::vector<uint8_t> b;
  for (uint32_t i = 0; i < count; ++i) b.push_back(uint8_t(read8(address + i)));
  return b;
}

class Csd : public IntroTest {
 protected:
  void SetUp() override {
    IntroTest::SetUp();
    use_data_area();
  }
  // A fixture file in place of the runtime's, through the path the module names.
  void use_file(const std::string& contents) {
    write_nvram_file("fixcsd", contents);
    kit::put_string(cpu.a[6] + kCsdPathAt, "/nvr/fixcsd");
  }
  uint32_t find(uint32_t type, uint32_t occurrence) {
    for (int i = 2; i < 8; ++i) cpu.d[i] = 0x0D0D0D00u + uint32_t(i);
    cpu.a[0] = 0x000A0A00u;
    const CpuState before = cpu;
    cpu.d[0] = type;
    cpu.d[1] = occurrence;
    const uint32_t result = kit::call(bumper_csd_find_device_start);
    for (int i = 2; i < 8; ++i) EXPECT_EQ(cpu.d[i], before.d[i]) << "D" << i;
    for (int i = 0; i < 8; ++i) EXPECT_EQ(cpu.a[i], before.a[i]) << "A" << i;
    return result;
  }
};

TEST_F(Csd, FindsTheWantedRecordsDeviceName) {
  const std::string long_first = "1:/x" + std::string(252, 'q');  // a piece of exactly 256 bytes
  struct Case {
    const char* what;
    std::string file;  // empty: the runtime's own
    uint32_t type, occurrence;
    const char* name;  // null: no record
  } cases[] = {
      {"the video record", "", 3, 1, "/vid"},
      {"there is only one video record", "", 3, 2, nullptr},
      {"the pointer", "", 5, 1, "/ptr"},
      // "0::RV=..." has an empty device field: its end is sought from its second byte on.
      {"an empty field runs on to the next colon", "", 0, 1, ":RV=\"1.1\""},
      {"a type no record has", "", 7, 1, nullptr},
      {"no number counts as type 0", "x:/first:\r0:/second:\r", 0, 1, "/first"},
      {"the second of a type", "x:/first:\r0:/second:\r", 0, 2, "/second"},
      {"a long line is judged in pieces", long_first + "3:/big:P:\r3:/next:\r", 3, 1, "/big"},
      {"and the pieces count as lines", long_first + "3:/big:P:\r3:/next:\r", 3, 2, "/next"},
      {"an empty file", "\r", 3, 1, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    use_data_area();
    if (!c.file.empty()) use_file(c.file);
    const uint32_t copy = find(c.type, c.occurrence);
    if (!c.name) {
      EXPECT_EQ(copy, 0u);
      continue;
    }
    ASSERT_NE(copy, 0u);
    ASSERT_NE(copy, kNoCopy);
    EXPECT_EQ(c_string(copy), c.name);
    // A block of the intro's heap, the caller's to free.
    EXPECT_EQ(read32(copy - bumper_heap_block::size), heap_block_magic);
    EXPECT_FALSE(copy >= bumper_csd_line.address() && copy < bumper_csd_line.address() + 256);
  }
}

TEST_F(Csd, ALineWithoutItsSecondColonInTheBufferGivesNoNameAndWritesNothing) {
  struct Case {
    const char* what;
    std::string file;
  } cases[] = {
      {"no colon after the name", "3:/vid\r"},
      {"no colon at all", "3\r"},
      {"the first colon is the buffer's last byte", std::string("3") + std::string(254, ' ') + ":" + "/vid:\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    use_data_area();
    use_file(c.file);
    // Stale bytes without a colon in the buffer, and a colon right after it.
    const uint32_t line = bumper_csd_line.address();
    for (uint32_t i = 0; i < 256; ++i) write8(line + i, 'z');
    write8(line - 1, ':');
    write8(line + 256, ':');
    const std::vector<uint8_t> after_before = bytes_at(line + 256, 64);
    EXPECT_EQ(find(3, 1), 0u);
    EXPECT_EQ(read8(line - 1), ':');
    EXPECT_EQ(bytes_at(line + 256, 64), after_before);
    for (uint32_t i = 0; i < 256; ++i)
      if (read8(line + i) == 0) ADD_FAILURE() << "a zero byte at " << i;
  }
}

TEST_F(Csd, AMissingFileGivesNoNameWithTheOpensError) {
  kit::put_string(cpu.a[6] + kCsdPathAt, "/nvr/nosuch");
  bumper_errno.set(0);
  EXPECT_EQ(find(3, 1), 0u);
  EXPECT_EQ(bumper_errno.get() & 0xFFFF, 216u);
}

TEST_F(Csd, ACopyThatCannotBeAllocatedGivesMinusOne) {
  // (A kit stand-in may change A0 and A1 as a game routine may: no register check here.)
  kit::stand_in(bumper_malloc_start).returns(0);
  cpu.d[0] = 3;
  cpu.d[1] = 1;
  EXPECT_EQ(kit::call(bumper_csd_find_device_start), kNoCopy);
  ASSERT_EQ(kit::call_count(bumper_malloc_start), 1);
}

TEST_F(Csd, AfterAPlainEndOfFileTheErrorIsClear) {
  // Every line's number clears it; the end of the file is no error.
  bumper_errno.set(0x1234);
  EXPECT_EQ(find(9, 1), 0u);
  EXPECT_EQ(bumper_errno.get(), 0u);
}

TEST_F(Csd, TheLookupYieldsInItsLoopsAndComesOutAlike) {
  // A long name field and many lines before the record, in both deadline modes.
  kit::replay([] {
    prepare_intro();
    use_data_area();
    write_nvram_file("fixcsd", "1:/cd:\r2:/ap:\r4:/nvr:\r3:/" + std::string(200, 'v') + ":X:\r");
    kit::put_string(cpu.a[6] + kCsdPathAt, "/nvr/fixcsd");
    cpu.d[0] = 3;
    cpu.d[1] = 1;
    const uint32_t copy = kit::call(bumper_csd_find_device_start);
    EXPECT_EQ(c_string(copy), "/" + std::string(200, 'v'));
  });
}

}  // namespace
