// Command lines of the tools: options that take a value, numbers within a
// range, and the exit status of main. Messages begin with the tool's name.
#pragma once
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace cli {

// The version every tool reports.
inline constexpr const char* kVersion = "0.1.0";

// One line on standard error: "TOOL: message".
#if defined(__GNUC__)
__attribute__((format(printf, 2, 3)))
#endif
inline void error(const char* tool, const char* fmt, ...) {
    std::va_list args;
    va_start(args, fmt);
    std::fprintf(stderr, "%s: ", tool);
    std::vfprintf(stderr, fmt, args);
    std::fputc('\n', stderr);
    va_end(args);
}

// The arguments of one tool, walked one at a time.
struct Args {
    const char* tool;
    int argc;
    char** argv;
    int i = 0;
    std::string arg;  // the current argument

    Args(const char* tool_name, int count, char** values) : tool(tool_name), argc(count), argv(values) {}

    // Moves to the next argument; false after the last one.
    bool next() {
        if (++i >= argc) return false;
        arg = argv[i];
        return true;
    }

    // True, with the usage and help texts printed, when the current
    // argument asks for help.
    bool help(const char* usage, const char* text) const {
        if (arg != "--help" && arg != "-h") return false;
        std::fputs(usage, stdout);
        std::fputs(text, stdout);
        return true;
    }

    // True, with "TOOL VERSION" printed, when the current argument is --version.
    bool version() const {
        if (arg != "--version") return false;
        std::printf("%s %s\n", tool, kVersion);
        return true;
    }

    // The value that follows the current option.
    bool value(std::string& out) {
        if (i + 1 >= argc) {
            std::fprintf(stderr, "%s: %s needs a value\n", tool, arg.c_str());
            return false;
        }
        out = argv[++i];
        return true;
    }

    // A whole number from lo to hi after the current option.
    template <class T>
    bool integer(long lo, long hi, T& out) {
        std::string v;
        if (!value(v)) return false;
        char* end = nullptr;
        long n = std::strtol(v.c_str(), &end, 10);
        if (v.empty() || *end || n < lo || n > hi) {
            std::fprintf(stderr, "%s: %s: bad value '%s' (%ld to %ld)\n", tool, arg.c_str(), v.c_str(), lo, hi);
            return false;
        }
        out = static_cast<T>(n);
        return true;
    }

    // A number from lo to hi after the current option.
    bool number(double lo, double hi, double& out) {
        std::string v;
        if (!value(v)) return false;
        char* end = nullptr;
        double d = std::strtod(v.c_str(), &end);
        if (end == v.c_str() || *end || !(d >= lo && d <= hi)) {
            std::fprintf(stderr, "%s: %s: bad value '%s' (%g to %g)\n", tool, arg.c_str(), v.c_str(), lo, hi);
            return false;
        }
        out = d;
        return true;
    }
};

// main of a tool: `parse` gives 0, 2 after a usage error (reported) or -1
// after --help (exit status 0); `run` then gives the exit status.
template <class Options>
int run_tool(int argc, char** argv, int (*parse)(int, char**, Options&), int (*run)(const Options&)) {
    Options o;
    int rc = parse(argc, argv, o);
    if (rc == -1) return 0;
    if (rc) return rc;
    return run(o);
}

}  // namespace cli
