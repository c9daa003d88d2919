// Bank directory, the seven file slots and record reads.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "bank/bank.h"
#include "bank/bankio.h"
#include "platform/dos.h"

namespace {

// Opens the bank's files into numbered slots and reads fixed-size records from them by number. An
// open call looks for the bank's drive while the directory still begins with X, closes what the
// slot held and builds the full name in the shared bankfilename. Slots 1 to 3 first see to it that
// the word files are tried in slots 4 and 5. Record calls turn a record number into a byte offset
// in the slot's stream. A failed read within the range the file's header promises leaves a report
// that stays until bank_reset().
char bank_template[] = "X:\\GENBANK\\";

// A slot holds one stream; the bank layer opens every file read-only.
struct Slot {
    std::FILE* file = nullptr;
    bool writable = false;
    char name[40] = "";  // full name, for the damage report
};
Slot UU[8];  // UU[1] ... UU[7]

// The report on the first file found shorter than its header says, since the
// last bank_reset(); empty while none was.
char damage_report[96];

// A record that the header value promises (2 to header - 1) and the file does
// not hold marks the file damaged: its reads fail, and so differ from the
// bank that was written.
void note_short_read(const Slot& slot, i32 nom, u16 II) {
    // The first report is kept, and record 1 is the header itself, so neither case needs a look at
    // the file.
    if (damage_report[0] || nom < 2) return;
    u8 b[4];
    if (II != 4 && II != 8) return;
    if (std::fseek(slot.file, 0, SEEK_SET) != 0 || std::fread(b, 4, 1, slot.file) != 1) return;
    // With a header of 10 the file promises records 2 to 9: failing on record 9 is damage, failing
    // on record 10 is an ordinary read past the end.
    if (nom >= get_i32(b)) return;
    std::snprintf(damage_report, sizeof damage_report, "damaged bank: %s is shorter than its header says",
                  slot.name);
}

// Byte offset of record nom of size II, or -1 when it does not fit 32 bits.
long record_offset(i32 nom, u16 II) {
    // Records count from 1, so record 3 of size 8 starts at byte 16. The product is formed in 64
    // bits so that a large nom cannot wrap before the range test; nom 0 gives a negative offset
    // and is refused.
    const long long offset = (static_cast<long long>(nom) - 1) * II;
    return (offset < 0 || offset > 0x7FFFFFFFLL) ? -1 : static_cast<long>(offset);
}

// Builds the full name in bankfilename; false when it does not fit.
bool build_name(const char* name) {
    // snprintf returns the length the whole name needs, so 40 or more means it was cut. The 11
    // characters of the directory leave 28 for the file name.
    const int n = std::snprintf(bankfilename, sizeof bankfilename, "%s%s", DRV_LETTER, name);
    return n >= 0 && n < static_cast<int>(sizeof bankfilename);
}

std::FILE* open_bank_file(const char* name) {
    if (DRV_LETTER[0] == 'X') find_bank();
    if (!build_name(name)) return nullptr;
    return dos::fopen(bankfilename, "rb");
}

int open_slot(int slot, const char* name) {
    if (DRV_LETTER[0] == 'X') find_bank();
    // This must come before the slot's own name is built, because opening slots 4 and 5 overwrites
    // bankfilename. The recursion ends there, since those slots skip this step.
    if (slot <= 3) check_undergr();
    close_slot(slot);
    UU[slot].file = open_bank_file(name);
    UU[slot].writable = false;
    // Copied because the next open or drive search reuses bankfilename, while a damage report may
    // need this slot's name much later.
    std::snprintf(UU[slot].name, sizeof UU[slot].name, "%s", bankfilename);
    return UU[slot].file != nullptr;
}

// Files of each group: entry index, address list, sorted index, data file,
// and the two reverse indexes ("" where the group has none).
struct Group {
    int code;
    const char* index0;
    const char* list1;
    const char* sorted2;
    const char* data;
    const char* rev0;
    const char* rev1;
};
constexpr Group kGroups[] = {
    {0, "nseq0.ban", "", "", "nseq.ban", "", ""},
    {2, "ncc0.ban", "", "", "ncc.ban", "", ""},
    {10, "nind0.ban", "", "nind2.ban", "nind.ban", "0nind.rev", "1nind.rev"},
    {11, "nnam0.ban", "", "nnam2.ban", "nnam.ban", "0nnam.rev", "1nnam.rev"},
    {20, "norg0.ban", "norg1.ban", "norg2.ban", "norg.ban", "0norg.rev", "1norg.rev"},
    {21, "nkw0.ban", "nkw1.ban", "nkw2.ban", "nkw.ban", "0nkw.rev", "1nkw.rev"},
    {22, "nsou0.ban", "nsou1.ban", "nsou2.ban", "nsou.ban", "0nsou.rev", "1nsou.rev"},
    {23, "ntax0.ban", "ntax1.ban", "ntax2.ban", "ntax.ban", "0ntax.rev", "1ntax.rev"},
    {25, "nac0.ban", "nac1.ban", "nac2.ban", "nac.ban", "0nac.rev", "1nac.rev"},
    {30, "nref0.ban", "nref1.ban", "", "nref.ban", "", ""},
    {31, "naut0.ban", "naut1.ban", "", "naut.ban", "", ""},
    {32, "ntitle0.ban", "ntitle1.ban", "", "ntitle.ban", "", ""},
    {33, "nrefcom0.ban", "nrefcom1.ban", "", "nrefcom.ban", "", ""},
    {40, "nft0.ban", "nft1.ban", "nft2.ban", "nft.ban", "0nft.rev", "1nft.rev"},
    {41, "nftn0.ban", "nftn1.ban", "", "nftn.ban", "", ""},
};

// Returns null for a code outside the table, which includes 100 and 101; OPENFL handles those two
// itself.
const Group* find_group(int code) {
    for (const Group& g : kGroups)
        if (g.code == code) return &g;
    return nullptr;
}

}  // namespace

char* DRV_LETTER = bank_template;
char bankfilename[40];
void (*bank_fatal_hook)(const char* reason) = nullptr;

void close_slot(int slot) {
    if (UU[slot].file) std::fclose(UU[slot].file);
    // Clearing the whole slot drops the closed stream's pointer, so closing an empty slot again
    // does nothing.
    UU[slot] = Slot{};
}

bool slot_open(int slot) { return UU[slot].file != nullptr; }

int read_record(int slot, void* mas, u16 II, i32 nom) {
    std::FILE* f = UU[slot].file;
    if (!f || II == 0) return 0;
    const long offset = record_offset(nom, II);
    if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return 0;
    if (std::fread(mas, II, 1, f) == 1) return 1;
    note_short_read(UU[slot], nom, II);
    return 0;
}

int write_record(int slot, const void* mas, u16 II, i32 nom) {
    std::FILE* f = UU[slot].file;
    if (!f || !UU[slot].writable || II == 0) return 0;
    const long offset = record_offset(nom, II);
    if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) return 0;
    return static_cast<int>(std::fwrite(mas, II, 1, f));
}

// A stored 0 and a failed read look alike here; a caller that must tell them apart needs
// read_record.
i32 read_long(int slot, i32 nom) {
    u8 b[4];
    if (!read_record(slot, b, 4, nom)) return 0;
    return get_i32(b);
}

void find_bank() {
    int d = dos::getdisk();
    // Drives A and B (0 and 1) are replaced by C.
    if (d < 2) d = 2;
    // The current drive first, then C to K: ten candidates.
    char candidates[10];
    // With D current the order is D, C, D, E and so on to K; trying a drive twice costs only
    // another failed open.
    candidates[0] = static_cast<char>('A' + d);
    for (int i = 0; i < 9; ++i) candidates[i + 1] = static_cast<char>('C' + i);
    for (char letter : candidates) {
        std::snprintf(bankfilename, sizeof bankfilename, "%sNDIC.BAN", DRV_LETTER);
        bankfilename[0] = letter;
        if (std::FILE* f = dos::fopen(bankfilename, "r")) {
            std::fclose(f);
            // Replacing the X ends the search for later opens, until bank_reset() puts it back.
            DRV_LETTER[0] = letter;
            return;
        }
    }
    if (bank_fatal_hook) bank_fatal_hook("no drive from C to K holds the bank \\GENBANK\\NDIC.BAN");
    // Reached if the hook is unset or returns. Callers rely on this function coming back only with
    // a drive letter set.
    std::exit(1);
}

int test_bankfile(const char* name) {
    std::FILE* f = open_bank_file(name);
    if (!f) return 0;
    std::fclose(f);
    return 1;
}

int opdr1(const char* name) { return open_slot(1, name); }
int opdr2(const char* name) { return open_slot(2, name); }
int opdr3(const char* name) { return open_slot(3, name); }
int opdr4(const char* name) { return open_slot(4, name); }
int opdr5(const char* name) { return open_slot(5, name); }
int opdr6(const char* name) { return open_slot(6, name); }
int opdr7(const char* name) { return open_slot(7, name); }

int lrdr1(void* mas, u16 II, i32 nom) { return read_record(1, mas, II, nom); }
int lrdr2(void* mas, u16 II, i32 nom) { return read_record(2, mas, II, nom); }
int lrdr3(void* mas, u16 II, i32 nom) { return read_record(3, mas, II, nom); }
int lrdr4(void* mas, u16 II, i32 nom) { return read_record(4, mas, II, nom); }
int lrdr5(void* mas, u16 II, i32 nom) { return read_record(5, mas, II, nom); }
int lrdr6(void* mas, u16 II, i32 nom) { return read_record(6, mas, II, nom); }
int lrdr7(void* mas, u16 II, i32 nom) { return read_record(7, mas, II, nom); }

int lwdr1(const void* mas, u16 II, i32 nom) { return write_record(1, mas, II, nom); }
int lwdr2(const void* mas, u16 II, i32 nom) { return write_record(2, mas, II, nom); }
int lwdr3(const void* mas, u16 II, i32 nom) { return write_record(3, mas, II, nom); }
int lwdr4(const void* mas, u16 II, i32 nom) { return write_record(4, mas, II, nom); }
int lwdr5(const void* mas, u16 II, i32 nom) { return write_record(5, mas, II, nom); }
int lwdr6(const void* mas, u16 II, i32 nom) { return write_record(6, mas, II, nom); }
int lwdr7(const void* mas, u16 II, i32 nom) { return write_record(7, mas, II, nom); }

void cldr1() { close_slot(1); }
void cldr2() { close_slot(2); }
void cldr3() { close_slot(3); }
void cldr4() { close_slot(4); }
void cldr5() { close_slot(5); }
void cldr6() { close_slot(6); }
void cldr7() { close_slot(7); }

void check_undergr() {
    // Slot 5 alone is tested because it is filled last. If its open failed, the next open in slots
    // 1 to 3 tries both files again.
    if (slot_open(5)) return;
    opdr4("NDIC2.BAN");
    opdr5("NDIC.BAN");
}

int check_presence(int NOMINF) {
    const Group* g = find_group(NOMINF);
    // An unknown code still goes through the drive search and then tests for a file named
    // unknown0.ban. No slot is touched.
    return test_bankfile(g ? g->index0 : "unknown0.ban");
}

void OPENFL(int REG, int NOMINF) {
    if (NOMINF == 100) {
        opdr4("ndic2.ban");
        opdr5("ndic.ban");
        return;
    }
    if (NOMINF == 101) {
        if (REG == 2) {
            opdr2("ndic2.ban");
            opdr3("ndic.ban");
        }
        return;
    }
    // Only the slots named in the chosen case change; the others keep their files. Failed opens
    // are not returned, so they show up through slot_open() or as reads giving 0.
    const Group* g = find_group(NOMINF);
    if (!g) return;
    const bool has_list = g->list1[0] != '\0';
    const bool has_sorted = g->sorted2[0] != '\0';
    switch (REG) {
    case 0:
        opdr1(g->index0);
        break;
    case 1:
        // Groups with a sorted index read their address list through slot 1,
        // the others their address list or data file through slot 2.
        if (has_sorted)
            opdr1(has_list ? g->list1 : g->index0);
        else
            opdr2(has_list ? g->list1 : g->data);
        break;
    // Calls with REG 0, 1 and 2 leave group 30 with nref0, nref1 and nref in slots 1, 2 and 3. For
    // group 20, REG 1 replaces norg0 in slot 1 with norg1, and REG 2 adds norg2 and norg. Group 0
    // opens nothing here, as REG 1 already put its data file in slot 2.
    case 2:
        if (has_sorted) {
            opdr2(g->sorted2);
            opdr3(g->data);
        } else if (has_list) {
            opdr3(g->data);
        }
        break;
    default:
        break;
    }
}

void OPEN_ALL_REV(int NOMINF) {
    const Group* g = find_group(NOMINF);
    // Testing rev0 is enough, since the table gives a group both reverse files or neither. Without
    // them slots 6 and 7 stay as they were.
    if (!g || g->rev0[0] == '\0') return;
    opdr6(g->rev0);
    opdr7(g->rev1);
}

void bank_reset() {
    for (int slot = 1; slot <= 7; ++slot) close_slot(slot);
    // Forces a new drive search at the next open.
    DRV_LETTER[0] = 'X';
    damage_report[0] = '\0';
}

// The pointer leads to the shared buffer, so its text lasts only until bank_reset().
const char* bank_damage() { return damage_report[0] ? damage_report : nullptr; }

void bank_stop_if_damaged() {
    if (!damage_report[0]) return;
    std::fprintf(stderr, "%s\n", damage_report);
    if (bank_fatal_hook) bank_fatal_hook(damage_report);
    std::exit(1);
}
