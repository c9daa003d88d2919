// orvellacite-mkbank --out DIR/GENBANK [--nom FILE] [--only NAMES] FILE...
// Builds a sequence bank from GenBank and EMBL flat files (gzip or plain).

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bank/bankwrite.h"
#include "common/cli.h"
#include "entries.h"
#include "sequence/flatfile.h"

namespace {

const char* const kUsage =
    "usage: orvellacite-mkbank --out DIR/GENBANK [--nom FILE] [--only NAMES] FILE...\n"
    "Builds a sequence bank from GenBank and EMBL flat files (gzip accepted).\n"
    "Entries are numbered from 2 in input order.\n"
    "  --out DIR   the bank folder to write (created when missing)\n"
    "  --nom FILE  also write an entry list of the entries (the first 999)\n"
    "  --only NAMES  keep only the entries of these LOCUS/ID names (comma-separated),\n"
    "              still numbered in input order\n"
    "  -h, --help  this text\n"
    "  --version   the version\n";

struct Options {
    std::string out;
    std::string nom;  // entry list to write, or ""
    std::vector<std::string> only;  // names to keep (upper case), or all
    std::vector<std::string> inputs;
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
        if ((a == "--out" || a == "--nom") && i + 1 < argc) {
            (a == "--out" ? o->out : o->nom) = argv[++i];
        } else if (a == "--only" && i + 1 < argc) {
            const std::string list = argv[++i];
            for (std::size_t start = 0; start <= list.size();) {
                std::size_t end = list.find(',', start);
                if (end == std::string::npos) end = list.size();
                if (end > start) o->only.push_back(bankwrite::bank_text(list.substr(start, end - start)));
                start = end + 1;
            }
        } else if (a.size() > 1 && a[0] == '-') {
            std::fprintf(stderr, "orvellacite-mkbank: unknown option %s\n%s", a.c_str(), kUsage);
            return 2;
        } else {
            o->inputs.push_back(a);
        }
    }
    if (o->out.empty() || o->inputs.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }
    return 0;
}

bool write_file(const std::filesystem::path& path, const std::vector<u8>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// An entry list holds at most 999 entries: the first 999 are listed.
bool write_nom(const std::string& path, std::size_t count) {
    if (count > 999) count = 999;
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f) return false;
    std::fprintf(f, "%zu\n", count);
    for (std::size_t k = 0; k < count; ++k) std::fprintf(f, "%zu\n", k + 2);
    return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (const int status = parse_args(argc, argv, &o)) return status < 0 ? 0 : status;

    std::vector<bankwrite::Entry> entries;
    for (const std::string& path : o.inputs) {
        std::string text, unused;
        if (!flatfile::read_file(path, &text, &unused)) {
            std::fprintf(stderr, "orvellacite-mkbank: %s: cannot read the file\n", path.c_str());
            return 2;
        }
        std::vector<flatfile::Record> records;
        flatfile::Error error;
        bool ok = flatfile::read_records(text, false, &records, &error);
        if (ok && records.empty()) {
            error = {1, "no GenBank (LOCUS) or EMBL (ID) entry found"};
            ok = false;
        }
        for (std::size_t k = 0; ok && k < records.size(); ++k) {
            entries.emplace_back();
            ok = mkbank::bank_entry(records[k], &entries.back(), &error);
        }
        if (!ok) {
            std::fprintf(stderr, "orvellacite-mkbank: %s:%ld: %s\n", path.c_str(), error.line, error.message.c_str());
            return 2;
        }
    }

    if (!o.only.empty()) {
        // Every name asked for must be there, so that a typing error does
        // not silently give a smaller bank.
        for (const std::string& name : o.only) {
            const bool found = std::any_of(entries.begin(), entries.end(), [&](const bankwrite::Entry& e) {
                return bankwrite::bank_text(e.index_name) == name;
            });
            if (!found) {
                std::fprintf(stderr, "orvellacite-mkbank: no entry named %s in the input\n", name.c_str());
                return 2;
            }
        }
        std::erase_if(entries, [&](const bankwrite::Entry& e) {
            return std::find(o.only.begin(), o.only.end(), bankwrite::bank_text(e.index_name)) == o.only.end();
        });
    }

    const std::vector<bankwrite::File> files = bankwrite::build_bank(entries);
    for (const bankwrite::File& f : files) {
        // Records are addressed by 32-bit byte offsets.
        if (f.bytes.size() > 0x7FFFFFFFu) {
            std::fprintf(stderr, "orvellacite-mkbank: %s would exceed 2 GB: too much input for one bank\n",
                         f.name.c_str());
            return 2;
        }
    }
    std::error_code ec;
    std::filesystem::create_directories(o.out, ec);
    std::size_t total = 0;
    for (const bankwrite::File& f : files) {
        const std::filesystem::path path = std::filesystem::path(o.out) / f.name;
        if (!write_file(path, f.bytes)) {
            std::fprintf(stderr, "orvellacite-mkbank: %s: cannot write the file\n", path.c_str());
            return 1;
        }
        total += f.bytes.size();
    }
    if (!o.nom.empty() && !write_nom(o.nom, entries.size())) {
        std::fprintf(stderr, "orvellacite-mkbank: %s: cannot write the file\n", o.nom.c_str());
        return 1;
    }

    std::printf("%s: %zu entries, %zu files, %zu bytes\n", o.out.c_str(), entries.size(), files.size(),
                total);
    for (std::size_t k = 0; k < entries.size(); ++k) {
        const bankwrite::Entry& e = entries[k];
        std::printf("  %6zu  %-12s %8zu bp  %3zu features  %.50s\n", k + 2,
                    bankwrite::bank_text(e.index_name).c_str(), e.sequence.size(), e.features.size(),
                    bankwrite::bank_text(e.name).c_str());
    }
    for (const bankwrite::File& f : files) std::printf("  %-13s %10zu bytes\n", f.name.c_str(), f.bytes.size());
    return 0;
}
