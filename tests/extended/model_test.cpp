// The model file: written and read back unchanged; damaged, truncated and
// other-version files refused with a message that says which.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "extended/model.h"
#include "extended/tiny_model.h"

namespace {

// Comparing the two texts covers every written field, but a value rounded or dropped by the writer
// would look the same in both. The direct comparisons with m catch that.
TEST(ExtendedModel, TextRoundTrip) {
    extended::Model m = extended_test::tiny_model();
    // The tiny model holds only 1 and -1 here, so a value with more digits is put in to show any
    // loss of precision; the vectors are compared exactly.
    m.coding[5] = -0.123456f;
    m.internal.log_p[17] = -3.25f;
    m.donor.offset = -4;
    std::string text = extended::model_to_text(m);
    EXPECT_EQ(text.rfind("orvellacite-model 1\n", 0), 0u);
    extended::Model back;
    std::string error;
    ASSERT_TRUE(extended::model_from_text(text, back, error)) << error;
    EXPECT_EQ(extended::model_to_text(back), text);
    EXPECT_EQ(back.coding, m.coding);
    EXPECT_EQ(back.donor.offset, -4);
    EXPECT_EQ(back.intron_min, m.intron_min);
}

TEST(ExtendedModel, RefusesDamagedFiles) {
    const std::string good = extended::model_to_text(extended_test::tiny_model());
    std::string changed = good;
    // Picks a character that differs from the one there, so the text is sure to change while its
    // length stays the same.
    changed[good.size() / 2] = changed[good.size() / 2] == '1' ? '2' : '1';
    std::string reordered = good;
    // The replacement has the same length too, so only the checksum can tell, which shows that it
    // covers the header.
    reordered.replace(reordered.find("order 1"), 7, "order 2");
    struct Case {
        const char* name;
        std::string text;
        const char* message;
    } cases[] = {
        {"empty", "", "not a model file"},
        {"other file", "LOCUS x\n", "not a model file"},
        {"other version", "orvellacite-model 2" + good.substr(good.find('\n')), "version '2' is not supported"},
        {"no version", "orvellacite-model\n", "version"},
        {"truncated", good.substr(0, good.size() / 3), "truncated"},
        {"last line cut", good.substr(0, good.size() - 3), "truncated"},
        {"one digit changed", changed, "checksum mismatch"},
        {"edited header", reordered, "checksum mismatch"},
    };
    // The expected words differ by kind of damage: a cut file must be called truncated, not a
    // checksum mismatch.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        extended::Model m;
        std::string error;
        EXPECT_FALSE(extended::model_from_text(c.text, m, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
}

TEST(ExtendedModel, FilesOnDisk) {
    // The process id keeps test runs going on at the same time from sharing a file.
    auto path = std::filesystem::temp_directory_path() / ("orv_extended_model_" + std::to_string(::getpid()));
    std::string error;
    extended::Model m = extended_test::tiny_model(), back;
    ASSERT_TRUE(extended::save_model(path.string(), m, error)) << error;
    ASSERT_TRUE(extended::load_model(path.string(), back, error)) << error;
    EXPECT_EQ(extended::model_to_text(back), extended::model_to_text(m));
    std::filesystem::remove(path);
    EXPECT_FALSE(extended::load_model(path.string(), back, error));
    EXPECT_NE(error.find("cannot open"), std::string::npos);
}

}  // namespace
