// The bank directory search, the slots and record reads.
#include <sys/stat.h>

#include <cstring>
#include <map>

#include "bank_fixture.h"

using namespace banktest;

namespace {

// Drive folders, each optionally holding a bank; which letter is found.
struct DriveCase {
    char current;
    std::string banks;  // drives whose root holds GENBANK\NDIC.BAN
    std::string empty;  // drives mapped without a bank
    char found;         // expected drive letter
};

TEST(FindBank, SearchesCurrentDriveThenCToK) {
    const DriveCase cases[] = {
        {'C', "CD", "", 'C'},
        {'E', "CE", "", 'E'},   // the current drive comes first
        {'A', "D", "AC", 'D'},  // current A: drive C first, then C again, D
        {'B', "CD", "B", 'C'},
        {'D', "K", "CDE", 'K'},
    };
    for (const DriveCase& c : cases) {
        SCOPED_TRACE(std::string("current ") + c.current + ", banks on " + c.banks);
        std::map<char, std::unique_ptr<BankDir>> dirs;
        platform::Settings s;
        s.display = "headless";
        for (char d : c.banks + c.empty) {
            dirs[d] = std::make_unique<BankDir>();
            s.drives[d - 'A'] = dirs[d]->root();
        }
        for (char d : c.banks) {
            dirs[d]->mark();
            dirs[d]->write("nft0.ban", longs({static_cast<i32>(d)}));
        }
        s.current_drive = c.current;
        platform::init(s);
        bank_reset();
        // The first access runs the search; the template keeps the letter and
        // later names resolve on that drive.
        ASSERT_EQ(test_bankfile("nft0.ban"), 1);
        EXPECT_EQ(DRV_LETTER[0], c.found);
        EXPECT_STREQ(DRV_LETTER + 1, ":\\GENBANK\\");
        ASSERT_EQ(opdr1("nft0.ban"), 1);
        u8 b[4];
        ASSERT_EQ(lrdr1(b, 4, 2), 1);
        EXPECT_EQ(b[0], static_cast<u8>(c.found));
        EXPECT_STREQ(bankfilename, (std::string(1, c.found) + ":\\GENBANK\\nft0.ban").c_str());
        bank_reset();
    }
}

const char* g_reason = nullptr;
void remember_reason(const char* reason) {
    g_reason = reason;
    std::fprintf(stderr, "bank missing: %s\n", reason);
}

TEST(FindBankDeathTest, NoBankOnCToKEndsWithStatus1) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    BankDir onL;
    onL.mark();
    BankDir onC;  // a drive C without a bank
    BankDir::use_drives({{'C', onC.root()}, {'L', onL.root()}}, 'C');
    EXPECT_EXIT(find_bank(), testing::ExitedWithCode(1), "^$");
    bank_fatal_hook = remember_reason;
    EXPECT_EXIT(opdr1("nft0.ban"), testing::ExitedWithCode(1), "bank missing: .*NDIC.BAN");
    bank_fatal_hook = nullptr;
}

class BankFiles : public testing::Test {
protected:
    void SetUp() override {
        bank.mark();
        bank.use();
    }
    BankDir bank;
};

TEST_F(BankFiles, RecordOffsetsAre32Bit) {
    Bytes b(64);
    for (int k = 0; k < 64; ++k) b[k] = static_cast<u8>(k);
    bank.write("nft.ban", b);
    // A sparse file with 8 bytes at 4 799 992, record 600 000 of size 8.
    std::FILE* f = std::fopen((bank.dir() + "/big.ban").c_str(), "wb");
    std::fseek(f, 4799992, SEEK_SET);
    std::fwrite("ABCDEFGH", 1, 8, f);
    std::fclose(f);

    ASSERT_TRUE(opdr1("nft.ban"));
    ASSERT_TRUE(opdr3("nft.ban"));
    ASSERT_TRUE(opdr2("big.ban"));
    u8 r[8] = {};
    ASSERT_EQ(lrdr1(r, 4, 1), 1);
    EXPECT_EQ(std::memcmp(r, b.data(), 4), 0);
    ASSERT_EQ(lrdr3(r, 8, 3), 1);
    EXPECT_EQ(std::memcmp(r, b.data() + 16, 8), 0);
    ASSERT_EQ(lrdr2(r, 8, 600000), 1);
    EXPECT_EQ(std::memcmp(r, "ABCDEFGH", 8), 0);

    // Beyond the end, record 0, negative and offsets past 32 bits read nothing.
    std::memset(r, 0x55, sizeof r);
    for (i32 nom : {9, 0, -1, 0x7FFFFFFF}) EXPECT_EQ(lrdr1(r, 8, nom), 0) << nom;
    EXPECT_EQ(lrdr1(r, 4, 17), 0);  // bytes 64..67: past the end
    EXPECT_EQ(lrdr1(r, 4, 16), 1);
    cldr1();
    EXPECT_EQ(lrdr1(r, 4, 1), 0);  // empty slot
}

TEST_F(BankFiles, FilesAreOnlyRead) {
    bank.write("nft0.ban", longs({7}));
    chmod((bank.dir() + "/nft0.ban").c_str(), 0444);
    ASSERT_TRUE(opdr1("nft0.ban"));
    const u8 w[4] = {1, 2, 3, 4};
    EXPECT_EQ(lwdr1(w, 4, 2), 0);
    EXPECT_EQ(lwdr6(w, 4, 2), 0);  // empty slot
    u8 r[4];
    ASSERT_EQ(lrdr1(r, 4, 2), 1);
    EXPECT_EQ(r[0], 7);
}

TEST_F(BankFiles, NamesAreMatchedWithoutCaseAndNeverCut) {
    bank.write("NFT0.BAN", longs({1}));
    EXPECT_EQ(test_bankfile("nft0.ban"), 1);
    EXPECT_EQ(test_bankfile("nft1.ban"), 0);
    // A name too long for the 40-byte path buffer fails instead of opening a
    // shorter name.
    bank.write("abcdefghijklmnopqrstuvwxyz01", longs({1}));
    EXPECT_EQ(opdr1("abcdefghijklmnopqrstuvwxyz0123"), 0);
}

// Every file a group can open, each holding a distinct header value, so
// that a slot's content tells which file it holds.
TEST_F(BankFiles, OpenflFillsTheSlotsOfEachLayer) {
    const char* names[] = {"nseq0", "nseq", "ncc0", "ncc", "nind0", "nind2", "nind", "nnam0",
                           "nnam2", "nnam", "norg0", "norg1", "norg2", "norg", "nref0", "nref1",
                           "nref", "nft0", "nft1", "nft2", "nft", "nftn0", "nftn1", "nftn",
                           "ndic2", "ndic", "0nft", "1nft"};
    std::map<std::string, i32> id;
    i32 next = 1000;
    for (const char* n : names) {
        std::string file = n;
        file += (file[0] == '0' || file[0] == '1') ? ".rev" : ".ban";
        id[file] = ++next;
        if (file != "ndic.ban" && file != "ndic2.ban") bank.write(file, longs(next, {}));
    }
    id["ndic.ban"] = id["ndic2.ban"] = 2;  // the empty word files of mark()
    int (*const read[8])(void*, u16, i32) = {nullptr, lrdr1, lrdr2, lrdr3, lrdr4, lrdr5, lrdr6, lrdr7};
    struct Case {
        int reg, code;
        std::map<int, std::string> slots;  // slots 1-3 and 6-7 expected open
    };
    const Case cases[] = {
        {0, 0, {{1, "nseq0.ban"}}},
        {1, 0, {{2, "nseq.ban"}}},
        {2, 0, {}},
        {1, 2, {{2, "ncc.ban"}}},
        {0, 10, {{1, "nind0.ban"}}},
        {1, 10, {{1, "nind0.ban"}}},
        {2, 11, {{2, "nnam2.ban"}, {3, "nnam.ban"}}},
        {1, 20, {{1, "norg1.ban"}}},
        {2, 20, {{2, "norg2.ban"}, {3, "norg.ban"}}},
        {0, 30, {{1, "nref0.ban"}}},
        {1, 30, {{2, "nref1.ban"}}},
        {2, 30, {{3, "nref.ban"}}},
        {1, 40, {{1, "nft1.ban"}}},
        {2, 40, {{2, "nft2.ban"}, {3, "nft.ban"}}},
        {0, 41, {{1, "nftn0.ban"}}},
        {1, 41, {{2, "nftn1.ban"}}},
        {2, 41, {{3, "nftn.ban"}}},
        {0, 101, {}},
        {2, 101, {{2, "ndic2.ban"}, {3, "ndic.ban"}}},
        {2, 24, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("OPENFL(" + std::to_string(c.reg) + ", " + std::to_string(c.code) + ")");
        cldr1(), cldr2(), cldr3(), cldr6(), cldr7();
        OPENFL(c.reg, c.code);
        for (int s : {1, 2, 3, 6, 7}) {
            auto it = c.slots.find(s);
            const i32 expected = it == c.slots.end() ? -1 : id[it->second];
            EXPECT_EQ(header_of_slot(read[s]), expected) << "slot " << s;
        }
    }
    cldr1(), cldr2(), cldr3();
    OPEN_ALL_REV(40);
    EXPECT_EQ(header_of_slot(lrdr6), id["0nft.rev"]);
    EXPECT_EQ(header_of_slot(lrdr7), id["1nft.rev"]);
    cldr6(), cldr7();
    OPEN_ALL_REV(30);  // no reverse indexes
    EXPECT_EQ(header_of_slot(lrdr6), -1);

    // Slots 4 and 5 hold the word files since the first open of slot 1 to 3.
    EXPECT_EQ(header_of_slot(lrdr4), 2);
    EXPECT_EQ(header_of_slot(lrdr5), 2);
    EXPECT_EQ(check_presence(40), 1);
    EXPECT_EQ(check_presence(21), 0);
    EXPECT_EQ(check_presence(24), 0);
    bank.write("unknown0.ban", longs({}));
    EXPECT_EQ(check_presence(24), 1);
    EXPECT_EQ(check_presence(99), 1);
}

}  // namespace
