// Small banks written record by record, so that each test states its bytes.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "bank/bank.h"
#include "platform/platform.h"
#include "support/files.h"

namespace banktest {

namespace fs = std::filesystem;

using Bytes = std::vector<u8>;

inline void put32(Bytes& b, i32 v) {
    for (int k = 0; k < 4; ++k) b.push_back(static_cast<u8>(static_cast<u32>(v) >> (8 * k)));
}

// A 4-byte record file: record 1 is `header`, then the values as records 2, 3, ...
inline Bytes longs(i32 header, std::initializer_list<i32> values) {
    Bytes b;
    put32(b, header);
    for (i32 v : values) put32(b, v);
    return b;
}
// The same with the header computed: one more than the last record.
inline Bytes longs(std::initializer_list<i32> values) {
    return longs(static_cast<i32>(values.size()) + 2, values);
}

// An 8-byte record file built item by item; each item starts a new record.
struct Records8 {
    Bytes bytes = Bytes(8, 0);
    i32 add(const Bytes& item) {
        const i32 start = static_cast<i32>(bytes.size() / 8) + 1;
        bytes.insert(bytes.end(), item.begin(), item.end());
        bytes.resize((bytes.size() + 7) / 8 * 8 + (item.empty() ? 8 : 0), 0);
        return start;
    }
    // The record number the next item would take: the file's header value.
    i32 next() const { return static_cast<i32>(bytes.size() / 8) + 1; }
    // The file with its header: one more than the last record.
    Bytes file() const { return file(next()); }
    Bytes file(i32 header) const {
        Bytes b = bytes;
        for (int k = 0; k < 4; ++k) b[k] = static_cast<u8>(static_cast<u32>(header) >> (8 * k));
        return b;
    }
};

// A compressed text: the 16-bit count, then the code bytes.
inline Bytes text(const Bytes& codes) {
    Bytes b{static_cast<u8>(codes.size() & 0xFF), static_cast<u8>(codes.size() >> 8)};
    b.insert(b.end(), codes.begin(), codes.end());
    return b;
}
inline Bytes chars(const std::string& s) { return Bytes(s.begin(), s.end()); }

// A drive root with a GENBANK folder in a fresh temporary folder; the
// platform maps it as drive C (or others), and the bank layer is reset.
class BankDir {
public:
    BankDir() { fs::create_directories(dir()); }
    ~BankDir() { bank_reset(); }
    BankDir(const BankDir&) = delete;
    BankDir& operator=(const BankDir&) = delete;

    std::string root() const { return root_.path.string(); }
    std::string dir() const { return root() + "/GENBANK"; }

    void write(const std::string& name, const Bytes& bytes) const {
        std::FILE* f = std::fopen((dir() + "/" + name).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // A bank directory needs its word file; an empty one marks it.
    void mark() const {
        write("NDIC.BAN", Records8{}.file());
        write("NDIC2.BAN", longs({}));
    }

    // Maps this folder as drive C (current) and resets the bank layer.
    void use() const { use_drives({{'C', root()}}, 'C'); }

    static void use_drives(std::initializer_list<std::pair<char, std::string>> drives, char current) {
        platform::Settings s;
        s.display = "headless";
        for (auto& [letter, folder] : drives) s.drives[letter - 'A'] = folder;
        s.current_drive = current;
        platform::init(s);
        bank_reset();
    }

private:
    orv_test::TempDir root_{"bank"};
};

inline i32 header_of_slot(int (*reader)(void*, u16, i32)) {
    u8 b[4] = {};
    if (!reader(b, 4, 1)) return -1;
    return static_cast<i32>(b[0] | b[1] << 8 | b[2] << 16 | static_cast<u32>(b[3]) << 24);
}

}  // namespace banktest
