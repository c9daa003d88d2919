#include "batch/inputs.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <set>
#include <system_error>

#include "batch/bankrecords.h"
#include "batch/gff3.h"
#include "common/cli.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

// A record file, plain or gzip-compressed (zlib reads a plain file as it is).
bool read_whole(const fs::path& path, std::string* text) {
    errno = 0;
    if (!fs::is_regular_file(path)) return false;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return false;
    text->clear();
    char buf[1 << 16];
    int n;
    while ((n = gzread(in, buf, sizeof buf)) > 0) text->append(buf, size_t(n));
    int error = 0;
    gzerror(in, &error);
    gzclose(in);
    return n == 0 && error == Z_OK;
}

// The first free name of `base`, `base_2`, `base_3` ...
std::string unique_name(const std::string& base, std::set<std::string>* used) {
    std::string name = base;
    for (int k = 2; used->count(name); k++) name = base + "_" + std::to_string(k);
    used->insert(name);
    return name;
}

// The whole of an open stream; false, with errno set, on a read error.
bool read_stream(std::FILE* f, std::string* bytes) {
    char buf[1 << 16];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes->append(buf, n);
    return !std::ferror(f);
}

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

const char* kind_name(TextKind kind) {
    switch (kind) {
    case TextKind::gcg: return "a GCG file";
    case TextKind::ig: return "an IntelliGenetics file";
    case TextKind::codata: return "a CODATA/NBRF file";
    case TextKind::acedb: return "an ACEDB file";
    case TextKind::asn1: return "an ASN.1 file";
    case TextKind::binary: return "not a text file";
    default: return "in no format the records reader knows";
    }
}

bool readable_kind(TextKind kind) {
    return kind == TextKind::empty || kind == TextKind::fasta || kind == TextKind::genbank ||
           kind == TextKind::embl || kind == TextKind::plain;
}

// The letters of the records look like protein: few of them are bases.
bool looks_like_protein(const std::vector<Record>& records) {
    long letters = 0, bases = 0;
    for (const Record& r : records) {
        for (char c : r.letters) {
            letters++;
            bases += std::strchr("ACGTUN", c) != nullptr;
        }
    }
    return letters >= 20 && bases < letters * 3 / 4;
}

std::string with_file(const std::string& file, const std::string& what) { return file + ": " + what; }

// Letters the sequence reader takes as sequence: others become N.
char reader_letter(char c) { return std::strchr("ACGTUMRWSYKVHDBXN", c) ? c : 'N'; }

bool write_sequence_file(const fs::path& path, const std::string& name, const std::string& letters) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    // The context word FIL makes the reader take the title as the name line
    // whatever the name holds (a name of few alphabet letters would read as
    // sequence).
    std::fprintf(f, ">%s FILE\n", name.c_str());
    std::string line;
    for (size_t i = 0; i < letters.size(); i += 60) {
        line.clear();
        for (size_t j = i; j < i + 60 && j < letters.size(); j++) line.push_back(reader_letter(letters[j]));
        std::fprintf(f, "%s\n", line.c_str());
    }
    return std::fclose(f) == 0;
}

// The records of the files, then the bank entries, each with the name a
// record without an identifier takes.
using RecordSource = std::pair<std::vector<Record>, std::string>;

int read_sources(const BatchOptions& opt, const std::vector<BatchInput>& files,
                 std::vector<RecordSource>* sources) {
    for (const BatchInput& file : files) {
        std::string text, error;
        std::vector<Record> records;
        if (!read_whole(file.host, &text)) {
            cli::error(TOOL, "cannot read %s%s%s", file.given.c_str(), errno ? ": " : "",
                       errno ? std::strerror(errno) : "");
            return BATCH_USAGE_ERROR;
        }
        TextKind kind = text_kind(text);
        if (!readable_kind(kind)) {
            cli::error(TOOL, "%s: %s; --records reads FASTA, GenBank, EMBL and plain sequence: convert it to FASTA",
                       file.given.c_str(), kind_name(kind));
            return BATCH_USAGE_ERROR;
        }
        if (!read_records(text, &records, &error)) {
            cli::error(TOOL, "%s: %s", file.given.c_str(), error.c_str());
            return BATCH_USAGE_ERROR;
        }
        if (records.empty()) cli::error(TOOL, "%s: no records, nothing to analyse", file.given.c_str());
        if (looks_like_protein(records)) {
            cli::error(TOOL, "%s: looks like protein, not DNA: the analysis reads DNA", file.given.c_str());
        }
        sources->push_back({std::move(records), file.name});
    }
    if (!opt.entries.empty()) {
        std::vector<Record> records;
        std::string error;
        if (!read_bank_entries(opt.bank, opt.entries, &records, &error)) {
            cli::error(TOOL, "%s", error.c_str());
            // A missing bank is a missing data file; the list is an input.
            return error.rfind("no bank", 0) == 0 ? BATCH_DATA_ERROR : BATCH_USAGE_ERROR;
        }
        sources->push_back({std::move(records), "entry"});
    }
    return BATCH_OK;
}

// The windows of a record that are analysed: the tiles asked for, else the
// first PASS_LETTERS_MAX letters.
std::vector<Window> analysed_windows(const BatchOptions& opt, const std::string& id, long total) {
    if (opt.tile_length > 0) return tile_windows(total, opt.tile_length, opt.tile_overlap);
    if (opt.extended) return {{0, total}};  // analysed whole
    if (total > PASS_LETTERS_MAX) {
        warn(opt, "%s: %ld letters, only the first 9998 are analysed (see --tile)", id.c_str(), total);
    }
    return {{0, std::min<long>(total, PASS_LETTERS_MAX)}};
}

}  // namespace

TextKind text_kind(const std::string& text) {
    if (text.size() >= 2 && static_cast<unsigned char>(text[0]) == 0x1f &&
        static_cast<unsigned char>(text[1]) == 0x8b) {
        return TextKind::gzip;
    }
    size_t head = std::min<size_t>(text.size(), 1 << 16), odd = 0;
    for (size_t i = 0; i < head; i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == 0) return TextKind::binary;
        odd += (c < 32 && !std::isspace(c)) || c == 127;
    }
    if (odd * 20 > head) return TextKind::binary;
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string::npos) return TextKind::empty;
    at = text.rfind('\n', at) + 1;  // npos + 1 is 0
    std::string first = text.substr(at, text.find('\n', at) - at);
    if (!first.empty() && first.back() == '\r') first.pop_back();
    if (first[0] == '>') return TextKind::fasta;
    if (starts_with(first, "LOCUS ")) return TextKind::genbank;
    if (starts_with(first, "ID   ")) return TextKind::embl;
    if (first[0] == ';') return TextKind::ig;
    if (starts_with(first, "ENTRY ")) return TextKind::codata;
    if (first.find("::=") != std::string::npos || starts_with(first, "Seq-entry") ||
        starts_with(first, "Bioseq")) {
        return TextKind::asn1;
    }
    for (const char* word : {"DNA", "Sequence", "Protein", "Peptide"}) {
        if (starts_with(first, word) && first.find_first_not_of(" \t", std::strlen(word)) != std::string::npos &&
            first[first.find_first_not_of(" \t", std::strlen(word))] == ':') {
            return TextKind::acedb;
        }
    }
    // GCG: free text above a line that ends in "..", holding "Check:".
    size_t lines = 0;
    for (size_t p = 0; p < text.size() && lines < 200; lines++) {
        size_t e = text.find('\n', p);
        std::string line = text.substr(p, e == std::string::npos ? std::string::npos : e - p);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (line.size() >= 2 && line.compare(line.size() - 2, 2, "..") == 0 &&
            line.find("Check:") != std::string::npos) {
            return TextKind::gcg;
        }
        if (e == std::string::npos) break;
        p = e + 1;
    }
    for (unsigned char c : first) {
        if (!std::isalnum(c) && !std::strchr(" \t*-.", c)) return TextKind::unknown;
    }
    return TextKind::plain;
}

std::string plain_input_warning(const std::string& file, const std::string& bytes) {
    TextKind kind = text_kind(bytes);
    if (kind == TextKind::gzip) {
        return with_file(file, "gzip-compressed, analysed as it is: use --records, which reads it uncompressed");
    }
    if (kind == TextKind::empty) return with_file(file, "empty, nothing to analyse");
    if (kind == TextKind::binary) return with_file(file, "not a text file: the analysis reads DNA sequence text");
    std::vector<Record> records;
    std::string error;
    if (!readable_kind(kind) || !read_records(bytes, &records, &error) || records.empty()) return "";
    long longest = 0;
    for (const Record& r : records) longest = std::max<long>(longest, static_cast<long>(r.letters.size()));
    std::string tile = longest > PASS_LETTERS_MAX ? " --tile 9998,1000" : "";
    if (records.size() > 1) {
        return with_file(file, std::to_string(records.size()) +
                                   " records, only the first is analysed: use --records" + tile);
    }
    if (looks_like_protein(records)) return with_file(file, "looks like protein, not DNA: the analysis reads DNA");
    if (longest > PASS_LETTERS_MAX) {
        return with_file(file, std::to_string(longest) + " letters, only the first 9998 are analysed: use --records" +
                                   tile);
    }
    return "";
}

int check_inputs(const BatchOptions& opt, BatchInputs* inputs) {
    for (const std::string& file : opt.files) {
        BatchInput input;
        input.given = file;
        std::error_code ec;
        bool regular = file != "-" && fs::is_regular_file(file, ec);
        if (file != "-" && fs::is_directory(file, ec)) {
            cli::error(TOOL, "cannot read %s: it is a folder", file.c_str());
            return BATCH_USAGE_ERROR;
        }
        std::FILE* f = file == "-" ? stdin : std::fopen(file.c_str(), "rb");
        if (!f) {
            cli::error(TOOL, "cannot read %s: %s", file.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        // A pipe can be read once: its bytes are kept. A regular file is
        // read here only when it is looked at for warnings.
        std::string bytes;
        bool ok = true;
        if (!regular || !records_mode(opt)) {
            errno = 0;
            ok = read_stream(f, &bytes);
        }
        int read_errno = errno;
        if (f != stdin) std::fclose(f);
        if (!ok) {
            cli::error(TOOL, "cannot read %s: %s", file.c_str(), std::strerror(read_errno ? read_errno : EIO));
            return BATCH_USAGE_ERROR;
        }
        if (file == "-") {
            input.name = STDIN_NAME;
        } else {
            input.host = fs::absolute(file);
            input.name = fs::path(file).filename().string();
        }
        if (!records_mode(opt) && !opt.extended) {
            std::string warning = plain_input_warning(file == "-" ? STDIN_NAME : file, bytes);
            if (!warning.empty()) warn(opt, "%s", warning.c_str());
        }
        if (!regular) input.held = std::move(bytes);
        input.regular = regular;
        inputs->files.push_back(std::move(input));
    }
    return BATCH_OK;
}

int prepare_inputs(const BatchOptions& opt, const fs::path& dir, BatchInputs* inputs) {
    std::set<std::string> used;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // Inputs read from a pipe become files of the work folder.
    for (size_t k = 0; k < inputs->files.size(); k++) {
        BatchInput& file = inputs->files[k];
        if (file.regular) continue;
        file.host = dir / ("IN" + std::to_string(k) + ".SEQ");
        std::FILE* f = std::fopen(file.host.c_str(), "wb");
        bool ok = f && std::fwrite(file.held.data(), 1, file.held.size(), f) == file.held.size();
        if ((f && std::fclose(f) != 0) || !ok) {
            cli::error(TOOL, "cannot write %s: %s", file.host.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        std::string().swap(file.held);
    }
    if (!records_mode(opt)) {
        for (BatchInput& file : inputs->files) file.seqid = unique_name(gff3_seqid(file.name), &used);
        return BATCH_OK;
    }
    std::vector<RecordSource> sources;
    if (int status = read_sources(opt, inputs->files, &sources)) return status;
    std::vector<BatchInput> files;
    for (auto& [records, file_name] : sources) {
        for (Record& r : records) {
            std::string id = r.id.empty() ? file_name : r.id;
            std::string seqid = unique_name(gff3_seqid(id), &used);
            long total = static_cast<long>(r.letters.size());
            std::vector<Window> windows = analysed_windows(opt, id, total);
            int record = static_cast<int>(inputs->records.size());
            for (size_t w = 0; w < windows.size(); w++) {
                BatchInput input;
                input.name = id;
                if (windows.size() > 1) {
                    input.name += ":" + std::to_string(windows[w].offset + 1) + "-" +
                                  std::to_string(windows[w].offset + windows[w].length);
                }
                input.host = dir / ("R" + std::to_string(files.size()) + ".SEQ");
                if (!write_sequence_file(input.host, input.name,
                                         r.letters.substr(windows[w].offset, windows[w].length))) {
                    cli::error(TOOL, "cannot write %s: %s", input.host.c_str(), std::strerror(errno));
                    return BATCH_USAGE_ERROR;
                }
                for (const Interval& c : direct_cds_intervals(r)) {
                    long a = std::max(c.first - windows[w].offset, 1L);
                    long b = std::min(c.last - windows[w].offset, windows[w].length);
                    if (a <= b) input.cds_map.push_back({static_cast<int>(a), static_cast<int>(b)});
                }
                input.seqid = seqid;
                input.offset = windows[w].offset;
                input.record_length = total;
                input.record = record;
                input.window = static_cast<int>(w);
                files.push_back(std::move(input));
            }
            long analysed = windows.back().offset + windows.back().length;
            r.letters.clear();
            inputs->records.push_back({seqid, analysed, std::move(r)});
        }
    }
    bool annotated = std::any_of(inputs->records.begin(), inputs->records.end(),
                                 [](const InputRecord& r) { return r.record.annotated; });
    if (opt.compare && !annotated) {
        cli::error(TOOL, "--compare: no GenBank or EMBL record with a feature table in the files");
        return BATCH_USAGE_ERROR;
    }
    inputs->files = std::move(files);
    return BATCH_OK;
}

}  // namespace batch
