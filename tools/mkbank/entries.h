// Flat-file records turned into bank entries: which header field goes to
// which bank group, and every feature with its text and intervals.
#pragma once
#include "bank/bankwrite.h"
#include "sequence/flatfile.h"

namespace mkbank {

// The bank entry of a GenBank or EMBL record. False, with the feature's line
// and the reason, when a feature location cannot be read.
bool bank_entry(const flatfile::Record& record, bankwrite::Entry* entry, flatfile::Error* error);

}  // namespace mkbank
