// Compressed and plain texts, word references, dictionaries and helpers.
#include <cstring>

#include "bank_fixture.h"

using namespace banktest;

namespace {

// Word file with words at records 255, 300 and 64 005 (a sparse file), a
// word index over them, and a word longer than the 1999-character limit.
void write_words(const BankDir& bank) {
    // Record n starts at byte (n - 1) * 8, so bytes.size() / 8 + 1 is the next free record and the
    // empty adds fill up to the wanted number. The tests refer to words by these numbers, so the
    // checks on add's result guard them.
    Records8 words;
    while (words.bytes.size() / 8 + 1 < 255) words.add({});
    EXPECT_EQ(words.add(chars(std::string("WORD255") + '\0')), 255);
    while (words.bytes.size() / 8 + 1 < 300) words.add({});
    EXPECT_EQ(words.add(chars(std::string("ESCHERICHIA") + '\0')), 300);
    EXPECT_EQ(words.add(chars(std::string(2100, 'Q'))), 302);  // no 0 before 2000
    words.add(chars(std::string(1, '\0')));
    // The header value 64010 lies above the last word, since records not below it are refused. The
    // zero fill up to byte 64004 * 8 makes FARAWAY start at record 64005.
    Bytes file = words.file(64010);
    file.resize(64004 * 8, 0);
    const Bytes far = chars(std::string("FARAWAY") + '\0');
    file.insert(file.end(), far.begin(), far.end());
    bank.write("NDIC.BAN", file);
    bank.write("NDIC2.BAN", longs({255, 300, 64005, 0}));
}

class Texts : public testing::Test {
protected:
    void SetUp() override {
        write_words(bank);
        bank.use();
    }
    // Stores the texts in the group's data file, opens it as LRZAPADR expects
    // and returns each text's record.
    std::vector<i32> store(int code, const std::vector<Bytes>& texts, const char* file) {
        Records8 data;
        std::vector<i32> recs;
        for (const Bytes& t : texts) recs.push_back(data.add(t));
        bank.write(file, data.file());
        OPENFL(2, code);
        return recs;
    }
    std::string read(int code, i32 rec, int capacity = 1500) {
        // One byte more than the capacity handed over: the '#' there has to survive, which shows
        // that the reader counts the NUL within its limit.
        std::vector<char> out(capacity + 1, '#');
        LRZAPADR(code, out.data(), rec, capacity);
        EXPECT_EQ(out[capacity], '#');
        return out.data();
    }
    BankDir bank;
};

TEST_F(Texts, CodeBytesExpandByTheGroupsDictionary) {
    struct Case {
        int code;
        Bytes codes;
        std::string expected;
    };
    // A byte from 97 up stands for word (byte - 97) of the group's dictionary, so 0x83 (131) is
    // word 34, "CDS:". 0xFF opens a word reference whose next two bytes give the record, high byte
    // first: 0x01 0x2C is 256 + 44 = 300. 0xFE works the same but adds 64000.
    const Case cases[] = {
        {40, {0x83}, "CDS:"},
        {40, {0x83, ' ', 'J', 0x6C, '"', 'F', '"'}, "CDS: J/GENE=\"F\""},
        {11, {0x61, 0x20, 0x41}, "POTENTIAL A"},
        {32, {99}, " RNA"},
        {32, {101}, " RNA"},
        {32, {'X', 106, 'Y', 106}, "X IS Y IS "},  // literals never touch the words
        {2, {'A', 109}, "A IS "},
        {33, {'B', 113}, "B IS "},
        {40, {}, ""},
        {40, {'A', 0, 'B'}, "AB"},   // a 0 byte appends nothing
        {10, {'a', 200}, "a\xC8"},  // no dictionary: the byte itself
        {31, {97, 99, 100}, ", AND , d"},  // beyond the last word: the byte itself
        {40, {193}, "-5'UTR:"},
        {40, {194}, "\xC2"},
        {40, {0xFF, 0x01, 0x2C}, "ESCHERICHIA"},
        {40, {'<', 0xFE, 0x00, 0x05, '>'}, "<FARAWAY>"},
        {40, {0xFF, 0x00, 0xFF, 0xFF, 0x01, 0x2C}, "WORD255ESCHERICHIA"},  // 0xFF as a number byte
        {40, {'A', 0xFF, 0x00, 0x01, 'B'}, "AB"},   // record 1: no word
        {40, {0xFF, 0xFF, 0xFF, 'C'}, "C"},         // record 65 535: past the word file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("group " + std::to_string(c.code) + ": " + c.expected);
        // OPENFL gets the code alone, so the name chosen here must be the file it opens for that
        // group. Group 2 would get the last name, but it leaves the loop body before the name is
        // used.
        const char* file = c.code == 10 ? "nind.ban" : c.code == 11 ? "nnam.ban"
                         : c.code == 31 ? "naut.ban" : c.code == 32 ? "ntitle.ban"
                         : c.code == 33 ? "nrefcom.ban" : "nft.ban";
        if (c.code == 2) {
            // Comments are read per entry through LRZAP1_9.
            Records8 data;
            const i32 rec = data.add(text(c.codes));
            bank.write("ncc.ban", data.file());
            bank.write("ncc0.ban", longs({rec}));
            OPENFL(0, 2);
            OPENFL(1, 2);
            char out[100];
            EXPECT_EQ(LRZAP1_9(2, out, 2), 1);
            EXPECT_EQ(std::string(out), c.expected);
            continue;
        }
        const auto recs = store(c.code, {text(c.codes)}, file);
        EXPECT_EQ(read(c.code, recs[0]), c.expected);
    }
}

TEST_F(Texts, PlainTextsEndAtTheirZeroByte) {
    Records8 data;
    // No count byte stands in front, unlike the texts made by text(), so the 0 alone ends this one
    // and NEXT must not show up.
    const i32 a = data.add(chars(std::string("HELLO, PLAIN WORLD") + '\0' + "NEXT"));
    const i32 b = data.add(chars("NO END"));
    bank.write("NDIC.BAN", data.file());  // group 101's data file is the word file
    OPENFL(2, 101);
    EXPECT_EQ(read(101, a), "HELLO, PLAIN WORLD");
    EXPECT_EQ(read(101, b), "NO END");  // the file ends the text
    EXPECT_EQ(read(101, a, 6), "HELLO");
}

TEST_F(Texts, RecordBoundsCountsAndCapacity) {
    Bytes long_text;
    for (int k = 0; k < 40; ++k) long_text.push_back(static_cast<u8>('A' + k % 26));
    Bytes runs_past = text(chars("ABCDEFGHIJ"));
    runs_past[0] = 200;  // count 200, the file ends after 10
    // runs_past must be added last: its count of 200 has to meet the end of the file, and a text
    // stored behind it would be read as its tail. 0x01 0x2E is record 302, the word of 2100
    // letters.
    const auto recs = store(40, {text(long_text), text({0x83, 0xFF, 0x01, 0x2E}), runs_past}, "nft.ban");
    EXPECT_EQ(read(40, recs[0]).size(), 40u);        // spans six records
    EXPECT_EQ(read(40, recs[0], 10), "ABCDEFGHI");  // cut at the capacity, NUL included
    EXPECT_EQ(read(40, recs[0], 1), "");
    EXPECT_EQ(read(40, recs[1], 2100), "CDS:" + std::string(1999, 'Q'));  // a word stops at 1999
    EXPECT_EQ(read(40, recs[1], 8), "CDS:QQQ");
    EXPECT_EQ(read(40, recs[2]), "ABCDEFGHIJ");
    // The texts fill records 2 to 10. Record 1 is the header, 0 and -3 lie before the file, 40
    // lies past it, and for the largest i32 the byte offset (rec - 1) * 8 no longer fits 32 bits.
    for (i32 rec : {1, 0, -3, 40, 0x7FFFFFFF}) EXPECT_EQ(read(40, rec), "") << rec;

    i32 adr = -1;
    char out[50];
    bank.write("nft2.ban", longs({recs[2], recs[0]}));
    OPENFL(2, 40);
    LRZAPNOM(40, out, 2, &adr);
    EXPECT_EQ(adr, recs[2]);
    EXPECT_STREQ(out, "ABCDEFGHIJ");
    for (i32 nzap : {1, 4}) {
        LRZAPNOM(40, out, nzap, &adr);
        EXPECT_EQ(adr, 4);  // the sorted index's header value
        EXPECT_STREQ(out, "");
    }
}

TEST_F(Texts, Lrzap1To9) {
    Records8 data;
    const i32 a = data.add(text({'S', 97, 0xFE, 0xFF, 0x01, 0x2C}));  // 0xFE is a literal here
    const i32 b = data.add(text(chars("ABCDEFGHIJKLMNOP")));
    Bytes cut = text(chars("XYZ"));
    cut[0] = 50;
    // Stored after b so that its count of 50 runs into the end of the file, not into another text.
    const i32 c = data.add(cut);
    bank.write("ncc.ban", data.file());
    bank.write("ncc0.ban", longs({a, 0, 1, c, b}));
    OPENFL(0, 2);
    OPENFL(1, 2);
    char out[2001];
    EXPECT_EQ(LRZAP1_9(2, out, 2), 1);
    EXPECT_EQ(std::string(out), "SSEGMENT NUMBER\xFE" "ESCHERICHIA");
    // Group codes 10 and 0 lie just outside 1 to 9. Entries 1, 7 and -1 are outside the index,
    // which holds 2 to 6, and entries 3 and 4 point at records 0 and 1, where no text can start.
    for (auto [nbel, code] : {std::pair{2, 10}, {2, 0}, {1, 2}, {3, 2}, {4, 2}, {7, 2}, {-1, 2}}) {
        std::strcpy(out, "old");
        EXPECT_EQ(LRZAP1_9(nbel, out, code), 0) << nbel << " " << code;
        EXPECT_STREQ(out, "");
    }
    EXPECT_EQ(LRZAP1_9(5, out, 2), 0);  // the file ends inside the text
    EXPECT_STREQ(out, "XYZ");
    // No capacity is passed, so the limit has to come from the array itself: four letters and the
    // NUL. Such a cut still returns 1, while a text cut short by the file's end returns 0.
    char small[5];
    EXPECT_EQ(LRZAP1_9(6, small, 2), 1);
    EXPECT_STREQ(small, "ABCD");
}

TEST_F(Texts, WordFileReads) {
    char w[2000];
    check_undergr();
    read_adr_undergr(w, 300);
    EXPECT_STREQ(w, "ESCHERICHIA");
    read_nom_undergr(w, 3);
    EXPECT_STREQ(w, "ESCHERICHIA");
    read_nom_undergr(w, 4);
    EXPECT_STREQ(w, "FARAWAY");
    for (i32 nom : {1, 5, 6}) {
        read_nom_undergr(w, nom);
        EXPECT_STREQ(w, "") << nom;
    }
    read_adr_undergr(w, 64010);  // not below the header value
    EXPECT_STREQ(w, "");
    // call_undergr takes the record from these two globals, 64000 + 5 = 64005, so both must be set
    // before the call.
    shift_undergr = 64000;
    vbn.in = 5;
    call_undergr(w);
    EXPECT_STREQ(w, "FARAWAY");
}

TEST(Dictionaries, SizesAndCodeBytes) {
    const struct {
        int code;
        int words;
        const char* last;
    } dics[] = {{2, 17, " BE "},          {11, 51, ".-"},   {20, 10, " SP"},
                {21, 16, " GTP "},        {30, 25, " 1993"}, {31, 3, ", "},
                {32, 12, " IN "},         {33, 21, " <"},   {40, 97, "-5'UTR:"}};
    int with_dictionary = 0;
    for (const auto* d : common_genbank_dic) with_dictionary += d != nullptr;
    EXPECT_EQ(with_dictionary, 9);
    for (const auto& d : dics) {
        const char* const* dic = common_genbank_dic[d.code];
        ASSERT_NE(dic, nullptr) << d.code;
        // A null pointer ends each list, and the word count gives the highest code byte, 97 + n -
        // 1: 193 for the 97 words of group 40.
        int n = 0;
        while (dic[n]) ++n;
        EXPECT_EQ(n, d.words) << d.code;
        EXPECT_STREQ(dic[n - 1], d.last) << d.code;
        EXPECT_STREQ(unpack(static_cast<u8>(97 + n - 1), dic), d.last);
    }
    EXPECT_STREQ(unpack(131, feature_genbank_dic), "CDS:");
    EXPECT_STREQ(unpack('Z', feature_genbank_dic), "Z");
    EXPECT_STREQ(unpack(0xFE, feature_genbank_dic), "\xFE");
    EXPECT_STREQ(unpack(98, nullptr), "b");
}

TEST(StringHelpers, StrcmpIsUnsignedBytewise) {
    // 0xE0 is 224 and sorts after 'z' (122); as a signed char it would be -32 and sort before it.
    // Results are exactly -1, 0 or 1.
    const struct {
        const char* a;
        const char* b;
        int result;
    } cases[] = {{"ABC", "ABD", -1}, {"ABD", "ABC", 1}, {"AB", "ABC", -1}, {"ABC", "AB", 1},
                 {"", "", 0},        {"X", "X", 0},     {"\xE0", "z", 1}, {"a", "A", 1}};
    for (const auto& c : cases) EXPECT_EQ(STRCMP(c.a, c.b), c.result) << c.a << " " << c.b;
}

TEST(StringHelpers, CleanUps) {
    // Each replaced byte becomes one blank, so the length stays the same; '~' (0x7E) is kept.
    char s1[] = "A\tB\x7F\xE0~ C\n";
    delete_control(s1);
    EXPECT_STREQ(s1, "A B  ~ C ");

    // Underscores count as blanks, so the leading two go as well; at the end, blanks and
    // semicolons are dropped in any mix.
    char s2[] = "__HOMO_SAPIENS ; ;";
    EXPECT_STREQ(sokrati(s2), "HOMO SAPIENS");
    char s3[] = ";; ";
    EXPECT_STREQ(sokrati(s3), "");

    // A line too long for the buffer goes on in the next call, which here returns the rest without
    // its trailing " ;;" and line end. Blank lines come back as empty strings, so a null result
    // alone means the end.
    std::FILE* f = std::tmpfile();
    std::fputs("FIRST LINE ;;\r\n\n   \nLAST", f);
    std::rewind(f);
    char line[8];
    ASSERT_NE(fgetss(line, sizeof line, f), nullptr);
    EXPECT_STREQ(line, "FIRST L");  // at most n - 1 characters
    char big[100];
    ASSERT_NE(fgetss(big, sizeof big, f), nullptr);
    EXPECT_STREQ(big, "INE");
    ASSERT_NE(fgetss(big, sizeof big, f), nullptr);
    EXPECT_STREQ(big, "");
    ASSERT_NE(fgetss(big, sizeof big, f), nullptr);
    EXPECT_STREQ(big, "");
    ASSERT_NE(fgetss(big, sizeof big, f), nullptr);
    EXPECT_STREQ(big, "LAST");
    EXPECT_EQ(fgetss(big, sizeof big, f), nullptr);
    std::fclose(f);
}

}  // namespace
