// Text records over a bank built from the fuzzer's bytes: compressed and
// plain texts (LRZAPADR), texts by sorted position (LRZAPNOM), the comment
// texts of an entry (LRZAP1_9) and words of the word file, each into a
// buffer of exactly the capacity it is told.
#pragma once
#include "bank_common.h"

namespace fuzz {

inline void check_text(const std::vector<char>& buf) {
    FUZZ_CHECK(std::memchr(buf.data(), '\0', buf.size()) != nullptr);
}

inline int fuzz_bank_texts(const u8* data, std::size_t size) {
    use_scratch_platform();
    Bank bank = build_bank(data, size,
                           {"nft.ban", "nnam2.ban", "nnam.ban", "ncc0.ban", "ncc.ban", "NDIC.BAN",
                            "NDIC2.BAN"});
    Reader& p = bank.params;
    const i32 ADR0 = p.i32le();
    const i32 NZAP = p.i32le();
    const i32 NBEL = p.i32le();
    const int capacity = 1 + p.u16le() % 1500;
    static constexpr int codes[] = {40, 11, 2, 10, 31, 32, 0, 41, 100, 101, -1, 42};
    const int code = codes[p.byte() % 12];
    try {
        OPENFL(2, 40);
        for (int nominf : {40, 100, code}) {
            std::vector<char> text(capacity, '#');
            LRZAPADR(nominf, text.data(), ADR0, capacity);
            check_text(text);
        }
        cldr2();
        cldr3();

        OPENFL(2, 11);
        std::vector<char> name(capacity, '#');
        i32 adr = -7;
        LRZAPNOM(11, name.data(), NZAP, &adr, capacity);
        check_text(name);
        cldr2();
        cldr3();

        OPENFL(0, 2);
        OPENFL(1, 2);
        std::vector<char> comment(capacity, '#');
        const int whole = LRZAP1_9(NBEL, comment.data(), 2, capacity);
        FUZZ_CHECK(whole == 0 || whole == 1);
        check_text(comment);
        cldr1();
        cldr2();

        std::vector<char> word(2000, '#');
        read_nom_undergr(word.data(), NZAP);
        check_text(word);
        read_adr_undergr(word.data(), ADR0);
        check_text(word);
        check_lookup_slots_closed();
    } catch (const FatalExit&) {
    }
    bank_reset();
    check_bank_unchanged(bank);
    return 0;
}

}  // namespace fuzz
