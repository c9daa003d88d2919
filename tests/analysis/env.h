// Test set-up of the analysis: a work folder mapped as drive C with the
// dictionary and matrix files, the headless screen with the analysis
// window open as the program opens it, FRR and FWRITE on that folder.
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "types.h"

namespace analysis_test {

// A dictionary under construction: 2 097 152 bytes, or fewer for a short file.
struct Dictionary {
    std::vector<u8> bytes = std::vector<u8>(2097152, 0);
    void set(const char* hexamer_text);      // six amino-acid letters
    void set_codes(const int codes[6]);
    void fill_random(unsigned long long seed, int percent);
};

// Bit index of the hexamer of six amino-acid letters.
long hexamer_bit(const char* text);

class Env {
public:
    // Matrices from tests/analysis/data unless other texts are given.
    explicit Env(const Dictionary& dict, const std::string& accep = "", const std::string& donor = "",
                 const std::string& adapter = "vga");
    ~Env();
    std::filesystem::path folder() const { return folder_; }
    std::string results();           // the results file's bytes so far
    void put_sequence(const std::string& letters);  // into POS1, NUL-terminated
    int pixel(int x, int y) const;   // colour at a pixel of the analysis window
    std::vector<u8> screen() const;  // the whole frame buffer

private:
    std::filesystem::path folder_;
};

std::string repeat(const std::string& s, int n);  // s written n times
std::string window_row(int row);  // text of a row of the current window (1-based)
std::string fixture_letters();  // the 9998-letter genomic stretch, upper case
std::string read_file(const std::filesystem::path& path);
// A matrix file of L positions, N = 100, the given threshold, no base preferred
// except AG (acceptor, at window letters 19-20) or GT (donor, at 13-14).
std::string acceptor_matrix(int threshold);
std::string donor_matrix(int threshold);

}  // namespace analysis_test
