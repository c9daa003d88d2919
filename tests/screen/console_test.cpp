// The text console: cursor, runs and line breaks, control characters,
// scrolling, clearing, glyphs and the shadow cells, checked as cells and
// as pixels of the headless frame buffer.
#include <string>
#include <vector>

#include "platform/bios.h"
#include "screen/mouse.h"
#include "screen_fixture.h"

using namespace screen_test;

// Cells are 14 lines high, so 34 rows take 476 lines of the vga screen and 24 rows take 336 lines
// of the ega ones. The driver number tells ega from ega64, whose sizes agree.
TEST(Console, StartupSizesTheScreenInCells) {
    struct Case { const char* adapter; int maxx, maxy, driver; };
    for (const Case c : {Case{"vga", 79, 34, 9}, Case{"ega", 79, 24, 3}, Case{"ega64", 79, 24, 4}}) {
        start({.adapter = c.adapter});
        EXPECT_EQ(MAXX, c.maxx) << c.adapter;
        EXPECT_EQ(MAXY, c.maxy) << c.adapter;
        EXPECT_EQ(graphdriver, c.driver) << c.adapter;
        // screen_height is the index of the last pixel line, not a count of lines, hence 479 and
        // 349.
        EXPECT_EQ(screen_height, c.maxy == 34 ? 479 : 349) << c.adapter;
    }
}

TEST(Console, GotoxyIgnoresCellsOutsideTheWindowAndMovesThePointer) {
    start({.mouse = true});
    window(10, 5, 19, 8);  // 10 x 4
    gotoxy(3, 2);
    // Coordinates count from 1 within the window, so these lie one step past its left, top, right
    // and bottom edges, then past two edges at once. The cursor must stay at (3, 2) rather than be
    // clamped.
    for (auto [x, y] : {std::pair{0, 1}, {1, 0}, {11, 1}, {1, 5}, {-1, -1}}) {
        gotoxy(x, y);
        EXPECT_EQ(wherex(), 3) << x << "," << y;
        EXPECT_EQ(wherey(), 2) << x << "," << y;
    }
    gotoxy(10, 4);
    // The graphics position is relative to the window: (10 - 1) * 8 = 72 and (4 - 1) * 14 = 42,
    // although the cell is column 19, row 8 of the screen.
    EXPECT_EQ(current_gx, 72);
    EXPECT_EQ(current_gy, 42);
    GetMouseStatus();
    // The pointer goes to the middle of the cell in screen pixels: 18 * 8 + 4 = 148 across and 7 *
    // 14 + 7 = 105 down.
    EXPECT_EQ(MouseX, (10 + 10 - 2) * 8 + 4);
    EXPECT_EQ(MouseY, (5 + 4 - 2) * 14 + 7);
}

TEST(Console, WindowKeepsTheCursorAndClrscrDoesNotHomeIt) {
    start();
    window(10, 5, 19, 8);
    gotoxy(4, 3);
    // The window-relative cursor survives the change of window, so (4, 3) now means screen cell
    // (15, 8) instead of (13, 7).
    window(12, 6, 30, 9);
    EXPECT_EQ(wherex(), 4);
    EXPECT_EQ(wherey(), 3);
    textbackground(1);
    textcolor(14);
    clrscr();
    EXPECT_EQ(wherex(), 4);
    EXPECT_EQ(wherey(), 3);
    for (int row = 6; row <= 9; ++row)
        for (int col = 12; col <= 30; ++col) {
            ASSERT_EQ(ch_at(col, row), ' ');
            // An attribute holds the background in its high nibble and the text colour in its low
            // one: 1 and 14 give 0x1E.
            ASSERT_EQ(att_at(col, row), 0x1E);
        }
    // 177 is the shade character that start() leaves in the cells, so finding it here shows that
    // clrscr stopped at the window's edge.
    EXPECT_EQ(ch_at(11, 6), 177);
    EXPECT_EQ(ch_at(31, 9), 177);
    // The rectangle takes in one cell around the window, which also catches pixels painted past
    // its border.
    EXPECT_TRUE(rect_drawn(11, 5, 31, 10));
}

TEST(Console, GprintfLeavesTheLastColumnFreeWhilePutchFillsIt) {
    start();
    textattr(0x07);
    window(10, 5, 19, 8);  // 10 columns
    clrscr();
    gotoxy(1, 1);
    gprintf("ABCDEFGHIJ");
    EXPECT_EQ(text(10, 5, 10), "ABCDEFGHI ");
    EXPECT_EQ(text(10, 6, 2), "J ");
    EXPECT_EQ(wherex(), 2);
    EXPECT_EQ(wherey(), 2);

    gotoxy(1, 3);
    // putch writes the tenth column too and wraps at once, so after J the cursor already stands at
    // column 1 of row 4.
    for (const char* p = "ABCDEFGHIJ"; *p; ++p) putch(*p);
    EXPECT_EQ(text(10, 7, 10), "ABCDEFGHIJ");
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 4);
    EXPECT_TRUE(rect_drawn(9, 4, 20, 9));
}

TEST(Console, ControlCharacters) {
    // row1 is the window's first row of 8 columns, and x and y are the final cursor. A bell_ms of
    // 0 means that no tone may sound.
    struct Case { const char* name; std::vector<int> chars; bool by_putch; const char* row1; int x, y; int bell_ms = 0; };
    // gprintf and putch differ in the length of the bell, 250 against 150 ms. In putch a backspace
    // neither moves the cursor nor erases, so 'a', 8, 9, 7, 1, 127, 'b' ends as "ab" with the
    // cursor in column 3.
    const Case cases[] = {
        {"tab writes nothing", {'a', 'b', 9, 'c'}, false, "abc     ", 4, 1},
        {"bell writes nothing", {'a', 7, 'b'}, false, "ab      ", 3, 1, 250},
        {"carriage return", {'a', 'b', 'c', 13, 'X'}, false, "Xbc     ", 2, 1},
        {"newline", {'a', 10, 'b'}, false, "a       ", 2, 2},
        {"putch newline", {'a', 10, 'b'}, true, "a       ", 2, 2},
        {"putch return", {'a', 'b', 13, 'X'}, true, "Xb      ", 2, 1},
        {"putch backspace, tab, bell, 1, 127", {'a', 8, 9, 7, 1, 127, 'b'}, true, "ab      ", 3, 1, 150},
        {"putch Cyrillic and frame codes", {0x80, 0xAF, 0xB0, 0xDF, 0xE0, 0xF1}, true,
         "\x80\xAF\xB0\xDF\xE0\xF1  ", 7, 1},
    };
    for (const Case& c : cases) {
        // Each case needs an empty tone list, since the checks below count the tones of this case
        // alone.
        start();
        textattr(0x1F);
        window(10, 5, 17, 8);
        clrscr();
        gotoxy(1, 1);
        if (c.by_putch) {
            for (int ch : c.chars) putch(ch);
        } else {
            std::string s(c.chars.begin(), c.chars.end());
            gprintf(s.c_str());
        }
        EXPECT_EQ(text(10, 5, 8), c.row1) << c.name;
        EXPECT_EQ(wherex(), c.x) << c.name;
        EXPECT_EQ(wherey(), c.y) << c.name;
        EXPECT_TRUE(rect_drawn(10, 5, 17, 6)) << c.name;
        const auto& tones = platform::tones();
        if (c.bell_ms) {
            ASSERT_EQ(tones.size(), 1u) << c.name;
            EXPECT_EQ(tones[0].frequency, 50) << c.name;
            EXPECT_EQ(tones[0].milliseconds, c.bell_ms) << c.name;
        } else {
            EXPECT_TRUE(tones.empty()) << c.name;
        }
    }
}

// Writes "r1", "r2", ... on the rows of the current window.
static void label_rows(int rows) {
    // Rows are reached with gotoxy instead of newlines, because a newline after the last label
    // would scroll the window that is being filled.
    for (int r = 1; r <= rows; ++r) {
        gotoxy(1, r);
        gprintf(("r" + std::to_string(r)).c_str());
    }
}

TEST(Console, NewlineAndWrapOnTheLastRowScrollThatWindowOnly) {
    start({.adapter = "ega64"});  // scrolls in rows of 14 lines: pixels follow the cells
    textattr(0x1E);
    window(10, 5, 19, 9);
    clrscr();
    label_rows(5);
    gotoxy(1, 5);
    // The cursor is on the last row, so the newline has nowhere to go: r1 is lost, r2 to r5 move
    // up to screen rows 5 to 8, and row 9 is blanked.
    gprintf("\n");
    for (int r = 1; r <= 4; ++r) EXPECT_EQ(text(10, 4 + r, 3), "r" + std::to_string(r + 1) + " ");
    EXPECT_EQ(text(10, 9, 10), std::string(10, ' '));
    // The row that comes in takes the current attribute, not the one of the row that left.
    EXPECT_EQ(att_at(15, 9), 0x1E);
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 5);
    // The neighbours above, below and to the right still hold the startup shade, so the scroll
    // moved nothing outside the window.
    EXPECT_EQ(ch_at(10, 4), 177);
    EXPECT_EQ(ch_at(10, 10), 177);
    EXPECT_EQ(ch_at(20, 7), 177);
    EXPECT_TRUE(rect_drawn(9, 4, 20, 10));

    // putch wrapping from the last cell of the window scrolls it as well.
    gotoxy(10, 5);
    // Z first lands in screen cell (19, 9). The wrap that follows scrolls at once, so Z is found
    // one row higher and r5 moves from row 8 to row 7.
    putch('Z');
    EXPECT_EQ(text(10, 7, 3), "r5 ");
    EXPECT_EQ(ch_at(19, 8), 'Z');
    EXPECT_EQ(wherex(), 1);
    EXPECT_EQ(wherey(), 5);
    EXPECT_TRUE(rect_drawn(9, 4, 20, 10));
}

TEST(Console, OneRowWindowNeverScrollsAndShortWindowsAreRedrawn) {
    start();
    textattr(0x1E);
    window(10, 5, 19, 5);
    clrscr();
    gprintf("0123456789AB\nQ");  // wraps back to column 1 of the same row
    // 0 to 8 fill nine columns, then 9, A and B wrap onto 0, 1 and 2. The newline returns to
    // column 1 of the same row, where Q replaces the 9.
    EXPECT_EQ(text(10, 5, 10), "QAB345678 ");
    EXPECT_EQ(ch_at(10, 4), 177);
    EXPECT_EQ(ch_at(10, 6), 177);
    EXPECT_EQ(wherey(), 1);

    // Two rows: too short for the BIOS block move; the screen follows the cells.
    window(10, 8, 19, 9);
    clrscr();
    label_rows(2);
    gotoxy(1, 2);
    gprintf("\n");
    EXPECT_EQ(text(10, 8, 3), "r2 ");
    EXPECT_EQ(text(10, 9, 3), "   ");
    EXPECT_TRUE(rect_drawn(9, 4, 20, 10));
}

TEST(Console, ScrollUsesSixteenLineBiosRowsOnVga) {
    start();
    textattr(0x03);
    window(2, 2, 78, 30);
    clrscr();
    for (int r = 1; r <= 29; ++r) {
        // The column changes from row to row, so a move by the wrong number of lines cannot go
        // unnoticed.
        gotoxy(1 + r % 20, r);
        gprintf("scroll me");
    }
    const Snapshot before = Snapshot::take();
    textattr(0x12);  // the fill comes from BH's low nibble: background 1
    gr_scroll();
    const Snapshot after = Snapshot::take();
    const int w = platform::screen_width();
    // CH = 1, DH = 26, CL = 1, DL = 77: pixel rows 16..431, columns 8..623.
    for (int y = 16; y <= 431; ++y)
        for (int x = 8; x <= 623; x += 5) {
            const int want = y <= 415 ? before.fb[(y + 16) * w + x] : 1;
            ASSERT_EQ(after.fb[y * w + x], want) << x << "," << y;
        }
    for (int x = 0; x < w; x += 7) {
        EXPECT_EQ(after.fb[15 * w + x], before.fb[15 * w + x]);
        EXPECT_EQ(after.fb[432 * w + x], before.fb[432 * w + x]);
    }
    EXPECT_EQ(after.fb[100 * w + 7], before.fb[100 * w + 7]);
    EXPECT_EQ(after.fb[100 * w + 624], before.fb[100 * w + 624]);
    // The cells move by one console row.
    EXPECT_EQ(text(1 + 2 % 20 + 1, 2, 9), "scroll me");
    // The cells move by one 14-line row while the pixels move by 16 lines, so the two no longer
    // agree and rect_drawn cannot be used in this test.
    EXPECT_EQ(text(2, 30, 77), std::string(77, ' '));
    EXPECT_EQ(att_at(40, 30), 0x12);
}

TEST(Console, ClreolPaintsBlackWhileTheCellsTakeTheAttribute) {
    start();
    textattr(0x1F);
    window(10, 5, 29, 8);
    clrscr();
    // Window cell (5, 2) is screen column 14, row 6, so columns 14 to 29 are cleared, up to and
    // including the window's last one.
    gotoxy(5, 2);
    clreol();
    EXPECT_EQ(wherex(), 5);
    EXPECT_EQ(wherey(), 2);
    for (int col = 14; col <= 29; ++col) {
        EXPECT_EQ(att_at(col, 6), 0x1F);
        EXPECT_EQ(pixel((col - 1) * 8 + 3, 5 * 14 + 6), 0) << col;
    }
    // These three pixels touch the cleared strip: the last dot of column 13, the last line of row
    // 5 and the first line of row 7. They keep background 1 from clrscr.
    EXPECT_EQ(pixel(13 * 8 - 1, 5 * 14 + 6), 1);
    EXPECT_EQ(pixel(14 * 8, 4 * 14 + 13), 1);
    EXPECT_EQ(pixel(14 * 8, 6 * 14), 1);
    EXPECT_EQ(ch_at(30, 6), 177);
}

TEST(Console, GlyphsComeFromTheFontInBothColours) {
    start();
    window(1, 1, MAXX, MAXY);
    textattr(0x5A);  // colour 10 = bits 3 and 1, background 5 = bits 2 and 0
    gotoxy(3, 3);
    for (int ch : {0xC9, 0x80, 0xE0, 0xB1, int('A'), 0xFF}) putch(ch);
    EXPECT_TRUE(rect_drawn(3, 3, 8, 3));
    // The double corner: its scan line 5 is ..######.
    EXPECT_EQ(pixel(2 * 8 + 1, 2 * 14 + 5), 5);
    EXPECT_EQ(pixel(2 * 8 + 2, 2 * 14 + 5), 10);

    // out_string draws a run of cells with their own attributes, cursor kept.
    const u8 cells[] = {'x', 0x4E, 0xCD, 0x70, 0x87, 0x0F};
    gotoxy(10, 4);
    // The count is in cells, not bytes: 3 cells take the 6 bytes, each a character followed by its
    // attribute. A count of 0 draws nothing.
    out_string(cells, 3);
    out_string(cells, 0);
    EXPECT_EQ(wherex(), 10);
    EXPECT_EQ(text(10, 4, 3), "x\xCD\x87");
    EXPECT_EQ(att_at(11, 4), 0x70);
    EXPECT_TRUE(rect_drawn(9, 4, 13, 4));
}

// The glyph table is laid out as code page 866: frame characters join
// their neighbours at the cell edges, the blocks and shades are where the
// frames and the start screen expect them, and every Cyrillic letter has a
// glyph of its own.
TEST(Console, FontHasTheCodePage866Layout) {
    struct Frame { int ch; const char* edges; };  // u(p) d(own) l(eft) r(ight)
    const Frame frames[] = {{0xB3, "ud"}, {0xBA, "ud"}, {0xC4, "lr"}, {0xCD, "lr"}, {0xDA, "dr"},
                            {0xBF, "dl"}, {0xC0, "ur"}, {0xD9, "ul"}, {0xC9, "dr"}, {0xBB, "dl"},
                            {0xC8, "ur"}, {0xBC, "ul"}, {0xC5, "udlr"}, {0xCE, "udlr"}};
    for (const Frame& f : frames) {
        const u8* g = sym7[f.ch];
        bool left = false, right = false;
        for (int j = 0; j < 14; ++j) {
            // A glyph is 14 bytes, one per scan line, with the leftmost dot in bit 7. A side
            // counts as reached if one or more lines touch it.
            left |= (g[j] & 0x80) != 0;
            right |= (g[j] & 0x01) != 0;
        }
        const std::string edges = f.edges;
        EXPECT_EQ((g[0] & 0x3C) != 0, edges.find('u') != std::string::npos) << f.ch;
        EXPECT_EQ((g[13] & 0x3C) != 0, edges.find('d') != std::string::npos) << f.ch;
        EXPECT_EQ(left, edges.find('l') != std::string::npos) << f.ch;
        EXPECT_EQ(right, edges.find('r') != std::string::npos) << f.ch;
    }
    for (int j = 0; j < 14; ++j) {
        EXPECT_EQ(sym7[0xDB][j], 0xFF);
        EXPECT_EQ(sym7[0xDD][j], 0xF0);
        EXPECT_EQ(sym7[0xDE][j], 0x0F);
    }
    // Counts the lit dots among the 112 of a glyph.
    auto ink = [](int ch) {
        int n = 0;
        for (int j = 0; j < 14; ++j) n += __builtin_popcount(sym7[ch][j]);
        return n;
    };
    EXPECT_LT(ink(0xB0), ink(0xB1));
    EXPECT_LT(ink(0xB1), ink(0xB2));
    EXPECT_EQ(ink(' '), 0);
    std::vector<int> letters;
    for (int ch = 0x80; ch <= 0xAF; ++ch) letters.push_back(ch);
    for (int ch = 0xE0; ch <= 0xF7; ++ch) letters.push_back(ch);
    for (std::size_t a = 0; a < letters.size(); ++a) {
        // More than 10 dots rules out an empty or nearly empty glyph. The pairwise comparison then
        // rules out one shape serving two letters.
        EXPECT_GT(ink(letters[a]), 10) << letters[a];
        for (std::size_t b = a + 1; b < letters.size(); ++b)
            EXPECT_NE(std::memcmp(sym7[letters[a]], sym7[letters[b]], 14), 0) << letters[a] << " " << letters[b];
    }
}

TEST(Console, PuttextGivesBackWhatGettextTook) {
    start();
    window(1, 1, MAXX, MAXY);
    textattr(0x2E);
    gotoxy(5, 5);
    gprintf("Some text\n    More text");
    // Two bytes, character and attribute, for each of 20 columns and 3 rows: 120 bytes that the
    // caller provides.
    std::vector<u8> saved(2 * 20 * 3);
    gettext(4, 5, 23, 7, saved.data());
    window(3, 4, 30, 9);
    textattr(0x40);
    clrscr();
    gotoxy(2, 2);
    // The rectangle is in screen coordinates and reaches outside the current window, yet window,
    // colours and cursor must be the same afterwards.
    puttext(4, 5, 23, 7, saved.data());
    EXPECT_EQ(wherex(), 2);
    EXPECT_EQ(current_bk, 4);
    EXPECT_EQ(current_left, 3);
    window(1, 1, MAXX, MAXY);
    std::vector<u8> again(saved.size());
    gettext(4, 5, 23, 7, again.data());
    EXPECT_EQ(again, saved);
    EXPECT_TRUE(rect_drawn(4, 5, 23, 7));

    // A one-cell-wide rectangle goes through putch: a stored newline draws nothing.
    const u8 column[] = {'Q', 0x1F, 10, 0x1F, 'R', 0x1F};
    puttext(40, 10, 40, 12, column);
    EXPECT_EQ(ch_at(40, 10), 'Q');
    EXPECT_EQ(ch_at(40, 11), 177);
    EXPECT_EQ(ch_at(40, 12), 'R');
    EXPECT_TRUE(rect_drawn(39, 9, 41, 13));
}

TEST(Console, PuttextInTheScreensLastCellDoesNotScroll) {
    start();
    const Snapshot before = Snapshot::take();
    const u8 cell[] = {'E', 0x0F};
    puttext(MAXX, MAXY, MAXX, MAXY, cell);
    // Had the write wrapped and scrolled, as putch does in the last cell of a window, E would
    // stand one row higher.
    EXPECT_EQ(ch_at(MAXX, MAXY), 'E');
    EXPECT_EQ(ch_at(1, 1), before.text[0]);
    EXPECT_EQ(text(1, MAXY - 1, 5), std::string(5, '\xB1'));
    EXPECT_TRUE(rect_drawn(MAXX - 1, MAXY - 1, MAXX, MAXY));
}

TEST(Console, CprintfFormatsAndCutsLongOutput) {
    start();
    window(1, 1, MAXX, MAXY);
    textattr(0x07);
    clrscr();
    gotoxy(1, 1);
    EXPECT_EQ(cprintf("%d-%s", 42, "x"), 4);
    EXPECT_EQ(text(1, 1, 5), "42-x ");
    gotoxy(1, 2);
    const std::string longer(600, 'y');
    // Output stops at 499 characters, and the result counts what was written, not the 600 that
    // were asked for.
    EXPECT_EQ(cprintf("%s", longer.c_str()), 499);
    int ys = 0;
    // Counting over the whole screen makes the check independent of where the lines break.
    for (int row = 1; row <= MAXY; ++row)
        for (int col = 1; col <= MAXX; ++col) ys += ch_at(col, row) == 'y';
    EXPECT_EQ(ys, 499);
}

TEST(Console, KeyboardReads) {
    start({.keys = "Enter text:q"});
    window(1, 1, MAXX, MAXY);
    gotoxy(5, 5);
    EXPECT_EQ(getch(), bios::KEY_ENTER);  // the whole key code, not 13
    // The low byte of the key code is the character. getche also echoes it, which moves the cursor
    // on to column 6.
    EXPECT_EQ(getche() & 0xFF, 'q');
    EXPECT_EQ(ch_at(5, 5), 'q');
    EXPECT_EQ(wherex(), 6);
}

TEST(Console, GetpassCollectsWithoutEcho) {
    start({.keys = "text:se Backspace text:cret Enter Esc"});
    window(5, 5, 40, 6);
    gotoxy(1, 1);
    const char* got = getpass("Key:", 20);
    ASSERT_NE(got, nullptr);
    // Backspace removes the e from "se", and "cret" completes "scret". Only the prompt shows on
    // the screen.
    EXPECT_STREQ(got, "scret");
    EXPECT_EQ(text(5, 5, 8), "Key:    ");
    // The Esc left in the script cancels the second call, which gives a null pointer instead of an
    // empty string.
    EXPECT_EQ(getpass("Key:", 20), nullptr);
}

TEST(Console, PaletteAndVideoModeGoThroughTheVideoBios) {
    start();
    u8 r, g, b;
    set_VGA_color(20, 63, 0, 0);  // colour 6 shows DAC register 20
    platform::palette_rgb(6, &r, &g, &b);
    // 63 is the largest 6-bit DAC value, so it must read back near the top of the 8-bit range.
    EXPECT_GT(r, 200);
    EXPECT_EQ(g, 0);
    set_64_EGA_colors();
    platform::palette_rgb(6, &r, &g, &b);  // 20 = bits 4 and 2: red 42, green 21
    EXPECT_EQ(b, 0);
    EXPECT_GT(g, 0);
    // 42 is twice 21, and the ratio survives scaling to 8 bits. The margin of 3 allows for
    // rounding.
    EXPECT_NEAR(r, 2 * g, 3);
    platform::palette_rgb(1, &r, &g, &b);
    EXPECT_EQ(r, 0);
    EXPECT_GT(b, 0);

    set_terminal_mode(3);
    const u8* fb = platform::framebuffer();
    int lit = 0;
    // Setting the mode must also clear the picture, so not one pixel may keep a colour other than
    // 0.
    for (int i = 0; i < platform::screen_width() * platform::screen_height(); ++i) lit += fb[i] != 0;
    EXPECT_EQ(lit, 0);
}
