// The batch tool's extended analysis: genes in every output for the
// examples and for records of a multi-record file, the same outputs at any
// --jobs, a long record analysed in chunks finding each embedded gene once,
// and GFF3 that a reader validates and translates into our proteins.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <sstream>

#include "support/files.h"
#include "support/process.h"
#include "support/testdata.h"
#include "support/text.h"

using namespace orv_test;

namespace {

const fs::path DATA = fs::path(ORV_SOURCE_DIR) / "data";
const fs::path EXAMPLES = fs::path(ORV_SOURCE_DIR) / "examples";


std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string f; std::getline(in, f, '\t');) out.push_back(f);
    return out;
}



std::string fasta_record(const std::string& name, const std::string& letters) {
    std::string out = ">" + name + "\n";
    for (size_t i = 0; i < letters.size(); i += 60) out += letters.substr(i, 60) + "\n";
    return out;
}

// The letters of a sequence file of the examples (a title line, then sequence).
std::string example_letters(const std::string& name) {
    std::string text = read_file(EXAMPLES / name), letters;
    for (char c : text.substr(text.find('\n') + 1)) {
        if (std::isalpha(static_cast<unsigned char>(c))) letters.push_back(static_cast<char>(std::toupper(c)));
    }
    return letters;
}

struct GeneLine {
    std::string seqid;
    long first, last;
    char strand;
};

std::vector<GeneLine> genes_of(const std::string& gff3) {
    std::vector<GeneLine> out;
    for (const std::string& line : lines_of(gff3)) {
        std::vector<std::string> f = fields(line);
        if (f.size() == 9 && f[2] == "gene") out.push_back({f[0], std::stol(f[3]), std::stol(f[4]), f[6][0]});
    }
    return out;
}

Result run_extended(const TempDir& d, std::vector<std::string> args) {
    std::vector<std::string> all = {"--extended", "--data", DATA.string(), "--out", "out.res", "--gff3",
                                    "out.gff3", "--proteins", "out.faa"};
    all.insert(all.end(), args.begin(), args.end());
    return run_batch(all, d.path);
}

// Every gene has its lines in the three outputs, its IDs unique, and a GFF3
// reader validates the file and translates it into exactly our proteins.
void expect_consistent(const TempDir& d, const std::string& genome) {
    std::string gff3 = read_file(d / "out.gff3");
    std::vector<GeneLine> genes = genes_of(gff3);
    std::map<std::string, std::string> proteins = fasta_records(read_file(d / "out.faa"));
    EXPECT_EQ(proteins.size(), genes.size());
    std::map<std::string, int> ids;
    for (const std::string& line : lines_of(gff3)) {
        size_t at = line.find("ID=");
        if (at != std::string::npos) ids[line.substr(at + 3, line.find(';', at) - at - 3)]++;
    }
    for (const auto& [id, n] : ids) EXPECT_EQ(n, id.find(".cds") == std::string::npos ? 1 : n) << id;
    std::string results = read_file(d / "out.res");
    size_t listed = 0;
    for (size_t at = 0; (at = results.find(" Assembled gene:", at)) != std::string::npos; at++) listed++;
    EXPECT_EQ(listed, genes.size());
    for (const auto& [id, protein] : proteins) EXPECT_NE(results.find(protein), std::string::npos) << id;

    if (fs::path gt = find_program("gt"); !gt.empty()) {
        Result v = run(gt, {"gff3validator", "out.gff3"}, d.path, {});
        EXPECT_EQ(v.status, 0) << v.out << v.err;
    }
    if (fs::path gffread = find_program("gffread"); !gffread.empty()) {
        fs::remove(d / (genome + ".fai"));
        Result g = run(gffread, {"-g", genome, "-S", "-y", "ref.faa", "out.gff3"}, d.path, {});
        ASSERT_EQ(g.status, 0) << g.err;
        std::map<std::string, std::string> ref = fasta_records(read_file(d / "ref.faa"));
        for (const auto& [id, protein] : proteins) EXPECT_EQ(protein, ref[id + ".mRNA"]) << id;
    }
}

TEST(ExtendedBatch, ExamplesGiveGenesInEveryOutput) {
    TempDir d;
    std::string genome;
    std::vector<std::string> names = {"ddah.seq", "ltbtnf.seq", "svf.seq"};
    for (const std::string& name : names) {
        copy_example(name, d.path);
        genome += fasta_record(name, example_letters(name));
    }
    d.write("genome.fa", genome);
    Result r = run_extended(d, names);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<GeneLine> genes = genes_of(read_file(d / "out.gff3"));
    EXPECT_GE(genes.size(), 2u);
    // The results file keeps the faithful pass's section headers.
    std::string results = read_file(d / "out.res");
    for (const std::string& name : names) {
        EXPECT_NE(results.find("******** User SEQ (file " + name + "), Direct Strand ********"), std::string::npos);
        EXPECT_NE(results.find(" ******* User SEQ (file " + name + "), Inverted Strand ********"), std::string::npos);
    }
    expect_consistent(d, "genome.fa");

    // --quiet leaves only errors; an input the faithful pass would warn
    // about (several records) is told about unless quiet.
    d.write("two.fa", fasta_record("a", example_letters("ddah.seq")) + fasta_record("b", example_letters("svf.seq")));
    Result noisy = run_extended(d, {"two.fa"});
    EXPECT_EQ(noisy.status, 0);
    EXPECT_NE(noisy.err.find("2 records, only the first is analysed"), std::string::npos) << noisy.err;
    Result quiet = run_extended(d, {"--quiet", "two.fa"});
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.err, "");
    // --progress reports also into a file.
    Result progress = run_extended(d, {"--progress", "ddah.seq", "svf.seq"});
    EXPECT_EQ(progress.status, 0);
    EXPECT_NE(progress.err.find("orvellacite-batch: 2\n"), std::string::npos) << progress.err;
}

// Windows of the human training entry as records, and a 3 Mb record made
// of random DNA with an example gene at known places, some inside the
// overlaps of its chunks: the same outputs at --jobs 1 and 4, and each
// embedded gene found once.
TEST(ExtendedBatch, RecordsAndChunksAtAnyJobs) {
    TempDir d;
    // Four 30 kb windows of BA000025 (bases 180000, 240000, 300000 and
    // 360000 on), from the training genes.
    std::string records = read_file(fs::path(ORV_TEST_DIR) / "field" / "data" / "ba000025-windows.fa");
    ASSERT_FALSE(records.empty());
    std::string ddah = example_letters("ddah.seq");
    std::string gene = ddah.substr(300, 2200);  // the example's gene, letters 301-2500
    std::string random(3000000, 'A');
    std::uint32_t state = 12345;
    for (char& c : random) {
        state = state * 1664525u + 1013904223u;
        c = "ACGT"[state >> 30];
    }
    const std::vector<long> places = {400000, 930000, 1830000, 2500000};  // 0-based starts
    for (long p : places) random.replace(p, gene.size(), gene);
    records += fasta_record("long", random);
    d.write("records.fa", records);

    Result one = run_extended(d, {"--records", "--jobs", "1", "records.fa"});
    ASSERT_EQ(one.status, 0) << one.err;
    std::string gff3 = read_file(d / "out.gff3"), faa = read_file(d / "out.faa"), res = read_file(d / "out.res");
    Result four = run_extended(d, {"--records", "--jobs", "4", "records.fa"});
    ASSERT_EQ(four.status, 0) << four.err;
    EXPECT_EQ(read_file(d / "out.gff3"), gff3);
    EXPECT_EQ(read_file(d / "out.faa"), faa);
    EXPECT_EQ(read_file(d / "out.res"), res);

    std::vector<GeneLine> genes = genes_of(gff3);
    std::map<std::string, int> per_record;
    for (const GeneLine& g : genes) per_record[g.seqid]++;
    for (long from : {180000L, 240000L, 300000L, 360000L}) {
        EXPECT_GT(per_record["w" + std::to_string(from)], 0) << from;
    }
    // Each copy of the gene once, where the example has it (411-2335, as
    // the examples' run finds it); random DNA beside it may hold genes of
    // its own, but no two genes of one strand overlap.
    for (long p : places) {
        int found = 0;
        for (const GeneLine& g : genes) {
            found += g.seqid == "long" && g.strand == '+' && g.first == p + 411 - 300 && g.last == p + 2335 - 300;
        }
        EXPECT_EQ(found, 1) << p;
    }
    for (size_t i = 1; i < genes.size(); i++) {
        for (size_t j = 0; j < i; j++) {
            if (genes[i].seqid == genes[j].seqid && genes[i].strand == genes[j].strand) {
                EXPECT_TRUE(genes[i].first > genes[j].last || genes[j].first > genes[i].last)
                    << genes[i].seqid << " " << genes[i].first << " " << genes[j].first;
            }
        }
    }
    expect_consistent(d, "records.fa");
}

}  // namespace
