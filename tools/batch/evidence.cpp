/*
 * Loads the evidence files once per run and later cuts the evidence to fit a chunk of sequence.
 * read_evidence fills the Evidence that chunk_hints then only reads, giving the hints of both
 * sources in one list with the chunk's own coordinates.
 */
#include "batch/evidence.h"

#include <cstdio>

#include "app/evidencedict.h"
#include "common/cli.h"
#include "extended/hints_gff.h"

namespace batch {

int read_evidence(const BatchOptions& opt, Evidence* evidence) {
    std::string error;
    if (!opt.evidence.empty()) {
        if (!extended::read_protein_fasta(opt.evidence, evidence->proteins, error)) {
            cli::error(TOOL, "--evidence %s", error.c_str());
            return BATCH_USAGE_ERROR;
        }
        if (evidence->proteins.size() > 5000) {
            warn(opt, "%zu proteins in %s: aligning them to every sequence takes a while", evidence->proteins.size(),
                 opt.evidence.c_str());
        }
        // Prepared once here, because chunk_hints aligns the same proteins to each chunk it is
        // given.
        evidence->aligner = extended::prepare_proteins(evidence->proteins);
        if (!opt.extended) evidence->dictionary = app::proteins_dictionary(evidence->proteins);
    }
    if (!opt.hints.empty()) {
        extended::HintsFileReport report;
        if (!extended::read_hints_gff(opt.hints, evidence->by_seqid, report, error)) {
            cli::error(TOOL, "--hints %s", error.c_str());
            return BATCH_USAGE_ERROR;
        }
        evidence->hint_lines = report.hints;
        if (report.hints == 0) warn(opt, "--hints %s: no CDS, exon or intron lines in it", opt.hints.c_str());
    }
    return BATCH_OK;
}

void warn_unmatched(const BatchOptions& opt, long nowhere, std::size_t proteins) {
    if (nowhere > 0) warn(opt, "--evidence %s: %ld of %zu proteins matched nothing", opt.evidence.c_str(), nowhere, proteins);
}

extended::Hints chunk_hints(const Evidence& evidence, const std::string& seqid, const std::string& letters,
                            long offset, extended::AlignReport* report) {
    extended::Hints hints;
    const long end = offset + static_cast<long>(letters.size());
    auto it = evidence.by_seqid.find(seqid);
    if (it != evidence.by_seqid.end()) {
        for (extended::Hint h : it->second.items) {
            // The chunk holds positions offset + 1 to end. With offset 1000 and 500 letters, a
            // hint at 1001-1100 becomes 1-100, while 1450-1501 is dropped whole. `h` is a copy, so
            // the stored hints keep their record coordinates for other chunks.
            if (h.first <= offset || h.last > end) continue;
            h.first -= offset;
            h.last -= offset;
            hints.items.push_back(h);
        }
    }
    if (!evidence.proteins.empty()) {
        // The aligner sees only the chunk's letters, so its hints need no shift. Without proteins
        // `report` is left untouched.
        extended::Hints aligned = extended::align_prepared(letters, evidence.aligner, extended::AlignOptions{}, *report);
        hints.items.insert(hints.items.end(), aligned.items.begin(), aligned.items.end());
    }
    return hints;
}

}  // namespace batch
