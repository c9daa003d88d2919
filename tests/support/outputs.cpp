/*
 * Reads back what a run left behind: the text lines and pixels of a shot, and a results file cut
 * into sections. A text file that cannot be read gives no lines, because read_file then returns an
 * empty string.
 */
#include "support/outputs.h"

#include <sstream>

#include "support/files.h"
#include "support/png.h"

namespace orv_test {

std::vector<std::string> shot_lines(const fs::path& drive_c, const std::string& name) {
    std::vector<std::string> lines;
    std::istringstream in(read_file(drive_c / "shots" / (name + ".txt")));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

int find_line(const std::vector<std::string>& lines, const std::string& text) {
    for (size_t i = 0; i < lines.size(); i++) {
        if (lines[i].find(text) != std::string::npos) return static_cast<int>(i);
    }
    return -1;
}

long shot_pixel(const fs::path& drive_c, const std::string& name, int x, int y) {
    Png png;
    if (!read_png(drive_c / "shots" / (name + ".png"), &png)) return -1;
    if (x < 0 || y < 0 || x >= png.width || y >= png.height) return -1;
    // Three bytes to a pixel, row after row: in a picture 640 wide, x = 2, y = 1 starts at byte
    // (640 + 2) * 3 = 1926.
    const unsigned char* p = &png.rgb[(size_t(y) * png.width + x) * 3];
    return long(p[0]) << 16 | long(p[1]) << 8 | p[2];
}

std::vector<std::string> sections(const std::string& results) {
    std::vector<size_t> starts;
    for (size_t i = 0; i < results.size(); i++) {
        bool direct = results.compare(i, 10, "\r\n********") == 0;
        bool inverted = (i == 0 || results[i - 1] == '\n') && results.compare(i, 8, " *******") == 0;
        // The CR LF before a direct header belongs to its section: "a\r\n********" starts one at
        // 1, and the "a" before the first header is dropped.
        if (direct || inverted) starts.push_back(i);
    }
    std::vector<std::string> out;
    for (size_t k = 0; k < starts.size(); k++) {
        size_t end = k + 1 < starts.size() ? starts[k + 1] : results.size();
        out.push_back(results.substr(starts[k], end - starts[k]));
    }
    return out;
}

}  // namespace orv_test
