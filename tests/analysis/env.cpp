/*
 * Sets up a disposable environment for the analysis tests and reads back what the analysis leaves
 * behind. A Dictionary, a bit set over six-letter words, is filled first; Env then writes it with
 * two matrices into a fresh temporary folder, mounts that folder as drive C, starts a headless
 * display and opens the program's global files. The helpers afterwards load the sequence buffer
 * and fetch the result file, pixels or window text. Because this state is global, the environments
 * must be used one after another, not side by side.
 */
#include "env.h"

#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "splice/matrix.h"

namespace fs = std::filesystem;

namespace analysis_test {

namespace {

// The groups 1-15, and 0 for other characters, fit one hexadecimal digit, which hexamer_bit relies
// on. Lowercase letters also give 0.
int group_of(char letter) {
    switch (letter) {
        case 'A': return 1; case 'V': return 2; case 'L': return 3; case 'I': return 4;
        case 'C': return 5; case 'M': return 6; case 'P': return 7; case 'F': case 'Y': return 8;
        case 'W': return 9; case 'D': case 'E': return 10; case 'N': case 'Q': return 11;
        case 'H': return 12; case 'S': case 'T': case 'U': return 13; case 'R': case 'K': return 14;
        case 'G': return 15;
    }
    return 0;
}

// Builds matrix text in the layout spl_load reads. A count of 25 out of 100 is an even quarter and
// weighs 0, so only p1 and p2 matter: under weight_fun_2 a window with both bases scores about
// 100, with one about 50, with neither 0.
std::string matrix(const char* title, int threshold, int length, int p1, int b1, int p2, int b2) {
    // Rows A, T, G, C; positions p1 and p2 (1-based) hold only bases b1 and b2.
    std::ostringstream out;
    out << title << "\n" << length << " 1 100 " << threshold << "\nA T G C counts\n";
    // spl_load takes the counts in blocks of 16 positions, four base rows each; 22 positions give
    // a block of 16 and one of 6.
    for (int block = 0; block < length; block += 16) {
        for (int base = 0; base < 4; ++base) {
            for (int pos = block + 1; pos <= std::min(block + 16, length); ++pos) {
                int count = 25;
                if (pos == p1) count = base == b1 ? 100 : 0;
                if (pos == p2) count = base == b2 ? 100 : 0;
                out << " " << count;
            }
            out << "\n";
        }
    }
    return out.str();
}

void write_file(const fs::path& path, const void* data, std::size_t size) {
    std::ofstream(path, std::ios::binary).write(static_cast<const char*>(data),
                                                 static_cast<std::streamsize>(size));
}

}  // namespace

// Packs six groups as hexadecimal digits, first letter highest: "AAAAAV" gives 0x111112, which is
// bit 2 of byte 0x22222. `text` must hold at least six characters.
long hexamer_bit(const char* text) {
    long n = 0;
    for (int k = 0; k < 6; ++k) n = n * 16 + group_of(text[k]);
    return n;
}

void Dictionary::set(const char* text) {
    long n = hexamer_bit(text);
    bytes.at(static_cast<std::size_t>(n >> 3)) |= static_cast<u8>(1u << (n & 7));
}

// Same packing as hexamer_bit; a code above 15 would carry into its neighbour's digit.
void Dictionary::set_codes(const int codes[6]) {
    long n = 0;
    for (int k = 0; k < 6; ++k) n = n * 16 + codes[k];
    bytes.at(static_cast<std::size_t>(n >> 3)) |= static_cast<u8>(1u << (n & 7));
}

// Overwrites the whole dictionary, so single words must be set afterwards. The same seed gives the
// same bits.
void Dictionary::fill_random(unsigned long long seed, int percent) {
    unsigned long long state = seed;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        u8 b = 0;
        for (int bit = 0; bit < 8; ++bit) {
            state = state * 6364136223846793005ull + 1442695040888963407ull;
            // The low bits of a generator modulo 2^64 repeat quickly, so the draw uses the high
            // ones.
            if (static_cast<int>((state >> 33) % 100) < percent) b |= static_cast<u8>(1u << bit);
        }
        bytes[i] = b;
    }
}

// Requires A at 19 and G at 20; the donor matrix requires G at 13 and T at 14.
std::string acceptor_matrix(int threshold) { return matrix("acceptor", threshold, 22, 19, 0, 20, 2); }
std::string donor_matrix(int threshold) { return matrix("donor", threshold, 20, 13, 2, 14, 1); }

// A file that cannot be opened reads as an empty string.
std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

Env::Env(const Dictionary& dict, const std::string& accep, const std::string& donor,
         const std::string& adapter) {
    static std::atomic<int> serial{0};
    // The process id separates concurrent test runs, the serial number successive environments
    // within one process.
    folder_ = fs::temp_directory_path() /
              ("orv-analysis-" + std::to_string(getpid()) + "-" + std::to_string(serial++));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    write_file(folder_ / "PREP16_6.wrk", dict.bytes.data(), dict.bytes.size());
    const fs::path data = fs::path(ORV_TEST_DIR) / "analysis/data";
    std::string a = accep.empty() ? read_file(data / "accep.mat") : accep;
    std::string d = donor.empty() ? read_file(data / "donor.mat") : donor;
    write_file(folder_ / "accep.mat", a.data(), a.size());
    write_file(folder_ / "donor.mat", d.data(), d.size());

    platform::Settings settings;
    settings.display = "headless";
    settings.adapter = adapter;
    // The drive must be mapped before the dos::fopen calls below, which name their files without a
    // folder.
    settings.drives['C' - 'A'] = folder_.string();
    platform::init(settings);
    ini_okno();
    open_okno1(2, 78, 2, MAXY - 4, 0, 3, " ESC - continue/exit ",
               " Orvellacite K-tuple DNA Block Marker v2.0 ");
    FRR = dos::fopen("PREP16_6.wrk", "rb");
    FWRITE = dos::fopen("EXONS.RES", "w");
    st_forget_dictionary();
    // Each folder uses the same matrix names, so the name check in predict_site would not notice
    // the change; a method of 0 differs from the 2 set by wesisk1 and forces the load.
    spl_methodsoh = 0;  // the matrices of this folder are loaded afresh
    NFT = 0;
}

Env::~Env() {
    if (FRR) std::fclose(FRR);
    if (FWRITE) std::fclose(FWRITE);
    FRR = FWRITE = nullptr;
    st_forget_dictionary();
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    fs::remove_all(folder_, ec);
}

std::string Env::results() {
    // Output still buffered in FWRITE would be absent when the file is read by its path.
    std::fflush(FWRITE);
    return read_file(folder_ / "EXONS.RES");
}

void Env::put_sequence(const std::string& letters) {
    // Clearing first removes the tail of a longer earlier sequence; input beyond 9999 letters is
    // cut.
    std::memset(POS1, 0, sizeof POS1);
    std::memcpy(POS1, letters.data(), std::min<std::size_t>(letters.size(), 9999));
}

int Env::pixel(int x, int y) const {
    // The analysis window's text area begins at its left and top cells.
    int ax = (current_left - 1) * 8 + x;
    // Cells are 8 pixels wide and 14 high, and window edges count from 1: with left and top at 2,
    // pixel (0, 0) is (8, 14) on the screen.
    int ay = (current_top - 1) * 14 + y;
    return platform::framebuffer()[ay * platform::screen_width() + ax];
}

std::vector<u8> Env::screen() const {
    const u8* fb = platform::framebuffer();
    return std::vector<u8>(fb, fb + platform::screen_width() * platform::screen_height());
}

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string window_row(int row) {
    // Both `row` and current_top count from 1, hence the 2: row 1 of a window with top 2 is
    // SCREEN_TEXT[1].
    const int r = current_top + row - 2;
    return std::string(reinterpret_cast<const char*>(&SCREEN_TEXT[r][current_left - 1]),
                       current_right - current_left + 1);
}

std::string fixture_letters() {
    std::ifstream in(fs::path(ORV_TEST_DIR) / "analysis/data/dj201g24_13501.seq");
    std::string line, letters;
    // The first line is read only to be discarded as a heading, so its letters do not enter the
    // sequence.
    std::getline(in, line);
    while (std::getline(in, line))
        for (char c : line)
            if (std::isalpha(static_cast<unsigned char>(c)))
                letters += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return letters;
}

}  // namespace analysis_test
