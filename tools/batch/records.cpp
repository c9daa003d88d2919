/*
 * Turns sequence file text into Records and lays out overlapping windows over a length.
 * read_records has the flat-file reader parse the whole text, then record_of takes over each
 * result's letters and reduces its CDS locations to the intervals that direct_cds_intervals later
 * gathers. The window functions work on lengths alone and share tile_count, so they agree on which
 * window is last.
 */
#include "batch/records.h"

#include <algorithm>

#include "sequence/flatfile.h"

namespace batch {

bool record_of(flatfile::Record& r, Record* record, std::string* error) {
    const bool flat = r.format == flatfile::Format::genbank || r.format == flatfile::Format::embl;
    *record = Record{r.name, std::move(r.letters), flat, {}};
    for (const flatfile::Cds& c : flatfile::cds_features(r)) {
        if (c.pseudo) continue;
        if (!c.readable) {
            *error = "line " + std::to_string(c.line) + ": unreadable location " + c.location;
            return false;
        }
        Cds cds{{}, false};
        for (const flatfile::Part& p : c.parts) {
            // Set before the filter below, so one minus part of whatever kind marks the whole CDS,
            // which direct_cds_intervals then leaves out.
            cds.complement = cds.complement || p.minus;
            if (p.kind == flatfile::PartKind::range && !p.remote)
                cds.parts.push_back({std::min(p.first, p.last), std::max(p.first, p.last)});
        }
        // A CDS with no range on this entry is dropped.
        if (!cds.parts.empty()) record->cds.push_back(cds);
    }
    return true;
}

bool read_records(const std::string& text, std::vector<Record>* records, std::string* error) {
    std::vector<flatfile::Record> read;
    flatfile::Error e;
    if (!flatfile::read_records(text, true, &read, &e)) {
        *error = "line " + std::to_string(e.line) + ": " + e.message;
        return false;
    }
    for (flatfile::Record& r : read) {
        Record record;
        // Records before the failing one stay in `records`.
        if (!record_of(r, &record, error)) return false;
        records->push_back(std::move(record));
    }
    return true;
}

std::vector<Interval> direct_cds_intervals(const Record& record) {
    std::vector<Interval> out;
    for (const Cds& cds : record.cds) {
        if (!cds.complement) out.insert(out.end(), cds.parts.begin(), cds.parts.end());
    }
    // Equal starts put the shorter interval first; overlapping or repeated intervals are not
    // merged.
    std::sort(out.begin(), out.end(), [](const Interval& a, const Interval& b) {
        return a.first != b.first ? a.first < b.first : a.last < b.last;
    });
    return out;
}

size_t tile_count(long total, long length, long overlap) {
    if (total <= length) return 1;
    long step = length - overlap;
    // Rounds up so a partial step gets a window: total 250, length 100, overlap 20 give step 80,
    // 229 / 80 = 2, plus 1 = 3.
    return static_cast<size_t>((total - length + step - 1) / step) + 1;
}

Window tile_window(long total, long length, long overlap, size_t k) {
    if (total <= length) return {0, total};
    // The last window is moved back to keep its full length, so it may overlap more: in that
    // example the offsets are 0, 80 and 150, not 160.
    if (k + 1 >= tile_count(total, length, overlap)) return {total - length, length};
    return {static_cast<long>(k) * (length - overlap), length};
}

std::vector<Window> tile_windows(long total, long length, long overlap) {
    std::vector<Window> out;
    for (size_t k = 0, n = tile_count(total, length, overlap); k < n; k++) {
        out.push_back(tile_window(total, length, overlap, k));
    }
    return out;
}

}  // namespace batch
