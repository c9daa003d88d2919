// Paged output: lines broken at word ends, the pause when the window is
// full, Esc ending the output and Enter going on with the next page.
#include <fstream>
#include <sstream>
#include <string>

#include "screen/pager.h"
#include "screen_fixture.h"

using namespace screen_test;

namespace {

std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// 120 words of 8 characters: four to a line of 33.
std::string numbered_words() {
    std::string words;
    char word[16];
    for (int i = 1; i <= 120; ++i) {
        std::snprintf(word, sizeof word, "word%03d ", i);
        words += word;
    }
    return words;
}

void open_main_window() {
    ASSERT_EQ(open_okno1(2, 78, 2, MAXY - 4, 0, 3, " ESC - continue/exit ",
                         " Orvellacite K-tuple DNA Block Marker v2.0 "),
              1);
}

}  // namespace

TEST(Pager, WrapsAtWordEndsAndEscAtThePauseEndsTheOutput) {
    const auto shots = temp_folder("wiwod");
    start({.keys = "shot:pause Esc", .shots = shots.string()});
    open_main_window();
    wiwod(1, 34, numbered_words().c_str());
    EXPECT_EQ(text(3, 2, 33), "word001 word002 word003 word004  ");
    EXPECT_EQ(text(3, 3, 8), "word005 ");
    EXPECT_EQ(text(3, 27, 32), "word101 word102 word103 word104 ");
    EXPECT_EQ(platform::screen_text().find("word105"), std::string::npos);
    EXPECT_NE(read_file(shots / "pause.txt").find("Continue?(Esc/Enter)"), std::string::npos);
    EXPECT_EQ(nomer_okno(), 1);
    EXPECT_EQ(current_left, 2);
    EXPECT_EQ(wherex(), 1);
    std::filesystem::remove_all(shots);
}

TEST(Pager, EnterAtThePauseGoesOnToTheEnd) {
    start({.keys = "Enter"});
    open_main_window();
    wiwod(1, 34, numbered_words().c_str());
    const std::string screen = platform::screen_text();
    EXPECT_NE(screen.find("word117 word118 word119 word120"), std::string::npos);
    EXPECT_EQ(screen.find("Continue?"), std::string::npos);  // the prompt is closed
    EXPECT_EQ(nomer_okno(), 1);
    EXPECT_EQ(current_left, 2);
}
