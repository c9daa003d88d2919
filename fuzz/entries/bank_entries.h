// Entry records and feature intervals over a bank built from the fuzzer's
// bytes: LCALADR, LCALADR_RF, LCALFEACOOR1 and LCALFEACOOR, each into an
// array of exactly the capacity it is told.
#pragma once
#include "bank_common.h"

namespace fuzz {

inline int fuzz_bank_entries(const u8* data, std::size_t size) {
    use_scratch_platform();
    Bank bank = build_bank(data, size,
                           {"nft0.ban", "nft1.ban", "nftn0.ban", "nftn1.ban", "nftn.ban", "nnam0.ban",
                            "nref0.ban", "nref1.ban", "NDIC.BAN"});
    Reader& p = bank.params;
    const i32 NBEL = p.i32le();
    const int capacity = p.u16le() % 1000;  // addresses and rows the caller has room for
    const int NSITE = static_cast<i16>(p.u16le()) % 200;
    static constexpr int codes[] = {40, 11, 10, 20, 30, 41, 0, 2, 100};
    const int other_code = codes[p.byte() % 9];
    try {
        for (int code : {40, 11, other_code}) {
            std::vector<i32> adr(capacity + 1, -7);
            const int n = LCALADR(NBEL, adr.data(), code, capacity);
            // Groups 10 and 11 have one text per entry, always room for it;
            // a run read ends with its 0 (nothing is written when none is read).
            if (code == 10 || code == 11) FUZZ_CHECK(n == 0 || n == 1);
            else FUZZ_CHECK(n >= 0 && n <= capacity && (n == 0 || adr[n] == 0));
            check_lookup_slots_closed();
        }
        for (int code : {30, 41, other_code}) {
            std::vector<i32> adr(capacity > 0 ? capacity : 1, -7);
            i16 n_ref = -1;
            LCALADR_RF(NBEL, adr.data(), &n_ref, code, capacity);
            FUZZ_CHECK(n_ref >= 0 && n_ref <= capacity);
            check_lookup_slots_closed();
        }
        std::vector<i32> rows(3 * (capacity > 0 ? capacity : 1), -7);
        const int nrows = LCALFEACOOR1(NBEL, NSITE, reinterpret_cast<i32(*)[3]>(rows.data()), capacity);
        FUZZ_CHECK(nrows >= 0 && nrows <= capacity);
        for (int k = 0; k < nrows; ++k) FUZZ_CHECK(rows[3 * k + 2] >= 0 && rows[3 * k + 2] < NSITE);
        check_lookup_slots_closed();

        const int nblocks = NSITE > 0 ? NSITE : 1;
        std::vector<i32> blocks(nblocks * 80 * 2, -7);
        const int nb = LCALFEACOOR(NBEL, NSITE, reinterpret_cast<i32(*)[80][2]>(blocks.data()));
        FUZZ_CHECK(nb == 0 || nb == NSITE);
        for (int i = 0; i < nb; ++i) {
            // Every written block ends with its zero pair within its 80 pairs.
            bool ended = false;
            for (int k = 0; k < 80 && !ended; ++k)
                ended = blocks[(i * 80 + k) * 2] == 0 && blocks[(i * 80 + k) * 2 + 1] == 0;
            FUZZ_CHECK(ended);
        }
        check_lookup_slots_closed();
    } catch (const FatalExit&) {
    }
    bank_reset();
    check_bank_unchanged(bank);
    return 0;
}

}  // namespace fuzz
