/*
 * Translates nucleotide text and builds reverse complements by table lookup. Two 256-entry tables,
 * filled at compile time, turn each byte into a base code or a complement. Three codes index the
 * 64-letter codon table, so the order "TCAG" in make_base_codes and the layout of a21_akokod must
 * change together. The two translators differ on a letter that is no base: NUK_AKO ends there,
 * while translate_codons writes 'X' and goes on.
 */
#include "sequence/translate.h"

#include <algorithm>
#include <array>

const char a21_nukkod[5] = "TCAG";
// For example ATG has the codes 2, 0, 3, hence index 16 * 2 + 4 * 0 + 3 = 35, the letter M.
const char a21_akokod[65] = "FFLLSSSSYY__CC_WLLLLPPPPHHQQRRRRIIIMTTTTNNKKSSRRVVVVAAAADDEEGGGG";

namespace {

// Byte to base code, both cases, U as T; -1 elsewhere.
constexpr std::array<signed char, 256> make_base_codes() {
    std::array<signed char, 256> t{};
    for (auto& c : t) c = -1;
    const char* bases = "TCAG";
    for (int k = 0; k < 4; ++k) {
        t[static_cast<unsigned char>(bases[k])] = static_cast<signed char>(k);
        t[static_cast<unsigned char>(bases[k] - 'A' + 'a')] = static_cast<signed char>(k);
    }
    t['U'] = t['u'] = 0;
    return t;
}
constexpr auto base_codes = make_base_codes();

// Byte to its complement; bytes that are not bases map to themselves.
constexpr std::array<char, 256> make_complements() {
    std::array<char, 256> t{};
    // Lowercase letters keep this identity entry, although base_codes reads both cases.
    for (int c = 0; c < 256; ++c) t[c] = static_cast<char>(c);
    t['A'] = 'T';
    t['T'] = 'A';
    t['U'] = 'A';
    t['G'] = 'C';
    t['C'] = 'G';
    return t;
}
constexpr auto complements = make_complements();

}  // namespace

int find_nom(int sym) {
    // The cast keeps the index within 0-255 when a negative char is passed.
    return base_codes[static_cast<unsigned char>(sym)];
}

char a21_decode(const char* matr, int n1, int n2, int n3) {
    return matr[16 * n1 + 4 * n2 + n3];
}

int NUK_AKO(const char* nukseq, int length, char* akoseq) {
    int written = 0;
    int left = length;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(nukseq);
    for (;;) {
        int code[3];
        int k = 0;
        for (; k < 3; ++k) {
            // The count is tested before the byte is read, so nothing past `length` is touched.
            if (left <= 0 || *p == 0) break;
            code[k] = base_codes[*p];
            if (code[k] < 0) break;
            ++p;
            --left;
        }
        // With length 7, "ATGTTTA" yields "MF": the last A leaves k at 1 and is dropped.
        if (k < 3) break;
        akoseq[written++] = a21_decode(a21_akokod, code[0], code[1], code[2]);
    }
    akoseq[written] = '\0';
    return written;
}

void MAKE_COMPLEMENT(char* seq, int length) {
    // The middle letter of an odd length is not swapped, which is why complementing takes a
    // separate pass over all letters.
    for (int i = 0, j = length - 1; i < j; ++i, --j) {
        char c = seq[i];
        seq[i] = seq[j];
        seq[j] = c;
    }
    for (int i = 0; i < length; ++i)
        seq[i] = complements[static_cast<unsigned char>(seq[i])];
}

std::string reverse_complement(const std::string& seq) {
    std::string out(seq.rbegin(), seq.rend());
    for (char& c : out) c = complements[static_cast<unsigned char>(c)];
    return out;
}

char translate_codon(const char* codon) {
    int code[3];
    for (int k = 0; k < 3; ++k)
        if ((code[k] = find_nom(codon[k])) < 0) return 'X';  // stops at a NUL too
    return a21_decode(a21_akokod, code[0], code[1], code[2]);
}

std::string translate_codons(const std::string& dna, std::size_t from, std::size_t to) {
    std::string protein;
    to = std::min(to, dna.size());
    // One letter per codon, 'X' included, keeps protein[i] aligned with dna[from + 3 * i].
    for (std::size_t p = from; p + 3 <= to; p += 3) protein += translate_codon(dna.data() + p);
    return protein;
}
