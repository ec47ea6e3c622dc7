// The escaping of printable.h, byte by byte, whole UTF-8 characters checked
// before they are let through.
#include "printable.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// The length of the UTF-8 character at text (shortest form, no surrogate,
// at most U+10FFFF) and its code point; 0 when the bytes are no character.
int utf8_length(const unsigned char *text, uint32_t &code) {
    int length = text[0] >= 0xF0 ? 4 : text[0] >= 0xE0 ? 3 : text[0] >= 0xC0 ? 2 : 0;
    if (length == 0 || text[0] > 0xF4)
        return 0;
    code = text[0] & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        if ((text[i] & 0xC0) != 0x80)
            return 0;
        code = code << 6 | (text[i] & 0x3F);
    }
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
        return 0;
    return length;
}

}  // namespace

std::string printable(const char *text) {
    std::string out;
    const auto *bytes = reinterpret_cast<const unsigned char *>(text);
    for (size_t i = 0; bytes[i] != 0;) {
        unsigned char c = bytes[i];
        uint32_t code = 0;
        int length = c >= 0x80 ? utf8_length(bytes + i, code) : 1;
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else if (c == '\\') {
            out += "\\\\";
        } else if (c == '\n' || c == '\r' || c == '\t') {
            out += c == '\n' ? "\\n" : c == '\r' ? "\\r" : "\\t";
        } else if (length > 1 && code >= 0xA0) {
            out.append(text + i, static_cast<size_t>(length));
            i += static_cast<size_t>(length);
            continue;
        } else {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02x", c);
            out += escape;
        }
        ++i;
    }
    return out;
}

std::string shell_word(const std::string &text) {
    bool plain = !text.empty();
    for (unsigned char c : text)
        plain = plain && c != 0 && (std::isalnum(c) || std::strchr("_./+-=:,@%", c) != nullptr);
    if (plain)
        return text;
    std::string word = "'";
    for (char c : text)
        word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}
