/*
 * Runs one interactive session: it prepares the proteins, the model and the dictionary, starts the
 * screen, asks for a source and runs it. The options are turned into callbacks handed to the
 * user-file and bank runs, and a callback left empty means the ordinary K-tuple behaviour.
 * Failures in the preparation return before start_up, so there is no screen or results file to
 * close at that point.
 */
#include "app/program.h"

#include <cstdio>
#include <string>
#include <vector>

#include "analysis/workspace.h"
#include "app/bankrun.h"
#include "app/evidencedict.h"
#include "app/extendedrun.h"
#include "app/menu.h"
#include "app/startup.h"
#include "app/userrun.h"
#include "screen/filepick.h"

namespace app {

int run_program(const ProgramOptions& options) {
    std::vector<extended::ProteinRecord> proteins;
    if (!options.evidence.empty()) {
        std::string error;
        if (!extended::read_protein_fasta(options.evidence, proteins, error)) {
            std::fprintf(stderr, "orvellacite: --evidence %s\n", error.c_str());
            return 2;
        }
    }
    // The callbacks below hold references to this object and to other locals here, so these must
    // stay in scope until the run is over.
    extended::PreparedProteins aligner;
    const extended::PreparedProteins* evidence = nullptr;
    if (!proteins.empty()) {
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
    // Without the extended analysis, the evidence dictionary takes the
    // bundled one's place: the proteins' one at start-up, then for each
    // sequence chosen the same with the sequence's aligned words.
    std::FILE* dictionary = nullptr;
    // Declared outside the block because sequence_read keeps a reference to it and is called after
    // the block has ended.
    hexamer::Bits proteins_dict;
    std::function<void(int)> sequence_read;
    if (!options.extended && !proteins.empty()) {
        proteins_dict = proteins_dictionary(proteins);
        sequence_read = [&](int length) {
            extended::AlignReport report;
            if (!use_sequence_dictionary(proteins_dict, aligner, length, &report))
                std::fprintf(stderr, "orvellacite: cannot write the evidence dictionary of the sequence; the proteins' one stays\n");
        };
        hooks.sequence_read = sequence_read;
        dictionary = dictionary_file(proteins_dict);
        if (!dictionary) {
            std::fprintf(stderr, "orvellacite: --evidence %s: cannot make its dictionary\n", options.evidence.c_str());
            return 1;
        }
    }
    // Null makes start_up search the usual places for PREP16_6.wrk; a stream given here becomes
    // FRR, which shut_down closes.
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
        if (filename[0]) run_bank_list(filename, bank_pass, sequence_read);
        break;
    }
    // Also reached after an abandoned menu or an empty file name, since start_up has already
    // opened the files and the window.
    shut_down();
    return 0;
}

}  // namespace app
