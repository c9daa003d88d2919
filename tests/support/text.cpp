/*
 * Splits and converts texts for comparison, and looks for a program in the folders of PATH.
 */
#include "support/text.h"

#include <cstdlib>
#include <sstream>

namespace orv_test {

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::map<std::string, std::string> fasta_records(const std::string& text) {
    std::map<std::string, std::string> out;
    std::string* current = nullptr;
    for (const std::string& line : lines_of(text)) {
        if (!line.empty() && line[0] == '>') {
            // For ">P1 title" the space is at 3, so two letters are taken: "P1". Without a space
            // the count is huge and the whole rest is the key. The pointer stays valid as records
            // are added, since map entries do not move; a repeated key continues the same record.
            current = &out[line.substr(1, line.find(' ') - 1)];
        } else if (current) {
            *current += line;
        }
    }
    return out;
}

std::string with_crlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        // Expects bare LF: a CR already there would be doubled.
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

std::string letters_of(const std::string& file) {
    std::string seq;
    // Without a line end, npos + 1 is 0 and the whole text is scanned.
    for (char c : file.substr(file.find('\n') + 1)) {
        if (c >= 'A' && c <= 'Z') seq += c;
    }
    return seq;
}

std::filesystem::path find_program(const std::string& name) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');) {
        if (!dir.empty() && std::filesystem::exists(std::filesystem::path(dir) / name)) {
            return std::filesystem::path(dir) / name;
        }
    }
    return {};
}

}  // namespace orv_test
