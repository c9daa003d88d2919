// The whole pass: a results section worked out by hand, the Esc stops, and
// the same screen, stores and results as the step-by-step reference.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/regions.h"
#include "analysis/workspace.h"
#include "env.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "reference.h"
#include "screen/console.h"
#include "sequence/translate.h"

using namespace analysis_test;

namespace {

// 40 GCC (alanine), TAA, 90 CCC: 393 letters, no ATG, AG or accepted splice
// site. Frame 1 has the hits AAAAAA at its first 35 codon starts, the stop
// windows at the next six, and misses (PPPPPP) after; frames 0 and 2 miss
// everywhere. One candidate passes the density test: 1..120, frame 1, from
// the pseudo-site to the nearest stop (row 119 holds 111), 35 hits.
//   Z = 84 misses + 6 codon starts without a window = 90, S = 6,
//   N = 131 - 5 - 6 = 120; over rows 0 .. 101: L = 34, n = 0;
//   E = trunc(90 / 120 x 34) = 25; p = FISHER(0, 34, 25, 9) = 1.98e-11;
//   W = (0.32 - p) x 100000 rounds to the float 32000: weight 5000.
// Start phase (1 + 1 - 1) mod 3 = 1, end phase 777. The small region is the
// same candidate, weight trunc(119 / 119 x 5000) = 5000; the gene is that
// exon, translated from index 0 over 121 letters: 40 A.
std::string hand_sequence() { return repeat("GCC", 40) + "TAA" + repeat("CCC", 90); }

Dictionary hand_dictionary() {
    Dictionary dict;
    dict.set("AAAAAA");
    return dict;
}

std::string hand_section() {
    return " Best possible coding regions with aminoacid sequences:\r\n"
           " 1 Start     1   End   120    Frame 1   Weight 5000\r\n"
           "   " + repeat("A", 40) + std::string(33, ' ') + "\r\n"
           " Assembled gene:\r\n"
           "   1-120\r\n"
           "   " + repeat("A", 40) + std::string(30, ' ') + "\r\n"
           "\r\n";
}

// The hook types Esc ahead at the step named by esc_at (0: never).
int esc_at;
void type_esc_at(int step) {
    if (step == esc_at) platform::push_key(bios::KEY_ESC);
}

struct HookGuard {
    explicit HookGuard(int step) {
        esc_at = step;
        search_regions_step_hook = type_esc_at;
    }
    ~HookGuard() { search_regions_step_hook = nullptr; }
};

// The plots span x 0 .. 611; the window's frame lies beyond.
// Puts the hexamer of every window of the frame of `from` between from and
// to (0-based) into the dictionary.
void add_hexamers(Dictionary& dict, const std::string& seq, int from, int to) {
    for (int i = from; i < to && i + 18 <= static_cast<int>(seq.size()); i += 3) {
        char amino[8];
        if (NUK_AKO(seq.c_str() + i, 18, amino) == 6 && !std::strchr(amino, '_')) dict.set(amino);
    }
}

bool row_has_colour(Env& env, int y, int colour) {
    for (int x = 0; x < 612; ++x)
        if (env.pixel(x, y) == colour) return true;
    return false;
}

}  // namespace

TEST(Pass, HandWorkedSection) {
    Env env(hand_dictionary(), acceptor_matrix(101), donor_matrix(101));
    const std::string seq = hand_sequence();
    env.put_sequence(seq);
    SEARCH_REGIONS(static_cast<int>(seq.size()), 0);
    EXPECT_EQ(env.results(), hand_section());

    ASSERT_EQ(BIG_N_STORED, 1);
    EXPECT_EQ(std::vector<int>(BIG_REGIONS_STORAGE[0], BIG_REGIONS_STORAGE[0] + 6),
              (std::vector<int>{1, 120, 5000, 1, 1, 777}));
    EXPECT_EQ(N_STORED, 1);
    EXPECT_EQ(window_row(2).substr(0, 15), " Bank CDS map: ");
    EXPECT_EQ(window_row(5).substr(0, 13), " Frame Maps: ");
    EXPECT_EQ(window_row(13).substr(0, 17), " Exon debug info:");
    EXPECT_EQ(window_row(15).substr(0, 25), " Possible coding regions:");
    EXPECT_EQ(window_row(17).substr(0, 15), " Possible gene:");
    EXPECT_EQ(window_row(22).substr(0, 15), "  Start:      1");
    EXPECT_EQ(window_row(25).substr(0, 15), "  Weight:  5000");
    EXPECT_EQ(window_row(26).substr(0, 23), " Assembled gene:1-120  ");
    EXPECT_EQ(window_row(27).substr(0, 30), " Resulted aminoacid sequence: ");
    EXPECT_EQ(window_row(28).substr(0, 42), repeat("A", 40) + "  ");

    // Plots: the candidate on row 190 (frame 1, colour 3) from x 50 + 1 to
    // 50 + trunc(120 x 560 / 393) = 220; the best region on row 217 and the
    // exon on row 240 over the same span; a full bar of frame 1 below 248.
    const int x1 = 51, x2 = 50 + static_cast<int>(120 * static_cast<double>(static_cast<float>(560.0 / 393)));
    ASSERT_EQ(x2, 220);
    for (int x : {x1, (x1 + x2) / 2, x2}) {
        EXPECT_EQ(env.pixel(x, 190), 3) << x;
        EXPECT_EQ(env.pixel(x, 217), 14) << x;
        EXPECT_EQ(env.pixel(x, 240), 15) << x;
    }
    EXPECT_FALSE(row_has_colour(env, 185, 2));
    EXPECT_FALSE(row_has_colour(env, 195, 4));
    // Profile columns at x = 50 + trunc(i x koeff).
    auto column = [](int i) { return 50 + static_cast<int>(i * static_cast<double>(static_cast<float>(560.0 / 393))); };
    for (int y = 249; y <= 279; ++y) EXPECT_EQ(env.pixel(column(60), y), 3) << y;
    EXPECT_EQ(env.pixel(column(200), 249), 3);  // no weight: the colour of the last weighed column
    EXPECT_EQ(env.pixel(column(200), 250), 0);
}

TEST(Pass, ShortScreenShowsNoDataRowsAndWritesTheSameFile) {
    // 350 lines: the window has fewer than 30 rows. The data rows are left
    // out; the gene text follows the last output on the screen.
    Env env(hand_dictionary(), acceptor_matrix(101), donor_matrix(101), "ega");
    ASSERT_LT(MAXY, 30);
    const std::string seq = hand_sequence();
    env.put_sequence(seq);
    SEARCH_REGIONS(static_cast<int>(seq.size()), 0);
    EXPECT_EQ(env.results(), hand_section());
    EXPECT_EQ(window_row(17).substr(0, 15 + 40), " Possible gene:" + repeat("A", 40));
    EXPECT_EQ(platform::screen_text().find("Coding regions data"), std::string::npos);
}

TEST(Pass, CandidateLengthAndDensityLimits) {
    // A background of C, G and T (no ATG, AG or stop), an acceptor at
    // position a (CAG before it) or a start codon there, and a stop codon
    // whose right site is b. The candidate a..b of frame f (not the stop's)
    // is drawn on its row when it is 20 letters or longer, 3 x hits / length
    // - 0.6 is not negative, and f is the start codon's frame (41 + 3) mod 3
    // = 2; an acceptor opens every frame.
    struct Case { bool start_codon; int length, hits, f; bool drawn; };
    const Case cases[] = {
        {false, 20, 4, 2, true}, {false, 20, 3, 2, false}, {false, 19, 5, 2, false}, {false, 21, 5, 0, true},
        {false, 20, 4, 0, true}, {true, 20, 4, 2, true}, {true, 20, 4, 0, false},
    };
    for (const Case& c : cases) {
        const int IDL1 = 100, a = 41, b = a + c.length - 1;
        std::mt19937 rng(static_cast<unsigned>(c.length * 10 + c.hits));
        std::string seq;
        for (int i = 0; i < IDL1; ++i) seq += "CGT"[rng() % 3];
        auto put = [&](int at, const char* text) {
            for (int k = 0; text[k]; ++k) seq[static_cast<std::size_t>(at + k)] = text[k];
        };
        if (c.start_codon) put(a - 2, "CATG");  // the A at position a
        else put(a - 4, "CAG");                // the G at position a - 1
        put(b, "TAAC");
        const int f = c.f;
        ASSERT_NE(f, (b + 4) % 3) << "the stop's own frame ends there";
        // The first `hits` codon starts of frame f in the region become hits.
        Dictionary dict;
        std::vector<std::string> chosen;
        std::vector<int> rows;
        for (int r = a - 1; r <= b - 1; ++r)
            if ((r + 4) % 3 == f) rows.push_back(r);
        auto hexamer = [&](int r) {
            char amino[8];
            NUK_AKO(seq.c_str() + r, 18, amino);
            return std::string(amino);
        };
        for (int k = 0; k < c.hits; ++k) {
            chosen.push_back(hexamer(rows[k]));
            ASSERT_EQ(chosen.back().size(), 6u);
            dict.set(chosen.back().c_str());
        }
        Env env(dict, acceptor_matrix(0), donor_matrix(101));
        env.put_sequence(seq);
        SEARCH_REGIONS(IDL1, 0);
        ASSERT_EQ(NSITEL, 2);
        ASSERT_EQ(LEFTKOOR[1], a);
        ASSERT_EQ(NSITER, 2);
        ASSERT_EQ(RIGHTKOOR[0], b);
        int hits = 0;
        for (int r = a - 1; r <= b - 1; ++r) hits += FRAME_MAP[r][f] == 1;
        ASSERT_EQ(hits, c.hits) << "a window of the region shares a chosen hexamer";
        const float koeff = static_cast<float>(560.0 / IDL1);
        const int x = 50 + static_cast<int>((a + b) / 2 * static_cast<double>(koeff));
        EXPECT_EQ(env.pixel(x, 185 + 5 * f) == f + 2, c.drawn)
            << c.start_codon << " " << c.length << " " << c.hits << " " << f;
    }
}

TEST(Pass, EscStopsThePassWhereItIsSeen) {
    const std::string seq = hand_sequence();
    const std::string big_report = hand_section().substr(0, hand_section().find(" Assembled gene:"));
    struct Case {
        const char* name;
        int esc_step;        // 0: typed before the pass, -1: none
        bool other_key_first;
        bool maps_built;
        std::string results;
        bool gene_shown;
    };
    const Case cases[] = {
        {"during the maps", 0, false, false, "", false},
        {"during the big-region search", PASS_BIG_SEARCH, false, true, "", false},
        {"during the small-region search", PASS_SMALL_SEARCH, false, true, big_report, false},
        {"behind another key", 0, true, true, hand_section(), true},
    };
    for (const Case& c : cases) {
        Env env(hand_dictionary(), acceptor_matrix(101), donor_matrix(101));
        env.put_sequence(seq);
        if (c.other_key_first) platform::push_key(0x1E61);
        if (c.esc_step == 0) platform::push_key(bios::KEY_ESC);
        {
            HookGuard hook(c.esc_step);
            SEARCH_REGIONS(static_cast<int>(seq.size()), 0);
        }
        EXPECT_EQ(env.results(), c.results) << c.name;
        // Row 30 of frame 1 is a hit; the gene text overwrites only the first rows.
        EXPECT_EQ(FRAME_MAP[30][1], c.maps_built ? 1 : 0) << c.name;
        EXPECT_EQ(window_row(17).substr(0, 15) == " Possible gene:", c.gene_shown) << c.name;
        if (c.other_key_first) {
            // Both keys wait for the caller.
            EXPECT_EQ(bios::bioskey(0), 0x1E61);
            EXPECT_EQ(bios::bioskey(0), bios::KEY_ESC);
        } else {
            EXPECT_EQ(bios::bioskey(1), 0) << c.name << ": the pass reads its Esc";
        }
        if (c.esc_step != PASS_SMALL_SEARCH && !c.other_key_first) {
            // Ended before any candidate was drawn or any region reported.
            EXPECT_FALSE(row_has_colour(env, 190, 3)) << c.name;
            EXPECT_NE(window_row(15).substr(0, 25), " Possible coding regions:") << c.name;
        }
    }
}

TEST(Pass, NoBigRegionWritesTheFailureLineOnly) {
    // Nothing in the dictionary: no candidate passes the density test.
    Env env(Dictionary{}, acceptor_matrix(101), donor_matrix(101));
    const std::string seq = hand_sequence();
    env.put_sequence(seq);
    SEARCH_REGIONS(static_cast<int>(seq.size()), 0);
    EXPECT_EQ(env.results(), " Can't reveal exact coding regions..\r\n");
    EXPECT_EQ(window_row(22).substr(0, 36), " Can't reveal exact coding regions..");
    EXPECT_EQ(BIG_N_STORED, 0);
}

TEST(Pass, EmptySequenceDoesNothing) {
    Env env(hand_dictionary());
    const std::vector<u8> before = env.screen();
    SEARCH_REGIONS(0, 0);
    EXPECT_EQ(env.results(), "");
    EXPECT_EQ(env.screen(), before);
}

// The envelope of the weighed candidates, left in FRAME_FUN by the big-region
// search, is the literal one: candidates of every count of empty codon starts.
TEST(Pass, EnvelopeAsStepByStep) {
    const std::string seq = fixture_letters();
    const int IDL1 = static_cast<int>(seq.size());
    for (int percent : {25, 35}) {
        Dictionary dict;
        dict.fill_random(static_cast<unsigned long long>(percent) * 7 + seq.size(), percent);
        for (double from : {0.1, 0.3, 0.52}) add_hexamers(dict, seq, int(from * IDL1), int((from + 0.08) * IDL1));
        std::vector<i16> fast;
        {
            Env env(dict);
            env.put_sequence(seq);
            const float koeff = pass_prepare(IDL1);
            pass_frame_maps(IDL1, koeff);
            pass_sites(IDL1, koeff);
            ASSERT_TRUE(pass_big_regions(IDL1, koeff));
            fast.assign(&FRAME_FUN[0][0], &FRAME_FUN[0][0] + 3 * IDL1);
        }
        Env env(dict);
        env.put_sequence(seq);
        literal_envelope(IDL1);
        const std::vector<i16> literal(&FRAME_FUN[0][0], &FRAME_FUN[0][0] + 3 * IDL1);
        EXPECT_TRUE(fast == literal) << percent;
        int raised = 0;
        for (i16 v : literal) raised += v > 0 && v < 27000;
        EXPECT_GT(raised, 0) << percent << ": no candidate below the threshold";
    }
}

// Frame maps mark hits at codon starts only, and the search counts them by
// codon start; hits marked on other rows are still counted by row.
TEST(Pass, EnvelopeWithHitsOffCodonStarts) {
    const std::string seq = fixture_letters().substr(0, 4000);
    const int IDL1 = static_cast<int>(seq.size());
    Dictionary dict;
    dict.fill_random(91, 30);
    for (double from : {0.1, 0.5}) add_hexamers(dict, seq, int(from * IDL1), int((from + 0.1) * IDL1));
    Env env(dict);
    env.put_sequence(seq);
    const float koeff = pass_prepare(IDL1);
    pass_frame_maps(IDL1, koeff);
    for (int p = 0; p < IDL1; p += 7)  // row p is a codon start of frame (p + 1) mod 3 only
        if (FRAME_MAP[p][p % 3] == MAP_NONE) FRAME_MAP[p][p % 3] = MAP_HIT;
    pass_sites(IDL1, koeff);
    ASSERT_TRUE(pass_big_regions(IDL1, koeff));
    const std::vector<i16> fast(&FRAME_FUN[0][0], &FRAME_FUN[0][0] + 3 * IDL1);
    const std::vector<i16> fast_regions(&BIG_REGIONS_STORAGE[0][0], &BIG_REGIONS_STORAGE[0][0] + 6 * BIG_N_STORED);
    literal_envelope_on_maps(IDL1);
    EXPECT_TRUE(fast == std::vector<i16>(&FRAME_FUN[0][0], &FRAME_FUN[0][0] + 3 * IDL1));
    EXPECT_TRUE(fast_regions ==
                std::vector<i16>(&BIG_REGIONS_STORAGE[0][0], &BIG_REGIONS_STORAGE[0][0] + 6 * BIG_N_STORED));
    EXPECT_GT(BIG_N_STORED, 0);
}

TEST(Pass, SameAsStepByStep) {
    // Real sequence, U for T in part of it, bank CDS rows, dictionaries of
    // several densities; the reference runs every step literally.
    const std::string genomic = fixture_letters();
    std::string with_u = genomic.substr(2000, 1500);
    for (std::size_t i = 0; i < 300; ++i)
        if (with_u[i] == 'T') with_u[i] = 'U';
    struct Case { std::string seq; int percent; int cds_rows; bool regions; };
    const Case cases[] = {
        {genomic, 15, 3, true},
        {genomic.substr(7300, 1000), 8, 0, false},
        {with_u, 10, 2, true},
        {genomic.substr(0, 60), 40, 0, false},
    };
    for (const Case& c : cases) {
        const int IDL1 = static_cast<int>(c.seq.size());
        Dictionary dict;
        dict.fill_random(static_cast<unsigned long long>(c.percent) * 7 + c.seq.size(), c.percent);
        // Three stretches whose own hexamers are all in the dictionary.
        for (double from : {0.1, 0.3, 0.52}) add_hexamers(dict, c.seq, int(from * IDL1), int((from + 0.08) * IDL1));
        auto set_cds = [&] {
            NFT = static_cast<i16>(c.cds_rows);
            for (int r = 0; r < c.cds_rows; ++r) {
                _FTKOOR[r][0] = 100 + 300 * r;
                _FTKOOR[r][1] = 250 + 300 * r;
                _FTKOOR[r][2] = r;  // the first row (index 0) is not drawn
            }
        };
        std::vector<u8> fast_screen, fast_map, fast_stores;
        std::string fast_results;
        auto stores = [] {
            std::vector<u8> s;
            auto add = [&](const void* p, std::size_t n) {
                s.insert(s.end(), static_cast<const u8*>(p), static_cast<const u8*>(p) + n);
            };
            add(BIG_REGIONS_STORAGE, sizeof(i16) * 6 * BIG_N_STORED);
            add(REGIONS_STORAGE, sizeof(i16) * 6 * N_STORED);
            add(exc_vect, sizeof exc_vect);
            add(&BIG_N_STORED, sizeof BIG_N_STORED);
            add(&N_STORED, sizeof N_STORED);
            return s;
        };
        {
            Env env(dict);
            env.put_sequence(c.seq);
            set_cds();
            SEARCH_REGIONS(IDL1, 0);
            fast_screen = env.screen();
            fast_results = env.results();
            fast_map.assign(&FRAME_MAP[0][0], &FRAME_MAP[0][0] + 3 * IDL1);
            fast_stores = stores();
        }
        {
            Env env(dict);
            env.put_sequence(c.seq);
            set_cds();
            literal_pass(IDL1);
            EXPECT_EQ(BIG_N_STORED > 0, c.regions) << IDL1;
            EXPECT_EQ(fast_results, env.results()) << IDL1;
            EXPECT_TRUE(fast_screen == env.screen()) << IDL1;
            EXPECT_EQ(fast_stores, stores()) << IDL1;
            if (BIG_N_STORED == 0) {
                // The gene report reuses FRAME_MAP; before it the maps must agree.
                EXPECT_EQ(std::memcmp(fast_map.data(), FRAME_MAP, fast_map.size()), 0) << IDL1;
            }
        }
        NFT = 0;
    }
}
