/*
 * Takes the batch's input files and bank entries and passes them one at a time to a callback.
 * check_inputs opens the files, gives warnings and keeps what can be read just once; read_entries
 * fetches bank entries; stream_inputs then does the handing on, so it comes last. Without records
 * mode a file goes on as one input; with it, stream_file feeds decompressed text to a record
 * reader, whose pieces RecordWindows cuts into windows without holding a long tiled record whole.
 * A status other than BATCH_OK from the callback stops the run and is returned.
 */
#include "batch/inputs.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cctype>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>
#include <system_error>

#include "batch/bankrecords.h"
#include "batch/gff3.h"
#include "common/cli.h"
#include "sequence/flatfile.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

// The first free name of `base`, `base_2`, `base_3` ...
std::string unique_name(const std::string& base, std::set<std::string>* used) {
    // The name given out is also entered in the set, so a second "chr1" becomes "chr1_2" and a
    // third "chr1_3".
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
    // fread returns 0 both at the end and on an error; ferror tells the two apart.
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
    // An empty text counts as readable, so it is not turned down as an unknown format.
    return kind == TextKind::empty || kind == TextKind::fasta || kind == TextKind::genbank ||
           kind == TextKind::embl || kind == TextKind::plain;
}

// The letters counted as bases when telling protein from DNA.
constexpr std::array<bool, 256> make_base_letters() {
    std::array<bool, 256> t{};
    // Upper-case letters only: a lower-case base counts as a letter but not as a base.
    for (const char* p = "ACGTUN"; *p; ++p) t[static_cast<unsigned char>(*p)] = true;
    return t;
}
constexpr std::array<bool, 256> base_letters = make_base_letters();

// Letters and bases among them, for telling protein from DNA.
struct LetterCount {
    // Fewer than 20 letters are too few to judge. Of 20 letters, 14 bases give protein and 15 do
    // not, as 20 * 3 / 4 is 15.
    long letters = 0, bases = 0;
    void add(const std::string& text) {
        letters += static_cast<long>(text.size());
        for (char c : text) bases += base_letters[static_cast<unsigned char>(c)];
    }
    // Few of the letters are bases.
    bool protein() const { return letters >= 20 && bases < letters * 3 / 4; }
};

bool looks_like_protein(const std::vector<Record>& records) {
    // The letters of the records are judged together, so one odd record among many does not
    // decide.
    LetterCount count;
    for (const Record& r : records) count.add(r.letters);
    return count.protein();
}

std::string with_file(const std::string& file, const std::string& what) { return file + ": " + what; }

// Letters the sequence reader takes as sequence: others become N (a NUL
// stays, as a C string's end).
constexpr std::array<char, 256> make_reader_letters() {
    std::array<char, 256> t{};
    // N is the default, so the loop below lists just the letters that stay as they are; lower-case
    // letters become N too.
    for (char& c : t) c = 'N';
    for (const char* p = "ACGTUMRWSYKVHDBXN"; *p; ++p) t[static_cast<unsigned char>(*p)] = *p;
    t[0] = 0;
    return t;
}
constexpr std::array<char, 256> reader_letters = make_reader_letters();

char reader_letter(char c) { return reader_letters[static_cast<unsigned char>(c)]; }

// The windows of the records, cut as their letters are read and handed on
// in order; with neither --tile nor a short record, the first
// PASS_LETTERS_MAX letters.
class RecordWindows : public flatfile::RecordStream::Sink {
public:
    // Keeps references to opt and take and pointers to used and inputs, so these must outlive the
    // object.
    RecordWindows(const BatchOptions& opt, std::set<std::string>* used, BatchInputs* inputs, const TakeInput& take)
        : opt_(opt), used_(used), inputs_(inputs), take_(take) {
        length_ = opt.tile_length > 0 ? opt.tile_length : PASS_LETTERS_MAX;
        // The step between window starts; 0 means no tiling. A tile of 9998 with overlap 1000
        // steps by 8998. The overlap must be smaller than the tile, or the windows would not
        // advance.
        step_ = opt.tile_length > 0 ? opt.tile_length - opt.tile_overlap : 0;
        // No record is longer than this, so add() cuts no window and next_ stays 0, which keeps
        // next_ + length_ from overflowing.
        if (opt.extended) length_ = std::numeric_limits<long>::max();  // analysed whole
    }

    // The records of one source; `name` is the name of a record without an
    // identifier.
    void start_source(const std::string& given, const std::string& name) {
        // Starts the letter and record counts anew for the source's warnings; the names in use and
        // the record list run on across sources.
        given_ = given;
        source_name_ = name;
        count_ = LetterCount{};
        records_ = 0;
    }

    bool letters(std::size_t index, const flatfile::Record& read, const std::string& piece) override {
        // The first piece of a record opens it. The letters are cleared from the copied head
        // because they arrive through piece and would otherwise be there twice.
        if (!open_ || index != index_) {
            flatfile::Record head = read;
            head.letters.clear();
            if (!start(index, head)) return false;
        }
        return add(piece);
    }

    bool record(std::size_t index, flatfile::Record&& read) override {
        // A record that sent no letters has not been opened yet; it is opened here and still gives
        // one window, of length 0.
        if (!open_ || index != index_) {
            if (!start(index, read)) return false;
        }
        return end();
    }

    // A record read whole (a bank entry).
    int whole(std::size_t index, Record&& r) {
        open_ = true;
        index_ = index;
        record_ = std::move(r);
        std::string letters;
        // The letters are moved out and sent through add(), so a bank entry is cut and counted
        // just as a streamed record is.
        letters.swap(record_.letters);
        begin_record();
        if (add(letters) && end()) return BATCH_OK;
        // Falls back to an error status so that a failure can never be returned as BATCH_OK.
        return status_ ? status_ : BATCH_USAGE_ERROR;
    }

    // The source's warnings, once it is read.
    void end_source() const {
        // These are messages only: the status is left as it is and the run goes on.
        if (records_ == 0) cli::error(TOOL, "%s: no records, nothing to analyse", given_.c_str());
        if (count_.protein()) {
            cli::error(TOOL, "%s: looks like protein, not DNA: the analysis reads DNA", given_.c_str());
        }
    }

    int status() const { return status_; }
    const std::string& error() const { return error_; }

private:
    bool start(std::size_t index, flatfile::Record& read) {
        open_ = true;
        index_ = index;
        // On failure the text stays in error_, and stream_file prints it with the file's name.
        if (!record_of(read, &record_, &error_)) {
            status_ = BATCH_USAGE_ERROR;
            return false;
        }
        begin_record();
        return true;
    }

    void begin_record() {
        id_ = record_.id.empty() ? source_name_ : record_.id;
        // The seqid is made unique but id_ is not: two unnamed records of a source share their
        // display name and differ in seqid.
        seqid_ = unique_name(gff3_seqid(id_), used_);
        cds_ = direct_cds_intervals(record_);
        held_.clear();
        base_ = have_ = next_ = 0;
        window_ = 0;
        records_++;
    }

    bool add(const std::string& piece) {
        // Counted before any cut, so that the protein check also sees letters that are not
        // analysed.
        count_.add(piece);
        if (step_ == 0) {
            // Only the first letters are analysed.
            long room = std::max(0L, length_ - have_);
            // have_ counts all letters though held_ stops at length_, so end() still knows the
            // true length. With 9990 letters read and a limit of 9998, a piece of 60 adds 8 to
            // held_ and 60 to have_.
            held_.append(piece, 0, static_cast<size_t>(std::min<long>(room, static_cast<long>(piece.size()))));
            have_ += static_cast<long>(piece.size());
            return true;
        }
        held_ += piece;
        have_ += static_cast<long>(piece.size());
        // A window ends before the last letter read: it is no last window.
        while (have_ > next_ + length_) {
            if (!hand_on(next_, length_, -1)) return false;
            next_ += step_;
            // Frees letters that no later window needs. The last window may start before next_, at
            // have_ - length_ if no more letters come, so that start limits the drop. With tile
            // 9998, step 8998 and 10000 letters read, 2 letters go and not 8998.
            long drop = std::min(next_, have_ - length_) - base_;
            if (drop > 0) {
                held_.erase(0, static_cast<size_t>(drop));
                base_ += drop;
            }
        }
        return true;
    }

    bool end() {
        open_ = false;
        long total = have_;
        Window last{0, std::min(total, length_)};
        if (step_ == 0 && total > length_) {
            warn(opt_, "%s: %ld letters, only the first 9998 are analysed (see --tile)", id_.c_str(), total);
        }
        // The last window is a full one moved back to end at the record's last letter, so it may
        // overlap the one before by more than was asked. With tile 9998 and step 8998, 20000
        // letters give the offsets 0, 8998 and 10002.
        if (step_ > 0 && total > length_) last = {total - length_, length_};
        if (!hand_on(last.offset, last.length, total)) return false;
        record_.letters.clear();
        // Added after the record's windows, since hand_on uses the list's size as the record's
        // number; while the callback runs, that record is not in the list yet.
        inputs_->records.push_back({seqid_, last.offset + last.length, total, std::move(record_)});
        return true;
    }

    // The window [offset, offset + length) of the record, with the record's
    // length when it is known.
    bool hand_on(long offset, long length, long total) {
        // A total of -1 says that more letters follow and the record's length is not known yet.
        BatchInput input;
        input.name = id_;
        // A record that fits one window keeps its plain name; windows of a longer tiled one get
        // their 1-based range, such as ":8999-18996" for offset 8998 and length 9998.
        if (window_ > 0 || total < 0 || (step_ > 0 && total > length_)) {
            input.name += ":" + std::to_string(offset + 1) + "-" + std::to_string(offset + length);
        }
        // held_ begins at letter base_ of the record, hence the subtraction.
        input.letters = held_.substr(static_cast<size_t>(offset - base_), static_cast<size_t>(length));
        for (const Interval& c : cds_) {
            // Cuts the CDS to the window and counts from the window's start: with offset 8998, the
            // interval 8900 to 9100 becomes 1 to 102. Intervals wholly outside end up with a > b
            // and are left out.
            long a = std::max(c.first - offset, 1L);
            long b = std::min(c.last - offset, length);
            if (a <= b) input.cds_map.push_back({static_cast<int>(a), static_cast<int>(b)});
        }
        input.seqid = seqid_;
        input.offset = offset;
        input.record_length = total;
        input.record = static_cast<int>(inputs_->records.size());
        input.window = window_++;
        status_ = take_(std::move(input));
        return status_ == BATCH_OK;
    }

    const BatchOptions& opt_;
    std::set<std::string>* used_;
    BatchInputs* inputs_;
    const TakeInput& take_;
    long length_, step_;
    std::string given_, source_name_;
    LetterCount count_;
    long records_ = 0;
    bool open_ = false;      // a record is being read
    std::size_t index_ = 0;  // its number in its source
    Record record_;          // its identifier and CDS
    std::string id_, seqid_;
    std::vector<Interval> cds_;
    std::string held_;       // its letters from base_ on
    // Offsets in the record: base_ is where held_ starts, have_ the letters read so far, next_ the
    // start of the next window.
    long base_ = 0, have_ = 0, next_ = 0;
    int window_ = 0;
    int status_ = BATCH_OK;
    std::string error_;
};

// The text of an input, plain or gzip-compressed (zlib reads a plain file as
// it is), fed to the reader of its records.
int stream_file(const BatchInput& file, RecordWindows* windows) {
    // Cleared so that the message below gives a reason only if the opening set one.
    errno = 0;
    // gzdopen takes the descriptor over, so gzclose closes it too and an input read this way
    // cannot be streamed a second time.
    gzFile in = file.fd >= 0 ? gzdopen(file.fd, "rb") : gzopen(file.host.c_str(), "rb");
    if (!in || (file.fd < 0 && !fs::is_regular_file(file.host))) {
        if (in) gzclose(in);
        cli::error(TOOL, "cannot read %s%s%s", file.given.c_str(), errno ? ": " : "", errno ? std::strerror(errno) : "");
        return BATCH_USAGE_ERROR;
    }
    windows->start_source(file.given, file.name);
    flatfile::RecordStream stream(true, windows);
    // The first bytes tell the kind of text.
    constexpr size_t HEAD = 1 << 20;
    std::string buf(HEAD, '\0');
    size_t head = 0;
    int n = 0;
    while (head < HEAD && (n = gzread(in, buf.data() + head, static_cast<unsigned>(HEAD - head))) > 0) head += size_t(n);
    buf.resize(head);
    int status = BATCH_OK;
    // Judged on the first 1 MiB of the decompressed text at most.
    TextKind kind = text_kind(buf);
    // zlib has already taken one layer off, so a gzip mark still seen here belongs to a second
    // one.
    if (n >= 0 && kind == TextKind::gzip) {
        cli::error(TOOL, "%s: compressed twice (gunzip it once more)", file.given.c_str());
        status = BATCH_USAGE_ERROR;
    } else if (n >= 0 && !readable_kind(kind)) {
        cli::error(TOOL, "%s: %s; --records reads FASTA, GenBank, EMBL and plain sequence: convert it to FASTA",
                   file.given.c_str(), kind_name(kind));
        status = BATCH_USAGE_ERROR;
    }
    bool fed = n >= 0 && status == BATCH_OK && stream.feed(buf.data(), buf.size());
    while (fed && (n = gzread(in, buf.data(), static_cast<unsigned>(HEAD))) > 0) fed = stream.feed(buf.data(), size_t(n));
    int error = Z_OK;
    // Must be asked before gzclose, which frees the stream. A compressed file that is cut short
    // may show here and not in n.
    gzerror(in, &error);
    gzclose(in);
    if (status != BATCH_OK) return status;
    // Looked at before the read and format errors: a sink that refuses also makes feed() return
    // false, and that must not be reported as a bad line.
    if (windows->status() != BATCH_OK) {
        if (!windows->error().empty()) cli::error(TOOL, "%s: %s", file.given.c_str(), windows->error().c_str());
        return windows->status();
    }
    if (n < 0 || error != Z_OK) {
        cli::error(TOOL, "cannot read %s", file.given.c_str());
        return BATCH_USAGE_ERROR;
    }
    if (!fed || !stream.finish()) {
        // finish() can still deliver the last record, so the windows' status may have changed
        // since the check above.
        if (windows->status() != BATCH_OK) {
            if (!windows->error().empty()) cli::error(TOOL, "%s: %s", file.given.c_str(), windows->error().c_str());
            return windows->status();
        }
        cli::error(TOOL, "%s: line %ld: %s", file.given.c_str(), stream.error().line, stream.error().message.c_str());
        return BATCH_USAGE_ERROR;
    }
    windows->end_source();
    return BATCH_OK;
}

}  // namespace

// Tells the format from the first non-blank line and a few whole-text tests. The order matters:
// the gzip mark is tested before the binary test, and plain sequence, the loosest match, comes
// last.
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
    // Binary if more than 5 percent of the bytes looked at are odd: of 1000, 51 are enough and 50
    // are not. Bytes above 127 are not counted.
    if (odd * 20 > head) return TextKind::binary;
    size_t at = text.find_first_not_of(" \t\r\n");
    if (at == std::string::npos) return TextKind::empty;
    // Goes back to the start of the line, so its leading blanks are kept and an indented ">" does
    // not count as FASTA. The line holds a non-blank character, so first[0] below exists.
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
        // The word must be followed by a colon, with blanks allowed between: "DNA : x" matches,
        // "DNA x" does not.
        if (starts_with(first, word) && first.find_first_not_of(" \t", std::strlen(word)) != std::string::npos &&
            first[first.find_first_not_of(" \t", std::strlen(word))] == ':') {
            return TextKind::acedb;
        }
    }
    // GCG: free text above a line that ends in "..", holding "Check:".
    size_t lines = 0;
    // Stops after 200 lines, so a long text is not searched to its end.
    for (size_t p = 0; p < text.size() && lines < 200; lines++) {
        size_t e = text.find('\n', p);
        std::string_view line(text.data() + p, (e == std::string::npos ? text.size() : e) - p);
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
        if (line.size() >= 2 && line.substr(line.size() - 2) == ".." && line.find("Check:") != std::string_view::npos) {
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

std::string sequence_file_text(const std::string& name, const std::string& letters) {
    // The context word FIL makes the reader take the title as the name line
    // whatever the name holds (a name of few alphabet letters would read as
    // sequence).
    std::string text = std::string(">") + name.c_str() + " FILE\n";
    // Room for the letters and their line ends: 130 letters take 3 lines, and 130 / 60 + 1 is 3.
    text.reserve(text.size() + letters.size() + letters.size() / 60 + 1);
    for (size_t i = 0; i < letters.size(); i += 60) {
        for (size_t j = i; j < i + 60 && j < letters.size(); j++) text.push_back(reader_letter(letters[j]));
        text.push_back('\n');
    }
    return text;
}

// Returns the first warning that applies, or an empty string. A text in an unknown format or one
// that cannot be parsed gives none.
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
    // Comes before the protein and length warnings, as records after the first would be passed
    // over altogether; the --tile hint is added if any record is too long.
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
        // With records_mode, a pipe is read as it is streamed.
        if (!records_mode(opt)) {
            errno = 0;
            ok = read_stream(f, &bytes);
        } else if (!regular) {
            // The copy stays open after fclose below closes the original; stream_file reads from
            // it later.
            input.fd = dup(fileno(f));
            ok = input.fd >= 0;
        }
        // Kept because fclose may change errno before the message is made.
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
        // A regular file is read again later through its path, so the bytes read for the warning
        // are dropped.
        if (!regular) input.held = std::move(bytes);
        input.regular = regular;
        inputs->files.push_back(std::move(input));
    }
    return BATCH_OK;
}

int read_entries(const BatchOptions& opt, std::vector<Record>* entries) {
    if (opt.entries.empty()) return BATCH_OK;
    std::string error;
    // The status below depends on the wording of this error: a message beginning with "no bank"
    // gives BATCH_DATA_ERROR, so a change to that text changes the exit status.
    if (!read_bank_entries(opt.bank, opt.entries, entries, &error)) {
        cli::error(TOOL, "%s", error.c_str());
        // A missing bank is a missing data file; the list is an input.
        return error.rfind("no bank", 0) == 0 ? BATCH_DATA_ERROR : BATCH_USAGE_ERROR;
    }
    return BATCH_OK;
}

// Empties the letters and bytes it passes on: held input and the bank entries are moved from, so
// it can run once per set of inputs.
int stream_inputs(const BatchOptions& opt, const fs::path& dir, BatchInputs* inputs, std::vector<Record>* entries,
                  const TakeInput& take) {
    std::set<std::string> used;
    std::error_code ec;
    if (!dir.empty()) fs::create_directories(dir, ec);
    // Inputs read from a pipe become files of the work folder (with none,
    // they stay held).
    for (size_t k = 0; k < inputs->files.size() && !dir.empty(); k++) {
        BatchInput& file = inputs->files[k];
        // Regular files have a path already, and a kept descriptor is streamed straight from the
        // pipe.
        if (file.regular || file.fd >= 0) continue;
        file.host = dir / ("IN" + std::to_string(k) + ".SEQ");
        std::FILE* f = std::fopen(file.host.c_str(), "wb");
        bool ok = f && std::fwrite(file.held.data(), 1, file.held.size(), f) == file.held.size();
        // Closes the file even after a short write, and checks fclose because buffered bytes may
        // fail to be written only then.
        if ((f && std::fclose(f) != 0) || !ok) {
            cli::error(TOOL, "cannot write %s: %s", file.host.c_str(), std::strerror(errno));
            return BATCH_USAGE_ERROR;
        }
        // Swapping with a temporary gives the memory back, which clear() need not do.
        std::string().swap(file.held);
        file.regular = true;  // read where it now is
    }
    if (!records_mode(opt)) {
        for (BatchInput& file : inputs->files) {
            file.seqid = unique_name(gff3_seqid(file.name), &used);
            // Bytes still held go on with the input, not kept twice.
            std::string held;
            // Taken out before the copy, so that the entry left in the list keeps the name and
            // seqid but no bytes.
            held.swap(file.held);
            BatchInput input = file;
            input.held = std::move(held);
            input.last = &file == &inputs->files.back();
            if (int status = take(std::move(input))) return status;
        }
        return BATCH_OK;
    }
    // One object serves the files and the bank entries, so seqids stay unique and record numbers
    // run on across them.
    RecordWindows windows(opt, &used, inputs, take);
    for (const BatchInput& file : inputs->files) {
        if (int status = stream_file(file, &windows)) return status;
    }
    if (!opt.entries.empty()) {
        windows.start_source(opt.entries, "entry");
        for (size_t k = 0; k < entries->size(); k++) {
            if (int status = windows.whole(k, std::move((*entries)[k]))) return status;
        }
    }
    // Known only once the records have been read, so by the time this error is given their windows
    // have already been handed on.
    bool annotated = std::any_of(inputs->records.begin(), inputs->records.end(),
                                 [](const InputRecord& r) { return r.record.annotated; });
    if (opt.compare && !annotated) {
        cli::error(TOOL, "--compare: no GenBank or EMBL record with a feature table in the files");
        return BATCH_USAGE_ERROR;
    }
    return BATCH_OK;
}

}  // namespace batch
