// Every kept fuzz input through its entry function: the crash inputs of
// fuzz/regressions/ and the corpus the fuzzers grew, so that a fault once
// found, or a path once reached, is checked by every test run.
#include <algorithm>
#include <fstream>
#include <sstream>

#include "reliability/replay.h"

namespace fs = std::filesystem;
using namespace reliability;

namespace {

struct Target {
    const char* name;
    Entry entry;
};

const Target targets[] = {
    {"seqread", fuzz::fuzz_seqread},         {"matrix", fuzz::fuzz_matrix},
    {"entrylist", fuzz::fuzz_entrylist},     {"dictionary", fuzz::fuzz_dictionary},
    {"bank_seq", fuzz::fuzz_bank_seq},       {"bank_entries", fuzz::fuzz_bank_entries},
    {"bank_texts", fuzz::fuzz_bank_texts},   {"bank_search", fuzz::fuzz_bank_search},
    {"keyscript", fuzz::fuzz_keyscript},     {"dospath", fuzz::fuzz_dospath},
    {"flatfile", fuzz::fuzz_flatfile},       {"mkbank_entries", fuzz::fuzz_mkbank_entries},
};

std::vector<fs::path> inputs(const std::string& folder) {
    std::vector<fs::path> files;
    const fs::path dir = fs::path(ORV_SOURCE_DIR) / "fuzz" / folder;
    if (!fs::is_directory(dir)) return files;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) files.push_back(e.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::string contents(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names the target in the test list instead of its bytes.
void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class Replay : public ::testing::TestWithParam<Target> {};

}  // namespace

TEST_P(Replay, CrashInputsAndCorpus) {
    const Target& t = GetParam();
    const std::vector<fs::path> corpus = inputs(std::string("corpus/") + t.name);
    ASSERT_FALSE(corpus.empty()) << "no corpus for " << t.name;
    for (const char* folder : {"regressions/", "corpus/"}) {
        for (const fs::path& p : inputs(folder + std::string(t.name))) {
            replay(t.entry, contents(p), p.filename().string());
            if (HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, Replay, ::testing::ValuesIn(targets),
                         [](const auto& info) { return std::string(info.param.name); });
