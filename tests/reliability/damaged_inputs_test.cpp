// Oversized and malformed inputs: through the fuzz entry functions (which
// check the readers' promises) and through the whole program, which must
// end normally and write nothing but its results.
#include <gtest/gtest.h>

#include "reliability/replay.h"
#include "support/files.h"
#include "support/outputs.h"
#include "support/process.h"
#include "support/testdata.h"

using namespace orv_test;
using namespace reliability;

namespace {

std::string repeat(const std::string& s, std::size_t times) {
    std::string out;
    out.reserve(s.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += s;
    return out;
}

const std::string five_mb_line = ">one line\n" + repeat("ACGTTGCAAC", 500000);
const std::string many_lines = ">many lines\n" + repeat("ACGTACGTAC\n", 200000);

}  // namespace

TEST(DamagedInputs, SequenceFiles) {
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"5 MB on one line", five_mb_line},
        {"200 000 lines", many_lines},
        {"200 000 empty lines", repeat("\n", 200000)},
        {"5 MB of one byte that is no letter", std::string(5000000, '\x01')},
        {"NUL bytes between letters", repeat(std::string("AC\0GT", 5), 3000)},
    };
    for (const Case& c : cases) replay(fuzz::fuzz_seqread, c.bytes, c.what);
}

TEST(DamagedInputs, EntryLists) {
    std::string list999 = "999\n";
    for (int i = 0; i < 999; ++i) list999 += std::to_string(2 + i % 7) + (i % 10 == 9 ? "\n" : " ");
    const char* const lists[] = {"-3\n2 3 4\n", "three\n2 3 4\n", "3\n2 three 4\n", "2\n-5 -2147483649\n",
                                 "99999999999999999999\n2\n", "1000\n2\n", "\xff\xfe\x00\x01", ""};
    replay(fuzz::fuzz_entrylist, list999, "999 entries");
    for (const char* list : lists) replay(fuzz::fuzz_entrylist, list, list);
}

TEST(DamagedInputs, DictionaryOfEverySize) {
    // The entry's first byte picks the file size: 0 bytes ... 3 MiB; then
    // hexamers to look up and the bytes the file is made of.
    for (int pick = 0; pick < 12; ++pick) {
        std::string input = {char(pick), 0, 0, 0, 1, 1, 2, 3, 4, 5, 6, 1, 15, 15, 15, 15, 15, 15, 1, 16, 0, 0, 0, 0, 0};
        input += "\x5a\xa5\x00\xff";
        replay(fuzz::fuzz_dictionary, input, "size pick " + std::to_string(pick));
    }
}

TEST(DamagedInputs, TheProgramOverDamagedFiles) {
    struct Case {
        const char* what;
        std::string file;     // written on drive C
        std::string bytes;
        std::string keys;
    } cases[] = {
        {"dictionary of 0 bytes", "PREP16_6.wrk", "", "Enter text:svf.seq Enter Esc Esc"},
        {"dictionary of 3 MiB", "PREP16_6.wrk", std::string(3 * 1024 * 1024, '\xff'), "Enter text:svf.seq Enter Esc Esc"},
        {"sequence of 5 MB on one line", "big.seq", five_mb_line, "Enter text:big.seq Enter Esc Esc"},
        {"sequence of 200 000 lines", "big.seq", many_lines, "Enter text:big.seq Enter Esc Esc"},
        {"matrix of 0 bytes", "accep.mat", "", "Enter text:svf.seq Enter Esc Esc"},
        {"list of 999 entries", "big.nom", "999\n" + repeat("2 3 99 -4 ", 250), "Down Enter text:big.nom Enter Enter Esc"},
        {"list with a negative count", "big.nom", "-5\n2 3\n", "Down Enter text:big.nom Enter Esc"},
        {"list of words", "big.nom", "two\nthree four\n", "Down Enter text:big.nom Enter Esc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir drive;
        install_data(drive.path);
        copy_example("svf.seq", drive.path);
        fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", drive / "GENBANK");
        write_file(drive / c.file, c.bytes);
        const Result r = run_program(drive.path, c.keys);
        // A matrix file that cannot be used is a fatal condition; all else ends normally.
        const int expected = c.file == "accep.mat" ? 1 : 0;
        EXPECT_EQ(r.status, expected) << r.err;
        EXPECT_EQ(read_file(drive / c.file), c.bytes) << "an input file changed";
        EXPECT_TRUE(fs::exists(drive / "EXONS.RES"));
    }
}

TEST(DamagedInputs, BankIntervalsBeyondTheSequence) {
    // Every feature interval of the example bank moved out of range: past
    // the sequence's end, past 32 bits' reach, negative, or reversed.
    for (i32 shift : {i32(100000), i32(0x7FFFFF00), i32(-50000), i32(-0x7FFFFFFF)}) {
        SCOPED_TRACE(shift);
        TempDir drive;
        install_data(drive.path);
        copy_example("bank.nom", drive.path);
        fs::copy(fs::path(ORV_SOURCE_DIR) / "examples" / "GENBANK", drive / "GENBANK");
        std::string nftn = read_file(drive / "GENBANK" / "nftn.ban");
        for (std::size_t at = 4; at + 4 <= nftn.size(); at += 4) {
            u32 v = 0;
            for (int k = 0; k < 4; ++k) v |= u32(u8(nftn[at + k])) << (8 * k);
            if (v == 0) continue;
            // Odd records (first positions) move by the shift, even ones the other way.
            const i32 moved = i32(u32(v) + u32((at / 4) % 2 ? shift : -shift));
            nftn.replace(at, 4, le32(moved == 0 ? 1 : moved));
        }
        write_file(drive / "GENBANK" / "nftn.ban", nftn);
        const Result r = run_program(drive.path, "Down Enter text:bank.nom Enter Enter Enter Enter Enter");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(sections(read_file(drive / "EXONS.RES")).size(), 5u);
        EXPECT_EQ(read_file(drive / "GENBANK" / "nftn.ban"), nftn);
    }
}
