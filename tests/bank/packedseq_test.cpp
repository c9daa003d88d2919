// Packed sequences: 2-bit bases, length and molecule kind, exceptions.
#include <cstring>

#include "bank_fixture.h"

using namespace banktest;

namespace {

// One entry to store: the base codes (letters of "ATGC" or "AUGC"), the
// length written in its header, and exception pairs.
struct Stored {
    std::string bases;  // A, T/U, G, C
    i32 length;
    std::vector<std::pair<i32, char>> exceptions;
};

Bytes pack(const std::string& bases) {
    Bytes b((bases.size() + 3) / 4, 0);
    for (std::size_t p = 0; p < bases.size(); ++p) {
        const int code = std::string("ATGC").find(bases[p] == 'U' ? 'T' : bases[p]);
        b[p / 4] |= static_cast<u8>(code << (2 * (p % 4)));
    }
    return b;
}

std::string repeat(const std::string& unit, std::size_t n) {
    std::string s;
    while (s.size() < n) s += unit;
    return s.substr(0, n);
}

// Writes entries 2, 3, ... and opens slots 1 and 2 as the bank run does.
void store(const BankDir& bank, const std::vector<Stored>& entries) {
    std::vector<i32> index{0}, headers0{0}, headers1;
    Records8 packed;
    Bytes nseq0, nseqc0, nseqc1;
    put32(nseq0, static_cast<i32>(entries.size()) + 2);
    put32(nseqc0, static_cast<i32>(entries.size()) + 2);
    for (const Stored& e : entries) {
        put32(nseq0, packed.add(pack(e.bases)));
        put32(nseqc0, static_cast<i32>(headers1.size()) + 2);
        headers1.push_back(e.length);
        headers1.push_back(static_cast<i32>(e.exceptions.size()));
        for (auto [p, letter] : e.exceptions) {
            headers1.push_back(p);
            headers1.push_back(static_cast<u8>(letter));
        }
    }
    put32(nseqc1, static_cast<i32>(headers1.size()) + 2);
    for (i32 v : headers1) put32(nseqc1, v);
    bank.write("nseq0.ban", nseq0);
    bank.write("nseq.ban", packed.file());
    bank.write("nseqc0.ban", nseqc0);
    bank.write("nseqc1.ban", nseqc1);
}

class PackedSeq : public testing::Test {
protected:
    void SetUp() override {
        bank.mark();
        bank.use();
    }
    // RPOSN into a buffer prefilled with '#', as the bank run calls it.
    i32 read(i32 nbel, i32 limit = 9999) {
        std::memset(buf, '#', sizeof buf);
        OPENFL(0, 0);
        OPENFL(1, 0);
        const i32 n = RPOSN(buf, limit, nbel);
        u8 b[4];
        slot3_closed = lrdr3(b, 4, 1) == 0;
        slots12_open = lrdr1(b, 4, 1) == 1 && lrdr2(b, 4, 1) == 1;
        cldr1();
        cldr2();
        return n;
    }
    BankDir bank;
    char buf[12010];
    bool slot3_closed = false;
    bool slots12_open = false;
};

TEST_F(PackedSeq, LengthsAndMoleculeKinds) {
    const std::string b40 = repeat("ATGCCGTA", 40);
    store(bank, {{b40, 40, {}},
                 {b40, -40, {}},
                 {repeat("GATC", 64), 64, {}},
                 {repeat("ACGT", 12000), 12000, {}},
                 {repeat("ACGT", 9999), 9999, {}},
                 {repeat("ACGT", 9998), 9998, {}},
                 {"", 0, {}}});
    struct Case {
        i32 nbel;
        i32 result;
        std::size_t letters;
        std::string prefix;
    };
    const Case cases[] = {
        {2, 40, 40, "ATGCCGTA"},
        {3, 40, 40, "AUGCCGUA"},
        {4, 64, 64, "GATCGATC"},
        {5, 9998, 9999, "ACGT"},  // 9999 letters stored, 9998 returned
        {6, 9998, 9999, "ACGT"},
        {7, 9998, 9998, "ACGT"},
        {8, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("entry " + std::to_string(c.nbel));
        EXPECT_EQ(read(c.nbel), c.result);
        EXPECT_EQ(std::strlen(buf), c.letters);
        EXPECT_EQ(std::string(buf, c.prefix.size()), c.prefix);
        EXPECT_EQ(buf[c.letters + 1], '#');  // nothing written past the NUL
        EXPECT_TRUE(slot3_closed);
        EXPECT_TRUE(slots12_open);
    }
    read(3);
    EXPECT_EQ(kodmas_[1], 'U');  // kept until the next read
    read(2);
    EXPECT_STREQ(kodmas_, "ATGC");
}

TEST_F(PackedSeq, PackedByteOrder) {
    // 0x1B: bit pairs 11 10 01 00 from bits 0-1 up: C, G, T, A.
    char out[5] = {};
    std::strcpy(kodmas_, "ATGC");
    const u8 byte = 0x1B;
    EXPECT_EQ(unpackseq(&byte, out, 1), 4);  // a whole byte's worth
    EXPECT_STREQ(out, "CGTA");
    EXPECT_EQ(pack("CGTA")[0], 0x1B);  // the fixture's writer agrees
}

TEST_F(PackedSeq, ExceptionsInsideTheStoredLetters) {
    const std::string b10 = "ACGTACGTAC";
    store(bank, {{b10, 10, {{5, 'N'}, {10, 'X'}, {-1, 'X'}, {0, 'R'}}},
                 {repeat("ACGT", 12000), 12000, {{9998, 'N'}, {9999, 'N'}, {11000, 'N'}}}});
    EXPECT_EQ(read(2), 10);
    EXPECT_STREQ(buf, "RCGTANGTAC");
    EXPECT_EQ(buf[11], '#');
    EXPECT_EQ(read(3), 9998);
    EXPECT_EQ(buf[9998], 'N');
    EXPECT_EQ(buf[9999], '\0');
    EXPECT_EQ(buf[10000], '#');
    // A smaller limit bounds the exceptions too.
    EXPECT_EQ(read(2, 4), 3);
    EXPECT_STREQ(buf, "RCGT");
}

TEST_F(PackedSeq, InvalidEntriesLeaveTheBufferUnchanged) {
    store(bank, {{"ACGT", 4, {}}});
    // Entry 3 has no sequence record, entry 4 no header.
    bank.write("nseq0.ban", longs({2, 0, 2}));
    bank.write("nseqc0.ban", longs({2, 2, 0}));
    for (i32 nbel : {1, 0, -5, 3, 4, 5, 99}) {
        EXPECT_EQ(read(nbel), 0) << nbel;
        EXPECT_EQ(buf[0], '#') << nbel;
        EXPECT_TRUE(slot3_closed);
    }
    EXPECT_EQ(read(2), 4);
}

// The entry bound is the sequence index's header, read from slot 1 only.
TEST_F(PackedSeq, EntryBoundIsTheSequenceIndexHeader) {
    store(bank, {{"ACGT", 4, {}}, {"GG", 2, {}}});
    EXPECT_EQ(bank_entry_bound(), 0);  // slot 1 empty
    OPENFL(0, 0);
    EXPECT_EQ(bank_entry_bound(), 4);
    cldr1();
    bank.write("nseq0.ban", Bytes{4, 0});  // too short for a header
    OPENFL(0, 0);
    EXPECT_EQ(bank_entry_bound(), 0);
    cldr1();
}

TEST_F(PackedSeq, DamagedFilesNeverOverrunOrHang) {
    // A length far beyond the packed file, an exception count that runs past
    // the end of the header file, and the most negative length.
    Records8 packed;
    packed.add(pack("ACGTACGT"));
    bank.write("nseq0.ban", longs({2, 2}));
    bank.write("nseq.ban", packed.file());
    bank.write("nseqc0.ban", longs({4, 2}));
    bank.write("nseqc1.ban", longs({static_cast<i32>(0x80000000), 0,  // entry 3
                                    2000000000, 0x7FFFFFFF, 3, 'N'}));  // entry 2
    EXPECT_EQ(read(2, 100), 99);
    EXPECT_EQ(std::strlen(buf), 100u);
    EXPECT_EQ(std::string(buf, 8), "ACGNACGT");
    EXPECT_EQ(read(3, 50), 49);  // RNA of 2^31 bases, capped
    EXPECT_EQ(buf[50], '\0');
    EXPECT_EQ(buf[51], '#');
}

}  // namespace
