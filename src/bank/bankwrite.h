// Building a bank: the entries' data turned into the bank's files, in
// memory. The readers of bank.h read back everything written here.
#pragma once
#include <string>
#include <vector>
#include "types.h"

namespace bankwrite {

struct Interval {
    i32 first = 0;
    i32 last = 0;
};

struct Feature {
    std::string text;                 // "CDS: JOIN(1..10,20..30) /GENE=\"X\""
    std::vector<Interval> intervals;  // in the order the location lists them
};

struct Reference {
    std::string citation;  // group 30
    std::string authors;   // group 31
    std::string title;     // group 32
    std::string remark;    // group 33
};

// One bank entry; texts are stored upper case.
struct Entry {
    std::string index_name;  // group 10: the locus or ID name
    std::string name;        // group 11: the definition line
    std::string sequence;    // letters; A C G T/U packed, others as exceptions
    std::string comment;     // group 2
    std::vector<std::string> organisms;   // group 20
    std::vector<std::string> keywords;    // group 21
    std::vector<std::string> sources;     // group 22
    std::vector<std::string> taxonomy;    // group 23
    std::vector<std::string> accessions;  // group 25
    std::vector<Reference> references;    // groups 30 to 33
    std::vector<Feature> features;        // groups 40 and 41
};

struct File {
    std::string name;  // lower case, e.g. "nft1.ban"
    std::vector<u8> bytes;
};

// All files of a bank holding `entries` as entries 2, 3, ...
std::vector<File> build_bank(const std::vector<Entry>& entries);

// The text as the bank stores it: upper case, control characters as blanks,
// other bytes outside printable ASCII as '?'.
std::string bank_text(const std::string& text);

}  // namespace bankwrite
