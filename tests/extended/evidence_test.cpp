// Evidence inputs: a spliced protein found by the aligner in a made-up
// sequence, and the hints GFF reader's lines and errors.
#include <gtest/gtest.h>

#include <random>

#include "extended/hints_gff.h"
#include "extended/protein_align.h"
#include "sequence/translate.h"

namespace {

// The protein of `dna`, "*" for a stop as protein files write it.
std::string translate(const std::string& dna) {
    std::string p = translate_codons(dna, 0, dna.size());
    for (char& c : p) c = c == '_' ? '*' : c;
    return p;
}

// Random codons without stops; the first is ATG.
std::string coding(std::mt19937& rng, int codons, bool first) {
    // The ATG counts as one of the codons. A stop that is drawn is dropped and drawn again, so the
    // length is exactly 3 * codons.
    std::string s = first ? "ATG" : "";
    while (static_cast<int>(s.size()) < 3 * codons) {
        std::string c;
        for (int k = 0; k < 3; ++k) c += "ACGT"[rng() % 4];
        if (c != "TAA" && c != "TAG" && c != "TGA") s += c;
    }
    return s;
}

std::string random_dna(std::mt19937& rng, int n) {
    std::string s;
    for (int k = 0; k < n; ++k) s += "ACGT"[rng() % 4];
    return s;
}

TEST(ExtendedAligner, FindsASplicedProteinOnBothStrands) {
    std::mt19937 rng(11);
    // Exon 2 ends with one spare base and exon 3 opens with two, so intron 2 splits the codon
    // A|GA. The exons have 120, 106 and 92 bases, and both introns run from GT to AG.
    std::string e1 = coding(rng, 40, true), e2 = coding(rng, 35, false) + "A", e3 = "GA" + coding(rng, 30, false);
    std::string i1 = "GTAAGT" + random_dna(rng, 300) + "TTTCAG", i2 = "GTGAGT" + random_dna(rng, 200) + "CCCTAG";
    std::string gene = e1 + i1 + e2 + i2 + e3 + "TAA";
    std::string seq = random_dna(rng, 2000) + gene + random_dna(rng, 2000);
    std::string protein = translate(e1 + e2 + e3);
    ASSERT_EQ(protein.find('*'), std::string::npos);
    // Residue 50 lies in exon 2, since exon 1 gives residues 0 to 39. Falling back to L where a W
    // already stands makes sure there is a mismatch.
    protein[50] = protein[50] == 'W' ? 'L' : 'W';  // not the same species
    long n = static_cast<long>(seq.size());
    // Positions are 1-based with both ends included. Intron 1 has 312 bases and intron 2 has 212,
    // so the exons are 2001 to 2120, 2433 to 2538 and 2751 to 2842. A changed length above must be
    // carried over here.
    long a1 = 2001, b1 = a1 + 119, a2 = b1 + 313, b2 = a2 + 105, a3 = b2 + 213, b3 = a3 + 91;
    for (bool reverse : {false, true}) {
        SCOPED_TRACE(reverse ? "reverse" : "forward");
        extended::AlignReport report;
        auto hints = extended::align_proteins(reverse ? reverse_complement(seq) : seq,
                                              {{"gene", protein}, {"elsewhere", std::string(60, 'W')}}, {}, report);
        EXPECT_EQ(report.matched, 1);
        ASSERT_EQ(report.unmatched.size(), 1u);
        EXPECT_EQ(report.unmatched[0], 1u);  // the second protein, "elsewhere"
        std::vector<std::pair<long, long>> cds, introns;
        bool start = false, stop = false;
        for (const auto& h : hints.items) {
            EXPECT_EQ(h.strand, reverse ? '-' : '+');
            // Hints are numbered along the sequence handed in, so those of the reverse run are
            // mirrored back. With n = 4845, bases 2843 to 2845 become 2001 to 2003, the ATG; first
            // and last swap roles to keep the range ascending.
            long first = reverse ? n - h.last + 1 : h.first, last = reverse ? n - h.first + 1 : h.last;
            if (h.kind == extended::HintKind::cds) cds.push_back({first, last});
            if (h.kind == extended::HintKind::intron) introns.push_back({first, last});
            start |= h.kind == extended::HintKind::start && first == a1;
            // The stop codon is not part of the last CDS, so it begins one base after it, at 2843.
            stop |= h.kind == extended::HintKind::stop && first == b3 + 1;
        }
        // Mirroring turns the order round, so the lists are sorted before they are compared as a
        // whole, which also catches extra hints.
        std::sort(cds.begin(), cds.end());
        std::sort(introns.begin(), introns.end());
        using P = std::vector<std::pair<long, long>>;
        EXPECT_EQ(cds, (P{{a1, b1}, {a2, b2}, {a3, b3}}));
        EXPECT_EQ(introns, (P{{b1 + 1, a2 - 1}, {b2 + 1, a3 - 1}}));
        EXPECT_TRUE(start);
        EXPECT_TRUE(stop);
    }
}

// The intron opens with the same 12 bases as exon 2, so exon 1's segment
// runs on four codons into it; its CDS hint still ends at the donor.
TEST(ExtendedAligner, ASegmentReachingIntoTheIntronIsTrimmedAtTheSpliceSite) {
    std::mt19937 rng(5);
    std::string repeat = "GTAAGTAAACTG";  // V S K L
    // Exon 1 ends on a codon border, so the V S K L that follows it in the protein matches the
    // start of the intron as well as the start of exon 2.
    std::string e1 = coding(rng, 40, true), e2 = repeat + coding(rng, 36, false);
    std::string intron = repeat + random_dna(rng, 300) + "TTTCAG";
    std::string seq = random_dna(rng, 1000) + e1 + intron + e2 + "TAA" + random_dna(rng, 1000);
    std::string protein = translate(e1 + e2);
    ASSERT_EQ(protein.find('*'), std::string::npos);
    ASSERT_EQ(translate(intron.substr(0, 12)), "VSKL");
    // The intron has 12 + 300 + 6 = 318 bases, which puts exon 1 at 1001 to 1120 and exon 2 at
    // 1439 to 1558. An untrimmed first segment would end at 1132.
    long a1 = 1001, b1 = a1 + 119, a2 = b1 + static_cast<long>(intron.size()) + 1, b2 = a2 + 119;
    extended::AlignReport report;
    auto hints = extended::align_proteins(seq, {{"gene", protein}}, {}, report);
    std::vector<std::pair<long, long>> cds, introns;
    for (const auto& h : hints.items) {
        if (h.kind == extended::HintKind::cds) cds.push_back({h.first, h.last});
        if (h.kind == extended::HintKind::intron) introns.push_back({h.first, h.last});
    }
    std::sort(cds.begin(), cds.end());
    using P = std::vector<std::pair<long, long>>;
    EXPECT_EQ(cds, (P{{a1, b1}, {a2, b2}}));
    EXPECT_EQ(introns, (P{{b1 + 1, a2 - 1}}));
}

TEST(ExtendedHintsGff, LinesOfTheUsualFormsAndTheirErrors) {
    std::string text =
        "##gff-version 3\n"
        "chr1\texonerate:protein2genome:local\tgene\t100\t900\t500\t+\t.\tgene_id 1\n"
        "chr1\texonerate:protein2genome:local\tcds\t100\t300\t.\t+\t.\t\n"
        "chr1\texonerate:protein2genome:local\tintron\t301\t599\t.\t+\t.\t\n"
        "chr1\tminiprot\tCDS\t600\t900\t80\t+\t2\tParent=MP1\n"
        "chr2\tspaln\texon\t10\t50\t.\t-\t.\tParent=x\n"
        "chr2\tminiprot\tstop_codon\t7\t9\t.\t-\t0\tParent=MP2\n"
        "##FASTA\n>chr1\nACGT\n";
    std::map<std::string, extended::Hints> out;
    extended::HintsFileReport report;
    std::string error;
    ASSERT_TRUE(extended::parse_hints_gff(text, "a.gff3", out, report, error)) << error;
    // The six feature lines count, the ## lines do not, and the sequence after ##FASTA raises no
    // column error. The ignored one is the gene line.
    EXPECT_EQ(report.lines, 6);
    EXPECT_EQ(report.ignored, 1);
    ASSERT_EQ(out["chr1"].items.size(), 3u);
    // A '.' in the phase column is kept as -1, distinct from a real phase 0.
    EXPECT_EQ(out["chr1"].items[0].phase, -1);
    EXPECT_EQ(out["chr1"].items[1].kind, extended::HintKind::intron);
    EXPECT_EQ(out["chr1"].items[2].phase, 2);
    ASSERT_EQ(out["chr2"].items.size(), 2u);
    EXPECT_EQ(out["chr2"].items[0].kind, extended::HintKind::exon);
    EXPECT_EQ(out["chr2"].items[1].strand, '-');

    struct Bad {
        const char* line;
        const char* message;
    } bad[] = {
        {"chr1\tx\tCDS\t100\n", "b.gff:2: expected 9 tab-separated columns"},
        {"chr1\tx\tCDS\tten\t300\t.\t+\t.\t\n", "b.gff:2: start and end must be whole numbers"},
        {"chr1\tx\tCDS\t300\t100\t.\t+\t.\t\n", "b.gff:2: end 100 before start 300"},
        {"chr1\tx\tintron\t100\t300\t.\t.\t.\t\n", "b.gff:2: strand must be + or -"},
        {"chr1\tx\tCDS\t100\t300\t.\t+\t3\t\n", "b.gff:2: phase must be 0, 1, 2 or ."},
        {"chr1\tx\tstart_codon\t100\t300\t.\t+\t0\t\n", "b.gff:2: start_codon must span 3 bases"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.line);
        std::map<std::string, extended::Hints> o;
        extended::HintsFileReport r;
        // The header line in front makes the bad line number 2, so the messages also show that
        // comment lines are counted.
        EXPECT_FALSE(extended::parse_hints_gff(std::string("# header\n") + b.line, "b.gff", o, r, error));
        // rfind with position 0 can match only at the very start, so this is a prefix test and the
        // message may go on after the quoted part.
        EXPECT_EQ(error.rfind(b.message, 0), 0u) << error;
    }
}

}  // namespace
