// The key script parser and the PC key codes it speaks.
#include "platform/keyscript.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/bios.h"
#include "platform/cp866.h"

namespace platform {
namespace {

struct NamedKey {
    const char* name;
    u16 code;
};

const NamedKey kNamedKeys[] = {
    {"Esc", bios::KEY_ESC},     {"Enter", bios::KEY_ENTER}, {"Backspace", bios::KEY_BACKSPACE},
    {"Tab", bios::KEY_TAB},     {"Space", bios::KEY_SPACE}, {"Up", bios::KEY_UP},
    {"Down", bios::KEY_DOWN},   {"Left", bios::KEY_LEFT},   {"Right", bios::KEY_RIGHT},
    {"PgUp", bios::KEY_PGUP},   {"PgDn", bios::KEY_PGDN},   {"Home", bios::KEY_HOME},
    {"End", bios::KEY_END},     {"Ins", bios::KEY_INS},     {"Del", bios::KEY_DEL},
    {"F1", bios::KEY_F1},       {"F2", bios::KEY_F2},       {"F3", bios::KEY_F3},
    {"F4", bios::KEY_F4},       {"F5", bios::KEY_F5},       {"F6", bios::KEY_F6},
    {"F7", bios::KEY_F7},       {"F8", bios::KEY_F8},       {"F9", bios::KEY_F9},
    {"F10", bios::KEY_F10},
};

// Scan codes of the printable ASCII characters on the US keyboard.
u8 ascii_scan(u8 c) {
    // Strings 2r and 2r+1 hold the same keys of row r, unshifted and shifted, so an index in
    // either one counts keys from first[r]. For example 'w' and 'W' both sit at index 1 of the
    // second row and give 0x10 + 1 = 0x11.
    static const char* rows[] = {
        // scan 0x02 .. 0x0D, unshifted then shifted
        "1234567890-=", "!@#$%^&*()_+",
        // 0x10 .. 0x1B
        "qwertyuiop[]", "QWERTYUIOP{}",
        // 0x1E .. 0x29
        "asdfghjkl;'`", "ASDFGHJKL:\"~",
        // 0x2B .. 0x35
        "\\zxcvbnm,./", "|ZXCVBNM<>?",
    };
    static const u8 first[] = {0x02, 0x10, 0x1E, 0x2B};
    if (c == ' ') return 0x39;
    // strchr also finds the terminating NUL, so without the test of c a zero character would match
    // and yield a scan code past the end of the first row.
    for (int r = 0; r < 4; ++r)
        for (int shifted = 0; shifted < 2; ++shifted)
            if (const char* p = std::strchr(rows[2 * r + shifted], c); p && c)
                return u8(first[r] + (p - rows[2 * r + shifted]));
    // Characters outside the rows, such as code page bytes from 0x80 up, get scan code 0.
    return 0;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool parse_int(std::string_view s, long lo, long hi, long* out) {
    if (s.empty() || s.size() > 12) return false;
    // strtol needs a terminated string, which a string_view does not promise, hence the copy.
    std::string t(s);
    char* end = nullptr;
    // Only a 0x prefix selects hexadecimal, so "010" is ten, not octal. A bare "0x" goes to base
    // 10 and fails below, as strtol stops at the x.
    int base = (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) ? 16 : 10;
    // strtol would skip leading white space and take a plus sign; this test refuses both.
    if (base == 10 && !(std::isdigit(static_cast<unsigned char>(t[0])) || t[0] == '-')) return false;
    long v = std::strtol(t.c_str(), &end, base);
    if (*end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Slashes and a leading dot are refused, so a name cannot lead into another folder.
bool valid_shot_name(std::string_view s) {
    if (s.empty() || s.size() > 100 || s[0] == '.' || s[0] == '-') return false;
    for (char c : s)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

// Appends to `out` only once the whole token has proved valid, so a rejected token leaves nothing
// behind.
bool parse_token(std::string_view tok, std::vector<ScriptToken>* out) {
    bool ahead = !tok.empty() && tok[0] == '!';
    if (ahead) tok.remove_prefix(1);
    auto key = [&](u16 code) {
        ScriptToken t;
        t.code = code;
        t.ahead = ahead;
        out->push_back(t);
    };
    // Code 0 means no such name. Case counts: "esc" falls through to the prefixes and is refused.
    if (u16 code = key_code_of_name(tok)) {
        key(code);
        return true;
    }
    if (tok.substr(0, 5) == "text:") {
        std::string chars;
        if (!utf8_to_cp866(tok.substr(5), &chars) || chars.empty()) return false;
        // The "!" applies to each character, so "!text:ab" gives two typed-ahead keys.
        for (char c : chars) key(key_code_of_char(u8(c)));
        return true;
    }
    if (tok.substr(0, 4) == "key:") {
        long v;
        if (!parse_int(tok.substr(4), 0, 0xFFFF, &v)) return false;
        key(u16(v));
        return true;
    }
    if (ahead) return false;  // only keys are typed ahead
    ScriptToken t;
    if (tok.substr(0, 5) == "shot:") {
        if (!valid_shot_name(tok.substr(5))) return false;
        t.kind = ScriptToken::shot;
        t.name = std::string(tok.substr(5));
    } else if (tok.substr(0, 6) == "mouse:") {
        std::string_view xy = tok.substr(6);
        size_t comma = xy.find(',');
        // A second comma stays in the y part, where parse_int refuses it.
        long x, y;
        if (comma == std::string_view::npos || !parse_int(xy.substr(0, comma), 0, 32767, &x) ||
            !parse_int(xy.substr(comma + 1), 0, 32767, &y))
            return false;
        t.kind = ScriptToken::mouse_move;
        t.x = int(x);
        t.y = int(y);
    } else if (tok == "left") {
        t.kind = ScriptToken::left_button;
    } else if (tok == "right") {
        t.kind = ScriptToken::right_button;
    } else {
        return false;
    }
    out->push_back(t);
    return true;
}

}  // namespace

u16 key_code_of_name(std::string_view name) {
    for (const NamedKey& k : kNamedKeys)
        if (name == k.name) return k.code;
    return 0;
}

// Scan code in the high byte, character in the low one: 'a' gives 0x1E61 and 'A' gives 0x1E41.
u16 key_code_of_char(u8 c) { return u16(ascii_scan(c) << 8 | c); }

bool parse_key_script(std::string_view script, std::vector<ScriptToken>* tokens, std::string* error) {
    tokens->clear();
    size_t i = 0;
    while (i < script.size()) {
        if (is_blank(script[i])) {
            ++i;
            continue;
        }
        // script[i] is not blank here, so the token has at least one character and the outer loop
        // advances.
        size_t j = i;
        while (j < script.size() && !is_blank(script[j])) ++j;
        std::string_view tok = script.substr(i, j - i);
        if (!parse_token(tok, tokens)) {
            if (error) *error = std::string(tok);
            return false;
        }
        i = j;
    }
    return true;
}

}  // namespace platform
