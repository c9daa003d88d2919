/*
 * Turns the genes of one analysed pass into the text of the results file. The genes are first
 * flattened into a list of numbered, translated exon records; the report prints that list, then
 * returns to the genes for their joined exons and proteins. Exon and protein translations share
 * one helper that trims the closing stop codon, so both end at the same place. The text is built
 * up as a string and handed back to the caller.
 */
#include "extended/report.h"

#include <cmath>
#include <cstdio>

#include "sequence/translate.h"

namespace extended {

namespace {

// Formats twice: the first call just measures, so no line is cut at a fixed buffer size. The extra
// byte holds the terminating zero and is dropped again before appending.
template <class... Values>
void append(std::string& out, const char* format, Values... values) {
    int length = std::snprintf(nullptr, 0, format, values...);
    if (length <= 0) return;
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, values...);
    text.pop_back();
    out += text;
}

// Whole codons of [from, to) (0-based), without a stop codon at its end
// when `stop` is set.
std::string translate(const std::string& dna, long from, long to, bool stop) {
    // The stop is taken off before the range check, so an exon that holds nothing but the stop
    // codon, [0, 3), becomes [0, 0) and gives an empty string.
    if (stop) to -= 3;
    if (from < 0 || to <= from) return "";
    return translate_codons(dna, static_cast<std::size_t>(from), static_cast<std::size_t>(to));
}

bool ends_at_stop(const Gene& gene, std::size_t k) { return k + 1 == gene.exons.size() && gene.has_stop; }

}  // namespace

std::string user_pass_header(const std::string& name, bool inverted) {
    std::string out;
    if (inverted) append(out, " ******* User SEQ (file %s), Inverted Strand ********\n", name.c_str());
    else append(out, "\n******** User SEQ (file %s), Direct Strand ********\n\n", name.c_str());
    return out;
}

std::string bank_pass_header(long entry, const std::string& list_name) {
    std::string out;
    append(out, "\n******** Orvellacite Bank SEQ %ld, NumberFile %s *******\n\n", entry, list_name.c_str());
    return out;
}

std::vector<ReportedExon> reported_exons(const Pass& pass) {
    std::vector<ReportedExon> out;
    for (std::size_t g = 0; g < pass.genes.size(); ++g) {
        const Gene& gene = pass.genes[g];
        for (std::size_t k = 0; k < gene.exons.size(); ++k) {
            const Exon& e = gene.exons[k];
            ReportedExon r;
            r.first = e.first;
            r.last = e.last;
            r.frame = exon_frame(e);
            r.weight = static_cast<int>(std::lround(10.0 * exon_log_odds(pass, gene, k)));
            r.gene = static_cast<int>(g + 1);
            r.role = exon_role(gene, k);
            // Positions are 1-based, hence the - 1. The phase skips bases that finish a codon
            // begun in the previous exon: first 101 with phase 2 starts reading at position 103.
            r.translation = translate(pass.sequence, e.first - 1 + e.phase, e.last, ends_at_stop(gene, k));
            out.push_back(std::move(r));
        }
    }
    return out;
}

// Joins the exons before translating, so a codon split by an intron is read whole here, unlike in
// the exon translations. Exons that do not lie within the sequence are left out.
std::string gene_protein(const Pass& pass, const Gene& gene) {
    std::string cds;
    for (const Exon& e : gene.exons)
        if (e.first >= 1 && e.last <= static_cast<long>(pass.sequence.size()) && e.first <= e.last)
            cds.append(pass.sequence, static_cast<std::size_t>(e.first - 1), static_cast<std::size_t>(e.last - e.first + 1));
    long phase = gene.exons.empty() ? 0 : gene.exons.front().phase;
    return translate(cds, phase, static_cast<long>(cds.size()), gene.has_stop);
}

std::string pass_report(const Pass& pass) {
    std::string out;
    if (pass.genes.empty()) return " Can't reveal exact coding regions..\n";
    out += " Best possible coding regions with aminoacid sequences:\n";
    int k = 0;
    for (const ReportedExon& r : reported_exons(pass)) {
        append(out, " %d Start %5ld   End %5ld    Frame %d   Weight %d   Gene %d %s\n", ++k, r.first, r.last,
               r.frame, r.weight, r.gene, r.role);
        // Pads and also cuts to 73 characters, while the protein line below pads to 70 and keeps
        // its full length.
        append(out, "   %-73.73s\n", r.translation.c_str());
    }
    for (const Gene& gene : pass.genes) {
        out += " Assembled gene:\n";
        for (const Exon& e : gene.exons) append(out, "   %ld-%ld", e.first, e.last);
        out += "\n";
        append(out, "   %-70s\n", gene_protein(pass, gene).c_str());
        out += "\n";
    }
    return out;
}

}  // namespace extended
