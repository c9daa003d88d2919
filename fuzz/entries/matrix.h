// The splice-site matrix loader and scorer over a matrix file made of the
// fuzzer's bytes. An unusable matrix file ends the program by design; the
// exit hook turns that end into an exception, so the run goes on.
#pragma once
#include "common.h"
#include "splice/matrix.h"

namespace fuzz {

inline void matrix_fatal(const char* /*filename*/, const char* reason) { throw FatalExit{reason}; }

// Scores `window` from a heap copy of exactly its bytes and terminator.
inline int score_window(const std::string& window) {
    std::vector<char> copy(window.begin(), window.end());
    copy.push_back('\0');
    const int r = wesisk1(copy.data(), "C:\\M.MAT");
    FUZZ_CHECK(r == -1 || r == 0 || r == 1);
    return r;
}

inline int fuzz_matrix(const u8* data, std::size_t size) {
    use_scratch_platform();
    write_file("M.MAT", data, size);
    spl_fatal_hook = matrix_fatal;
    spl_methodsoh = 0;  // the same name again: force a fresh load
    std::string bases(SPL_MAX_LENGTH, 'A');
    for (std::size_t i = 0; i < bases.size() && i < size; ++i) bases[i] = "ATGC"[data[size - 1 - i] & 3];
    try {
        score_window(bases);
    } catch (const FatalExit&) {
        return 0;
    }
    FUZZ_CHECK(spl_length >= 1 && spl_length <= SPL_MAX_LENGTH);
    // Each of these reads the loaded matrix again, without a new load.
    std::string lower = bases;
    for (char& c : lower) c = static_cast<char>(c - 'A' + 'a');
    FUZZ_CHECK(score_window(lower) == score_window(bases));
    std::string lowest(spl_length, 'A'), highest(spl_length, 'A');
    for (int i = 0; i < spl_length; ++i) {
        int lo = 0, hi = 0;
        for (int j = 1; j < 4; ++j) {
            if (spl_wes[i][j] > spl_wes[i][hi]) hi = j;
            if (spl_wes[i][j] < spl_wes[i][lo]) lo = j;
        }
        lowest[i] = spl_kod[lo];
        highest[i] = spl_kod[hi];
    }
    score_window(lowest);
    score_window(highest);
    FUZZ_CHECK(score_window(bases.substr(0, spl_length - 1)) == -1);  // runs into the terminator
    FUZZ_CHECK(score_window(std::string(spl_length, 'N')) == -1);
    return 0;
}

}  // namespace fuzz
