// A scratch folder of the running test's own, for tests that write files (save folders, logs,
// memory dumps): made under the tests' temporary folder, named after the test, with a unique
// tail, so that two runs of one test program with the same TEST_TMPDIR (two ctest runs on one
// build tree, or a program run by hand beside them) never meet in it. The caller removes it.
#pragma once
#include <filesystem>
#include <string>

// PREFIX_Suite_Name_XXXXXX (a parameterised test's '/' as '_'); empty, with a test failure
// added, when no folder can be made.
std::filesystem::path make_test_folder(const std::string& prefix);
