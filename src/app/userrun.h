// The run of one user sequence file: the direct strand, then the reverse
// complement, each with its heading, results-file header and wait.
#pragma once
#include <functional>
#include <utility>
#include <vector>

namespace app {

enum class Strand { direct, inverted };

// What one pass was run on, for the callbacks after a pass.
struct PassInfo {
    const char* name;  // the file name as shown and written in the headers
    Strand strand;
    int length;        // IDL1
};

struct UserRunHooks {
    // Called after each pass, before the wait: screenshots, extra reports.
    std::function<void(const PassInfo&)> after_pass;
    // The wait after each pass: the program waits for Esc; batch does nothing.
    std::function<void()> wait;
    bool direct_only = false;  // skip the inverted strand
    // First and last letter of each CDS part the direct pass draws in its
    // CDS map, as the bank run draws an entry's; none for a plain file.
    std::vector<std::pair<int, int>> direct_cds;
    // When set, runs each pass in place of the faithful analysis pass.
    std::function<void(const PassInfo&)> pass;
    // When set, called once the sequence is read (its `length` letters in
    // POS1), before its passes.
    std::function<void(int length)> sequence_read;
};

// Reads keys until Esc; every other key is read and ignored.
void wait_for_esc();

// Reads the file `path` (a DOS path) as run_user_sequence reads it and has
// the dictionary tests of its passes start on the background thread, so
// that they go on while the caller makes ready for the run. Nothing is
// shown or written. Needs FRR.
void read_sequence_ahead(const char* path, bool both_strands);

// Runs the file `path` (a DOS path), naming it `name` in the headings and the
// results file. Returns 0 without doing anything when the file does not open,
// else 1. Needs start_up's FRR and FWRITE.
int run_user_sequence(const char* path, const char* name, const UserRunHooks& hooks);

}  // namespace app
