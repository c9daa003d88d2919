#include "batch/worker.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <set>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "app/evidencedict.h"
#include "app/startup.h"
#include "app/userrun.h"
#include "batch/outputs.h"
#include "common/atomic_file.h"
#include "common/cleanup.h"
#include "common/cli.h"
#include "platform/datadir.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screen/windows.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

constexpr char WORK_DRIVE = 'Z';
// The name under which each input is handed to the user-sequence run.
constexpr const char* INPUT_PATH = "Z:\\IN.SEQ";

std::string worker_name(int k) { return "W" + std::to_string(k); }

// An input's name as a file name of the screenshot folder (see
// screenshot_name).
std::string shot_stem(const std::string& name) {
    std::string stem;
    for (char c : name) {
        bool plain = c != '/' && c != '\\' && static_cast<unsigned char>(c) >= 32 && c != 127;
        stem.push_back(plain ? c : '_');
    }
    for (size_t i = 1; i < stem.size(); i++) {
        if (stem[i] == '.' && stem[i - 1] == '.') stem[i] = '_';
    }
    if (stem.empty()) stem = "sequence";
    if (stem[0] == '.') stem[0] = '_';
    if (stem.size() > SHOT_NAME_MAX) {
        uint32_t hash = 2166136261u;  // FNV-1a
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        char tail[16];
        std::snprintf(tail, sizeof tail, "~%08x", hash);
        stem = stem.substr(0, SHOT_NAME_MAX - 9) + tail;
    }
    return stem;
}

std::string batch_name(size_t n) { return "B" + std::to_string(n); }

// Where worker process k leaves, per evidence protein, whether it matched.
fs::path matched_file(const fs::path& work, int k) { return work / (worker_name(k) + ".matched"); }

// The run of one worker: the passes over the inputs of each batch it is
// given. It owns everything a batch writes: the results part (the
// user-sequence run's FWRITE) and the output parts, in the batch's folder
// or, when it is given scratch parts, in those.
class Worker {
public:
    Worker(const BatchOptions& opt, const fs::path& work, const ScratchParts* scratch, const Evidence* evidence)
        : opt_(opt), work_(work), scratch_(scratch), evidence_(evidence), progress_(show_progress(opt)) {
        hooks_.after_pass = [this](const app::PassInfo& pass) { after_pass(pass); };
        hooks_.direct_only = opt_.direct_only;
        if (evidence) {
            matched_.assign(evidence->proteins.size(), 0);
            hooks_.sequence_read = [this, evidence](int length) {
                extended::AlignReport report;
                if (!app::use_sequence_dictionary(evidence->dictionary, evidence->aligner, length, &report))
                    cli::error(TOOL, "cannot write the evidence dictionary of a sequence; the proteins' one stays");
                std::vector<char> now(matched_.size(), 1);
                for (std::size_t p : report.unmatched) now[p] = 0;
                for (std::size_t p = 0; p < now.size(); ++p) matched_[p] |= now[p];
            };
        }
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // The dictionary the passes read: with evidence the proteins' one until
    // the first sequence adds its words.
    int open() {
        if (evidence_) {
            FRR = app::dictionary_file(evidence_->dictionary);
            if (!FRR) {
                cli::error(TOOL, "cannot write the dictionary of the proteins: %s", std::strerror(errno));
                return BATCH_USAGE_ERROR;
            }
            return BATCH_OK;
        }
        if (FRR) return BATCH_OK;  // opened when the first input was read ahead
        FRR = open_batch_dictionary(opt_);
        if (!FRR) {
            cli::error(TOOL, "no hexamer dictionary PREP16_6.wrk");
            return BATCH_DATA_ERROR;
        }
        st_load_ahead();
        return BATCH_OK;
    }

    // Batch `number`, whose first input is input `first` of the run.
    int run(const std::vector<BatchInput>& batch, size_t number, size_t first) {
        PartPlace place{{}, scratch_};
        if (!scratch_) {
            place.dir = work_ / batch_name(number);
            std::error_code ec;
            fs::create_directory(place.dir, ec);
        }
        int status = open_parts(place, std::string(1, WORK_DRIVE) + ":\\" + batch_name(number) + "\\");
        for (size_t i = 0; i < batch.size() && status == BATCH_OK; i++) status = analyse(batch[i], first + i);
        return close_parts(place, status);
    }

    // Per evidence protein, whether it matched any sequence analysed here.
    const std::vector<char>& matched() const { return matched_; }

    void close() {
        if (FRR) std::fclose(FRR);
        FRR = nullptr;
        if (progress_shown_) std::fputc('\n', stderr);
        progress_shown_ = false;
    }

private:
    // The results part of a batch folder is written through the work
    // drive; the scratch one through a stream of its own on the same file.
    int open_parts(const PartPlace& place, const std::string& dos_dir) {
        if (scratch_) {
            int fd = dup(fileno(scratch_->file(RESULTS_PART)));
            FWRITE = fd < 0 ? nullptr : dos::fdopen(fd, "w");
        } else {
            FWRITE = dos::fopen((dos_dir + RESULTS_PART).c_str(), "w");
        }
        if (!FWRITE) {
            cli::error(TOOL, "cannot create a results part in %s: %s", place.where().c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        if (!parts_.open(opt_, place)) {
            cli::error(TOOL, "cannot create the output parts in %s", place.where().c_str());
            return BATCH_USAGE_ERROR;
        }
        return BATCH_OK;
    }

    // The passes over one input, handed to them as INPUT_PATH: the file
    // itself, the bytes read from a pipe, or a window's letters as a
    // sequence file, held in memory.
    int analyse(const BatchInput& input, size_t index) {
        current_ = &input;
        if (progress_) {
            progress_line(index + 1, 0);
            progress_shown_ = true;
        }
        // A named pipe's bytes are held: opening it again would wait for
        // another writer.
        if (!input.regular) {
            dos::hold_file(INPUT_PATH, input.held);
        } else if (!input.host.empty()) {
            dos::map_file(INPUT_PATH, input.host.string());
        } else {
            dos::hold_file(INPUT_PATH, sequence_file_text(input.name, input.letters));
        }
        // After the last input's tests the dictionary goes while its passes go on.
        if (input.last) st_let_go_after_prepared();
        int status = BATCH_OK;
        app::UserRunHooks input_hooks = hooks_;
        input_hooks.direct_cds = input.cds_map;
        if (!app::run_user_sequence(INPUT_PATH, input.name.c_str(), input_hooks)) {
            cli::error(TOOL, "cannot read %s", input.host.empty() ? INPUT_PATH : input.host.c_str());
            status = BATCH_USAGE_ERROR;
        }
        dos::unmap_file(INPUT_PATH);
        if (shot_failed_) status = BATCH_USAGE_ERROR;
        close_okno();
        return status;
    }

    // A screenshot that cannot be written fails the batch after this input.
    void after_pass(const app::PassInfo& pass) {
        if (!opt_.png_dir.empty() && !shot_failed_) {
            const char* strand = pass.strand == app::Strand::direct ? "direct" : "inverted";
            std::string path = (fs::path(opt_.png_dir) / (current_->shot + "." + strand + ".png")).string();
            atomic_file::AtomicFile shot;
            std::string error;
            if (!shot.open(path, &error) || !platform::write_png(shot.temp_path()) || !shot.commit(&error)) {
                cli::error(TOOL, "cannot write %s", path.c_str());
                shot_failed_ = true;
            }
        }
        parts_.add_pass(*current_, pass);
    }

    // Closes the parts; a part that cannot be written completely fails a
    // batch that went well.
    int close_parts(const PartPlace& place, int status) {
        if (FWRITE && std::fclose(FWRITE) != 0 && status == BATCH_OK) {
            // Written in place, the results file says so as joining it would.
            if (scratch_ && scratch_->results_are_output()) cli::error(TOOL, "cannot write %s", opt_.out.c_str());
            else cli::error(TOOL, "cannot write a results part in %s: %s", place.where().c_str(), std::strerror(errno));
            status = BATCH_USAGE_ERROR;
        }
        FWRITE = nullptr;
        if (!parts_.close() && status == BATCH_OK) {
            cli::error(TOOL, "cannot write the output parts in %s", place.where().c_str());
            status = BATCH_USAGE_ERROR;
        }
        return status;
    }

    const BatchOptions& opt_;
    fs::path work_;
    const ScratchParts* scratch_;  // the parts of a one-job run, else null
    const Evidence* evidence_;     // faithful --evidence, else null
    app::UserRunHooks hooks_;
    std::vector<char> matched_;
    OutputParts parts_;
    const BatchInput* current_ = nullptr;  // the input being analysed
    bool progress_;                        // the number of the input on a terminal
    bool progress_shown_ = false;
    bool shot_failed_ = false;
};

// ---- Batches through a pipe -------------------------------------------------

void put_long(std::string* out, long v) { out->append(reinterpret_cast<const char*>(&v), sizeof v); }
void put_text(std::string* out, const std::string& t) {
    put_long(out, static_cast<long>(t.size()));
    out->append(t);
}

// A batch as bytes: its size, its number, its first input's index, then its
// inputs.
std::string encode_batch(const std::vector<BatchInput>& batch, size_t number, size_t first) {
    std::string out;
    put_long(&out, 0);  // the size, set below
    put_long(&out, static_cast<long>(number));
    put_long(&out, static_cast<long>(first));
    put_long(&out, static_cast<long>(batch.size()));
    for (const BatchInput& in : batch) {
        for (const std::string* t : {&in.name, &in.seqid, &in.given, &in.letters, &in.shot}) put_text(&out, *t);
        put_text(&out, in.host.string());
        for (long v : {in.offset, in.record_length, long(in.record), long(in.window), long(in.cds_map.size())})
            put_long(&out, v);
        for (const auto& [a, b] : in.cds_map) {
            put_long(&out, a);
            put_long(&out, b);
        }
    }
    long size = static_cast<long>(out.size());
    std::memcpy(out.data(), &size, sizeof size);
    return out;
}

struct Decoder {
    const std::string& in;
    size_t at = 0;
    long num() {
        long v = 0;
        if (at + sizeof v <= in.size()) std::memcpy(&v, in.data() + at, sizeof v);
        at += sizeof v;
        return v;
    }
    std::string text() {
        long n = num();
        if (n < 0 || at + size_t(n) > in.size()) n = 0;
        std::string t = in.substr(std::min(at, in.size()), size_t(n));
        at += size_t(n);
        return t;
    }
};

std::vector<BatchInput> decode_batch(const std::string& bytes, size_t* number, size_t* first) {
    Decoder d{bytes};
    d.num();
    *number = size_t(d.num());
    *first = size_t(d.num());
    std::vector<BatchInput> batch(size_t(d.num()));
    for (BatchInput& in : batch) {
        for (std::string* t : {&in.name, &in.seqid, &in.given, &in.letters, &in.shot}) *t = d.text();
        in.host = d.text();
        in.offset = d.num();
        in.record_length = d.num();
        in.record = int(d.num());
        in.window = int(d.num());
        in.cds_map.resize(size_t(d.num()));
        for (auto& [a, b] : in.cds_map) {
            a = int(d.num());
            b = int(d.num());
        }
    }
    return batch;
}

bool write_all(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

// Reads exactly n bytes; false at the end of the pipe.
bool read_all(int fd, char* p, size_t n) {
    while (n > 0) {
        ssize_t r = read(fd, p, n);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) return false;
        p += r;
        n -= size_t(r);
    }
    return true;
}

// A worker process: tells it is idle, takes a batch, until the pipe ends.
int worker_process(const BatchOptions& opt, int k, const fs::path& work, const Evidence* evidence, int from_parent,
                   int ready) {
    Worker worker(opt, work, nullptr, evidence);
    int status = worker.open();
    const unsigned char me = static_cast<unsigned char>(k);
    while (status == BATCH_OK && write_all(ready, reinterpret_cast<const char*>(&me), 1)) {
        long size = 0;
        if (!read_all(from_parent, reinterpret_cast<char*>(&size), sizeof size)) break;
        if (size < long(sizeof size)) break;
        std::string bytes(size_t(size), '\0');
        std::memcpy(bytes.data(), &size, sizeof size);
        if (!read_all(from_parent, bytes.data() + sizeof size, bytes.size() - sizeof size)) break;
        size_t number = 0, first = 0;
        std::vector<BatchInput> batch = decode_batch(bytes, &number, &first);
        std::string().swap(bytes);
        status = worker.run(batch, number, first);
    }
    worker.close();
    if (evidence && status == BATCH_OK) {
        std::ofstream out(matched_file(work, k), std::ios::binary);
        out.write(worker.matched().data(), static_cast<std::streamsize>(worker.matched().size()));
        if (!out.flush()) status = BATCH_USAGE_ERROR;
    }
    return status;
}

// Status of a finished worker process. A worker stopped by a stopping
// signal (Ctrl-C to the process group, a file size limit) stops the run.
int worker_status(int wstatus) {
    if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
    int sig = WIFSIGNALED(wstatus) ? WTERMSIG(wstatus) : 0;
    if (sig == SIGINT || sig == SIGTERM || sig == SIGHUP || sig == SIGXFSZ) {
        cli::error(TOOL, "stopped by signal %d", sig);
        return 128 + sig;
    }
    cli::error(TOOL, "a worker process ended abnormally");
    return BATCH_DATA_ERROR;
}

// Inputs and letters of a batch of windows.
constexpr size_t BATCH_INPUTS = 64;
constexpr long BATCH_LETTERS = 1 << 18;

}  // namespace

void set_up_platform(const BatchOptions& opt, const fs::path& work) {
    platform::Settings settings = platform::settings_from_env();
    settings.display = "headless";
    settings.keys.clear();
    settings.mouse = "none";
    if (!opt.data_dir.empty()) {
        settings.drives['C' - 'A'] = opt.data_dir;
        settings.current_drive = 'C';
    }
    settings.drives[WORK_DRIVE - 'A'] = work.string();
    settings.draw = !opt.png_dir.empty();  // no pixels when no screenshot is asked for
    platform::init(settings);
    platform::set_data_dir(opt.data_dir.c_str());
    // Every pass loads the splice matrices: their names are looked up once.
    dos::pin_files({"accep.mat", "donor.mat"});
}

std::FILE* open_batch_dictionary(const BatchOptions& opt) {
    return opt.data_dir.empty() ? app::open_dictionary() : app::open_data_folder_dictionary();
}

void read_first_input_ahead(const BatchOptions& opt, const std::string& file) {
    std::error_code ec;
    if (FRR || file == "-" || !fs::is_regular_file(file, ec)) return;
    FRR = open_batch_dictionary(opt);
    if (!FRR) return;
    dos::map_file(INPUT_PATH, fs::absolute(file, ec).string());
    app::read_sequence_ahead(INPUT_PATH, !opt.direct_only);
    dos::unmap_file(INPUT_PATH);
}

fs::path worker_folder(const fs::path& work, int k) { return work / worker_name(k); }

std::string screenshot_name(const std::string& name, std::set<std::string>* used) {
    std::string base = shot_stem(name);
    std::string shot = base;
    for (int k = 2; used->count(shot); k++) shot = base + "_" + std::to_string(k);
    used->insert(shot);
    return shot;
}

bool show_progress(const BatchOptions& opt) {
    return opt.progress || (!opt.quiet && extra_outputs_wanted(opt) && isatty(2));
}

void progress_line(size_t done, size_t total) {
    // On a terminal the line is rewritten in place; elsewhere (a log file)
    // each count is a line of its own.
    const char* end = isatty(2) ? "" : "\n";
    if (isatty(2)) std::fputc('\r', stderr);
    if (total) std::fprintf(stderr, "%s: %zu of %zu%s", TOOL, done, total, end);
    else std::fprintf(stderr, "%s: %zu%s", TOOL, done, end);
    std::fflush(stderr);
}

// The worker of a one-job run, in this process, and its parts.
struct Dispatcher::Local {
    ScratchParts parts;
    Worker worker;
    Local(const BatchOptions& opt, const fs::path& work, const Evidence* evidence)
        : worker(opt, work, &parts, evidence) {}
};

Dispatcher::Dispatcher(const BatchOptions& opt, int jobs, const fs::path& work, const Evidence* evidence,
                       std::FILE* results_output)
    : opt_(opt), jobs_(jobs), evidence_(evidence), results_output_(results_output), work_(work) {}

Dispatcher::~Dispatcher() {
    if (local_) local_->worker.close();
    delete local_;
    for (int fd : to_worker_) ::close(fd);
    if (ready_ >= 0) ::close(ready_);
}

int Dispatcher::start() {
    if (jobs_ <= 1) {
        local_ = new Local(opt_, work_, evidence_);
        if (!local_->parts.open(opt_, results_output_)) {
            std::error_code ec;
            cli::error(TOOL, "cannot make a scratch file in %s: %s", fs::temp_directory_path(ec).c_str(),
                       std::strerror(errno));
            return status_ = BATCH_USAGE_ERROR;
        }
        return status_ = local_->worker.open();
    }
    int ready[2];
    if (pipe(ready) != 0) {
        cli::error(TOOL, "cannot start a worker process: %s", std::strerror(errno));
        return status_ = BATCH_DATA_ERROR;
    }
    // A worker that ends fails the write to it, which the run sees.
    signal(SIGPIPE, SIG_IGN);
    const pid_t parent = getpid();
    for (int k = 0; k < jobs_; k++) {
        int to[2];
        if (pipe(to) != 0) {
            cli::error(TOOL, "cannot start a worker process: %s", std::strerror(errno));
            status_ = BATCH_DATA_ERROR;
            break;
        }
        std::fflush(nullptr);
        cleanup::block_signals();
        pid_t pid = fork();
        if (pid == 0) {
            cleanup::child_started(parent);
            ::close(ready[0]);
            ::close(to[1]);
            for (int fd : to_worker_) ::close(fd);
            int s = worker_process(opt_, k, work_, evidence_, to[0], ready[1]);
            std::fflush(nullptr);
            _exit(s);
        }
        if (pid > 0) cleanup::remember_child(pid);
        cleanup::unblock_signals();
        ::close(to[0]);
        if (pid < 0) {
            ::close(to[1]);
            cli::error(TOOL, "cannot start a worker process: %s", std::strerror(errno));
            status_ = BATCH_DATA_ERROR;
            break;
        }
        pids_.push_back(pid);
        to_worker_.push_back(to[1]);
    }
    ::close(ready[1]);
    ready_ = ready[0];
    return status_;
}

int Dispatcher::take(BatchInput&& input) {
    if (status_ != BATCH_OK) return status_;
    if (!opt_.png_dir.empty()) input.shot = screenshot_name(input.name, &shots_);
    batch_letters_ += static_cast<long>(input.letters.size());
    batch_.push_back(std::move(input));
    // Files as given go one at a time, windows of records in batches.
    bool full = !batch_.back().host.empty() || batch_.size() >= BATCH_INPUTS || batch_letters_ >= BATCH_LETTERS;
    return full ? hand_out() : BATCH_OK;
}

int Dispatcher::hand_out() {
    if (batch_.empty()) return status_;
    size_t number = batches_++, first = inputs_;
    inputs_ += batch_.size();
    if (local_) {
        status_ = local_->worker.run(batch_, number, first);
    } else {
        unsigned char k = 0;
        std::string bytes = encode_batch(batch_, number, first);
        if (!read_all(ready_, reinterpret_cast<char*>(&k), 1) || k >= to_worker_.size() ||
            !write_all(to_worker_[k], bytes.data(), bytes.size())) {
            // A worker failed: its status tells why.
            status_ = BATCH_DATA_ERROR;
        }
    }
    batch_.clear();
    batch_letters_ = 0;
    return status_;
}

int Dispatcher::finish() {
    if (status_ == BATCH_OK) hand_out();
    int status = local_ ? status_ : BATCH_OK;
    for (int fd : to_worker_) ::close(fd);
    to_worker_.clear();
    for (pid_t pid : pids_) {
        int wstatus = 0;
        while (waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
        }
        cleanup::forget_child(pid);
        int s = worker_status(wstatus);
        if (status == BATCH_OK) status = s;
    }
    pids_.clear();
    if (status == BATCH_OK) status = status_;
    return status;
}

std::vector<char> Dispatcher::proteins_matched() const {
    if (!evidence_) return {};
    if (local_) return local_->worker.matched();
    std::vector<char> all(evidence_->proteins.size(), 0);
    for (int k = 0; k < jobs_; k++) {
        std::ifstream in(matched_file(work_, k), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t p = 0; p < bytes.size() && p < all.size(); p++) all[p] |= bytes[p];
    }
    return all;
}

std::vector<PartPlace> Dispatcher::part_places() const {
    if (local_) return {PartPlace{{}, &local_->parts}};
    std::vector<PartPlace> places;
    for (size_t n = 0; n < batches_; n++) places.push_back({work_ / batch_name(n), nullptr});
    return places;
}

}  // namespace batch
