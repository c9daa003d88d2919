/*
 * Checks codon translation and reverse complement, each in two forms: one that works on C buffers
 * with an explicit length, and one that returns strings. Fixed tables pin down the buffer
 * functions first, including case, U, partial codons and letters that are not bases. The later
 * tests then take those functions as the reference for the string forms, so a failure in the
 * tables should be looked at first.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "sequence/translate.h"

namespace {

TEST(Translate, CodonByCodon) {
    struct Case {
        const char* text;
        int length;
        const char* protein;
    };
    const Case cases[] = {
        {"ATGGCCTAA", 9, "MA_"},  // a stop codon does not end the translation
        {"ATGGCCTA", 8, "MA"},    // partial codon dropped
        {"atgnnnggg", 9, "M"},    // a letter that is not a base ends it
        {"ATGGNC", 6, "M"},       // ... dropping the bases before it in its codon
        {"AUGuuu", 6, "MF"},      // U reads as T, either case
        {"ATGGCC", 4, "M"},       // never beyond `length` letters
        {"ATGGC", 9, "M"},        // never beyond the NUL
        {"ATG", 0, ""},
        {"", 3, ""},
        {"TTTTTCTTATTGTCTTCCTCATCGTATTACTAATAGTGTTGCTGATGG", 48, "FFLLSSSSYY__CC_W"},
        {"ATGATAATTATCCATCAGAAAAAGGACGAAGGTAGACCGTGG", 42, "MIIIHQKKDEGRPW"},
    };
    for (const Case& c : cases) {
        char out[64];
        // The fill leaves no zero byte in the buffer, so the comparison below depends on NUK_AKO
        // ending its own output, even when it is empty.
        std::memset(out, 'x', sizeof out);
        int n = NUK_AKO(c.text, c.length, out);
        EXPECT_STREQ(out, c.protein) << c.text << " length " << c.length;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.protein))) << c.text;
    }
}

TEST(Translate, BaseCodes) {
    // 0xC1 is 'A' with the high bit set; it must not be folded to the code of A.
    const std::pair<int, int> cases[] = {{'T', 0}, {'c', 1}, {'A', 2}, {'g', 3}, {'U', 0},
                                         {'u', 0}, {'N', -1}, {'-', -1}, {0, -1}, {0xC1, -1}};
    for (auto [sym, code] : cases) EXPECT_EQ(find_nom(sym), code) << sym;
    // The three indices are base codes in the order T, C, A, G, so 2, 0, 3 spells ATG.
    EXPECT_EQ(a21_decode(a21_akokod, 2, 0, 3), 'M');  // ATG
    EXPECT_EQ(a21_decode(a21_akokod, 3, 3, 3), 'G');  // GGG
}

TEST(Complement, ReverseInPlace) {
    struct Case {
        const char* text;
        int length;
        const char* result;
    };
    const Case cases[] = {
        {"AACGTU", 6, "AACGTT"},
        {"ACNGT", 5, "ACNGT"},
        {"G", 1, "C"},
        {"ACGT", 0, "ACGT"},
        {"AACG", 2, "TTCG"},  // only the first `length` letters
        {"ATGCCA-?", 8, "?-TGGCAT"},
    };
    for (const Case& c : cases) {
        char buf[16];
        std::strcpy(buf, c.text);
        MAKE_COMPLEMENT(buf, c.length);
        EXPECT_STREQ(buf, c.result) << c.text;
    }
}

// U is left out because it complements to A, which comes back as T.
TEST(Complement, TwiceRestoresTextWithoutU) {
    std::string text = "GATTACANNRYCCGTA";
    std::string copy = text;
    MAKE_COMPLEMENT(copy.data(), static_cast<int>(copy.size()));
    // Without this check a function that did nothing would also pass.
    EXPECT_NE(copy, text);
    MAKE_COMPLEMENT(copy.data(), static_cast<int>(copy.size()));
    EXPECT_EQ(copy, text);
}

}  // namespace

TEST(Translate, CodonsOfAText) {
    // Every codon agrees with NUK_AKO.
    const char* bases = "TCAG";
    for (int c = 0; c < 64; ++c) {
        // The digits of c in base 4 pick the bases: 35 gives 2, 0, 3, which is ATG.
        const char codon[4] = {bases[c / 16], bases[c / 4 % 4], bases[c % 4], 0};
        char amino[2];
        NUK_AKO(codon, 3, amino);
        EXPECT_EQ(translate_codon(codon), amino[0]) << codon;
    }
    EXPECT_EQ(translate_codon("AUG"), 'M');
    // An unreadable codon yields X here, where NUK_AKO would stop.
    EXPECT_EQ(translate_codon("ANG"), 'X');
    EXPECT_EQ(translate_codon("TA"), 'X');  // the NUL is no base
    // X does not end the text either; only the trailing GG, a partial codon, is dropped.
    EXPECT_EQ(translate_codons("ATGGCCTAANNNGG", 0, 14), "MA_X");
    EXPECT_EQ(translate_codons("ATGGCCTAA", 1, 9), "WP");
    EXPECT_EQ(translate_codons("ATGGCC", 0, 5), "M");
    EXPECT_EQ(translate_codons("ATGGCC", 3, 99), "A");
    EXPECT_EQ(translate_codons("ATG", 5, 9), "");
}

TEST(Complement, ReverseOfAText) {
    EXPECT_EQ(reverse_complement("AACGTU"), "AACGTT");
    EXPECT_EQ(reverse_complement("ATGCCA-?N"), "N?-TGGCAT");
    EXPECT_EQ(reverse_complement(""), "");
    std::string text = "GATTACANNRYCCGTA";
    std::string copy = text;
    MAKE_COMPLEMENT(copy.data(), static_cast<int>(copy.size()));
    EXPECT_EQ(reverse_complement(text), copy);
}
