#include "support/testdata.h"

#include <cstring>

#include "analysis/hexamer.h"
#include "sequence/translate.h"
#include "support/files.h"

namespace orv_test {

namespace {

// Group code of an amino-acid letter in the dictionary's reduced alphabet;
// 0 for a letter outside it.
int group_code(char aa) {
    const char* at = std::strchr(KOD_SPROT, aa);
    return at && aa ? MSLED_SPROT2[at - KOD_SPROT] : 0;
}

// The amino acid of the codon at `c` ('_' for a stop), 0 when one of its
// letters is not a base.
char translate_codon(const char* c) {
    int codes[3];
    for (int k = 0; k < 3; k++) {
        codes[k] = find_nom(c[k]);
        if (codes[k] < 0) return 0;
    }
    return a21_decode(a21_akokod, codes[0], codes[1], codes[2]);
}

std::string reverse_complement(std::string s) {
    MAKE_COMPLEMENT(s.data(), static_cast<int>(s.size()));
    return s;
}

// The letters of a sequence file after its title line.
std::string example_letters(const std::string& name) {
    std::string file = read_file(fs::path(ORV_SOURCE_DIR) / "examples" / name);
    std::string seq;
    for (char c : file.substr(file.find('\n') + 1)) {
        if (c >= 'A' && c <= 'Z') seq += c;
    }
    return seq;
}

// Sets the bits of every hexamer of the open reading frames of at least
// 40 codons in the six frames of `seq`.
void add_open_frames(const std::string& seq, std::string* bits) {
    for (const std::string& strand : {seq, reverse_complement(seq)}) {
        for (size_t frame = 0; frame < 3; frame++) {
            std::string protein;
            for (size_t i = frame; i + 3 <= strand.size(); i += 3) {
                char aa = translate_codon(&strand[i]);
                bool ends = aa == 0 || aa == '_' || i + 6 > strand.size();
                if (!ends) protein += aa;
                if (!ends) continue;
                if (protein.size() >= 40) {
                    for (size_t k = 0; k + 6 <= protein.size(); k++) {
                        unsigned long n = 0;
                        for (size_t m = 0; m < 6; m++) n = n << 4 | group_code(protein[k + m]);
                        (*bits)[n / 8] = static_cast<char>((*bits)[n / 8] | 1 << (n % 8));
                    }
                }
                protein.clear();
            }
        }
    }
}

}  // namespace

void write_dictionary(const fs::path& path) {
    std::string bits(2097152, '\0');
    for (const char* name : {"svf.seq", "ddah.seq", "ltbtnf.seq"}) add_open_frames(example_letters(name), &bits);
    write_file(path, bits);
}

void install_data(const fs::path& dir) {
    static const std::string dictionary = [] {
        TempDir t("dictionary");
        write_dictionary(t / "d");
        return read_file(t / "d");
    }();
    write_file(dir / "PREP16_6.wrk", dictionary);
    fs::path data = fs::path(ORV_TEST_DIR) / "support" / "data";
    fs::copy_file(data / "accep.mat", dir / "accep.mat", fs::copy_options::overwrite_existing);
    fs::copy_file(data / "donor.mat", dir / "donor.mat", fs::copy_options::overwrite_existing);
}

void copy_example(const std::string& name, const fs::path& dir, const std::string& as) {
    fs::copy_file(fs::path(ORV_SOURCE_DIR) / "examples" / name, dir / (as.empty() ? name : as),
                  fs::copy_options::overwrite_existing);
}

}  // namespace orv_test
