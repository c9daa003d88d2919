#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/datadir.h"
#include "platform/platform.h"
#include "splice/fisher.h"
#include "splice/matrix.h"

namespace {

namespace fs = std::filesystem;

void report_fatal(const char* filename, const char* reason) {
    std::fprintf(stderr, "matrix %s: %s\n", filename, reason);
}

using Counts = std::vector<std::array<int, 4>>;  // A T G C by position

// Matrix text in the file layout: blocks of 16 positions, rows A T G C.
std::string matrix_text(int length, int n_all, int cut_off, const Counts& counts) {
    std::string text = "generated matrix\n" + std::to_string(length) + " 0 " + std::to_string(n_all) +
                       " " + std::to_string(cut_off) + "\npositions\n";
    for (size_t block = 0; block < counts.size(); block += 16)
        for (int j = 0; j < 4; ++j) {
            for (size_t i = block; i < counts.size() && i < block + 16; ++i)
                text += std::to_string(counts[i][j]) + " ";
            text += "\n";
        }
    return text;
}

// Drive C holds the fixtures, drive D a fresh folder for generated files;
// the installed data folder is a third folder.
class Matrix : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        temp_ = fs::temp_directory_path() / ("orv_matrix_" + std::to_string(::getpid()));
        fs::create_directories(temp_ / "drive");
        fs::create_directories(temp_ / "data");
        platform::Settings settings;
        settings.display = "headless";
        settings.drives['C' - 'A'] = ORV_TEST_DIR "/splice/data";
        settings.drives['D' - 'A'] = (temp_ / "drive").string();
        platform::init(settings);
        platform::set_data_dir((temp_ / "data").string().c_str());
        spl_fatal_hook = report_fatal;
    }
    static void TearDownTestSuite() { fs::remove_all(temp_); }

    static std::string write_drive(const std::string& name, const std::string& text) {
        std::ofstream(temp_ / "drive" / name, std::ios::binary) << text;
        return "D:\\" + name;
    }

    // The window of the best (or poorest) base at every loaded position.
    static std::string extreme_window(bool best) {
        std::string w;
        for (int i = 0; i < spl_length; ++i) {
            int k = 0;
            for (int j = 1; j < 4; ++j)
                if (best ? spl_wes[i][j] > spl_wes[i][k] : spl_wes[i][j] < spl_wes[i][k]) k = j;
            w += spl_kod[k];
        }
        return w;
    }

    static fs::path temp_;
};
fs::path Matrix::temp_;

TEST_F(Matrix, WeightsForOneHundredSites) {
    ASSERT_EQ(wesisk1("ATAAAAA", "weights.mat"), 1);
    EXPECT_EQ(spl_length, 7);
    EXPECT_EQ(spl_n_all, 100);
    EXPECT_EQ(spl_cut_off, 70);
    // weight of A at the positions counting it 97, 60, 50, 45, 40 and 25 times
    const std::pair<int, double> a_weights[] = {{0, 1.315}, {2, 0.5253}, {3, 0.3465},
                                                {4, 0.2639}, {5, 0.0}, {6, 0.0}};
    for (auto [pos, w] : a_weights) EXPECT_NEAR(spl_wes[pos][0], w, 5e-4) << pos;
    EXPECT_NEAR(spl_wes[1][1], 1.315, 5e-4);
    for (int j = 1; j < 4; ++j) EXPECT_EQ(spl_wes[0][j], 0.0f) << j;
    for (int j = 0; j < 4; ++j) EXPECT_EQ(spl_wes[6][j], 0.0f) << j;  // an even share adds 0
    EXPECT_EQ(spl_wmin, 0.0f);
    EXPECT_NEAR(spl_wmax, 1.315 * 2 + 0.5253 + 0.3465 + 0.2639, 2e-3);
}

// The weight of every count for the bundled matrices' totals and others,
// against the formula with the tail sum always taken.
TEST(MatrixWeights, EveryCountAsWithTheTailSum) {
    const i16 kept_count = spl_mat[0][0], kept_all = spl_n_all;
    for (int all : {568, 566, 100, 37, 1000, 2500}) {
        spl_n_all = static_cast<i16>(all);
        const int q = all / 4;
        for (int count = 0; count <= all; ++count) {
            spl_mat[0][0] = static_cast<i16>(count);
            const int n = count > q ? count : q;
            float S = static_cast<float>(1.0 - FISHER(n, all - n, q, all - q));
            if (S < 0.99) S = 0.0f;
            const float F = static_cast<float>(static_cast<double>(n) / all);
            const float literal = static_cast<float>(static_cast<double>(F) * weight_fun_1(0, 0) * S);
            ASSERT_EQ(weight_fun_2(0, 0), literal) << count << " of " << all;
        }
    }
    spl_mat[0][0] = kept_count, spl_n_all = kept_all;
}

TEST_F(Matrix, Windows) {
    const std::pair<const char*, int> cases[] = {
        {"ATAAAAA", 1},   // best window
        {"atAaaaa", 1},   // either case
        {"AUAAAAA", 1},   // U scores as T
        {"AAAAAAA", 0},   // misses the weight of T at position 2: score 65
        {"TTAAAAA", 0},
        {"ATNAAAA", -1},  // not a base
        {"ATA", -1},      // runs into the end of the sequence
        {"ATAAAAAGG", 1}, // only L letters are scored
    };
    for (auto [window, result] : cases) EXPECT_EQ(wesisk1(window, "weights.mat"), result) << window;
}

TEST_F(Matrix, BlocksOfSixteenPositions) {
    wesisk1("AAAAAAAAAAAAAAAAAA", "blocks.mat");
    ASSERT_EQ(spl_length, 18);
    for (int i = 0; i < 18; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_EQ(spl_mat[i][j], 100 * j + i + 1) << i << ' ' << j;
}

// The poorest window sums its weights in the order spl_wmin was built and
// scores exactly 0; the best one scores 100 or 99.
TEST_F(Matrix, ScoreRange) {
    Counts counts;
    for (int i = 0; i < 30; ++i)
        counts.push_back({330 + 17 * i % 97, 360 + 29 * i % 131, 345 + 41 * i % 113, 390 + 13 * i % 89});
    for (int cut_off : {0, 1, 99}) {
        std::string name = write_drive("RANGE" + std::to_string(cut_off) + ".MAT",
                                       matrix_text(30, 1000, cut_off, counts));
        wesisk1(std::string(30, 'A').c_str(), name.c_str());
        ASSERT_NE(spl_wmin, 0.0f);
        std::string poorest = extreme_window(false), best = extreme_window(true);
        EXPECT_EQ(wesisk1(poorest.c_str(), name.c_str()), cut_off == 0 ? 1 : 0) << cut_off;
        EXPECT_EQ(wesisk1(best.c_str(), name.c_str()), 1) << cut_off;
    }
}

TEST_F(Matrix, LoadedOncePerChangeOfFile) {
    const Counts counts = {{97, 1, 1, 1}, {1, 97, 1, 1}};
    std::string name = write_drive("CACHED.MAT", matrix_text(2, 100, 0, counts));
    EXPECT_EQ(wesisk1("GG", name.c_str()), 1);  // threshold 0 takes any window
    write_drive("CACHED.MAT", matrix_text(2, 100, 101, counts));
    EXPECT_EQ(wesisk1("GG", name.c_str()), 1);  // same file: not read again
    EXPECT_EQ(wesisk1("ATAAAAA", "weights.mat"), 1);
    EXPECT_EQ(wesisk1("GG", name.c_str()), 0);  // after another file: read again
    EXPECT_STREQ(spl_filenamesoh, "D:\\CACHED.MAT");
    EXPECT_EQ(spl_methodsoh, 2);
}

TEST_F(Matrix, LogOddsWeightsReloadOnChangeOfFunction) {
    wesisk1("ATAAAAA", "weights.mat");
    spl_method = 1;
    predict_site("ATAAAAA", "weights.mat", weight_fun_1);
    EXPECT_NEAR(spl_wes[0][0], std::log(3.88), 1e-6);
    EXPECT_NEAR(spl_wes[0][1], std::log(0.04), 1e-6);
    EXPECT_EQ(spl_wes[6][2], 0.0f);
    wesisk1("ATAAAAA", "weights.mat");
    EXPECT_NEAR(spl_wes[0][1], 0.0, 1e-9);
}

TEST_F(Matrix, InstalledDataFolder) {
    const Counts counts = {{97, 1, 1, 1}, {1, 97, 1, 1}};
    std::string text = matrix_text(2, 100, 50, counts);
    std::string crlf;
    for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    std::ofstream(temp_ / "data" / "fallbk.mat", std::ios::binary) << crlf;
    EXPECT_EQ(wesisk1("AT", "fallbk.mat"), 1);
    EXPECT_EQ(spl_mat[1][1], 97);
    EXPECT_EQ(wesisk1("TA", "C:\\NODIR\\fallbk.mat"), 0);  // the base name is looked for
}

using MatrixDeathTest = Matrix;

TEST_F(MatrixDeathTest, UnusableFilesEndTheProgram) {
    const Counts even = {{25, 25, 25, 25}};
    const Counts good = {{97, 1, 1, 1}};
    struct Case {
        const char* file;
        std::string text;
        const char* reason;
    };
    const Case cases[] = {
        {"MISSING.MAT", "", "cannot be opened"},
        {"LEN0.MAT", matrix_text(0, 100, 50, {}), "number of positions"},
        {"LEN31.MAT", matrix_text(31, 100, 50, Counts(31, {97, 1, 1, 1})), "number of positions"},
        {"NALL0.MAT", matrix_text(1, 0, 50, good), "number of sites"},
        {"HEADER.MAT", "title\n7 0 x 50\n", "header"},
        {"LETTER.MAT", "title\n1 0 100 50\nhead\n97 1 x 1\n", "count cannot be read"},
        {"SHORT.MAT", "title\n1 0 100 50\nhead\n97 1 1\n", "count cannot be read"},
        {"NEGATIVE.MAT", "title\n1 0 100 50\nhead\n97 -1 1 1\n", "count is not between"},
        {"EVEN.MAT", matrix_text(1, 100, 50, even), "no score range"},
    };
    for (const Case& c : cases) {
        std::string name = c.text.empty() ? std::string("D:\\") + c.file : write_drive(c.file, c.text);
        EXPECT_EXIT(wesisk1("ACGT", name.c_str()), ::testing::ExitedWithCode(1), c.reason) << c.file;
    }
}

}  // namespace
