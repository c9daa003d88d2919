// orvellacite-mkmat: the counts it writes for a tiny annotated entry, the
// sites it leaves out, and the file read back with the splice-site loader.
#include <gtest/gtest.h>

#include <array>
#include <sstream>

#include "platform/datadir.h"
#include "platform/platform.h"
#include "sequence/translate.h"
#include "splice/matrix.h"
#include "support/genbank_text.h"
#include "tool_run.h"

using namespace tools_test;

namespace {

using Counts = std::vector<std::array<long, 4>>;  // by position: A T G C

// The column order A T G C is that of the matrix file and of spl_mat. Whatever is not A, T or G is
// counted as C, so this is only fit for sequences made of the four capital letters.
int base_index(char c) { return c == 'A' ? 0 : c == 'T' ? 1 : c == 'G' ? 2 : 3; }

// A gene of `exons` exons of 60 bases and introns of 80 (GT ... AG), on its
// own strand, with 50 bases of flank on either side.
struct Gene {
    std::string seq;
    // Both ends are inclusive. The first exon is 51..110, which is offsets 50 to 109 of seq.
    std::vector<std::pair<long, long>> exons;  // 1-based, own strand
};

// Builds a random gene that is the same on each run, since the bases come from a fixed generator.
// The seed is taken by reference and runs on, so successive calls give different genes. Exon k,
// counted from 0, starts at 51 + 140 * k, and seven exons make 1000 bases. non_canonical_acceptor
// is the 1-based number of the intron that ends in CG; 0 matches none.
Gene make_gene(unsigned& seed, int exons, int non_canonical_acceptor) {
    auto base = [&] {
        seed = seed * 1103515245u + 12345u;
        // Takes two bits from the upper half, because the lowest bits of such a generator repeat
        // after a very short period.
        return "ACGT"[(seed >> 16) & 3];
    };
    Gene g;
    for (int k = 0; k < 50; ++k) g.seq += base();
    for (int e = 0; e < exons; ++e) {
        long first = static_cast<long>(g.seq.size()) + 1;
        for (int k = 0; k < 60; ++k) g.seq += base();
        g.exons.emplace_back(first, first + 59);
        // No intron follows the last exon, so n exons have n - 1 donor and n - 1 acceptor sites.
        if (e + 1 == exons) break;
        std::string intron = "GT";
        for (int k = 0; k < 76; ++k) intron += base();
        intron += e + 1 == non_canonical_acceptor ? "CG" : "AG";
        g.seq += intron;
    }
    for (int k = 0; k < 50; ++k) g.seq += base();
    return g;
}

// A gene of 41 exons whose sites lean, base by base, to the usual consensus
// (exon ...AG|GTAAG... intron ...pyrimidines...AG|exon), so that training
// sites score unevenly.
Gene make_leaning_gene(unsigned& seed) {
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) & 1023;
    };
    auto base = [&] { return "ACGT"[next() & 3]; };
    // Returns the wanted base in 700 of 1024 draws and a random one otherwise, which may happen to
    // be the same base. The consensus letter therefore appears about 76 % of the time.
    auto lean = [&](char b) { return next() < 700 ? b : base(); };
    Gene g;
    for (int k = 0; k < 50; ++k) g.seq += base();
    for (int e = 0; e < 41; ++e) {
        long first = static_cast<long>(g.seq.size()) + 1;
        // 58 random bases and the leaning A and G make up the 60 of the exon; the intron likewise
        // adds up to 2 + 3 + 61 + 12 + 2 = 80.
        for (int k = 0; k < 58; ++k) g.seq += base();
        g.seq += lean('A');
        g.seq += lean('G');
        g.exons.emplace_back(first, first + 59);
        if (e == 40) break;
        std::string intron = "GT";
        intron += lean('A');
        intron += lean('A');
        intron += lean('G');
        for (int k = 0; k < 61; ++k) intron += base();
        for (int k = 0; k < 12; ++k) intron += lean(next() & 1 ? 'C' : 'T');
        intron += "AG";
        g.seq += intron;
    }
    for (int k = 0; k < 50; ++k) g.seq += base();
    return g;
}

// Writes exons as a GenBank location. The shift moves gene coordinates to the place of the gene in
// the entry: 51..110 with a shift of 1000 becomes 1051..1110.
std::string join(const std::vector<std::pair<long, long>>& parts, long shift) {
    std::string s = "join(";
    for (std::size_t k = 0; k < parts.size(); ++k)
        s += (k ? "," : "") + std::to_string(parts[k].first + shift) + ".." + std::to_string(parts[k].second + shift);
    return s + ")";
}

std::string genbank(const std::string& seq, const std::vector<std::string>& features) {
    std::string t = "LOCUS       TINY    " + std::to_string(seq.size()) + " bp    DNA\nFEATURES             Location/Qualifiers\n";
    for (const auto& f : features) t += f;
    return t + genbank_origin(seq);
}

// The translation is the same two letters whatever the gene, so the expected counts rest on the
// location and the sequence alone. Extra qualifier lines must bring their own indentation and line
// end.
std::string cds(const std::string& location, const std::string& extra = "") {
    return "     CDS             " + location + "\n" + extra + "                     /translation=\"MA\"\n";
}

// One entry: gene A forward (6 introns), gene B on the reverse strand (6
// introns, the 3rd ending in CG, not AG), a pseudogene copy of A's join
// and a join whose inner donor end is marked partial.
struct Fixture {
    std::string text;
    // One row for each window position, 24 for acceptors and 20 for donors, the lengths that the
    // tool uses when no option sets them.
    Counts acceptor = Counts(24, {0, 0, 0, 0}), donor = Counts(20, {0, 0, 0, 0});
    long acceptors = 0, donors = 0;
};

Fixture make_fixture() {
    unsigned seed = 7;
    // The three genes draw from one seed in this order. Changing the order, or the number of bases
    // drawn, changes all later bases.
    Gene a = make_gene(seed, 7, 0), b = make_gene(seed, 7, 3), c = make_gene(seed, 2, 0);
    Fixture f;
    // Counts the sites of one gene independently of the tool, on the gene's own strand, so the
    // reverse gene needs no special case. skip_donor is the 0-based intron whose donor is left
    // out; 99 is beyond the last one and skips none.
    auto count = [&](const Gene& g, std::size_t skip_donor) {
        for (std::size_t k = 0; k + 1 < g.exons.size(); ++k) {
            if (k != skip_donor) {
                ++f.donors;
                // The window holds the last 12 bases of the exon and the first 8 of the intron.
                // For the exon 51..110 it covers offsets 98 to 117, with the G of GT at offset
                // 110, which is index 12.
                for (int i = 0; i < 20; ++i) ++f.donor[i][base_index(g.seq[g.exons[k].second - 1 - 11 + i])];
            }
            std::size_t first = static_cast<std::size_t>(g.exons[k + 1].first);
            // Offsets first - 3 and first - 2 are the last two bases of the intron. The donor has
            // been counted by now, so an intron ending in CG loses only its acceptor.
            if (g.seq.compare(first - 3, 2, "AG") != 0) continue;
            ++f.acceptors;
            // 20 intron bases and the first 4 of the exon. For an exon starting at 191 the window
            // is offsets 170 to 193, and the AG at 188 and 189 lands on indexes 18 and 19.
            for (int i = 0; i < 24; ++i) ++f.acceptor[i][base_index(g.seq[first - 1 - 20 + i])];
        }
    };
    count(a, 99);
    count(b, 99);
    count(c, 0);
    // Entry: A, then B reversed, then C.
    long shift_b = static_cast<long>(a.seq.size()), shift_c = shift_b + static_cast<long>(b.seq.size());
    std::string seq = a.seq + reverse_complement(b.seq) + c.seq;
    std::vector<std::pair<long, long>> b_parts;
    long lb = static_cast<long>(b.seq.size());
    // Turning the gene round maps position p to lb - p + 1, which swaps the two ends of an exon
    // and reverses the order of the exons. Walking them backwards gives ascending parts, as
    // complement(join(...)) expects. The last exon, 891..950, becomes 51..110 and, with the shift,
    // 1051..1110.
    for (auto it = b.exons.rbegin(); it != b.exons.rend(); ++it) b_parts.emplace_back(lb - it->second + 1, lb - it->first + 1);
    // Gives join(2051..>2110,2191..2250). The mark sits on the donor end of the first exon, so the
    // acceptor of the second still counts.
    std::string partial = "join(" + std::to_string(c.exons[0].first + shift_c) + "..>" + std::to_string(c.exons[0].second + shift_c) +
                          "," + std::to_string(c.exons[1].first + shift_c) + ".." + std::to_string(c.exons[1].second + shift_c) + ")";
    f.text = genbank(seq, {cds(join(a.exons, 0)), cds("complement(" + join(b_parts, shift_b) + ")"),
                           cds(join(a.exons, 0), "                     /pseudo\n"), cds(partial)});
    return f;
}

// The counts block of a matrix file, read as the analysis reads it.
struct MatrixFile {
    std::string title;
    int length = 0, second = 0, sites = 0, cut_off = 0;
    Counts counts;
};

MatrixFile parse_matrix(const std::string& text) {
    MatrixFile m;
    std::istringstream in(text);
    std::getline(in, m.title);
    in >> m.length >> m.second >> m.sites >> m.cut_off;
    // Reading the numbers stops before their line end. The first getline takes the rest of that
    // line, the second drops one full line before the counts.
    std::string skip;
    std::getline(in, skip);
    std::getline(in, skip);
    m.counts.assign(m.length, {0, 0, 0, 0});
    // Positions come in blocks of 16, each with four rows in the order A T G C. A length of 24 is
    // thus read as 16 columns and then 8. If the numbers could not be read, the length is 0 and
    // nothing more is taken.
    for (int block = 0; block < m.length; block += 16)
        for (int j = 0; j < 4; ++j)
            for (int i = block; i < m.length && i < block + 16; ++i) in >> m.counts[i][j];
    return m;
}

}  // namespace

TEST(Mkmat, CountsOfATinyEntry) {
    TempDir dir("mkmat_counts");
    Fixture f = make_fixture();
    write_file(dir / "tiny.gb", f.text);
    ToolRun r = run_tool("orvellacite-mkmat", {"--accep", dir / "accep.mat", "--donor", dir / "donor.mat", dir / "tiny.gb"});
    ASSERT_EQ(r.status, 0) << r.output;
    // The pseudogene repeats the join of gene A. If it were used, its six introns would add six
    // sites to each total below.
    EXPECT_NE(r.output.find("CDS joins: 4 (left out: 1 pseudogenes, 0 with unusable locations, 0 held out)"), std::string::npos)
        << r.output;
    EXPECT_NE(r.output.find("acceptor sites: 12 used; left out 1 non-canonical, 0 partial"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("donor sites: 12 used; left out 0 non-canonical, 1 partial"), std::string::npos) << r.output;
    // These check the fixture itself: 6 + 5 + 1 acceptors and 6 + 6 + 0 donors, from the genes A,
    // B and C.
    ASSERT_EQ(f.acceptors, 12);
    ASSERT_EQ(f.donors, 12);

    MatrixFile acc = parse_matrix(read_file(dir / "accep.mat"));
    EXPECT_EQ(acc.length, 24);
    EXPECT_EQ(acc.sites, 12);
    // No cut-off option was given, so 74 here and 78 for the donors are the tool's defaults.
    EXPECT_EQ(acc.cut_off, 74);
    EXPECT_EQ(acc.counts, f.acceptor);
    EXPECT_EQ(acc.counts[18], (std::array<long, 4>{12, 0, 0, 0}));  // the A of AG at letter 19
    MatrixFile don = parse_matrix(read_file(dir / "donor.mat"));
    EXPECT_EQ(don.length, 20);
    EXPECT_EQ(don.sites, 12);
    EXPECT_EQ(don.cut_off, 78);
    EXPECT_EQ(don.counts, f.donor);
    EXPECT_EQ(don.counts[12], (std::array<long, 4>{0, 0, 12, 0}));  // the G of GT at letter 13
    EXPECT_LT(acc.title.size(), 190u);
}

TEST(Mkmat, WindowLengthsAndCutOffsAreWritten) {
    TempDir dir("mkmat_options");
    write_file(dir / "tiny.gb", make_fixture().text);
    ToolRun r = run_tool("orvellacite-mkmat", {"--accep", dir / "a.mat", "--donor", dir / "d.mat", "--acceptor-length", "30",
                                           "--donor-length", "16", "--acceptor-cutoff", "0", "--donor-cutoff", "100",
                                           dir / "tiny.gb"});
    ASSERT_EQ(r.status, 0) << r.output;
    MatrixFile acc = parse_matrix(read_file(dir / "a.mat")), don = parse_matrix(read_file(dir / "d.mat"));
    EXPECT_EQ(acc.length, 30);
    EXPECT_EQ(acc.cut_off, 0);
    EXPECT_EQ(don.length, 16);
    EXPECT_EQ(don.cut_off, 100);
    // A second call starts again from the same seed, so it returns the counts that belong to the
    // file written above.
    Fixture f = make_fixture();
    for (int i = 0; i < 16; ++i) EXPECT_EQ(don.counts[i], f.donor[i]) << i;  // same start, shorter window
}

TEST(Mkmat, SpliceLoaderReadsTheWrittenMatrices) {
    TempDir dir("mkmat_loader");
    Fixture f = make_fixture();
    write_file(dir / "tiny.gb", f.text);
    ASSERT_EQ(run_tool("orvellacite-mkmat", {"--accep", dir / "accep.mat", "--donor", dir / "donor.mat", "--acceptor-cutoff", "0",
                                             dir / "tiny.gb"})
                  .status,
              0);
    platform::Settings settings;
    settings.display = "headless";
    // Drive C and the data directory both point at the temporary folder, so the loader finds the
    // new matrices by their bare file names.
    settings.drives['C' - 'A'] = dir.path.string();
    platform::init(settings);
    platform::set_data_dir(dir.path.string().c_str());
    // wesisk1 leaves the matrix it used in the spl_ globals. The checks that follow read them and
    // must come before the call with donor.mat.
    EXPECT_EQ(wesisk1(std::string(24, 'C').c_str(), "accep.mat"), 1);  // cut-off 0 takes any window
    EXPECT_EQ(spl_length, 24);
    EXPECT_EQ(spl_n_all, 12);
    EXPECT_EQ(spl_cut_off, 0);
    for (int i = 0; i < 24; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(spl_mat[i][j], f.acceptor[i][j]) << i << " " << j;
    EXPECT_GT(spl_wmax, spl_wmin);
    // A window of the best bases reaches the donor cut-off; all C does not.
    wesisk1(std::string(20, 'A').c_str(), "donor.mat");
    std::string best;
    for (int i = 0; i < spl_length; ++i) {
        int top = 0;
        // On a tie the earlier column stays, and "ATGC" has to follow the column order of spl_wes.
        for (int j = 1; j < 4; ++j)
            if (spl_wes[i][j] > spl_wes[i][top]) top = j;
        best += "ATGC"[top];
    }
    EXPECT_EQ(wesisk1(best.c_str(), "donor.mat"), 1);
    // No training donor has a C at the positions of the GT, so a window of nothing but C must stay
    // under the default cut-off.
    EXPECT_EQ(wesisk1(std::string(20, 'C').c_str(), "donor.mat"), 0);
    // The data directory is global state and would otherwise still name a folder of this test when
    // later ones run.
    platform::set_data_dir(nullptr);
}

// The share of training sites that mkmat reports for a cut-off is the share
// the analysis accepts with the written file.
TEST(Mkmat, ReportedAcceptanceIsTheAnalysisOwn) {
    TempDir dir("mkmat_shares");
    unsigned seed = 3;
    Gene g = make_leaning_gene(seed);
    write_file(dir / "lean.gb", genbank(g.seq, {cds(join(g.exons, 0))}));
    std::vector<std::string> acceptor_windows, donor_windows;
    for (std::size_t k = 0; k + 1 < g.exons.size(); ++k) {
        // These offsets are the ones used in make_fixture. They must match the tool's windows, or
        // the shares below would be taken over other sequences.
        donor_windows.push_back(g.seq.substr(g.exons[k].second - 1 - 11, 20));
        acceptor_windows.push_back(g.seq.substr(g.exons[k + 1].first - 1 - 20, 24));
    }
    platform::Settings settings;
    settings.display = "headless";
    settings.drives['C' - 'A'] = dir.path.string();
    platform::init(settings);
    platform::set_data_dir(dir.path.string().c_str());
    for (const char* cutoff : {"50", "70", "85"}) {
        ToolRun r = run_tool("orvellacite-mkmat", {"--accep", dir / "accep.mat", "--donor", dir / "donor.mat", "--acceptor-cutoff",
                                                   cutoff, "--donor-cutoff", cutoff, dir / "lean.gb"});
        ASSERT_EQ(r.status, 0) << r.output;
        const std::pair<const char*, const std::vector<std::string>*> kinds[] = {{"accep.mat", &acceptor_windows},
                                                                                {"donor.mat", &donor_windows}};
        for (auto [file, windows] : kinds) {
            // Both file names stay the same while each cut-off writes new contents. Clearing the
            // remembered name makes the next wesisk1 call load the file again.
            spl_filenamesoh[0] = 0;  // read the new file
            int accepted = 0;
            for (const auto& w : *windows) accepted += wesisk1(w.c_str(), file) == 1;
            char line[96];
            // There are 40 introns, so each site is worth 0.025. Three decimals show that exactly,
            // and a single site judged differently changes the text.
            std::snprintf(line, sizeof line, "%s cut-off %s accepts %.3f of the training sites",
                          file[0] == 'a' ? "acceptor" : "donor", cutoff, static_cast<double>(accepted) / windows->size());
            EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
        }
    }
    platform::set_data_dir(nullptr);
}

TEST(Mkmat, BadArgumentsAndInputs) {
    TempDir dir("mkmat_errors");
    write_file(dir / "tiny.gb", make_fixture().text);
    // A CDS in one piece has no intron and so offers no site, although the entry itself is well
    // formed.
    write_file(dir / "nojoin.gb", genbank("ACGTACGTACGTACGTACGTACGTACGTACGTACGT", {cds("1..30")}));
    write_file(dir / "text.txt", "nothing like a flat file\n");
    write_file(dir / "broken.gb", "LOCUS       B  4 bp\nORIGIN\n        1 ac*t\n//\n");
    const std::string a = dir / "a.mat", d = dir / "d.mat";
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const Case cases[] = {
        {{}, 2, "no flat file given"},
        {{"--acceptor-length", "31", dir / "tiny.gb"}, 2, "bad value"},
        {{"--donor-length", "14", dir / "tiny.gb"}, 2, "bad value"},
        {{"--donor-cutoff", "x", dir / "tiny.gb"}, 2, "bad value"},
        {{"--accep"}, 2, "needs a value"},
        {{"--shuffle", dir / "tiny.gb"}, 2, "unknown option"},
        {{"--accep", a, "--donor", d, dir / "missing.gb"}, 1, "cannot open"},
        {{"--accep", a, "--donor", d, dir / "text.txt"}, 1, "no GenBank or EMBL entry"},
        {{"--accep", a, "--donor", d, dir / "broken.gb"}, 1, "broken.gb:3: unexpected character '*' in the sequence"},
        {{"--accep", a, "--donor", d, dir / "nojoin.gb"}, 1, "no acceptor site found"},
        {{"--accep", dir / "no/such/a.mat", "--donor", d, dir / "tiny.gb"}, 1, "cannot write"},
    };
    for (const auto& c : cases) {
        ToolRun r = run_tool("orvellacite-mkmat", c.args);
        EXPECT_EQ(r.status, c.status) << c.message << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
    }
}

TEST(Mkmat, SitesPastTheSequenceAreCountedNotRead) {
    TempDir dir("mkmat_outside");
    Fixture f = make_fixture();
    // Two joins reaching past the end of the entry, one on each strand.
    std::string far = "join(99980..99985,99990..99999)";
    std::string text = f.text;
    // The features are inserted just before the sequence block, where the feature table ends. The
    // entry is only 2300 bases long, so the plain join lies beyond its end and the complement,
    // counted on its own strand, before its start. Each adds one acceptor and one donor to those
    // left out.
    text.insert(text.find("ORIGIN"), cds(far) + cds("complement(" + far + ")"));
    write_file(dir / "tiny.gb", text);
    ToolRun r = run_tool("orvellacite-mkmat", {"--accep", dir / "a.mat", "--donor", dir / "d.mat", dir / "tiny.gb"});
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("acceptor sites: 12 used; left out 1 non-canonical, 0 partial, 2 too close to an end"),
              std::string::npos) << r.output;
    EXPECT_NE(r.output.find("donor sites: 12 used; left out 0 non-canonical, 1 partial, 2 too close to an end"),
              std::string::npos) << r.output;
    // The counts must equal those of the entry without the two joins.
    EXPECT_EQ(parse_matrix(read_file(dir / "a.mat")).counts, f.acceptor);
}

// A matrix that cannot be written whole leaves the earlier file as it was,
// and no temporary file behind (a limit of 512 bytes: the matrix is 802).
TEST(Mkmat, FailedWriteKeepsTheEarlierMatrices) {
    TempDir dir("mkmat_full");
    write_file(dir / "tiny.gb", make_fixture().text);
    write_file(dir / "accep.mat", "the earlier acceptors");
    const std::string tool = (orv_test::fs::path(ORV_BIN_DIR) / "orvellacite-mkmat").string();
    // The limit is set in a shell that exec then replaces with the tool, so the tool inherits it
    // and the status is its own.
    orv_test::Result r = orv_test::run(
        "/bin/sh", {"-c", "ulimit -f 1; exec \"$0\" --accep \"$1\" --donor \"$2\" \"$3\"", tool, dir / "accep.mat",
                    dir / "donor.mat", dir / "tiny.gb"},
        dir.path, {});
    EXPECT_NE(r.status, 0);
    EXPECT_NE(r.err.find("orvellacite-mkmat: "), std::string::npos) << r.err;
    EXPECT_EQ(read_file(dir / "accep.mat"), "the earlier acceptors");
    std::size_t files = 0;
    for (const auto& e : orv_test::fs::directory_iterator(dir.path)) files += e.is_regular_file();
    // donor.mat did not exist before the run and must not appear either, not even in part.
    EXPECT_EQ(files, 2u);  // tiny.gb and the earlier matrix

    ToolRun full = run_tool("orvellacite-mkmat", {"--accep", "/dev/full", "--donor", dir / "donor.mat", dir / "tiny.gb"});
    EXPECT_EQ(full.status, 1);
    EXPECT_NE(full.output.find("/dev/full: cannot write"), std::string::npos) << full.output;
}
