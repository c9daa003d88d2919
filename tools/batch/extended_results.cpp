/*
 * Writes the genes of one record in three forms: results text, GFF3 lines and protein FASTA.
 * gene_protein translates a gene, while the text and FASTA writers print the protein stored in
 * each RecordGene. Exons are kept in rising record position, and transcript order is made from
 * that where it matters. GFF3 and FASTA build ids from a gene's place in the list, so both need
 * the same list in the same order to agree.
 */
#include "batch/extended_results.h"

#include <algorithm>
#include <cstdio>

#include "batch/gff3.h"
#include "sequence/translate.h"

namespace batch {

namespace {

std::string range_text(long first, long last) { return std::to_string(first) + "-" + std::to_string(last); }

std::string gene_id(const std::string& seqid, size_t index) { return seqid + ".g" + std::to_string(index + 1); }

// The exons in transcript order (along the gene's strand).
std::vector<extended::Exon> transcript_exons(const extended::Gene& gene) {
    // gene.exons rises along the record, so for '-' the transcript's first exon is the last one
    // stored.
    std::vector<extended::Exon> exons = gene.exons;
    if (gene.strand == '-') exons.assign(gene.exons.rbegin(), gene.exons.rend());
    return exons;
}


}  // namespace

std::string gene_protein(const std::string& letters, const extended::Gene& gene) {
    std::string cds;
    for (const extended::Exon& e : gene.exons) {
        // An exon outside the letters gives an empty protein, before substr could throw or cut it
        // short.
        if (e.first < 1 || e.last > static_cast<long>(letters.size()) || e.first > e.last) return "";
        cds += letters.substr(e.first - 1, e.last - e.first + 1);
    }
    // Exons are joined in record order and then complemented as a whole, which also puts the
    // transcript's first exon in front.
    if (gene.strand == '-') cds = reverse_complement(cds);
    std::vector<extended::Exon> exons = transcript_exons(gene);
    size_t from = exons.empty() ? 0 : static_cast<size_t>(exons.front().phase);
    // Translation skips the first exon's phase; the min keeps the start from passing the end when
    // the CDS is shorter than that.
    std::string protein = translate_codons(cds, std::min(from, cds.size()), cds.size());
    for (char& c : protein) {
        if (c == '_') c = '*';
    }
    // Only one stop at the end is removed; stops inside the protein stay visible as '*'.
    if (!protein.empty() && protein.back() == '*') protein.pop_back();
    return protein;
}

std::string extended_results_text(const std::string& name, long length, const std::vector<RecordGene>& genes,
                                  bool direct_only) {
    std::string text;
    for (char strand : {'+', '-'}) {
        if (strand == '-' && direct_only) break;
        text += strand == '+' ? "\n******** User SEQ (file " + name + "), Direct Strand ********\n\n"
                              : " ******* User SEQ (file " + name + "), Inverted Strand ********\n";
        // Along the strand: the inverted strand's genes from the record's end.
        std::vector<const RecordGene*> on_strand;
        for (const RecordGene& g : genes) {
            if (g.gene.strand == strand) on_strand.push_back(&g);
        }
        if (strand == '-') std::reverse(on_strand.begin(), on_strand.end());
        text += " Extended analysis: " + std::to_string(on_strand.size()) +
                (on_strand.size() == 1 ? " gene\n" : " genes\n");
        for (const RecordGene* g : on_strand) {
            text += " Assembled gene:\n";
            for (const extended::Exon& e : transcript_exons(g->gene)) {
                // Inverted positions count from the record's other end: with length 1000, an exon
                // at 101-200 is printed as 801-900.
                long first = strand == '+' ? e.first : length + 1 - e.last;
                long last = strand == '+' ? e.last : length + 1 - e.first;
                text += "   " + range_text(first, last);
            }
            text += "\n   " + g->protein + "\n";
        }
        text += "\n";
    }
    return text;
}

std::string extended_gff3(const std::string& seqid, const std::vector<RecordGene>& genes, bool evidence) {
    std::string out;
    char line[512];
    auto add = [&](const char* type, long first, long last, const std::string& score, char strand,
                   const std::string& phase, const std::string& attributes) {
        // Only the middle columns go through the fixed buffer; seqid and attributes can be long,
        // so they are joined as strings.
        std::snprintf(line, sizeof line, "\torvellacite\t%s\t%ld\t%ld\t%s\t%c\t%s\t", type, first, last,
                      score.c_str(), strand, phase.c_str());
        out += seqid + line + attributes + "\n";
    };
    for (size_t i = 0; i < genes.size(); i++) {
        const extended::Gene& g = genes[i].gene;
        std::string id = gene_id(seqid, i), mrna = id + ".mRNA";
        char score[32];
        std::snprintf(score, sizeof score, "%.1f", g.score);
        std::string partial;
        if (!g.has_start) partial += ";start_missing=true";
        if (!g.has_stop) partial += ";stop_missing=true";
        add("gene", g.first(), g.last(), score, g.strand, ".", "ID=" + id);
        std::string introns;
        std::vector<std::string> support(g.exons.size());
        if (evidence) {
            long k = std::count(g.intron_supported.begin(), g.intron_supported.end(), true);
            introns = ";supported_introns=" + std::to_string(k) + "/" + std::to_string(g.intron_supported.size());
            // The text built here goes on both the exon and the CDS line of an exon, such as
            // ";support=0.90;evidence=A,B". gff3_attribute is applied to each name by itself,
            // which leaves the joining comma as a separator.
            for (size_t k = 0; k < g.exons.size(); k++) {
                char share[32];
                std::snprintf(share, sizeof share, ";support=%.2f", g.exons[k].support);
                support[k] = share;
                // The evidence list may be shorter than the exon list; exons beyond it carry only
                // their share.
                if (k >= genes[i].evidence.size()) continue;
                for (size_t j = 0; j < genes[i].evidence[k].size(); j++)
                    support[k] += (j ? "," : ";evidence=") + gff3_attribute(genes[i].evidence[k][j]);
            }
        }
        add("mRNA", g.first(), g.last(), score, g.strand, ".", "ID=" + mrna + ";Parent=" + id + partial + introns);
        for (size_t k = 0; k < g.exons.size(); k++) {
            // Numbers follow record order, so on the inverted strand exon1 is the transcript's
            // last.
            add("exon", g.exons[k].first, g.exons[k].last, ".", g.strand, ".",
                "ID=" + id + ".exon" + std::to_string(k + 1) + ";Parent=" + mrna + support[k]);
        }
        for (size_t k = 0; k < g.exons.size(); k++) {
            const extended::Exon& e = g.exons[k];
            // The CDS lines of a gene share one ID, which in GFF3 makes them parts of a single
            // feature.
            add("CDS", e.first, e.last, ".", g.strand, std::to_string(e.phase),
                "ID=" + id + ".cds;Parent=" + mrna + support[k]);
        }
        // The codons at the gene's ends, read on its strand.
        bool plus = g.strand == '+';
        if (g.has_start) {
            // For a gene at 100-500 on '-' this gives 498-500, and the stop codon below gets
            // 100-102.
            long a = plus ? g.first() : g.last() - 2;
            add("start_codon", a, a + 2, ".", g.strand, "0", "Parent=" + mrna);
        }
        if (g.has_stop) {
            long a = plus ? g.last() - 2 : g.first();
            add("stop_codon", a, a + 2, ".", g.strand, "0", "Parent=" + mrna);
        }
    }
    return out;
}

std::string extended_proteins_fasta(const std::string& seqid, const std::vector<RecordGene>& genes) {
    std::string out;
    for (size_t i = 0; i < genes.size(); i++) {
        const extended::Gene& g = genes[i].gene;
        out += ">" + gene_id(seqid, i) + " " + seqid + ":" + range_text(g.first(), g.last()) + "(" + g.strand +
               ") exons=";
        for (size_t k = 0; k < g.exons.size(); k++) {
            out += (k ? "," : "") + range_text(g.exons[k].first, g.exons[k].last);
        }
        out += "\n";
        const std::string& p = genes[i].protein;
        // 125 letters make lines of 60, 60 and 5; an empty protein leaves the header alone.
        for (size_t k = 0; k < p.size(); k += 60) out += p.substr(k, 60) + "\n";
    }
    return out;
}

}  // namespace batch
