// Writes the bank's files: fixed-size records numbered from 1, record 1
// holding the header value (one more than the last record), little-endian.
#include "bank/bankwrite.h"

#include <algorithm>
#include <cstring>
#include <map>
#include "bank/bank.h"

namespace bankwrite {
namespace {

constexpr int kLongWord = 8;        // tokens this long go to the word file
constexpr int kMaxWord = 1999;      // the readers' limit for one word
constexpr unsigned kMaxCount = 65535;  // code bytes of one text
constexpr std::size_t kCompared = 999;  // characters the name search compares

void put_i32(std::vector<u8>& out, std::size_t at, i32 v) {
    const auto u = static_cast<u32>(v);
    for (int k = 0; k < 4; ++k) out[at + k] = static_cast<u8>(u >> (8 * k));
}

// A file of 4-byte records.
struct File4 {
    std::vector<i32> records{0};  // records[k - 1] is record k; record 1 is the header

    i32 add(i32 v) {
        records.push_back(v);
        return static_cast<i32>(records.size());
    }
    i32 next() const { return static_cast<i32>(records.size()) + 1; }
    // Entry index file with records 2 .. count + 1, all 0.
    void reserve_entries(std::size_t count) { records.resize(count + 1, 0); }
    void set(i32 nom, i32 v) { records[nom - 1] = v; }
    File file(const std::string& name) const {
        File f{name, std::vector<u8>(records.size() * 4)};
        for (std::size_t k = 0; k < records.size(); ++k) put_i32(f.bytes, 4 * k, records[k]);
        put_i32(f.bytes, 0, next());
        return f;
    }
};

// A file of 8-byte records; each item starts a record of its own.
struct File8 {
    std::vector<u8> bytes = std::vector<u8>(8, 0);

    i32 add(const std::vector<u8>& item) {
        const i32 start = next();
        bytes.insert(bytes.end(), item.begin(), item.end());
        bytes.resize((bytes.size() + 7) / 8 * 8, 0);
        if (item.empty()) bytes.resize(bytes.size() + 8, 0);
        return start;
    }
    i32 next() const { return static_cast<i32>(bytes.size() / 8) + 1; }
    File file(const std::string& name) const {
        File f{name, bytes};
        put_i32(f.bytes, 0, next());
        return f;
    }
};

// The word file and its index; each distinct word is stored once.
struct Words {
    File8 data;
    File4 index;
    std::map<std::string, i32> record_of;

    i32 add(const std::string& word) {
        auto it = record_of.find(word);
        if (it != record_of.end()) return it->second;
        std::vector<u8> item(word.begin(), word.end());
        item.push_back(0);
        const i32 rec = data.add(item);
        index.add(rec);
        record_of.emplace(word, rec);
        return rec;
    }
};

struct Encoded {
    std::vector<u8> codes;
    std::string expanded;  // what the readers expand the codes to
};

int dictionary_match(const std::string& text, std::size_t i, const char* const* dic, int* length) {
    int best = -1;
    *length = 0;
    for (int k = 0; dic && dic[k] && k <= 253 - 97; ++k) {
        const int n = static_cast<int>(std::strlen(dic[k]));
        if (n > *length && text.compare(i, n, dic[k]) == 0) {
            best = k;
            *length = n;
        }
    }
    return best;
}

// Compresses a text: dictionary words as code bytes, long tokens (and tokens
// with bytes the code bytes would misread) as word references, everything
// else literally. `base_64000` allows the 0xFE escape.
Encoded encode(const std::string& text, const char* const* dic, Words* words, bool base_64000) {
    Encoded e;
    auto room = [&](std::size_t n) { return e.codes.size() + n <= kMaxCount; };
    bool boundary = true;
    for (std::size_t i = 0; i < text.size();) {
        int length = 0;
        const int k = dictionary_match(text, i, dic, &length);
        if (k >= 0) {
            if (!room(1)) break;
            e.codes.push_back(static_cast<u8>(97 + k));
            e.expanded += dic[k];
            i += length;
            boundary = true;
            continue;
        }
        if (boundary && text[i] != ' ') {
            const std::size_t end = std::min(text.find(' ', i), text.size());
            const std::string token = text.substr(i, end - i);
            const bool high = std::any_of(token.begin(), token.end(),
                                          [](char c) { return static_cast<u8>(c) >= 97; });
            if ((token.size() >= kLongWord || high) && token.size() <= kMaxWord) {
                const i32 rec = words->add(token);
                const bool low = rec <= 65535;
                const bool shifted = base_64000 && rec >= 64000 && rec <= 64000 + 65535;
                if (low || shifted) {
                    if (!room(3)) break;
                    const i32 number = low ? rec : rec - 64000;
                    e.codes.push_back(low ? 0xFF : 0xFE);
                    e.codes.push_back(static_cast<u8>(number >> 8));
                    e.codes.push_back(static_cast<u8>(number & 0xFF));
                    e.expanded += token;
                    i = end;
                    boundary = false;
                    continue;
                }
            }
        }
        char c = text[i++];
        if (static_cast<u8>(c) >= 97) c = '?';  // no way to store it
        if (!room(1)) break;
        e.codes.push_back(static_cast<u8>(c));
        e.expanded += c;
        boundary = c == ' ';
    }
    return e;
}

// The texts of one information group in its data file; equal texts share
// one record. Remembers which entries bear each text for the reverse index.
struct TextGroup {
    int code;
    File8 data;
    std::map<std::string, i32> record_of;
    std::map<i32, std::string> expanded_of;
    std::map<i32, std::vector<i32>> entries_of;

    explicit TextGroup(int c) : code(c) {}

    i32 add(const std::string& text, i32 entry, Words* words) {
        const std::string stored = bank_text(text);
        auto it = record_of.find(stored);
        i32 rec;
        if (it != record_of.end()) {
            rec = it->second;
        } else {
            const Encoded e = encode(stored, common_genbank_dic[code], words, code != 2);
            std::vector<u8> item{static_cast<u8>(e.codes.size() & 0xFF),
                                 static_cast<u8>(e.codes.size() >> 8)};
            item.insert(item.end(), e.codes.begin(), e.codes.end());
            rec = data.add(item);
            record_of.emplace(stored, rec);
            expanded_of.emplace(rec, e.expanded);
        }
        auto& bearers = entries_of[rec];
        if (bearers.empty() || bearers.back() != entry) bearers.push_back(entry);
        return rec;
    }
};

struct GroupFiles {
    int code;
    const char* base;
    bool runs;    // address list file "b1.ban"
    bool sorted;  // sorted index "b2.ban" and reverse indexes
};
constexpr GroupFiles kTextGroups[] = {
    {2, "ncc", false, false},    {10, "nind", false, true},   {11, "nnam", false, true},
    {20, "norg", true, true},    {21, "nkw", true, true},     {22, "nsou", true, true},
    {23, "ntax", true, true},    {25, "nac", true, true},     {30, "nref", true, false},
    {31, "naut", true, false},   {32, "ntitle", true, false}, {33, "nrefcom", true, false},
    {40, "nft", true, true},
};

// The texts an entry has in group `code`, in order.
std::vector<std::string> texts_of(const Entry& e, int code) {
    auto refs = [&](std::string Reference::*field) {
        std::vector<std::string> v;
        for (const Reference& r : e.references) v.push_back(r.*field);
        return v;
    };
    auto single = [](const std::string& s) {
        return s.empty() ? std::vector<std::string>{} : std::vector<std::string>{s};
    };
    switch (code) {
    case 2: return single(e.comment);
    case 10: return single(e.index_name);
    case 11: return single(e.name);
    case 20: return e.organisms;
    case 21: return e.keywords;
    case 22: return e.sources;
    case 23: return e.taxonomy;
    case 25: return e.accessions;
    case 30: return refs(&Reference::citation);
    case 31: return refs(&Reference::authors);
    case 32: return refs(&Reference::title);
    case 33: return refs(&Reference::remark);
    case 40: {
        std::vector<std::string> v;
        for (const Feature& f : e.features) v.push_back(f.text);
        return v;
    }
    default: return {};
    }
}

void add_text_group(const GroupFiles& g, const std::vector<Entry>& entries, Words* words,
                    std::vector<File>* out) {
    const std::string b = g.base;
    TextGroup texts(g.code);
    File4 index0;
    File4 list1;
    index0.reserve_entries(entries.size());
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const i32 entry = static_cast<i32>(n + 2);
        const std::vector<std::string> list = texts_of(entries[n], g.code);
        if (list.empty()) continue;
        if (!g.runs) {
            index0.set(entry, texts.add(list.front(), entry, words));
            continue;
        }
        std::vector<i32> run;
        for (const std::string& t : list) run.push_back(texts.add(t, entry, words));
        index0.set(entry, list1.next());
        for (i32 rec : run) list1.add(rec);
        list1.add(0);
    }
    out->push_back(index0.file(b + "0.ban"));
    if (g.runs) out->push_back(list1.file(b + "1.ban"));
    out->push_back(texts.data.file(b + ".ban"));
    if (!g.sorted) return;

    // Sorted index in the order the name search compares, and the reverse
    // index: sorted position -> run of the entries bearing that text.
    std::vector<std::pair<std::string, i32>> order;
    for (const auto& [rec, text] : texts.expanded_of) order.emplace_back(text.substr(0, kCompared), rec);
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& x, const auto& y) { return STRCMP(x.first.c_str(), y.first.c_str()) < 0; });
    File4 sorted2;
    File4 rev0;
    File4 rev1;
    for (const auto& [text, rec] : order) {
        sorted2.add(rec);
        rev0.add(rev1.next());
        for (i32 entry : texts.entries_of[rec]) rev1.add(entry);
        rev1.add(0);
    }
    out->push_back(sorted2.file(b + "2.ban"));
    out->push_back(rev0.file("0" + b + ".rev"));
    out->push_back(rev1.file("1" + b + ".rev"));
}

// Feature intervals: nftn0 -> run in nftn1, one record per feature pointing
// to its pairs in nftn, each list ended by 0; the run itself ends by 0.
void add_intervals(const std::vector<Entry>& entries, std::vector<File>* out) {
    File4 index0;
    File4 list1;
    File4 pairs;
    index0.reserve_entries(entries.size());
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const Entry& e = entries[n];
        if (e.features.empty()) continue;
        index0.set(static_cast<i32>(n + 2), list1.next());
        for (const Feature& f : e.features) {
            list1.add(pairs.next());
            for (const Interval& iv : f.intervals) {
                if (iv.first == 0) continue;  // 0 would end the list
                pairs.add(iv.first);
                pairs.add(iv.last);
            }
            pairs.add(0);
        }
        list1.add(0);
    }
    out->push_back(index0.file("nftn0.ban"));
    out->push_back(list1.file("nftn1.ban"));
    out->push_back(pairs.file("nftn.ban"));
}

int base_code(char c) {
    switch (c) {
    case 'A': return 0;
    case 'T': case 'U': return 1;
    case 'G': return 2;
    case 'C': return 3;
    default: return -1;
    }
}

// Packed bases (2 bits each, first base in bits 0-1) and the sequence
// headers: signed length (negative for RNA), exception count and pairs.
void add_sequences(const std::vector<Entry>& entries, std::vector<File>* out) {
    File4 index0;
    File8 packed;
    File4 header0;
    File4 header1;
    index0.reserve_entries(entries.size());
    header0.reserve_entries(entries.size());
    for (std::size_t n = 0; n < entries.size(); ++n) {
        const std::string s = bank_text(entries[n].sequence);
        if (s.empty()) continue;
        const i32 entry = static_cast<i32>(n + 2);
        // The more frequent of T and U decides the molecule; the other letter
        // is kept as an exception, so the letters read back as written.
        const auto t = std::count(s.begin(), s.end(), 'T');
        const auto u = std::count(s.begin(), s.end(), 'U');
        const char second = u > t ? 'U' : 'T';
        std::vector<u8> bits((s.size() + 3) / 4, 0);
        std::vector<std::pair<i32, char>> exceptions;
        for (std::size_t p = 0; p < s.size(); ++p) {
            int code = base_code(s[p]);
            if (code < 0 || (code == 1 && s[p] != second)) {
                exceptions.emplace_back(static_cast<i32>(p), s[p]);
                if (code < 0) code = 0;
            }
            bits[p / 4] |= static_cast<u8>(code << (2 * (p % 4)));
        }
        index0.set(entry, packed.add(bits));
        header0.set(entry, header1.next());
        const i32 length = static_cast<i32>(s.size());
        header1.add(second == 'U' ? -length : length);
        header1.add(static_cast<i32>(exceptions.size()));
        for (const auto& [p, letter] : exceptions) {
            header1.add(p);
            header1.add(static_cast<u8>(letter));
        }
    }
    out->push_back(index0.file("nseq0.ban"));
    out->push_back(packed.file("nseq.ban"));
    out->push_back(header0.file("nseqc0.ban"));
    out->push_back(header1.file("nseqc1.ban"));
}

}  // namespace

std::string bank_text(const std::string& text) {
    std::string s = text;
    for (char& c : s) {
        const auto b = static_cast<u8>(c);
        if (b >= 'a' && b <= 'z') c = static_cast<char>(b - 32);
        else if (b < 32 || b == 127) c = ' ';
        else if (b >= 128) c = '?';
    }
    return s;
}

std::vector<File> build_bank(const std::vector<Entry>& entries) {
    std::vector<File> files;
    Words words;
    add_sequences(entries, &files);
    for (const GroupFiles& g : kTextGroups) add_text_group(g, entries, &words, &files);
    add_intervals(entries, &files);
    files.push_back(words.index.file("ndic2.ban"));
    files.push_back(words.data.file("ndic.ban"));
    return files;
}

}  // namespace bankwrite
