#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "splice/fisher.h"

namespace {

TEST(Fisher, WorkedValues) {
    struct Case {
        int a, b, c, d;
        double p;
        int side;
    };
    const Case cases[] = {
        {5, 0, 0, 5, 1.0 / 252, 1},
        {3, 1, 1, 3, 17.0 / 70, 1},          // first cells 3 and 4
        {1, 9, 5, 5, 0.07043, -1},           // below the expected 3: first cells 0 and 1
        {2, 8, 8, 2, 0.01151, -1},           // the more probable first cell 6 is left out
        {5, 5, 5, 5, 0.9105, -1},            // at the expected count: first cells 0 to 6
        {0, 10, 10, 0, 5.41e-6, -1},
        {150, 50, 100, 100, 1.7454e-7, 1},    // margins past the log-factorial table
        // a table as probable as the observed one on the summed side is counted:
        // (4 6 / 6 4) with (6 4 / 4 6), (10 20 / 11 19) with (11 19 / 10 20)
        {4, 6, 6, 4, 0.56683, -1},
        {10, 20, 11, 19, 0.70556, -1},
    };
    for (const Case& c : cases) {
        float p = FISHER(c.a, c.b, c.c, c.d);
        EXPECT_NEAR(p, c.p, c.p * 2e-3) << c.a << ' ' << c.b << ' ' << c.c << ' ' << c.d;
        i16 side = 0;
        EXPECT_EQ(static_cast<float>(FISH(c.a, c.b, c.c, c.d, &side)), p);
        EXPECT_EQ(side, c.side);
    }
    EXPECT_EQ(FISHER(0, 0, 0, 0), 1.0f);
}

// Tables that hold the same four counts in another order are exactly as
// probable, whatever the order of the nine terms of their log probability.
TEST(Fisher, EqualTablesExactlyEqual) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> cell(0, 300);
    for (int k = 0; k < 2000; ++k) {
        int a = cell(rng), b = cell(rng), c = cell(rng), d = cell(rng);
        i16 side;
        FISH(a, b, c, d, &side);
        double p = FISHP(a, b, c, d);
        FISH(d, c, b, a, &side);
        ASSERT_EQ(FISHP(d, c, b, a), p) << a << ' ' << b << ' ' << c << ' ' << d;
        FISH(b, a, d, c, &side);
        ASSERT_EQ(FISHP(b, a, d, c), p) << a << ' ' << b << ' ' << c << ' ' << d;
    }
}

// The log probability of a table is its nine log-factorial terms summed
// exactly and rounded once. The terms are multiples of 2^-44 below 2^19, so
// a 113-bit sum holds them exactly: random tables and the region search's
// and the matrices' shapes, near the sizes where the exact sum changes hands.
#ifdef __SIZEOF_FLOAT128__
TEST(Fisher, TableExponentIsTheRoundedExactSum) {
    for (int I = 0; I <= 40000; ++I) ASSERT_EQ(std::floor(FAK(I) * 0x1p44), FAK(I) * 0x1p44) << I;
    std::mt19937 rng(2024);
    for (int k = 0; k < 20000; ++k) {
        const int top = k % 4 == 0 ? 20 : k % 4 == 1 ? 300 : k % 4 == 2 ? 3000 : 8000;
        std::uniform_int_distribution<int> cell(0, top);
        int a = cell(rng), b = cell(rng), c = cell(rng), d = cell(rng);
        if (k % 3 == 0) {
            const int L = 1 + cell(rng), n = cell(rng) % (L + 1), E = cell(rng) % (L + 1);
            a = n, b = L - n, c = E, d = L - E;
        } else if (k % 3 == 1) {
            const int all = 1 + cell(rng), q = all / 4, n = q + cell(rng) % (all - q + 1);
            a = n, b = all - n, c = q, d = all - q;
        }
        if (a + b + c + d == 0) continue;
        i16 side;
        FISH(a, b, c, d, &side);  // sets the margins
        const double terms[9] = {FAK(a + b), FAK(c + d), FAK(a + c), FAK(b + d), -FAK(a + b + c + d),
                                 -FAK(a),    -FAK(b),    -FAK(c),    -FAK(d)};
        __float128 exact = 0;
        for (double t : terms) exact += t;
        ASSERT_EQ(FISHP(a, b, c, d), std::exp(static_cast<double>(exact))) << a << ' ' << b << ' ' << c << ' ' << d;
    }
}
#endif

// The tail sum equals the literal one, every table of the summed side
// computed and compared with the observed one, to the last bit: over small
// tables, the region search's shapes (n, L - n, E, L - E) and large margins.
TEST(Fisher, TailSumAddsExactlyTheLiteralTerms) {
    auto literal = [](int na, int nb, int nc, int nd) {
        i16 side;
        FISH(na, nb, nc, nd, &side);  // sets the margins FISHP reads
        const int nab = na + nb, nac = na + nc, nbd = nb + nd, ncd = nc + nd, all = nab + ncd;
        const double p_obs = FISHP(na, nb, nc, nd);
        const int a_min = nab - nbd > 0 ? nab - nbd : 0, a_max = nab < nac ? nab : nac;
        const double expected = static_cast<double>(nab) * nac / all;
        int from = a_min, to = a_max;
        if (na > expected) from = std::max(static_cast<int>(expected), a_min);
        else to = std::min(static_cast<int>(expected + 1.0), a_max);
        double sum = 0.0;
        for (int a = from; a <= to; ++a) {
            const double p = FISHP(a, nab - a, nac - a, ncd - nac + a);
            if (p <= p_obs) sum += p;
        }
        return sum;
    };
    std::mt19937 rng(99);
    for (int k = 0; k < 3000; ++k) {
        const int top = k < 1000 ? 12 : k < 2000 ? 400 : 4000;
        std::uniform_int_distribution<int> cell(0, top);
        int a = cell(rng), b = cell(rng), c = cell(rng), d = cell(rng);
        if (k % 3 == 0) {  // n of L codon starts empty against E expected
            const int L = 1 + cell(rng), n = cell(rng) % (L + 1), E = cell(rng) % (L + 1);
            a = n, b = L - n, c = E, d = L - E;
        }
        if (a + b + c + d == 0) continue;
        i16 side;
        const double fast = FISH(a, b, c, d, &side);
        ASSERT_EQ(fast, literal(a, b, c, d)) << a << ' ' << b << ' ' << c << ' ' << d;
    }
    // Tails whose first tables underflow to 0, on either side of the mode.
    const int far_tails[][4] = {{960, 1040, 1040, 960},   {1040, 960, 960, 1040}, {1400, 1600, 1600, 1400},
                                {1600, 1400, 1400, 1600}, {30, 2970, 300, 2700},  {300, 2700, 30, 2970}};
    for (const auto& t : far_tails) {
        i16 side;
        const double fast = FISH(t[0], t[1], t[2], t[3], &side);
        ASSERT_GT(fast, 0.0) << t[0] << ' ' << t[1];
        ASSERT_EQ(fast, literal(t[0], t[1], t[2], t[3])) << t[0] << ' ' << t[1] << ' ' << t[2] << ' ' << t[3];
    }
    // The matrix weights' tables (n, all - n, all / 4, all - all / 4): every
    // count of the bundled matrices' totals and of random ones.
    std::vector<int> totals = {568, 566};
    std::uniform_int_distribution<int> total(1, 3000);
    for (int k = 0; k < 6; ++k) totals.push_back(total(rng));
    for (int all : totals) {
        const int q = all / 4;
        for (int n = q; n <= all; ++n) {
            i16 side;
            const double fast = FISH(n, all - n, q, all - q, &side);
            ASSERT_EQ(fast, literal(n, all - n, q, all - q)) << n << ' ' << all;
        }
    }
}

// A table judged below a limit is below it, one judged above it is not
// below it: random tables and the matrix weights' shapes.
TEST(Fisher, SurelyBelowHolds) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> cell(0, 2000);
    int judged = 0, judged_above = 0;
    for (int k = 0; k < 4000; ++k) {
        int a = cell(rng), b = cell(rng), c = cell(rng), d = cell(rng);
        if (k % 2 == 0) {
            const int all = 1 + cell(rng), q = all / 4, n = q + cell(rng) % (all - q + 1);
            a = n, b = all - n, c = q, d = all - q;
        }
        i16 side;
        const double p = FISH(a, b, c, d, &side);
        for (double limit : {0x1p-26, 0x1p-60, 0x1p-200})
            if (fisher_surely_below(a, b, c, d, limit)) {
                ++judged;
                ASSERT_LT(p, limit) << a << ' ' << b << ' ' << c << ' ' << d;
            }
        for (double limit : {0.0101, 0.2})
            if (fisher_surely_above(a, b, c, d, limit)) {
                ++judged_above;
                ASSERT_GE(p, limit) << a << ' ' << b << ' ' << c << ' ' << d;
            }
    }
    EXPECT_GT(judged, 1000);
    EXPECT_GT(judged_above, 100);
    EXPECT_FALSE(fisher_surely_above(0, 0, 0, 0, 0.0));
    EXPECT_FALSE(fisher_surely_below(0, 0, 0, 0, 2.0));
    EXPECT_FALSE(fisher_surely_below(5, 5, 5, 5, 0.5));
}

TEST(Fisher, LogFactorials) {
    EXPECT_EQ(FAK(0), 0.0);
    EXPECT_EQ(FAK(2), static_cast<double>(0.693147f));
    EXPECT_EQ(FAK(4), static_cast<double>(3.17805f));
    EXPECT_EQ(FAK(100), static_cast<double>(363.739f));
    EXPECT_DOUBLE_EQ(FAK(101), 101 * std::log(101.0) - 101 + 0.5 * std::log(6.2831852 * 101));
    EXPECT_EQ(FAK(-5), 0.0);
    EXPECT_EQ(FAK(1), 0.0);
    // Kept entries and counts past them: the closed formula, the same on every call.
    for (int I : {101, 5000, 32766, 32767, 32768, 40000}) {
        const double x = I;
        const double first = FAK(I);
        EXPECT_DOUBLE_EQ(first, x * std::log(x) - x + 0.5 * std::log(6.2831852 * x)) << I;
        EXPECT_EQ(FAK(I), first) << I;
    }
    // every entry is ln(k!) with six significant digits
    for (int k = 1; k <= 100; ++k) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", std::lgamma(k + 1.0));
        EXPECT_EQ(F777[k - 1], std::strtof(text, nullptr)) << k;
    }
}

TEST(Fisher, EvenShareAndItsCache) {
    EXPECT_NEAR(FISHER2(25, 100), 0.68743f, 5e-6);
    float p97 = FISHER2(97, 100);
    EXPECT_GT(p97, 0.0f);
    EXPECT_LT(p97, 1e-28f);
    EXPECT_EQ(fisher2_ipri, 100);
    EXPECT_EQ(fisher2_store[97], p97);
    EXPECT_EQ(FISHER2(97, 100), p97);
    EXPECT_EQ(fisher2_store[50], -1.0f);

    // another total clears the cache; counts of 1000 or more bypass it
    float p60 = FISHER2(60, 200);
    EXPECT_EQ(fisher2_ipri, 200);
    EXPECT_EQ(fisher2_store[97], -1.0f);
    EXPECT_EQ(fisher2_store[60], p60);
    EXPECT_EQ(p60, FISHER(60, 140, 50, 150));
    EXPECT_EQ(FISHER2(1200, 4000), FISHER(1200, 2800, 1000, 3000));
    EXPECT_EQ(fisher2_ipri, 200);

    // the previous total's entries come back when it returns
    EXPECT_EQ(FISHER2(50, 100), FISHER(50, 50, 25, 75));
    EXPECT_EQ(fisher2_ipri, 100);
    EXPECT_EQ(fisher2_store[97], p97);
    EXPECT_EQ(fisher2_store[60], -1.0f);
}

}  // namespace
