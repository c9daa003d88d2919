// The hexamer dictionary over a PREP16_6.wrk of any size made of the
// fuzzer's bytes, checked against a literal reading of the file: the direct
// test, the neighbourhood count and the block reads of the one-block cache.
#pragma once
#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "common.h"

namespace fuzz {

struct DictionaryModel {
    std::vector<u8> bytes;
    int key[2];       // block key of the one-block cache, {-1, -1} when empty
    long reads = 0;   // key changes

    int direct(const i32* c) {
        for (int k = 0; k < 6; ++k)
            if (c[k] < 0 || c[k] > 15) return 0;
        if (key[0] != c[0] || key[1] != c[1]) {
            key[0] = c[0];
            key[1] = c[1];
            ++reads;
        }
        const u32 n = u32(c[0]) << 20 | u32(c[1]) << 16 | u32(c[2]) << 12 | u32(c[3]) << 8 |
                      u32(c[4]) << 4 | u32(c[5]);
        // Bytes a short file lacks read as 0.
        return (n >> 3) < bytes.size() ? (bytes[n >> 3] >> (n & 7)) & 1 : 0;
    }
    int neighbours(i32* c) {
        int count = 0;
        for (int pos = 5; pos >= 0; --pos) {
            const i32 kept = c[pos];
            for (int v = 1; v <= 15; ++v) {
                if (v == kept) continue;
                c[pos] = v;
                if (direct(c) && ++count > 36) {
                    c[pos] = kept;
                    return count;
                }
            }
            c[pos] = kept;
        }
        return count;
    }
};

inline constexpr std::size_t kDictionaryBytes = 2097152;

inline int fuzz_dictionary(const u8* data, std::size_t size) {
    use_scratch_platform();
    Reader in{data, size};
    // The file size: one of the sizes around blocks and the end, or any up to 3 MiB.
    static constexpr std::size_t sizes[] = {0, 1, 8191, 8192, 8193, 139810, 139811, 802443,
                                            kDictionaryBytes - 1, kDictionaryBytes,
                                            kDictionaryBytes + 1, 3 * 1024 * 1024};
    const u8 pick = in.byte();
    const u32 raw = in.byte() | u32(in.byte()) << 8 | u32(in.byte()) << 16;
    const std::size_t file_size = pick < 12 ? sizes[pick] : raw % (3 * 1024 * 1024 + 1);
    // Up to four hexamers of codes 0 to 16 (16 names no hexamer of the file).
    std::vector<std::array<i32, 6>> hexamers;
    while (hexamers.size() < 4 && in.size >= 7 && in.byte() != 0) {
        std::array<i32, 6> h{};
        for (i32& c : h) c = in.byte() % 17;
        hexamers.push_back(h);
    }
    // The rest of the input, repeated, is the file; without any the file is full of ones.
    DictionaryModel model;
    model.bytes.resize(file_size, 0xFF);
    for (std::size_t i = 0; in.size && i < file_size; ++i) model.bytes[i] = in.data[i % in.size];
    write_file("PREP16_6.WRK", model.bytes.data(), model.bytes.size());

    std::FILE* saved = FRR;
    FRR = std::fopen(host_path("PREP16_6.WRK").c_str(), "rb");
    FUZZ_CHECK(FRR != nullptr);
    st_forget_dictionary();
    model.key[0] = model.key[1] = -1;
    const long reads_before = st_block_reads();
    for (const auto& h : hexamers) {
        for (int k = 0; k < 6; ++k) P1[k] = h[k];
        P1[6] = 0;
        i32 c[6];
        std::copy(h.begin(), h.end(), c);
        FUZZ_CHECK(STRONG_TEST2() == model.direct(c));
        FUZZ_CHECK(STRONG_TEST() == model.neighbours(c));
        for (int k = 0; k < 6; ++k) FUZZ_CHECK(P1[k] == h[k]);
        FUZZ_CHECK(st_block_reads() - reads_before == model.reads);
    }
    std::fclose(FRR);
    FRR = saved;
    st_forget_dictionary();
    return 0;
}

}  // namespace fuzz
