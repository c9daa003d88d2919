// The local sequence bank: the bank directory and its seven file slots,
// entry records and feature intervals, packed sequences, dictionary-
// compressed texts and the name search. The bank is only read.
//
// Integers follow the bank's storage: `long` values (entry numbers, record
// numbers, positions) are i32, counts and codes are int.
#pragma once
#include <cstddef>
#include <cstdio>
#include "types.h"

// ---- Bank files and slots -------------------------------------------------

// Path template "X:\GENBANK\"; its first character becomes the bank's drive
// letter once find_bank has located it.
extern char* DRV_LETTER;
// Full name of the bank file last opened: the template, then the name.
extern char bankfilename[40];

// Called (when set) with the reason just before the program ends with exit
// status 1 because no drive holds the bank. The program itself sets none.
extern void (*bank_fatal_hook)(const char* reason);

// Looks for GENBANK\NDIC.BAN on the current drive (C when the current drive
// is A or B), then on C to K; writes the drive letter into the template.
// Ends the program with exit status 1 when no drive holds it.
void find_bank();

// 1 if the bank file `name` can be opened, else 0; the file is closed again.
int test_bankfile(const char* name);

// Open the bank file `name` into slot 1 ... 7, read-only and binary: nonzero
// when opened, 0 when not (the slot is then empty). Opening slot 1, 2 or 3
// also opens the word files into slots 4 and 5 on first use.
int opdr1(const char* name);
int opdr2(const char* name);
int opdr3(const char* name);
int opdr4(const char* name);
int opdr5(const char* name);
int opdr6(const char* name);
int opdr7(const char* name);

// Read record `nom` (numbered from 1) of `II` bytes from the slot's file into
// `mas`: 1 when the whole record was read, else 0.
int lrdr1(void* mas, u16 II, i32 nom);
int lrdr2(void* mas, u16 II, i32 nom);
int lrdr3(void* mas, u16 II, i32 nom);
int lrdr4(void* mas, u16 II, i32 nom);
int lrdr5(void* mas, u16 II, i32 nom);
int lrdr6(void* mas, u16 II, i32 nom);
int lrdr7(void* mas, u16 II, i32 nom);

// Write record `nom`: 1 on success. Bank files are opened read-only, so
// these return 0 on every slot the bank layer opens.
int lwdr1(const void* mas, u16 II, i32 nom);
int lwdr2(const void* mas, u16 II, i32 nom);
int lwdr3(const void* mas, u16 II, i32 nom);
int lwdr4(const void* mas, u16 II, i32 nom);
int lwdr5(const void* mas, u16 II, i32 nom);
int lwdr6(const void* mas, u16 II, i32 nom);
int lwdr7(const void* mas, u16 II, i32 nom);

// Close the slot's stream and mark the slot empty.
void cldr1();
void cldr2();
void cldr3();
void cldr4();
void cldr5();
void cldr6();
void cldr7();

// Opens "NDIC2.BAN" into slot 4 and "NDIC.BAN" into slot 5 if slot 5 is empty.
void check_undergr();
// test_bankfile of the group's entry index file ("unknown0.ban" for a code
// without files).
int check_presence(int NOMINF);
// Opens the files of layer REG (0, 1 or 2) of group NOMINF into their slots.
void OPENFL(int REG, int NOMINF);
// Opens the group's two reverse index files into slots 6 and 7.
void OPEN_ALL_REV(int NOMINF);

// Closes every slot and forgets the bank's drive letter, so that the next
// access searches the drives again (tests, tools); forgets a damage found.
void bank_reset();

// A file whose header value promises records it does not hold gives reads
// that fail where the bank that was written had data. The first such read
// since bank_reset() is remembered: "damaged bank: NAME is shorter than its
// header says", else null.
const char* bank_damage();
// After such a read: the report on standard error (and to bank_fatal_hook
// when set), then the program ends with exit status 1.
void bank_stop_if_damaged();

// ---- Entry records and feature coordinates -------------------------------

// Addresses of entry NBEL's texts of group NOMINF: for 10 and 11 the single
// text's record in mas_adr[0] (result 1); for 20 to 25 and 40 the entry's run,
// at most `max_addresses` of them, followed by a 0 (result: their number).
// 0 when there are none. `mas_adr` holds max_addresses + 1 values.
int LCALADR(i32 NBEL, i32* mas_adr, int NOMINF, int max_addresses);
int LCALNOM(i32 NBEL, i32* mas_nom, int NOMINF, int max_addresses);
// The run of groups 30 to 33 and 41, at most `capacity` values and no
// terminating 0; *n_ref gets their number.
void LCALADR_RF(i32 NBEL, i32* mas_adr, i16* n_ref, int NOMINF, int capacity);
// Interval rows (first, last, feature index) of features 0 .. NSITE-1 of entry
// NBEL, at most `max_rows`; the result is the number of rows.
int LCALFEACOOR1(i32 NBEL, int NSITE, i32 (*koor)[3], int max_rows);
// Block form: block i receives feature i's pairs (at most 79) and a zero
// pair; the caller provides NSITE blocks. Result NSITE, or 0 without data.
int LCALFEACOOR(i32 NBEL, int NSITE, i32 (*koor)[80][2]);

// The same operations with the capacity taken from the caller's array, e.g.
// LCALADR(NBEL, LMASNOM, 40) with i32 LMASNOM[1000] takes 999 addresses.
template <std::size_t N>
int LCALADR(i32 NBEL, i32 (&mas_adr)[N], int NOMINF) {
    static_assert(N >= 2);
    return LCALADR(NBEL, mas_adr, NOMINF, int(N - 1));
}
template <std::size_t N>
int LCALNOM(i32 NBEL, i32 (&mas_nom)[N], int NOMINF) {
    static_assert(N >= 2);
    return LCALNOM(NBEL, mas_nom, NOMINF, int(N - 1));
}
template <std::size_t N>
void LCALADR_RF(i32 NBEL, i32 (&mas_adr)[N], i16* n_ref, int NOMINF) {
    LCALADR_RF(NBEL, mas_adr, n_ref, NOMINF, int(N));
}
template <std::size_t N>
int LCALFEACOOR1(i32 NBEL, int NSITE, i32 (&koor)[N][3]) {
    return LCALFEACOOR1(NBEL, NSITE, koor, int(N));
}

// ---- Packed sequence reader ------------------------------------------------

// Letters of the base codes 0 to 3; the second is T or U after each read.
extern char kodmas_[5];

// Bound of the bank's entry numbers: the header value of the sequence index
// "nseq0.ban" in slot 1 (OPENFL(0, 0)), so that valid entries are 2 to the
// bound - 1. 0 when slot 1 holds no readable header.
i32 bank_entry_bound();
// Sequence of entry NPOS into MAS_POS (room for IDLMAX + 1 bytes): at most
// IDLMAX letters and a NUL. Result: the length when below IDLMAX, else
// IDLMAX - 1; 0 on failure (buffer unchanged) or for an empty sequence.
// Slot 1 must hold "nseq0.ban", slot 2 "nseq.ban" (OPENFL(0, 0), OPENFL(1, 0)).
i32 RPOSN(char* MAS_POS, i32 IDLMAX, i32 NPOS);
// First record of entry NBEL's header in "nseqc1.ban", which it leaves open
// in slot 3; 0 when there is none.
i32 ADR_NOSTANDARD(i32 NBEL);
// Unpacks bytes of four 2-bit base codes (bits 0-1 first) into letters while
// i > 0, lowering i by 4 per byte; writes no terminator.
int unpackseq(const u8* iii, char* sss, int i);

// ---- Text records and dictionaries -----------------------------------------

// Word dictionaries of the compressed texts: code byte 97 + k stands for
// word k. Each list ends with a null entry.
extern const char* const comment_genbank_dic[];
extern const char* const name_genbank_dic[];
extern const char* const source_genbank_dic[];
extern const char* const kw_genbank_dic[];
extern const char* const reference_genbank_dic[];
extern const char* const aut_genbank_dic[];
extern const char* const title_genbank_dic[];
extern const char* const refcom_genbank_dic[];
extern const char* const feature_genbank_dic[];
// Dictionary of each information code 0 .. 41, null where there is none.
extern const char* const* const common_genbank_dic[42];

// Text at record ADR0 of the data file in slot 3, expanded into sss and cut
// to `capacity` bytes with its NUL. Codes below 100: compressed text with the
// group's dictionary; 100 and above: plain text. Empty for an invalid record.
void LRZAPADR(int NOMINF, char* sss, i32 ADR0, int capacity);
// Text at sorted position NZAP (sorted index file in slot 2); *ADR0 gets its
// data file record, or the sorted index's header value when NZAP is invalid.
void LRZAPNOM(int NOMINF, char* sss, i32 NZAP, i32* ADR0, int capacity);
// Text of entry NBEL of groups 1 to 9 (entry index file in slot 1, data file
// in slot 2): 1 when read to its end, else 0.
int LRZAP1_9(i32 NBEL, char* sss, int NOMINF, int capacity);

template <std::size_t N>
void LRZAPADR(int NOMINF, char (&sss)[N], i32 ADR0) {
    LRZAPADR(NOMINF, sss, ADR0, int(N));
}
template <std::size_t N>
void LRZAPNOM(int NOMINF, char (&sss)[N], i32 NZAP, i32* ADR0) {
    LRZAPNOM(NOMINF, sss, NZAP, ADR0, int(N));
}
template <std::size_t N>
int LRZAP1_9(i32 NBEL, char (&sss)[N], int NOMINF) {
    return LRZAP1_9(NBEL, sss, NOMINF, int(N));
}

// The string a code byte stands for: a word of `dic`, or the byte itself
// (below 97, 0xFE, 0xFF, no dictionary, or beyond its last word).
const char* unpack(u8 c, const char* const* dic);

// Word references: the record base (0 or 64000) and the 16-bit number.
extern i32 shift_undergr;
union unp_packed_unergr {
    u8 ch[2];
    u16 in;
};
extern unp_packed_unergr vbn;

// Word files (slot 4 "NDIC2.BAN", slot 5 "NDIC.BAN"). A word is at most
// 1999 characters; `sss` must hold 2000 bytes.
void call_undergr(char* sss);                 // word at record shift_undergr + vbn.in
void read_adr_undergr(char* sss, i32 ADR);    // word at word file record ADR
void read_nom_undergr(char* sss, i32 NOM);    // word number NOM

// Byte-wise unsigned comparison: 0 equal, 1 mas1 greater, -1 mas1 smaller.
int STRCMP(const char* mas1, const char* mas2);
// Every byte below 32 or above 126 becomes a blank.
void delete_control(char* string);
// Underscores become blanks, trailing ';' and blanks are removed; returns the
// first character that is not a blank.
char* sokrati(char* P);
// Line read of at most n - 1 characters without its trailing control
// characters, blanks and semicolons; null at the end of the stream.
char* fgetss(char* mas, int n, std::FILE* FD);

// ---- Name search -----------------------------------------------------------

// Binary search of OBJ among the texts of group NOMINF (slots 2 and 3 hold its
// sorted index and data file). Found: *IPRI 0, *NOM its sorted position, *ADR
// its data record. Not found: *IPRI 1, *NOM the insertion position, *ADR the
// data file's header value.
void LPOISK(int NOMINF, const char* OBJ, i32* NOM, i32* ADR, i16* IPRI);
// Bank entry number of the entry whose index name (group 10) is OBJ, or 0.
i32 LESTLI(const char* OBJ);
