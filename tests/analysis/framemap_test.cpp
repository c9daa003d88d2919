// Frame maps: the window test, the stop marks, the ticks and the Esc stop.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "analysis/framemap.h"
#include "analysis/hexamer.h"
#include "analysis/regions.h"
#include "analysis/workspace.h"
#include "env.h"
#include "reference.h"
#include "sequence/translate.h"
#include "platform/bgi.h"
#include "platform/bios.h"
#include "platform/platform.h"

using namespace analysis_test;

namespace {

void build(Env&, const std::string& seq) {
    std::memset(FRAME_MAP, 0, sizeof FRAME_MAP);
    BUILD_MAPS(50, 75, static_cast<float>(560.0 / seq.size()), static_cast<int>(seq.size()));
}

}  // namespace

TEST(FrameMaps, FortyLetterExample) {
    Env env{Dictionary{}};
    const std::string seq = "ATG" + repeat("CCC", 4) + "TAA" + repeat("CCC", 7) + "C";
    ASSERT_EQ(seq.size(), 40u);
    env.put_sequence(seq);
    build(env, seq);
    for (int i = 0; i < 40; ++i) {
        int expected = 0;
        if (i == 0 || i == 3 || i == 6 || i == 9 || i == 12) expected = 101;
        if (i == 14 || i == 15) expected = 111;
        EXPECT_EQ(FRAME_MAP[i][1], expected) << "row " << i;
        EXPECT_EQ(FRAME_MAP[i][0], 0) << "row " << i;
        EXPECT_EQ(FRAME_MAP[i][2], 0) << "row " << i;
    }
    EXPECT_EQ(SEARCH_NEAREST_STOP(1, 1, 40), 15);
}

TEST(FrameMaps, WindowTest) {
    Dictionary dict;
    dict.set("MAAAAA");
    Env env(dict);
    struct Case { std::string window; int result, real_length, stops; };
    const Case cases[] = {
        {"ATGGCCTAA" + repeat("GCC", 3), 0, 6, 1},  // stop after two sense codons
        {"TAA" + repeat("GCC", 5), 0, 0, 1},        // stop first
        {"ATGGCCGNC" + repeat("GCC", 3), 0, 6, 0},  // N ends the translation
        {"ATG" + repeat("GCC", 5), 1, 18, 0},       // MAAAAA is in the dictionary
        {"ATG" + repeat("GCA", 5), 1, 18, 0},       // GCA is A too
        {"ATG" + repeat("GCC", 4) + "TGC", 0, 18, 0},  // MAAAAC: one neighbour only
    };
    for (const Case& c : cases) {
        int real_length = -1;
        STOPS[0] = 0;
        EXPECT_EQ(CHECK_AKO(c.window.c_str(), 18, &real_length), c.result) << c.window;
        EXPECT_EQ(real_length, c.real_length) << c.window;
        EXPECT_EQ(STOPS[0], c.stops) << c.window;
    }
}

TEST(FrameMaps, TickColoursAndLengths) {
    Dictionary dict;
    dict.set("AAAAAA");
    Env env(dict);
    // 560 letters: one pixel per position. Row 0 hits (frame 1), row 1 misses (frame 2).
    std::string seq = repeat("GCC", 6) + "G" + "CC" + "TAA" + repeat("GCC", 200);
    seq.resize(560, 'C');
    env.put_sequence(seq);
    build(env, seq);
    ASSERT_EQ(FRAME_MAP[0][1], 1);
    // Frame 1 row (y 90): the hit at x = 50 + 1 is 5 pixels of colour 3.
    for (int y = 90; y <= 94; ++y) EXPECT_EQ(env.pixel(51, y), 3) << y;
    EXPECT_EQ(env.pixel(51, 95), 0);
    // Frame 2 row (y 105): row 1 misses: 7 white pixels at x = 52.
    ASSERT_EQ(FRAME_MAP[1][2], 0);
    for (int y = 105; y <= 111; ++y) EXPECT_EQ(env.pixel(52, y), 15) << y;
}

TEST(FrameMaps, ShortSequencesStartNoWindow) {
    Dictionary dict;
    dict.fill_random(1, 100);
    Env env(dict);
    for (int length : {1, 18}) {
        const std::string seq = repeat("GCC", 7).substr(0, length);
        env.put_sequence(seq);
        const std::vector<u8> before = env.screen();
        build(env, seq);
        for (int i = 0; i < 19; ++i)
            for (int f = 0; f < 3; ++f) EXPECT_EQ(FRAME_MAP[i][f], 0);
        EXPECT_EQ(env.screen(), before);
    }
}

TEST(FrameMaps, EscWaitingStopsBeforeTheFirstWindow) {
    Dictionary dict;
    dict.fill_random(2, 50);
    Env env(dict);
    const std::string seq = fixture_letters().substr(0, 500);
    env.put_sequence(seq);
    const std::vector<u8> before = env.screen();
    platform::push_key(bios::KEY_ESC);
    build(env, seq);
    EXPECT_EQ(env.screen(), before);
    for (int i = 0; i < 500; ++i)
        for (int f = 0; f < 3; ++f) ASSERT_EQ(FRAME_MAP[i][f], 0);
    EXPECT_EQ(bios::bioskey(1), bios::KEY_ESC);
    bios::bioskey(0);
}

TEST(FrameMaps, SameMapAndPixelsAsWindowByWindow) {
    // Real and random text with N's, at lengths that put many windows on
    // a pixel column and few.
    std::mt19937 rng(11);
    std::string random_text;
    for (int i = 0; i < 3000; ++i) random_text += "ACGTACGTACGTN"[rng() % (i % 500 < 20 ? 13 : 12)];
    const std::string genomic = fixture_letters();
    struct Case { std::string seq; int percent; };
    const Case cases[] = {{genomic, 50}, {genomic.substr(4000, 700), 45}, {random_text, 40},
                          {genomic.substr(100, 300), 0}};
    for (const Case& c : cases) {
        Dictionary dict;
        dict.fill_random(c.percent + 5, c.percent);
        std::vector<u8> fast_screen, literal_screen;
        std::vector<u8> fast_map;
        {
            Env env(dict);
            env.put_sequence(c.seq);
            build(env, c.seq);
            fast_screen = env.screen();
            fast_map.assign(&FRAME_MAP[0][0], &FRAME_MAP[0][0] + 3 * c.seq.size());
        }
        {
            Env env(dict);
            env.put_sequence(c.seq);
            std::memset(FRAME_MAP, 0, sizeof FRAME_MAP);
            literal_maps(50, 75, static_cast<float>(560.0 / c.seq.size()), static_cast<int>(c.seq.size()));
            literal_screen = env.screen();
            ASSERT_EQ(std::memcmp(fast_map.data(), FRAME_MAP, fast_map.size()), 0) << c.seq.size();
        }
        EXPECT_EQ(fast_screen, literal_screen) << c.seq.size();
    }
}

TEST(FrameMaps, TestsPreparedForBothStrandsAreTheirPasses) {
    // The passes over a sequence (with U, N and lower-case letters) and over
    // its reverse complement take the answers prepared for them, and write
    // and draw what they write and draw without them. The same letters
    // prepared again (read ahead, then read for the run) keep the tests
    // under way; other letters prepared before are replaced.
    std::string seq = fixture_letters().substr(0, 6000);
    for (std::size_t i = 0; i < seq.size(); i += 97) seq[i] = "UNu"[i % 3];
    std::string other = seq;
    other[3000] = other[3000] == 'A' ? 'C' : 'A';
    Dictionary dict;
    dict.fill_random(41, 40);
    enum class Prepared { not_at_all, once, twice, after_others };
    auto both_passes = [&](Prepared prepared, long* taken) {
        Env env(dict);
        const int length = static_cast<int>(seq.size());
        if (prepared == Prepared::after_others) {
            env.put_sequence(other);
            prepare_frame_maps(POS1, length, true);
        }
        env.put_sequence(seq);
        const long before = st_prepared_taken();
        if (prepared != Prepared::not_at_all) prepare_frame_maps(POS1, length, true);
        if (prepared == Prepared::twice) {
            EXPECT_TRUE(st_prepared_untaken());
            prepare_frame_maps(POS1, length, true);
        }
        SEARCH_REGIONS(length, 0);
        std::vector<u8> screens = env.screen();
        MAKE_COMPLEMENT(POS1, length);
        SEARCH_REGIONS(length, 0);
        const std::vector<u8> inverted = env.screen();
        screens.insert(screens.end(), inverted.begin(), inverted.end());
        *taken = st_prepared_taken() - before;
        EXPECT_FALSE(st_prepared_untaken());
        return std::make_pair(env.results(), screens);
    };
    long taken_without = 0;
    const auto without = both_passes(Prepared::not_at_all, &taken_without);
    EXPECT_EQ(taken_without, 0);
    for (Prepared prepared : {Prepared::once, Prepared::twice, Prepared::after_others}) {
        SCOPED_TRACE(static_cast<int>(prepared));
        long taken = 0;
        const auto with = both_passes(prepared, &taken);
        EXPECT_EQ(taken, 2);
        EXPECT_EQ(with.first, without.first);
        EXPECT_TRUE(with.second == without.second);
    }
}
