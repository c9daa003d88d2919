// The packed sequence reader over a bank built from the fuzzer's bytes.
#pragma once
#include "bank_common.h"

namespace fuzz {

inline int fuzz_bank_seq(const u8* data, std::size_t size) {
    use_scratch_platform();
    Bank bank = build_bank(data, size, {"nseq0.ban", "nseq.ban", "nseqc0.ban", "nseqc1.ban", "NDIC.BAN"});
    const i32 NPOS = bank.params.i32le();
    // Mostly the program's limit; also limits around a packed record.
    static constexpr i32 limits[] = {9999, 1, 2, 31, 32, 33, 64, 100};
    const u8 pick = bank.params.byte();
    const i32 IDLMAX = pick < 8 ? limits[pick] : 9999;
    try {
        OPENFL(0, 0);
        OPENFL(1, 0);
        std::vector<char> buf(IDLMAX + 1, '#');
        const i32 r = RPOSN(buf.data(), IDLMAX, NPOS);
        FUZZ_CHECK(r >= 0 && r <= IDLMAX - 1);
        FUZZ_CHECK(!slot_open(3));
        if (r == IDLMAX - 1 && buf[IDLMAX] == '\0') {
            // A sequence of IDLMAX letters or more: all of them are stored.
        } else if (r > 0) {
            FUZZ_CHECK(buf[r] == '\0');
        } else {
            FUZZ_CHECK(buf[0] == '#' || buf[0] == '\0' || (IDLMAX == 1 && buf[1] == '\0'));
        }
        cldr1();
        cldr2();
    } catch (const FatalExit&) {
    }
    bank_reset();
    check_bank_unchanged(bank);
    return 0;
}

}  // namespace fuzz
