#include "app/bankrun.h"

#include <cctype>
#include <cstdint>
#include <cstring>

#include "analysis/workspace.h"
#include "bank/bank.h"
#include "platform/bios.h"
#include "platform/dos.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/windows.h"

namespace app {

namespace {

constexpr int MAX_ENTRIES = 999;
constexpr int INFO_SEQUENCE = 0, INFO_NAMES = 11, INFO_FEATURES = 40;

// One decimal number as "%d" / "%ld" read it: white space, an optional sign,
// digits. Values beyond 32 bits saturate, so they fail every range test.
bool read_number(std::FILE* f, std::int64_t* value) {
    int c;
    do c = std::fgetc(f); while (c != EOF && std::isspace(c));
    bool negative = false;
    if (c == '+' || c == '-') {
        negative = c == '-';
        c = std::fgetc(f);
    }
    if (c == EOF || !std::isdigit(c)) {
        if (c != EOF) std::ungetc(c, f);
        return false;
    }
    std::int64_t v = 0;
    for (; c != EOF && std::isdigit(c); c = std::fgetc(f)) {
        if (v < (std::int64_t{1} << 40)) v = v * 10 + (c - '0');
    }
    if (c != EOF) std::ungetc(c, f);
    *value = negative ? -v : v;
    return true;
}

i32 to_i32(std::int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<i32>(v);
}

// Keeps the rows of direct-strand CDS features and returns their number;
// every other row gets feature index 0, so that it is not drawn.
int keep_direct_cds(int naddr) {
    int nreal = 0;
    OPENFL(2, INFO_FEATURES);
    for (int j = 0; j < NFT; j++) {
        i16 k = static_cast<i16>(_FTKOOR[j][2]);
        // An index outside the address list comes from a damaged bank.
        if (k < 0 || k >= naddr) {
            _FTKOOR[j][2] = 0;
            continue;
        }
        LRZAPADR(INFO_FEATURES, _FTNAME, LMASNOM[k]);
        if (std::strstr(_FTNAME, "CDS:") && !std::strstr(_FTNAME, "COMPLEMENT")) {
            nreal++;
        } else {
            _FTKOOR[j][2] = 0;
        }
    }
    cldr2();
    cldr3();
    return nreal;
}

// Entry name from its name record; without one SEQNAME keeps its text.
void read_entry_name(i32 NBEL) {
    if (!LCALADR(NBEL, LMASNOM, INFO_NAMES)) return;
    OPENFL(2, INFO_NAMES);
    LRZAPADR(INFO_NAMES, SEQNAME, LMASNOM[0]);
    cldr2();
    cldr3();
}

// Waits until a key is waiting, then reads it.
int wait_key() {
    while (bios::bioskey(1) == 0) platform::wait_input();
    return bios::bioskey(0);
}

enum class Next { entry, end };

Next run_entry(i32 NBEL, const char* listname, const std::function<void(int)>& pass,
               const std::function<void(int)>& entry_read) {
    clrscr();
    OPENFL(0, INFO_SEQUENCE);
    OPENFL(1, INFO_SEQUENCE);
    i32 max_bel = bank_entry_bound();
    if (!(2 <= NBEL && NBEL < max_bel)) return Next::end;
    int IDL1 = static_cast<i16>(RPOSN(POS1, 9999, NBEL));
    cldr1();
    cldr2();

    const int naddr = LCALADR(NBEL, LMASNOM, INFO_FEATURES);
    NFT = static_cast<i16>(naddr);
    if (NFT == 0) return Next::entry;
    NFT = static_cast<i16>(LCALFEACOOR1(NBEL, naddr, _FTKOOR));
    if (NFT == 0) return Next::entry;
    int nreal = keep_direct_cds(naddr);
    if (nreal == 0) return Next::entry;
    read_entry_name(NBEL);
    bank_stop_if_damaged();

    gotoxy(1, 1);
    textcolor(14);
    cprintf(" %ld: %-50.50s", static_cast<long>(NBEL), SEQNAME);
    textcolor(3);
    cprintf(" (L=%d, %d CDS/FT)", IDL1, nreal);
    std::fprintf(FWRITE, "\n******** Orvellacite Bank SEQ %ld, NumberFile %s *******\n\n",
                 static_cast<long>(NBEL), listname);
    // An empty sequence cannot be analysed; the entry is otherwise as any other.
    if (IDL1 > 0) {
        if (entry_read) entry_read(IDL1);
        if (pass) pass(IDL1);
        else SEARCH_REGIONS(IDL1, NBEL);
    }
    return wait_key() == bios::KEY_ESC ? Next::end : Next::entry;
}

}  // namespace

int read_entry_list(std::FILE* list) {
    std::int64_t count = 0;
    if (!read_number(list, &count) || count < 1 || count > MAX_ENTRIES) return 0;
    MAXB1 = static_cast<i16>(count);
    for (int i = 0; i < MAXB1; i++) {
        std::int64_t v = 0;
        NOMBEL[i] = read_number(list, &v) ? to_i32(v) : 0;
    }
    return 1;
}

int run_bank_list(const char* listname, const std::function<void(int)>& pass,
                  const std::function<void(int)>& entry_read) {
    FREAD = dos::fopen(listname, "r");
    if (!FREAD) return 0;
    int ok = read_entry_list(FREAD);
    std::fclose(FREAD);
    FREAD = nullptr;
    if (!ok) return 0;

    open_okno1(2, 78, 2, MAXY - 4, 0, 3, " ESC - exit, ENTER - next file SEQ ",
               " Orvellacite K-tuple DNA Block Marker v2.0 ");
    for (int i = 0; i < MAXB1; i++) {
        if (run_entry(NOMBEL[i], listname, pass, entry_read) == Next::end) break;
        bank_stop_if_damaged();
    }
    return 1;
}

}  // namespace app
