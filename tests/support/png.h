// PNG files read whole, as screenshots and golden screens are compared.
#pragma once
#include <filesystem>
#include <vector>

namespace orv_test {

struct Rgb {
    unsigned char red = 0, green = 0, blue = 0;
};

struct Png {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;    // red, green, blue of each pixel, row by row
    std::vector<unsigned char> index;  // palette index of each pixel; empty without a palette
    std::vector<Rgb> palette;
};

// Reads any PNG into `out`; false (and `out` empty) when it cannot be read.
bool read_png(const std::filesystem::path& path, Png* out);

}  // namespace orv_test
