#include "analysis/dictbuild.h"

#include <cctype>

namespace dictbuild {

std::vector<std::uint8_t> group_codes(const std::string& aa) {
    const auto& t = hexamer::group_table();
    std::vector<std::uint8_t> c(aa.size());
    for (std::size_t k = 0; k < aa.size(); ++k) c[k] = t[static_cast<unsigned char>(aa[k])];
    return c;
}

ProteinHexamers::ProteinHexamers() : count(hexamer::kBits, 0), proteins(hexamer::kBits, 0), last(hexamer::kBits, 0) {}

std::size_t add_neighbours(hexamer::Bits& dict, const neighbours::Table& substitution, int n) {
    const std::size_t before = hexamer::count_bits(dict);
    const hexamer::Bits kept = dict;
    for (std::uint32_t h = 0; h < hexamer::kBits; ++h) {
        if (!kept[h >> 3]) {
            h |= 7;
            continue;
        }
        if (hexamer::test(kept, h))
            for (const auto& v : neighbours::likeliest(substitution, h, n)) hexamer::set(dict, v.index);
    }
    return hexamer::count_bits(dict) - before;
}

hexamer::Bits build_from_proteins(const std::vector<std::string>& proteins, int n) {
    ProteinHexamers seen;
    for (const std::string& p : proteins) {
        std::string letters;
        for (char c : p)
            if (std::isalpha(static_cast<unsigned char>(c))) letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        seen.add(letters);
    }
    hexamer::Bits dict(hexamer::kBytes, 0);
    for (std::uint32_t h = 0; h < hexamer::kBits; ++h)
        if (seen.count[h] > 0) hexamer::set(dict, h);
    if (n > 0) add_neighbours(dict, neighbours::substitution_table(seen.letters), n);
    return dict;
}

}  // namespace dictbuild
