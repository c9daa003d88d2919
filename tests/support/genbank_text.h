// GenBank flat-file text for test fixtures.
#pragma once
#include <cstdio>
#include <string>

// The sequence part of an entry: ORIGIN, lines of a position and blocks of
// ten letters, sixty to a line, then the entry's closing //.
inline std::string genbank_origin(const std::string& seq) {
    std::string e = "ORIGIN\n";
    for (std::size_t i = 0; i < seq.size(); i += 60) {
        char num[32];
        std::snprintf(num, sizeof num, "%9zu", i + 1);
        e += num;
        for (std::size_t j = i; j < i + 60 && j < seq.size(); j += 10) e += " " + seq.substr(j, 10);
        e += "\n";
    }
    return e + "//\n";
}
