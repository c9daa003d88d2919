#include "batch/outputs.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>
#include <utility>

#include "batch/compare.h"
#include "batch/gff3.h"
#include "batch/models.h"
#include "batch/overview.h"
#include "batch/proteins.h"
#include "common/cli.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

constexpr const char* GFF3_PART = "PART.GFF";
constexpr const char* PROTEINS_PART = "PART.FA";
constexpr const char* GENES_PART = "PART.GEN";

// Whether two host paths name one file: the same file when both exist,
// else the same path once made absolute and tidied.
bool same_file(const fs::path& a, const fs::path& b) {
    std::error_code ec;
    if (fs::equivalent(a, b, ec)) return true;
    auto tidy = [&ec](const fs::path& p) {
        fs::path absolute = fs::absolute(p, ec);
        return ec ? fs::path() : fs::weakly_canonical(absolute, ec);
    };
    const fs::path ta = tidy(a);
    if (ec) return false;
    const fs::path tb = tidy(b);
    return !ec && ta == tb;
}

// Copies the file at `path` to the end of `out`.
bool append_file(std::FILE* out, const fs::path& path) {
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) return false;
    char buf[1 << 16];
    size_t n;
    bool ok = true;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0) {
        if (std::fwrite(buf, 1, n, out) != n) ok = false;
    }
    std::fclose(in);
    return ok;
}

// The file `path`: `head`, then the part `part` of every worker folder.
bool join_parts(const std::string& path, const std::string& head, const char* part,
                const std::vector<fs::path>& dirs) {
    std::FILE* out = std::fopen(path.c_str(), "wb");
    bool ok = out && std::fputs(head.c_str(), out) >= 0;
    for (const fs::path& d : dirs) ok = ok && append_file(out, d / part);
    if (out && std::fclose(out) != 0) ok = false;
    if (!ok) cli::error(TOOL, "cannot write %s", path.c_str());
    return ok;
}

int join_results(const BatchOptions& opt, std::FILE* results, const std::vector<fs::path>& dirs) {
    for (const fs::path& d : dirs) {
        if (!append_file(results, d / RESULTS_PART)) {
            cli::error(TOOL, "cannot write %s", opt.out.c_str());
            return BATCH_USAGE_ERROR;
        }
    }
    return BATCH_OK;
}

// The exons of each record's direct-strand genes, from the genes parts.
std::vector<std::vector<Interval>> record_genes(size_t records, const std::vector<fs::path>& dirs) {
    std::vector<std::vector<Interval>> genes(records);
    for (const fs::path& d : dirs) {
        std::ifstream in(d / GENES_PART);
        int record;
        long first, last;
        while (in >> record >> first >> last) {
            if (record >= 0 && record < static_cast<int>(genes.size())) genes[record].push_back({first, last});
        }
    }
    return genes;
}

int write_overview(const BatchOptions& opt, const std::vector<InputRecord>& records,
                   const std::vector<std::vector<Interval>>& genes) {
    std::vector<OverviewRow> rows;
    for (size_t r = 0; r < records.size(); r++) {
        const std::string& name = records[r].record.name;
        rows.push_back({name.empty() ? records[r].seqid : name, records[r].analysed, records[r].record.annotated,
                        direct_cds_intervals(records[r].record), genes[r]});
    }
    std::string svg = overview_svg(rows);
    std::FILE* f = std::fopen(opt.overview.c_str(), "wb");
    bool ok = f && std::fwrite(svg.data(), 1, svg.size(), f) == svg.size();
    if ((f && std::fclose(f) != 0) || !ok) {
        cli::error(TOOL, "cannot write %s", opt.overview.c_str());
        return BATCH_USAGE_ERROR;
    }
    return BATCH_OK;
}

int print_comparison(const std::vector<InputRecord>& records, const std::vector<std::vector<Interval>>& genes) {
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
    std::vector<std::string> input_files = opt.files;
    if (!opt.entries.empty()) input_files.push_back(opt.entries);
    // The data files, wherever the run may take them from.
    for (const fs::path& dir : {fs::path(opt.data_dir.empty() ? "." : opt.data_dir), fs::path(ORV_DATA_DIR)}) {
        for (const char* name : {"PREP16_6.wrk", "accep.mat", "donor.mat"}) {
            if (fs::exists(dir / name)) input_files.push_back((dir / name).string());
        }
    }
    for (std::size_t k = 0; k < std::size(outputs); k++) {
        const auto& [option, path] = outputs[k];
        if (path->empty()) continue;
        for (const std::string& file : input_files) {
            if (same_file(*path, file)) {
                cli::error(TOOL, "%s %s is the input %s", option, path->c_str(), file.c_str());
                return BATCH_USAGE_ERROR;
            }
        }
        for (std::size_t j = 0; j < k; j++) {
            const auto& [other_option, other_path] = outputs[j];
            if (!other_path->empty() && same_file(*path, *other_path)) {
                cli::error(TOOL, "%s %s is also %s", option, path->c_str(), other_option);
                return BATCH_USAGE_ERROR;
            }
        }
    }
    return BATCH_OK;
}

int create_output_files(const BatchOptions& opt) {
    for (const std::string* out : {&opt.gff3, &opt.proteins, &opt.overview}) {
        if (out->empty()) continue;
        std::FILE* f = std::fopen(out->c_str(), "wb");
        if (!f) {
            cli::error(TOOL, "cannot create %s: %s", out->c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        std::fclose(f);
    }
    return BATCH_OK;
}

std::FILE* create_results_file(const BatchOptions& opt) {
    std::FILE* results = std::fopen(opt.out.c_str(), "wb");
    if (!results) cli::error(TOOL, "cannot create %s: %s", opt.out.c_str(), std::strerror(errno));
    return results;
}

bool OutputParts::open(const BatchOptions& opt, const fs::path& dir) {
    auto open_part = [&dir](bool wanted, const char* name, std::FILE** f) {
        if (!wanted) return true;
        *f = std::fopen((dir / name).c_str(), "wb");
        return *f != nullptr;
    };
    return open_part(!opt.gff3.empty(), GFF3_PART, &gff3_) &&
           open_part(!opt.proteins.empty(), PROTEINS_PART, &proteins_) &&
           open_part(opt.compare || !opt.overview.empty(), GENES_PART, &genes_);
}

void OutputParts::add_pass(const BatchInput& input, const app::PassInfo& info) {
    if (!gff3_ && !proteins_ && !genes_) return;
    PassFound found = collect_pass(info, input.seqid, input.offset);
    int pass_no = input.window * 2 + (info.strand == app::Strand::direct ? 1 : 2);
    if (gff3_) {
        long length = input.record_length > 0 ? input.record_length : info.length;
        if (info.strand == app::Strand::direct && input.window == 0 && length > 0) {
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
        if (*f && std::fclose(*f) != 0) ok = false;
        *f = nullptr;
    }
    return ok;
}

int write_outputs(const BatchOptions& opt, std::FILE* results, const std::vector<InputRecord>& records,
                  const std::vector<fs::path>& dirs) {
    if (int status = join_results(opt, results, dirs)) return status;
    if (int status = tidy_model_parts(opt, records, dirs, opt.gff3.empty() ? "" : GFF3_PART,
                                      opt.proteins.empty() ? "" : PROTEINS_PART)) {
        return status;
    }
    if (!opt.gff3.empty() && !join_parts(opt.gff3, gff3_header(), GFF3_PART, dirs)) return BATCH_USAGE_ERROR;
    if (!opt.proteins.empty() && !join_parts(opt.proteins, "", PROTEINS_PART, dirs)) return BATCH_USAGE_ERROR;
    if (!opt.compare && opt.overview.empty()) return BATCH_OK;
    std::vector<std::vector<Interval>> genes = record_genes(records.size(), dirs);
    if (!opt.overview.empty()) {
        if (int status = write_overview(opt, records, genes)) return status;
    }
    return opt.compare ? print_comparison(records, genes) : BATCH_OK;
}

int close_results_file(const BatchOptions& opt, std::FILE* results, int status) {
    if (std::fclose(results) != 0 && status == BATCH_OK) {
        cli::error(TOOL, "cannot write %s: %s", opt.out.c_str(), std::strerror(errno));
        return BATCH_USAGE_ERROR;
    }
    return status;
}

}  // namespace batch
