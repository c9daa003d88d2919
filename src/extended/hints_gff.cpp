/*
 * Reads tab-separated annotation text line by line and appends a hint for each feature of a known
 * type to the list of its sequence. Lines of other types are counted and skipped before their
 * coordinates are looked at, while a malformed line of a known type ends the parse with its line
 * number. Hints and counts gathered before such an error stay in the caller's map and report. The
 * file reader loads the whole file and hands it to the text parser.
 */
#include "extended/hints_gff.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

namespace extended {
namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold.
std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Signs, spaces and decimals are refused, and v is left alone on failure. The limit of 12 digits
// keeps the value well inside a 64-bit long.
bool whole_number(const std::string& s, long& v) {
    if (s.empty() || s.size() > 12 || !std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
        return false;
    v = std::strtol(s.c_str(), nullptr, 10);
    return true;
}

// Expects type in lower case already; kind is set only when true is returned.
bool kind_of(const std::string& type, HintKind& kind) {
    static const std::vector<std::pair<std::string, HintKind>> kinds = {
        {"cds", HintKind::cds},          {"coding_exon", HintKind::cds},       {"exon", HintKind::exon},
        {"match_part", HintKind::exon},  {"hsp", HintKind::exon},              {"cdna_match", HintKind::exon},
        {"est_match", HintKind::exon},   {"protein_match", HintKind::exon},    {"expressed_sequence_match", HintKind::exon},
        {"intron", HintKind::intron},    {"start_codon", HintKind::start},     {"stop_codon", HintKind::stop},
    };
    for (const auto& [name, k] : kinds)
        if (type == name) {
            kind = k;
            return true;
        }
    return false;
}

}  // namespace

bool parse_hints_gff(const std::string& text, const std::string& name, std::map<std::string, Hints>& out,
                     HintsFileReport& report, std::string& error) {
    std::istringstream in(text);
    std::string line;
    long line_no = 0;
    auto fail = [&](const std::string& what) {
        error = name + ":" + std::to_string(line_no) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++line_no;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // This test must come before the one for '#', which would skip the marker as a comment and
        // let the sequence lines after it be read as features.
        if (line.rfind("##FASTA", 0) == 0) break;
        if (line.empty() || line[0] == '#' || std::all_of(line.begin(), line.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }))
            continue;
        std::vector<std::string> col;
        std::size_t from = 0;
        // Splitting by hand keeps empty columns, so later columns hold their index. The text after
        // the last tab is added below the loop.
        for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) col.push_back(line.substr(from, tab - from));
        col.push_back(line.substr(from));
        if (col.size() < 8) return fail("expected 9 tab-separated columns, found " + std::to_string(col.size()));
        ++report.lines;
        HintKind kind;
        if (!kind_of(lower(col[2]), kind)) {
            ++report.ignored;
            continue;
        }
        long first = 0, last = 0;
        if (!whole_number(col[3], first) || !whole_number(col[4], last) || first < 1)
            return fail("start and end must be whole numbers from 1 ('" + col[3] + "', '" + col[4] + "')");
        if (last < first) return fail("end " + col[4] + " before start " + col[3]);
        const std::string& strand = col[6];
        if (strand != "+" && strand != "-") return fail("strand must be + or - for " + col[2] + ", not '" + strand + "'");
        int phase = -1;
        if (col[7] == "0" || col[7] == "1" || col[7] == "2") phase = col[7][0] - '0';
        else if (col[7] != ".") return fail("phase must be 0, 1, 2 or ., not '" + col[7] + "'");
        // The phase of an exon line is checked like the others but then dropped, since these types
        // count as evidence of unknown frame.
        if (kind == HintKind::exon) phase = -1;
        // Both ends are inclusive, so a codon at 100 to 102 has a difference of 2.
        if ((kind == HintKind::start || kind == HintKind::stop) && last - first != 2)
            return fail(col[2] + " must span 3 bases");
        Hint h{kind, first, last, strand[0], phase, 1.0, col[1]};
        // Indexing creates the entry on first sight of a sequence, with default weights; later
        // calls with the same map add to it.
        out[col[0]].items.push_back(h);
        ++report.hints;
    }
    return true;
}

bool read_hints_gff(const std::string& path, std::map<std::string, Hints>& out, HintsFileReport& report,
                    std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return parse_hints_gff(text.str(), path, out, report, error);
}

}  // namespace extended
