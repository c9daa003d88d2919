// Frame maps. CHECK_AKO tests one window: translation, recoding, tests;
// BUILD_MAPS gets the same answers from a codon table built once per pass
// (six group codes per window instead of a translation and a recoding) and
// draws only the tick pixels that stay visible, in the colours the
// window-by-window drawing leaves.
#include "analysis/framemap.h"

#include <algorithm>
#include <cstring>

#include "analysis/hexamer.h"
#include "analysis/workspace.h"
#include "platform/bgi.h"
#include "platform/bios.h"
#include "platform/platform.h"
#include "sequence/translate.h"

namespace {

using bios::KEY_ESC;
constexpr int WINDOW = 18;
constexpr i8 CODON_STOP = -1;     // the codon is a stop codon
constexpr i8 CODON_INVALID = -2;  // a letter of the codon is not a base, or the text ends

i8 codon_class[10000];  // group code 1..15 of the codon at each index, or the two marks
u8 sense_run[10000 + 3];  // sense codons in a row from each codon start, at most six
u32 tested_hexamer[10000];       // the hexamer of each window with six sense codons, in order
HexamerAnswer tested_answer[10000];  // and its test's answer

// Group code of each of the 64 codons, from the genetic code and the
// recoding table, and the base code (0..3, -1 for none) of each byte.
i8 codon_group[64];
i8 base_code[256];
bool codon_group_built;

void build_codon_groups() {
    if (codon_group_built) return;
    for (int b = 0; b < 256; ++b) base_code[b] = static_cast<i8>(find_nom(b));
    for (int c = 0; c < 64; ++c) {
        char codon[4] = {a21_nukkod[c >> 4], a21_nukkod[(c >> 2) & 3], a21_nukkod[c & 3], 0};
        char amino[2];
        NUK_AKO(codon, 3, amino);
        if (amino[0] == '_') {
            codon_group[c] = CODON_STOP;
        } else {
            i32 code[2];
            PERKN_long(amino, code, KOD_SPROT, MSLED_SPROT2);
            codon_group[c] = static_cast<i8>(code[0]);
        }
    }
    codon_group_built = true;
}

// Pixels of one tick row that the windows leave: per column the colour of
// the last long tick (rows 0-6) and of a short tick (rows 0-4) drawn after it.
struct TickRow {
    i8 long_colour[1024];
    i8 short_colour[1024];
};
TickRow tick_rows[3];

inline void tick_long(TickRow& row, int x, int colour) {
    if (x < 0 || x >= 1024) return;
    row.long_colour[x] = static_cast<i8>(colour);
    row.short_colour[x] = -1;
}

inline void tick_short(TickRow& row, int x, int colour) {
    if (x < 0 || x >= 1024) return;
    row.short_colour[x] = static_cast<i8>(colour);
}

void draw_ticks(int xshift, int yshift, int last_colour) {
    for (int f = 0; f < 3; ++f) {
        const TickRow& row = tick_rows[f];
        int y = yshift + 15 * f;
        for (int x = 0; x < 1024; ++x) {
            if (row.long_colour[x] >= 0) {
                bgi::setcolor(row.long_colour[x]);
                bgi::line(xshift + x, y, xshift + x, y + 6);
            }
            if (row.short_colour[x] >= 0) {
                bgi::setcolor(row.short_colour[x]);
                bgi::line(xshift + x, y, xshift + x, y + 4);
            }
        }
    }
    if (last_colour >= 0) bgi::setcolor(last_colour);
}

// The windows of the IDL1 letters at `letters`: the class of the codon at
// each index, the sense codons in a row from each codon start (at most six),
// and the hexamers of the windows with six sense codons, in order; returns
// how many hexamers there are.
int read_windows(const char* letters, int IDL1, i8* classes, u8* runs, u32* hexamers) {
    build_codon_groups();
    // Codon classes, from the last three base codes (two bits each) and
    // which of them are no base; a NUL ends the text as it ends the translation.
    bool ended = false;
    int code = 0, invalid = 0;
    for (int i = 0; i < IDL1; ++i) {
        if (letters[i] == 0) ended = true;
        const int b = ended ? -1 : base_code[static_cast<unsigned char>(letters[i])];
        code = ((code << 2) | (b & 3)) & 63;
        invalid = ((invalid << 1) | (b < 0 ? 1 : 0)) & 7;
        if (i >= 2) classes[i - 2] = invalid ? CODON_INVALID : codon_group[code];
    }
    // Sense codons in a row from each codon start, counted from the end.
    const int codons = IDL1 - 2;
    runs[codons] = runs[codons + 1] = runs[codons + 2] = 0;
    for (int i = codons - 1; i >= 0; --i) {
        const int run = classes[i] < 0 ? 0 : 1 + runs[i + 3];
        runs[i] = static_cast<u8>(run < 6 ? run : 6);
    }
    // The hexamer of window i is the rolling code of the codon classes of
    // its frame, ending at codon start i + 15.
    const int windows = IDL1 - WINDOW;
    int tests = 0;
    u32 rolling[3] = {0, 0, 0};
    for (int c = 0; c < 15 && c < codons; ++c) rolling[c % 3] = (rolling[c % 3] << 4) | (classes[c] & 15);
    for (int i = 0, r = 0; i < windows; ++i, r = r == 2 ? 0 : r + 1) {
        rolling[r] = ((rolling[r] << 4) | (classes[i + 15] & 15)) & 0xFFFFFFu;
        if (runs[i] == 6) hexamers[tests++] = rolling[r];
    }
    return tests;
}

static_assert(SEQ_MAX - WINDOW <= PREPARED_TESTS_MAX, "a pass's tests fit the prepared lists");

// The windows of the passes prepared on the background thread: the
// sequence's letters as given, then as the passes read them (U as T), and
// its reverse complement, each with its codon classes, sense runs and
// hexamers (the hexamers in the lists the thread answers).
struct PreparedPasses {
    int length;
    int texts;
    char given[SEQ_MAX];
    char letters[2][SEQ_MAX];
    i8 classes[2][10000];
    u8 runs[2][10000 + 3];
    u32* hexamers[2];
    int tests[2];
};
PreparedPasses prepared_passes;

int read_prepared_windows(void* data, int list, u32* hexamers) {
    PreparedPasses& p = *static_cast<PreparedPasses*>(data);
    if (list >= p.texts) return 0;
    if (list == 0) {
        std::replace_copy(p.given, p.given + p.length, p.letters[0], 'U', 'T');
    } else {
        std::memcpy(p.letters[1], p.letters[0], p.length);
        MAKE_COMPLEMENT(p.letters[1], p.length);
    }
    p.hexamers[list] = hexamers;
    return p.tests[list] = read_windows(p.letters[list], p.length, p.classes[list], p.runs[list], hexamers);
}

// Which prepared text the IDL1 letters of POS1 are (their windows read on
// the background thread), or -1.
int prepared_text(int IDL1) {
    const PreparedPasses& p = prepared_passes;
    if (p.length != IDL1) return -1;
    for (int k = 0; k < p.texts; ++k)
        if (st_prepared_written(k) && std::memcmp(p.letters[k], POS1, IDL1) == 0) return k;
    return -1;
}

}  // namespace

int CHECK_AKO(const char* p2, int idl2, int* real_length) {
    *real_length = 0;
    if (idl2 > 3 * (STROKA_SIZE - 1)) idl2 = 3 * (STROKA_SIZE - 1);
    NUK_AKO(p2, idl2, STROKA);
    if (char* stop = std::strchr(STROKA, '_')) {
        STOPS[0] = 1;
        *stop = 0;
    }
    int letters = static_cast<int>(std::strlen(STROKA));
    *real_length = 3 * letters;
    if (letters < 6) return 0;
    char hexamer[7];
    std::memcpy(hexamer, STROKA, 6);
    hexamer[6] = 0;
    PERKN_long(hexamer, P1, KOD_SPROT, MSLED_SPROT2);
    if (STRONG_TEST2()) return 1;
    return strong_test_passes() ? 1 : 0;
}

void BUILD_MAPS(int xshift, int yshift, float koeff, int IDL1) {
    if (IDL1 > SEQ_MAX) IDL1 = SEQ_MAX;
    const int windows = IDL1 - WINDOW;  // rows 0 .. IDL1 - 19
    if (windows <= 0) return;

    // The windows as the background thread read them, or read here.
    const i8* classes = codon_class;
    const u8* runs = sense_run;
    const u32* hexamers = tested_hexamer;
    int tests;
    if (const int k = prepared_text(IDL1); k >= 0) {
        const PreparedPasses& p = prepared_passes;
        classes = p.classes[k], runs = p.runs[k], hexamers = p.hexamers[k], tests = p.tests[k];
    } else {
        tests = read_windows(POS1, IDL1, codon_class, sense_run, tested_hexamer);
    }
    const bool draw = platform::drawing();  // off: only the colour the ticks leave
    if (draw) std::memset(tick_rows, -1, sizeof tick_rows);
    const HexamerAnswer* answers = st_answer_tests(hexamers, tests, tested_answer);
    int tested = 0;
    int last_tested = -1;

    int last_colour = -1;
    int last_window = -1;
    for (int i = 0; i < windows; ++i) {
        // Esc is looked for at the first window and every 32nd after it:
        // 32 windows take well under a millisecond.
        if (i % 32 == 0 && bios::bioskey(1) == KEY_ESC) break;
        STOPS[0] = 0;
        last_window = i;
        // The translation stops at the first codon that is not a sense codon.
        const int letters = runs[i];
        const bool stop = letters < 6 && classes[i + 3 * letters] == CODON_STOP;
        const int f = (i + 4) % 3;
        TickRow& row = tick_rows[f];
        if (stop) {
            STOPS[0] = 1;
            int real_length = 3 * letters;
            if (real_length > 0) {
                FRAME_MAP[i][f] = MAP_STOP_WINDOW;
                FRAME_MAP[i + real_length - 1][f] = MAP_STOP;
            } else {
                FRAME_MAP[i][f] = MAP_STOP;
            }
            if (draw)
                for (int d = 1; d <= 3; ++d) tick_long(row, plot_x(0, i + d, koeff), 14);
            last_colour = 14;
            continue;
        }
        int hit = 0;
        if (letters == 6) {
            hit = answers[tested++].accepted;
            last_tested = i;
        }
        const int x = draw ? plot_x(0, i + 1, koeff) : 0;
        if (hit) {
            FRAME_MAP[i][f] = MAP_HIT;
            if (draw) tick_short(row, x, f + 2);
            last_colour = f + 2;
        } else {
            FRAME_MAP[i][f] = MAP_NONE;
            if (draw) tick_long(row, x, 15);
            last_colour = 15;
        }
    }
    // The cache key and block reads as the tests made leave them, and P1
    // the last tested hexamer.
    st_replay_tests(hexamers, answers, tested);
    if (last_tested >= 0) {
        for (int k = 0; k < 6; ++k) P1[k] = classes[last_tested + 3 * k];
        P1[6] = 0;
    }
    if (draw) draw_ticks(xshift, yshift, last_colour);
    else if (last_colour >= 0) bgi::setcolor(last_colour);

    // Leave the line buffer as the last window's test left it.
    if (last_window >= 0) {
        NUK_AKO(POS1 + last_window, WINDOW, STROKA);
        if (char* s = std::strchr(STROKA, '_')) *s = 0;
    }
}

void prepare_frame_maps(const char* letters, int length, bool both_strands) {
    const int IDL1 = length > SEQ_MAX ? SEQ_MAX : length;
    if (IDL1 - WINDOW <= 0) return;
    build_codon_groups();  // before the thread reads them
    PreparedPasses& p = prepared_passes;
    const int texts = both_strands ? 2 : 1;
    // The same letters read ahead: their tests are under way already.
    if (st_prepared_untaken() && p.length == IDL1 && p.texts == texts && std::memcmp(p.given, letters, IDL1) == 0)
        return;
    st_drop_prepared();
    p.length = IDL1;
    p.texts = texts;
    std::memcpy(p.given, letters, IDL1);
    st_prepare_answers(read_prepared_windows, &p);
}
