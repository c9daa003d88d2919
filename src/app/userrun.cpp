/*
 * Runs one sequence file in two passes over the shared buffer POS1, first as read, then as its
 * reverse complement made in place. Each pass gets a heading on the screen and in FWRITE and then
 * goes through run_pass, which picks the analysis and calls the hooks. Work that needs the direct
 * strand has to come before MAKE_COMPLEMENT, which overwrites it.
 */
#include "app/userrun.h"

#include <cstdio>
#include <cstring>

#include "analysis/framemap.h"
#include "analysis/workspace.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "screen/console.h"
#include "screen/windows.h"
#include "sequence/seqread.h"
#include "sequence/translate.h"

namespace app {

namespace {

constexpr const char* title = " Orvellacite K-tuple DNA Block Marker v2.0 ";

void show_heading(const char* heading) {
    gotoxy(1, 1);
    textcolor(14);
    cprintf("%s", heading);
}

void show_length(int length) {
    textcolor(3);
    cprintf(" (length %d)", length);
}

// A sequence without letters gives IDL1 = 0; the pass needs at least one,
// so the window says why it stays empty.
void run_pass(int length, const PassInfo& info, const UserRunHooks& hooks) {
    if (length > 0) {
        if (hooks.pass) hooks.pass(info);
        else SEARCH_REGIONS(length, 0);
    } else {
        gotoxy(1, 3);
        textcolor(12);
        cprintf(" No sequence letters in %s", info.name);
    }
    // Both hooks run for an empty sequence too, so with wait_for_esc the message above stays up
    // until Esc.
    if (hooks.after_pass) hooks.after_pass(info);
    if (hooks.wait) hooks.wait();
}

}  // namespace

void wait_for_esc() {
    while (bios::bioskey(0) != bios::KEY_ESC) {
    }
}

void read_sequence_ahead(const char* path, bool both_strands) {
    const int length = READ_ONE_NUCL_SEQ(path, SEQNAME, POS1, 9999, &FRAME_MAP[0][0]);
    if (length > 0) prepare_frame_maps(POS1, length, both_strands);
}

int run_user_sequence(const char* path, const char* name, const UserRunHooks& hooks) {
    // Only tests that the file opens, before any window is drawn; the sequence reader below opens
    // it again by its path.
    FREAD = dos::fopen(path, "r");
    if (!FREAD) return 0;
    std::fclose(FREAD);
    FREAD = nullptr;

    open_okno1(2, 78, 2, MAXY - 4, 0, 3, " ESC - continue/exit ", title);
    clrscr();
    NFT = 0;
    for (const auto& [first, last] : hooks.direct_cds) {
        if (NFT >= FTKOOR_ROWS) break;
        _FTKOOR[NFT][0] = first;
        _FTKOOR[NFT][1] = last;
        _FTKOOR[NFT][2] = 1;
        NFT++;
    }

    show_heading(" User SEQ, direct strand");
    std::fprintf(FWRITE, "\n******** User SEQ (file %s), Direct Strand ********\n\n", name);
    READ_ONE_NUCL_SEQ(path, SEQNAME, POS1, 9999, &FRAME_MAP[0][0]);
    int length = static_cast<int>(std::strlen(POS1));
    // Has to precede prepare_frame_maps: this hook may replace the dictionary that the frame-map
    // tests read.
    if (hooks.sequence_read) hooks.sequence_read(length);
    // The dictionary tests of both strands are shared with a background thread.
    if (!hooks.pass) prepare_frame_maps(POS1, length, !hooks.direct_only);
    show_length(length);
    run_pass(length, {name, Strand::direct, length}, hooks);
    if (hooks.direct_only) return 1;

    clrscr();
    // The CDS rows hold direct-strand positions, which do not fit the reverse complement: with 100
    // letters, 10 to 20 would become 81 to 91.
    NFT = 0;
    show_heading(" User SEQ, inverted strand");
    std::fprintf(FWRITE, " ******* User SEQ (file %s), Inverted Strand ********\n", name);
    show_length(length);
    MAKE_COMPLEMENT(POS1, length);
    run_pass(length, {name, Strand::inverted, length}, hooks);
    return 1;
}

}  // namespace app
