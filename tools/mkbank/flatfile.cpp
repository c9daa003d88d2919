// GenBank and EMBL flat file parser. Both formats put feature keys in
// column 6 and locations and qualifiers in column 22, so the feature table
// is parsed by one routine (an EMBL "FT" line is a GenBank feature line with
// its first two columns blank).
#include "flatfile.h"

#include <cctype>
#include <climits>
#include <cstring>

namespace mkbank {
namespace {

using bankwrite::Entry;
using bankwrite::Feature;
using bankwrite::Interval;
using bankwrite::Reference;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// compare() clips its range to the length of s, so a line shorter than the prefix simply does not
// match.
bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Splits at `sep`, trims the pieces, drops a final '.', skips empty ones.
std::vector<std::string> split_list(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        std::string piece = trim(text.substr(start, end - start));
        if (!piece.empty() && piece.back() == '.') piece = trim(piece.substr(0, piece.size() - 1));
        if (!piece.empty()) out.push_back(piece);
        // After the last piece end is the text's size, so start moves one past it and the loop
        // stops; an empty text makes one pass and yields nothing.
        start = end + 1;
    }
    return out;
}

// Trims again after each dropped character, so "abc; ;" becomes "abc".
std::string strip_suffix(std::string s, char c) {
    s = trim(s);
    while (!s.empty() && s.back() == c) s = trim(s.substr(0, s.size() - 1));
    return s;
}

// ---- Locations ----------------------------------------------------------

struct LocationParser {
    // Held by reference, so the text must outlive the parser. i is the next unread character and
    // never passes s.size(), which keeps the unsigned subtraction in word() from wrapping.
    const std::string& s;
    std::size_t i = 0;

    void blanks() {
        while (i < s.size() && s[i] == ' ') ++i;
    }
    // Matches w at the current place. Only the text is lowered, so w must be given in lower case.
    // A mismatch consumes nothing but blanks, which lets callers try one alternative after
    // another.
    bool word(const char* w) {
        blanks();
        const std::size_t n = std::strlen(w);
        if (s.size() - i < n) return false;
        for (std::size_t k = 0; k < n; ++k)
            if (std::tolower(static_cast<unsigned char>(s[i + k])) != w[k]) return false;
        i += n;
        return true;
    }
    bool number(i32* v) {
        blanks();
        // The '<' or '>' of a partial end is accepted but not recorded: "<1" reads as 1.
        if (i < s.size() && (s[i] == '<' || s[i] == '>')) ++i;
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) return false;
        long long n = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            n = n * 10 + (s[i++] - '0');
            // Checked after each digit, so n stays far below the limit of long long however long
            // the run of digits is.
            if (n > INT_MAX) return false;
        }
        *v = static_cast<i32>(n);
        return true;
    }
    // A position, or an old-style uncertain one "(102.110)" taken at its first.
    bool position(i32* v) {
        blanks();
        if (i < s.size() && s[i] == '(') {
            ++i;
            i32 second = 0;
            if (!number(v) || !word(".") || !number(&second) || !word(")")) return false;
            return true;
        }
        return number(v);
    }
    bool range(std::vector<Interval>* into) {
        Interval iv;
        if (!position(&iv.first)) return false;
        iv.last = iv.first;
        // ".." has to be tried before ".", which would match its first dot and leave the second
        // for position() to fail on. "5..9" and "5^9" both give 5 to 9, and a lone "467" gives 467
        // to 467.
        if (word("..") || word("^") || word(".")) {
            if (!position(&iv.last)) return false;
        }
        into->push_back(iv);
        return true;
    }
    bool list(std::vector<Interval>* into) {
        do {
            if (!element(into)) return false;
        } while (word(","));
        return word(")");
    }
    // Recursive descent over the location operators, adding intervals in the order written.
    // "join(1..5,complement(8..10))" goes through list(), which calls back here for each part, and
    // yields 1 to 5 and 8 to 10. The strand and the kind of operator are not kept in the
    // intervals. False means a syntax error, and into may then already hold some parts.
    bool element(std::vector<Interval>* into) {
        if (word("complement(")) return element(into) && word(")");
        if (word("join(") || word("order(") || word("bond(") || word("one-of(")) return list(into);
        if (word("gap(")) {
            // A gap is skipped up to its closing bracket whatever it contains, and adds no
            // interval.
            const std::size_t close = s.find(')', i);
            if (close == std::string::npos) return false;
            i = close + 1;
            return true;
        }
        blanks();
        if (i < s.size() && std::isalpha(static_cast<unsigned char>(s[i]))) {
            // A location on another entry: "X01234.1:5..9".
            while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '.' || s[i] == '_'))
                ++i;
            // The range is still parsed, so that bad syntax is caught, but its positions count on
            // another entry's sequence and are dropped.
            std::vector<Interval> elsewhere;
            return word(":") && range(&elsewhere);
        }
        return range(into);
    }
};

// ---- Entries --------------------------------------------------------------

enum class Format { None, GenBank, Embl };
// EMBL lines name their own kind, so only GenBank uses Features, where a line starting with a
// blank would otherwise be taken for a header line.
enum class Section { Header, Features, Sequence };

// Line-driven state machine for both formats. Outside an entry format_ is None; a LOCUS or ID line
// opens one and "//" closes it. Header fields and features can span lines, so each is collected in
// members and applied only when something later ends it: flush_field() for a field, end_feature()
// for a feature. Call line() for each line in order, stop at the first false, and call finish()
// after the last one.
class Parser {
public:
    Parser(std::vector<Entry>* entries, ParseError* error) : entries_(entries), error_(error) {}

    bool line(const std::string& raw, long number) {
        line_ = number;
        std::string l = raw;
        for (char& c : l)
            if (c == '\t') c = ' ';
        while (!l.empty() && (l.back() == '\r' || l.back() == '\n')) l.pop_back();
        if (format_ == Format::None) return outside(l);
        // Tested before the section, since "//" also has to end the sequence, where it would
        // otherwise be an unexpected character.
        if (starts_with(l, "//")) return end_entry();
        return format_ == Format::GenBank ? genbank(l) : embl(l);
    }

    bool finish() {
        if (format_ != Format::None) return fail("the last entry does not end with //");
        if (!seen_entry_) {
            // Without any entry the whole file is at fault, so the error points to its first line
            // and not to the last one read.
            line_ = 1;
            return fail("no GenBank (LOCUS) or EMBL (ID) entry found");
        }
        return true;
    }

private:
    std::vector<Entry>* entries_;
    ParseError* error_;
    bool seen_entry_ = false;
    long line_ = 0;
    long entry_line_ = 0;

    Format format_ = Format::None;
    Section section_ = Section::Header;
    Entry entry_;
    std::string key_;    // field being collected
    std::string value_;  // its lines, joined
    long key_line_ = 0;
    bool has_feature_ = false;
    Feature feature_;
    std::string location_;
    std::vector<std::string> qualifiers_;
    long feature_line_ = 0;

    // Reports at line_, so a caller that finds an error in an earlier line sets line_ back first.
    // The result is false in every case, which allows "return fail(...)".
    bool fail(const std::string& message) {
        error_->line = line_;
        error_->message = message;
        return false;
    }

    bool outside(const std::string& l) {
        const bool is_genbank = starts_with(l, "LOCUS ") || l == "LOCUS";
        const bool is_embl = starts_with(l, "ID   ");
        if (!is_genbank && !is_embl) {
            // A release header may precede the first entry; between entries
            // only blank lines may stand.
            if (seen_entry_ && !trim(l).empty()) return fail("text between entries: " + trim(l));
            return true;
        }
        seen_entry_ = true;
        format_ = is_genbank ? Format::GenBank : Format::Embl;
        section_ = Section::Header;
        entry_ = Entry{};
        key_.clear();
        value_.clear();
        has_feature_ = false;
        entry_line_ = line_;
        // The opening line also goes through the format's own routine, because it carries the
        // entry's name.
        return format_ == Format::GenBank ? genbank(l) : embl(l);
    }

    bool end_entry() {
        // The last field and feature are still pending here; without these calls they would be
        // missing from the stored entry.
        if (!flush_field() || !end_feature()) return false;
        if (entry_.index_name.empty()) {
            line_ = entry_line_;
            return fail("entry without a name");
        }
        entries_->push_back(std::move(entry_));
        entry_ = Entry{};
        format_ = Format::None;
        return true;
    }

    // -- the collected header field, applied to the entry when it ends --

    void start_field(const std::string& key, const std::string& value) {
        key_ = key;
        value_ = trim(value);
        key_line_ = line_;
    }
    void continue_field(const std::string& value) {
        const std::string v = trim(value);
        if (v.empty()) return;
        // Only the first continuation of ORGANISM is set off by a line break. "Homo sapiens"
        // followed by "Eukaryota; Metazoa;" and "Chordata." is collected as the name, a line break
        // and then the taxonomy on one line, which flush_field() splits at that break.
        if (!value_.empty()) value_ += (key_ == "ORGANISM" && organism_first_line_) ? "\n" : " ";
        organism_first_line_ = false;
        value_ += v;
    }
    bool organism_first_line_ = false;

    Reference& reference() {
        if (entry_.references.empty()) entry_.references.emplace_back();
        return entry_.references.back();
    }

    // Applies the collected field to the entry. The key is cleared first, so a second call does
    // nothing and callers may flush freely. Keys without a branch below are dropped silently.
    bool flush_field() {
        const std::string key = key_;
        const std::string v = value_;
        key_.clear();
        value_.clear();
        if (key == "LOCUS" || key == "ID") {
            // The name is the first word, and EMBL puts a ';' after it: "X56734; SV 1;" gives
            // "X56734".
            std::string name = v.substr(0, v.find(' '));
            name = strip_suffix(name, ';');
            if (name.empty()) {
                // A field is flushed while a later line is being read, so the error is moved back
                // to the line where the field began.
                line_ = key_line_;
                return fail("the entry has no name on its " + key + " line");
            }
            entry_.index_name = name;
        } else if (key == "DEFINITION" || key == "DE") {
            entry_.name = v;
        } else if (key == "ACCESSION" || key == "AC") {
            for (const std::string& a : split_list(v, key == "AC" ? ';' : ' '))
                entry_.accessions.push_back(a);
        } else if (key == "KEYWORDS" || key == "KW") {
            entry_.keywords = split_list(v, ';');
        } else if (key == "SOURCE") {
            if (!v.empty()) entry_.sources.push_back(v);
        } else if (key == "ORGANISM") {
            const auto nl = v.find('\n');
            const std::string name = trim(v.substr(0, nl));
            if (!name.empty()) entry_.organisms.push_back(name);
            if (nl != std::string::npos) entry_.taxonomy = split_list(v.substr(nl + 1), ';');
        } else if (key == "OS") {
            if (!v.empty()) entry_.organisms.push_back(v);
        } else if (key == "OC") {
            for (const std::string& t : split_list(v, ';')) entry_.taxonomy.push_back(t);
        } else if (key == "AUTHORS" || key == "RA") {
            reference().authors = strip_suffix(v, ';');
        } else if (key == "CONSRTM" || key == "RG") {
            // Fills in for missing authors only; where RG comes before RA, the RA text then
            // replaces it.
            if (reference().authors.empty()) reference().authors = strip_suffix(v, ';');
        } else if (key == "TITLE" || key == "RT") {
            std::string t = strip_suffix(v, ';');
            if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
            reference().title = t;
        } else if (key == "JOURNAL" || key == "RL") {
            reference().citation = v;
        } else if (key == "REMARK" || key == "RC") {
            reference().remark = v;
        } else if (key == "COMMENT" || key == "CC") {
            entry_.comment = entry_.comment.empty() ? v : entry_.comment + " " + v;
        }
        return true;
    }

    // -- feature table --

    bool end_feature() {
        if (!has_feature_) return true;
        has_feature_ = false;
        // The location can wrap over several lines, so it is parsed only now that it is complete;
        // an error goes back to the line with the feature's key.
        if (!parse_location(location_, &feature_.intervals)) {
            line_ = feature_line_;
            return fail("cannot read the feature location \"" + location_ + "\"");
        }
        feature_.text += ": " + location_;
        for (const std::string& q : qualifiers_) feature_.text += " " + q;
        entry_.features.push_back(std::move(feature_));
        feature_ = Feature{};
        return true;
    }

    // A feature table line with its first columns blank: a key in column 6
    // starts a feature, text from column 22 continues it.
    bool feature_line(const std::string& l) {
        const auto first = l.find_first_not_of(' ');
        if (first == std::string::npos) return true;
        if (first == 5) {
            // A new key is what ends the feature before it, so that one must be stored before its
            // members are reused.
            if (!end_feature()) return false;
            const auto key_end = std::min(l.find(' ', 5), l.size());
            feature_.text = l.substr(5, key_end - 5);
            location_ = key_end < l.size() ? trim(l.substr(key_end)) : "";
            qualifiers_.clear();
            has_feature_ = true;
            feature_line_ = line_;
            return true;
        }
        if (first < 20) return fail("misplaced feature table line: " + trim(l));
        if (!has_feature_) return fail("feature table text before the first feature key");
        const std::string t = trim(l);
        if (t[0] == '/') {
            qualifiers_.push_back(t);
        } else if (qualifiers_.empty()) {
            // Until the first qualifier, text continues the location and is joined without a
            // blank: "join(1..5," and "8..9)" become "join(1..5,8..9)".
            location_ += t;
        } else {
            std::string& q = qualifiers_.back();
            // Protein translations wrap without blanks; other values at words.
            const bool joined = starts_with(upper(q.substr(0, 13)), "/TRANSLATION=");
            q += joined ? t : " " + t;
        }
        return true;
    }

    // Keeps letters only, in upper case. Digits and blanks are layout, so "1 acgt ac" adds ACGTAC;
    // other characters are refused.
    bool sequence_line(const std::string& l) {
        for (char c : l) {
            const auto u = static_cast<unsigned char>(c);
            if (std::isalpha(u)) entry_.sequence += static_cast<char>(std::toupper(u));
            else if (!std::isdigit(u) && c != ' ')
                return fail(std::string("unexpected character '") + c + "' in the sequence");
        }
        return true;
    }

    // -- GenBank --

    bool genbank(const std::string& l) {
        if (section_ == Section::Sequence) return sequence_line(l);
        if (l.empty()) return true;
        if (l[0] == ' ' && section_ == Section::Features) return feature_line(l);
        // Keywords and indented subkeywords stand in the first 12 columns and the value starts in
        // column 13. A line blank in those columns continues the field before it.
        const std::string head = l.substr(0, std::min<std::size_t>(12, l.size()));
        const std::string key = trim(head);
        const std::string rest = l.size() > 12 ? l.substr(12) : "";
        if (key.empty()) {
            if (key_.empty()) return true;  // continuation of an ignored field
            continue_field(rest);
            return true;
        }
        for (char c : key)
            if (!(std::isupper(static_cast<unsigned char>(c)) || c == '_' || c == ' '))
                return fail("not a GenBank line: " + trim(l));
        // Any new keyword ends the field being collected, including those below that return
        // without starting one; after them key_ stays empty and continuation lines are skipped.
        if (!flush_field()) return false;
        if (l[0] != ' ') {
            // A top-level keyword ends the feature table.
            if (!end_feature()) return false;
            section_ = Section::Header;
        }
        const std::string word = key.substr(0, key.find(' '));
        if (word == "FEATURES") {
            section_ = Section::Features;
            return true;
        }
        if (word == "ORIGIN") {
            section_ = Section::Sequence;
            return true;
        }
        if (word == "REFERENCE") entry_.references.emplace_back();
        if (word == "BASE") return true;  // BASE COUNT
        // Must be set before the continuation lines arrive, as continue_field() reads it to place
        // the line break after the organism name.
        organism_first_line_ = word == "ORGANISM";
        start_field(word, word == "LOCUS" ? trim(l.substr(5)) : rest);
        return true;
    }

    // -- EMBL --

    bool embl(const std::string& l) {
        if (section_ == Section::Sequence) {
            // Sequence lines begin with a blank, so a line code here means that the closing "//"
            // was left out.
            if (!l.empty() && l[0] != ' ') return fail("not a sequence line: " + trim(l));
            return sequence_line(l);
        }
        if (l.empty()) return true;
        if (l.size() < 2 || !std::isupper(static_cast<unsigned char>(l[0])) ||
            !std::isupper(static_cast<unsigned char>(l[1])) || (l.size() > 2 && l[2] != ' '))
            return fail("not an EMBL line: " + trim(l));
        const std::string code = l.substr(0, 2);
        const std::string rest = l.size() > 5 ? l.substr(5) : "";
        if (code == "FT") {
            if (!flush_field()) return false;
            // Replacing the two letters by two blanks keeps the columns, so the key is still found
            // in column 6.
            return feature_line("  " + l.substr(2));
        }
        // Lines that repeat the code continue one field. RN is excepted because each RN line opens
        // a reference of its own.
        if (code == key_ && code != "RN") {
            continue_field(rest);
            return true;
        }
        if (!flush_field()) return false;
        if (code == "SQ") {
            if (!end_feature()) return false;
            section_ = Section::Sequence;
            return true;
        }
        // Opened at once, so that the RA, RT and RL lines that follow are stored in this reference
        // and not in the one before.
        if (code == "RN") entry_.references.emplace_back();
        start_field(code, rest);
        return true;
    }
};

}  // namespace

// Parses into a local list and appends it only on success, so a failure leaves *intervals as it
// was. Success can also add nothing, as when the whole location lies on another entry.
bool parse_location(const std::string& location, std::vector<Interval>* intervals) {
    std::vector<Interval> found;
    LocationParser p{location, 0};
    if (!p.element(&found)) return false;
    p.blanks();
    // The whole text has to be used up: in "1..5 x" the range parses, but the rest makes the
    // location invalid.
    if (p.i != location.size()) return false;
    intervals->insert(intervals->end(), found.begin(), found.end());
    return true;
}

// Stops at the first error. Entries completed before it have already been added to *entries and
// stay there. Lines are counted from 1, and a final newline does not produce an extra empty line.
bool parse_flat_file(const std::string& text, std::vector<Entry>* entries, ParseError* error) {
    Parser parser(entries, error);
    long number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        if (!parser.line(text.substr(start, end - start), ++number)) return false;
        start = end + 1;
    }
    return parser.finish();
}

}  // namespace mkbank
