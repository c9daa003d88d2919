// The batch tool's GFF3, protein FASTA, records, windows and comparison,
// checked against its own results file and with a GFF3 validator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sstream>

#include "batch/compare.h"
#include "batch/options.h"
#include "batch/records.h"
#include "support/files.h"
#include "support/process.h"
#include "support/testdata.h"
#include "support/text.h"

using namespace orv_test;

namespace {

std::vector<std::string> split(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::string item;
    std::istringstream in(text);
    while (std::getline(in, item, sep)) {
        if (!item.empty() && item.back() == '\r') item.pop_back();
        out.push_back(item);
    }
    return out;
}

std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// A validator on the search path, or empty.
fs::path find_gt() {
    const char* path = std::getenv("PATH");
    for (const std::string& dir : split(path ? path : "", ':')) {
        if (!dir.empty() && fs::exists(fs::path(dir) / "gt")) return fs::path(dir) / "gt";
    }
    return {};
}

void expect_valid_gff3(const fs::path& file) {
    fs::path gt = find_gt();
    if (gt.empty()) GTEST_SKIP() << "gt (genometools) is not installed; scripts/setup installs it";
    Result r = run(gt, {"gff3validator", "-typecheck", "so", file.string()}, file.parent_path(), {});
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("input is valid GFF3"), std::string::npos) << r.out << r.err;
}

// A pass as the results file or the field outputs tell it.
struct Region {
    long first, last;
    std::string text;
    bool operator==(const Region& o) const {
        return first == o.first && last == o.last && text == o.text;
    }
};
struct Pass {
    std::vector<Region> regions;         // first, last on the analysed strand; 73 letters
    std::vector<std::pair<long, long>> exons;
    std::string gene;
};

// The passes of a results file, in order.
std::vector<Pass> passes_of_results(const std::string& results) {
    std::vector<Pass> out;
    std::vector<std::string> lines = split(results, '\n');
    for (size_t i = 0; i < lines.size(); i++) {
        const std::string& l = lines[i];
        if (l.find("********") != std::string::npos) out.emplace_back();
        int k;
        long s, e;
        if (std::sscanf(l.c_str(), " %d Start %ld End %ld", &k, &s, &e) == 3) {
            out.back().regions.push_back({s, e, rtrim(lines.at(i + 1).substr(3))});
        }
        if (l == " Assembled gene:") {
            std::istringstream list(lines.at(i + 1));
            std::string item;
            while (list >> item) {
                out.back().exons.push_back({std::stol(item), std::stol(item.substr(item.find('-') + 1))});
            }
            out.back().gene = rtrim(lines.at(i + 2).substr(3));
        }
    }
    return out;
}

// The GFF3 columns of the lines that are not comments.
std::vector<std::vector<std::string>> features(const std::string& gff3) {
    std::vector<std::vector<std::string>> out;
    for (const std::string& l : split(gff3, '\n')) {
        if (!l.empty() && l[0] != '#') out.push_back(split(l, '\t'));
    }
    return out;
}

std::string attribute(const std::vector<std::string>& f, const std::string& key) {
    for (const std::string& kv : split(f.at(8), ';')) {
        if (kv.rfind(key + "=", 0) == 0) return kv.substr(key.size() + 1);
    }
    return "";
}


// The passes told by the GFF3 and FASTA files for the record `seqid` of
// `length` letters, mapped back to the analysed strand of each pass; an
// exon's stop codon is taken off again, as the results file lists exons.
std::vector<Pass> passes_of_outputs(const std::string& gff3, const std::string& fa,
                                    const std::string& seqid, long length, int npasses) {
    std::vector<Pass> out(npasses);
    std::vector<std::vector<std::pair<long, long>>> stops(npasses);
    std::map<std::string, std::string> proteins = fasta_records(fa);
    for (const auto& f : features(gff3)) {
        if (f[0] != seqid) continue;
        std::string id = f[2] == "stop_codon" ? attribute(f, "Parent") : attribute(f, "ID");
        int p = std::stoi(id.substr(id.find(".p") + 2)) - 1;
        long first = std::stol(f[3]), last = std::stol(f[4]);
        if (f[6] == "-") std::tie(first, last) = std::make_pair(length - last + 1, length - first + 1);
        std::string pass_id = seqid + ".p" + std::to_string(p + 1);
        if (f[2] == "CDS_region") out.at(p).regions.push_back({first, last, proteins.at(id).substr(0, 73)});
        if (f[2] == "CDS") out.at(p).exons.push_back({first, last});
        if (f[2] == "gene") out.at(p).gene = proteins.at(pass_id + ".gene");
        if (f[2] == "stop_codon") stops.at(p).push_back({first, last});
    }
    for (int p = 0; p < npasses; p++) {
        for (const auto& stop : stops[p]) {
            int taken = 0;
            for (auto& e : out[p].exons) {
                if (stop == std::make_pair(e.second - 2, e.second)) e.second -= 3, taken++;
            }
            EXPECT_EQ(taken, 1) << "a stop codon that ends no exon";
        }
    }
    return out;
}

void expect_same_passes(const std::vector<Pass>& want, const std::vector<Pass>& got) {
    ASSERT_EQ(want.size(), got.size());
    for (size_t p = 0; p < want.size(); p++) {
        SCOPED_TRACE("pass " + std::to_string(p + 1));
        EXPECT_EQ(want[p].regions, got[p].regions);
        EXPECT_EQ(want[p].exons, got[p].exons);
        // The protein file translates the spliced CDS; the results file
        // joins the exon texts: a gene is in both or in neither.
        EXPECT_EQ(want[p].gene.empty(), got[p].gene.empty());
    }
}

std::string example_letters(const std::string& name) {
    std::vector<batch::Record> r;
    std::string error;
    EXPECT_TRUE(batch::read_records(read_file(fs::path(ORV_SOURCE_DIR) / "examples" / name), &r, &error));
    return r.at(0).letters;
}

// A FASTA record in lines of 60 letters, as the sequence reader expects.
std::string fasta_record(const std::string& title, const std::string& letters) {
    std::string out = ">" + title + "\n";
    for (size_t i = 0; i < letters.size(); i += 60) out += letters.substr(i, 60) + "\n";
    return out;
}

const char* const EXAMPLES[][2] = {{"ddah.seq", "2800"}, {"svf.seq", "590"}, {"ltbtnf.seq", "8500"}};

}  // namespace

TEST(FieldOptions, Parsing) {
    auto parse = [](std::vector<std::string> args, batch::BatchOptions* opt) {
        std::vector<char*> argv = {const_cast<char*>("orvellacite-batch")};
        for (std::string& a : args) argv.push_back(a.data());
        std::string error;
        return batch::parse_batch_args(static_cast<int>(argv.size()), argv.data(), opt, &error);
    };
    batch::BatchOptions opt;
    ASSERT_EQ(parse({"--gff3", "g", "--proteins=p", "--records", "--compare", "--tile", "6000,500", "a"}, &opt),
              batch::ParseResult::run);
    EXPECT_EQ(opt.gff3, "g");
    EXPECT_EQ(opt.proteins, "p");
    EXPECT_TRUE(opt.records);
    EXPECT_TRUE(opt.compare);
    EXPECT_EQ(opt.tile_length, 6000);
    EXPECT_EQ(opt.tile_overlap, 500);
    for (const char* tile : {"99,0", "9999,0", "500,500", "500,-1", "500", "500,10x", ",", "9998,"}) {
        SCOPED_TRACE(tile);
        EXPECT_EQ(parse({"--tile", tile, "a"}, &opt), batch::ParseResult::error);
    }
    EXPECT_EQ(parse({"--records=yes", "a"}, &opt), batch::ParseResult::error);
    EXPECT_EQ(parse({"--gff3", "a"}, &opt), batch::ParseResult::error);  // no file left
}

// Every region, exon and amino-acid text of the results file is in the GFF3
// and the FASTA, with the inverted strand mapped back; the GFF3 validates;
// more processes give the same files.
TEST(FieldOutputs, AgreeWithTheResultsFile) {
    TempDir d;
    fs::create_directories(d / "data");
    install_data(d / "data");
    auto args = [](const std::string& gff3, const std::string& fa, const std::string& jobs) {
        std::vector<std::string> a = {"--data", "data", "--jobs", jobs, "--gff3", gff3, "--proteins", fa};
        for (const auto& e : EXAMPLES) a.push_back(e[0]);
        return a;
    };
    for (const auto& e : EXAMPLES) copy_example(e[0], d.path);
    Result r = run_batch(args("out.gff3", "out.fa", "1"), d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string gff3 = read_file(d / "out.gff3"), fa = read_file(d / "out.fa");
    expect_valid_gff3(d / "out.gff3");

    std::vector<Pass> results = passes_of_results(read_file(d / "EXONS.RES"));
    ASSERT_EQ(results.size(), 6u);
    size_t at = 0, genes = 0;
    for (const auto& e : EXAMPLES) {
        SCOPED_TRACE(e[0]);
        EXPECT_NE(gff3.find(std::string("##sequence-region ") + e[0] + " 1 " + e[1] + "\n"), std::string::npos);
        std::vector<Pass> want(results.begin() + at, results.begin() + at + 2);
        at += 2;
        for (const Pass& p : want) genes += !p.exons.empty();
        expect_same_passes(want, passes_of_outputs(gff3, fa, e[0], std::stol(e[1]), 2));
    }
    EXPECT_GE(genes, 3u);  // the fixture dictionary yields genes to check
    EXPECT_NE(gff3.find("\tstop_codon\t"), std::string::npos);  // and exons closed by their stop

    r = run_batch(args("j.gff3", "j.fa", "3"), d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d / "j.gff3"), gff3);
    EXPECT_EQ(read_file(d / "j.fa"), fa);
}

// Records of one file analysed on their own; a long one in windows whose
// features map back onto the record.
TEST(FieldOutputs, RecordsAndWindows) {
    TempDir d;
    fs::create_directories(d / "data");
    install_data(d / "data");
    std::string ddah = example_letters("ddah.seq"), svf = example_letters("svf.seq");
    std::string longer = example_letters("ltbtnf.seq") + ddah;  // 11300 letters
    write_file(d / "many.fa", ">a first\n" + ddah + "\n>b\n" + svf + "\n>long\n" + longer + "\n");
    std::string window = longer.substr(5300);
    write_file(d / "w.seq", fasta_record("w", window));

    Result r = run_batch({"--data", "data", "--tile", "6000,700", "--gff3", "many.gff3",
                          "--proteins", "many.fa.out", "many.fa"}, d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string results = read_file(d / "EXONS.RES");
    for (const char* name : {"a", "b", "long:1-6000", "long:5301-11300"}) {
        EXPECT_NE(results.find(std::string("(file ") + name + "), Direct Strand"), std::string::npos) << name;
    }
    std::string gff3 = read_file(d / "many.gff3");
    EXPECT_NE(gff3.find("##sequence-region long 1 11300\n"), std::string::npos);
    EXPECT_EQ(gff3.find("##sequence-region long", gff3.find("##sequence-region long") + 1), std::string::npos);
    expect_valid_gff3(d / "many.gff3");

    // The second window's passes (3 and 4 of the record) are those of the
    // window analysed alone, moved by its offset.
    r = run_batch({"--data", "data", "--gff3", "w.gff3", "--proteins", "w.fa", "--out", "w.res", "w.seq"}, d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<Pass> alone = passes_of_outputs(read_file(d / "w.gff3"), read_file(d / "w.fa"), "w.seq", 6000, 2);
    std::vector<Pass> in_record =
        passes_of_outputs(gff3, read_file(d / "many.fa.out"), "long", 11300, 4);
    // Direct pass: record positions are the window's moved by its offset.
    // Inverted pass: the window ends at the record's end, so mapping back
    // over the whole record gives the window's inverted positions already.
    std::vector<Pass> moved(in_record.begin() + 2, in_record.end());
    for (Region& g : moved[0].regions) g.first -= 5300, g.last -= 5300;
    for (auto& e : moved[0].exons) e.first -= 5300, e.second -= 5300;
    ASSERT_FALSE(alone[0].regions.empty());
    ASSERT_FALSE(alone[1].regions.empty());
    expect_same_passes(alone, moved);

    // A gzip-compressed record file reads as the plain one.
    ASSERT_EQ(std::system(("gzip -c '" + (d / "many.fa").string() + "' > '" + (d / "many.fa.gz").string() + "'").c_str()), 0);
    r = run_batch({"--data", "data", "--tile", "6000,700", "--out", "gz.res", "many.fa.gz"}, d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(read_file(d / "gz.res"), results);
}

// The comparison table agrees with the figures of the direct-strand gene
// in the GFF3 against the flat files' CDS.
TEST(FieldOutputs, CompareTable) {
    TempDir d;
    fs::create_directories(d / "data");
    install_data(d / "data");
    std::vector<std::string> args = {"--data", "data", "--compare", "--jobs", "2", "--gff3", "c.gff3"};
    const char* names[] = {"ddah", "ltbtnf", "svf"};
    for (const char* n : names) {
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "bench" / "peers" / (std::string(n) + ".gb"), d / (std::string(n) + ".gb"));
        args.push_back(std::string(n) + ".gb");
    }
    Result r = run_batch(args, d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string gff3 = read_file(d / "c.gff3");
    std::vector<batch::CompareRow> rows;
    for (const char* n : names) {
        std::vector<batch::Record> rec;
        std::string error;
        ASSERT_TRUE(batch::read_records(read_file(d / (std::string(n) + ".gb")), &rec, &error));
        std::vector<batch::Interval> gene;
        for (const auto& f : features(gff3)) {
            if (f[0] == n && f[2] == "CDS" && attribute(f, "ID") == std::string(n) + ".p1.cds") {
                gene.push_back({std::stol(f[3]), std::stol(f[4])});
            }
        }
        long length = static_cast<long>(rec[0].letters.size());
        rows.push_back({n, length, batch::score_intervals(length, batch::direct_cds_intervals(rec[0]), gene)});
    }
    EXPECT_EQ(r.out, batch::compare_table(rows));

    write_file(d / "plain.fa", ">x\nACGTACGTACGT\n");
    r = run_batch({"--data", "data", "--compare", "plain.fa"}, d.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--compare"), std::string::npos) << r.err;
    write_file(d / "broken.gb", "LOCUS X\nFEATURES\n     CDS             join(1..\nORIGIN\n        1 acgt\n//\n");
    r = run_batch({"--data", "data", "--compare", "broken.gb"}, d.path);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("broken.gb"), std::string::npos) << r.err;
}
