// The hexamer dictionary: 2^24 bits in FRR, one per hexamer of reduced
// amino-acid group codes, tested directly and through its neighbours.
#pragma once
#include <cstdio>
#include "types.h"

extern const char KOD_SPROT[];        // "UAVLICMPFYWDNEQHSTRKG--"
extern const i16 MSLED_SPROT2[22];    // group code of each letter of KOD_SPROT
extern u8 perkn_001[100];             // letter-to-group table, built on first use
extern i16 pri_perkn;                 // 1 once perkn_001 is built

// The one-block cache: st_DAT views the block of key st_PS = (c1, c2).
extern const u16* st_DAT;
extern i16 st_PS[2];                  // {-1, -1} while the cache is empty
extern u16 st_maski[16];              // mask k = 1 << k
extern i16 st_ipri_maski;

// Recodes the NUL-terminated amino-acid text POS into POSN, one group code
// per letter, followed by a 0 element.
void PERKN_long(const char* POS, i32* POSN, const char* KOD, const i16* KODNOM);

// 1 when the hexamer in P1[0..5] is in the dictionary, else 0.
int STRONG_TEST2();

// Number of single-substitution neighbours of the hexamer in P1 that are in
// the dictionary, stopping at 37; P1 is unchanged on return.
int STRONG_TEST();

// STRONG_TEST() > 36, leaving the cache key and block reads as STRONG_TEST
// leaves them, but without counting on once the answer is known.
bool strong_test_passes();

// The neighbourhood counts take per-position neighbour tables (4 x 512 KiB,
// built from the dictionary in about a millisecond) once more than `counts`
// counts have been made on the loaded dictionary; below 0: the default,
// 16 384. The answers, cache key and block reads are the same either way.
void st_neighbour_tables_after(long counts);

// The frame maps' test (STRONG_TEST2, then for a miss strong_test_passes)
// of many hexamers at once. st_answer_tests answers each hexamer (24-bit
// index, all six codes 1..15) without moving the cache, so that the loads
// of different hexamers overlap; st_replay_tests then moves the cache key
// and the block reads as the two tests of each of `count` hexamers would,
// in the order the tests would have been made.
struct HexamerAnswer {
    bool accepted;  // in the dictionary, or more than 36 neighbours are
    u8 c1, c2;      // the cache key after the test
    u8 reads;       // block reads of the test after its own block's
};
// It returns the answers: in `answers`, or where the background thread left
// them (see st_prepare_answers), valid until the next st_prepare_answers.
const HexamerAnswer* st_answer_tests(const u32* hexamers, int count, HexamerAnswer* answers);
void st_replay_tests(const u32* hexamers, const HexamerAnswer* answers, int count);

// Starts answering on a background thread the tests of the next two calls
// of st_answer_tests. The thread writes each list with fill(data, list,
// hexamers) (list 0, then 1), which returns how many hexamers it wrote (at
// most PREPARED_TESTS_MAX; 0 for none). The call asking for the first list
// on the same dictionary then shares it with the thread, and the call
// asking for the second finds its answers ready or shares what is left. A
// later st_prepare_answers or a change of dictionary drops them.
constexpr int PREPARED_TESTS_MAX = 10000;
using FillTests = int (*)(void* data, int list, u32* hexamers);
void st_prepare_answers(FillTests fill, void* data);

// Waits until the background thread is done with what st_prepare_answers
// gave it, and drops it: its data may change.
void st_drop_prepared();

// True while the tests of the last st_prepare_answers are prepared and no
// st_answer_tests has taken any of them yet.
bool st_prepared_untaken();

// Whether fill of the last st_prepare_answers has written `list` (waiting
// for it if it may still), so that what it wrote for it may be read.
bool st_prepared_written(int list);

// The tests prepared are the last of the run: once the second list is
// taken and replayed, the dictionary's bytes go on the background thread
// while the pass goes on, and the background threads end (a later test
// loads the bytes again and starts the threads anew).
void st_let_go_after_prepared();

// Maps the dictionary FRR now and has the background thread bring its pages in
// while the caller goes on.
void st_load_ahead();

// How many times st_answer_tests took prepared answers.
long st_prepared_taken();

// Blocks read since start-up: one per change of the cache key (c1, c2).
long st_block_reads();

// Drops the cache and the dictionary's bytes (a view of FRR or a copy read
// from it), so that the next test takes FRR afresh (after FRR was reopened
// on another file).
void st_forget_dictionary();

// The dictionary file `f` as opened, after a warning on standard error when
// it does not hold 2 097 152 bytes: the bits a short file lacks read as 0 and
// the bytes past the end of a long one are not used. Null stays null; the
// read position is left at the start.
std::FILE* checked_dictionary(std::FILE* f, const char* name = "PREP16_6.wrk");
