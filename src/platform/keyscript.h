// Key scripts: the keys, screenshots and mouse actions that stand in for
// a person at the keyboard (ORVELLACITE_KEYS).
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "types.h"

namespace platform {

struct ScriptToken {
    enum Kind { key, shot, mouse_move, left_button, right_button };
    Kind kind = key;
    u16 code = 0;         // key: the BIOS key code
    bool ahead = false;   // key written with "!": typed ahead
    int x = 0, y = 0;     // mouse_move: screen pixel
    std::string name;     // shot: file name without extension
};

// Parses a script of blank-separated tokens. `text:abc` becomes one key
// token per character. On a bad token returns false, with `error` naming
// it; `tokens` then holds the tokens before it.
bool parse_key_script(std::string_view script, std::vector<ScriptToken>* tokens, std::string* error);

// The BIOS key code of a key name ("Esc", "F10", ...) or 0 for none.
u16 key_code_of_name(std::string_view name);
// The BIOS key code that typing one code page 866 character gives.
u16 key_code_of_char(u8 c);

}  // namespace platform
