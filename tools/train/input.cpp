/*
 * Turns annotated sequence files of several formats into training sequences with their CDS lists,
 * and also reads plain named sequences. The format is judged from the start of each text. GenBank
 * and EMBL records become training sequences at once, while FASTA sequences and GFF3 features are
 * collected over all files and matched by sequence name at the end, so their order does not
 * matter. Coordinates change on the way from 1-based inclusive to 0-based with an exclusive end.
 * Failures return false with a message in `error`.
 */
#include "train/input.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <map>

#include "common/annotated.h"
#include "sequence/flatfile.h"

namespace train_input {
namespace {

enum class Kind { flat, fasta, gff };

// Whatever is neither FASTA nor GFF3 counts as a flat file, empty text included, and is left for
// the record parser to judge.
Kind kind_of(const std::string& text) {
    std::size_t i = text.find_first_not_of(" \t\r\n");
    if (i != std::string::npos && text[i] == '>') return Kind::fasta;
    // For blank text the search gives npos, and comparing from there would throw, so position 0 is
    // used instead.
    if (text.compare(i == std::string::npos ? 0 : i, 13, "##gff-version") == 0) return Kind::gff;
    return Kind::flat;
}

// The next line of `text` from `pos`, without its line end.
bool next_line(const std::string& text, std::size_t& pos, std::string& line) {
    if (pos >= text.size()) return false;
    // npos is the largest possible value, so the minimum also ends a last line that has no
    // newline.
    std::size_t end = std::min(text.find('\n', pos), text.size());
    line = text.substr(pos, end - pos);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    pos = end + 1;
    return true;
}

// The records of a FASTA, GenBank or EMBL text; false with the first fault.
bool parse_records(const std::string& path, const std::string& text, std::vector<flatfile::Record>& out,
                   std::string& error) {
    flatfile::Error e;
    if (flatfile::read_records(text, true, &out, &e)) return true;
    error = path + ":" + std::to_string(e.line) + ": " + e.message;
    return false;
}

void parse_fasta(const std::string& text, std::vector<std::pair<std::string, std::string>>& out) {
    std::vector<flatfile::Record> records;
    flatfile::Error e;
    flatfile::read_records(text, true, &records, &e);
    for (flatfile::Record& r : records) out.push_back({r.name, std::move(r.letters)});
}

// One CDS put together from its GFF3 lines. When parse_gff returns, the parts stand in transcript
// order, 5' exon first.
struct GffCds {
    std::string seqid;
    std::vector<extended::Interval> parts;
    bool reverse = false, partial = false, pseudo = false;
};

// CDS lines grouped by their Parent (or ID); the ##FASTA section, if any,
// goes to `fasta`.
bool parse_gff(const std::string& path, const std::string& text, std::vector<GffCds>& out,
               std::vector<std::pair<std::string, std::string>>& fasta, std::string& error) {
    // Maps sequence and parent to an index in `out`, which stays valid while the vector grows. The
    // map is local, so equal IDs in two files remain separate CDS.
    std::map<std::string, std::size_t> by_parent;
    std::size_t pos = 0;
    std::string line;
    long number = 0;
    while (next_line(text, pos, line)) {
        ++number;
        // Tested before the comment lines are skipped, since it starts with '#' too. `pos` already
        // points past this line, so the rest of the text is the FASTA section.
        if (line.rfind("##FASTA", 0) == 0) {
            parse_fasta(text.substr(pos), fasta);
            break;
        }
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> col;
        std::size_t a = 0;
        for (int k = 0; k < 9; ++k) {
            // The ninth column takes all that remains of the line; a missing tab leaves fewer than
            // nine and is reported below.
            std::size_t b = k < 8 ? line.find('\t', a) : line.size();
            if (b == std::string::npos) break;
            col.push_back(line.substr(a, b - a));
            a = b + 1;
        }
        if (col.size() != 9) {
            error = path + ":" + std::to_string(number) + ": not 9 tab-separated columns";
            return false;
        }
        if (col[2] != "CDS") continue;
        char* e1 = nullptr;
        char* e2 = nullptr;
        long first = std::strtol(col[3].c_str(), &e1, 10), last = std::strtol(col[4].c_str(), &e2, 10);
        // A character left over after the number means the field was not a plain integer; an empty
        // field reads as 0 and fails the lower limit.
        if (*e1 || *e2 || first < 1 || last < first || (col[6] != "+" && col[6] != "-")) {
            error = path + ":" + std::to_string(number) + ": bad CDS coordinates or strand";
            return false;
        }
        std::string attrs = col[8], parent;
        auto attr = [&](const std::string& key) {
            // The added ';' makes only whole keys match, so "ID" is not found inside another key.
            // It also shifts positions by one: in "ID=c1;Parent=t1" Parent is found at 6, and its
            // value starts at 6 + 6 + 1 = 13 of `attrs`.
            std::size_t k = (";" + attrs).find(";" + key + "=");
            if (k == std::string::npos) return std::string();
            std::size_t v = k + key.size() + 1;
            return attrs.substr(v, attrs.find(';', v) - v);
        };
        parent = attr("Parent");
        if (parent.empty()) parent = attr("ID");
        // A line with neither attribute becomes a CDS of its own.
        if (parent.empty()) parent = "line" + std::to_string(number);
        auto [it, fresh] = by_parent.try_emplace(col[0] + "\t" + parent, out.size());
        if (fresh) out.push_back({col[0], {}, col[6] == "-", false, false});
        GffCds& c = out[it->second];
        // Columns 101 and 200 become 100 and 200, so the end minus the begin is the length.
        c.parts.push_back({first - 1, last});
        if (attr("partial") == "true" || !attr("start_range").empty() || !attr("end_range").empty()) c.partial = true;
        if (attr("pseudo") == "true") c.pseudo = true;
    }
    for (GffCds& c : out) {
        // Sorting first makes the result independent of the line order in the file. `out` may hold
        // CDS from earlier files, and going over them again leaves them unchanged.
        std::sort(c.parts.begin(), c.parts.end(), [](auto& x, auto& y) { return x.begin < y.begin; });
        if (c.reverse) std::reverse(c.parts.begin(), c.parts.end());
    }
    return true;
}

// An empty list asks for everything. An empty `b` means there is no second name and matches
// nothing.
bool wanted(const std::vector<std::string>& entries, const std::string& a, const std::string& b) {
    return entries.empty() || std::find(entries.begin(), entries.end(), a) != entries.end() ||
           (!b.empty() && std::find(entries.begin(), entries.end(), b) != entries.end());
}

}  // namespace

// Appends to `out`; after a failure it may already hold sequences from earlier files.
bool read_training(const std::vector<std::string>& files, const std::vector<std::string>& entries,
                   std::vector<extended::TrainingSequence>& out, std::string& error) {
    std::vector<std::pair<std::string, std::string>> fasta;
    std::vector<GffCds> gff;
    for (const std::string& path : files) {
        std::string text;
        if (!flatfile::read_file(path, &text, &error)) return false;
        Kind kind = kind_of(text);
        if (kind == Kind::fasta) {
            parse_fasta(text, fasta);
        } else if (kind == Kind::gff) {
            if (!parse_gff(path, text, gff, fasta, error)) return false;
        } else {
            std::vector<flatfile::Record> records;
            if (!parse_records(path, text, records, error)) return false;
            if (records.empty()) {
                error = path + ": no GenBank, EMBL, FASTA or GFF3 content";
                return false;
            }
            for (flatfile::Record& r : records) {
                if (!wanted(entries, r.name, annotated::first_accession(r))) continue;
                extended::TrainingSequence ts;
                ts.name = r.name;
                for (const flatfile::Cds& c : flatfile::cds_features(r)) {
                    extended::TrainingCds t;
                    t.reverse = c.minus;
                    t.pseudo = c.is_pseudogene();
                    for (const flatfile::Part& p : c.parts) {
                        t.parts.push_back({p.first - 1, p.last});
                        t.partial = t.partial || p.open_first || p.open_last;
                    }
                    // Such a CDS is not dropped but stays in the list marked partial.
                    if (!c.usable || c.codon_start != 1) t.partial = true;
                    ts.cds.push_back(t);
                }
                // Moved only after the loop above has finished with the record.
                ts.sequence = std::move(r.letters);
                out.push_back(std::move(ts));
            }
        }
    }
    // Can only be judged after the last file, because the sequences may come later than the
    // features.
    if (!gff.empty() && fasta.empty()) {
        error = "GFF3 features given without their sequences (a FASTA file or a ##FASTA section)";
        return false;
    }
    for (auto& [name, seq] : fasta) {
        if (!wanted(entries, name, "")) continue;
        extended::TrainingSequence ts;
        ts.name = name;
        ts.sequence = seq;
        // Features naming a sequence that was not given are passed over; a sequence without
        // features gets an empty CDS list.
        for (const GffCds& c : gff)
            if (c.seqid == name) ts.cds.push_back({c.parts, c.reverse, c.partial, c.pseudo});
        out.push_back(std::move(ts));
    }
    if (!entries.empty() && out.empty()) {
        error = "none of the entries asked for is in the input";
        return false;
    }
    return true;
}

bool read_sequences(const std::string& path, std::vector<std::pair<std::string, std::string>>& out, std::string& error) {
    std::string text;
    if (!flatfile::read_file(path, &text, &error)) return false;
    std::vector<flatfile::Record> records;
    if (!parse_records(path, text, records, error)) return false;
    for (flatfile::Record& r : records) out.push_back({r.name, std::move(r.letters)});
    if (out.empty()) {
        error = path + ": no sequence";
        return false;
    }
    return true;
}

}  // namespace train_input
