// Saved games in the three NVRAM slots: round trips through the real save-file library and
// the NVRAM host files, the space rules, and the failures the slots must survive.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/testkit/kit.h"
#include "runtime/cdrtos/os_result.h"
#include "runtime/cdrtos/paths.h"
#include "runtime/cdrtos/syscall.h"
#include "runtime/core/log.h"
#include "runtime/core/run_options.h"
#include "runtime/core/test_seams.h"

namespace {

// The module texts, in the shape the game's data gives them.
const char* const kFileName = "/nvr/vaske1.nvri";    // slot digit at index 10
const char* const kHostName = "VASKEREL SAVE 001";   // slot digit at index 16
const char* const kHeaderText = "VSK01";
const char* const kDevice = "/nvr";
// Library data the save-file routines read: the packing alphabet and the unchecked identity.
constexpr uint32_t kAlphabet = 0x7000, kUnchecked = 0x7100;
// Scratch for files made straight through the library.
constexpr uint32_t kScratchName = 0x7200, kScratchHost = 0x7300, kScratchText = 0x7400, kScratchData = 0x7500;
constexpr uint32_t kOneSave = 227;

std::string slot_file(int slot) {
  return run_options.save_folder + "/nvr_vaske" + std::to_string(slot) + ".nvri";
}
bool exists(const std::string& path) { return std::filesystem::exists(path); }
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A game in memory: every byte of save_data_area and the state the record comes from.
struct Game {
  std::vector<uint8_t> experiences = std::vector<uint8_t>(32);
  std::vector<uint16_t> items = std::vector<uint16_t>(28);
  std::vector<uint8_t> idle = std::vector<uint8_t>(29);  // data area bytes 61-89
  std::vector<uint8_t> menu = std::vector<uint8_t>(5);   // bytes 94-98
};

Game sample_game(uint8_t seed) {
  Game g;
  for (uint32_t i = 0; i < 32; ++i) g.experiences[i] = uint8_t(seed * 7 + i * 13);
  for (uint32_t i = 0; i < 28; ++i) g.items[i] = uint16_t(seed + i * 3);
  g.items[5] = 260;          // above a byte: comes back as 4
  g.items[21] = 300;         // the rubies keep their word
  g.items[27] = 1;           // the shield
  g.items[26] = 0x1FF;       // the last byte entry but one
  for (uint32_t i = 0; i < 29; ++i) g.idle[i] = uint8_t(0xA0 + seed + i);
  for (uint32_t i = 0; i < 5; ++i) g.menu[i] = uint8_t(0x50 + seed + i);
  return g;
}

void put_game(const Game& g) {
  for (uint32_t i = 0; i < 32; ++i) experiences.at(i).set(g.experiences[i]);
  for (uint32_t i = 0; i < 28; ++i) item_quantities.at(i).set(g.items[i]);
  for (uint32_t i = 0; i < 29; ++i) save_data_area.at(61 + i).set(g.idle[i]);
  for (uint32_t i = 0; i < 5; ++i) save_data_area.at(94 + i).set(g.menu[i]);
}

std::vector<uint8_t> bytes_at(uint32_t address, uint32_t n) {
  std::vector<uint8_t> v(n);
  for (uint32_t i = 0; i < n; ++i) v[i] = uint8_t(read8(address + i));
  return v;
}

void disarm_write_failure();

class SaveSlots : public kit::Test {
 protected:
  void SetUp() override {
    kit::Test::SetUp();
    log_held = 1;  // the opens' log lines are not what these tests look at
    kit::put_string(save_file_name, kFileName);
    kit::put_string(save_host_name, kHostName);
    kit::put_string(save_header_text, kHeaderText);
    kit::put_string(nvr_device_name, kDevice);
    kit::put_string(kAlphabet, "ABCDEFGHIJKLMN");
    kit::put_string(kUnchecked, "*");
    symbol_alphabet.set(kAlphabet);
    nv_unchecked_id.set(kUnchecked);
    // The new-game resets and the world map's areas, as their owners will do them.
    kit::stand_in(initial_item_quantity_start).answers([](const kit::Call&) {
      for (uint32_t i = 0; i < 28; ++i) item_quantities.at(i).set(i == 21 ? 25 : 1);
      for (uint32_t i = 0; i < 32; ++i) experiences.at(i).set(0);
      return 0u;
    });
    kit::stand_in(initial_areas_start);
    kit::stand_in(check_experience_start).args(1).answers([](const kit::Call& c) {
      const uint32_t n = c.args[0];
      return (experiences.at(n / 8).get() >> (n % 8)) & 1u;
    });
    kit::stand_in(open_up_area_start).args(2);
  }
  void TearDown() override {
    disarm_write_failure();
    kit::Test::TearDown();
  }

  // The device's free count made exactly `free` by a filler file beside the saves.
  static void set_free(uint32_t free) {
    const std::string filler = run_options.save_folder + "/nvr_filler";
    std::filesystem::remove(filler);
    const uint32_t now = nvram_free_bytes();
    ASSERT_GE(now, free + 64) << "no room for the filler's own overhead";
    std::ofstream(filler, std::ios::binary) << std::string(now - free - 64, 'f');
    ASSERT_EQ(nvram_free_bytes(), free);
  }

  // A save file made straight through the library, with its own identity and data size.
  static void make_file(int slot, const std::string& host, uint32_t data_bytes) {
    std::string name = kFileName;
    name[10] = char('0' + slot);
    kit::put_string(kScratchName, name);
    kit::put_string(kScratchHost, host);
    kit::put_string(kScratchText, kHeaderText);
    const uint32_t h = kit::call(nv_create_start, {kScratchName, kScratchHost, kScratchText, data_bytes, 0x81});
    ASSERT_NE(h, 0u);
    for (uint32_t i = 0; i < data_bytes; ++i) write8(kScratchData + i, 0xC0 + i);
    ASSERT_EQ(kit::call(nv_write_start, {h, kScratchData, data_bytes}), data_bytes);
    ASSERT_EQ(kit::call(nv_close_start, {h}), 0u);
  }

  static std::vector<uint32_t> opened_areas() {
    std::vector<uint32_t> v;
    for (const kit::Call& c : kit::calls_to(open_up_area_start)) {
      EXPECT_EQ(c.args[1], 0u) << "an area opened from a load is not shown";
      v.push_back(c.args[0]);
    }
    return v;
  }
};

// ---- round trip -----------------------------------------------------------------------------

TEST_F(SaveSlots, ARoundTripBringsTheGameBack) {
  Game g = sample_game(3);
  // Area flags 147-158 live in bytes 18 and 19: set 147, 150 and 158, and the neighbours
  // 146 and 159, which open nothing.
  g.experiences[18] = uint8_t(1u << 2 | 1u << 3 | 1u << 6);  // 146, 147, 150
  g.experiences[19] = uint8_t(1u << 6 | 1u << 7);            // 158, 159
  put_game(g);
  set_free(8000);
  ASSERT_EQ(kit::call(save_game_to_NVR_start, {2}), 0u);
  EXPECT_TRUE(exists(slot_file(2)));
  EXPECT_FALSE(exists(slot_file(1)));
  EXPECT_EQ(save_data_length.get(), 65u);
  EXPECT_EQ(save_slot_empty.at(1).get(), 0u);
  // The record as the file holds it: the shield is byte 60.
  EXPECT_EQ(save_data_area.at(60).get(), 1u);
  EXPECT_EQ(save_data_area.at(53).get(), 300u >> 8);
  EXPECT_EQ(save_data_area.at(54).get(), 300u & 0xFF);

  // Another game in memory, then the load.
  put_game(sample_game(9));
  selected_item.set(4);
  save_data_length.set(0);
  for (uint32_t i = 0; i < 16; ++i) write8(save_data_area.address(99 + i), 0xEE);
  const std::vector<uint8_t> after_area = bytes_at(save_data_area.address(99), 16);
  ASSERT_EQ(kit::call(load_game_from_NVR_start, {2}), 0u);
  EXPECT_EQ(bytes_at(save_data_area.address(99), 16), after_area) << "nothing past save_data_area";
  for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(experiences.at(i).get(), g.experiences[i]) << "experience byte " << i;
  for (uint32_t i = 0; i < 28; ++i)
    EXPECT_EQ(item_quantities.at(i).get(), i == 21 ? 300u : g.items[i] & 0xFFu) << "item " << i;
  EXPECT_EQ(item_quantities.at(5).get(), 4u);
  EXPECT_EQ(item_quantities.at(27).get(), 1u);
  EXPECT_EQ(bytes_at(save_data_area.address(61), 29), g.idle);
  EXPECT_EQ(bytes_at(save_data_area.address(94), 5), g.menu);
  EXPECT_EQ(save_data_length.get(), 65u);
  EXPECT_EQ(selected_item.get(), 99u);
  EXPECT_EQ(kit::call_count(initial_areas_start), 1);
  EXPECT_EQ(opened_areas(), (std::vector<uint32_t>{18, 21, 29}));
  // The resets come first, the areas open after them.
  const auto& log = kit::calls();
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.front().entry, initial_item_quantity_start);
  EXPECT_EQ(log.back().entry, open_up_area_start);

  // A later start finds the slot holding a save, and the other two empty.
  kit::call(verify_save_space_start);
  EXPECT_EQ(save_slot_empty.at(0).get(), 1u);
  EXPECT_EQ(save_slot_empty.at(1).get(), 0u);
  EXPECT_EQ(save_slot_empty.at(2).get(), 1u);
  EXPECT_EQ(save_slot_usable.at(1).get(), 1u);
}

TEST_F(SaveSlots, TheRoundTripIsTheSameWithYields) {
  kit::replay([] {
    kit::put_string(save_file_name, kFileName);
    kit::put_string(save_host_name, kHostName);
    kit::put_string(save_header_text, kHeaderText);
    kit::put_string(nvr_device_name, kDevice);
    kit::put_string(kAlphabet, "ABCDEFGHIJKLMN");
    kit::put_string(kUnchecked, "*");
    symbol_alphabet.set(kAlphabet);
    nv_unchecked_id.set(kUnchecked);
    kit::stand_in_all({initial_item_quantity_start, initial_areas_start});
    kit::stand_in(check_experience_start).args(1).returns(1);
    kit::stand_in(open_up_area_start).args(2);
    put_game(sample_game(1));
    kit::call(save_game_to_NVR_start, {3});
    put_game(sample_game(2));
    kit::call(load_game_from_NVR_start, {3});
    kit::call(verify_save_space_start);
  });
}

// ---- space ----------------------------------------------------------------------------------

TEST_F(SaveSlots, ASaveNeedsRoomForItsFile) {
  struct Case {
    const char* what;
    uint32_t free;
    bool device;  // else the device cannot be opened and its free space reads -1
    uint32_t result;
  };
  const Case cases[] = {
      {"one byte short", kOneSave - 1, true, 99},
      {"just room", kOneSave, true, 0},
      {"no device: free space -1", 8000, false, 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(slot_file(1));
    kit::put_string(nvr_device_name, c.device ? kDevice : "/nod");
    put_game(sample_game(1));
    set_free(c.free);
    EXPECT_EQ(kit::call(save_game_to_NVR_start, {1}), c.result);
    EXPECT_EQ(exists(slot_file(1)), c.result == 0);
  }
}

TEST_F(SaveSlots, TheStartUpSurveyFollowsTheFreeSpace) {
  struct Case {
    const char* what;
    std::vector<int> saved;   // slots that hold a save
    uint32_t free;
    std::vector<uint32_t> usable;  // all four bytes
    uint32_t full;
  };
  const Case cases[] = {
      {"all empty, 681", {}, 681, {1, 1, 0, 1}, 0},
      {"all empty, 682", {}, 682, {1, 1, 1, 1}, 0},
      {"all empty, 454", {}, 454, {1, 1, 0, 1}, 0},
      {"all empty, 453", {}, 453, {1, 0, 0, 1}, 0},
      {"all empty, 227", {}, 227, {1, 0, 0, 1}, 0},
      {"all empty, 226", {}, 226, {0, 0, 0, 1}, 1},
      {"slots 1 and 3 empty, 300", {2}, 300, {1, 1, 0, 1}, 0},
      {"slots 2 and 3 empty, 300", {1}, 300, {1, 1, 0, 1}, 0},
      {"slots 1 and 2 empty, 300", {3}, 300, {1, 0, 1, 1}, 0},
      {"two empty, 454", {3}, 454, {1, 1, 1, 1}, 0},
      {"two empty, 226", {2}, 226, {0, 1, 0, 1}, 0},
      {"one empty, 227", {1, 3}, 227, {1, 1, 1, 1}, 0},
      {"one empty, 226", {1, 3}, 226, {1, 0, 1, 1}, 0},
      {"none empty, 0", {1, 2, 3}, 0, {1, 1, 1, 1}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int s = 1; s <= 3; ++s) std::filesystem::remove(slot_file(s));
    save_space_full.set(0);
    put_game(sample_game(1));
    set_free(8000);
    for (int s : c.saved) ASSERT_EQ(kit::call(save_game_to_NVR_start, {uint32_t(s)}), 0u);
    set_free(c.free);
    for (uint32_t i = 0; i < 4; ++i) {
      save_slot_usable.at(i).set(7);
      save_slot_empty.at(i).set(7);
    }
    kit::call(verify_save_space_start);
    std::vector<uint32_t> usable, empty;
    for (uint32_t i = 0; i < 4; ++i) {
      usable.push_back(save_slot_usable.at(i).get());
      empty.push_back(save_slot_empty.at(i).get());
    }
    std::vector<uint32_t> expected_empty(4, 0);
    for (int s = 1; s <= 3; ++s)
      expected_empty[s - 1] = std::find(c.saved.begin(), c.saved.end(), s) == c.saved.end();
    EXPECT_EQ(usable, c.usable);
    EXPECT_EQ(empty, expected_empty);
    EXPECT_EQ(save_space_full.get(), c.full);
  }
}

// ---- failures and mended faults -------------------------------------------------------------

// The state a failed load must leave as it found it: the game's part of the globals and the
// bytes of save_data_area and after it.
std::vector<uint8_t> snapshot_state() {
  std::vector<uint8_t> v = bytes_at(save_data_area.address(), 99 + 16);
  for (uint8_t b : bytes_at(experiences.address(), 32)) v.push_back(b);
  for (uint8_t b : bytes_at(item_quantities.address(), 56)) v.push_back(b);
  v.push_back(uint8_t(selected_item.get()));
  return v;
}

TEST_F(SaveSlots, ALoadThatFindsNoGameChangesNothing) {
  struct Case {
    const char* what;
    std::string host;       // identity of the file in the slot ("" = no file)
    uint32_t data_bytes;
    uint32_t result;
  };
  const Case cases[] = {
      {"no file", "", 0, 0x3002},
      {"a foreign host name", "FOREIGN SAVE 0001", 99, 0x3002},
      {"a data area of 50 bytes", kHostName, 50, 211},
      {"a data area of 200 bytes", kHostName, 200, 211},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(slot_file(1));
    if (!c.host.empty()) make_file(1, c.host, c.data_bytes);
    put_game(sample_game(5));
    selected_item.set(4);
    for (uint32_t i = 0; i < 16; ++i) write8(save_data_area.address() + 99 + i, 0xEE);
    const std::vector<uint8_t> before = snapshot_state();
    const int calls_before = int(kit::calls().size());
    EXPECT_EQ(kit::call(load_game_from_NVR_start, {1}), c.result);
    EXPECT_EQ(snapshot_state(), before);
    EXPECT_EQ(int(kit::calls().size()), calls_before) << "nothing decoded";
    // The file is closed again: its path is free for the next open.
    EXPECT_EQ(kit::call(load_game_from_NVR_start, {1}), c.result);
  }
}

// Fails the next I$Write of a game's 99 data bytes from save_data_area, once; every other
// system call goes on to the handler that was in place.
uint32_t (*previous_trap)(uint32_t, uint32_t) = nullptr;
uint32_t fail_data_write(uint32_t code, uint32_t pc) {
  if (code == 0x8A && cpu.d[1] == 99 && cpu.a[0] == save_data_area.address()) {
    trap0_handler = previous_trap;
    os_fail(E_Write);
    return pc;
  }
  return previous_trap(code, pc);
}
void arm_write_failure() {
  previous_trap = trap0_handler;
  trap0_handler = fail_data_write;
}
void disarm_write_failure() {
  if (trap0_handler == fail_data_write) trap0_handler = previous_trap;
}

TEST_F(SaveSlots, AFailedSaveKeepsThePreviousGame) {
  struct Case {
    const char* what;
    bool refuse;  // else the data write fails
    uint32_t result;
  };
  const Case cases[] = {
      {"refused for room", true, 99},
      {"data write fails", false, 0x3003},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(slot_file(2));
    const Game old = sample_game(6);
    put_game(old);
    set_free(8000);
    ASSERT_EQ(kit::call(save_game_to_NVR_start, {2}), 0u);
    const std::string old_file = read_file(slot_file(2));

    put_game(sample_game(8));
    if (c.refuse) {
      // 100 bytes free once the old save is gone.
      std::filesystem::remove(run_options.save_folder + "/nvr_filler");
      std::ofstream(run_options.save_folder + "/nvr_filler", std::ios::binary)
          << std::string(8192 - 64 - 100, 'f');
    } else {
      arm_write_failure();
    }
    EXPECT_EQ(kit::call(save_game_to_NVR_start, {2}), c.result);
    disarm_write_failure();
    EXPECT_EQ(read_file(slot_file(2)), old_file);
    EXPECT_EQ(save_slot_empty.at(1).get(), 0u);

    std::filesystem::remove(run_options.save_folder + "/nvr_filler");
    ASSERT_EQ(kit::call(load_game_from_NVR_start, {2}), 0u);
    for (uint32_t i = 0; i < 32; ++i) EXPECT_EQ(experiences.at(i).get(), old.experiences[i]);
    EXPECT_EQ(item_quantities.at(21).get(), 300u);
    EXPECT_EQ(bytes_at(save_data_area.address(61), 29), old.idle);
  }
}

TEST_F(SaveSlots, AFailedSaveIntoAnEmptySlotLeavesNoFile) {
  put_game(sample_game(1));
  set_free(8000);
  arm_write_failure();
  EXPECT_EQ(kit::call(save_game_to_NVR_start, {3}), 0x3003u);
  disarm_write_failure();
  EXPECT_FALSE(exists(slot_file(3)));
}

// ---- the device's free space -----------------------------------------------------------------

TEST_F(SaveSlots, FreeSpaceIsTheDevicesCountOrMinusOne) {
  set_free(1234);
  EXPECT_EQ(kit::call(nvr_avail_start), 1234u);

  // Straight on a path: D0 in and out, D1 changed, everything else kept.
  for (uint32_t path : {29u, 0xFFFFFFFFu}) {
    SCOPED_TRACE(path);
    cpu.d[0] = path;
    cpu.a[0] = 0x0A0A0A0A;
    cpu.a[1] = 0x0A1A1A1A;
    EXPECT_EQ(kit::call(nvr_free_space_start, {path}), 0xFFFFFFFFu);
    EXPECT_EQ(cpu.a[0], 0x0A0A0A0Au);
    EXPECT_EQ(cpu.a[1], 0x0A1A1A1Au);
  }
  // No device to open: the get-status fails on the path os9_open's -1 gives.
  kit::put_string(nvr_device_name, "/nod");
  EXPECT_EQ(kit::call(nvr_avail_start), 0xFFFFFFFFu);
}

}  // namespace
