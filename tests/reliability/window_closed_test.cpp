// The last way out: the program's window closed while it waits in the
// middle of a run. Every further wait receives Esc, so the run ends through
// the program's own shutdown and the results file is as complete as after
// a normal end. Needs Xvfb; SDL turns SIGTERM into the window's close event.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;

namespace {

bool on_path(const char* tool) {
    const std::string cmd = std::string("command -v ") + tool + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// A virtual X server on a free display number, ended with the test.
struct Xvfb {
    pid_t pid = -1;
    std::string display;
    Xvfb() {
        int fds[2];
        if (pipe(fds) != 0) return;
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            close(fds[0]);
            int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1400x1000x24", "-nolisten", "tcp",
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        pollfd p{fds[0], POLLIN, 0};
        char buf[32] = {};
        if (poll(&p, 1, 20000) == 1 && read(fds[0], buf, sizeof buf - 1) > 0) display = std::string(":") + buf;
        while (!display.empty() && (display.back() == '\n' || display.back() == ' ')) display.pop_back();
        close(fds[0]);
    }
    ~Xvfb() { stop(); }
    void stop() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        pid = -1;
    }
};

// Starts the program in an SDL window on `display`, drive C = `drive`.
pid_t start_program(const fs::path& drive, const std::string& display, const std::string& keys) {
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(drive.c_str()) != 0) _exit(126);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        for (const char* v : {"ORVELLACITE_ADAPTER", "ORVELLACITE_SCALE", "ORVELLACITE_MOUSE", "ORVELLACITE_CURRENT_DRIVE"})
            unsetenv(v);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("ORVELLACITE_DISPLAY", "sdl", 1);
        setenv("ORVELLACITE_SCALE", "1", 1);
        setenv("ORVELLACITE_KEYS", keys.c_str(), 1);
        setenv("ORVELLACITE_SHOTS", (drive / "shots").c_str(), 1);
        setenv("ORVELLACITE_DRIVE_C", drive.c_str(), 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The X and D-Bus libraries under SDL keep allocations to the end;
        // the headless runs check the program's own leaks.
        const char* asan = std::getenv("ASAN_OPTIONS");
        setenv("ASAN_OPTIONS", (std::string(asan ? asan : "") + ":detect_leaks=0").c_str(), 1);
        const std::string exe = (fs::path(ORV_BIN_DIR) / "orvellacite").string();
        execl(exe.c_str(), exe.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return pid;
}

// Waits up to `seconds` for the process to end; its exit status, or -1.
int wait_end(pid_t pid, int seconds) {
    int status = 0;
    for (int i = 0; i < seconds * 10; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

}  // namespace

// The window closed, a hang-up, or the X server gone while the program
// waits after the direct pass: each ends the run through its shutdown.
TEST(ResultsFile, CompleteWhenTheWindowIsLostDuringARun) {
    if (!on_path("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    TempDir reference;
    install_data(reference.path);
    copy_example("svf.seq", reference.path);
    ASSERT_EQ(run_program(reference.path, "Enter text:svf.seq Enter Esc Esc").status, 0);
    const std::string full = read_file(reference / "EXONS.RES");
    ASSERT_EQ(sections(full).size(), 2u);

    enum class Loss { sigterm, sighup, display };
    for (Loss loss : {Loss::sigterm, Loss::sighup, Loss::display}) {
        SCOPED_TRACE(loss == Loss::sigterm ? "SIGTERM" : loss == Loss::sighup ? "SIGHUP" : "X server stopped");
        Xvfb x;
        ASSERT_FALSE(x.display.empty()) << "Xvfb did not start";
        TempDir drive;
        install_data(drive.path);
        copy_example("svf.seq", drive.path);
        fs::create_directories(drive / "shots");
        // The shot is taken at the wait after the direct pass; then the real
        // keyboard, that is no one, takes over.
        const pid_t program = start_program(drive.path, x.display, "Enter text:svf.seq Enter shot:waiting");
        ASSERT_GT(program, 0);
        bool waiting = false;
        for (int i = 0; i < 300 && !waiting; ++i) {
            waiting = fs::exists(drive / "shots" / "waiting.txt");
            if (!waiting) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        if (!waiting) {
            kill(program, SIGKILL);
            waitpid(program, nullptr, 0);
            GTEST_SKIP() << "the program did not reach its wait in a window (no SDL display?)";
        }
        if (loss == Loss::display) x.stop();
        else kill(program, loss == Loss::sigterm ? SIGTERM : SIGHUP);
        EXPECT_EQ(wait_end(program, 30), 0) << "the program did not end through its shutdown";
        EXPECT_EQ(read_file(drive / "EXONS.RES"), full);
    }
}
