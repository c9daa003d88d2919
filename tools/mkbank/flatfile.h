// GenBank and EMBL flat files read into bank entries.
#pragma once
#include <string>
#include <vector>
#include "bank/bankwrite.h"

namespace mkbank {

struct ParseError {
    long line = 0;  // 1-based line of the file
    std::string message;
};

// Parses every entry of `text` (the contents of one flat file, GenBank and
// EMBL entries in any mix) and appends them to `entries`. False, with the
// first problem in `error`, when the text cannot be parsed.
bool parse_flat_file(const std::string& text, std::vector<bankwrite::Entry>* entries,
                     ParseError* error);

// Intervals of a feature location ("join(1..10,complement(<20..30))", ...);
// locations on other entries ("X01234.1:5..9") and gaps give none. False
// when the location cannot be parsed.
bool parse_location(const std::string& location, std::vector<bankwrite::Interval>* intervals);

}  // namespace mkbank
