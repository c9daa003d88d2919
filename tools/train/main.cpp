// orvellacite-train: builds the model of the extended analysis from
// annotated genes; `--predict` runs the analysis with a model and prints
// GFF3, for measuring it.
#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "common/atomic_file.h"
#include "common/cleanup.h"
#include "common/cli.h"
#include "extended/genes.h"
#include "extended/hints_gff.h"
#include "extended/protein_align.h"
#include "extended/model.h"
#include "extended/train.h"
#include "train/input.h"

namespace {

// Prefix of the messages here and of the progress lines hints_for writes to standard error. main
// passes the same text to cleanup::install as a literal of its own, so a rename has to touch both.
const char* kTool = "orvellacite-train";
const char* kUsage =
    "usage: orvellacite-train [options] --out MODEL FILE...\n"
    "       orvellacite-train --predict MODEL FILE...\n";
// The numeric limits in this text are repeated by hand in the calls to args.integer and
// args.number in parse; a changed range has to be changed in both places.
const char* kHelp =
    "\n"
    "Builds the model of the extended gene analysis from annotated genes: GenBank or\n"
    "EMBL entries with CDS features (gzip or plain), or FASTA files with GFF3 files of\n"
    "their CDS (matched by the FASTA name). Pseudogenes, partial CDS, CDS that are not\n"
    "a multiple of 3, lack ATG or a stop, hold an internal stop or splice sites other\n"
    "than GT/GC..AG are left out and counted.\n"
    "\n"
    "  --out MODEL          the model file to write\n"
    "  --order K            Markov order of the coding and non-coding models (1 to 8; 5)\n"
    "  --entry NAME         train only on this entry (locus, accession or FASTA name);\n"
    "                       may be repeated\n"
    "  --holdout REGION     keep out ENTRY or ENTRY:FIRST-LAST (1-based): genes touching\n"
    "                       it and its DNA are not counted; may be repeated\n"
    "  --context-weight W   pseudocounts from the next lower order (0.1 to 10000; 256)\n"
    "  --coding-weight W    scale of the coding log-odds (0 to 10; 0.9)\n"
    "  --site-weight W      scale of the site log-odds (0 to 10; 1)\n"
    "  --exon-bonus B       added per exon (-50 to 50; 0)\n"
    "  --partial P          log-probability of a gene cut by a sequence end (-100 to 0; -20)\n"
    "  --intergenic-mean L  mean intergenic length (100 to 1e7; measured when not given)\n"
    "  --predict MODEL      instead of training: the genes of each sequence of the FILEs\n"
    "                       (FASTA, GenBank or EMBL) as GFF3 on standard output\n"
    "  --without PARTS      with --predict, for measuring what each part adds: a comma\n"
    "                       list of sites (every site scores 0), lengths (geometric\n"
    "                       exon lengths), partial (no gene cut by a sequence end),\n"
    "                       reverse (the forward strand only)\n"
    "  --version            show the version\n"
    "  -h, --help           show this help\n";

// Filled by parse and then handed on as const. An empty `predict` means training, and run picks
// the mode from that alone.
struct Options {
    std::string out, predict;
    // Hidden evidence mode of --predict: proteins to align, or hints in GFF3.
    std::vector<std::string> evidence, hints;
    // Members the user does not set keep the defaults of HintWeights; hints_for copies the whole
    // set into the hints of each sequence.
    extended::HintWeights weights;
    std::vector<std::string> files, entries, holdout;
    extended::TrainOptions train;
    extended::PredictOptions parts;
    // Set whenever --without is seen, because `parts` alone does not tell parse that the option
    // was given, and parse refuses it without --predict.
    bool without = false;
};

// "sites,lengths,...": the parts of the analysis --predict leaves out.
bool parse_without(const std::string& text, extended::PredictOptions& p) {
    // The loop also runs when `from` equals the size, so an empty list or a trailing comma yields
    // an empty part and is refused. For "sites,reverse" (13 characters) the parts start at 0 and
    // 6; the missing second comma is clamped to 13, `from` becomes 14 and the loop ends.
    std::size_t from = 0;
    while (from <= text.size()) {
        std::size_t comma = std::min(text.find(',', from), text.size());
        std::string part = text.substr(from, comma - from);
        if (part == "sites") p.sites = false;
        else if (part == "lengths") p.lengths = false;
        else if (part == "partial") p.partial = false;
        else if (part == "reverse") p.reverse = false;
        else {
            cli::error(kTool, "--without %s: expected a comma list of sites, lengths, partial, reverse", text.c_str());
            return false;
        }
        from = comma + 1;
    }
    return true;
}

// "CDS,EXON,INTRON,CODON[,CONFLICT,CAP,REACH]": the bonuses of hints and the
// bounded penalty of evidence against an exon.
bool parse_weights(const std::string& text, extended::HintWeights& w) {
    // Takes a character that follows a seventh number, which raises the count to 8 and makes the
    // check below refuse the text.
    char extra = 0;
    // sscanf writes straight into `w` and stops at the first mismatch, so members not reached keep
    // their earlier values. "2,1,3,1" gives 4 and leaves the conflict pair and the reach alone.
    int got = std::sscanf(text.c_str(), "%lf,%lf,%lf,%lf,%lf,%lf,%ld%c", &w.cds_base, &w.exon_base, &w.intron_site,
                          &w.codon_site, &w.conflict_base, &w.conflict_cap, &w.codon_reach, &extra);
    // Five values are refused because a conflict penalty has to come with its cap. The reach is
    // checked even when it was not in the text, in which case it is the value `w` already held.
    if ((got == 4 || got == 6 || got == 7) && w.codon_reach >= 0) return true;
    cli::error(kTool, "--evidence-weights %s: expected CDS,EXON,INTRON,CODON[,CONFLICT,CAP[,REACH]]", text.c_str());
    return false;
}

// Returns 0 to go on, -1 when help or the version was printed and nothing is left to do, and 2 for
// a usage error. Checks that need more than one option wait until the loop is over, so options and
// files may come in any order.
int parse(int argc, char** argv, Options& o) {
    cli::Args args{kTool, argc, argv};
    while (args.next()) {
        const std::string& a = args.arg;
        bool ok = true;
        std::string v;
        if (args.help(kUsage, kHelp)) return -1;
        if (a == "--version") {
            std::printf("%s %s (model format %d)\n", kTool, cli::kVersion, extended::kModelVersion);
            return -1;
        }
        // In the branches with a comma, the assignment binds tighter: `ok` takes the result of
        // args.value and the push_back runs either way. A failed read may thus add an entry to the
        // list, but parse returns 2 before the list is used.
        if (a == "--out") ok = args.value(o.out);
        else if (a == "--predict") ok = args.value(o.predict);
        else if (a == "--evidence") ok = args.value(v), o.evidence.push_back(v);
        else if (a == "--hints") ok = args.value(v), o.hints.push_back(v);
        else if (a == "--evidence-weights") ok = args.value(v) && parse_weights(v, o.weights);
        else if (a == "--without") ok = args.value(v) && parse_without(v, o.parts), o.without = true;
        else if (a == "--order") ok = args.integer(1, 8, o.train.order);
        else if (a == "--entry") ok = args.value(v), o.entries.push_back(v);
        else if (a == "--holdout") ok = args.value(v), o.holdout.push_back(v);
        else if (a == "--context-weight") ok = args.number(0.1, 10000, o.train.context_weight);
        else if (a == "--coding-weight") ok = args.number(0, 10, o.train.coding_weight);
        else if (a == "--site-weight") ok = args.number(0, 10, o.train.site_weight);
        else if (a == "--exon-bonus") ok = args.number(-50, 50, o.train.exon_bonus);
        else if (a == "--partial") ok = args.number(-100, 0, o.train.partial_log_p);
        else if (a == "--intergenic-mean") ok = args.number(100, 1e7, o.train.intergenic_mean);
        else if (!a.empty() && a[0] == '-') {
            cli::error(kTool, "unknown option '%s'", a.c_str());
            std::fputs(kUsage, stderr);
            return 2;
        } else o.files.push_back(a);
        if (!ok) return 2;
    }
    if (o.files.empty()) {
        cli::error(kTool, "no input file given");
        std::fputs(kUsage, stderr);
        return 2;
    }
    // Training reads neither hints, proteins nor `parts`, so these options are refused there
    // instead of being silently dropped.
    if (o.predict.empty() && (!o.evidence.empty() || !o.hints.empty() || o.without)) {
        cli::error(kTool, "--evidence, --hints and --without go with --predict MODEL");
        return 2;
    }
    if (o.predict.empty() && o.out.empty()) {
        cli::error(kTool, "no model file to write (--out MODEL)");
        return 2;
    }
    return 0;
}

// "ENTRY" or "ENTRY:FIRST-LAST" applied to the sequences of that name.
bool apply_holdout(const std::string& region, std::vector<extended::TrainingSequence>& seqs) {
    // Searching from the right lets a name contain colons as long as a range follows: "a:b:1-50"
    // splits into "a:b" and 1-50. Without a colon, substr(0, npos) keeps the whole text as the
    // name.
    std::size_t colon = region.rfind(':');
    std::string name = region.substr(0, colon);
    // A `last` of -1 stands for the end of the sequence, whose length differs per entry and is
    // known only in the loop below. A typed range cannot produce it, since `last` must be at least
    // `first` and `first` at least 1.
    long first = 1, last = -1;
    if (colon != std::string::npos) {
        char dash = 0, extra = 0;
        // Exactly 3 conversions are wanted: a fourth means text after the range, fewer mean an
        // incomplete one such as "100-".
        if (std::sscanf(region.c_str() + colon + 1, "%ld%c%ld%c", &first, &dash, &last, &extra) != 3 || dash != '-' ||
            first < 1 || last < first) {
            cli::error(kTool, "--holdout %s: expected ENTRY or ENTRY:FIRST-LAST", region.c_str());
            return false;
        }
    }
    bool found = false;
    for (auto& s : seqs)
        if (s.name == name) {
            found = true;
            // Turns the 1-based inclusive range into a 0-based start and an exclusive end: 101-200
            // becomes {100, 200}, and a bare name on a 5000-base entry becomes {0, 5000}. A `last`
            // beyond the sequence is passed on unclamped. Entries that share the name all get the
            // range.
            s.excluded.push_back({first - 1, last < 0 ? static_cast<long>(s.sequence.size()) : last});
        }
    // An unmatched name is reported but does not stop training; only a malformed region makes this
    // function return false.
    if (!found) cli::error(kTool, "--holdout %s: no entry '%s' in the input (ignored)", region.c_str(), name.c_str());
    return true;
}

// Returns 1 when reading, training or writing fails and 2 for a malformed --holdout, which counts
// as a usage error although it is found only after the input was read.
int train(const Options& o) {
    std::vector<extended::TrainingSequence> seqs;
    std::string error;
    if (!train_input::read_training(o.files, o.entries, seqs, error)) {
        cli::error(kTool, "%s", error.c_str());
        return 1;
    }
    // Has to come before train_model, which is given the held-out ranges only through the
    // `excluded` lists of the sequences.
    for (const auto& h : o.holdout)
        if (!apply_holdout(h, seqs)) return 2;
    extended::Model model;
    extended::TrainReport r;
    if (!extended::train_model(seqs, o.train, model, r, error)) {
        cli::error(kTool, "%s", error.c_str());
        return 1;
    }
    // Written whole or not at all: an earlier model file stays as it was.
    if (!atomic_file::write_file(o.out, extended::model_to_text(model), &error)) {
        cli::error(kTool, "%s: cannot write (%s)", o.out.c_str(), error.c_str());
        return 1;
    }
    // The report is printed only once the model has been written, so seeing it means the file is
    // in place.
    std::printf("CDS read: %ld; used %ld; left out %ld pseudogenes, %ld held out, %ld partial, %ld duplicates, "
                "%ld not a multiple of 3, %ld without ATG, %ld without a stop, %ld with an internal stop, "
                "%ld with bad splice sites, %ld with unknown bases\n",
                r.cds, r.used, r.pseudo, r.held_out, r.partial, r.duplicates, r.bad_length, r.bad_start, r.bad_stop,
                r.internal_stop, r.bad_splice, r.unknown_bases);
    std::printf("genes %ld (%ld single-exon), introns %ld, acceptor sites %ld, donor sites %ld\n", r.genes, r.single,
                r.introns, r.acceptors, r.donors);
    std::printf("coding bases %ld, non-coding bases %ld (both strands), order %d\n", r.coding_bases,
                r.noncoding_bases, model.order);
    std::printf("intron mean %.0f (shortest %d), intergenic mean %.0f, single-exon share %.3f\n", model.intron_mean,
                model.intron_min, model.intergenic_mean, model.p_single);
    return 0;
}

// Evidence for --predict: hints of GFF3 files by sequence name, proteins to align.
struct Evidence {
    // Looked up by exact sequence name in hints_for, so hints under another spelling of the name
    // have no effect.
    std::map<std::string, extended::Hints> by_name;
    // Not tied to a name: hints_for aligns the whole list to each sequence.
    std::vector<extended::ProteinRecord> proteins;
};

// Fills `ev` once for the whole run. A file that cannot be read ends it with false, while a hints
// file without usable lines or a large protein set only draws a warning.
bool read_evidence(const Options& o, Evidence& ev) {
    std::string error;
    for (const auto& path : o.hints) {
        extended::HintsFileReport r;
        if (!extended::read_hints_gff(path, ev.by_name, r, error)) {
            cli::error(kTool, "%s", error.c_str());
            return false;
        }
        if (r.hints == 0) cli::error(kTool, "%s: no CDS, exon or intron lines in it (warning)", path.c_str());
    }
    for (const auto& path : o.evidence)
        if (!extended::read_protein_fasta(path, ev.proteins, error)) {
            cli::error(kTool, "%s", error.c_str());
            return false;
        }
    if (ev.proteins.size() > 5000)
        cli::error(kTool, "%zu proteins: aligning them all to every sequence takes a while (warning)",
                   ev.proteins.size());
    return true;
}

// Merges both kinds of evidence for one sequence: a copy of the hints stored under its name,
// followed by the items from aligning the proteins to it. The copy keeps `ev` unchanged for the
// sequences still to come.
extended::Hints hints_for(const Options& o, const Evidence& ev, const std::string& name, const std::string& seq) {
    extended::Hints hints;
    auto it = ev.by_name.find(name);
    if (it != ev.by_name.end()) hints = it->second;
    if (!ev.proteins.empty()) {
        extended::AlignReport r;
        extended::Hints aligned = extended::align_proteins(seq, ev.proteins, extended::AlignOptions{}, r);
        hints.items.insert(hints.items.end(), aligned.items.begin(), aligned.items.end());
        // Goes to standard error because standard output carries the GFF3.
        std::fprintf(stderr, "%s: %s: %ld of %ld proteins matched (%ld regions, %ld segments, %ld introns)\n", kTool,
                     name.c_str(), r.matched, r.proteins, r.regions, r.segments, r.introns);
        if (r.matched == 0) cli::error(kTool, "%s: no protein matched this sequence (warning)", name.c_str());
    }
    // Set last, since copying the stored hints also replaced the weights; earlier, the user's
    // values would be overwritten.
    hints.weights = o.weights;
    return hints;
}

// Loads the model and the evidence before printing anything, so a failure there leaves standard
// output empty. An input file that fails later returns 1 with the genes of earlier files already
// printed.
int predict(const Options& o) {
    extended::Model model;
    std::string error;
    if (!extended::load_model(o.predict, model, error)) {
        cli::error(kTool, "%s", error.c_str());
        return 1;
    }
    Evidence ev;
    if (!read_evidence(o, ev)) return 1;
    // Depends on the options and not on what was found, so the support attributes appear on all
    // genes of a run or on none, even for a sequence without a single hint.
    bool with_evidence = !o.hints.empty() || !o.evidence.empty();
    std::printf("##gff-version 3\n");
    // Counts across all files and sequences, so gene IDs stay unique in the combined output and a
    // CDS line's Parent points to one gene only.
    long count = 0;
    for (const auto& path : o.files) {
        std::vector<std::pair<std::string, std::string>> seqs;
        if (!train_input::read_sequences(path, seqs, error)) {
            cli::error(kTool, "%s", error.c_str());
            return 1;
        }
        for (const auto& [name, seq] : seqs) {
            extended::Hints hints = with_evidence ? hints_for(o, ev, name, seq) : extended::Hints{};
            for (const auto& g : extended::predict_genes(seq, model, hints, o.parts)) {
                std::string id = "gene" + std::to_string(++count);
                std::string support;
                if (with_evidence) {
                    // Counts the true flags, one flag per entry of intron_supported: two true out
                    // of three prints "2/3", and an empty list prints "0/0".
                    long introns = static_cast<long>(std::count(g.intron_supported.begin(), g.intron_supported.end(), true));
                    support = ";supported_introns=" + std::to_string(introns) + "/" + std::to_string(g.intron_supported.size());
                }
                std::printf("%s\torvellacite\tgene\t%ld\t%ld\t%.2f\t%c\t.\tID=%s;start=%s;stop=%s%s\n", name.c_str(),
                            g.first(), g.last(), g.score, g.strand, id.c_str(), g.has_start ? "yes" : "no",
                            g.has_stop ? "yes" : "no", support.c_str());
                for (const auto& e : g.exons) {
                    std::printf("%s\torvellacite\tCDS\t%ld\t%ld\t.\t%c\t%d\tParent=%s", name.c_str(), e.first, e.last,
                                g.strand, e.phase, id.c_str());
                    // The attribute is appended before the newline, which is why the line above
                    // ends without one.
                    if (with_evidence) std::printf(";support=%.2f", e.support);
                    std::printf("\n");
                }
            }
        }
    }
    return 0;
}

// With an empty `predict`, parse has already made sure that `out` is set, so train does not check
// it again.
int run(const Options& o) { return o.predict.empty() ? train(o) : predict(o); }

}  // namespace

int main(int argc, char** argv) {
    cleanup::install("orvellacite-train");
    return cli::run_tool<Options>(argc, argv, parse, run);
}
