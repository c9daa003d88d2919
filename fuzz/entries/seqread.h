// The sequence file reader over a file made of the fuzzer's bytes.
#pragma once
#include "common.h"
#include "sequence/seqread.h"

namespace fuzz {

inline bool clean_name(const char* name) {
    const std::size_t n = std::strlen(name);
    if (n >= SEQINP_LINE_LIMIT) return false;
    for (std::size_t i = 0; i < n; ++i) {
        const unsigned char c = name[i];
        if (c < 32 || c > 126 || (c >= 'a' && c <= 'z')) return false;
        if (c == ' ' && (i == 0 || i + 1 == n || name[i + 1] == ' ')) return false;
    }
    return true;
}

// Reads the file with the given limit into buffers of exactly the promised
// sizes, so that any write past them is caught, and checks the result.
inline void read_sequence_checked(int maxlength) {
    std::vector<char> seq(maxlength, '#');
    std::vector<char> name(SEQINP_LINE_LIMIT, '\0');
    std::strcpy(name.data(), "unchanged");
    std::vector<u8> scratch(SEQINP_MAX_LINES * SEQINP_RECORD, 0xEE);
    const int n = READ_ONE_NUCL_SEQ("C:\\IN.SEQ", name.data(), seq.data(), maxlength, scratch.data());
    FUZZ_CHECK(n >= 0 && n <= maxlength - 1);
    FUZZ_CHECK(seq[n] == '\0' && std::strlen(seq.data()) == std::size_t(n));
    for (int i = 0; i < n; ++i) FUZZ_CHECK(PRESENT_IN_SEQ_BYTES(static_cast<unsigned char>(seq[i])));
    FUZZ_CHECK(std::strcmp(name.data(), "unchanged") == 0 || clean_name(name.data()));
    for (std::size_t i = 0; i < scratch.size(); i += SEQINP_RECORD) {
        const u8 cls = scratch[i + SEQINP_CLASS];
        FUZZ_CHECK(cls == 0xEE || cls <= SEQINP_SEQUENCE);
    }
}

inline int fuzz_seqread(const u8* data, std::size_t size) {
    use_scratch_platform();
    write_file("IN.SEQ", data, size);
    read_sequence_checked(9999);
    // A small limit cuts the sequence inside a line.
    read_sequence_checked(1 + static_cast<int>(size % 61));
    FUZZ_CHECK(read_file("IN.SEQ") == std::vector<u8>(data, data + size));
    return 0;
}

}  // namespace fuzz
