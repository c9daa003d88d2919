// The bank run's entry list reader over a *.nom file made of the fuzzer's
// bytes, read through a text stream of the stand-in.
#pragma once
#include "analysis/workspace.h"
#include "app/bankrun.h"
#include "common.h"
#include "platform/dos.h"

namespace fuzz {

inline int fuzz_entrylist(const u8* data, std::size_t size) {
    use_scratch_platform();
    write_file("IN.NOM", data, size);
    std::FILE* list = dos::fopen("C:\\IN.NOM", "r");
    FUZZ_CHECK(list != nullptr);
    MAXB1 = -7;
    const int ok = app::read_entry_list(list);
    std::fclose(list);
    FUZZ_CHECK(ok == 0 || ok == 1);
    if (ok) FUZZ_CHECK(MAXB1 >= 1 && MAXB1 <= 999);
    FUZZ_CHECK(read_file("IN.NOM") == std::vector<u8>(data, data + size));
    return 0;
}

}  // namespace fuzz
