// The evidence of a run: related proteins (--evidence), aligned by the
// extended analysis or made into the faithful pass's dictionary, and
// alignment hints in GFF3/GFF (--hints) by record identifier.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "analysis/hexamer_bits.h"
#include "batch/options.h"
#include "extended/hints.h"
#include "extended/protein_align.h"

namespace batch {

struct Evidence {
    std::vector<extended::ProteinRecord> proteins;      // --evidence, as read
    extended::PreparedProteins aligner;                 // the same, seeds indexed once
    std::map<std::string, extended::Hints> by_seqid;    // --hints
    long hint_lines = 0;                                // hints read from --hints
    hexamer::Bits dictionary;                           // without --extended: the proteins' one, to which
                                                        // each sequence adds its aligned words
    bool any() const { return !proteins.empty() || !by_seqid.empty(); }
};

// Reads --evidence and --hints. Returns an exit status: 2 for a file that
// cannot be read, holds no protein, looks like DNA or breaks the GFF layout.
int read_evidence(const BatchOptions& opt, Evidence* evidence);

// Warns, when there are any, that `nowhere` of the `proteins` of --evidence
// matched nothing.
void warn_unmatched(const BatchOptions& opt, long nowhere, std::size_t proteins);

// The hints of a chunk of `letters` starting after `offset` letters of
// record `seqid`: the --hints lines wholly inside it and the proteins
// aligned to it, in the chunk's coordinates. Proteins that matched nothing
// in it are listed, by their place in the input, in `report.unmatched`.
extended::Hints chunk_hints(const Evidence& evidence, const std::string& seqid, const std::string& letters,
                            long offset, extended::AlignReport* report);

}  // namespace batch
