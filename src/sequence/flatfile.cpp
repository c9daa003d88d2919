// GenBank and EMBL flat files. Both formats put feature keys in column 6 and
// locations and qualifiers from column 22, so one routine reads the feature
// table (an EMBL "FT" line is a GenBank feature line with its first two
// columns blank).
#include "sequence/flatfile.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace flatfile {

// Reads the whole file into memory through zlib, which passes files that are not compressed
// through unchanged. On failure *error holds the path and the reason. After a read error *text
// still holds what was read before it, so callers must go by the result.
bool read_file(const std::string& path, std::string* text, std::string* error) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        *error = path + ": cannot open";
        return false;
    }
    text->clear();
    std::vector<char> buf(1 << 20);
    int n;
    while ((n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()))) > 0) text->append(buf.data(), n);
    // gzread gives 0 at the end of the data and a negative number on an error, so the last value
    // tells the two apart.
    const bool ok = n == 0;
    gzclose(f);
    if (!ok) {
        *error = path + ": read error (damaged gzip data?)";
        return false;
    }
    // What came out is gzip data again: say so rather than read its bytes.
    if (text->size() >= 2 && static_cast<unsigned char>((*text)[0]) == 0x1f &&
        static_cast<unsigned char>((*text)[1]) == 0x8b) {
        *error = path + ": compressed twice (gunzip it once more)";
        text->clear();
        return false;
    }
    return true;
}

namespace {

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Strips blanks only. Tabs stay, which is why lines have their tabs replaced before they are cut
// into fields.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(' ') - b + 1);
}

// The first word from `from`: up to a blank or ';'.
std::string first_word(const std::string& s, std::size_t from) {
    const auto b = s.find_first_not_of(" \t", std::min(from, s.size()));
    if (b == std::string::npos) return "";
    // Stopping at ';' takes the bare name from an EMBL line: "ID   X01; SV 1" read from 5 gives
    // "X01".
    const auto e = s.find_first_of(" \t;", b);
    return s.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

}  // namespace

std::string excerpt(const std::string& text) {
    constexpr std::size_t kShown = 80;
    // A longer text keeps 77 characters, so that with the dots it is 80 long.
    return text.size() <= kShown ? text : text.substr(0, kShown - 3) + "...";
}

namespace {

// Each byte as a letter goes into the letters (upper case, as isalpha and
// toupper of the C locale take it), 0 for any other byte.
constexpr std::array<char, 256> letter_codes = [] {
    std::array<char, 256> t{};
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = t[c - 'A' + 'a'] = static_cast<char>(c);
    return t;
}();

// Appends the letters of a line in upper case and silently drops everything else. The string is
// first grown by the full line length, each byte is written at `out`, and `out` moves on only past
// a letter, so the next byte overwrites a dropped one. "AC-g1" grows the string by 5 and leaves
// "ACG" after the final resize.
void add_letters(const std::string& line, std::string* letters) {
    const std::size_t at = letters->size();
    letters->resize(at + line.size());
    char* out = letters->data() + at;
    for (unsigned char c : line) {
        *out = letter_codes[c];
        out += *out != 0;
    }
    letters->resize(static_cast<std::size_t>(out - letters->data()));
}

// ---- Locations ------------------------------------------------------------

// Recursive reader with the nesting bounded, so that no text can exhaust the
// stack; every character is read once (a complement() reverses the order of
// its own parts, at most kMaxLocationDepth times for each).
struct LocationReader {
    const std::string& s;
    Location* out;
    std::size_t i = 0;
    int depth = 0;
    // The strand for parts read now; each complement( flips it and flips it back, so one inside
    // another cancels out.
    bool minus = false;

    void blanks() {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    }
    // The lower-case word `w`, after blanks, in either case.
    bool word(const char* w) {
        // A failed match consumes only the blanks, so callers can try one word after another from
        // the same place.
        blanks();
        const std::size_t n = std::strlen(w);
        if (s.size() - i < n) return false;
        for (std::size_t k = 0; k < n; ++k)
            if (std::tolower(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
        i += n;
        return true;
    }
    bool number(long* v) {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        long n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            n = n * 10 + (s[i++] - '0');
            // Tested after each digit, so a long run of digits is refused early. Zero is refused
            // at the end, since positions count from 1.
            if (n > 2147483647L) return false;
        }
        *v = n;
        return n > 0;
    }
    // A position: "12", "<12", ">12", or an old uncertain "(102.110)" taken at its first.
    bool position(long* v, bool* open) {
        blanks();
        if (i < s.size() && s[i] == '(') {
            ++i;
            // The second number must be there and be valid, but its value is dropped: "(102.110)"
            // gives 102 with the open flag set.
            long second = 0;
            blanks();
            if (!number(v) || !word(".")) return false;
            blanks();
            if (!number(&second) || !word(")")) return false;
            *open = true;
            return true;
        }
        if (i < s.size() && (s[i] == '<' || s[i] == '>')) {
            ++i;
            *open = true;
        }
        return number(v);
    }
    // Reads one stretch of bases. "7" gives first and last 7; "5..9" is a range, "5^6" a site and
    // "5.9" a between. The part is appended to `parts` in the order of the text, and its index to
    // `transcript`, which complement() may reorder.
    bool part(bool remote) {
        Part p;
        p.minus = minus;
        p.remote = remote;
        if (!position(&p.first, &p.open_first)) return false;
        p.last = p.first;
        p.kind = PartKind::base;
        // ".." has to be tried before ".", which would match its first dot and leave the second in
        // front of the number.
        if (word("..")) p.kind = PartKind::range;
        else if (word("^")) p.kind = PartKind::site;
        else if (word(".")) p.kind = PartKind::between;
        if (p.kind != PartKind::base && !position(&p.last, &p.open_last)) return false;
        out->transcript.push_back(out->parts.size());
        out->parts.push_back(p);
        return true;
    }
    // Reads the operands up to the closing bracket, the opening one having been consumed with its
    // word. An empty list fails, since at least one element is required.
    bool list() {
        do {
            if (!element()) return false;
        } while (word(","));
        return word(")");
    }
    bool element() {
        // The depth is not lowered on this failure, which does no harm because a failure anywhere
        // gives up the whole location.
        if (++depth > kMaxLocationDepth) return false;
        const bool ok = operand();
        --depth;
        return ok;
    }
    bool operand() {
        if (word("complement(")) {
            // Remembers where this operand's parts begin, so that the reversal below leaves
            // earlier ones alone. In "join(1..3,complement(join(5..6,8..9)))" the parts are 0, 1
            // and 2 in text order and the transcript becomes 0, 2, 1: the minus strand is read
            // from its high end.
            const std::size_t from = out->transcript.size();
            minus = !minus;
            const bool ok = element() && word(")");
            minus = !minus;
            std::reverse(out->transcript.begin() + static_cast<long>(from), out->transcript.end());
            return ok;
        }
        if (word("join(") || word("order(")) return list();
        if (word("bond(") || word("one-of(")) {
            // The operands are still read as parts, but cds_features will not call a location
            // usable when `exact` is false.
            out->exact = false;
            return list();
        }
        if (word("gap(")) {
            // The content of a gap is passed over up to the first ')'. It adds no part and only
            // marks the location as not exact.
            const std::size_t close = s.find(')', i);
            if (close == std::string::npos) return false;
            i = close + 1;
            out->exact = false;
            return true;
        }
        blanks();
        if (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
            // A part of another entry: "X01234.1:5..9".
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '_')) ++i;
            return word(":") && part(true);
        }
        return part(false);
    }
};

}  // namespace

// Reads into a local first, so *location is unchanged when the text is refused. Anything but
// blanks after the first complete element is a failure, so "1..5 x" is not taken as "1..5".
bool parse_location(const std::string& text, Location* location) {
    Location read;
    LocationReader r{text, &read};
    if (!r.element()) return false;
    r.blanks();
    if (r.i != text.size()) return false;
    *location = std::move(read);
    return true;
}

// ---- Records --------------------------------------------------------------

namespace {

enum class Section { header, features, sequence };

// Turns lines into records, one call of line() at a time. A flat entry runs from its LOCUS or ID
// line to "//" and is passed to genbank_line or embl_line; lines outside an entry go to outside().
// in_entry_ and in_loose_ are never both set. After a false result, error_ has the line number and
// message and reading should stop. Records are pushed as soon as they start, so the last one may
// be incomplete until the next begins or finish() succeeds.
class Reader {
public:
    Reader(bool fasta, std::vector<Record>* records, Error* error) : fasta_(fasta), records_(records), error_(error) {}

    // One line of the text, without its line feed; `l` may be changed.
    bool line(std::string& l, long number) {
        line_ = number;
        while (!l.empty() && l.back() == '\r') l.pop_back();
        // The blank or tab after LOCUS is required, so a longer word with the same beginning does
        // not start an entry.
        const bool genbank = starts_with(l, "LOCUS ") || starts_with(l, "LOCUS\t") || l == "LOCUS";
        const bool embl = starts_with(l, "ID   ");
        // '>' starts a record only in FASTA mode; elsewhere such a line is judged like any other.
        const bool title = fasta_ && !l.empty() && l[0] == '>';
        if (genbank || embl || title) {
            if (in_entry_) return fail("the entry before this line does not end with //");
            return title ? fasta_title(l) : begin_entry(l, genbank ? Format::genbank : Format::embl);
        }
        if (!in_entry_) return outside(l);
        std::replace(l.begin(), l.end(), '\t', ' ');
        if (starts_with(l, "//")) {
            in_entry_ = false;
            return true;
        }
        return format_ == Format::genbank ? genbank_line(l) : embl_line(l);
    }

    bool finish() {
        if (in_entry_) return fail("the last entry does not end with //");
        return true;
    }

    // Letters go on: a FASTA or bare record, or a flat entry's sequence.
    bool in_letters() const { return in_loose_ || (in_entry_ && section_ == Section::sequence); }
    // A flat entry's header or feature table.
    bool in_entry_text() const { return in_entry_ && section_ != Section::sequence; }
    // More of the letters line just read.
    bool more_letters(const std::string& piece) {
        // Loose records drop what is not a letter, while a flat entry's sequence refuses
        // unexpected characters, so the two take different routes.
        if (in_loose_) {
            add_letters(piece, &record().letters);
            return true;
        }
        return sequence_line(piece);
    }

private:
    bool fasta_;
    std::vector<Record>* records_;
    Error* error_;
    long line_ = 0;
    bool seen_entry_ = false;
    bool in_entry_ = false;  // a flat-file entry is open until its "//"
    bool in_loose_ = false;  // a FASTA or bare record takes the following lines
    Format format_ = Format::genbank;
    Section section_ = Section::header;
    bool field_open_ = false;    // continuation lines go to the last field
    bool feature_open_ = false;  // feature table text goes to the last feature
    bool in_location_ = false;   // ... to its location, before its first qualifier

    Record& record() { return records_->back(); }

    bool fail(const std::string& message) {
        error_->line = line_;
        error_->message = message;
        return false;
    }

    bool fasta_title(const std::string& l) {
        Record r;
        r.format = Format::fasta;
        // The title loses its '>' and the name is its first word: ">sp1 kinase" gives the title
        // "sp1 kinase" and the name "sp1".
        r.title = l.substr(1);
        r.name = first_word(l, 1);
        records_->push_back(std::move(r));
        in_loose_ = true;
        return true;
    }

    bool outside(const std::string& l) {
        if (in_loose_) {
            add_letters(l, &record().letters);
            return true;
        }
        if (l.find_first_not_of(" \t") == std::string::npos) return true;
        // In FASTA mode, text with no title before it becomes a record without a name, and the
        // following lines are added to it.
        if (fasta_) {
            records_->push_back(Record{});
            add_letters(l, &record().letters);
            in_loose_ = true;
            return true;
        }
        // A release header may precede the first entry.
        if (!seen_entry_) return true;
        std::string text = l;
        std::replace(text.begin(), text.end(), '\t', ' ');
        return fail("text between entries: " + excerpt(trim(text)));
    }

    bool begin_entry(std::string l, Format format) {
        std::replace(l.begin(), l.end(), '\t', ' ');
        Record r;
        r.format = format;
        // Both "LOCUS" and "ID" with its three blanks take five columns, so name and value start
        // at index 5 in either format.
        r.name = first_word(l, 5);
        if (r.name.empty()) return fail(std::string("the entry has no name on its ") +
                                        (format == Format::genbank ? "LOCUS" : "ID") + " line");
        // The opening line becomes the first field. This gives continue_field and the EMBL code
        // comparison a field to look at from the start of the entry.
        r.fields.push_back({format == Format::genbank ? "LOCUS" : "ID", {trim(l.substr(5))}});
        records_->push_back(std::move(r));
        seen_entry_ = in_entry_ = field_open_ = true;
        in_loose_ = feature_open_ = false;
        format_ = format;
        section_ = Section::header;
        return true;
    }

    void start_field(const std::string& key, const std::string& value) {
        record().fields.push_back({key, {trim(value)}});
        field_open_ = true;
    }
    void continue_field(const std::string& value) {
        const std::string v = trim(value);
        if (!v.empty()) record().fields.back().lines.push_back(v);
    }

    // A feature table line with its first columns blank: a key in column 6
    // starts a feature, text from column 21 on continues it.
    bool feature_line(const std::string& l) {
        const auto first = l.find_first_not_of(' ');
        if (first == std::string::npos) return true;
        // Index 5 is column 6. In "     CDS             12..50" the key runs to the next blank and
        // the rest, trimmed, starts the location. Later lines extend the location until a
        // qualifier appears.
        if (first == 5) {
            const auto key_end = std::min(l.find(' ', 5), l.size());
            Feature f;
            f.key = l.substr(5, key_end - 5);
            f.location = key_end < l.size() ? trim(l.substr(key_end)) : "";
            f.line = line_;
            record().features.push_back(std::move(f));
            feature_open_ = in_location_ = true;
            return true;
        }
        if (first < 20) return fail("misplaced feature table line: " + excerpt(trim(l)));
        if (!feature_open_) return fail("feature table text before the first feature key");
        Feature& f = record().features.back();
        const std::string t = trim(l);
        if (t[0] == '/') {
            f.qualifiers.push_back(t);
            // From here on, text without a leading '/' belongs to the last qualifier. Since only
            // this line clears in_location_, the qualifiers.back() below always has an element.
            in_location_ = false;
        } else if (in_location_) {
            f.location += t;
        } else {
            // Protein translations wrap without blanks; other values at words.
            std::string& q = f.qualifiers.back();
            // The 13 characters are those of "/translation=". For other qualifiers a wrapped line
            // is joined with one blank, so "/note="alpha" and "beta"" become "/note="alpha beta"".
            bool translation = q.size() >= 13;
            for (std::size_t k = 0; k < 13 && translation; ++k)
                translation = std::tolower(static_cast<unsigned char>(q[k])) == "/translation="[k];
            q += translation ? t : " " + t;
        }
        return true;
    }

    // Skips position numbers and blanks: "  61 acgt nacg" adds "ACGTNACG". Any other character
    // fails the entry, unlike add_letters; the letters before it have been added by then.
    bool sequence_line(const std::string& l) {
        std::string& letters = record().letters;
        for (char c : l) {
            const auto u = static_cast<unsigned char>(c);
            if (letter_codes[u]) letters += letter_codes[u];
            else if (!std::isdigit(u) && c != ' ')
                return fail(std::string("unexpected character '") + c + "' in the sequence");
        }
        return true;
    }

    bool genbank_line(const std::string& l) {
        // Once the sequence has begun, keywords are no longer recognised; line() ends the entry at
        // "//" before this is reached.
        if (section_ == Section::sequence) return sequence_line(l);
        if (l.empty()) return true;
        if (l[0] == ' ' && section_ == Section::features) return feature_line(l);
        // The first 12 columns hold the keyword and the value follows. An empty keyword means
        // continuation, which is dropped when no field is open, as after a BASE line.
        const std::string key = trim(l.substr(0, std::min<std::size_t>(12, l.size())));
        const std::string rest = l.size() > 12 ? l.substr(12) : "";
        if (key.empty()) {
            if (field_open_) continue_field(rest);
            return true;
        }
        for (char c : key)
            if (!(std::isupper(static_cast<unsigned char>(c)) || c == '_' || c == ' '))
                return fail("not a GenBank line: " + excerpt(trim(l)));
        field_open_ = false;
        // An indented keyword such as "  ORGANISM" starts a field of its own but leaves the
        // section as it is.
        if (l[0] != ' ') {
            // A top-level keyword ends the feature table.
            feature_open_ = false;
            section_ = Section::header;
        }
        // Only the first word decides, so "BASE COUNT" is recognised as BASE.
        const std::string word = key.substr(0, key.find(' '));
        if (word == "FEATURES") section_ = Section::features;
        else if (word == "ORIGIN") section_ = Section::sequence;
        else if (word != "BASE") start_field(word, rest);  // BASE COUNT: derived from the letters
        return true;
    }

    bool embl_line(const std::string& l) {
        if (section_ == Section::sequence) {
            if (!l.empty() && l[0] != ' ') return fail("not a sequence line: " + excerpt(trim(l)));
            return sequence_line(l);
        }
        if (l.empty()) return true;
        if (l.size() < 2 || !std::isupper(static_cast<unsigned char>(l[0])) ||
            !std::isupper(static_cast<unsigned char>(l[1])) || (l.size() > 2 && l[2] != ' '))
            return fail("not an EMBL line: " + excerpt(trim(l)));
        const std::string code = l.substr(0, 2);
        const std::string rest = l.size() > 5 ? l.substr(5) : "";
        if (code == "FT") {
            field_open_ = false;
            // Two blanks stand in for "FT", so the columns are unchanged and feature_line sees the
            // GenBank layout.
            return feature_line("  " + l.substr(2));
        }
        // Repeated line codes continue the same field. RN is the exception: each RN line starts
        // another reference, so two in a row stay separate fields.
        if (field_open_ && code == record().fields.back().key && code != "RN") {
            continue_field(rest);
            return true;
        }
        field_open_ = false;
        // The rest of the SQ line is not kept as a field; the letters themselves follow.
        if (code == "SQ") {
            feature_open_ = false;
            section_ = Section::sequence;
            return true;
        }
        start_field(code, rest);
        return true;
    }
};

}  // namespace

// Feeds a complete text to one Reader, line by line, with numbers from 1. A last line without a
// line feed is read too, and an empty text gives no records and succeeds. On failure *records
// keeps what was read so far.
bool read_records(const std::string& text, bool fasta, std::vector<Record>* records, Error* error) {
    Reader reader(fasta, records, error);
    long number = 0;
    std::size_t start = 0;
    std::string line;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        line.assign(text, start, end - start);
        if (!reader.line(line, ++number)) return false;
        start = end + 1;
    }
    return reader.finish();
}

// ---- Records of a stream --------------------------------------------------

struct RecordStream::State {
    // For the bytes after the first piece of a long line: `letters` adds them to the sequence,
    // `skip` passes over them up to the line feed, and `none` means that no long line is being
    // read.
    enum class Rest { none, letters, skip };
    std::vector<Record> records;  // the record being read, and one just complete
    // Holds a pointer to `records` of the same State, so a State must not be copied or moved.
    Reader reader;
    RecordStream::Sink* sink;
    std::string line;            // the line being read, at most kLineMax bytes
    Rest rest = Rest::none;      // what becomes of the rest of a long line
    long number = 0;
    std::size_t handed = 0;      // records handed on
    State(bool fasta, RecordStream::Sink* s, Error* error) : reader(fasta, &records, error), sink(s) {}
};

RecordStream::RecordStream(bool fasta, Sink* sink) : state_(new State(fasta, sink, &error_)) {}

RecordStream::~RecordStream() { delete state_; }

// Gives completed records to the sink and keeps the last one, which later lines may still extend,
// unless `all` is set. A record's letters go first, under the same index as the record, which then
// arrives with its letters empty. False from the sink stops at once.
bool RecordStream::hand_on(bool all) {
    State& st = *state_;
    while (!st.records.empty() && (all || st.records.size() > 1)) {
        Record& r = st.records.front();
        if (!r.letters.empty() && !st.sink->letters(st.handed, r, r.letters)) return false;
        r.letters.clear();
        if (!st.sink->record(st.handed++, std::move(r))) return false;
        st.records.erase(st.records.begin());
    }
    // Letters of an unfinished record are passed on once kPieceLetters have gathered, so a long
    // sequence does not pile up in memory. The index is the one the record itself will get: with 4
    // handed on and 1 held, 4 + 1 - 1 = 4.
    if (!st.records.empty() && st.records.back().letters.size() >= kPieceLetters) {
        Record& r = st.records.back();
        if (!st.sink->letters(st.handed + st.records.size() - 1, r, r.letters)) return false;
        r.letters.clear();
    }
    return true;
}

// The line held so far: a whole line, or the first piece of a long one.
bool RecordStream::end_line() {
    State& st = *state_;
    bool ok = true;
    // The rest of a long line goes in as letters without raising the line number, which its first
    // piece has already done. A skipped rest needs nothing but the reset below.
    if (st.rest == State::Rest::letters) {
        while (!st.line.empty() && st.line.back() == '\r') st.line.pop_back();
        ok = st.reader.more_letters(st.line);
    } else if (st.rest == State::Rest::none) {
        ok = st.reader.line(st.line, ++st.number);
    }
    st.line.clear();
    st.rest = State::Rest::none;
    return ok && hand_on(false);
}

// Takes the text in chunks cut anywhere; an unfinished line waits in st.line for the next call.
// Line feeds are searched with memchr, and bytes are copied only up to the room left in the line.
bool RecordStream::feed(const char* data, std::size_t size) {
    State& st = *state_;
    const char* end = data + size;
    while (data < end) {
        const char* nl = static_cast<const char*>(std::memchr(data, '\n', static_cast<std::size_t>(end - data)));
        const char* stop = nl ? nl : end;
        if (st.rest != State::Rest::skip) {
            while (data < stop) {
                std::size_t room = kLineMax - st.line.size();
                std::size_t n = std::min(room, static_cast<std::size_t>(stop - data));
                st.line.append(data, n);
                data += n;
                // A line of exactly kLineMax bytes is still whole here. It is treated as long only
                // when more bytes come before its line feed.
                if (data == stop || st.line.size() < kLineMax) break;
                // A long line: its first piece read as a line, then the rest as
                // letters when it holds them, else passed over.
                if (st.rest == State::Rest::none) {
                    // Asked before the piece is read, because reading it can change the section:
                    // the rest of a long ORIGIN line is still header text and must not count as
                    // sequence.
                    const bool entry_text = st.reader.in_entry_text();
                    const bool title = st.line[0] == '>';
                    if (!st.reader.line(st.line, ++st.number)) return false;
                    st.rest = !title && !entry_text && st.reader.in_letters() ? State::Rest::letters
                                                                                : State::Rest::skip;
                    st.line.clear();
                } else {
                    // Keep closing carriage returns for the last piece.
                    std::size_t keep = st.line.size();
                    while (keep > 0 && st.line[keep - 1] == '\r') --keep;
                    std::string tail = st.line.substr(keep);
                    st.line.resize(keep);
                    if (!st.reader.more_letters(st.line)) return false;
                    st.line = tail;
                }
                // Called after every piece, not only at line ends, so that a sequence written on a
                // single line also leaves memory.
                if (!hand_on(false)) return false;
                if (st.rest == State::Rest::skip) break;
            }
        }
        data = stop;
        if (nl) {
            ++data;
            if (!end_line()) return false;
        }
    }
    return true;
}

// Reads a last line that had no line feed, lets the Reader check that no entry is still open, and
// only then hands on the record held back. Without this call the last record never reaches the
// sink.
bool RecordStream::finish() {
    State& st = *state_;
    if ((!st.line.empty() || st.rest == State::Rest::letters) && !end_line()) return false;
    return st.reader.finish() && hand_on(true);
}

// ---- CDS features ---------------------------------------------------------

namespace {

std::string unquote(std::string v) {
    // Removes one outer pair of quotes; a value with a quote at one end only stays as it is.
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

}  // namespace

// Gives one Cds for each CDS feature, also when its location cannot be read: `readable` and
// `usable` tell what may be done with the parts. Those are in transcript order, so
// "complement(join(1..5,8..9))" lists 8..9 before 1..5.
std::vector<Cds> cds_features(const Record& record) {
    std::vector<Cds> out;
    for (const Feature& f : record.features) {
        if (f.key != "CDS") continue;
        Cds c;
        c.location = excerpt(f.location);
        c.line = f.line;
        Location loc;
        c.readable = parse_location(f.location, &loc);
        if (c.readable) {
            for (std::size_t k : loc.transcript) {
                Part p = loc.parts[k];
                // A site such as "5^6" is reduced to its first position, 5.
                if (p.kind == PartKind::site) p.last = p.first;
                c.parts.push_back(p);
            }
            c.usable = loc.exact && !c.parts.empty();
            // The first part sets the strand, and the loop below marks the feature not usable if
            // another part disagrees, lies in another entry, is a between or runs backwards.
            if (!c.parts.empty()) c.minus = c.parts.front().minus;
            for (const Part& p : c.parts)
                if (p.remote || p.minus != c.minus || p.kind == PartKind::between || p.last < p.first) c.usable = false;
        }
        std::string locus_tag, product;
        for (const std::string& q : f.qualifiers) {
            const auto eq = q.find('=');
            // Cuts off the leading '/': "/gene="abc"" has its '=' at 5, so 4 characters from index
            // 1 give "gene". A flag such as "/pseudo" has no '=' and gives its whole name with an
            // empty value.
            const std::string name = q.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
            const std::string value = eq == std::string::npos ? "" : unquote(q.substr(eq + 1));
            if (name == "pseudo" || name == "pseudogene") {
                c.pseudo = true;
            } else if (name == "translation") {
                c.has_translation = true;
                for (char ch : value)
                    if (ch != ' ') c.translation += ch;
            } else if (name == "gene" && c.gene.empty()) {
                c.gene = value;
            } else if (name == "locus_tag" && locus_tag.empty()) {
                locus_tag = value;
            } else if (name == "product" && product.empty()) {
                product = value;
            } else if (name == "codon_start") {
                c.codon_start = std::atoi(value.c_str());
            }
        }
        // The gene name comes first, then the locus tag, then the product; it stays empty when all
        // three are missing.
        if (c.gene.empty()) c.gene = !locus_tag.empty() ? locus_tag : product;
        // atoi gives 0 for text that is no number, so such values, like any outside 1 to 3, become
        // 1.
        if (c.codon_start < 1 || c.codon_start > 3) c.codon_start = 1;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<Part> on_own_strand(const Cds& cds, long length) {
    std::vector<Part> out = cds.parts;
    if (!cds.minus) return out;
    for (Part& p : out) {
        const long first = length - p.last + 1, last = length - p.first + 1;
        // The ends change places, so an open first end becomes an open last end.
        std::swap(p.open_first, p.open_last);
        p.first = first;
        p.last = last;
    }
    return out;
}

}  // namespace flatfile
