// orvellacite-mkbank --out DIR/GENBANK [--nom FILE] [--only NAMES] [-v] FILE...
// Builds a sequence bank from GenBank and EMBL flat files (gzip or plain).

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "bank/bankwrite.h"
#include "common/cli.h"
#include "entries.h"
#include "output.h"
#include "sequence/flatfile.h"

namespace {

// Turns a list of flat files into one bank folder in a single pass. The arguments fill an Options,
// the inputs become one vector of entries in input order, build_bank makes the files in memory,
// and write_bank puts them on disk. An entry's number is its place in that vector plus 2, so
// skipping and --only both come before build_bank. Bad arguments and unusable input end with
// status 2, a failed write with 1. Only an entry that cannot be converted is passed over; a file
// that cannot be read stops the run.
const char* const kUsage =
    "usage: orvellacite-mkbank --out DIR/GENBANK [--nom FILE] [--only NAMES] [-v] FILE...\n"
    "Builds a sequence bank from GenBank and EMBL flat files (gzip accepted).\n"
    "Entries are numbered from 2 in input order.\n"
    "  --out DIR   the bank folder to write (created when missing, replaced whole)\n"
    "  --nom FILE  also write an entry list of the entries (the first 999)\n"
    "  --only NAMES  keep only the entries of these LOCUS/ID names (comma-separated),\n"
    "              still numbered in input order\n"
    "  -v          list every entry and file written\n"
    "  -h, --help  this text\n"
    "  --version   the version\n";

// Filled by parse_args and only read afterwards. An empty `nom` means no entry list and an empty
// `only` means no filtering, so neither needs a flag of its own.
struct Options {
    std::string out;
    std::string nom;  // entry list to write, or ""
    std::vector<std::string> only;  // names to keep (upper case), or all
    std::vector<std::string> inputs;
    bool verbose = false;
};

// 0 to go on, else the exit status.
int parse_args(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return -1;
        }
        if (a == "--version") {
            std::printf("orvellacite-mkbank %s\n", cli::kVersion);
            return -1;
        }
        // The next argument is taken whatever it looks like, so "--out -v" names a folder "-v".
        // With nothing after it the option fails this test and ends in the unknown-option message
        // below.
        if ((a == "--out" || a == "--nom") && i + 1 < argc) {
            (a == "--out" ? o->out : o->nom) = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            const std::string list = argv[++i];
            // Splits at commas and drops empty pieces: for "A,,B" `start` goes 0, 2, 3, 5 and only
            // A and B are stored. The names pass through bank_text because keep_only compares them
            // with bank_text of each entry's name, and both sides must have the same form.
            for (std::size_t start = 0; start <= list.size();) {
                std::size_t end = list.find(',', start);
                if (end == std::string::npos) end = list.size();
                if (end > start) o->only.push_back(bankwrite::bank_text(list.substr(start, end - start)));
                start = end + 1;
            }
        } else if (a == "-v" || a == "--verbose") {
            o->verbose = true;
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "orvellacite-mkbank: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            // Input paths, a lone "-" among them, since the option branch asks for more than one
            // character.
            o->inputs.push_back(a);
        }
    }
    if (o->out.empty() || o->inputs.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

// The entries of every input in order; an entry whose features cannot be
// read is passed over with a warning. 0, or the exit status.
int read_entries(const Options& o, std::vector<bankwrite::Entry>* entries, std::size_t* skipped) {
    for (const std::string& path : o.inputs) {
        std::string text, read_error;
        if (!flatfile::read_file(path, &text, &read_error)) {
            std::fprintf(stderr, "orvellacite-mkbank: %s\n", read_error.c_str());
            return 2;
        }
        std::vector<flatfile::Record> records;
        flatfile::Error error;
        bool ok = flatfile::read_records(text, false, &records, &error);
        if (ok && records.empty()) {
            error = {1, "no GenBank (LOCUS) or EMBL (ID) entry found"};
            ok = false;
        }
        if (!ok) {
            std::fprintf(stderr, "orvellacite-mkbank: %s:%ld: %s\n", path.c_str(), error.line, error.message.c_str());
            return 2;
        }
        for (const flatfile::Record& record : records) {
            bankwrite::Entry entry;
            // `error` is reused for the reason of the failure, which costs only this entry.
            // Numbers come from places in `entries`, so a skipped entry leaves no gap.
            if (mkbank::bank_entry(record, &entry, &error)) {
                entries->push_back(std::move(entry));
            } else {
                std::fprintf(stderr, "orvellacite-mkbank: %s:%ld: entry %s skipped: %s\n", path.c_str(), error.line,
                             record.name.c_str(), error.message.c_str());
                ++*skipped;
            }
        }
    }
    return 0;
}

// Keeps the entries named by --only; every name asked for must be there, so
// that a typing error does not silently give a smaller bank.
bool keep_only(const std::vector<std::string>& only, std::vector<bankwrite::Entry>* entries) {
    // Every name is checked before anything is erased, so a failed call leaves `entries` as it
    // was.
    for (const std::string& name : only) {
        const bool found = std::any_of(entries->begin(), entries->end(), [&](const bankwrite::Entry& e) {
            return bankwrite::bank_text(e.index_name) == name;
        });
        if (!found) {
            std::fprintf(stderr, "orvellacite-mkbank: no entry named %s in the input\n", name.c_str());
            return false;
        }
    }
    // The rest keep their order and close up: with A, B and C read and A and C asked for, C
    // becomes number 3. Entries that share a wanted name all stay.
    std::erase_if(*entries, [&](const bankwrite::Entry& e) {
        return std::find(only.begin(), only.end(), bankwrite::bank_text(e.index_name)) == only.end();
    });
    return true;
}

void list_bank(const Options& o, const std::vector<bankwrite::Entry>& entries,
               const std::vector<bankwrite::File>& files) {
    std::size_t total = 0;
    for (const bankwrite::File& f : files) total += f.bytes.size();
    std::printf("%s: %zu entries, %zu files, %zu bytes\n", o.out.c_str(), entries.size(), files.size(), total);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const bankwrite::Entry& e = entries[k];
        std::printf("  %6zu  %-12s %8zu bp  %3zu features  %.50s\n", k + 2,
                    bankwrite::bank_text(e.index_name).c_str(), e.sequence.size(), e.features.size(),
                    bankwrite::bank_text(e.name).c_str());
    }
    for (const bankwrite::File& f : files) std::printf("  %-13s %10zu bytes\n", f.name.c_str(), f.bytes.size());
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // --help and --version give -1, which must reach the shell as success.
    if (const int status = parse_args(argc, argv, &o)) return status < 0 ? 0 : status;
    // Nothing is written before this check.
    if (const std::string clash = mkbank::output_clash(o.out, o.nom, o.inputs); !clash.empty()) {
        std::fprintf(stderr, "orvellacite-mkbank: %s\n", clash.c_str());
        return 2;
    }

    std::vector<bankwrite::Entry> entries;
    std::size_t skipped = 0;
    if (const int status = read_entries(o, &entries, &skipped)) return status;
    if (!o.only.empty() && !keep_only(o.only, &entries)) return 2;

    const std::vector<bankwrite::File> files = bankwrite::build_bank(entries);
    // All files are measured while they exist only in memory, so a refusal leaves the old bank
    // alone. A file of exactly 2 147 483 647 bytes still passes.
    for (const bankwrite::File& f : files) {
        // Records are addressed by 32-bit byte offsets.
        if (f.bytes.size() > 0x7FFFFFFFu) {
            std::fprintf(stderr, "orvellacite-mkbank: %s would exceed 2 GB: too much input for one bank\n",
                         f.name.c_str());
            return 2;
        }
    }
    // A file size limit then fails the write instead of ending the program
    // halfway through it.
    std::signal(SIGXFSZ, SIG_IGN);
    std::string error;
    // The count is taken after skipping and --only, from the same vector that build_bank was
    // given, so the entry list matches the bank.
    if (!mkbank::write_bank(o.out, files, o.nom, entries.size(), &error)) {
        std::fprintf(stderr, "orvellacite-mkbank: %s; the old bank is unchanged\n", error.c_str());
        return 1;
    }
    if (o.verbose) list_bank(o, entries, files);
    std::printf("%s: %zu entries written, %zu skipped\n", o.out.c_str(), entries.size(), skipped);
    return 0;
}
