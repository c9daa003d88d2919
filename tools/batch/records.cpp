#include "batch/records.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace batch {

namespace {

bool starts_with(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

std::string first_word(const std::string& s, size_t from) {
    size_t b = s.find_first_not_of(" \t", from);
    if (b == std::string::npos) return "";
    size_t e = s.find_first_of(" \t;", b);
    return s.substr(b, e == std::string::npos ? std::string::npos : e - b);
}

void add_letters(const std::string& line, std::string* letters) {
    for (unsigned char c : line) {
        if (std::isalpha(c)) letters->push_back(static_cast<char>(std::toupper(c)));
    }
}

// Recursive reader of a location without blanks.
struct LocationReader {
    const std::string& s;
    size_t at = 0;
    bool complement = false;
    Cds* cds;
    int depth = 0;  // nesting, bounded so that no text can exhaust the stack

    bool eat(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (s.compare(at, n, word) != 0) return false;
        at += n;
        return true;
    }

    bool number(long* v) {
        size_t b = at;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) at++;
        if (at == b || at - b > 9) return false;
        *v = std::strtol(s.c_str() + b, nullptr, 10);
        return true;
    }

    bool list(bool keep) {
        do {
            if (!location(keep)) return false;
        } while (eat(","));
        return eat(")");
    }

    bool location(bool keep) {
        if (++depth > 64) return false;
        bool ok = nested(keep);
        depth--;
        return ok;
    }

    bool nested(bool keep) {
        if (eat("complement(")) {
            complement = true;
            return location(keep) && eat(")");
        }
        if (eat("join(") || eat("order(")) return list(keep);
        if (eat("gap(")) {
            while (at < s.size() && s[at] != ')') at++;
            return eat(")");
        }
        // A reference to another entry: "X01234.1:5..9" reads but gives nothing.
        size_t colon = s.find(':', at);
        size_t stop = s.find_first_of(",()", at);
        if (colon != std::string::npos && colon < stop) {
            at = colon + 1;
            return range(false);
        }
        return range(keep);
    }

    bool range(bool keep) {
        long a = 0, b = 0;
        eat("<");
        eat(">");
        if (!number(&a)) return false;
        if (eat("^")) return number(&b);  // a site between two bases
        if (eat(".")) {
            if (!eat(".")) return false;
            eat("<");
            eat(">");
            if (!number(&b)) return false;
        } else {
            return true;  // a single base
        }
        if (a < 1 || b < 1) return false;
        if (keep) cds->parts.push_back({std::min(a, b), std::max(a, b)});
        return true;
    }
};

// The feature being read from a feature table.
struct Feature {
    std::string key;
    std::string location;
    bool in_location = false;
    bool pseudo = false;
};

struct Reader {
    std::vector<Record>* records;
    std::string* error;
    long line_no = 0;
    Feature feature;

    bool fail(const std::string& why) {
        *error = "line " + std::to_string(line_no) + ": " + why;
        return false;
    }

    // Ends the feature being read; a CDS becomes the record's.
    bool end_feature() {
        Feature f = feature;
        feature = Feature();
        if (f.key != "CDS" || f.pseudo) return true;
        Cds cds;
        cds.complement = false;
        if (!parse_location(f.location, &cds)) return fail("unreadable location " + f.location);
        if (!cds.parts.empty()) records->back().cds.push_back(cds);
        return true;
    }

    // A feature-table line after its prefix ("FT" or blanks): the key in
    // columns 6 to 20, the location or a qualifier from column 22.
    bool feature_line(const std::string& line) {
        std::string key = line.size() > 5 && line[5] != ' ' ? first_word(line, 5) : "";
        std::string rest = line.size() > 21 ? line.substr(21) : "";
        rest.erase(std::remove_if(rest.begin(), rest.end(),
                                  [](unsigned char c) { return std::isspace(c); }),
                   rest.end());
        if (!key.empty()) {
            if (!end_feature()) return false;
            feature.key = key;
            feature.location = rest;
            feature.in_location = true;
            return true;
        }
        if (rest.empty()) return true;
        if (rest[0] == '/') {
            feature.in_location = false;
            if (rest == "/pseudo" || starts_with(rest, "/pseudogene")) feature.pseudo = true;
        } else if (feature.in_location) {
            feature.location += rest;
        }
        return true;
    }
};

}  // namespace

bool parse_location(const std::string& location, Cds* cds) {
    std::string s;
    for (unsigned char c : location) {
        if (!std::isspace(c)) s.push_back(static_cast<char>(c));
    }
    Cds read;
    read.complement = false;
    LocationReader r{s, 0, false, &read};
    if (s.empty() || !r.location(true) || r.at != s.size()) return false;
    read.complement = r.complement;
    *cds = read;
    return true;
}

bool read_records(const std::string& text, std::vector<Record>* records, std::string* error) {
    enum class Mode { none, fasta, header, features, letters };
    Mode mode = Mode::none;
    bool flat = false;  // the record being read is a flat-file record
    Reader reader{records, error, 0, Feature()};
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        reader.line_no++;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        bool genbank = starts_with(line, "LOCUS ");
        bool embl = starts_with(line, "ID   ");
        if (line[0] == '>' || genbank || embl) {
            if (flat) return reader.fail("record without its closing //");
            records->push_back({first_word(line, genbank ? 5 : embl ? 2 : 1), "", false, {}});
            flat = genbank || embl;
            records->back().annotated = flat;
            mode = flat ? Mode::header : Mode::fasta;
            continue;
        }
        if (flat && starts_with(line, "//")) {
            if (!reader.end_feature()) return false;
            flat = false;
            mode = Mode::none;
            continue;
        }
        switch (mode) {
        case Mode::none:
            // Letters before any title: a record without a name.
            if (line.find_first_not_of(" \t") != std::string::npos) {
                records->push_back({"", "", false, {}});
                add_letters(line, &records->back().letters);
                mode = Mode::fasta;
            }
            break;
        case Mode::fasta:
            add_letters(line, &records->back().letters);
            break;
        case Mode::header:
        case Mode::features:
            if (starts_with(line, "FEATURES") || starts_with(line, "FH ")) {
                mode = Mode::features;
            } else if (starts_with(line, "ORIGIN") || starts_with(line, "SQ ")) {
                if (!reader.end_feature()) return false;
                mode = Mode::letters;
            } else if (starts_with(line, "FT ")) {
                if (!reader.feature_line(line)) return false;
            } else if (mode == Mode::features && starts_with(line, "     ")) {
                if (!reader.feature_line(line)) return false;
            } else if (mode == Mode::features && !line.empty() && line[0] != ' ') {
                if (!reader.end_feature()) return false;
                mode = Mode::header;  // a GenBank section after the features
            }
            break;
        case Mode::letters:
            add_letters(line, &records->back().letters);
            break;
        }
    }
    if (flat) return reader.fail("record without its closing //");
    return true;
}

std::vector<Interval> direct_cds_intervals(const Record& record) {
    std::vector<Interval> out;
    for (const Cds& cds : record.cds) {
        if (!cds.complement) out.insert(out.end(), cds.parts.begin(), cds.parts.end());
    }
    std::sort(out.begin(), out.end(), [](const Interval& a, const Interval& b) {
        return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    return out;
}

std::vector<Window> tile_windows(long total, long length, long overlap) {
    if (total <= length) return {{0, total}};
    std::vector<Window> out;
    long step = length - overlap;
    for (long s = 0;; s += step) {
        if (s + length >= total) {
            out.push_back({total - length, length});
            break;
        }
        out.push_back({s, length});
    }
    return out;
}

}  // namespace batch
