// Data files of the wrong form that the program still takes: a dictionary of
// another size and a matrix threshold outside the scores' range are read as
// before, with a warning that names the file and what was expected.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "analysis/hexamer.h"
#include "reliability/replay.h"
#include "splice/matrix.h"
#include "support/files.h"

namespace {

TEST(DataFiles, DictionaryOfAnotherSizeIsTakenWithAWarning) {
    // The sizes straddle 2097152 by one byte on each side, so only an exact match stays silent; a
    // file that is too long is warned about as well.
    struct Case {
        long size;
        bool warned;
    } cases[] = {{0, true}, {1, true}, {2097151, true}, {2097152, false}, {2097153, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        std::FILE* f = std::tmpfile();
        ASSERT_NE(f, nullptr);
        const std::string bytes(static_cast<std::size_t>(c.size), '\x5a');
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        testing::internal::CaptureStderr();
        EXPECT_EQ(checked_dictionary(f, "D:PREP16_6.wrk"), f);
        const std::string err = testing::internal::GetCapturedStderr();
        // The write left the position at the end of the data, so 0 here shows that the check
        // rewinds the stream before handing it back.
        EXPECT_EQ(std::ftell(f), 0L);
        if (c.warned)
            EXPECT_EQ(err, "warning: the hexamer dictionary D:PREP16_6.wrk holds " + std::to_string(c.size) +
                               " bytes, not 2097152; the bits it lacks read as 0\n");
        else
            EXPECT_EQ(err, "");
        // The check returned this same handle, so one close is enough, and it also deletes the
        // temporary file.
        std::fclose(f);
    }
    EXPECT_EQ(checked_dictionary(nullptr), nullptr);
}

TEST(DataFiles, ThresholdOutsideTheScoresIsTakenWithAWarning) {
    fuzz::use_scratch_platform();
    spl_fatal_hook = fuzz::matrix_fatal;
    for (int cut_off : {-1, 0, 74, 100, 101, 5000}) {
        SCOPED_TRACE(cut_off);
        std::string matrix = "title\n 2 0 100 " + std::to_string(cut_off) + " header\nrows\n";
        // Row one gives A 97 in both columns against 1 for the others, so "AA" takes the highest
        // weight at each position. It is accepted at a threshold of 100 and refused at 101.
        for (int j = 0; j < 4; ++j) matrix += j == 0 ? "97 97\n" : "1 1\n";
        fuzz::write_file("M.MAT", reinterpret_cast<const u8*>(matrix.data()), matrix.size());
        spl_methodsoh = 0;  // the same name again: a fresh load
        testing::internal::CaptureStderr();
        // Neither 0 nor 1, so a call that throws cannot pass for a verdict.
        int accepted = -2;
        // Catching here lets the loop reach the call that ends the stderr capture.
        try {
            accepted = wesisk1("AA", "C:\\M.MAT");
        } catch (const fuzz::FatalExit& e) {
            ADD_FAILURE() << e.reason;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(spl_cut_off, cut_off);
        EXPECT_EQ(accepted, cut_off <= 100 ? 1 : 0);
        if (cut_off < 0 || cut_off > 100)
            EXPECT_EQ(err, "warning: C:\\M.MAT: the acceptance threshold " + std::to_string(cut_off) +
                               " is outside the scores' range 0 to 100\n");
        else
            EXPECT_EQ(err, "");
    }
}

}  // namespace
