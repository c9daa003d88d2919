// Results report and plots: grid, bank CDS intervals, weight profile, the
// best big regions and the assembled gene, on screen and in FWRITE.
#include "analysis/report.h"

#include <cstdio>
#include <cstring>

#include "analysis/workspace.h"
#include "platform/bgi.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "sequence/translate.h"

namespace {

// Both ends go through plot_x with the fixed left margin 50, so a mark lines up with the other
// plots only when they use xshift 50 too. It draws in the current colour, which the caller sets
// first.
void region_mark(int first, int last, int y, float koeff) {
    int x1 = plot_x(50, first, koeff);
    int x2 = plot_x(50, last, koeff);
    bgi::circle(x1, y, 1);
    bgi::circle(x2, y, 1);
    bgi::line(x1, y, x2, y);
}

// Cuts a text for the screen: a letter at `keep` + 1 and + 2 becomes a dot.
void shorten(char* text, int keep) {
    // The length is taken once, before any write, so the three tests all see the original text.
    // With keep 70, a text of 100 letters becomes 70 letters and two dots.
    int length = static_cast<int>(std::strlen(text));
    if (length > keep) text[keep] = '.';
    if (length > keep + 1) text[keep + 1] = '.';
    if (length > keep + 2) text[keep + 2] = 0;
}

// With a single argument this non-template overload wins, so a fixed text is written as it stands
// and a percent sign in it is not read as a format.
inline void results(const char* text) {
    if (FWRITE) std::fputs(text, FWRITE);
}

inline void results(const char* format, auto... values) {
    if (FWRITE) std::fprintf(FWRITE, format, values...);
}

}  // namespace

void SETKA(int xshift, int yshift, int IDL1, float koeff) {
    struct Family {
        int step, label_dx, label_dy, label_colour, low_end, low_colour;
    };
    static const Family families[3] = {
        {100, -10, -20, 3, 200, 1},
        {500, -10, -25, 11, 150, 3},
        {1000, -13, -30, 14, 150, 6},
    };
    // Coarser families are drawn later and paint over finer ones where positions coincide: the
    // line at 1000 is drawn three times and keeps the third colours down to yshift + 150, with the
    // 100-step colour below that.
    for (int k = 0; k < 3; ++k) {
        const Family& fam = families[k];
        for (int m = k == 2 ? 0 : fam.step; m < IDL1; m += fam.step) {
            int x = plot_x(xshift, m, koeff);
            // Each family leaves a label to the next coarser one where both have a line. With IDL1
            // 1200, 400 is labelled by the first family, 500 by the second and 1000 by the third,
            // as 1Kb.
            bool label = k == 0   ? (m % 500 != 0 && IDL1 < 1500)
                         : k == 1 ? (m % 1000 != 0 && IDL1 < 7500)
                                  : true;
            if (label) {
                if (k == 2)
                    std::snprintf(STROKA, STROKA_SIZE, "%dKb", m / 1000);
                else
                    std::snprintf(STROKA, STROKA_SIZE, "%d", m);
                bgi::setcolor(fam.label_colour);
                bgi::outtextxy(x + fam.label_dx, yshift + fam.label_dy, STROKA);
            }
            bgi::setcolor(fam.label_colour);
            bgi::line(x, yshift - 25, x, yshift + 50);
            bgi::setcolor(fam.low_colour);
            bgi::line(x, yshift + 50, x, yshift + fam.low_end);
        }
    }
}

void DRAW_BANK_CDS(int xshift, int yshift, float koeff, int IDL1) {
    (void)IDL1;
    // NFT is clamped at both ends so that the loop cannot index outside _FTKOOR.
    int rows = NFT < 0 ? 0 : NFT > FTKOOR_ROWS ? FTKOOR_ROWS : NFT;
    bgi::setcolor(15);
    for (int i = 0; i < rows; ++i) {
        if (_FTKOOR[i][2] == 0) continue;
        int first = static_cast<i16>(_FTKOOR[i][0]);
        int last = static_cast<i16>(_FTKOOR[i][1]);
        int x1 = plot_x(xshift, first, koeff);
        int x2 = plot_x(xshift, last, koeff);
        bgi::circle(x1, yshift + 5, 1);
        bgi::circle(x2, yshift + 5, 1);
        bgi::line(x1, yshift + 5, x2, yshift + 5);
    }
}

void OUTPUT_FUNCTION(int xshift, int yshift, float koeff, int IDL1) {
    if (IDL1 > SEQ_MAX) IDL1 = SEQ_MAX;
    if (!platform::drawing()) {
        // Nothing lands on the screen: only the colour of the last column,
        // the frame of the last weighted row (frame 0 when none is).
        int frame = 0;
        // Scanning backwards finds the row that decides the final colour without drawing. The
        // strict comparison gives a tie to the lower frame, as in the drawing loop below, so both
        // paths leave the same colour set.
        for (int i = IDL1 - 1; i >= 0; --i) {
            int w = 0;
            for (int f = 0; f < 3; ++f)
                if (FRAME_FUN[i][f] > w) w = FRAME_FUN[i][f], frame = f;
            if (w > 0) break;
        }
        if (IDL1 > 0) bgi::setcolor(frame + 2);
        return;
    }
    int scale = 0;
    for (int i = 0; i < IDL1; ++i)
        for (int f = 0; f < 3; ++f)
            if (FRAME_FUN[i][f] > scale) scale = FRAME_FUN[i][f];
    // An all-zero profile would otherwise divide by zero when the bar heights are computed.
    if (scale < 2) scale = 1;

    // Every column is cleared and redrawn whole, so only the last index
    // that falls on a pixel column shows: draw that one, clearing only the
    // rows below its bar.
    int frame = 0;  // a column before any weighted one keeps frame 0's colour
    int pending_x = 0, pending_frame = 0, pending_h = 0;
    bool pending = false;
    auto flush = [&] {
        bgi::setcolor(0);
        // Bar and cleared part together fill rows yshift + 1 to yshift + 31. A weight of 50 at
        // scale 200 gives height 7: the bar ends at yshift + 8 and clearing starts at yshift + 9.
        // Height 30 leaves nothing to clear.
        if (pending_h < 30) bgi::line(pending_x, yshift + 2 + pending_h, pending_x, yshift + 31);
        bgi::setcolor(pending_frame + 2);
        bgi::line(pending_x, yshift + 1, pending_x, yshift + 1 + pending_h);
    };
    for (int i = 0; i < IDL1; ++i) {
        int x = plot_x(xshift, i, koeff);
        int w = 0;
        for (int f = 0; f < 3; ++f) {
            if (FRAME_FUN[i][f] > w) {
                w = FRAME_FUN[i][f];
                frame = f;
            }
        }
        // Columns never go back as i grows, so a new x means the pending column has its final
        // value. At koeff 0.1, ten positions share a column and the tenth is the one drawn.
        if (pending && x != pending_x) flush();
        pending = true;
        pending_x = x;
        pending_frame = frame;
        pending_h = static_cast<int>(w * 1.0 / scale * 30.0);
    }
    if (pending) flush();
}

// Turns the 1-based first into a 0-based index and moves it up to the frame's next codon start.
// For first 11, last 20 and f 0, q goes from 10 to 11 and the length is 10. f must be 0, 1 or 2,
// or the search for q never ends.
int TRANSLATE_REGION(int first, int last, int f, char* out) {
    int q = first - 1;
    if (q < 0) q = 0;
    while ((q + 4) % 3 != f) ++q;
    int length = last - q + 1;
    if (length < 0) length = 0;
    // These two limits keep the translated window inside the 10000 bytes of POS1.
    if (q >= 10000) length = 0, q = 0;
    if (q + length > 10000) length = 10000 - q;
    return NUK_AKO(POS1 + q, length, out);
}

void REPORT_NO_REGIONS() {
    results(" Can't reveal exact coding regions..\n");
    if (MAXY >= 30) {
        gotoxy(1, 22);
        textcolor(12);
        cprintf(" Can't reveal exact coding regions..");
    }
}

void REPORT_BIG_REGIONS(float koeff) {
    results(" Best possible coding regions with aminoacid sequences:\n");
    const bool rows = MAXY >= 30;
    if (rows) {
        gotoxy(1, 21);
        textcolor(11);
        cprintf(" Coding regions data:");
        static const char* const labels[4] = {" Start: ", " End:   ", " Frame: ", " Weight:"};
        textcolor(3);
        for (int r = 0; r < 4; ++r) {
            gotoxy(2, 22 + r);
            cprintf("%s", labels[r]);
        }
        gotoxy(1, 26);
        textcolor(11);
        cprintf(" AminoAcid sequences of possible coding regions:");
    }
    int count = BIG_N_STORED < BIG_MAX ? BIG_N_STORED : BIG_MAX;
    for (int k = 1; k <= count; ++k) {
        const i16* r = BIG_REGIONS_STORAGE[k - 1];
        if (rows) {
            // Columns are six apart for five-character numbers, so ten regions take columns 11 to
            // 69.
            int column = 11 + 6 * (k - 1);
            textcolor(3);
            static const int fields[4] = {REG_FIRST, REG_LAST, REG_FRAME, REG_WEIGHT};
            for (int v = 0; v < 4; ++v) {
                gotoxy(column, 22 + v);
                cprintf("%5d", r[fields[v]]);
            }
        }
        results(" %d Start %5d   End %5d    Frame %d   Weight %d\n", k, r[REG_FIRST], r[REG_LAST],
                r[REG_FRAME], r[REG_WEIGHT]);
        TRANSLATE_REGION(r[REG_FIRST], r[REG_LAST], r[REG_FRAME], STROKA);
        results("   %-73.73s\n", STROKA);
        // Shortening changes STROKA in place, so it has to follow the file line, which takes up to
        // 73 letters without dots.
        shorten(STROKA, 70);
        // Only rows 27 to 29 hold sequences, hence three regions here while the table shows them
        // all.
        if (k <= 3 && rows) {
            gotoxy(1, 26 + k);
            textcolor(3);
            cprintf("  %-73.73s", STROKA);
        }
        bgi::setcolor(14);
        region_mark(r[REG_FIRST], r[REG_LAST], 217, koeff);
    }
}

// Row 27 is written before row 26 so that the cursor ends behind the second heading, where
// REPORT_GENE goes on to print the intervals.
void show_gene_headings() {
    gotoxy(1, 27);
    clreol();
    cprintf(" Resulted aminoacid sequence: ");
    gotoxy(1, 26);
    clreol();
    cprintf(" Assembled gene:");
}

void REPORT_GENE(int nchain, float koeff) {
    results(" Assembled gene:\n");
    const bool rows = MAXY >= 30;
    if (rows) show_gene_headings();
    textcolor(3);
    STROKA[0] = 0;
    std::size_t used = 0;
    // FRAME_MAP serves as text scratch from here on, so its frame codes are lost and whatever
    // needs them must run earlier.
    char* exon_text = reinterpret_cast<char*>(FRAME_MAP);
    // exc_vect is read from its end, and its entries are region numbers counted from 1, hence the
    // - 1 in the row index.
    for (int e = nchain - 1; e >= 0; --e) {
        const i16* r = REGIONS_STORAGE[exc_vect[e] - 1];
        const bool first_exon = e == nchain - 1;
        if (rows) {
            if (!first_exon) cprintf(",");
            cprintf("%d-%d", r[REG_FIRST], r[REG_LAST]);
        }
        results("   %d-%d", r[REG_FIRST], r[REG_LAST]);
        int letters = TRANSLATE_REGION(r[REG_FIRST], r[REG_LAST], r[REG_FRAME], exon_text);
        if (!first_exon && used + 1 < STROKA_SIZE) STROKA[used++] = 'x';
        std::size_t take = static_cast<std::size_t>(letters);
        // Keeps used at 4095 or below, which leaves room for the closing NUL; letters beyond that
        // are dropped.
        if (used + take >= STROKA_SIZE) take = STROKA_SIZE - 1 - used;
        std::memcpy(STROKA + used, exon_text, take);
        used += take;
        STROKA[used] = 0;
        bgi::setcolor(15);
        region_mark(r[REG_FIRST], r[REG_LAST], 240, koeff);
    }
    results("\n");
    results("   %-70s\n", STROKA);
    results("\n");
    shorten(STROKA, 150);
    // Row 29 is cleared first so that the cursor is left at the start of row 28, where the
    // sequence of up to 152 characters is printed.
    gotoxy(1, 29);
    clreol();
    gotoxy(1, 28);
    clreol();
    textcolor(3);
    cprintf("%-74s", STROKA);
}
