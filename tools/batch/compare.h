// The assembled gene scored against annotated coding intervals: nucleotide
// sensitivity, specificity and correlation coefficient, and exon
// sensitivity and specificity with both ends exact.
#pragma once
#include <string>
#include <vector>

#include "batch/records.h"

namespace batch {

struct Accuracy {
    long tp = 0, fp = 0, fn = 0, tn = 0;  // letters: predicted/annotated coding
    long exons_annotated = 0, exons_predicted = 0;
    long exons_found = 0;   // annotated exons predicted with both ends
    long exons_right = 0;   // predicted exons that are annotated ones
};

// Scores `predicted` against `annotated` over positions 1 to `length`;
// parts beyond it are cut off, and equal intervals count once.
Accuracy score_intervals(long length, const std::vector<Interval>& annotated,
                         const std::vector<Interval>& predicted);

Accuracy& operator+=(Accuracy& a, const Accuracy& b);

// The figures; a figure whose denominator is 0 is NaN.
double nucleotide_sensitivity(const Accuracy& a);  // TP / (TP + FN)
double nucleotide_specificity(const Accuracy& a);  // TP / (TP + FP)
double correlation(const Accuracy& a);             // Matthews' correlation coefficient
double exon_sensitivity(const Accuracy& a);
double exon_specificity(const Accuracy& a);

struct CompareRow {
    std::string name;
    long length;
    Accuracy accuracy;
};

// The table: one line per row, then the total over all rows: length,
// annotated and predicted exons, then the five figures ("-" for NaN).
std::string compare_table(const std::vector<CompareRow>& rows);

}  // namespace batch
