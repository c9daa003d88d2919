// Annotated entries as the training and evaluation tools take them: each
// GenBank or EMBL entry's name, first accession, letters and CDS features,
// and the genes kept out of training. Header-only, shared by
// orvellacite-mkmat, orvellacite-mkdict and orvellacite-evaluate.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "sequence/flatfile.h"

namespace annotated {

struct Entry {
    std::string locus;      // LOCUS name or EMBL ID
    std::string accession;  // first accession
    std::string sequence;   // upper case
    std::vector<flatfile::Cds> cds;
};

// The first word of a record's first ACCESSION (EMBL AC) line.
inline std::string first_accession(const flatfile::Record& r) {
    for (const flatfile::Field& f : r.fields) {
        if (f.key != "ACCESSION" && f.key != "AC") continue;
        const std::string& text = f.lines.front();
        return text.substr(0, text.find_first_of(" ;"));
    }
    return "";
}

// Appends the entries of a flat file (gzip accepted) that hold letters or
// CDS; a file that cannot be read, breaks the layout or holds no entry is
// an error, with a message naming it.
inline bool read_entries(const std::string& path, std::vector<Entry>& entries, std::string& error) {
    std::string text;
    if (!flatfile::read_file(path, &text, &error)) return false;
    std::vector<flatfile::Record> records;
    flatfile::Error e;
    if (!flatfile::read_records(text, false, &records, &e)) {
        error = path + ":" + std::to_string(e.line) + ": " + e.message;
        return false;
    }
    std::size_t before = entries.size();
    for (flatfile::Record& r : records) {
        Entry entry{r.name, first_accession(r), std::move(r.letters), flatfile::cds_features(r)};
        if (!entry.sequence.empty() || !entry.cds.empty()) entries.push_back(std::move(entry));
    }
    if (entries.size() == before) {
        error = path + ": no GenBank or EMBL entry";
        return false;
    }
    return true;
}

// Genes kept out of training for validation: lines "ENTRY:GENE" as the
// protein corpus titles name them (ENTRY the locus name or accession,
// GENE the gene name or the first word of the product), or a bare "ENTRY"
// for all of an entry; "#" starts a comment. A listed gene is left out of
// every training set, and the DNA within `kFlank` bases of it is left out
// of the non-coding background.
struct Holdout {
    static constexpr long kFlank = 1000;
    std::vector<std::string> names;

    bool load(const std::string& path, std::string& error) {
        std::string text;
        if (!flatfile::read_file(path, &text, &error)) return false;
        for (std::size_t pos = 0; pos < text.size();) {
            std::size_t end = std::min(text.find('\n', pos), text.size());
            std::string line = text.substr(pos, end - pos);
            pos = end + 1;
            line = line.substr(0, line.find('#'));
            const auto a = line.find_first_not_of(" \t\r");
            if (a == std::string::npos) continue;
            names.push_back(line.substr(a, line.find_last_not_of(" \t\r") - a + 1));
        }
        return true;
    }
    bool empty() const { return names.empty(); }
    bool has(const std::string& name) const { return std::find(names.begin(), names.end(), name) != names.end(); }
    bool holds_entry(const Entry& e) const { return has(e.locus) || has(e.accession); }
    // The gene is listed by name (whole entries do not count).
    bool names_gene(const Entry& e, const flatfile::Cds& c) const {
        std::string gene = c.gene.substr(0, c.gene.find(' '));
        return has(e.locus + ":" + gene) || has(e.accession + ":" + gene);
    }
    bool holds(const Entry& e, const flatfile::Cds& c) const { return holds_entry(e) || names_gene(e, c); }
    // A corpus title "SOURCE ENTRY:GENE rest": its second word.
    bool holds_title(const std::string& title) const {
        std::size_t a = title.find(' ');
        if (a == std::string::npos) return false;
        std::size_t b = title.find(' ', a + 1);
        std::string word = title.substr(a + 1, b == std::string::npos ? std::string::npos : b - a - 1);
        return has(word) || has(word.substr(0, word.find(':')));
    }
};

}  // namespace annotated
