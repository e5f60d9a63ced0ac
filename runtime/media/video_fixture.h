// Shared test fixture of the video tests: a fresh machine and video state, with the host
// port's input poll and presenter and the signal queue replaced by recorders; every field's
// picture is wanted.
#pragma once
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "runtime/cdrtos/drivers.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/host_port.h"
#include "runtime/core/memory.h"
#include "runtime/core/routine_harness.h"
#include "runtime/core/test_seams.h"
#include "runtime/media/pointer.h"
#include "runtime/media/video_state.h"

struct VideoFixture : testing::Test {
  static inline std::vector<std::pair<int32_t, int32_t>> signals;
  static inline int presented = 0;
  static inline int polled = 0;

  void SetUp() override {
    harness::reset();
    reset_video_tables();
    reset_pointer();
    video_init();
    signals.clear();
    presented = polled = 0;
    host_port.poll_input = [] { ++polled; };
    host_port.picture_wanted = [] { return true; };
    host_port.present_frame = [](const uint32_t*, int w, int h) {
      EXPECT_EQ(w, 768);
      EXPECT_EQ(h, 240);
      ++presented;
    };
    media_queue_signal = [](int32_t pid, int32_t sig) { signals.emplace_back(pid, sig); };
  }
  void TearDown() override {
    reset_video_tables();
    reset_host_port();
    reset_test_seams();
  }

  // One SS_DC call with the function in D2 and arguments in D3-D7 and A0.
  static int dc(uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t d5 = 0, uint32_t d6 = 0,
                uint32_t d7 = 0, uint32_t a0 = 0) {
    cpu.d[2] = fn;
    cpu.d[3] = d3; cpu.d[4] = d4; cpu.d[5] = d5; cpu.d[6] = d6; cpu.d[7] = d7;
    cpu.a[0] = a0;
    return ucm_setstat(0x56);
  }
  static int gc(uint32_t fn, uint32_t d3 = 0, uint32_t d4 = 0, uint32_t d5 = 0, uint32_t a0 = 0) {
    cpu.d[2] = fn;
    cpu.d[3] = d3; cpu.d[4] = d4; cpu.d[5] = d5;
    cpu.a[0] = a0;
    return ucm_setstat(0x52);
  }
  // A field control table holding `program` for the given plane; returns its id.
  static int32_t make_fct(int plane, const std::vector<uint32_t>& program) {
    EXPECT_EQ(dc(0, uint32_t(plane), uint32_t(program.size())), 0);
    int32_t id = int32_t(cpu.d[0]);
    for (size_t i = 0; i < program.size(); ++i) EXPECT_EQ(dc(4, uint32_t(id), uint32_t(i), program[i]), 0);
    return id;
  }
  static int32_t make_lct(int plane, int lines, int full) {
    EXPECT_EQ(dc(6, uint32_t(plane), uint32_t(lines), uint32_t(full)), 0);
    return int32_t(cpu.d[0]);
  }
  static void select(int32_t a, int32_t b) { dc(14, uint32_t(a), uint32_t(b)); }
  static uint32_t px(int line, int x) { return host_frame[line * 768 + x]; }
};
