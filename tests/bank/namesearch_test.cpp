// Name search over a sorted index, and from an index name to its entry.
#include "bank_fixture.h"

using namespace banktest;

namespace {

class NameSearch : public testing::Test {
protected:
    void SetUp() override {
        bank.mark();
        bank.use();
    }
    // Group 10 texts stored in `data_order`; the sorted index lists them in
    // the order of `sorted` (indexes into data_order). Entry n + 2 bears
    // text `entry_text[n]`.
    void build(const std::vector<std::string>& data_order, const std::vector<int>& sorted,
               const std::vector<int>& entry_text) {
        Records8 data;
        recs.clear();
        for (const std::string& t : data_order) recs.push_back(data.add(text(chars(t))));
        data_header = data.next();
        bank.write("nind.ban", data.file());
        Bytes idx;
        put32(idx, static_cast<i32>(sorted.size()) + 2);
        for (int k : sorted) put32(idx, recs[k]);
        bank.write("nind2.ban", idx);
        Bytes index0;
        put32(index0, static_cast<i32>(entry_text.size()) + 2);
        for (int k : entry_text) put32(index0, recs[k]);
        bank.write("nind0.ban", index0);
    }
    struct Result {
        i32 nom, adr;
        i16 ipri;
    };
    Result search(const char* obj) {
        Result r{-1, -1, -1};
        OPENFL(2, 10);
        LPOISK(10, obj, &r.nom, &r.adr, &r.ipri);
        cldr2();
        cldr3();
        return r;
    }
    BankDir bank;
    std::vector<i32> recs;
    i32 data_header = 0;
};

TEST_F(NameSearch, FindsOrPlacesEveryName) {
    // Stored out of order; sorted positions 2..6 hold ALPHA BETA DELTA GAMMA OMEGA.
    build({"GAMMA", "ALPHA", "OMEGA", "DELTA", "BETA"}, {1, 4, 3, 0, 2}, {0, 1, 2, 3, 4});
    struct Case {
        const char* obj;
        i16 ipri;
        i32 nom;
        int rec;  // index into recs of the text found, or -1 for the data header
    };
    const Case cases[] = {
        {"ALPHA", 0, 2, 1},  {"BETA", 0, 3, 4},   {"DELTA", 0, 4, 3}, {"GAMMA", 0, 5, 0},
        {"OMEGA", 0, 6, 2},  {"AAA", 1, 2, -1},   {"ZZZ", 1, 7, -1},  {"BETB", 1, 4, -1},
        {"ALPHAA", 1, 3, -1}, {"alpha", 1, 7, -1}, {"", 1, 2, -1},    {"GAMM", 1, 5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.obj);
        const Result r = search(c.obj);
        EXPECT_EQ(r.ipri, c.ipri);
        EXPECT_EQ(r.nom, c.nom);
        EXPECT_EQ(r.adr, c.rec < 0 ? data_header : recs[c.rec]);
    }
}

TEST_F(NameSearch, SmallIndexes) {
    build({"KAPPA"}, {}, {});
    Result r = search("KAPPA");  // empty index: nothing is read
    EXPECT_EQ(r.ipri, 1);
    EXPECT_EQ(r.nom, 2);
    EXPECT_EQ(r.adr, data_header);
    build({"KAPPA"}, {0}, {0});
    EXPECT_EQ(search("KAPPA").nom, 2);
    EXPECT_EQ(search("LAMBDA").nom, 3);
    build({"KAPPA", "MU"}, {0, 1}, {0, 1});
    r = search("LAMBDA");
    EXPECT_EQ(r.ipri, 1);
    EXPECT_EQ(r.nom, 3);
}

TEST_F(NameSearch, DamagedIndexStillEnds) {
    // Unsorted texts and a header value far past the end of the index.
    build({"M", "A", "Z", "B"}, {2, 0, 3, 1}, {0});
    Bytes idx = longs(0x7FFFFFFF, {recs[2], recs[0], recs[3], recs[1]});
    bank.write("nind2.ban", idx);
    const Result r = search("Q");
    EXPECT_EQ(r.ipri, 1);
    EXPECT_GE(r.nom, 2);
}

TEST_F(NameSearch, LestliThroughReverseIndexesOrTheEntryScan) {
    // Entries 2..5 bear DELTA, ALPHA, GAMMA, BETA.
    build({"DELTA", "ALPHA", "GAMMA", "BETA"}, {1, 3, 0, 2}, {0, 1, 2, 3});
    // Without reverse indexes: the scan of nind0.ban.
    EXPECT_EQ(LESTLI("GAMMA"), 4);
    EXPECT_EQ(LESTLI("BETA"), 5);
    EXPECT_EQ(LESTLI("EPSILON"), 0);
    // Reverse indexes: position -> record of 1nind.rev -> entry number. The
    // entry numbers here differ from the scan's, to show which path is taken.
    bank.write("0nind.rev", longs({2, 4, 6, 8}));
    bank.write("1nind.rev", longs({30, 0, 31, 0, 32, 0, 33, 0}));
    EXPECT_EQ(LESTLI("ALPHA"), 30);
    EXPECT_EQ(LESTLI("GAMMA"), 33);
    // A position not below the first reverse index's header value: 0.
    bank.write("0nind.rev", longs({2, 4}));
    EXPECT_EQ(LESTLI("DELTA"), 0);
    EXPECT_EQ(LESTLI("BETA"), 31);
    // Only one of the two: the scan again, and both slots end closed.
    std::remove((bank.dir() + "/1nind.rev").c_str());
    EXPECT_EQ(LESTLI("DELTA"), 2);
    u8 b[4];
    EXPECT_EQ(lrdr6(b, 4, 1) + lrdr7(b, 4, 1) + lrdr1(b, 4, 1) + lrdr2(b, 4, 1), 0);
    // A scan that the file's end cuts short.
    bank.write("nind0.ban", longs(0x7FFFFFFF, {recs[1]}));
    EXPECT_EQ(LESTLI("DELTA"), 0);
    EXPECT_EQ(LESTLI("ALPHA"), 2);
}

}  // namespace
