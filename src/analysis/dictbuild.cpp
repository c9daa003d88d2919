/*
 * Fills hexamer dictionaries, bit sets with one bit per hexamer index, from proteins or from
 * coding segments of a nucleotide sequence. Proteins are first tallied, then each hexamer seen
 * gets its bit, and add_neighbours widens the result by likely variants. Segments are translated
 * codon by codon and add their words to a dictionary the caller already has.
 */
#include "analysis/dictbuild.h"

#include <cctype>

#include "sequence/translate.h"

namespace dictbuild {

std::vector<std::uint8_t> group_codes(const std::string& aa) {
    const auto& t = hexamer::group_table();
    std::vector<std::uint8_t> c(aa.size());
    for (std::size_t k = 0; k < aa.size(); ++k) c[k] = t[static_cast<unsigned char>(aa[k])];
    return c;
}

// last starts at 0, which matches no protein because add numbers them from 1.
ProteinHexamers::ProteinHexamers() : count(hexamer::kBits, 0), proteins(hexamer::kBits, 0), last(hexamer::kBits, 0) {}

std::size_t add_neighbours(hexamer::Bits& dict, const neighbours::Table& substitution, int n) {
    const std::size_t before = hexamer::count_bits(dict);
    // Variants are taken from this copy, so one set during the loop isn't expanded in its turn.
    const hexamer::Bits kept = dict;
    for (std::uint32_t h = 0; h < hexamer::kBits; ++h) {
        if (!kept[h >> 3]) {
            // An empty byte holds eight unset hexamers: from h = 16 this gives 23, and the loop's
            // step goes on to 24.
            h |= 7;
            continue;
        }
        if (hexamer::test(kept, h))
            for (const auto& v : neighbours::likeliest(substitution, h, n)) hexamer::set(dict, v.index);
    }
    return hexamer::count_bits(dict) - before;
}

hexamer::Bits build_from_proteins(const std::vector<std::string>& proteins, int n) {
    ProteinHexamers seen;
    for (const std::string& p : proteins) {
        std::string letters;
        for (char c : p)
            if (std::isalpha(static_cast<unsigned char>(c))) letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        seen.add(letters);
    }
    hexamer::Bits dict(hexamer::kBytes, 0);
    for (std::uint32_t h = 0; h < hexamer::kBits; ++h)
        if (seen.count[h] > 0) hexamer::set(dict, h);
    // The substitution table needs the letter counts of all the proteins, so it comes after the
    // reading loop.
    if (n > 0) add_neighbours(dict, neighbours::substitution_table(seen.letters), n);
    return dict;
}

std::size_t add_segment_words(hexamer::Bits& dict, const std::string& letters,
                              const std::vector<CodingSegment>& segments) {
    std::size_t added = 0;
    const long n = static_cast<long>(letters.size());
    std::string reverse;
    const auto& groups = hexamer::group_table();
    std::vector<std::uint8_t> codes;
    for (const CodingSegment& s : segments) {
        // A segment outside the sequence is skipped whole, not clipped.
        if (s.first < 1 || s.last > n || s.first > s.last) continue;
        // The reverse complement is made once, at the first reverse segment, and shared by the
        // later ones.
        if (s.reverse && reverse.empty()) reverse = reverse_complement(letters);
        const std::string& strand = s.reverse ? reverse : letters;
        // The segment as an interval [from, to) of its strand.
        const long from = (s.reverse ? n - s.last : s.first - 1) + (s.phase > 0 ? s.phase : 0);
        // With n = 100, a reverse segment 11..40 of phase 0 becomes [60, 90), still 30 bases.
        const long to = s.reverse ? n - s.first + 1 : s.last;
        codes.clear();
        for (long p = from; p + 3 <= to; p += 3)
            codes.push_back(groups[static_cast<unsigned char>(translate_codon(strand.data() + p))]);
        for_each_run(codes, [&](const std::uint8_t* c, std::size_t len) {
            for (std::size_t k = 0; k + 6 <= len; ++k) {
                const std::uint32_t h = hexamer::index_of(c + k);
                // A word already present isn't counted, so repeats within or between segments add
                // nothing.
                if (hexamer::test(dict, h)) continue;
                hexamer::set(dict, h);
                ++added;
            }
        });
    }
    return added;
}

}  // namespace dictbuild
