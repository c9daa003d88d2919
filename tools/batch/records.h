// Records of multi-record sequence files: FASTA, GenBank and EMBL flat files
// (in any mix), each with its identifier, its letters and, for flat files,
// its CDS features as intervals.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "sequence/flatfile.h"

namespace batch {

struct Interval {
    long first, last;  // 1-based, first <= last, on the direct strand
};

struct Cds {
    std::vector<Interval> parts;  // along the direct strand
    bool complement;              // on the complementary strand
};

struct Record {
    std::string id;       // first word of a FASTA title, LOCUS name or EMBL ID
    std::string letters;  // upper case, letters only
    bool annotated;       // read from a flat file with a feature table
    std::vector<Cds> cds; // coding features, pseudogenes left out
    std::string name = {};  // a bank entry's LOCUS/ID name, for pictures; empty: the id
};

// The record of a flat-file reader's record, its letters moved; false, with
// the line and the reason in `error`, when a CDS location is unreadable.
bool record_of(flatfile::Record& read, Record* record, std::string* error);

// Splits `text` into its records (read by the flat-file reader of
// src/sequence). A CDS keeps the ranges of its location on this entry;
// single bases, sites between bases ("5^6") and parts on other entries give
// none. False, with the line and the reason in `error`, when a flat-file
// record is broken or unfinished or a CDS location is unreadable.
bool read_records(const std::string& text, std::vector<Record>* records, std::string* error);

// The direct-strand CDS intervals of a record, sorted by first position.
std::vector<Interval> direct_cds_intervals(const Record& record);

// One window of a record: letters [offset, offset + length).
struct Window {
    long offset, length;
};

// Windows of at most `length` letters overlapping by `overlap` letters that
// cover `total` letters; the last one ends at the record's end. One window
// when the record fits. `overlap` < `length` is the caller's duty.
std::vector<Window> tile_windows(long total, long length, long overlap);
// How many windows tile_windows makes, and window `k` of them.
size_t tile_count(long total, long length, long overlap);
Window tile_window(long total, long length, long overlap, size_t k);

}  // namespace batch
