/*
 * Reads GFF3 or protein FASTA lines in part order and passes them on without the gene models that
 * lose to an overlapping model of another window. ModelLines cuts the lines into pieces and queues
 * them, while ModelChoice groups the overlapping models and decides each one's fate. The two run
 * in step: the n-th model piece queued belongs to the n-th model added, so a piece leaves the
 * queue only when its model is decided. Text that belongs to no model waits behind earlier models,
 * which keeps the output in input order. The end of input must be signalled through finish, or the
 * last groups stay undecided and their text is held back.
 */
#include "batch/models.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <map>
#include <sstream>

#include "batch/gff3.h"
#include "common/cli.h"

namespace batch {

namespace {

// The length test comes first because s.size() - tail.size() would wrap round for a shorter s.
bool ends_with(const std::string& s, const std::string& tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The pass number of "SEQID.pN.SUFFIX", or 0.
int pass_of(const std::string& id, const std::string& suffix) {
    // With suffix ".gene", "chr1.p3.gene" leaves the head "chr1.p3" and gives 3. The last ".p"
    // counts, so a seqid may hold ".p" itself. Anything but digits after it gives 0, which callers
    // read as no model.
    if (!ends_with(id, suffix)) return 0;
    std::string head = id.substr(0, id.size() - suffix.size());
    size_t p = head.rfind(".p");
    if (p == std::string::npos || p + 2 >= head.size()) return 0;
    for (size_t i = p + 2; i < head.size(); i++) {
        if (head[i] < '0' || head[i] > '9') return 0;
    }
    return std::atoi(head.c_str() + p + 2);
}

// Empty fields between separators are kept, but one after the last separator is not: "a;;b;" gives
// "a", "" and "b". A GFF3 line whose ninth column is empty therefore has eight fields.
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
        // The match includes the equals sign and is tied to the start of the field, so the key
        // "ID" does not find "geneID=x".
        if (a.rfind(key + "=", 0) == 0) return a.substr(key.size() + 1);
    }
    return "";
}

// The model a GFF3 line belongs to: its seqid and pass number (0: none).
std::pair<std::string, int> gff3_model(const std::vector<std::string>& f) {
    if (f.size() < 9) return {"", 0};
    // A gene names its pass in its own ID, an mRNA in its Parent gene, and the parts of an mRNA in
    // their Parent mRNA. All these lines give the same key, which is how ModelLines recognises
    // them as one model.
    if (f[2] == "gene") return {f[0], pass_of(attribute(f[8], "ID"), ".gene")};
    if (f[2] == "mRNA" || f[2] == "exon" || f[2] == "CDS" || f[2] == "stop_codon") {
        return {f[0], pass_of(attribute(f[8], "Parent"), f[2] == "mRNA" ? ".gene" : ".mRNA")};
    }
    return {"", 0};
}

// The seqid and pass number of a name "SEQID.pN.SUFFIX" (pass 0: none).
int pass_of_name(const std::string& name, std::string* seqid) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    // The dot stays on the name as the suffix to strip, so whatever follows the last dot is
    // accepted. `seqid` is written only when a pass number is found.
    int pass_no = pass_of(name.substr(0, dot + 1), ".");
    if (pass_no != 0) *seqid = name.substr(0, name.rfind(".p", dot));
    return pass_no;
}

// The model of a FASTA title ">SEQID.pN.gene SEQID:A-B(+) exons=..." (pass 0: a region).
ModelPlace fasta_model(const std::string& title) {
    ModelPlace m{"", 0, '+', {}};
    std::vector<std::string> words = split(title.substr(1), ' ');
    // The third word decides: without "exons=" the title is no gene model and the pass stays 0.
    if (words.size() < 3 || words[2].rfind("exons=", 0) != 0) return m;
    m.pass_no = pass_of(words[0], ".gene");
    m.seqid = words[0].substr(0, words[0].rfind(".p"));
    m.strand = ends_with(words[1], "(-)") ? '-' : '+';
    // "exons=10-50,80-120" gives two intervals; an entry that is not two numbers is passed over.
    for (const std::string& e : split(words[2].substr(6), ',')) {
        long a = 0, b = 0;
        if (std::sscanf(e.c_str(), "%ld-%ld", &a, &b) == 2) m.exons.push_back({a, b});
    }
    return m;
}

}  // namespace

// The records are held by reference, so the vector must outlive this object.
ModelChoice::ModelChoice(const BatchOptions& opt, const std::vector<InputRecord>& records)
    : records_(records), tile_length_(opt.tile_length), tile_overlap_(opt.tile_overlap) {}

void ModelChoice::reach(const std::string& seqid, int pass_no) {
    if (seqid != seqid_) {
        // Models of different records never compete, so a new seqid settles all open groups.
        close_groups(LONG_MAX);
        seqid_ = seqid;
        // The records come in the order of the parts.
        size_t r = record_;
        while (r < records_.size() && records_[r].seqid != seqid) r++;
        // If the seqid is not found, record_ stays where it was and tiled_ is false, so the models
        // of this seqid are kept without comparison.
        tiled_ = r < records_.size() && tile_length_ > 0 &&
                 tile_count(records_[r].analysed, tile_length_, tile_overlap_) > 1;
        if (r < records_.size()) record_ = r;
    }
    if (!tiled_) return;
    // Models of this window and later ones start within it or after it.
    const long total = records_[record_].analysed;
    // Each window has two pass numbers: 1 and 2 belong to window 0, 3 and 4 to window 1.
    size_t w = static_cast<size_t>((pass_no - 1) / 2);
    if (w < tile_count(total, tile_length_, tile_overlap_)) {
        // Offsets count the letters before the window, while exon positions start at 1. With an
        // offset of 900 the window begins at letter 901, so groups whose last letter is 900 or
        // less are settled.
        close_groups(tile_window(total, tile_length_, tile_overlap_, w).offset + 1);
    }
}

void ModelChoice::add(ModelPlace m, bool marked) {
    reach(m.seqid, m.pass_no);
    // Numbers run on over all models ever added, so those stored in the groups stay valid while
    // take() removes models from the front.
    const size_t number = first_number_ + models_.size();
    models_.push_back({m.pass_no, marked, 0, 0, 0, Model::waiting});
    Model& x = models_.back();
    // Without a neighbouring window, or without exons to compare, there is nothing to compete with
    // and the model is kept at once.
    if (!tiled_ || m.exons.empty()) {
        decide(&x, true);
        return;
    }
    x.first = m.exons.front().first;
    x.last = m.exons.front().last;
    for (const Interval& e : m.exons) {
        x.first = std::min(x.first, e.first);
        x.last = std::max(x.last, e.last);
    }
    // Letters between the model's exons and the nearest edge its window
    // shares with a neighbouring window; a window edge at a record end is
    // no edge.
    const long total = records_[record_].analysed;
    const size_t n = tile_count(total, tile_length_, tile_overlap_);
    const size_t w = static_cast<size_t>((m.pass_no - 1) / 2);
    if (w < n) {
        const Window win = tile_window(total, tile_length_, tile_overlap_, w);
        long best = -1;
        for (const Interval& e : m.exons) {
            // In a middle window with offset 900 and length 1000, an exon 1000-1200 has 99 letters
            // before it and 700 after it, so it counts 99. The smallest value over all exons is
            // the model's distance; -1 means none has been measured yet.
            if (w > 0) best = best < 0 ? e.first - 1 - win.offset : std::min(best, e.first - 1 - win.offset);
            if (w + 1 < n) {
                long d = win.offset + win.length - e.last;
                best = best < 0 ? d : std::min(best, d);
            }
        }
        x.distance = best;
    }
    // The model joins every open group of its strand it overlaps.
    std::vector<Group>& open = groups_[m.strand == '+' ? 0 : 1];
    Group joined{x.first, x.last, {number}};
    // One sweep is enough although the span grows: the open groups of a strand never overlap one
    // another, so a group already passed over cannot touch one that is absorbed later.
    for (size_t g = 0; g < open.size();) {
        if (open[g].first <= joined.last && joined.first <= open[g].last) {
            joined.first = std::min(joined.first, open[g].first);
            joined.last = std::max(joined.last, open[g].last);
            joined.members.insert(joined.members.end(), open[g].members.begin(), open[g].members.end());
            open.erase(open.begin() + static_cast<long>(g));
        } else {
            g++;
        }
    }
    open.push_back(std::move(joined));
}

void ModelChoice::finish() { close_groups(LONG_MAX); }

bool ModelChoice::take(bool* kept) {
    // Models leave strictly in the order they were added, so a waiting one at the front holds back
    // later ones already decided.
    if (models_.empty() || models_.front().fate == Model::waiting) return false;
    *kept = models_.front().fate == Model::kept;
    models_.pop_front();
    first_number_++;
    return true;
}

void ModelChoice::decide(Model* m, bool kept) {
    m->fate = kept ? Model::kept : Model::dropped;
    kept_ += kept;
    kept_marked_ += kept && m->marked;
}

// Groups that end before `before` can overlap no later model: their models
// are chosen.
void ModelChoice::close_groups(long before) {
    for (std::vector<Group>& open : groups_) {
        for (size_t g = 0; g < open.size();) {
            // The comparison is strict: a group that ends exactly at `before` can still share that
            // letter with a coming model and stays open.
            if (open[g].last < before) {
                choose(open[g]);
                open.erase(open.begin() + static_cast<long>(g));
            } else {
                g++;
            }
        }
    }
}

// Farthest from an edge first: a model is dropped when it overlaps one of
// another window kept before it.
void ModelChoice::choose(const Group& group) {
    std::vector<size_t> order = group.members;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const Model &x = model(a), &y = model(b);
        // The number breaks the last tie, so the result does not depend on the order in which
        // groups were merged.
        if (x.distance != y.distance) return x.distance > y.distance;
        if (x.pass_no != y.pass_no) return x.pass_no < y.pass_no;
        return a < b;
    });
    // The kept models by the start of their span: one that overlaps
    // [first, last] starts within the longest span before first.
    std::multimap<long, size_t> kept;
    long longest = 0;
    // A kept model that reaches x.first cannot start more than the longest span before it. With x
    // starting at 5000 and a longest span of 800, the search begins at 4200.
    for (size_t i : order) longest = std::max(longest, model(i).last - model(i).first);
    for (size_t i : order) {
        Model& x = model(i);
        bool keep = true;
        for (auto it = kept.lower_bound(x.first - longest); it != kept.end() && it->first <= x.last; ++it) {
            const Model& y = model(it->second);
            // Models of the same window never drop each other, even where they overlap. Only kept
            // models are in the map, so a model that overlaps nothing but dropped ones is kept.
            if ((x.pass_no - 1) / 2 != (y.pass_no - 1) / 2 && x.first <= y.last && y.first <= x.last) {
                keep = false;
                break;
            }
        }
        decide(&x, keep);
        if (keep) kept.insert({x.first, i});
    }
}

ModelLines::ModelLines(const BatchOptions& opt, const std::vector<InputRecord>& records, bool gff3)
    : gff3_(gff3), choice_(opt, records) {}

void ModelLines::add(const std::string& line, const std::string& text, std::string* out) {
    if (gff3_) {
        std::vector<std::string> f = split(line, '\t');
        std::pair<std::string, int> key = gff3_model(f);
        // A line continues the open piece only if it names the same seqid and pass; otherwise the
        // open piece is closed and offered to the output first.
        if (key.second == 0 || !open_.model || key.first != open_model_.seqid || key.second != open_model_.pass_no) {
            end_piece();
            give(out);
            if (key.second == 0) {
                std::string seqid;
                int pass_no = f.size() >= 9 && f[2] == "CDS_region" ? pass_of_name(attribute(f[8], "ID"), &seqid) : 0;
                // A region line is no model, but it shows how far the part has come, which may
                // settle models waiting ahead of it.
                if (pass_no != 0) choice_.reach(f[0], pass_no);
                pending_.push_back({false, text});
                give(out);
                return;
            }
            open_ = {true, ""};
            open_model_ = {key.first, key.second, '+', {}};
            open_marked_ = false;
        }
        open_.text += text;
        // Exon lines alone supply the strand and the intervals. The field indexes are valid
        // because gff3_model gives a pass number only to lines of nine fields or more.
        if (f[2] == "exon") {
            open_model_.strand = f[6].empty() ? '+' : f[6][0];
            open_model_.exons.push_back({std::atol(f[3].c_str()), std::atol(f[4].c_str())});
        }
        // The mark is recognised only as the last attribute of the mRNA line.
        if (f[2] == "mRNA" && ends_with(f[8], std::string(";") + INTERNAL_STOP_ATTRIBUTE)) open_marked_ = true;
        return;
    }
    // Sequence lines belong to the title before them and share its fate.
    if (line.empty() || line[0] != '>') {
        open_.text += text;
        return;
    }
    end_piece();
    give(out);
    ModelPlace found = fasta_model(line);
    open_ = {found.pass_no != 0, text};
    if (found.pass_no != 0) {
        // A title already holds all the exons, so the model enters the choice here, before its
        // sequence is read; a GFF3 model has to wait for end_piece.
        choice_.add(std::move(found), ends_with(line, std::string(" ") + INTERNAL_STOP_WORD));
    } else {
        std::string seqid;
        int pass_no = pass_of_name(line.substr(1, line.find(' ') - 1), &seqid);
        if (pass_no != 0) choice_.reach(seqid, pass_no);
    }
}

void ModelLines::finish(std::string* out) {
    // The order matters: the last GFF3 model must be in the choice before it is finished, and all
    // fates must be known before the rest is given out.
    end_piece();
    choice_.finish();
    give(out);
}

// The piece read is complete: a GFF3 model is known once all its lines are.
void ModelLines::end_piece() {
    if (open_.model && gff3_) choice_.add(std::move(open_model_), open_marked_);
    // Model pieces are queued even when their text is empty, as in counting, because each must
    // match one take().
    if (open_.model || !open_.text.empty()) pending_.push_back(std::move(open_));
    open_ = {};
}

void ModelLines::give(std::string* out) {
    while (!pending_.empty()) {
        bool kept = true;
        // Each successful take() uses up one model, so it is called only for model pieces. A
        // waiting model ends the loop and holds back everything behind it.
        if (pending_.front().model && !choice_.take(&kept)) return;
        if (kept) *out += pending_.front().text;
        pending_.pop_front();
    }
}

void count_marked_models(const BatchOptions& opt, const std::vector<InputRecord>& records,
                        const std::vector<PartPlace>& places, const char* model_part, bool gff3) {
    // One object reads all the parts, so models of one record still compete when its windows lie
    // in different parts.
    ModelLines lines(opt, records, gff3);
    std::string given;
    for (const PartPlace& place : places) {
        std::FILE* part = open_part(place, model_part);
        if (!part) continue;
        for_each_line(part, [&](const std::string& line) {
            // The empty text keeps the output empty: only the choice and its counts are wanted
            // here.
            lines.add(line, "", &given);
        });
        close_part(place, part);
    }
    lines.finish(&given);
    const ModelChoice& choice = lines.choice();
    if (choice.kept_marked() > 0) {
        warn(opt, "%zu of %zu gene models have an internal stop codon in their spliced CDS (marked %s)",
             choice.kept_marked(), choice.kept(), INTERNAL_STOP_WORD);
    }
}

}  // namespace batch
