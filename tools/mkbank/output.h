// Writing a bank so that nothing is lost: outputs that would overwrite an
// input are refused, and a new bank replaces the old one only once whole.
#pragma once
#include <string>
#include <vector>
#include "bank/bankwrite.h"

namespace mkbank {

// Empty when no output (the bank folder, which is replaced whole, and the
// entry list) names or holds one of `inputs`, else the reason. Links are
// followed, so another name of the same file counts too.
std::string output_clash(const std::string& out, const std::string& nom, const std::vector<std::string>& inputs);

// Writes `files` into a new folder beside `out` and swaps it in, then writes
// the entry list `nom` (when not empty) of `count` entries through a
// temporary file. On failure the old bank and the old list are left as they
// were, nothing temporary remains, and `error` says what failed.
bool write_bank(const std::string& out, const std::vector<bankwrite::File>& files, const std::string& nom,
                std::size_t count, std::string* error);

}  // namespace mkbank
