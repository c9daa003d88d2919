// orvellacite-mkbank's conversion of flat-file records into bank entries,
// and the bank's files built from them in memory, over text made of the
// fuzzer's bytes.
#pragma once
#include "bank/bankwrite.h"
#include "common.h"
#include "mkbank/entries.h"
#include "sequence/flatfile.h"

namespace fuzz {

// Record size of a bank file: 8 for the data files of texts, packed bases
// and words, 4 for the others.
inline std::size_t bank_record_size(const std::string& name) {
    if (name == "nftn.ban" || name.find_first_of("0123456789") != std::string::npos) return 4;
    return name.ends_with(".rev") ? 4 : 8;
}

inline int fuzz_mkbank_entries(const u8* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<flatfile::Record> records;
    flatfile::Error error;
    flatfile::read_records(text, false, &records, &error);
    std::vector<bankwrite::Entry> entries;
    for (const flatfile::Record& r : records) {
        bankwrite::Entry e;
        flatfile::Error why;
        if (!mkbank::bank_entry(r, &e, &why)) {
            FUZZ_CHECK(why.line >= 1 && !why.message.empty() && why.message.size() < 200);
            continue;
        }
        FUZZ_CHECK(e.index_name == r.name && e.sequence == r.letters);
        FUZZ_CHECK(e.features.size() == r.features.size());
        for (std::size_t k = 0; k < e.features.size(); ++k) {
            FUZZ_CHECK(e.features[k].text.starts_with(r.features[k].key + ": "));
            for (const bankwrite::Interval& iv : e.features[k].intervals) FUZZ_CHECK(iv.first >= 1 && iv.last >= 1);
        }
        entries.push_back(std::move(e));
    }
    // Every file: whole records, and the header one past the last of them.
    for (const bankwrite::File& f : bankwrite::build_bank(entries)) {
        const std::size_t s = bank_record_size(f.name);
        FUZZ_CHECK(f.bytes.size() >= s && f.bytes.size() % s == 0);
        const u32 header = u32(f.bytes[0]) | u32(f.bytes[1]) << 8 | u32(f.bytes[2]) << 16 | u32(f.bytes[3]) << 24;
        FUZZ_CHECK(header == f.bytes.size() / s + 1);
    }
    return 0;
}

}  // namespace fuzz
