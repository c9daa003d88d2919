// A bank built from the fuzzer's bytes: a few bytes of parameters, then the
// bank files one after another, each introduced by the marker "@FILE@".
// Files that the input does not reach are absent from the bank.
#pragma once
#include <filesystem>

#include "bank/bank.h"
#include "bank/bankio.h"
#include "common.h"

namespace fuzz {

inline constexpr std::string_view kFileMarker = "@FILE@";

inline void bank_fatal(const char* reason) { throw FatalExit{reason}; }

struct Bank {
    Reader params;                       // the bytes before the first marker
    std::vector<std::string> names;      // files of this bank, in input order
    std::vector<std::vector<u8>> files;  // their bytes; empty vector and !present: absent
    std::vector<bool> present;
    std::string tail;                    // bytes after the last file's marker pair, for targets that want text
};

// Splits the input and writes the bank into GENBANK of drive C. The
// caller's names decide which files a target's input holds.
inline Bank build_bank(const u8* data, std::size_t size, std::initializer_list<const char*> names) {
    std::filesystem::create_directories(host_path("GENBANK"));
    Bank bank{{data, size}, {}, {}, {}, {}};
    const std::string_view all(reinterpret_cast<const char*>(data), size);
    std::size_t at = all.find(kFileMarker);
    bank.params = Reader{data, at == std::string_view::npos ? size : at};
    for (const char* name : names) {
        bank.names.push_back(name);
        const std::string path = std::string("GENBANK/") + name;
        if (at == std::string_view::npos) {
            bank.files.emplace_back();
            bank.present.push_back(false);
            remove_file(path);
            continue;
        }
        const std::size_t start = at + kFileMarker.size();
        at = all.find(kFileMarker, start);
        const std::size_t end = at == std::string_view::npos ? size : at;
        bank.files.emplace_back(data + start, data + end);
        bank.present.push_back(true);
        write_file(path, data + start, end - start);
    }
    if (at != std::string_view::npos) bank.tail = std::string(all.substr(at + kFileMarker.size()));
    bank_fatal_hook = bank_fatal;
    bank_reset();
    return bank;
}

// The bank is only read: every file is as it was written.
inline void check_bank_unchanged(const Bank& bank) {
    for (std::size_t i = 0; i < bank.names.size(); ++i) {
        if (!bank.present[i]) continue;
        FUZZ_CHECK(read_file("GENBANK/" + bank.names[i]) == bank.files[i]);
    }
}

// Slots 1 to 3, 6 and 7 are closed again by every operation that opens them.
inline void check_lookup_slots_closed() {
    for (int slot : {1, 2, 3, 6, 7}) FUZZ_CHECK(!slot_open(slot));
}

}  // namespace fuzz
