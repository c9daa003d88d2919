/*
 * Keeps fixed tables of paths to remove and of child processes to end, and works through them when
 * the process exits or a stopping signal arrives. The remember and forget calls edit the tables
 * during normal work. Both on_exit and on_stop_signal run end_children before remove_paths, so
 * that no listed child is still writing when the files go. install() has to run first: it
 * registers both and stores the owner pid they compare with.
 */
#include "common/cleanup.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace cleanup {

namespace {

constexpr int STOP_SIGNALS[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};
constexpr int MAX_PATHS = 64, MAX_CHILDREN = 1024;

// The process's cleanup lists. Only the process that installed them acts on
// them: a forked child that exits inherits a copy it must not act on. The
// flags of the path slots lie apart from the paths, so that walking them
// touches one page, not one a slot.
struct State {
    const char* tool = "";
    pid_t owner = 0;
    volatile sig_atomic_t path_used[MAX_PATHS];
    bool path_folder[MAX_PATHS];
    char paths[MAX_PATHS][PATH_MAX];
    volatile pid_t children[MAX_CHILDREN];
};

State& state() {
    static State s;
    return s;
}

// Removes the folder open as `dir` and what it holds, with system calls
// only (safe in a signal handler). Depth is bounded by the work folders.
void remove_contents(int dir, int depth) {
    // The layout of the records getdents64 fills in, with `name` standing for a string of varying
    // length. The next record starts reclen bytes on, not sizeof(Entry).
    struct Entry {
        unsigned long long ino;
        long long off;
        unsigned short reclen;
        unsigned char type;
        char name[1];
    };
    alignas(8) char buf[4096];
    // Removing entries moves the listing, so it is read again from its
    // start until a whole reading removes nothing (only "." and "..").
    for (bool removed = true; removed;) {
        removed = false;
        lseek(dir, 0, SEEK_SET);
        long n;
        while ((n = syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0) {
            for (long at = 0; at < n;) {
                const Entry* e = reinterpret_cast<const Entry*>(buf + at);
                at += e->reclen;
                if (!std::strcmp(e->name, ".") || !std::strcmp(e->name, "..")) continue;
                // Each level holds its own 4096-byte buffer on the stack, so the depth is limited.
                // A folder at depth 8 goes to the plain unlinkat, which fails on it and leaves
                // `removed` as it was, so the loop still ends.
                if (e->type == DT_DIR && depth < 8) {
                    int sub = openat(dir, e->name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0) {
                        remove_contents(sub, depth + 1);
                        close(sub);
                    }
                    if (unlinkat(dir, e->name, AT_REMOVEDIR) == 0) removed = true;
                } else if (unlinkat(dir, e->name, 0) == 0) {
                    removed = true;
                }
            }
        }
    }
}

void remove_path(const char* path, bool folder) {
    if (!folder) {
        unlink(path);
        return;
    }
    int dir = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
        remove_contents(dir, 0);
        close(dir);
    }
    rmdir(path);
}

void end_children() {
    State& s = state();
    for (auto& pid : s.children) {
        // An empty slot is 0, and kill(0) would hit the whole process group, hence the test.
        // Killing all before waiting lets them die side by side.
        if (pid > 0) kill(pid, SIGKILL);
    }
    for (auto& pid : s.children) {
        if (pid > 0) {
            while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            pid = 0;
        }
    }
}

void write_text(const char* text) {
    size_t n = std::strlen(text);
    while (n > 0) {
        ssize_t w = write(2, text, n);
        if (w <= 0) return;
        text += w;
        n -= size_t(w);
    }
}

void on_stop_signal(int sig) {
    State& s = state();
    if (getpid() != s.owner) _exit(128 + sig);
    end_children();
    remove_paths();
    // Digits come out last first, 15 as '5' then '1', and are turned round below. printf is not
    // allowed in a signal handler.
    char number[8];
    int len = 0;
    for (int v = sig; v > 0 && len < 7; v /= 10) number[len++] = char('0' + v % 10);
    char line[64] = {0};
    for (int i = 0; i < len; i++) line[i] = number[len - 1 - i];
    write_text(s.tool);
    write_text(": stopped by signal ");
    write_text(line);
    write_text("\n");
    _exit(128 + sig);
}

void on_exit() {
    if (getpid() != state().owner) return;
    end_children();
    remove_paths();
}

sigset_t stop_set() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : STOP_SIGNALS) sigaddset(&set, sig);
    return set;
}

}  // namespace

void install(const char* tool) {
    State& s = state();
    s.tool = tool;
    s.owner = getpid();
    struct sigaction sa {};
    sa.sa_handler = on_stop_signal;
    // The stopping signals are held back while the handler runs, so a second one cannot cut the
    // cleanup short.
    sa.sa_mask = stop_set();
    for (int sig : STOP_SIGNALS) sigaction(sig, &sa, nullptr);
    std::atexit(on_exit);
}

int remember_path(const std::string& path, bool folder) {
    if (path.size() >= PATH_MAX) return -1;
    State& s = state();
    for (int k = 0; k < MAX_PATHS; k++) {
        if (s.path_used[k]) continue;
        std::memcpy(s.paths[k], path.c_str(), path.size() + 1);
        s.path_folder[k] = folder;
        // Set last, so that a handler interrupting the copy takes the slot for unused and does not
        // remove a half-written path.
        s.path_used[k] = 1;
        return k;
    }
    return -1;
}

void forget_path(int slot) {
    if (slot >= 0 && slot < MAX_PATHS) state().path_used[slot] = 0;
}

void remember_child(pid_t pid) {
    for (auto& p : state().children) {
        if (p == 0) {
            p = pid;
            return;
        }
    }
}

void forget_child(pid_t pid) {
    for (auto& p : state().children) {
        if (p == pid) p = 0;
    }
}

void block_signals() {
    sigset_t set = stop_set();
    sigprocmask(SIG_BLOCK, &set, nullptr);
}

void unblock_signals() {
    sigset_t set = stop_set();
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

void child_started(pid_t parent) {
    // The default actions come back before the unblocking, so a signal held since the fork ends
    // the child instead of running the parent's handler.
    for (int sig : STOP_SIGNALS) signal(sig, SIG_DFL);
    unblock_signals();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A parent that died before prctl() sends no death signal, but the changed parent pid shows
    // it.
    if (getppid() != parent) _exit(128 + SIGKILL);
}

void remove_paths() {
    State& s = state();
    for (int k = 0; k < MAX_PATHS; k++) {
        if (!s.path_used[k]) continue;
        remove_path(s.paths[k], s.path_folder[k]);
        s.path_used[k] = 0;
    }
}

}  // namespace cleanup
