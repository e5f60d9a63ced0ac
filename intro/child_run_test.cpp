// The intro as the game starts it, with nothing stood in: the parent places the data module
// with its record, forks "vev_orored" with exec_module's chained block and waits; the child
// finds its record and the video device, plays the logo from the fixture disc with the
// runtime's own CD file manager, video and pointer drivers, signals and scheduler, writes its
// status and exits; the parent goes on after F$Wait, with the game's display tables still
// holding what the intro wrote.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "intro/intro_fixture.h"
#include "runtime/cdrtos/disc.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/entry_table.h"

namespace {
using namespace introtest;

bool log_has(const std::string& text) { return kit::log_text().find(text) != std::string::npos; }

// The parent's wait, as the game's code makes it: os9_wait(&status) called from the parent's
// own code, which goes on at the return point and notes what it finds there.
constexpr uint32_t kParent = 0xF8100, kParentGoesOn = 0xF8102;
struct ParentSeen {
  bool went_on = false;
  uint32_t pid = 0, status_address = 0;
  int depth_at_wait = 0, depth_after = 0;
};
ParentSeen parent_seen;
uint32_t parent_entry(uint32_t entry) {
  if (entry == kParent) {
    parent_seen.depth_at_wait = loop_depth;
    write32(parent_seen.status_address, 0xFFFFFFFFu);
    push_long(parent_seen.status_address);
    push_long(kParentGoesOn);
    return os9_wait_start;
  }
  parent_seen.went_on = true;
  parent_seen.pid = cpu.d[0];
  parent_seen.depth_after = loop_depth;
  cpu.a[7] += 4;
  return pop_long();
}

class ChildRun : public IntroTest {
 protected:
  void SetUp() override {
    IntroTest::SetUp();
    parent_seen = {};
    register_entry(kParent, parent_entry);
    register_entry(kParentGoesOn, parent_entry);
  }
  void TearDown() override {
    unregister_entry(kParent);
    unregister_entry(kParentGoesOn);
    IntroTest::TearDown();
  }
};

TEST_F(ChildRun, TheLogoPlaysInTheChildAndTheGameGoesOnAfterItsWait) {
  const std::string image = std::string(VSK_BINARY_DIR) + "/fixtures/logo_disc.bin";
  ASSERT_EQ(disc_open(image.c_str()), 0) << image;
  kit::set_time_limit(kit::seconds(60));

  // The game's display tables, made on the game's own path; their ids go into the record.
  const IntroDisplay d = make_display();
  mark_display(d);
  fct_a.set(d.fct_a);
  fct_b.set(d.fct_b);
  lct_a0.set(d.lct_a);
  lct_b0.set(d.lct_b);
  const ParamLongs game = game_params();
  const uint32_t record = place_params_module(kDefaultParamsName, game);

  // What the intro has written into those tables by the time it exits; and what it ran on.
  std::map<std::string, uint32_t> at_exit;
  int depth_in_child = 0;
  uint32_t pid_in_child = 0, frames_shown = 0, done = 0;
  kit::spy(bumper_exit_start).copies([&](const kit::Call&) {
    at_exit = display_changes(d);
    depth_in_child = loop_depth;
    pid_in_child = uint32_t(current_pid());
    frames_shown = bumper_frames_shown.get();  // the child's own data (A6)
    done = bumper_done.get();
    return std::vector<kit::Area>{};
  });

  ASSERT_EQ(fork_chained({kModuleName, kDefaultParamsName}, {}), 2u);
  parent_seen.status_address = data_record_area.get();
  EXPECT_EQ(kit::call(kParent), 2u);
  disc_close();

  // The parent goes on after its F$Wait, with the child's pid and exit status, on the loop
  // it waited on.
  ASSERT_TRUE(parent_seen.went_on);
  EXPECT_EQ(parent_seen.pid, 2u);
  EXPECT_EQ(read32(parent_seen.status_address), 0u);
  EXPECT_EQ(parent_seen.depth_at_wait, 1);
  EXPECT_EQ(parent_seen.depth_after, 1);
  EXPECT_TRUE(log_has("child pid 2 exited (0)"));
  EXPECT_EQ(read32(record + bumper_params::bp_status.offset), 0u);
  ASSERT_EQ(kit::call_count(bumper_exit_start), 1);
  EXPECT_EQ(pid_in_child, 2u);
  EXPECT_GT(depth_in_child, 1);  // the child ran on the nested loop

  // The play ran to its end: every frame shown, the fades done.
  EXPECT_EQ(frames_shown, 6u);
  EXPECT_EQ(done, 1u);

  // The intro's display program stays in the game's tables after the child has gone (they are
  // still the driver's, in use): plane A's colours from the keyed table, plane B faded out,
  // the line tables back to the filler.
  struct Cell {
    const char* name;
    uint32_t now, written;
  } cells[] = {
      {"fct_a 21", fct_entry(d.fct_a, 21), 0xA0000000u},  {"fct_a 85", fct_entry(d.fct_a, 85), 0xC3000001u},
      {"fct_b 4", fct_entry(d.fct_b, 4), 0xDC000000u},    {"lct_a 0/0", lct_cell(d.lct_a, 0, 0), 0x10000000u},
      {"lct_b 0/0", lct_cell(d.lct_b, 0, 0), 0x10000000u}, {"lct_a 239/1", lct_cell(d.lct_a, 239, 1), 0x10000000u},
  };
  for (const Cell& c : cells) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(at_exit.count(c.name), 1u);
    EXPECT_EQ(at_exit.at(c.name), c.written);
    EXPECT_EQ(c.now, c.written);
  }
  EXPECT_EQ(display_changes(d), at_exit);
}

}  // namespace
