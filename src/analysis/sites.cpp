// Site detection: two scans of POS1, one for left sites (ATG, acceptors)
// and one for right sites (stops, donors), each drawn as a tick.
#include "analysis/sites.h"

#include "analysis/workspace.h"
#include "platform/bgi.h"
#include "splice/matrix.h"

namespace {

inline void add_left(int position, int kind) {
    if (NSITEL >= SITES_MAX) return;
    LEFTKOOR[NSITEL] = static_cast<i16>(position);
    LEFTSTART[NSITEL] = static_cast<u8>(kind);
    ++NSITEL;
}

inline void add_right(int position, int kind) {
    if (NSITER >= SITES_MAX) return;
    RIGHTKOOR[NSITER] = static_cast<i16>(position);
    RIGHTSTOP[NSITER] = static_cast<u8>(kind);
    ++NSITER;
}

inline void tick(int x, int y_top) { bgi::line(x, y_top, x, y_top + 5); }

inline bool is_stop(const char* s) {
    return (s[0] == 'T') & (((s[1] == 'A') & ((s[2] == 'A') | (s[2] == 'G'))) | ((s[1] == 'G') & (s[2] == 'A')));
}

}  // namespace

void FILL_MATRIX_SITES(int xshift, int yshift, float koeff, int IDL1) {
    if (IDL1 > SEQ_MAX) IDL1 = SEQ_MAX;
    NSITEL = 0;
    NSITER = 0;
    add_left(1, 0);

    bgi::setcolor(3);
    bgi::outtextxy(5, yshift + 5, "Start");
    bgi::outtextxy(5, yshift + 15, "3'Acc");
    bgi::outtextxy(5, yshift + 25, "5'Don");
    bgi::outtextxy(5, yshift + 35, "Stop");

    auto x_of = [&](int i) { return plot_x(xshift, i + 1, koeff); };  // site at position i + 1
    const char* s = POS1;

    // Each scan tests one matrix: its first window loads it, the others are
    // scored against it.
    bool loaded = false;
    auto score = [&](const char* window, const char* matrix) {
        if (loaded) return spl_score_loaded(window);
        loaded = true;
        return wesisk1(window, matrix);
    };

    // The letter tests are combined without branches: one branch a position
    // decides whether anything is there.
    bgi::setcolor(10);
    for (int i = 0; i < IDL1 - 2; ++i) {
        const bool atg = (s[i] == 'A') & (s[i + 1] == 'T') & (s[i + 2] == 'G');
        const bool ag = i >= 20 && (s[i - 2] == 'A') & (s[i - 1] == 'G');
        if (!(atg | ag)) continue;
        if (atg) {
            add_left(i + 1, 1);
            tick(x_of(i), yshift + 5);
        }
        if (ag && score(s + i - 20, "accep.mat") == 1) {
            add_left(i + 1, 0);
            tick(x_of(i), yshift + 15);
        }
    }

    bgi::setcolor(12);
    loaded = false;
    for (int i = 0; i < IDL1 - 2; ++i) {
        const bool stop = is_stop(s + i);
        const bool gt = i >= 11 && (s[i + 1] == 'G') & ((s[i + 2] == 'T') | (s[i + 2] == 'C'));
        if (!(stop | gt)) continue;
        if (stop) {
            add_right(i, 1);
            tick(x_of(i), yshift + 35);
        }
        if (gt && score(s + i - 11, "donor.mat") == 1) {
            add_right(i + 1, 0);
            tick(x_of(i), yshift + 25);
        }
    }
    add_right(IDL1, 1);
}
