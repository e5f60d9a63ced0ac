// The intro's routine list against its rules, and its globals where the module has them.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "intro/intro_steps.h"

namespace {

constexpr bool routine_list_in_order() {
  for (size_t i = 1; i < std::size(kIntroRoutines); ++i)
    if (kIntroRoutines[i - 1].entry >= kIntroRoutines[i].entry) return false;
  return true;
}
static_assert(routine_list_in_order(), "the intro's routine list is not in rising address order");
// The module is one routine group, and no call inside it checks A5 (a frame pointer here).
static_assert(!a5_check_needed(bumper_cstart_start, bumper_main_start));
static_assert(!a5_check_needed(bumper_exit_start, bumper_return_stub1_start));

TEST(IntroLayout, GlobalsSitWhereTheModuleHasThem) {
  static_assert(bumper_errno.offset == -32756 && bumper_error_line.offset == -32442);
  static_assert(bumper_granted_size.offset == -31530 && bumper_environ.offset == -31518);
  static_assert(bumper_char_class.offset == -31421);
  std::set<std::string> names;
  for (size_t i = 0; i < std::size(kIntroGlobalTable); ++i) {
    EXPECT_TRUE(names.insert(kIntroGlobalTable[i].name).second) << kIntroGlobalTable[i].name;
    if (i > 0) {
      EXPECT_LT(kIntroGlobalTable[i - 1].offset, kIntroGlobalTable[i].offset);
    }
  }
  // Every routine lies in the translated range, and its name is no global's.
  for (const IntroRoutineName& r : kIntroRoutines) {
    EXPECT_TRUE(in_translated_range(r.entry)) << r.name;
    EXPECT_FALSE(names.count(r.name)) << r.name;
  }
}

}  // namespace
