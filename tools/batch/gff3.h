// What one analysis pass found, as plain data on the direct strand of the
// record it came from, and its GFF3 lines.
#pragma once
#include <string>
#include <vector>

#include "app/userrun.h"

namespace batch {

struct FoundRegion {
    long first, last;     // 1-based on the record's direct strand
    int frame;            // frame on the analysed strand, as reported
    int weight;           // stored weight
    int phase;            // letters before the first whole codon (at the 5' end)
    bool stop;            // the stop codon follows the region's last letter
    std::string protein;  // the translation the report shows
};

struct PassFound {
    std::string seqid;  // GFF3 sequence name
    app::Strand strand;
    long offset;        // letters of the record before the analysed window
    int length;         // letters analysed
    bool gene_found;    // a gene was assembled
    std::vector<FoundRegion> big;    // heaviest first
    std::vector<FoundRegion> exons;  // along the analysed strand; an exon that ends
                                     // at its stop codon includes it, as CDS do
    std::string gene_protein;        // translation of the spliced CDS, "*" for an internal
                                     // stop, without the closing stop codon
    bool internal_stop;              // a stop codon before the CDS's last codon
};

// The GFF3 attribute (on the mRNA) and the FASTA title word that mark a gene
// model whose spliced CDS holds an internal stop codon.
constexpr const char* INTERNAL_STOP_ATTRIBUTE = "internal_stop=true";
constexpr const char* INTERNAL_STOP_WORD = "internal_stop";

// Reads the finished pass from the analysis workspace (POS1 still holds the
// analysed strand). The pass must have run to its end.
PassFound collect_pass(const app::PassInfo& info, const std::string& seqid, long offset);

// A sequence name as GFF3 allows it: characters outside its set are
// percent-encoded; an empty name becomes "sequence".
std::string gff3_seqid(const std::string& name);

// An attribute value as GFF3 allows it: control characters, bytes above
// 126 and ";=&,%" percent-encoded.
std::string gff3_attribute(const std::string& text);
// "##gff-version 3".
std::string gff3_header();
// "##sequence-region" for a record of `length` letters.
std::string gff3_sequence_region(const std::string& seqid, long length);
// The big regions and the gene of one pass. `pass_no` keeps the IDs of the
// windows of one record apart.
std::string gff3_pass(const PassFound& pass, int pass_no);

}  // namespace batch
