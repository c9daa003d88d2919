#include "app/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/dictbuild.h"
#include "analysis/workspace.h"
#include "app/bankrun.h"
#include "app/extendedrun.h"
#include "app/menu.h"
#include "app/startup.h"
#include "app/userrun.h"
#include "screen/filepick.h"

namespace app {

namespace {

// The dictionary of the evidence proteins in a temporary file that goes
// when it is closed; null when it cannot be written.
std::FILE* evidence_dictionary(const std::vector<extended::ProteinRecord>& proteins) {
    std::vector<std::string> residues;
    for (const auto& p : proteins) residues.push_back(p.residues);
    const hexamer::Bits dict = dictbuild::build_from_proteins(residues, dictbuild::kEvidenceNeighbours);
    std::FILE* f = std::tmpfile();
    if (f && (std::fwrite(dict.data(), 1, dict.size(), f) != dict.size() || std::fflush(f) != 0)) {
        std::fclose(f);
        return nullptr;
    }
    if (f) std::rewind(f);
    return f;
}

}  // namespace

int run_program(const ProgramOptions& options) {
    std::vector<extended::ProteinRecord> proteins;
    if (!options.evidence.empty()) {
        std::string error;
        if (!extended::read_protein_fasta(options.evidence, proteins, error)) {
            std::fprintf(stderr, "orvellacite: --evidence %s\n", error.c_str());
            return 2;
        }
    }
    extended::PreparedProteins aligner;
    const extended::PreparedProteins* evidence = nullptr;
    if (options.extended && !proteins.empty()) {
        aligner = extended::prepare_proteins(proteins);
        evidence = &aligner;
    }
    extended::Model model;
    if (options.extended) {
        std::string error;
        if (!load_extended_model(model, error)) {
            std::fprintf(stderr, "orvellacite: %s\n", error.c_str());
            return 1;
        }
    }
    UserRunHooks hooks;
    hooks.wait = wait_for_esc;
    std::function<void(int)> bank_pass;
    if (options.extended) {
        hooks.pass = [&](const PassInfo& p) {
            run_extended_pass(model, p.length, p.strand == Strand::inverted, evidence);
        };
        bank_pass = [&](int length) { run_extended_pass(model, length, false, evidence); };
    }
    // Without the extended analysis, the proteins' dictionary takes the bundled one's place.
    std::FILE* dictionary = nullptr;
    if (!options.extended && !proteins.empty()) {
        dictionary = evidence_dictionary(proteins);
        if (!dictionary) {
            std::fprintf(stderr, "orvellacite: --evidence %s: cannot make its dictionary\n", options.evidence.c_str());
            return 1;
        }
    }
    start_up(dictionary);
    switch (choose_source()) {
    case Source::abandoned:
        break;
    case Source::user_file:
        get_filename("*.seq", filename, sizeof filename);
        if (filename[0]) run_user_sequence(filename, filename, hooks);
        break;
    case Source::bank_list:
        get_filename("*.nom", filename, sizeof filename);
        if (filename[0]) run_bank_list(filename, bank_pass);
        break;
    }
    shut_down();
    return 0;
}

}  // namespace app
