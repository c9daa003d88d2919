// The fuzz entry functions run from the tests: a broken promise becomes a
// test failure that names the check, instead of the fuzzer's crash.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "../../fuzz/entries/bank_entries.h"
#include "../../fuzz/entries/bank_search.h"
#include "../../fuzz/entries/bank_seq.h"
#include "../../fuzz/entries/bank_texts.h"
#include "../../fuzz/entries/dictionary.h"
#include "../../fuzz/entries/dospath.h"
#include "../../fuzz/entries/entrylist.h"
#include "../../fuzz/entries/flatfile.h"
#include "../../fuzz/entries/keyscript.h"
#include "../../fuzz/entries/matrix.h"
#include "../../fuzz/entries/mkbank_entries.h"
#include "../../fuzz/entries/seqread.h"

namespace reliability {

struct CheckFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] inline void throw_broken(const char* what, const char* file, int line) {
    throw CheckFailed(std::string(what) + " (" + file + ":" + std::to_string(line) + ")");
}

using Entry = int (*)(const u8*, std::size_t);

// Runs `entry` over `bytes`; a failed check or a stray exception fails the
// current test, under the label `what`.
inline void replay(Entry entry, const std::string& bytes, const std::string& what) {
    fuzz::on_broken = throw_broken;
    try {
        entry(reinterpret_cast<const u8*>(bytes.data()), bytes.size());
    } catch (const CheckFailed& e) {
        ADD_FAILURE() << what << ": " << e.what();
    } catch (const fuzz::FatalExit& e) {
        ADD_FAILURE() << what << ": fatal exit escaped the entry: " << e.reason;
    }
}

// A bank input as the bank targets read it: parameters, then each file
// after the marker; `tail` (if any) after one more marker.
inline std::string bank_input(const std::string& params, const std::vector<std::string>& files,
                              const std::string* tail = nullptr) {
    std::string out = params;
    for (const std::string& f : files) out += std::string(fuzz::kFileMarker) + f;
    if (tail) out += std::string(fuzz::kFileMarker) + *tail;
    return out;
}

inline std::string le32(i32 v) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[k] = static_cast<char>(u32(v) >> (8 * k));
    return s;
}

}  // namespace reliability
