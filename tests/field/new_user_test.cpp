// What a first run of the batch tool meets: gene proteins as their GFF3
// translates, warnings for inputs it would analyse only in part, standard
// input, genes found twice where tiles meet, and the overview picture.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "support/files.h"
#include "support/outputs.h"
#include "support/png.h"
#include "support/process.h"
#include "support/testdata.h"
#include "support/text.h"
#include "batch/options.h"

using namespace orv_test;

namespace {

const fs::path DATA = fs::path(ORV_SOURCE_DIR) / "data";
const fs::path EXAMPLES = fs::path(ORV_SOURCE_DIR) / "examples";




// The batch run of one example on the bundled data, with GFF3 and proteins.
Result run_example(const TempDir& d, const std::string& name) {
    copy_example(name, d.path);
    return run_batch({"--data", DATA.string(), "--out", "out.res", "--gff3", name + ".gff3", "--proteins",
                      name + ".faa", name},
                     d.path);
}

}  // namespace

// The gene proteins are what a GFF3 reader makes of the gene models and the
// sequence: the spliced CDS from the first CDS's phase, "*" for a stop.
TEST(NewUser, GeneProteinsAreTheGff3Translations) {
    fs::path gffread = find_program("gffread");
    if (gffread.empty()) GTEST_SKIP() << "gffread is not installed; scripts/setup installs it";
    TempDir d;
    for (const char* name : {"ltbtnf.seq", "svf.seq", "ddah.seq"}) {
        SCOPED_TRACE(name);
        Result r = run_example(d, name);
        ASSERT_EQ(r.status, 0) << r.err;
        // The example as FASTA named by its GFF3 sequence name.
        std::string letters = read_file(d / name);
        write_file(d / "genome.fa", ">" + std::string(name) + "\n" + letters.substr(letters.find('\n') + 1));
        fs::remove(d / "genome.fa.fai");
        Result g = run(gffread, {"-g", "genome.fa", "-S", "-y", "ref.faa", std::string(name) + ".gff3"}, d.path, {});
        ASSERT_EQ(g.status, 0) << g.err;
        std::map<std::string, std::string> ours = fasta_records(read_file(d / (std::string(name) + ".faa")));
        std::map<std::string, std::string> ref = fasta_records(read_file(d / "ref.faa"));
        int genes = 0;
        for (const auto& [id, protein] : ours) {
            if (id.size() < 5 || id.compare(id.size() - 5, 5, ".gene") != 0) continue;
            genes++;
            EXPECT_EQ(protein, ref[id.substr(0, id.size() - 5) + ".mRNA"]) << id;
        }
        EXPECT_GT(genes, 0);
    }
}

// A gene model whose spliced CDS holds a stop is marked in both files and
// counted on standard error; the others are not marked.
TEST(NewUser, InternalStopsAreMarked) {
    TempDir d;
    Result r = run_example(d, "ltbtnf.seq");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err,
              "orvellacite-batch: 1 of 2 gene models have an internal stop codon in their spliced CDS "
              "(marked internal_stop)\n");
    int marked_mrna = 0;
    for (const std::string& line : lines_of(read_file(d / "ltbtnf.seq.gff3"))) {
        if (line.find("internal_stop=true") == std::string::npos) continue;
        marked_mrna++;
        EXPECT_NE(line.find("\tmRNA\t"), std::string::npos) << line;
        EXPECT_NE(line.find("ID=ltbtnf.seq.p2.mRNA;"), std::string::npos) << line;
    }
    EXPECT_EQ(marked_mrna, 1);
    std::string faa = read_file(d / "ltbtnf.seq.faa");
    std::map<std::string, std::string> proteins = fasta_records(faa);
    EXPECT_NE(proteins["ltbtnf.seq.p2.gene"].find('*'), std::string::npos);
    EXPECT_EQ(proteins["ltbtnf.seq.p1.gene"].find_first_of("*x_"), std::string::npos);
    for (const std::string& line : lines_of(faa)) {
        if (line[0] != '>' || line.find(".gene ") == std::string::npos) continue;
        bool marked = line.size() > 14 && line.compare(line.size() - 14, 14, " internal_stop") == 0;
        EXPECT_EQ(marked, line.rfind(">ltbtnf.seq.p2.gene ", 0) == 0) << line;
    }
}

// An option given twice is named on standard error; the last one is used.
TEST(NewUser, RepeatedOptionsAreWarnedAbout) {
    struct Case {
        std::vector<std::string> args;
        std::string out;
        std::vector<std::string> warnings;
    };
    const Case cases[] = {
        {{"--out", "a", "--out", "b", "x.seq"}, "b", {"--out is given more than once: the last one is used"}},
        {{"--out=a", "--out", "b", "--out", "c", "x.seq"}, "c", {"--out is given more than once: the last one is used"}},
        {{"--jobs", "2", "--out", "a", "--jobs", "3", "--data", "d", "--data", "d", "x.seq"}, "a",
         {"--jobs is given more than once: the last one is used",
          "--data is given more than once: the last one is used"}},
        {{"--out", "a", "--records", "--records", "x.seq"}, "a", {}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        std::vector<char*> argv = {const_cast<char*>("orvellacite-batch")};
        for (std::string& a : args) argv.push_back(a.data());
        batch::BatchOptions opt;
        std::string error;
        ASSERT_EQ(batch::parse_batch_args(static_cast<int>(argv.size()), argv.data(), &opt, &error),
                  batch::ParseResult::run);
        EXPECT_EQ(opt.out, c.out);
        EXPECT_EQ(opt.warnings, c.warnings);
    }
    TempDir d;
    Result r = run_batch({"--out", "a.res", "--out", "b.res", "missing.seq"}, d.path);
    EXPECT_EQ(r.err.rfind("orvellacite-batch: --out is given more than once: the last one is used\n", 0), 0u)
        << r.err;
}

namespace {

std::string letters_record(const std::string& title, size_t n) {
    std::string out = ">" + title + "\n";
    const char* bases = "ACGTTGCAAGCT";
    for (size_t i = 0; i < n; i++) out += std::string(1, bases[(i * 7 + i / 13) % 12]) + ((i + 1) % 60 ? "" : "\n");
    return out + "\n";
}

}  // namespace

// A file the run would analyse only in part, or not as DNA, gets one line on
// standard error and the usual results; under --records a file in another
// format is refused.
TEST(NewUser, PartialAnalysesAreWarnedAbout) {
    struct Case {
        const char* file;
        std::string bytes;
        bool records;
        int status;
        std::string err;  // after "orvellacite-batch: FILE: "
    };
    const std::string bases = "\n" + letters_record("x", 300).substr(3);
    const Case cases[] = {
        {"multi.fa", letters_record("a", 300) + letters_record("b", 300), false, 0,
         "2 records, only the first is analysed: use --records"},
        {"long.fa", letters_record("a", 12000), false, 0,
         "12000 letters, only the first 9998 are analysed: use --records --tile 9998,1000"},
        {"x.fa.gz", std::string("\x1f\x8b\x08\0\0\0\0\0", 8) + "\x03garbage", false, 0,
         "gzip-compressed, analysed as it is: use --records, which reads it uncompressed"},
        {"binary.dat", std::string("ACGT\0\0\1\2ACGT", 12), false, 0,
         "not a text file: the analysis reads DNA sequence text"},
        {"empty.fa", "", false, 0, "empty, nothing to analyse"},
        {"protein.fa", ">p\nMKVLAAGIVGLLLAQWERTYIPSDFHKLCVNMEEQRS\n", false, 0,
         "looks like protein, not DNA: the analysis reads DNA"},
        {"protein.fa", ">p\nMKVLAAGIVGLLLAQWERTYIPSDFHKLCVNMEEQRS\n", true, 0,
         "looks like protein, not DNA: the analysis reads DNA"},
        {"one.fa", letters_record("a", 300), false, 0, ""},
        {"x.gcg", "human gene\n x.gcg  Length: 12  Check: 1234  ..\n\n       1  ACGTACGTAC GT" + bases, true, 2,
         "a GCG file; --records reads FASTA, GenBank, EMBL and plain sequence: convert it to FASTA"},
        {"x.ig", ";a comment\nX\nACGTACGT1" + bases, true, 2,
         "an IntelliGenetics file; --records reads FASTA, GenBank, EMBL and plain sequence: convert it to FASTA"},
        {"x.nbrf", "ENTRY           X  #type DNA\nSEQUENCE\n" + bases, true, 2,
         "a CODATA/NBRF file; --records reads FASTA, GenBank, EMBL and plain sequence: convert it to FASTA"},
        {"x.ace", "DNA : \"x\"" + bases, true, 2,
         "an ACEDB file; --records reads FASTA, GenBank, EMBL and plain sequence: convert it to FASTA"},
        {"x.asn", "Seq-entry ::= seq {\n  id { local str \"x\" } }\n", true, 2,
         "an ASN.1 file; --records reads FASTA, GenBank, EMBL and plain sequence: convert it to FASTA"},
        {"twice.fa.gz",
         std::string("\x1f\x8b\x08\x00\x00\x00\x00\x00\x02\x03\x93\xef\xe6\x60\x00\x01\x26\xe6\xcd\xde\x4f\x8a\x4a"
                     "\xca\xf8\x19\x13\xf5\x18\x2c\x5d\x25\xee\xf3\x00\x05\x01\x47\x23\xeb\xe4\x1d\x00\x00\x00",
                     45),
         true, 2, "compressed twice (gunzip it once more)"},
        {"x.txt", "name: value {}" + bases, true, 2,
         "in no format the records reader knows; --records reads FASTA, GenBank, EMBL and plain sequence: "
         "convert it to FASTA"},
    };
    TempDir d;
    fs::create_directories(d / "data");
    install_data(d / "data");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.records ? " --records" : ""));
        write_file(d / c.file, c.bytes);
        std::vector<std::string> args = {"--data", "data", "--out", "out.res"};
        if (c.records) args.push_back("--records");
        args.push_back(c.file);
        Result r = run_batch(args, d.path);
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.err, c.err.empty() ? "" : "orvellacite-batch: " + std::string(c.file) + ": " + c.err + "\n");
    }
}

// Standard input and pipes are read once, as a file of that name would be.
TEST(NewUser, StandardInputAndPipes) {
    TempDir d;
    fs::create_directories(d / "data");
    install_data(d / "data");
    copy_example("svf.seq", d.path);
    const std::string batch = (fs::path(ORV_BIN_DIR) / "orvellacite-batch").string();
    auto results_of = [&](const std::string& command) {
        fs::remove(d / "out.res");
        Result r = run("/bin/bash", {"-c", batch + " --data data --out out.res " + command}, d.path, {});
        EXPECT_EQ(r.status, 0) << command << "\n" << r.err;
        return read_file(d / "out.res");
    };
    for (const auto& [command, name] : std::vector<std::pair<std::string, std::string>>{
             {"- < svf.seq", "STDIN"}, {"/dev/stdin < svf.seq", "stdin"}, {"svf.seq", "svf.seq"}}) {
        SCOPED_TRACE(command);
        if (name != "svf.seq") fs::copy_file(d / "svf.seq", d / name, fs::copy_options::overwrite_existing);
        std::string want = results_of(name);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(results_of(command), want);
        EXPECT_EQ(results_of("--jobs 2 " + command + " svf.seq"), results_of("--jobs 2 " + name + " svf.seq"));
    }
    // A named pipe, at one job and at two: the bytes it gave are analysed.
    fs::copy_file(d / "svf.seq", d / "fifo");
    const std::string want = results_of("fifo");
    fs::remove(d / "fifo");
    ASSERT_EQ(mkfifo((d / "fifo").c_str(), 0600), 0);
    for (const std::string jobs : {"1", "2"}) {
        fs::remove(d / "out.res");
        // A tool that opened the pipe again would wait for a writer: the timeout ends it.
        Result r = run("/bin/bash", {"-c", "timeout 60 " + batch + " --data data --out out.res --jobs " + jobs +
                                               " fifo & cat svf.seq > fifo; wait $!"}, d.path, {});
        EXPECT_EQ(r.status, 0) << jobs << "\n" << r.err;
        EXPECT_EQ(read_file(d / "out.res"), want) << jobs;
    }
    fs::remove(d / "fifo");
    // Records and windows from a pipe: the GFF3 is that of the file.
    fs::remove(d / "stdin");
    Result piped = run("/bin/bash", {"-c", batch + " --data data --out p.res --records --gff3 p.gff3 <(cat svf.seq)"},
                       d.path, {});
    ASSERT_EQ(piped.status, 0) << piped.err;
    Result file = run_batch({"--data", "data", "--out", "f.res", "--records", "--gff3", "f.gff3", "svf.seq"}, d.path);
    ASSERT_EQ(file.status, 0) << file.err;
    EXPECT_EQ(read_file(d / "p.gff3"), read_file(d / "f.gff3"));
    // A read that fails says why.
    Result bad = run_batch({"--data", "data", "/proc/self/mem"}, d.path);
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "orvellacite-batch: cannot read /proc/self/mem: Input/output error\n");
}

// A bank entry's screen draws its direct-strand CDS in the CDS map, as the
// bank run does; the inverted strand's screen has none.
TEST(NewUser, BankEntryScreensDrawTheCdsMap) {
    TempDir d;
    fs::create_directories(d / "data");
    install_data(d / "data");
    Result r = run_batch({"--data", "data", "--bank", (EXAMPLES / "GENBANK").string(), "--entries",
                          (EXAMPLES / "bank.nom").string(), "--png", "shots", "--direct-only"},
                         d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    // White pixels in the band of the CDS map's line.
    Png png;
    ASSERT_TRUE(read_png(d / "shots" / "entry2.direct.png", &png));
    ASSERT_GE(png.width, 600);
    int white = 0;
    for (int y = 40; y < 48; y++) {
        for (int x = 60; x < 600; x++) {
            const unsigned char* p = &png.rgb[(size_t(y) * png.width + x) * 3];
            white += p[0] == 0xFF && p[1] == 0xFF && p[2] == 0xFF;
        }
    }
    EXPECT_GT(white, 300);
}

// Windows that overlap find the same gene: the GFF3 and the proteins keep the
// model farthest from a window edge shared with a neighbour; the results file
// keeps every window's section.
TEST(NewUser, OneModelWhereTilesMeet) {
    TempDir d;
    copy_example("svf.seq", d.path);
    Result r = run_batch({"--data", DATA.string(), "--records", "--tile", "400,350", "--out", "t.res", "--gff3",
                          "t.gff3", "--proteins", "t.faa", "svf.seq"},
                         d.path);
    ASSERT_EQ(r.status, 0) << r.err;
    std::string results = read_file(d / "t.res");
    size_t found = 0;
    for (size_t at = results.find("Assembled gene"); at != std::string::npos; at = results.find("Assembled gene", at + 1)) {
        found++;
    }
    EXPECT_EQ(found, 5u);  // every window finds the gene
    std::vector<std::string> genes, lines = lines_of(read_file(d / "t.gff3"));
    size_t model_lines = 0;
    for (const std::string& line : lines) {
        if (line.find("\tgene\t") != std::string::npos) genes.push_back(line);
        model_lines += line.find("M11904.p1.") != std::string::npos && line.find("CDS_region") == std::string::npos;
    }
    ASSERT_EQ(genes.size(), 1u);
    // Window 1 (letters 1-400) holds it 70 letters from its inner edge;
    // window 2 (51-450) 58 letters from its left edge, the others closer.
    EXPECT_EQ(genes[0], "M11904\torvellacite\tgene\t109\t330\t4336\t+\t.\tID=M11904.p1.gene");
    EXPECT_EQ(model_lines, 4u);  // gene, mRNA, exon and CDS of the kept model only
    size_t gene_titles = 0;
    for (const std::string& line : lines_of(read_file(d / "t.faa"))) {
        gene_titles += line.find(".gene ") != std::string::npos;
    }
    EXPECT_EQ(gene_titles, 1u);
    EXPECT_NE(read_file(d / "t.faa").find(">M11904.p3.region1 "), std::string::npos);  // regions stay
}
