// The key script parser over a script made of the fuzzer's bytes.
#pragma once
#include "common.h"
#include "platform/keyscript.h"

namespace fuzz {

// The script is a view of the fuzzer's bytes with an explicit length, so it may hold NULs and has
// no terminator.
inline int fuzz_keyscript(const u8* data, std::size_t size) {
    use_scratch_platform();
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    std::vector<platform::ScriptToken> tokens;
    std::string error;
    const bool ok = platform::parse_key_script(script, &tokens, &error);
    // A refusal must explain itself; the tokens are checked either way.
    FUZZ_CHECK(ok || !error.empty());
    // Each token has to cost at least one byte, so an empty script gives none.
    FUZZ_CHECK(tokens.size() <= size);
    for (const platform::ScriptToken& t : tokens) {
        switch (t.kind) {
        case platform::ScriptToken::key:
            break;
        case platform::ScriptToken::shot:
            // A screenshot name never leaves the screenshot folder.
            FUZZ_CHECK(!t.name.empty() && t.name[0] != '.');
            FUZZ_CHECK(t.name.find('/') == std::string::npos && t.name.find('\\') == std::string::npos);
            FUZZ_CHECK(t.name.find('\0') == std::string::npos);
            break;
        case platform::ScriptToken::mouse_move:
            FUZZ_CHECK(t.x >= 0 && t.y >= 0);
            break;
        // Only keys, shots and mouse moves may carry the ahead mark.
        default:
            FUZZ_CHECK(!t.ahead);
            break;
        }
    }
    return 0;
}

}  // namespace fuzz
