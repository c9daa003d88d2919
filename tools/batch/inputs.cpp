#include "batch/inputs.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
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
            cli::error(TOOL, "cannot read %s", file.host.c_str());
            return BATCH_USAGE_ERROR;
        }
        if (!read_records(text, &records, &error)) {
            cli::error(TOOL, "%s: %s", file.host.c_str(), error.c_str());
            return BATCH_USAGE_ERROR;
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
    if (total > PASS_LETTERS_MAX) {
        cli::error(TOOL, "%s: %ld letters, only the first 9998 are analysed (see --tile)", id.c_str(), total);
    }
    return {{0, std::min<long>(total, PASS_LETTERS_MAX)}};
}

}  // namespace

int check_inputs(const BatchOptions& opt, BatchInputs* inputs) {
    for (const std::string& file : opt.files) {
        std::error_code ec;
        if (fs::is_directory(file, ec)) {
            cli::error(TOOL, "cannot read %s: it is a folder", file.c_str());
            return BATCH_USAGE_ERROR;
        }
        std::FILE* f = std::fopen(file.c_str(), "r");
        if (!f) {
            cli::error(TOOL, "cannot read %s: %s", file.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        std::fclose(f);
        BatchInput input;
        input.host = fs::absolute(file);
        input.name = fs::path(file).filename().string();
        inputs->files.push_back(std::move(input));
    }
    return BATCH_OK;
}

int prepare_inputs(const BatchOptions& opt, const fs::path& dir, BatchInputs* inputs) {
    std::set<std::string> used;
    if (!records_mode(opt)) {
        for (BatchInput& file : inputs->files) file.seqid = unique_name(gff3_seqid(file.name), &used);
        return BATCH_OK;
    }
    std::error_code ec;
    fs::create_directories(dir, ec);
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
