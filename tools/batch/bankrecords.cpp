/*
 * Turns the bank entries named by an entry list into records for the batch run. read_bank_entries
 * reads the list, checks the folder, sets up the platform with the bank on a drive of its own,
 * then reads name, letters and CDS of one entry at a time. The list travels in the shared NOMBEL
 * and MAXB1. The helpers share LMASNOM and the bank's numbered files, so each closes its files
 * before the next one runs.
 */
#include "batch/bankrecords.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "analysis/workspace.h"
#include "app/bankrun.h"
#include "bank/bank.h"
#include "platform/platform.h"

namespace fs = std::filesystem;

namespace batch {

namespace {

constexpr int INFO_SEQUENCE = 0, INFO_LOCUS = 10, INFO_FEATURES = 40;
constexpr int ROWS_MAX = 2000;
constexpr char BANK_DRIVE = 'K';

// The whole sequence of an entry: the reader cuts at its buffer, so the
// buffer grows until the letters fit.
std::string entry_letters(i32 NBEL) {
    // Room grows from 65536 letters to 67108864 in steps of four, which stays within i32. At the
    // last size the text is returned even when it fills the buffer.
    for (i32 room = 1 << 16;; room *= 4) {
        std::vector<char> buf(static_cast<size_t>(room) + 1, 0);
        OPENFL(0, INFO_SEQUENCE);
        OPENFL(1, INFO_SEQUENCE);
        i32 n = RPOSN(buf.data(), room, NBEL);
        cldr1();
        cldr2();
        // A count that reaches room - 1 may mean a cut sequence, so 65534 letters are accepted
        // from the first buffer and 65535 cause another read. A negative count gives an empty
        // string.
        if (n < room - 1 || room >= (1 << 26)) return std::string(buf.data(), std::max<i32>(n, 0));
    }
}

i32 bank_bound() {
    OPENFL(0, INFO_SEQUENCE);
    i32 bound = bank_entry_bound();
    cldr1();
    return bound;
}

// The entry's LOCUS or ID name (the index name record's first word), or
// empty.
std::string entry_name(i32 NBEL) {
    if (!LCALADR(NBEL, LMASNOM, INFO_LOCUS)) return "";
    char text[sizeof SEQNAME] = {0};
    OPENFL(2, INFO_LOCUS);
    LRZAPADR(INFO_LOCUS, text, LMASNOM[0]);
    cldr2();
    cldr3();
    text[sizeof text - 1] = 0;
    std::string name = text;
    size_t b = name.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    // Without a blank after the name find_first_of gives npos, and the length then reaches past
    // the end, so substr takes the rest.
    return name.substr(b, name.find_first_of(" \t\r\n", b) - b);
}

// CDS of the entry by feature, in the order of the rows.
std::vector<Cds> entry_cds(i32 NBEL) {
    auto rows = std::make_unique<i32[][3]>(ROWS_MAX);
    std::vector<Cds> out;
    int naddr = LCALADR(NBEL, LMASNOM, INFO_FEATURES);
    if (naddr == 0) return out;
    int nrows = LCALFEACOOR1(NBEL, naddr, rows.get(), ROWS_MAX);
    std::map<int, size_t> by_feature;
    OPENFL(2, INFO_FEATURES);
    for (int j = 0; j < nrows; j++) {
        int k = static_cast<i16>(rows[j][2]);
        if (k < 0 || k >= naddr) continue;  // a damaged bank
        LRZAPADR(INFO_FEATURES, _FTNAME, LMASNOM[k]);
        if (!std::strstr(_FTNAME, "CDS:")) continue;
        i32 a = std::min(rows[j][0], rows[j][1]), b = std::max(rows[j][0], rows[j][1]);
        if (a < 1) continue;
        // Rows of one feature may lie apart: features 3, 5, 3 give two Cds, the first with two
        // parts. The strand is set by the feature's first accepted row.
        auto [it, added] = by_feature.emplace(k, out.size());
        if (added) out.push_back({{}, std::strstr(_FTNAME, "COMPLEMENT") != nullptr});
        out[it->second].parts.push_back({a, b});
    }
    cldr2();
    cldr3();
    return out;
}

}  // namespace

bool read_bank_entries(const std::string& bank_dir, const std::string& list,
                       std::vector<Record>* records, std::string* error) {
    std::FILE* f = std::fopen(list.c_str(), "r");
    if (!f) {
        *error = "cannot read the entry list " + list;
        return false;
    }
    int ok = app::read_entry_list(f);
    std::fclose(f);
    if (!ok) {
        *error = "the entry list " + list + " does not begin with a count from 1 to 999";
        return false;
    }
    fs::path dir = fs::absolute(bank_dir).lexically_normal();
    // A trailing slash leaves an empty last component. Without this step parent_path() below would
    // give the GENBANK folder itself instead of the one above it.
    if (dir.filename().empty()) dir = dir.parent_path();
    bool found = false;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        found = found || n == "NDIC.BAN";
    }
    if (!found) {
        *error = "no bank in " + bank_dir + " (a folder GENBANK holding NDIC.BAN)";
        return false;
    }
    // The bank is found as "X:\GENBANK\" on the drive of the folder above it.
    platform::Settings settings = platform::settings_from_env();
    settings.display = "headless";
    settings.keys.clear();
    settings.mouse = "none";
    settings.drives[BANK_DRIVE - 'A'] = dir.parent_path().string();
    settings.current_drive = BANK_DRIVE;
    platform::init(settings);
    bank_reset();
    i32 bound = bank_bound();
    for (int i = 0; i < MAXB1; i++) {
        i32 NBEL = NOMBEL[i];
        if (!(2 <= NBEL && NBEL < bound)) {
            *error = "entry " + std::to_string(NBEL) + " of " + list + " is not in the bank (2 to " +
                     std::to_string(bound - 1) + ")";
            bank_reset();
            return false;
        }
        Record r;
        r.id = "entry" + std::to_string(NBEL);
        r.name = entry_name(NBEL);
        r.letters = entry_letters(NBEL);
        r.annotated = true;
        r.cds = entry_cds(NBEL);
        // The check follows all three reads, so an entry with reported damage is not added.
        // Entries added before a failure stay in `records`.
        if (const char* damage = bank_damage()) {
            *error = damage;
            bank_reset();
            return false;
        }
        records->push_back(std::move(r));
    }
    bank_reset();
    return true;
}

}  // namespace batch
