// The SDL2 front end under a virtual X display: the window opens, shows
// the frame buffer scaled up, and shows a palette change at the next wait.
// The X display is read back with xwd.
#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bgi.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "support/files.h"

namespace {

bool on_path(const std::string& tool) { return std::system(("command -v " + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Reads a line from fd within `ms` milliseconds; "" on time-out or end.
std::string read_line(int fd, int ms) {
    std::string line;
    for (int waited = 0; waited < ms;) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) == 0) {
            waited += 100;
            continue;
        }
        char c;
        if (read(fd, &c, 1) != 1) return "";
        if (c == '\n') return line;
        line += c;
    }
    return "";
}

void end_process(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// A virtual X server on a free display number, ended with the test.
class Xvfb {
  public:
    bool start() {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            std::freopen("/dev/null", "w", stdout);
            std::freopen("/dev/null", "w", stderr);
            std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-br", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        display_ = read_line(fds[0], 20000);
        close(fds[0]);
        return pid_ > 0 && !display_.empty();
    }
    ~Xvfb() { end_process(pid_); }
    std::string display() const { return ":" + display_; }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

struct Rgb {
    int r, g, b;
    bool operator==(const Rgb&) const = default;
};

struct Shot {
    int width = 0, height = 0;
    std::vector<Rgb> pixels;
    Rgb at(int x, int y) const {
        if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
        return pixels[size_t(y) * size_t(width) + size_t(x)];
    }
};

u32 be32(const std::string& b, size_t at) {
    return u32(u8(b[at])) << 24 | u32(u8(b[at + 1])) << 16 | u32(u8(b[at + 2])) << 8 | u8(b[at + 3]);
}

int channel(u32 pixel, u32 mask) {
    if (!mask) return 0;
    int shift = 0;
    while (!(mask >> shift & 1)) ++shift;
    u32 v = (pixel & mask) >> shift, max = mask >> shift;
    return int(v * 255 / max);
}

// The whole X screen through xwd: a true-colour dump, 24 or 32 bits a pixel.
bool take_shot(const std::string& display, const std::string& file, Shot* out) {
    std::string cmd = "xwd -root -silent -display " + display + " -out " + file + " 2>/dev/null";
    if (std::system(cmd.c_str()) != 0) return false;
    std::ifstream in(file, std::ios::binary);
    std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (b.size() < 100) return false;
    // Header words: 0 header size, 3 depth, 4 width, 5 height, 7 byte order,
    // 11 bits per pixel, 12 bytes per line, 14-16 colour masks, 19 colours.
    u32 header = be32(b, 0), width = be32(b, 16), height = be32(b, 20), order = be32(b, 28);
    u32 bpp = be32(b, 44), line = be32(b, 48), ncolors = be32(b, 76);
    u32 masks[3] = {be32(b, 56), be32(b, 60), be32(b, 64)};
    size_t data = size_t(header) + size_t(ncolors) * 12;
    u32 bytes = bpp / 8;  // 4, or 3 when xwd packs the pixels of a screen with several visuals
    if ((bytes != 3 && bytes != 4) || line < width * bytes || data + size_t(line) * height > b.size()) return false;
    out->width = int(width);
    out->height = int(height);
    out->pixels.resize(size_t(width) * height);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x) {
            const u8* q = reinterpret_cast<const u8*>(b.data()) + data + size_t(y) * line + size_t(x) * bytes;
            u32 p = 0;
            for (u32 i = 0; i < bytes; ++i) p |= u32(q[order == 0 ? i : bytes - 1 - i]) << (8 * i);
            out->pixels[size_t(y) * width + x] = {channel(p, masks[0]), channel(p, masks[1]), channel(p, masks[2])};
        }
    return true;
}

// A child process's platform in a window on `display`, at scale 2, silent,
// with graphics started.
void start_in_window(const std::string& display) {
    setenv("DISPLAY", display.c_str(), 1);
    setenv("ORVELLACITE_DISPLAY", "sdl", 1);
    setenv("ORVELLACITE_SCALE", "2", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("ORVELLACITE_KEYS");
    unsetenv("ORVELLACITE_ADAPTER");
    platform::init(platform::window_front_end);
    i16 gd = bgi::DETECT, gm = 0;
    bgi::initgraph(&gd, &gm, "");
}

// The program in the window: a blue screen with a yellow bar and one red
// pixel. It ends with exit code 7 when it reads Esc. A byte on `commands` sets DAC register 1 (colour 1) to
// green-blue.
[[noreturn]] void window_program(const std::string& display, int ready, int commands) {
    start_in_window(display);
    bgi::setfillstyle(bgi::SOLID_FILL, 1);
    bgi::bar(0, 0, 639, 479);
    bgi::setfillstyle(bgi::SOLID_FILL, 14);
    bgi::bar(10, 10, 29, 19);
    bgi::putpixel(100, 100, 4);
    platform::wait_input();
    if (write(ready, "ok\n", 3) != 3) _exit(1);
    for (;;) {
        if (bios::bioskey(1) == bios::KEY_ESC) _exit(7);  // the window was closed
        platform::wait_input();  // presents, then waits for events without spinning
        char c;
        if (read(commands, &c, 1) == 1) {
            bios::REGS r{};
            r.x.ax = 0x1010;
            r.x.bx = 1;
            r.h.ch = 63;
            r.h.cl = 42;
            bios::int86(0x10, &r, &r);
        }
    }
}

// Finds the window by its blue top-left pixel and checks what it shows.
std::string check_window(const Shot& s, Rgb background) {
    const Rgb yellow{255, 255, 85}, red{170, 0, 0};
    int ox = -1, oy = -1;
    for (int y = 0; y < s.height && ox < 0; ++y)
        for (int x = 0; x < s.width; ++x)
            if (s.at(x, y) == background) {
                ox = x, oy = y;
                break;
            }
    if (ox < 0) return "no window in the background colour";
    struct Probe {
        int x, y;  // window pixel
        Rgb want;
    } probes[] = {
        {0, 0, background},      {1279, 959, background}, {20, 20, yellow},       {59, 39, yellow},
        {60, 20, background},    {20, 40, background},    {200, 200, red},        {201, 201, red},
        {202, 200, background},  {199, 201, background},  {1280, 959, {0, 0, 0}}, {1279, 960, {0, 0, 0}},
    };
    for (const Probe& p : probes) {
        Rgb got = s.at(ox + p.x, oy + p.y);
        if (!(got == p.want))
            return "window pixel " + std::to_string(p.x) + "," + std::to_string(p.y) + " is " +
                   std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b);
    }
    return "";
}

// Screenshots until the window shows what it should (it appears a little
// after the program presents); the last failure otherwise.
std::string wait_for_window(const std::string& display, const std::string& file, Rgb background, pid_t program) {
    std::string why = "no screenshot";
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (waitpid(program, nullptr, WNOHANG) == program) return "the program ended";
        Shot s;
        if (take_shot(display, file, &s)) {
            why = check_window(s, background);
            if (why.empty()) return "";
        }
        usleep(100 * 1000);
    }
    return why;
}

TEST(Window, TheSdlFrontEndShowsTheFrameBufferScaledUp) {
    if (!on_path("Xvfb") || !on_path("xwd")) GTEST_SKIP() << "Xvfb or xwd is not installed";
    Xvfb x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    orv_test::TempDir dir;
    int ready[2], commands[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(commands), 0);
    std::fflush(nullptr);
    pid_t program = fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        close(ready[0]);
        close(commands[1]);
        int flags = fcntl(commands[0], F_GETFL);
        fcntl(commands[0], F_SETFL, flags | O_NONBLOCK);
        window_program(x.display(), ready[1], commands[0]);
    }
    close(ready[1]);
    close(commands[0]);
    bool started = read_line(ready[0], 30000) == "ok" && waitpid(program, nullptr, WNOHANG) == 0;
    close(ready[0]);
    EXPECT_TRUE(started) << "the program did not start its window";
    if (started) {
        std::string shot = (dir / "screen.xwd").string();
        EXPECT_EQ(wait_for_window(x.display(), shot, {0, 0, 170}, program), "");
        // The changed DAC register shows at the program's next wait.
        EXPECT_EQ(write(commands[1], "g", 1), 1);
        EXPECT_EQ(wait_for_window(x.display(), shot, {0, 255, 170}, program), "");
    }
    // SDL turns SIGTERM into the event of a closed window: the program gets Esc.
    kill(program, SIGTERM);
    int status = -1;
    pid_t ended = 0;
    for (int attempt = 0; attempt < 100 && !(ended = waitpid(program, &status, WNOHANG)); ++attempt)
        usleep(100 * 1000);
    if (ended != program) {
        ADD_FAILURE() << "the program did not end when its window closed";
        kill(program, SIGKILL);
        waitpid(program, nullptr, 0);
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "status " << status;
    }
    close(commands[1]);
}

// X key and button events made through the XTest extension, loaded at run time so
// that the test needs no X headers; null when the libraries are missing.
class XKeyboard {
  public:
    explicit XKeyboard(const std::string& display) {
        x11_ = dlopen("libX11.so.6", RTLD_NOW);
        xtst_ = dlopen("libXtst.so.6", RTLD_NOW);
        if (!x11_ || !xtst_) return;
        auto open = reinterpret_cast<void* (*)(const char*)>(dlsym(x11_, "XOpenDisplay"));
        to_keycode_ = reinterpret_cast<unsigned char (*)(void*, unsigned long)>(dlsym(x11_, "XKeysymToKeycode"));
        flush_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XFlush"));
        close_ = reinterpret_cast<int (*)(void*)>(dlsym(x11_, "XCloseDisplay"));
        fake_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeKeyEvent"));
        button_ = reinterpret_cast<int (*)(void*, unsigned, int, unsigned long)>(dlsym(xtst_, "XTestFakeButtonEvent"));
        if (open && to_keycode_ && flush_ && close_ && fake_ && button_) display_ = open(display.c_str());
    }
    ~XKeyboard() {
        if (display_) close_(display_);
        if (xtst_) dlclose(xtst_);
        if (x11_) dlclose(x11_);
    }
    bool ready() const { return display_ != nullptr; }
    // Presses and releases `key` (an X key symbol) while `modifier` is held.
    void tap(unsigned long modifier, unsigned long key) {
        if (modifier) fake_(display_, to_keycode_(display_, modifier), 1, 0);
        fake_(display_, to_keycode_(display_, key), 1, 0);
        fake_(display_, to_keycode_(display_, key), 0, 0);
        if (modifier) fake_(display_, to_keycode_(display_, modifier), 0, 0);
        flush_(display_);
    }
    // Presses or releases mouse button `button` (1 left, 3 right).
    void button(unsigned button, bool press) {
        button_(display_, button, press ? 1 : 0, 0);
        flush_(display_);
    }

  private:
    void* x11_ = nullptr;
    void* xtst_ = nullptr;
    void* display_ = nullptr;
    unsigned char (*to_keycode_)(void*, unsigned long) = nullptr;
    int (*flush_)(void*) = nullptr;
    int (*close_)(void*) = nullptr;
    int (*fake_)(void*, unsigned, int, unsigned long) = nullptr;
    int (*button_)(void*, unsigned, int, unsigned long) = nullptr;
};

// The program in the window writes every key code it reads, one a line,
// and ends at Esc.
[[noreturn]] void key_echo_program(const std::string& display, int out) {
    start_in_window(display);
    platform::wait_input();
    if (write(out, "ok\n", 3) != 3) _exit(1);
    for (;;) {
        int key = bios::bioskey(0);
        char line[16];
        int n = std::snprintf(line, sizeof line, "%04X\n", key);
        if (write(out, line, size_t(n)) != n) _exit(1);
        if (key == bios::KEY_ESC) _exit(0);
    }
}

// A child process running `body` in a window on `display`; it writes "ok"
// once its window is up, then lines that the test reads. It is ended with
// the test: it should end by itself at Esc, else it is killed.
class WindowChild {
  public:
    WindowChild(const std::string& display, void (*body)(const std::string&, int)) {
        int out[2];
        if (pipe(out) != 0) return;
        std::fflush(nullptr);
        pid_ = fork();
        if (pid_ == 0) {
            close(out[0]);
            body(display, out[1]);
            _exit(0);
        }
        close(out[1]);
        out_ = out[0];
    }
    ~WindowChild() {
        if (out_ >= 0) close(out_);
        pid_t ended = 0;
        for (int attempt = 0; attempt < 50 && pid_ > 0 && !(ended = waitpid(pid_, nullptr, WNOHANG)); ++attempt)
            usleep(100 * 1000);
        if (pid_ > 0 && ended != pid_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    WindowChild(const WindowChild&) = delete;
    WindowChild& operator=(const WindowChild&) = delete;

    bool started() { return pid_ > 0 && read_line(out_, 30000) == "ok"; }
    // The lines written until the child is quiet for 5 s or ends.
    std::vector<std::string> lines() {
        std::vector<std::string> got;
        for (std::string line; (line = read_line(out_, 5000)) != "";) got.push_back(line);
        return got;
    }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
};

// The program in the window polls the mouse status as the line selection
// does and writes "left" for every status read that finds the left button
// down, then goes on polling as the next screen would; it ends at Esc.
[[noreturn]] void button_echo_program(const std::string& display, int out) {
    start_in_window(display);
    bios::REGS r{};
    r.x.ax = 0x00;  // reset and status
    bios::int86(0x33, &r, &r);
    platform::wait_input();
    if (write(out, "ok\n", 3) != 3) _exit(1);
    for (;;) {
        if (bios::bioskey(1) == bios::KEY_ESC) _exit(0);
        r = {};
        r.x.ax = 0x03;  // position and button status
        bios::int86(0x33, &r, &r);
        if ((r.x.bx & 1) && write(out, "left\n", 5) != 5) _exit(1);
        usleep(2000);
    }
}

TEST(Window, OneMouseClickIsReadOnceHoweverLongItIsHeld) {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    XKeyboard input(x.display());
    if (!input.ready()) GTEST_SKIP() << "the XTest extension is not available";
    WindowChild program(x.display(), button_echo_program);
    ASSERT_TRUE(program.started()) << "the program did not start its window";
    usleep(300 * 1000);  // the window is mapped under the pointer
    // A quick click, then clicks held 50 ms, 0.3 s and 1 s.
    for (int held_ms : {0, 50, 300, 1000}) {
        input.button(1, true);
        if (held_ms) usleep(useconds_t(held_ms) * 1000);
        input.button(1, false);
        usleep(300 * 1000);
    }
    input.tap(0, 0xFF1B);  // Escape
    EXPECT_EQ(program.lines(), std::vector<std::string>(4, "left"));
}

TEST(Window, RealKeysGiveTheirBiosCodesOnce) {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    Xvfb x;
    ASSERT_TRUE(x.start()) << "Xvfb did not start";
    XKeyboard keyboard(x.display());
    if (!keyboard.ready()) GTEST_SKIP() << "the XTest extension is not available";
    WindowChild program(x.display(), key_echo_program);
    ASSERT_TRUE(program.started()) << "the program did not start its window";
    usleep(300 * 1000);  // the window is mapped and takes the keys
    const unsigned long kShift = 0xFFE1, kControl = 0xFFE3, kAlt = 0xFFE9;
    struct Case {
        unsigned long modifier, key;
        const char* code;
    } cases[] = {
        {0, 'a', "1E61"},    {kShift, 'a', "1E41"},  {kControl, 'a', "1E01"},
        {kAlt, 'a', "1E00"},  // Alt with a letter: its code alone, no letter after it
        {0, '1', "0231"},    {kShift, '1', "0221"},  {0, 0xFF0D, "1C0D"},  // Return
        {0, 0xFF1B, "011B"},  // Escape
    };
    std::vector<std::string> want;
    for (const Case& c : cases) {
        keyboard.tap(c.modifier, c.key);
        want.push_back(c.code);
        usleep(50 * 1000);
    }
    EXPECT_EQ(program.lines(), want);
}

}  // namespace
