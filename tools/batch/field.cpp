/*
 * Prepares the sequence files that the batch's passes read and turns what the passes find into
 * GFF3, protein, overview and comparison output. In records mode, field_prepare cuts each record
 * into windows, writes each window as a small sequence file and notes in the shared state `st`
 * where it sits in its record. A worker then opens its parts, announces each file by index before
 * that file's passes, and closes the parts at the end. Finally field_finish joins the parts folder
 * by folder, using the record list that field_prepare left in `st`, so the preparation must come
 * first.
 */
#include "batch/field.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include "batch/bankrecords.h"
#include "batch/compare.h"
#include "batch/gff3.h"
#include "batch/overview.h"
#include "batch/proteins.h"
#include "batch/records.h"

namespace fs = std::filesystem;

namespace app {

namespace {

// parse_tile refuses longer windows, and without tiling field_prepare cuts a record to this
// length.
constexpr int LETTERS_MAX = 9998;  // what one pass takes of a sequence file

// Where the letters of one analysed file sit in their record.
struct Piece {
    std::string seqid;   // GFF3 name of the record
    long offset;         // letters of the record before the file's
    long record_length;  // 0: the pass's length
    int record;          // index into `records`, -1 for a plain file
    int window;          // number of the window in its record
};

struct State {
    // Must stay in the order of the `files` list, because field_worker_file selects a piece by the
    // file's index.
    std::vector<Piece> pieces;  // one per analysed file
    // This list and the next two share one index, the record number that also stands in Piece and
    // in the PART.GEN lines.
    std::vector<Record> records;     // every record (without its letters)
    std::vector<long> analysed;      // letters of each record analysed
    std::vector<std::string> names;  // GFF3 names of the records
    // Worker side.
    std::FILE* gff3 = nullptr;
    std::FILE* proteins = nullptr;
    std::FILE* genes = nullptr;
    size_t current = 0;
    size_t total = 0;
    bool progress = false;
};

State st;

// One line on standard error, after the tool's name.
void say(const std::string& line) { std::fprintf(stderr, "orvellacite-batch: %s\n", line.c_str()); }

// A record file, plain or gzip-compressed (zlib reads a plain file as it is).
bool read_whole(const fs::path& path, std::string* text) {
    if (!fs::is_regular_file(path)) return false;
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) return false;
    text->clear();
    char buf[1 << 16];
    int n;
    while ((n = gzread(in, buf, sizeof buf)) > 0) text->append(buf, size_t(n));
    // A cut-off gzip stream can end without a negative count, so zlib's own error state is asked
    // as well. This has to happen before gzclose frees that state.
    int error = 0;
    gzerror(in, &error);
    gzclose(in);
    return n == 0 && error == Z_OK;
}

// The first free name of `base`, `base_2`, `base_3` ...
std::string unique_name(const std::string& base, std::set<std::string>* used) {
    std::string name = base;
    // Three records named chr1 become chr1, chr1_2 and chr1_3; each result is entered in `used`,
    // so a later name cannot repeat it.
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
    // Writes 60 letters a line: 130 letters give lines of 60, 60 and 10.
    for (size_t i = 0; i < letters.size(); i += 60) {
        line.clear();
        for (size_t j = i; j < i + 60 && j < letters.size(); j++) line.push_back(reader_letter(letters[j]));
        std::fprintf(f, "%s\n", line.c_str());
    }
    return std::fclose(f) == 0;
}

bool append_part(std::FILE* out, const fs::path& path) {
    std::string text;
    // A part that does not exist counts as empty and is no error.
    if (!fs::exists(path)) return true;
    if (!read_whole(path, &text)) return false;
    return std::fwrite(text.data(), 1, text.size(), out) == text.size();
}

bool records_mode(const BatchOptions& opt) {
    // The comparison, the overview, tiling and bank entries all work on records, so each of them
    // switches this mode on without --records.
    return opt.records || opt.compare || opt.tile_length > 0 || !opt.entries.empty() ||
           !opt.overview.empty();
}

}  // namespace

bool parse_tile(const std::string& text, long* length, long* overlap) {
    long a = 0, b = 0;
    char tail = 0;
    // The extra %c catches trailing text: "3000,500" fills two values and passes, "3000,500x"
    // fills three and is refused.
    if (std::sscanf(text.c_str(), "%ld,%ld%c", &a, &b, &tail) != 2) return false;
    // The overlap has to be smaller than the length, or the next window would not move forward.
    // The caller's values stay untouched on failure.
    if (a < 100 || a > LETTERS_MAX || b < 0 || b >= a) return false;
    *length = a;
    *overlap = b;
    return true;
}

bool field_wanted(const BatchOptions& opt) {
    return records_mode(opt) || !opt.gff3.empty() || !opt.proteins.empty();
}

int field_prepare(const BatchOptions& opt, std::vector<FieldFile>* files, const fs::path& dir) {
    st = State();
    std::set<std::string> used;
    // Creating the output files now makes a bad path fail before the long analysis instead of
    // after it. field_finish opens them again and writes the content.
    for (const std::string* out : {&opt.gff3, &opt.proteins, &opt.overview}) {
        if (out->empty()) continue;
        std::FILE* f = std::fopen(out->c_str(), "wb");
        if (!f) {
            say("cannot create " + *out + ": " + std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        std::fclose(f);
    }
    if (!records_mode(opt)) {
        // Without records mode the files are analysed as they are: offset 0, window 0, no record,
        // and length 0 so that the pass supplies it.
        for (const FieldFile& f : *files) st.pieces.push_back({unique_name(gff3_seqid(f.name), &used), 0, 0, -1, 0});
        return BATCH_OK;
    }
    std::vector<FieldFile> out;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // The files' records, then the bank entries.
    std::vector<std::pair<std::vector<Record>, std::string>> sources;
    for (const FieldFile& file : *files) {
        std::string text, error;
        std::vector<Record> records;
        if (!read_whole(file.host, &text)) {
            say("cannot read " + file.host.string());
            return BATCH_USAGE_ERROR;
        }
        if (!read_records(text, &records, &error)) {
            say(file.host.string() + ": " + error);
            return BATCH_USAGE_ERROR;
        }
        sources.push_back({std::move(records), file.name});
    }
    // Entries come after the records of all files, and record numbers follow this order.
    if (!opt.entries.empty()) {
        std::vector<Record> records;
        std::string error;
        if (!read_bank_entries(opt.bank, opt.entries, &records, &error)) {
            say(error);
            // A missing bank is a missing data file; the list is an input.
            return error.rfind("no bank", 0) == 0 ? BATCH_DATA_ERROR : BATCH_USAGE_ERROR;
        }
        sources.push_back({std::move(records), "entry"});
    }
    for (auto& [records, file_name] : sources) {
        for (Record& r : records) {
            std::string id = r.id.empty() ? file_name : r.id;
            std::string seqid = unique_name(gff3_seqid(id), &used);
            // Taken now because the letters are cleared once the windows are written.
            long total = static_cast<long>(r.letters.size());
            std::vector<Window> windows;
            if (opt.tile_length > 0) {
                windows = tile_windows(total, opt.tile_length, opt.tile_overlap);
            } else {
                windows = {{0, std::min<long>(total, LETTERS_MAX)}};
                if (total > LETTERS_MAX) {
                    say(id + ": " + std::to_string(total) +
                        " letters, only the first 9998 are analysed (see --tile)");
                }
            }
            int record = static_cast<int>(st.records.size());
            st.names.push_back(seqid);
            // The end of the last window. An untiled record of 25000 letters counts as 9998 here.
            st.analysed.push_back(windows.back().offset + windows.back().length);
            for (size_t w = 0; w < windows.size(); w++) {
                std::string name = id;
                if (windows.size() > 1) {
                    // Window names count from 1 with both ends included: offset 900 and length
                    // 1000 give ":901-1900".
                    name += ":" + std::to_string(windows[w].offset + 1) + "-" +
                            std::to_string(windows[w].offset + windows[w].length);
                }
                // Numbered over all records, so the path is unique and does not depend on what
                // characters the record's name holds.
                fs::path path = dir / ("R" + std::to_string(out.size()) + ".SEQ");
                if (!write_sequence_file(path, name,
                                         r.letters.substr(windows[w].offset, windows[w].length))) {
                    say("cannot write " + path.string() + ": " + std::strerror(errno));
                    return BATCH_USAGE_ERROR;
                }
                out.push_back({path, name});
                // Pushed together with the entry in `out`, which keeps a file and its piece at the
                // same index.
                st.pieces.push_back({seqid, windows[w].offset, total, record, static_cast<int>(w)});
            }
            // Only the name and annotation are needed from here on, so memory does not hold the
            // letters of all records through the run.
            r.letters.clear();
            st.records.push_back(std::move(r));
        }
    }
    bool annotated = std::any_of(st.records.begin(), st.records.end(),
                                 [](const Record& r) { return r.annotated; });
    // Checked before the workers start, since the comparison table would have no row to show.
    if (opt.compare && !annotated) {
        say("--compare: no GenBank or EMBL record with a feature table in the files");
        return BATCH_USAGE_ERROR;
    }
    *files = out;
    return BATCH_OK;
}

bool field_worker_begin(const BatchOptions& opt, const fs::path& dir) {
    auto open = [&](bool wanted, const char* name, std::FILE** f) {
        // An output nobody asked for counts as success and leaves its handle null, which the later
        // calls test.
        if (!wanted) return true;
        *f = std::fopen((dir / name).c_str(), "wb");
        return *f != nullptr;
    };
    st.total = st.pieces.size();
    // The counter rewrites one terminal line, so it is shown only when standard error is a
    // terminal and there is more than one file.
    st.progress = isatty(2) && st.total > 1;
    return open(!opt.gff3.empty(), "PART.GFF", &st.gff3) &&
           open(!opt.proteins.empty(), "PART.FA", &st.proteins) &&
           open(opt.compare || !opt.overview.empty(), "PART.GEN", &st.genes);
}

void field_worker_file(size_t index) {
    st.current = index;
    if (st.progress) {
        std::fprintf(stderr, "\rorvellacite-batch: %zu of %zu", index + 1, st.total);
        std::fflush(stderr);
    }
}

void field_worker_pass(const PassInfo& info) {
    if (st.current >= st.pieces.size()) return;
    const Piece& piece = st.pieces[st.current];
    PassFound found = collect_pass(info, piece.seqid, piece.offset);
    // Numbers passes through the whole record: window 0 has passes 1 and 2, window 3 has 7 and 8.
    // Two windows of a record therefore never share a pass number.
    int pass_no = piece.window * 2 + (info.strand == Strand::direct ? 1 : 2);
    if (st.gff3) {
        long length = piece.record_length > 0 ? piece.record_length : info.length;
        // A record has many passes but needs one region line, so only the direct pass of its first
        // window writes it.
        if (info.strand == Strand::direct && piece.window == 0 && length > 0) {
            std::fputs(gff3_sequence_region(piece.seqid, length).c_str(), st.gff3);
        }
        std::fputs(gff3_pass(found, pass_no).c_str(), st.gff3);
    }
    if (st.proteins) std::fputs(proteins_fasta(found, pass_no).c_str(), st.proteins);
    // Only direct-strand exons of records are kept, to match the direct CDS intervals that
    // field_finish sets against them.
    if (st.genes && piece.record >= 0 && info.strand == Strand::direct) {
        for (const FoundRegion& e : found.exons) {
            std::fprintf(st.genes, "%d %ld %ld\n", piece.record, e.first, e.last);
        }
    }
}

bool field_worker_end() {
    bool ok = true;
    for (std::FILE** f : {&st.gff3, &st.proteins, &st.genes}) {
        // Every handle is closed even after a failure, and the result tells whether all buffered
        // text was written.
        if (*f && std::fclose(*f) != 0) ok = false;
        *f = nullptr;
    }
    if (st.progress) std::fputc('\n', stderr);
    return ok;
}

int field_finish(const BatchOptions& opt, const std::vector<fs::path>& dirs) {
    auto join = [&](const std::string& path, const std::string& head, const char* part) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        bool ok = out && std::fputs(head.c_str(), out) >= 0;
        // After the first failure no more parts are added, but the file is still closed and the
        // error reported once. The order of `dirs` decides the order of the output.
        for (const fs::path& d : dirs) ok = ok && append_part(out, d / part);
        if (out && std::fclose(out) != 0) ok = false;
        if (!ok) say("cannot write " + path);
        return ok;
    };
    if (!opt.gff3.empty() && !join(opt.gff3, gff3_header(), "PART.GFF")) return BATCH_USAGE_ERROR;
    if (!opt.proteins.empty() && !join(opt.proteins, "", "PART.FA")) return BATCH_USAGE_ERROR;
    if (!opt.compare && opt.overview.empty()) return BATCH_OK;

    std::vector<std::vector<Interval>> genes(st.records.size());
    for (const fs::path& d : dirs) {
        std::ifstream in(d / "PART.GEN");
        int record;
        long first, last;
        while (in >> record >> first >> last) {
            // The record number brings a record's exons together whichever folder they come from;
            // a number outside the list is skipped rather than used as an index.
            if (record >= 0 && record < static_cast<int>(genes.size())) genes[record].push_back({first, last});
        }
    }
    if (!opt.overview.empty()) {
        std::vector<OverviewRow> rows;
        for (size_t r = 0; r < st.records.size(); r++) {
            // Records without annotation get a row as well, unlike in the comparison below.
            rows.push_back({st.names[r], st.analysed[r], st.records[r].annotated,
                            direct_cds_intervals(st.records[r]), genes[r]});
        }
        std::string svg = overview_svg(rows);
        std::FILE* f = std::fopen(opt.overview.c_str(), "wb");
        bool ok = f && std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
        // fclose stands first so that the file is closed even when the write fell short.
        if ((f && std::fclose(f) != 0) || !ok) {
            say("cannot write " + opt.overview);
            return BATCH_USAGE_ERROR;
        }
    }
    if (!opt.compare) return BATCH_OK;
    std::vector<CompareRow> rows;
    for (size_t r = 0; r < st.records.size(); r++) {
        if (!st.records[r].annotated) continue;
        rows.push_back({st.names[r], st.analysed[r],
                        score_intervals(st.analysed[r], direct_cds_intervals(st.records[r]), genes[r])});
    }
    std::fputs(compare_table(rows).c_str(), stdout);
    // The table may still sit in the buffer, so flushing here lets a failed write to standard
    // output change the exit status.
    return std::fflush(stdout) == 0 ? BATCH_OK : BATCH_USAGE_ERROR;
}

}  // namespace app
