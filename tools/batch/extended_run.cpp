/*
 * Predicts genes over whole sequences of any length while holding only one batch of them, called a
 * wave, in memory. The feeding code hands inputs over one by one; each is cut into overlapping
 * chunks, and once the wave has enough letters, threads run the predictor on the chunks. The
 * calling thread alone then merges the genes of each input, translates them and appends them to
 * the part files in input order. The model must load and the parts must open before feeding
 * starts, and a last call is needed afterwards for a wave that never filled up.
 */
#include "batch/extended_run.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <system_error>
#include <thread>

#include "batch/gff3.h"
#include "batch/outputs.h"
#include "batch/worker.h"
#include "common/cli.h"
#include "extended/model.h"
#include "platform/datadir.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

// Letters a wave of work holds at most for each thread, beyond one input.
constexpr long WAVE_LETTERS_PER_JOB = 4 * CHUNK_LETTERS;

// The letters of a sequence file given as it is: its first record.
int read_plain_input(const BatchOptions& opt, const BatchInput& input, std::string* letters) {
    std::ifstream in(input.host, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    std::vector<Record> records;
    std::string error;
    const std::string& shown = input.given.empty() ? input.name : input.given;
    // A file that reads well but holds no record is refused too; `error` may then be empty, so the
    // message leaves out the colon before it.
    if (in.bad() || !read_records(text, &records, &error) || records.empty()) {
        cli::error(TOOL, "cannot read %s as DNA sequence%s%s", shown.c_str(), error.empty() ? "" : ": ",
                   error.c_str());
        return BATCH_USAGE_ERROR;
    }
    if (records.size() > 1) {
        warn(opt, "%s: %zu records, only the first is analysed: use --records", shown.c_str(), records.size());
    }
    *letters = std::move(records.front().letters);
    return BATCH_OK;
}

// One input of a wave: its letters, its chunks and what each chunk found,
// with the hints each chunk was given (in the record's coordinates) and
// the proteins that matched nothing in it.
struct Loaded {
    // Position in the `inputs` list of the same wave, not of the run, so both lists have to be
    // filled and cleared together.
    size_t input;
    std::string letters;
    // The four lists from here on run in parallel: index c means the same chunk in each of them.
    std::vector<Window> chunks;
    std::vector<std::vector<extended::Gene>> found;
    std::vector<std::vector<extended::Hint>> hints;
    std::vector<std::vector<std::size_t>> unmatched;
};

std::vector<Window> chunks_of(long length) {
    // An empty sequence gives no chunk and so no work for the threads, yet run_extended still
    // writes its results section with length 0.
    if (length <= 0) return {};
    return tile_windows(length, CHUNK_LETTERS, CHUNK_OVERLAP);
}

// Runs every chunk of the wave on `jobs` threads; each chunk's genes land
// in its own place, so the result does not depend on the threads.
void analyse_wave(std::vector<Loaded>& wave, const std::vector<BatchInput>& inputs, const extended::Model& model,
                  const Evidence& evidence, int jobs) {
    // One flat list of all chunks lets the threads share a single long record as well as many
    // short inputs.
    std::vector<std::pair<size_t, size_t>> units;  // (wave entry, chunk)
    for (size_t i = 0; i < wave.size(); i++) {
        // The lists get their full size before a thread starts. After that each thread writes only
        // the elements of its own chunk, so no list moves in memory and no lock is needed.
        wave[i].found.assign(wave[i].chunks.size(), {});
        wave[i].hints.assign(wave[i].chunks.size(), {});
        wave[i].unmatched.assign(wave[i].chunks.size(), {});
        for (size_t c = 0; c < wave[i].chunks.size(); c++) units.push_back({i, c});
    }
    std::atomic<size_t> next{0};
    auto work = [&]() {
        // The atomic counter gives each unit to exactly one thread. A thread stops when the number
        // it draws is past the end of the list.
        for (size_t u; (u = next++) < units.size();) {
            Loaded& l = wave[units[u].first];
            const size_t c = units[u].second;
            const Window& w = l.chunks[c];
            const std::string letters = l.letters.substr(w.offset, w.length);
            extended::Hints hints;
            if (evidence.any()) {
                extended::AlignReport report;
                hints = chunk_hints(evidence, inputs[l.input].seqid, letters, w.offset, &report);
                l.unmatched[c] = std::move(report.unmatched);
                // The loop copies each hint on purpose: predict_genes below needs the hints in
                // chunk coordinates, while exon_evidence later compares the stored copies with
                // genes in record coordinates. In a chunk at offset 900000, a hint starting at 501
                // is stored as 900501.
                for (extended::Hint h : hints.items) {
                    h.first += w.offset;
                    h.last += w.offset;
                    l.hints[c].push_back(std::move(h));
                }
            }
            std::vector<extended::Gene> genes = extended::predict_genes(letters, model, hints);
            for (extended::Gene& g : genes) {
                // Genes of different chunks can only be compared in merge_chunk_genes once their
                // exons count from the start of the record.
                for (extended::Exon& e : g.exons) {
                    e.first += w.offset;
                    e.last += w.offset;
                }
            }
            l.found[c] = std::move(genes);
        }
    };
    // The calling thread works too, so the pool gets one thread less. With 8 jobs and 3 chunks, 3
    // threads run: two from the pool and the caller.
    int threads = std::max(1, std::min<int>(jobs, static_cast<int>(units.size())));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; t++) pool.emplace_back(work);
    work();
    // The threads use local variables of this function by reference, so all of them must end
    // before it returns.
    for (std::thread& t : pool) t.join();
}

// The parts of worker folder 0, written input by input.
class ExtendedParts {
public:
    // A part that no option asks for keeps a null handle, which add() and close() read as "not
    // wanted". After a failure the destructor closes whatever was opened.
    bool open(const BatchOptions& opt, const fs::path& dir, bool evidence) {
        evidence_ = evidence;
        results_ = std::fopen((dir / RESULTS_PART).c_str(), "wb");
        bool ok = results_ != nullptr;
        if (!opt.gff3.empty()) ok = ok && (gff3_ = std::fopen((dir / GFF3_PART).c_str(), "wb"));
        if (!opt.proteins.empty()) ok = ok && (proteins_ = std::fopen((dir / PROTEINS_PART).c_str(), "wb"));
        if (opt.compare || !opt.overview.empty()) ok = ok && (genes_ = std::fopen((dir / GENES_PART).c_str(), "wb"));
        return ok;
    }

    void add(const BatchOptions& opt, const BatchInput& input, long length, const std::vector<RecordGene>& genes) {
        std::fputs(extended_results_text(input.name, length, genes, opt.direct_only).c_str(), results_);
        if (gff3_) {
            if (length > 0) std::fputs(gff3_sequence_region(input.seqid, length).c_str(), gff3_);
            std::fputs(extended_gff3(input.seqid, genes, evidence_).c_str(), gff3_);
        }
        if (proteins_) std::fputs(extended_proteins_fasta(input.seqid, genes).c_str(), proteins_);
        // A plain file has a negative record number and is left out, as are genes off the direct
        // strand. Each exon becomes one line: record number, first letter, last letter.
        if (genes_ && input.record >= 0) {
            for (const RecordGene& g : genes) {
                if (g.gene.strand != '+') continue;
                for (const extended::Exon& e : g.gene.exons) {
                    std::fprintf(genes_, "%d %ld %ld\n", input.record, e.first, e.last);
                }
            }
        }
    }

    bool close() {
        bool ok = true;
        // Going through the addresses lets each handle be set to null, so a second call does
        // nothing. A failed fclose does not stop the loop, because the other files still have to
        // be closed.
        for (std::FILE** f : {&results_, &gff3_, &proteins_, &genes_}) {
            if (*f && std::fclose(*f) != 0) ok = false;
            *f = nullptr;
        }
        return ok;
    }

    // Covers the early returns of run_extended; the normal path calls close() itself because only
    // there is the result checked.
    ~ExtendedParts() { close(); }

private:
    std::FILE* results_ = nullptr;
    std::FILE* gff3_ = nullptr;
    std::FILE* proteins_ = nullptr;
    std::FILE* genes_ = nullptr;
    bool evidence_ = false;  // the GFF3 says what supports each gene
};

// Per exon of `gene`: the sources of the coding hints on its strand that
// overlap it (proteins by name, GFF3 lines by their source), in order.
std::vector<std::vector<std::string>> exon_evidence(const extended::Gene& gene,
                                                    const std::vector<std::vector<extended::Hint>>& hints) {
    std::vector<std::vector<std::string>> out;
    for (const extended::Exon& e : gene.exons) {
        // The set sorts the names and keeps each once, even when two overlapping chunks were given
        // the same hint.
        std::set<std::string> sources;
        for (const auto& chunk : hints)
            for (const extended::Hint& h : chunk)
                if ((h.kind == extended::HintKind::cds || h.kind == extended::HintKind::exon) && h.strand == gene.strand &&
                    h.first <= e.last && e.first <= h.last && !h.source.empty())
                    sources.insert(h.source);
        // An exon without support still adds an empty list, which keeps the result in step with
        // the gene's exons.
        out.emplace_back(sources.begin(), sources.end());
    }
    return out;
}

// What the evidence did over the run: proteins that matched nothing in any
// chunk, hints for no record analysed.
class EvidenceTally {
public:
    explicit EvidenceTally(const Evidence& evidence) : evidence_(evidence) {}

    void add(const BatchInput& input, const Loaded& l) {
        if (evidence_.by_seqid.count(input.seqid)) hinted_ = true;
        for (const auto& proteins : l.unmatched) {
            for (std::size_t p : proteins) ++unmatched_[p];
        }
        chunks_ += static_cast<long>(l.chunks.size());
    }

    void warn_about(const BatchOptions& opt) const {
        if (!evidence_.proteins.empty() && chunks_ > 0) {
            long nowhere = 0;
            // A protein matched nowhere only if its count equals the number of all chunks. With 3
            // chunks, a count of 2 means that one chunk did match it.
            for (const auto& [protein, chunks] : unmatched_) nowhere += chunks == chunks_;
            warn_unmatched(opt, nowhere, evidence_.proteins.size());
        }
        if (!opt.hints.empty() && evidence_.hint_lines > 0 && !hinted_) {
            warn(opt, "--hints %s: no line for any record analysed (the first column names none of them)",
                 opt.hints.c_str());
        }
    }

private:
    // Held by reference, so the evidence must outlive the tally.
    const Evidence& evidence_;
    std::map<std::size_t, long> unmatched_;  // chunks in which a protein (by its place) matched nothing
    long chunks_ = 0;
    bool hinted_ = false;
};

}  // namespace

std::vector<extended::Gene> merge_chunk_genes(const std::vector<Window>& chunks,
                                              const std::vector<std::vector<extended::Gene>>& found) {
    struct Candidate {
        size_t chunk;
        // Example: chunks of 1000000 letters start at 0 and 900000, and both find a gene at
        // 950001-960000. The first chunk gives 1000000 - 960000 = 40000, the second, if it is the
        // last, 950001 - 1 - 900000 = 50000, so the second one's copy wins.
        long distance;  // letters to the nearest shared edge of its chunk
        const extended::Gene* gene;
    };
    std::vector<Candidate> candidates;
    for (size_t c = 0; c < found.size() && c < chunks.size(); c++) {
        const Window& w = chunks[c];
        // The two outer ends of the sequence are not shared, so a gene that runs off the sequence
        // itself is kept.
        bool left_shared = c > 0, right_shared = c + 1 < chunks.size();
        for (const extended::Gene& g : found[c]) {
            if (g.exons.empty()) continue;
            // An open end at a shared edge: the neighbour holds the whole gene.
            bool left_open = g.strand == '+' ? !g.has_start : !g.has_stop;
            // On the inverted strand the start lies at the higher coordinate, so there a missing
            // start leaves the right side open.
            bool right_open = g.strand == '+' ? !g.has_stop : !g.has_start;
            if ((left_shared && left_open) || (right_shared && right_open)) continue;
            long distance = w.length;
            if (left_shared) distance = std::min(distance, g.first() - 1 - w.offset);
            if (right_shared) distance = std::min(distance, w.offset + w.length - g.last());
            candidates.push_back({c, distance, &g});
        }
    }
    // The best placed genes come first, since the loop below accepts greedily and never takes a
    // choice back.
    std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
        if (a.distance != b.distance) return a.distance > b.distance;
        return a.chunk < b.chunk;
    });
    std::vector<const Candidate*> chosen;
    for (const Candidate& c : candidates) {
        // Only genes of another chunk on the same strand can clash; overlapping genes that one
        // chunk reports together both stay.
        bool clash = std::any_of(chosen.begin(), chosen.end(), [&](const Candidate* k) {
            return k->chunk != c.chunk && k->gene->strand == c.gene->strand && k->gene->first() <= c.gene->last() &&
                   c.gene->first() <= k->gene->last();
        });
        if (!clash) chosen.push_back(&c);
    }
    std::vector<extended::Gene> genes;
    for (const Candidate* c : chosen) genes.push_back(*c->gene);
    std::stable_sort(genes.begin(), genes.end(), [](const extended::Gene& a, const extended::Gene& b) {
        if (a.first() != b.first()) return a.first() < b.first();
        return a.last() < b.last();
    });
    return genes;
}

fs::path extended_model_path(const BatchOptions& opt) {
    const char* name = "extended.model";
    // The folder of --data is taken without a look inside, so a missing model there ends in a load
    // error and not in a silent switch to another model.
    if (!opt.data_dir.empty()) return fs::path(opt.data_dir) / name;
    std::error_code ec;
    if (fs::is_regular_file(name, ec)) return fs::absolute(name);
    return fs::path(platform::installed_data_dir()) / name;
}

int run_extended(const BatchOptions& opt, const fs::path& work, const Evidence& evidence, const FeedInputs& feed) {
    if (!opt.png_dir.empty()) warn(opt, "--png: the extended analysis draws no screens");
    extended::Model model;
    std::string error;
    fs::path model_path = extended_model_path(opt);
    if (!extended::load_model(model_path.string(), model, error)) {
        cli::error(TOOL, "extended model %s: %s", model_path.c_str(), error.c_str());
        return BATCH_DATA_ERROR;
    }
    fs::path dir = worker_folder(work, 0);
    std::error_code ec;
    fs::create_directories(dir, ec);
    ExtendedParts parts;
    if (!parts.open(opt, dir, !opt.evidence.empty() || !opt.hints.empty())) {
        cli::error(TOOL, "cannot create the output parts in %s: %s", dir.c_str(), std::strerror(errno));
        return BATCH_USAGE_ERROR;
    }
    const bool progress = show_progress(opt);
    EvidenceTally tally(evidence);
    // With 8 jobs this is 8 * 4 * 1000000 = 32000000 letters.
    const long wave_letters = WAVE_LETTERS_PER_JOB * opt.jobs;
    // A wave: inputs in order until it holds enough letters for every
    // thread; only the wave's inputs are held.
    std::vector<BatchInput> inputs;
    std::vector<Loaded> wave;
    long letters = 0;
    size_t taken = 0;
    auto analyse = [&]() {
        if (wave.empty()) return;
        if (progress) progress_line(taken, 0);
        analyse_wave(wave, inputs, model, evidence, opt.jobs);
        for (Loaded& l : wave) {
            tally.add(inputs[l.input], l);
            std::vector<RecordGene> genes;
            for (extended::Gene& g : merge_chunk_genes(l.chunks, l.found)) {
                // The merge treats the strands apart, so dropping the inverted genes after it does
                // not change which direct ones were kept.
                if (opt.direct_only && g.strand != '+') continue;
                std::string protein = gene_protein(l.letters, g);
                auto sources = evidence.any() ? exon_evidence(g, l.hints) : std::vector<std::vector<std::string>>{};
                // The gene is moved away here, so its protein and its sources have to be worked
                // out first.
                genes.push_back({std::move(g), std::move(protein), std::move(sources)});
            }
            parts.add(opt, inputs[l.input], static_cast<long>(l.letters.size()), genes);
        }
        inputs.clear();
        wave.clear();
        letters = 0;
    };
    auto take = [&](BatchInput&& input) {
        // inputs.size() is the place this input takes when it is pushed below; nothing may be
        // added in between.
        Loaded l{inputs.size(), "", {}, {}, {}, {}};
        // A record comes with its letters; a plain file is read here.
        if (input.record >= 0) {
            l.letters = std::move(input.letters);
        } else if (int status = read_plain_input(opt, input, &l.letters)) {
            return status;
        }
        l.chunks = chunks_of(static_cast<long>(l.letters.size()));
        letters += static_cast<long>(l.letters.size());
        taken++;
        inputs.push_back(std::move(input));
        wave.push_back(std::move(l));
        // The check comes after the input is added, so a wave can exceed the limit by part of one
        // input, and a huge input still gets analysed.
        if (letters >= wave_letters) analyse();
        return static_cast<int>(BATCH_OK);
    };
    int status = feed(take);
    // When feeding fails, the inputs still waiting in the wave are not analysed.
    if (status != BATCH_OK) return status;
    analyse();
    // Buffered text may reach the disk only at closing, so a write error can first show here and
    // must be checked before success is returned.
    if (!parts.close()) {
        cli::error(TOOL, "cannot write the output parts in %s", dir.c_str());
        return BATCH_USAGE_ERROR;
    }
    tally.warn_about(opt);
    return BATCH_OK;
}

}  // namespace batch
