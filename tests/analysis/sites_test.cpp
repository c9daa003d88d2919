// Site detection: the left and right lists and their limits.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "analysis/sites.h"
#include "analysis/workspace.h"
#include "env.h"

using namespace analysis_test;

namespace {

using Sites = std::vector<std::pair<int, int>>;  // (position, kind)

void find_sites(Env& env, const std::string& seq) {
    env.put_sequence(seq);
    FILL_MATRIX_SITES(50, 120, static_cast<float>(560.0 / seq.size()), static_cast<int>(seq.size()));
}

Sites left() {
    Sites s;
    for (int j = 0; j < NSITEL; ++j) s.push_back({LEFTKOOR[j], LEFTSTART[j]});
    return s;
}

Sites right() {
    Sites s;
    for (int j = 0; j < NSITER; ++j) s.push_back({RIGHTKOOR[j], RIGHTSTOP[j]});
    return s;
}

}  // namespace

TEST(Sites, CodonsAndEnds) {
    // Matrices that accept nothing: only codon sites and the two ends.
    Env env(Dictionary{}, acceptor_matrix(101), donor_matrix(101));
    struct Case { std::string seq; Sites left, right; };
    const Case cases[] = {
        {"CCCCCCCCCC", {{1, 0}}, {{10, 1}}},
        {"ATGCCCCCCC", {{1, 0}, {1, 1}}, {{10, 1}}},
        {"TAACCCCCCC", {{1, 0}}, {{0, 1}, {10, 1}}},
        {"CCTGACCTAG", {{1, 0}}, {{2, 1}, {7, 1}, {10, 1}}},
        {"CCCCCCCATG", {{1, 0}, {8, 1}}, {{10, 1}}},
        {"CCCCCCCCATG", {{1, 0}, {9, 1}}, {{11, 1}}},  // the last whole codon is looked for
        {"CCCCCCCCTAA", {{1, 0}}, {{8, 1}, {11, 1}}},
    };
    for (const Case& c : cases) {
        find_sites(env, c.seq);
        EXPECT_EQ(left(), c.left) << c.seq;
        EXPECT_EQ(right(), c.right) << c.seq;
    }
}

TEST(Sites, SpliceCandidatesAndTheirLimits) {
    // Matrices that accept every window with AG (acceptor) or GT (donor) in place.
    Env env(Dictionary{}, acceptor_matrix(0), donor_matrix(0));
    const std::string c40(40, 'C');
    auto with = [&](int index, const char* pair) {
        std::string s = c40;
        s[index] = pair[0];
        s[index + 1] = pair[1];
        return s;
    };
    // AG at indexes 17-18: the next base is index 19, below 20: never tested.
    find_sites(env, with(17, "AG"));
    EXPECT_EQ(left(), (Sites{{1, 0}}));
    // AG at 18-19: the first exon base is index 20, position 21.
    find_sites(env, with(18, "AG"));
    EXPECT_EQ(left(), (Sites{{1, 0}, {21, 0}}));
    // GT at indexes 11-12: the last exon base is index 10, below 11: never tested.
    find_sites(env, with(11, "GT"));
    EXPECT_EQ(right(), (Sites{{40, 1}}));
    // GT at 12-13 and GC at 20-21: donors after positions 12 and 20.
    std::string s = with(12, "GT");
    s[20] = 'G';
    s[21] = 'C';
    find_sites(env, s);
    EXPECT_EQ(right(), (Sites{{12, 0}, {20, 0}, {40, 1}}));
    // A donor window (20 letters from index 0 here) that runs into the end
    // of the sequence is not accepted.
    find_sites(env, with(12, "GT").substr(0, 20));
    EXPECT_EQ(right(), (Sites{{12, 0}, {20, 1}}));
    find_sites(env, with(12, "GT").substr(0, 19));
    EXPECT_EQ(right(), (Sites{{19, 1}}));
}

TEST(Sites, StartCodonBeforeAcceptorAtOnePosition) {
    Env env(Dictionary{}, acceptor_matrix(0), donor_matrix(101));
    std::string s(40, 'C');
    s.replace(18, 5, "AGATG");  // acceptor after AG at 18-19; ATG at 20
    find_sites(env, s);
    EXPECT_EQ(left(), (Sites{{1, 0}, {21, 1}, {21, 0}}));
}

TEST(Sites, EveryAtgOfALongRunIsKept) {
    Env env(Dictionary{}, acceptor_matrix(101), donor_matrix(101));
    std::string s;
    while (s.size() < 9999) s += "ATG";
    s.resize(9999);
    find_sites(env, s);
    EXPECT_EQ(NSITEL, 1 + 3333);
    EXPECT_EQ(LEFTKOOR[NSITEL - 1], 9997);
    EXPECT_EQ(RIGHTKOOR[NSITER - 1], 9999);
}

TEST(Sites, TicksAndLabels) {
    // 560 letters: one pixel column per position. Each site's tick is six
    // pixels long on its own row, at x = 50 + index + 1.
    Env env(Dictionary{}, acceptor_matrix(0), donor_matrix(0));
    std::string s(560, 'C');
    auto put = [&](int at, const char* text) {
        for (int k = 0; text[k]; ++k) s[static_cast<std::size_t>(at + k)] = text[k];
    };
    put(100, "ATG");  // start codon at index 100
    put(200, "AG");   // acceptor: first exon base at index 202
    put(301, "GT");   // donor: last exon base at index 300
    put(400, "TAA");  // stop codon at index 400
    find_sites(env, s);
    struct Tick { int index, top, colour; };
    const Tick ticks[] = {{100, 125, 10}, {202, 135, 10}, {300, 145, 12}, {400, 155, 12}};
    for (const Tick& t : ticks) {
        const int x = 50 + t.index + 1;
        EXPECT_EQ(env.pixel(x, t.top - 1), 0) << t.index;
        for (int y = t.top; y <= t.top + 5; ++y) EXPECT_EQ(env.pixel(x, y), t.colour) << t.index << " " << y;
        EXPECT_EQ(env.pixel(x, t.top + 6), 0) << t.index;
        EXPECT_EQ(env.pixel(x + 1, t.top), 0) << t.index;
    }
    // The labels, in colour 3 from x = 5 on each row.
    for (int top : {125, 135, 145, 155}) {
        int label_pixels = 0;
        for (int y = top; y < top + 8; ++y)
            for (int x = 5; x < 45; ++x) label_pixels += env.pixel(x, y) == 3;
        EXPECT_GT(label_pixels, 10) << top;
    }
}
