// Helpers shared by the fuzz targets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// A fresh scratch folder for this process, created once.
const std::string& fuzz_folder();
// Writes the input into a file in the scratch folder and returns its path.
std::string fuzz_write_file(const char* name, const uint8_t* data, size_t size);
// Makes fatal reports end one input instead of the process (they throw FuzzFatal), and makes
// the scratch folder the current folder, so that files an input names are made there.
struct FuzzFatal {};
void fuzz_catch_fatal_errors();
