/*
 * Turns one parsed flat-file record into one bank entry, sending GenBank and EMBL header keys
 * through the same branches. bank_entry takes the record's fields in order; field_text joins each
 * field's lines and add_field stores the result in the entry. The order matters for references,
 * because authors, title, citation and remark go to the reference opened last. Features come
 * afterwards, and the caller's entry is replaced only once every feature location has been parsed.
 */
#include "entries.h"

#include <string>
#include <vector>

namespace mkbank {
namespace {

using bankwrite::Entry;
using bankwrite::Reference;

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

// Splits at `sep`, trims the pieces, drops a final '.', skips empty ones.
std::vector<std::string> split_list(const std::string& text, char sep) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(sep, start);
        if (end == std::string::npos) end = text.size();
        std::string piece = trim(text.substr(start, end - start));
        // One closing '.' goes and inner ones stay: with ';', "Eukaryota; Chordata." gives
        // "Eukaryota" and "Chordata", while "X01234.1" is kept whole.
        if (!piece.empty() && piece.back() == '.') piece = trim(piece.substr(0, piece.size() - 1));
        if (!piece.empty()) out.push_back(piece);
        start = end + 1;
    }
    return out;
}

std::string strip_suffix(std::string s, char c) {
    s = trim(s);
    while (!s.empty() && s.back() == c) s = trim(s.substr(0, s.size() - 1));
    return s;
}

// A field's lines as one text: joined by blanks, except that a GenBank
// ORGANISM keeps its name on a line of its own, before the taxonomy.
std::string field_text(const flatfile::Field& f) {
    std::string v = f.lines.empty() ? "" : f.lines.front();
    for (std::size_t k = 1; k < f.lines.size(); ++k) {
        // The line break goes in only before the second line; add_field cuts the ORGANISM text
        // there to part the name from the taxonomy.
        if (!v.empty()) v += k == 1 && f.key == "ORGANISM" ? "\n" : " ";
        v += f.lines[k];
    }
    return v;
}

// Opens a reference when a field such as AUTHORS comes before any REFERENCE or RN, since back()
// needs a non-empty list.
Reference& reference(Entry* e) {
    if (e->references.empty()) e->references.emplace_back();
    return e->references.back();
}

void add_field(const std::string& key, const std::string& v, Entry* e) {
    if (key == "REFERENCE" || key == "RN") {
        e->references.emplace_back();
    } else if (key == "DEFINITION" || key == "DE") {
        e->name = v;
    } else if (key == "ACCESSION" || key == "AC") {
        for (const std::string& a : split_list(v, key == "AC" ? ';' : ' ')) e->accessions.push_back(a);
    } else if (key == "KEYWORDS" || key == "KW") {
        e->keywords = split_list(v, ';');
    } else if (key == "SOURCE") {
        if (!v.empty()) e->sources.push_back(v);
    } else if (key == "ORGANISM") {
        const auto nl = v.find('\n');
        const std::string name = trim(v.substr(0, nl));
        if (!name.empty()) e->organisms.push_back(name);
        if (nl != std::string::npos) e->taxonomy = split_list(v.substr(nl + 1), ';');
    } else if (key == "OS") {
        if (!v.empty()) e->organisms.push_back(v);
    } else if (key == "OC") {
        for (const std::string& t : split_list(v, ';')) e->taxonomy.push_back(t);
    } else if (key == "AUTHORS" || key == "RA") {
        reference(e).authors = strip_suffix(v, ';');
    } else if (key == "CONSRTM" || key == "RG") {
        // A consortium stands in only while the reference has no authors; an AUTHORS or RA field
        // that follows replaces it.
        if (reference(e).authors.empty()) reference(e).authors = strip_suffix(v, ';');
    } else if (key == "TITLE" || key == "RT") {
        // The ';' must go first, or the closing quote would not be the last character: "Gene map";
        // with its quotes becomes Gene map, and a lone ';' becomes an empty title.
        std::string t = strip_suffix(v, ';');
        if (t.size() >= 2 && t.front() == '"' && t.back() == '"') t = t.substr(1, t.size() - 2);
        reference(e).title = t;
    } else if (key == "JOURNAL" || key == "RL") {
        reference(e).citation = v;
    } else if (key == "REMARK" || key == "RC") {
        reference(e).remark = v;
    } else if (key == "COMMENT" || key == "CC") {
        e->comment = e->comment.empty() ? v : e->comment + " " + v;
    }
}

}  // namespace

bool bank_entry(const flatfile::Record& record, Entry* entry, flatfile::Error* error) {
    Entry e;
    e.index_name = record.name;
    e.sequence = record.letters;
    for (const flatfile::Field& f : record.fields) add_field(f.key, field_text(f), &e);
    for (const flatfile::Feature& f : record.features) {
        flatfile::Location location;
        if (!flatfile::parse_location(f.location, &location)) {
            error->line = f.line;
            error->message = "cannot read the feature location \"" + flatfile::excerpt(f.location) + "\"";
            return false;
        }
        bankwrite::Feature feature;
        // The text keeps the location as written, remote parts included, so a feature lying wholly
        // on other entries is still stored, with no intervals.
        feature.text = f.key + ": " + f.location;
        for (const std::string& q : f.qualifiers) feature.text += " " + q;
        // Parts on other entries have no place in this one.
        for (const flatfile::Part& p : location.parts)
            if (!p.remote) feature.intervals.push_back({static_cast<i32>(p.first), static_cast<i32>(p.last)});
        e.features.push_back(std::move(feature));
    }
    *entry = std::move(e);
    return true;
}

}  // namespace mkbank
