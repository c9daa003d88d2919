/*
 * Starts a child by fork and execve, waits for it and returns its status and what it printed.
 * run_program and run_batch choose the executable, arguments and environment and leave the rest to
 * run. Output goes to files, not pipes, so a child that prints much cannot block on a full pipe
 * while the parent waits.
 */
#include "support/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "support/files.h"

extern char** environ;

namespace orv_test {

Result run(const fs::path& exe, const std::vector<std::string>& args, const fs::path& cwd,
           const std::map<std::string, std::string>& env) {
    TempDir io("io");
    fs::path out = io / "stdout", err = io / "stderr";
    std::vector<std::string> envs;
    for (char** e = environ; *e; e++) {
        if (std::strncmp(*e, "ORVELLACITE_", 12) != 0) envs.push_back(*e);
    }
    for (const auto& [k, v] : env) envs.push_back(k + "=" + v);
    // These pointers lead into envs, exe_s and args_copy, which must stay unchanged until execve.
    std::vector<char*> envp, argv;
    for (std::string& e : envs) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string exe_s = exe.string();
    argv.push_back(exe_s.data());
    std::vector<std::string> args_copy = args;
    for (std::string& a : args_copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int fo = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int fe = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fo, 1);
        dup2(fe, 2);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        // The folder has already changed, so a relative exe is looked up from cwd; PATH is not
        // searched. Status 127 means it could not be started, 126 that cwd could not be entered.
        execve(exe_s.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    Result r;
    // A child ended by signal 11 gives 139.
    r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

Result run_program(const fs::path& drive_c, const std::string& keys,
                   std::map<std::string, std::string> env, const std::vector<std::string>& args) {
    fs::create_directories(drive_c / "shots");
    // emplace leaves an existing key alone, so a value the test passes in env wins over these
    // defaults.
    env.emplace("ORVELLACITE_DISPLAY", "headless");
    env.emplace("ORVELLACITE_KEYS", keys);
    env.emplace("ORVELLACITE_SHOTS", (drive_c / "shots").string());
    env.emplace("ORVELLACITE_DRIVE_C", drive_c.string());
    return run(fs::path(ORV_BIN_DIR) / "orvellacite", args, drive_c, env);
}

Result run_batch(const std::vector<std::string>& args, const fs::path& cwd) {
    return run(fs::path(ORV_BIN_DIR) / "orvellacite-batch", args, cwd, {});
}

}  // namespace orv_test
