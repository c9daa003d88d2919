// Code page 866 and UTF-8.
#pragma once
#include <string>
#include <string_view>

#include "types.h"

namespace platform {

// The Unicode character that code page 866 byte c shows (the glyphs of
// the control codes included; 0 shows as a blank).
char32_t cp866_to_unicode(u8 c);
void append_utf8(char32_t u, std::string* out);
// UTF-8 text as code page 866 bytes; false when it is not valid UTF-8 or
// holds a character the code page lacks.
bool utf8_to_cp866(std::string_view text, std::string* out);

}  // namespace platform
