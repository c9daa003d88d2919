// The outputs of the extended analysis for one analysed sequence: its
// section of the results file, its GFF3 lines and its protein records.
#pragma once
#include <string>
#include <vector>

#include "extended/genes.h"

namespace batch {

// A gene of a whole record, in the record's coordinates, with the
// translation of its spliced CDS.
struct RecordGene {
    extended::Gene gene;
    std::string protein;  // "*" for a stop, the closing stop codon left off
    std::vector<std::vector<std::string>> evidence;  // per exon: what supports it (with evidence only)
};

// The translation of a gene's spliced CDS read from `letters` (the whole
// record): from the phase of its first exon on its strand, every whole
// codon, "*" for a stop, the closing stop codon left off.
std::string gene_protein(const std::string& letters, const extended::Gene& gene);

// The results file's text for a sequence named `name` of `length` letters:
// the two sections of the faithful pass, each with its header line, then
// " Assembled gene:" with the exons and the protein of every gene on that
// strand, along the strand and in its own numbering (the inverted strand's
// first letter is the record's last). `direct_only`: the direct section only.
std::string extended_results_text(const std::string& name, long length, const std::vector<RecordGene>& genes,
                                  bool direct_only);

// GFF3 lines of the genes of record `seqid`: gene, mRNA, then exon and CDS
// (the stop codon inside) per exon, start_codon and stop_codon where the
// gene has them. IDs "SEQID.gN", "SEQID.gN.mRNA", "SEQID.gN.exonK", "SEQID.gN.cds".
// `evidence`: the mRNA also says "supported_introns=K/N" (introns hinted
// exactly), each exon and CDS line "support=S" (share of its bases under
// evidence of its frame) and, when any, "evidence=A,B" (the proteins or
// hint sources behind it).
std::string extended_gff3(const std::string& seqid, const std::vector<RecordGene>& genes, bool evidence = false);

// FASTA records of the genes' proteins, 60 letters a line, titled
// ">SEQID.gN SEQID:FIRST-LAST(STRAND) exons=A-B,..." (the CDS parts).
std::string extended_proteins_fasta(const std::string& seqid, const std::vector<RecordGene>& genes);

}  // namespace batch
