// The flat-file reader, the location parser and the CDS features over text
// made of the fuzzer's bytes, with and without FASTA records among entries.
#pragma once
#include <algorithm>
#include <cctype>

#include "common.h"
#include "sequence/flatfile.h"

namespace fuzz {

// Messages quote at most a line's worth of the input.
inline constexpr std::size_t kLongestMessage = 200;

// Sorting a copy of transcript must give 0, 1, 2 and so on, which proves it names each part
// exactly once: {2, 0, 1} passes, {0, 0, 2} fails at k = 1.
inline void check_location(const flatfile::Location& loc) {
    FUZZ_CHECK(loc.transcript.size() == loc.parts.size());
    std::vector<std::size_t> order = loc.transcript;
    std::sort(order.begin(), order.end());
    for (std::size_t k = 0; k < order.size(); ++k) FUZZ_CHECK(order[k] == k);
    for (const flatfile::Part& p : loc.parts) {
        FUZZ_CHECK(p.first >= 1 && p.first <= 2147483647L);
        FUZZ_CHECK(p.last >= 1 && p.last <= 2147483647L);
        // A single base is stored as a range of length one.
        if (p.kind == flatfile::PartKind::base) FUZZ_CHECK(p.last == p.first);
    }
}

// A failed read doesn't end the check: whatever records it left behind must satisfy the same rules
// as those of a successful one.
inline void check_records(const std::string& text, bool fasta) {
    // Text after the last newline counts as a line, so "a\nb" has 2 lines and empty text has 1.
    const long lines = static_cast<long>(std::count(text.begin(), text.end(), '\n')) + 1;
    std::vector<flatfile::Record> records;
    flatfile::Error error;
    if (!flatfile::read_records(text, fasta, &records, &error)) {
        FUZZ_CHECK(error.line >= 1 && error.line <= lines);
        FUZZ_CHECK(!error.message.empty() && error.message.size() < kLongestMessage);
    }
    for (const flatfile::Record& r : records) {
        for (char c : r.letters) FUZZ_CHECK(std::isupper(static_cast<unsigned char>(c)));
        for (const flatfile::Feature& f : r.features) FUZZ_CHECK(f.line >= 1 && f.line <= lines);
        const std::vector<flatfile::Cds> cds = flatfile::cds_features(r);
        for (const flatfile::Cds& c : cds) {
            FUZZ_CHECK(c.location.size() <= 80);
            FUZZ_CHECK(c.codon_start >= 1 && c.codon_start <= 3);
            FUZZ_CHECK(c.line >= 1 && c.line <= lines);
            // An unreadable location must leave no parts behind and can't be usable.
            if (!c.readable) FUZZ_CHECK(c.parts.empty() && !c.usable);
            for (const flatfile::Part& p : c.parts) {
                FUZZ_CHECK(p.first >= 1 && p.last >= 1);
                if (c.usable) FUZZ_CHECK(p.minus == c.minus && !p.remote && p.first <= p.last);
            }
            const long length = static_cast<long>(r.letters.size());
            // A usable feature may still end past the record's letters, so only those that fit are
            // turned onto their own strand.
            if (c.usable && std::all_of(c.parts.begin(), c.parts.end(), [&](const flatfile::Part& p) {
                    return p.last <= length;
                })) {
                // Turning must keep each part inside 1..length with its ends in ascending order.
                for (const flatfile::Part& p : flatfile::on_own_strand(c, length))
                    FUZZ_CHECK(p.first >= 1 && p.first <= p.last && p.last <= length);
            }
        }
    }
}

// The same bytes also go whole to the location parser, whose result is examined only when it
// reports success.
inline int fuzz_flatfile(const u8* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_records(text, false);
    check_records(text, true);
    flatfile::Location loc;
    if (flatfile::parse_location(text, &loc)) check_location(loc);
    return 0;
}

}  // namespace fuzz
