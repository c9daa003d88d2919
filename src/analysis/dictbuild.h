// The hexamer dictionary of a set of proteins: every hexamer they hold (in
// the reduced alphabet), and for each of those its likeliest variants with
// one group changed, or two (see neighbours.h), so that the genes of related proteins are
// found after a substitution. orvellacite-mkdict's seen method with
// --neighbours, and the dictionary a run builds from its evidence proteins.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/hexamer_bits.h"
#include "analysis/neighbours.h"

namespace dictbuild {

// Variants per hexamer of the dictionary a run builds from its evidence
// proteins: all 84, which measured best for related proteins.
constexpr int kEvidenceNeighbours = neighbours::kVariants;

// Group codes of a protein text; 0 marks a letter outside the alphabet.
std::vector<std::uint8_t> group_codes(const std::string& aa);

// Calls `use(codes, n)` for every run of valid group codes of at least 6.
template <class F>
void for_each_run(const std::vector<std::uint8_t>& codes, F use) {
    std::size_t k = 0;
    while (k < codes.size()) {
        while (k < codes.size() && codes[k] == 0) ++k;
        std::size_t start = k;
        while (k < codes.size() && codes[k] != 0) ++k;
        if (k - start >= 6) use(codes.data() + start, k - start);
    }
}

// Hexamers of proteins as they are read: how often each occurs, in how
// many proteins, and the letters read (for the substitution table).
struct ProteinHexamers {
    std::vector<std::uint16_t> count;     // per hexamer index, capped at 65535
    std::vector<std::uint16_t> proteins;  // proteins holding it, capped at 65535
    std::vector<std::uint32_t> last;      // the last protein that held it
    std::array<long long, 256> letters{};  // by upper-case letter
    long sequences = 0;
    long long residues = 0;

    ProteinHexamers();
    // One protein's letters (upper case letters only, as the flat-file
    // reader gives them); `each_run(codes, n)` sees each run of groups.
    template <class F>
    void add(const std::string& letters_only, F each_run);
    void add(const std::string& letters_only) {
        add(letters_only, [](const std::uint8_t*, std::size_t) {});
    }
};

// Sets, for every hexamer set in `dict` now, its `n` likeliest variants.
// Returns the bits added.
std::size_t add_neighbours(hexamer::Bits& dict, const neighbours::Table& substitution, int n);

// The dictionary of `proteins` (upper-case letters; anything else is left
// out first, as the flat-file reader does): their hexamers and `n`
// neighbours of each. The bytes orvellacite-mkdict --method seen
// --neighbours n writes for the same proteins.
hexamer::Bits build_from_proteins(const std::vector<std::string>& proteins, int n);

// A coding segment of a sequence: bases first..last (1-based, on the direct
// strand) read on the direct or the reverse strand, `phase` bases on that
// strand before its first whole codon.
struct CodingSegment {
    long first = 0, last = 0;
    bool reverse = false;
    int phase = 0;
};

// Sets the hexamers of `letters` inside the segments: every six whole
// codons of a segment in its frame, translated, on its strand (a reverse
// segment in the reverse complement of `letters`, as the inverted pass reads
// it); the windows the frame maps test there. Codons that are stops or hold
// a letter other than a base break the words. Returns the bits added.
std::size_t add_segment_words(hexamer::Bits& dict, const std::string& letters,
                              const std::vector<CodingSegment>& segments);

template <class F>
void ProteinHexamers::add(const std::string& letters_only, F each_run) {
    ++sequences;
    residues += static_cast<long long>(letters_only.size());
    for (char ch : letters_only) ++letters[static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(ch)))];
    const std::uint32_t id = static_cast<std::uint32_t>(sequences);
    for_each_run(group_codes(letters_only), [&](const std::uint8_t* c, std::size_t n) {
        each_run(c, n);
        for (std::size_t k = 0; k + 6 <= n; ++k) {
            const std::uint32_t h = hexamer::index_of(c + k);
            if (count[h] < 65535) ++count[h];
            if (last[h] != id && proteins[h] < 65535) ++proteins[h];
            last[h] = id;
        }
    });
}

}  // namespace dictbuild
