// A small program run headless from start to end, set up as the real one
// is (environment variables): it draws, reads keys and the mouse from a
// key script, and the script takes screenshots, checked pixel for pixel
// and as text.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/bgi.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "screen/mouse.h"
#include "support/files.h"
#include "support/png.h"

namespace {

constexpr int kW = 640, kH = 480;
constexpr int kRows = 4, kCols = 20;

u8 g_cells[kRows][kCols];
i16 g_rows = kRows, g_cols = kCols;

void put_text(int row, const std::string& s) {
    for (size_t i = 0; i < s.size() && i < size_t(kCols); ++i) g_cells[row][i] = u8(s[i]);
}

int key_bar_left(int k) { return 8 + 16 * k; }

// The program: a backdrop and a title bar; a bar per key typed until
// Enter; a ring where the left button is pressed; colour 1 made darker;
// then it waits for Esc and ends.
[[noreturn]] void demo_program() {
    platform::init();
    i16 gd = bgi::DETECT, gm = 0;
    bgi::initgraph(&gd, &gm, "");
    if (bgi::graphresult() != bgi::grOk) std::exit(1);
    StartMouse();
    std::memset(g_cells, ' ', sizeof g_cells);
    platform::set_text_cells(&g_cells[0][0], kCols, &g_rows, &g_cols);
    put_text(0, "READY");

    bgi::setfillstyle(bgi::SOLID_FILL, 1);
    bgi::bar(0, 0, kW - 1, kH - 1);
    bgi::setviewport(0, 0, kW - 1, 13, 1);
    bgi::setfillstyle(bgi::SOLID_FILL, 7);
    bgi::bar(0, 0, kW + 100, 100);  // clipped to the title bar
    bgi::setviewport(0, 0, kW - 1, kH - 1, 1);

    std::string typed;
    for (int key; (key = bios::bioskey(0)) != bios::KEY_ENTER;) {
        int k = int(typed.size());
        typed += char(key & 0xFF);
        put_text(1, typed);
        bgi::setfillstyle(bgi::SOLID_FILL, 2 + k);
        bgi::bar(key_bar_left(k), 20, key_bar_left(k) + 11, 39);
    }
    ShowMouseCursor();
    while (!(GetMouseStatus() & 1)) platform::wait_input();
    HideMouseCursor();
    bgi::setcolor(15);
    bgi::circle(MouseX, MouseY, 1);
    put_text(2, "X=" + std::to_string(MouseX) + " Y=" + std::to_string(MouseY));

    bios::REGS r{};
    r.x.ax = 0x1010;  // DAC register 1: colour 1 becomes 0, 0, 32
    r.x.bx = 1;
    r.h.cl = 32;
    bios::int86(0x10, &r, &r);

    while (bios::bioskey(0) != bios::KEY_ESC) {
    }
    std::exit(0);
}

// The screen as the program should leave it after `keys` key bars, with
// or without the ring at the pointer.
std::vector<u8> expected_screen(int keys, bool ring, int mx = 0, int my = 0) {
    std::vector<u8> s(size_t(kW) * kH, 1);
    auto fill = [&](int x0, int y0, int x1, int y1, u8 c) {
        for (int y = y0; y <= y1; ++y)
            for (int x = x0; x <= x1; ++x) s[size_t(y) * kW + x] = c;
    };
    fill(0, 0, kW - 1, 13, 7);
    for (int k = 0; k < keys; ++k) fill(key_bar_left(k), 20, key_bar_left(k) + 11, 39, u8(2 + k));
    if (ring)
        for (auto [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) s[size_t(my + dy) * kW + mx + dx] = 15;
    return s;
}

void expect_screen(const orv_test::Png& png, const std::vector<u8>& want, const char* what) {
    ASSERT_EQ(png.width, kW) << what;
    ASSERT_EQ(png.height, kH) << what;
    ASSERT_EQ(png.index.size(), size_t(kW) * kH) << what << ": not a palette image";
    int wrong = 0;
    for (int i = 0; i < kW * kH; ++i)
        if (png.index[size_t(i)] != want[size_t(i)] && wrong++ < 5)
            ADD_FAILURE() << what << ": pixel " << i % kW << "," << i / kW << " is "
                          << int(png.index[size_t(i)]) << ", not " << int(want[size_t(i)]);
    EXPECT_EQ(wrong, 0) << what << ": pixels that differ";
}

void expect_rgb(const orv_test::Png& png, int index, int r, int g, int b, const char* what) {
    ASSERT_EQ(png.palette.size(), 16u) << what;
    const orv_test::Rgb& c = png.palette[size_t(index)];
    EXPECT_EQ((std::vector<int>{c.red, c.green, c.blue}), (std::vector<int>{r, g, b})) << what << " colour " << index;
}

TEST(EndToEnd, AKeyScriptDrivesASmallProgramWithScreenshots) {
    orv_test::TempDir dir;
    // Typed ahead: Enter is waiting as soon as "i" has been taken.
    const std::string script = "shot:start text:Hi !Enter mouse:300,200 left shot:end Esc";
    auto run = [&] {
        setenv("ORVELLACITE_DISPLAY", "headless", 1);
        setenv("ORVELLACITE_MOUSE", "present", 1);
        setenv("ORVELLACITE_KEYS", script.c_str(), 1);
        setenv("ORVELLACITE_SHOTS", dir.path.c_str(), 1);
        unsetenv("ORVELLACITE_ADAPTER");
        demo_program();
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");

    orv_test::Png start, end;
    ASSERT_TRUE(orv_test::read_png(dir / "start.png", &start));
    ASSERT_TRUE(orv_test::read_png(dir / "end.png", &end));
    expect_screen(start, expected_screen(0, false), "start");
    expect_screen(end, expected_screen(2, true, 300, 200), "end");
    expect_rgb(start, 1, 0, 0, 170, "start");
    expect_rgb(start, 7, 170, 170, 170, "start");
    expect_rgb(end, 1, 0, 0, 130, "end");
    expect_rgb(end, 14, 255, 255, 85, "end");

    EXPECT_EQ(dir.read("start.txt"), "READY\n\n\n\n");
    EXPECT_EQ(dir.read("end.txt"), "READY\nHi\nX=300 Y=200\n\n");
}

// A window that nobody can see would wait for keys forever: without a
// display the window setting falls back to the headless screen and says so.
TEST(EndToEnd, AWindowWithoutADisplayRunsHeadless) {
    auto run = [] {
        alarm(30);  // a hang ends the child and fails the test
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("ORVELLACITE_DISPLAY", "sdl", 1);
        unsetenv("ORVELLACITE_KEYS");  // headless with no script: every wait gets Esc
        platform::init();
        std::exit(bios::bioskey(0) == bios::KEY_ESC ? 0 : 1);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "running headless|^$");
}

// A termination signal to the headless program types Esc at once and
// answers every later wait with Esc instead of the script's keys, so the
// program ends through its own shutdown.
TEST(EndToEnd, ATerminationSignalEndsTheHeadlessProgramThroughItsWaits) {
    auto run = [] {
        setenv("ORVELLACITE_DISPLAY", "headless", 1);
        setenv("ORVELLACITE_KEYS", "text:ab", 1);
        platform::init();
        if (bios::bioskey(0) != 0x1E61) std::exit(1);  // the script's "a"
        std::raise(SIGTERM);
        if (bios::bioskey(1) != bios::KEY_ESC) std::exit(2);  // the Esc a pass polls for
        for (int i = 0; i < 3; ++i)
            if (bios::bioskey(0) != bios::KEY_ESC) std::exit(3);  // not the script's "b"
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

// A signal that comes between a wait's look at the keyboard and its wait
// leaves one Esc for that wait only: a second would stop the next pass.
TEST(EndToEnd, ASignalJustBeforeAWaitTypesOneEsc) {
    auto run = [] {
        setenv("ORVELLACITE_DISPLAY", "headless", 1);
        setenv("ORVELLACITE_KEYS", "text:ab", 1);
        platform::init();
        if (bios::bioskey(0) != 0x1E61) std::exit(1);
        std::raise(SIGTERM);
        platform::wait_input();
        if (bios::bioskey(0) != bios::KEY_ESC) std::exit(2);
        if (bios::bioskey(1) != 0) std::exit(3);  // nothing left for a pass to stop at
        if (bios::bioskey(0) != bios::KEY_ESC) std::exit(4);  // the next wait has its own
        std::exit(0);
    };
    EXPECT_EXIT(run(), testing::ExitedWithCode(0), "");
}

TEST(EndToEnd, SettingsThatAreNotValidEndTheProgramWithExitCode2) {
    struct Case {
        const char* name;
        const char* value;
    } cases[] = {
        {"ORVELLACITE_DISPLAY", "window"}, {"ORVELLACITE_ADAPTER", "cga"},
        {"ORVELLACITE_SCALE", "0"},        {"ORVELLACITE_MOUSE", "maybe"},
        {"ORVELLACITE_CURRENT_DRIVE", "Z"},
    };
    for (const Case& c : cases) {
        auto run = [&] {
            setenv(c.name, c.value, 1);
            platform::init();
        };
        EXPECT_EXIT(run(), testing::ExitedWithCode(2), std::string(c.name) + ": invalid value '" + c.value + "'");
    }
}

}  // namespace
