// The example bank damaged one file at a time, read by every bank operation
// through the fuzz entry functions, which check that nothing overruns the
// caller's buffers, every slot is closed again and the bank is unchanged:
// files cut at many lengths, header values pointing past the end (or
// nowhere), and runs whose 0 record is gone, so that they end only where
// their file ends.
#include <fstream>
#include <sstream>

#include "batch/bankrecords.h"
#include "reliability/replay.h"
#include "support/files.h"
#include "support/process.h"
#include "support/testdata.h"

namespace fs = std::filesystem;
using namespace reliability;

namespace {

std::string example_file(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::ifstream in(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK" / lower, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Damage {
    std::string label;
    std::string bytes;
};

// Every damaged form of one bank file.
std::vector<Damage> damages(const std::string& file) {
    std::vector<Damage> out;
    const std::size_t n = file.size();
    for (std::size_t cut : {std::size_t(0), std::size_t(1), std::size_t(3), std::size_t(4), std::size_t(5),
                            std::size_t(7), std::size_t(8), std::size_t(9), std::size_t(12), std::size_t(17),
                            n / 3, n / 2, n - 1}) {
        if (cut < n) out.push_back({"cut at " + std::to_string(cut), file.substr(0, cut)});
    }
    const i32 records = i32(n / 4);
    for (i32 header : {i32(0), i32(1), i32(2), i32(-1), INT32_MIN, INT32_MAX, records + 1, records + 100,
                       i32(0x10000), i32(0x20000000)}) {
        std::string b = file;
        if (b.size() >= 4) b.replace(0, 4, le32(header));
        out.push_back({"header " + std::to_string(header), b});
    }
    // The run terminators and empty addresses replaced: by the next record,
    // by the last record, and by a record far past the end.
    for (i32 fill : {i32(2), records, i32(0x7FFFFFF0)}) {
        std::string b = file;
        for (std::size_t at = 4; at + 4 <= b.size(); at += 4)
            if (b.compare(at, 4, std::string(4, '\0')) == 0) b.replace(at, 4, le32(fill));
        out.push_back({"no 0 records, " + std::to_string(fill), b});
    }
    return out;
}

struct BankTarget {
    const char* name;
    Entry entry;
    std::vector<std::string> files;
    std::vector<std::string> params;  // parameter bytes, one run each
    std::vector<std::string> tails;   // for the name search: the names looked for
};

std::string u16le(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }

std::vector<BankTarget> bank_targets() {
    std::vector<BankTarget> t;
    {
        BankTarget seq{"bank_seq", fuzz::fuzz_bank_seq,
                       {"nseq0.ban", "nseq.ban", "nseqc0.ban", "nseqc1.ban", "NDIC.BAN"}, {}, {}};
        // Entry and sequence limit (9999, 31, 64 ...).
        for (auto [entry, limit] : {std::pair{2, 0}, {3, 3}, {4, 6}, {5, 0}, {6, 1}, {7, 0}})
            seq.params.push_back(le32(entry) + char(limit));
        t.push_back(seq);
    }
    {
        BankTarget entries{"bank_entries", fuzz::fuzz_bank_entries,
                           {"nft0.ban", "nft1.ban", "nftn0.ban", "nftn1.ban", "nftn.ban", "nnam0.ban", "nref0.ban",
                            "nref1.ban", "NDIC.BAN"},
                           {}, {}};
        // Entry, capacity, number of features, other group code (40, 11, 30, 41 ...).
        for (auto [entry, cap, nsite, code] :
             {std::tuple{2, 999, 150, 0}, {3, 100, 3, 4}, {4, 2, 199, 5}, {5, 999, 3, 1}, {6, 50, 20, 2}})
            entries.params.push_back(le32(entry) + u16le(cap) + u16le(nsite) + char(code));
        t.push_back(entries);
    }
    {
        BankTarget texts{"bank_texts", fuzz::fuzz_bank_texts,
                         {"nft.ban", "nnam2.ban", "nnam.ban", "ncc0.ban", "ncc.ban", "NDIC.BAN", "NDIC2.BAN"},
                         {},
                         {}};
        // Data file record, sorted position, entry, capacity, group code.
        for (auto [adr, nzap, entry, cap, code] :
             {std::tuple{2, 2, 2, 1499, 0}, {3, 3, 3, 500, 1}, {5, 4, 4, 40, 2}, {9, 6, 6, 3, 9}, {7, 5, 5, 1499, 11}})
            texts.params.push_back(le32(adr) + le32(nzap) + le32(entry) + u16le(cap) + char(code));
        t.push_back(texts);
    }
    t.push_back({"bank_search",
                 fuzz::fuzz_bank_search,
                 {"nind2.ban", "nind.ban", "0nind.rev", "1nind.rev", "nind0.ban", "NDIC.BAN", "NDIC2.BAN"},
                 {""},
                 {"ECOLAC", "V00451", "M11904", "", "A", "ZZZZ", "M9"}});
    return t;
}

// Names the target in the test list instead of its bytes.
void PrintTo(const BankTarget& t, std::ostream* os) { *os << t.name; }

class DamagedBank : public ::testing::TestWithParam<BankTarget> {};

}  // namespace

TEST_P(DamagedBank, EveryFileDamagedInEveryWay) {
    const BankTarget& t = GetParam();
    std::vector<std::string> files;
    for (const std::string& name : t.files) files.push_back(example_file(name));
    const std::vector<std::string> no_tail{std::string()};
    const bool search = !t.tails.empty();
    for (std::size_t i = 0; i < files.size(); ++i) {
        ASSERT_FALSE(files[i].empty()) << t.files[i];
        for (const Damage& d : damages(files[i])) {
            std::vector<std::string> bank = files;
            bank[i] = d.bytes;
            for (const std::string& params : t.params) {
                for (const std::string& tail : search ? t.tails : no_tail) {
                    replay(t.entry, bank_input(params, bank, search ? &tail : nullptr), t.files[i] + " " + d.label);
                    if (HasFailure()) return;
                }
            }
        }
    }
}

TEST_P(DamagedBank, FilesMissingFromTheEnd) {
    const BankTarget& t = GetParam();
    std::vector<std::string> files;
    for (const std::string& name : t.files) files.push_back(example_file(name));
    // An input that stops before file k leaves files k and later out of the bank.
    for (std::size_t k = 0; k <= files.size(); ++k) {
        std::vector<std::string> bank(files.begin(), files.begin() + k);
        for (const std::string& params : t.params) {
            replay(t.entry, bank_input(params, bank), t.name + (" with " + std::to_string(k) + " files"));
            if (HasFailure()) return;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Operations, DamagedBank, ::testing::ValuesIn(bank_targets()),
                         [](const auto& info) { return std::string(info.param.name); });

// A bank file cut short of the records its header promises gives other
// results than the bank that was written: the bank run and the batch tool's
// bank input end with the file named instead.
TEST(DamagedBankRefused, FileShorterThanItsHeaderSays) {
    // The batch tool names its records by number: it reads no entry names.
    for (auto [name, batch_reads] : {std::pair{"nseq.ban", true}, {"nseqc1.ban", true}, {"nft.ban", true},
                                     {"nft1.ban", true}, {"nftn.ban", true}, {"nnam.ban", false}}) {
        SCOPED_TRACE(name);
        orv_test::TempDir dir;
        orv_test::install_data(dir.path);
        fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", dir / "GENBANK");
        fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / "bank.nom", dir / "bank.nom");
        const fs::path file = dir / "GENBANK" / name;
        fs::resize_file(file, fs::file_size(file) / 2);
        const std::string report = std::string(name) + " is shorter than its header says";

        std::vector<batch::Record> records;
        std::string error;
        EXPECT_EQ(batch::read_bank_entries((dir / "GENBANK").string(), (dir / "bank.nom").string(), &records,
                                           &error),
                  !batch_reads);
        if (batch_reads) {
            EXPECT_EQ(error.rfind("damaged bank: ", 0), 0u) << error;
            EXPECT_NE(error.find(report), std::string::npos) << error;
        }

        const orv_test::Result r =
            orv_test::run_program(dir.path, "Down Enter text:bank.nom Enter Enter Enter Enter Enter Enter");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("damaged bank: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(report), std::string::npos) << r.err;
    }
}
