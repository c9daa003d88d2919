// The bank run: the entries listed in a *.nom file, each read from the local
// sequence bank and analysed on the direct strand beside its bank CDS map.
#pragma once
#include <cstdio>
#include <functional>
#include "types.h"

namespace app {

// Reads the entry list: a count (1 to 999) and that many entry numbers into
// MAXB1 and NOMBEL. An entry number that cannot be read is 0. Returns 0 when
// the count cannot be read or is out of range, else 1.
int read_entry_list(std::FILE* list);

// Runs the list file `listname` (a DOS path): opens and reads it, opens the
// analysis window and analyses each entry until the list ends, an entry
// number falls outside the bank or Esc is pressed after a pass. Returns 0
// when the list could not be used, else 1. `pass`, when set, runs each pass
// (given IDL1) in place of the faithful analysis pass; `entry_read`, when
// set, is called with IDL1 once an entry's letters are in POS1, before its pass.
int run_bank_list(const char* listname, const std::function<void(int)>& pass = {},
                  const std::function<void(int)>& entry_read = {});

}  // namespace app
