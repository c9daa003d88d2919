#include "app/evidencedict.h"

#include "analysis/dictbuild.h"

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
    for (const extended::Hint& h : hints.items)
        if (h.kind == extended::HintKind::cds) segments.push_back({h.first, h.last, h.strand == '-', h.phase});
    return dictbuild::add_segment_words(dict, letters, segments);
}

}  // namespace app
