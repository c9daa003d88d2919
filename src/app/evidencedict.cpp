/*
 * Gives each analysed sequence its own hexamer dictionary, which replaces the open stream FRR. The
 * words of the proteins form a base set; a copy of it gains the words of the CDS segments where
 * the proteins align, and is then written to a temporary file. The base set itself stays
 * unchanged, so no words carry over to the next sequence.
 */
#include "app/evidencedict.h"

#include "analysis/dictbuild.h"
#include "analysis/hexamer.h"
#include "analysis/workspace.h"

namespace app {

hexamer::Bits proteins_dictionary(const std::vector<extended::ProteinRecord>& proteins) {
    std::vector<std::string> residues;
    residues.reserve(proteins.size());
    for (const auto& p : proteins) residues.push_back(p.residues);
    return dictbuild::build_from_proteins(residues, dictbuild::kEvidenceNeighbours);
}

std::size_t add_aligned_words(hexamer::Bits& dict, const std::string& letters,
                              const extended::PreparedProteins& proteins, extended::AlignReport* report) {
    const extended::Hints hints = extended::align_prepared(letters, proteins, extended::AlignOptions{}, *report);
    std::vector<dictbuild::CodingSegment> segments;
    // Hints of other kinds add no words.
    for (const extended::Hint& h : hints.items)
        if (h.kind == extended::HintKind::cds) segments.push_back({h.first, h.last, h.strand == '-', h.phase});
    return dictbuild::add_segment_words(dict, letters, segments);
}

std::FILE* dictionary_file(const hexamer::Bits& dict) {
    std::FILE* f = std::tmpfile();
    // Flushing here brings a write error out now, while the file can still be given up.
    if (f && (std::fwrite(dict.data(), 1, dict.size(), f) != dict.size() || std::fflush(f) != 0)) {
        std::fclose(f);
        return nullptr;
    }
    if (f) std::rewind(f);
    return f;
}

bool use_sequence_dictionary(const hexamer::Bits& proteins_dict, const extended::PreparedProteins& aligner,
                             int length, extended::AlignReport* report) {
    hexamer::Bits dict = proteins_dict;
    add_aligned_words(dict, std::string(POS1, static_cast<std::size_t>(length > 0 ? length : 0)), aligner, report);
    // The new file is complete before the old stream is closed, so a failure leaves FRR usable.
    std::FILE* f = dictionary_file(dict);
    if (!f) return false;
    if (FRR) std::fclose(FRR);
    FRR = f;
    // The new stream may reuse the closed one's address: the frame maps reload.
    st_forget_dictionary();
    return true;
}

}  // namespace app
