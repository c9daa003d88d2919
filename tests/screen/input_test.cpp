// Line and word choice, the event source and the line editors, driven
// headless through key scripts (and the scripted mouse).
#include <string>

#include "platform/bios.h"
#include "screen/input.h"
#include "screen/mouse.h"
#include "screen_fixture.h"

using namespace screen_test;

namespace {

// The source menu with its two lines; the cursor on line 1.
void open_menu() {
    // The window covers columns 13 to 73 and rows 5 and 6. A failed ASSERT leaves only this
    // helper, and the calling test goes on.
    ASSERT_EQ(open_okno0(13, 73, 5, 6, 0, 3, " Select SEQ source "), 1);
    gotoxy(2, 1);
    gprintf("User sequence file");
    gotoxy(2, 2);
    gprintf("Bank entry list");
    // The choosers start from the cursor's line, so it has to be put back after the text is
    // written.
    gotoxy(1, 1);
}

// Four lines, two of them blank to the chooser: spaces only, and frame
// characters with Cyrillic letters.
void open_sparse() {
    ASSERT_EQ(open_okno(20, 50, 10, 13, 1, 15), 1);
    gotoxy(2, 1);
    gprintf("alpha");
    gotoxy(2, 3);
    gprintf("\xCD\xBA\x80\x81\xE0 \xB0");
    gotoxy(2, 4);
    gprintf("delta");
    gotoxy(1, 1);
}

struct Choice {
    const char* keys;
    int line, key;  // line 0: no text
};

void expect_choice(const Choice& c, bool react = false) {
    // -5 is no valid line or key, so finding it afterwards proves that a cancelled choice left
    // both variables alone.
    int line = -5, key = -5;
    const char* got = react ? get_okno_line_react(&line, &key) : get_okno_line(&line, &key);
    if (c.line == 0) {
        EXPECT_EQ(got, nullptr) << c.keys;
        EXPECT_EQ(line, -5) << c.keys;
        EXPECT_EQ(key, -5) << c.keys;
        return;
    }
    ASSERT_NE(got, nullptr) << c.keys;
    EXPECT_EQ(line, c.line) << c.keys;
    EXPECT_EQ(key, c.key) << c.keys;
    // The cursor stays on the chosen line, which is where a following call starts.
    EXPECT_EQ(wherey(), c.line) << c.keys;
}

}  // namespace

TEST(LineChoice, MenuKeys) {
    // Up and Down wrap around the two lines. PgUp, PgDn and a letter end the choice with the line
    // unchanged and the key handed back, while Left and Right do not end it. 0x1E61 is the scan
    // code 0x1E above the character 'a'.
    const Choice cases[] = {
        {"Enter", 1, bios::KEY_ENTER},         {"Down Enter", 2, bios::KEY_ENTER},
        {"Down Down Enter", 1, bios::KEY_ENTER}, {"Up Enter", 2, bios::KEY_ENTER},
        {"Esc", 0, 0},                   {"PgDn", 1, bios::KEY_PGDN},
        {"Down PgUp", 2, bios::KEY_PGUP},      {"text:a", 1, 0x1E61},
        {"Left Left Right Right Right Enter", 1, bios::KEY_ENTER},
    };
    for (const Choice& c : cases) {
        start({.keys = c.keys});
        open_menu();
        const Snapshot before = Snapshot::take();
        expect_choice(c);
        EXPECT_TRUE(Snapshot::take() == before) << c.keys << ": the highlight stays";
    }
}

TEST(LineChoice, ReturnsTheLineWithoutTheWindowsLastColumn) {
    start({.keys = "Down Enter"});
    open_menu();
    gotoxy(2, 2);
    const u8 last[] = {'Z', 3};
    puttext(73, 6, 73, 6, last);  // the last column of line 2
    gotoxy(1, 1);
    int line = 0, key = 0;
    const char* got = get_okno_line(&line, &key);
    ASSERT_NE(got, nullptr);
    // One space, 15 letters and 44 spaces make 60 characters, one fewer than the window's 61
    // columns, so the Z is not among them.
    EXPECT_EQ(std::string(got), " Bank entry list" + std::string(44, ' '));
}

TEST(LineChoice, BlankLinesArePassedOver) {
    struct Case { const char* keys; int start_line, line; };
    for (const Case c : {Case{"Down Enter", 1, 4}, Case{"Up Enter", 1, 4}, Case{"Down Down Enter", 1, 1},
                         Case{"Up Up Enter", 1, 1}, Case{"Up Up Up Enter", 4, 1}, Case{"Enter", 2, 4},
                         Case{"Enter", 3, 4}}) {
        start({.keys = c.keys});
        open_sparse();
        gotoxy(1, c.start_line);
        expect_choice({c.keys, c.line, bios::KEY_ENTER});
    }
}

TEST(LineChoice, NothingToChoose) {
    start({.keys = "Enter"});
    int line = -5, key = -5;
    EXPECT_EQ(get_okno_line(&line, &key), nullptr);  // no window open
    ASSERT_EQ(open_okno(20, 50, 10, 13, 1, 15), 1);
    gotoxy(2, 2);
    gprintf("\xB0\xB1\xB2 \x80\x81");
    // Shades and Cyrillic letters do not make a line choosable, so the call returns at once
    // instead of waiting for a key.
    EXPECT_EQ(get_okno_line(&line, &key), nullptr);
    EXPECT_EQ(get_okno_line_react(&line, &key), nullptr);
    EXPECT_EQ(line, -5);
    // bioskey(0) takes the key out of the queue. Getting Enter here shows that none of the three
    // calls above consumed it.
    EXPECT_EQ(bios::bioskey(0), bios::KEY_ENTER);  // no key was taken
}

TEST(LineChoice, MouseButtonsAndMoves) {
    // Line 1 of the menu is screen row 5: pixels 56..69; row 6: 70..83.
    const Choice cases[] = {
        {"left", 1, bios::KEY_ENTER},
        {"right", 0, 0},
        {"mouse:100,80 left", 2, bios::KEY_ENTER},
        {"mouse:100,80 mouse:100,300", 2, bios::KEY_PGDN},
        {"mouse:100,20", 1, bios::KEY_PGUP},
        {"mouse:5,60 left", 1, bios::KEY_ENTER},  // left of the cell: the column moves, not the line
    };
    for (const Choice& c : cases) {
        start({.keys = c.keys, .mouse = true});
        open_menu();
        expect_choice(c);
    }
}

TEST(LineChoice, ReactReturnsAfterEachMove) {
    start({.keys = "Down Down Enter"});
    open_sparse();
    // Each call handles one key and leaves the cursor on the new line, so the three calls share
    // one script: 1 to 4 past the blank lines, 4 round to 1, then Enter.
    expect_choice({"Down", 4, bios::KEY_DOWN}, true);
    expect_choice({"Down", 1, bios::KEY_DOWN}, true);
    expect_choice({"Enter", 1, bios::KEY_ENTER}, true);
}

TEST(WordChoice, KeysAndMouseMoveAlongAndBetweenLines) {
    // Row 10 is pixels 127..140; alpha is x 161..200, beta 209..240.
    struct Case { const char* keys; const char* word; int line, number; bool mouse = false; };
    // Right and Left stop at the ends of a line instead of wrapping: four times Right still gives
    // gamma. Down from gamma, word 3, lands on word 2, the last one of the shorter line. The
    // double space before gamma counts as one gap.
    for (const Case c : {Case{"Enter", "alpha", 1, 1}, Case{"Right Enter", "beta", 1, 2},
                         Case{"Right Right Right Right Enter", "gamma", 1, 3},
                         Case{"Right Left Left Enter", "alpha", 1, 1}, Case{"Down Enter", "one", 2, 1},
                         Case{"Right Right Down Enter", "two", 2, 2}, Case{"Esc", nullptr, 0, 0},
                         Case{"mouse:190,135 left", "alpha", 1, 1, true},  // still over the word
                         Case{"mouse:230,135 left", "beta", 1, 2, true},
                         Case{"mouse:170,150 left", "one", 2, 1, true}, Case{"right", nullptr, 0, 0, true}}) {
        start({.keys = c.keys, .mouse = c.mouse});
        // tek_word is a global, and clearing it keeps a case from depending on the word that the
        // previous one ended with.
        tek_word = 0;
        ASSERT_EQ(open_okno(20, 50, 10, 11, 1, 15), 1);
        // The newline returns to column 1, so the leading space puts the first word of both lines
        // in column 2, screen column 21.
        gprintf(" alpha beta  gamma\n one two");
        gotoxy(1, 1);
        const Snapshot before = Snapshot::take();
        int line = 0, number = 0, key = 0;
        const char* got = get_okno_word(&line, &number, &key);
        EXPECT_TRUE(Snapshot::take() == before) << c.keys << ": the highlight is gone";
        if (!c.word) {
            EXPECT_EQ(got, nullptr) << c.keys;
            // A cancelled choice has no word, so line, number and key are not looked at.
            continue;
        }
        ASSERT_NE(got, nullptr) << c.keys;
        EXPECT_STREQ(got, c.word) << c.keys;
        EXPECT_EQ(line, c.line) << c.keys;
        EXPECT_EQ(number, c.number) << c.keys;
        EXPECT_EQ(key, bios::KEY_ENTER);
        EXPECT_EQ(ch_at(20 + wherex() - 1, 9 + line), u8(c.word[0])) << "cursor on the word";
    }
}

TEST(EventSource, PollsLeaveKeysWaiting) {
    start({.keys = "left mouse:400,400", .mouse = true});
    ASSERT_EQ(open_okno(20, 50, 10, 13, 1, 15), 1);
    // gotoxy takes the pointer along, which puts it on the cell that the first poll asks about.
    gotoxy(3, 2);
    EXPECT_EQ(check_something(3, 2), 0);  // the pointer is on the cell
    platform::push_key(0x1E61);
    // 77 is a marker: an event from the keyboard must leave fixed_c alone and mouse_react at 0,
    // while a mouse event sets them further down.
    fixed_c = 77;
    EXPECT_EQ(check_something(3, 2), 0x1E61);
    EXPECT_EQ(mouse_react, 0);
    EXPECT_EQ(fixed_c, 77);
    EXPECT_EQ(check_somethingA(), 0x1E61);
    // Both polls reported the key without removing it, so it is still there to be read.
    EXPECT_EQ(bios::bioskey(0), 0x1E61);

    platform::wait_input();  // the left button, for the next status read
    EXPECT_EQ(check_somethingA(), bios::KEY_ENTER);
    EXPECT_EQ(mouse_react, bios::KEY_ENTER);
    // A button press is reported once. A second poll without new input gives nothing.
    EXPECT_EQ(check_somethingA(), 0);
    platform::wait_input();  // the pointer far right of and below the cell
    EXPECT_EQ(check_something(3, 2), bios::KEY_DOWN);
    EXPECT_EQ(mouse_react, bios::KEY_DOWN);
    EXPECT_EQ(fixed_c, bios::KEY_DOWN);
    EXPECT_EQ(check_something(3, 4), bios::KEY_PGDN);
}

TEST(EventSource, AdjustMouseLimitsThePointerToTheWindow) {
    start({.mouse = true});
    ASSERT_EQ(open_okno(20, 50, 10, 13, 1, 15), 1);
    gotoxy(4, 2);
    // The pointer is placed in the middle of the cursor's cell: column 23 gives 22 * 8 + 4 = 180,
    // row 11 gives 10 * 14 + 7 = 147.
    adjust_mouse();
    // MouseX and MouseY change only when the status is read, so every check of them needs this
    // call first.
    GetMouseStatus();
    EXPECT_EQ(MouseX, (20 + 4 - 2) * 8 + 4);
    EXPECT_EQ(MouseY, (10 + 2 - 2) * 14 + 7);
    // Both coordinates are outside the window and are held at its edges: x at 153, one dot inside
    // column 20, and y at 181, the last line of row 13.
    SetMousePosition(0, 1000);
    GetMouseStatus();
    EXPECT_EQ(MouseX, 19 * 8 + 1);
    EXPECT_EQ(MouseY, 13 * 14 - 1);
}

namespace {

struct Edit {
    const char* keys;
    // The size of buf with its closing zero: a capacity of 4 admits 3 characters.
    int capacity;
    // The length as edited, which may exceed that of the C string: "ab", a byte 0 and "c" give 4
    // while buf reads as "ab".
    int result;
    const char* text;    // buf as a C string
    const char* screen;  // the edited row from the start column
    int bells = 0;       // characters refused: no room in buf or in the row
};

}  // namespace

TEST(LineEditor, EditingKeys) {
    const std::string thirty(30, 'k');
    // The cases keep only pointers, so this string must be a named variable that outlives them.
    // Its 35 characters meet a row of 31 columns whose last one stays free: 30 fit and 5 are
    // refused.
    const std::string typed_35 = "text:" + thirty + "lmnop Enter";
    const Edit cases[] = {
        {"text:abc Enter", 40, 3, "abc", "abc   "},
        {"Backspace text:x Enter", 40, 1, "x", "x     "},
        {"text:abc Del Enter", 40, 3, "abc", "abc   "},
        {"text:abc Left Left text:X Enter", 40, 4, "aXbc", "aXbc  "},
        {"text:abcd Left Left Backspace Enter", 40, 3, "acd", "acd   "},
        {"text:abcd Left Left Left Del Enter", 40, 3, "acd", "acd   "},
        {"text:abcd Left Del Del Del Enter", 40, 3, "abc", "abc   "},
        {"Right Left text:z Enter", 40, 1, "z", "z     "},
        {"text:ab Up text:c Enter", 40, 4, "ab", "ab c  "},  // the byte 0 draws nothing
        {"text:abcdef Enter", 4, 3, "abc", "abc   ", 3},
        {"text:ab Left Left text:XYZ Enter", 4, 3, "Xab", "Xab   ", 2},
        {typed_35.c_str(), 100, 30, thirty.c_str(), nullptr, 5},
    };
    for (const Edit& c : cases) {
        start({.keys = c.keys});
        ASSERT_EQ(open_okno(10, 40, 5, 6, 1, 14), 1);  // 31 columns
        char buf[100];
        // Filled with a byte other than zero, buf reads as the expected string only if the editor
        // wrote the closing zero itself.
        std::memset(buf, '#', sizeof buf);
        EXPECT_EQ(in_line_TT(buf, c.capacity), c.result) << c.keys;
        EXPECT_STREQ(buf, c.text) << c.keys;
        if (c.screen) {
            EXPECT_EQ(text(10, 5, 6), c.screen) << c.keys;
        }
        EXPECT_EQ(ch_at(40, 5), ' ') << c.keys << ": the last column stays free";
        EXPECT_EQ(ch_at(10, 6), ' ') << c.keys;
        // The editor's clreol paints the rest of the row black; the text is drawn.
        EXPECT_TRUE(rect_drawn(10, 5, 10 + int(std::strlen(c.text)) - 1, 5)) << c.keys;
        // One tone sounds for each refused character: with a capacity of 4, "abcdef" loses d, e
        // and f and gives three.
        EXPECT_EQ(int(platform::tones().size()), c.bells) << c.keys;
    }
}

TEST(LineEditor, EscCancels) {
    start({.keys = "text:ab Esc"});
    ASSERT_EQ(open_okno(10, 40, 5, 6, 1, 14), 1);
    char buf[40];
    EXPECT_EQ(in_line_TT(buf, sizeof buf), -1);
    // symbol1 holds the whole code of the key that ended the edit.
    EXPECT_EQ(symbol1, bios::KEY_ESC);
}

TEST(LineEditor, CorrectLineKeepsOrReplacesTheMask) {
    struct Case { const char* keys; bool mouse; const char* initial; int result; const char* text; const char* screen; };
    // A printable first key replaces the mask, and the new text begins in column 2, as it does
    // when there is no mask. Backspace or Left as the first key keeps the mask for editing, so
    // Left and X turn "*.seq" into "*.seXq".
    const Case cases[] = {
        {"Enter", false, "*.seq", 5, "*.seq", "*.seq "},
        {"text:a Enter", false, "*.seq", 1, "a", " a    "},
        {"Backspace Enter", false, "*.seq", 4, "*.se", "*.se  "},
        {"Left text:X Enter", false, "*.seq", 6, "*.seXq", "*.seXq"},
        {"Esc", false, "*.seq", -1, nullptr, nullptr},
        {"text:q Enter", false, nullptr, 1, "q", " q    "},
        {"left", true, "*.seq", 5, "*.seq", "*.seq "},
        {"right", true, "*.seq", -1, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        start({.keys = c.keys, .mouse = c.mouse});
        ASSERT_EQ(open_okno0(5, 50, 5, 5, 0, 14, " Print Name/Mask or press Enter "), 1);
        char buf[40];
        EXPECT_EQ(correct_line_TT(c.initial, buf, sizeof buf), c.result) << c.keys;
        // After a cancel only the result of -1 counts, and the content of buf is not checked.
        if (c.text) {
            EXPECT_STREQ(buf, c.text) << c.keys;
        }
        if (c.screen) {
            EXPECT_EQ(text(5, 5, 6), c.screen) << c.keys;
        }
    }
}

TEST(Answers, YesNo) {
    struct Case { const char* keys; int result, answer; };
    // Keys other than y, n and Esc are passed over, and a small letter comes back as a capital.
    // Both answers give 2, so the caller must look at answer to tell them apart.
    for (const Case c : {Case{"text:x text:y", 2, 'Y'}, Case{"text:N", 2, 'N'}, Case{"text:n", 2, 'N'},
                         Case{"text:Y", 2, 'Y'}, Case{"text:q Esc", -1, 0}}) {
        start({.keys = c.keys});
        ASSERT_EQ(open_okno(10, 40, 5, 8, 1, 14), 1);
        gotoxy(3, 2);
        int answer = 0;
        EXPECT_EQ(in_yn(&answer), c.result) << c.keys;
        EXPECT_EQ(answer, c.answer) << c.keys;
        // The prompt starts at the cursor, screen column 12, and takes 7 columns. The accepted
        // letter is echoed right after it, in column 19.
        EXPECT_EQ(text(12, 6, 7), "(y/n)->");
        if (c.result > 0) {
            EXPECT_EQ(ch_at(19, 6), c.answer) << c.keys;
            EXPECT_EQ(wherex(), 1);
            EXPECT_EQ(wherey(), 3);
        }
    }
}

TEST(Answers, Integers) {
    const std::string long_zeros = "text:" + std::string(84, '0') + "7 Enter";
    struct Case { std::string keys; int result, value; };
    // The result is 1 for a number, 0 for text without one and -1 for Esc. In the last two cases
    // value still holds its initial -1.
    for (const Case& c : {Case{"text:123 Enter", 1, 123}, Case{"text:-5 Enter", 1, -5},
                          Case{"text:ab Enter", 0, -1}, Case{"Enter", 0, -1}, Case{"text:1 Esc", -1, -1},
                          Case{long_zeros, 1, 0}}) {
        start({.keys = c.keys});
        ASSERT_EQ(open_okno(2, 78, 5, 8, 1, 14), 1);
        int value = -1;
        EXPECT_EQ(in_int_TT(&value), c.result) << c.keys;
        EXPECT_EQ(value, c.value) << c.keys;
    }
    // This looks at what the last case left behind, so long_zeros has to stay at the end. 79 of
    // its 85 characters are kept, which cuts off the 7 and makes the value 0.
    EXPECT_EQ(std::strlen(STRRRR), 79u);
}

TEST(LineEditor, CscanfScansTheEditedLine) {
    struct Case { const char* keys; int result, value; };
    // The result is the number of converted fields, or -1 after Esc. Scanning happens after
    // editing: "4x2" loses two characters and is read as 4. Where nothing is converted, value
    // keeps its -7.
    for (const Case c : {Case{"text:42 Enter", 1, 42}, Case{"text:4x2 Backspace Backspace Enter", 1, 4},
                         Case{"text:ab Enter", 0, -7}, Case{"text:42 Esc", -1, -7}}) {
        start({.keys = c.keys});
        window(5, 5, 40, 6);
        gotoxy(1, 1);
        int value = -7;
        EXPECT_EQ(cscanf("%d", &value), c.result) << c.keys;
        EXPECT_EQ(value, c.value) << c.keys;
    }
}
