#include "batch/models.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>
#include <set>
#include <sstream>

#include "batch/gff3.h"
#include "common/cli.h"

namespace batch {

namespace {

bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The pass number of "SEQID.pN.SUFFIX", or 0.
int pass_of(const std::string& id, const std::string& suffix) {
    if (!ends_with(id, suffix)) return 0;
    std::string head = id.substr(0, id.size() - suffix.size());
    size_t p = head.rfind(".p");
    if (p == std::string::npos || p + 2 >= head.size()) return 0;
    for (size_t i = p + 2; i < head.size(); i++) {
        if (head[i] < '0' || head[i] > '9') return 0;
    }
    return std::atoi(head.c_str() + p + 2);
}

std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(s);
    while (std::getline(in, field, sep)) out.push_back(field);
    return out;
}

// The value of attribute `key` in a GFF3 attribute column.
std::string attribute(const std::string& column, const std::string& key) {
    for (const std::string& a : split(column, ';')) {
        if (a.rfind(key + "=", 0) == 0) return a.substr(key.size() + 1);
    }
    return "";
}

// The model a GFF3 line belongs to: its seqid and pass number (0: none).
std::pair<std::string, int> gff3_model(const std::vector<std::string>& f) {
    if (f.size() < 9) return {"", 0};
    if (f[2] == "gene") return {f[0], pass_of(attribute(f[8], "ID"), ".gene")};
    if (f[2] == "mRNA" || f[2] == "exon" || f[2] == "CDS" || f[2] == "stop_codon") {
        return {f[0], pass_of(attribute(f[8], "Parent"), f[2] == "mRNA" ? ".gene" : ".mRNA")};
    }
    return {"", 0};
}

// The model of a FASTA title ">SEQID.pN.gene SEQID:A-B(+) exons=..." (pass 0: a region).
ModelPlace fasta_model(const std::string& title) {
    ModelPlace m{"", 0, '+', {}};
    std::vector<std::string> words = split(title.substr(1), ' ');
    if (words.size() < 3 || words[2].rfind("exons=", 0) != 0) return m;
    m.pass_no = pass_of(words[0], ".gene");
    m.seqid = words[0].substr(0, words[0].rfind(".p"));
    m.strand = ends_with(words[1], "(-)") ? '-' : '+';
    for (const std::string& e : split(words[2].substr(6), ',')) {
        long a = 0, b = 0;
        if (std::sscanf(e.c_str(), "%ld-%ld", &a, &b) == 2) m.exons.push_back({a, b});
    }
    return m;
}

// Letters between a model's exons and the nearest edge its window shares
// with a neighbouring window; a window edge at a record end is no edge.
long edge_distance(const ModelPlace& m, const std::vector<Window>& windows) {
    size_t w = static_cast<size_t>((m.pass_no - 1) / 2);
    if (w >= windows.size()) return 0;
    const Window& win = windows[w];
    long best = -1;
    for (const Interval& e : m.exons) {
        if (w > 0) best = best < 0 ? e.first - 1 - win.offset : std::min(best, e.first - 1 - win.offset);
        if (w + 1 < windows.size()) {
            long d = win.offset + win.length - e.last;
            best = best < 0 ? d : std::min(best, d);
        }
    }
    return best;
}

std::pair<long, long> span(const ModelPlace& m) {
    long a = m.exons.front().first, b = m.exons.front().last;
    for (const Interval& e : m.exons) {
        a = std::min(a, e.first);
        b = std::max(b, e.last);
    }
    return {a, b};
}

}  // namespace

std::vector<bool> models_kept(const std::vector<ModelPlace>& models,
                              const std::map<std::string, std::vector<Window>>& windows) {
    std::vector<bool> kept(models.size(), true);
    std::vector<size_t> order;
    std::vector<long> distance(models.size(), 0);
    for (size_t i = 0; i < models.size(); i++) {
        auto w = windows.find(models[i].seqid);
        if (w == windows.end() || w->second.size() < 2 || models[i].exons.empty()) continue;
        distance[i] = edge_distance(models[i], w->second);
        order.push_back(i);
    }
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (distance[a] != distance[b]) return distance[a] > distance[b];
        return models[a].pass_no < models[b].pass_no;
    });
    // The chosen models of each record and strand by the start of their
    // span: one that overlaps [a, b] starts within the longest span before a.
    std::map<std::pair<std::string, char>, std::multimap<long, size_t>> chosen;
    long longest = 0;
    for (size_t i : order) {
        auto [a, b] = span(models[i]);
        longest = std::max(longest, b - a);
    }
    for (size_t i : order) {
        const ModelPlace& x = models[i];
        auto [a, b] = span(x);
        auto& near = chosen[{x.seqid, x.strand}];
        for (auto it = near.lower_bound(a - longest); it != near.end() && it->first <= b; ++it) {
            const ModelPlace& y = models[it->second];
            auto [c, d] = span(y);
            if ((x.pass_no - 1) / 2 != (y.pass_no - 1) / 2 && a <= d && c <= b) {
                kept[i] = false;
                break;
            }
        }
        if (kept[i]) near.insert({a, i});
    }
    return kept;
}

int tidy_model_parts(const BatchOptions& opt, const std::vector<InputRecord>& records,
                     const std::vector<PartPlace>& places, const std::string& gff3_part,
                     const std::string& proteins_part, std::set<ModelKey>* dropped) {
    if (gff3_part.empty() && proteins_part.empty()) return BATCH_OK;
    std::map<std::string, std::vector<Window>> windows;
    if (opt.tile_length > 0) {
        for (const InputRecord& r : records) {
            windows[r.seqid] = tile_windows(r.analysed, opt.tile_length, opt.tile_overlap);
        }
    }
    // The models, in the order of the parts: from the GFF3 when it is asked
    // for, else from the protein titles.
    using Key = ModelKey;
    std::vector<ModelPlace> models;
    std::map<Key, size_t> index;
    std::set<Key> marked;
    auto model = [&](const Key& key) -> ModelPlace& {
        auto [it, added] = index.emplace(key, models.size());
        if (added) models.push_back({key.first, key.second, '+', {}});
        return models[it->second];
    };
    for (const PartPlace& place : places) {
        std::FILE* part = open_part(place, gff3_part.empty() ? proteins_part.c_str() : gff3_part.c_str());
        if (!part) continue;
        if (!gff3_part.empty()) {
            for_each_line(part, [&](const std::string& line) {
                std::vector<std::string> f = split(line, '\t');
                Key key = gff3_model(f);
                if (key.second == 0) return;
                ModelPlace& m = model(key);
                if (f[2] == "exon") {
                    m.strand = f[6].empty() ? '+' : f[6][0];
                    m.exons.push_back({std::atol(f[3].c_str()), std::atol(f[4].c_str())});
                }
                if (f[2] == "mRNA" && ends_with(f[8], std::string(";") + INTERNAL_STOP_ATTRIBUTE)) marked.insert(key);
            });
        } else {
            for_each_line(part, [&](const std::string& line) {
                if (line.empty() || line[0] != '>') return;
                ModelPlace found = fasta_model(line);
                if (found.pass_no == 0) return;
                Key key{found.seqid, found.pass_no};
                model(key) = found;
                if (ends_with(line, std::string(" ") + INTERNAL_STOP_WORD)) marked.insert(key);
            });
        }
        close_part(place, part);
    }
    std::vector<bool> kept = models_kept(models, windows);
    dropped->clear();
    for (size_t i = 0; i < models.size(); i++) {
        if (!kept[i]) dropped->insert({models[i].seqid, models[i].pass_no});
    }
    size_t n_marked = 0;
    for (const Key& k : marked) n_marked += dropped->count(k) ? 0 : 1;
    if (n_marked > 0) {
        warn(opt, "%zu of %zu gene models have an internal stop codon in their spliced CDS (marked %s)",
                   n_marked, models.size() - dropped->size(), INTERNAL_STOP_WORD);
    }
    return BATCH_OK;
}

bool gff3_line_dropped(const std::string& line, const std::set<ModelKey>& dropped) {
    return !dropped.empty() && dropped.count(gff3_model(split(line, '\t')));
}

bool protein_title_dropped(const std::string& title, const std::set<ModelKey>& dropped) {
    // A protein title names its record as the GFF3 encodes it.
    ModelPlace m = fasta_model(title);
    return m.pass_no != 0 && dropped.count({m.seqid, m.pass_no});
}

}  // namespace batch
