/*
 * Turns the workspace of a finished analysis pass into plain data and then into GFF3 text.
 * collect_pass copies the stored regions and the assembled gene's exons, moving positions from the
 * analysed strand to the record's direct strand; gff3_pass writes its lines from that copy alone.
 * The copy has to be taken before POS1 changes, since the stop codon test and the spliced
 * translation read letters from it. Names must already have gone through gff3_seqid, as the line
 * writer puts them out unchanged.
 */
#include "batch/gff3.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "analysis/report.h"
#include "analysis/workspace.h"
#include "sequence/translate.h"

namespace batch {

namespace {

// Region [first, last] of the pass, read with the report's translation.
// A stop codon at positions p + 1 to p + 3 of the pass.
bool stop_codon_after(int p, int length) {
    // p counts the letters before the codon, so with length 9 the last p accepted is 6, which
    // reads POS1[6] to POS1[8].
    if (p < 0 || p + 3 > length) return false;
    const char* c = POS1 + p;
    return c[0] == 'T' && ((c[1] == 'A' && (c[2] == 'A' || c[2] == 'G')) || (c[1] == 'G' && c[2] == 'A'));
}

// `with_stop`: a region closed by its stop codon takes the codon in.
FoundRegion found_region(const i16* r, const app::PassInfo& info, long offset, bool with_stop) {
    FoundRegion out;
    int first = r[REG_FIRST], last = r[REG_LAST], frame = r[REG_FRAME];
    out.frame = frame;
    out.weight = r[REG_WEIGHT];
    // Moves q, a 0-based offset, to the first codon start in the region's frame; the frame must be
    // 0, 1 or 2 for the loop to end. With first = 5 and frame = 1, q goes 4, 5, 6 and the phase is
    // 2: letters 5 and 6 come before the codon at letter 7.
    int q = std::max(first - 1, 0);
    while ((q + 4) % 3 != frame) q++;
    out.phase = q - (first - 1);
    // One character per codon with some to spare, zero-filled so that the text ends as a C string.
    std::vector<char> text(static_cast<size_t>(std::max(last - first, 0)) / 3 + 4, 0);
    TRANSLATE_REGION(first, last, frame, text.data());
    out.protein = text.data();
    // Has to come before the strand mapping below, so that a codon taken in moves the right end on
    // either strand.
    out.stop = with_stop && r[REG_END_PHASE] == PHASE_STOP_CODON && stop_codon_after(last, info.length);
    if (out.stop) last += 3;
    if (info.strand == app::Strand::direct) {
        out.first = offset + first;
        out.last = offset + last;
    } else {
        // On the complementary strand the ends swap: with length 100 and offset 1000, positions 11
        // to 40 become 1061 to 1090.
        out.first = offset + info.length - last + 1;
        out.last = offset + info.length - first + 1;
    }
    return out;
}

// The spliced CDS of the exons on the analysed strand (POS1), translated
// from the first exon's phase on, codon by codon with the standard code: "*"
// for a stop, "X" for a codon that is not three bases; a partial last codon
// is left out, and so is a closing stop codon, as protein files show it.
std::string spliced_translation(const PassFound& pass) {
    // The exons are joined before translation, so a codon split by an intron is read whole. The
    // exon list must not be empty; collect_pass returns earlier in that case.
    std::string cds;
    for (const FoundRegion& e : pass.exons) {
        // Undoes the mapping of found_region, since POS1 is indexed along the analysed strand:
        // 1061 to 1090 goes back to 11 to 40.
        long a = e.first - pass.offset, b = e.last - pass.offset;
        if (pass.strand != app::Strand::direct) {
            long t = pass.length - b + 1;
            b = pass.length - a + 1;
            a = t;
        }
        for (long p = std::max(a, 1L); p <= std::min<long>(b, pass.length); p++) cds.push_back(POS1[p - 1]);
    }
    std::string protein;
    for (size_t i = static_cast<size_t>(pass.exons.front().phase); i + 3 <= cds.size(); i += 3) {
        int c1 = find_nom(cds[i]), c2 = find_nom(cds[i + 1]), c3 = find_nom(cds[i + 2]);
        char aa = c1 < 0 || c2 < 0 || c3 < 0 ? 'X' : a21_akokod[16 * c1 + 4 * c2 + c3];
        protein.push_back(aa == '_' ? '*' : aa);
    }
    // Takes off one stop at most, so a "*" still in the text is an internal stop; collect_pass
    // relies on this.
    if (!protein.empty() && protein.back() == '*') protein.pop_back();
    return protein;
}


std::string line(const PassFound& pass, const char* type, long first, long last,
                 const std::string& score, char phase, const std::string& attributes) {
    char strand = pass.strand == app::Strand::direct ? '+' : '-';
    return pass.seqid + "\torvellacite\t" + type + "\t" + std::to_string(first) + "\t" +
           std::to_string(last) + "\t" + score + "\t" + strand + "\t" + phase + "\t" +
           attributes + "\n";
}

}  // namespace

std::string gff3_attribute(const std::string& s) {
    std::string out;
    for (unsigned char c : s) {
        // The bytes are taken as unsigned, so that those above 126 compare as such and print as
        // two hex digits; ";" becomes "%3B".
        if (c < 32 || c == ';' || c == '=' || c == '&' || c == ',' || c == '%' || c > 126) {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
    return out;
}

// Fills the result in stages: without stored regions it stays empty, and without a usable exon
// chain it holds the big regions but gene_found stays false.
PassFound collect_pass(const app::PassInfo& info, const std::string& seqid, long offset) {
    PassFound pass;
    pass.seqid = seqid;
    pass.strand = info.strand;
    pass.offset = offset;
    pass.length = info.length;
    pass.gene_found = false;
    pass.internal_stop = false;
    // The stores hold an earlier pass's rows unless this pass reached them.
    if (info.length < 1 || BIG_N_STORED == 0) return pass;
    int nbig = std::min<int>(BIG_N_STORED, BIG_MAX);
    // Big regions are reported without their stop codon, unlike the exons below.
    for (int k = 0; k < nbig; k++) pass.big.push_back(found_region(BIG_REGIONS_STORAGE[k], info, offset, false));
    if (N_STORED == 0) return pass;
    // The chain is exc_vect[0 .. n-1], last exon first; the entries after it are 0.
    int n = 0;
    while (n < exc_nreg && n < GENE_MAX && exc_vect[n] > 0 && exc_vect[n] <= N_STORED) n++;
    if (n == 0) return pass;
    pass.gene_found = true;
    // Walks the chain backwards to get the exons in strand order; its entries are 1-based row
    // numbers, hence the - 1.
    for (int e = n - 1; e >= 0; e--) {
        pass.exons.push_back(found_region(REGIONS_STORAGE[exc_vect[e] - 1], info, offset, true));
    }
    pass.gene_protein = spliced_translation(pass);
    pass.internal_stop = pass.gene_protein.find('*') != std::string::npos;
    return pass;
}

std::string gff3_seqid(const std::string& name) {
    // "%" is not in the set, so a "%" in the name is itself encoded and cannot pass for an escape.
    static const char* const allowed = ".:^*$@!+_?-|";
    std::string out;
    for (unsigned char c : name) {
        if (std::isalnum(c) || std::strchr(allowed, c)) {
            out.push_back(static_cast<char>(c));
        } else {
            char buf[4];
            std::snprintf(buf, sizeof buf, "%%%02X", c);
            out += buf;
        }
    }
    // A leading ">" is not allowed and was encoded above; so is nothing.
    return out.empty() ? "sequence" : out;
}

std::string gff3_header() { return "##gff-version 3\n"; }

std::string gff3_sequence_region(const std::string& seqid, long length) {
    // The region never ends before its start: a record of no letters is given as 1 1.
    return "##sequence-region " + seqid + " 1 " + std::to_string(std::max(length, 1L)) + "\n";
}

std::string gff3_pass(const PassFound& pass, int pass_no) {
    // The "%" of an encoded seqid is encoded again here, so decoding the ID once gives the text of
    // the seqid column.
    std::string id = gff3_attribute(pass.seqid) + ".p" + std::to_string(pass_no);
    std::string out;
    for (size_t k = 0; k < pass.big.size(); k++) {
        const FoundRegion& r = pass.big[k];
        out += line(pass, "CDS_region", r.first, r.last, std::to_string(r.weight), '.',
                    "ID=" + id + ".region" + std::to_string(k + 1) + ";frame=" +
                        std::to_string(r.frame) + ";rank=" + std::to_string(k + 1));
    }
    if (!pass.gene_found) return out;
    // On the complementary strand the exons run from high to low positions, so the gene's ends are
    // searched for and not taken from the first and last exon.
    long first = pass.exons.front().first, last = pass.exons.front().last;
    long total = 0;
    for (const FoundRegion& e : pass.exons) {
        first = std::min(first, e.first);
        last = std::max(last, e.last);
        total += e.weight;
    }
    std::string gene = id + ".gene", mrna = id + ".mRNA";
    out += line(pass, "gene", first, last, std::to_string(total), '.', "ID=" + gene);
    out += line(pass, "mRNA", first, last, std::to_string(total), '.',
                "ID=" + mrna + ";Parent=" + gene +
                    (pass.internal_stop ? std::string(";") + INTERNAL_STOP_ATTRIBUTE : ""));
    for (size_t k = 0; k < pass.exons.size(); k++) {
        const FoundRegion& e = pass.exons[k];
        out += line(pass, "exon", e.first, e.last, std::to_string(e.weight), '.',
                    "ID=" + id + ".exon" + std::to_string(k + 1) + ";Parent=" + mrna);
    }
    // The CDS lines share one ID, which in GFF3 makes them parts of a single feature.
    for (const FoundRegion& e : pass.exons) {
        out += line(pass, "CDS", e.first, e.last, std::to_string(e.weight),
                    static_cast<char>('0' + e.phase),
                    "ID=" + id + ".cds;Parent=" + mrna + ";frame=" + std::to_string(e.frame));
    }
    for (const FoundRegion& e : pass.exons) {
        if (!e.stop) continue;
        bool direct = pass.strand == app::Strand::direct;
        // The codon lies at the 3' end, which is the low end on the complementary strand: for an
        // exon 1061 to 1090 it is 1061 to 1063.
        long a = direct ? e.last - 2 : e.first, b = direct ? e.last : e.first + 2;
        out += line(pass, "stop_codon", a, b, ".", '0', "Parent=" + mrna);
    }
    return out;
}

}  // namespace batch
