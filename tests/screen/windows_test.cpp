// The window stack: the start screen, frame geometry, titles and footers,
// drop shadows, exact restoring on close, the limits of the stack and the
// store, working in underlying windows and partial clearing.
#include <string>

#include "screen_fixture.h"

using namespace screen_test;

namespace {

// This title is 43 characters long and the footer below it 21, blanks included. The main window
// test relies on those widths when it reads the cells back, so a changed text needs its counts
// changed too.
const char* const MAIN_TITLE = " Orvellacite K-tuple DNA Block Marker v2.0 ";
const char* const MAIN_FOOTER = " ESC - continue/exit ";

// Builds the expected bytes of a border run. The cast turns glyphs above 127, such as 205, into
// the same char values that text() gets by viewing the shadow cells as char.
std::string repeat(u8 ch, int n) { return std::string(n, char(ch)); }

// Checks the rectangle a window saves for its close, not its inner area: frame and shadow count
// too, cut at the screen's edge. Inner columns 13..73 and rows 5..6 give 12..76 by 4..8, one cell
// of frame all round, then two shadow columns and one shadow row.
void expect_record(const WinRecord& r, int left, int top, int right, int bottom) {
    EXPECT_EQ(r.win_left, left);
    EXPECT_EQ(r.win_top, top);
    EXPECT_EQ(r.win_right, right);
    EXPECT_EQ(r.win_bottom, bottom);
}

}  // namespace

TEST(Windows, StartScreenIsShadedWithTheTitleWord) {
    EXPECT_EQ(start(), 0);  // no mouse driver
    ASSERT_EQ(MAXX, 79);
    ASSERT_EQ(MAXY, 34);
    for (int row = 1; row <= MAXY; ++row)
        for (int col = 1; col <= MAXX; ++col) {
            // The word has 11 letters in columns 67..77 of the last row when MAXX is 79, so column
            // 67 takes index 0 and column 77 index 10.
            const bool title = row == MAXY && col >= MAXX - 12 && col <= MAXX - 2;
            ASSERT_EQ(ch_at(col, row), title ? u8("Orvellacite"[col - (MAXX - 12)]) : 177) << col << "," << row;
            ASSERT_EQ(att_at(col, row), title ? 8 : 7) << col << "," << row;
        }
    // The loop above read only the shadow cells; this compares the pixels with them.
    EXPECT_TRUE(rect_drawn(1, 1, MAXX, MAXY));
    EXPECT_NE(platform::screen_text().find("Orvellacite"), std::string::npos);
    EXPECT_EQ(n_okon, 0);

    EXPECT_NE(start({.mouse = true}), 0);
}

TEST(Windows, MainWindowOnA79By34Screen) {
    start();
    // The arguments run left, right, top, bottom, then background and text colour. Background 0
    // with text 3 gives attribute 0x03; title and footer are expected in 0x0B, the same colour
    // with the bright bit set.
    ASSERT_EQ(open_okno1(2, 78, 2, MAXY - 4, 0, 3, MAIN_FOOTER, MAIN_TITLE), 1);
    EXPECT_EQ(nomer_okno(), 1);
    EXPECT_EQ(current_left, 2);
    EXPECT_EQ(current_top, 2);
    EXPECT_EQ(current_right, 78);
    EXPECT_EQ(current_bottom, 30);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 1);
    // The right shadow would need columns 80 and 81, so the record stops at 79. Below the inner
    // area come the separator in row 31, the footer in 32, the border in 33 and the shadow in 34.
    expect_record(mas_okon_d[1], 1, 1, 79, 34);

    EXPECT_EQ(ch_at(1, 1), 201);
    EXPECT_EQ(text(2, 1, 14), repeat(205, 14));
    // The title starts three columns left of centre: 77 inner columns less 43 characters leave 34,
    // half is 17, less 3 is 14 border cells, so it begins in column 16.
    EXPECT_EQ(text(16, 1, 43), MAIN_TITLE);
    EXPECT_EQ(att_at(16, 1), 0x0B);
    EXPECT_EQ(text(59, 1, 20), repeat(205, 20));
    EXPECT_EQ(ch_at(79, 1), 187);
    // Row 31 is included on purpose: the separator runs between the sides and does not replace
    // their glyphs.
    for (int row = 2; row <= 32; ++row) {
        EXPECT_EQ(ch_at(1, row), 186) << row;
        EXPECT_EQ(ch_at(79, row), 186) << row;
    }
    EXPECT_EQ(text(2, 31, 77), repeat(205, 77));
    EXPECT_EQ(text(2, 32, 21), MAIN_FOOTER);
    EXPECT_EQ(att_at(2, 32), 0x0B);
    EXPECT_EQ(ch_at(1, 33), 200);
    EXPECT_EQ(text(2, 33, 77), repeat(205, 77));
    EXPECT_EQ(ch_at(79, 33), 188);
    EXPECT_EQ(att_at(79, 33), 0x03);
    EXPECT_EQ(att_at(40, 20), 0x03);
    EXPECT_EQ(ch_at(40, 20), ' ');

    // Only the bottom shadow: the saved rectangle ends at the screen's edge.
    EXPECT_EQ(att_at(2, 34), 7);
    for (int col = 3; col <= 79; ++col) EXPECT_EQ(att_at(col, 34), 8) << col;
    // The shadow changes only the attribute, so the title word under it can still be read.
    EXPECT_EQ(text(67, 34, 11), "Orvellacite");
    EXPECT_TRUE(rect_drawn(1, 1, MAXX, MAXY));
}

TEST(Windows, SourceMenuFrameShadowAndTitle) {
    start();
    ASSERT_EQ(open_okno0(13, 73, 5, 6, 0, 3, " Select SEQ source "), 1);
    expect_record(mas_okon_d[1], 12, 4, 76, 8);
    EXPECT_EQ(ch_at(12, 4), 218);
    EXPECT_EQ(text(13, 4, 18), repeat(196, 18));
    // The same placing as in the main window: (61 - 19) / 2 - 3 = 18 border cells, then the title
    // from column 31.
    EXPECT_EQ(text(31, 4, 19), " Select SEQ source ");
    EXPECT_EQ(ch_at(74, 4), 191);
    EXPECT_EQ(ch_at(12, 7), 192);
    EXPECT_EQ(text(13, 7, 61), repeat(196, 61));
    EXPECT_EQ(ch_at(74, 7), 217);
    for (int row : {5, 6}) {
        EXPECT_EQ(ch_at(12, row), 179);
        EXPECT_EQ(ch_at(74, row), 179);
    }
    // The right shadow: two columns from the frame's second row; the bottom
    // one from the frame's third column. Covered text stays, in dark grey.
    EXPECT_EQ(att_at(75, 4), 7);
    for (int row = 5; row <= 7; ++row)
        for (int col : {75, 76}) {
            EXPECT_EQ(att_at(col, row), 8);
            EXPECT_EQ(ch_at(col, row), 177);
        }
    EXPECT_EQ(att_at(13, 8), 7);
    for (int col = 14; col <= 76; ++col) EXPECT_EQ(att_at(col, 8), 8) << col;
    EXPECT_EQ(att_at(77, 8), 7);
    EXPECT_TRUE(rect_drawn(10, 3, 78, 9));
}

TEST(Windows, TitlesThatDoNotFitOrStartTooFarLeft) {
    // Inner columns 10..19: the frame is 12 wide.
    struct Case { const char* title; int first_col; };  // 0: not drawn
    // Eleven characters start at column 10 and run over the right corner in column 20; twelve, the
    // full width of the frame, are left out. "AB" shows the shift to the left: (10 - 2) / 2 - 3 =
    // 1, hence column 11.
    for (const Case c : {Case{"ABCDEFGHIJK", 10}, Case{"ABCDEFGHIJKL", 0}, Case{"ABCDEFGHIJKLM", 0},
                         Case{"AB", 11}, Case{"", 0}}) {
        start();
        ASSERT_EQ(open_okno0(10, 19, 5, 7, 1, 15, c.title), 1);
        const std::string top = text(10, 4, 10);
        if (c.first_col == 0) {
            EXPECT_EQ(top, repeat(196, 10)) << c.title;
        } else {
            EXPECT_EQ(text(c.first_col, 4, int(std::strlen(c.title))), c.title);
            EXPECT_EQ(att_at(c.first_col, 4), 0x1F);
            // Left of a title pushed to the first inner column stands the corner itself; otherwise
            // there is a plain border cell.
            EXPECT_EQ(ch_at(c.first_col - 1, 4), c.first_col == 10 ? 218 : 196);
        }
        EXPECT_EQ(current_att, 0x1F) << c.title;
    }
}

TEST(Windows, FooterWindowsNearTheBottomOfTheScreen) {
    // bottom, row of the bottom border (0: none); the frame is cut at the last row.
    for (auto [bottom, border] : {std::pair{32, 34}, {33, 34}, {34, 0}}) {
        start();
        ASSERT_EQ(open_okno1(10, 40, 20, bottom, 1, 14, "FOOT", " T "), 1) << bottom;
        EXPECT_EQ(platform::screen_text().find("FOOT"), std::string::npos) << bottom;
        // Only bottom 32 has a row to look at here; for 33 and 34 the range is empty.
        for (int row = bottom + 1; row < (border ? border : MAXY + 1); ++row) {
            EXPECT_EQ(ch_at(11, row), ' ') << bottom;
            EXPECT_EQ(ch_at(9, row), 186) << bottom;
        }
        if (border) {
            EXPECT_EQ(ch_at(9, border), 200) << bottom;
            EXPECT_EQ(text(10, border, 31), repeat(205, 31)) << bottom;
            EXPECT_EQ(ch_at(41, border), 188) << bottom;
        } else {
            EXPECT_EQ(ch_at(9, 33), 186);
            EXPECT_EQ(ch_at(9, 34), ' ');
        }
        // The saved rectangle must end at the last row, however far the frame would have reached.
        EXPECT_EQ(mas_okon_d[1].win_bottom, 34) << bottom;
        EXPECT_TRUE(rect_drawn(1, 18, MAXX, MAXY)) << bottom;
        EXPECT_EQ(close_okno(), 1);
        EXPECT_TRUE(rect_drawn(1, 1, MAXX, MAXY));
    }
    // With room below, the separator and the footer appear.
    start();
    // Bottom 30 leaves just enough rows: separator 31, footer 32, border 33 and shadow 34.
    ASSERT_EQ(open_okno1(10, 40, 20, 30, 1, 14, "FOOT", " T "), 1);
    EXPECT_EQ(text(10, 31, 31), repeat(205, 31));
    EXPECT_EQ(text(10, 32, 4), "FOOT");
    EXPECT_EQ(ch_at(9, 33), 200);
}

TEST(Windows, ZeroColoursKeepTheCurrentColours) {
    start();
    // The attribute has to be set before opening, since a window opened with both colours 0 takes
    // over the one in force.
    textattr(0x1E);
    ASSERT_EQ(open_okno(10, 20, 5, 8, 0, 0), 1);
    EXPECT_EQ(att_at(9, 4), 0x1E);
    EXPECT_EQ(att_at(15, 6), 0x1E);
    EXPECT_EQ(current_att, 0x1E);
    EXPECT_TRUE(rect_drawn(8, 3, 24, 10));
}

TEST(Windows, ClosingRestoresEveryCellExactly) {
    start();
    window(1, 1, MAXX, MAXY);
    gotoxy(3, 10);
    textattr(0x4F);
    gprintf("text under the windows");
    // A Snapshot holds characters, colours and pixels but not the cursor, the window limits or the
    // current attribute. Those get distinctive values here and are checked one by one after the
    // last close.
    gotoxy(7, 12);
    const Snapshot screen = Snapshot::take();
    EXPECT_EQ(close_okno(), 0);

    ASSERT_EQ(open_okno1(5, 60, 5, 20, 1, 14, "foot", " first "), 1);
    // Text written after opening makes the next close bring back the window as it was used, not as
    // it was first drawn.
    gprintf("written into the first window before the second opened");
    const Snapshot first = Snapshot::take();
    ASSERT_EQ(open_okno0(30, 75, 10, 25, 2, 15, " second "), 1);
    gprintf("second");
    const Snapshot second = Snapshot::take();
    // Reaches the screen's last cell.
    ASSERT_EQ(open_okno(50, MAXX, 20, MAXY, 4, 7), 1);

    // Windows close in reverse order of opening, and each Snapshot is compared at the depth where
    // it was taken.
    ASSERT_EQ(close_okno(), 1);
    EXPECT_TRUE(Snapshot::take() == second);
    ASSERT_EQ(close_okno(), 1);
    EXPECT_TRUE(Snapshot::take() == first);
    EXPECT_EQ(current_left, 5);
    EXPECT_EQ(current_bottom, 20);
    ASSERT_EQ(close_okno(), 1);
    EXPECT_TRUE(Snapshot::take() == screen);
    EXPECT_EQ(current_left, 1);
    EXPECT_EQ(current_right, MAXX);
    EXPECT_EQ(wherex(), 7);
    EXPECT_EQ(wherey(), 12);
    EXPECT_EQ(current_att, 0x4F);
    EXPECT_EQ(close_okno(), 0);
}

TEST(Windows, SixteenthWindowAndAFullStoreChangeNothing) {
    start();
    // Fifteen small windows fill the stack long before the store: each saves 23 x 8 = 184 cells.
    for (int k = 0; k < 15; ++k) ASSERT_EQ(open_okno(2 + k, 20 + k, 2 + k, 6 + k, k % 8, 15), 1) << k;
    const Snapshot full = Snapshot::take();
    const int cursor = wherex();
    EXPECT_EQ(open_okno(40, 60, 20, 25, 1, 14), 0);
    EXPECT_EQ(open_okno0(40, 60, 20, 25, 1, 14, "x"), 0);
    EXPECT_EQ(nomer_okno(), 15);
    EXPECT_TRUE(Snapshot::take() == full);
    EXPECT_EQ(wherex(), cursor);
    // close_okno returns 0 once the stack is empty, which ends the loop.
    while (close_okno()) {}

    // Each whole-screen window saves 79 x 34 cells: seven fit in 40000 bytes.
    const Snapshot screen = Snapshot::take();
    // At two bytes a cell one window takes 79 * 34 * 2 = 5372 bytes. Seven take 37604, and an
    // eighth would need 42976.
    for (int k = 0; k < 7; ++k) ASSERT_EQ(open_okno(2, 78, 2, 32, 1 + k % 7, 14), 1) << k;
    const Snapshot seven = Snapshot::take();
    EXPECT_EQ(open_okno1(2, 78, 2, 32, 3, 14, "f", "t"), 0);
    EXPECT_EQ(nomer_okno(), 7);
    EXPECT_TRUE(Snapshot::take() == seven);
    // The refusal depends on the size asked for: this window saves only 7 x 5 cells, and 2396
    // bytes are still free.
    EXPECT_EQ(open_okno(10, 12, 10, 11, 3, 14), 1);  // a small one still fits
    while (close_okno()) {}
    EXPECT_TRUE(Snapshot::take() == screen);
}

TEST(Windows, EnterAndBackWorkInAnUnderlyingWindow) {
    start();
    ASSERT_EQ(open_okno(5, 40, 5, 15, 1, 14), 1);
    ASSERT_EQ(open_okno(20, 60, 10, 20, 2, 15), 1);
    gotoxy(3, 3);
    // Windows are numbered from 1, so with two open both 0 and 3 are refused.
    EXPECT_EQ(enter_okno(0), 0);
    EXPECT_EQ(enter_okno(3), 0);
    ASSERT_EQ(enter_okno(1), 1);
    EXPECT_EQ(current_left, 5);
    EXPECT_EQ(current_att, 0x1E);
    EXPECT_EQ(wherex(), 1);
    gprintf("in A");
    // Cursor positions count from the window's inner corner, so the text starts at screen column
    // 5, row 5, left of the part that the second window covers.
    EXPECT_EQ(text(5, 5, 4), "in A");
    ASSERT_EQ(back_okno(), 1);
    EXPECT_EQ(current_left, 20);
    EXPECT_EQ(current_att, 0x2F);
    // Going back must restore the cursor set by gotoxy above, along with the limits and the
    // colours.
    EXPECT_EQ(wherex(), 3);
    ASSERT_EQ(enter_okno(1), 1);
    EXPECT_EQ(wherex(), 5);  // the cursor kept from the last visit
    back_okno();
}

TEST(Windows, ScerpgClearsBelowAndScoutWrites) {
    start();
    ASSERT_EQ(open_okno(10, 40, 5, 14, 1, 14), 1);  // 31 x 10
    for (int row = 1; row <= 10; ++row) {
        gotoxy(1, row);
        // Thirty letters stop one column short of the window's 31, so the cursor does not run past
        // the edge, not even in the last row.
        gprintf("xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx");
    }
    // The row comes first here, unlike in gotoxy. Row 4, column 6 is screen row 8, column 15:
    // clearing starts there, runs to the end of that row and takes the rows below whole.
    scerpg(4, 6);
    EXPECT_EQ(text(10, 7, 5), "xxxxx");
    EXPECT_EQ(text(15, 8, 26), std::string(26, ' '));
    EXPECT_EQ(text(10, 8, 5), "xxxxx");
    EXPECT_EQ(text(10, 7, 30), std::string(30, 'x'));
    for (int row = 9; row <= 14; ++row) EXPECT_EQ(text(10, row, 31), std::string(31, ' ')) << row;
    EXPECT_EQ(wherex(), 6);
    EXPECT_EQ(wherey(), 4);
    scerpg(11, 1);  // below the window: nothing
    EXPECT_EQ(wherey(), 4);
    // Again row before column: row 2, column 3 is screen column 12, row 6. The cursor ends behind
    // the two letters, in column 5.
    scout(2, 3, "hi");
    EXPECT_EQ(text(12, 6, 2), "hi");
    EXPECT_EQ(wherex(), 5);
}
