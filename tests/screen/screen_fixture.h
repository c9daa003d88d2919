// Start-up of the headless stand-in and the console for screen tests, and
// readers of the shadow cells and the frame buffer.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/platform.h"
#include "screen/console.h"
#include "screen/mouse.h"
#include "screen/windows.h"

namespace screen_test {

struct Start {
    std::string keys = "";
    std::string adapter = "vga";
    bool mouse = false;
    std::string drive_c = "";  // host folder of drive C ("" for the test's folder)
    std::string shots = ".";
};

// platform::init and ini_okno: the shaded screen, no window open.
inline int start(const Start& s = {}) {
    // Each start saves the driver state again; the program starts only once.
    std::free(mouse_saved_state);
    mouse_saved_state = nullptr;
    platform::Settings settings;
    settings.display = "headless";
    settings.adapter = s.adapter;
    settings.keys = s.keys;
    settings.mouse = s.mouse ? "present" : "none";
    settings.drives[2] = s.drive_c.empty() ? std::filesystem::current_path().string() : s.drive_c;
    settings.shots = s.shots;
    platform::init(settings);
    return ini_okno();
}

inline std::string text(int col, int row, int n) {
    return std::string(reinterpret_cast<const char*>(&SCREEN_TEXT[row - 1][col - 1]), n);
}
inline u8 ch_at(int col, int row) { return SCREEN_TEXT[row - 1][col - 1]; }
inline u8 att_at(int col, int row) { return SCREEN_COL[row - 1][col - 1]; }

inline int pixel(int x, int y) { return platform::framebuffer()[y * platform::screen_width() + x]; }

// The pixels of an absolute cell show its shadow cell: the glyph in the
// text colour on the background colour.
inline ::testing::AssertionResult cell_drawn(int col, int row) {
    const u8 ch = ch_at(col, row), att = att_at(col, row);
    for (int j = 0; j < 14; ++j) {
        for (int i = 0; i < 8; ++i) {
            const bool on = sym7[ch][j] & (0x80 >> i);
            const int want = on ? att & 15 : (att >> 4) & 7;
            const int x = (col - 1) * 8 + i, y = (row - 1) * 14 + j;
            if (pixel(x, y) != want)
                return ::testing::AssertionFailure()
                       << "cell (" << col << "," << row << ") char " << int(ch) << " att " << int(att)
                       << ": pixel (" << x << "," << y << ") is " << pixel(x, y) << ", want " << want;
        }
    }
    return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult rect_drawn(int left, int top, int right, int bottom) {
    for (int row = top; row <= bottom; ++row)
        for (int col = left; col <= right; ++col)
            if (auto r = cell_drawn(col, row); !r) return r;
    return ::testing::AssertionSuccess();
}

// A copy of everything a close must give back.
struct Snapshot {
    std::vector<u8> text, col, fb;
    static Snapshot take() {
        Snapshot s;
        s.text.assign(&SCREEN_TEXT[0][0], &SCREEN_TEXT[0][0] + sizeof SCREEN_TEXT);
        s.col.assign(&SCREEN_COL[0][0], &SCREEN_COL[0][0] + sizeof SCREEN_COL);
        const u8* fb = platform::framebuffer();
        s.fb.assign(fb, fb + platform::screen_width() * platform::screen_height());
        return s;
    }
    bool operator==(const Snapshot&) const = default;
};

// A fresh, empty folder under the test's temporary directory.
inline std::filesystem::path temp_folder(const std::string& name) {
    auto dir = std::filesystem::temp_directory_path() /
               ("orv_screen_" + name + "_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

}  // namespace screen_test
