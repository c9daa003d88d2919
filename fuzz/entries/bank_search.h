// The name search over a bank built from the fuzzer's bytes: LPOISK in the
// index names (group 10) and LESTLI, with or without the reverse indexes.
// The name searched for is the input's last part, after one more marker.
#pragma once
#include "bank_common.h"

namespace fuzz {

inline int fuzz_bank_search(const u8* data, std::size_t size) {
    use_scratch_platform();
    Bank bank = build_bank(data, size,
                           {"nind2.ban", "nind.ban", "0nind.rev", "1nind.rev", "nind0.ban", "NDIC.BAN",
                            "NDIC2.BAN"});
    const std::string OBJ = bank.tail.substr(0, 999).c_str();
    try {
        OPENFL(2, 10);
        const i32 Z = read_long(2, 1);
        i32 NOM = -7, ADR = -7;
        i16 IPRI = -7;
        LPOISK(10, OBJ.c_str(), &NOM, &ADR, &IPRI);
        FUZZ_CHECK(IPRI == 0 || IPRI == 1);
        if (IPRI == 0) FUZZ_CHECK(NOM >= 2 && NOM < Z);
        else FUZZ_CHECK(NOM == 2 || (NOM > 2 && NOM <= Z));
        cldr2();
        cldr3();
        const i32 entry = LESTLI(OBJ.c_str());
        FUZZ_CHECK(entry == 0 || IPRI == 0);
        check_lookup_slots_closed();
    } catch (const FatalExit&) {
    }
    bank_reset();
    check_bank_unchanged(bank);
    return 0;
}

}  // namespace fuzz
