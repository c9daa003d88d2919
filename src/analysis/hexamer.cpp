// Hexamer dictionary. The file is mapped (or, when it cannot be, read) once;
// the one-block cache survives as a view (st_DAT) and a key (st_PS), and
// every change of the key counts as one block read.
#include "analysis/hexamer.h"

#include <emmintrin.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>

#include "analysis/workspace.h"
#include "platform/background.h"
#include "platform/file_view.h"

static_assert(std::endian::native == std::endian::little, "st_DAT views little-endian words");

const char KOD_SPROT[] = "UAVLICMPFYWDNEQHSTRKG--";
const i16 MSLED_SPROT2[22] = {13, 1, 2, 3, 4, 5, 6, 7, 8, 8, 9, 10, 11, 10, 11, 12, 13, 13, 14, 14, 15, 0};
u8 perkn_001[100];
i16 pri_perkn;

const u16* st_DAT;
i16 st_PS[2] = {-1, -1};
u16 st_maski[16];
i16 st_ipri_maski;

namespace {

constexpr long DICT_BYTES = 2097152;
constexpr int BLOCK_BYTES = 8192;
const u8* st_file;          // the dictionary's bytes: st_view or st_copy
const u8* st_view;          // FRR mapped, when it is a full-size regular file
alignas(64) u8 st_copy[DICT_BYTES];  // FRR read, for any other file
std::FILE* st_loaded_from;  // stream the bytes came from
bool st_loaded;
bool st_key_reset;  // the bytes were loaded since the last test: the cache starts empty
long st_reads;

// Neighbour sums of the dictionary in st_file, built once enough counts
// ask for them (a short run would not earn back their building): entry r
// of table p (4 bits) is how many of the hexamers with codes 1..15 at
// position p are in the dictionary, r being the hexamer's other five codes
// in order. A count then reads four entries and its own 32-byte group
// instead of about 55 scattered cache lines, and reads the head bits only
// when it passes 36.
constexpr int NEIGHBOUR_POSITIONS = 4;  // the first four codes; the last two share a 32-byte group
constexpr int NEIGHBOUR_SHIFTS[NEIGHBOUR_POSITIONS] = {20, 16, 12, 8};
constexpr long NEIGHBOUR_TABLES_AFTER = 16384;  // counts before the tables are built
alignas(64) u8 st_neighbours[NEIGHBOUR_POSITIONS][1 << 19];  // 8192 runs of 64 bytes
bool st_neighbours_built;
long st_counts;  // neighbourhood counts since the dictionary was loaded
long st_tables_after = NEIGHBOUR_TABLES_AFTER;

void stop_background();

void release_dictionary() {
    stop_background();
    dos::release_view(st_view, DICT_BYTES);
    st_view = nullptr;
    st_file = nullptr;
}

void load_dictionary() {
    release_dictionary();
    st_view = dos::view_file(FRR, DICT_BYTES);
    if (st_view) {
        st_file = st_view;
    } else {
        std::memset(st_copy, 0, sizeof st_copy);
        // Missing bytes of a short file, or of a failed read, stay 0.
        if (FRR && std::fseek(FRR, 0, SEEK_SET) == 0) {
            std::size_t got = std::fread(st_copy, 1, sizeof st_copy, FRR);
            (void)got;
            std::clearerr(FRR);
        }
        st_file = st_copy;
    }
    st_loaded_from = FRR;
    st_loaded = true;
    st_neighbours_built = false;
    st_counts = 0;
}

// The bytes of FRR at hand; the cache is emptied by the next test.
inline void load_if_needed() {
    if (!st_loaded || st_loaded_from != FRR) {
        load_dictionary();
        st_key_reset = true;
    }
}

inline void ensure_loaded() {
    load_if_needed();
    if (st_key_reset) {
        st_PS[0] = st_PS[1] = -1;
        st_DAT = nullptr;
        st_key_reset = false;
    }
}

inline void build_masks() {
    if (st_ipri_maski) return;
    for (int k = 0; k < 16; ++k) st_maski[k] = static_cast<u16>(1u << k);
    st_ipri_maski = 1;
}

// Moves the cache through `reads` changes of key, ending on (c1, c2).
inline void jump_block(int c1, int c2, int reads) {
    st_PS[0] = static_cast<i16>(c1);
    st_PS[1] = static_cast<i16>(c2);
    st_DAT = reinterpret_cast<const u16*>(st_file + (16 * c1 + c2) * BLOCK_BYTES);
    st_reads += reads;
}

// Makes block (c1, c2) the cached one; a change of key is one block read.
inline void touch_block(int c1, int c2) {
    if (st_PS[0] != c1 || st_PS[1] != c2) jump_block(c1, c2, 1);
}

// Set bits of x, without the popcnt instruction the baseline target lacks.
inline int bits_set(u64 x) {
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

// Index of hexamer n in the neighbour table of the code at bit `shift`:
// the codes above it, then those below.
inline u32 neighbour_index(u32 n, int shift) {
    return ((n >> (shift + 4)) << shift) | (n & ((u32(1) << shift) - 1));
}

// One table: for each run of 128 hexamers that differ only in their codes
// below `shift`, the 15 runs with code v = 1..15 at `shift` are rows of 128
// bits, added up in four bit planes of 16 bytes; the planes of a run are
// stored together, one cache line.
void build_neighbour_table(u8* table, int shift) {
    const u32 row_step = u32(1) << shift;  // hexamers between rows v and v + 1
    const u32 highs = u32(1) << (20 - shift);
    for (u32 high = 0; high < highs; ++high) {
        for (u32 low = 0; low < row_step; low += 128) {
            const u32 first = (high << (shift + 4)) | low;
            __m128i plane[4] = {_mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128(), _mm_setzero_si128()};
            for (u32 v = 1; v < 16; ++v) {
                const u8* row = st_file + ((first + v * row_step) >> 3);
                __m128i carry = _mm_load_si128(reinterpret_cast<const __m128i*>(row));
                for (int k = 0; k < 4; ++k) {
                    const __m128i next = _mm_and_si128(plane[k], carry);
                    plane[k] = _mm_xor_si128(plane[k], carry);
                    carry = next;
                }
            }
            u8* line = table + (((high << shift) | low) >> 7) * 64;
            for (int k = 0; k < 4; ++k) _mm_store_si128(reinterpret_cast<__m128i*>(line + 16 * k), plane[k]);
        }
    }
}

// Entry r of neighbour table p: its four bits from the planes of its run.
inline int neighbour_sum(int p, u32 r) {
    const u8* line = st_neighbours[p] + (r >> 7) * 64 + ((r & 127) >> 3);
    const int bit = static_cast<int>(r & 7);
    return ((line[0] >> bit) & 1) | (((line[16] >> bit) & 1) << 1) | (((line[32] >> bit) & 1) << 2) |
           (((line[48] >> bit) & 1) << 3);
}

void build_neighbour_tables() {
    for (int p = 0; p < NEIGHBOUR_POSITIONS; ++p) build_neighbour_table(st_neighbours[p], NEIGHBOUR_SHIFTS[p]);
    st_neighbours_built = true;
}

// The cache's moves during one count, from the hexamer's own block on:
// the key they end on and the block reads they make.
struct Moves {
    int c1, c2;
    int reads;
    void touch(int k1, int k2) {
        if (c1 != k1 || c2 != k2) c1 = k1, c2 = k2, ++reads;
    }
    void jump(int k1, int k2, int n) { c1 = k1, c2 = k2, reads += n; }
};

// The 14 neighbours that change the first (first = true) or the second code
// of (c1, c2), visited in rising order of the new code v; bit v of `bits` is
// set for each one in the dictionary. Every visit changes the block. True
// when the count passed 36 on the way.
bool visit_head(int& count, unsigned bits, bool first, int c1, int c2, Moves& moves) {
    const int kept = first ? c1 : c2;
    const int n = bits_set(bits);
    if (count + n <= 36) {
        count += n;
        const int last = kept == 15 ? 14 : 15;
        if (first) moves.jump(last, c2, 14);
        else moves.jump(c1, last, 14);
        return false;
    }
    for (int v = 1; v <= 15; ++v) {
        if (v == kept) continue;
        if (first) moves.touch(v, c2);
        else moves.touch(c1, v);
        if (((bits >> v) & 1u) && ++count > 36) return true;
    }
    return true;
}

inline int bit_at(u32 index) { return (st_file[index >> 3] >> (index & 7)) & 1; }

inline u32 hexamer_index(const i32* c) {
    return (u32(c[0]) << 20) | (u32(c[1]) << 16) | (u32(c[2]) << 12) | (u32(c[3]) << 8) |
           (u32(c[4]) << 4) | u32(c[5]);
}

inline bool codes_in(const i32* c, int lo) {
    for (int k = 0; k < 6; ++k)
        if (c[k] < lo || c[k] > 15) return false;
    return true;
}

// Neighbourhood count, literally: every neighbour through the direct test.
int strong_test_literal() {
    int count = 0;
    for (int pos = 5; pos >= 0; --pos) {
        i32 kept = P1[pos];
        for (int v = 1; v <= 15; ++v) {
            if (v == kept) continue;
            P1[pos] = v;
            if (STRONG_TEST2()) {
                ++count;
                if (count > 36) {
                    P1[pos] = kept;
                    return count;
                }
            }
        }
        P1[pos] = kept;
    }
    return count;
}

}  // namespace

void PERKN_long(const char* POS, i32* POSN, const char* KOD, const i16* KODNOM) {
    if (!pri_perkn) {
        std::memset(perkn_001, 0, sizeof perkn_001);
        for (int b = 65; b < 100; ++b) perkn_001[b] = 21;
        for (int k = 0; k < 22; ++k) {
            unsigned char letter = static_cast<unsigned char>(KOD[k]);
            if (letter < 100) perkn_001[letter] = static_cast<u8>(KODNOM[k]);
        }
        pri_perkn = 1;
    }
    int n = 0;
    for (; POS[n]; ++n) {
        unsigned char letter = static_cast<unsigned char>(POS[n]);
        // Bytes of 100 and above lie outside the table: an unknown letter.
        POSN[n] = letter < 100 ? perkn_001[letter] : 21;
    }
    POSN[n] = 0;
}

int STRONG_TEST2() {
    build_masks();
    ensure_loaded();
    // A code outside 0..15 names no hexamer of the file: not in the dictionary.
    if (!codes_in(P1, 0)) return 0;
    touch_block(P1[0], P1[1]);
    int word = 256 * P1[2] + 16 * P1[3] + P1[4];
    return (st_DAT[word] & st_maski[P1[5]]) != 0;
}

namespace {

// The neighbours that change positions 6 to 3 of the hexamer at n0, all in
// its own block, counted until the count passes 36.
int count_in_block(u32 n0, int c3, int c4, int c5, int c6) {
    const u8* word_bytes = st_file + (n0 >> 4) * 2;
    unsigned word6 = word_bytes[0] | (unsigned(word_bytes[1]) << 8);
    int count = bits_set(word6 & 0xFFFEu & ~(1u << c6));
    if (count > 36) return 37;
    for (int v = 1; v <= 15; ++v)
        if (v != c5) count += bit_at(n0 + (u32(v - c5) << 4));
    if (count > 36) return 37;
    for (int v = 1; v <= 15; ++v)
        if (v != c4) count += bit_at(n0 + (u32(v - c4) << 8));
    if (count > 36) return 37;
    for (int v = 1; v <= 15; ++v)
        if (v != c3) count += bit_at(n0 + (u32(v - c3) << 12));
    return count > 36 ? 37 : count;
}

// The same count from the neighbour tables (built): the last code's
// neighbours are bits of the hexamer's own word, the fifth code's the same
// bit of the 16 words of its 32-byte group. `own` is the hexamer's own bit.
int count_in_block_from_tables(u32 n0, int c5, int c6, int own) {
    const u16* group = reinterpret_cast<const u16*>(st_file) + ((n0 >> 4) & ~u32(15));
    const __m128i one = _mm_set1_epi16(1), shift = _mm_cvtsi32_si128(c6);
    const __m128i* words = reinterpret_cast<const __m128i*>(group);
    const __m128i low = _mm_and_si128(_mm_srl_epi16(_mm_load_si128(words), shift), one);
    const __m128i high = _mm_and_si128(_mm_srl_epi16(_mm_load_si128(words + 1), shift), one);
    const __m128i sums = _mm_sad_epu8(_mm_packs_epi16(low, high), _mm_setzero_si128());
    const int fifth = _mm_cvtsi128_si32(sums) + _mm_extract_epi16(sums, 4) - ((group[0] >> c6) & 1) - own;
    const int sixth = bits_set(group[c5] & 0xFFFEu & ~(1u << c6));
    const int count = sixth + fifth + neighbour_sum(3, neighbour_index(n0, 8)) +
                      neighbour_sum(2, neighbour_index(n0, 12)) - 2 * own;
    return count > 36 ? 37 : count;
}

// Bit v for each head code v (1..15) whose neighbour is in the dictionary:
// the neighbours that change the second code lie one block (8192 bytes)
// apart (step 13), those that change the first 16 blocks apart (step 17),
// each at the hexamer's own byte and bit of its block.
unsigned head_bits(u32 n0, int step, int fixed) {
    const u8* column = st_file + ((n0 & 0xFFFFu) >> 3) + fixed;
    const int shift = static_cast<int>(n0 & 7);
    unsigned bits = 0;
    for (int v = 1; v <= 15; ++v) bits |= ((column[v << step] >> shift) & 1u) << v;
    return bits;
}

// The cache after a count that stays at 36 or below: each head visit ends
// on its last code.
int end_without_pass(int count, int c1, int c2, Moves& moves) {
    moves.jump(c1, c2 == 15 ? 14 : 15, 14);
    moves.jump(c1 == 15 ? 14 : 15, c2, 14);
    return count;
}

// Neighbourhood count with all codes 1..15. The neighbours that change
// positions 6 to 3 share the hexamer's own block, so they are counted in
// bulk; those that change positions 2 and 1 each read a block: they are
// counted straight from the file's bytes, and visited one by one only
// where the count passes 36, so that the cache key and the block reads
// follow the literal count exactly. With `exact` false the count stops
// once it can no longer pass 36 (the result is then some count of 36 or
// below, the cache as the exact count leaves it). Once the neighbour tables
// are built, the count comes from them and only a head it passes in is read.
// The moves are those after the hexamer's own block is made the cached one.
int count_neighbours(u32 n0, bool exact, bool tables, Moves& moves) {
    const int c1 = static_cast<int>(n0 >> 20), c2 = static_cast<int>((n0 >> 16) & 15);
    const int c3 = static_cast<int>((n0 >> 12) & 15), c4 = static_cast<int>((n0 >> 8) & 15);
    const int c5 = static_cast<int>((n0 >> 4) & 15), c6 = static_cast<int>(n0 & 15);
    int count;
    if (tables) {
        const int own = bit_at(n0);
        count = count_in_block_from_tables(n0, c5, c6, own);
        if (count > 36) return 37;
        const int second = neighbour_sum(1, neighbour_index(n0, 16)) - own;
        const int first = neighbour_sum(0, neighbour_index(n0, 20)) - own;
        if (count + second + first <= 36) return end_without_pass(count + second + first, c1, c2, moves);
        // It passes: the head it passes in is read, to visit it in order.
        if (count + second <= 36) {
            count += second;
            moves.jump(c1, c2 == 15 ? 14 : 15, 14);
            visit_head(count, head_bits(n0, 17, c2 << 13) & ~(1u << c1), true, c1, c2, moves);
            return 37;
        }
        visit_head(count, head_bits(n0, 13, c1 << 17) & ~(1u << c2), false, c1, c2, moves);
        return 37;
    } else {
        count = count_in_block(n0, c3, c4, c5, c6);
        if (count > 36) return 37;
        if (!exact && count + 28 <= 36) return end_without_pass(count, c1, c2, moves);
    }
    const unsigned second = head_bits(n0, 13, c1 << 17) & ~(1u << c2);
    if (!exact && count + bits_set(second) + 14 <= 36) return end_without_pass(count, c1, c2, moves);
    if (visit_head(count, second, false, c1, c2, moves)) return 37;
    const unsigned first = head_bits(n0, 17, c2 << 13) & ~(1u << c1);
    if (visit_head(count, first, true, c1, c2, moves)) return 37;
    return count;
}

// Counts about to be made: the neighbour tables are built once more than
// st_tables_after counts were asked for (the background thread reads them
// only when they were built before its tests were shared).
void note_counts(long counts) {
    st_counts += counts;
    if (!st_neighbours_built && st_counts > st_tables_after) build_neighbour_tables();
}

// The count of the hexamer in P1, the cache moved as the literal count moves it.
int strong_count(bool exact) {
    const int c1 = P1[0], c2 = P1[1];
    touch_block(c1, c2);
    Moves moves{c1, c2, 0};
    note_counts(1);
    const int count = count_neighbours(hexamer_index(P1), exact, st_neighbours_built, moves);
    if (moves.reads) jump_block(moves.c1, moves.c2, moves.reads);
    return count;
}

// The hexamers' own bits, all loads independent; the number of misses, each
// of which needs a neighbourhood count.
long own_bits(const u32* hexamers, int count, HexamerAnswer* answers) {
    long misses = 0;
    for (int k = 0; k < count; ++k) {
        const u32 n = hexamers[k];
        answers[k] = {bit_at(n) != 0, static_cast<u8>(n >> 20), static_cast<u8>((n >> 16) & 15), 0};
        misses += !answers[k].accepted;
    }
    return misses;
}

// The neighbourhood counts of the misses. Reads only the dictionary's bytes
// and, with `tables`, the neighbour tables, so that it may run on the
// background thread.
void answer_counts(const u32* hexamers, int count, HexamerAnswer* answers, bool tables) {
    constexpr int AHEAD = 8;  // counts whose table entries are fetched early
    for (int k = 0; k < count; ++k) {
        if (tables && k + AHEAD < count && !answers[k + AHEAD].accepted) {
            const u32 n = hexamers[k + AHEAD];
            for (int p = 0; p < NEIGHBOUR_POSITIONS; ++p) {
                const u8* run = st_neighbours[p] + (neighbour_index(n, NEIGHBOUR_SHIFTS[p]) >> 7) * 64;
                _mm_prefetch(reinterpret_cast<const char*>(run), _MM_HINT_T0);
            }
        }
        HexamerAnswer& a = answers[k];
        if (a.accepted) continue;
        Moves moves{a.c1, a.c2, 0};
        a.accepted = count_neighbours(hexamers[k], false, tables, moves) > 36;
        a.c1 = static_cast<u8>(moves.c1);
        a.c2 = static_cast<u8>(moves.c2);
        a.reads = static_cast<u8>(moves.reads);
    }
}

// Tests shared with two background threads: the lists of two later calls
// of st_answer_tests (the two strands of a sequence), which the first thread
// writes, then in chunks that the threads and the pass claim and answer, so
// that they split a list between them; a chunk's answers are the same
// whoever answers it. The first thread works through the first list from
// its end and then through the second from its start, the helper through
// the first from its start and the second from its end, while the pass
// claims chunks from the start of the list it asks for. The dictionary
// stays as it is meanwhile (a reload waits for the threads), and a list is
// taken once.
constexpr int SHARED_LISTS = 2;
constexpr int LIST_MAX = PREPARED_TESTS_MAX;
constexpr int CHUNK = 256;
constexpr int LIST_CHUNKS = (LIST_MAX + CHUNK - 1) / CHUNK;
enum : u8 { CHUNK_FREE, CHUNK_PASS, CHUNK_THREAD };  // who claimed a chunk
struct SharedList {
    std::atomic<bool> written;  // the thread has written the list
    bool live;                  // written, not yet taken
    int count;
    u32 hexamers[LIST_MAX];
    HexamerAnswer answers[LIST_MAX];
    std::atomic<u8> claimed[LIST_CHUNKS];
    std::atomic<bool> done[LIST_CHUNKS];
    int misses[LIST_CHUNKS];
};
struct SharedTests {
    bool pending;  // prepared and not yet dropped
    bool untaken;  // no list taken since they were prepared
    bool let_go;   // the dictionary goes once the second list is taken and replayed
    bool replayed_then_let_go;  // the second list is taken: its replay lets go
    bool tables;   // the neighbour tables were built when the tests were prepared
    FillTests fill;
    void* fill_data;
    SharedList list[SHARED_LISTS];
};
SharedTests shared;
platform::Background background;
platform::Background helper;
long prepared_taken;

int chunks_of(const SharedList& l) { return (l.count + CHUNK - 1) / CHUNK; }

// Answers chunk c of list l for `who` if no one has claimed it yet.
bool claim_and_answer(SharedList& l, int c, u8 who, bool tables) {
    u8 expected = CHUNK_FREE;
    if (!l.claimed[c].compare_exchange_strong(expected, who, std::memory_order_acq_rel)) return false;
    const int first = c * CHUNK, n = std::min(CHUNK, l.count - first);
    l.misses[c] = static_cast<int>(own_bits(l.hexamers + first, n, l.answers + first));
    answer_counts(l.hexamers + first, n, l.answers + first, tables);
    l.done[c].store(true, std::memory_order_release);
    l.done[c].notify_all();
    return true;
}

void write_list(SharedTests& t, int k) {
    SharedList& l = t.list[k];
    const int count = t.fill(t.fill_data, k, l.hexamers);
    l.count = count > 0 && count <= LIST_MAX ? count : 0;
    l.live = l.count > 0;
    for (int c = 0; c < chunks_of(l); ++c) {
        l.claimed[c].store(CHUNK_FREE, std::memory_order_relaxed);
        l.done[c].store(false, std::memory_order_relaxed);
    }
    l.written.store(true, std::memory_order_release);
    l.written.notify_all();
}

// The first list is written and answered from its end until the pass's
// claims are met, and only then the second, which the pass wants later.
void answer_shared(void* data) {
    SharedTests& t = *static_cast<SharedTests*>(data);
    write_list(t, 0);
    SharedList& first = t.list[0];
    for (int c = chunks_of(first) - 1; c >= 0; --c)
        if (!claim_and_answer(first, c, CHUNK_THREAD, t.tables) && first.claimed[c] == CHUNK_PASS) break;
    write_list(t, 1);
    SharedList& second = t.list[1];
    for (int c = 0; c < chunks_of(second); ++c) claim_and_answer(second, c, CHUNK_THREAD, t.tables);
}

// The helper answers what it finds unclaimed of each list once written.
void help_shared(void* data) {
    SharedTests& t = *static_cast<SharedTests*>(data);
    SharedList& first = t.list[0];
    first.written.wait(false, std::memory_order_acquire);
    for (int c = 0; c < chunks_of(first); ++c) claim_and_answer(first, c, CHUNK_THREAD, t.tables);
    SharedList& second = t.list[1];
    second.written.wait(false, std::memory_order_acquire);
    for (int c = chunks_of(second) - 1; c >= 0; --c) claim_and_answer(second, c, CHUNK_THREAD, t.tables);
}

// Lets go of the dictionary's bytes, the mapping going on the background
// thread while the caller goes on, and then of both threads, so that the
// process does not end with them; the next test loads them again.
void let_go_of_dictionary() {
    stop_background();
    if (st_view)
        background.start([](void* view) { dos::release_view(static_cast<const u8*>(view), DICT_BYTES); },
                         const_cast<u8*>(st_view));
    background.retire();
    helper.retire();
    st_view = nullptr;
    st_file = nullptr;
    st_loaded = false;
    st_loaded_from = nullptr;
}

// Waits for the background threads and drops what they prepared: the
// dictionary's bytes may go.
void stop_background() {
    background.finish();
    helper.finish();
    shared.pending = false;
}

// Drops the shared tests once the thread no longer answers them.
void drop_shared() {
    if (shared.pending) stop_background();
}

// The answers of the shared list of these hexamers, once all are answered;
// null when there is none.
const HexamerAnswer* take_prepared(const u32* hexamers, int count) {
    if (!shared.pending) return nullptr;
    // Without the thread (this is a child process forked while it worked),
    // the lists might never be written nor a claimed chunk answered.
    if (!background.running_here()) {
        shared.pending = false;
        return nullptr;
    }
    for (SharedList& l : shared.list) {
        l.written.wait(false, std::memory_order_acquire);
        if (!l.live || l.count != count || std::memcmp(l.hexamers, hexamers, sizeof hexamers[0] * count) != 0)
            continue;
        l.live = false;
        shared.untaken = false;
        shared.replayed_then_let_go = shared.let_go && &l == &shared.list[SHARED_LISTS - 1];
        // The chunks no one has claimed, then the thread's.
        for (int c = 0; c < chunks_of(l); ++c) claim_and_answer(l, c, CHUNK_PASS, shared.tables);
        long misses = 0;
        for (int c = 0; c < chunks_of(l); ++c) {
            l.done[c].wait(false, std::memory_order_acquire);
            misses += l.misses[c];
        }
        note_counts(misses);
        ++prepared_taken;
        return l.answers;
    }
    return nullptr;
}

}  // namespace

int STRONG_TEST() {
    build_masks();
    ensure_loaded();
    if (!codes_in(P1, 1)) return strong_test_literal();
    return strong_count(true);
}

bool strong_test_passes() {
    build_masks();
    ensure_loaded();
    if (!codes_in(P1, 1)) return strong_test_literal() > 36;
    return strong_count(false) > 36;
}

const HexamerAnswer* st_answer_tests(const u32* hexamers, int count, HexamerAnswer* answers) {
    load_if_needed();
    if (const HexamerAnswer* prepared = take_prepared(hexamers, count)) return prepared;
    note_counts(own_bits(hexamers, count, answers));
    answer_counts(hexamers, count, answers, st_neighbours_built);
    return answers;
}

void st_prepare_answers(FillTests fill, void* data) {
    load_if_needed();
    drop_shared();
    shared.fill = fill;
    shared.fill_data = data;
    for (SharedList& l : shared.list) l.written.store(false, std::memory_order_relaxed);
    shared.tables = st_neighbours_built;
    shared.pending = true;
    shared.untaken = true;
    background.start(answer_shared, &shared);
    helper.start(help_shared, &shared);
}

void st_drop_prepared() { drop_shared(); }

bool st_prepared_untaken() { return shared.pending && shared.untaken && background.running_here(); }

bool st_prepared_written(int list) {
    std::atomic<bool>& written = shared.list[list].written;
    if (written.load(std::memory_order_acquire)) return true;
    if (!shared.pending || !background.running_here()) return false;
    written.wait(false, std::memory_order_acquire);
    return true;
}

long st_prepared_taken() { return prepared_taken; }

void st_load_ahead() {
    load_if_needed();
    if (!st_view) return;
    background.start([](void*) { dos::populate_view(st_view, DICT_BYTES); }, nullptr);
}

void st_replay_tests(const u32* hexamers, const HexamerAnswer* answers, int count) {
    if (count <= 0) return;
    build_masks();
    ensure_loaded();
    Moves moves{st_PS[0], st_PS[1], 0};
    for (int k = 0; k < count; ++k) {
        moves.touch(static_cast<int>(hexamers[k] >> 20), static_cast<int>((hexamers[k] >> 16) & 15));
        if (answers[k].reads) moves.jump(answers[k].c1, answers[k].c2, answers[k].reads);
    }
    jump_block(moves.c1, moves.c2, moves.reads);
    if (shared.replayed_then_let_go) {
        shared.replayed_then_let_go = shared.let_go = false;
        let_go_of_dictionary();
    }
}

void st_let_go_after_prepared() { shared.let_go = true; }

long st_block_reads() { return st_reads; }

void st_neighbour_tables_after(long counts) {
    st_tables_after = counts < 0 ? NEIGHBOUR_TABLES_AFTER : counts;
}

void st_forget_dictionary() {
    release_dictionary();
    st_loaded = false;
    st_loaded_from = nullptr;
    st_PS[0] = st_PS[1] = -1;
    st_DAT = nullptr;
}

std::FILE* checked_dictionary(std::FILE* f, const char* name) {
    if (!f || std::fseek(f, 0, SEEK_END) != 0) return f;
    const long size = std::ftell(f);
    std::rewind(f);
    if (size >= 0 && size != DICT_BYTES)
        std::fprintf(stderr,
                     "warning: the hexamer dictionary %s holds %ld bytes, not %ld; "
                     "the bits it lacks read as 0\n",
                     name, size, DICT_BYTES);
    return f;
}
