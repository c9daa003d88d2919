/*
 * Scores predicted coding intervals against annotated ones and prints the figures as a table.
 * score_intervals brings both lists into one clipped, sorted form, counts letters through two
 * arrays of marks and exons through exact matches, and returns bare counts. The figures are worked
 * out from the counts only when asked for, so the counts of several records can be added first and
 * judged as one.
 */
#include "batch/compare.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace batch {

namespace {

// Clips to 1 to `length`, drops what is left empty, sorts and removes repeats; overlapping
// intervals are not merged. With length 100, 90-120 becomes 90-100 and 101-130 vanishes. count_in
// relies on this order for its binary search.
std::vector<Interval> cut(long length, std::vector<Interval> v) {
    std::vector<Interval> out;
    for (Interval i : v) {
        i.first = std::max(i.first, 1L);
        i.last = std::min(i.last, length);
        if (i.first <= i.last) out.push_back(i);
    }
    std::sort(out.begin(), out.end(), [](const Interval& a, const Interval& b) {
        return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    out.erase(std::unique(out.begin(), out.end(),
                          [](const Interval& a, const Interval& b) {
                              return a.first == b.first && a.last == b.last;
                          }),
              out.end());
    return out;
}

// Positions count from 1 and include both ends: 3 to 5 sets indexes 2, 3 and 4. The intervals must
// already be cut to the vector's size.
void mark(std::vector<char>* coding, const std::vector<Interval>& v) {
    for (const Interval& i : v) std::fill(coding->begin() + i.first - 1, coding->begin() + i.last, 1);
}

long count_in(const std::vector<Interval>& v, const std::vector<Interval>& in) {
    long n = 0;
    for (const Interval& i : v) {
        n += std::binary_search(in.begin(), in.end(), i, [](const Interval& a, const Interval& b) {
            return a.first != b.first ? a.first < b.first : a.last < b.last;
        });
    }
    return n;
}

double ratio(long a, long b) { return b == 0 ? std::numeric_limits<double>::quiet_NaN() : double(a) / double(b); }

std::string figure(double v) {
    if (std::isnan(v)) return "   -  ";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%6.3f", v);
    return buf;
}

std::string table_line(const std::string& name, long length, const Accuracy& a) {
    char head[64];
    std::snprintf(head, sizeof head, "%-20.20s %7ld %6ld %6ld ", name.c_str(), length,
                  a.exons_annotated, a.exons_predicted);
    return head + figure(nucleotide_sensitivity(a)) + " " + figure(nucleotide_specificity(a)) +
           " " + figure(correlation(a)) + " " + figure(exon_sensitivity(a)) + " " +
           figure(exon_specificity(a)) + "\n";
}

}  // namespace

// For length 10, annotated 2-5 and predicted 4-7, tp, fp and fn are 2 each, tn is 4, and no exon
// matches.
Accuracy score_intervals(long length, const std::vector<Interval>& annotated,
                         const std::vector<Interval>& predicted) {
    Accuracy a;
    if (length < 1) return a;
    std::vector<Interval> truth = cut(length, annotated), found = cut(length, predicted);
    std::vector<char> t(length, 0), p(length, 0);
    mark(&t, truth);
    mark(&p, found);
    for (long i = 0; i < length; i++) {
        if (t[i] && p[i]) a.tp++;
        else if (p[i]) a.fp++;
        else if (t[i]) a.fn++;
        else a.tn++;
    }
    a.exons_annotated = static_cast<long>(truth.size());
    a.exons_predicted = static_cast<long>(found.size());
    a.exons_found = count_in(truth, found);
    a.exons_right = count_in(found, truth);
    return a;
}

Accuracy& operator+=(Accuracy& a, const Accuracy& b) {
    a.tp += b.tp;
    a.fp += b.fp;
    a.fn += b.fn;
    a.tn += b.tn;
    a.exons_annotated += b.exons_annotated;
    a.exons_predicted += b.exons_predicted;
    a.exons_found += b.exons_found;
    a.exons_right += b.exons_right;
    return a;
}

double nucleotide_sensitivity(const Accuracy& a) { return ratio(a.tp, a.tp + a.fn); }
double nucleotide_specificity(const Accuracy& a) { return ratio(a.tp, a.tp + a.fp); }
double exon_sensitivity(const Accuracy& a) { return ratio(a.exons_found, a.exons_annotated); }
double exon_specificity(const Accuracy& a) { return ratio(a.exons_right, a.exons_predicted); }

double correlation(const Accuracy& a) {
    // Doubles, because the product of four sums can soon exceed a long. With tp, fp and fn 2 and
    // tn 4 the result is (8 - 4) / 24, about 0.167. The product is 0 when, for instance, nothing
    // is predicted.
    double tp = a.tp, fp = a.fp, fn = a.fn, tn = a.tn;
    double d = (tp + fn) * (tn + fp) * (tp + fp) * (tn + fn);
    if (d == 0) return std::numeric_limits<double>::quiet_NaN();
    return (tp * tn - fn * fp) / std::sqrt(d);
}

std::string compare_table(const std::vector<CompareRow>& rows) {
    char head[128];
    std::snprintf(head, sizeof head, "%-20s %7s %6s %6s %6s %6s %6s %6s %6s\n", "entry", "length",
                  "annot", "pred", "nt Sn", "nt Sp", "CC", "ex Sn", "ex Sp");
    std::string out = head;
    Accuracy total;
    long length = 0;
    for (const CompareRow& r : rows) {
        out += table_line(r.name, r.length, r.accuracy);
        // Counts are added, not figures averaged: 90 of 100 coding letters found in one entry and
        // 0 of 10 in another give a total sensitivity of 90/110, 0.818.
        total += r.accuracy;
        length += r.length;
    }
    out += table_line("total", length, total);
    return out;
}

}  // namespace batch
