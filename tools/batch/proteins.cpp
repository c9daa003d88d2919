/*
 * Turns what one pass found into FASTA text: the assembled gene first, if there is one, then the
 * big regions in their given order. The titles share an id and a place format, and the result is
 * empty when the pass found neither.
 */
#include "batch/proteins.h"

#include <algorithm>

namespace batch {

namespace {

std::string record(const std::string& title, const std::string& letters) {
    std::string out = ">" + title + "\n";
    // Sequences are wrapped at 60 letters, so 130 letters give lines of 60, 60 and 10; an empty
    // sequence leaves just the title line.
    for (size_t i = 0; i < letters.size(); i += 60) out += letters.substr(i, 60) + "\n";
    return out;
}

std::string place(const PassFound& pass, long first, long last) {
    return pass.seqid + ":" + std::to_string(first) + "-" + std::to_string(last) +
           (pass.strand == app::Strand::direct ? "(+)" : "(-)");
}

}  // namespace

std::string proteins_fasta(const PassFound& pass, int pass_no) {
    // The pass number keeps ids apart within a record: OutputParts::add_pass gives window 1 the
    // numbers 3 (direct) and 4.
    std::string id = pass.seqid + ".p" + std::to_string(pass_no);
    std::string out;
    if (pass.gene_found) {
        std::string exons;
        // A found gene must have at least one exon, as front() needs one. The span is the smallest
        // start to the largest end, whatever the exon order: 900-1000 then 300-450 gives 300-1000,
        // while the exons field keeps the given order.
        long first = pass.exons.front().first, last = pass.exons.front().last;
        for (const FoundRegion& e : pass.exons) {
            first = std::min(first, e.first);
            last = std::max(last, e.last);
            exons += (exons.empty() ? "" : ",") + std::to_string(e.first) + "-" + std::to_string(e.last);
        }
        out += record(id + ".gene " + place(pass, first, last) +
                          " exons=" + exons + (pass.internal_stop ? std::string(" ") + INTERNAL_STOP_WORD : ""),
                      pass.gene_protein);
    }
    for (size_t k = 0; k < pass.big.size(); k++) {
        const FoundRegion& r = pass.big[k];
        out += record(id + ".region" + std::to_string(k + 1) + " " + place(pass, r.first, r.last) +
                          " frame=" + std::to_string(r.frame) + " weight=" + std::to_string(r.weight),
                      r.protein);
    }
    return out;
}

}  // namespace batch
