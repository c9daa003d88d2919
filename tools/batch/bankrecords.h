// Entries of the local sequence bank read as records: the letters, the name
// and the direct-strand CDS intervals of every entry an entry list names.
#pragma once
#include <string>
#include <vector>

#include "batch/records.h"

namespace batch {

// Reads the entries listed in the *.nom file `list` (host path) from the bank
// folder `bank_dir` (host path of a folder named GENBANK). A record's id is
// "entry" and the entry number; its CDS are the rows whose feature text
// holds "CDS:", complemented when it holds "COMPLEMENT", as the bank run
// judges them. False with the reason in `error` for an unusable list, a
// missing bank, or an entry number outside the bank.
bool read_bank_entries(const std::string& bank_dir, const std::string& list,
                       std::vector<Record>* records, std::string* error);

}  // namespace batch
