// GenBank and EMBL flat files, with FASTA records among them where a
// caller takes those too: the one reader of their records (name, header
// fields, feature table, letters), the one parser of feature locations and
// the CDS features as the tools use them. Files may be gzip-compressed.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace flatfile {

// The whole file at `path`, gunzipped when compressed (plain files are read
// as they are). False with "PATH: cannot open" or "PATH: read error
// (damaged gzip data?)" in `error`.
bool read_file(const std::string& path, std::string* text, std::string* error);

// At most a line's worth of `text` for a message: the first 77 characters
// and "..." when it is longer than 80.
std::string excerpt(const std::string& text);

// ---- Locations ------------------------------------------------------------

enum class PartKind {
    range,    // "12..40"
    base,     // "7"
    site,     // "5^6": between two bases
    between,  // "3.9": one base somewhere from 3 to 9
};

struct Part {
    long first = 0, last = 0;  // as written; a single base has last == first
    PartKind kind = PartKind::range;
    bool open_first = false;   // '<' or '>' before the first position, or an old "(3.9)"
    bool open_last = false;    // the same before the last position
    bool minus = false;        // inside an odd number of complement()
    bool remote = false;       // on another entry: "X01234.1:5..9"
};

struct Location {
    std::vector<Part> parts;              // left to right, as written
    std::vector<std::size_t> transcript;  // indices of `parts`, 5' first: complement() reverses its own
    bool exact = true;                    // false with gap(), one-of() or bond(): not simply the pieces of one molecule
};

// Deepest nesting of operators a location may have; no real one comes near.
constexpr int kMaxLocationDepth = 64;

// Reads a location: positions, ranges, sites, join, order, complement, bond,
// one-of, gap and references to other entries, in either letter case and
// with blanks between its words. False when the text is no location, a
// position is 0 or above 2^31 - 1, or the nesting is deeper than 64.
bool parse_location(const std::string& text, Location* location);

// ---- Records --------------------------------------------------------------

enum class Format {
    bare,     // letters before any title
    fasta,    // a ">" title and its letters
    genbank,  // LOCUS ... //
    embl,     // ID ... //
};

// A header field: GenBank "DEFINITION", "  ORGANISM", EMBL "DE" and so on.
struct Field {
    std::string key;                 // the keyword or two-letter code
    std::vector<std::string> lines;  // the text on its own line, then its non-blank continuation lines, trimmed
};

struct Feature {
    std::string key;                      // "CDS"
    std::string location;                 // its lines joined
    std::vector<std::string> qualifiers;  // "/gene=\"abc\"" with its lines joined: a blank between them, none in a translation
    long line = 0;                        // of its key
};

struct Record {
    Format format = Format::bare;
    std::string name;               // first word of a FASTA title, LOCUS or ID name
    std::string title;              // FASTA: the title line after '>'
    std::vector<Field> fields;      // flat files: the header, in order
    std::vector<Feature> features;  // flat files: the feature table
    std::string letters;            // upper case, letters only
};

struct Error {
    long line = 0;  // 1-based
    std::string message;
};

// Appends the records of `text`: GenBank and EMBL entries in any mix, each
// ending with "//". With `fasta`, FASTA records and bare letters may stand
// between them; without, only blank lines may, and text before the first
// entry (a release header) is passed over. False, with the first problem,
// for text that breaks the flat-file layout.
bool read_records(const std::string& text, bool fasta, std::vector<Record>* records, Error* error);

// The records of a text fed in chunks of any size, read as read_records
// reads them, each handed on as soon as it is complete. Memory stays
// bounded: the letters go to `letters` in pieces of about kPieceLetters (the
// record keeps none of them), and a line longer than kLineMax is read in
// pieces when it holds letters, else cut there (a title keeps its first
// kLineMax bytes, so its name, and the rest is skipped).
class RecordStream {
public:
    static constexpr std::size_t kPieceLetters = 1 << 16;
    static constexpr std::size_t kLineMax = 1 << 16;

    struct Sink {
        virtual ~Sink() = default;
        // More letters of record number `index` (0-based, in text order).
        virtual bool letters(std::size_t index, const Record& record, const std::string& piece) = 0;
        // Record `index` is complete; all its letters were handed on.
        virtual bool record(std::size_t index, Record&& record) = 0;
    };

    RecordStream(bool fasta, Sink* sink);
    ~RecordStream();
    RecordStream(const RecordStream&) = delete;
    RecordStream& operator=(const RecordStream&) = delete;

    // False on the first problem (in error()) or when the sink said stop.
    bool feed(const char* data, std::size_t size);
    // The end of the text.
    bool finish();
    const Error& error() const { return error_; }

private:
    struct State;
    bool end_line();
    bool hand_on(bool all);
    State* state_;
    Error error_;
};

// ---- CDS features ---------------------------------------------------------

struct Cds {
    std::vector<Part> parts;  // transcript order, 5' part first; a site as its first base
    bool readable = false;    // the location parses (else there are no parts)
    bool minus = false;       // on the reverse strand (its first part is)
    bool usable = false;      // readable, exact, one strand, all on this entry, no part descending or uncertain ("3.9")
    bool pseudo = false;      // marked /pseudo or /pseudogene
    bool has_translation = false;
    std::string translation;  // without blanks
    std::string gene;         // /gene, else /locus_tag, else /product
    int codon_start = 1;
    std::string location;     // as written, cut by excerpt(), for messages
    long line = 0;            // of its key

    // A pseudogene as the training tools treat it: marked, untranslated, or with a stop.
    bool is_pseudogene() const {
        return pseudo || !has_translation || translation.find('*') != std::string::npos;
    }
};

// The CDS features of a record, in table order.
std::vector<Cds> cds_features(const Record& record);

// The CDS parts moved onto its own strand: on the reverse strand a position
// p becomes length - p + 1, so that every CDS reads left to right in the
// reverse complement of the letters.
std::vector<Part> on_own_strand(const Cds& cds, long length);

}  // namespace flatfile
