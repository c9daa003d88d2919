// The data files the tests run the program on, and the project's examples.
#pragma once
#include <filesystem>
#include <string>

namespace orv_test {

// A full-size hexamer dictionary (2 097 152 bytes) holding the hexamers of
// the long open reading frames of the example sequences, so that the
// analysis finds coding regions in them; the same bytes on every call.
void write_dictionary(const std::filesystem::path& path);
// That dictionary and the two test matrices (tests/support/data) into `dir`.
void install_data(const std::filesystem::path& dir);
// An example sequence file of the project (examples/NAME) copied into `dir`
// under `as` (the same name when empty).
void copy_example(const std::string& name, const std::filesystem::path& dir, const std::string& as = "");

}  // namespace orv_test
