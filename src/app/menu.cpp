/*
 * Puts up a two-line window and turns the line picked with Enter into a Source; Esc or a zero from
 * get_okno_line abandons it.
 */
#include "app/menu.h"

#include "platform/bios.h"
#include "screen/console.h"
#include "screen/input.h"
#include "screen/windows.h"

namespace app {

Source choose_source() {
    open_okno0(13, 73, 5, 6, 0, 3, " Select SEQ source ");
    gotoxy(1, 1);
    cprintf(" User SEQ in file x.SEQ\n\r Orvellacite bank SEQ's, banknumbers in file x.NOM");
    gotoxy(1, 1);
    int nline = 0;
    int symbol = 0;
    for (;;) {
        if (!get_okno_line(&nline, &symbol) || symbol == bios::KEY_ESC) return Source::abandoned;
        if (symbol == bios::KEY_ENTER) break;
    }
    close_okno();
    return nline == 1 ? Source::user_file : Source::bank_list;
}

}  // namespace app
