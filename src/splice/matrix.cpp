#include "splice/matrix.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "platform/datadir.h"
#include "platform/dos.h"
#include "splice/fisher.h"

const char spl_kod[5] = "ATGC";
i16 spl_mat[SPL_MAX_LENGTH][4];
float spl_wes[SPL_MAX_LENGTH][4];
i16 spl_length;
i16 spl_n_all;
i16 spl_cut_off;
float spl_wmin, spl_wmax;
float spl_koeff;
char spl_filenamesoh[50] = "       unknown - as a start matrix filename      ";
i16 spl_methodsoh = 0;
i16 spl_method = 0;
char spl_STR[200];

void (*spl_fatal_hook)(const char* filename, const char* reason) = nullptr;

namespace {

enum { SPL_LINE_LIMIT = 190, SPL_BLOCK = 16 };

// Full name and weight function of the loaded matrix (spl_filenamesoh
// keeps at most 49 characters of the name).
std::string spl_loaded_name;
spl_weight_fn spl_loaded_fun = nullptr;

// Each matrix file is parsed and weighted once per process: what a load
// sets, kept by the file it came from (device, inode, size and time of the
// last change, so that an edited file or another file of the same name is
// read afresh) and the weight function.
struct ParsedMatrix {
    std::string text;  // the file's text, for a stream with no host file to identify it
    dev_t device;
    ino_t inode;
    off_t size;
    timespec changed;
    spl_weight_fn weight_fun;
    i16 mat[SPL_MAX_LENGTH][4];
    float wes[SPL_MAX_LENGTH][4];
    i16 length, n_all, cut_off;
    float wmin, wmax, koeff;
};
std::vector<ParsedMatrix> spl_parsed;

bool same_file(const ParsedMatrix& m, const struct stat& st, spl_weight_fn weight_fun) {
    return m.weight_fun == weight_fun && m.text.empty() && m.device == st.st_dev && m.inode == st.st_ino &&
           m.size == st.st_size && m.changed.tv_sec == st.st_mtim.tv_sec && m.changed.tv_nsec == st.st_mtim.tv_nsec;
}

// Byte to base index in "ATGC", either case, U as T; -1 elsewhere.
constexpr std::array<signed char, 256> make_window_codes() {
    std::array<signed char, 256> t{};
    for (auto& c : t) c = -1;
    const char* bases = "ATGC";
    for (int k = 0; k < 4; ++k) {
        t[static_cast<unsigned char>(bases[k])] = static_cast<signed char>(k);
        t[static_cast<unsigned char>(bases[k] - 'A' + 'a')] = static_cast<signed char>(k);
    }
    t['U'] = t['u'] = 1;
    return t;
}
constexpr auto window_codes = make_window_codes();

[[noreturn]] void spl_fatal(std::FILE* f, const char* filename, const char* reason) {
    if (f) std::fclose(f);
    if (spl_fatal_hook) spl_fatal_hook(filename, reason);
    std::exit(1);
}

// A threshold outside the 0-100 scale of the scores accepts every window or
// none; the matrix is still taken as written.
void spl_check_cut_off(const char* filename, int cut_off) {
    if (cut_off < 0 || cut_off > 100)
        std::fprintf(stderr, "warning: %s: the acceptance threshold %d is outside the scores' range 0 to 100\n",
                     filename, cut_off);
}

// The matrix as a DOS name, else its base name in the data folder.
std::FILE* spl_open(const char* filename) {
    if (std::FILE* f = dos::fopen(filename, "r")) return f;
    const char* base = filename;
    for (const char* p = filename; *p; ++p)
        if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
    return platform::open_data_file(base, "r");
}

// Skips the rest of a line (or one piece of at most 189 characters).
void spl_skip_line(std::FILE* f) {
    if (!std::fgets(spl_STR, SPL_LINE_LIMIT, f)) spl_STR[0] = '\0';
}

void spl_load(const char* filename, spl_weight_fn weight_fun) {
    spl_loaded_name = filename;
    spl_loaded_fun = weight_fun;
    std::snprintf(spl_filenamesoh, sizeof spl_filenamesoh, "%s", filename);
    spl_methodsoh = spl_method;

    std::FILE* f = spl_open(filename);
    if (!f) spl_fatal(nullptr, filename, "cannot be opened");
    struct stat st {};
    const int fd = fileno(f);
    const bool known = fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A stream with no host file behind it (a DOS text stream) is known by
    // its text: read whole, compared, and parsed from memory when new.
    std::string text;
    if (!known) {
        char piece[4096];
        for (std::size_t got; (got = std::fread(piece, 1, sizeof piece, f)) > 0;) text.append(piece, got);
        std::fclose(f);
        f = text.empty() ? nullptr : fmemopen(text.data(), text.size(), "r");
        if (!f) spl_fatal(nullptr, filename, text.empty() ? "the header numbers cannot be read" : "cannot be opened");
    }
    for (const ParsedMatrix& m : spl_parsed)
        if (known ? same_file(m, st, weight_fun) : (m.weight_fun == weight_fun && m.text == text)) {
            std::fclose(f);
            std::memcpy(spl_mat, m.mat, sizeof spl_mat);
            std::memcpy(spl_wes, m.wes, sizeof spl_wes);
            spl_length = m.length, spl_n_all = m.n_all, spl_cut_off = m.cut_off;
            spl_wmin = m.wmin, spl_wmax = m.wmax, spl_koeff = m.koeff;
            if (!known) spl_check_cut_off(filename, m.cut_off);  // as the parse of the stream would
            return;
        }
    spl_skip_line(f);
    int length = 0, unused = 0, n_all = 0, cut_off = 0;
    if (std::fscanf(f, " %d %d %d %d", &length, &unused, &n_all, &cut_off) != 4)
        spl_fatal(f, filename, "the header numbers cannot be read");
    if (length < 1 || length > SPL_MAX_LENGTH)
        spl_fatal(f, filename, "the number of positions is not between 1 and 30");
    if (n_all < 1 || n_all > 32767)
        spl_fatal(f, filename, "the number of sites is not between 1 and 32767");
    spl_check_cut_off(filename, cut_off);
    spl_skip_line(f);
    spl_skip_line(f);
    for (int block = 0; block < length; block += SPL_BLOCK) {
        int end = block + SPL_BLOCK < length ? block + SPL_BLOCK : length;
        for (int j = 0; j < 4; ++j)
            for (int i = block; i < end; ++i) {
                int count = 0;
                if (std::fscanf(f, "%d", &count) != 1)
                    spl_fatal(f, filename, "a count cannot be read");
                if (count < 0 || count > 32767)
                    spl_fatal(f, filename, "a count is not between 0 and 32767");
                spl_mat[i][j] = static_cast<i16>(count);
            }
    }
    std::fclose(f);
    spl_length = static_cast<i16>(length);
    spl_n_all = static_cast<i16>(n_all);
    spl_cut_off = static_cast<i16>(cut_off);

    spl_wmin = 0.0f;
    spl_wmax = 0.0f;
    for (int i = 0; i < length; ++i) {
        for (int j = 0; j < 4; ++j) spl_wes[i][j] = weight_fun(i, j);
        float lo = spl_wes[i][0], hi = spl_wes[i][0];
        for (int j = 1; j < 4; ++j) {
            if (spl_wes[i][j] > hi)
                hi = spl_wes[i][j];
            else if (spl_wes[i][j] < lo)
                lo = spl_wes[i][j];
        }
        spl_wmin += lo;
        spl_wmax += hi;
    }
    if (spl_wmax == spl_wmin) spl_fatal(nullptr, filename, "no base is significant: no score range");
    spl_koeff = static_cast<float>(100.0 / (static_cast<double>(spl_wmax) - spl_wmin));
    ParsedMatrix m{text, st.st_dev, st.st_ino, st.st_size, st.st_mtim, weight_fun, {}, {}, spl_length, spl_n_all,
                   spl_cut_off, spl_wmin, spl_wmax, spl_koeff};
    std::memcpy(m.mat, spl_mat, sizeof spl_mat);
    std::memcpy(m.wes, spl_wes, sizeof spl_wes);
    spl_parsed.push_back(m);
}

}  // namespace

float weight_fun_1(int i, int j) {
    int n = spl_mat[i][j];
    if (n == 0) n = 1;
    return static_cast<float>(std::log(4.0 * n / spl_n_all));
}

float weight_fun_2(int i, int j) {
    const int n_all = spl_n_all;
    const int q = n_all / 4;
    const int n = spl_mat[i][j] > q ? spl_mat[i][j] : q;
    const float F = static_cast<float>(static_cast<double>(n) / n_all);
    // A p-value below 2^-26 stays below 2^-25 in single precision, and
    // 1 - P then rounds to 1; one of 0.0101 or more leaves 1 - P below 0.99,
    // which makes S 0. Such counts need no tail sum.
    float S = 1.0f;
    if (fisher_surely_above(n, n_all - n, q, n_all - q, 0.0101)) {
        S = 0.0f;
    } else if (!fisher_surely_below(n, n_all - n, q, n_all - q, 0x1p-26)) {
        S = static_cast<float>(1.0 - FISHER2(n, n_all));
        if (S < 0.99) S = 0.0f;
    }
    return static_cast<float>(static_cast<double>(F) * weight_fun_1(i, j) * S);
}

int predict_site(const char* seq, const char* filename, spl_weight_fn weight_fun) {
    if (spl_method != spl_methodsoh || weight_fun != spl_loaded_fun || spl_loaded_name != filename)
        spl_load(filename, weight_fun);
    return spl_score_loaded(seq);
}

int spl_score_loaded(const char* seq) {
    float sum = 0.0f;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(seq);
    for (int i = 0; i < spl_length; ++i) {
        int k = window_codes[p[i]];
        if (k < 0) return -1;
        sum += spl_wes[i][k];
    }
    int score = static_cast<int>((static_cast<double>(sum) - spl_wmin) * spl_koeff);
    return score >= spl_cut_off ? 1 : 0;
}

int wesisk1(const char* seq, const char* filename) {
    spl_method = 2;
    return predict_site(seq, filename, weight_fun_2);
}
