// What a run of the program leaves behind: its screenshots (shots/NAME.txt
// and shots/NAME.png under its drive C) and its results file.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

namespace orv_test {

// The lines of a screenshot's text (shots/NAME.txt).
std::vector<std::string> shot_lines(const std::filesystem::path& drive_c, const std::string& name);
// The first line of the shot that contains `text`, or -1.
int find_line(const std::vector<std::string>& lines, const std::string& text);

// The colour of a pixel of shots/NAME.png as 0xRRGGBB; -1 when the file
// cannot be read or the pixel lies outside it.
long shot_pixel(const std::filesystem::path& drive_c, const std::string& name, int x, int y);

// The sections of a results file: each starts at a header line (one that
// begins with "\r\n********" or " *******") and runs to the next.
std::vector<std::string> sections(const std::string& results);

}  // namespace orv_test
