// The choice among gene models that overlapping windows of a record found.
#include <gtest/gtest.h>

#include "batch/models.h"

namespace {

// Windows of 20 letters overlapping by 15 of a 40-letter record: [1, 20],
// [6, 25], [11, 30], ... A model's window is its pass number's.
TEST(Models, ChoiceWaitsForEveryModelThatCanReachIt) {
    batch::BatchOptions opt;
    opt.tile_length = 20;
    opt.tile_overlap = 15;
    std::vector<batch::InputRecord> records{{"r", 40, 40, {}}};
    batch::ModelChoice choice(opt, records);
    // A (window 1, 3 letters from its inner edge) overlaps B (window 2, 5
    // letters), B overlaps C (window 3, 6 letters), A and C do not meet: C
    // is kept, so B is dropped and A, which only B overlaps, is kept.
    choice.add({"r", 1, '+', {{2, 17}}}, false);
    choice.add({"r", 3, '+', {{12, 20}}}, true);
    // The other strand's model of window 2 competes with none.
    choice.add({"r", 4, '-', {{10, 14}}}, true);
    bool kept;
    EXPECT_FALSE(choice.take(&kept));  // C may still come and beat B
    choice.add({"r", 5, '+', {{18, 24}}}, false);
    choice.finish();
    std::vector<bool> fates;
    while (choice.take(&kept)) fates.push_back(kept);
    EXPECT_EQ(fates, (std::vector<bool>{true, false, true, true}));
    EXPECT_EQ(choice.kept(), 3u);
    EXPECT_EQ(choice.kept_marked(), 1u);
}

}  // namespace
