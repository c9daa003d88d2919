// An overview picture of many records as SVG: one row per record, its
// annotated direct-strand CDS above the line and the exons of its
// direct-strand genes below, each row scaled to its own length with an axis
// of ticks labelled in bp or kb.
#pragma once
#include <string>
#include <vector>

#include "batch/records.h"

namespace batch {

struct OverviewRow {
    std::string name;  // a bank entry's LOCUS/ID name, else the record's GFF3 name
    long length;
    bool annotated;                   // the record came with a feature table
    std::vector<Interval> annotation;  // direct-strand CDS parts
    std::vector<Interval> predicted;   // exons of the direct-strand genes
};

std::string overview_svg(const std::vector<OverviewRow>& rows);

}  // namespace batch
