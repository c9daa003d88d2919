#include "splice/fisher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

// ln(k!) as written with six significant digits.
float F777[100] = {
    0.0f, 0.693147f, 1.79176f, 3.17805f, 4.78749f, 6.57925f, 8.52516f, 10.6046f,
    12.8018f, 15.1044f, 17.5023f, 19.9872f, 22.5522f, 25.1912f, 27.8993f, 30.6719f,
    33.5051f, 36.3954f, 39.3399f, 42.3356f, 45.3801f, 48.4712f, 51.6067f, 54.7847f,
    58.0036f, 61.2617f, 64.5575f, 67.8897f, 71.257f, 74.6582f, 78.0922f, 81.558f,
    85.0545f, 88.5808f, 92.1362f, 95.7197f, 99.3306f, 102.968f, 106.632f, 110.321f,
    114.034f, 117.772f, 121.533f, 125.317f, 129.124f, 132.953f, 136.803f, 140.674f,
    144.566f, 148.478f, 152.41f, 156.361f, 160.331f, 164.32f, 168.327f, 172.353f,
    176.396f, 180.456f, 184.534f, 188.628f, 192.739f, 196.866f, 201.009f, 205.168f,
    209.343f, 213.532f, 217.737f, 221.956f, 226.191f, 230.439f, 234.702f, 238.978f,
    243.269f, 247.573f, 251.89f, 256.221f, 260.565f, 264.922f, 269.291f, 273.673f,
    278.068f, 282.474f, 286.893f, 291.324f, 295.767f, 300.221f, 304.687f, 309.164f,
    313.653f, 318.153f, 322.663f, 327.185f, 331.718f, 336.261f, 340.815f, 345.379f,
    349.954f, 354.539f, 359.134f, 363.739f
};
float fisher2_store[1000];
int fisher2_ipri = -1;
i16 NAB, NCD, NAC, NBD, NNNN;

namespace {

// ln(I!) for every count a 16-bit cell or margin can hold, each entry
// computed on its first use from F777 or the closed formula. 0 marks an entry
// not computed yet: ln(I!) is above 0 for every I above 1.
constexpr int FAK_CACHED = 32768;
double fak_cache[FAK_CACHED];

double fak_formula(int I) {
    if (I <= 0) return 0.0;
    if (I <= 100) return F777[I - 1];
    double x = I;
    return x * std::log(x) - x + 0.5 * std::log(6.2831852 * x);
}

// Exact sum of doubles as a list of non-overlapping partials (Shewchuk),
// rounded once at the end: the result does not depend on the order of terms.
struct ExactSum {
    double partials[12];  // one per term at most; a sum has nine
    int n = 0;

    void add(double x) {
        int i = 0;
        for (int k = 0; k < n; ++k) {
            double y = partials[k];
            if (std::fabs(x) < std::fabs(y)) {
                double t = x;
                x = y;
                y = t;
            }
            double hi = x + y;
            double lo = y - (hi - x);
            if (lo != 0.0) partials[i++] = lo;
            x = hi;
        }
        partials[i] = x;
        n = i + 1;
    }

    // Correctly rounded value of the exact sum (round half to even).
    double value() const {
        if (n == 0) return 0.0;
        int k = n - 1;
        double hi = partials[k];
        double lo = 0.0;
        while (k > 0) {
            double x = hi;
            double y = partials[--k];
            hi = x + y;
            double yr = hi - x;
            lo = y - yr;
            if (lo != 0.0) break;
        }
        if (k > 0 && ((lo < 0.0 && partials[k - 1] < 0.0) || (lo > 0.0 && partials[k - 1] > 0.0))) {
            double y = lo * 2.0;
            double x = hi + y;
            double yr = x - hi;
            if (y == yr) hi = x;
        }
        return hi;
    }
};

[[gnu::noinline]] double fak_compute(int I) {
    if (I <= 1) return 0.0;
    if (I >= FAK_CACHED) return fak_formula(I);
    return fak_cache[I] = fak_formula(I);
}

// A kept entry is read in line; the rest is computed out of line.
inline double fak(int I) {
    if (I > 1 && I < FAK_CACHED) {
        const double entry = fak_cache[I];
        if (entry != 0.0) return entry;
    }
    return fak_compute(I);
}

// Every log factorial is a multiple of 2^-44: 0, a float from 0.69 up (a
// multiple of 2^-24) or a double from 363 up. Terms whose sizes add up to
// less than 2^19 are summed exactly as 64-bit multiples of 2^-44, and the
// sum is rounded once by its conversion to double; larger ones go through
// ExactSum.
constexpr double FIXED_UNIT = 0x1p44;
constexpr double FIXED_SIZE_LIMIT = 0x1p19 * (1.0 - 0x1p-40);  // the plain size sum errs far less

inline std::uint64_t fixed_of(double term) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(term * FIXED_UNIT));
}

// The margin terms ln nab! + ln ncd! + ln nac! + ln nbd! - ln all!, with
// their sum in multiples of 2^-44 (modulo 2^64) and the sum of their sizes.
struct Margins {
    double terms[5];
    std::uint64_t fixed;
    double size;
};

Margins margin_terms(int nab, int ncd, int nac, int nbd, int all) {
    Margins m{{fak(nab), fak(ncd), fak(nac), fak(nbd), -fak(all)}, 0, 0.0};
    for (double t : m.terms) {
        m.fixed += fixed_of(t);
        m.size += std::fabs(t);
    }
    return m;
}

// exp of the margin terms minus the cells' log factorials fa .. fd (each at
// least 0), the exponent being their exact sum rounded once.
double table_probability(const Margins& m, double fa, double fb, double fc, double fd) {
    if (m.size + fa + fb + fc + fd < FIXED_SIZE_LIMIT) {
        // Every partial sum is below 2^63 in size: the sum modulo 2^64 is the sum.
        const std::uint64_t sum = m.fixed - fixed_of(fa) - fixed_of(fb) - fixed_of(fc) - fixed_of(fd);
        return std::exp(static_cast<double>(static_cast<std::int64_t>(sum)) / FIXED_UNIT);
    }
    ExactSum e;
    for (double t : m.terms) e.add(t);
    e.add(-fa);
    e.add(-fb);
    e.add(-fc);
    e.add(-fd);
    return std::exp(e.value());
}

double table_probability(const Margins& m, int a, int b, int c, int d) {
    return table_probability(m, fak(a), fak(b), fak(c), fak(d));
}

// A lower bound of ln(u / 2), u the gap from the positive x to the next double
// above: u / 2 is at least 2^(e - 53) for x = m 2^e, 1 <= m < 2.
double half_ulp_log(double x) {
    return (std::ilogb(x) - 53) * 0.69314718055994530942;
}

}  // namespace

double FAK(int I) {
    return fak(I);
}

double FISHP(int NA, int NB, int NC, int ND) {
    return table_probability(margin_terms(NAB, NCD, NAC, NBD, NNNN), NA, NB, NC, ND);
}

double FISH(int NA, int NB, int NC, int ND, i16* NGP) {
    NAB = static_cast<i16>(NA + NB);
    NCD = static_cast<i16>(NC + ND);
    NAC = static_cast<i16>(NA + NC);
    NBD = static_cast<i16>(NB + ND);
    NNNN = static_cast<i16>(NA + NB + NC + ND);
    if (NNNN <= 0) {  // no expected count
        *NGP = -1;
        return 1.0;
    }
    const Margins margins = margin_terms(NAB, NCD, NAC, NBD, NNNN);
    const double p_obs = table_probability(margins, NA, NB, NC, ND);

    const int a_min = NAB - NBD > 0 ? NAB - NBD : 0;
    const int a_max = NAB < NAC ? NAB : NAC;
    const double expected = static_cast<double>(NAB) * NAC / NNNN;
    int from, to;
    if (NA > expected) {
        *NGP = 1;
        int e = static_cast<int>(expected);
        from = e > a_min ? e : a_min;
        to = a_max;
    } else {
        *NGP = -1;
        int e = static_cast<int>(expected + 1.0);
        from = a_min;
        to = e < a_max ? e : a_max;
    }
    // A table whose log probability is clearly above the observed one has
    // p > p_obs and is not added: it is skipped without its exact sum and
    // exponential. The plain sums below err by less than 1e-8 (terms below
    // 4e5, nine roundings), far inside the margin; p_obs is kept well above
    // the subnormal range, where neighbouring values could round together.
    //
    // A table whose log probability is clearly below that of half a unit in
    // the last place of the sum so far is skipped too: adding it would leave
    // the sum as it is (an exponential below -746 is 0). Each log factorial
    // is within 0.00084 of ln k! (six digits up to 100, Stirling's formula
    // without its 1/12k term above), so the plain log probabilities of two
    // tables differ from their true difference by at most 0.0068. Past the
    // mode the true probabilities fall: once a table there is 0.01 below
    // this bound, which only rises, every later one is skipped as well.
    const double margins_plain = fak(NAB) + fak(NCD) + fak(NAC) + fak(NBD) - fak(NNNN);
    const double skip_above = margins_plain - fak(NA) - fak(NB) - fak(NC) - fak(ND) + 1e-6;
    const bool may_skip = skip_above > -700.0;
    const bool plain_margins = NA >= 0 && NB >= 0 && NC >= 0 && ND >= 0 && NNNN == NA + NB + NC + ND;
    // The probability of table a + 1 over that of a is at most 1.
    auto falls_after = [&](int a) {
        return static_cast<long long>(NAB - a) * (NAC - a) <= static_cast<long long>(a + 1) * (NCD - NAC + a + 1);
    };
    auto plain_at = [&](int a) { return margins_plain - fak(a) - fak(NAB - a) - fak(NAC - a) - fak(NCD - NAC + a); };
    // The tables between the observed one and the mode are more probable
    // than it. The true log probabilities are concave in a, so those strictly
    // inside a stretch are at least the smaller of its two ends; with the
    // plain sums off by at most 0.0068 each way, ends 0.015 above the observed
    // one leave every table inside above it too, and the stretch is passed
    // over. No break can come inside it: before the observed table the sum is
    // 0, after it the skip bound lies far below the observed probability.
    int pass_first = to + 1, pass_last = to;
    if (may_skip && plain_margins) {
        const int lo = NA > expected ? from : NA + 1, hi = NA > expected ? NA - 1 : to;
        if (hi - lo >= 2 && std::min(plain_at(lo), plain_at(hi)) > skip_above + 0.015) {
            pass_first = lo + 1;
            pass_last = hi - 1;
        }
    }
    double sum = 0.0;
    double skip_below = -746.0;
    for (int a = from; a <= to; ++a) {
        if (a == pass_first) {
            a = pass_last;
            continue;
        }
        const double fa = fak(a), fb = fak(NAB - a), fc = fak(NAC - a), fd = fak(NCD - NAC + a);
        const double plain = margins_plain - fa - fb - fc - fd;
        if (plain + 1e-6 < skip_below) {
            if (plain_margins && plain + 0.01 < skip_below && falls_after(a)) break;
            continue;
        }
        if (may_skip && plain > skip_above) continue;
        double p = table_probability(margins, fa, fb, fc, fd);
        if (p <= p_obs && p > 0.0) {
            sum += p;
            skip_below = std::max(-746.0, half_ulp_log(sum));
        }
    }
    return sum;
}

bool fisher_surely_below(int NA, int NB, int NC, int ND, double limit) {
    // The same margins as FISH, without setting them.
    const i16 nab = static_cast<i16>(NA + NB), ncd = static_cast<i16>(NC + ND);
    const i16 nac = static_cast<i16>(NA + NC), nbd = static_cast<i16>(NB + ND);
    const i16 all = static_cast<i16>(NA + NB + NC + ND);
    if (NA < 0 || NB < 0 || NC < 0 || ND < 0 || all <= 0 || all != NA + NB + NC + ND) return false;
    // Every table summed is at most as probable as the observed one: the sum
    // is at most their count times its probability. The plain log sum errs
    // by less than 1e-8; below e^-700 the bound is taken at e^-700.
    const int a_min = nab - nbd > 0 ? nab - nbd : 0;
    const int a_max = nab < nac ? nab : nac;
    const int tables = a_max - a_min + 1 > 1 ? a_max - a_min + 1 : 1;
    const double observed = fak(nab) + fak(ncd) + fak(nac) + fak(nbd) - fak(all) - fak(NA) - fak(NB) - fak(NC) - fak(ND);
    return std::log(static_cast<double>(tables)) + std::max(observed, -700.0) + 1e-6 < std::log(limit);
}

bool fisher_surely_above(int NA, int NB, int NC, int ND, double limit) {
    const int all = NA + NB + NC + ND;
    if (NA < 0 || NB < 0 || NC < 0 || ND < 0 || all <= 0 || all > 32767) return false;
    // The observed table is always summed, and the sum only grows.
    const Margins m = margin_terms(NA + NB, NC + ND, NA + NC, NB + ND, all);
    return table_probability(m, NA, NB, NC, ND) >= limit;
}

float FISHER(int N1, int N2, int N3, int N4) {
    i16 side;
    return static_cast<float>(FISH(N1, N2, N3, N4, &side));
}

float FISHER2(int n, int all) {
    static bool started = false;  // before the first call no total owns the cache
    // The two matrix files usually have different totals and are loaded in
    // turn at every pass; the previous total's entries are kept aside and
    // swapped back, so each value is still computed once.
    static float previous_store[1000];
    static int previous_ipri = -1;
    static bool previous_valid = false;
    const bool cached = n >= 0 && n < 1000;
    if (cached) {
        if (!started || all != fisher2_ipri) {
            const bool reuse = previous_valid && previous_ipri == all;
            if (started) {
                std::swap(previous_store, fisher2_store);
                std::swap(previous_ipri, fisher2_ipri);
                previous_valid = true;
            }
            if (!reuse) for (float& v : fisher2_store) v = -1.0f;
            started = true;
            fisher2_ipri = all;
        }
        if (fisher2_store[n] >= 0.0f) {
            return fisher2_store[n];
        }
    }
    const int q = all / 4;
    float p = FISHER(n, all - n, q, all - q);
    if (cached) fisher2_store[n] = p;
    return p;
}
