// Entry records: addresses of an entry's texts and its feature intervals.
#include <cstring>

#include "bank_fixture.h"

using namespace banktest;

namespace {

class Entries : public testing::Test {
protected:
    void SetUp() override {
        bank.mark();
        bank.use();
        // nft0: entry 2 -> run at 2 (three features), entry 3 -> a bare 0
        // record, entry 4 -> none, entry 5 -> run of five, entry 6 -> a run
        // that the file's end cuts off.
        bank.write("nft0.ban", longs({2, 6, 0, 7, 13}));
        bank.write("nft1.ban", longs({10, 11, 12, 0, 0, 21, 22, 23, 24, 25, 0, 31, 32}));
        bank.write("nnam0.ban", longs({9, 0}));
        // References of entry 2: run at 2 of nref1.
        bank.write("nref0.ban", longs({2}));
        bank.write("nref1.ban", longs({40, 41, 0}));
        // Intervals: entry 2's features 0 (one), 1 (a join of three), 2 (one).
        bank.write("nftn0.ban", longs({2, 0}));
        bank.write("nftn1.ban", longs({2, 5, 12, 0}));
        bank.write("nftn.ban", longs({10, 20, 0, 30, 40, 50, 60, 70, 80, 0, 90, 95, 0}));
    }
    BankDir bank;
};

TEST_F(Entries, LcaladrFindsRunsAndSingleTexts) {
    struct Case {
        i32 nbel;
        int code;
        int result;
        std::vector<i32> values;  // mas_adr[0 .. result], the terminating 0 included
    };
    const Case cases[] = {
        {2, 40, 3, {10, 11, 12, 0}},
        {1, 40, 0, {}},        // record 1 is the header
        {7, 40, 0, {}},        // not below the header value
        {3, 40, 0, {0}},       // a run that is only its 0 record
        {4, 40, 0, {}},        // no run
        {6, 40, 2, {31, 32, 0}},  // the file ends before the 0 record
        {2, 11, 1, {9}},
        {3, 11, 0, {}},
        {2, 30, 0, {}},        // references are read by LCALADR_RF
        {2, 41, 0, {}},
        {2, 5, 0, {}},         // below 10
        {2, 21, 0, {}},        // the group's files are missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("LCALADR(" + std::to_string(c.nbel) + ", " + std::to_string(c.code) + ")");
        i32 mas[1000];
        std::fill(std::begin(mas), std::end(mas), -7);
        EXPECT_EQ(LCALADR(c.nbel, mas, c.code), c.result);
        for (std::size_t k = 0; k < c.values.size(); ++k) EXPECT_EQ(mas[k], c.values[k]) << k;
        EXPECT_EQ(mas[c.values.size()], -7);  // nothing written beyond
        EXPECT_EQ(lrdr1(mas, 4, 1), 0);       // slot 1 closed again
    }
}

TEST_F(Entries, LcaladrStopsAtTheCallersCapacity) {
    i32 small[4] = {-7, -7, -7, -7};
    EXPECT_EQ(LCALADR(5, small, 40), 3);  // five in the run, room for three and the 0
    EXPECT_EQ(small[2], 23);
    EXPECT_EQ(small[3], 0);
    i32 big[1000];
    EXPECT_EQ(LCALNOM(5, big, 40), 5);
}

TEST_F(Entries, LcaladrRfReadsReferenceRuns) {
    i32 refs[10] = {};
    i16 n = -1;
    LCALADR_RF(2, refs, &n, 30);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(refs[0], 40);
    EXPECT_EQ(refs[1], 41);
    i32 one[1] = {};
    LCALADR_RF(2, one, &n, 30);  // capacity 1
    EXPECT_EQ(n, 1);
    for (auto [nbel, code] : {std::pair{2, 40}, {1, 30}, {9, 30}, {2, 31}}) {
        n = -1;
        LCALADR_RF(nbel, refs, &n, code);
        EXPECT_EQ(n, 0) << nbel << " " << code;
    }
    // Group 41's run: one record per feature, ended by 0.
    LCALADR_RF(2, refs, &n, 41);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(lrdr2(refs, 4, 1), 0);
}

TEST_F(Entries, Lcalfeacoor1GivesOneRowPerInterval) {
    i32 koor[100][3] = {};
    ASSERT_EQ(LCALFEACOOR1(2, 3, koor), 5);
    const i32 expected[5][3] = {{10, 20, 0}, {30, 40, 1}, {50, 60, 1}, {70, 80, 1}, {90, 95, 2}};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(koor[r][c], expected[r][c]) << r << "," << c;
    EXPECT_EQ(LCALFEACOOR1(2, 2, koor), 4);  // only features 0 and 1
    EXPECT_EQ(LCALFEACOOR1(2, 0, koor), 0);
    EXPECT_EQ(LCALFEACOOR1(2, 9, koor), 5);  // features past the run give nothing
    EXPECT_EQ(LCALFEACOOR1(3, 3, koor), 0);  // no interval data
    EXPECT_EQ(LCALFEACOOR1(1, 3, koor), 0);
    EXPECT_EQ(LCALFEACOOR1(4, 3, koor), 0);
    i32 two[2][3] = {};
    EXPECT_EQ(LCALFEACOOR1(2, 3, two), 2);  // capacity: the first rows that fit
    EXPECT_EQ(two[1][0], 30);
    u8 b[4];
    EXPECT_EQ(lrdr1(b, 4, 1) + lrdr2(b, 4, 1) + lrdr3(b, 4, 1), 0);  // all closed
}

TEST_F(Entries, LcalfeacoorFillsBlocks) {
    i32 blocks[4][80][2];
    std::memset(blocks, 0x55, sizeof blocks);
    ASSERT_EQ(LCALFEACOOR(2, 3, blocks), 3);
    EXPECT_EQ(blocks[0][0][0], 10);
    EXPECT_EQ(blocks[0][1][0], 0);
    EXPECT_EQ(blocks[0][1][1], 0);
    EXPECT_EQ(blocks[1][2][1], 80);
    EXPECT_EQ(blocks[1][3][0], 0);
    EXPECT_EQ(blocks[2][0][1], 95);
    EXPECT_EQ(blocks[3][0][0], 0x55555555);  // untouched
    EXPECT_EQ(LCALFEACOOR(2, 0, blocks), 0);
    EXPECT_EQ(LCALFEACOOR(3, 3, blocks), 0);
}

TEST_F(Entries, DamagedIntervalFilesEndAtTheFileEnd) {
    // An interval list without its 0, a run pointing past the end, and a
    // header value far beyond the file.
    bank.write("nftn0.ban", longs({2, 4}));
    bank.write("nftn1.ban", longs(0x7FFFFFFF, {2, 9999, 6}));
    bank.write("nftn.ban", longs({1, 5, 7, 8, 100000, 200000}));
    i32 koor[100][3] = {};
    // Feature 0 runs to the file's end: 1-5, 7-8, 100000-200000; feature 1
    // points past it; feature 2 starts inside feature 0's list.
    EXPECT_EQ(LCALFEACOOR1(2, 3, koor), 4);
    EXPECT_EQ(koor[2][0], 100000);  // positions are passed on as stored
    EXPECT_EQ(koor[3][2], 2);
    EXPECT_EQ(LCALFEACOOR1(2, 30000, koor), 4);
    i32 blocks[3][80][2];
    EXPECT_EQ(LCALFEACOOR(2, 3, blocks), 3);
    EXPECT_EQ(blocks[1][0][0], 0);
}

}  // namespace
