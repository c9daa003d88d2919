// Shared between the evaluation tool's measures and its analysis runs.
#pragma once
#include <string>
#include <vector>

namespace evaluate {

// One region found by the analysis, in 1-based positions of the analysed
// window.
struct Region {
    int first = 0, last = 0, frame = 0;
};

struct PassResult {
    std::vector<Region> big;   // stored big regions
    std::vector<Region> gene;  // exons of the assembled gene, along the sequence
};

// Prepares the headless program for analysis passes: the dictionary file
// and the folder with accep.mat and donor.mat. Returns false with a
// message when a file cannot be opened.
bool setup_analysis(const std::string& dictionary, const std::string& matrix_dir, std::string& error);

// One analysis pass over `seq` (at most 9998 letters, upper case).
PassResult analyse(const std::string& seq);

}  // namespace evaluate
