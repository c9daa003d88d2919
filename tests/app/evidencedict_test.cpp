// The evidence dictionary's aligned words: a protein aligned to a sequence
// that holds its CDS in two exons (the second starting inside a codon) sets
// exactly the hexamers of whole codons inside each exon, on either strand.
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "analysis/dictbuild.h"
#include "app/evidencedict.h"
#include "sequence/translate.h"

namespace {

std::string random_dna(std::mt19937& rng, std::size_t n) {
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s.push_back("ACGT"[rng() % 4]);
    return s;
}

// Sense codons only, drawn at random.
std::string random_cds(std::mt19937& rng, std::size_t codons) {
    std::string s = "ATG";
    while (s.size() < 3 * codons) {
        std::string c = random_dna(rng, 3);
        if (translate_codon(c.data()) != '_') s += c;
    }
    return s;
}

// The hexamers of the whole codons of cds[from, to), in frame from `from`.
void add_words(std::set<std::uint32_t>& words, const std::string& cds, std::size_t from, std::size_t to) {
    std::vector<std::uint8_t> codes = dictbuild::group_codes(translate_codons(cds, from, to));
    for (std::size_t k = 0; k + 6 <= codes.size(); ++k) words.insert(hexamer::index_of(codes.data() + k));
}

std::set<std::uint32_t> set_bits(const hexamer::Bits& dict) {
    std::set<std::uint32_t> out;
    for (std::uint32_t h = 0; h < hexamer::kBits; ++h)
        if (hexamer::test(dict, h)) out.insert(h);
    return out;
}

}  // namespace

TEST(EvidenceDictionary, AlignedSegmentsSetTheirOwnWordsOnEitherStrand) {
    std::mt19937 rng(7);
    const std::string cds = random_cds(rng, 150);
    const std::string protein = translate_codons(cds, 0, cds.size());
    // Exon 1: 61 codons and one base; exon 2: the rest, two bases before its first whole codon.
    const std::size_t cut = 3 * 61 + 1;
    const std::string intron = "GTAAGT" + random_dna(rng, 150) + "TTTTTTCCCTTTCAG";
    const std::string flank = random_dna(rng, 300);
    const std::string seq = flank + cds.substr(0, cut) + intron + cds.substr(cut) + "TAA" + random_dna(rng, 300);
    std::set<std::uint32_t> expected;
    add_words(expected, cds, 0, cut);
    add_words(expected, cds, cut + 2, cds.size());

    const extended::PreparedProteins aligner = extended::prepare_proteins({{"p", protein}});
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse strand" : "direct strand");
        hexamer::Bits dict(hexamer::kBytes, 0);
        extended::AlignReport report;
        const std::size_t added =
            app::add_aligned_words(dict, reverse ? reverse_complement(seq) : seq, aligner, &report);
        EXPECT_EQ(report.matched, 1);
        EXPECT_EQ(added, expected.size());
        EXPECT_EQ(set_bits(dict), expected);
    }
    // A sequence the protein does not align to adds nothing.
    hexamer::Bits dict(hexamer::kBytes, 0);
    extended::AlignReport report;
    EXPECT_EQ(app::add_aligned_words(dict, random_dna(rng, 2000), aligner, &report), 0u);
    EXPECT_EQ(report.unmatched.size(), 1u);
}
