// GenBank and EMBL flat files as the tools need them: each entry's name,
// accession, sequence and CDS features (location parts in transcript order,
// strand, partial ends, gene name, pseudogene marks, translation).
// Header-only, shared by orvellacite-mkmat, orvellacite-mkdict and
// orvellacite-evaluate. Files may be gzip-compressed.
#pragma once
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace flatfile {

// Whole file, gunzipped when compressed (zlib reads plain files as they are).
inline bool read_file(const std::string& path, std::string& out, std::string& error) {
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) {
        error = path + ": cannot open";
        return false;
    }
    out.clear();
    std::vector<char> buf(1 << 20);
    int n;
    while ((n = gzread(f, buf.data(), static_cast<unsigned>(buf.size()))) > 0) out.append(buf.data(), n);
    bool ok = n == 0;
    gzclose(f);
    if (!ok) error = path + ": read error (damaged gzip data?)";
    return ok;
}

// The next line of `text` from `pos`, without its '\n'; false at the end.
inline bool next_line(const std::string& text, std::size_t& pos, std::string& line) {
    if (pos >= text.size()) return false;
    std::size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    line.assign(text, pos, end - pos);
    pos = end + 1;
    return true;
}

// Appends the letters of `line`, upper case; digits, blanks and the rest
// of a sequence line's layout are passed over (bases or residues alike).
inline void append_letters(std::string& seq, const std::string& line) {
    for (char ch : line)
        if (std::isalpha(static_cast<unsigned char>(ch))) seq += static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
}

// One part of a location, 1-based inclusive, in the entry's coordinates.
struct Part {
    long first = 0, last = 0;
    bool open_first = false;  // "<" before the first base
    bool open_last = false;   // ">" before the last base
};

struct Cds {
    std::vector<Part> parts;  // transcript order: 5' exon first
    bool minus = false;       // on the reverse strand
    bool usable = true;       // false: remote parts, mixed strands, bad syntax
    bool pseudo = false;      // /pseudo or /pseudogene
    bool has_translation = false;
    std::string translation;
    std::string gene;         // /gene, else /locus_tag, else /product
    int codon_start = 1;
    std::string location;     // as written, for messages

    // Pseudogene as the corpus treats it: marked, untranslated, or with a stop.
    bool is_pseudogene() const {
        return pseudo || !has_translation || translation.find('*') != std::string::npos;
    }
};

struct Entry {
    std::string locus;      // LOCUS name or EMBL ID
    std::string accession;  // first accession
    std::string sequence;   // upper case
    std::vector<Cds> cds;
};

namespace detail {

struct LocationParser {
    const std::string& s;
    std::size_t i = 0;
    bool ok = true;
    bool remote = false;

    bool eat(const char* word) {
        std::size_t n = std::char_traits<char>::length(word);
        if (s.compare(i, n, word) == 0) {
            i += n;
            return true;
        }
        return false;
    }
    long number() {
        if (i >= s.size() || !std::isdigit(static_cast<unsigned char>(s[i]))) {
            ok = false;
            return 0;
        }
        long v = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) {
            if (v > 100000000000L) ok = false;  // no sequence is that long
            else v = v * 10 + (s[i] - '0');
            ++i;
        }
        return v;
    }
    // Parts in transcript order; each carries its strand in `minus`.
    int depth = 0;

    void parse(std::vector<Part>& parts, std::vector<bool>& minus) {
        if (!ok) return;
        if (++depth > 64) {  // nesting no real location needs
            ok = false;
            return;
        }
        struct Leave {
            int& d;
            ~Leave() { --d; }
        } leave{depth};
        if (eat("complement(")) {
            std::vector<Part> inner;
            std::vector<bool> inner_minus;
            parse(inner, inner_minus);
            if (!eat(")")) ok = false;
            for (std::size_t k = inner.size(); k-- > 0;) {
                parts.push_back(inner[k]);
                minus.push_back(!inner_minus[k]);
            }
            return;
        }
        if (eat("join(") || eat("order(")) {
            do parse(parts, minus);
            while (ok && eat(","));
            if (!eat(")")) ok = false;
            return;
        }
        std::size_t colon = s.find(':', i);
        std::size_t stop = s.find_first_of(",)", i);
        if (colon != std::string::npos && colon < stop) {  // part of another entry
            remote = true;
            i = colon + 1;
        }
        Part p;
        p.open_first = eat("<");
        p.first = number();
        if (eat("..")) {
            p.open_last = eat(">");
            if (!p.open_last) eat("<");
            p.last = number();
        } else if (eat("^")) {
            number();
            p.last = p.first;
        } else {
            p.last = p.first;
        }
        if (p.last < p.first) ok = false;
        parts.push_back(p);
        minus.push_back(false);
    }
};

inline std::string trim(const std::string& s) {
    std::size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return "";
    std::size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// One feature of the table: key, location and qualifiers as written.
struct RawFeature {
    std::string key, location;
    std::vector<std::pair<std::string, std::string>> qualifiers;
    bool in_location = true;
};

inline void add_feature_line(std::vector<RawFeature>& features, const std::string& body) {
    // body: the line without any "FT" prefix; key at column 5, text from 21.
    if (body.size() > 5 && body[5] != ' ') {
        RawFeature f;
        std::size_t k = body.find(' ', 5);
        f.key = body.substr(5, k == std::string::npos ? std::string::npos : k - 5);
        f.location = k == std::string::npos ? "" : trim(body.substr(k));
        features.push_back(f);
        return;
    }
    if (features.empty()) return;
    RawFeature& f = features.back();
    std::string text = trim(body);
    if (text.empty()) return;
    if (text[0] == '/') {
        f.in_location = false;
        std::size_t eq = text.find('=');
        std::string name = text.substr(1, eq == std::string::npos ? std::string::npos : eq - 1);
        std::string value = eq == std::string::npos ? "" : text.substr(eq + 1);
        f.qualifiers.emplace_back(name, value);
    } else if (f.in_location) {
        f.location += text;
    } else if (!f.qualifiers.empty()) {
        std::string& v = f.qualifiers.back().second;
        // Translations and other words run on without a blank; prose gets one.
        if (f.qualifiers.back().first != "translation") v += ' ';
        v += text;
    }
}

inline std::string unquote(std::string v) {
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
    return v;
}

inline Cds make_cds(const RawFeature& f) {
    Cds c;
    c.location = f.location;
    LocationParser lp{f.location};
    std::vector<bool> minus;
    lp.parse(c.parts, minus);
    if (!lp.ok || lp.i != f.location.size() || c.parts.empty() || lp.remote) c.usable = false;
    if (!minus.empty()) {
        c.minus = minus[0];
        for (bool m : minus)
            if (m != c.minus) c.usable = false;
    }
    std::string locus_tag, product;
    for (const auto& [name, raw] : f.qualifiers) {
        std::string v = unquote(raw);
        if (name == "pseudo" || name == "pseudogene") c.pseudo = true;
        else if (name == "translation") {
            c.has_translation = true;
            for (char ch : v)
                if (ch != ' ') c.translation += ch;
        } else if (name == "gene" && c.gene.empty()) c.gene = v;
        else if (name == "locus_tag" && locus_tag.empty()) locus_tag = v;
        else if (name == "product" && product.empty()) product = v;
        else if (name == "codon_start") c.codon_start = std::atoi(v.c_str());
    }
    if (c.gene.empty()) c.gene = !locus_tag.empty() ? locus_tag : product;
    if (c.codon_start < 1 || c.codon_start > 3) c.codon_start = 1;
    return c;
}

}  // namespace detail

// Every entry of a GenBank or EMBL text (both may be mixed in one file).
inline std::vector<Entry> parse(const std::string& text) {
    std::vector<Entry> entries;
    Entry cur;
    std::vector<detail::RawFeature> features;
    bool in_entry = false, in_features = false, in_sequence = false;
    auto finish = [&] {
        for (const auto& f : features)
            if (f.key == "CDS") cur.cds.push_back(detail::make_cds(f));
        if (!cur.sequence.empty() || !cur.cds.empty()) entries.push_back(cur);
        cur = Entry{};
        features.clear();
        in_entry = in_features = in_sequence = false;
    };
    std::size_t pos = 0;
    std::string line;
    while (next_line(text, pos, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.rfind("//", 0) == 0) {
            if (in_entry) finish();
            continue;
        }
        if (line.rfind("LOCUS", 0) == 0 || line.rfind("ID   ", 0) == 0) {
            if (in_entry) finish();
            in_entry = true;
            std::string rest = detail::trim(line.substr(5));
            std::size_t cut = rest.find_first_of(" ;");
            cur.locus = rest.substr(0, cut);
            continue;
        }
        if (!in_entry) continue;
        if (in_sequence) {
            if (!line.empty() && line[0] == ' ') {  // "   61 acgt..." or "     acgt... 60"
                append_letters(cur.sequence, line);
                continue;
            }
            in_sequence = false;
        }
        if (line.rfind("ACCESSION", 0) == 0 || line.rfind("AC   ", 0) == 0) {
            if (cur.accession.empty()) {
                std::string rest = detail::trim(line.substr(line.rfind("AC   ", 0) == 0 ? 2 : 9));
                cur.accession = rest.substr(0, rest.find_first_of(" ;"));
            }
            continue;
        }
        if (line.rfind("FEATURES", 0) == 0) {
            in_features = true;
            continue;
        }
        if (line.rfind("ORIGIN", 0) == 0 || line.rfind("SQ   ", 0) == 0) {
            in_features = false;
            in_sequence = true;
            continue;
        }
        if (line.rfind("FT", 0) == 0) {
            detail::add_feature_line(features, "  " + line.substr(2));  // same columns as GenBank
            continue;
        }
        if (in_features && line.rfind("     ", 0) == 0) {
            detail::add_feature_line(features, line);
            continue;
        }
        if (in_features && !line.empty() && line[0] != ' ') in_features = false;
    }
    if (in_entry) finish();
    return entries;
}

// Appends the entries of a flat file (gzip accepted); a file without any
// entry is an error, with a message naming it.
inline bool read_entries(const std::string& path, std::vector<Entry>& entries, std::string& error) {
    std::string text;
    if (!read_file(path, text, error)) return false;
    auto more = parse(text);
    if (more.empty()) {
        error = path + ": no GenBank or EMBL entry";
        return false;
    }
    for (auto& e : more) entries.push_back(std::move(e));
    return true;
}

// Reverse complement of a nucleotide text; letters other than A, C, G, T
// and U become N.
inline std::string reverse_complement(const std::string& s) {
    std::string r(s.size(), 'N');
    for (std::size_t k = 0; k < s.size(); ++k) {
        char c = s[s.size() - 1 - k];
        r[k] = c == 'A' ? 'T' : c == 'T' || c == 'U' ? 'A' : c == 'G' ? 'C' : c == 'C' ? 'G' : 'N';
    }
    return r;
}

// The CDS parts moved onto its own strand: on the reverse strand a
// position p becomes length - p + 1, so that every CDS reads left to right
// in reverse_complement(sequence).
inline std::vector<Part> on_own_strand(const Cds& c, long length) {
    std::vector<Part> out = c.parts;
    if (!c.minus) return out;
    for (Part& p : out) {
        Part q;
        q.first = length - p.last + 1;
        q.last = length - p.first + 1;
        q.open_first = p.open_last;
        q.open_last = p.open_first;
        p = q;
    }
    return out;
}

// Genes kept out of training for validation: lines "ENTRY:GENE" as the
// protein corpus headers name them (ENTRY the locus name or accession,
// GENE the gene name or the first word of the product), or a bare "ENTRY"
// for all of an entry; "#" starts a comment. A listed gene is left out of
// every training set, and the DNA within `kFlank` bases of it is left out
// of the non-coding background.
struct Holdout {
    static constexpr long kFlank = 1000;
    std::vector<std::string> names;

    bool load(const std::string& path, std::string& error) {
        std::string text;
        if (!read_file(path, text, error)) return false;
        std::size_t pos = 0;
        std::string line;
        while (next_line(text, pos, line)) {
            line = detail::trim(line.substr(0, line.find('#')));
            if (!line.empty()) names.push_back(line);
        }
        return true;
    }
    bool empty() const { return names.empty(); }
    bool has(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    bool holds_entry(const Entry& e) const { return has(e.locus) || has(e.accession); }
    // The gene is listed by name (whole entries do not count).
    bool names_gene(const Entry& e, const Cds& c) const {
        std::string gene = c.gene.substr(0, c.gene.find(' '));
        return has(e.locus + ":" + gene) || has(e.accession + ":" + gene);
    }
    bool holds(const Entry& e, const Cds& c) const { return holds_entry(e) || names_gene(e, c); }
    // A corpus header ">SOURCE ENTRY:GENE rest": its second word.
    bool holds_header(const std::string& header) const {
        std::size_t a = header.find(' ');
        if (a == std::string::npos) return false;
        std::size_t b = header.find(' ', a + 1);
        std::string word = header.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        return has(word) || has(word.substr(0, word.find(':')));
    }
};

}  // namespace flatfile
