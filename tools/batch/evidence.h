// The evidence of a run: related proteins (--evidence), aligned by the
// extended analysis or made into the faithful pass's dictionary, and
// alignment hints in GFF3/GFF (--hints) by record identifier.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "batch/inputs.h"
#include "batch/options.h"
#include "extended/hints.h"
#include "extended/protein_align.h"

namespace batch {

struct Evidence {
    std::vector<extended::ProteinRecord> proteins;      // --evidence, as read
    extended::PreparedProteins aligner;                 // the same, seeds indexed once
    std::map<std::string, extended::Hints> by_seqid;    // --hints
    long hint_lines = 0;                                // hints read from --hints
    bool any() const { return !proteins.empty() || !by_seqid.empty(); }
};

// Reads --evidence and --hints. Returns an exit status: 2 for a file that
// cannot be read, holds no protein, looks like DNA or breaks the GFF layout.
int read_evidence(const BatchOptions& opt, Evidence* evidence);

// The faithful pass's dictionary of the run written to `path`: the
// proteins' one with the words of every record the run analyses where the
// proteins align (see app/evidencedict.h; as `orvellacite-mkdict --method
// seen --neighbours 84 --aligned-to` those records makes it). Warns about
// proteins that matched no record. Returns an exit status.
int write_evidence_dictionary(const BatchOptions& opt, const Evidence& evidence, const BatchInputs& inputs,
                              const std::vector<Record>& entries, const std::filesystem::path& path);

// The hints of a chunk of `letters` starting after `offset` letters of
// record `seqid`: the --hints lines wholly inside it and the proteins
// aligned to it, in the chunk's coordinates. Proteins that matched nothing
// in it are listed, by their place in the input, in `report.unmatched`.
extended::Hints chunk_hints(const Evidence& evidence, const std::string& seqid, const std::string& letters,
                            long offset, extended::AlignReport* report);

}  // namespace batch
