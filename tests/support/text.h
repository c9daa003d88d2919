// Text outputs taken apart: lines, FASTA records, and programs on the
// search path that some tests compare against.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace orv_test {

// The lines of a text, without their line ends ("\r" stays).
std::vector<std::string> lines_of(const std::string& text);

// FASTA records by the first word of their titles.
std::map<std::string, std::string> fasta_records(const std::string& text);

// The text with CR LF line ends, as the program's text streams write it.
std::string with_crlf(const std::string& text);

// The upper-case letters of a sequence file after its title line.
std::string letters_of(const std::string& file);

// A program on the search path, or an empty path.
std::filesystem::path find_program(const std::string& name);

}  // namespace orv_test
