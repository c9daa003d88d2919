#include "batch/outputs.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <iterator>
#include <map>
#include <system_error>
#include <utility>

#include "batch/compare.h"
#include "batch/gff3.h"
#include "batch/models.h"
#include "batch/overview.h"
#include "batch/proteins.h"
#include "common/cli.h"
#include "platform/datadir.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

// A GFF3 part line standing for the sequence-region line of a record.
constexpr const char* REGION_MARK = "#region ";

// A host path made absolute with every link followed, also a link whose
// target does not exist yet (writing through it would make that target).
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    fs::path p = fs::absolute(path, ec);
    if (ec) return {};
    for (int depth = 0; depth < 40 && fs::is_symlink(fs::symlink_status(p, ec)); depth++) {
        fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    fs::path tidy = fs::weakly_canonical(p, ec);
    return ec ? p.lexically_normal() : tidy;
}

// Host paths with their links followed (see resolved), each worked out once.
class ResolvedPaths {
public:
    const fs::path& of(const std::string& path) {
        auto it = known_.find(path);
        if (it == known_.end()) it = known_.emplace(path, resolved(path)).first;
        return it->second;
    }

private:
    std::map<std::string, fs::path> known_;
};

// A host path and what stat says of it, looked up once.
struct StatedPath {
    std::string path;
    bool exists;
    struct stat st;
};

StatedPath stated(const std::string& path) {
    StatedPath s{path, false, {}};
    s.exists = stat(path.c_str(), &s.st) == 0;
    return s;
}

bool plain_kind(const struct stat& st) { return S_ISREG(st.st_mode) || S_ISDIR(st.st_mode); }

// Whether two host paths name one file: the same file when both exist,
// else the same path once links are followed. Two existing files, neither
// a device, FIFO or socket, are one exactly when their inodes are, which
// needs no path resolution.
bool same_file(const StatedPath& a, const StatedPath& b, ResolvedPaths* paths) {
    if (a.exists && b.exists && plain_kind(a.st) && plain_kind(b.st))
        return a.st.st_dev == b.st.st_dev && a.st.st_ino == b.st.st_ino;
    std::error_code ec;
    if (fs::equivalent(a.path, b.path, ec)) return true;
    const fs::path& ra = paths->of(a.path);
    return !ra.empty() && ra == paths->of(b.path);
}

bool is_stdout(const std::string& path) { return path == "-"; }

// Where an output's bytes go: its temporary file, or standard output.
std::FILE* output_stream(const std::string& path, const atomic_file::AtomicFile& file) {
    return is_stdout(path) ? stdout : file.file();
}

// Copies part `name` of `place` to the end of `out`.
bool append_part(std::FILE* out, const PartPlace& place, const char* name) {
    std::FILE* in = open_part(place, name);
    if (!in) return false;
    char buf[1 << 16];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
        if (std::fwrite(buf, 1, n, out) != n) ok = false;
    }
    close_part(place, in);
    return ok;
}

// Copies the lines of part `name` of `place` to the end of `out`, as
// `edit` makes each line (given without its line end) into the text
// written for it ("": nothing).
bool append_lines(std::FILE* out, const PartPlace& place, const char* name,
                  const std::function<std::string(const std::string&)>& edit) {
    std::FILE* in = open_part(place, name);
    if (!in) return false;
    bool ok = true;
    bool read = for_each_line(in, [&](const std::string& line) {
        const std::string text = edit(line);
        if (std::fputs(text.c_str(), out) < 0 && !text.empty()) ok = false;
    });
    close_part(place, in);
    return ok && read;
}

// Copies the GFF3 part of `place` to the end of `out`, with the records'
// sequence-region lines in place of their marks and, through `models`
// (null: no record is tiled), without the lines of the dropped models.
bool append_gff3(std::FILE* out, const PartPlace& place, const std::vector<InputRecord>& records,
                 ModelLines* models) {
    const size_t mark = std::strlen(REGION_MARK);
    std::string given;
    return append_lines(out, place, GFF3_PART, [&](const std::string& line) -> std::string {
        std::string text = line + "\n";
        if (line.compare(0, mark, REGION_MARK) == 0) {
            size_t r = std::stoul(line.substr(mark));
            text = r < records.size() ? gff3_sequence_region(records[r].seqid, records[r].length) : "";
        }
        if (!models) return text;
        given.clear();
        models->add(line, text, &given);
        return given;
    });
}

// Copies the proteins part of `place` to the end of `out`, through
// `models` (null: no record is tiled) without the records of the dropped
// models.
bool append_proteins(std::FILE* out, const PartPlace& place, ModelLines* models) {
    if (!models) return append_part(out, place, PROTEINS_PART);
    std::string given;
    return append_lines(out, place, PROTEINS_PART, [&](const std::string& line) -> std::string {
        given.clear();
        models->add(line, line + "\n", &given);
        return given;
    });
}

// The rest of what `models` gives on, at the end of the parts.
bool finish_models(std::FILE* out, ModelLines* models) {
    if (!models) return true;
    std::string given;
    models->finish(&given);
    return std::fputs(given.c_str(), out) >= 0 || given.empty();
}

// The output `path`: `head`, then the part `part` of every batch.
bool join_parts(const std::string& path, std::FILE* out, const std::string& head, const char* part,
                const std::vector<PartPlace>& places) {
    bool ok = std::fputs(head.c_str(), out) >= 0 || head.empty();
    for (const PartPlace& p : places) ok = ok && append_part(out, p, part);
    if (!ok) cli::error(TOOL, "cannot write %s", path.c_str());
    return ok;
}

// The exons of each record's direct-strand genes, from the genes parts.
std::vector<std::vector<Interval>> record_genes(size_t records, const std::vector<PartPlace>& places) {
    std::vector<std::vector<Interval>> genes(records);
    for (const PartPlace& p : places) {
        std::FILE* in = open_part(p, GENES_PART);
        if (!in) continue;
        int record;
        long first, last;
        while (std::fscanf(in, "%d %ld %ld", &record, &first, &last) == 3) {
            if (record >= 0 && record < static_cast<int>(genes.size())) genes[record].push_back({first, last});
        }
        close_part(p, in);
    }
    return genes;
}

int write_overview(const BatchOptions& opt, std::FILE* out, const std::vector<InputRecord>& records,
                   const std::vector<std::vector<Interval>>& genes) {
    std::vector<OverviewRow> rows;
    for (size_t r = 0; r < records.size(); r++) {
        const std::string& name = records[r].record.name;
        rows.push_back({name.empty() ? records[r].seqid : name, records[r].analysed, records[r].record.annotated,
                        direct_cds_intervals(records[r].record), genes[r]});
    }
    std::string svg = overview_svg(rows);
    if (std::fwrite(svg.data(), 1, svg.size(), out) != svg.size()) {
        cli::error(TOOL, "cannot write %s", opt.overview.c_str());
        return BATCH_USAGE_ERROR;
    }
    return BATCH_OK;
}

// Puts every output file in place: the targets change only when all of
// them were written.
int commit_outputs(const BatchOptions& opt, OutputFiles* files) {
    const std::pair<const std::string*, atomic_file::AtomicFile*> outputs[] = {
        {&opt.out, &files->results}, {&opt.gff3, &files->gff3},
        {&opt.proteins, &files->proteins}, {&opt.overview, &files->overview}};
    for (const auto& [path, file] : outputs) {
        if (!file->file()) continue;
        std::string error;
        if (!file->commit(&error)) {
            cli::error(TOOL, "cannot write %s: %s", path->c_str(), error.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    if (std::fflush(stdout) != 0) {
        cli::error(TOOL, "cannot write standard output: %s", std::strerror(errno));
        return BATCH_USAGE_ERROR;
    }
    return BATCH_OK;
}

int print_comparison(const BatchOptions& opt, const std::vector<InputRecord>& records,
                     const std::vector<std::vector<Interval>>& genes) {
    if (opt.extended) {
        std::fputs("Extended analysis: the exons of every direct-strand gene of a record, taken together, "
                   "against all its direct-strand CDS\n",
                   stdout);
    }
    std::vector<CompareRow> rows;
    for (size_t r = 0; r < records.size(); r++) {
        const InputRecord& record = records[r];
        if (!record.record.annotated) continue;
        rows.push_back({record.seqid, record.analysed,
                        score_intervals(record.analysed, direct_cds_intervals(record.record), genes[r])});
    }
    std::fputs(compare_table(rows).c_str(), stdout);
    return std::fflush(stdout) == 0 ? BATCH_OK : BATCH_USAGE_ERROR;
}

}  // namespace

int check_outputs(const BatchOptions& opt) {
    const std::pair<const char*, const std::string*> outputs[] = {
        {"--out", &opt.out}, {"--gff3", &opt.gff3}, {"--proteins", &opt.proteins},
        {"--overview", &opt.overview}};
    std::vector<StatedPath> input_files;
    for (const std::string& file : opt.files) input_files.push_back(stated(file));
    if (!opt.entries.empty()) input_files.push_back(stated(opt.entries));
    if (!opt.bank.empty()) {
        std::error_code ec;
        for (auto it = fs::recursive_directory_iterator(opt.bank, ec); !ec && it != fs::recursive_directory_iterator();
             it.increment(ec)) {
            input_files.push_back(stated(it->path().string()));
        }
    }
    // The data files, wherever the run may take them from.
    for (const fs::path& dir : {fs::path(opt.data_dir.empty() ? "." : opt.data_dir), fs::path(platform::installed_data_dir())}) {
        for (const char* name : {"PREP16_6.wrk", "accep.mat", "donor.mat"}) {
            StatedPath data = stated((dir / name).string());
            if (data.exists) input_files.push_back(std::move(data));
        }
    }
    ResolvedPaths paths;
    std::vector<StatedPath> output_files;
    for (const auto& [option, path] : outputs) output_files.push_back(stated(*path));
    for (std::size_t k = 0; k < std::size(outputs); k++) {
        const auto& [option, path] = outputs[k];
        if (path->empty() || is_stdout(*path)) continue;
        for (const StatedPath& file : input_files) {
            if (same_file(output_files[k], file, &paths)) {
                cli::error(TOOL, "%s %s is the input %s", option, path->c_str(), file.path.c_str());
                return BATCH_USAGE_ERROR;
            }
        }
        for (std::size_t j = 0; j < k; j++) {
            const auto& [other_option, other_path] = outputs[j];
            if (!other_path->empty() && !is_stdout(*other_path) &&
                same_file(output_files[k], output_files[j], &paths)) {
                cli::error(TOOL, "%s %s is also %s", option, path->c_str(), other_option);
                return BATCH_USAGE_ERROR;
            }
        }
    }
    return BATCH_OK;
}

int open_outputs(const BatchOptions& opt, OutputFiles* files) {
    const std::pair<const std::string*, atomic_file::AtomicFile*> outputs[] = {
        {&opt.gff3, &files->gff3}, {&opt.proteins, &files->proteins},
        {&opt.overview, &files->overview}, {&opt.out, &files->results}};
    for (const auto& [path, file] : outputs) {
        if (path->empty() || is_stdout(*path)) continue;
        std::string error;
        if (!file->open(*path, &error)) {
            cli::error(TOOL, "cannot create %s: %s", path->c_str(), error.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    return BATCH_OK;
}

bool OutputParts::open(const BatchOptions& opt, const PartPlace& place) {
    scratch_ = place.scratch != nullptr;
    auto open_one = [&place](bool wanted, const char* name, std::FILE** f) {
        if (!wanted) return true;
        *f = place.scratch ? place.scratch->file(name) : std::fopen((place.dir / name).c_str(), "wb");
        return *f != nullptr;
    };
    return open_one(!opt.gff3.empty(), GFF3_PART, &gff3_) &&
           open_one(!opt.proteins.empty(), PROTEINS_PART, &proteins_) &&
           open_one(opt.compare || !opt.overview.empty(), GENES_PART, &genes_);
}

void OutputParts::add_pass(const BatchInput& input, const app::PassInfo& info) {
    if (!gff3_ && !proteins_ && !genes_) return;
    PassFound found = collect_pass(info, input.seqid, input.offset);
    int pass_no = input.window * 2 + (info.strand == app::Strand::direct ? 1 : 2);
    if (gff3_) {
        long length = input.record_length != 0 ? input.record_length : info.length;
        if (info.strand == app::Strand::direct && input.window == 0 && length < 0) {
            // A record still being read: its length is put in when the parts are joined.
            std::fprintf(gff3_, "%s%d\n", REGION_MARK, input.record);
        } else if (info.strand == app::Strand::direct && input.window == 0 && length > 0) {
            std::fputs(gff3_sequence_region(input.seqid, length).c_str(), gff3_);
        }
        std::fputs(gff3_pass(found, pass_no).c_str(), gff3_);
    }
    if (proteins_) std::fputs(proteins_fasta(found, pass_no).c_str(), proteins_);
    if (genes_ && input.record >= 0 && info.strand == app::Strand::direct) {
        for (const FoundRegion& e : found.exons) std::fprintf(genes_, "%d %ld %ld\n", input.record, e.first, e.last);
    }
}

bool OutputParts::close() {
    bool ok = true;
    for (std::FILE** f : {&gff3_, &proteins_, &genes_}) {
        // The scratch parts stay open for the batches after this one.
        if (*f && (scratch_ ? std::fflush(*f) != 0 || std::ferror(*f) : std::fclose(*f) != 0)) ok = false;
        *f = nullptr;
    }
    return ok;
}

int write_outputs(const BatchOptions& opt, OutputFiles* files, const std::vector<InputRecord>& records,
                  const std::vector<PartPlace>& places) {
    const bool results_written = places.size() == 1 && places[0].scratch && places[0].scratch->results_are_output();
    if (!results_written && !join_parts(opt.out, output_stream(opt.out, files->results), "", RESULTS_PART, places)) {
        return BATCH_USAGE_ERROR;
    }
    if (!opt.gff3.empty() || !opt.proteins.empty()) {
        count_marked_models(opt, records, places, opt.gff3.empty() ? PROTEINS_PART : GFF3_PART, !opt.gff3.empty());
    }
    // Each output makes the choice among the models anew from its own part,
    // which names the same models.
    const bool tiled = opt.tile_length > 0;
    if (!opt.gff3.empty()) {
        std::FILE* out = output_stream(opt.gff3, files->gff3);
        ModelLines lines(opt, records, true);
        ModelLines* models = tiled ? &lines : nullptr;
        bool ok = std::fputs(gff3_header().c_str(), out) >= 0;
        for (const PartPlace& p : places) ok = ok && append_gff3(out, p, records, models);
        if (!ok || !finish_models(out, models)) {
            cli::error(TOOL, "cannot write %s", opt.gff3.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    if (!opt.proteins.empty()) {
        std::FILE* out = output_stream(opt.proteins, files->proteins);
        ModelLines lines(opt, records, false);
        ModelLines* models = tiled ? &lines : nullptr;
        bool ok = true;
        for (const PartPlace& p : places) ok = ok && append_proteins(out, p, models);
        if (!ok || !finish_models(out, models)) {
            cli::error(TOOL, "cannot write %s", opt.proteins.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    if (opt.compare || !opt.overview.empty()) {
        std::vector<std::vector<Interval>> genes = record_genes(records.size(), places);
        if (!opt.overview.empty()) {
            if (int status = write_overview(opt, output_stream(opt.overview, files->overview), records, genes)) return status;
        }
        if (int status = commit_outputs(opt, files)) return status;
        return opt.compare ? print_comparison(opt, records, genes) : BATCH_OK;
    }
    return commit_outputs(opt, files);
}

}  // namespace batch
