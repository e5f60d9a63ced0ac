#include "host/shell_port.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "host/host_input.h"
#include "host/hotkeys.h"
#include "host/presentation.h"
#include "host/wav_dump.h"
#include "runtime/cdrtos/process.h"
#include "runtime/core/cpu_state.h"
#include "runtime/core/run_options.h"

namespace {

// The ends of a run that are not fatal: F$Exit of process 1, the field limit and the quit
// request. After a recording that failed, each ends with status 1 where it would end with 0,
// its last line saying why; another status stays. Without a failure nothing changes.
TEST(ShellExit, AFailedRecordingMakesEveryEndAFailure) {
  const struct Row {
    const char* what;
    void (*end)();
    bool failed;
    int status;
    const char* last_line;
  } rows[] = {
      {"F$Exit(0)", [] { sys_f_exit(0); }, true, 1, "the recording 'cut.wav' is incomplete; exiting with status 1\n$"},
      {"F$Exit(3)",
       [] {
         cpu.d[1] = 3;
         sys_f_exit(0);
       },
       true, 3, "the recording 'cut.wav' is incomplete; exiting with status 3\n$"},
      {"the field limit",
       [] {
         run_options.frame_limit = 1;
         present_frame(nullptr, 768, 240);
       },
       true, 1, "reached 1 fields, exiting\nthe recording 'cut.wav' is incomplete; exiting with status 1\n$"},
      {"the quit request",
       [] {
         quit_request = 1;
         poll_input();
       },
       true, 1, "quit requested\nthe recording 'cut.wav' is incomplete; exiting with status 1\n$"},
      {"F$Exit(0), no failure", [] { sys_f_exit(0); }, false, 0, "F\\$Exit\\(0\\)\n$"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EXIT(
        {
          install_shell_port();
          run_options.headless = true;
          process_table[current_slot].pid = 1;
          cpu.d[1] = 0;
          wav_dump.name = "cut.wav";
          wav_dump.failed = row.failed;
          row.end();
        },
        testing::ExitedWithCode(row.status), row.last_line);
  }
}

}  // namespace
